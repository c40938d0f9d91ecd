// The analysis view base: which tool a press acts with, the move a press
// itself produces, the run lock-out, the tool and cursor commands, the
// repaint hints and the status prompts.
#include "desktop/plot_view/analysis_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

#include "core/commands/command_ids.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing_views::ScopedHost;

struct TestView : CANView {
  using CANView::CANView;
  int trackCursor = 0, invalidates = 0, paints = 0, objectDraws = 0;
  int curve = -1, prompt = -1, shape = -1, edited = 0;
  bool acceptElement = false;
  bool fullRepaint = false;
  std::vector<std::pair<int, int>> steps;  // action, cursor
  std::vector<int> modes;                  // the cursor mode of each step
  void TrackCursor(unsigned, QPoint) override { ++trackCursor; }
  void PaintPlot(CDrawContext&) override { ++paints; }

 protected:
  int CurveAtPoint(QPoint) override { return curve; }
  void ShowPrompt(int id) override { prompt = id; }
  bool EditElement(PlotGraphicObject*, bool) override {
    ++edited;
    return acceptElement;
  }
  void UpdateCursor(int tool) override { shape = tool; }
  void Invalidate(bool) override { ++invalidates; }
  void DrawObjectRange(CDrawContext&) override { ++objectDraws; }
  bool ObjectNeedsFullRepaint() const override { return fullRepaint; }
  void StepCursor(int action, int cursor, int mode) override {
    steps.emplace_back(action, cursor);
    modes.push_back(mode);
  }
};

class AnalysisViewTest : public QtAppTest {
 protected:
  ScopedHost scoped;
  testing_views::FakeHost& host = scoped.host;
  testing::PlotFixture fixture{1};
  testing::PointDoc& doc = fixture.doc;
  TestView view{&doc};
  void SetUp() override {
    doc.flags |= kDocAnalysisPlot;
    doc.view = &view;
    view.kind = kKindPlot2D;
    view.resize(200, 150);
    doc.toolCommands = {kCmdSelect, kCmdScale, kCmdCursor};
    doc.plotRecords[0].cursorShown = 0;  // a plottable curve
  }
};

TEST(AnalysisViewRules, TheToolAPressActsWith) {
  struct Case {
    int tool;
    unsigned keys;
    bool plot;
    int expected;
  } cases[] = {
      {kCmdTag, kMkShift, true, kCmdSelect},
      {kCmdCursor, kMkLButton | kMkShift, true, kCmdSelect},
      {kCmdCursor, kMkLButton | kMkControl, true, kCmdScale},
      {kCmdCursor, kMkControl, true, kCmdSelect},  // not the left button
      {kCmdCursor, kMkLButton | kMkControl, false, kCmdSelect},
      {kCmdMeasureH, kMkLButton, false, kCmdMeasureH},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EffectiveTool(c.tool, c.keys, c.plot), c.expected) << c.tool << " " << c.keys;
}

