// The side panels' and the document tab strip's rules without windows:
// captions shortened against a fake measurer, the "Panels", "Tabs" and
// "ComponentSearch" sections through the settings file, tab labels and the
// tab menu's commands.
#include "shell/bars/side_panels.h"

#include <gtest/gtest.h>

#include "circuit/component_search.h"
#include "core/commands/command_ids.h"
#include "shell/bars/document_tabs.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SectionBody;
using testing::SettingsRoot;

// A letter 10 pixels, a dot 3; a tab 10 pixels wider than its text.
int TextWidth(const std::string& text) {
  int width = 0;
  for (char c : text) width += c == '.' ? 3 : 10;
  return width;
}
int TabWidth(const std::string& text) { return TextWidth(text) + 10; }

TEST(PanelTabCaptions, TheWidestIsShortenedWithDotsUntilTheTabsFit) {
  const std::vector<std::string> captions{"Browse", "Search", "Favorites"};
  // 70 + 70 + 100 = 240, and 2 to spare.
  EXPECT_EQ(FitPanelTabCaptions(captions, 243, TextWidth, TabWidth).labels, captions);
  // One pixel less: the widest loses its last character to "...".
  EXPECT_EQ(FitPanelTabCaptions(captions, 242, TextWidth, TabWidth).labels,
            (std::vector<std::string>{"Browse", "Search", "Favorite..."}));
  // Then one character before the dots per pass.
  EXPECT_EQ(FitPanelTabCaptions(captions, 241, TextWidth, TabWidth).labels,
            (std::vector<std::string>{"Browse", "Search", "Favorit..."}));
  // Always the widest caption of the moment, the first of equal ones.
  PanelTabFit fit = FitPanelTabCaptions(captions, 200, TextWidth, TabWidth);
  EXPECT_EQ(fit.labels, (std::vector<std::string>{"Brow...", "Searc...", "Favor..."}));
  EXPECT_EQ(fit.fixedWidth, 0);
  // With no text left at all the tabs get one fixed width.
  fit = FitPanelTabCaptions(captions, 20, TextWidth, TabWidth);
  EXPECT_EQ(fit.labels, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(fit.fixedWidth, (20 - 2) / 3 - 2);
}

TEST(PanelTabs, TableOrderStylesAndTheModelTabOnlyWithAModelDocument) {
  SetPanelDefaults();
  const auto& table = PanelTabTable();
  EXPECT_STREQ(table[0].key, "Browse");
  EXPECT_STREQ(table[1].key, "Search");
  EXPECT_STREQ(table[2].key, "Favorites");
  EXPECT_STREQ(table[3].key, "Model");
  EXPECT_EQ(table[0].kind | table[1].kind | table[2].kind, kPanelsWithPreview);
  EXPECT_EQ(table[3].kind, kPanelModel);
  EXPECT_TRUE(PanelTabWanted(0, false));
  EXPECT_FALSE(PanelTabWanted(3, false));
  EXPECT_TRUE(PanelTabWanted(3, true));
  GetPanelSettings().tabFlags[3] = 0;
  EXPECT_FALSE(PanelTabWanted(3, true));
  EXPECT_EQ(PanelTabStyle(kPanelTabsLeft), 0x280u);
  EXPECT_EQ(PanelTabStyle(kPanelTabsRight), 0x282u);
  EXPECT_EQ(PanelTabStyle(kPanelTabsTop), 0u);
  EXPECT_EQ(PanelTabStyle(kPanelTabsBottom), 2u);
  EXPECT_EQ(PanelTabFontEscapement(kPanelTabsLeft), 900);
  EXPECT_EQ(PanelTabFontEscapement(kPanelTabsRight), 2700);
  SetPanelDefaults();
}

TEST(PanelsSection, WrittenInKeyOrderAndReadBackWithBadValuesIgnored) {
  SettingsRoot root;
  ASSERT_EQ(LoadSettings(nullptr), 0);
  PanelSettings& s = GetPanelSettings();
  EXPECT_EQ(s.position, kPanelTabsTop);
  s.tabFlags[2] = 0;
  s.position = kPanelTabsRight;
  s.singleExpand = 0;
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(SectionBody(root.Read(), "Panels"),
            (std::vector<std::string>{"Show=Yes", "Browse=Yes", "Search=Yes", "Favorites=No", "Model=Yes",
                                      "sizeHorz=200,200", "sizeVert=200,200", "sizeFloat=200,200",
                                      "BrowseSplitter=180", "SearchSplitter=180", "FavoritesSplitter=180",
                                      "Single Expand=False", "Buttons=Right"}));

  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Panels]\r\nshow=no\r\nBUTTONS=bottom\r\n"
      "BrowseSplitter=0\r\nsizeVert=250,400\r\nOther=1\r\n[Tabs]\r\nShow=No\r\nShow Full Paths=Yes\r\n"
      "Pos=top\r\nStyle=Sideways\r\n[ComponentSearch]\r\nBeginning_of_Line=True\r\nSearch_Field=memo\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(s.show, 0);
  EXPECT_EQ(s.position, kPanelTabsBottom);
  EXPECT_EQ(s.sizes[1], (BarSize{250, 400}));
  // A stored height of 0 becomes 180 when the panel is made.
  EXPECT_EQ(s.browseSplitter, 0);
  EXPECT_EQ(PanelSplitterHeight(kPanelBrowse), kDefaultSplitterHeight);
  const DocumentTabSettings& tabs = GetDocumentTabSettings();
  EXPECT_FALSE(tabs.show);
  EXPECT_TRUE(tabs.showFullPaths);
  EXPECT_EQ(tabs.pos, kTabsPosTop);
  EXPECT_EQ(tabs.style, kTabsStyleTabs);  // an unknown style is ignored
  EXPECT_TRUE(GetBeginningOfLine());
  EXPECT_EQ(GetComponentSearchField(), kSearchFieldMemo);

  // A "Buttons" value that names no side leaves the position.
  root.Write("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Panels]\r\nButtons=Middle\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(s.position, kPanelTabsTop);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(SectionBody(root.Read(), "Tabs"),
            (std::vector<std::string>{"Show=Yes", "Show Full Paths=No", "Show Icons=No", "Pos=Bottom",
                                      "Style=Tabs"}));
}

