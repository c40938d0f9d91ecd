// The desktop program driven offscreen in one process, with the services
// the program starts with: a SPICE deck opened in its text window, run from
// the Analysis menu into the plot window, stopped, run again, closed while
// it runs; the finished plot against a golden image and its numeric output
// against what the batch program writes for the same deck. Example
// schematics take the same path from their circuit window through the
// limits dialog's Run button.
//
// The images must match their golden PNGs in size, with at most 0.1 % of
// the pixels more than 32 apart in a channel. Regenerate them after an
// intended change of the drawing (then look at the PNGs before committing):
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R DesktopRun
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/program_batch_host.h"
#include "app/program_startup.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "expr/analysis_type.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/run_controls.h"
#include "plots/probe/probe_mode.h"
#include "desktop/plot_view/plot_view_window.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/autorun.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/tools/ibis_dlg.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/analysis/mc_case_circuits_dlg.h"
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"
#include "desktop/windows/frame/orvane_app.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/frame/single_instance.h"
#include "desktop/windows/analysis/stepping_dlg.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/tools/worst_case_dlg.h"

namespace orvx {
namespace {

// The view a document window shows (under its own tool bar, when it has one).
QWidget* ViewOf(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CMDIFrame*>(window);
  return frame && frame->view ? static_cast<QWidget*>(frame->view) : window->widget();
}

// A deck whose transient takes far longer (five million steps) than any
// test waits.
constexpr const char* kLongDeck =
    "long run\nV1 1 0 SIN(0 1 1k)\nR1 1 2 1k\nC1 2 0 1u\n.TRAN 2u 10 0 2u\n.PLOT TRAN V(2)\n.END\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

void Pump(int passes = 5) {
  for (int i = 0; i < passes; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the condition holds or two seconds have gone.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return done();
}

// Answers the boxes the program puts up (message dialogs and plain boxes)
// as a user would, with the button of the given text, and keeps the texts
// each box showed.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QString answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
  }
  std::vector<std::string> texts;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    std::string text;
    for (QLabel* label : modal->findChildren<QLabel*>()) text += label->text().toStdString() + "\n";
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->text().remove('&') == answer_) {
        texts.push_back(text);
        button->click();
        return;
      }
  }
  QString answer_;
  QTimer timer_;
};

// The lines of the error window's text that its view shows now.
std::vector<std::string> VisibleErrorLines(CErrorBar& bar) {
  CErrorBarText* text = bar.Text();
  std::vector<std::string> lines;
  const int height = text->viewport()->height();
  int last = -1;
  for (int y = 1; y < height; y += 2) {
    const QTextCursor cursor = text->cursorForPosition(QPoint(4, y));
    if (cursor.blockNumber() == last) continue;
    last = cursor.blockNumber();
    lines.push_back(cursor.block().text().toStdString());
  }
  return lines;
}

class DesktopRunTest : public QtAppTest {
 protected:
  static void SetUpTestSuite() {
    QtAppTest::SetUpTestSuite();
    InstallProgramServices();
  }
  // The documents and deck statements of a run, as the program has them
  // around its desktop (made afresh for each start, as the program does).
  void SetUp() override { SetBatchHost(&batch_); }

  void TearDown() override {
    if (app_) {
      // Documents a test left changed are not saved.
      BoxAnswerer no("No");
      Preferences().warnings[kWarnQuit] = 0;
      app_->MainFrame()->close();
      app_->ExitInstance();
      app_.reset();
      FreeProgramFolders();
    }
    SetBatchHost(nullptr);
  }

  // The program started on a file of the scratch folder.
  void Start(const std::string& file) {
    std::string root = dir_.Path("");
    if (root.back() == '/') root.pop_back();
    CommandArgs args = {"/ROOT:" + root, "/NOLOGO", dir_.Path(file)};
    // A start after the first: no welcome, no tip of the day.
    if (!std::ifstream(dir_.Path("orvx.dat")).good())
      dir_.Write("orvx.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Tip]\r\nShow=No\r\n");
    ASSERT_EQ(SetProgramFolders(&args), 0);
    app_ = std::make_unique<COrvaneApp>();
    ASSERT_EQ(app_->InitInstance(args, InstanceSocketPath("orvx-desktop-run-" + std::to_string(::getpid()))),
              1);
    Pump();
  }
  // An example deck with a .PLOT line of its output added, so that the
  // plot window draws what the deck prints.
  static std::string PlottedExample(const std::string& name) {
    std::string deck = ReadFile(std::string(ORVX_EXAMPLES) + "/" + name);
    const std::size_t end = deck.rfind(".END");
    return deck.insert(end == std::string::npos ? deck.size() : end, ".PLOT TRAN V(OUT) V(IN)\n");
  }
  void StartOnExample(const std::string& name) {
    dir_.Write(name, PlottedExample(name));
    Start(name);
  }
  CMainFrame& Frame() { return *app_->MainFrame(); }

