// The Monte Carlo histogram as a user makes it: a 20-run Monte Carlo
// transient of an RC stage whose resistor has a 20 % tolerance, Add Monte
// Carlo Histogram from the analysis menu, the property sheet taking the
// expression, and the window showing one value per run: its bars hold as
// many runs as the run's own numeric output lists in each bin, and its
// statistics fields the same minimum, mean and maximum.
// The documents come before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/dialogs/windows_dlg.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/text_measure.h"
#include "plots/limits/limits_doc.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/windows/analysis/analysis_text_sheet.h"

namespace orvx::testing {
namespace {

class McHistogramWindowTest : public UserPathFixture {
 protected:
  static void RunTransient(UserPath& user);
  // After the run: Add Monte Carlo Histogram with High_Y(V(OUT),1) typed
  // into its sheet; the window shown (null when it did not come).
  static void AddHistogram(UserPath& user, const std::string& file, CMCView** view);
  // The histogram's Rectangle button (the windows widened until it shows)
  // and a drag from a quarter to half across the histogram.
  static void DragRectangle(UserPath& user, CMCView* view, QPoint* from, QPoint* to);
  // The window widened until its bar shows the tool's button, which is
  // then clicked (fails when the button is greyed).
  static void ChooseTool(UserPath& user, CMCView* view, int tool);
};

// A 1 V step into R1 = 1k +- 20 % and C1 = 1n: V(OUT) at 1 us, its
// highest value, is 1 - exp(-1us / (R1 C1)), a different value in every
// run; the measurement writes it to the numeric output per run.
constexpr char kDeck[] =
    "RC stage with a toleranced resistor\nV1 IN 0 PULSE 0 1 0 1n 1n 10u 20u\nR1 IN OUT 1k LOT=20%\nC1 OUT 0 "
    "1n\n"
    ".TRAN 10n 1u\n.MC 20 TRAN V(OUT) YMAX SEED=11\n.PLOT TRAN V(OUT)\n"
    ".MEASURE TRAN vend FIND V(OUT) AT=1u\n.END\n";

CMCView* ShownHistogram(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (frame && frame->isVisible())
      if (auto* view = dynamic_cast<CMCView*>(frame->view)) return view;
  }
  return nullptr;
}

// Dark pixels in the band at the histogram's top left, left of its
// centred title, where the window's message is drawn.
int MessageBandInk(CMCView* view) {
  const QImage shown = view->Canvas()->grab().toImage();
  int ink = 0;
  for (int y = 2; y < std::min(shown.height(), 20); ++y)
    for (int x = 2; x < std::min(shown.width() / 4, 200); ++x)
      if (qGray(shown.pixel(x, y)) < 100) ++ink;
  return ink;
}

// In the analysis's list of histograms: the first row chosen, the
// dialog's button with the id clicked, the dialog closed; true once done.
bool InHistogramList(UserPath& user, int button) {
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CWindowsDlg*>(QApplication::activeModalWidget());
    if (!dialog || ran || !dialog->List()->topLevelItem(0)) return;
    ran = true;
    QTreeWidget* list = dialog->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    for (int id : {button, 8})
      if (auto* b = dialog->findChild<QPushButton*>(QString::number(id))) QTest::mouseClick(b, Qt::LeftButton);
  });
  poll.start(20);
  const bool chosen = user.ChooseMenu("Transient", "Monte Carlo Histogram Windows...");
  user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
  poll.stop();
  user.Pump(50);
  return chosen && ran;
}

// The deck's transient run from its limits dialog, waited for until a
// histogram can be added.
void McHistogramWindowTest::RunTransient(UserPath& user) {
  ASSERT_NE(RunSchematicTransientFromLimits(user, "rc.cir"), nullptr);
  ASSERT_TRUE(user.WaitUntil(
      [&] { return user.FindMenuItem("Transient", "Add Monte Carlo Histogram").enabled; }, 30000));
}

void McHistogramWindowTest::AddHistogram(UserPath& user, const std::string& file, CMCView** view) {
  ASSERT_NO_FATAL_FAILURE(RunTransient(user));
  user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText),
                           "High_Y(V(OUT),1)", "OK");
  ASSERT_TRUE(user.ChooseMenu("Transient", "Add Monte Carlo Histogram"));
  ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && ShownHistogram(user) != nullptr; }));
  *view = ShownHistogram(user);
}

