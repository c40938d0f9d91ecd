// The command table as built in, the default button tables of the tool bars,
// their default visibility and the prompt texts of ids.
#include "core/commands/command_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/program_globals.h"
#include "circuit/file/circuit_file.h"
#include "core/profile/command_table.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

// A key value keeps its key code in the low byte and the modifiers above it, so kCtrl | 'N' is
// 0x24E, and a value without upper bits is a key pressed alone.
constexpr int kCtrl = 0x200, kShift = 0x100, kAlt = 0x400;

// A missing id is recorded as a failure and row 0 is handed back, so the caller's own checks still
// run instead of indexing with -1. That needs a table with at least one row. The result refers to
// the live table, not to a copy.
const CommandDef& RowOf(std::int32_t id) {
  const int row = FindCommandRow(id);
  EXPECT_GE(row, 0) << id;
  return CommandTable()[static_cast<std::size_t>(row < 0 ? 0 : row)];
}

// The width is read anew on each Monitors() call, so a test changes the screen simply by setting
// width before the next call.
struct OneMonitor : IMonitorQuery {
  int width = 1920;
  std::vector<MonitorArea> Monitors() override {
    MonitorArea m;
    m.bounds = {0, 0, width, 1080};
    m.workArea = m.bounds;
    return {m};
  }
};

class CommandTableTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh built-in table, because tests here replace the rows or edit them
  // in place.
  void SetUp() override {
    InstallCommandTable();
    Services::SetMonitors(&monitor);
  }
  // The table is shared by the whole program, so it is emptied here and no row a test installed or
  // edited reaches the next one.
  void TearDown() override { InstallCommandRows({}); }
  ScopedServicesReset services;
  OneMonitor monitor;
};

TEST_F(CommandTableTest, RowsIdsKeywordsAndDefaultKeys) {
  const std::vector<CommandDef>& rows = CommandTable();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kCommandCount));
  std::set<std::int32_t> ids;
  std::set<std::string> keywords;
  int empty = 0;
  for (const CommandDef& r : rows) {
    EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    // Rows without a keyword are counted apart, since a second empty keyword would fail the
    // uniqueness check that the named rows have to pass.
    if (!r.keyword[0]) {
      ++empty;
      // A row without a keyword can never have its state stored.
      EXPECT_TRUE(r.windowMask & (kCommandHidden | kCommandAlias)) << r.id;
    } else {
      // The set holds std::string, so two rows clash by the text of their keywords and not by
      // pointer.
      EXPECT_TRUE(keywords.insert(r.keyword).second) << r.keyword;
    }
    // Right after installing, the key in use equals the default key; only later changes may make
    // the two differ.
    EXPECT_EQ(r.key1, r.defaultKey1);
    EXPECT_EQ(r.image, -1);
  }
  EXPECT_EQ(empty, 69);
  EXPECT_EQ(rows.front().id, 11400);
  EXPECT_EQ(rows.back().id, 16069);
  EXPECT_STREQ(rows.back().keyword, "STOP");

  // Sample rows with both default keys, where 0 means no key. The two columns are independent:
  // UNDO and COPY have a second key, most other rows only a first one, and FILE.CLEANUP has
  // neither.
  const struct {
    std::int32_t id;
    const char* keyword;
    int key1, key2;
  } kRows[] = {
      {11400, "NEW", kCtrl | 'N', 0},
      {57643, "UNDO", kCtrl | 'Z', kAlt | 0x08},
      {57634, "COPY", kCtrl | 'C', kCtrl | 0x2D},
      {12205, "COPYCLIPB", kCtrl | kAlt | kShift | 'C', 0},
      {17504, "ZOOMIN", kCtrl | 0x6B, 0},
      {17505, "ZOOMOUT", kCtrl | 0x6D, 0},
      {17672, "TOGGLEMODE", 0x20, 0},
      {17238, "GOTOBRACE", kCtrl | 0xDD, 0},
      {17629, "DYNAMIC DC", kAlt | '4', 0},
      {296, "FILE.CLEANUP", 0, 0},
      {16067, "PAUSE", 0x13, 0},
      {57602, "FILECLOSE", kCtrl | 0x73, 0},
      {17642, "", kCtrl | 0x24, 0},
      {19595, "", kCtrl | kAlt | kShift | 0x09, 0},
      {334, "PKEY", 'P', 0},
  };
  for (const auto& c : kRows) {
    const CommandDef& r = RowOf(c.id);
    EXPECT_STREQ(r.keyword, c.keyword) << c.id;
    EXPECT_EQ(r.defaultKey1, c.key1) << c.id;
    EXPECT_EQ(r.defaultKey2, c.key2) << c.id;
  }
  // The component buttons' single-key defaults.
  const char* const kButtonKeys = "GRCLDQMO BIV  F     ";
  // The position in kButtonKeys is the button number and a blank means no key: button 0 has 'G',
  // button 8 none, button 9 'B'. The string must therefore stay at least kComponentButtonCount
  // characters long.
  for (int n = 0; n < kComponentButtonCount; ++n) {
    const CommandDef& r = RowOf(kFirstComponentButton + n);
    EXPECT_EQ(r.defaultKey1, kButtonKeys[n] == ' ' ? 0 : kButtonKeys[n]) << n;
    EXPECT_EQ(r.group, kComponentButtonGroup);
    EXPECT_EQ(r.bitmapCell, n);
  }
  // An unknown id has no row, yet CommandForButton passes it through unchanged instead of
  // reporting an error.
  EXPECT_EQ(FindCommandRow(4711), -1);
  EXPECT_EQ(CommandForButton(4711), 4711);
}