  template <class T>
  T* VisibleWindow() {
    for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
      if (auto* frame = dynamic_cast<T*>(window); frame && frame->isVisible()) return frame;
    return nullptr;
  }
  CPlotHostView* PlotView() {
    auto* frame = VisibleWindow<CPlotFrame>();
    return frame ? dynamic_cast<CPlotHostView*>(frame->view) : nullptr;
  }
  // The title of the menu bar's popup at a position.
  std::string MenuTitle(int position) {
    const QList<QAction*> actions = MainMenuBar()->actions();
    return position < actions.size() ? actions[position]->text().toStdString() : std::string();
  }
  // Runs a command from a timer while the run started next pumps the events.
  void DuringTheRun(std::function<void()> step) {
    QTimer::singleShot(300, &Frame(), [step = std::move(step)] {
      if (RunFlags().runActive.load()) step();
    });
  }
  // The batch program's numeric output of the same deck.
  std::string BatchNumericOutput(const std::string& deck, const std::string& extension) {
    testing::ScratchFolder batchDir;
    batchDir.Write(deck, PlottedExample(deck));
    batchDir.Write("b.txt", deck + " /T\n");
    const std::string command = "cd '" + batchDir.Path("") + "' && HOME='" + batchDir.Path("") + "' '" +
                                ORVX_BATCH_PROGRAM + "' @b.txt > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFile(batchDir.Path(std::filesystem::path(deck).stem().string() + extension));
  }

  struct SchematicCase {
    const char* file;
    int command;
    const char* extension;
    const char* batchSwitch;
    const char* circuitGolden;  // null: that window has its own test
    const char* plotGolden;
  };
  void RunSchematic(const SchematicCase& c) {
    SCOPED_TRACE(c.file);
    const std::string name = std::string(c.file) + ".cir";
    const std::string source = ReadFile(std::string(ORVX_EXAMPLES) + "/" + name);
    dir_.Write(name, source);
    Start(name);
    CCirHostView* circuit = nullptr;
    for (QMdiSubWindow* window : Frame().MdiArea()->subWindowList())
      if (auto* host = dynamic_cast<CCirHostView*>(ViewOf(window)); host && window->isVisible())
        circuit = host;
    ASSERT_NE(circuit, nullptr);
    ASSERT_NE(circuit->Window(), nullptr);
    if (c.circuitGolden) {
      GoldenStyleScope style;
      circuit->frame->showNormal();
      circuit->frame->setGeometry(0, 0, 640, 420);
      Pump();
      EXPECT_TRUE(MatchesGolden(circuit->Window()->grab().toImage(), c.circuitGolden));
    }

    Frame().OnCommand(c.command);
    Pump();
    CPlotHostView* plot = PlotView();
    ASSERT_NE(plot, nullptr);
    Frame().OnCommand(kCmdOpenLimits);
    ASSERT_TRUE(WaitFor([] { return OpenLimitsDialog() != nullptr; }));
    QPushButton* run = nullptr;
    for (QPushButton* button : OpenLimitsDialog()->findChildren<QPushButton*>())
      if (button->text() == "Run") run = button;
    ASSERT_NE(run, nullptr);
    run->click();
    CG2DDoc* doc = plot->PlotDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !RunFlags().runActive.load() && !doc->branches.empty(); }));
    if (OpenLimitsDialog()) OpenLimitsDialog()->close();
    Pump();
    {
      GoldenStyleScope style;
      plot->frame->showNormal();
      plot->frame->setGeometry(0, 0, 640, 420);
      Pump();
      EXPECT_TRUE(MatchesGolden(plot->Window()->grab().toImage(), c.plotGolden));
    }

    testing::ScratchFolder batchDir;
    batchDir.Write(name, source);
    batchDir.Write("b.txt", name + " " + c.batchSwitch + "\n");
    const std::string command = "cd '" + batchDir.Path("") + "' && HOME='" + batchDir.Path("") + "' '" +
                                ORVX_BATCH_PROGRAM + "' @b.txt > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string batch = ReadFile(batchDir.Path(c.file + std::string(c.extension)));
    ASSERT_FALSE(batch.empty());
    EXPECT_TRUE(ReadFile(dir_.Path(c.file + std::string(c.extension))) == batch);
  }

  // What the batch program writes for the file with the switch.
  static std::string BatchOutput(const std::string& name, const std::string& source,
                                 const std::string& switches, const std::string& extension) {
    testing::ScratchFolder batchDir;
    batchDir.Write(name, source);
    batchDir.Write("b.txt", name + " " + switches + "\n");
    const std::string command = "cd '" + batchDir.Path("") + "' && HOME='" + batchDir.Path("") + "' '" +
                                ORVX_BATCH_PROGRAM + "' @b.txt > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFile(batchDir.Path(std::filesystem::path(name).stem().string() + extension));
  }

  // A deck without .PRINT or .PLOT lines, for every analysis.
  static constexpr const char* kDeckWithoutPrintLines =
      "RC without print lines\nV1 IN 0 DC 1 AC 1\nR1 IN OUT 1k\nC1 OUT 0 1u\nRL OUT 0 3k\n"
      ".TRAN 20u 5m\n.AC DEC 10 10 100k\n.DC V1 0 5 1\n.OP\n.END\n";
  struct DefaultRowsCase {
    const char* file;  // an examples/ file, or the deck above when null
    int command;
    const char* extension;
    const char* batchSwitch;
    const char* firstLimit;         // the first limit field as the dialog shows it
    std::vector<std::string> rows;  // the plotted rows: "plot X Y"
    const char* number;             // a value the output holds, by hand; or null
    // A limits line the open dialog fills and the batch (without a dialog)
    // leaves empty: the batch's line, then the window's.
    const char* batchLine = nullptr;
    const char* windowLine = nullptr;
  };
  // The analysis started from the file's window opens its limits with the
  // default rows filled from the circuit's nodes, the Run button fills the
  // plot, and the numeric output written is the batch program's for the
  // same file and switch.
  void RunDefaultRows(const DefaultRowsCase& c) {
    const std::string name = c.file ? std::string(c.file) + ".cir" : "rc_no_print.cir";
    SCOPED_TRACE(name + " " + c.batchSwitch);
    const std::string source =
        c.file ? ReadFile(std::string(ORVX_EXAMPLES) + "/" + name) : kDeckWithoutPrintLines;
    dir_.Write(name, source);
    Start(name);
    Frame().OnCommand(c.command);
    Pump();
    CPlotHostView* plot = PlotView();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(WaitFor([] { return OpenLimitsDialog() != nullptr; }));
    auto* doc = dynamic_cast<CAnalysisLimitsDoc*>(plot->PlotDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->limitStrings[0], c.firstLimit);
    std::vector<std::string> plotted;
    for (const PlotRow& row : doc->rows)
      if (row.plotNumber[0]) plotted.push_back(std::string(row.plotNumber) + " " + row.xExp + " " + row.yExp);
    EXPECT_EQ(plotted, c.rows);
    // The dialog's grid shows the rows' curves.
    std::vector<std::string> shown;
    for (CLimitsGridCell* cell : OpenLimitsDialog()->findChildren<CLimitsGridCell*>())
      if (cell->isVisible()) shown.push_back(cell->text().toStdString());
    for (const std::string& row : c.rows) {
      const std::string y = row.substr(row.rfind(' ') + 1);
      EXPECT_NE(std::find(shown.begin(), shown.end(), y), shown.end()) << y;
    }

    QPushButton* run = nullptr;
    for (QPushButton* button : OpenLimitsDialog()->findChildren<QPushButton*>())
      if (button->text() == "Run") run = button;
    ASSERT_NE(run, nullptr);
    run->click();
    EXPECT_TRUE(WaitFor([&] { return !RunFlags().runActive.load() && !doc->branches.empty(); }));

    const std::string written =
        ReadFile(dir_.Path(std::filesystem::path(name).stem().string() + c.extension));
    std::string batch = BatchOutput(name, source, c.batchSwitch, c.extension);
    ASSERT_FALSE(batch.empty());
    if (c.batchLine) {
      const std::size_t at = batch.find(c.batchLine);
      ASSERT_NE(at, std::string::npos) << c.batchLine;
      batch.replace(at, std::strlen(c.batchLine), c.windowLine);
    }
    EXPECT_TRUE(written == batch) << written.size() << " bytes written, the batch's " << batch.size();
    if (c.number) {
      EXPECT_NE(written.find(c.number), std::string::npos) << written;
    }
  }

  ProgramBatchHost batch_;
  testing::ScratchFolder dir_;
  std::unique_ptr<COrvaneApp> app_;
};

