// The 3D plot as a user makes it: a transient of an RC stage whose
// resistor has a temperature coefficient, stepped over three temperatures;
// Add 3D Plot from the analysis menu shows the surface of V(OUT) over time
// and temperature, whose heights at the runs' own temperatures are the
// values the run's numeric output lists. The window's tool bar turns the
// plot, the right button turns it with a coarse grid, and the cursor table
// goes to the clipboard.
// The documents come before any Qt header.
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "desktop/windows/analysis/graph3d_sheet.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/dialogs/windows_dlg.h"
// clang-format on

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/file/result_windows.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/palette.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/printing.h"
#include "plots/distortion/distortion_measures.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/analysis/print_layout.h"

namespace orvx::testing {
namespace {

class Graph3DWindowTest : public UserPathFixture {};

// Pages of a PDF: its page objects.
int PdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// R1 = 1k (1 + 0.01 (T - 27)): the time constant is 1, 1.5 and 2 us at
// 27, 77 and 127 degrees.
constexpr char kDeck[] =
    "Stepped RC stage\nV1 IN 0 PULSE 0 1 0 1n 1n 10u 20u\nR1 IN OUT 1k TC1=0.01\nC1 OUT 0 1n\n"
    ".OPTIONS TNOM=27\n.TRAN 50n 2u\n.STEP TEMP LIST 27 77 127\n.PRINT TRAN V(OUT)\n.PLOT TRAN V(OUT)\n.END\n";

CG3DView* ShownGraph(UserPath& user) {
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>()) {
    auto* frame = dynamic_cast<CMDIFrame*>(w);
    if (frame && frame->isVisible())
      if (auto* view = dynamic_cast<CG3DView*>(frame->view)) return view;
  }
  return nullptr;
}

// Clicks a button of the window's tool bar once it is enabled with its
// window active; false when it never is.
bool ClickTool(UserPath& user, CG3DView* view, int id) {
  auto* button = view->frame->findChild<QToolButton*>(QString::number(id));
  if (!button) return false;
  if (!user.WaitUntil([&] {
        return button->isEnabled() && view->frame->mdiArea() &&
               view->frame->mdiArea()->activeSubWindow() == view->frame;
      }))
    return false;
  QTest::mouseClick(button, Qt::LeftButton);
  user.Pump(50);
  return true;
}

// In the analysis's list of 3D plots: the first row chosen, the dialog's
// button with the id clicked, the dialog closed; true once done.
bool InGraphList(UserPath& user, int button) {
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CWindowsDlg*>(QApplication::activeModalWidget());
    if (!dialog || ran || !dialog->List()->topLevelItem(0)) return;
    ran = true;
    QTreeWidget* list = dialog->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    for (int id : {button, 8})
      if (auto* b = dialog->findChild<QPushButton*>(QString::number(id))) QTest::mouseClick(b, Qt::LeftButton);
  });
  poll.start(20);
  const bool chosen = user.ChooseMenu("Transient", "3D Plot Windows...");
  user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
  poll.stop();
  user.Pump(50);
  return chosen && ran;
}

// Once a 3D plot's property sheet is up (after open does what opens it),
// edit runs on it and the sheet's button (1 OK, 2 Cancel) is clicked.
// True once done.
bool InSheet(UserPath& user, const std::function<void()>& open, const std::function<void(CG3DGetSheet&)>& edit,
             int button) {
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* sheet = dynamic_cast<CG3DGetSheet*>(QApplication::activeModalWidget());
    if (!sheet || ran || !sheet->isVisible()) return;
    ran = true;
    if (edit) edit(*sheet);
    if (auto* b = sheet->findChild<QPushButton*>(QString::number(button))) QTest::mouseClick(b, Qt::LeftButton);
  });
  poll.start(20);
  open();
  user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
  poll.stop();
  user.Pump(50);
  return ran;
}

// Double-clicks the plot and works its property sheet.
bool InPropertySheet(UserPath& user, CG3DView* view, const std::function<void(CG3DGetSheet&)>& edit, int button) {
  return InSheet(user, [&] {
    QTest::mouseDClick(view->Canvas(), Qt::LeftButton, Qt::NoModifier, view->Canvas()->rect().center());
  }, edit, button);
}

// Add 3D Plot from the analysis menu, its sheet worked and closed.
bool AddThreeDPlot(UserPath& user, const std::function<void(CG3DGetSheet&)>& edit = {}, int button = 1) {
  bool chosen = false;
  const bool ran = InSheet(user, [&] { chosen = user.ChooseMenu("Transient", "Add 3D Plot"); }, edit, button);
  return chosen && ran;
}