// Ids that share a home in the index, negative and repeated ids, and a
// table edited in place after it was indexed.
TEST_F(CommandTableTest, RowLookupOfInstalledRows) {
  // The ids run 7, -1031, 2055, -3079 and so on, with the sign changing at every step, so lookups
  // have to cope with negative ids as well as with colliding ones.
  std::vector<CommandDef> rows;
  for (int i = 0; i < 200; ++i) {
    CommandDef r;
    r.id = (i % 2 ? -1 : 1) * (i * 1024 + 7);  // multiples of a power of two collide often
    rows.push_back(r);
  }
  // This row lands at index 200 with the id of row 0. The lookups below expect 0 for id 7, so the
  // first row with an id wins.
  CommandDef repeated;
  repeated.id = 7;  // the first row's id again
  rows.push_back(repeated);
  InstallCommandRows(rows);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(FindCommandRow(rows[static_cast<std::size_t>(i)].id), i);
  // The missing ids are near misses: 1031 and -7 are ids of rows 1 and 0 with the sign turned, and
  // 2056 is one more than the id of row 2.
  for (const std::int32_t missing : {0, 8, 1031, -7, 2 * 1024 + 7 + 1})
    EXPECT_EQ(FindCommandRow(missing), -1) << missing;
  const std::vector<std::int32_t> ids = {rows[5].id, 8, rows[199].id, 7};
  // Filled with -2, which is neither a row nor the -1 for a missing id, so a slot that
  // FindCommandRows left unwritten would show. Results stand at the same positions as their ids.
  std::vector<int> found(ids.size(), -2);
  FindCommandRows(ids, found);
  EXPECT_EQ(found, (std::vector<int>{5, -1, 199, 0}));
  CommandTable()[3].id = 999;  // an edit in place is found once the old id is asked for
  // The local rows still hold the old id, -3079. This lookup has to come before the one for 999,
  // because asking for the old id is what brings the edit to light.
  EXPECT_EQ(FindCommandRow(rows[3].id), -1);
  EXPECT_EQ(FindCommandRow(999), 3);
  // Installing an empty table must also drop what was indexed before, or id 7 would still lead to
  // row 0.
  InstallCommandRows({});
  EXPECT_EQ(FindCommandRow(7), -1);
}