TEST_F(DesktopRunTest, ADeckRunsFromItsWindowIntoThePlotWindowAsTheBatchRunsIt) {
  StartOnExample("half_wave_rectifier.cir");
  ASSERT_NE(VisibleWindow<CTxtFrame>(), nullptr);
  const std::string circuitMenus = MenuTitle(kAnalysisMenuPosition);

  Frame().OnCommand(kCmdTransient);
  Pump();
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), plot->frame);
  EXPECT_EQ(MenuTitle(kAnalysisMenuPosition), "&Transient");

  Frame().OnCommand(kCmdRunPlot);
  Pump();
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  CG2DDoc* doc = plot->PlotDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->branches.empty());

  // What the user sees of the finished run, at a fixed size.
  {
    GoldenStyleScope style;
    plot->frame->showNormal();
    plot->frame->setGeometry(0, 0, 640, 420);
    Pump();
    EXPECT_TRUE(MatchesGolden(plot->Window()->grab().toImage(), "half_wave_rectifier_transient.png"));
  }

  // The numeric output opens in a text window and reads as the batch's.
  Frame().OnCommand(kCmdNumericOutput);
  Pump();
  auto* output = dynamic_cast<CTxtView*>(ViewOf(Frame().MdiArea()->activeSubWindow()));
  ASSERT_NE(output, nullptr);
  EXPECT_NE(output->Document()->pathName.find("half_wave_rectifier.TNO"), std::string::npos);
  ASSERT_NE(output->CurrentEditor(), nullptr);
  const std::string batch = BatchNumericOutput("half_wave_rectifier.cir", ".TNO");
  ASSERT_FALSE(batch.empty());
  const std::string shown = WithoutCarriageReturns(output->CurrentEditor()->GetText());
  EXPECT_TRUE(shown == WithoutCarriageReturns(batch))
      << shown.size() << " bytes shown, the batch's " << batch.size();
  EXPECT_TRUE(ReadFile(dir_.Path("half_wave_rectifier.TNO")) == batch);

  // After another run the window shows the file anew (what it showed is
  // made stale here, as an earlier run's output would be).
  output->CurrentEditor()->SetText("stale");
  plot->frame->showMaximized();
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  Frame().OnCommand(kCmdNumericOutput);
  Pump();
  EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), output->frame);
  EXPECT_TRUE(WithoutCarriageReturns(output->CurrentEditor()->GetText()) ==
              WithoutCarriageReturns(ReadFile(dir_.Path("half_wave_rectifier.TNO"))));

  // The expressions read the analysis kind of the open analysis.
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisTransient);
  EXPECT_EQ(CurrentAnalysisType(), CurrentAnalysis().currentKind);

  // Closing the plot window ends analysis mode and gives the menus back.
  output->frame->close();
  Pump();
  plot->frame->close();
  Pump();
  EXPECT_EQ(PlotView(), nullptr);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisKindNone);
  EXPECT_EQ(MenuTitle(kAnalysisMenuPosition), circuitMenus);
}

