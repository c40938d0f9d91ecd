// The FFT window as a user opens it: a transient run of a sine, Add FFT
// Window from the Analysis menu, the property sheet (Cancel closes the new
// window, OK keeps it), the window titled "Fourier:" with its curve and the
// spectrum's peak at the sine's frequency; a colour chosen on its sheet and
// its numeric output on disk.
#include "desktop/windows/analysis/fft_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/sheet_driver.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/analysis_kinds.h"
#include "core/profile/palette.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "plots/fourier/fft_doc.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx::testing {
namespace {

class FFTWindowTest : public UserPathFixture {};

// Analysis ▸ Transient..., then Run in the limits dialog; done once the
// run is over (Add FFT Window is enabled).
void RunTransientAnalysis(UserPath& user) {
  ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
  ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
  QWidget* limits = nullptr;
  ASSERT_TRUE(
      user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
  QPushButton* run = nullptr;
  for (QPushButton* button : limits->findChildren<QPushButton*>())
    if (button->text() == "Run") run = button;
  ASSERT_NE(run, nullptr);
  user.Click(run, run->rect().center());
  ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add FFT Window").enabled; }));
}

// A sheet step: the text typed over the FFT page's point count.
std::function<bool(QWidget*)> TypePoints(const char* text) {
  return [text](QWidget* sheet) {
    auto* points = sheet->findChild<QComboBox*>("1672");
    if (!points || !points->isVisible() || !points->lineEdit()) return false;
    points->lineEdit()->selectAll();
    QTest::keyClicks(points->lineEdit(), text);
    return points->currentText() == text;
  };
}

// The plot window of the transient analysis, or null.
CPlotViewWnd* TransientPlotWindow(UserPath& user) {
  for (QWidget* child : user.MainWindow()->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<CPlotViewWnd*>(child))
      if (w->viewKind == kKindPlot2D && w->view.doc && w->view.doc->analysisKind == kAnalysisTransient)
        return w;
  return nullptr;
}

// A right click at the point of the plot window, then the curve menu's
// entry with the text; the entries the menu showed.
std::vector<std::string> ChooseFromCurveMenu(UserPath& user, QWidget* window, QPoint point,
                                             const QString& entry) {
  const std::vector<std::string> shown = ChooseFromPopupMenu(
      [&] {
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, point);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, point);
      },
      entry);
  user.Pump();
  return shown;
}

