// The model program window over a diode part: its look with four graphs
// in a 2 x 2 grid (golden image), the drawing of a pane through the
// recording device (points, curve, axis labels), typed values that re-sort
// with the focus kept on the moved point, a click that adds a point and a
// drag that moves one, and the fit command giving the headless engine's fit.
#include "desktop/windows/tools/mdl_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/edit_cursors.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/search_paths.h"
#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"
#include "tools/tests/mdl_test_util.h"
#include "desktop/windows/tests/mdl_window_fixture.h"

namespace orvx {
namespace {

constexpr double kIs = 2e-14, kN = 1.6, kRs = 0.5;

// A diode with a forward curve of IS, N, RS, a reverse-recovery table and
// a leakage point; all four graphs shown.
void MakeDiode(MdlFitRunner& engine, CMDLDoc& doc) {
  MdlPart& d = AddForwardDiode(engine, "D1N", kIs, kN, kRs, 4);
  d.source = "bench";
  SetGraphData(d.graphs[2], {{10, 1e-9}});
  SetGraphData(d.graphs[3], {{0.2, 5e-6}, {0.5, 3e-6}, {1, 2e-6}, {2, 1.2e-6}, {5, 6e-7}});
  for (int g = 0; g < 4; ++g) doc.shownFlags[kMdlDiode][g] = 1;
  doc.currentGraph[kMdlDiode] = 0;
}

class MdlViewTest : public MdlWindowTest {
 protected:
  void SetUp() override { OpenWindow(MakeDiode); }
  // The same diode fitted by an engine without a window, as the window's
  // command runs it: under the run lock, from the values shown.
  std::unique_ptr<MdlFitRunner> MakeHeadlessFit(CMDLDoc& headless) {
    auto engine = std::make_unique<MdlFitRunner>(headless);
    MakeDiode(*engine, headless);
    headless.Part(0)->values = doc->model.Part(0)->values;
    std::copy(std::begin(doc->model.workValues), std::end(doc->model.workValues), headless.workValues);
    engine->SetRunLock(0);
    engine->OptimizePart();
    engine->SetRunLock(1);
    return engine;
  }
  // A mouse event at a point of the view; buttons: those held after it.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &event);
  }
  MdlGraph& Forward() { return doc->model.Part(0)->graphs[0]; }
  QPoint PixelOf(int graph, int point) {
    int x = 0, y = 0;
    EXPECT_TRUE(view->Engine().PointToPixel(graph, point, &x, &y));
    return {x, y};
  }
};

TEST_F(MdlViewTest, ShowsThePartItsFourGraphsAndTheDataGrid) {
  EXPECT_EQ(view->findChild<QLineEdit*>("7202")->text().toStdString(), "D1N");
  EXPECT_EQ(view->findChild<QLineEdit*>("7203")->text().toStdString(), "bench");
  for (int g = 0; g < 4; ++g) EXPECT_TRUE(view->Title(g)->isVisible()) << g;
  // Two rows of two: graph 1 below graph 0, graph 2 right of graph 0.
  EXPECT_EQ(view->PaneRect(0).left, view->PaneRect(1).left);
  EXPECT_GT(view->PaneRect(1).top, view->PaneRect(0).bottom);
  EXPECT_GT(view->PaneRect(2).left, view->PaneRect(0).right);
  EXPECT_EQ(view->PaneRect(2).top, view->PaneRect(0).top);
  // The current graph's title is underlined and carries its methods' errors.
  EXPECT_TRUE(view->Title(0)->font().underline());
  EXPECT_FALSE(view->Title(1)->font().underline());
  EXPECT_EQ(view->Title(1)->font().family().toStdString(), "Arial");
  EXPECT_EQ(view->Title(0)->text().toStdString().rfind("If vs. Vf LM=", 0), 0u)
      << view->Title(0)->text().toStdString();
  EXPECT_NE(view->Title(0)->text().indexOf("Powell="), -1);
  // The grid's first row and the parameter rows.
  EXPECT_FALSE(view->Cell(0, 0)->text().isEmpty());
  EXPECT_TRUE(view->Cell(0, 0)->isVisible());
  EXPECT_FALSE(view->Cell(2, 0)->isVisible());  // two columns
  EXPECT_EQ(view->findChild<QLineEdit*>("7291")->isEnabled(), true);
  EXPECT_EQ(view->findChild<QLineEdit*>("7294")->isEnabled(), false);  // three parameters
  // The status texts: a parameter field's name and description, the
  // coordinates over a pane, a title's parameter values.
  EXPECT_EQ(view->StatusHelp(7291).rfind("IS:", 0), 0u) << view->StatusHelp(7291);
  EXPECT_GT(view->StatusHelp(7291).size(), 4u);
  const MdlRect pane = view->PaneRect(0);
  const std::string at =
      view->CursorCoordinates({(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2});
  EXPECT_EQ(at.rfind("Vf=", 0), 0u) << at;
  EXPECT_NE(at.find(",If="), std::string::npos) << at;
  EXPECT_EQ(view->TitleParameterText(0), "If vs. Vf: IS=10f N=1 RS=1m");
  GoldenStyleScope style;
  view->setFont(GoldenFont(12));
  view->RefreshView(0);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(view->grab().toImage(), "mdl_view_diode.png"));
}

TEST_F(MdlViewTest, PaneDrawsPointsCurveAndLabels) {
  CRecordingDC dc;
  PaintMdlGraph(dc, view->Engine(), 0, PaneColoursOf(doc->model), 60, 20, 2000);
  const std::vector<std::string> calls = dc.Take();
  int squares = 0, lines = 0, labels = 0;
  const QPoint p0 = PixelOf(0, 0);
  bool firstSquare = false;
  char first[64];
  std::snprintf(first, sizeof first, "Rectangle %d,%d-%d,%d", p0.x() - 3, p0.y() - 3, p0.x() + 4, p0.y() + 4);
  for (const std::string& c : calls) {
    squares += c.rfind("Rectangle ", 0) == 0;
    lines += c.rfind("LineTo ", 0) == 0;
    labels += c.rfind("TextOut ", 0) == 0;
    firstSquare = firstSquare || c.find(first) != std::string::npos;
  }
  EXPECT_EQ(squares, Forward().pointCount);
  EXPECT_TRUE(firstSquare) << first;
  EXPECT_GT(lines, 150);  // the curve's segments besides the grid
  EXPECT_GE(labels, 6);
  // The marker square, drawn in XOR.
  view->DrawPointMarker(dc, {50, 60});
  const std::vector<std::string> marker = dc.Take();
  EXPECT_NE(std::find(marker.begin(), marker.end(), "Rectangle 47,57-54,64"), marker.end());
}

// A fill-effect window background is its pattern on the view's origin; the
// grid lines are the two-colour halftone (every grid pixel on an odd x + y,
// so crossing lines agree); the axis margins follow the scale font.
TEST_F(MdlViewTest, WindowPatternHalftoneGridAndScaleFont) {
  FillRecord hatch;
  hatch.pattern = 3;
  hatch.color1 = 0x00FF00;
  const int index = FindOrAddFillPattern(hatch);
  ASSERT_GE(index, 0);
  MdlPaneColours colours = PaneColoursOf(doc->model);
  colours.window = FillEffectFlag | static_cast<ColorValue>(index);
  CRecordingDC dc;
  PaintMdlGraph(dc, view->Engine(), 0, colours, 60, 20, 2000);
  const std::vector<std::string> calls = dc.Take();
  const std::string pattern = "#" + std::to_string(index) + " at 0,0";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [&](const std::string& c) {
                            return c.rfind("FillPatternRect ", 0) == 0 &&
                                   c.find(pattern) != std::string::npos;
                          }),
            2);
  // The grid: the pen selected in the grid colour until the labels.
  const MdlRect pane = view->PaneRect(0);
  char gridPen[32];
  std::snprintf(gridPen, sizeof gridPen, "SelectPen %06X", colours.grid);
  int gridLines = 0;
  bool inGrid = false;
  for (const std::string& c : calls) {
    if (c.rfind("SelectPen ", 0) == 0) inGrid = c == gridPen;
    if (c.rfind("TextOut ", 0) == 0) inGrid = false;
    int x = 0, y = 0;
    if (inGrid && std::sscanf(c.c_str(), "MoveTo %d,%d", &x, &y) == 2) {
      ++gridLines;
      EXPECT_EQ((x + y) % 2, 1) << c;
      EXPECT_TRUE(x > pane.left && x < pane.right && y > pane.top && y < pane.bottom) << c;
    }
  }
  EXPECT_GT(gridLines, 10);
  // A larger scale font widens the axis margin left of the panes.
  const int left = view->PaneRect(0).left;
  doc->model.appearance[5].font.height = 40;
  view->RefreshView(0);
  view->resize(901, 640);
  QApplication::processEvents();
  EXPECT_GT(view->PaneRect(0).left, left + 20);
  EXPECT_EQ(view->ScaleFont().lfHeight, 40);
}