// A plot of one unstepped run is titled with the analysis that ran, and
// its curves come in distinct colours of the default curve styles, each on
// screen against the plot's background.
TEST_F(DesktopRunTest, ThePlotNamesItsAnalysisAndShowsEachCurveInItsOwnColour) {
  StartOnExample("rc_lowpass.cir");
  Frame().OnCommand(kCmdTransient);
  Pump();
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->frame->windowTitle().toStdString(), "Transient analysis");
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  CG2DDoc* doc = plot->PlotDocument();
  ASSERT_NE(doc, nullptr);
  ASSERT_GE(doc->recordCount, 2);
  QImage image;
  {
    GoldenStyleScope style;  // plain pixels, no smoothing
    plot->frame->showNormal();
    plot->frame->setGeometry(0, 0, 640, 420);
    Pump();
    image = plot->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < doc->recordCount; ++i) {
    const std::uint32_t colour = doc->plotRecords[i].style.lineColor;
    SCOPED_TRACE(doc->plotRecords[i].expressionText[1]);
    EXPECT_NE(colour, doc->plotStyle.backgroundColour);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), colour), 0) << std::hex << colour;
    colours.push_back(colour);
    // Program colours are 0x00BBGGRR.
    const QRgb rgb = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    // Counted inside the plot area only, where the label's text is not.
    const std::int32_t* area = doc->plotRecords[i].panelRects[0];
    int pixels = 0;
    for (int y = std::max(area[1] + 1, 0); y < std::min<int>(area[3], image.height()); ++y)
      for (int x = std::max(area[0] + 1, 0); x < std::min<int>(area[2], image.width()); ++x)
        pixels += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    EXPECT_GT(pixels, 50) << std::hex << colour;
  }
}

// Probe mode on a drawn schematic: the probe plot of a probed node as the
// plot window shows it, its curve scaled to its own range.
TEST_F(DesktopRunTest, AProbePlotShowsItsProbedCurves) {
  const std::string name = "rc_lowpass_schematic.cir";
  dir_.Write(name, ReadFile(std::string(ORVX_EXAMPLES) + "/" + name));
  Start(name);
  Frame().OnCommand(kCmdProbeTransient);
  auto ready = [] {
    CAnalysisLimitsDoc* doc = ProbeDocument();
    return doc && doc->runMode == kProbeReady && !RunFlags().runActive.load();
  };
  ASSERT_TRUE(WaitFor(ready));
  CAnalysisLimitsDoc* doc = ProbeDocument();
  AddProbeExpressions(*doc, "V(OUT)", 1, nullptr);
  ASSERT_TRUE(WaitFor([&] { return ready() && doc->recordCount == 1; }));
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  GoldenStyleScope style;
  plot->frame->showNormal();
  plot->frame->setGeometry(0, 0, 640, 420);
  Pump();
  EXPECT_TRUE(MatchesGolden(plot->Window()->grab().toImage(), "rc_lowpass_schematic_probe.png"));
}

// The same path for a drawn schematic: the circuit window opens, the
// analysis's limits dialog opens over the plot window and its Run button
// runs the schematic's netlist; the plot (and the circuit window) match
// their golden images and the numeric output is the batch program's for
// the same file.
TEST_F(DesktopRunTest, ASchematicsTransientRunsFromItsLimitsAsTheBatchRunsIt) {
  RunSchematic({"rc_lowpass_schematic", kCmdTransient, ".TNO", "/T", "rc_lowpass_schematic_circuit.png",
                "rc_lowpass_schematic_transient.png"});
}

TEST_F(DesktopRunTest, ASchematicsACRunsFromItsLimitsAsTheBatchRunsIt) {
  RunSchematic({"bjt_amplifier_schematic", kCmdAC, ".ANO", "/A", nullptr, "bjt_amplifier_schematic_ac.png"});
}

// A deck without .PRINT or .PLOT lines plots v of its nodes, named nodes
// first, against the analysis's variable; AC rows come in magnitude and
// phase pairs.
TEST_F(DesktopRunTest, ADeckWithoutPrintLinesRunsItsDefaultRowsAsTheBatchDoes) {
  RunDefaultRows({nullptr,
                  kCmdTransient,
                  ".TNO",
                  "/T",
                  "5M",
                  {"1 T v(IN)", "1 T v(OUT)"},
                  "OUT       7.50000E-001"});  // 1 V over 1k into 3k
}

