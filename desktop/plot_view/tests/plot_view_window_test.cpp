// The plot view's window offscreen: its commands, the Ctrl wheel, the
// refused mouse during a run, the curve context menu, the label prompts
// and the thumbnail window's opening, placement and closing.
#include "desktop/plot_view/plot_view_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/gui/text_measure.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx {
namespace {

class PointPlot : public CG2DDoc {
 public:
  PointPlot() : CG2DDoc(kAnalysisTransient) {}
  bool HasPointData() const override { return true; }
};

class PlotViewWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = 2;
    for (int i = 0; i < 2; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      c.plotNumber = c.compactPlot = 1;
      c.rangeLow[0] = 0, c.rangeHigh[0] = 8;
      c.rangeLow[1] = 0, c.rangeHigh[1] = 4;
      c.scale[0][0] = 1;  // laid out
    }
    doc.axisOptions.xZoomable = doc.axisOptions.yZoomable = 1;
    window = std::make_unique<CPlotViewWnd>(&doc);
    window->labelAt = [](QPoint p, bool alternate) { return !alternate && p.x() < 50 ? 1 : -1; };
    window->stringText = [](int id) { return "s" + std::to_string(id); };
  }
  void TearDown() override {
    ThumbnailWindow::Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  PointPlot doc;
  std::unique_ptr<CPlotViewWnd> window;
};

// The window over a finished stability run: the run controls follow the
// run state, the stability switches and the curve labels toggle, and a
// pause waits in the event loop until a nested Stop ends it.
TEST_F(PlotViewWindowTest, RunControlsAndSwitchesOfAFinishedRun) {
  CurrentAnalysisState& current = CurrentAnalysis();
  const CurrentAnalysisState saved = current;
  current.currentKind = kAnalysisStability;
  current.plotDocument = &doc;
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdRunPlot).enabled);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdStopPlot).enabled);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdPausePlotView).enabled);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdAddEnvelope).enabled);  // one branch
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdMarginText).enabled);

  // A label holding screen pixels loses them when a switch changes.
  CImageDC image(200, 100);
  CDrawContext ctx(&image);
  ValueTagInput label;
  label.curve = &doc.plotRecords[0];
  label.plotArea = {0, 0, 200, 100};
  label.x = label.y = 50;
  window->view.valueTags[0].Draw(ctx, label, false);
  ASSERT_TRUE(window->view.HasSavedValueTags());
  EXPECT_TRUE(window->OnCommand(kCmdMarginArrow));
  EXPECT_FALSE(window->view.HasSavedValueTags());
  EXPECT_EQ(doc.displayOptions.marginArrow, 1);
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdMarginArrow).checked);
  EXPECT_TRUE(window->OnCommand(kCmdCurveLabels));
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdCurveLabels).checked);
  EXPECT_TRUE(window->OnCommand(kCmdSplitColumn));  // not in grid mode: nothing
  EXPECT_EQ(doc.splitter, nullptr);

  // Pause during a run: the window pumps events until Stop arrives.
  RunFlags().runActive.store(1);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdRunPlot).enabled);
  QTimer::singleShot(30, window.get(), [this] {
    EXPECT_TRUE(window->UpdateWindowCommand(kCmdPausePlotView).checked);
    window->OnCommand(kCmdRunPlot);  // nothing while paused
    window->OnCommand(kCmdStopPlot);
  });
  window->OnCommand(kCmdPausePlotView);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
  RunFlags().runActive.store(0);
  ResetRunKeyboard();
  current = saved;
}

// TOP and BOTTOM switch the tool to the cursor and become the cursor mode;
// they are refused while a run goes on and there is nothing to place on.
TEST_F(PlotViewWindowTest, CursorModeCommandsTakeTheCursorTool) {
  doc.tool = kCmdSelect;
  bool running = true;
  window->runInProgress = [&running] { return running; };
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdCursorTop).enabled);
  EXPECT_TRUE(window->OnCommand(kCmdCursorTop));
  EXPECT_EQ(doc.tool, kCmdSelect);  // refused during the run
  running = false;
  EXPECT_TRUE(window->OnCommand(kCmdCursorTop));
  EXPECT_EQ(doc.tool, kCmdCursor);
  EXPECT_EQ(doc.cursorMode, kCmdCursorTop);
  EXPECT_TRUE(window->view.cursorMode);
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdCursorTop).checked);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdCursorBottom).checked);
  EXPECT_TRUE(window->OnCommand(kCmdCursorBottom));
  EXPECT_EQ(doc.cursorMode, kCmdCursorBottom);
  for (PlotWaveform& c : doc.Records()) c.hidden = 1;
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdCursorBottom).enabled);
}

