// Every list of last used texts through the program's settings file: the
// lines each section holds, and reading them back.
#include <gtest/gtest.h>

#include <iostream>

#include "catalog/component_type.h"
#include "core/str/str.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SectionBody;
using testing::SettingsRoot;

// Add puts the newest text first, so the three calls leave "new" in slot 1, an empty text in slot
// 2 and "old" in slot 3. The list's index is part of its texts (new5, old5), so a section filled
// from the wrong list shows up at once.
TEST(RecentListSections, EveryListWritesItsSectionAndReadsItBack) {
  SettingsRoot root;
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ProgramGlobals& g = GetProgramGlobals();
  for (int i = 0; i < kRecentListCount; ++i) {
    CRecentList& list = g.RecentList(i);
    list.Clear();
    // The Max lines below print the list's current size, which a load can change, so it is set
    // from the definitions table first.
    list.SetSize(kRecentListDefinitions[i].capacity);
    list.Add((std::string("old") + std::to_string(i)).c_str(), 'P');
    // An empty text still takes a slot. The writer leaves out its line but does not renumber,
    // which is why the expected keys jump from _1 to _3.
    list.Add("", 0);
    list.Add((std::string("new") + std::to_string(i)).c_str(), 'a');
  }
  ASSERT_EQ(SaveSettings(), 0);
  const std::string text = root.Read();
  const auto body = [&](const char* section) {
    std::vector<std::string> lines = SectionBody(text, section);
    for (const std::string& line : lines) std::cout << "[" << section << "] " << line << "\n";
    return lines;
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(body("Last Loaded Files"), (Lines{"Max=30", "FILE_1=new8", "FILE_3=old8"}));
  EXPECT_EQ(body("Last Used Components"), (Lines{"Max=10", "COMPONENT_1=new2", "COMPONENT_3=old2"}));
  EXPECT_EQ(body("Last Used Text Area Search Text"),
            (Lines{"Max=10", "SEARCHTEXT_1=new0", "SEARCHTEXT_3=old0"}));
  EXPECT_EQ(body("Last Used Text Area Replace Text"),
            (Lines{"Max=10", "REPLACETEXT_1=new1", "REPLACETEXT_3=old1"}));
  EXPECT_EQ(body("Last Used Schematic Replace Text"),
            (Lines{"Max=10", "REPLACETEXT_1=new3", "REPLACETEXT_3=old3"}));
  // Here the integer given to Add is stored too, as a character: 'a' came with the new text and
  // gives TYPE_1=a, 'P' with the old one gives TYPE_3=P.
  EXPECT_EQ(body("Last Used Schematic Search Text"),
            (Lines{"Max=10", "SEARCH_1=new4", "TYPE_1=a", "SEARCH_3=old4", "TYPE_3=P"}));
  // Lists 5, 6 and 7 share this section, so each puts its own prefix on its keys, the size key
  // included.
  EXPECT_EQ(body("FindInFile"), (Lines{"Field=Text", "LookInSubfolders=False", "Paths_Max=50", "Paths_1=new5",
                                       "Paths_3=old5", "Text_Max=50", "Text_1=new6", "Text_3=old6",
                                       "Types_Max=50", "Types_1=new7", "Types_3=old7"}));

  // Emptied first, so the texts found after loading can only have come from the file.
  for (int i = 0; i < kRecentListCount; ++i) g.RecentList(i).Clear();
  ASSERT_EQ(LoadSettings(nullptr), 0);
  for (int i = 0; i < kRecentListCount; ++i) {
    SCOPED_TRACE(i);
    const CRecentList& list = g.RecentList(i);
    EXPECT_STREQ(list.entries[0], (std::string("new") + std::to_string(i)).c_str());
    EXPECT_TRUE(!list.entries[1] || !*list.entries[1]);
    EXPECT_STREQ(list.entries[2], (std::string("old") + std::to_string(i)).c_str());
  }
  EXPECT_EQ(g.RecentList(kRecentSchematicSearch).companionIntegers[2], static_cast<std::uint32_t>('P'));
}

TEST(RecentListSections, FindInFileReadsItsOwnCountKeys) {
  SettingsRoot root;
  // Some keys differ in case from those the writer uses, and lower numbers are absent: Types_2 has
  // to land in entries[1] although there is no Types_1.
  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\nProgram=Orvane\r\n"
      "[FindInFile]\r\nDefinition=resistor\r\nField=component\r\nLookInSubfolders=True\r\nTYPES_MAX="
      "3\r\nText_Max=4\r\nPATHS_MAX=0\r\nTypes_2=*.cir\r\nText_4=R1\r\n"
      "Paths_60=/x\r\nPaths_1=/src\r\nTypes_9=*.lib\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ProgramGlobals& g = GetProgramGlobals();
  const CRecentList& types = g.RecentList(kRecentFindInFilesTypes);
  const CRecentList& texts = g.RecentList(kRecentFindInFilesTexts);
  const CRecentList& paths = g.RecentList(kRecentFindInFilesPaths);
  EXPECT_EQ(types.size, 9);  // 3, then grown by Types_9
  EXPECT_STREQ(types.entries[1], "*.cir");
  EXPECT_STREQ(types.entries[8], "*.lib");
  EXPECT_EQ(texts.size, 4);
  EXPECT_STREQ(texts.entries[3], "R1");
  EXPECT_EQ(paths.size, 50);  // 0 ignored, 60 past the maximum
  EXPECT_STREQ(paths.entries[0], "/src");
  const FindInFilesMemory& memory = FindInFilesSettings();
  EXPECT_EQ(memory.kind, 1805);
  EXPECT_TRUE(memory.subfolders);
  // The lower-case "resistor" of the file has to be found as a row index; a negative one stops the
  // test before it is used on the table.
  ASSERT_GE(memory.definition, 0);
  EXPECT_STREQ(ComponentTypeRow(memory.definition).name, "Resistor");
}

}  // namespace
}  // namespace orvx