// The circuit browse button starts at the typed name found through the
// data paths and names the chosen file as those paths find it again.
TEST(MdlCircuitFile, CompletedThroughTheDataPathsAndMadeRelative) {
  testing::ScratchFolder data;
  const std::string full = data.Write("amp.cir", "* amp\n");
  const std::string saved = PathSetting(kPathData);
  SetPathSetting(kPathData, data.Path(""));
  EXPECT_EQ(CompleteCircuitFile("amp.cir"), full);
  EXPECT_EQ(CompleteCircuitFile("missing.cir"), "missing.cir");
  EXPECT_EQ(CompleteCircuitFile(""), "");
  EXPECT_EQ(RelativeCircuitFile(full, "amp.cir"), "amp.cir");
  // A file the data paths do not find keeps its full name.
  testing::ScratchFolder elsewhere;
  const std::string other = elsewhere.Write("b.cir", "* b\n");
  EXPECT_EQ(RelativeCircuitFile(other, "amp.cir"), other);
  SetPathSetting(kPathData, saved);
}

// The view's mode cursor is shown only while the program has a current
// analysis document; otherwise the view keeps the default cursor.
TEST_F(MdlViewTest, ModeCursorFollowsTheCurrentAnalysis) {
  doubles::RecordingWindows windows;
  Services::SetWindows(&windows);
  CAnalysisDoc analysis;
  windows.current = &analysis;
  doc->tool = kCmdText;
  view->UpdateModeCursor();
  EXPECT_EQ(view->cursor().shape(), StandardCursorShape(ToolCursor(kCmdText)));
  windows.current = nullptr;
  view->UpdateModeCursor();
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  Services::SetWindows(nullptr);
}

