// The limits dialog's headless half: cell write-back, column choices, the
// icon strip's plot-wide options, the row menu on fixed rows, keyboard
// moves, size formulas and the seam OpenLimit opens the dialog through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context/plot_states.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_grid.h"

namespace orvx {
namespace {

// Limits document of the given analysis type with one plot row per X expression, the starting
// point of the tests below. Row i gets the Y expression "v" plus its index, the curve id i + 1 and
// plot group 1, so {"T", "T"} makes rows v0 and v1 with ids 1 and 2 on the same plot. Several
// expected texts below, such as "v0" and "v3", come from here.
struct GridDoc : CAnalysisLimitsDoc {
  explicit GridDoc(int type, std::vector<std::string> xs) : CAnalysisLimitsDoc(type) {
    // The rows have to exist before the loop indexes them; 0 is the success result.
    EXPECT_EQ(SetPlotRowCount(static_cast<int>(xs.size())), 0);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      rows[i].xExp = xs[i];
      rows[i].yExp = "v" + std::to_string(i);
      rows[i].aliasId = static_cast<int>(i) + 1;
      SetPlotRowGroup(&rows[i], 1);
    }
  }
};

TEST(LimitsGrid, PlotNumberCellStoresOnlyZeroToNineteen) {
  GridDoc doc(kAnalysisTransient, {"T"});
  // A nonzero counter works as a marker: a refused edit leaves it alone, an accepted one sets it
  // back to 0.
  doc.runCounter = 5;
  // A commit returns the text the cell ends up with. 25 is above 19, so the "1" from the
  // constructor's group stays.
  EXPECT_EQ(CommitGridCellText(doc, 0, kColumnPlot, "25"), "1");
  EXPECT_EQ(doc.runCounter, 5);
  EXPECT_EQ(CommitGridCellText(doc, 0, kColumnPlot, " 7 "), "7");
  EXPECT_STREQ(doc.rows[0].plotNumber, "7");
  EXPECT_EQ(doc.runCounter, 0);
  EXPECT_EQ(CommitGridCellText(doc, 0, kColumnPlot, "-3"), "7");
  // Empty text is not treated as out of range: it clears the number, while "-3" above left the 7
  // in place.
  EXPECT_EQ(CommitGridCellText(doc, 0, kColumnPlot, ""), "");
  EXPECT_STREQ(doc.rows[0].plotNumber, "");
}

TEST(LimitsGrid, RangeCellSplitsRangeGridBoldAndComment) {
  GridDoc doc(kAnalysisTransient, {"T"});
  // Only top-level commas separate the parts, so the one inside max(1m,2m) does not split. The
  // first two parts form the range, the third the grid, the fourth the bold grid. Everything from
  // the first semicolon on is the comment, including the quoted semicolon.
  SetPlotRowCell(doc, 0, kColumnXRng, "10m, 0 ,max(1m,2m), 2m ;\"a;b\" end");
  const PlotRow& r = doc.rows[0];
  EXPECT_EQ(r.xRng, "10m,0");
  EXPECT_EQ(r.rangeGridX, "max(1m,2m)");
  EXPECT_EQ(r.rangeBoldX, "2m");
  EXPECT_EQ(r.commentX, ";\"a;b\" end");
  EXPECT_EQ(GetPlotRowCellText(doc, 0, kColumnXRng), "10m,0,max(1m,2m),2m;\"a;b\" end");
  SetPlotRowCell(doc, 0, kColumnYRng, "5,0,1");
  // The range loses its lower bound while the grid spacing 1 stays. The cell text then fills in 0
  // for the bound, so that the 1 is still in third place when the text is split again.
  doc.rows[0].yRng = "5";
  EXPECT_EQ(GetPlotRowCellText(doc, 0, kColumnYRng), "5,0,1");
  // Page texts are trimmed; an expression that differs only in case
  // changes nothing but the text.
  doc.runCounter = 3;
  SetPlotRowCell(doc, 0, kColumnYExp, "V0");
  EXPECT_EQ(doc.runCounter, 3);
  EXPECT_EQ(doc.rows[0].yExp, "V0");
  SetPlotRowCell(doc, 0, kColumnPage, "  Out ");
  EXPECT_EQ(doc.rows[0].page, "Out");
  // Unlike the change of case before it, the new page text did reset the counter.
  EXPECT_EQ(doc.runCounter, 0);
}

TEST(LimitsGrid, TimeAndFrequencyRangesGoOnlyToRowsPlottedAgainstThem) {
  // The variable has to appear as a whole name, in either case: "time*2" and "2*T+1" count, while
  // the T in TEMP or T1 does not. F is no time variable, so the last row stays empty as well.
  GridDoc doc(kAnalysisTransient, {"T", "time*2", "TEMP", "V(T1)", "2*T+1", "F"});
  ApplyColumnChoice(doc, kColumnXRng, "TMAX,TSTART");
  std::vector<std::string> got;
  for (const PlotRow& r : doc.rows) got.push_back(r.xRng);
  EXPECT_EQ(got, (std::vector<std::string>{"TMAX,TSTART", "TMAX,TSTART", "", "", "TMAX,TSTART", ""}));
  // For AC the names are those of the frequency. F_1 is a different identifier, and T means
  // nothing here.
  GridDoc ac(kAnalysisAC, {"F", "hertz", "Frequency/2", "F_1", "T"});
  ApplyColumnChoice(ac, kColumnXRng, "FMAX,FMIN");
  got.clear();
  for (const PlotRow& r : ac.rows) got.push_back(r.xRng);
  EXPECT_EQ(got, (std::vector<std::string>{"FMAX,FMIN", "FMAX,FMIN", "FMAX,FMIN", "", ""}));
  // Other values go to every row.
  ApplyColumnChoice(ac, kColumnYRng, "Auto");
  for (const PlotRow& r : ac.rows) EXPECT_EQ(r.yRng, "Auto");
}

TEST(LimitsGrid, ColumnChoiceMenusListFixedItemsThenDistinctValues) {
  GridDoc doc(kAnalysisDC, {"DCINPUT1", "v(a)", "V(A)"});
  // The trailing blank and the case are ignored when values are compared, so rows 0 and 1 give one
  // entry, spelled as in the first row.
  doc.rows[0].page = "Main ";
  doc.rows[1].page = "main";
  doc.rows[2].page = "Out";
  doc.rows[1].xRng = "5,1";
  doc.rows[2].xRng = "Auto";
  ColumnChoiceMenu page = BuildColumnChoiceMenu(doc, kColumnPage, false);
  EXPECT_EQ(page.fixedCommands, (std::vector<int>{kCmdSortByPage, 17162, 17163, 17164}));
  EXPECT_EQ(page.values, (std::vector<std::string>{"Main", "Out"}));
  EXPECT_TRUE(BuildColumnChoiceMenu(doc, kColumnPage, true).valuesInSubmenu);
  ColumnChoiceMenu plot = BuildColumnChoiceMenu(doc, kColumnPlot, true);
  EXPECT_EQ(plot.fixedCommands, (std::vector<int>{kCmdSortByPlot}));
  ASSERT_EQ(plot.values.size(), 20u);
  // Entry 0 is the blank choice instead of "0", which leaves index and number equal up to 19.
  EXPECT_EQ(plot.values[0], "");
  EXPECT_EQ(plot.values[19], "19");
  EXPECT_EQ(BuildColumnChoiceMenu(doc, kColumnXExp, false).values,
            (std::vector<std::string>{"DCINPUT1", "v(a)"}));
  // Row 0 has no range and adds nothing; the "Auto" of row 2 is already a standard choice and is
  // not repeated. Only "5,1" comes from the rows.
  EXPECT_EQ(BuildColumnChoiceMenu(doc, kColumnXRng, false).values,
            (std::vector<std::string>{"Auto", "AutoAlways", "DCMAX,DCMIN", "5,1"}));
}

TEST(LimitsGrid, AxisKindFollowsEveryRowOfThePlot) {
  GridDoc doc(kAnalysisTransient, {"T", "T", "T", "T"});
  // Page and plot number together identify a plot. Rows 0 and 1 share plot 2 of "Main"; row 2
  // differs in number and row 3 in page, so the toggle on row 0 may reach only row 1.
  SetPlotRowGroup(&doc.rows[0], 2);
  doc.rows[0].page = "Main";
  SetPlotRowGroup(&doc.rows[1], 2);  // empty page: "Main"
  SetPlotRowGroup(&doc.rows[2], 3);
  SetPlotRowGroup(&doc.rows[3], 2);
  doc.rows[3].page = "Other";
  ToggleRowOption(doc, 0, kRowLinearX);
  EXPECT_TRUE(doc.rows[0].options & kRowLinearX);
  EXPECT_TRUE(doc.rows[1].options & kRowLinearX);
  EXPECT_FALSE(doc.rows[2].options & kRowLinearX);
  EXPECT_FALSE(doc.rows[3].options & kRowLinearX);
  EXPECT_EQ(RowIconImages(doc, 1)[1], kIconLinX);
  // Polar and Smith charts have no axis kinds.
  doc.rows[2].chartType = 1;
  // The toggle is ignored for such a row, and its icon cell shows no image, which is -1.
  ToggleRowOption(doc, 2, kRowLinearY);
  EXPECT_FALSE(doc.rows[2].options & kRowLinearY);
  EXPECT_EQ(RowIconImages(doc, 2)[2], -1);
  // The enable state cycles through three values: two steps reach the third icon, one more returns
  // to 0.
  CycleRowEnable(doc, 0);
  CycleRowEnable(doc, 0);
  EXPECT_EQ(RowIconImages(doc, 0)[0], kIconEnable2);
  CycleRowEnable(doc, 0);
  EXPECT_EQ(doc.rows[0].enable, 0);
}

TEST(LimitsGrid, FixedRowsOfAStabilityAnalysisCannotBeMovedOrRemoved) {
  GridDoc doc(kAnalysisStability, {"F", "F", "F", "F", "F"});
  // Rows 0 to 2 are fixed; rows 3 and 4 can be edited.
  doc.fixedRowCount = 3;
  for (int id : {kCmdMoveRowUp, kCmdMoveRowDown, kCmdCutRow, kCmdDeleteRowItem, kCmdInsertRowItem})
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(RowMenuItemEnabled(doc, r, id)) << id << " row " << r;
  EXPECT_FALSE(RowMenuItemEnabled(doc, 3, kCmdMoveRowUp));  // the row above is fixed
  EXPECT_TRUE(RowMenuItemEnabled(doc, 4, kCmdMoveRowUp));
  EXPECT_TRUE(RowMenuItemEnabled(doc, 3, kCmdDeleteRowItem));
  // A drag is refused both when it starts on a fixed row and when it would drop among them.
  EXPECT_FALSE(DragPlotRow(doc, 1, 4));
  EXPECT_FALSE(DragPlotRow(doc, 4, 0));
  // A refused menu command returns -1 and leaves the row count as it was.
  EXPECT_EQ(RunRowMenuItem(doc, 2, kCmdDeleteRowItem), -1);
  EXPECT_EQ(doc.PrimaryRowCount(), 5);
  EXPECT_FALSE(GridCellEditable(doc, 0, kColumnYExp));
  // On a locked cell the commit returns the stored text, so the edit is dropped.
  EXPECT_EQ(CommitGridCellText(doc, 0, kColumnYExp, "edited"), "v0");
  // A drag of an editable row moves it and gives it a new identity.
  doc.rows[4].yExp = "moved";
  ASSERT_TRUE(DragPlotRow(doc, 4, 3));
  EXPECT_EQ(doc.rows[3].yExp, "moved");
  EXPECT_EQ(doc.rows[4].yExp, "v3");
}

TEST(LimitsGrid, BracketedYExpressionsExpandIntoRowsAfterTheirRow) {
  GridDoc doc(kAnalysisTransient, {"T", "T"});
  doc.rows[0].yExp = "v([a,b,c])";
  // Row 0 takes the first item itself and two new rows follow it, which pushes the old row 1 down
  // to index 3. The result 0 does not tell whether anything was expanded, as the call without
  // brackets below returns it too; the row count does.
  ASSERT_EQ(ExpandRowYExpression(doc, 0), 0);
  ASSERT_EQ(doc.PrimaryRowCount(), 4);
  EXPECT_EQ(doc.rows[0].yExp, "v(a)");
  EXPECT_EQ(doc.rows[1].yExp, "v(b)");
  EXPECT_EQ(doc.rows[2].yExp, "v(c)");
  EXPECT_EQ(doc.rows[3].yExp, "v1");
  EXPECT_EQ(doc.rows[1].xExp, "T");  // the new rows copy the row above
  // Without brackets nothing changes.
  EXPECT_EQ(ExpandRowYExpression(doc, 3), 0);
  EXPECT_EQ(doc.PrimaryRowCount(), 4);
}

TEST(LimitsGrid, KeysWrapRowsAndPageKeysStopAtTheEnds) {
  // Moves in a grid of 40 rows that shows 10 at a time. Up and Down wrap around, while a page move
  // stops at the first or last row: 35 + 10 ends at 39.
  struct Case {
    int row;
    LimitsKey key;
    int expected;
  };
  for (const Case& c : {Case{39, LimitsKey::Down, 0}, Case{0, LimitsKey::Up, 39}, Case{35, LimitsKey::PageDown, 39},
                        Case{29, LimitsKey::PageDown, 39}, Case{3, LimitsKey::PageUp, 0},
                        Case{20, LimitsKey::PageUp, 10}, Case{5, LimitsKey::Down, 6}})
    EXPECT_EQ(GridTargetRow(c.row, c.key, 40, 10), c.expected) << c.row;
  // Scrolls just far enough: row 39 becomes the last of ten visible rows when the top row is 39 -
  // 10 + 1 = 30.
  EXPECT_EQ(ScrollToShow(0, 39, 40, 10), 30);
  EXPECT_EQ(ScrollToShow(30, 0, 40, 10), 0);
  EXPECT_EQ(ClampScroll(35, 40, 10), 30);
  // Fields wrap and skip those without a window.
  auto exists = [](int field, void*) { return field != 1; };
  // Field 1 has no window, so Down from 0 lands on 2.
  EXPECT_EQ(NextLimitField(0, LimitsKey::Down, 4, exists, nullptr), 2);
  EXPECT_EQ(NextLimitField(0, LimitsKey::Up, 4, exists, nullptr), 3);
  EXPECT_EQ(NextLimitField(3, LimitsKey::PageDown, 4, exists, nullptr), 0);
}

TEST(LimitsGrid, SizeFormulas) {
  const LimitsIconMetrics icons = IconMetricsOf(180, 18);
  EXPECT_EQ(icons.cellWidth, 24);
  EXPECT_EQ(icons.height, 22);
  EXPECT_EQ(IconStripWidth(kAnalysisTransient, 24), 6 * 26 + 4);
  EXPECT_EQ(IconStripWidth(kAnalysisAC, 24), 7 * 26 + 4);
  // Cells start at x = 2 and repeat every 24 + 2 pixels, so cell 1 begins at 28. Positions in the
  // margin, in a gap or past the fifth cell give -1.
  EXPECT_EQ(IconCellAt(2, 24, 5), 0);
  EXPECT_EQ(IconCellAt(27, 24, 5), -1);  // the gap between cells
  EXPECT_EQ(IconCellAt(28, 24, 5), 1);
  EXPECT_EQ(IconCellAt(1, 24, 5), -1);
  EXPECT_EQ(IconCellAt(200, 24, 5), -1);
  EXPECT_EQ(GridRowHeight(13), 19);
  // Only 40 pixels are left for rows 21 high, room for one, but the capacity does not drop below
  // 2. The tall window on the next line is held to 30.
  EXPECT_EQ(GridRowCapacity(200, 20, 100, 40, 19), 2);
  EXPECT_EQ(GridRowCapacity(4000, 20, 100, 40, 19), 30);
  EXPECT_EQ(GridRowCapacity(768, 20, 100, 48, 19), (768 - 20 - 100 - 48) / 21);
  auto twice = [](int units, void*) { return 2 * units; };
  // Of the extra 90, the column at index 3 gets 60: 154 + 60 + 1 = 215. The next check passes 500,
  // which counts as 200, and 134 of that goes to the same column.
  EXPECT_EQ(DefaultColumnWidths(twice, nullptr, 90), (std::array<int, 6>{81, 25, 123, 215, 111, 111}));
  EXPECT_EQ(DefaultColumnWidths(twice, nullptr, 500)[3], 154 + 134 + 1);  // extra capped at 200
  EXPECT_TRUE(ColumnWidthsNeedReset({0, 1, 1, 1, 1, 1}, 5, 16, 10));
  EXPECT_TRUE(ColumnWidthsNeedReset({90, 20, 90, 150, 110, 110}, 0, 16, 10));
  // The widths add up to 570, and with the 16 make 586: short of 600, but enough for 580 on the
  // next line.
  EXPECT_TRUE(ColumnWidthsNeedReset({90, 20, 90, 150, 110, 110}, 5, 16, 600));
  EXPECT_FALSE(ColumnWidthsNeedReset({90, 20, 90, 150, 110, 110}, 5, 16, 580));
  // The extra is half the space beyond 764, kept between 0 and 200. A width of 800 gives 18, 2000
  // would give 618 and is capped, and 700 gives 0.
  EXPECT_EQ(ExpressionExtraWidth(2000, 160, {90, 20, 90, 150, 110, 110}, 16, 4), 200);
  EXPECT_EQ(ExpressionExtraWidth(800, 160, {90, 20, 90, 150, 110, 110}, 16, 4), (800 - 764) / 2);
  EXPECT_EQ(ExpressionExtraWidth(700, 160, {90, 20, 90, 150, 110, 110}, 16, 4), 0);
  std::array<int, 6> widths{40, 30, 60, 60, 50, 50};
  EXPECT_FALSE(TrackColumnWidth(widths, 0, 11));
  // The two columns share 70 pixels. A width of 65 would leave the neighbour 5, so the column
  // stops at 70 - 12 = 58, and the call still reports a change.
  EXPECT_TRUE(TrackColumnWidth(widths, 0, 65));  // the neighbour keeps 12
  EXPECT_EQ(widths[0], 58);
  EXPECT_EQ(widths[1], 12);
  std::array<int, 6> shrink{40, 12, 60, 100, 70, 70};
  // Index 3 gives up 50 of the 60 pixels and stops at 50; the remaining 10 come from index 4. A
  // positive amount, as below, goes to index 3 alone.
  ShrinkColumnsToFit(shrink, -60);
  EXPECT_EQ(shrink, (std::array<int, 6>{40, 12, 60, 50, 60, 70}));
  ShrinkColumnsToFit(shrink, 30);
  EXPECT_EQ(shrink[3], 80);
  // Three rows of 21 and 12 pixels more: past half a row, so the height rounds up to four rows.
  // The next two checks show the limits, the given three rows above and one row below.
  EXPECT_EQ(SnapGridHeight(100 + 3 * 21 + 12, 100, 19, 30, 10), 100 + 4 * 21);
  EXPECT_EQ(SnapGridHeight(1000, 100, 19, 30, 3), 100 + 3 * 21);
  EXPECT_EQ(SnapGridHeight(50, 100, 19, 30, 3), 100 + 21);
}

TEST(LimitsDialog, StateSaveItemsMapToRunOptionAndSaveKind) {
  GridDoc doc(kAnalysisTransient, {"T"});
  struct Case {
    int data, runOption, saveKind;
  };
  for (const Case& c : {Case{0, 0, 2}, Case{1, 1, 2}, Case{3, 1, 1}, Case{2, 2, 1}}) {
    SetStateSaveSelection(doc, c.data);
    EXPECT_EQ(doc.stateMode, c.runOption) << c.data;
    EXPECT_EQ(doc.stateRecordKind, c.saveKind) << c.data;
    // Run option 1 belongs to both items 1 and 3, so the way back needs the save kind to tell them
    // apart.
    EXPECT_EQ(StateSaveDataOf(doc.stateMode, doc.stateRecordKind), c.data);
  }
}

TEST(LimitsDialog, FieldAndOptionEditsKeepTheRunRules) {
  GridDoc doc(kAnalysisTransient, {"T"});
  doc.GetLimitFields();
  doc.runCounter = 4;
  // An ordinary field marks the limits as changed but keeps the run counter; the temperature field
  // below also resets it.
  EXPECT_TRUE(CommitLimitField(doc, 0, " 2u "));
  EXPECT_EQ(doc.limitStrings[0], "2u");
  EXPECT_EQ(doc.limitsChanged, 1);
  EXPECT_EQ(doc.runCounter, 4);
  EXPECT_TRUE(CommitLimitField(doc, TempFieldIndex(kAnalysisTransient), "50"));
  EXPECT_EQ(doc.runCounter, 0);
  // The same text again counts as no edit and returns false, like the index out of range below.
  EXPECT_FALSE(CommitLimitField(doc, 0, "2u"));
  EXPECT_FALSE(CommitLimitField(doc, 9, "x"));  // the transient type has 5 fields
  doc.runCounter = 4;
  EXPECT_TRUE(SetLimitsOption(doc, kLimAccumulate, false));
  EXPECT_EQ(doc.runCounter, 0);
  // Cleared first, so that switching the option on is a real change and marks the state as
  // changed.
  doc.transientRun.operatingPoint = 0;
  EXPECT_TRUE(SetLimitsOption(doc, kLimOperPoint, true));
  EXPECT_EQ(doc.stateChanged, 1);
  doc.probeMode = 1;
  // Probe mode refuses auto scaling.
  EXPECT_FALSE(SetLimitsOption(doc, kLimAutoScale, true));
  GridDoc ac(kAnalysisAC, {"F"});
  EXPECT_FALSE(SetLimitsOption(ac, kLimFixedTimeStep, true));
  ac.transientRun.operatingPoint = 0;
  SetStateVariablesSelection(ac, 0);
  EXPECT_EQ(ac.transientRun.operatingPoint, 1);  // forced on while starting from zero
  doc.stateVariableMode = 3;
  EXPECT_TRUE(RetraceRunsEnabled(doc, false));
  EXPECT_FALSE(RetraceRunsEnabled(doc, true));
  GridDoc dc(kAnalysisDC, {"DCINPUT1"});
  // The sweep source is the temperature itself, which disables the separate temperature field.
  dc.limitStrings[3] = "temp";
  EXPECT_FALSE(DCTemperatureFieldEnabled(dc));
}

// The seam OpenLimit reaches the window layer through.
struct RecordingHost : LimitsDialogHost {
  bool uiThread = true;
  // Stands for the dialog on screen: set by CreateDialog, cleared by CloseDialog and reported by
  // OpenDocument.
  CAnalysisLimitsDoc* open = nullptr;
  // Records the actions in order; the two queries, for the thread and the open document, leave no
  // entry.
  std::vector<std::string> calls;
  bool IsUserInterfaceThread() override { return uiThread; }
  void PostMainCommand(int id) override { calls.push_back("post " + std::to_string(id)); }
  CAnalysisLimitsDoc* OpenDocument() override { return open; }
  void RaiseDialog() override { calls.push_back("raise"); }
  bool CreateDialog(CAnalysisLimitsDoc& doc) override {
    calls.push_back("create " + std::to_string(doc.analysisKind));
    open = &doc;
    return true;
  }
  void CloseDialog() override {
    calls.push_back("close");
    open = nullptr;
  }
};

TEST(LimitsDialog, OpenLimitMakesOneDialogAndPostsFromOtherThreads) {
  RecordingHost host;
  SetLimitsDialogService(&host);
  {
    // The documents live in an inner block because destroying the one shown closes its dialog.
    // That puts "close" into the record before it is compared.
    GridDoc doc(kAnalysisTransient, {"T"});
    host.uiThread = false;
    // Off the user interface thread the call only posts a command and returns false; no dialog is
    // created.
    EXPECT_FALSE(doc.OpenLimit());
    host.uiThread = true;
    EXPECT_TRUE(doc.OpenLimit());
    EXPECT_EQ(doc.limitStrings[0], "1u");  // defaults filled before the dialog shows them
    GridDoc other(kAnalysisAC, {"F"});
    // With a dialog already open, a second document gets none: the open one is raised and the call
    // returns false.
    EXPECT_FALSE(other.OpenLimit());
    EXPECT_TRUE(doc.LimitsDialogOpen());
  }
  EXPECT_EQ(host.calls, (std::vector<std::string>{"post 16071", "create 0", "raise", "close"}));
  // The service holds a pointer to the local host, so it has to be cleared before the host goes
  // out of scope.
  SetLimitsDialogService(nullptr);
}

}  // namespace
}  // namespace orvx
