// The analysis print layout's placements: tiling into columns, resizing
// that stops at the smallest side, moving that stops at the sheet's edges,
// and bringing a window to the front.
#include "ui/windows/print_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orvx {
namespace {

// Rows of each column of n tiled windows.
std::vector<int> ColumnRows(int n) {
  std::vector<int> rows;
  double column = -1;
  for (const std::array<double, 4>& p : TilePlacements(n)) {
    if (p[0] != column) rows.push_back(0), column = p[0];
    ++rows.back();
  }
  return rows;
}

TEST(PrintLayoutTiles, ColumnsOfTiledWindows) {
  EXPECT_EQ(ColumnRows(5), (std::vector<int>{2, 3}));
  EXPECT_EQ(ColumnRows(7), (std::vector<int>{3, 4}));
  EXPECT_EQ(ColumnRows(3), (std::vector<int>{3}));
  EXPECT_EQ(ColumnRows(1), (std::vector<int>{1}));
  EXPECT_TRUE(TilePlacements(0).empty());
  // The second column of five: thirds, top to bottom, on the right half.
  const std::vector<std::array<double, 4>> five = TilePlacements(5);
  EXPECT_EQ(five[2], (std::array<double, 4>{0.5, 0.0, 1.0, 1.0 / 3}));
  EXPECT_EQ(five[4], (std::array<double, 4>{0.5, 2.0 / 3, 1.0, 1.0}));
}

TEST(PrintLayoutTiles, OnlyChosenWindowsAreTiled) {
  int on[3] = {1, 0, 1};
  double placements[3][4] = {{0, 0, 1, 1}, {0.1, 0.1, 0.2, 0.2}, {0, 0, 1, 1}};
  std::vector<PrintLayoutEntry> entries(3);
  for (int i = 0; i < 3; ++i) entries[i].selected = &on[i], entries[i].placement = placements[i];
  TilePrintLayout(entries);
  EXPECT_EQ(placements[0][3], 0.5);
  EXPECT_EQ(placements[1][2], 0.2);  // not chosen: left as it was
  EXPECT_EQ(placements[2][1], 0.5);
}

TEST(PrintLayoutDrag, ResizeStopsAtTheSmallestSideAndMovesStopAtTheEdges) {
  double p[4] = {0.2, 0.2, 0.6, 0.6};
  ResizePlacement(p, kHandleRight, 0.21, 0);  // narrower than 0.02: refused
  EXPECT_EQ(p[2], 0.6);
  ResizePlacement(p, kHandleRight, 0.23, 0);
  EXPECT_EQ(p[2], 0.23);
  ResizePlacement(p, kHandleLeft | kHandleTop, -0.5, -0.5);  // held to the sheet
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 0.0);
  MovePlacement(p, 0.9, 0.1);  // would leave the sheet across: only down
  EXPECT_EQ(p[0], 0.0);
  EXPECT_DOUBLE_EQ(p[1], 0.1);
  MovePlacement(p, 0.5, 0);
  EXPECT_DOUBLE_EQ(p[2], 0.73);
}

TEST(PrintLayoutDrag, AWindowBroughtToTheFrontGoesLast) {
  std::vector<PrintLayoutEntry> entries(3);
  entries[0].name = "a", entries[1].name = "b", entries[2].name = "c";
  BringEntryToFront(entries, 0);
  EXPECT_EQ(entries[2].name, "a");
  EXPECT_EQ(entries[0].name, "b");
}

}  // namespace
}  // namespace orvx
