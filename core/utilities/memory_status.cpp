/*
 * Fills one record with memory figures from /proc/meminfo, /proc/self/status and the process's
 * address-space limit. Queries go through an atomically stored provider pointer and use the system
 * figures when it is null. Physical totals are required for success, while swap and process size
 * are optional and count as zero when they cannot be read.
 */
#include "core/utilities/memory_status.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace orvx {
namespace {

// Value in kB of one "Name:  123 kB" line of a /proc file, in bytes.
bool ReadProcValue(const char* path, const char* name, std::uint64_t* bytes) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[256];
  std::size_t nameLength = std::strlen(name);
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    // The colon must follow directly, so a longer field name that merely begins with the wanted
    // one does not match.
    if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(line + nameLength + 1, "%llu", &kb) == 1) {
        *bytes = static_cast<std::uint64_t>(kb) * 1024;
        found = true;
      }
      break;
    }
  }
  std::fclose(f);
  return found;
}

// User address space of a 64-bit process when no limit is set.
constexpr std::uint64_t kUserAddressSpace = 0x7FFFFFFFFFFFull;

std::atomic<MemoryStatusProvider> g_provider{nullptr};

}  // namespace

int GetMemoryStatus(MemoryStatus* record) {
  if (!record) return 0;
  *record = MemoryStatus{};
  std::uint64_t total = 0, avail = 0, swapTotal = 0, swapFree = 0, used = 0;
  if (!ReadProcValue("/proc/meminfo", "MemTotal", &total) || total == 0) return 0;
  // Kernels without MemAvailable fall back to MemFree, which leaves out reclaimable cache and so
  // reads lower.
  if (!ReadProcValue("/proc/meminfo", "MemAvailable", &avail) &&
      !ReadProcValue("/proc/meminfo", "MemFree", &avail))
    return 0;
  ReadProcValue("/proc/meminfo", "SwapTotal", &swapTotal);
  ReadProcValue("/proc/meminfo", "SwapFree", &swapFree);
  ReadProcValue("/proc/self/status", "VmSize", &used);
  record->length = sizeof(MemoryStatus);
  record->totalPhys = total;
  // The clamp keeps the unsigned subtraction below from wrapping. With a total of 8000 and 2000
  // available, the load is 6000 * 100 / 8000 = 75.
  record->availPhys = avail < total ? avail : total;
  record->memoryLoad = static_cast<std::uint32_t>((total - record->availPhys) * 100 / total);
  record->totalPageFile = total + swapTotal;
  record->availPageFile = record->availPhys + swapFree;
  std::uint64_t space = kUserAddressSpace;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < space)
    space = limit.rlim_cur;
  record->totalVirtual = space;
  record->availVirtual = used < space ? space - used : 0;
  return 1;
}

void SetMemoryStatusProvider(MemoryStatusProvider provider) { g_provider.store(provider); }

int QueryMemoryStatus(MemoryStatus* record) {
  // Loaded once, so the pointer tested is the pointer called even if another thread replaces it in
  // between.
  MemoryStatusProvider provider = g_provider.load();
  return provider ? provider(record) : GetMemoryStatus(record);
}

std::uint64_t AvailableMemory(const MemoryStatus& record) {
  return std::min(record.availVirtual, record.availPageFile);
}

}  // namespace orvx