// A check box of the sheet clicked on its box.
void ClickBox(CG3DGetSheet& sheet, int id) {
  auto* box = sheet.findChild<QCheckBox*>(QString::number(id));
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

// A page of the sheet chosen by clicking its tab.
void ShowTab(CG3DGetSheet& sheet, int index) {
  auto* tabs = sheet.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
  ASSERT_EQ(tabs->currentIndex(), index);
}

void TypeInto(CG3DGetSheet& sheet, int id, const char* text) {
  auto* edit = sheet.findChild<QLineEdit*>(QString::number(id));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The numeric output's tables: per temperature, time -> V(OUT).
std::map<double, std::map<double, double>> PrintedRuns(const std::string& text) {
  std::map<double, std::map<double, double>> runs;
  std::istringstream in(text);
  std::string line;
  double temperature = NAN;
  const std::regex header(R"(Temperature\s*=\s*([-+0-9.Ee]+))", std::regex::icase);
  const std::regex row(R"(^\s*([-+0-9.Ee]+[a-zA-Z]?)\s+([-+0-9.Ee]+[a-zA-Z]?)\s*$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_search(line, m, header)) temperature = std::stod(m[1].str());
    else if (!std::isnan(temperature) && std::regex_match(line, m, row))
      runs[temperature][ParseNumber(m[1].str().c_str())] = ParseNumber(m[2].str().c_str());
  }
  return runs;
}

TEST_F(Graph3DWindowTest, AddThreeDPlotShowsTheSteppedRunsAsASurface) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_NE(user.FindWindow("Graph3D:V(OUT) vs"), nullptr);
    const Graph3DGrid& g = doc->grid;
    ASSERT_EQ(g.columns, 41);
    ASSERT_EQ(g.rows, 41);
    EXPECT_EQ(g.zs.front(), 27);
    EXPECT_EQ(g.zs.back(), 127);

    // At the runs' own temperatures (rows 0, 20 and 40) the heights are the
    // printed values at the printed times.
    const auto printed = PrintedRuns(ReadWholeFile(dir_.Path("rc.TNO")));
    ASSERT_EQ(printed.size(), 3u) << ReadWholeFile(dir_.Path("rc.TNO"));
    int compared = 0;
    for (auto [row, temperature] : {std::pair{0, 27.0}, {20, 77.0}, {40, 127.0}}) {
      EXPECT_DOUBLE_EQ(g.zs[row], temperature);
      const std::map<double, double>& run = printed.at(temperature);
      for (int c = 0; c < g.columns; ++c) {
        const double x = g.xs[static_cast<std::size_t>(c)];
        const auto at = run.lower_bound(x - 1e-12);
        if (at == run.end() || std::fabs(at->first - x) > 1e-12) continue;
        EXPECT_NEAR(g.Value(row, c), at->second, 1e-4) << temperature << " " << at->first;
        ++compared;
      }
    }
    EXPECT_GE(compared, 3 * 20);
    // Between the runs the rows lie between their neighbours.
    EXPECT_LT(g.Value(10, 20), g.Value(0, 20));
    EXPECT_GT(g.Value(10, 20), g.Value(20, 20));

    user.Pump(100);
    ASSERT_TRUE(view->LastPaint().drawn);
    EXPECT_GT(view->LastPaint().cells, 1000);
    if (const char* out = std::getenv("ORVX_GRAPH3D_SHOT")) view->Canvas()->grab().save(out);

    // The tool bar's X-up button turns the plot by ten degrees.
    ASSERT_TRUE(ClickTool(user, view, kCmdG3DXUp));
    EXPECT_EQ(doc->settings.xRot, 40);
    // Home puts the view back.
    QTest::keyClick(view->Canvas(), Qt::Key_Home);
    user.Pump(50);
    EXPECT_EQ(doc->settings.xRot, 30);

    // Turning a fine grid with the right button uses a coarse one.
    doc->settings.patchesX = doc->settings.patchesZ = 200;
    view->Refresh();
    QWidget* canvas = view->Canvas();
    const QPoint from = canvas->rect().center();
    QTest::mousePress(canvas, Qt::RightButton, {}, from);
    EXPECT_EQ(doc->grid.columns, 101);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, canvas->height() / 12)),
                     canvas->mapToGlobal(QPointF(from + QPoint(0, canvas->height() / 12))), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    EXPECT_NEAR(doc->settings.xRot, 60, 1.5);
    QTest::mouseRelease(canvas, Qt::RightButton, {}, from + QPoint(0, canvas->height() / 12));
    EXPECT_EQ(doc->settings.patchesX, 200);
    EXPECT_EQ(doc->grid.columns, 201);

    // Cursor mode from the tool bar: a left click on the surface takes the
    // left cursor there.
    ASSERT_TRUE(ClickTool(user, view, kCmdCursor));
    ASSERT_TRUE(view->CursorMode());
    user.Pump(50);
    const int rowBefore = doc->cursorRow[0], columnBefore = doc->cursorColumn[0];
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    user.Pump(50);
    EXPECT_TRUE(doc->cursorRow[0] != rowBefore || doc->cursorColumn[0] != columnBefore);
    // The arrow keys step it through the grid.
    const int row = doc->cursorRow[0], column = doc->cursorColumn[0];
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Down);
    user.Pump(50);
    EXPECT_EQ(doc->cursorColumn[0], std::max(0, column - 1));
    EXPECT_EQ(doc->cursorRow[0], std::max(0, row - 1));
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Up);
    user.Pump(50);
    EXPECT_EQ(doc->cursorColumn[0], std::max(0, column - 1) + 1);
    EXPECT_EQ(doc->cursorRow[0], std::max(0, row - 1) + 1);

    // The cursor table onto the clipboard.
    ASSERT_TRUE(ClickTool(user, view, kCmdG3DCursorToClipboard));
    const std::string clip = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(clip.rfind("\tLeft\tRight\tDelta\tSlope\r\n", 0), 0u) << clip;
    EXPECT_NE(clip.find("V(OUT)\t"), std::string::npos) << clip;
    EXPECT_NE(clip.find("\r\n"), std::string::npos);

    // A curve the analysis no longer has leaves the plot empty with a message.
    doc->settings.expression = "V(NOPE)";
    view->Refresh();
    EXPECT_EQ(doc->dataReady, 0);
    EXPECT_EQ(doc->messageText, "Error Can't find waveform  V(NOPE).");
    user.Pump(50);
    EXPECT_FALSE(view->LastPaint().drawn);

    // Closed from the analysis's list of 3D plots, the plot leaves it.
    CCTDoc* circuit = doc->ownerDoc;
    const int type = doc->analysisKind;
    ASSERT_EQ(Graph3DWindowsOf(circuit, type).size(), 1u);
    ASSERT_TRUE(InGraphList(user, kWindowListClose));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownGraph(user) == nullptr; }));
    EXPECT_TRUE(Graph3DWindowsOf(circuit, type).empty());
    EXPECT_FALSE(user.FindMenuItem("Transient", "3D Plot Windows...").enabled);
  });
  EXPECT_EQ(status, 0);
}

// A magenta rectangle in the plot's lower left corner (a tenth of the
// window in from the left, nine tenths down), where the surface never is.
void AddMagentaBox(CG3DDoc& doc) {
  PlotGraphicObject* object = doc.NewGraphicObject();
  ASSERT_NE(object, nullptr);
  object->objectKind = kObjRectangle;
  PlotObjectStyle style;
  style.fillColour = 0xFF00FF;
  style.lineColour = 0xFF00FF;
  StyleForKind(*object, kObjRectangle, style);
  object->recordIndex = object->recordIndex2 = -1;
  object->x1 = 500, object->y1 = 8500, object->x2 = 1500, object->y2 = 9500;
}

bool ShowsMagentaBox(CG3DView& view) {
  const QImage shown = view.Canvas()->grab().toImage();
  const QPoint centre(shown.width() / 10, shown.height() * 9 / 10);
  return (shown.pixel(centre) & 0xFFFFFF) == (qRgb(255, 0, 255) & 0xFFFFFF);
}

// The example divider stepped over its load and its upper resistor.
constexpr char kDividerDeck[] =
    "Stepped divider\n.PARAM RV=1k\nV1 IN 0 DC 2\nR1 IN OUT {RV}\nRL OUT 0 1k\nC1 OUT 0 1u\n.TRAN 20u 2m\n"
    ".STEP RL LIST 1k 3k\n.STEP PARAM RV 1k 2k 1k\n.OP\n.END\n";