TEST_F(PlotViewWindowTest, ZoomAndNormaliseCommandsWorkOnTheDocument) {
  EXPECT_TRUE(window->OnCommand(kCmdZoomIn));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeLow[0], 2);
  EXPECT_DOUBLE_EQ(doc.plotRecords[1].rangeHigh[1], 3);
  EXPECT_TRUE(window->OnCommand(kCmdZoomOut));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeLow[0], 0);
  EXPECT_TRUE(window->OnCommand(18407));  // PLUS
  EXPECT_EQ(doc.displayOptions.plusMarks, 1);
  EXPECT_FALSE(window->OnCommand(12345));
  // The main window's routing leaves the commands of the window's own keys
  // off, so a plot in the background never takes the arrows, Tab or F6 of
  // the window in front.
  for (const int id : {kCmdPanLeft, kCmdPanDown, kCmdZoomIn, kCmdNextCurve, kCmdAutoScale, kCmdSameYScales})
    EXPECT_FALSE(window->UpdateWindowCommand(id).enabled) << id;
  // Key panning moves X by a tenth of the span.
  EXPECT_TRUE(window->OnCommand(kCmdPanRight));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeLow[0], 0.8);
  EXPECT_TRUE(window->OnCommand(kCmdPanLeft));
  EXPECT_NEAR(doc.plotRecords[0].rangeLow[0], 0, 1e-12);
  // Normalise at the maximum of the stored points, twice.
  doc.pointStore.columnCount = 3;
  ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  PlotWaveform& c = doc.plotRecords[0];
  c.yColumn = 1;
  const double values[] = {2, 8};
  for (int p = 0; p < 2; ++p) doc.SetPointValue(nullptr, 1, p, &values[p]);
  c.currentPoint = 1;
  doc.selectedCurve = 0;
  EXPECT_TRUE(window->OnCommand(kCmdNormalizeMax));
  EXPECT_DOUBLE_EQ(*doc.GetPointValue(nullptr, 1, 0), 0.25);
  EXPECT_TRUE(window->OnCommand(kCmdNormalizeMax));
  EXPECT_DOUBLE_EQ(*doc.GetPointValue(nullptr, 1, 0), 2);
}

TEST_F(PlotViewWindowTest, CurveTextListsEachPlotsLabelsWithTheirReadOuts) {
  doc.plotRecords[0].label[0] = "T";
  doc.plotRecords[0].label[1] = "V(1)";
  doc.plotRecords[1].label[1] = "V(2)";
  doc.plotRecords[1].compactPlot = 2;
  doc.plotRecords[1].plotPosition = 0;
  doc.plotRecords[1].label[0] = "T";
  const std::string text =
      CurveLabelsText(window->view, [](int plot) { return "plot " + std::to_string(plot) + "\r\n"; });
  // Plot 1: header, Y line, X line, blank; then plot 2 the same.
  ASSERT_EQ(text.rfind("plot 1\r\nV(1)\t", 0), 0u) << text;
  const std::size_t second = text.find("plot 2\r\nV(2)\t");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_NE(text.find("\r\nT\t"), std::string::npos);
  EXPECT_EQ(text.substr(second - 4, 4), "\r\n\r\n");
  // Without a header of its own the text takes the view's read-out titles.
  EXPECT_EQ(CurveLabelsText(window->view).rfind("\tLeft\tRight\tDelta\tSlope\r\nV(1)\t", 0), 0u);
  doc.plotRecords[0].hidden = doc.plotRecords[1].hidden = 1;
  EXPECT_EQ(CurveLabelsText(window->view), "");
}

