// The cursor tool GOTOPERF over a plot window whose one branch holds two
// peaks (X = 3, Y = 3 and X = 8, Y = 5) after a rise 0, 1, 3: the button
// row follows the function, Left walks the peaks and wraps, an interval
// function moves both cursors, the tags follow the function's tag kind, and
// the plot's cursor keys work while the sheet has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "circuit/file/performance_functions.h"
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "plots/performance/performance_call.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/tests/column_plot.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/cursor_tool_sheet.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/tests/current_plot_test.h"

namespace orvx {
namespace {

// The plot of one branch: a rise, then two peaks.
class PeaksPlot : public testing::ColumnPlot {
 public:
  PeaksPlot() : testing::ColumnPlot(kAnalysisTransient, kPlotNoPerformanceTexts) {
    kind = kKindPlot2D;
    tool = kCmdCursor;
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 1), 0);
    recordCount = recordCapacity = recordTotal;
    SetCurve(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {0, 0, 1, 3, 1, 0, 0, 2, 5, 2, 1, 0, 0, 0});
    plotRecords[0].branchStarts = {0};
    branches.emplace_back();
  }
  bool HasPointData() const override { return true; }
};

class GoToPerformanceSheetTest : public CurrentPlotTest {
 protected:
  void SetUp() override {
    MakeCurrent(plot);
    window = std::make_unique<CPlotViewWnd>(&plot);
    sheet = std::make_unique<CGoToPerformanceSheet>(nullptr, window.get(), &plot, kCmdGotoPerformance, false,
                                                    0, false, false);
    sheet->Initialize();
  }
  void TearDown() override {
    sheet.reset();
    CurrentPlotTest::TearDown();
  }
  void Choose(const char* name, const char* n = nullptr) {
    CPerformancePage& page = sheet->Page();
    page.Functions()->setCurrentIndex(page.Functions()->findText(name));
    page.OnFunctionChanged();
    if (n) page.Parameter(0)->setText(n);
  }
  QPushButton* Button(int id) const { return sheet->findChild<QPushButton*>(QString::number(id)); }
  std::string Result() const { return sheet->Page().ResultText()->text().toStdString(); }
  std::string N() const { return sheet->Page().Parameter(0)->text().toStdString(); }
  const PlotWaveform& Curve() const { return plot.plotRecords[0]; }

  PeaksPlot plot;
  std::unique_ptr<CPlotViewWnd> window;
  std::unique_ptr<CGoToPerformanceSheet> sheet;
};

TEST_F(GoToPerformanceSheetTest, TheButtonRowFollowsTheFunctionsResultKind) {
  EXPECT_EQ(sheet->windowTitle().toStdString(), "Go To Performance");
  ASSERT_TRUE(Button(kGoToLeftButton) && Button(kGoToRightButton) && Button(kGoToTagLeftButton) &&
              Button(kGoToTagRightButton) && Button(kGoToCloseButton));
  EXPECT_EQ(Button(kGoToTagRightButton)->text().toStdString(), "Tag Right");
  EXPECT_EQ(Button(kGoToCloseButton)->text().toStdString(), "Close");
  EXPECT_EQ(sheet->findChild<QPushButton*>("1"), nullptr);  // OK and Cancel became Tag Right and Close
  // The page is wide enough for the row of five: no Help, the row in order.
  sheet->show();
  EXPECT_FALSE(Button(kSheetHelpId)->isVisible());
  int left = -1;
  for (int id :
       {kGoToLeftButton, kGoToRightButton, kGoToTagLeftButton, kGoToTagRightButton, kGoToCloseButton}) {
    EXPECT_GT(Button(id)->x(), left) << id;
    left = Button(id)->x();
  }
  // A point function (the sheet opens on Peak_Y).
  EXPECT_EQ(Button(kGoToLeftButton)->text().toStdString(), "Left");
  EXPECT_EQ(Button(kGoToTagLeftButton)->text().toStdString(), "Tag Left");
  EXPECT_TRUE(Button(kGoToRightButton)->isEnabled());
  EXPECT_TRUE(Button(kGoToTagRightButton)->isEnabled());
  // An interval function.
  Choose("Rise_Time");
  EXPECT_EQ(Button(kGoToLeftButton)->text().toStdString(), "Go To");
  EXPECT_EQ(Button(kGoToTagLeftButton)->text().toStdString(), "Tag");
  EXPECT_FALSE(Button(kGoToRightButton)->isEnabled());
  EXPECT_FALSE(Button(kGoToTagRightButton)->isEnabled());
  EXPECT_TRUE(sheet->Page().DefaultButton()->isEnabled());
  // Without the cursor tool Tag Right stays off for point functions too.
  plot.tool = kCmdSelect;
  Choose("Peak_X");
  EXPECT_TRUE(Button(kGoToRightButton)->isEnabled());
  EXPECT_FALSE(Button(kGoToTagRightButton)->isEnabled());
}