TEST_F(DesktopRunTest, ADecksACWithoutPrintLinesRunsItsDefaultRowsAsTheBatchDoes) {
  RunDefaultRows({nullptr,
                  kCmdAC,
                  ".ANO",
                  "/A",
                  "100K,10",
                  {"1 F dB(v(IN))", "1 F ph(v(IN))", "1 F dB(v(OUT))"},
                  nullptr});
}

// The DC dialog's second-variable list, given no text, takes its first
// entry "TEMP" (the second sweep stays off); the batch opens no dialog.
TEST_F(DesktopRunTest, ADecksDCWithoutPrintLinesRunsItsDefaultRowsAsTheBatchDoes) {
  RunDefaultRows({nullptr,
                  kCmdDC,
                  ".DNO",
                  "/D",
                  "",
                  {"1 DCINPUT1 v(IN)", "1 DCINPUT1 v(OUT)"},
                  "OUT       3.75000E+000",  // the sweep ends at 5 V
                  "Variable 2               \n",
                  "Variable 2               TEMP\n"});
}

// A schematic that stored no AC limits starts its AC with the default
// limits and the first node's magnitude and phase on plots 1 and 2.
TEST_F(DesktopRunTest, ASchematicWithoutACLimitsRunsItsDefaultRowsAsTheBatchDoes) {
  RunDefaultRows({"rc_lowpass_schematic",
                  kCmdAC,
                  ".ANO",
                  "/A",
                  "1E8,1Meg",
                  {"1 F dB(v(IN))", "2 F ph(v(IN))"},
                  nullptr});
}

TEST_F(DesktopRunTest, ASecondRunReplacesTheFirstRunsCurves) {
  StartOnExample("half_wave_rectifier.cir");
  Frame().OnCommand(kCmdTransient);
  Pump();
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  CG2DDoc* doc = plot->PlotDocument();
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  const std::size_t branches = doc->branches.size();
  ASSERT_GT(branches, 0u);
  const std::string first = ReadFile(dir_.Path("half_wave_rectifier.TNO"));
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  // Plots do not accumulate: the run's branches take the old ones' place.
  EXPECT_EQ(doc->branches.size(), branches);
  EXPECT_FALSE(doc->branches.empty());
  EXPECT_EQ(ReadFile(dir_.Path("half_wave_rectifier.TNO")), first);
  EXPECT_EQ(PlotView(), plot);  // the same window shows the new run
}

TEST_F(DesktopRunTest, EscAndStopEndARunThatTheWindowsStayLiveThrough) {
  dir_.Write("long.cir", kLongDeck);
  Start("long.cir");
  Frame().OnCommand(kCmdTransient);
  Pump();
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  struct Case {
    const char* name;
    std::function<void()> stop;
  } cases[] = {
      {"Stop command", [this] { Frame().OnCommand(kCmdStopPlot); }},
      {"Esc key",
       [plot] {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(plot->Window(), &press);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(10);
    // What the window shows before the run and while it goes on.
    const QImage before = plot->Window()->grab().toImage();
    QImage during;
    DuringTheRun([&] {
      during = plot->Window()->grab().toImage();
      c.stop();
    });
    QElapsedTimer clock;
    clock.start();
    Frame().OnCommand(kCmdRunPlot);
    EXPECT_LT(clock.elapsed(), 5000);
    // The event loop ran while the run went on, and the plot grew.
    EXPECT_GT(timerTicks, 3);
    ASSERT_EQ(during.size(), before.size());
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) changed += before.pixel(x, y) != during.pixel(x, y);
    EXPECT_GT(changed, 100);
    EXPECT_EQ(RunFlags().runActive.load(), 0);
    EXPECT_EQ(PlotView(), plot);
    Pump();
  }
}

TEST_F(DesktopRunTest, ClosingAWindowDuringARunStopsTheRunAndClosesAfterIt) {
  dir_.Write("long.cir", kLongDeck);
  Start("long.cir");
  for (bool textWindow : {false, true}) {
    SCOPED_TRACE(textWindow ? "text window" : "plot window");
    Frame().OnCommand(kCmdTransient);
    Pump();
    CPlotHostView* plot = PlotView();
    ASSERT_NE(plot, nullptr);
    QPointer<QMdiSubWindow> text = VisibleWindow<CTxtFrame>();
    QPointer<QMdiSubWindow> closed = textWindow ? text.data() : plot->frame;
    DuringTheRun([closed] {
      if (closed) closed->close();
    });
    QElapsedTimer clock;
    clock.start();
    Frame().OnCommand(kCmdRunPlot);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(RunFlags().runActive.load(), 0);
    EXPECT_TRUE(WaitFor([&] { return closed.isNull() || !closed->isVisible(); }));
    EXPECT_EQ(PlotView(), nullptr);
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
    if (!textWindow) {
      EXPECT_FALSE(text.isNull());
    }
  }
  EXPECT_EQ(VisibleWindow<CTxtFrame>(), nullptr);
}

// The worst-case commands from the main frame: with no analysis only 16903
// is there and opens on the operating point of the top window's circuit.
TEST_F(DesktopRunTest, WorstCaseCommandsOpenOnTheirTarget) {
  dir_.Write("wc.cir", "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n.TRAN 1u 10u\n.END\n");
  Start("wc.cir");
  ASSERT_NE(VisibleWindow<CTxtFrame>(), nullptr);
  EXPECT_TRUE(Frame().CommandEnabled(kCmdWorstCaseAnalysis));
  EXPECT_FALSE(Frame().CommandEnabled(kCmdWorstCaseOfAnalysis));
  struct Seen {
    bool open = false;
    int rows = -1;
    CG2DDoc* target = nullptr;
  };
  // The dialog is modal: look at it from a timer, then cancel it.
  const auto openAndCancel = [this](int command) {
    Seen seen;
    // Checked every 20 ms until the dialog is up; any other modal window
    // (a message) is closed so that nothing waits forever.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, &Frame(), [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = dynamic_cast<CWorstCaseAnalysisDlg*>(modal);
      if (dialog) {
        seen.open = true;
        seen.rows = dialog->InputList()->rowCount();
        seen.target = FrameRunState().worstCaseRun;
        dialog->reject();
        poll.stop();
      } else if (modal && ++tries > 5) {
        modal->close();
      } else if (++tries > 200) {
        poll.stop();
      }
    });
    poll.start(20);
    Frame().OnCommand(command);
    poll.stop();
    Pump();
    return seen;
  };
  Seen op = openAndCancel(kCmdWorstCaseAnalysis);
  EXPECT_TRUE(op.open);
  EXPECT_EQ(op.rows, 2) << "R1 and R2 from their LOT tolerances";
  EXPECT_NE(op.target, nullptr);
  EXPECT_EQ(FrameRunState().worstCaseRun, nullptr) << "the mark goes with the dialog";
  EXPECT_EQ(CurrentAnalysis().plotDocument, nullptr) << "the operating point's run state is put back";
}

