// Allocation of the sparse and dense solvers. Every block comes through here
// so that running out of memory can be provoked in tests: a failure becomes
// the solvers' out-of-memory code, never an exception.
#pragma once

#include <cstddef>

namespace orvx {

void* SolverMalloc(std::size_t bytes);
void* SolverCalloc(std::size_t count, std::size_t bytes);
void* SolverRealloc(void* block, std::size_t bytes);
void SolverFree(void* block);

// Makes the calling thread's allocations fail from the (count + 1)-th on;
// a negative count lets them all succeed again.
void FailSolverAllocationsAfter(int count);

}  // namespace orvx
