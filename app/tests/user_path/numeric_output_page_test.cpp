// The plot sheet's numeric-output page as a user works it: a transient
// run of the example low-pass writes its numeric output with a "Limits"
// section; a double click on the plot, the "Numeric Output" tab, "Limits"
// unticked and the "Vertical X,Y Pairs" layout chosen, OK, and the next
// run writes the file without the section and with a column of X beside
// every curve.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"

namespace orvx::testing {
namespace {

class NumericOutputPageUserTest : public PlotWindowFixture {};

TEST_F(NumericOutputPageUserTest, ASwitchAndLayoutChangedOnThePageShapeTheNextRunsFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  std::string first, second;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] {
      first = ReadWholeFile(output);
      return !first.empty();
    }));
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

// The waveform page: V(OUT) alone ticked with all its stored points, a
// file name typed without an extension, Save: the file beside the circuit holds the curve's section.
TEST_F(NumericOutputPageUserTest, TheWaveformPageSavesTheTickedCurveIntoAUserFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] {
      return w.doc && w.doc->recordCount >= 2 && w.doc->plotRecords[0].currentPoint > 10;
    }));
    const std::string target = dir_.Path("curves");
    SheetDriver sheet(
        {[](QWidget* s) { return ChooseTab(s, "Waveforms"); },
         [](QWidget* s) {
           auto* list = s->findChild<QListWidget*>("15701");
           if (!list || !list->isVisible() || list->count() < 2) return false;
           for (int i = 0; i < list->count(); ++i)
             list->item(i)->setCheckState(list->item(i)->text() == "V(OUT)" ? Qt::Checked : Qt::Unchecked);
           return true;
         },
         [](QWidget* s) {
           // V(OUT) selected, all its stored points.
           auto* list = s->findChild<QListWidget*>("15701");
           const QList<QListWidgetItem*> out = list->findItems("V(OUT)", Qt::MatchExactly);
           if (out.isEmpty()) return false;
           const QRect place = list->visualItemRect(out.front());
           QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                             QPoint(place.right() - 4, place.center().y()));
           auto* all = UserPathFixture::ControlWithText<QCheckBox>(s, "All Stored Points");
           if (!all || !all->isEnabled() || list->currentItem() != out.front()) return false;
           if (!all->isChecked())
             QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(6, all->height() / 2));
           return all->isChecked();
         },
         [&](QWidget* s) {
           auto* name = s->findChild<QLineEdit*>("15707");
           if (!name) return false;
           name->setFocus();
           name->selectAll();
           QTest::keyClicks(name, QString::fromStdString(target));
           return name->text().toStdString() == target;
         },
         [](QWidget* s) {
           QPushButton* save = ButtonOf(s, "Save");
           if (!save || !save->isEnabled()) return false;
           QTest::mouseClick(save, Qt::LeftButton);
           return true;
         },
         ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  const std::string written = ReadWholeFile(dir_.Path("curves.USR"));
  EXPECT_NE(written.find("V(OUT) vs T"), std::string::npos) << written.substr(0, 600);
  EXPECT_EQ(written.find("V(IN) vs T"), std::string::npos) << written.substr(0, 600);
}

}  // namespace
}  // namespace orvx::testing
