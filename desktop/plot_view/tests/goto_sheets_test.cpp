// The Go To value sheet and the cursor keys on a plot of two run branches
// (the second shorter): GOTOBRNC keeps the offset and clamps it to the
// shorter branch's last point, an empty text or a bad digital letter moves
// nothing, a value never reached is refused, and PEAK from the last point
// wraps to the first peak. A sheet too narrow for its five buttons widens
// and shows six in one row, Help last, which shows the sheet's help.
#include "desktop/plot_view/goto_sheets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {
namespace {

using testing::PointDoc;

class GoToSheetTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 1;
    // Branch 0: points 0..5, branch 1: points 6..8.
    doc.columns = {{0, 1, 2, 3, 4, 5, 0, 1, 2}, {0, 3, 1, 4, 2, 0, 5, 6, 7}};
    SetCurve(0, 0, 1);
    doc.tool = kCmdCursor;
    window = std::make_unique<CPlotViewWnd>(&doc);
  }
  // Curve i on the columns, over the two branches.
  PlotWaveform& SetCurve(int i, int xColumn, int yColumn) {
    PlotWaveform& c = doc.plotRecords[i];
    c.xColumn = xColumn;
    c.yColumn = yColumn;
    c.firstPoint = {0, 6};
    c.lastPoint = {5, 8};
    c.branchStarts = {0, 6};
    c.currentPoint = 8;
    return c;
  }
  PlotWaveform& Curve() { return doc.plotRecords[0]; }
  PointDoc doc;
  std::unique_ptr<CPlotViewWnd> window;
};

TEST_F(GoToSheetTest, BranchGoToKeepsTheOffsetClampedToTheShorterBranch) {
  // X = 4 is the end of segment 3..4: the cursor sits on point 3 there.
  ASSERT_TRUE(window->SetCursorAtValue(0, 4, 0, 0, 0, 0));
  EXPECT_EQ(Curve().cursorPoint[0], 3);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 4);
  CGoToValueSheet sheet(*window, kCmdGotoBranch);
  sheet.Initialize();
  auto* branches = sheet.findChild<QComboBox*>(QString::number(kGoToBranchCombo));
  ASSERT_NE(branches, nullptr);
  ASSERT_EQ(branches->count(), 2);
  EXPECT_EQ(branches->currentIndex(), 0);  // the cursor's own branch
  branches->setCurrentIndex(1);
  ASSERT_TRUE(sheet.GoTo(0));
  EXPECT_EQ(Curve().cursorPoint[0], 8);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 2);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[1], 7);
}

TEST_F(GoToSheetTest, EmptyTextsBadLettersAndUnreachedValuesMoveNothing) {
  ASSERT_TRUE(window->SetCursorAtValue(0, 2, 0, 0, 0, 0));  // on point 1 at X = 2
  CGoToValueSheet y(*window, kCmdGotoY);
  y.Initialize();
  auto* edit = y.findChild<QLineEdit*>(QString::number(kGoToValueEdit));
  ASSERT_NE(edit, nullptr);
  edit->setText("");
  EXPECT_FALSE(y.GoTo(0));
  edit->setText("99");  // above every Y of the branch
  EXPECT_FALSE(y.GoTo(0));
  EXPECT_EQ(Curve().cursorPoint[0], 1);
  Curve().digital = 1;
  edit->setText("Q");
  EXPECT_FALSE(y.GoTo(0));
  EXPECT_EQ(Curve().cursorPoint[0], 1);
  Curve().digital = 0;
  // Y = 3.5 searched from point 2: the segment 2..3 (1 to 4) holds it at
  // X = 2 + 2.5 / 3.
  edit->setText("3.5");
  ASSERT_TRUE(y.GoTo(0));
  EXPECT_EQ(Curve().cursorPoint[0], 2);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 2 + 2.5 / 3);
  // Pressed again it goes on to the next crossing (segment 3..4, X = 3.25).
  ASSERT_TRUE(y.GoTo(0));
  EXPECT_EQ(Curve().cursorPoint[0], 3);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 3.25);
  // Tag Left: the Go To, then a tag object on the cursor's exact values.
  const int objects = doc.graphicObjects.count;
  y.OnCommand(kGoToTagLeftButton);
  ASSERT_EQ(doc.graphicObjects.count, objects + 1);
  const auto* tag = static_cast<const PlotGraphicObject*>(doc.graphicObjects.tail);
  EXPECT_EQ(tag->objectKind, kObjTag);
  EXPECT_EQ(tag->recordIndex, 0);
  EXPECT_DOUBLE_EQ(tag->x1, Curve().cursorLeft[0]);
  EXPECT_DOUBLE_EQ(tag->y1, 3.5);
  y.OnCommand(kGoToCloseButton);
  EXPECT_EQ(CGoToValueSheet::RememberedText(kCmdGotoY), "3.5");
}