TEST_F(AnalysisViewTest, AMoveToThePressPointIsNotADragButTheNextOneIs) {
  doc.tool = kCmdCursor;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(view.trackCursor, 1);
  view.OnMouseMove(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(view.trackCursor, 1);
  view.OnMouseMove(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(view.trackCursor, 2);
  view.OnMouseMove(kMkLButton, QPoint(31, 40));
  EXPECT_EQ(view.trackCursor, 3);
}

TEST_F(AnalysisViewTest, MouseActionsDuringAnUnpausedRunAreIgnored) {
  doc.tool = kCmdCursor;
  host.running = true;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  view.OnMouseMove(kMkLButton, QPoint(35, 40));
  EXPECT_EQ(view.trackCursor, 0);
  host.paused = true;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(view.trackCursor, 1);
}

TEST_F(AnalysisViewTest, ScaleAndCursorToolsByViewKind) {
  view.kind = kKindPlot3D;
  view.OnAnalysisCommand(kCmdScale);
  EXPECT_EQ(doc.tool, kCmdSelect);
  view.OnAnalysisCommand(kCmdCursor);  // always in a 3D view
  EXPECT_EQ(doc.tool, kCmdCursor);

  doc.tool = kCmdSelect;
  view.kind = kKindMonteCarlo;
  view.OnAnalysisCommand(kCmdScale);
  view.OnAnalysisCommand(kCmdCursor);
  EXPECT_EQ(doc.tool, kCmdSelect);

  view.kind = kKindPlot2D;
  doc.plotRecords[0].cursorShown = -1;  // nothing plottable
  view.OnAnalysisCommand(kCmdCursor);
  EXPECT_EQ(doc.tool, kCmdSelect);
  view.OnAnalysisCommand(kCmdScale);
  EXPECT_EQ(doc.tool, kCmdScale);
}

TEST_F(AnalysisViewTest, ScaleDragKeepsItsAnchorWithoutCtrl) {
  doc.tool = kCmdScale;
  view.lastPoint = QPoint(5, 5);
  view.OnMouseMove(kMkLButton, QPoint(50, 60));
  EXPECT_EQ(view.lastPoint, QPoint(5, 5));
  view.OnMouseMove(kMkLButton | kMkControl, QPoint(55, 60));
  EXPECT_EQ(view.lastPoint, QPoint(55, 60));
}

TEST_F(AnalysisViewTest, CursorCommandsStepAndSetTheMode) {
  doc.SetAlignCursors(0);
  view.OnAnalysisCommand(765);
  EXPECT_EQ(doc.cursorStep, 761);
  ASSERT_EQ(view.steps.size(), 1u);
  EXPECT_EQ(view.steps[0], std::make_pair(761, 1));

  // With align-cursors on, the other cursor goes first: the same key
  // (762) in the NEXT mode, then this one in the document's mode.
  view.steps.clear();
  view.modes.clear();
  doc.SetAlignCursors(1);
  view.OnAnalysisCommand(766);
  EXPECT_EQ(view.steps, (std::vector<std::pair<int, int>>{{762, 0}, {762, 1}}));
  EXPECT_EQ(view.modes, (std::vector<int>{kCmdCursorNext, doc.cursorMode}));
  // The left cursor's keys (760 to 763) step cursor 0.
  view.steps.clear();
  doc.SetAlignCursors(0);
  view.OnAnalysisCommand(760);
  EXPECT_EQ(doc.cursorStep, 760);
  EXPECT_EQ(view.steps, (std::vector<std::pair<int, int>>{{760, 0}}));

  // BOTTOM switches to the cursor tool and moves without a step, alone.
  view.steps.clear();
  doc.lastCursor = 0;
  view.OnAnalysisCommand(kCmdCursorBottom);
  EXPECT_EQ(doc.tool, kCmdCursor);
  EXPECT_EQ(doc.cursorMode, kCmdCursorBottom);
  EXPECT_EQ(view.steps, (std::vector<std::pair<int, int>>{{0, 0}}));

  CmdUIState cmd;
  cmd.id = kCmdCursorBottom;
  ASSERT_TRUE(view.UpdateAnalysisCommand(cmd));
  EXPECT_TRUE(cmd.enabled && cmd.checked);
  host.running = true;
  cmd = CmdUIState{};
  cmd.id = kCmdCursorBottom;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_FALSE(cmd.enabled);
}

TEST_F(AnalysisViewTest, AlignCursorsToggleAndGoToBranchRules) {
  doc.SetAlignCursors(0);
  CmdUIState cmd;
  cmd.id = kCmdAlignCursorsToggle;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_FALSE(cmd.enabled);  // not under CURSOR
  doc.tool = kCmdCursor;
  view.OnAnalysisCommand(kCmdAlignCursorsToggle);
  EXPECT_EQ(doc.GetAlignCursors(), 1);
  view.UpdateAnalysisCommand(cmd);
  EXPECT_TRUE(cmd.enabled && cmd.checked);

  cmd = CmdUIState{};
  cmd.id = kCmdGotoBranch;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_FALSE(cmd.enabled);  // one run branch
  cmd.id = kCmdGotoX;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_TRUE(cmd.enabled);
  view.kind = kKindMonteCarlo;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_FALSE(cmd.enabled);
}

TEST_F(AnalysisViewTest, RemoveAllTextDeletesEveryObject) {
  doc.NewGraphicObject()->objectKind = 12;
  doc.NewGraphicObject()->objectKind = 7;
  CmdUIState cmd;
  cmd.id = kCmdRemoveAllText;
  view.UpdateAnalysisCommand(cmd);
  EXPECT_TRUE(cmd.enabled);
  view.OnAnalysisCommand(kCmdRemoveAllText);
  EXPECT_EQ(doc.graphicObjects.count, 0);
  EXPECT_EQ(view.invalidates, 1);  // 40 has the invalidate-only bit
  view.UpdateAnalysisCommand(cmd);
  EXPECT_FALSE(cmd.enabled);
}

TEST_F(AnalysisViewTest, RefreshHints) {
  view.RefreshView(0x20);
  EXPECT_EQ(view.invalidates, 1);
  EXPECT_EQ(view.paints, 0);
  EXPECT_EQ(view.objectDraws, 0);

  view.repaintClip = QRect(1, 1, 5, 5);
  view.RefreshView(0x200);
  EXPECT_EQ(view.objectDraws, 1);
  EXPECT_EQ(view.paints, 0);
  EXPECT_TRUE(view.repaintClip.isEmpty());

  view.fullRepaint = true;
  view.RefreshView(0x200);
  EXPECT_EQ(view.paints, 1);
  view.RefreshView(0x200 | 0x2000 | 0x200000);  // phase 2 keeps the objects-only draw
  EXPECT_EQ(view.objectDraws, 2);
  EXPECT_EQ(view.paintPhase, 2);
}

TEST_F(AnalysisViewTest, StatusPrompts) {
  EXPECT_EQ(view.SetCursorPrompt(), kPromptAnalysisView);
  view.kind = kKindPlot3D;
  EXPECT_EQ(view.SetCursorPrompt(), kPrompt3DView);
  view.polygonDrawing = true;
  EXPECT_EQ(view.SetCursorPrompt(), kPromptPolygon);
  view.polygonDrawing = false;
  doc.recordCount = 0;
  EXPECT_EQ(view.SetCursorPrompt(), 0);
  view.kind = kKindMonteCarlo;
  EXPECT_EQ(view.SetCursorPrompt(), kPromptAnalysisView);
  host.running = true;
  EXPECT_EQ(view.SetCursorPrompt(), 0);
  doc.recordCount = 1;
}

TEST_F(AnalysisViewTest, MeasurementToolsStartTheTrackerOnACurve) {
  doc.tool = kCmdMeasureH;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(doc.tracking, 0);  // not on a curve
  view.curve = 0;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(doc.tracking, kTrackNewShape);
  std::vector<std::uint32_t> ops = host.Opcodes();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[ops.size() - 2], kTrackOpAngle);  // the level: y + 10
  EXPECT_EQ(host.tracker[host.tracker.size() - 2].first, 50);
  EXPECT_EQ(ops.back(), kTrackOpStyle);

  // A move updates the tracker (with Shift its constrained form); the
  // release ends the state.
  host.tracker.clear();
  view.OnMouseMove(kMkLButton, QPoint(60, 40));
  view.OnMouseMove(kMkLButton | kMkShift, QPoint(70, 40));
  EXPECT_EQ(host.Opcodes(), (std::vector<std::uint32_t>{0x20, 0x40020}));
  view.OnLButtonUp(0, QPoint(70, 40));
  EXPECT_EQ(doc.tracking, 0);

  doc.tool = kCmdTag;
  host.tracker.clear();
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  ops = host.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), kTrackOpAngle), 0);  // no level for a tag
}

