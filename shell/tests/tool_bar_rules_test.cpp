// The tool bars' rules apart from any window: what an analysis offers,
// which separators show, side cycling, the magnified picture's pixels, the
// customise pages' OK and Cancel, and deleting user images.
#include "shell/bars/tool_bar_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/commands/command_table.h"
#include "shell/bars/tool_bar_pages.h"
#include "shell/bars/toolbar_ids.h"

namespace orvx {
namespace {

TEST(ToolBarRules, AnalysisOffersItsOwnWindows) {
  constexpr int kPerfAdd = 14570, kFftAdd = 14650, kHarmonicAdd = 14930, kIntermodAdd = 14960, kOther = 57603;
  struct Case {
    int kind;
    bool perf, fft, harmonic, intermod;
  };
  // Kind 0 offers two of the windows, kinds 1, 3 and 4 one each, and -1 none. kOther belongs to
  // none of the four, so it stays allowed for each kind, -1 included.
  for (const Case c : {Case{0, true, true, false, false}, Case{1, true, false, false, false},
                       Case{3, false, false, true, false}, Case{4, false, false, false, true},
                       Case{-1, false, false, false, false}}) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(AnalysisAllowsCommand(kPerfAdd, c.kind), c.perf);
    EXPECT_EQ(AnalysisAllowsCommand(kFftAdd, c.kind), c.fft);
    EXPECT_EQ(AnalysisAllowsCommand(kHarmonicAdd, c.kind), c.harmonic);
    EXPECT_EQ(AnalysisAllowsCommand(kIntermodAdd, c.kind), c.intermod);
    EXPECT_TRUE(AnalysisAllowsCommand(kOther, c.kind));
  }
}

TEST(ToolBarRules, NoSeparatorLeadsTrailsOrDoubles) {
  // S is a separator, B a button that is wanted and h a button that is not. A separator shows only
  // between two shown buttons.
  const BarItemWant S{true, false}, B{false, true}, h{false, false};
  struct Case {
    std::vector<BarItemWant> items;
    std::vector<bool> shown;
  };
  // Of several separators between two shown buttons the last one stays: in the first case index 4
  // shows and index 3 does not. A hidden button between them, as in the second case, makes no
  // difference.
  const Case cases[] = {
      {{S, S, B, S, S, B, S}, {false, false, true, false, true, true, false}},
      {{B, S, h, S, B}, {true, false, false, true, true}},
      {{B, S, h, h}, {true, false, false, false}},
      {{h, S, B, S, h, S}, {false, false, true, false, false, false}},
      {{S, h, S}, {false, false, false}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ShownBarItems(cases[i].items), cases[i].shown) << i;
}

TEST(ToolBarRules, DoubleClickCyclesTheSides) {
  EXPECT_EQ(NextToolBarSide(0), 1);  // left -> top
  EXPECT_EQ(NextToolBarSide(1), 2);  // top -> right
  EXPECT_EQ(NextToolBarSide(2), 3);  // right -> bottom
  EXPECT_EQ(NextToolBarSide(3), 0);  // bottom -> left
}

TEST(ToolBarRules, RowsBreakAfterTheNearestSeparatorOrTheLastButton) {
  // Buttons are 23 wide and separators 8; hS is a separator that is not shown.
  const BarWrapItem B{23, true, false}, S{8, true, true}, hS{8, false, true};
  struct Case {
    std::vector<BarWrapItem> items;
    int width;
    std::vector<bool> wraps;
  };
  // A true entry means the row ends after that item. In the second case 23 + 8 + 23 = 54 fits into
  // 60 and the next button would make 77, so the row ends at the separator, index 1. In the fifth
  // case the first row ends at index 1; the next holds two buttons, 46 wide, and with no separator
  // of its own breaks after index 3.
  const Case cases[] = {
      {{B, B, B}, 50, {false, true, false}},                      // no separator: the last button before
      {{B, S, B, B}, 60, {false, true, false, false}},            // the separator before the overflow
      {{B, B, S, B}, 50, {false, false, true, false}},            // the overflowing item is the separator
      {{B, hS, B, B}, 60, {false, false, true, false}},           // a hidden separator never breaks
      {{B, S, B, B, B, B}, 50, {false, true, false, true, false, false}},  // nor one of an earlier row
      {{B, B}, 10, {true, false}},                                // a button alone stays in its row
      {{B, S, B}, 100, {false, false, false}},                    // everything fits
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(WrapBarItems(cases[i].items, cases[i].width), cases[i].wraps) << i;
  // A separator that ends a row lies between the rows.
  const std::vector<BarWrapItem> items{B, S, B, B};
  // The second row, two buttons of 23, is the wider one and gives 46. The separator's 8 goes into
  // the height between the two rows of 22.
  const BarWrapSize size = WrappedBarSize(items, WrapBarItems(items, 60), 22, 8);
  EXPECT_EQ(size.width, 46);
  EXPECT_EQ(size.height, 22 + 8 + 22);
}

TEST(ToolBarRules, SideBarsTryWiderWrapsUntilTheyFit) {
  const std::vector<BarWrapItem> ten(10, BarWrapItem{23, true, false});
  struct Case {
    int maxHeight, maxWidth, width;
  };
  // The tries start at width 1, which puts each button in a row of its own, and grow by one button
  // width: 1, 24, 47 and so on. Ten rows of 22 make 220, which fits 500 but not 150; at 47 there
  // are five rows, 110 high. The search also ends at the first width beyond maxWidth, and that
  // width is the one returned: 70 for a parent of 60.
  for (const Case c : {Case{500, 1000, 1},           // one column fits
                       Case{150, 1000, 1 + 2 * 23},  // two columns of five rows
                       Case{10, 60, 1 + 3 * 23},     // three columns are wider than the parent
                       Case{10, 1000, 1 + 7 * 23}}) {  // nothing fits: the eighth try
    SCOPED_TRACE(c.maxHeight);
    EXPECT_EQ(SideBarWrapWidth(ten, 23, 22, 8, c.maxHeight, c.maxWidth), c.width);
  }
}

TEST(ToolBarRules, PreviewPointsMapToPixelsOfTheFramedPicture) {
  // The rectangle spans 22 by 20 cells and the picture starts three cells in. So x offset 30 is
  // column 0, x offset 189 lies in cell 18, which is column 15, and y offset 179 lies in cell 17,
  // which is row 14.
  const int rect[4] = {10, 20, 230, 220};  // 10 by 10 pixels a cell
  int c = -1, r = -1;
  ASSERT_TRUE(PreviewPixel(10 + 30, 20 + 30, rect, &c, &r));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(PreviewPixel(10 + 189, 20 + 179, rect, &c, &r));
  EXPECT_EQ(c, 15);
  EXPECT_EQ(r, 14);
  EXPECT_FALSE(PreviewPixel(10 + 29, 20 + 50, rect, &c, &r));   // the frame
  EXPECT_FALSE(PreviewPixel(10 + 190, 20 + 50, rect, &c, &r));  // past column 15
  EXPECT_FALSE(PreviewPixel(5, 50, rect, &c, &r));              // outside
}

TEST(ToolBarRules, PasteOfASmallerBitmapPaintsOnlyItsSize) {
  ButtonImage image;
  // One word per pixel: 10 * 8 = 80, so (9, 7) is the last pixel painted.
  ButtonBitmap small{10, 8, std::vector<std::uint32_t>(80, 0x0000FF)};
  PastePixels(image, small);
  EXPECT_EQ(image.At(9, 7), 0x0000FFu);
  EXPECT_EQ(image.At(10, 7), kTransparentPixel);
  EXPECT_EQ(image.At(9, 8), kTransparentPixel);
  // Larger than the 16 by 15 image, so the paste has to clip; (15, 14) is the image's last pixel,
  // which the small bitmap left transparent.
  ButtonBitmap large{40, 40, std::vector<std::uint32_t>(1600, 0x00FF00)};
  PastePixels(image, large);
  EXPECT_EQ(image.At(15, 14), 0x00FF00u);
}

class ToolBarImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCommandTable();
    // The user images are one list shared by the tests. Left-over ones would shift the numbers the
    // tests count from kUserBitmapBase.
    UserButtonImages().clear();
  }
  void TearDown() override { UserButtonImages().clear(); }
};

TEST_F(ToolBarImagesTest, DeletingAUserImageRenumbersTheAssignments) {
  for (int k = 0; k < 4; ++k) {
    ButtonImage image;
    // Marks each image with its own index, so that the check after the deletion can tell which
    // image moved where.
    image.At(0, 0) = static_cast<std::uint32_t>(k);
    UserButtonImages().push_back(image);
  }
  std::vector<CommandDef>& rows = CommandTable();
  rows[5].image = kUserBitmapBase + 2;
  rows[6].image = kUserBitmapBase + 3;
  rows[7].image = kUserBitmapBase + 1;
  rows[8].image = 12;  // another row's built-in image
  // Image 2 goes and image 3 moves down into its place. The row that used 2 is left with no image,
  // the row that used 3 now says 2, and the row below the gap keeps its number, as does the one
  // with a built-in image.
  ASSERT_TRUE(DeleteUserButtonImage(kUserBitmapBase + 2));
  EXPECT_EQ(rows[5].image, -1);
  EXPECT_EQ(rows[6].image, kUserBitmapBase + 2);
  EXPECT_EQ(rows[7].image, kUserBitmapBase + 1);
  EXPECT_EQ(rows[8].image, 12);
  ASSERT_EQ(UserButtonImages().size(), 3u);
  EXPECT_EQ(UserButtonImages()[2].At(0, 0), 3u);
  // Built-in images are not deleted.
  EXPECT_FALSE(DeleteUserButtonImage(12));
  // This number was valid before the deletion; with three images left it is one past the end.
  EXPECT_FALSE(DeleteUserButtonImage(kUserBitmapBase + 3));
}

TEST_F(ToolBarImagesTest, OnlyUserAndComponentImagesAreEditable) {
  // The list was empty, so the new image gets the first number. It is in the list at once, which
  // makes that number editable and the next one not.
  EXPECT_EQ(NewUserImage(), kUserBitmapBase);
  EXPECT_TRUE(EditableImage(kUserBitmapBase));
  EXPECT_FALSE(EditableImage(kUserBitmapBase + 1));
  // A component button's picture is addressed by its command's row in the table, a user image by
  // kUserBitmapBase plus its index; EditableImage takes either.
  const int component = FindCommandRow(kFirstComponentButton + 3);
  ASSERT_GE(component, 0);
  EXPECT_TRUE(EditableImage(component));
  // The pointer leads to the shared image itself, not to a copy, so painting through it changes
  // the button's picture directly.
  EXPECT_EQ(EditableImagePixels(component), &ComponentButtonImages()[3]);
  EXPECT_FALSE(EditableImage(FindCommandRow(57603)));
  EXPECT_EQ(EditableImagePixels(FindCommandRow(57603)), nullptr);
}

class ToolBarPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCommandTable();
    ResetComponentButtons();
    ASSERT_EQ(BuildMainEntryList(), 0);
    // All entries start shown, so a zero seen later comes from the page under test.
    for (ToolButtonEntry& e : MainEntries()) e.shown = 1;
  }
  void TearDown() override { MainEntries().clear(); }
};