// Pixels of the image inside the polygon that are not the background.
int InkInside(const QImage& image, const QPolygon& polygon, QRgb background) {
  int ink = 0;
  const QRect r = polygon.boundingRect().intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (polygon.containsPoint(QPoint(x, y), Qt::OddEvenFill) &&
          (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
        ++ink;
  return ink;
}

// The divider's surface as the window shows it: every tick label and axis
// title lies inside the window, apart from every other one (the X and Z
// labels once ran into each other at their shared corner), and is drawn
// where it is said to be. Turned so that the X wall faces the viewer, the
// wall's grid is drawn over the surface, unbroken. A graphic object of the
// plot lies over the picture.
TEST_F(Graph3DWindowTest, LabelsStandApartAndAFrontWallAndAnObjectLieOverTheSurface) {
  const std::string file = dir_.Write("divider.cir", kDividerDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "divider"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    user.Pump(100);
    QImage shown = view->Canvas()->grab().toImage();
    if (const char* out = std::getenv("ORVX_GRAPH3D_SHOT")) shown.save(out);
    const QRgb white = qRgb(255, 255, 255);
    {
      const std::vector<Graph3DLabelBox>& labels = view->LastPaint().labels;
      int perAxis[3] = {0, 0, 0};
      std::vector<QPolygon> boxes;
      for (const Graph3DLabelBox& label : labels) {
        QPolygon box;
        for (const PointI& p : label.corner) box << QPoint(p.x, p.y);
        if (!label.title) ++perAxis[label.axis];
        EXPECT_TRUE(shown.rect().contains(box.boundingRect())) << label.text;
        EXPECT_GT(InkInside(shown, box, white), 0) << label.text;
        boxes.push_back(box);
      }
      for (int axis = 0; axis < 3; ++axis) EXPECT_GE(perAxis[axis], 2) << axis;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
          EXPECT_FALSE(boxes[i].intersects(boxes[j])) << labels[i].text << " / " << labels[j].text;
    }
    EXPECT_EQ(view->LastPaint().frontWalls, 0);

    // Twenty Y-up steps: 230 degrees about the value axis, the X wall in
    // front of the surface.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(ClickTool(user, view, kCmdG3DXUp + 1));
    ASSERT_EQ(doc->settings.yRot, 230);
    user.Pump(100);
    shown = view->Canvas()->grab().toImage();
    if (const char* out = std::getenv("ORVX_GRAPH3D_FRONT_SHOT")) shown.save(out);
    EXPECT_GE(view->LastPaint().frontWalls, 1);
    const std::vector<QLine>& lines = view->LastPaint().frontLines;
    ASSERT_GE(lines.size(), 6u);
    const QRgb grid = qRgb(0x80, 0x80, 0x80);
    int sampled = 0, broken = 0;
    for (const QLine& line : lines) {
      const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
      for (int k = 1; k < steps; ++k) {
        const QPoint at(line.x1() + static_cast<int>(std::lround(double(line.dx()) * k / steps)),
                        line.y1() + static_cast<int>(std::lround(double(line.dy()) * k / steps)));
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = shown.rect().contains(at + QPoint(dx, dy)) &&
                   (shown.pixel(at + QPoint(dx, dy)) & 0xFFFFFF) == (grid & 0xFFFFFF);
        ++sampled;
        if (!near) ++broken;
      }
    }
    EXPECT_GT(sampled, 200);
    EXPECT_EQ(broken, 0);
    // The lines cross the surface: some of their neighbours are the
    // surface's colours, neither the background nor the grid.
    int overSurface = 0;
    for (const QLine& line : lines) {
      const QPoint mid = line.center() + QPoint(2, 2);
      if (!shown.rect().contains(mid)) continue;
      const QRgb c = shown.pixel(mid) & 0xFFFFFF;
      if (c != (white & 0xFFFFFF) && c != (grid & 0xFFFFFF) && c != 0) ++overSurface;
    }
    EXPECT_GT(overSurface, 0);

    // A graphic object of the plot lies over the picture.
    ASSERT_NO_FATAL_FAILURE(AddMagentaBox(*doc));
    view->Canvas()->update();
    user.Pump(100);
    EXPECT_TRUE(ShowsMagentaBox(*view));
    EXPECT_EQ(view->LastPaint().objects, 1);
  });
  EXPECT_EQ(status, 0);
}

// Saved with its schematic, a 3D plot of a Monte Carlo run comes back
// with its settings after the next run.
// File > Exit Analysis closes the 3D plot with its analysis; the circuit
// keeps it, and the next run opens it again over the new runs.
TEST_F(Graph3DWindowTest, LeavingTheAnalysisClosesThePlotAndTheNextRunOpensIt) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DDoc* doc = ShownGraph(user)->Graph();
    CCTDoc* circuit = doc->ownerDoc;
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    EXPECT_TRUE(user.WaitUntil([&] { return ShownGraph(user) == nullptr; }));
    EXPECT_EQ(Graph3DWindowsOf(circuit, kAnalysisTransient), std::vector<CG3DDoc*>{doc});
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    EXPECT_EQ(ShownGraph(user)->Graph(), doc);
    EXPECT_TRUE(user.WaitUntil([&] { return doc->dataReady == 1; })) << doc->messageText;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(Graph3DWindowTest, ASavedSchematicOpensItsThreeDPlotsAgain) {
  std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::string off = "Status=Off\r\n", runs = "Number of Runs\r\n";
  ASSERT_NE(text.find(off), std::string::npos);
  text.replace(text.find(off), off.size(), "Status=On\r\n");
  ASSERT_NE(text.find(runs), std::string::npos);
  text.replace(text.find(runs), runs.size(), "Number of Runs=5\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const auto runAndWait = [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
  };
  std::string expression;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    // OK on the plot's sheet: the schematic that keeps it has changed.
    auto* run = dynamic_cast<CSchematicRunDoc*>(view->Graph()->ownerDoc);
    ASSERT_NE(run, nullptr);
    run->Schematic().modified = false;
    // The Z variable the sheet shows is kept with the plot.
    ASSERT_TRUE(InPropertySheet(user, view, {}, 1));
    EXPECT_TRUE(run->Schematic().modified);
    EXPECT_EQ(view->Graph()->selection.secondVariable, kAxisCodeMonteCarlo);
    ASSERT_EQ(view->Graph()->dataReady, 1) << view->Graph()->messageText;
    EXPECT_EQ(view->Graph()->zCode, kAxisCodeMonteCarlo);
    expression = view->Graph()->settings.expression;
    ASSERT_TRUE(ClickTool(user, view, kCmdG3DXUp + 1));  // Y up
    EXPECT_EQ(view->Graph()->settings.yRot, 40);
    // The plot's graphic object is saved with it.
    ASSERT_NO_FATAL_FAILURE(AddMagentaBox(*view->Graph()));
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    user.Pump(50);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  ASSERT_NE(saved.find("[Graph 3D]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[AObject]", saved.find("[Graph 3D]")), std::string::npos) << saved;

  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NO_FATAL_FAILURE(runAndWait(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr && ShownGraph(user)->Graph()->dataReady; }));
    const CG3DDoc* doc = ShownGraph(user)->Graph();
    EXPECT_EQ(doc->settings.expression, expression);
    EXPECT_EQ(doc->settings.yRot, 40);
    EXPECT_EQ(doc->grid.rows, 41);
    EXPECT_EQ(doc->selection.secondVariable, kAxisCodeMonteCarlo);
    EXPECT_EQ(doc->settings.performance, 0);
    // Its object came back and is drawn.
    user.Pump(100);
    EXPECT_TRUE(ShowsMagentaBox(*ShownGraph(user)));
  });
  EXPECT_EQ(status, 0);
}

// The Rectangle button of the plot's tool bar and a drag over the plot:
// the rectangle shows in the window and is saved with the schematic. The
// shape tools wait while a run goes on.
TEST_F(Graph3DWindowTest, TheRectangleToolDrawsOverThePlotAndTheFileKeepsIt) {
  std::string text = ReadWholeFile(Example("rc_lowpass_schematic.cir"));
  const std::string off = "Status=Off\r\n", runs = "Number of Runs\r\n";
  ASSERT_NE(text.find(off), std::string::npos);
  text.replace(text.find(off), off.size(), "Status=On\r\n");
  ASSERT_NE(text.find(runs), std::string::npos);
  text.replace(text.find(runs), runs.size(), "Number of Runs=5\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    // The bar's buttons past a narrow window's edge: the user widens it.
    user.MainWindow()->resize(1900, 1000);
    view->frame->setGeometry(0, 0, 1500, 800);
    view->frame->mdiArea()->setActiveSubWindow(view->frame);
    user.Pump(100);
    QToolButton* button = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      button = WindowBarButton(view, kCmdRect);
      return button && button->isEnabled();
    }));
    // A run going on greys the tool.
    RunFlags().runActive.store(1);
    EXPECT_TRUE(user.WaitUntil([&] { return !button->isEnabled(); }));
    RunFlags().runActive.store(0);
    ASSERT_TRUE(user.WaitUntil([&] { return button->isEnabled(); }));
    user.Click(button, button->rect().center());
    ASSERT_EQ(doc->tool, kCmdRect);

    QWidget* canvas = view->Canvas();
    const QImage before = canvas->grab().toImage();
    const QPoint from(canvas->width() / 20, canvas->height() * 17 / 20);
    const QPoint to(canvas->width() / 5, canvas->height() * 19 / 20);
    Drag(user, canvas, from, to);
    user.Pump(100);
    ASSERT_NE(doc->graphicObjects.head, nullptr);
    const auto* box = static_cast<const PlotGraphicObject*>(doc->graphicObjects.head);
    EXPECT_EQ(box->objectKind, kObjRectangle);
    // Its outline is in the grabbed window where the mouse drew it: the
    // left edge's pixels changed.
    const QImage after = canvas->grab().toImage();
    if (const char* out = std::getenv("ORVX_GRAPH3D_SHAPE_SHOT")) after.save(out);
    int changed = 0, sampled = 0;
    for (int y = from.y() + 2; y < to.y() - 2; ++y, ++sampled) {
      bool near = false;
      for (int dx = -1; dx <= 1 && !near; ++dx) near = after.pixel(from.x() + dx, y) != before.pixel(from.x() + dx, y);
      if (near) ++changed;
    }
    EXPECT_GT(sampled, 10);
    EXPECT_EQ(changed, sampled);

    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    user.Pump(50);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  const std::size_t section = saved.find("[Graph 3D]");
  ASSERT_NE(section, std::string::npos) << saved;
  const std::size_t object = saved.find("[AObject]", section);
  ASSERT_NE(object, std::string::npos) << saved.substr(section, 2000);
  EXPECT_NE(saved.find("Object=Rectangle", object), std::string::npos) << saved.substr(object, 900);
}

