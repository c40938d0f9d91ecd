// The system's memory figures, in the 64-byte record the statistics and the
// out-of-memory checks read.
#pragma once

#include <cstdint>

namespace orvx {

struct MemoryStatus {
  std::uint32_t length = 0;      // 64 when filled
  std::uint32_t memoryLoad = 0;  // percent of physical memory in use
  std::uint64_t totalPhys = 0;
  std::uint64_t availPhys = 0;
  std::uint64_t totalPageFile = 0;  // commit limit: physical memory and swap
  std::uint64_t availPageFile = 0;
  std::uint64_t totalVirtual = 0;  // address space of the process
  std::uint64_t availVirtual = 0;
  std::uint64_t availExtendedVirtual = 0;
};
static_assert(sizeof(MemoryStatus) == 64);

// Fills the record; 1 on success, 0 when the system figures cannot be read
// (the record is then zero-filled).
int GetMemoryStatus(MemoryStatus* record);

// The memory status the program decides by (whether run data may stay in
// memory): the system figures unless a provider has been set. Tests set one
// to play a machine running short of memory; null restores the system's.
using MemoryStatusProvider = int (*)(MemoryStatus* record);
void SetMemoryStatusProvider(MemoryStatusProvider provider);
int QueryMemoryStatus(MemoryStatus* record);

// Bytes the process can still commit: the smaller of its free address space
// and the memory the system can still hand out (free physical memory and
// swap). On a 64-bit system the address space alone is never short.
std::uint64_t AvailableMemory(const MemoryStatus& record);

}  // namespace orvx