void McHistogramWindowTest::ChooseTool(UserPath& user, CMCView* view, int tool) {
  // The bar's buttons past a narrow window's edge: the user widens it.
  user.MainWindow()->resize(1900, 1000);
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) frame->setGeometry(0, 0, 1500, 800);
  user.Pump(100);
  QToolButton* button = nullptr;
  ASSERT_TRUE(user.WaitUntil([&] {
    button = WindowBarButton(view, tool);
    return button && button->isEnabled();
  })) << tool;
  user.Click(button, button->rect().center());
  EXPECT_EQ(view->HistogramDocument()->tool, tool);
}

void McHistogramWindowTest::DragRectangle(UserPath& user, CMCView* view, QPoint* from, QPoint* to) {
  ASSERT_NO_FATAL_FAILURE(ChooseTool(user, view, kCmdRect));
  QWidget* canvas = view->Canvas();
  *from = QPoint(canvas->width() / 4, canvas->height() / 4);
  *to = QPoint(canvas->width() / 2, canvas->height() / 2);
  QTest::mousePress(canvas, Qt::LeftButton, {}, *from);
  QTest::mouseMove(canvas, *to);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, *to);
  user.Pump(100);
}

TEST_F(McHistogramWindowTest, AddHistogramCountsTheRunsOfTheNumericOutput) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CMCView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddHistogram(user, file, &view));
    CMCDoc* doc = view->HistogramDocument();
    EXPECT_EQ(doc->Expression(), "High_Y(V(OUT),1)");
    EXPECT_NE(user.FindWindow("Monte Carlo:High_Y(V(OUT),1)"), nullptr);
    ASSERT_EQ(doc->state.ValueCount(), 20) << doc->messageText;
    user.Pump(100);
    ASSERT_TRUE(view->LastPaint().drawn);

    // The run's own record of each run's value: the measurement's lines.
    const std::string output = ReadWholeFile(dir_.Path("rc.TNO"));
    std::vector<double> written;
    const std::regex line(R"(VEND\s+([-+0-9.Ee]+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
      written.push_back(std::stod((*it)[1].str()));
    ASSERT_EQ(written.size(), 20u) << output;
    double low = written[0], high = written[0], sum = 0;
    for (double v : written) {
      low = std::min(low, v);
      high = std::max(high, v);
      sum += v;
    }
    EXPECT_LT(low, high) << "the resistor's tolerance spreads the runs";
    // Every bar holds the runs whose written value falls into its bin.
    const McHistogramState& s = doc->state;
    const McBins& bins = view->LastPaint().bins;
    std::vector<int> counted(static_cast<std::size_t>(bins.bins), 0);
    for (double v : written) {
      const double t = (v - s.xLow) / s.xBinWidth;
      ASSERT_GE(t, -0.01);
      ASSERT_LE(t, bins.bins + 0.01);
      ++counted[static_cast<std::size_t>(t < 1 ? 0 : std::min(static_cast<int>(t), bins.bins - 1))];
    }
    EXPECT_EQ(std::vector<int>(bins.counts.begin(), bins.counts.end() - 1), counted);

    // The statistics fields show the written values' minimum, mean and maximum.
    const auto field = [&](int id) { return static_cast<QLabel*>(view->Control(id))->text().toStdString(); };
    EXPECT_EQ(field(kMcStatValueFirst), s.FormatAxisValue(0, low));
    EXPECT_EQ(field(kMcStatValueFirst + 1), s.FormatAxisValue(0, sum / 20));
    EXPECT_EQ(field(kMcStatValueFirst + 2), s.FormatAxisValue(0, high));
    EXPECT_FALSE(field(kMcStatValueFirst + 3).empty());
    EXPECT_EQ(field(kMcRunsField), "Runs: 20");
    EXPECT_EQ(field(kMcTotalField), "Total: 100.0 %");
    auto* runs = static_cast<QListWidget*>(view->Control(kMcRunList));
    EXPECT_EQ(runs->count(), 20);
    EXPECT_TRUE(user.FindMenuItem("Transient", "Monte Carlo Histogram Windows...").enabled);

    // The values are written as the curve's limits row writes its Y values.
    CG2DDoc* plot = dynamic_cast<CG2DDoc*>(doc->parentPlot);
    ASSERT_NE(plot, nullptr);
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
    ASSERT_NE(limits, nullptr);
    const int row = plot->plotRecords[std::max(0, plot->selectedCurve)].rowIndex;
    ASSERT_GE(row, 0);
    EXPECT_STREQ(doc->state.xFormat.text, limits->rows[static_cast<std::size_t>(row)].formats.second[1].text);

    // Picking a run in the list takes the plot's cursors to where its value
    // was measured, on the plot's curve in that run.
    const int pick = 3;
    ASSERT_EQ(s.cursorX1.size(), 20u);
    const int curve = std::max(0, plot->selectedCurve);
    const PlotWaveform& c = plot->plotRecords[curve];
    const int branch = s.runBranch[pick];
    const auto inBranch = [&](int point) {
      return point >= c.firstPoint[branch] && point <= c.lastPoint[branch];
    };
    EXPECT_FALSE(inBranch(c.cursorPoint[0]) && inBranch(c.cursorPoint[1])) << "the cursors start elsewhere";
    QListWidgetItem* item = runs->item(pick);
    user.Click(runs->viewport(), runs->visualItemRect(item).center());
    ASSERT_EQ(runs->currentRow(), pick);
    // High_Y measures at the run's highest point: its end at 1 us.
    EXPECT_NEAR(s.cursorX1[pick], 1e-6, 1e-12);
    EXPECT_NEAR(c.cursorLeft[0], s.cursorX1[pick], 1e-12);
    EXPECT_NEAR(c.cursorRight[0], s.cursorX2[pick], 1e-12);
    EXPECT_TRUE(inBranch(c.cursorPoint[0]) && inBranch(c.cursorPoint[1])) << "in the picked run";

    // Typing a bar count of 5000 with Auto X on: the window keeps 1000 bars
    // at most and the edit says so.
    auto* bars = static_cast<QLineEdit*>(view->Control(kMcBarCountEdit));
    user.Click(bars, bars->rect().center());
    QTest::keyClick(bars, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bars, "5000");
    QTest::keyClick(bars, Qt::Key_Return);
    user.Pump(100);
    EXPECT_EQ(bars->text().toStdString(), "1000");

    // With Auto X off, Up and Down move among the X axis's step, low and
    // high edits (wrapping round), each reached with its whole text chosen.
    auto* autoX = static_cast<QCheckBox*>(view->Control(kMcAutoX));
    user.Click(autoX, autoX->rect().center());
    user.Pump(50);
    ASSERT_FALSE(autoX->isChecked());
    const auto xEdit = [&](int i) { return static_cast<QLineEdit*>(view->Control(kMcXEdits[i])); };
    ASSERT_TRUE(xEdit(0)->isEnabled());
    view->window()->activateWindow();
    user.Click(xEdit(0), xEdit(0)->rect().center());
    user.Key(Qt::Key_Down);
    EXPECT_TRUE(xEdit(1)->hasFocus());
    EXPECT_EQ(xEdit(1)->selectedText(), xEdit(1)->text());
    user.Key(Qt::Key_Down);
    user.Key(Qt::Key_Down);
    EXPECT_TRUE(xEdit(0)->hasFocus());
    user.Key(Qt::Key_Up);
    EXPECT_TRUE(xEdit(2)->hasFocus());
    EXPECT_FALSE(xEdit(2)->text().isEmpty());
    EXPECT_EQ(xEdit(2)->selectedText(), xEdit(2)->text());

    // The window as a picture file: the histogram as it shows is in it,
    // 2 pixels in (the window's statistics take the frame around it).
    const std::string picture = dir_.Path("histogram.png");
    user.AnswerDialogWithText("", picture, "Save");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const QImage image(QString::fromStdString(picture));
    const QImage shown = view->Canvas()->grab().toImage();
    const QPoint at = view->Canvas()->mapTo(view, QPoint(2, 2));
    ASSERT_GE(image.width(), at.x() + shown.width());
    ASSERT_GE(image.height(), at.y() + shown.height());
    int same = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (image.pixel(at.x() + x, at.y() + y) == shown.pixel(x, y)) ++same;
    EXPECT_GT(same, shown.width() * shown.height() * 95 / 100);

    // A double click on the histogram opens its sheet again; Cancel keeps
    // the window as it was.
    user.AnswerDialog("Properties - " + file, "Cancel");
    user.DoubleClick(view->Canvas(), view->Canvas()->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(ShownHistogram(user), view);
    EXPECT_EQ(doc->Expression(), "High_Y(V(OUT),1)");
    EXPECT_EQ(doc->MessageObject(), nullptr);
    const int inkBefore = MessageBandInk(view);

    // An expression that cannot be collected after the run: the window says
    // why over the empty histogram, with no message box.
    const std::size_t messages = user.MessagesSeen().size();
    user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText), "V(OUT)",
                             "OK");
    user.DoubleClick(view->Canvas(), view->Canvas()->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(50);
    EXPECT_EQ(doc->state.ValueCount(), 0);
    // The message is the window's message object, drawn over the
    // histogram's top left, and never written to the circuit.
    const PlotGraphicObject* message = doc->MessageObject();
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->text, nullptr);
    EXPECT_NE(std::string(message->text).find("V(OUT) is only known while the analysis runs"),
              std::string::npos)
        << message->text;
    EXPECT_EQ(message->listKind, kListMessage);
    EXPECT_GT(MessageBandInk(view), inkBefore + 20);
    EXPECT_EQ(user.MessagesSeen().size(), messages);
    // In a narrow window the message is broken into lines that fit, none
    // of it cut at the window's edge.
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) frame->resize(320, frame->height());
    user.Pump(100);
    view->Canvas()->grab();
    ASSERT_NE(message->strings[0], nullptr);
    const QString wrapped = QString::fromStdString(message->strings[0]);
    const QStringList lines = wrapped.split("\r\n");
    EXPECT_GE(lines.size(), 2) << message->strings[0];
    EXPECT_EQ(QString(wrapped).remove("\r\n").remove(' '), QString(message->text).remove(' '));
    // Measured as the window draws it: in the message's font.
    std::unique_ptr<CDC> dc = CreateScreenDC();
    ASSERT_NE(dc, nullptr);
    CDrawContext ctx(dc.get());
    LogFont font{};
    message->font.ToLogFont(&font);
    dc->SelectFont(font);
    for (const QString& line : lines)
      EXPECT_LE(ctx.GetTextWidth(line.toStdString()), view->Canvas()->width()) << line.toStdString();

    // The next run takes the last run's messages away as it starts: the
    // plot's own (nothing collects into it at the run's end) goes, and the
    // histogram's is written again by the run's end.
    CG2DDoc* transient = dynamic_cast<CG2DDoc*>(doc->parentPlot);
    ASSERT_NE(transient, nullptr);
    transient->ShowMessageText("left from the last run");
    ASSERT_NE(transient->MessageObject(), nullptr);
    str_pcpy(&doc->MessageObject()->text, "left from the last run");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Run"));
    EXPECT_TRUE(user.WaitUntil([&] { return transient->MessageObject() == nullptr; }));
    ASSERT_TRUE(user.WaitUntil([&] { return doc->MessageObject() != nullptr; }));
    EXPECT_NE(std::string(doc->MessageObject()->text).find("V(OUT) is only known"), std::string::npos);

    // An expression that collects again takes the message away.
    user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText),
                             "High_Y(V(OUT),1)", "OK");
    user.DoubleClick(view->Canvas(), view->Canvas()->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(50);
    EXPECT_EQ(doc->state.ValueCount(), 20);
    EXPECT_EQ(doc->MessageObject(), nullptr);
    EXPECT_LE(MessageBandInk(view), inkBefore + 5);
  });
  EXPECT_EQ(status, 0);
}