// The analysis-gated commands of the main frame follow the analysis the
// desktop shows: off before a plot window is up, on once the run has
// finished, off while a run goes on, off again when the plot window closes.
TEST_F(DesktopRunTest, AnalysisCommandsFollowTheShownAnalysisAndItsRun) {
  dir_.Write("long.cir", kLongDeck);
  Start("long.cir");
  const int commands[] = {kCmdWorstCaseOfAnalysis, kMonteCarloOptionsDialog, kCmdSteppingDialog};
  const auto enabled = [&] {
    std::string states;
    for (int id : commands) states += Frame().CommandEnabled(id) ? '1' : '0';
    return states;
  };
  EXPECT_EQ(enabled(), "000");
  Frame().OnCommand(kCmdTransient);
  Pump();
  CPlotHostView* plot = PlotView();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(enabled(), "111");
  std::string during;
  DuringTheRun([&] {
    during = enabled();
    Frame().OnCommand(kCmdStopPlot);
  });
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  EXPECT_EQ(during, "000");
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  EXPECT_EQ(enabled(), "111");
  plot->frame->close();
  Pump();
  EXPECT_EQ(enabled(), "000");
}

// Monte Carlo case circuits from a listing of the open amp.cir: the second
// and fourth case open as amp1.CIR and amp2.CIR, each with only its own
// case's model (renamed, the part pointing to it), part value and
// definition, the comment lines and the note; saved, they read back so.
TEST_F(DesktopRunTest, PickedMonteCarloCasesOpenAsCircuitsOfTheirOwn) {
  dir_.Write("amp.cir", ReadFile(std::string(ORVX_EXAMPLES) + "/bjt_amplifier_schematic.cir"));
  std::string listing = "Monte Carlo listing of amp.cir\r\n";
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    listing += "Monte Carlo Case " + k + "\r\nv(out)>1 occurred for the following parameters:\r\n";
    listing += "model for: Q1\r\n.MODEL QNPN NPN (BF=10" + k + " IS=1e-14)\r\n";
    listing += "component for:R1=4" + k + "k\r\n.DEFINE gain " + k + "\r\n";
  }
  dir_.Write("amp.TNO", listing);
  Start("amp.cir");
  CCirDoc* analysed = FindOpenCircuit(dir_.Path("amp.cir"));
  ASSERT_NE(analysed, nullptr);
  analysed->modified = true;  // an edit not saved yet
  McCaseListingName() = dir_.Path("amp.TNO");
  std::vector<std::string> made;
  {
    CLoadMonteCarloFileDlg dialog(&Frame());
    dialog.Initialize();
    auto* list = dialog.Item<QListWidget>(kMcCaseList);
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(dialog.Item<QPushButton>(kIdOk)->isEnabled()) << "no case picked";
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    EXPECT_TRUE(dialog.Item<QPushButton>(kIdOk)->isEnabled());
    dialog.accept();
    made = dialog.Made();
  }
  Pump();
  ASSERT_EQ(made, (std::vector<std::string>{dir_.Path("amp1.CIR"), dir_.Path("amp2.CIR")}));
  EXPECT_EQ(FindOpenCircuit(dir_.Path("amp.cir")), analysed) << "the analysed circuit stays open";
  EXPECT_TRUE(analysed->modified) << "copying it for its cases is no save";
  for (int c = 0; c < 2; ++c) {
    const std::string k = c == 0 ? "2" : "4";
    SCOPED_TRACE(made[c]);
    CCirDoc* doc = FindOpenCircuit(made[c]);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->modified);
    // The note sits below the drawing on a multiple of 8, measured already.
    const GridTextItem* note = nullptr;
    for (CNode* n = doc->circuit.gridTexts.head; n; n = n->next)
      if (auto* g = static_cast<GridTextItem*>(n);
          g->block.text && std::string(g->block.text).find("Monte Carlo generated file") != std::string::npos)
        note = g;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->y % 8, 0);
    EXPECT_EQ(note->textRect.top, note->y);
    EXPECT_GT(note->textRect.bottom - note->textRect.top, 0);
    EXPECT_GT(note->textRect.right - note->textRect.left, 0);
    auto* view = dynamic_cast<CCirHostView*>(doc->view);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SaveCircuitWindow(*view));
    const std::string saved = ReadFile(made[c]);
    EXPECT_NE(saved.find(".MODEL QNPN_1 NPN (BF=10" + k + " IS=1e-14)"), std::string::npos);
    EXPECT_EQ(saved.find("QNPN NPN(IS="), std::string::npos) << "the case's model replaces the circuit's";
    EXPECT_NE(saved.find(".DEFINE gain " + k), std::string::npos);
    EXPECT_NE(saved.find(";**** Monte Carlo Case " + k), std::string::npos);
    EXPECT_NE(saved.find("Monte Carlo generated file"), std::string::npos);
    EXPECT_EQ(saved.find("Monte Carlo Case " + std::string(c == 0 ? "4" : "2")), std::string::npos);
    // Read back as a circuit: Q1 uses the renamed model, R1 has the case's value.
    int result = -1;
    CCirDoc* back = OpenCircuitDocument(made[c].c_str(), 0, &result);
    ASSERT_NE(back, nullptr) << result;
    std::string model, value;
    for (CNode* n = back->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      const std::string part = GetAttributeText(item, kAttrIdPart);
      if (part == "Q1") model = GetAttributeText(item, kAttrIdModel);
      if (part == "R1") value = GetAttributeText(item, kAttrIdResistance);
    }
    delete back;
    EXPECT_EQ(model, "QNPN_1");
    EXPECT_EQ(value, "4" + k + "k");
  }
}

