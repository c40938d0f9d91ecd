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

}  // namespace orvx
