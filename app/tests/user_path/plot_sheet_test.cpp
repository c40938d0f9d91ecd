// The plot window's property sheet as a user works it: a transient run of
// the example low-pass, a double click on the plot, a new Y range on the
// scales page and a new colour for the first curve, OK; the plot shows
// both, and the saved circuit keeps them in its curve's row. Cancel after
// Apply takes the plot back to where it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "plots/plot2d/waveform_buffer_curves.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "shell/prefs/default_records.h"

namespace orvx::testing {
namespace {

class PlotSheetTest : public PlotWindowFixture {
 protected:
  static void RunTransientOf(UserPath& user, PlotWindow& w);
};

// The example's transient run from its limits dialog, waited for: its
// plot window with both curves drawn.
void PlotSheetTest::RunTransientOf(UserPath& user, PlotWindow& w) {
  RunTransientUntil(user, w, [&] {
    return w.doc->recordCount >= 2 && w.doc->plotRecords[0].currentPoint > 10 &&
           w.doc->plotRecords[1].currentPoint > 10;
  });
}

// The lines of the [WaveForm] section whose Y expression is the text.
std::string WaveformRow(const std::string& file, const std::string& yExp) {
  for (std::size_t at = file.find("[WaveForm]"); at != std::string::npos;
       at = file.find("[WaveForm]", at + 1)) {
    const std::size_t end = file.find("\r\n[", at + 1);
    const std::string text = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (text.find("YExp=" + yExp + "\r\n") != std::string::npos) return text;
  }
  return {};
}

TEST_F(PlotSheetTest, ARangeAndAColourChangedOnTheSheetShowInThePlotAndTheSavedFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue green = ProgramPalette()[2];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    user.Pump(200);
    const int greenBefore = PixelsOf(w.plot, ToQColor(green).rgb());
    // Apply a Y range, then Cancel: the plot is as before.
    SheetDriver cancelled(
        {[](QWidget* sheet) { return ChooseTab(sheet, "Scales and Formats"); },
         [](QWidget* sheet) {
           QCheckBox* enableY = UserPathFixture::ControlWithText<QCheckBox>(sheet, "Enable Y Scaling");
           if (!enableY) return false;
           if (!enableY->isChecked())
             QTest::mouseClick(enableY, Qt::LeftButton, Qt::NoModifier, QPoint(6, enableY->height() / 2));
           return enableY->isChecked();
         },
         [](QWidget* sheet) {
           auto* high = sheet->findChild<QLineEdit*>("20215");
           if (!high || !high->isEnabled()) return false;
           TypeInto(high, "10");
           return high->text() == "10";
         },
         [](QWidget* sheet) {
           ButtonOf(sheet, "Apply")->click();
           return true;
         },
         [&](QWidget* sheet) {
           EXPECT_DOUBLE_EQ(w.doc->plotRecords[0].rangeHigh[1], 10);
           QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
           return true;
         }});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return cancelled.Done(); }));
    EXPECT_DOUBLE_EQ(w.doc->plotRecords[0].rangeHigh[1], 2.5);
    user.Pump(100);
    EXPECT_GT(PixelsOf(w.plot, qRgb(255, 0, 0)), 200) << "V(IN) is drawn as before";
    // Now a range with "Save Scales To Limits" and a green first curve, OK.
    SheetDriver accepted(
        {[](QWidget* sheet) { return ChooseTab(sheet, "Scales and Formats"); },
         [](QWidget* sheet) {
           for (const char* text : {"Enable Y Scaling", "Save Scales To Limits"}) {
             QCheckBox* box = UserPathFixture::ControlWithText<QCheckBox>(sheet, text);
             if (!box) return false;
             if (!box->isChecked())
               QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
           }
           return true;
         },
         [](QWidget* sheet) {
           auto* high = sheet->findChild<QLineEdit*>("20215");
           auto* low = sheet->findChild<QLineEdit*>("20213");
           if (!high || !low || !high->isEnabled()) return false;
           TypeInto(high, "3");
           TypeInto(low, "-0.5");
           return true;
         },
         [](QWidget* sheet) { return ChooseTab(sheet, "Colors"); },
         [](QWidget* sheet) {
           auto* items = sheet->findChild<QListWidget*>("20201");
           if (!items) return false;
           const QList<QListWidgetItem*> found = items->findItems("V(OUT)", Qt::MatchExactly);
           return !found.isEmpty() && ClickGreenFor(sheet, items, found.front());
         },
         ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return accepted.Done(); }));
    user.Pump(200);
    const PlotWaveform& out = w.doc->plotRecords[0];
    EXPECT_EQ(out.expressionText[1], "V(OUT)");
    EXPECT_DOUBLE_EQ(out.rangeHigh[1], 3);
    EXPECT_DOUBLE_EQ(out.rangeLow[1], -0.5);
    EXPECT_EQ(out.style.lineColor, green);
    // The plot draws the curve in its new colour.
    EXPECT_GT(PixelsOf(w.plot, ToQColor(green).rgb()), greenBefore + 50);
    // The circuit keeps it: back to its window, save.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  const std::string row = WaveformRow(ReadWholeFile(file), "V(OUT)");
  ASSERT_FALSE(row.empty());
  EXPECT_NE(row.find("YRng=\"3,-0.5\""), std::string::npos) << row;
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", green & 0xFF, (green >> 8) & 0xFF,
                (green >> 16) & 0xFF);
  EXPECT_NE(row.find(std::string("Line Color=") + colour), std::string::npos) << row;
  // The other curve's row is as it was.
  EXPECT_NE(WaveformRow(ReadWholeFile(file), "V(IN)").find("YRng=\"2.5,0.5\""), std::string::npos);
}