// A run whose start fails says why in a box and in the error window, whose
// view shows the message's text (not the blank line after it), and leaves
// the earlier output as it was.
TEST_F(DesktopRunTest, AFailedRunTellsWhyInTheErrorWindow) {
  dir_.Write("bad.cir", "bad range\nV1 1 0 1\nR1 1 0 1k\n.TRAN 1u -5m\n.END\n");
  dir_.Write("bad.TNO", "earlier\n");
  Start("bad.cir");
  Frame().resize(900, 700);
  Frame().show();
  BoxAnswerer ok("OK");
  Frame().OnCommand(kCmdTransient);
  Pump();
  if (PlotView()) Frame().OnCommand(kCmdRunPlot);
  Pump();
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_NE(ok.texts[0].find("must not be negative"), std::string::npos) << ok.texts[0];
  ASSERT_NE(Frame().Errors(), nullptr);
  const std::string shown = Frame().Errors()->Text()->toPlainText().toStdString();
  EXPECT_NE(shown.find("must not be negative"), std::string::npos) << shown;
  EXPECT_NE(shown.find("bad.cir"), std::string::npos) << shown;
  ASSERT_TRUE(Frame().Errors()->IsShown());
  const std::vector<std::string> seen = VisibleErrorLines(*Frame().Errors());
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.front().find("must not be negative"), std::string::npos) << seen.front();
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  EXPECT_EQ(PlotView(), nullptr);  // a start that fails leaves analysis mode
  EXPECT_EQ(ReadFile(dir_.Path("bad.TNO")), "earlier\n");

  // A double click on the message selects its line in the deck.
  QTextCursor top = Frame().Errors()->Text()->cursorForPosition(QPoint(4, 4));
  ASSERT_NE(top.block().text().toStdString().find("must not be negative"), std::string::npos);
  QMouseEvent click(QEvent::MouseButtonDblClick, Frame().Errors()->Text()->cursorRect(top).center(),
                    Frame().Errors()->Text()->viewport()->mapToGlobal(QPoint(4, 4)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame().Errors()->Text()->viewport(), &click);
  Pump();
  CTxtFrame* deck = VisibleWindow<CTxtFrame>();
  ASSERT_NE(deck, nullptr);
  auto* view = dynamic_cast<CTxtView*>(ViewOf(deck));
  ASSERT_TRUE(view && view->CurrentEditor());
  std::int64_t from = 0, to = 0;
  view->CurrentEditor()->GetSelection(&from, &to);
  const std::string deckText = view->CurrentEditor()->GetText();
  EXPECT_EQ(WithoutCarriageReturns(deckText.substr(from, to - from)), ".TRAN 1u -5m");
}