// Double-clicking the plot opens its property sheet: OK takes a typed
// title and reversed Z rows and rebuilds the surface; Cancel keeps it.
TEST_F(Graph3DWindowTest, ThePropertySheetAppliesOnOKAndRestoresOnCancel) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->grid.zs.front(), 27);

    std::string shownTitle, curve;
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      auto* title = sheet.findChild<QLineEdit*>(QString::number(kG3DTitleEdit));
      shownTitle = title->text().toStdString();
      curve = sheet.PlotPage()->CurveCombo()->currentText().toStdString();
      ClickBox(sheet, kG3DGeneratedTitleBox);
      title->selectAll();
      QTest::keyClicks(title, "RC surface");
      ClickBox(sheet, kG3DFlipZBox);
      ShowTab(sheet, 1);
      TypeInto(sheet, kG3DPatchesXEdit, "0");
      ClickBox(sheet, kG3DOptionBoxFirst + 3);  // Grid off
    }, 1));
    EXPECT_EQ(doc->settings.grid, 0);
    EXPECT_EQ(doc->settings.patchesX, 2);
    EXPECT_EQ(doc->grid.columns, 3);
    EXPECT_EQ(shownTitle, doc->TitleText(true));
    EXPECT_EQ(curve, "V(OUT)");
    EXPECT_EQ(doc->settings.flipZ, 1);
    EXPECT_EQ(doc->grid.zs.front(), 127);
    EXPECT_NE(user.FindWindow("Graph3D:RC surface"), nullptr);

    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      ShowTab(sheet, 0);
      ClickBox(sheet, kG3DFlipZBox);
      ClickBox(sheet, kG3DGeneratedTitleBox);
      ShowTab(sheet, 1);
      TypeInto(sheet, kG3DPatchesXEdit, "x");
      ClickBox(sheet, kG3DOptionBoxFirst + 3);
    }, 2));
    EXPECT_EQ(doc->settings.grid, 0);
    EXPECT_EQ(doc->settings.patchesX, 2);
    EXPECT_EQ(doc->settings.flipZ, 1);
    EXPECT_FALSE(doc->generatedTitle);
    EXPECT_EQ(doc->grid.zs.front(), 127);
    EXPECT_NE(user.FindWindow("Graph3D:RC surface"), nullptr);
  });
  EXPECT_EQ(status, 0);
}


// Add 3D Plot opens the new plot's sheet: Cancel takes the plot away
// again. The colour page's mode 0 turns the options page's iso-lines on,
// a palette colour becomes the window's background on screen, the format
// page's slope unit is taken, and Cancel puts all twelve colours back.
TEST_F(Graph3DWindowTest, TheNewPlotsSheetAndItsColourAndFormatPages) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    int pages = 0;
    bool noPerformance = false;
    ASSERT_TRUE(AddThreeDPlot(user, [&](CG3DGetSheet& sheet) {
      pages = sheet.PageCount();
      // Temperature is the runs' one dimension.
      noPerformance = sheet.NoPerformanceChoice();
    }, 2));
    EXPECT_EQ(pages, 6);
    EXPECT_TRUE(noPerformance);
    EXPECT_EQ(ShownGraph(user), nullptr);
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(Graph3DWindowsOf(doc->ownerDoc, doc->parentPlot->analysisKind).size(), 1u);

    const Palette palette = ProgramPalette();
    int pick = 0;
    while (pick < kPaletteSize && (palette[static_cast<std::size_t>(pick)] & 0xFFFFFF) == 0xFFFFFF) ++pick;
    const std::uint32_t chosen = palette[static_cast<std::size_t>(pick)] & 0xFFFFFF;
    bool isolinesShown = false;
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      ShowTab(sheet, 1);
      ClickBox(sheet, kG3DOptionBoxFirst + 5);  // Isolines off
      ShowTab(sheet, 3);
      sheet.ColorPage()->SelectEntry(6);          // window background
      auto* swatch = sheet.findChild<QToolButton*>(QString::number(kG3DPaletteFirst + pick));
      ASSERT_NE(swatch, nullptr);
      QTest::mouseClick(swatch, Qt::LeftButton);
      auto* none = sheet.findChild<QRadioButton*>(QString::number(kG3DColorModeFirst));
      ASSERT_NE(none, nullptr);
      QTest::mouseClick(none, Qt::LeftButton, Qt::NoModifier, QPoint(6, none->height() / 2));
      ShowTab(sheet, 1);
      isolinesShown = sheet.findChild<QCheckBox*>(QString::number(kG3DOptionBoxFirst + 5))->isChecked();
      ShowTab(sheet, 2);
      auto* slope = sheet.findChild<QComboBox*>(QString::number(kG3DSlopeCombo));
      ASSERT_NE(slope, nullptr);
      slope->setFocus();
      QTest::keyClick(slope, Qt::Key_End);
      // The number-format dialog answers with five digits.
      sheet.FormatPage()->editFormat = [](FormatSpec& f) {
        SetFormatSpec(&f, "5");
        return true;
      };
      QTest::mouseClick(sheet.findChild<QPushButton*>(QString::number(kG3DValueFormatButton)), Qt::LeftButton);
      EXPECT_EQ(sheet.findChild<QLineEdit*>(QString::number(kG3DValueFormatLabel))->text().toStdString(),
                FormatSpec{doc->settings.valueFormat[0]}.GetLabel());
      ShowTab(sheet, 4);
      ShowTab(sheet, 5);
    }, 1));
    EXPECT_TRUE(isolinesShown);
    EXPECT_EQ(doc->settings.color, 0);
    EXPECT_EQ(doc->settings.isolines, 1);
    EXPECT_EQ(doc->settings.slopeCalculation, 2);
    EXPECT_STREQ(doc->settings.valueFormat[0].text, "5");
    EXPECT_EQ(doc->settings.windowBackground, chosen);
    const QImage shown = view->Canvas()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, shown.height() - 2).rgb() & 0xFFFFFF,
              QColor(chosen & 0xFF, (chosen >> 8) & 0xFF, (chosen >> 16) & 0xFF).rgb() & 0xFFFFFF);

    const Graph3DColourSet before = Graph3DColours(*doc);
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      ShowTab(sheet, 3);
      for (int entry : {9, 10, 11}) {
        sheet.ColorPage()->SelectEntry(entry);
        QTest::mouseClick(sheet.findChild<QToolButton*>(QString::number(kG3DPaletteFirst + (pick + 1) % kPaletteSize)),
                          Qt::LeftButton);
      }
      auto* ramp = sheet.findChild<QRadioButton*>(QString::number(kG3DColorModeFirst + 6));
      QTest::mouseClick(ramp, Qt::LeftButton, Qt::NoModifier, QPoint(6, ramp->height() / 2));
      ShowTab(sheet, 2);
      sheet.FormatPage()->editFormat = [](FormatSpec& f) {
        SetFormatSpec(&f, "7");
        return true;
      };
      for (int button : {kG3DScaleFormatButton + 2, kG3DValueFormatButton, kG3DFormulaFormatButton})
        QTest::mouseClick(sheet.findChild<QPushButton*>(QString::number(button)), Qt::LeftButton);
    }, 2));
    EXPECT_STREQ(doc->settings.valueFormat[0].text, "5");
    EXPECT_STREQ(doc->settings.scaleFormat[2].text, "2");
    EXPECT_STREQ(doc->settings.formulaFormat.text, "3");
    const Graph3DColourSet after = Graph3DColours(*doc);
    for (int i = 0; i < kG3DColorItems; ++i) EXPECT_EQ(after.c[i], before.c[i]) << i;
    EXPECT_EQ(doc->settings.color, 0);
  });
  EXPECT_EQ(status, 0);
}


// Print Window of a 3D plot prints it alone on one sheet through the
// analysis print layout, which lists it beside the other windows.
class Graph3DPrintTest : public UserPathFixture {
 protected:
  void SetUp() override { SetPrintHost(&printer_); }
  void TearDown() override { SetPrintHost(nullptr); }
  std::string pdfPath_ = dir_.Path("printed.pdf");
  PdfPrintHost printer_{pdfPath_, 100};
};

TEST_F(Graph3DPrintTest, PrintWindowPutsTheThreeDPlotOnOneSheet) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    const std::vector<PrintLayoutEntry> listed = BuildPrintLayoutList(nullptr, true);
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const PrintLayoutEntry& e) { return e.graph3d == view; }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "Print Window").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("File", "Print Window"));
    ASSERT_TRUE(user.WaitUntil([&] { return PdfPages(ReadWholeFile(pdfPath_)) == 1; }));
  });
  EXPECT_EQ(status, 0);
}

