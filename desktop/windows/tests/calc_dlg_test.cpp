// The calculator window offscreen: opened by its command, loading a sample
// into the pages and calculating, and how the 2D graph page looks.
#include "desktop/windows/tools/calc_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "expr/tests/calculator_expressions.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

// The recent list, the default number format and the current calculator are shared by the whole
// process, so the fixture sets or clears them around each test.
class CalcDlgTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions_);
    CalcRecentList().Clear();
    // This format is why 3 is shown as "3.000E+000" below.
    SetFormatSpec(&Defaults().calculator, "3e");
  }
  void TearDown() override {
    // A test that stops early can leave its calculator open; it is deleted here so the next test
    // does not find it as the current one.
    if (CCalcDlg* open = CCalcDlg::Current()) delete open;
    QApplication::processEvents();
    CalcRecentList().Clear();
  }
  ScopedServicesReset reset_;
  testing_doubles::CalculatorExpressions expressions_;
};

// Follows one window from command to close. The command's check mark is on exactly while a
// calculator exists, and choosing a sample calculates without a further click.
TEST_F(CalcDlgTest, CommandOpensTheCalculatorAndPocketsCalculatesAtOnce) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CommandEnabled(kCmdCalc));
  EXPECT_FALSE(frame.CommandChecked(kCmdCalc));
  EXPECT_TRUE(frame.OnCommand(kCmdCalc));
  EXPECT_TRUE(frame.CommandChecked(kCmdCalc));
  CCalcDlg* calc = CCalcDlg::Current();
  ASSERT_NE(calc, nullptr);
  EXPECT_TRUE(calc->isVisible());
  EXPECT_TRUE(frame.OnCommand(kCmdCalc));  // a second time: the same window
  EXPECT_EQ(CCalcDlg::Current(), calc);
  for (int id :
       {kCalcExpressionBox, kCalcTabs, kCalcSampleList, kCalcCalculate, 5801, 5802, 5803, 5804, 5805, 5806})
    EXPECT_NE(calc->GetDlgItem(id), nullptr) << id;
  EXPECT_EQ(calc->Tabs()->tabText(3).toStdString(), "Differentiate");

  // The sample fills seven range fields and turns to the 3D page. The typed -.1 and .1 arrive as
  // the surface's z limits, and the 40 goes with a gridX of 39.
  calc->OnSampleSelected(12);
  EXPECT_EQ(calc->Tabs()->currentIndex(), kCalcGraph3D);
  const char* expected[] = {"-2", "2", "-2", "2", "-.1", ".1", "40"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(calc->RangeEdit(kCalcGraph3D, i)->text().toStdString(), expected[i]) << i;
  const CalcSurface& surface = calc->Logic().surface.surface;
  ASSERT_TRUE(surface.present);
  EXPECT_EQ(surface.gridX, 39);
  EXPECT_DOUBLE_EQ(surface.zmin, -0.1);
  EXPECT_DOUBLE_EQ(surface.zmax, 0.1);
  ASSERT_NE(calc->View(), nullptr);
  EXPECT_EQ(calc->View()->objectName().toStdString(), "789");
  // The list was emptied in SetUp, so its first entry can only come from this sample.
  EXPECT_EQ(CalcRecentList().entries[0].expression, "-x*y*e^(-x^2-y^2)");

  // A value: the format's text in the value page.
  static_cast<QComboBox*>(calc->GetDlgItem(kCalcExpressionBox))->setEditText("1+2");
  // The page follows the expression: 1+2 is a plain value, so the window leaves the 3D graph for
  // the value page.
  calc->OnCommand(kCalcCalculate);
  EXPECT_EQ(calc->Tabs()->currentIndex(), kCalcValue);
  EXPECT_EQ(calc->ResultControl(kCalcValue)->toPlainText().toStdString(), "3.000E+000");

  calc->OnCommand(kCalcClose);
  // Closing deletes the window through a deferred delete, which waits for an event loop. None runs
  // here, so it is delivered by hand before Current is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CCalcDlg::Current(), nullptr);
  EXPECT_FALSE(frame.CommandChecked(kCmdCalc));
}

// The graph's state is asserted before the picture is compared, so a failed calculation shows up
// as such and not as a differing image.
TEST_F(CalcDlgTest, GraphPageLooksAsBefore) {
  GoldenStyleScope style;
  CCalcDlg calc(nullptr);
  calc.show();
  calc.OnSampleSelected(2);  // Sin(x)/x over -40..40
  ASSERT_EQ(calc.Tabs()->currentIndex(), kCalcGraph2D);
  ASSERT_TRUE(calc.Logic().graph.shown);
  ASSERT_EQ(calc.Logic().graph.error, "");
  ASSERT_EQ(calc.Logic().graph.n, 400);
  QWidget* frame = calc.GraphFrame();
  calc.resize(520, 420);
  QApplication::processEvents();
  // Resized after the window's layout has settled, and rendered before further events could lay it
  // out again; the image is therefore 240 by 120 whatever the layout chose.
  frame->resize(240, 120);
  QImage image(frame->size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the frame leaves unpainted needs a fixed
  // colour.
  image.fill(Qt::black);
  frame->render(&image);
  EXPECT_TRUE(MatchesGolden(image, "calculator_graph.png"));
}

TEST_F(CalcDlgTest, SurfacePageLooksAsBefore) {
  GoldenStyleScope style;
  CCalcDlg calc(nullptr);
  calc.show();
  calc.OnSampleSelected(13);  // Camel
  ASSERT_NE(calc.View(), nullptr);
  // Pending layout events run first, so they cannot undo the fixed size given to the view next.
  QApplication::processEvents();
  calc.View()->resize(200, 160);
  QImage image(calc.View()->size(), QImage::Format_RGB32);
  calc.View()->render(&image);
  EXPECT_TRUE(MatchesGolden(image, "calculator_surface.png"));
}

}  // namespace
}  // namespace orvx