TEST_F(FFTWindowTest, AddFFTWindowOnATransientPlotShowsTheSinesLine) {
  const std::string deck = "Sine\nV1 IN 0 SIN(0 1 1k)\nR1 IN 0 1k\n.TRAN 1u 1m\n.END\n";
  const std::string file = dir_.Write("sine.cir", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("sine") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    // Cancel on the new window's first sheet takes the window away again.
    user.AnswerDialog("FFT Window Properties", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(100);
    EXPECT_EQ(ShownFFTDocument(user), nullptr);
    EXPECT_FALSE(user.FindMenuItem("Transient", "FFT Windows...").enabled);
    // OK keeps it, with the first curve's spectrum.
    user.AnswerDialog("FFT Window Properties", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && ShownFFTDocument(user) != nullptr; }));
    CFFTDoc* doc = ShownFFTDocument(user);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->rows.empty());
    const std::string title = "Fourier:" + doc->GetTitleText(0, 0, 0).value();
    EXPECT_EQ(title, "Fourier:dB(Harm(" + doc->rows[0].fft.waveform + "))");
    EXPECT_NE(user.FindWindow(title), nullptr);
    ASSERT_GE(doc->recordCount, 1);
    const PlotWaveform& c = doc->plotRecords[0];
    ASSERT_FALSE(c.firstPoint.empty());
    double peakX = -1, peakY = -1e300;
    for (int p = c.firstPoint[0]; p <= c.lastPoint[0]; ++p) {
      const double y = *doc->GetPointValue(nullptr, c.yColumn, p);
      if (y > peakY) peakY = y, peakX = *doc->GetPointValue(nullptr, c.xColumn, p);
    }
    EXPECT_NEAR(peakX, 1000, 1e-6);
    EXPECT_NEAR(peakY, 0, 0.1);  // 1 V is 0 dB
    EXPECT_TRUE(user.FindMenuItem("Transient", "FFT Windows...").enabled);
    // A double click in the window opens its sheet again; Cancel keeps it.
    QWidget* window = user.FindWindow(title);
    ASSERT_NE(window, nullptr);
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    ASSERT_TRUE(frame && frame->view);
    user.AnswerDialog("FFT Window Properties", "Cancel");
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    user.DoubleClick(plot, plot->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(ShownFFTDocument(user), doc);

    // The sheet's Colors page gives the curve another colour; OK makes the
    // curves again and they keep it.
    const ColorValue green = ProgramPalette()[2];
    SheetDriver recoloured({[](QWidget* sheet) { return ChooseTab(sheet, "Colors"); },
                            [](QWidget* sheet) {
                              auto* items = sheet->findChild<QListWidget*>("20201");
                              if (!items || items->count() < 7) return false;
                              return ClickGreenFor(sheet, items, items->item(items->count() - 1));
                            },
                            ClickOKLater},
                           "FFT Window Properties");
    user.DoubleClick(plot, plot->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return recoloured.Done(); }));
    ASSERT_GE(doc->recordCount, 1);
    EXPECT_EQ(doc->plotRecords[0].style.lineColor, green);
    EXPECT_EQ(doc->rows[0].style.lineColor, green);

    // Numeric Output with the FFT window on top writes its spectrum.
    const std::string output = doc->NumericOutputName();
    EXPECT_TRUE(user.FindMenuItem("Transient", "Numeric Output").enabled);
    user.AnswerDialog("", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Numeric Output"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const std::string written = ReadWholeFile(output);
    EXPECT_NE(written.find("dB(Harm("), std::string::npos) << output;
    EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 8192) << "one line per bin";

    // The transient plot's curve menu (a right click on the curve's label)
    // offers Add FFT Window and Show for the window that transforms it; the
    // command opens a second window.
    CPlotViewWnd* transient = TransientPlotWindow(user);
    ASSERT_NE(transient, nullptr);
    const PlotWaveform& curve = transient->view.doc->plotRecords[0];
    const PlotWaveform::PanelLayout& at = curve.layout[transient->view.panel];
    ASSERT_GT(at.labelWidth[1], 2);
    user.AnswerDialog("FFT Window Properties", "OK");
    const std::vector<std::string> shown = ChooseFromCurveMenu(
        user, transient, QPoint(at.labelX + 2, at.labelY + transient->view.lineHeight / 2),
        "Add &FFT Window");
    std::string listed;
    for (const std::string& e : shown) listed += e + "|";
    // Every entry shows its text, the curve's own commands too.
    for (const std::string& e : shown) EXPECT_FALSE(e.empty() || e == "-") << listed;
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Hide Curve"), shown.end()) << listed;
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Curve Color"), shown.end()) << listed;
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Show " + title), shown.end()) << listed;
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Add &FFT Window"), shown.end()) << listed;
    ASSERT_TRUE(
        user.WaitUntil([&] { return user.DialogsAnswered() && FFTWindowsOf(doc->ownerDoc).size() == 2; }));
  });
  EXPECT_EQ(status, 0);
}

