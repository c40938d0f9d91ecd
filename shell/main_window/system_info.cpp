#include "shell/main_window/system_info.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "core/log/verbose_log.h"

namespace orvx {

namespace {

ProcessorInfo g_info;

const char* HyperThreadingWord(int code) {
  switch (code) {
    case 1:
    case 6:
      return "Enabled";
    case 2:
    case 7:
      return "Disabled";
    case 4:
      return "Not capable";
    case 5:
      return "not capable";
    default:
      return "Unknown";
  }
}

const char* MultiCoreWord(int code) {
  switch (code) {
    case 1:
    case 2:
    case 4:
      return "No";
    case 5:
    case 6:
    case 7:
      return "Yes";
    default:
      return "Unknown";
  }
}

struct Cpuid {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

bool Query(unsigned leaf, Cpuid& r, unsigned sub = 0) {
#if defined(__x86_64__) || defined(__i386__)
  return __get_cpuid_count(leaf, sub, &r.a, &r.b, &r.c, &r.d) != 0;
#else
  (void)leaf;
  (void)r;
  (void)sub;
  return false;
#endif
}

bool IntelWithHyperThreading() {
  Cpuid r;
  if (!Query(0, r)) return false;
  char vendor[13] = {};
  std::memcpy(vendor, &r.b, 4);
  std::memcpy(vendor + 4, &r.d, 4);
  std::memcpy(vendor + 8, &r.c, 4);
  if (std::strcmp(vendor, "GenuineIntel") != 0) return false;
  Cpuid one;
  return Query(1, one) && (one.d & (1u << 28));
}

std::string CpuText() {
  Cpuid r;
  if (!Query(0, r)) return {};
  char vendor[13] = {};
  std::memcpy(vendor, &r.b, 4);
  std::memcpy(vendor + 4, &r.d, 4);
  std::memcpy(vendor + 8, &r.c, 4);
  const char* maker = std::strcmp(vendor, "GenuineIntel") == 0   ? "Intel"
                      : std::strcmp(vendor, "AuthenticAMD") == 0 ? "AMD"
                                                                 : vendor;
  std::string text = std::string("CPU's manufacturer: ") + maker + "\n";
  char brand[49] = {};
  Cpuid ext;
  if (Query(0x80000000u, ext) && ext.a >= 0x80000004u) {
    for (unsigned i = 0; i < 3; ++i) {
      Cpuid part;
      Query(0x80000002u + i, part);
      std::memcpy(brand + 16 * i, &part, 16);
    }
  }
  return text + "CPU's Brand: " + brand + "\n";
}

int CoresPerPackage() {
  if (!IntelWithHyperThreading()) return 1;
  Cpuid r;
  if (!Query(0, r) || r.a < 4) return 1;
  Cpuid four;
  Query(4, four, 0);
  return static_cast<int>((four.a >> 26) & 0x3F) + 1;
}

int LogicalPerPackage() {
  if (!IntelWithHyperThreading()) return 1;
  Cpuid one;
  Query(1, one);
  return std::max(1, static_cast<int>((one.b >> 16) & 0xFF));
}

}  // namespace

int VersionCode(bool extended, int platform, int major, int minor, std::uint32_t raw) {
  if (!extended) {
    const int rawMajor = static_cast<int>(raw & 0xFF);
    if (raw & 0x80000000u) return rawMajor < 4 ? 1 : 3;
    return rawMajor < 4 ? 2 : 4;
  }
  if (platform == 0) return 1;
  if (platform == 1) {
    if (major == 4 && minor == 0) return 3;
    if (major == 4 && minor == 90) return 7;
    return 5;
  }
  if (major < 4) return 2;
  if (major == 4) return 4;
  if (major == 5) {
    static const int codes[] = {6, 8, 9};
    return minor >= 0 && minor <= 2 ? codes[minor] : 0;
  }
  if (major == 6) {
    static const int codes[] = {10, 11, 12};
    return minor >= 0 && minor <= 2 ? codes[minor] : 100;
  }
  return 100;
}

const char* VersionName(int code) {
  switch (code) {
    case 2:
      return "WINNT";
    case 3:
      return "WIN95";
    case 4:
      return "NT4";
    case 5:
      return "WIN98";
    case 6:
      return "NT2000";
    case 7:
      return "WINME";
    case 8:
      return "NTXP";
    case 9:
      return "SERVER_2003";
    case 10:
      return "NTVista";
    case 11:
      return "WIN7";
    case 12:
      return "WIN8";
    default:
      return "";
  }
}

std::string VersionText(int code, std::uint32_t raw) {
  char buffer[100];
  std::snprintf(buffer, sizeof buffer, "%s Win=%d.%d Dos=%d.%d 0x%x", VersionName(code),
                static_cast<int>(raw & 0xFF), static_cast<int>((raw >> 8) & 0xFF),
                static_cast<int>((raw >> 24) & 0xFF), static_cast<int>((raw >> 16) & 0xFF),
                static_cast<unsigned>(raw));
  return buffer;
}

int BitFieldWidth(unsigned count) {
  const unsigned values = (count - 1) & 0xFFFF;
  if (count <= 1 || values == 0) return 0;
  int width = 0;
  for (unsigned v = values; v; v >>= 1) ++width;
  return width;
}

TopologyCount CountTopology(const std::vector<ProcessorId>& processors, int logicalPerPackage,
                            int coresPerPackage) {
  TopologyCount out;
  if (coresPerPackage < 1) coresPerPackage = 1;
  const int logicalPerCore = std::max(1, logicalPerPackage / coresPerPackage);
  const int threadWidth = BitFieldWidth(static_cast<unsigned>(logicalPerCore));
  const int coreWidth = BitFieldWidth(static_cast<unsigned>(coresPerPackage));
  const int packageWidth = BitFieldWidth(static_cast<unsigned>(logicalPerPackage));
  std::vector<unsigned> cores, packages;
  for (std::size_t i = 0; i < processors.size() && i < 256; ++i) {
    const unsigned apic = processors[i].apicId;
    const unsigned core = apic & (((0xFFu << (threadWidth + coreWidth)) ^ (0xFFu << threadWidth)) & 0xFF);
    const unsigned package = apic & ((0xFFu << packageWidth) & 0xFF);
    if (std::find(cores.begin(), cores.end(), core | package) == cores.end()) cores.push_back(core | package);
    if (std::find(packages.begin(), packages.end(), package) == packages.end()) packages.push_back(package);
    ++out.logical;
  }
  out.cores = std::max<int>(1, static_cast<int>(cores.size()));
  out.physical = std::max<int>(1, static_cast<int>(packages.size()));
  if (out.cores > out.physical)
    out.code = logicalPerCore == 1 ? 5 : out.logical <= out.cores ? 7 : 6;
  else
    out.code = logicalPerCore == 1 ? 4 : out.logical <= out.cores ? 2 : 1;
  return out;
}

std::string ProcessorText(const TopologyCount& count, const std::string& cpuText, int coresPerPackage,
                          int logicalPerPackage) {
  if (count.code == 8)
    return "Can't determine number of physical processors\nMake sure to enable ALL processors";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer,
                "Hyper-threading technology: %s\nMulti-core: %s\nMulti-processor: %s\n",
                HyperThreadingWord(count.code), MultiCoreWord(count.code), count.physical > 1 ? "Yes" : "No");
  std::string text = buffer;
  text += cpuText;
  std::snprintf(buffer, sizeof buffer,
                "System wide availability: %d physical processors, %d cores, %d logical processors\n",
                count.physical, count.cores, count.logical);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "Multi-core capabililty : %d cores per package \n", coresPerPackage);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "HT capability: %d logical processors per core \n",
                logicalPerPackage / std::max(1, coresPerPackage));
  return text + buffer;
}