// The plot page moves V(IN) into a plot of its own: the window shows two
// plots, and the saved row has the new plot number.
TEST_F(PlotSheetTest, ACurveMovedToAnotherPlotOnThePlotPageGetsAPlotOfItsOwn) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    ASSERT_EQ(w.doc->plotRecords[1].expressionText[1], "V(IN)");
    ASSERT_EQ(w.doc->plotRecords[0].compactPlot, w.doc->plotRecords[1].compactPlot);
    SheetDriver driver({[](QWidget* sheet) { return ChooseTab(sheet, "Plot"); },
                        [](QWidget* sheet) {
                          auto* curves = sheet->findChild<QListWidget*>("20202");
                          if (!curves) return false;
                          const QList<QListWidgetItem*> found = curves->findItems("V(IN)", Qt::MatchExactly);
                          if (found.isEmpty()) return false;
                          QTest::mouseClick(curves->viewport(), Qt::LeftButton, Qt::NoModifier,
                                            curves->visualItemRect(found.front()).center());
                          return curves->currentItem() == found.front();
                        },
                        [](QWidget* sheet) {
                          auto* number = sheet->findChild<QComboBox*>("20204");
                          if (!number) return false;
                          number->setFocus();
                          QTest::keyClick(number, Qt::Key_Down);  // plot 2
                          return number->currentText() == "2";
                        },
                        ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }));
    user.Pump(100);
    EXPECT_EQ(w.doc->plotRecords[1].plotNumber, 2);
    EXPECT_NE(w.doc->plotRecords[0].compactPlot, w.doc->plotRecords[1].compactPlot);
    // Two plots: the curves' plot areas no longer overlap, and both curves
    // are drawn again (V(IN) in red, V(OUT) in blue).
    EXPECT_LE(w.doc->plotRecords[0].panelRects[0][3], w.doc->plotRecords[1].panelRects[0][1] + 1);
    EXPECT_GT(PixelsOf(w.plot, qRgb(255, 0, 0)), 200);
    EXPECT_GT(PixelsOf(w.plot, qRgb(0, 0, 255)), 200);
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(WaveformRow(ReadWholeFile(file), "V(IN)").find("Plt=2\r\n"), std::string::npos);
  EXPECT_NE(WaveformRow(ReadWholeFile(file), "V(OUT)").find("Plt=1\r\n"), std::string::npos);
}

