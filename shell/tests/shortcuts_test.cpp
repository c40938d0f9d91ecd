#include "shell/prefs/shortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/tests/profile_test_util.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

constexpr HotKeyCode kCtrl = kHotKeyControl, kShift = kHotKeyShift, kAlt = kHotKeyAlt;

class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings().englishShortcutKeys = true;
    // Rows: keyword, label, id, window mask, default keys, image strip, cell, tool bits, group, keys, alias.
    InstallCommandRows({
        {"NEW", "File.New", 100, 0x1 | 0x4, kCtrl | 'N', 0, 1, 0, 0, -1, kCtrl | 'N', 0, 0},
        {"OPENFILE", "File.Open", 101, 0x1, kCtrl | 'O', kCtrl | kShift | 'O', 0, 0, 0, -1, kCtrl | 'O', kCtrl | kShift | 'O', 0},
        {"REPLACE", "Edit.Replace", 102, 0x4, kCtrl | 'H', 0, 0, 0, 0, -1, kCtrl | 'H', 0, 0},
        {"HIDDEN", "", 103, 0x1 | kCommandHidden, kCtrl | 'J', 0, 0, 0, 0, -1, kCtrl | 'J', 0, 0},
        {"NEWALIAS", "", 104, 0x4 | kCommandAlias, 0, 0, 0, 0, 0, -1, 0, 0, 100},
        {"EXITA", "", 17293, 0x10, 0x72, 0, 0, 0, 0, -1, 0x72, 0, 0},
        {"REPEAT", "", 17217, 0x10, 0x72, 0, 0, 0, 0, -1, 0x72, 0, 0},
        {"TCOMP01", "", 14200, 0x4, 'R', 0, 0, 0, 0, -1, 'R', 0, 0},
    });
    ResetShortcutsToDefaults();
  }
  void TearDown() override {
    InstallCommandRows({});
    Settings() = SettingsState();
    SetUserBitmapCountSource({});
    SetButtonImageSources({});
  }
};

TEST_F(ShortcutsTest, KeyTexts) {
  const struct {
    HotKeyCode code;
    int options;
    const char* text;
  } kCases[] = {
      {0x0243, 0, "Ctrl+C"},
      {0x0243, kShortcutSpaced | kShortcutBracketed, "(Ctrl + C)"},
      {0x0243, kShortcutTabFirst, "\tCtrl+C"},
      {0x0722, 0, "Ctrl+Shift+Alt+Page Down"},
      {0x0013, 0, "Pause"},
      {0x0000, kShortcutBracketed, ""},
      {0x0070, 0, "F1"},
      {0x0060, 0, "Num 0"},
      {0x016A, 0, "Shift+Num *"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ShortcutKeyText(c.code, c.options), c.text) << c.code;
  // Without English names the keyboard's names are asked for, except Pause.
  Settings().englishShortcutKeys = false;
  SetKeyNameSource([](int vk, bool extended) { return "<" + std::to_string(vk) + (extended ? "e>" : ">"); });
  EXPECT_EQ(ShortcutKeyText(0x0222, 0), "<17>+<34e>");
  EXPECT_EQ(ShortcutKeyText(0x0013, 0), "Pause");
  SetKeyNameSource({});

  char text[32];
  CommandShortcutText(104, text, sizeof text, 0);  // the alias shows its target's key
  EXPECT_STREQ(text, "Ctrl+N");
  CommandShortcutText(101, text, 5, 0);
  EXPECT_STREQ(text, "Ctrl");
  std::string tip = "Open";
  AppendCommandShortcut(101, tip);
  EXPECT_EQ(tip, "Open (Ctrl+O)");
}

TEST_F(ShortcutsTest, AcceleratorTablesFollowTheMasks) {
  AcceleratorTable table;
  BuildAcceleratorTable(0x4, table);
  const std::vector<AcceleratorEntry> expected = {
      {kAccelVirtualKey | kAccelControl, 'N', 100},
      {kAccelVirtualKey | kAccelControl, 'H', 102},
      {kAccelVirtualKey | kAccelControl, 'N', 104},  // alias: target's key, own id
      {kAccelVirtualKey, 'R', 14200},
  };
  EXPECT_EQ(*table, expected);
  RebuildAccelerators();
  EXPECT_EQ(kAcceleratorMasks[2], 0x800000u);
  EXPECT_EQ(kAcceleratorMasks[28], 0x1000000u);
  ASSERT_TRUE(AcceleratorTableAt(0));
  EXPECT_EQ(AcceleratorTableAt(0)->size(), 4u);  // NEW, OPENFILE twice, HIDDEN
  EXPECT_EQ(RepeatAndExitShareShortcut(), 1);
  CommandTable()[6].key1 = 0x73;
  EXPECT_EQ(RepeatAndExitShareShortcut(), 0);
}

TEST_F(ShortcutsTest, MenusGetTheShortcutColumn) {
  auto file = std::make_shared<MenuModel>();
  file->items = {{"&New", 100, nullptr},
                 {"&Open...\tCtrl+O", 101, nullptr},
                 {"Plain", 102, nullptr},
                 {"Other\tX", 999, nullptr}};
  MenuModel bar;
  bar.items = {{"&File", 0, file}};
  CommandTable()[1].key1 = 0;  // the user removed Ctrl+O
  CommandTable()[2].key1 = 0;
  UpdateMenuShortcuts(&bar);
  std::vector<std::string> texts;
  for (const MenuItem& item : file->items) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"&New\tCtrl+N", "&Open...", "Plain", "Other\tX"}));
  char path[64];
  ASSERT_EQ(FindMenuItemPath(bar, 101, path, sizeof path), 1);
  EXPECT_STREQ(path, "&File.&Open...");
  EXPECT_EQ(FindMenuItemPath(bar, 555, path, sizeof path), 0);
}