// A stepped run's spectra: each run is transformed with its own value of
// the stepped parameter that the window's upper time limit names, so the
// runs of a 1 kHz and a 2 kHz sine are taken over two periods each.
TEST_F(FFTWindowTest, EachSteppedRunIsTransformedWithItsOwnParameterValue) {
  const std::string deck =
      "Stepped\n.PARAM F0=1k\nV1 IN 0 SIN(0 1 {F0})\nR1 IN 0 1k\n.TRAN 1u 2m\n"
      ".STEP PARAM F0 LIST 1k 2k\n.END\n";
  const std::string file = dir_.Write("stepped.cir", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("stepped") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    // The FFT page's upper time limit: two periods of the run's sine (the
    // parameter in braces, as limit fields name parameters).
    SheetDriver limited({[](QWidget* sheet) { return ChooseTab(sheet, "FFT"); },
                         [](QWidget* sheet) {
                           auto* tabs = sheet->findChild<QTabWidget*>();
                           const QList<QLineEdit*> edits =
                               tabs ? tabs->currentWidget()->findChildren<QLineEdit*>() : QList<QLineEdit*>();
                           if (edits.isEmpty()) return false;
                           edits.front()->selectAll();
                           QTest::keyClicks(edits.front(), "2/{F0}");
                           return true;
                         },
                         ClickOKLater},
                        "FFT Window Properties");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return limited.Done() && ShownFFTDocument(user) != nullptr; }));
    CFFTDoc* doc = ShownFFTDocument(user);
    ASSERT_EQ(doc->fft.upperLimit, "2/{F0}");
    std::string seen;
    for (const std::string& m : user.MessagesSeen()) seen += m + "|";
    ASSERT_EQ(doc->branches.size(), 2u) << seen;
    ASSERT_GE(doc->recordCount, 1);
    const PlotWaveform& c = doc->plotRecords[0];
    for (int b = 0; b < 2; ++b) {
      SCOPED_TRACE(b);
      ASSERT_GT(c.lastPoint[b], c.firstPoint[b] + 4);
      const double step = 1 / (2 / (1e3 * (b + 1)));  // 1 / (2 / F0)
      EXPECT_NEAR(*doc->GetPointValue(nullptr, c.xColumn, c.firstPoint[b] + 1), step, 1e-6);
      double peakX = -1, peakY = -1e300;
      for (int p = c.firstPoint[b]; p <= c.lastPoint[b]; ++p) {
        const double y = *doc->GetPointValue(nullptr, c.yColumn, p);
        if (y > peakY) peakY = y, peakX = *doc->GetPointValue(nullptr, c.xColumn, p);
      }
      EXPECT_NEAR(peakX, 1e3 * (b + 1), 1e-6);
      EXPECT_NEAR(peakY, 0, 0.1);
    }
  });
  EXPECT_EQ(status, 0);
}

// A point count that is not a power of two is refused when the window
// transforms: the report, then the window's sheet again on its FFT page,
// where a count that can be used is typed.
TEST_F(FFTWindowTest, ARefusedPointCountOpensTheSheetAgainOnItsFFTPage) {
  const std::string deck = "Sine\nV1 IN 0 SIN(0 1 1k)\nR1 IN 0 1k\n.TRAN 1u 1m\n.END\n";
  const std::string file = dir_.Write("sine.cir", deck);
  std::string tab;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("sine") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    // One driver for both sheets: the second is up once the first is gone.
    QPointer<QWidget> firstSheet;
    SheetDriver sheets({[&](QWidget* sheet) {
                          firstSheet = sheet;
                          return ChooseTab(sheet, "FFT");
                        },
                        TypePoints("1000"),
                        [&](QWidget*) {
                          // OK, then the report of the refused count.
                          user.AnswerDialog("FFT Window Properties", "OK");
                          user.AnswerDialog("", "OK");
                          return true;
                        },
                        [&](QWidget* sheet) {
                          auto* tabs = sheet->findChild<QTabWidget*>();
                          if (firstSheet || !tabs) return false;
                          tab = tabs->tabText(tabs->currentIndex()).toStdString();
                          return true;
                        },
                        TypePoints("1024"), ClickOKLater},
                       "FFT Window Properties");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return sheets.Done(); }));
    user.Pump(100);
    CFFTDoc* doc = ShownFFTDocument(user);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->fft.numberOfPoints, "1024");
    std::string seen;
    for (const std::string& m : user.MessagesSeen()) seen += m + "|";
    EXPECT_NE(seen.find("power of two"), std::string::npos) << seen;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tab, "FFT");
}