// The display switches set on the default properties' Plot Scope page
// (Options > Default Preferences, 2D Plots) are those
// of the plots of a circuit opened later (here in the next session): its
// run's plot starts with them and its scope page shows them.
TEST_F(PlotSheetTest, ScopeSwitchesSetInThePreferencesReachTheNextCircuitsPlots) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    SheetDriver prefs(
        {[](QWidget* sheet) { return ChooseTreePage(sheet, "2D Plots"); },
         [](QWidget* sheet) { return ChooseTreePage(sheet, "Plot Scope"); },
         [](QWidget* sheet) {
           int clicked = 0;
           for (QAbstractButton* box : sheet->findChildren<QAbstractButton*>())
             if (box->isVisible() && (box->text() == "Data Points" || box->text() == "Keep Current Tool")) {
               QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
               ++clicked;
             }
           return clicked == 2;
         },
         ClickOKLater},
        "Default Properties");
    ASSERT_TRUE(user.ChooseMenu("Options", "Default Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return prefs.Done(); }));
  });
  ASSERT_EQ(status, 0);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    EXPECT_EQ(w.doc->displayOptions.dataPoints, 1);
    EXPECT_EQ(w.doc->displayOptions.startTool, -1);
    EXPECT_EQ(w.doc->displayOptions.xGrid, 1) << "the other switches keep their defaults";
    bool shown = false;
    SheetDriver sheet({[](QWidget* sheet) { return ChooseTab(sheet, "Scope"); },
                       [&](QWidget* sheet) {
                         auto* box = UserPathFixture::ControlWithText<QCheckBox>(sheet, "Data Points");
                         shown = box && box->isChecked();
                         QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
                         return true;
                       }});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    EXPECT_TRUE(shown);
  });
  EXPECT_EQ(status, 0);
}

// The colour page's Set As Default keeps a green background and a red
// V(OUT) as the 2D plot defaults even when the sheet is cancelled; its
// Defaults on the next opening gives them to the plot.
TEST_F(PlotSheetTest, TheColourPagesSetAsDefaultAndDefaultsCarryColoursBetweenSheets) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue green = ProgramPalette()[2], red = ProgramPalette()[9];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    ASSERT_EQ(w.doc->plotRecords[0].expressionText[1], "V(OUT)");
    const std::uint32_t background = w.doc->plotStyle.backgroundColour;
    ASSERT_NE(background, green);
    const auto click = [](const char* text) {
      return [text](QWidget* sheet) {
        // The shown page's button (the scope page has its own).
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
          if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
          }
        return false;
      };
    };
    SheetDriver saved({[](QWidget* sheet) { return ChooseTab(sheet, "Colors"); }, PickColour("Graph Background", 2),
                       PickColour("V(OUT)", 9), click("Set As Default"),
                       [](QWidget* sheet) {
                         QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
                         return true;
                       }});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return saved.Done(); }));
    EXPECT_EQ(w.doc->plotStyle.backgroundColour, background) << "Cancel keeps the plot's colours";
    EXPECT_NE(w.doc->plotRecords[0].style.lineColor, red);
    SheetDriver reset(
        {[](QWidget* sheet) { return ChooseTab(sheet, "Colors"); }, click("Defaults"), ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return reset.Done(); }));
    user.Pump(200);
    EXPECT_EQ(w.doc->plotStyle.backgroundColour, green);
    EXPECT_EQ(w.doc->plotRecords[0].style.lineColor, red);
    // V(IN) takes the second default style.
    EXPECT_EQ(w.doc->plotRecords[1].style.lineColor, Defaults().g2d.format.curves[1].lineColor);
    EXPECT_GT(PixelsOf(w.plot, ToQColor(green).rgb()), w.plot->width() * w.plot->height() / 4)
        << "the plot area is drawn green";
  });
  EXPECT_EQ(status, 0);
}

