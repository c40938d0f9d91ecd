#include <climits>
#include <cstring>
#include <sstream>

#include "core/profile/profile_file.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/tests/limits_fixture.h"

namespace orvx::plots_test {
namespace {

// A document with primary rows and dependent rows and one fake curve per
// row, so that every operation's bookkeeping can be checked.
struct RowsDoc : CAnalysisLimitsDoc {
  explicit RowsDoc(int type) : CAnalysisLimitsDoc(type) {}
  std::vector<std::string> probeExpressions;
  int changedMarks = 0;
  void AddProbeExpressions(const std::vector<std::string>& e) override { probeExpressions = e; }
  void SetLimitsDialogChanged() override { ++changedMarks; }
  int LimitsDialogCapacity() const override { return 4; }

  // Primary rows named by their Y expressions, then dependent rows given as
  // (name, parent).
  void Build(std::vector<std::string> primary, std::vector<std::pair<std::string, int>> dependent = {}) {
    ASSERT_EQ(SetPlotRowCount(static_cast<int>(primary.size() + dependent.size())), 0);
    int i = 0;
    for (auto& y : primary) {
      rows[i].yExp = y;
      rows[i].aliasId = i + 1;
      SetPlotRowGroup(&rows[i], 1);
      ++i;
    }
    for (auto& [y, parent] : dependent) {
      rows[i].yExp = y;
      rows[i].parentRow = parent;
      ++i;
    }
    FreePlotRecordArray(&plotRecords, recordTotal);
    recordTotal = recordCount = recordCapacity = 0;
    ASSERT_EQ(GrowPlotRecords(&plotRecords, PlotRowCount(), 0, &recordCapacity, 1), 0);
    recordTotal = recordCount = PlotRowCount();
    for (int r = 0; r < PlotRowCount(); ++r) plotRecords[r].rowIndex = r;
  }
  // "y(curve row)" per curve, and "y<parent" per dependent row: both show
  // whether every reference still names the row it was made from.
  std::string Refs() const {
    std::ostringstream out;
    for (const PlotWaveform& c : Records())
      out << (c.rowIndex < 0 ? std::string("-") : rows[static_cast<std::size_t>(c.rowIndex)].yExp) << " ";
    out << "|";
    for (const PlotRow& r : rows)
      if (r.parentRow >= 0) out << " " << r.yExp << "<" << rows[static_cast<std::size_t>(r.parentRow)].yExp;
    return out.str();
  }
  std::string Ys() const {
    std::string s;
    for (const PlotRow& r : rows) s += r.yExp + " ";
    return s;
  }
};

using plots_rows = LimitsFixture;
using plots_rows_errors = LimitsFixture;

TEST_F(plots_rows, NewRowsAndGroups) {
  RowsDoc doc(0);
  EXPECT_EQ(doc.InsertPlotRow(0, false), 0);
  const PlotRow& r = doc.rows[0];
  EXPECT_EQ(r.style, (CurveStyle{0, 0, 1, 0, 3, -1, 0}));
  EXPECT_EQ(r.xRng, "Auto");
  EXPECT_EQ(r.yRng, "Auto");
  EXPECT_EQ(r.smithScaleFactor, "1");
  EXPECT_EQ(r.aliasId, 1);
  EXPECT_EQ(r.parentRow, -1);

  PlotRow row;
  struct Group {
    int number;
    const char* text;
  };
  for (Group g : {Group{0, ""}, Group{7, "7"}, Group{19, "19"}, Group{25, "19"}, Group{INT_MAX, "19"}}) {
    SetPlotRowGroup(&row, g.number);
    EXPECT_STREQ(row.plotNumber, g.text) << g.number;
  }
  // Plot numbers from files are bounded to the field.
  for (auto [in, out] : {std::pair{"123", "19"}, std::pair{"4", "4"}, std::pair{"abcdef", "abc"},
                         std::pair{"99999999999999999999", "19"}, std::pair{"", ""}}) {
    SetPlotRowGroupText(&row, in);
    EXPECT_STREQ(row.plotNumber, out) << in;
  }
}

TEST_F(plots_rows, InsertCopiesTheRowAboveAndMovesReferences) {
  for (int i = 0; i < 10; ++i) GetProgramGlobals().prefAnalysisDefaults.plot.curves[i].lineColor = 0x10u * i;
  RowsDoc doc(0);
  doc.Build({"a", "b", "c"}, {{"b2", 1}, {"c2", 2}});
  doc.rows[2].page = "P";
  doc.rows[2].xExp = "T";
  doc.rows[2].options = 0x20 | 0x40 | 0x80 | 0x100 | 0x2000;
  doc.rows[2].xRng = "";
  doc.visibleRowCount = 3;
  EXPECT_EQ(doc.InsertPlotRow(3, false), 3);  // after the last primary row
  const PlotRow& r = doc.rows[3];
  EXPECT_EQ(r.page, "P");
  EXPECT_STREQ(r.plotNumber, "1");
  EXPECT_EQ(r.yExp, "c");
  EXPECT_EQ(r.style.lineColor, 0x30u);  // the style of entry 3
  EXPECT_EQ(r.options, 0xE0);
  EXPECT_EQ(r.aliasId, 4);
  EXPECT_EQ(r.xRng, "Auto");
  EXPECT_EQ(doc.Refs(), "a b c b2 c2 | b2<b c2<c");
  EXPECT_EQ(doc.visibleRowCount, 4);

  EXPECT_EQ(doc.InsertPlotRow(0, false), 0);  // keeps the old first row, style included
  EXPECT_EQ(doc.rows[0].yExp, "a");
  EXPECT_EQ(doc.rows[0].style.lineColor, 0u);
  EXPECT_EQ(doc.Refs(), "a b c b2 c2 | b2<b c2<c");
  EXPECT_EQ(doc.visibleRowCount, 4);  // capped at the dialog's capacity
  EXPECT_EQ(doc.modifiedMarks, 2);
  EXPECT_EQ(doc.changedMarks, 2);
}

TEST_F(plots_rows, FixedLeadingRowsOfStability) {
  RowsDoc doc(5);
  doc.Build({"loop", "gain", "phase", "v(1)"});
  doc.fixedRowCount = 3;
  EXPECT_EQ(doc.InsertPlotRow(0, false), 3);
  EXPECT_FALSE(doc.CanRemovePlotRow(2));
  EXPECT_TRUE(doc.CanRemovePlotRow(3));
  doc.SortPlotRows(1);
  EXPECT_EQ(doc.rows[0].yExp, "loop");
}

TEST_F(plots_rows, RemoveDropsDependentRowsAndCurves) {
  RowsDoc doc(0);
  doc.Build({"a", "b", "c"}, {{"a2", 0}, {"b2", 1}, {"c2", 2}, {"b3", 1}});
  doc.runCounter = 7;
  EXPECT_TRUE(doc.RemovePlotRow(1, false));
  EXPECT_EQ(doc.Ys(), "a c a2 c2 ");
  EXPECT_EQ(doc.Refs(), "a - c a2 - c2 - | a2<a c2<c");
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_TRUE(doc.RemovePlotRow(0, true));
  EXPECT_FALSE(doc.RemovePlotRow(0, true));  // the last primary row stays
  EXPECT_FALSE(doc.CanRemovePlotRow(0));
  EXPECT_EQ(doc.Ys(), "c c2 ");
}

TEST_F(plots_rows, SwapSortAndTruncate) {
  RowsDoc doc(0);
  doc.Build({"a", "b", "c", "d"}, {{"a2", 0}, {"c2", 2}});
  doc.SwapPlotRows(0, 2);
  EXPECT_EQ(doc.Ys(), "c b a d a2 c2 ");
  EXPECT_EQ(doc.Refs(), "a b c d a2 c2 | a2<a c2<c");
  doc.SwapPlotRows(0, 4);  // not a primary row: ignored
  EXPECT_EQ(doc.Ys(), "c b a d a2 c2 ");

  // Plot numbers compare as texts ("10" before "2"); equal keys keep order.
  const char* plots[] = {"2", "10", "2", "1"};
  for (int i = 0; i < 4; ++i) std::strcpy(doc.rows[i].plotNumber, plots[i]);
  doc.SortPlotRows(1);
  EXPECT_EQ(doc.Ys(), "d b c a a2 c2 ");
  EXPECT_EQ(doc.Refs(), "a b c d a2 c2 | a2<a c2<c");

  // Pages without regard to case; an empty page is "Main".
  const char* pages[] = {"zeta", "", "Alpha", "MAIN"};
  for (int i = 0; i < 4; ++i) doc.rows[i].page = pages[i];
  doc.SortPlotRows(0);
  EXPECT_EQ(doc.Ys(), "c b a d a2 c2 ");
  EXPECT_EQ(doc.Refs(), "a b c d a2 c2 | a2<a c2<c");

  doc.TruncateDependentRows();
  EXPECT_EQ(doc.PlotRowCount(), 4);
  EXPECT_EQ(doc.Refs(), "a b c d - - |");
}

TEST_F(plots_rows, GrowthFailureKeepsTheRows) {
  RowsDoc doc(0);
  doc.Build({"a", "b"});
  // Both tries of the heap layer fail (the second after trimming undo lists).
  FailNextHeapCalls(2);
  EXPECT_EQ(doc.SetPlotRowCount(40), kErrOutOfMemory);
  EXPECT_EQ(doc.Ys(), "a b ");
  EXPECT_EQ(GrowSize(2), 5);  // the growth steps belong to the heap layer
  EXPECT_EQ(doc.rows.capacity(), 5u);
  ASSERT_EQ(doc.SetPlotRowCount(5), 0);
  FailNextHeapCalls(2);
  EXPECT_EQ(doc.InsertPlotRow(0, false), -1);  // a full array cannot grow
  EXPECT_EQ(doc.Ys(), "a b    ");
  FailNextHeapCalls(0);
  ASSERT_EQ(doc.SetPlotRowCount(6), 0);
  EXPECT_EQ(doc.rows.capacity(), 9u);
  ASSERT_EQ(doc.SetPlotRowCount(3), 0);
  EXPECT_EQ(doc.NextAliasID(0), 3);
  EXPECT_EQ(doc.NextAliasID(1), 3);
  doc.rows[2].aliasId = 3;
  EXPECT_EQ(doc.NextAliasID(0), 4);
}

TEST_F(plots_rows, BufferRows) {
  WaveformBufferStore& list = GetWaveformBuffers();
  auto buffer = [](const char* name, const char* x, const char* y, int linearY, CurveStyle style, int chart) {
    WaveformBuffer b;
    b.name = name;
    b.xVariable = x;
    b.sourceExpression = y;
    b.scaleModes[0] = 0;
    b.scaleModes[1] = linearY;
    b.style = style;
    b.chartType = chart;
    return b;
  };
  list.buffers.clear();
  list.buffers.push_back(buffer("run1", "T", "v(1)", 1, CurveStyle{5, 6, 2, 0, 1, 2, 3}, 2));
  list.buffers.push_back(buffer("sweep", "Vin", "v(2)", 0, CurveStyle{}, 0));
  RowsDoc doc(0);
  doc.Build({"v(1)", "v(3)"}, {{"v(3)b", 1}});
  doc.rows[0].xExp = "T";
  doc.rows[0].yRng = "5,-5";
  doc.rows[0].rangeGridY = "1";
  SetPlotRowGroup(&doc.rows[1], 2);

  // A buffer whose curve a row already plots goes right after that row.
  doc.AddBufferRows({0}, nullptr, -1, false, -1);
  EXPECT_EQ(doc.Ys(), "v(1) Buffer(\"run1\") v(3) v(3)b ");
  const PlotRow& added = doc.rows[1];
  EXPECT_EQ(added.xExp, "T");
  EXPECT_STREQ(added.plotNumber, "1");
  EXPECT_EQ(added.yRng, "5,-5");
  EXPECT_EQ(added.rangeGridY, "1");
  EXPECT_EQ(added.options & (kRowLinearX | kRowLinearY), kRowLinearY);
  EXPECT_EQ(added.style, (CurveStyle{5, 6, 2, 0, 1, 2, 3}));
  EXPECT_EQ(added.chartType, 0);  // not an AC plot
  EXPECT_EQ(added.bufferMark, 1);
  EXPECT_EQ(doc.Refs(), "v(1) v(3) v(3)b | v(3)b<v(3)");

  // No match: at the end of the primary rows, in the first free plot, and
  // X as the buffer's own variable is not used on the page, Y itself.
  doc.AddBufferRows({1}, "Page 2", -1, false, -1);
  const PlotRow& other = doc.rows[3];
  EXPECT_EQ(other.yExp, "Buffer(\"sweep\")");
  EXPECT_EQ(other.xExp, "Buffer(\"sweep\")");
  EXPECT_EQ(other.page, "Page 2");
  EXPECT_STREQ(other.plotNumber, "3");
  EXPECT_EQ(other.xRng, "Auto");
  EXPECT_EQ(doc.rows[1].bufferMark, 0);  // marks belong to the last call

  // A position updates that row in place.
  doc.AddBufferRows({0}, nullptr, 2, false, -1);
  EXPECT_EQ(doc.rows[2].yExp, "Buffer(\"run1\")");
  EXPECT_EQ(doc.PrimaryRowCount(), 4);

  // Probe mode only adds probe curves.
  doc.probeMode = 1;
  doc.AddBufferRows({0, 1, 9}, nullptr, -1, false, -1);
  EXPECT_EQ(doc.probeExpressions, (std::vector<std::string>{"Buffer(\"run1\")", "Buffer(\"sweep\")"}));
  EXPECT_EQ(doc.PrimaryRowCount(), 4);
  list.buffers.clear();
}

TEST_F(plots_rows, RangeFromCurve) {
  RowsDoc doc(1);
  doc.Build({"a"});
  struct Case {
    double high, low, grid;
    const char* range;
    const char* gridText;
  };
  for (Case c :
       {Case{1e-3, 0, 0, "0.001", ""}, Case{5, -5, 0.5, "5,-5", "0.5"},
        Case{1234567, 100, 2e5, "1.23457e+06,100", "200000"}, Case{1e8, 1000, 10, "1e+08,1000", "10"}}) {
    doc.plotRecords[0].rangeHigh[1] = c.high;
    doc.plotRecords[0].rangeLow[1] = c.low;
    doc.plotRecords[0].gridStep[1] = c.grid;
    doc.SetRowRangeFromCurve(0, 1);
    EXPECT_EQ(doc.rows[0].yRng, c.range);
    EXPECT_EQ(doc.rows[0].rangeGridY, c.gridText);
  }
  doc.plotRecords[0].rowIndex = -1;
  doc.SetRowRangeFromCurve(0, 0);  // a curve without a row changes nothing
  EXPECT_EQ(doc.rows[0].xRng, "");
}

TEST_F(plots_rows, Clipboard) {
  PlotRow row;
  InitPlotRow(&row, 0);
  row.style = CurveStyle{0x0F000000, 0x123456, 2, 1, 2, 1, 3};
  row.enable = 2;
  row.page = "Main";
  std::strcpy(row.plotNumber, "12");
  row.xExp = "T";
  row.yExp = "v(OUT)*2";
  row.xRng = "1u,0";
  row.yRng = "Auto";
  row.numOutOrder = 3;
  row.alias = "gain";
  row.aliasId = 4;
  row.rangeGridY = "0.5";
  row.commentX = ";us";
  row.options = kRowNumericOutput | kRowLinearX;
  row.slopeCalculation = 1;
  row.chartType = 2;
  row.smithScaleFactor = "50";
  row.waveformSave.title = "saved";
  row.waveformSave.pointCount = 100;
  row.waveformSave.checked = 1;
  row.showDataPoints = 1;

  // The file keys of a row are exercised by the [WaveForm] section tests.
  PlotRow back;
  ResetRowClipboard();
  EXPECT_FALSE(PasteRowFromClipboard(1, &back));
  CopyRowToClipboard(1, row);
  EXPECT_TRUE(RowClipboardFilled(1));
  EXPECT_FALSE(RowClipboardFilled(0));
  PlotRow pasted;
  EXPECT_TRUE(PasteRowFromClipboard(1, &pasted));
  EXPECT_EQ(pasted.yExp, row.yExp);
  FreeRowClipboard();
  EXPECT_FALSE(RowClipboardFilled(1));
}

}  // namespace
}  // namespace orvx::plots_test

namespace orvx::plots_test {
namespace {

TEST_F(plots_rows_errors, RunErrorsAtGridCellsMarkTheCell) {
  struct WithDialog : RowsDoc {
    using RowsDoc::RowsDoc;
    bool HasLimitsView() override { return true; }
    bool OpenLimit() override { return true; }
  } doc(0);
  doc.Build({"a", "b"});
  AttachDocument(doc);
  context->runPlotDocument = &doc;
  // As the curve set-up reports it: the column as field type, then the row.
  ShowRunErrorText(context, 2, kColumnYExp, 1, "b", "Unknown name b");
  context->runPlotDocument = nullptr;
  EXPECT_EQ(doc.rows[1].errorMarks[kColumnYExp], 1);
  EXPECT_EQ(doc.rows[0].errorMarks[kColumnYExp], 0);
  ASSERT_EQ(RunErrors().size(), 1u);
}

}  // namespace
}  // namespace orvx::plots_test