// A point count typed on a 2D plot's FFT page that is not a power of two
// is refused by the sheet's OK itself: the report, then the plot's sheet
// again on that page, where a count that can be used is typed; the next
// run then transforms without a complaint.
TEST_F(FFTWindowTest, ARefusedPointCountOpensThePlotsSheetOnItsFFTPage) {
  const std::string deck =
      "Sine\nV1 IN 0 SIN(0 1 1k)\nR1 IN 0 1k\n.TRAN 1u 1m\n.PLOT TRAN HARM(V(IN))\n.END\n";
  const std::string file = dir_.Write("sine.cir", deck);
  std::string tab;
  CG2DDoc* plot = nullptr;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("sine") != nullptr; }));
    // Each run warns that the curve plots a spectrum against T.
    user.AnswerDialog("OV11 Warning", "OK");
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    const PlotWindow w = FindPlotWindow(user);
    ASSERT_NE(w.doc, nullptr);
    plot = w.doc;
    // OK on "1000": its report, then the sheet on "FFT" with no run.
    user.AnswerDialog("OV11 Error", "OK");
    QPointer<QWidget> firstSheet;
    SheetDriver sheets({[&](QWidget* sheet) {
                          firstSheet = sheet;
                          return ChooseTab(sheet, "FFT");
                        },
                        TypePoints("1000"), ClickOKLater,
                        [&](QWidget* sheet) {
                          auto* tabs = sheet->findChild<QTabWidget*>();
                          if (firstSheet || !tabs) return false;
                          tab = tabs->tabText(tabs->currentIndex()).toStdString();
                          return true;
                        },
                        TypePoints("1024"), ClickOKLater});
    user.DoubleClick(w.plot, w.plot->rect().center());
    const bool done = user.WaitUntil([&] { return sheets.Done(); });
    std::string seen;
    for (const std::string& m : user.MessagesSeen()) seen += m + "|";
    ASSERT_TRUE(done) << seen;
    EXPECT_NE(seen.find("power of two"), std::string::npos) << seen;
    EXPECT_EQ(plot->fftParameters.numberOfPoints, "1024");
    // The next run takes the count.
    const std::size_t before = user.MessagesSeen().size();
    user.AnswerDialog("OV11 Warning", "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add FFT Window").enabled; }));
    user.Pump(200);
    const std::vector<std::string> after = user.MessagesSeen();
    for (std::size_t i = before; i < after.size(); ++i)
      EXPECT_EQ(after[i].find("power of two"), std::string::npos) << after[i];
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tab, "FFT");
}

// The schematic keeps its FFT window: saved with the file after the
// analysis ends, it is there again with the next transient run, in the
// graph background its new sheet's colour page gave it.
TEST_F(FFTWindowTest, ASchematicsFFTWindowComesBackFromItsFile) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const ColorValue green = ProgramPalette()[2];

  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    SheetDriver sheet(
        {[](QWidget* s) { return ChooseTab(s, "Colors"); }, PickColour("Graph Background", 2), ClickOKLater},
        "FFT Window Properties");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add FFT Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return sheet.Done() && ShownFFTDocument(user) != nullptr; }));
    EXPECT_EQ(ShownFFTDocument(user)->plotStyle.backgroundColour, green);
    // Closing the plot window ends the analysis; the FFT window stays.
    const auto plotWindow = [&]() -> QWidget* {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (w->isVisible() && !w->windowTitle().contains("diode_rectifier") &&
            !w->windowTitle().contains("Fourier:"))
          return w;
      return nullptr;
    };
    QWidget* plot = plotWindow();
    ASSERT_NE(plot, nullptr);
    // The plot window lies under the FFT window: tiled beside the circuit, a
    // click takes it.
    ASSERT_TRUE(user.ChooseMenu("Windows", "Tile Plot and Circuit"));
    user.Pump(50);
    user.Click(plot, plot->rect().center());
    QMdiArea* area = user.MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->activeSubWindow(), plot);
    user.Key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return plotWindow() == nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Save").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  EXPECT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  ASSERT_NE(saved.find("[FFT WaveForm]"), std::string::npos);
  EXPECT_NE(saved.find("What=dB"), std::string::npos);
  const std::size_t section = saved.find("[FFT]");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(saved.find("Graph Background=" + FileColourText(green), section), std::string::npos)
      << saved.substr(section);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(RunTransientAnalysis(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownFFTDocument(user) != nullptr; }));
    CFFTDoc* doc = ShownFFTDocument(user);
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_NE(user.FindWindow("Fourier:dB(Harm("), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return doc->recordCount > 0 && doc->plotRecords[0].currentPoint > 0; }));
    EXPECT_EQ(doc->plotStyle.backgroundColour, green);
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("Fourier:dB(Harm("));
    ASSERT_TRUE(frame && frame->view);
    QWidget* plot = frame->view->focusProxy() ? frame->view->focusProxy() : frame->view;
    user.Pump(200);
    EXPECT_GT(PixelsOf(plot, ToQColor(green).rgb()), plot->width() * plot->height() / 4);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