// A schematic keeps its histograms: saved with the circuit, they open
// again, with their expression and bar count, when the analysis runs in
// the reopened file. (The example has no toleranced part; Monte Carlo is
// switched on in its options with five runs.)
TEST_F(McHistogramWindowTest, ASavedSchematicOpensItsHistogramsAgain) {
  std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::string off = "Status=Off\r\n", runs = "Number of Runs\r\n";
  ASSERT_NE(text.find(off), std::string::npos);
  text.replace(text.find(off), off.size(), "Status=On\r\n");
  ASSERT_NE(text.find(runs), std::string::npos);
  text.replace(text.find(runs), runs.size(), "Number of Runs=5\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  // The saved window is what is checked here: any expression with a value
  // on every run does.
  constexpr char kExpression[] = "1.25*2";
  const auto runAndWait = [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] { return user.FindMenuItem("Transient", "Add Monte Carlo Histogram").enabled; }, 30000));
  };
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    user.AnswerDialogInField("Properties - " + file, std::to_string(kPlotFunctionText),
                             kExpression, "OK");
    ASSERT_TRUE(user.ChooseMenu("Transient", "Add Monte Carlo Histogram"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered() && ShownHistogram(user) != nullptr; }));
    CMCView* view = ShownHistogram(user);
    ASSERT_EQ(view->HistogramDocument()->state.ValueCount(), 5) << view->HistogramDocument()->messageText;
    auto* bars = static_cast<QLineEdit*>(view->Control(kMcBarCountEdit));
    user.Click(bars, bars->rect().center());
    QTest::keyClick(bars, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bars, "7");
    QTest::keyClick(bars, Qt::Key_Return);
    user.Pump(100);
    ASSERT_EQ(view->HistogramDocument()->state.barCountText, "7");
    // A rectangle over it goes with it.
    QPoint from, to;
    ASSERT_NO_FATAL_FAILURE(DragRectangle(user, view, &from, &to));
    ASSERT_EQ(view->HistogramDocument()->graphicObjects.count, 1);
    // Closed from the analysis's list, the histogram stays with its
    // circuit; Show in the list brings its window back as it was.
    CMCDoc* doc = view->HistogramDocument();
    ASSERT_TRUE(InHistogramList(user, kWindowListClose));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) == nullptr; }));
    ASSERT_EQ(MonteCarloWindowsOf(doc->ownerDoc, doc->analysisKind), std::vector<CMCDoc*>{doc});
    EXPECT_EQ(doc->view, nullptr);
    ASSERT_TRUE(InHistogramList(user, kWindowListShow));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) != nullptr; }));
    view = ShownHistogram(user);
    EXPECT_EQ(view->HistogramDocument(), doc);
    EXPECT_EQ(doc->state.ValueCount(), 5);
    EXPECT_EQ(static_cast<QLineEdit*>(view->Control(kMcBarCountEdit))->text().toStdString(), "7");
    // Closed again, it is saved with the circuit all the same.
    ASSERT_TRUE(InHistogramList(user, kWindowListClose));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) == nullptr; }));
    // Saved from the circuit's window.
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    user.Pump(50);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Monte Carlo]");
  ASSERT_NE(section, std::string::npos) << saved;
  EXPECT_NE(saved.find(kExpression, section), std::string::npos);
  EXPECT_NE(saved.find("BarCountX=\"7\"", section), std::string::npos) << saved.substr(section, 600);
  EXPECT_NE(saved.find("Object=Rectangle", section), std::string::npos) << saved.substr(section, 900);

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) != nullptr; }));
    CMCView* view = ShownHistogram(user);
    const CMCDoc* doc = view->HistogramDocument();
    EXPECT_EQ(doc->Expression(), kExpression);
    EXPECT_EQ(doc->state.barCountText, "7");
    EXPECT_EQ(doc->state.ValueCount(), 5);
    ASSERT_EQ(doc->graphicObjects.count, 1);
    const auto& box = *static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    EXPECT_EQ(box.objectKind, kObjRectangle);
    EXPECT_NEAR(box.x1, 2500, 100);
    EXPECT_NE(user.FindWindow(std::string("Monte Carlo:") + kExpression), nullptr);
    // Delete in the list takes the histogram from the circuit with its window.
    CCTDoc* circuit = doc->ownerDoc;
    const int kind = doc->analysisKind;
    ASSERT_TRUE(InHistogramList(user, kWindowListDelete));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) == nullptr; }));
    EXPECT_TRUE(MonteCarloWindowsOf(circuit, kind).empty());
  });
  EXPECT_EQ(status, 0);
}