TEST_F(ToolBarPagesTest, CancelAfterApplyPutsBackEntriesPicturesAndNames) {
  const std::vector<ToolButtonEntry> before = MainEntries();
  const ButtonImage picture = ComponentButtonImages()[1];
  std::array<int, kMainToolBarCount> bars{};
  bars.fill(1);
  MainToolBarsPageModel page(bars);
  page.HideAll();
  page.Name(1) = "Capacitor";
  // This changes the shared picture, not a working copy. Cancel can put it back only from a copy
  // the page has kept, so the page must be created before the painting.
  ComponentButtonImages()[1].At(4, 4) = 0x123456;  // painted live
  page.SetBarShown(3, false);
  page.Ok();  // Apply
  EXPECT_EQ(MainEntries()[0].shown, 0);
  EXPECT_EQ(ComponentButtonNames()[1], "Capacitor");
  EXPECT_EQ(page.BarShown()[3], 0);
  // Cancel goes back to the state the page opened with, not to the last Apply: the entries, name,
  // picture and bar flag return although Ok has already stored them.
  page.Cancel();
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(MainEntries()[i].shown, before[i].shown) << i;
  EXPECT_EQ(ComponentButtonNames()[1], "Resistor");
  EXPECT_EQ(ComponentButtonImages()[1], picture);
  EXPECT_EQ(page.BarShown()[3], 1);
}

