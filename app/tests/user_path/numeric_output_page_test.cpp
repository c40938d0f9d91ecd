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
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"

namespace orvx::testing {
namespace {

class NumericOutputPageUserTest : public PlotWindowFixture {
 protected:
  // The sheet opened by a double click on the plot and worked to its end,
  // then Transient > Run until the run wrote another output than `first`.
  static void WorkSheetThenRunAgain(UserPath& user, PlotWindow& w, SheetDriver& sheet,
                                    const std::string& output, const std::string& first,
                                    std::string& second) {
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] {
      second = ReadWholeFile(output);
      return !second.empty() && second != first && user.FindMenuItem("Transient", "Run").enabled;
    }));
  }
};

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
    ASSERT_NO_FATAL_FAILURE(WorkSheetThenRunAgain(user, w, sheet, output, first, second));
    EXPECT_EQ(w.doc->numericOut.settings.limits, 0);
    EXPECT_EQ(w.doc->numericOut.settings.columnFormat, 3);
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

// Play on the waveform page hands the ticked curves to the desktop's
// player as a WAV file.
TEST_F(NumericOutputPageUserTest, PlayHandsTheTickedCurvesToTheDesktopsPlayer) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::vector<std::string> opened;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc && w.doc->recordCount >= 2; }));
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "Waveforms"); },
                       [](QWidget* s) {
                         QPushButton* play = ButtonOf(s, "Play");
                         if (!play || !play->isVisible() || !play->isEnabled()) return false;
                         QTest::mouseClick(play, Qt::LeftButton);
                         return true;
                       },
                       ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    opened = user.OpenedUrls();
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(opened.size(), 1u);
  const QUrl url(QString::fromStdString(opened[0]));
  ASSERT_TRUE(url.isLocalFile()) << opened[0];
  EXPECT_TRUE(url.toLocalFile().endsWith("temp.wav")) << opened[0];
  EXPECT_EQ(ReadWholeFile(url.toLocalFile().toStdString()).substr(0, 4), "RIFF");
}

// A column label typed for V(OUT) and V(IN) unticked on the numeric-output
// page outlive the next run, which makes its curves again from the limits
// rows: the new file heads the column with the label and prints no V(IN).
TEST_F(NumericOutputPageUserTest, ALabelAndATickChosenOnThePageOutliveTheNextRun) {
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
                         auto* list = s->findChild<QListWidget*>("1980");
                         if (!list || !list->isVisible()) return false;
                         const QList<QListWidgetItem*> in = list->findItems("V(IN)", Qt::MatchExactly);
                         if (in.isEmpty()) return false;
                         in.front()->setCheckState(Qt::Unchecked);
                         return true;
                       },
                       [](QWidget* s) {
                         // V(OUT) selected, its label typed and the box left.
                         auto* list = s->findChild<QListWidget*>("1980");
                         const QList<QListWidgetItem*> out = list->findItems("V(OUT)", Qt::MatchExactly);
                         if (out.isEmpty()) return false;
                         const QRect place = list->visualItemRect(out.front());
                         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                           QPoint(place.right() - 4, place.center().y()));
                         if (list->currentItem() != out.front()) return false;
                         auto* label = s->findChild<QLineEdit*>("1979");
                         label->setFocus();
                         label->selectAll();
                         QTest::keyClicks(label, "FILTERED");
                         QTest::keyClick(label, Qt::Key_Tab);
                         return !list->findItems("V(OUT) (FILTERED)", Qt::MatchExactly).isEmpty();
                       },
                       ClickOKLater});
    ASSERT_NO_FATAL_FAILURE(WorkSheetThenRunAgain(user, w, sheet, output, first, second));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(first.find("V(IN)"), std::string::npos) << first.substr(0, 800);
  EXPECT_NE(second.find("FILTERED"), std::string::npos) << second.substr(0, 800);
  EXPECT_EQ(second.find("V(IN)"), std::string::npos) << second.substr(0, 800);
}

// The FFT page: the interval typed, its frequency step shown, a step typed
// moving the lower limit one period before the upper one, and OK keeping
// the texts in the plot for its next run.
TEST_F(NumericOutputPageUserTest, TheFFTPageSetsTheIntervalFromATypedFrequencyStep) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc && w.doc->recordCount >= 2; }));
    auto type = [](QWidget* s, const char* id, const char* text) {
      auto* edit = s->findChild<QLineEdit*>(id);
      if (!edit || !edit->isVisible() || !edit->isEnabled()) return false;
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
      return edit->text() == text;
    };
    std::string stepShown;
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "FFT"); },
                       [&](QWidget* s) { return type(s, "1670", "4m"); },
                       [&](QWidget* s) {
                         if (!type(s, "1671", "1m")) return false;
                         stepShown = s->findChild<QLineEdit*>("1675")->text().toStdString();
                         return true;
                       },
                       [&](QWidget* s) { return type(s, "1675", "500"); }, ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
    // 1 / (4 ms - 1 ms); then 4 ms less one period of 500 Hz.
    EXPECT_EQ(stepShown, "333.333");
    EXPECT_EQ(w.doc->fftParameters.upperLimit, "4m");
    EXPECT_EQ(w.doc->fftParameters.lowerLimit, "0.002");
  });
  EXPECT_EQ(status, 0);
}

// After a finished run, with its plot on top, Transient > Numeric Output
// is offered and F5 opens the run's numeric output in a text window.
TEST_F(NumericOutputPageUserTest, F5AfterARunShowsItsNumericOutput) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return !ReadWholeFile(output).empty(); }));
    user.Click(w.plot, w.plot->rect().center());
    EXPECT_TRUE(
        user.WaitUntil([&] { return user.FindMenuItem("Transient", "Numeric Output").enabled; }, 3000));
    w.plot->setFocus();
    user.Key(Qt::Key_F5);
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic.TNO") != nullptr; }, 3000));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