TEST_F(CommandTableTest, AliasesUseTheirTargetsKeysButIssueTheirOwnIds) {
  // Maps an alias id to the id of its target. Several aliases may share one target, as 15319 and
  // 20428 do with 12304. Only a sample of the 35 alias rows counted below is listed.
  const std::map<std::int32_t, std::int32_t> kAliases = {
      {15319, 12304}, {12340, 57601}, {12314, 57634}, {12315, 57637}, {12303, 57632}, {12352, 57643},
      {12353, 57644}, {12130, 17210}, {20428, 12304}, {12124, 17213}, {12313, 12120}};
  int aliases = 0;
  for (const CommandDef& r : CommandTable()) aliases += (r.windowMask & kCommandAlias) ? 1 : 0;
  EXPECT_EQ(aliases, 35);
  for (const auto& [alias, target] : kAliases) {
    EXPECT_TRUE(RowOf(alias).windowMask & kCommandAlias) << alias;
    EXPECT_EQ(RowOf(alias).aliasId, target) << alias;
  }
  // The flag only suppresses the shortcut text; the key itself keeps working, as the checks on
  // 12314 below show. 12340 lacks the flag and serves as the contrast.
  for (std::int32_t id : {12314, 12315, 12303, 12352, 12353})
    EXPECT_TRUE(RowOf(id).windowMask & kCommandNoShortcutText) << id;
  EXPECT_FALSE(RowOf(12340).windowMask & kCommandNoShortcutText);

  // Makes the key names English, whatever the settings were, so that the text can be compared with
  // "Ctrl+O".
  Settings().englishShortcutKeys = true;
  char text[32];
  CommandShortcutText(12340, text, sizeof text, 0);
  EXPECT_STREQ(text, "Ctrl+O");
  CommandShortcutText(12314, text, sizeof text, 0);  // no shortcut text shown
  EXPECT_STREQ(text, "");
  // Row 12314 shows no text but still gets Ctrl+C from its target 57634.
  EXPECT_EQ(EffectiveShortcut(FindCommandRow(12314), 0), kCtrl | 'C');
  // The accelerator of an alias row issues the alias's own id.
  RebuildAccelerators();
  // An entry for the key 'O' counts only if it issues 12340. One that issued the target's id 57601
  // would leave found false.
  bool found = false;
  for (int t = 0; t < kAcceleratorTableCount; ++t)
    if (AcceleratorTable table = AcceleratorTableAt(t))
      for (const AcceleratorEntry& e : *table) found = found || (e.command == 12340 && e.key == 'O');
  EXPECT_TRUE(found);
  // The settings are shared by the program, and neither TearDown nor the fixture's SetUp puts them
  // back.
  Settings() = SettingsState();
}