ProcessorInfo GetWindowsInfo() {
  VerboseLog("GetWindowsInfo\n");
  ProcessorInfo info;
  VerboseLog("GetProcessorInfo\n");
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  cpu_set_t process;
  CPU_ZERO(&process);
  TopologyCount count;
  const int cores = CoresPerPackage(), logical = LogicalPerPackage();
  if (sched_getaffinity(0, sizeof process, &process) != 0 || CPU_COUNT(&process) != online) {
    count.code = 8;  // the process may not use every processor
  } else {
    std::vector<ProcessorId> ids;
    for (int j = 0; j < CPU_SETSIZE && static_cast<long>(ids.size()) < online && j < 256; ++j) {
      if (!CPU_ISSET(j, &process)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(j, &one);
      if (sched_setaffinity(0, sizeof one, &one) != 0) continue;
      sched_yield();
      Cpuid r;
      ProcessorId id;
      if (Query(1, r)) id.apicId = static_cast<std::uint8_t>(r.b >> 24);
      ids.push_back(id);
    }
    sched_setaffinity(0, sizeof process, &process);
    sched_yield();
    count = CountTopology(ids, logical, cores);
  }
  info.text = ProcessorText(count, CpuText(), cores, logical);
  info.threads = count.code == 8 ? 1 : std::max<int>(1, static_cast<int>(online));
  VerboseLog("End GetProcessorInfo\n");
  // The system's release as the version: major and minor of the kernel.
  struct utsname name {};
  int major = 0, minor = 0;
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d", &major, &minor);
  info.rawVersion = static_cast<std::uint32_t>((major & 0xFF) | ((minor & 0xFF) << 8));
  info.versionCode = 100;  // later than every version the table names
  info.versionText = VersionText(info.versionCode, info.rawVersion);
  g_info = info;
  return info;
}

const ProcessorInfo& SystemInfo() { return g_info; }

}  // namespace orvx