// The read-out titles as text and drawn: four columns of a fifth of the
// plot's width on a rectangular plot, two rows on a chart.
TEST_F(PlotViewWindowTest, ReadOutTitlesAreWrittenAndDrawnByColumn) {
  PlotWaveform& c = doc.plotRecords[0];
  c.panelRects[0][0] = 40, c.panelRects[0][2] = 540;
  c.layout[0].labelY = 200;
  CAPView& view = window->view;
  view.lineHeight = 15;
  std::string text;
  view.DrawLabelHeader(nullptr, 0, &text);
  EXPECT_EQ(text, "\tLeft\tRight\tDelta\tSlope\r\n");
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  view.DrawLabelHeader(&ctx, 0, nullptr);
  std::vector<std::string> texts;
  for (const std::string& call : dc.calls)
    if (call.rfind("DrawText ", 0) == 0) texts.push_back(call);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NE(texts[0].find("Left"), std::string::npos);
  EXPECT_NE(texts[0].find("141,185"), std::string::npos) << texts[0];  // L + w + 1, T0 - H
  EXPECT_NE(texts[3].find("441,185"), std::string::npos) << texts[3];
  c.plotKind = kPlotSmith;
  text.clear();
  view.DrawLabelHeader(nullptr, 0, &text);
  EXPECT_EQ(text, "\tLeft Cursor\t\t\tRight Cursor\t\t\r\n\tMagnitude\tZ\tG\tMagnitude\tZ\tG\r\n");
  // Nothing for a hidden curve or in the thumbnail.
  text.clear();
  view.thumbnail = true;
  view.DrawLabelHeader(nullptr, 0, &text);
  EXPECT_EQ(text, "");
}

// The right button pans from a curve, gives a label's curve to a cursor
// in cursor mode, or asks for the curve menu over a label; never during a
// run.
TEST_F(PlotViewWindowTest, TheRightButtonPansFromACurveOrAsksForTheMenu) {
  for (int i = 0; i < 2; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    c.panelRects[0][0] = 100, c.panelRects[0][1] = 0, c.panelRects[0][2] = 500, c.panelRects[0][3] = 200;
    ComputeAxisMapping(c, 0, 0, 400, 500);  // 50 pixels per X unit
    ComputeAxisMapping(c, 0, 1, 200, 0);
  }
  window->curveAt = [](QPoint p) { return p.x() >= 100 ? 0 : -1; };
  doc.tool = kCmdText;
  EXPECT_EQ(window->OnRButtonDown({200, 100}, Qt::NoModifier, false), CPlotViewWnd::kRightPanning);
  EXPECT_TRUE(window->Panning());
  EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);  // the pan cursor while panning
  EXPECT_TRUE(window->OnPanMove({250, 100}));
  for (int i = 0; i < 2; ++i) {  // the whole plot moves with the pointer
    EXPECT_DOUBLE_EQ(doc.plotRecords[i].rangeLow[0], -1);
    EXPECT_DOUBLE_EQ(doc.plotRecords[i].rangeHigh[0], 7);
    EXPECT_DOUBLE_EQ(doc.plotRecords[i].rangeLow[1], 0);
  }
  window->OnRButtonUp();
  EXPECT_FALSE(window->Panning());
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  EXPECT_FALSE(window->OnPanMove({300, 100}));

  // Over a label: the menu; in cursor mode an alternate label's curve goes
  // to the right cursor, or to the left one with the left button held.
  EXPECT_EQ(window->OnRButtonDown({10, 10}, Qt::NoModifier, false), CPlotViewWnd::kRightMenu);
  window->view.cursorMode = true;
  window->labelAt = [](QPoint p, bool alternate) { return alternate && p.x() < 50 ? 1 : -1; };
  doc.leftCursorCurve = doc.rightCursorCurve = 0;
  EXPECT_EQ(window->OnRButtonDown({10, 10}, Qt::NoModifier, false), CPlotViewWnd::kRightCursor);
  EXPECT_EQ(doc.rightCursorCurve, 1);
  EXPECT_EQ(doc.leftCursorCurve, 0);
  EXPECT_EQ(window->OnRButtonDown({10, 10}, Qt::NoModifier, true), CPlotViewWnd::kRightCursor);
  EXPECT_EQ(doc.leftCursorCurve, 1);

  window->runInProgress = [] { return true; };
  window->runPaused = [] { return true; };
  EXPECT_EQ(window->OnRButtonDown({200, 100}, Qt::NoModifier, false), CPlotViewWnd::kRightNothing);
  EXPECT_FALSE(window->Panning());
}