TEST_F(CommandTableTest, MainBarsGroupsWidthClassesAndSeparators) {
  // The counts add up to 22 + 19 + 20 + 15 + 22 + 109 + 2 + 33 = 242, the size expected of the
  // main entry list below. A new main bar button changes both numbers.
  std::map<int, int> perGroup;
  for (const CommandDef& r : CommandTable())
    if (r.toolBits & kToolMainBarButton) ++perGroup[r.group];
  EXPECT_EQ(perGroup,
            (std::map<int, int>{{0, 22}, {1, 19}, {2, 20}, {3, 15}, {4, 22}, {5, 109}, {6, 2}, {7, 33}}));
  const struct {
    std::int32_t id;
    std::uint32_t bits;
  } kBits[] = {
      {11400, 0x18}, {57604, 0x08}, {57632, 0x28}, {14203, 0x28}, {14200, 0x18},
      {14212, 0x08}, {17303, 0x09}, {17330, 0x19}, {17181, 0x18}, {5400, 0x19},
      {17381, 0x09}, {14682, 0x08}, {16100, 0x08}, {17756, 0x08}, {17506, 0x18},
  };
  // The mask 0x1F9 leaves out bits 0x02 and 0x04, so those two may differ without failing here.
  // Bits 0x10 to 0x100 are the ones ScreenWidthClass returns.
  for (const auto& c : kBits) EXPECT_EQ(RowOf(c.id).toolBits & 0x1F9, c.bits) << c.id;
  EXPECT_EQ(RowOf(17207).group, 8);
  EXPECT_EQ(RowOf(17224).group, 8);
  // The name ids don't follow the group numbers: group 6 has 11211 but group 8 has 11206, so they
  // can't be worked out by adding to 11200. A group of -1 gives 0.
  EXPECT_EQ(CommandGroupNameId(0), 11200);
  EXPECT_EQ(CommandGroupNameId(6), 11211);
  EXPECT_EQ(CommandGroupNameId(7), 11213);
  EXPECT_EQ(CommandGroupNameId(8), 11206);
  EXPECT_EQ(CommandGroupNameId(12), 11210);
  EXPECT_EQ(CommandGroupNameId(-1), 0);

  // Stops the test on failure, since front() and data() below need a filled list.
  ASSERT_EQ(BuildMainEntryList(), 0);
  EXPECT_EQ(MainEntries().size(), 242u);
  EXPECT_EQ(MainEntries().front().commandId, 11400);
  // At a 1100-pixel screen CLEAR and SELECTAL (from 1024) show, TCOMP13 not.
  monitor.width = 1100;
  SetDefaultShownFlags(0, MainEntries().data(), static_cast<int>(MainEntries().size()), true, nullptr);
  std::map<std::int32_t, int> shown;
  for (const ToolButtonEntry& e : MainEntries()) shown[e.commandId] = e.shown;
  EXPECT_EQ(shown[57632], 1);
  EXPECT_EQ(shown[57642], 1);
  EXPECT_EQ(shown[14212], 0);
  EXPECT_EQ(shown[57604], 0);
  // At 800 the class is 0x10, so 57632 loses its match and hides, while 11400 with 0x18 still has
  // one. The flags are set afresh in the same entries, so a narrower screen also turns buttons
  // off.
  monitor.width = 800;
  SetDefaultShownFlags(0, MainEntries().data(), static_cast<int>(MainEntries().size()), true, nullptr);
  for (const ToolButtonEntry& e : MainEntries()) shown[e.commandId] = e.shown;
  EXPECT_EQ(shown[57632], 0);
  EXPECT_EQ(shown[11400], 1);
  // The entry list outlives the test and TearDown empties only the command table.
  MainEntries().clear();
}

TEST_F(CommandTableTest, DefaultButtonTablesPerKind) {
  // Number of entries per kind, separators included. Kind 8 is left out because it has no table,
  // which is checked further down.
  const std::map<int, int> kCounts = {{1, 132}, {2, 31}, {3, 3},   {4, 65}, {5, 126},  {6, 32},
                                      {7, 61},  {9, 30}, {10, 71}, {11, 2}, {12, 102}, {13, 102}};
  SetupToolBarIDS();
  for (const auto& [kind, count] : kCounts) {
    const ToolBarIdInfo info = ToolBarIdTable(kind);
    // These two checks stop the test, because the loop below indexes up to count and the setting
    // is read through its pointer.
    ASSERT_EQ(info.count, count) << kind;
    ASSERT_TRUE(info.setting);
    EXPECT_EQ(*info.setting, kind == 3 || kind == 11 ? 0 : 1) << "kind " << kind;
    for (int i = 0; i < info.count; ++i) {
      const ToolButtonEntry& e = info.entries[i];
      // Command id 0 marks a separator. It has no row, so it must be skipped before row is used as
      // an index into the table.
      if (e.commandId == 0) {
        EXPECT_EQ(e.row, -1);
        continue;
      }
      ASSERT_GE(e.row, 0) << kind << " " << e.commandId;
      EXPECT_EQ(e.group, CommandTable()[static_cast<std::size_t>(e.row)].group);
    }
  }
  EXPECT_EQ(ToolBarIdTable(8).entries, nullptr);
  EXPECT_EQ(ToolBarIdTable(14).count, 0);
  EXPECT_EQ(ToolBarIdTable(1).entries[0].commandId, 1554);
  EXPECT_EQ(ToolBarIdTable(2).entries[1].commandId, 18510);
  EXPECT_EQ(ToolBarIdTable(13).entries[101].commandId, 12193);

  // The classes add up: 0x10 is there from the start, and 1024, 1280, 1600 and 1920 add 0x20,
  // 0x40, 0x80 and 0x100. The pairs sit on both sides of each limit, such as 1279 with 0x30 and
  // 1280 with 0x70.
  const struct {
    int width, widthClass;
  } kClasses[] = {{800, 0x10},  {1023, 0x10}, {1024, 0x30}, {1279, 0x30},  {1280, 0x70},
                  {1599, 0x70}, {1600, 0xF0}, {1919, 0xF0}, {1920, 0x1F0}, {3840, 0x1F0}};
  for (const auto& c : kClasses) EXPECT_EQ(ScreenWidthClass(c.width), c.widthClass) << c.width;

  // Without applying the widths every button shows; ZOOMIN shows at any
  // width in circuit and text windows; a separator never shows.
  ToolButtonEntry clear{57632, 0, 1, FindCommandRow(57632)};
  EXPECT_EQ(IsButtonDefaultShown(clear, 1, true, 0x10), 0);
  EXPECT_EQ(IsButtonDefaultShown(clear, 1, false, 0x10), 1);
  EXPECT_EQ(IsButtonDefaultShown(clear, 3, true, 0x10), 1);
  ToolButtonEntry graphic{17586, 0, 9, FindCommandRow(17586)};
  EXPECT_EQ(IsButtonDefaultShown(graphic, 1, true, 0x10), 1);
  EXPECT_EQ(IsButtonDefaultShown(ToolButtonEntry{}, 1, true, 0x1F0), 0);
}

