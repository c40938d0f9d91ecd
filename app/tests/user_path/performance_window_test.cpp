// The performance plot as a user makes it: a transient run stepped over
// three temperatures, Add Performance Plot from the analysis menu, the
// property sheet (Cancel closes the new window, OK keeps it with the
// expression typed), the window showing the peak of V(OUT) per temperature,
// the numeric output of its points and the sheet opened again by a double
// click.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/analysis_kinds.h"
#include "core/profile/palette.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "plots/performance/performance_doc.h"
#include "schematic/ctwindow/text_document.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/performance_window.h"

namespace orvx::testing {
namespace {

class PerformanceWindowTest : public UserPathFixture {
 protected:
  static void RunDivider(UserPath& user);
  // The divider run, then a performance plot of High_Y(V(OUT),1) added
  // and accepted: its document and its plot's widget.
  static void AddPeakPlot(UserPath& user, CPMDoc*& doc, QWidget*& plot);
};

CPMDoc* ShownPerformanceDocument(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (!frame || !frame->isVisible() || !frame->view) continue;
    if (auto* doc = dynamic_cast<CPMDoc*>(frame->view->Document())) return doc;
  }
  return nullptr;
}

// Analysis > Harmonic Distortion... once it can be chosen: its limits
// dialog, once its distortion plot is shown too (null when either did not
// come). Errors are closed as they come: the plot has nothing to plot
// against before the analysis has run (5552).
QWidget* StartHarmonicDistortion(UserPath& user) {
  if (!user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Harmonic Distortion...").enabled; }))
    return nullptr;
  user.AnswerDialog("Did you know?", "OK");
  for (int i = 0; i < 4; ++i) user.AnswerDialog("OV11 Error", "OK");
  if (!user.ChooseMenu("Analysis", "Harmonic Distortion...")) return nullptr;
  QWidget* limits = nullptr;
  if (!user.WaitUntil([&] { return (limits = user.FindWindow("Harmonic Distortion Limits")) != nullptr; }) ||
      !user.WaitUntil([&] { return ShownPerformanceDocument(user) != nullptr; }))
    return nullptr;
  return limits;
}

// R1 rises by 1 % a degree: V(OUT) is 1/2, 1/2.5 and 1/3 V at 27, 77 and
// 127 degrees.
constexpr char kDeck[] =
    "Stepped divider\nV1 IN 0 DC 1\nR1 IN OUT 1k TC1=0.01\nR2 OUT 0 1k\n.OPTIONS TNOM=27\n"
    ".TRAN 1u 10u\n.STEP TEMP LIST 27 77 127\n.PLOT TRAN V(OUT)\n.END\n";

// The divider's stepped transient run from its limits dialog (left open),
// waited for until a performance plot can be added.
void PerformanceWindowTest::RunDivider(UserPath& user) {
  ASSERT_NE(RunSchematicTransientFromLimits(user, "divider"), nullptr);
  ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add Performance Plot").enabled; }));
}

// The plot's frame once its window shows with the title (the window may
// take its title a little after its document is there); null when it does
// not come.
CMDIFrame* WaitForPlotFrame(UserPath& user, const char* title) {
  CMDIFrame* frame = nullptr;
  user.WaitUntil([&] {
    frame = dynamic_cast<CMDIFrame*>(user.FindWindow(title));
    return frame && frame->view;
  });
  return frame && frame->view ? frame : nullptr;
}

void PerformanceWindowTest::AddPeakPlot(UserPath& user, CPMDoc*& doc, QWidget*& plot) {
  ASSERT_NO_FATAL_FAILURE(RunDivider(user));
  user.AnswerDialogWithText("Plot Properties", "High_Y(V(OUT),1)", "OK");
  ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
  ASSERT_TRUE(
      user.WaitUntil([&] { return user.DialogsAnswered() && ShownPerformanceDocument(user) != nullptr; }));
  doc = ShownPerformanceDocument(user);
  ASSERT_GE(doc->recordCount, 1) << doc->messageText;
  CMDIFrame* frame = WaitForPlotFrame(user, "Performance:");
  ASSERT_NE(frame, nullptr);
  plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
}

TEST_F(PerformanceWindowTest, AddPerformancePlotShowsThePeakPerTemperature) {
  const std::string file = dir_.Write("divider.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(RunDivider(user));
    // Only the performance plot's commands of this analysis are offered.
    for (std::string item : user.MenuItems("Transient")) {
      std::erase(item, '&');
      EXPECT_EQ(item.find("Distortion"), std::string::npos) << item;
    }
    EXPECT_FALSE(user.FindMenuItem("Transient", "Performance Plot Windows...").enabled);

    // Cancel on the new plot's first sheet takes the window away again.
    // The limits dialog, open until then, is closed for the sheet.
    EXPECT_NE(user.FindWindow("Transient Analysis Limits"), nullptr);
    user.AnswerDialog("Plot Properties", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(100);
    EXPECT_EQ(ShownPerformanceDocument(user), nullptr);
    EXPECT_EQ(user.FindWindow("Transient Analysis Limits"), nullptr);

    // OK keeps it, with the expression typed into its edit.
    user.AnswerDialogWithText("Plot Properties", "High_Y(V(OUT),1)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
    ASSERT_TRUE(
        user.WaitUntil([&] { return user.DialogsAnswered() && ShownPerformanceDocument(user) != nullptr; }));
    CPMDoc* doc = ShownPerformanceDocument(user);
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_EQ(doc->rows[0].selection.expression, "High_Y(V(OUT),1)");
    // The new curve took the performance plots' stored column formats.
    EXPECT_EQ(std::string(doc->rows[0].formats[2][1].text),
              std::string(Defaults().performance.axis.formats.third[1].text));
    EXPECT_NE(doc->rows[0].formats[2][1].text[0], '\0');
    EXPECT_NE(user.FindWindow("Performance:"), nullptr);
    ASSERT_GE(doc->recordCount, 1) << doc->messageText;
    const PlotWaveform& c = doc->plotRecords[0];
    ASSERT_FALSE(c.firstPoint.empty());
    std::vector<std::pair<double, double>> points;
    for (int p = c.firstPoint[0]; p <= c.lastPoint[0]; ++p) {
      const double x = *doc->GetPointValue(nullptr, c.xColumn, p);
      points.emplace_back(x, *doc->GetPointValue(nullptr, c.yColumn, p));
    }
    ASSERT_EQ(points.size(), 3u);
    // The automatic axes take the points' extent.
    EXPECT_LE(c.rangeLow[0], 27);
    EXPECT_GE(c.rangeHigh[0], 127);
    EXPECT_LT(c.rangeHigh[1], 2);
    const double expected[3][2] = {{27, 0.5}, {77, 0.4}, {127, 1.0 / 3}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(points[i].first, expected[i][0], 1e-9);
      EXPECT_NEAR(points[i].second, expected[i][1], 1e-6);
    }
    // Built with no run under way: the cursors stand on the curve's first
    // and last points.
    EXPECT_EQ(c.cursorPoint[0], 0);
    EXPECT_EQ(c.cursorPoint[1], 2);
    EXPECT_NEAR(c.cursorLeft[0], 27, 1e-9);
    EXPECT_NEAR(c.cursorRight[0], 127, 1e-9);
    EXPECT_NEAR(c.cursorRight[1], 1.0 / 3, 1e-6);
    EXPECT_TRUE(user.FindMenuItem("Transient", "Performance Plot Windows...").enabled);

    // Numeric Output with the plot's window on top writes its points to the
    // file named in the dialog and shows it.
    const std::string output = doc->NumericOutputName();
    user.AnswerDialog("", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Numeric Output"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(output);
    EXPECT_NE(written.find("127"), std::string::npos) << output;
    EXPECT_NE(written.find("High_Y"), std::string::npos) << written;
    // Its text window is plain text linked to the plot, and forgets the
    // plot once the plot goes (its close would otherwise read it).
    CTxtDoc* shownText = nullptr;
    for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
      if (auto* t = dynamic_cast<CTxtDoc*>(d); t && d->pathName == output) shownText = t;
    ASSERT_NE(shownText, nullptr);
    EXPECT_EQ(shownText->analysisDocument, doc);
    EXPECT_EQ(shownText->flags & 0x34, 0x34);

    // A double click opens its sheet again; Cancel keeps the plot as it was.
    CMDIFrame* frame = WaitForPlotFrame(user, "Performance:");
    ASSERT_NE(frame, nullptr);
    user.AnswerDialog("Plot Properties", "Cancel");
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    user.DoubleClick(plot, plot->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(ShownPerformanceDocument(user), doc);
    EXPECT_EQ(doc->rows[0].selection.expression, "High_Y(V(OUT),1)");

    // The plot's close has its text windows forget it (the text window,
    // closing later, would read it).
    ASSERT_TRUE(GetPerformanceOutputHooks().forgetDocument);
    GetPerformanceOutputHooks().forgetDocument(*doc);
    EXPECT_EQ(shownText->analysisDocument, nullptr);

    // Its window closed by the user, the program ends without reading it.
    frame->close();
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
}

// The plot is drawn once its sheet has gone, and again after the sheet's
// colour and scales pages changed it: the curve in its new colour, the Y
// axis over the range typed.
TEST_F(PerformanceWindowTest, TheColourAndScalesPagesChangeThePlotOnScreen) {
  const std::string file = dir_.Write("divider.cir", kDeck);
  const ColorValue green = ProgramPalette()[2];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPMDoc* doc = nullptr;
    QWidget* plot = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddPeakPlot(user, doc, plot));
    user.Pump(100);
    const QRgb first = ToQColor(doc->plotRecords[0].style.lineColor).rgb();
    ASSERT_NE(first & 0xFFFFFF, ToQColor(green).rgb() & 0xFFFFFF);
    const int firstPixels = PixelsOf(plot, first);
    EXPECT_GT(firstPixels, 100) << "the curve is drawn after OK";

    SheetDriver sheet(
        {[](QWidget* s) { return ChooseTab(s, "Colors"); },
         [](QWidget* s) {
           auto* items = s->findChild<QListWidget*>("20201");
           if (!items) return false;
           const QList<QListWidgetItem*> found = items->findItems("High_Y(V(OUT),1)", Qt::MatchExactly);
           if (found.isEmpty()) return false;
           QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                             items->visualItemRect(found.front()).center());
           auto* swatch = s->findChild<QToolButton*>("19802");
           if (!swatch) return false;
           QTest::mouseClick(swatch, Qt::LeftButton);
           return true;
         },
         [](QWidget* s) { return ChooseTab(s, "Scales and Formats"); },
         [](QWidget* s) {
           // The Y axis is no longer scaled automatically: its range opens.
           auto* autoY = ControlWithText<QPushButton>(s, "Auto Scale Y");
           QCheckBox* enableY = ControlWithText<QCheckBox>(s, "Enable Y Scaling");
           if (!autoY || !enableY) return false;
           if (autoY->isChecked()) QTest::mouseClick(autoY, Qt::LeftButton);
           if (!enableY->isChecked())
             QTest::mouseClick(enableY, Qt::LeftButton, Qt::NoModifier, QPoint(6, enableY->height() / 2));
           return !autoY->isChecked() && enableY->isChecked();
         },
         [](QWidget* s) {
           auto* high = s->findChild<QLineEdit*>("20215");
           auto* low = s->findChild<QLineEdit*>("20213");
           if (!high || !low || !high->isEnabled()) return false;
           TypeInto(high, "0.6");
           TypeInto(low, "0.3");
           return true;
         },
         // Back to the plot page: the next sheet opens on the page last shown.
         [](QWidget* s) { return ChooseTab(s, "Plot"); },
         [](QWidget* s) {
           QTimer::singleShot(0, s, [s] { ControlWithText<QPushButton>(s, "OK")->click(); });
           return true;
         }});
    user.DoubleClick(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(200);
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_EQ(doc->rows[0].style.lineColor, green);
    EXPECT_EQ(doc->rows[0].autoScale[1], 0);
    ASSERT_GE(doc->recordCount, 1);
    EXPECT_DOUBLE_EQ(doc->plotRecords[0].rangeLow[1], 0.3);
    EXPECT_DOUBLE_EQ(doc->plotRecords[0].rangeHigh[1], 0.6);
    // On screen: the curve in green, none of it left in its old colour.
    EXPECT_GT(PixelsOf(plot, ToQColor(green).rgb()), 100);
    EXPECT_LT(PixelsOf(plot, first), firstPixels / 4);
  });
  EXPECT_EQ(status, 0);
}

// The sheet's Numeric Output page names the curve's column, gives it a
// three-digit format and lays the table out column by column (Set As
// Default keeps the layout for Defaults to give back); the window's Numeric
// Output then writes the file so.
TEST_F(PerformanceWindowTest, TheNumericOutputPageShapesTheWrittenFile) {
  const std::string file = dir_.Write("divider.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPMDoc* doc = nullptr;
    QWidget* plot = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddPeakPlot(user, doc, plot));
    // The Y column's format: three digits.
    user.AnswerDialogWithText("Number Format", "3", "OK");
    QString yFormat, layoutAfterDefaults;
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "Numeric Output"); },
                       [](QWidget* s) {
                         auto* curves = s->findChild<QListWidget*>("1980");
                         auto* label = s->findChild<QLineEdit*>("1979");
                         auto* layout = s->findChild<QComboBox*>("1981");
                         if (!curves || curves->count() != 1 || !label || !layout) return false;
                         QTest::mouseClick(curves->viewport(), Qt::LeftButton, Qt::NoModifier,
                                           curves->visualItemRect(curves->item(0)).center());
                         TypeInto(label, "Peak");
                         // "Horizontal" to "Vertical": one block per column.
                         layout->setFocus();
                         QTest::keyClick(layout, Qt::Key_Down);
                         return layout->currentText() == "Vertical";
                       },
                       [&](QWidget* s) {
                         QPushButton* format = ButtonOf(s, "Y Format...");
                         if (!format || !format->isVisible() || !format->isEnabled()) return false;
                         QTest::mouseClick(format, Qt::LeftButton);
                         auto* label = s->findChild<QLabel*>("1995Label");
                         yFormat = label ? label->text() : QString();
                         return true;
                       },
                       // Set As Default keeps the layout; back to
                       // "Horizontal", Defaults gives "Vertical" again.
                       [&](QWidget* s) {
                         QPushButton* store = ButtonOf(s, "Set As Default");
                         QPushButton* defaults = ButtonOf(s, "Defaults");
                         auto* layout = s->findChild<QComboBox*>("1981");
                         if (!store || !defaults || !store->isEnabled() || !defaults->isEnabled())
                           return false;
                         QTest::mouseClick(store, Qt::LeftButton);
                         layout->setFocus();
                         QTest::keyClick(layout, Qt::Key_Up);
                         if (layout->currentText() != "Horizontal") return false;
                         QTest::mouseClick(defaults, Qt::LeftButton);
                         layoutAfterDefaults = layout->currentText();
                         return true;
                       },
                       [](QWidget* s) { return ChooseTab(s, "Plot"); }, ClickOKLater});
    user.DoubleClick(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_EQ(doc->rows[0].alias, "Peak");
    EXPECT_EQ(std::string(doc->rows[0].formats[2][1].text), "3");
    EXPECT_EQ(layoutAfterDefaults.toStdString(), "Vertical");
    // The performance plots' own stored format.
    EXPECT_EQ(std::string(Defaults().performance.axis.formats.third[1].text), "3");
    EXPECT_FALSE(yFormat.isEmpty());

    const std::string output = doc->NumericOutputName();
    user.AnswerDialog("", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Numeric Output"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(output);
    // The Y column is headed by its label, below the temperatures' column.
    std::size_t peak = written.find("Peak");
    while (peak != std::string::npos && written[peak + 4] != '\r' && written[peak + 4] != '\n')
      peak = written.find("Peak", peak + 1);
    ASSERT_NE(peak, std::string::npos) << written;
    EXPECT_LT(written.find("127"), peak) << written;
    // In the column's own three-digit format.
    EXPECT_NE(written.find("0.333", peak), std::string::npos) << written;
    EXPECT_EQ(written.find("E-01"), std::string::npos) << written;
  });
  EXPECT_EQ(status, 0);
}