TEST_F(GoToPerformanceSheetTest, LeftWalksThePeaksAndWrapsToTheFirstAfterTheLast) {
  Choose("Peak_X", "1");
  const struct {
    double x;
    const char* nextN;
  } presses[] = {{3, "2"}, {8, "3"}, {3, "2"}};  // the third: N = 3 finds nothing, back to N = 1
  for (const auto& press : presses) {
    Button(kGoToLeftButton)->click();
    EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], press.x);
    EXPECT_EQ(N(), press.nextN);
    EXPECT_EQ(Result(), "Peak_X=" + std::to_string(static_cast<int>(press.x)));
  }
  EXPECT_EQ(Curve().cursorPoint[0], 2);  // on the segment that ends at the peak
  // Right moves the right cursor the same way.
  Choose("Peak_Y", "2");
  Button(kGoToRightButton)->click();
  EXPECT_DOUBLE_EQ(Curve().cursorRight[0], 8);
  EXPECT_EQ(Result(), "Peak_Y=5");
  // A function with nothing to find: "No Value", no move.
  Choose("X_Level", "1");
  sheet->Page().Parameter(1)->setText("7");
  Button(kGoToLeftButton)->click();
  EXPECT_EQ(Result(), "X_Level=No Value");
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 3);
  EXPECT_EQ(N(), "1");
}

TEST_F(GoToPerformanceSheetTest, AnIntervalPutsTheLeftCursorAtItsStartAndTheRightAtItsEnd) {
  // From Y = 1 (X = 2) to Y = 3 (X = 3) on the first rise.
  Choose("Rise_Time", "1");
  sheet->Page().Parameter(1)->setText("1");
  sheet->Page().Parameter(2)->setText("3");
  Button(kGoToLeftButton)->click();
  EXPECT_DOUBLE_EQ(Curve().cursorLeft[0], 2);
  EXPECT_DOUBLE_EQ(Curve().cursorRight[0], 3);
  EXPECT_EQ(Result(), "Rise_Time=1");
  // The call the buttons used is the current one.
  EXPECT_EQ(CurrentPerformanceCall().code, kPerfRiseTime);
  EXPECT_DOUBLE_EQ(CurrentPerformanceCall().value[2], 3);
}

TEST_F(GoToPerformanceSheetTest, TagLeftMakesTheTagTheFunctionsResultTakes) {
  const auto count = [&] { return plot.graphicObjects.count; };
  const auto last = [&] { return static_cast<const PlotGraphicObject*>(plot.graphicObjects.tail); };
  // A point: a tag at the left cursor.
  Choose("Peak_X", "2");
  Button(kGoToTagLeftButton)->click();
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(last()->objectKind, kObjTag);
  EXPECT_DOUBLE_EQ(last()->x1, 8);
  // A span of X: a horizontal dimension from the left cursor to the right.
  Choose("Rise_Time", "1");
  sheet->Page().Parameter(1)->setText("1");
  sheet->Page().Parameter(2)->setText("3");
  Button(kGoToTagLeftButton)->click();
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(last()->objectKind, kObjHorizontalMeasure);
  EXPECT_DOUBLE_EQ(last()->x1, 2);
  EXPECT_DOUBLE_EQ(last()->x2, 3);
  // A value over a range: a live text of the call at the left cursor.
  Choose("RMS");
  sheet->Page().Parameter(0)->setText("0");
  sheet->Page().Parameter(1)->setText("13");
  Button(kGoToTagLeftButton)->click();
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(last()->objectKind, kObjPointTag);
  ASSERT_NE(last()->expression, nullptr);
  EXPECT_EQ(std::string(last()->expression), "RMS(V(OUT),1,0,13)");
  EXPECT_EQ(last()->flags2 & kObjBoundToCurve, 0u);
  // Tag Right of a point function tags the right cursor; without the
  // cursor tool no tag is made.
  Choose("Peak_Y", "1");
  Button(kGoToTagRightButton)->click();
  ASSERT_EQ(count(), 4);
  EXPECT_DOUBLE_EQ(last()->x1, 3);
  plot.tool = kCmdSelect;
  sheet->OnTagLeft();
  EXPECT_EQ(count(), 4);
}

TEST_F(GoToPerformanceSheetTest, ThePlotsCursorKeysWorkWhileTheSheetHasTheFocus) {
  auto& command = CursorSheetKeys::ViewKeyCommand();
  const auto saved = command;
  command = [](int key, Qt::KeyboardModifiers) {
    return key == Qt::Key_Right ? kCmdCursorKeyRight : key == Qt::Key_X ? kCmdGotoX : 0;
  };
  Choose("Peak_X", "1");
  Button(kGoToLeftButton)->click();
  ASSERT_EQ(Curve().cursorPoint[0], 2);
  QLineEdit* n = sheet->Page().Parameter(0);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(n, &right);
  EXPECT_EQ(Curve().cursorPoint[0], 3);
  // The Go To commands stay with the edit (no second sheet).
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(n, &x);
  EXPECT_EQ(N(), "2x");
  command = saved;
}

}  // namespace
}  // namespace orvx