TEST_F(GoToSheetTest, DimensionTagsRunFromTheLeftCursorToTheRightOne) {
  ASSERT_TRUE(window->SetCursorAtValue(0, 1.5, 0, 0, 0, 0));
  ASSERT_TRUE(window->SetCursorAtValue(0, 3.5, 1, 0, 0, 0));
  for (int command : {kCmdAddHorizontalTag, kCmdAddVerticalTag}) {
    ASSERT_TRUE(window->OnCommand(command));
    const auto* tag = static_cast<const PlotGraphicObject*>(doc.graphicObjects.tail);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->objectKind, command == kCmdAddHorizontalTag ? kObjHorizontalMeasure : kObjVerticalMeasure);
    // Interpolated: Y 3 -> 1 at X 1.5 gives 2, Y 4 -> 2 at X 3.5 gives 3.
    EXPECT_DOUBLE_EQ(tag->x1, 1.5);
    EXPECT_DOUBLE_EQ(tag->y1, 2);
    EXPECT_DOUBLE_EQ(tag->x2, 3.5);
    EXPECT_DOUBLE_EQ(tag->y2, 3);
  }
  EXPECT_EQ(doc.graphicObjects.count, 2);
}

TEST_F(GoToSheetTest, NarrowSheetShowsSixButtonsInOneRowWithHelp) {
  doubles::RecordingHelp help;
  Services::SetHelp(&help);
  {
    CGoToValueSheet sheet(*window, kCmdGotoX);
    sheet.Initialize();
    sheet.show();
    const int ids[] = {kGoToLeftButton,     kGoToRightButton, kGoToTagLeftButton,
                       kGoToTagRightButton, kGoToCloseButton, kSheetHelpId};
    const char* texts[] = {"Left", "Right", "Tag Left", "Tag Right", "Close", "Help"};
    std::vector<QRect> places;
    for (int i = 0; i < 6; ++i) {
      QPushButton* button = sheet.Button(ids[i]);
      ASSERT_NE(button, nullptr) << ids[i];
      EXPECT_TRUE(button->isVisible()) << ids[i];
      EXPECT_EQ(button->text(), texts[i]);
      places.push_back(button->geometry());
    }
    // One row of equal buttons at equal steps, starting near the left edge
    // and inside the sheet.
    const int step = places[1].left() - places[0].left();
    EXPECT_GT(step, places[0].width());
    for (int i = 1; i < 6; ++i) {
      EXPECT_EQ(places[i].top(), places[0].top());
      EXPECT_EQ(places[i].size(), places[0].size());
      EXPECT_EQ(places[i].left() - places[i - 1].left(), step);
    }
    EXPECT_LT(places[0].left(), step);
    EXPECT_LE(places[5].right(), sheet.width());
    // Help shows the value page's topic: its command.
    sheet.Button(kSheetHelpId)->click();
    EXPECT_EQ(help.topics, std::vector<int>{kCmdGotoX});
    sheet.OnCommand(kGoToCloseButton);
  }
  Services::SetHelp(nullptr);
}

TEST_F(GoToSheetTest, AfterARunTheCursorsSpanTheRunsBranch) {
  Curve().cursorPoint[0] = Curve().cursorPoint[1] = -1;  // as a new run leaves them
  // The present run's first branch, its points and the X and Y there.
  const struct {
    int runBranch, left, right;
    double leftX, leftY, rightX, rightY;
  } cases[] = {
      {1, 6, 8, 0, 5, 2, 7},  // a plot that keeps its runs: branch 1 (points 6..8)
      {5, 0, 5, 0, 0, 5, 0},  // no such branch: the first (points 0..5)
  };
  for (const auto& c : cases) {
    doc.runStorage.firstSlotOfRun = c.runBranch;
    window->PlaceCursorsAfterRun();
    EXPECT_EQ(Curve().cursorPoint[0], c.left) << c.runBranch;
    EXPECT_EQ(Curve().cursorPoint[1], c.right) << c.runBranch;
    EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], c.leftX);
    EXPECT_DOUBLE_EQ(Curve().cursorLeft[1], c.leftY);
    EXPECT_DOUBLE_EQ(Curve().cursorRight[0], c.rightX);
    EXPECT_DOUBLE_EQ(Curve().cursorRight[1], c.rightY);
  }
  // A hidden curve keeps its cursors.
  Curve().hidden = 1;
  doc.runStorage.firstSlotOfRun = 1;
  window->PlaceCursorsAfterRun();
  EXPECT_EQ(Curve().cursorPoint[1], 5);
}

