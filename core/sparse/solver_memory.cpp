#include "core/sparse/solver_memory.h"

#include <cstdlib>

namespace orvx {

namespace {
thread_local int allocationsBeforeFailure = -1;

bool AllocationAllowed() {
  if (allocationsBeforeFailure < 0) return true;
  if (allocationsBeforeFailure == 0) return false;
  --allocationsBeforeFailure;
  return true;
}
}  // namespace

void FailSolverAllocationsAfter(int count) { allocationsBeforeFailure = count; }

void* SolverMalloc(std::size_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void* SolverCalloc(std::size_t count, std::size_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  if (count == 0 || bytes == 0) count = bytes = 1;
  return std::calloc(count, bytes);
}

void* SolverRealloc(void* block, std::size_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  return std::realloc(block, bytes ? bytes : 1);
}

void SolverFree(void* block) { std::free(block); }

}  // namespace orvx