// With Flash Cursor on, the cursors of a window in cursor mode go for a
// moment every 750 ms; the tool bar's font command edits the text font.
TEST_F(Graph3DWindowTest, FlashingCursorsAndTheFontCommand) {
  const std::string file = dir_.Write("rc.cir", kDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    ASSERT_TRUE(AddThreeDPlot(user, [&](CG3DGetSheet& sheet) {
      ShowTab(sheet, 1);
      ClickBox(sheet, kG3DOptionBoxFirst + 6);  // Flash Cursor
    }));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    ASSERT_EQ(view->Graph()->settings.flashCursor, 1);
    EXPECT_EQ(view->Flashes(), 0);
    ASSERT_TRUE(ClickTool(user, view, kCmdCursor));
    QTest::mouseClick(view->Canvas(), Qt::LeftButton, Qt::NoModifier, view->Canvas()->rect().center());
    view->Canvas()->setFocus();
    ASSERT_TRUE(user.WaitUntil([&] { return view->CursorsHidden(); }, 3000));
    ASSERT_TRUE(user.WaitUntil([&] { return !view->CursorsHidden(); }, 1000));
    EXPECT_GE(view->Flashes(), 1);

    const int height = view->Graph()->settings.font.height;
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* sheet = dynamic_cast<CFontProp*>(QApplication::activeModalWidget());
      if (!sheet || ran || !sheet->isVisible()) return;
      ran = true;
      QComboBox* size = sheet->FontPage()->Combo(kFontSizeCombo);
      size->lineEdit()->selectAll();
      QTest::keyClicks(size->lineEdit(), "20");
      QTest::keyClick(size->lineEdit(), Qt::Key_Return);
      if (auto* b = sheet->findChild<QPushButton*>(QString::number(1))) QTest::mouseClick(b, Qt::LeftButton);
    });
    poll.start(20);
    ASSERT_TRUE(ClickTool(user, view, kCmdPlotFont));
    user.WaitUntil([&] { return ran && !QApplication::activeModalWidget(); });
    poll.stop();
    EXPECT_TRUE(ran);
    EXPECT_NE(view->Graph()->settings.font.height, height);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// The RC stage stepped over three temperatures and two resistances.
constexpr char kTwoWayDeck[] =
    "Two-way RC stage\n.PARAM RV=1k\nV1 IN 0 PULSE 0 1 0 1n 1n 10u 20u\nR1 IN OUT {RV} TC1=0.01\nC1 OUT 0 1n\n"
    ".OPTIONS TNOM=27\n.TRAN 50n 2u\n.STEP TEMP LIST 27 77 127\n.STEP PARAM RV LIST 1k 2k\n"
    ".PRINT TRAN V(OUT)\n.PLOT TRAN V(OUT)\n.END\n";

// V(OUT) of the stage at 1 us: 1 - exp(-1us / (RV (1 + 0.01 (T - 27)) 1nF)).
double OutputAt1us(double rv, double temperature) {
  return 1 - std::exp(-1e-6 / (rv * (1 + 0.01 * (temperature - 27)) * 1e-9));
}

// On the plot page: "Performance" with an expression over the runs puts
// the temperature on X and the resistance on Z; the case combo of the
// dimension neither axis spans picks the run of a curve surface, which the
// title names; Cancel puts the curve back.
TEST_F(Graph3DWindowTest, APerformanceSurfaceOverTwoRunVariablesAndTheCaseCombos) {
  const std::string file = dir_.Write("rc2.cir", kTwoWayDeck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "rc2"), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Add 3D Plot").enabled; }, 30000));
    bool offered = false, expressionOff = false, expressionOn = false;
    int xEntries = 0;
    ASSERT_TRUE(AddThreeDPlot(user, [&](CG3DGetSheet& sheet) {
      CG3DPlotPage* page = sheet.PlotPage();
      QComboBox* curve = page->CurveCombo();
      const int at = curve->findText(kG3DPerformanceText);
      offered = at >= 0;
      expressionOff = !page->ExpressionEdit()->isEnabled();
      if (!offered) return;
      curve->setCurrentIndex(at);
      expressionOn = page->ExpressionEdit()->isEnabled();
      xEntries = page->XVariableCombo()->count();
      const int temperature = page->XVariableCombo()->findData(kCaseKindTemperature);
      if (temperature >= 0) page->XVariableCombo()->setCurrentIndex(temperature);
      page->ExpressionEdit()->selectAll();
      QTest::keyClicks(page->ExpressionEdit(), "Y_Level(V(OUT),1,1,1u)");
    }));
    ASSERT_TRUE(offered);
    EXPECT_TRUE(expressionOff);
    EXPECT_TRUE(expressionOn);
    EXPECT_EQ(xEntries, 2);
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DView* view = ShownGraph(user);
    CG3DDoc* doc = view->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(doc->settings.performance, 1);
    EXPECT_EQ(doc->xCode, kCaseKindTemperature);
    ASSERT_GE(doc->zCode, kCaseKindStepRow);
    const Graph3DGrid& g = doc->grid;
    // The grid's corners are the four extreme runs' values at 1 us.
    EXPECT_EQ(g.xs.front(), 27);
    EXPECT_EQ(g.xs.back(), 127);
    EXPECT_EQ(g.zs.front(), 1000);
    EXPECT_EQ(g.zs.back(), 2000);
    EXPECT_NEAR(g.Value(0, 0), OutputAt1us(1000, 27), 5e-3);
    EXPECT_NEAR(g.Value(0, g.columns - 1), OutputAt1us(1000, 127), 5e-3);
    EXPECT_NEAR(g.Value(g.rows - 1, 0), OutputAt1us(2000, 27), 5e-3);
    EXPECT_NEAR(g.Value(g.rows - 1, g.columns - 1), OutputAt1us(2000, 127), 5e-3);
    EXPECT_NE(user.FindWindow("Graph3D:Y_Level(V(OUT),1,1,1u) vs"), nullptr);

    // Back to the curve over time and resistance: the temperature's case
    // combo is enabled and picks 77 degrees.
    bool caseEnabled = false;
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      CG3DPlotPage* page = sheet.PlotPage();
      page->CurveCombo()->setCurrentIndex(page->CurveCombo()->findText("V(OUT)"));
      QComboBox* temperature = page->CaseCombo(kCaseKindTemperature);
      if (!temperature) return;
      caseEnabled = temperature->isEnabled() && temperature->isVisible();
      temperature->setCurrentIndex(temperature->findText(QStringLiteral("77")) >= 0
                                       ? temperature->findText(QStringLiteral("77"))
                                       : 1);
    }, 1));
    EXPECT_TRUE(caseEnabled);
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(doc->settings.performance, 0);
    EXPECT_EQ(doc->selection.temperature, 1);
    // The last point of each row is V(OUT) at 2 us, 77 degrees.
    EXPECT_NEAR(g.Value(0, g.columns - 1), 1 - std::exp(-2e-6 / (1000 * 1.5e-9)), 5e-3);
    EXPECT_NEAR(g.Value(g.rows - 1, g.columns - 1), 1 - std::exp(-2e-6 / (2000 * 1.5e-9)), 5e-3);
    // Each row's branch record is the chosen run's: the title names the
    // temperature neither axis spans.
    ASSERT_EQ(doc->rowBranches.size(), static_cast<std::size_t>(g.rows));
    ASSERT_EQ(doc->rowSourceBranches.size(), static_cast<std::size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) {
      EXPECT_EQ(doc->rowBranches[static_cast<std::size_t>(r)].temperature, 77) << r;
      EXPECT_GE(doc->rowSourceBranches[static_cast<std::size_t>(r)], 0) << r;
    }
    EXPECT_NE(user.FindWindow("Graph3D:V(OUT) vs T vs RV : Temperature = 77"), nullptr) << doc->WindowTitle();

    // The next temperature chosen in its case combo with the keyboard: the
    // generated title names it at once; Cancel leaves the plot as it was.
    std::string titleShown;
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      CG3DPlotPage* page = sheet.PlotPage();
      QComboBox* temperature = page->CaseCombo(kCaseKindTemperature);
      if (!temperature) return;
      temperature->setFocus();
      QTest::keyClick(temperature, Qt::Key_Down);
      titleShown = page->TitleEdit()->text().toStdString();
    }, 2));
    EXPECT_EQ(titleShown, "V(OUT) vs T vs RV : Temperature = 127");
    EXPECT_NE(user.FindWindow("Graph3D:V(OUT) vs T vs RV : Temperature = 77"), nullptr) << doc->WindowTitle();

    // Cancel keeps the document's choices.
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      CG3DPlotPage* page = sheet.PlotPage();
      page->CurveCombo()->setCurrentIndex(page->CurveCombo()->findText(kG3DPerformanceText));
    }, 2));
    EXPECT_EQ(doc->settings.performance, 0);
    EXPECT_EQ(doc->selection.temperature, 1);

    // An expression that does not compile leaves an empty plot that says why.
    ASSERT_TRUE(InPropertySheet(user, view, [&](CG3DGetSheet& sheet) {
      CG3DPlotPage* page = sheet.PlotPage();
      page->CurveCombo()->setCurrentIndex(page->CurveCombo()->findText(kG3DPerformanceText));
      page->ExpressionEdit()->selectAll();
      QTest::keyClicks(page->ExpressionEdit(), "Y_Level(V(OUT),1,");
    }, 1));
    EXPECT_EQ(doc->settings.performance, 1);
    EXPECT_EQ(doc->dataReady, 0);
    EXPECT_FALSE(doc->messageText.empty());
  });
  EXPECT_EQ(status, 0);
}