// File > Exit Analysis closes the histogram with its plot; the circuit
// keeps it, and the next run of the analysis opens it again, counting the
// new runs.
TEST_F(McHistogramWindowTest, LeavingTheAnalysisClosesTheHistogramAndTheNextRunOpensIt) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CMCView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddHistogram(user, file, &view));
    CMCDoc* doc = view->HistogramDocument();
    CCTDoc* circuit = doc->ownerDoc;
    const int kind = doc->analysisKind;
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownHistogram(user) == nullptr; }));
    EXPECT_EQ(MonteCarloWindowsOf(circuit, kind), std::vector<CMCDoc*>{doc});
    ASSERT_NO_FATAL_FAILURE(RunTransient(user));
    CMCView* again = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (again = ShownHistogram(user)) != nullptr; }));
    EXPECT_EQ(again->HistogramDocument(), doc);
    EXPECT_TRUE(user.WaitUntil([&] { return doc->state.ValueCount() == 20; })) << doc->messageText;
    EXPECT_NE(user.FindWindow("Monte Carlo:High_Y(V(OUT),1)"), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// The Rectangle button of the histogram window's tool bar, a drag over the
// histogram: a rectangle lies over the bars where it was dragged, one undo
// step away, and the select tool is back.
TEST_F(McHistogramWindowTest, TheRectangleToolDrawsOverTheHistogram) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CMCView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddHistogram(user, file, &view));
    CMCDoc* doc = view->HistogramDocument();
    user.Pump(100);
    QWidget* canvas = view->Canvas();
    const QImage before = canvas->grab().toImage();
    const int objects = doc->graphicObjects.count;
    QPoint from, to;
    ASSERT_NO_FATAL_FAILURE(DragRectangle(user, view, &from, &to));
    ASSERT_EQ(doc->graphicObjects.count, objects + 1);
    const auto& box = *static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    EXPECT_EQ(box.objectKind, kObjRectangle);
    EXPECT_EQ(box.recordIndex, -1);
    // In plot-area units over the histogram: a quarter and a half across.
    EXPECT_NEAR(box.x1, 2500, 100);
    EXPECT_NEAR(box.y2, 5000, 100);
    EXPECT_EQ(doc->tool, kCmdSelect);
    // Its outline is on screen along the dragged edges.
    const QImage after = canvas->grab().toImage();
    int changed = 0;
    for (int x = from.x(); x <= to.x(); ++x)
      for (int y : {from.y(), to.y()}) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, (to.x() - from.x()));
    // A click on its edge selects it, one beside it selects nothing; Delete
    // takes the selected one away, one undo step back.
    user.Click(canvas, QPoint((from.x() + to.x()) / 2, to.y()));
    EXPECT_TRUE(box.flags & kObjSelected);
    user.Click(canvas, QPoint(to.x() + 40, to.y() + 40));
    EXPECT_FALSE(box.flags & kObjSelected);
    user.Click(canvas, QPoint(from.x(), (from.y() + to.y()) / 2));
    ASSERT_TRUE(box.flags & kObjSelected);

    // The select tool drags the selected box by its edge (one "Move" step)
    // and resizes it by a corner (one "Resize Object" step).
    const double x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
    const double perPixelX = 10000.0 / canvas->width(), perPixelY = 10000.0 / canvas->height();
    const auto drag = [&](QPoint a, QPoint b) {
      QTest::mousePress(canvas, Qt::LeftButton, {}, a);
      QTest::mouseMove(canvas, (a + b) / 2);
      QTest::mouseMove(canvas, b);
      QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
      user.Pump(50);
    };
    const QPoint edge(from.x(), (from.y() + to.y()) / 2);
    drag(edge, edge + QPoint(30, 20));
    EXPECT_NEAR(box.x1 - x1, 30 * perPixelX, perPixelX);
    EXPECT_NEAR(box.x2 - x2, 30 * perPixelX, perPixelX);
    EXPECT_NEAR(box.y1 - y1, 20 * perPixelY, perPixelY);
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Move");
    const QPoint corner(to.x() + 30, to.y() + 20);
    drag(corner, corner + QPoint(25, 15));
    EXPECT_NEAR(box.x2 - x2, 55 * perPixelX, perPixelX);
    EXPECT_NEAR(box.y2 - y2, 35 * perPixelY, perPixelY);
    EXPECT_NEAR(box.x1 - x1, 30 * perPixelX, perPixelX) << "the other corner stays";
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Resize Object"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Move"));
    const auto* restored = static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    EXPECT_DOUBLE_EQ(restored->x1, x1);
    EXPECT_DOUBLE_EQ(restored->y2, y2);

    // Copy and Paste put a second box beside the first; Cut takes the
    // pasted one away again. A double click on a box opens the box's
    // editor, not the histogram's properties: a width chosen there is the
    // box's, one "Change Object" step.
    user.Click(canvas, edge);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste"));
    ASSERT_EQ(doc->graphicObjects.count, objects + 2);
    const auto* pasted = static_cast<const PlotGraphicObject*>(doc->graphicObjects.tail);
    EXPECT_EQ(pasted->objectKind, kObjRectangle);
    EXPECT_NEAR(pasted->x1 - x1, 10 * perPixelX, perPixelX);
    EXPECT_TRUE(pasted->flags & kObjSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Cut"));
    EXPECT_EQ(doc->graphicObjects.count, objects + 1);
    bool edited = false, propertiesShown = false;
    WhenShown properties(QString::fromStdString("Properties - " + file), [&](QWidget* window) {
      propertiesShown = true;
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    });
    WhenShown editor("Rectangle", [&](QWidget* window) {
      auto* width = window->findChild<QComboBox*>("18811");
      ASSERT_NE(width, nullptr);
      width->setCurrentIndex(width->findData(5));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      edited = true;
    });
    user.DoubleClick(canvas, edge);
    ASSERT_TRUE(user.WaitUntil([&] { return edited && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(propertiesShown);
    EXPECT_EQ(static_cast<const PlotGraphicObject*>(doc->graphicObjects.head)->width, 5);
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Change Object");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Object"));
    EXPECT_EQ(static_cast<const PlotGraphicObject*>(doc->graphicObjects.head)->width, 1);

    // FONT with a box selected edits the box's font, not the window's.
    user.Click(canvas, edge);
    ASSERT_TRUE(static_cast<const PlotGraphicObject*>(doc->graphicObjects.head)->flags & kObjSelected);
    const FontDesc windowFont = doc->settings.font;
    QToolButton* font = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (font = WindowBarButton(view, kCmdPlotFont)) && font->isEnabled(); }));
    user.AnswerDialog("Font And Color", "OK");
    user.Click(font, font->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Change Font");
    EXPECT_TRUE(doc->settings.font.Equals(windowFont));

    user.Key(Qt::Key_Delete);
    EXPECT_EQ(doc->graphicObjects.count, objects);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Clear"));
    ASSERT_EQ(doc->graphicObjects.count, objects + 1);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Font"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Cut"));
    ASSERT_EQ(doc->graphicObjects.count, objects + 2);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste"));
    ASSERT_EQ(doc->graphicObjects.count, objects + 1);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Add Rectangle"));
    EXPECT_EQ(doc->graphicObjects.count, objects);
  });
  EXPECT_EQ(status, 0);
}