TEST_F(ToolBarPagesTest, ShowAllLeavesUnnamedComponentButtonsHidden) {
  std::array<int, kMainToolBarCount> bars{};
  MainToolBarsPageModel page(bars);
  page.HideAll();
  page.ShowAll();
  for (const ToolButtonEntry& e : page.Working()) {
    // The test for a component id must come first, since the name's index is the id less
    // kFirstComponentButton and would be out of range for other commands.
    const bool unnamed =
        IsComponentButton(e.commandId) &&
        ComponentButtonNames()[static_cast<std::size_t>(e.commandId - kFirstComponentButton)].empty();
    EXPECT_EQ(e.shown, unnamed ? 0 : 1) << e.commandId;
  }
  // The flags started at 0, so ShowAll turns on the bars as well as the entries.
  for (int shown : page.BarShown()) EXPECT_EQ(shown, 1);
}

TEST_F(ToolBarPagesTest, AChangedNameMustFindAComponent) {
  std::array<int, kMainToolBarCount> bars{};
  MainToolBarsPageModel page(bars);
  // Accepts just two names, so most of the names the page opens with would fail if they were
  // looked up.
  const auto known = [](const std::string& name) { return name == "Resistor" || name == "Zener"; };
  // The names it opened with (some in no library) pass; so does a cleared one.
  EXPECT_EQ(page.FirstUnknownComponent(known), -1);
  page.Name(2).clear();
  page.Name(17) = "Zener";
  EXPECT_EQ(page.FirstUnknownComponent(known), -1);
  page.Name(18) = "Nothing Like It";
  // The result is the index of the failing button; 17 was changed too but names a known component.
  EXPECT_EQ(page.FirstUnknownComponent(known), 18);
}