// On the colour page a user gives the window a background of its own,
// the selection and the cursor trackers their colours and the trackers a
// larger font (in the page's own font controls); the plot window is drawn
// in the background at once, and the circuit saved and opened again draws
// its plot window the same, its keys in the analysis's window section.
TEST_F(PlotSheetTest, TheWindowsOwnColoursDrawAndComeBackWithTheCircuit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue window = ProgramPalette()[38], selection = ProgramPalette()[21],
                   tracker = ProgramPalette()[40];
  std::int16_t trackerHeight = 0;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    user.Pump(200);
    ASSERT_LT(PixelsOf(w.plot, ToQColor(window).rgb()), 20);
    const std::int16_t heightBefore = w.doc->windowColours.trackerFont.height;
    SheetDriver driver({[](QWidget* sheet) { return ChooseTab(sheet, "Colors"); },
                        PickColour("Window Background", 38), PickColour("Selection", 21),
                        PickColour("Tracker", 40, true),
                        [](QWidget* sheet) {
                          // The tracker's font, 16 points, typed into the size box.
                          auto* size = sheet->findChild<QComboBox*>("1003");
                          if (!size || !size->isEnabled() || !size->lineEdit()) return false;
                          QTest::mouseClick(size->lineEdit(), Qt::LeftButton);
                          size->lineEdit()->setFocus();
                          size->lineEdit()->selectAll();
                          QTest::keyClicks(size->lineEdit(), "16");
                          QTest::keyClick(size->lineEdit(), Qt::Key_Tab);
                          return true;
                        },
                        ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }));
    user.Pump(200);
    EXPECT_EQ(w.doc->BkColor() & 0xFFFFFF, window);
    EXPECT_EQ(w.doc->windowColours.selectColour, selection);
    EXPECT_EQ(w.doc->windowColours.trackerBackground, tracker);
    trackerHeight = w.doc->windowColours.trackerFont.height;
    EXPECT_NE(trackerHeight, heightBefore);
    EXPECT_EQ(FontHeightToPoints(trackerHeight), 16);
    // The window around the plot is drawn in the new background.
    EXPECT_GT(PixelsOf(w.plot, ToQColor(window).rgb()), 1000);
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("WinBackGround Color=" + FileColourText(window)), std::string::npos);
  EXPECT_NE(saved.find("Select Color=" + FileColourText(selection)), std::string::npos);
  EXPECT_NE(saved.find("Tracker Background=" + FileColourText(tracker)), std::string::npos);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientOf(user, w));
    user.Pump(200);
    EXPECT_EQ(w.doc->BkColor() & 0xFFFFFF, window);
    EXPECT_EQ(w.doc->windowColours.selectColour, selection);
    EXPECT_EQ(w.doc->windowColours.trackerBackground, tracker);
    EXPECT_EQ(w.doc->windowColours.trackerFont.height, trackerHeight);
    EXPECT_GT(PixelsOf(w.plot, ToQColor(window).rgb()), 1000);
  });
  EXPECT_EQ(status, 0);
}

// Before any run the plot window of a chosen analysis has no curves: its
// sheet builds them from the limits as a run would set them up (the AC
// sweep read, the DC sweep's second variable walked, the temperature
// list parsed), lists them, and lets them go again when it closes.
TEST_F(PlotSheetTest, BeforeARunTheSheetBuildsItsCurvesFromTheLimits) {
  struct Case {
    const char* name;
    const char* deck;
    const char* menu;
    const char* limits;
  };
  const Case cases[] = {
      {"ac", "RC\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.AC DEC 5 10 100k\n.PLOT AC V(OUT)\n.END\n",
       "AC...", "AC Analysis Limits"},
      {"dc",
       "DIV\nV1 IN 0 DC 1\nV2 B 0 DC 0\nR1 IN OUT 1k\nR2 OUT B 1k\n.DC V1 0 5 1 V2 0 2 1\n.TEMP 27 50\n"
       ".PLOT DC V(OUT)\n.END\n",
       "DC...", "DC Analysis Limits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_.Write(std::string(c.name) + ".cir", c.deck);
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow(c.name) != nullptr; }));
      ASSERT_TRUE(user.ChooseMenu("Analysis", c.menu));
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow(c.limits) != nullptr; }));
      PlotWindow w;
      ASSERT_TRUE(user.WaitUntil([&] { return (w = FindPlotWindow(user)).doc != nullptr; }));
      ASSERT_EQ(w.doc->recordCount, 0) << "nothing was run";
      QStringList listed;
      int records = -1;
      SheetDriver driver({[](QWidget* sheet) { return ChooseTab(sheet, "Plot"); },
                          [&](QWidget* sheet) {
                            auto* curves = sheet->findChild<QListWidget*>("20202");
                            if (!curves) return false;
                            for (int i = 0; i < curves->count(); ++i) listed << curves->item(i)->text();
                            records = w.doc->recordCount;
                            QTimer::singleShot(0, sheet, [sheet] { ButtonOf(sheet, "Cancel")->click(); });
                            return true;
                          }});
      user.DoubleClick(w.plot, w.plot->rect().center());
      ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }));
      EXPECT_TRUE(listed.contains("V(OUT)")) << listed.join(",").toStdString();
      EXPECT_GE(records, 1);
      // What the set-up read stays with the document; the curves go.
      EXPECT_EQ(w.doc->recordCount, 0);
      if (std::string(c.name) == "ac") {
        EXPECT_DOUBLE_EQ(w.doc->lower, 10);
        EXPECT_DOUBLE_EQ(w.doc->upper, 100e3);
      } else {
        EXPECT_EQ(w.doc->outerValues, (std::vector<double>{0, 1, 2}));
        EXPECT_EQ(w.doc->temperatures.values, (std::vector<double>{27, 50}));
      }
    });
    EXPECT_EQ(status, 0);
  }
}

