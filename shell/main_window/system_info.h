// The processors the program may use and the system version: the thread
// count of the simulations, the processor text of the preferences and the
// version text of the usage file and the statistics dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

// The version code: 1 to 12 and 100 (8 or more: XP or later).
// platform: 0 Win32s, 1 9x, 2 NT; extended false: from the raw value alone.
int VersionCode(bool extended, int platform, int major, int minor, std::uint32_t raw);
const char* VersionName(int code);
// "%s Win=%d.%d Dos=%d.%d 0x%x" of a raw version value and its code.
std::string VersionText(int code, std::uint32_t raw);

// Bits needed for count - 1 values (0 for 1), over the low 16 bits.
int BitFieldWidth(unsigned count);

// One logical processor as the topology count saw it.
struct ProcessorId {
  std::uint8_t apicId = 0;
};
struct TopologyCount {
  int code = 0;  // 1, 2, 4, 5, 6, 7 or 8 (see ProcessorText)
  int logical = 0, cores = 1, physical = 1;
};
// The count from the initial APIC ids of the usable processors.
TopologyCount CountTopology(const std::vector<ProcessorId>& processors, int logicalPerPackage,
                            int coresPerPackage);

// The processor text of a count.
std::string ProcessorText(const TopologyCount& count, const std::string& cpuText, int coresPerPackage,
                          int logicalPerPackage);

struct ProcessorInfo {
  int threads = 1;  // simulation threads that may run at once
  std::string text;
  std::uint32_t rawVersion = 0;
  int versionCode = 0;
  std::string versionText;
};
// Counts the processors of this machine (affinity and processor ids) and
// reads the system version; logs its steps.
ProcessorInfo GetWindowsInfo();
const ProcessorInfo& SystemInfo();

}  // namespace orvx
