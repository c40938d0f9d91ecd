/*
 * Takes the usage record through counting, reading and writing. A command id is folded into its
 * range and then looked up in the UsageCommands table, whose row index is also the index into
 * Usage().counts. The record is shared by the whole process, so tests that change it open a
 * UsageScope first. SettingsRoot supplies the folder where use.ov11 is read and written.
 */
#include "shell/services/autorun/usage_file.h"

#include <gtest/gtest.h>

#include <set>

#include "catalog/component_type.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/services/test_doubles.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SettingsRoot;

// A clean record for each test.
struct UsageScope {
  // Resetting on entry as well as on exit gives a test zero counts even after one that had no
  // scope. Only the record and the component command count are restored; the auto-run mode and the
  // report host are not.
  UsageScope() { Reset(); }
  ~UsageScope() { Reset(); }
  static void Reset() {
    Usage() = UsageRecord();
    SetComponentCommandCount(0);
  }
};

// Returns the count of the first row with this key. For a key shared by two ids, such as Text, the
// second id's count can be seen only through CountOfId. The -1 tells a missing row from a count of
// zero.
int CountOf(const char* key) {
  for (std::size_t i = 0; i < UsageCommands().size(); ++i)
    if (std::string(UsageCommands()[i].key) == key) return Usage().counts[i];
  return -1;
}

int CountOfId(int id) {
  for (std::size_t i = 0; i < UsageCommands().size(); ++i)
    if (UsageCommands()[i].id == id) return Usage().counts[i];
  return -1;
}

TEST(UsageFile, CommandTableHasItsFixedEntries) {
  const auto& t = UsageCommands();
  EXPECT_EQ(t.front().id, 13400);
  EXPECT_STREQ(t.front().key, "ORVX");
  EXPECT_EQ(t.back().id, 13404);
  EXPECT_STREQ(t.back().key, "HasSTBAR");
  std::set<std::string> keys;
  for (const UsageCommand& c : t) keys.insert(c.key);
  // FindInFiles and Text stand for two ids each, Tools7 twice for one.
  EXPECT_EQ(keys.size(), 298u);
}

// A command of the table is counted under its row's key, whatever rows a
// test installs; the file's keys are the ones it always had.
TEST(UsageFile, CommandsAreCountedUnderTheirRowsKeys) {
  InstallCommandRows({});
  const auto& t = UsageCommands();
  for (const UsageCommand& c : t) {
    ASSERT_NE(c.key, nullptr) << c.id;
    EXPECT_NE(c.key[0], '\0') << c.id;
    // An id without a program command row is held only to the non-empty key checked above.
    if (const CommandDef* row = FindProgramCommand(c.id)) {
      EXPECT_STREQ(c.key, row->usageKey) << c.id;
    }
  }
  const std::pair<int, const char*> keys[] = {{1, "New"},          {2, "Openfile"}, {40, "FindInFiles"},
                                              {61, "FindInFiles"}, {101, "Text"},   {134, "Text"},
                                              {165, "Tools7"},     {166, "Tools7"}};
  for (const auto& [slot, key] : keys) EXPECT_STREQ(t[static_cast<std::size_t>(slot)].key, key) << slot;
  EXPECT_EQ(t[1].id, kCmdFileNew);
}

TEST(UsageFile, IdsFoldIntoTheirRanges) {
  UsageScope scope;
  SettingsRoot root;
  // With 40 component commands the range runs from 25000 to 25039, so 25039 folds to 25000 while
  // 25040 stays as it is.
  SetComponentCommandCount(40);
  // Pairs of an id and its folded id, mostly at the edges of ranges: 17749 is the last to fold to
  // 17700, and 17750 begins the next range. An id outside the ranges, such as 57601, comes back
  // unchanged.
  const std::pair<int, int> folds[] = {
      {17700, 17700}, {17749, 17700}, {17750, 17750}, {18649, 18600}, {14582, 14573}, {14935, 14932},
      {14612, 14603}, {17380, 17371}, {25000, 25000}, {25039, 25000}, {25040, 25040}, {14218, 14200},
      {14219, 14219}, {14399, 14303}, {14499, 14403}, {9615, 9001},   {9616, 9616},   {57601, 57601}};
  for (const auto& [id, folded] : folds) EXPECT_EQ(FoldCommandId(id), folded) << id;

  // All 50 ids fold to 17700, so a single row collects every use.
  for (int id = 17700; id <= 17749; ++id) CountCommandUse(id);
  EXPECT_EQ(CountOf("LastComp"), 50);
  // Folded ids without an entry count nothing.
  CountCommandUse(14935);
  CountCommandUse(14965);
  CountCommandUse(25039);
  CountCommandUse(17547);
  EXPECT_EQ(CountOf("Components"), 1);
  EXPECT_EQ(CountOf("Tools7"), 1);
  int total = 0;
  for (int n : Usage().counts) total += n;
  // The 50 uses of the loop plus one each for Components and Tools7 make 52, so the other two ids
  // of the four above added nothing.
  EXPECT_EQ(total, 52);
}

TEST(UsageFile, NothingIsCountedInABatchOrADemonstration) {
  UsageScope scope;
  SettingsRoot root;
  // The two conditions are tried one at a time: first the auto-run mode alone, then, with the mode
  // back to none, the host's demo flag alone. The last call, with neither set, is the one that
  // counts.
  SetAutoRunMode(kAutoRunNormal);
  CountCommandUse(13400);
  SetAutoRunMode(kAutoRunNone);
  doubles::RecordingReportHost host;
  host.demo = true;
  Services::SetReportHost(&host);
  CountCommandUse(13400);
  EXPECT_EQ(CountOf("ORVX"), 0);
  host.demo = false;
  CountCommandUse(13400);
  EXPECT_EQ(CountOf("ORVX"), 1);
}