// Analysis > <analysis>... on the open example, the limits' fields typed
// (object name, text), Run clicked; true once the run has ended and a 3D
// plot can be added from the analysis's menu.
bool RunDistortion(UserPath& user, const std::string& analysis, const std::string& menu,
                   const std::vector<std::pair<const char*, const char*>>& fields) {
  if (!user.WaitUntil([&] { return user.FindMenuItem("Analysis", analysis + "...").enabled; })) return false;
  user.AnswerDialog("Did you know?", "OK");
  for (int i = 0; i < 4; ++i) user.AnswerDialog("OV11 Error", "OK");
  if (!user.ChooseMenu("Analysis", analysis + "...")) return false;
  QWidget* limits = nullptr;
  if (!user.WaitUntil([&] { return (limits = user.FindWindow(analysis + " Limits")) != nullptr; }) ||
      !user.WaitUntil([&] { return user.FindWindow(analysis + " Plot:") != nullptr; }))
    return false;
  for (const auto& [id, text] : fields) {
    auto* edit = limits->findChild<QLineEdit*>(id);
    if (!edit) return false;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  QPushButton* run = nullptr;
  for (QPushButton* b : limits->findChildren<QPushButton*>())
    if (b->text().remove('&') == "Run") run = b;
  if (!run) return false;
  user.Click(run, run->rect().center());
  return user.WaitUntil(
      [&] { return RunFlags().runActive.load() == 0 && user.FindMenuItem(menu, "Add 3D Plot").enabled; }, 30000);
}

// The surface of a distortion run over two temperatures against the run's
// own measures: per temperature the (X quantity, value) points by X,
// interpolated linearly at the grid's X (the ends held), then linearly in
// the temperature.
// The Z value of a branch: its temperature, unless told otherwise.
using BranchZ = std::function<double(const BranchRecord&)>;

void ExpectDistortionSurface(const CG3DDoc& doc, double z1 = 27, double z2 = 77,
                             const BranchZ& zOf = [](const BranchRecord& b) { return b.temperature; }) {
  auto* analysis = dynamic_cast<CG2DDoc*>(doc.parentPlot);
  ASSERT_NE(analysis, nullptr);
  std::map<double, std::map<double, double>> runs;
  const auto xFlags = static_cast<std::uint32_t>(doc.selection.distortionXFlags);
  const auto yFlags = static_cast<std::uint32_t>(doc.selection.distortionYFlags);
  for (std::size_t b = 0; b < analysis->branches.size(); ++b) {
    double x = 0, y = 0;
    ASSERT_EQ(EvalDistMeasureAt(*analysis, &x, static_cast<int>(b), xFlags, doc.selection.harmonic), 0);
    ASSERT_EQ(EvalDistMeasureAt(*analysis, &y, static_cast<int>(b), yFlags, doc.selection.harmonic), 0);
    runs[zOf(analysis->branches[b])][x] = y;
  }
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs.begin()->second.size(), 3u);
  auto along = [](const std::map<double, double>& points, double x) {
    auto hi = points.lower_bound(x);
    if (hi == points.end()) return std::prev(hi)->second;
    if (hi == points.begin() || hi->first == x) return hi->second;
    auto lo = std::prev(hi);
    return lo->second + (hi->second - lo->second) * (x - lo->first) / (hi->first - lo->first);
  };
  const double t1 = runs.begin()->first, t2 = runs.rbegin()->first;
  EXPECT_DOUBLE_EQ(t1, z1);
  EXPECT_DOUBLE_EQ(t2, z2);
  const Graph3DGrid& g = doc.grid;
  EXPECT_DOUBLE_EQ(g.zs.front(), t1);
  EXPECT_DOUBLE_EQ(g.zs.back(), t2);
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) {
      const double x = g.xs[static_cast<std::size_t>(c)], z = g.zs[static_cast<std::size_t>(r)];
      // Between the runs in Z's own scale (a frequency's is logarithmic).
      const double t = doc.axes.linear[2] ? (z - t1) / (t2 - t1) : std::log(z / t1) / std::log(t2 / t1);
      const double want = along(runs.begin()->second, x) * (1 - t) + along(runs.rbegin()->second, x) * t;
      ASSERT_NEAR(g.Value(r, c), want, 1e-9 * (1 + std::fabs(want))) << r << "," << c;
    }
}

