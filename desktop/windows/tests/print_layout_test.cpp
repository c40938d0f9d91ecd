// The analysis print layout's placements: tiling into columns, resizing
// that stops at the smallest side, moving that stops at the sheet's edges,
// and bringing a window to the front; a Monte Carlo or 3D window's entry
// taken from its record in the circuit file.
// The documents come before any Qt header.
// clang-format off
#include "circuit/file/result_windows.h"
#include "plots/graph3d/graph3d_doc.h"
#include "plots/montecarlo/mc_doc.h"
#include "desktop/windows/analysis/print_layout.h"
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/analysis/mc_histogram_window.h"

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

TEST(PrintLayoutEntry, HistogramAndThreeDWindowsTakeTheirsFromTheirRecords) {
  const std::vector<double> placement{0, 0.5, 1, 1};
  PreviewSettings saved;
  saved.on = 1;
  std::copy(placement.begin(), placement.end(), saved.values);
  Graph3DWindow graphRecord;
  graphRecord.window.printPreview = saved;
  CG3DDoc graph;
  Graph3DDocumentFromRecord(graph, graphRecord);
  EXPECT_EQ(graph.printLayoutOn, 1);
  EXPECT_EQ(std::vector<double>(graph.printLayoutPlacement, graph.printLayoutPlacement + 4), placement);
  MonteCarloWindow histogramRecord;
  histogramRecord.window.printPreview = saved;
  CMCDoc histogram;
  MonteCarloDocumentFromRecord(histogram, histogramRecord);
  EXPECT_EQ(histogram.printLayoutOn, 1);
  EXPECT_EQ(std::vector<double>(histogram.printLayoutPlacement, histogram.printLayoutPlacement + 4),
            placement);
}

}  // namespace
}  // namespace orvx