TEST_F(AnalysisViewTest, APointTagStaysOnlyWhenItsEditorAcceptsIt) {
  doc.tool = kCmdPTag;
  view.curve = 0;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  EXPECT_EQ(doc.graphicObjects.count, 0);  // cancelled
  view.acceptElement = true;
  view.OnLButtonDown(kMkLButton, QPoint(30, 40));
  ASSERT_EQ(doc.graphicObjects.count, 1);
  const auto* tag = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
  EXPECT_EQ(tag->objectKind, 17);
  EXPECT_EQ(tag->recordIndex, 0);
  EXPECT_EQ(view.edited, 2);
}

TEST_F(AnalysisViewTest, QtEventsReachTheHandlers) {
  doc.tool = kCmdCursor;
  const QPointF at(30, 40);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &press);
  EXPECT_EQ(view.trackCursor, 1);
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &move);
  EXPECT_EQ(view.trackCursor, 1);  // the press's own move
  EXPECT_EQ(view.prompt, kPromptAnalysisView);
  EXPECT_EQ(view.shape, kCmdCursor);
  QMouseEvent ctrlMove(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(&view, &ctrlMove);
  EXPECT_EQ(view.shape, kCmdScale);  // Ctrl under CURSOR shows the scale tool
}

TEST_F(AnalysisViewTest, ObjectBoundsCountOnlyObjectsOfRecordsInUse) {
  QRect rect(1, 1, 2, 2);
  EXPECT_FALSE(view.GetObjectsBounds(nullptr, nullptr, &rect, 0x220));
  EXPECT_TRUE(rect.isNull());
  auto add = [&](double x1, double y1, double x2, double y2, int record, bool selected) {
    PlotGraphicObject* o = doc.NewGraphicObject();
    o->objectKind = 12;
    o->x1 = x1, o->y1 = y1, o->x2 = x2, o->y2 = y2;
    o->recordIndex = record;
    if (selected) o->flags |= kObjSelected;
  };
  add(10, 10, 20, 20, 0, true);
  add(50, 5, 60, 30, 0, false);
  add(0, 0, 500, 500, 3, true);  // its record is not in use
  ASSERT_TRUE(view.GetObjectsBounds(nullptr, nullptr, &rect, 0x220));
  EXPECT_EQ(rect, QRect(QPoint(10, 5), QPoint(60, 30)));
  ASSERT_TRUE(view.GetObjectsBounds(nullptr, nullptr, &rect, 0x221));
  EXPECT_EQ(rect, QRect(QPoint(10, 10), QPoint(20, 20)));
  EXPECT_FALSE(view.GetObjectsBounds(nullptr, nullptr, &rect, 0));
}

