/*
 * Checks the rows behind the window list without opening a window: rows are built from plain
 * values, sorted, and then asked which buttons a selection enables. A selection is a list of row
 * indices, and the mode decides which commands apply to it. The column width functions are checked
 * by numbers alone.
 */
#include "shell/main_window/window_list.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

std::vector<std::string> Names(const std::vector<WindowRow>& rows) {
  std::vector<std::string> out;
  for (const WindowRow& r : rows) out.push_back(r.name);
  return out;
}

TEST(WindowList, RowsSortNaturallyByEitherColumn) {
  // Plain text order would put file10 before file2; natural order compares the digits as numbers.
  // The last row has no path, so its title becomes the name and its folder stays empty.
  std::vector<WindowRow> rows = {
      DocumentWindowRow(nullptr, "/b/file10.cir", true, "", false),
      DocumentWindowRow(nullptr, "/a/File2.cir", true, "", false),
      DocumentWindowRow(nullptr, "/b/file2.cir", true, "", false),
      DocumentWindowRow(nullptr, "", false, "Transient Analysis", true),
  };
  EXPECT_EQ(rows[0].folder, "/b/");
  EXPECT_EQ(rows[3].name, "Transient Analysis");
  EXPECT_EQ(rows[3].folder, "");
  SortWindowRows(rows, WindowListMode::kAllWindows, 0);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"File2.cir", "file2.cir", "file10.cir", "Transient Analysis"}));
  EXPECT_EQ(rows[0].folder, "/a/");  // a tie on the name goes by folder
  // By folder, one folder's documents in natural name order; no folder last.
  SortWindowRows(rows, WindowListMode::kAllWindows, 1);
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"File2.cir", "file2.cir", "file10.cir", "Transient Analysis"}));
  EXPECT_EQ(rows[1].folder, "/b/");
  // The swap puts the analysis first, where a sort by name or by folder would not leave it, so an
  // unchanged front row shows that column 4 did nothing.
  std::swap(rows[0], rows[3]);
  SortWindowRows(rows, WindowListMode::kAllWindows, 4);  // another column leaves the order
  EXPECT_EQ(rows[0].name, "Transient Analysis");

  std::vector<WindowRow> sliders = {SliderWindowRow(0, "R10"), SliderWindowRow(1, ""), SliderWindowRow(2, "R2")};
  SortWindowRows(sliders, WindowListMode::kSliders, 0);
  EXPECT_EQ(Names(sliders), (std::vector<std::string>{"Empty", "R2", "R10"}));
  // The slider without a name is listed as "Empty" and moves to the front, but it keeps its own
  // number 1, so a row still leads to its slider after sorting.
  EXPECT_EQ(sliders[0].slider, 1);
}

TEST(WindowList, SelectionEnablesCommandsAndCloseSkipsTheCurrentAnalysis) {
  const std::vector<WindowRow> rows = {
      DocumentWindowRow(nullptr, "/a/x.cir", true, "", false),
      DocumentWindowRow(nullptr, "", false, "Plot", true),
      DocumentWindowRow(nullptr, "", false, "Other plot", false),
  };
  using M = WindowListMode;
  // Row 1 is the current analysis, marked by the last argument of DocumentWindowRow.
  WindowListButtons b = WindowListEnables(M::kAllWindows, rows, {1});
  EXPECT_TRUE(b.activate);
  EXPECT_FALSE(b.save);   // not file-backed
  EXPECT_FALSE(b.close);  // only the current analysis is selected
  // Activate goes off with two rows selected, while save and close need only one row that
  // qualifies, here row 0.
  b = WindowListEnables(M::kAllWindows, rows, {0, 1});
  EXPECT_FALSE(b.activate);
  EXPECT_TRUE(b.save);
  EXPECT_TRUE(b.close);
  EXPECT_EQ(CloseTargets(M::kAllWindows, rows, {0, 1, 2}), (std::vector<int>{0, 2}));
  b = WindowListEnables(M::kAnalysisWindows, rows, {1});
  EXPECT_TRUE(b.remove);
  EXPECT_TRUE(b.show);
  EXPECT_FALSE(b.close);
  EXPECT_FALSE(b.activate);
  b = WindowListEnables(M::kAnalysisWindows, rows, {});
  EXPECT_FALSE(b.remove || b.show || b.close);
  EXPECT_TRUE(WindowListEnables(M::kSliders, {SliderWindowRow(0, "")}, {0}).close);
}

TEST(WindowList, ColumnWidthsAndRatio) {
  // A ratio of 0 gives the first column a third of the width, 100 of 300, and the second 198,
  // which leaves 2 unused. With a single column the ratio does not matter, and the first takes all
  // 298.
  ColumnWidths c = WindowListColumns(300, 0, true);
  EXPECT_EQ(c.first, 100);
  EXPECT_EQ(c.second, 198);
  c = WindowListColumns(300, 0.99, true);
  EXPECT_EQ(c.first, 290);
  EXPECT_EQ(WindowListColumns(300, 0.5, false).first, 298);
  EXPECT_EQ(ClampColumnRatio(0.001), 0.02);
  EXPECT_EQ(ClampColumnRatio(1.5), 0.98);
  EXPECT_EQ(ClampColumnRatio(0.4), 0.4);
}

}  // namespace
}  // namespace orvx