TEST_F(MdlViewTest, TypingClickingAndDraggingEditTheData) {
  // A forward voltage typed into row 0 beyond all others moves the point to
  // the end; the focus follows it.
  const int n = Forward().pointCount;
  QLineEdit* cell = view->Cell(0, 0);
  cell->setFocus();
  QApplication::processEvents();
  cell->setText("2");
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(cell, &down);
  QApplication::processEvents();
  EXPECT_EQ(Forward().x[static_cast<std::size_t>(n - 1)], 2);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  const int row = n - 1 - view->FirstVisibleRow();
  EXPECT_EQ(focus, view->Cell(0, row)) << focus->objectName().toStdString();
  EXPECT_TRUE(doc->IsModified());

  // A click in empty space of the forward pane adds a point there.
  view->repaint();
  const MdlRect pane = view->PaneRect(0);
  const QPoint empty(pane.left + 10, pane.top + 10);
  Mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, empty, Qt::NoButton);
  QApplication::processEvents();
  ASSERT_EQ(Forward().pointCount, n + 1);
  view->repaint();
  // Dragging that point: press on it, move, release.
  const QPoint at = PixelOf(0, n);
  EXPECT_LE(std::abs(at.x() - empty.x()), 1);
  const double before = Forward().x[static_cast<std::size_t>(n)];
  Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(QEvent::MouseMove, at + QPoint(30, 0), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::NoButton);
  QApplication::processEvents();
  EXPECT_GT(Forward().x[static_cast<std::size_t>(n)], before);
}