TEST_F(AnalysisViewTest, AnAreaSelectsTheObjectsItMeets) {
  auto add = [&](double x, bool selected) {
    PlotGraphicObject* o = doc.NewGraphicObject();
    o->objectKind = 12;
    o->x1 = x, o->y1 = 10, o->x2 = x + 10, o->y2 = 20;
    o->recordIndex = 0;
    if (selected) o->flags |= kObjSelected;
    return o;
  };
  PlotGraphicObject* inside = add(10, false);
  PlotGraphicObject* outside = add(50, false);
  PlotGraphicObject* selectedInside = add(20, true);
  doc.tracking = kTrackRubberBand;
  view.trackerRect = {35, 30, 0, 0};  // dragged up and left
  view.OnLButtonUp(0, QPoint(0, 0));
  EXPECT_EQ(doc.tracking, 0);
  EXPECT_TRUE(inside->flags & kObjSelected);
  EXPECT_FALSE(outside->flags & kObjSelected);
  EXPECT_TRUE(selectedInside->flags & kObjSelected);
  EXPECT_EQ(view.paints, 1);

  // With Shift held at the press the area toggles.
  view.pendingShift = true;
  doc.tracking = kTrackRubberBand;
  view.OnLButtonUp(0, QPoint(0, 0));
  EXPECT_FALSE(inside->flags & kObjSelected);
  EXPECT_FALSE(selectedInside->flags & kObjSelected);
}

// An unfilled rectangle or ellipse is met by the band only near what is
// drawn of it; a filled one anywhere inside.
TEST_F(AnalysisViewTest, AnAreaMeetsAShapeByWhatIsDrawnOfIt) {
  struct Case {
    int kind;
    std::uint32_t fill;
    RectI band;
    bool selected;
  };
  const Case cases[] = {
      {3, kDefaultFill, {40, 40, 60, 60}, false},  // inside an unfilled rectangle
      {3, kDefaultFill, {5, 40, 25, 60}, true},    // over its left edge
      {3, 0x00FF00, {40, 40, 60, 60}, true},       // inside a filled one
      {2, kDefaultFill, {12, 12, 16, 16}, false},  // in an ellipse's box corner, off its curve
      {2, 0x00FF00, {12, 12, 16, 16}, false},      // filled: still outside the ellipse
      {2, kDefaultFill, {5, 45, 15, 55}, true},    // over its left end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " band " + std::to_string(c.band.left) + "," +
                 std::to_string(c.band.top));
    PlotGraphicObject* o = doc.NewGraphicObject();
    o->objectKind = c.kind;
    o->x1 = 10, o->y1 = 10, o->x2 = 90, o->y2 = 90;
    o->width = 1;
    o->fillColour = c.fill;
    o->recordIndex = 0;
    view.pendingShift = false;
    doc.tracking = kTrackRubberBand;
    view.trackerRect = c.band;
    view.OnLButtonUp(0, QPoint(0, 0));
    EXPECT_EQ((o->flags & kObjSelected) != 0, c.selected);
    o->flags |= kObjHidden;  // out of the next case
  }
}