TEST_F(GoToSheetTest, ACursorMoveEvaluatesTheTextObjectsAgain) {
  PlotGraphicObject* text = AddTextTag(doc, "Sum=[1+2]", 1, 2, 0, 1);
  ASSERT_NE(text, nullptr);
  text->flags2 |= kObjEvaluateFormulas;
  std::snprintf(text->bracket, sizeof text->bracket, "[]");
  EXPECT_STREQ(TextObjectShownText(*text), "Sum=[1+2]");
  ASSERT_TRUE(window->SetCursorAtValue(0, 2, 0, 0, 0, 0));
  EXPECT_STREQ(TextObjectShownText(*text), "Sum=3");
  // A text shown as typed stays so.
  text->flags2 &= ~kObjEvaluateFormulas;
  ASSERT_TRUE(SetTextObjectText(*text, "[4]"));
  ASSERT_TRUE(window->SetCursorAtValue(0, 3, 0, 0, 0, 0));
  EXPECT_STREQ(TextObjectShownText(*text), "[4]");
}

TEST_F(GoToSheetTest, TheOtherCurvesOfThePlotTakeTheCursorAtItsX) {
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 3, doc.recordTotal, &doc.recordCapacity, 4), 0);
  doc.recordTotal = doc.recordCount = 3;
  // Curves 1 and 2 share curve 0's X and branches; Y = 10 (X + 1) on
  // branch 0. Curve 2 lies in another plot.
  doc.columns.push_back({10, 20, 30, 40, 50, 60, 10, 20, 30});
  for (int i : {1, 2}) {
    PlotWaveform& o = SetCurve(i, 0, 2);
    o.cursorPoint[0] = o.cursorPoint[1] = -1;
  }
  doc.plotRecords[2].plotNumber = 2;
  // Curve 2 runs over half the X: 0 to 2.5 on branch 0.
  doc.columns.push_back({0, 0.5, 1, 1.5, 2, 2.5, 0, 0.5, 1});
  doc.plotRecords[2].xColumn = 3;
  doc.displayOptions.alignCursors = 0;
  ASSERT_TRUE(window->SetCursorAtValue(0, 2.5, 0, 0, 0, 0));
  const PlotWaveform& same = doc.plotRecords[1];
  EXPECT_EQ(same.cursorPoint[0], 2);
  EXPECT_DOUBLE_EQ(same.cursorLeft[0], 2.5);
  EXPECT_DOUBLE_EQ(same.cursorLeft[1], 35);
  EXPECT_EQ(doc.plotRecords[2].cursorPoint[0], -1);  // another plot
  // Aligned: every curve, each at the X on its own data (X 1 ends curve
  // 2's segment 1..2: point 1, Y 30); past its X range on its point of
  // largest X.
  doc.displayOptions.alignCursors = 1;
  const PlotWaveform& other = doc.plotRecords[2];
  ASSERT_TRUE(window->SetCursorAtValue(0, 1, 1, 0, 0, 0));
  EXPECT_EQ(other.cursorPoint[1], 1);
  EXPECT_DOUBLE_EQ(other.cursorRight[1], 30);
  ASSERT_TRUE(window->SetCursorAtValue(0, 4, 1, 0, 0, 0));
  EXPECT_EQ(other.cursorPoint[1], 5);
  EXPECT_DOUBLE_EQ(other.cursorRight[0], 2.5);
  EXPECT_DOUBLE_EQ(other.cursorRight[1], 60);
}

TEST_F(GoToSheetTest, PeakKeyWrapsToTheFirstPeak) {
  // Y of branch 0: 0 3 1 4 2 0, peaks at 1 and 3.
  ASSERT_TRUE(window->SetCursorAtValue(0, 5, 0, 0, 0, 0));
  window->StepCursor(kCmdCursorKeyRight, 0, kCmdCursorModePeak);
  EXPECT_EQ(Curve().cursorPoint[0], 1);
  window->StepCursor(kCmdCursorKeyRight, 0, kCmdCursorModePeak);
  EXPECT_EQ(Curve().cursorPoint[0], 3);
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[1], 4);
  // Up in NEXT mode: the nearest X in branch 1 (X = 3 -> its last point, X = 2).
  window->StepCursor(kCmdCursorKeyUp, 0, kCmdCursorNext);
  EXPECT_EQ(Curve().cursorPoint[0], 8);
}

}  // namespace
}  // namespace orvx