// Each string names the id it was asked for, so a prompt shows which string id was chosen:
// "S18012" for id 12321 means that 18012 was looked up. Two ids differ, one with a longer second
// line and one with an empty string.
struct FakeStrings : IStringTable {
  std::string GetString(int id) override {
    if (id == 18009) return "Help\nwith more to say";
    if (id == 4242) return "";
    return "S" + std::to_string(id) + "\nshort tip";
  }
};

TEST_F(CommandTableTest, PromptTextsOfIds) {
  FakeStrings strings;
  Services::SetStrings(&strings);
  // The recent list is shared by the program, so it is cleared before and after. Its single file
  // gives 18600 a path to name and leaves 18601 without one.
  CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  recent.Clear();
  recent.Add("/data/amp.cir");
  // Keeps the text up to the first line end. Without one, find gives npos and substr returns the
  // whole text, so one-line and empty prompts pass unchanged.
  auto prompt = [](int id) {
    char text[300];
    PromptTextForId(text, sizeof text, id);
    std::string s = text;
    return s.substr(0, s.find('\n'));
  };
  // Many ids share one string: 19820, 19890 and 19950 all use 19816. An empty prompt has different
  // causes: 4242 has an empty string, while 9001 stays empty although the fake would supply a
  // text.
  const struct {
    int id;
    const char* text;
  } kCases[] = {
      {1, "S18001"},
      {2, "S18002"},
      {9, "Help"},
      {12321, "S18012"},
      {61536, "S61190"},
      {61441, "S61184"},
      {19820, "S19816"},
      {19890, "S19816"},
      {19950, "S19816"},
      {19940, "S19808"},
      {19997, "S19865"},
      {19996, "S19798"},
      {19864, "S19798"},
      {19930, "S19798"},
      {19870, "S19804"},
      {19931, "S19865"},
      {19805, "S19805"},
      {20560, "S20552"},
      {14605, "S14603"},
      {14575, "S14573"},
      {14965, "S14932"},
      {14655, "S14652"},
      {1466, "S24301"},
      {7325, "S7320"},
      {7411, "S7410"},
      {14680, "S14672"},
      {15395, "S15390"},
      {17375, "S17371"},
      {14350, "S14303"},
      {14450, "S14403"},
      {18600, "Load /data/amp.cir"},
      {18601, ""},
      {4242, ""},
      {555, "S555"},
      {17700, ""},
      {9001, ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(prompt(c.id), c.text) << c.id;

  // Only the help button's string is cut at its first line end here.
  char text[300];
  PromptTextForId(text, sizeof text, 555);
  EXPECT_STREQ(text, "S555\nshort tip");
  // The size includes the closing zero, so 4 leaves room for three characters.
  PromptTextForId(text, 4, 555);
  EXPECT_STREQ(text, "S55");

  // A pending two-node pick replaces plain prompts, but not the overrides
  // and list texts.
  PromptSources sources;
  sources.pendingFirstNode = [](std::string& node) {
    node = "OUT";
    return true;
  };
  sources.recentComponentLabel = [](int index) { return "Component " + std::to_string(index); };
  sources.componentMenuEnd = [] { return 25010; };
  sources.componentMenuLabel = [](int id) { return "Part " + std::to_string(id); };
  SetPromptSources(sources);
  EXPECT_EQ(prompt(555), "First node is OUT. Click again for the second node.");
  EXPECT_EQ(prompt(14672), "S14672");
  // 14399 counts as a plain id and gives way to the pick, while its neighbour 14398 still belongs
  // to the ids that share string 14303.
  EXPECT_EQ(prompt(14399), "First node is OUT. Click again for the second node.");
  EXPECT_EQ(prompt(14398), "S14303");
  // The index is the distance from 17700, so 17702 asks for label 2. Without a source, 17700 was
  // empty above.
  EXPECT_EQ(prompt(17702), "Component 2");
  EXPECT_EQ(prompt(25003), "Part 25003");
  // The sources are kept outside the test and have to be removed. With them goes the pending pick,
  // so 25010 gets its plain string again.
  SetPromptSources({});
  EXPECT_EQ(prompt(25010), "S25010");
  recent.Clear();
}

TEST_F(CommandTableTest, CircuitToolLinesFollowTheVersionRules) {
  ToolState tools;
  tools.position = 1;
  // FLIPX, a version-10 command, a version-11 command, an internal row.
  tools.entries = {{17210, 1}, {17592, 1}, {24300, 0}, {17642, 1}, {17561, 0}};
  // Writes the same entries into a string as a file of the given version; mode 1 makes the shared
  // read and write routine write.
  auto save = [&](std::uint32_t version) {
    std::string text;
    CircuitFileContext f;
    f.OpenStringSink(&text);
    f.mode = 1;
    f.version = version;
    f.currentTools = &tools;
    ReadWriteToolsSection(f);
    return text;
  };
  // 17642 has state 1 but no keyword, so it gives no line in any version. ENXSCALE is missing at
  // version 10, LINK at 9 as well, and version 8 writes FLIPX under the name FILPX.
  EXPECT_EQ(save(FileVersion(11, 0)),
            "[Tools]\r\nPos=Top\r\nFLIPX=Yes\r\nLINK=Yes\r\nENXSCALE=No\r\nSELECT=No\r\n");
  EXPECT_EQ(save(FileVersion(10, 0)), "[Tools]\r\nPos=Top\r\nFLIPX=Yes\r\nLINK=Yes\r\nSELECT=No\r\n");
  EXPECT_EQ(save(FileVersion(9, 0)), "[Tools]\r\nPos=Top\r\nFLIPX=Yes\r\nSELECT=No\r\n");
  EXPECT_EQ(save(FileVersion(8, 0)), "[Tools]\r\nPos=Top\r\nFILPX=Yes\r\nSELECT=No\r\n");

  // All states go to 0, so a 1 found afterwards can only come from the text read.
  for (ToolEntry& e : tools.entries) e.state = 0;
  CircuitFileContext f;
  // The text begins behind the section's own header and ends at [Next]. Version 8 has to accept
  // FILPX for FLIPX, case doesn't matter in "select", and an unknown name is passed over without
  // an error.
  ASSERT_EQ(f.OpenMemoryText("Pos=Left\r\nFILPX=Yes\r\nselect=Yes\r\nNOSUCHTOOL=Yes\r\n=Yes\r\n[Next]\r\n"),
            0);
  f.version = FileVersion(8, 0);
  f.currentTools = &tools;
  EXPECT_EQ(ReadWriteToolsSection(f), 0);
  EXPECT_EQ(tools.position, 0);
  EXPECT_EQ(tools.entries[0].state, 1);
  // The line "=Yes" has an empty name, just like the keyword of 17642, and must not switch that
  // row on.
  EXPECT_EQ(tools.entries[3].state, 0);
  EXPECT_EQ(tools.entries[4].state, 1);
}

}  // namespace
}  // namespace orvx