// A shape the tracker finished becomes a plot object when it has the area
// its kind needs: first in the list, selected, on the record's plot, one
// undo step named after the kind; otherwise nothing is made.
TEST_F(AnalysisViewTest, AFinishedShapeBecomesAPlotObject) {
  struct Case {
    int kind;
    QRect rect;
    bool made;
    const char* label;
  };
  const Case cases[] = {
      {3, QRect(QPoint(10, 20), QPoint(50, 40)), true, "Add Rectangle"},
      {2, QRect(QPoint(10, 20), QPoint(50, 20)), false, nullptr},  // an ellipse needs a height
      {kObjLine, QRect(QPoint(10, 20), QPoint(50, 20)), true, "Add Line"},
      {kObjLine, QRect(QPoint(10, 20), QPoint(10, 20)), false, nullptr},
  };
  for (const Case& c : cases) {
    const int before = doc.graphicObjects.count;
    EXPECT_EQ(view.AddDrawnObject(0, c.kind, c.rect, 0), c.made) << c.kind;
    ASSERT_EQ(doc.graphicObjects.count, before + (c.made ? 1 : 0)) << c.kind;
    if (!c.made) continue;
    auto* object = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_EQ(object->objectKind, c.kind);
    EXPECT_TRUE(object->flags & kObjSelected);
    EXPECT_EQ(object->recordIndex, 0);
    EXPECT_EQ(object->plotGroup, view.plotGroup);
    EXPECT_EQ(QRect(QPoint(int(object->x1), int(object->y1)), QPoint(int(object->x2), int(object->y2))),
              c.rect);
    ASSERT_NE(doc.CurrentUndoRecord(), nullptr);
    EXPECT_STREQ(doc.CurrentUndoRecord()->label, c.label);
  }
}

// A polygon being drawn goes on taking points at each release; any other
// new object asks the tracker for its level and is drawn.
TEST_F(AnalysisViewTest, ANewPolygonGoesOnTakingPoints) {
  // The tracker's first finish makes the polygon with its first vertex.
  ASSERT_TRUE(view.AddDrawnObject(0, kObjPolygon, QRect(QPoint(5, 5), QPoint(5, 5)), -1));
  auto* polygon = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
  ASSERT_EQ(polygon->objectKind, kObjPolygon);
  EXPECT_EQ(polygon->pointCount, 1);
  EXPECT_STREQ(doc.CurrentUndoRecord()->label, "Add Poly");
  EXPECT_TRUE(view.polygonDrawing);
  doc.tracking = kTrackNewShape;
  // The release of that first click adds nothing; each later one a vertex.
  view.OnLButtonUp(0, QPoint(5, 5));
  EXPECT_EQ(polygon->pointCount, 1);
  view.OnLButtonUp(0, QPoint(25, 15));
  EXPECT_EQ(doc.tracking, kTrackNewShape);
  EXPECT_EQ(host.Opcodes().back(), kTrackOpPolygonList);
  EXPECT_EQ(polygon->pointCount, 2);
  EXPECT_EQ(polygon->points[2], 25);
  // A second click on the last vertex closes the outline.
  view.OnLButtonUp(0, QPoint(25, 15));
  EXPECT_FALSE(view.polygonDrawing);
  EXPECT_EQ(doc.tracking, 0);
  ASSERT_EQ(polygon->pointCount, 3);
  EXPECT_EQ(polygon->points[4], 5);
  EXPECT_EQ(polygon->points[5], 5);
  // A polygon of one vertex is not kept.
  const int before = doc.graphicObjects.count;
  ASSERT_TRUE(view.AddDrawnObject(0, kObjPolygon, QRect(QPoint(9, 9), QPoint(9, 9)), -1));
  view.FinishPolygonDrawing();
  EXPECT_EQ(doc.graphicObjects.count, before);

  // Any other new object asks the tracker for its level.
  doc.graphicObjects.FreeAll();
  polygon = doc.NewGraphicObject();
  view.polygonDrawing = true;
  doc.tracking = kTrackNewShape;
  view.trackerRect = {5, 5, 25, 15};

  host.tracker.clear();
  polygon->objectKind = kObjHorizontalMeasure;
  view.OnLButtonUp(0, QPoint(25, 15));
  EXPECT_EQ(doc.tracking, 0);
  // The release finishes the track, then reads the level.
  EXPECT_EQ(host.Opcodes(), (std::vector<std::uint32_t>{kTrackOpFinish, kTrackOpLevel}));
}

TEST_F(AnalysisViewTest, ThumbnailPressStartsTheViewRectangle) {
  view.kind = kKindThumbnail;
  view.OnLButtonDown(kMkLButton, QPoint(7, 9));
  EXPECT_EQ(doc.tracking, kTrackScaleRect);
  EXPECT_EQ(host.Opcodes(), (std::vector<std::uint32_t>{0xcf14, kTrackOpView, kTrackOpRecord}));
}

}  // namespace
}  // namespace orvx