// A harmonic distortion analysis of the example rectifier makes its plot
// when it starts; a double click opens the sheet on the distortion page,
// where PHASE takes voltage and absolute, and OK gives the plot its new
// quantity. Add Harmonic Distortion Plot makes another; Cancel takes it
// away again.
TEST_F(PerformanceWindowTest, TheDistortionPageChoosesThePlottedQuantity) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(StartHarmonicDistortion(user), nullptr);
    CPMDoc* doc = ShownPerformanceDocument(user);
    ASSERT_FALSE(doc->rows.empty());
    CMDIFrame* frame = WaitForPlotFrame(user, "Harmonic Distortion Plot:");
    ASSERT_NE(frame, nullptr);
    user.AnswerDialogStep("Plot Properties", "", "PHASE");
    user.AnswerDialog("Plot Properties", "OK");
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    user.DoubleClick(plot, plot->rect().center());
    const auto sheetGone = [&] { return user.FindWindow("Plot Properties") == nullptr; };
    ASSERT_TRUE(user.WaitUntil(sheetGone));
    const auto y = static_cast<std::uint32_t>(doc->rows[0].selection.distortionYFlags);
    EXPECT_EQ(y & 0x202100u, 0x202100u) << std::hex << y;  // PHASE, voltage, absolute
    // The window's title follows the quantity once it has repainted.
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("PHASE") != nullptr; }, 3000));

    // Only this analysis type's add command is offered.
    ASSERT_TRUE(user.WaitUntil(
        [&] { return user.FindMenuItem("Distortion", "Add Harmonic Distortion Plot").enabled; }));
    EXPECT_FALSE(user.FindMenuItem("Distortion", "Add Performance Plot").enabled);
    user.AnswerDialog("Plot Properties", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Distortion", "Add Harmonic Distortion Plot"));
    ASSERT_TRUE(user.WaitUntil(sheetGone));
    user.Pump(100);
    int shown = 0;
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (w->isVisible() && w->windowTitle().contains("Harmonic Distortion Plot:")) ++shown;
    EXPECT_EQ(shown, 1);
  });
  EXPECT_EQ(status, 0);
}