// A harmonic distortion run of the example amplifier at two temperatures
// (typed as "77,27,50") and three input levels ("100m,25m,2"): Add 3D Plot
// in the Distortion menu opens the distortion run's plot page, whose X
// lists the sweep's products and whose Y the distortion quantities; the
// third harmonic in dB chosen there gives a surface over the input level
// and the temperature whose heights are the run's own measures resampled
// (by hand below: linear in the level in dB, then in the temperature).
// The schematic saved keeps the plot's quantities.
TEST_F(Graph3DWindowTest, AHarmonicRunsSurfaceIsItsHarmonicOverLevelAndTemperature) {
  const std::string file = Example("bjt_amplifier_schematic.cir");
  std::uint32_t xFlags = 0, yFlags = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // The input level (field 2) and the temperature (field 6).
    ASSERT_TRUE(RunDistortion(user, "Harmonic Distortion", "Distortion", {{"17133", "100m,25m,2"}, {"17137", "77,27,50"}}));

    int analysisType = -1;
    QStringList xItems, yItems, zItems;
    bool harmonicOff = false, harmonicOn = false;
    QString title;
    bool chosen = false;
    ASSERT_TRUE(InSheet(user, [&] { chosen = user.ChooseMenu("Distortion", "Add 3D Plot"); },
                        [&](CG3DGetSheet& sheet) {
                          CG3DPlotPage* page = sheet.PlotPage();
                          analysisType = page->Analysis();
                          for (int i = 0; i < page->XVariableCombo()->count(); ++i)
                            xItems << page->XVariableCombo()->itemText(i);
                          for (int i = 0; i < page->ZVariableCombo()->count(); ++i)
                            zItems << page->ZVariableCombo()->itemText(i);
                          if (!page->CurveCombo() || !page->HarmonicEdit()) return;
                          for (int i = 0; i < page->CurveCombo()->count(); ++i)
                            yItems << page->CurveCombo()->itemText(i);
                          harmonicOff = !page->HarmonicEdit()->isEnabled();
                          // The harmonic in dB of the voltage, the third.
                          page->CurveCombo()->setCurrentIndex(page->CurveCombo()->findData(0x80000 | 0x40 | 0x2000));
                          harmonicOn = page->HarmonicEdit()->isEnabled() && page->HarmonicEdit()->isVisible();
                          page->HarmonicEdit()->setFocus();
                          page->HarmonicEdit()->selectAll();
                          QTest::keyClicks(page->HarmonicEdit(), "3");
                          title = page->TitleEdit()->text();
                        },
                        1));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(analysisType, 3);
    const std::string xs = xItems.join('|').toStdString(), ys = yItems.join('|').toStdString();
    EXPECT_NE(xs.find("VIN"), std::string::npos) << xs;
    EXPECT_NE(ys.find("THDV(%)"), std::string::npos) << ys;
    // A harmonic is named for any number: the edit beside the list holds it.
    EXPECT_NE(ys.find("|HxV(dB)|"), std::string::npos) << ys;
    EXPECT_EQ(ys.find("H1"), std::string::npos) << ys;
    EXPECT_EQ(ys.find("OUT"), std::string::npos) << "curves offered: " << ys;
    EXPECT_EQ(zItems.join('|').toStdString(), "Temperature");
    EXPECT_TRUE(harmonicOff);  // THD needs no harmonic number
    EXPECT_TRUE(harmonicOn);
    EXPECT_TRUE(title.startsWith("H3V(dB) vs POUT (dB) vs Temperature")) << title.toStdString();

    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DDoc* doc = ShownGraph(user)->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(doc->selection.harmonic, 3);
    EXPECT_EQ(doc->xCode, 1051);
    EXPECT_EQ(doc->zCode, 1);
    const Graph3DGrid& g = doc->grid;
    EXPECT_EQ(doc->axes.linear[0], 1);  // the level in dB
    EXPECT_EQ(doc->axes.linear[1], 1);  // the harmonic in dB
    ASSERT_NO_FATAL_FAILURE(ExpectDistortionSurface(*doc));
    // The heights differ: the harmonic grows with the level.
    EXPECT_GT(g.range[1][1] - g.range[1][0], 1.0);
    EXPECT_EQ(doc->WindowTitle().rfind("Graph3D:H3V(dB) vs ", 0), 0u) << doc->WindowTitle();
    xFlags = static_cast<std::uint32_t>(doc->selection.distortionXFlags);
    yFlags = static_cast<std::uint32_t>(doc->selection.distortionYFlags);
    // Saved with the schematic.
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("bjt_amplifier_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    user.Pump(50);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  ASSERT_NE(saved.find("[Graph 3D]"), std::string::npos);
  // The plot's quantities as the file's reader takes them back.
  const std::string section = saved.substr(saved.find("[Graph 3D]"));
  EXPECT_NE(section.find("Analysis=HmDistortion"), std::string::npos);
  EXPECT_NE(section.find("ZData=1"), std::string::npos);
  auto value = [&](const std::string& key) {
    const std::size_t at = section.find("\n" + key + "=");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + key.size() + 2;
    return section.substr(from, section.find_first_of("\r\n", from) - from);
  };
  std::int32_t harmonic = 0, none = 0;
  EXPECT_EQ(ParseDistortionQuantity(3, value("WhatToPlotY").c_str(), &harmonic), yFlags) << section.substr(0, 1500);
  EXPECT_EQ(harmonic, 3);
  EXPECT_EQ(ParseDistortionQuantity(3, value("WhatToPlot").c_str(), &none), xFlags);

  EXPECT_EQ(status, 0);
}

// An intermodulation run of the example over two temperatures and three
// F2 levels: its 3D plot page has no curve list but the product, form,
// measure and scale buttons; IM2 clicked there (in place of IM3) enables
// its products and gives a surface of IM2 over the level and the
// temperature; the page opened again shows that choice, and Cancel keeps it.
TEST_F(Graph3DWindowTest, AnIntermodulationRunsSurfaceTakesItsQuantityFromTheButtons) {
  const std::string file = Example("bjt_amplifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // The F2 level (field 5) and the temperature (field 9).
    const bool ran =
        RunDistortion(user, "Intermodulation Distortion", "Intermodulation", {{"17136", "100m,25m,2"}, {"17140", "77,27,50"}});
    ASSERT_TRUE(ran);
    bool noCurves = false, productsOff = false, productsOn = false, im3 = false, im2 = false;
    QString title;
    bool chosen = false;
    ASSERT_TRUE(InSheet(user, [&] { chosen = user.ChooseMenu("Intermodulation", "Add 3D Plot"); },
                        [&](CG3DGetSheet& sheet) {
                          CG3DPlotPage* page = sheet.PlotPage();
                          noCurves = page->Analysis() == 4 && page->CurveCombo() == nullptr;
                          auto button = [&](int id) { return sheet.findChild<QRadioButton*>(QString::number(id)); };
                          if (!button(2312) || !button(2315) || !button(2317)) return;
                          im3 = button(2313)->isChecked() && button(2317)->isEnabled();  // the default
                          QTest::mouseClick(button(2312), Qt::LeftButton, Qt::NoModifier,
                                            QPoint(8, button(2312)->height() / 2));
                          im2 = button(2312)->isChecked() && !button(2313)->isChecked();
                          productsOff = !button(2317)->isEnabled();  // the IM3 products need IM3
                          productsOn = button(2315)->isEnabled();
                          title = page->TitleEdit()->text();
                        },
                        1));
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(noCurves);
    EXPECT_TRUE(productsOff);
    EXPECT_TRUE(im3);
    EXPECT_TRUE(im2);
    EXPECT_TRUE(productsOn);
    EXPECT_TRUE(title.contains("IM2")) << title.toStdString();
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DDoc* doc = ShownGraph(user)->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(doc->selection.distortionYFlags & 0x60000, 0x20000) << std::hex << doc->selection.distortionYFlags;
    EXPECT_EQ(doc->zCode, 1);
    ASSERT_NO_FATAL_FAILURE(ExpectDistortionSurface(*doc));
    EXPECT_NE(doc->WindowTitle().find("IM2"), std::string::npos) << doc->WindowTitle();

    // A double click opens the page on the plot's choice; IM3 clicked and
    // Cancel keep IM2 and its surface.
    const std::int32_t kept = doc->selection.distortionYFlags;
    bool shown = false;
    ASSERT_TRUE(InPropertySheet(user, ShownGraph(user), [&](CG3DGetSheet& sheet) {
      auto* im2 = sheet.findChild<QRadioButton*>("2312");
      auto* im3 = sheet.findChild<QRadioButton*>("2313");
      if (!im2 || !im3) return;
      shown = im2->isChecked() && !im3->isChecked();
      QTest::mouseClick(im3, Qt::LeftButton, Qt::NoModifier, QPoint(8, im3->height() / 2));
    }, 2));
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->selection.distortionYFlags, kept);
    ASSERT_EQ(doc->dataReady, 1);
    ASSERT_NO_FATAL_FAILURE(ExpectDistortionSurface(*doc));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// A harmonic run of the example amplifier over two fundamentals typed as
// the Log sweep "2K,1K,2" (1 and 2 kHz; its step once gave a 2 Hz window
// that never ended) and three input levels: the 3D plot's Z offers the
// frequency, and the third harmonic over the output level and F is the
// run's own measures resampled. Saved, the schematic keeps the limits as
// typed and the plot's quantities by name; opened again and run from its
// limits, the plot comes back with the same grid; its level edited in the
// file to the RMS form, the harmonic comes back in that form too.
TEST_F(Graph3DWindowTest, AHarmonicRunOverItsFundamentalsKeepsItsSurfaceInTheFile) {
  const std::string file = Example("bjt_amplifier_schematic.cir");
  const int fRow = kCaseKindStepRow + kDistortionSweepRow;
  const BranchZ frequency = [](const BranchRecord& b) { return b.steppedValues[kDistortionSweepRow]; };
  Graph3DGrid kept;
  int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(RunDistortion(user, "Harmonic Distortion", "Distortion",
                              {{"17131", "2K,1K,2"}, {"17133", "100m,25m,2"}}));
    QStringList zItems;
    ASSERT_TRUE(InSheet(user, [&] { user.ChooseMenu("Distortion", "Add 3D Plot"); },
                        [&](CG3DGetSheet& sheet) {
                          CG3DPlotPage* page = sheet.PlotPage();
                          for (int i = 0; i < page->ZVariableCombo()->count(); ++i)
                            zItems << page->ZVariableCombo()->itemText(i);
                          if (!page->CurveCombo() || !page->HarmonicEdit()) return;
                          page->CurveCombo()->setCurrentIndex(page->CurveCombo()->findData(0x80000 | 0x40 | 0x2000));
                          page->HarmonicEdit()->setFocus();
                          page->HarmonicEdit()->selectAll();
                          QTest::keyClicks(page->HarmonicEdit(), "3");
                        },
                        1));
    EXPECT_EQ(zItems.join('|').toStdString(), "F");
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
    CG3DDoc* doc = ShownGraph(user)->Graph();
    ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
    EXPECT_EQ(doc->zCode, fRow);
    EXPECT_EQ(doc->selection.harmonic, 3);
    EXPECT_EQ(doc->axes.linear[2], 0);  // F on a log axis
    ASSERT_NO_FATAL_FAILURE(ExpectDistortionSurface(*doc, 1000, 2000, frequency));
    kept = doc->grid;
    auto* circuit = qobject_cast<QMdiSubWindow*>(user.FindWindow("bjt_amplifier_schematic"));
    ASSERT_NE(circuit, nullptr);
    circuit->mdiArea()->setActiveSubWindow(circuit);
    user.Pump(50);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  ASSERT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  const std::size_t limits = saved.find("[Limits]\r\nAnalysis=HmDistortion\r\n");
  ASSERT_NE(limits, std::string::npos);
  EXPECT_NE(saved.find("F0=2K,1K,2\r\n", limits), std::string::npos);
  EXPECT_NE(saved.find("ISourceAmp=100m,25m,2\r\n", limits), std::string::npos);
  const std::size_t graph = saved.find("[Graph 3D]\r\nAnalysis=HmDistortion\r\n");
  ASSERT_NE(graph, std::string::npos);
  EXPECT_NE(saved.find("WhatToPlotY=H3V(dB)\r\n", graph), std::string::npos) << saved.substr(graph, 1500);
  EXPECT_NE(saved.find("WhatToPlot=POUT(dB)\r\n", graph), std::string::npos);

  // The level edited to its RMS form in the file: the harmonic read with it
  // takes that form too.
  std::string edited = saved;
  const std::size_t level = edited.find("WhatToPlot=POUT(dB)\r\n", graph);
  edited.replace(level, 19, "WhatToPlot=POUT_RMS(dB)");
  dir_.Write("bjt_amplifier_schematic.cir", edited);
  status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    // The limits come back as typed: Run alone repeats the run.
    ASSERT_TRUE(RunDistortion(user, "Harmonic Distortion", "Distortion", {}));
    ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr && ShownGraph(user)->Graph()->dataReady; }));
    const CG3DDoc* doc = ShownGraph(user)->Graph();
    EXPECT_EQ(doc->zCode, fRow);
    EXPECT_EQ(doc->selection.harmonic, 3);
    EXPECT_EQ(doc->selection.distortionYFlags & 0x600, 0x400);
    EXPECT_EQ(doc->WindowTitle().rfind("Graph3D:H3_RMSV(dB) vs POUT_RMS (dB) vs F", 0), 0u) << doc->WindowTitle();
    // RMS is the peak over the square root of 2: 10 log10(2) = 3.0103 dB
    // off both the output power and the harmonic's voltage, so the grid is
    // the one kept moved down by that much on both axes.
    const double rms = 10 * std::log10(2.0);
    const Graph3DGrid& g = doc->grid;
    ASSERT_EQ(g.rows, kept.rows);
    ASSERT_EQ(g.columns, kept.columns);
    EXPECT_EQ(g.zs, kept.zs);
    for (int c = 0; c < g.columns; ++c) ASSERT_NEAR(g.xs[c], kept.xs[c] - rms, 1e-9) << c;
    for (int r = 0; r < g.rows; ++r)
      for (int c = 0; c < g.columns; ++c)
        ASSERT_NEAR(g.Value(r, c), kept.Value(r, c) - rms, 1e-9 * (1 + std::fabs(kept.Value(r, c)))) << r << "," << c;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// A harmonic run over the fundamentals 1, 1.5 and 2 kHz (the Log sweep
