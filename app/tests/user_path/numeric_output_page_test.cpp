// The plot sheet's numeric-output page as a user works it: a transient
// run of the example low-pass writes its numeric output with a "Limits"
// section; a double click on the plot, the "Numeric Output" tab, "Limits"
// unticked and the "Vertical X,Y Pairs" layout chosen, OK, and the next
// run writes the file without the section and with a column of X beside
// every curve.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"

namespace orvx::testing {
namespace {

struct PlotWindow {
  QWidget* plot = nullptr;
  CG2DDoc* doc = nullptr;
};
PlotWindow FindPlotWindow(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (!frame || !frame->isVisible() || !frame->view) continue;
    if (auto* doc = dynamic_cast<CG2DDoc*>(frame->view->Document()); doc && doc->kind == 5)
      return {frame->view->focusProxy() ? frame->view->focusProxy() : frame->view, doc};
  }
  return {};
}

class NumericOutputPageUserTest : public UserPathFixture {};

TEST_F(NumericOutputPageUserTest, ASwitchAndLayoutChangedOnThePageShapeTheNextRunsFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  std::string first, second;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = ButtonOf(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    PlotWindow w;
    ASSERT_TRUE(user.WaitUntil([&] {
      w = FindPlotWindow(user);
      first = ReadWholeFile(output);
      return w.doc && !first.empty() && user.FindMenuItem("Transient", "Run").enabled;
    }));
    user.Pump(100);
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "Numeric Output"); },
                       [](QWidget* s) {
                         QCheckBox* box = UserPathFixture::ControlWithText<QCheckBox>(s, "Limits");
                         if (!box || !box->isVisible() || !box->isChecked()) return false;
                         QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
                         return !box->isChecked();
                       },
                       [](QWidget* s) {
                         auto* layout = s->findChild<QComboBox*>("1981");
                         if (!layout || !layout->isEnabled()) return false;
                         layout->setFocus();
                         QTest::keyClick(layout, Qt::Key_Down);  // "Vertical"
                         QTest::keyClick(layout, Qt::Key_Down);  // "Vertical X,Y Pairs"
                         return layout->currentText() == "Vertical X,Y Pairs";
                       },
                       ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
    EXPECT_EQ(w.doc->numericOut.settings.limits, 0);
    EXPECT_EQ(w.doc->numericOut.settings.columnFormat, 3);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] {
      second = ReadWholeFile(output);
      return !second.empty() && second != first && user.FindMenuItem("Transient", "Run").enabled;
    }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(first.find("Limits\n======"), std::string::npos) << first.substr(0, 400);
  EXPECT_EQ(second.find("Limits\n======"), std::string::npos) << second.substr(0, 400);
  // The header survives, as the other switches say.
  EXPECT_NE(second.find("V(OUT)"), std::string::npos) << second.substr(0, 800);
}

}  // namespace
}  // namespace orvx::testing