// The window's accelerators come before its fields: Ctrl+Right in the
// Name field is Next Graph.
TEST_F(MdlViewTest, AcceleratorsRunTheWindowsCommands) {
  InstallCommandTable();
  QLineEdit* name = view->findChild<QLineEdit*>("7202");
  name->setFocus();
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
  QApplication::sendEvent(name, &next);
  EXPECT_EQ(doc->model.currentGraph[kMdlDiode], 1);
  EXPECT_TRUE(view->Title(1)->font().underline());
  // The parameter rows are the capacitance graph's, with its values.
  const MdlPart& d = *doc->model.Part(0);
  const int cjo = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "CJO");
  EXPECT_EQ(doc->model.workValues[0], d.values[static_cast<std::size_t>(cjo)]);
  EXPECT_EQ(view->StatusHelp(7291).rfind("CJO:", 0), 0u);
}

TEST_F(MdlViewTest, OptimizeGivesTheHeadlessEnginesFit) {
  // The same document fitted without a window.
  CMDLDoc headless;
  auto engine = MakeHeadlessFit(headless);
  // Through the window's command.
  CmdUIState state;
  state.id = kCmdMdlOptimizePart;
  ASSERT_TRUE(view->UpdateCommand(state));
  EXPECT_TRUE(state.enabled);
  ASSERT_TRUE(view->OnCommand(kCmdMdlOptimizePart));
  const MdlPart& shown = *doc->model.Part(0);
  const MdlPart& fitted = *headless.Part(0);
  ASSERT_EQ(shown.values.size(), fitted.values.size());
  for (std::size_t i = 0; i < shown.values.size(); ++i) EXPECT_EQ(shown.values[i], fitted.values[i]) << i;
  const int is = ModelParamIndex(ModelTypeOfPart(kMdlDiode, 1), "IS");
  EXPECT_NEAR(shown.values[static_cast<std::size_t>(is)] / kIs, 1, 0.02);
  // The parameter field shows the fitted IS, and the lock is back.
  EXPECT_FALSE(view->findChild<QLineEdit*>("7291")->text().isEmpty());
  EXPECT_EQ(view->Engine().runLock, 1);
  EXPECT_TRUE(doc->IsModified());
  // The fitted curve runs through the forward points.
  GoldenStyleScope style;
  view->setFont(GoldenFont(12));
  view->RefreshView(0);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(view->grab().toImage(), "mdl_view_diode_fitted.png"));
}

}  // namespace
}  // namespace orvx
namespace orvx {
namespace {

// A user part's panel: its analysis type and test circuit fields commit
// into the current graph.
TEST_F(MdlViewTest, UserGraphTakesItsCircuitAndAnalysisType) {
  MdlPart* user = doc->model.AddPart();
  user->type = kMdlUser;
  user->name = "U1";
  user->graphCount = 1;
  user->graphs.resize(1);
  user->graphs[0].InitSlots(true);
  user->graphs[0].shown = 1;
  view->SelectPart(user);
  QApplication::processEvents();
  auto* circuit = view->findChild<QLineEdit*>("7304");
  ASSERT_NE(circuit, nullptr);
  EXPECT_TRUE(circuit->isVisible());
  // The slot and condition editors need the graph's test circuit.
  auto* slotButton = view->findChild<QWidget*>("7320");
  auto* conditionButton = view->findChild<QWidget*>("7412");
  ASSERT_TRUE(slotButton && conditionButton);
  EXPECT_FALSE(slotButton->isEnabled());
  circuit->setFocus();
  circuit->setText("amp.cir");
  view->Cell(0, 0)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(user->graphs[0].circuitFile, "amp.cir");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(slotButton->isEnabled());
  EXPECT_TRUE(conditionButton->isEnabled());
  // Not while the window's run lock is taken.
  view->Engine().SetRunLock(0);
  view->UpdateReferenceButtons();
  EXPECT_FALSE(slotButton->isEnabled());
  view->Engine().SetRunLock(1);
  view->UpdateReferenceButtons();
  EXPECT_TRUE(slotButton->isEnabled());
  // The same name in other case is no change.
  doc->SetModified(0, 0);
  doc->model.modified = false;
  circuit->setFocus();
  circuit->setText("AMP.CIR");
  view->Cell(0, 0)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(user->graphs[0].circuitFile, "amp.cir");
  EXPECT_EQ(circuit->text().toStdString(), "amp.cir");
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
}  // namespace orvx
namespace orvx {
namespace {

// A file that is no model program document opens no window; the reader's
// report names it.
TEST_F(MdlViewTest, AnUnreadableFileOpensNoWindow) {
  const std::string bad = dir.Write("broken.mdl", "not a model program document");
  messages.messages.clear();
  EXPECT_EQ(OpenModelProgramWindow(bad), nullptr);
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_NE(messages.messages.back().text.find("broken.mdl"), std::string::npos)
      << messages.messages.back().text;
}

}  // namespace
}  // namespace orvx
namespace orvx {
namespace {

// New NPN part from its command, then the part commands around it.
TEST_F(MdlViewTest, PartCommandsAddSelectAndDeleteParts) {
  ASSERT_TRUE(view->OnCommand(kCmdMdlNpn));
  ASSERT_EQ(doc->model.PartCount(), 2);
  EXPECT_EQ(doc->model.currentPart, doc->model.Part(1));
  EXPECT_EQ(doc->model.currentPart->type, kMdlBipolar);
  EXPECT_TRUE(doc->IsModified());
  auto caption = [&] {
    for (QLabel* l : view->findChildren<QLabel*>())
      if (l->text().startsWith("Part ")) return l->text().toStdString();
    return std::string();  // the caption is empty without a part
  };
  EXPECT_EQ(caption(), "Part 2 of 2");
  ASSERT_TRUE(view->OnCommand(kCmdMdlFirstPart));
  EXPECT_EQ(doc->model.currentPart, doc->model.Part(0));
  EXPECT_EQ(caption(), "Part 1 of 2");
  ASSERT_TRUE(view->OnCommand(kCmdMdlDeletePart));
  ASSERT_EQ(doc->model.PartCount(), 1);
  EXPECT_EQ(doc->model.currentPart->type, kMdlBipolar);
  EXPECT_EQ(caption(), "Part 1 of 1");
  // The last part gone: no part, empty captions, a window that still paints.
  ASSERT_TRUE(view->OnCommand(kCmdMdlDeletePart));
  EXPECT_EQ(doc->model.PartCount(), 0);
  EXPECT_EQ(doc->model.currentPart, nullptr);
  EXPECT_EQ(caption(), "");
  view->repaint();
  CmdUIState state;
  state.id = kCmdMdlOptimizePart;
  view->UpdateCommand(state);
  EXPECT_FALSE(state.enabled);
}

// Every part type shows, draws and lays out (single-row MOSFET graphs, a
// core's loop, an op-amp that plots nothing).
TEST_F(MdlViewTest, EveryPartTypeShowsAndDraws) {
  for (int id = kCmdMdlDiode; id <= kCmdMdlCore; ++id) {
    ASSERT_TRUE(view->OnCommand(id)) << id;
    ASSERT_TRUE(view->OnCommand(kCmdMdlAllGraphs)) << id;
    view->repaint();
    QApplication::processEvents();
    const MdlPart* part = doc->model.currentPart;
    ASSERT_NE(part, nullptr);
    for (int g = 0; g < part->graphCount; ++g)
      EXPECT_FALSE(view->PaneRect(g).Empty()) << id << " graph " << g;
  }
  EXPECT_EQ(doc->model.PartCount(), 10);
}

}  // namespace
}  // namespace orvx