TEST(DocumentTabLabels, FileNamesFullPathsAmpersandsAndColonParts) {
  struct Case {
    const char* path;
    int kind;
    bool file, full;
    const char* label;
  } cases[] = {
      {"/home/ann/amp.cir", 1, true, false, "amp.cir"},
      {"/home/ann/amp.cir", 1, true, true, "/home/ann/amp.cir"},
      {"/home/ann/R&D.cir", 1, true, false, "R&&D.cir"},
      // Monte Carlo, 3D, performance and FFT windows: cut at the second
      // colon, without full paths the part after the first.
      {"amp.cir:Transient:Run 3", 6, false, false, "Transient"},
      {"amp.cir:Transient:Run 3", 13, false, true, "amp.cir:Transient"},
      {"amp.cir:Transient:Run 3", 5, false, false, "amp.cir:Transient:Run 3"},
      {"", 2, true, false, "Untitled"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentTabLabel(c.path, c.kind, c.file, c.full, "Untitled"), c.label)
        << c.path << " " << c.kind;
}

TEST(DocumentTabMenu, OnlyCopyNameWhileTheDocumentsAnalysisIsShown) {
  EXPECT_EQ(DocumentTabMenuCommands(true, false, false),
            (std::vector<int>{kCmdFileClose, kCmdFileSave, kCmdCopyDocumentName}));
  EXPECT_EQ(DocumentTabMenuCommands(false, false, false),
            (std::vector<int>{kCmdFileClose, kCmdCopyDocumentName}));
  EXPECT_EQ(DocumentTabMenuCommands(true, true, false), (std::vector<int>{kCmdCopyDocumentName}));
  EXPECT_EQ(DocumentTabMenuCommands(true, false, true), (std::vector<int>{kCmdCopyDocumentName}));
}

}  // namespace
}  // namespace orvx