TEST_F(PlotViewWindowTest, TheWheelZoomsOnlyWithCtrlAndNotDuringARun) {
  EXPECT_FALSE(window->OnMouseWheel(120, Qt::NoModifier, {10, 10}));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeHigh[0], 8);
  EXPECT_TRUE(window->OnMouseWheel(120, Qt::ControlModifier, {10, 10}));
  EXPECT_EQ(doc.selectedCurve, 1);  // the curve under the pointer (its label)
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeHigh[0], 6);
  EXPECT_TRUE(window->OnMouseWheel(-120, Qt::ControlModifier, {10, 10}));
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].rangeHigh[0], 8);
  bool running = true, paused = false;
  window->runInProgress = [&] { return running; };
  window->runPaused = [&] { return paused; };
  EXPECT_FALSE(window->OnMouseWheel(120, Qt::ControlModifier, {10, 10}));
  // A left click during the run is refused and tells the analysis windows.
  int resets = 0;
  window->resetAnalysisMarks = [&] { ++resets; };
  EXPECT_FALSE(window->OnLButtonDown({10, 10}));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(window->BuildContextMenu({10, 10}), nullptr);
  paused = true;
  EXPECT_TRUE(window->OnLButtonDown({10, 10}));
  EXPECT_TRUE(window->OnMouseWheel(120, Qt::ControlModifier, {10, 10}));
  EXPECT_EQ(resets, 1);
}

TEST_F(PlotViewWindowTest, TheContextMenuListsTheCurvesItemsAndColourPopups) {
  EXPECT_EQ(window->BuildContextMenu({80, 10}), nullptr);  // no label there
  window->fillMenuInput = [](CurveMenuInput& in) { in.plots3D = {{"Surface of V(1)", true}}; };
  auto menu = window->BuildContextMenu({10, 10});
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  std::vector<std::string> texts;
  for (QAction* a : menu->actions()) {
    ids.push_back(a->isSeparator() ? -1 : a->data().toInt());
    texts.push_back(a->text().toStdString());
  }
  EXPECT_EQ(ids, (std::vector<int>{14600, 14603, 14613, 14570, 17366, 14304, 14404, -1, 14281, 19800, 19866,
                                   14282, 18376}));
  EXPECT_EQ(texts[1], "Show Surface of V(1)");
  EXPECT_EQ(texts[5], "s3450");
  EXPECT_EQ(texts[9], "s3451");
  QMenu* colours = menu->actions()[9]->menu();
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(colours->actions().size(), 64);
  EXPECT_EQ(colours->actions()[63]->data().toInt(), 19863);
  EXPECT_EQ(menu->actions()[10]->menu()->actions()[0]->data().toInt(), 19866);
  // A command of the window that cannot act now is greyed: Save Curve
  // without the buffer dialogs' layer; the curve fit has points to fit.
  EXPECT_FALSE(menu->actions()[5]->isEnabled());
  EXPECT_TRUE(menu->actions()[12]->isEnabled());
}

TEST_F(PlotViewWindowTest, LabelPromptsDependOnTheViewKind) {
  int shown = 0;
  window->setPrompt = [&](int id) { shown = id; };
  EXPECT_EQ(window->OnSetCursor({10, 10}), 17881);
  EXPECT_EQ(shown, 17881);
  window->viewKind = kKindPerformance;
  EXPECT_EQ(window->OnSetCursor({10, 10}), 17882);
  EXPECT_EQ(window->OnSetCursor({90, 10}), 0);
  window->view.cursorMode = true;
  window->labelAt = [](QPoint, bool alternate) { return alternate ? 0 : -1; };
  EXPECT_EQ(window->OnSetCursor({10, 10}), 17883);
}