// After an AC run of an RC stage the plot page turns V(OUT)'s plot into
// a polar one: its points are then the real and imaginary parts of V(OUT),
// which lie on the circle x*x + y*y = x; back to rectangular, its points
// are again the frequencies and magnitudes the run plotted.
TEST_F(PlotSheetTest, APlotTypeChosenAfterAnACRunDrawsTheRunsPointsAsThatType) {
  const std::string file = dir_.Write(
      "rc.cir", "RC\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\n.AC DEC 5 10 100k\n.PLOT AC V(OUT)\n.END\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "AC..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("AC Analysis Limits")) != nullptr; }));
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    PlotWindow w;
    ASSERT_TRUE(user.WaitUntil([&] {
      w = FindPlotWindow(user);
      return w.doc && w.doc->recordCount >= 1 && w.doc->plotRecords[0].currentPoint > 10 &&
             RunFlags().runActive.load() == 0;
    }));
    user.Pump(100);
    const PlotWaveform& c = w.doc->plotRecords[0];
    ASSERT_EQ(c.expressionText[1], "V(OUT)");
    const auto points = [&] {
      std::vector<std::pair<double, double>> out;
      for (int p = c.firstPoint[0]; p <= c.lastPoint[0]; ++p) {
        const double x = *w.doc->GetPointValue(nullptr, c.xColumn, p);
        out.emplace_back(x, *w.doc->GetPointValue(nullptr, c.yColumn, p));
      }
      return out;
    };
    const std::vector<std::pair<double, double>> rectangular = points();
    ASSERT_GT(rectangular.size(), 10u);
    EXPECT_NEAR(rectangular.front().first, 10, 1e-9) << "X starts as the run's first frequency";
    // What the waveform buffer takes of the curve is its complex values.
    BufferCurveBranch buffered;
    ASSERT_TRUE(ReadBufferCurveBranch(*w.doc, 0, 0, buffered));
    ASSERT_EQ(buffered.y.size(), rectangular.size());
    for (std::size_t i = 0; i < buffered.y.size(); ++i) {
      const double re = buffered.y[i], im = buffered.yImaginary[i];
      EXPECT_NEAR(re * re + im * im, re, 1e-9) << i;
      EXPECT_NEAR(std::hypot(re, im), rectangular[i].second, 1e-9) << i;
    }
    const auto choosePlotType = [&](int downs) {
      SheetDriver driver({[](QWidget* sheet) { return ChooseTab(sheet, "Plot"); },
                          [downs](QWidget* sheet) {
                            auto* type = sheet->findChild<QComboBox*>("2264");
                            if (!type || !type->isEnabled()) return false;
                            type->setFocus();
                            QTest::keyClick(type, downs > 0 ? Qt::Key_Down : Qt::Key_Up);
                            return type->currentIndex() == (downs > 0 ? 1 : 0);
                          },
                          ClickOKLater});
      user.DoubleClick(w.plot, w.plot->rect().center());
      return user.WaitUntil([&] { return driver.Done(); });
    };
    ASSERT_TRUE(choosePlotType(1));
    user.Pump(100);
    ASSERT_EQ(c.plotKind, kPlotPolar);
    const std::vector<std::pair<double, double>> polar = points();
    ASSERT_EQ(polar.size(), rectangular.size());
    for (const auto& [x, y] : polar) {
      EXPECT_NEAR(x * x + y * y, x, 1e-9) << x << "," << y;
      EXPECT_LE(y, 0) << "a low-pass lags";
    }
    EXPECT_LT(polar.back().first, 0.01) << "the last point is far past the corner";
    ASSERT_TRUE(choosePlotType(-1));
    user.Pump(100);
    ASSERT_EQ(c.plotKind, kPlotRectangular);
    const std::vector<std::pair<double, double>> again = points();
    ASSERT_EQ(again.size(), rectangular.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
      EXPECT_DOUBLE_EQ(again[i].first, rectangular[i].first);
      EXPECT_DOUBLE_EQ(again[i].second, rectangular[i].second);
    }
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