TEST(UsageFile, ReadingTakesCountsStatisticsAndTheCreationLine) {
  UsageScope scope;
  SettingsRoot root;
  const ComponentTypeEntry& type = ComponentTypeRow(5);
  ASSERT_TRUE(type.name && *type.name);
  // Mixes lines that must be taken with lines that must be passed over: a repeated key, spaces
  // around a key and its value, an unknown component type, a line without an equals sign and an
  // unknown key. The Version line names another version, and the counts are taken all the same.
  root.dir.Write("use.ov11", std::string("Version=Orvane 10\r\nCreationDate=01/02/03 kept\r\nov5=12\r\n") +
                                 "Text=3\r\nText=7\r\n FindInFiles = 4\r\nRuns=9\r\nAvgAnalogNode=2.5\r\n"
                                 "COMP_" +
                                 type.name +
                                 "=6\r\nCOMP_NOSUCHTYPE=5\r\nno equals sign\r\n"
                                 "Unknown=8\r\nScreen=1 2\r\n");
  ReadUsageFile();
  EXPECT_EQ(Usage().path, root.dir.Path("use.ov11"));
  EXPECT_EQ(Usage().creationLine, "CreationDate=01/02/03 kept");
  EXPECT_EQ(CountOf("ORVX"), 12);
  // The later line wins, and only the first entry of a key takes it.
  EXPECT_EQ(CountOfId(17563), 7);
  EXPECT_EQ(CountOfId(17402), 0);
  EXPECT_EQ(CountOfId(1800), 4);
  EXPECT_EQ(CountOfId(1814), 0);
  EXPECT_EQ(Usage().runs, 9);
  EXPECT_DOUBLE_EQ(Usage().avgAnalogNode, 2.5);
  EXPECT_EQ(Usage().componentCounts[5], 6);
  int components = 0;
  for (int n : Usage().componentCounts) components += n;
  // The sum equals the 6 of the one known type, so the line for the unknown type was added to no
  // entry.
  EXPECT_EQ(components, 6);
}

TEST(UsageFile, WrittenFileKeepsTheOrderAndLeavesOutZeroCounts) {
  UsageScope scope;
  SettingsRoot root;
  ReadUsageFile();  // no file: today's creation line
  // Only the length is compared, because the date in the line changes from day to day.
  EXPECT_EQ(Usage().creationLine.size(), std::string("CreationDate=mm/dd/yy").size());
  const std::string creation = Usage().creationLine;
  Settings().userName = "Ann";
  CountCommandUse(57601);
  CountCommandUse(13400);
  CountCommandUse(13400);
  Usage().componentCounts[5] = 3;
  // The second call moves each mean by its new value: (10 + 20) / 2 = 15, (2 + 0) / 2 = 1 and (4 +
  // 6) / 2 = 5, while the maxima become 20, 2 and 6. The file text below repeats these numbers.
  UpdateCircuitStatistics(10, 2, 4);
  UpdateCircuitStatistics(20, 0, 6);
  EXPECT_DOUBLE_EQ(Usage().avgAnalogNode, 15.0);
  EXPECT_EQ(Usage().maxAnalogNode, 20);
  ASSERT_EQ(WriteUsageFile(), 0);
  EXPECT_TRUE(Usage().path.empty());

  const std::string text = testing::ReadBytes(root.dir.Path("use.ov11"));
  const char* const order[] = {
      "Version=Orvane 11.2.0.3 (64 bit)\r\n",
      "UserName=Ann\r\n",
      "CompanyName=\r\n",
      creation.c_str(),
      "LastDate=",
      "ExeDate=",
      "Screen=0 0\r\n",
      "Monitors=0\r\n",
      "Uses Palette=False\r\n",
      "RAM=",
      "Runs=2\r\n",
      "MaxAnalogNode=20\r\nAvgAnalogNode=15\r\nMaxDigitalNode=2\r\nAvgDigitalNode=1\r\n"
      "CompRuns=2\r\nMaxComponentLevel0=6\r\nAvgComponentLevel0=5\r\n"
      "ORVX=2\r\nOpenfile=1\r\n",
      "COMP_"};
  // Each search starts where the previous piece was found, so the pieces must appear in this
  // order, though other text may stand between them.
  std::size_t at = 0;
  for (const char* piece : order) {
    const std::size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
  // The position now rests on the COMP_ piece. Comparing everything from there on shows that the
  // one non-zero component count is the last line of the file.
  EXPECT_EQ(text.substr(at), std::string("COMP_") + ComponentTypeRow(5).name + "=3\r\n");
  // The search begins at the Runs line because Monitors=0, further up, is written even though it
  // is zero.
  EXPECT_EQ(text.find("=0\r\n", text.find("Runs=")), std::string::npos);

  // The next start reads what this one wrote, creation line included.
  UsageScope::Reset();
  ReadUsageFile();
  EXPECT_EQ(Usage().creationLine, creation);
  EXPECT_EQ(CountOf("ORVX"), 2);
  EXPECT_EQ(Usage().compRuns, 2);
}

TEST(UsageFile, RunningMeansStopAtTheLargestRunCount) {
  UsageScope scope;
  // This is the largest int, so one more run would overflow it. The run count and the mean then
  // stay put, while the maximum still takes the 100.
  Usage().runs = 2147483647;
  Usage().avgAnalogNode = 5;
  UpdateCircuitStatistics(100, 0, 0);
  EXPECT_DOUBLE_EQ(Usage().avgAnalogNode, 5.0);
  EXPECT_EQ(Usage().maxAnalogNode, 100);
  EXPECT_EQ(Usage().runs, 2147483647);
}

}  // namespace
}  // namespace orvx