TEST_F(ToolBarPagesTest, GroupsWithoutImagesAreNotListed) {
  std::array<int, kMainToolBarCount> bars{};
  MainToolBarsPageModel page(bars);
  // The two loops below check the list from both sides: a listed group has entries, and a group
  // left out has none.
  const std::vector<int> groups = page.Groups();
  ASSERT_FALSE(groups.empty());
  for (int g : groups) EXPECT_FALSE(page.EntriesOfGroup(g).empty()) << g;
  // A group whose commands all lack images is left out.
  for (int g = 0; g < kCommandGroupCount; ++g)
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) {
      EXPECT_TRUE(page.EntriesOfGroup(g).empty()) << g;
    }
}

// A button on a document window's default bar says what it does when the
// pointer rests on it: the second line of its command's prompt.
TEST(ToolBarRules, EveryDefaultWindowButtonHasATip) {
  // Collects the ids instead of stopping at the first, so a failure prints the whole list; an id
  // used by several kinds is entered once. Zero entries in the id lists are skipped.
  std::vector<int> tipless;
  for (int kind = 0; kind <= 20; ++kind)
    for (const std::int32_t id : DefaultToolBarIds(kind))
      if (id != 0 && CommandTipText(id, false).empty() &&
          std::find(tipless.begin(), tipless.end(), id) == tipless.end())
        tipless.push_back(id);
  EXPECT_EQ(tipless, std::vector<int>{});
}

}  // namespace
}  // namespace orvx