// "2K,1K,1.5") at two input levels, its 3D plot added: every case runs
// Cycles (50) periods of its own fundamental, 50 ms, 33.3 ms and 25 ms,
// and its measures are those of the same case run alone. The cases once
// all ran periods of 1 kHz, so the 1.5 kHz case transformed one and a half
// of its periods (a THD near 74 %) and the 2 kHz case found its
// fundamental at its second harmonic.
TEST_F(Graph3DWindowTest, EachFundamentalOfAHarmonicRunRunsItsOwnPeriods) {
  constexpr std::uint32_t kTHD = 0xA220, kHarmonic = 0x80000 | 0x100 | 0x2000 | 0x200;
  // (F, level) -> THD, H1, H2 of each run.
  using Measures = std::map<std::pair<double, double>, std::array<double, 3>>;
  auto run = [&](const char* f0, Measures& out) {
    const std::string file = Example("bjt_amplifier_schematic.cir");
    return UserPath::Run(Arguments(file), [&](UserPath& user) {
      ASSERT_TRUE(RunDistortion(user, "Harmonic Distortion", "Distortion", {{"17131", f0}, {"17133", "20m,10m,2"}}));
      ASSERT_TRUE(InSheet(user, [&] { user.ChooseMenu("Distortion", "Add 3D Plot"); }, {}, 1));
      ASSERT_TRUE(user.WaitUntil([&] { return ShownGraph(user) != nullptr; }));
      const CG3DDoc* doc = ShownGraph(user)->Graph();
      ASSERT_EQ(doc->dataReady, 1) << doc->messageText;
      auto* analysis = dynamic_cast<CG2DDoc*>(doc->parentPlot);
      ASSERT_NE(analysis, nullptr);
      for (std::size_t b = 0; b < analysis->branches.size(); ++b) {
        const BranchRecord& r = analysis->branches[b];
        const double f = r.steppedValues[kDistortionSweepRow];
        EXPECT_NEAR(r.runRange[1], 50 / f, 1e-12) << f;
        std::array<double, 3> m{};
        ASSERT_EQ(EvalDistMeasureAt(*analysis, &m[0], static_cast<int>(b), kTHD, 1), 0);
        ASSERT_EQ(EvalDistMeasureAt(*analysis, &m[1], static_cast<int>(b), kHarmonic, 1), 0);
        ASSERT_EQ(EvalDistMeasureAt(*analysis, &m[2], static_cast<int>(b), kHarmonic, 2), 0);
        out[{f, r.steppedValues[kDistortionSweepRow + 1]}] = m;
      }
    });
  };
  Measures swept, alone;
  ASSERT_EQ(run("2K,1K,1.5", swept), 0);
  ASSERT_EQ(swept.size(), 6u);
  ASSERT_EQ(run("1.5K", alone), 0);
  ASSERT_EQ(alone.size(), 2u);
  for (const auto& [key, m] : alone) {
    ASSERT_EQ(swept.count(key), 1u) << key.first << " " << key.second;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(swept[key][k], m[k], 1e-6 * std::fabs(m[k])) << key.second << " " << k;
  }
  // The amplifier is flat from 1 to 2 kHz: each fundamental's H1 and THD
  // at a level are within a percent of the 1 kHz case's.
  for (const auto& [key, m] : swept) {
    const std::array<double, 3>& low = swept[{1000, key.second}];
    EXPECT_NEAR(m[1], low[1], 0.01 * low[1]) << key.first;
    EXPECT_NEAR(m[0], low[0], 0.01 * low[0]) << key.first;
  }
}

}  // namespace
}  // namespace orvx::testing
