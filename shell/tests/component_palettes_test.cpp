/*
 * Checks the rules that size, fill, hide, label and place the component palettes, using plain
 * numbers and state records instead of real windows. Hiding and restoring work as a pair through
 * marks kept in each PaletteState for each reason, so a restore undoes only what the same reason
 * did. The test that lists components fills the shared libraries and has to empty them again; the
 * others work on local values.
 */
#include "shell/main_window/component_palettes.h"

#include <gtest/gtest.h>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"

namespace orvx {
namespace {

TEST(ComponentPalettes, SizesFollowTheRowLimit) {
  // Work area 400 high, items 16 high: at most 400 / 16 / 2 = 12 rows.
  const PaletteSizes few = ComputePaletteSizes(50, 16, 5, 400, 17);
  // Five rows stay under the limit: the list is 50 + 12 = 62 wide and 80 + 6 = 86 high, and its
  // bar adds 7 and 6 to give 69 by 92.
  EXPECT_EQ(few.listSize.cx, 62);
  EXPECT_EQ(few.listSize.cy, 16 * 5 + 6);
  EXPECT_EQ(few.listBarSize.cx, 69);
  EXPECT_EQ(few.listBarSize.cy, 92);
  EXPECT_EQ(few.listImageSize.cy, few.listSize.cy);
  EXPECT_EQ(few.comboWidth, 50 + 17 + 8);
  EXPECT_EQ(few.comboDropHeight, 16 * 6 + 12);
  EXPECT_EQ(few.comboBarSize.cx, 82);
  EXPECT_EQ(few.comboBarSize.cy, 22);
  EXPECT_EQ(few.comboImageSize.cy, 15);

  // Twelve items already reach the limit. The list then also takes in the last argument, 17, for a
  // width of 71, and adds 8 instead of 6 to the height.
  const PaletteSizes many = ComputePaletteSizes(50, 16, 12, 400, 17);
  EXPECT_EQ(many.listSize.cx, 17 + 50 + 4);
  EXPECT_EQ(many.listSize.cy, 16 * 12 + 8);
  EXPECT_EQ(many.comboDropHeight, 16 * 13 + 12);

  // Raising the item height to 1 keeps the row limit from dividing by zero. With no items only the
  // margins remain, 12 by 6.
  const PaletteSizes empty = ComputePaletteSizes(0, 0, 0, 10, 17);  // height at least 1, rows at least 1
  EXPECT_EQ(empty.listSize.cx, 12);
  EXPECT_EQ(empty.listSize.cy, 6);
}

TEST(ComponentPalettes, ListsTheComponentsOfItsNumber) {
  ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("/lib/palette.cmp"));
  // 0x13 still belongs to palette 3, so bit 0x10 is no part of the number. A number of 0 means no
  // palette: PaletteComponents(0) is empty although the second definition has flags 0.
  for (std::uint32_t flags : {0x3u, 0x0u, 0x13u, 0x2u}) library->AddDef()->flags = flags;
  const std::vector<ComponentDef*> third = PaletteComponents(3);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0], library->definitions[0].get());
  EXPECT_EQ(third[1], library->definitions[2].get());
  EXPECT_TRUE(PaletteComponents(0).empty());
  RemoveAllLibraries();
}

TEST(ComponentPalettes, RunHidesFloatingAndGreysDockedThenRestoresExactlyThose) {
  std::array<PaletteState, kPaletteCount> p{};
  for (PaletteState& s : p) s.hasWindow = true;
  p[0].visible = p[0].floating = true;
  p[1].visible = true;  // docked
  p[2].floating = true;  // hidden before the run
  HideComponentPalettes(kHideForRun, p);
  EXPECT_FALSE(p[0].visible);
  EXPECT_TRUE(p[1].visible);
  EXPECT_FALSE(p[1].controlsEnabled);
  // A palette that was already hidden gets no mark, which is why the restore below leaves it
  // hidden.
  EXPECT_EQ(p[2].hiddenBy[0], 0);
  RestoreComponentPalettes(kHideForDemo, p);  // another reason brings nothing back
  EXPECT_FALSE(p[0].visible);
  RestoreComponentPalettes(kHideForRun, p);
  EXPECT_TRUE(p[0].visible);
  EXPECT_TRUE(p[1].controlsEnabled);
  EXPECT_FALSE(p[2].visible);
  EXPECT_EQ(p[0].hiddenBy[0], 0);
}

