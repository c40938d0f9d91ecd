// The usage record use.ov11 in the root folder: how often each command was
// given and each component type placed, circuit-size statistics and a short
// description of the machine. Read once at start-up, counted while the
// program runs (never in a batch or a demonstration), written whole when the
// main window goes.
#pragma once

#include <array>
#include <string>

namespace orvx {

inline constexpr int kUsageCommandCount = 301;
inline constexpr int kUsageComponentTypes = 156;  // types 1..155 are counted
inline constexpr const char* kUsageFileName = "use.ov11";

struct UsageCommand {
  int id;
  const char* key;
};
// The fixed command table, in file order.
const std::array<UsageCommand, kUsageCommandCount>& UsageCommands();

struct UsageRecord {
  std::string path;          // set by ReadUsageFile, released by WriteUsageFile
  std::string creationLine;  // "CreationDate=mm/dd/yy", written back unchanged
  std::array<int, kUsageCommandCount> counts{};
  std::array<int, kUsageComponentTypes> componentCounts{};
  int runs = 0, compRuns = 0;
  int maxAnalogNode = 0, maxDigitalNode = 0, maxComponentLevel0 = 0;
  double avgAnalogNode = 0, avgDigitalNode = 0, avgComponentLevel0 = 0;
};
UsageRecord& Usage();

// Number of component commands of the component menus (ids 25000 up to 25000
// plus this fold into one count); set by the component library.
void SetComponentCommandCount(int n);
// The id its range folds to (17700-17749 -> 17700, ...).
int FoldCommandId(int id);
// Folds and counts a command; nothing in a batch or a demonstration, nothing
// for an id without an entry.
void CountCommandUse(int id);
// After each circuit build: running means (while the run count allows one
// more), maxima, Runs and CompRuns.
void UpdateCircuitStatistics(int analogNodes, int digitalNodes, int level0Components);

void ReadUsageFile();
// Returns 0, or the code of a failed write (nothing is reported).
int WriteUsageFile();

}  // namespace orvx