// The polygon and picture tools work over the histogram as on a plot: the
// polygon takes a vertex per click and closes on a second click on its
// last one; the picture's frame is dragged out and a double click opens
// its dialog; a text over the histogram opens its text sheet.
TEST_F(McHistogramWindowTest, ThePolygonAndPictureToolsDrawOverTheHistogram) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CMCView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddHistogram(user, file, &view));
    CMCDoc* doc = view->HistogramDocument();
    QWidget* canvas = view->Canvas();
    const int objects = doc->graphicObjects.count;
    ASSERT_NO_FATAL_FAILURE(ChooseTool(user, view, kCmdPolyClosedTool));
    const QPoint p0(canvas->width() / 4, canvas->height() / 2), p1(canvas->width() / 2, canvas->height() / 2),
        p2(canvas->width() * 3 / 8, canvas->height() / 4);
    const QImage before = canvas->grab().toImage();
    for (QPoint at : {p0, p1, p2, p2}) {
      user.Click(canvas, at);
      user.Pump(30);
    }
    ASSERT_EQ(doc->graphicObjects.count, objects + 1);
    const auto* polygon = static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    ASSERT_EQ(polygon->objectKind, kObjPolygon);
    ASSERT_EQ(polygon->pointCount, 4) << "three vertices, closed";
    EXPECT_EQ(polygon->points[6], polygon->points[0]);
    EXPECT_EQ(doc->tool, kCmdSelect);
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Add Poly");
    // Its bottom edge from p0 to p1 is drawn.
    const QImage after = canvas->grab().toImage();
    int changed = 0;
    for (int x = p0.x() + 5; x < p1.x() - 5; ++x)
      changed += before.pixel(x, p0.y()) != after.pixel(x, p0.y());
    EXPECT_GT(changed, (p1.x() - p0.x()) / 2);

    // The picture's frame dragged out; a double click on it opens the
    // picture's dialog.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(user, view, kCmdPictureTool));
    const QPoint from(canvas->width() * 5 / 8, canvas->height() / 8),
        to(canvas->width() * 7 / 8, canvas->height() / 3);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    user.Pump(50);
    ASSERT_EQ(doc->graphicObjects.count, objects + 2);
    const auto* picture = static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    EXPECT_EQ(picture->objectKind, kObjPicture);
    ASSERT_EQ(view->ObjectAt((from + to) / 2), picture) << "the frame is the picture's";
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Add Picture");
    bool pictureDialog = false;
    WhenShown dialog("Picture", [&](QWidget* window) {
      pictureDialog = true;
      QTest::mouseClick(Named<QPushButton>(window, "Cancel"), Qt::LeftButton);
    });
    user.DoubleClick(canvas, (from + to) / 2);
    ASSERT_TRUE(user.WaitUntil([&] { return pictureDialog && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Add Picture") << "Cancel changes nothing";

    // A text the circuit file put over the histogram opens its sheet.
    PlotGraphicObject* text = doc->NewGraphicObject();
    ASSERT_NE(text, nullptr);
    text->objectKind = kObjText;
    str_pcpy(&text->text, "before");
    text->recordIndex = text->recordIndex2 = -1;
    text->x1 = text->x2 = 2000;
    text->y1 = text->y2 = 2000;
    canvas->update();
    user.Pump(50);
    bool sheet = false;
    WhenShown textSheet("Analysis Text", [&](QWidget* window) {
      auto* edit = window->findChild<QPlainTextEdit*>();
      ASSERT_NE(edit, nullptr);
      edit->setPlainText("after");
      EXPECT_FALSE(window->findChild<QWidget*>(QString::number(kTextOnCurve))->isEnabled());
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      sheet = true;
    });
    // Where the drawn text lies, near its point a fifth across and down.
    QPoint textAt(-1, -1);
    for (int dy = -20; dy <= 20 && textAt.x() < 0; ++dy)
      for (int dx = -40; dx <= 40 && textAt.x() < 0; ++dx) {
        const QPoint at(canvas->width() / 5 + dx, canvas->height() / 5 + dy);
        if (view->ObjectAt(at) == text) textAt = at;
      }
    ASSERT_GE(textAt.x(), 0) << "the text lies there";
    user.DoubleClick(canvas, textAt);
    ASSERT_TRUE(user.WaitUntil([&] { return sheet && !QApplication::activeModalWidget(); }));
    EXPECT_STREQ(text->text, "after");
    EXPECT_EQ(doc->UndoMenuText(), "&Undo Text change");
  });
  EXPECT_EQ(status, 0);
}

// Copy Window as Bitmap of a histogram showing its statistics takes 2 pixels
// of the frame around the window, down to the frame's client bottom: the
// window's own picture sits 2 pixels in, its statistics fields with it.
TEST_F(McHistogramWindowTest, CopyWindowAsBitmapTakesTheFrameAroundTheStatistics) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CMCView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddHistogram(user, file, &view));
    ASSERT_EQ(view->HistogramDocument()->settings.options[0], 1) << "a new window shows its statistics";
    user.Pump(100);
    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy Window as Bitmap"));
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.width(), view->width() + 4);
    EXPECT_EQ(copied.height(), view->height() + 2);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(copied.width(), shown.width() + 2);
    ASSERT_GE(copied.height(), shown.height() + 2);
    EXPECT_EQ(copied.copy(2, 2, shown.width(), shown.height() - 2),
              shown.copy(0, 0, shown.width(), shown.height() - 2));
    const QWidget* runs = view->Control(kMcRunsField);
    EXPECT_LT(runs->geometry().bottom() + 2, copied.height()) << "the statistics fields are in the picture";
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