TEST_F(DesktopRunTest, AMissingFileGivesAMessage) {
  doubles::RecordingReportHost reports;
  reports.mainWindow = true;
  Services::SetReportHost(&reports);
  Start("missing.cir");
  bool told = false;
  for (const MessageRecord& message : reports.dialogs)
    if (message.text.find("missing.cir") != std::string::npos) told = true;
  EXPECT_TRUE(told);
  EXPECT_EQ(VisibleWindow<CTxtFrame>(), nullptr);
  TearDown();
  Services::SetReportHost(nullptr);
}

// The IBIS translator in the desktop: its pre-simulation runs through the
// program's transient text run, so the rising pull-up coefficient is the
// fixture's ramp (0 to 1 over 1 ns from 0.2 ns); the deck's window stays
// and the library opens in a text window of its own, active and maximized.
TEST_F(DesktopRunTest, TheIbisTranslatorPreSimulatesAndOpensItsLibrary) {
  StartOnExample("half_wave_rectifier.cir");
  CTxtFrame* deck = VisibleWindow<CTxtFrame>();
  ASSERT_NE(deck, nullptr);
  dir_.Write("switching.ibs",
             ReadFile(std::string(ORVX_EXAMPLES) + "/../tools/tests/data/ibis/switching.ibs"));
  IbisRemembered() = IbisSettings();
  IbisRemembered().inputFile = dir_.Path("switching.ibs");
  {
    CIbisTranslatorDlg dialog(nullptr);
    dialog.Initialize();
    ASSERT_NE(dialog.State().data, nullptr);
    dialog.OnCommand(1415);  // Translate
    EXPECT_EQ(dialog.State().lastRunCode, 0);
  }
  Pump();
  const std::string lib = WithoutCarriageReturns(ReadFile(dir_.Path("switching.lib")));
  EXPECT_EQ(lib.find("switching coefficients missing"), std::string::npos);
  const std::size_t head = lib.find(".SUBCKT BUF_TYP_VKUR ");
  ASSERT_NE(head, std::string::npos) << lib.substr(0, 2000);
  const std::string body = lib.substr(head, lib.find(".ENDS", head) - head);
  int samples = 0;
  double worst = 0;
  for (std::size_t at = body.find(" ("); at != std::string::npos; at = body.find(" (", at + 1)) {
    double x = 0, y = 0;
    if (std::sscanf(body.c_str() + at, " (%lf,%lf)", &x, &y) != 2) continue;
    ++samples;
    if (x <= 3e-9) worst = std::max(worst, std::abs(y - std::clamp((x - 0.2e-9) / 1e-9, 0.0, 1.0)));
  }
  EXPECT_GT(samples, 100);
  EXPECT_LT(worst, 0.01);

  auto* shown = dynamic_cast<CTxtView*>(ViewOf(Frame().MdiArea()->activeSubWindow()));
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->Document()->pathName.find("switching.lib"), std::string::npos);
  EXPECT_TRUE(Frame().MdiArea()->activeSubWindow()->isMaximized());
  EXPECT_TRUE(deck->isVisible());
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
}

}  // namespace
}  // namespace orvx
namespace orvx {
namespace {

// A transient whose step count passes 1e7 asks before it runs; answered
// No, it runs nothing and the earlier numeric output stays byte for byte.
TEST_F(DesktopRunTest, ARunRefusedAtItsQuestionLeavesTheEarlierOutput) {
  dir_.Write("huge.cir",
             "huge\nV1 1 0 SIN(0 1 1k)\nR1 1 2 1k\nC1 2 0 1u\n.TRAN 1u 20 0 1u\n.PLOT TRAN V(2)\n.END\n");
  const std::string earlier = "earlier results\r\n\x01 kept as they were\n";
  dir_.Write("huge.TNO", earlier);
  Start("huge.cir");
  BoxAnswerer no("No");
  Frame().OnCommand(kCmdTransient);
  Pump();
  ASSERT_NE(PlotView(), nullptr);
  Frame().OnCommand(kCmdRunPlot);
  Pump();
  ASSERT_EQ(no.texts.size(), 1u);
  EXPECT_NE(no.texts[0].find("maximum steps, which can take very long. Continue?"), std::string::npos)
      << no.texts[0];
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  EXPECT_EQ(ReadFile(dir_.Path("huge.TNO")), earlier);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
    EXPECT_EQ(entry.path().filename().string().rfind("huge.TNO.", 0), std::string::npos) << entry.path();
}

// A file named on the command line that cannot be opened: its message in
// a box on screen and in the error window; the program goes on with an
// empty circuit window.
TEST_F(DesktopRunTest, AMissingFileOnTheCommandLineShowsItsMessageAndTheProgramGoesOn) {
  BoxAnswerer ok("OK");
  Start("missing.cir");
  ASSERT_EQ(ok.texts.size(), 1u);
  EXPECT_NE(ok.texts[0].find("missing.cir"), std::string::npos) << ok.texts[0];
  ASSERT_NE(Frame().Errors(), nullptr);
  const std::string listed = Frame().Errors()->Text()->toPlainText().toStdString();
  EXPECT_NE(listed.find("Error: "), std::string::npos) << listed;
  EXPECT_NE(listed.find("missing.cir"), std::string::npos) << listed;
  EXPECT_FALSE(Frame().MdiArea()->subWindowList().isEmpty());
}

}  // namespace
}  // namespace orvx