TEST_F(ShortcutsTest, SectionsKeepOnlyChangesAndReadThemBack) {
  CommandTable()[1].key1 = 0;            // removed default
  CommandTable()[1].key2 = kCtrl | 'P';  // changed second slot
  CommandTable()[0].key1 = kCtrl | kAlt | 'N';
  CommandTable()[3].key1 = 0;  // hidden rows are never written
  CommandTable()[2].image = 0;
  CommandTable()[0].image = kUserBitmapBase + 1;
  const std::string shortcuts = testing::WrittenBy(SettingsShortcutsSection);
  EXPECT_EQ(shortcuts, "NEW=1614 ; Ctrl+Alt+N\r\nOPENFILE=0 ; \r\nOPENFILE.2=592 ; Ctrl+P\r\n");
  const std::string bitmaps = testing::WrittenBy(SettingsUserBitmapsSection);
  EXPECT_EQ(bitmaps, "NEW=1\r\nREPLACE=NEW\r\n");

  ResetShortcutsToDefaults();
  testing::ReadBy(SettingsShortcutsSection,
                  shortcuts + "PEPLACE=1102 ; Ctrl+N\r\nREPLACE.2=70000\r\nREPLACE.2=abc\r\nNOSUCH=5\r\n",
                  FileVersion(11, 0));
  EXPECT_EQ(CommandTable()[0].key1, kCtrl | kAlt | 'N');
  EXPECT_EQ(CommandTable()[1].key1, 0);
  EXPECT_EQ(CommandTable()[1].key2, kCtrl | 'P');
  EXPECT_EQ(CommandTable()[2].key1, 1102);
  EXPECT_EQ(CommandTable()[2].key2, 0);  // out-of-range and non-numeric codes are refused

  testing::ReadBy(SettingsUserBitmapsSection, bitmaps + "OPENFILE=2147483647\r\nTCOMP01=0\r\n",
                  FileVersion(11, 0));
  EXPECT_EQ(CommandTable()[0].image, kUserBitmapBase + 1);
  EXPECT_EQ(CommandTable()[2].image, 0);
  EXPECT_EQ(CommandTable()[1].image, -1);  // would overflow
  EXPECT_EQ(CommandTable()[7].image, kUserBitmapBase);

  SetUserBitmapCountSource([] { return 1; });
  CommandTable()[2].image = -5;
  ValidateButtonImages();
  EXPECT_EQ(CommandTable()[0].image, -1);  // bitmap 1 of 1 does not exist
  EXPECT_EQ(CommandTable()[2].image, -1);
  EXPECT_EQ(CommandTable()[7].image, kUserBitmapBase);

  EXPECT_TRUE(CommandHasImage(0));  // image strip
  EXPECT_FALSE(CommandHasImage(1));
  EXPECT_TRUE(DrawsOwnButtonImage(7));  // component button with a user bitmap
  EXPECT_FALSE(DrawsOwnButtonImage(0));
}

TEST_F(ShortcutsTest, ButtonImagesFollowTheirReferences) {
  std::vector<std::string> drawn;
  SetButtonImageSources({[&](int n, ButtonImage& image) {
                           drawn.push_back("user " + std::to_string(n));
                           image.fill(1);
                           return n == 0;
                         },
                         [&](int row, ButtonImage& image) {
                           drawn.push_back("row " + std::to_string(row));
                           image.fill(2);
                           return true;
                         },
                         [&](int button, ButtonImage& image) {
                           drawn.push_back("component " + std::to_string(button));
                           image.fill(3);
                           return true;
                         }});
  CommandTable()[2].image = 0;                    // REPLACE shows NEW's image
  CommandTable()[1].image = kUserBitmapBase + 4;  // a bitmap that does not exist
  ButtonImage image;
  EXPECT_EQ(MakeButtonImage(image, 2, true), 1);
  EXPECT_EQ(image[0], 2u);
  EXPECT_EQ(MakeButtonImage(image, 2, false), 0);  // no image of its own
  EXPECT_EQ(MakeButtonImage(image, 7, false), 1);
  EXPECT_EQ(MakeButtonImage(image, 1, true), 0);
  EXPECT_EQ(image[0], 0u);
  EXPECT_EQ(MakeButtonImage(image, kUserBitmapBase, false), 1);
  EXPECT_EQ(drawn, (std::vector<std::string>{"row 0", "component 0", "user 4", "user 0"}));
}

}  // namespace
}  // namespace orvx