// A harmonic distortion run of the example amplifier goes through: the
// analysis's total-distortion curves, which no plot shows, are not taken
// for curves of the spectrum's plot with other axis kinds (13802), and the
// distortion plot gets its points, which its sheet's waveform export
// writes into a user file in the number format chosen there, and plays.
TEST_F(PerformanceWindowTest, AHarmonicDistortionRunOfTheExampleGoesThrough) {
  const std::string file = Example("bjt_amplifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = StartHarmonicDistortion(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    CPMDoc* doc = ShownPerformanceDocument(user);
    CG2DDoc* analysis = doc->AnalysisDocument();
    ASSERT_NE(analysis, nullptr);
    // The run made its branch and ended; the plot was built from it.
    ASSERT_TRUE(user.WaitUntil([&] {
      return !analysis->branches.empty() && RunFlags().runActive.load() == 0 && doc->recordCount > 0;
    }));
    for (const std::string& message : user.MessagesSeen())
      EXPECT_EQ(message.find("must have the same axis kinds"), std::string::npos) << message;

    // Numeric Output on the plot opens its sheet on its numeric-output
    // page, between the numeric-output header and the waveform export.
    CMDIFrame* frame = WaitForPlotFrame(user, "Harmonic Distortion Plot:");
    ASSERT_NE(frame, nullptr);
    frame->view->setFocus();
    const std::string exported = dir_.Path("spectrum");
    QStringList around;
    QString formatLabel;
    user.AnswerDialogWithText("Number Format", "3", "OK");
    SheetDriver output({[&](QWidget* s) {
                          auto* tabs = s->findChild<QTabWidget*>();
                          const int at = tabs ? tabs->currentIndex() : -1;
                          if (at < 1 || at + 1 >= tabs->count()) return false;
                          for (int i = at - 1; i <= at + 1; ++i) around << tabs->tabText(i);
                          return true;
                        },
                        // The plot's first curve exported into a user file.
                        [](QWidget* s) { return ChooseTab(s, "Waveforms"); },
                        [&](QWidget* s) {
                          auto* list = s->findChild<QListWidget*>("15701");
                          auto* name = s->findChild<QLineEdit*>("15707");
                          if (!list || !list->isVisible() || list->count() < 1 || !name) return false;
                          for (int i = 0; i < list->count(); ++i)
                            list->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
                          TypeInto(name, QString::fromStdString(exported));
                          return true;
                        },
                        [](QWidget* s) {
                          // The curve selected, with all its stored points.
                          auto* list = s->findChild<QListWidget*>("15701");
                          const QRect place = list->visualItemRect(list->item(0));
                          QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                            QPoint(place.right() - 4, place.center().y()));
                          auto* all = UserPathFixture::ControlWithText<QCheckBox>(s, "All Stored Points");
                          if (!all || !all->isEnabled() || list->currentRow() != 0) return false;
                          if (!all->isChecked())
                            QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier,
                                              QPoint(6, all->height() / 2));
                          return all->isChecked();
                        },
                        // The file's values in a three-digit format.
                        [&](QWidget* s) {
                          QPushButton* format = ButtonOf(s, "Number Format...");
                          if (!format || !format->isEnabled()) return false;
                          QTest::mouseClick(format, Qt::LeftButton);
                          auto* label = s->findChild<QLabel*>("15717");
                          formatLabel = label ? label->text() : QString();
                          return true;
                        },
                        [](QWidget* s) {
                          QPushButton* save = ButtonOf(s, "Save");
                          if (!save || !save->isEnabled()) return false;
                          QTest::mouseClick(save, Qt::LeftButton);
                          return true;
                        },
                        // Play hands the ticked curve to the desktop's player.
                        [](QWidget* s) {
                          QPushButton* play = ButtonOf(s, "Play");
                          if (!play || !play->isEnabled()) return false;
                          QTest::mouseClick(play, Qt::LeftButton);
                          return true;
                        },
                        [](QWidget* s) {
                          QTimer::singleShot(0, s, [s] { ButtonOf(s, "Cancel")->click(); });
                          return true;
                        }});
    ASSERT_TRUE(user.ChooseMenu("Distortion", "Numeric Output"));
    ASSERT_TRUE(user.WaitUntil([&] { return output.Done(); }));
    EXPECT_EQ(around.join('|').toStdString(), "Numeric Output Header|Numeric Output|Waveforms");
    const std::string written = ReadWholeFile(exported + ".USR");
    EXPECT_NE(written.find(" vs "), std::string::npos) << written.substr(0, 600);
    // Three digits (the default five would give "3.12700E+001").
    EXPECT_NE(written.find(",-3.127E+001,"), std::string::npos) << written.substr(0, 900);
    EXPECT_FALSE(formatLabel.isEmpty());
    const std::vector<std::string> opened = user.OpenedUrls();
    ASSERT_EQ(opened.size(), 1u);
    const QUrl url(QString::fromStdString(opened[0]));
    EXPECT_TRUE(url.toLocalFile().endsWith("temp.wav")) << opened[0];
    EXPECT_EQ(ReadWholeFile(url.toLocalFile().toStdString()).substr(0, 4), "RIFF");
  });
  EXPECT_EQ(status, 0);
}
// A performance plot of a Monte Carlo run whose graph and window
// backgrounds were changed on its colour page is saved with the schematic
// (its section and colour keys in the file) and comes back with its curve
// and colours, drawn so, after the next run of the reopened schematic.
TEST_F(PerformanceWindowTest, ASavedSchematicOpensItsPerformancePlotAgainInItsColours) {
  std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::string off = "Status=Off\r\n", runs = "Number of Runs\r\n";
  ASSERT_NE(text.find(off), std::string::npos);
  text.replace(text.find(off), off.size(), "Status=On\r\n");
  ASSERT_NE(text.find(runs), std::string::npos);
  text.replace(text.find(runs), runs.size(), "Number of Runs=5\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const ColorValue graph = ProgramPalette()[2], window = ProgramPalette()[38];
  const auto runAndWait = [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] { return user.FindMenuItem("Transient", "Add Performance Plot").enabled; }, 30000));
  };
  std::uint32_t lineColour = 0;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    user.AnswerDialogWithText("Plot Properties", "High_Y(V(OUT),1)", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Performance Plot"));
    ASSERT_TRUE(
        user.WaitUntil([&] { return user.DialogsAnswered() && ShownPerformanceDocument(user) != nullptr; }));
    CPMDoc* doc = ShownPerformanceDocument(user);
    ASSERT_GE(doc->recordCount, 1) << doc->messageText;
    ASSERT_NE(doc->plotStyle.backgroundColour, graph);
    lineColour = doc->rows[0].style.lineColor;
    CMDIFrame* frame = WaitForPlotFrame(user, "Performance:");
    ASSERT_NE(frame, nullptr);
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "Colors"); }, PickColour("Graph Background", 2),
                       PickColour("Window Background", 38), ClickOKLater});
    user.DoubleClick(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
    EXPECT_EQ(doc->plotStyle.backgroundColour, graph);
    EXPECT_EQ(doc->BkColor() & 0xFFFFFF, window);
    EXPECT_GT(PixelsOf(plot, ToQColor(window).rgb()), 1000) << "drawn after OK";
    EXPECT_GT(PixelsOf(plot, ToQColor(graph).rgb()), 1000) << "drawn after OK";
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Performance]");
  ASSERT_NE(section, std::string::npos) << saved;
  const std::string record = saved.substr(section);
  EXPECT_NE(record.find("Graph Background=" + FileColourText(graph)), std::string::npos) << record;
  EXPECT_NE(record.find("WinBackGround Color=" + FileColourText(window)), std::string::npos) << record;
  EXPECT_NE(record.find("High_Y(V(OUT),1)"), std::string::npos) << record;

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    CPMDoc* doc = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      doc = ShownPerformanceDocument(user);
      return doc && doc->recordCount > 0 && RunFlags().runActive.load() == 0;
    }));
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_EQ(doc->rows[0].selection.expression, "High_Y(V(OUT),1)");
    EXPECT_EQ(doc->rows[0].style.lineColor, lineColour);
    EXPECT_EQ(doc->plotStyle.backgroundColour, graph);
    EXPECT_EQ(doc->BkColor() & 0xFFFFFF, window);
    const PlotWaveform& c = doc->plotRecords[0];
    ASSERT_FALSE(c.firstPoint.empty());
    EXPECT_EQ(c.lastPoint[0] - c.firstPoint[0] + 1, 5) << "a point per Monte Carlo run";
    // The automatic axes take the points' extent.
    const double firstX = *doc->GetPointValue(nullptr, c.xColumn, c.firstPoint[0]);
    const double lastX = *doc->GetPointValue(nullptr, c.xColumn, c.lastPoint[0]);
    EXPECT_EQ(firstX, 1) << "Monte Carlo cases count from 1";
    EXPECT_EQ(lastX, 5);
    EXPECT_LE(c.rangeLow[0], firstX);
    EXPECT_GE(c.rangeHigh[0], lastX);
    EXPECT_LT(c.rangeHigh[0] - c.rangeLow[0], 2 * (lastX - firstX) + 1);
    CMDIFrame* frame = WaitForPlotFrame(user, "Performance:");
    ASSERT_NE(frame, nullptr);
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    user.Pump(200);
    EXPECT_GT(PixelsOf(plot, ToQColor(graph).rgb()), plot->width() * plot->height() / 4);
    EXPECT_GT(PixelsOf(plot, ToQColor(window).rgb()), 1000);
    // The saved plot came back once, beside no new one.
    EXPECT_EQ(PerformanceWindowsOf(doc->ownerDoc, kAnalysisTransient).size(), 1u);
  });
  EXPECT_EQ(status, 0);
}
// The harmonic distortion plot's "Distortion Labels" colour is kept with
// the schematic ("Label Color Background" in its record); the next
// harmonic run of the reopened schematic shows that plot again, with its
// curve, instead of a new one.
TEST_F(PerformanceWindowTest, ADistortionPlotsLabelColourComesBackWithTheSchematic) {
  const std::string file = dir_.Write("bjt_amplifier_schematic.cir",
                                      ReadWholeFile(Example("bjt_amplifier_schematic.cir")));
  const ColorValue label = ProgramPalette()[5];
  // Harmonic Distortion... and its Run: the plot, once the run ended.
  const auto runHarmonic = [&](UserPath& user, CPMDoc*& doc) {
    QWidget* limits = StartHarmonicDistortion(user);
    ASSERT_NE(limits, nullptr);
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    doc = ShownPerformanceDocument(user);
    ASSERT_NE(doc, nullptr);
    CG2DDoc* analysis = doc->AnalysisDocument();
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] {
      return !analysis->branches.empty() && RunFlags().runActive.load() == 0 && doc->recordCount > 0;
    }));
  };
  std::string expression;
  std::int32_t plotted = 0;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPMDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(runHarmonic(user, doc));
    ASSERT_NE(doc->labelBackground, label);
    expression = doc->rows[0].selection.expression;
    plotted = doc->rows[0].selection.distortionYFlags;
    CMDIFrame* frame = WaitForPlotFrame(user, "Harmonic Distortion Plot:");
    ASSERT_NE(frame, nullptr);
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    SheetDriver sheet({[](QWidget* s) { return ChooseTab(s, "Colors"); },
                       [&](QWidget* s) {
                         auto* items = s->findChild<QListWidget*>("20201");
                         auto* button = s->findChild<QToolButton*>("19805");
                         if (!items || !button || items->count() <= 10) return false;
                         QListWidgetItem* item = items->item(10);
                         if (item->text() != "Distortion Labels") return false;
                         QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier,
                                           items->visualItemRect(item).center());
                         QTest::mouseClick(button, Qt::LeftButton);
                         return items->currentRow() == 10;
                       },
                       ClickOKLater});
    user.DoubleClick(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done(); }));
    user.Pump(100);
    EXPECT_EQ(doc->labelBackground, label);
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("bjt_amplifier_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Performance]");
  ASSERT_NE(section, std::string::npos) << saved;
  EXPECT_NE(saved.find("Label Color Background=" + FileColourText(label), section), std::string::npos)
      << saved.substr(section);

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CPMDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(runHarmonic(user, doc));
    EXPECT_EQ(doc->labelBackground, label);
    EXPECT_EQ(doc->rows[0].selection.expression, expression);
    EXPECT_EQ(doc->rows[0].selection.distortionYFlags, plotted);
    EXPECT_EQ(PerformanceWindowsOf(doc->ownerDoc, kAnalysisHmDistortion).size(), 1u);
  });
  EXPECT_EQ(status, 0);
}
}  // namespace
}  // namespace orvx::testing