TEST(ComponentPalettes, MenuCommandTextCheckAndEnable) {
  PaletteState s;
  s.hasWindow = true;
  s.visible = true;
  s.title = "Logic";
  s.itemCount = 4;
  const PaletteCommandState third = PaletteCommandUpdate(kCmdComponentPalette1 + 2, s, false);
  // The number shown is the command's distance from the first palette command plus one, here 2 +
  // 1. Searching backwards from position 0 tests only the start of the text.
  EXPECT_EQ(third.text.rfind("&3:Logic", 0), 0u);
  EXPECT_TRUE(third.checked);
  EXPECT_TRUE(third.enabled);
  EXPECT_FALSE(PaletteCommandUpdate(kCmdComponentPalette1, s, true).enabled);
  s.itemCount = 0;
  EXPECT_FALSE(PaletteCommandUpdate(kCmdComponentPalette1, s, false).enabled);
}

TEST(ComponentPalettes, FirstStartFloatsThemAroundTheDocumentArea) {
  std::array<PaletteSize, kPaletteCount> sizes{};
  for (int i = 0; i < kPaletteCount; ++i) sizes[static_cast<std::size_t>(i)] = {50 + i, 100 + i};
  // The first four palettes go to the corners, the others in a row from the top left. With sizes
  // of 50 + i by 100 + i, palette 1 starts at 810 - 17 - 51 - 4 = 738 and palette 5 at 68 + 54 + 8
  // = 130.
  const auto at = FirstStartPalettePlaces({10, 20, 810, 620}, sizes, 17, 16, 18);
  EXPECT_EQ(at[0].x, 10);
  EXPECT_EQ(at[0].y, 20);
  EXPECT_EQ(at[1].x, 810 - 17 - 51 - 4);
  EXPECT_EQ(at[1].y, 20);
  EXPECT_EQ(at[2].x, 810 - 17 - 52 - 4);
  EXPECT_EQ(at[2].y, 620 - (16 + 102 + 18));
  EXPECT_EQ(at[3].x, 10);
  EXPECT_EQ(at[3].y, 620 - (16 + 103 + 18));
  EXPECT_EQ(at[4].x, 10 + 50 + 8);  // after palette 1
  EXPECT_EQ(at[5].x, 10 + 50 + 8 + 54 + 8);
  EXPECT_EQ(at[8].y, 20);
}

TEST(ComponentPalettes, FramesWhollyOffTheWorkAreaComeBackToItsEdge) {
  const ScreenRect work{0, 0, 1000, 700};
  struct Case {
    ScreenRect frame, expected;
    bool moved;
  };
  // A frame is shifted until it touches the edge and keeps its size: 1200 to 1300 moves left by
  // 300, and -300 to -1 stays 299 wide.
  const Case cases[] = {
      {{1200, 100, 1300, 200}, {900, 100, 1000, 200}, true},   // off the right edge
      {{-300, 100, -1, 200}, {0, 100, 299, 200}, true},        // off the left
      {{100, 800, 200, 900}, {100, 600, 200, 700}, true},      // below
      {{100, -90, 200, -10}, {100, 0, 200, 80}, true},         // above
      {{1000, 100, 1100, 200}, {1000, 100, 1100, 200}, false}, // one pixel still overlaps
      {{1200, 800, 1300, 900}, {900, 600, 1000, 700}, true},   // off a corner
  };
  for (const Case& c : cases) {
    // KeepRectOnWorkArea changes the frame it is given, so it works on a copy.
    ScreenRect r = c.frame;
    EXPECT_EQ(KeepRectOnWorkArea(r, work), c.moved);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace
}  // namespace orvx