TEST_F(PlotViewWindowTest, TheThumbnailOpensTopRightAndReturnsWhereItWas) {
  const QRect work(0, 0, 1000, 700);
  window->workArea = [&] { return work; };
  EXPECT_TRUE(window->OnCommand(kCmdThumbnail));
  ThumbnailWindow* thumb = ThumbnailWindow::Open();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->frameGeometry().right() + 1, 1000);
  EXPECT_EQ(thumb->frameGeometry().top(), 0);
  EXPECT_EQ(thumb->mainDocument, &doc);
  // A paint copies the selected curve's plot and frames the part the main
  // window shows in the frame colour.
  doc.plotStyle.frameColour = 0x0000FF;  // red
  for (int i = 0; i < 2; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    c.extents = {16, -8, 8, -4};
    ComputeAxisMapping(c, 0, 0, 400, 500);  // the main view: 100 .. 500 by 50 .. 250
    ComputeAxisMapping(c, 0, 1, 200, 50);
  }
  const QImage shot = thumb->grab().toImage();
  EXPECT_EQ(thumb->document.recordCount, 2);
  ThumbnailRangeMover mover(thumb->document, 0, thumb->height());
  PageRect r;
  ASSERT_TRUE(mover.GetRangeRect(&r));
  const QPoint edge(r.left, (r.top + r.bottom) / 2);
  ASSERT_TRUE(shot.rect().contains(edge)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  EXPECT_EQ(shot.pixelColor(edge), QColor(255, 0, 0));
  thumb->move(120, 200);
  EXPECT_TRUE(window->OnCommand(kCmdThumbnail));  // closes it
  EXPECT_EQ(ThumbnailWindow::Open(), nullptr);
  EXPECT_EQ(ThumbnailWindow::RememberedRect(&doc).left, 120);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(ThumbnailWindow::Toggle(&doc, work), nullptr);
  EXPECT_EQ(ThumbnailWindow::Open()->frameGeometry().topLeft(), QPoint(120, 200));
  // The main document freeing its data detaches the thumbnail first.
  (void)ThumbnailWindow::Open()->grab();
  ASSERT_EQ(ThumbnailWindow::Open()->document.recordCount, 2);
  doc.FreeAnalysisData();
  EXPECT_EQ(ThumbnailWindow::Open()->document.recordCount, 0);
  EXPECT_EQ(ThumbnailWindow::Open()->document.main, nullptr);
  // A main document that goes closes its thumbnail.
  {
    PointPlot other;
    ASSERT_EQ(GrowPlotRecords(&other.plotRecords, 1, other.recordTotal, &other.recordCapacity, 1), 0);
    other.recordTotal = other.recordCount = 1;
    ThumbnailWindow::Close();
    ASSERT_NE(ThumbnailWindow::Toggle(&other, work), nullptr);
  }
  EXPECT_EQ(ThumbnailWindow::Open(), nullptr);
  // Without curves nothing opens.
  CG2DDoc empty;
  EXPECT_EQ(ThumbnailWindow::Toggle(&empty, work), nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The value tip asks the view for the values under the mouse; over no
// curve, or while suspended, the tip is hidden.
TEST_F(PlotViewWindowTest, ToolTipShowsTheValuesUnderTheMouse) {
  PlotWaveform& c = doc.plotRecords[0];
  c.pageIndex = 0;
  c.panelRects[0][0] = 0, c.panelRects[0][1] = 0, c.panelRects[0][2] = 80, c.panelRects[0][3] = 40;
  c.scale[0][0] = 10, c.offset[0][0] = 0;  // X = pixel / 10
  c.scale[0][1] = -10, c.offset[0][1] = 40;
  window->view.curveHitTest = [](int record, PointI p) { return record == 0 && p.x < 80; };
  window->resize(200, 100);
  window->show();
  ASSERT_TRUE(window->view.toolTip.active);
  const std::string text = window->view.GetToolTipText({30, 20});
  ASSERT_FALSE(text.empty());
  QHelpEvent over(QEvent::ToolTip, QPoint(30, 20), window->mapToGlobal(QPoint(30, 20)));
  EXPECT_TRUE(QCoreApplication::sendEvent(window.get(), &over));
  EXPECT_TRUE(QToolTip::text().contains(QString::fromStdString(text)));
  QHelpEvent outside(QEvent::ToolTip, QPoint(150, 20), window->mapToGlobal(QPoint(150, 20)));
  QCoreApplication::sendEvent(window.get(), &outside);
  EXPECT_FALSE(outside.isAccepted());  // no tip: the one shown goes
  window->view.SuspendToolTip();
  QHelpEvent suspended(QEvent::ToolTip, QPoint(30, 20), window->mapToGlobal(QPoint(30, 20)));
  QCoreApplication::sendEvent(window.get(), &suspended);
  EXPECT_FALSE(suspended.isAccepted());
  window->view.ResumeToolTip();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

void SendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, modifiers);
  QCoreApplication::sendEvent(&w, &event);
}

// The window's left button and moves follow the analysis view's rules: the
// move a press produces is no drag, Ctrl under the cursor tool starts a
// scale rectangle on a curve, a release ends it, and nothing acts during
// an unpaused run; the view prompt shows unless a label's prompt replaces it.
TEST_F(PlotViewWindowTest, TheMouseFollowsTheAnalysisViewRules) {
  int tracked = 0, prompt = 0, refused = 0;
  window->trackCursor = [&](unsigned, QPoint) { ++tracked; };
  window->setPrompt = [&](int id) { prompt = id; };
  window->resetAnalysisMarks = [&] { ++refused; };
  window->curveAt = [](QPoint p) { return p.x() >= 100 ? 0 : -1; };
  doc.tool = kCmdCursor;
  const QPoint at(120, 40);
  SendMouse(*window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(tracked, 1);
  SendMouse(*window, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tracked, 1);
  SendMouse(*window, QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tracked, 2);
  EXPECT_EQ(prompt, kPromptAnalysisView);
  SendMouse(*window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  SendMouse(*window, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(prompt, 17881);  // over curve 1's label

  SendMouse(*window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(doc.tracking, kTrackScaleRect);
  EXPECT_EQ(tracked, 2);
  SendMouse(*window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(doc.tracking, 0);

  bool running = true;
  window->runInProgress = [&] { return running; };
  SendMouse(*window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(*window, QEvent::MouseMove, at + QPoint(5, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(tracked, 2);
  EXPECT_EQ(refused, 1);
  window->runPaused = [] { return true; };
  SendMouse(*window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(tracked, 3);
}

// The cursor tells what a press would do: the tool's shape, the select
// arrow while Shift or Ctrl is held, the arrow over a curve's label.
TEST_F(PlotViewWindowTest, TheCursorFollowsTheToolTheKeysAndTheLabels) {
  const QPoint plot(120, 40), label(10, 10);
  doc.tool = kCmdText;
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
  SendMouse(*window, QEvent::MouseMove, label, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  doc.tool = kCmdHelp;
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::WhatsThisCursor);
  doc.tracking = kTrackDragSelection;  // the selection is being dragged
  window->OnSetCursor(0u);
  EXPECT_EQ(window->cursor().shape(), Qt::DragMoveCursor);
  doc.tracking = 0;
  window->OnSetCursor(0u);
  EXPECT_EQ(window->cursor().shape(), Qt::WhatsThisCursor);
  // A plot cursor dragged with the select tool shows the north-south size
  // cursor, and the tool's shape again once the drag is over.
  doc.tool = kCmdSelect;
  doc.tracking = kTrackCursorDrag;
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window->cursor().shape(), Qt::SizeVerCursor);
  doc.tracking = 0;
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  EXPECT_NE(window->cursor().shape(), Qt::SizeVerCursor);
  doc.tool = kCmdHelp;
  window->OnSetCursor(0u);
  // While the application waits, the tool's shape is not set.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  doc.tool = kCmdText;
  SendMouse(*window, QEvent::MouseMove, plot, Qt::NoButton, Qt::NoButton);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(window->cursor().shape(), Qt::WhatsThisCursor);
}

// While a band is dragged the window shows it over the plot image, dashed;
// with no drag nothing is drawn there.
TEST_F(PlotViewWindowTest, TheTrackedBandIsDrawnOverThePlot) {
  window->resize(200, 150);
  const QImage before = window->grab().toImage();
  doc.tracking = kTrackRubberBand;
  doc.selectionRect = {20, 30, 120, 90};
  const QImage during = window->grab().toImage();
  int changed = 0;
  for (int x = 20; x <= 120; ++x) changed += before.pixel(x, 30) != during.pixel(x, 30);
  EXPECT_GT(changed, 30);                                 // the dashed top edge
  EXPECT_EQ(before.pixel(70, 60), during.pixel(70, 60));  // inside stays
  doc.tracking = 0;
  doc.selectionRect = {};
  EXPECT_EQ(window->grab().toImage(), before);
}

// At release the window maps what was tracked into the curve's values: a
// new measurement takes the tracker's level (kept when the tracker tells
// none), an edited object its rectangle, and a tag bound to its curve only
// its label corner.
TEST_F(PlotViewWindowTest, ReleaseMapsTrackedPointsIntoTheCurvesValues) {
  struct LevelHost : testing_views::FakeHost {
    bool answers = true;
    int DragTrackerCommand(std::intptr_t argument, std::uint32_t opcode) override {
      FakeHost::DragTrackerCommand(argument, opcode);
      if (opcode == kTrackOpLevel && answers) *reinterpret_cast<int*>(argument) = 30;
      return 1;
    }
  } host;
  SetViewHost(&host);
  PlotWaveform& c = doc.plotRecords[0];
  c.scale[0][0] = 10, c.offset[0][0] = 0;    // X = pixel / 10
  c.scale[0][1] = -10, c.offset[0][1] = 40;  // Y = (40 - pixel) / 10
  auto release = [&](std::int32_t state, RectI tracked) {
    doc.tracking = state;
    window->trackerRect = tracked;
    window->OnLButtonUp(0, QPoint(tracked.right, tracked.bottom));
    EXPECT_EQ(doc.tracking, 0);
  };

  PlotGraphicObject* measure = doc.NewGraphicObject();
  measure->objectKind = kObjHorizontalMeasure;
  measure->recordIndex = 0;
  release(kTrackNewShape, {10, 10, 20, 20});
  EXPECT_DOUBLE_EQ(measure->level, 1);
  host.answers = false;
  measure->level = 7;
  release(kTrackNewShape, {10, 10, 20, 20});
  EXPECT_DOUBLE_EQ(measure->level, 7);
  host.answers = true;

  PlotGraphicObject* line = doc.NewGraphicObject();
  line->objectKind = kObjLine;
  line->recordIndex = 0;
  doc.trackObject = line;
  release(kTrackResize, {20, 10, 40, 30});
  EXPECT_EQ(std::vector<double>({line->x1, line->y1, line->x2, line->y2}), std::vector<double>({2, 3, 4, 1}));
  EXPECT_EQ(window->ObjectDeviceRect(*line), QRect(QPoint(20, 10), QPoint(40, 30)));

  PlotGraphicObject* tag = doc.NewGraphicObject();
  tag->objectKind = kObjTag;
  tag->recordIndex = 0;
  tag->flags2 |= kObjBoundToCurve;
  tag->x1 = tag->y1 = tag->x2 = tag->y2 = 0.5;
  doc.trackObject = tag;
  release(kTrackResize, {20, 10, 40, 30});
  EXPECT_EQ(std::vector<double>({tag->x1, tag->y1, tag->x2, tag->y2}), std::vector<double>({0.5, 0.5, 4, 1}));
  doc.trackObject = nullptr;
  SetViewHost(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A stability plot open in a window: Bode gain and phase plots and a
// Nyquist plot, with one branch's margins.
class PlotWindowMargins : public QtAppTest {
 protected:
  void SetUp() override {
    f.doc.stabilityFlag = 1;
    f.doc.kind = kKindPlot2D;
    f.Place(0, 1, 0, {50, 20, 550, 220}, 0, 1000, 100, -60, 60, 20).bodeGain = 1;
    f.Place(1, 2, 0, {50, 240, 550, 440}, 0, 1000, 100, -270, 90, 90).bodePhase = 1;
    f.Place(2, 3, 0, {50, 460, 350, 760}, -2, 2, 1, -2, 2, 1).nyquist = 1;
    for (int i = 0; i < 3; ++i) f.doc.plotRecords[i].plotGroup = i + 1;
    f.doc.displayOptions.stabilityMarks[0] = f.doc.displayOptions.stabilityMarks[1] = 1;
    f.doc.marginStyle.arrowSize = 8;
    f.doc.marginStyle.textFont.height = 24;
    f.doc.stabilityRecords.resize(1);
    StabilityRecord& r = f.doc.stabilityRecords[0];
    r.fgFound = 1, r.fg = 100, r.dbAtFg = -20;
    r.fpFound = 1, r.fp = 800, r.phaseAtFp = -120;
    r.realAxisFound = 1, r.gmRe = -0.1;
    r.unitCircleFound = 1, r.pmRe = -0.5, r.pmIm = -std::sqrt(0.75);
    window = std::make_unique<CPlotViewWnd>(&f.doc);
    window->resize(200, 150);  // labels scaled well below the screen's size
  }
  PlotGraphicObject* Text(int sub) {
    for (CNode* n = f.doc.graphicObjects.head; n; n = n->next) {
      auto* o = static_cast<PlotGraphicObject*>(n);
      if (IsMarginText(*o) && o->subKind == sub) return o;
    }
    return nullptr;
  }
  void NewRun() {
    f.doc.bodeTextsPlaced = f.doc.nyquistTextsPlaced = 0;
    ASSERT_NE(LifecycleHooks().stabilityMarginTexts, nullptr);
    LifecycleHooks().stabilityMarginTexts(f.doc);
  }
  testing::PlotFixture f{3};
  std::unique_ptr<CPlotViewWnd> window;
};

// The end of a run places the texts on the window; the phase text, too wide
// for its plot, goes left of its arrow by its width in the font the window
// scales its labels with, not in the unscaled one.
TEST_F(PlotWindowMargins, TheRunsEndPlacesTextsMeasuredInTheScaledFont) {
  NewRun();
  for (int sub = 1; sub <= 4; ++sub) ASSERT_NE(Text(sub), nullptr) << sub;
  auto device = CreateScreenDC();
  ASSERT_NE(device, nullptr);
  CDrawContext ctx(device.get());
  PlotGraphicObject probe{};
  probe.font = f.doc.marginStyle.textFont;
  SetTextObjectText(probe, kMarginFormulas[2]);
  const int scaled = MeasureTextObject(ctx, probe, window->CreateScaledFont(ctx, probe.font, 0, 1)).x;
  const int plain = MeasureTextObject(ctx, probe, 1.0).x;
  FreePlotGraphicObject(&probe);
  ASSERT_NE(scaled, plain);
  const PlotWaveform& phase = f.doc.plotRecords[1];
  const int arrow = ValueToPixel(phase, 0, 0, 800) + 40;
  EXPECT_NEAR(ValueToPixel(phase, 0, 0, Text(2)->x1), arrow - scaled - 80, 1);
  EXPECT_EQ(ValueToPixel(f.doc.plotRecords[0], 0, 0, Text(1)->x1),
            ValueToPixel(f.doc.plotRecords[0], 0, 0, 100) + 40);
}

// Deleting both Bode texts switches their option off (an undo brings the
// texts back, not the option); the next run's end then removes them, and
// removing every text switches the Nyquist option off too.
TEST_F(PlotWindowMargins, DeletedTextsSwitchTheirOptionOffAndGoAfterTheNextRun) {
  f.doc.view = window.get();  // undo is recorded for a document with a view
  NewRun();
  Text(1)->flags |= kObjSelected;
  window->Clear();
  EXPECT_EQ(f.doc.displayOptions.stabilityMarks[0], 1);  // the phase text is left
  Text(2)->flags |= kObjSelected;
  window->Clear();
  EXPECT_EQ(f.doc.displayOptions.stabilityMarks[0], 0);
  EXPECT_EQ(f.doc.displayOptions.stabilityMarks[1], 1);
  ASSERT_TRUE(window->OnCommand(kCmdUndo));
  ASSERT_NE(Text(2), nullptr);
  EXPECT_EQ(f.doc.displayOptions.stabilityMarks[0], 0);
  NewRun();
  EXPECT_EQ(Text(1), nullptr);
  EXPECT_EQ(Text(2), nullptr);
  EXPECT_NE(Text(3), nullptr);
  ASSERT_TRUE(window->OnCommand(kCmdRemoveAllText));
  EXPECT_EQ(f.doc.graphicObjects.count, 0);
  EXPECT_EQ(f.doc.displayOptions.stabilityMarks[1], 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A picture of the plot window at a size of its own: the page is laid out
// for that size, and the window keeps its own layout. A size no image can
// have says "Can't Create Image".
TEST_F(PlotViewWindowTest, APictureOfTheWindowIsLaidOutForItsSize) {
  window->resize(200, 120);
  doc.documentFont.ToLogFont(&window->view.font);
  QImage picture;
  ASSERT_TRUE(RenderPlotViewToBitmap(*window, 400, 260, &picture));
  EXPECT_EQ(picture.size(), QSize(400, 260));
  EXPECT_FALSE(window->paintingImage);
  // The page covers the picture: the plot frame reaches past the window's
  // own width.
  EXPECT_GT(window->view.layoutView.page.right, 200);
  int inked = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 300; x < picture.width(); ++x) inked += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 20);

  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  QImage none;
  EXPECT_FALSE(RenderPlotViewToBitmap(*window, 0, 10, &none));
  EXPECT_FALSE(RenderPlotViewToBitmap(*window, 1 << 14, 1 << 14, &none));
  Services::SetReportHost(nullptr);
  ASSERT_EQ(host.systemBoxes.size(), 2u);
  EXPECT_NE(host.systemBoxes[0].find("Can't Create Image"), std::string::npos) << host.systemBoxes[0];
  EXPECT_TRUE(none.isNull());
}

}  // namespace
}  // namespace orvx
