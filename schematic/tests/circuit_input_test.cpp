#include "schematic/circuit_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/item_bounds.h"
#include "circuit/pane_geometry.h"
#include "core/commands/command_ids.h"
#include "schematic/drag_selection.h"

namespace orvx {
namespace {

struct RecordingHost : ICircuitInputHost {
  bool running = false;
  bool backToSelect = false;
  std::vector<std::string> actions;
  void ObjectAction(int tool, const ViewHit& hit) override {
    actions.push_back(std::to_string(tool) + (hit.object ? " hit" : ""));
  }
  void ShowDigitalTrace(DrawingItem* first, DrawingItem* second) override {
    actions.push_back(std::string("trace") + (first ? " 1" : "") + (second ? " 2" : ""));
  }
  bool ReturnToSelect() override { return backToSelect; }
  bool rubberBand = false;
  bool RubberBandOn() override { return rubberBand; }
  void PlaceText(int tool, GridPoint g) override {
    actions.push_back("text " + std::to_string(tool) + " " + std::to_string(g.x) + "," + std::to_string(g.y));
  }
  const ComponentDef* part = nullptr;
  std::vector<std::vector<PopupEntry>> popups;
  int splitChanges = 0;
  int propertySheets = 0;
  void OpenPropertySheet() override { ++propertySheets; }
  bool RunInProgress() override { return running; }
  const ComponentDef* ChosenPart() override { return part; }
  void ShowPopup(const std::vector<PopupEntry>& menu, GridPoint) override { popups.push_back(menu); }
  void SplitChanged() override { ++splitChanges; }
  // Edit items, the probe display, the slider, pictures and buses.
  bool canUndo = false, canPaste = false;
  int redo = -1;
  std::vector<std::string> listNames;
  bool CanUndo() override { return canUndo; }
  int RedoState() override { return redo; }
  bool CanPaste() override { return canPaste; }
  std::vector<std::string> ClipboardListNames() override { return listNames; }
  bool probeSetUp = false, probeRun = false, probeBusy = false;
  bool ProbeSetUp() override { return probeSetUp; }
  bool ProbeRunActive() override { return probeRun; }
  bool ProbeDisplayBusy() override { return probeBusy; }
  void ForwardProbeClick(const MouseKeys& keys, GridPoint d, int pane, const ViewHit&) override {
    actions.push_back("probe " + std::to_string(d.x) + "," + std::to_string(d.y) + " pane " +
                      std::to_string(pane) + (keys.shift ? " shift" : ""));
  }
  void ToggleProbeMode() override { actions.push_back("probe toggle"); }
  Rect sliderArea{0, 0, 0, 0};
  DrawingItem* picture = nullptr;
  bool ValueSliderAt(GridPoint c) override {
    return c.x >= sliderArea.left && c.x < sliderArea.right && c.y >= sliderArea.top &&
           c.y < sliderArea.bottom;
  }
  void MoveValueSlider(GridPoint c) override { actions.push_back("slider " + std::to_string(c.x)); }
  void EndValueSlider() override { actions.push_back("slider end"); }
  DrawingItem* PictureHandleAt(int, GridPoint d) override {
    return picture && d.x == picture->endX && d.y == picture->endY ? picture : nullptr;
  }
  void ResizePicture(DrawingItem* p, int, GridPoint d) override { p->endX = d.x, p->endY = d.y; }
  std::vector<int> refreshes;
  void Refresh(int hints) override { refreshes.push_back(hints); }
  bool Refreshed(int hints) const {
    return std::find(refreshes.begin(), refreshes.end(), hints) != refreshes.end();
  }
  bool acceptBus = true;
  int busDialogs = 0;
  bool DefineNewBus(BusItem*) override {
    ++busDialogs;
    return acceptBus;
  }
};

const PopupEntry* FindEntry(const std::vector<PopupEntry>& menu, int command) {
  for (const PopupEntry& e : menu)
    if (e.command == command) return &e;
  return nullptr;
}

// A new circuit in a 417 x 317 client whose single pane is 400 x 300.
struct InputFixture {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirView view{&doc->circuit};
  RecordingHost host;
  CircuitViewInput input{doc.get(), &view, &host};
  ComponentDef def;
  ComponentShape shape{"Res", Rect{0, 0, 32, 16}};

  InputFixture() {
    input.client = {0, 0, 417, 317};
    input.paneRects[0] = {0, 0, 400, 300};
    def.name = "Resistor";
    def.shapeName = "Res";
    def.shape = &shape;
    host.part = &def;
    doc->tool = kCmdSelect;
  }
  CircuitPage* Page() { return doc->circuit.GetCurrentPageOfView(0); }
  int ItemCount() const { return doc->circuit.items.count; }
  DrawingItem* Item(int i) const {
    CNode* n = doc->circuit.items.head;
    while (n && i-- > 0) n = n->next;
    return static_cast<DrawingItem*>(n);
  }
  DrawingItem* AddWire(int x1, int y1, int x2, int y2) {
    DrawingItem* w = doc->circuit.NewItem(kItemWire);
    w->x = x1, w->y = y1, w->endX = x2, w->endY = y2;
    w->style.weight = 1;
    w->boundsDirty = 1;
    return w;
  }
  void Click(GridPoint at, MouseKeys keys = {}) {
    keys.left = true;
    input.OnLButtonDown(keys, at);
    keys.left = false;
    input.OnLButtonUp(keys, at);
  }
  void Drag(GridPoint from, GridPoint to, MouseKeys keys = {}) {
    keys.left = true;
    input.OnLButtonDown(keys, from);
    input.OnMouseMove(keys, {from.x + 1, from.y});
    input.OnMouseMove(keys, to);
    keys.left = false;
    input.OnLButtonUp(keys, to);
  }
};

TEST(CircuitInput, CompClickPlacesAPartThatFollowsUntilRelease) {
  InputFixture f;
  f.doc->tool = kCmdComponent;
  MouseKeys left;
  left.left = true;
  // (45, 27) is on grid point (6, 3): 45 / 8 rounds up, 27 / 8 down.
  f.input.OnLButtonDown(left, {45, 27});
  ASSERT_EQ(f.ItemCount(), 1);
  auto* part = static_cast<ComponentItem*>(f.Item(0));
  EXPECT_EQ(f.doc->tracking, kMousePlacing);
  EXPECT_EQ(part->definition, &f.def);
  EXPECT_EQ(part->x, 48);
  EXPECT_EQ(part->y, 24);
  f.input.OnMouseMove(left, {46, 27});
  f.input.OnMouseMove(left, {77, 43});
  EXPECT_EQ(part->x, 80);
  EXPECT_EQ(part->y, 40);
  // A right press while placing turns the part a quarter.
  MouseKeys both = left;
  both.right = true;
  f.input.OnRButtonDown(both, {77, 43});
  EXPECT_EQ(part->rotation, 1);
  f.input.OnLButtonUp({}, {77, 43});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(f.input.placing, nullptr);

  // Presses during a run, outside every pane and at a macro level do nothing.
  f.host.running = true;
  f.Click({100, 100});
  f.host.running = false;
  f.Click({405, 100});
  f.view.level = 2;
  f.Click({100, 100});
  EXPECT_EQ(f.ItemCount(), 1);
  EXPECT_EQ(f.doc->tracking, 0);
}

TEST(CircuitInput, WireDragMakesAnOrthogonalWire) {
  InputFixture f;
  f.doc->tool = kCmdWire;
  f.Drag({16, 16}, {81, 41});
  EXPECT_EQ(f.doc->tracking, 0);
  ASSERT_EQ(f.ItemCount(), 2);
  const DrawingItem* a = f.Item(0);
  const DrawingItem* b = f.Item(1);
  EXPECT_EQ(a->kind, kItemWire);
  EXPECT_EQ((std::vector<int>{a->x, a->y, a->endX, a->endY}), (std::vector<int>{16, 16, 80, 16}));
  EXPECT_EQ((std::vector<int>{b->x, b->y, b->endX, b->endY}), (std::vector<int>{80, 16, 80, 40}));

  // The diagonal tool makes one wire; a click without a drag makes none.
  f.doc->tool = kCmdWireDiagonal;
  f.Drag({100, 100}, {140, 132});
  EXPECT_EQ(f.ItemCount(), 3);
  f.Click({200, 200});
  EXPECT_EQ(f.ItemCount(), 3);
}

TEST(CircuitInput, WireBendFollowsTheFirstMoveAndTurnsWithToggleMode) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  f.doc->tool = kCmdWire;
  MouseKeys left;
  left.left = true;
  auto corner = [&] { return std::vector<int>{f.Item(0)->endX, f.Item(0)->endY}; };
  // Equal distances on the first move: the vertical segment first.
  f.input.OnLButtonDown(left, {16, 16});
  f.input.OnMouseMove(left, {24, 24});
  EXPECT_EQ(f.input.tracker.bend, 0);
  f.input.OnMouseMove(left, {80, 40});  // later moves keep the bend
  f.input.OnLButtonUp({}, {80, 40});
  ASSERT_EQ(f.ItemCount(), 2);
  EXPECT_EQ(corner(), (std::vector<int>{16, 40}));
  EXPECT_NE(f.doc->UndoMenuText().find("Wire"), std::string::npos);
  // TOGGLEMODE while drawing bends the L the other way.
  f.doc->Undo();
  EXPECT_EQ(f.ItemCount(), 0);
  f.input.OnLButtonDown(left, {16, 16});
  f.input.OnMouseMove(left, {24, 24});
  f.input.OnToggleMode();
  EXPECT_EQ(f.doc->tool, kCmdWire);
  f.input.OnMouseMove(left, {80, 40});
  f.input.OnLButtonUp({}, {80, 40});
  EXPECT_EQ(corner(), (std::vector<int>{80, 16}));
}

TEST(CircuitInput, AHandleOfASelectedWireOrShapeResizesIt) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  DrawingItem* w = f.AddWire(16, 16, 80, 16);
  w->style.flags |= kStyleSelected;
  // The wire's far end follows the mouse on the grid; its near end stays.
  f.Drag({80, 16}, {99, 45});
  EXPECT_EQ((std::vector<int>{w->x, w->y, w->endX, w->endY}), (std::vector<int>{16, 16, 96, 48}));
  EXPECT_NE(f.doc->UndoMenuText().find("Resize Object"), std::string::npos);
  EXPECT_EQ(f.doc->tracking, 0);
  f.doc->Undo();
  EXPECT_EQ(f.Item(0)->endX, 80);
  // A rectangle's top-left handle dragged past its other corner: the
  // corners stay in order.
  GraphicObjectItem* box = f.doc->circuit.NewGraphicObject();
  box->objectType = 3;
  box->x = 200, box->y = 100, box->endX = 260, box->endY = 150;
  box->style.weight = 1;
  box->style.flags |= kStyleSelected;
  box->boundsDirty = 1;
  f.Drag({200, 100}, {300, 120});
  EXPECT_EQ((std::vector<int>{box->x, box->y, box->endX, box->endY}), (std::vector<int>{260, 120, 300, 150}));
}

TEST(CircuitInput, MovingTheSelectionIsOneUndoStep) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  DrawingItem* w = f.AddWire(20, 20, 60, 20);
  f.Click({40, 20});
  EXPECT_FALSE(f.doc->CanUndo());  // a click moves nothing and records nothing
  f.Drag({40, 20}, {56, 36});
  EXPECT_NE(f.doc->UndoMenuText().find("Move"), std::string::npos);
  f.doc->Undo();
  EXPECT_EQ(f.Item(0)->x, 20);
  EXPECT_EQ(f.Item(0)->y, 20);
  (void)w;
}

// Ctrl held as a drag starts moves a copy and leaves the source; Shift
// holds the drag to the axis it moved most along; a drop left of the page
// comes back so that the leftmost object lies at 16 drawing units.
TEST(CircuitInput, CtrlDragCopiesShiftHoldsAnAxisAndADropBelowZeroComesBack) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  f.AddWire(24, 24, 64, 24);
  f.Click({40, 24});
  MouseKeys control;
  control.control = true;
  f.Drag({40, 24}, {56, 40}, control);
  ASSERT_EQ(f.ItemCount(), 2);
  EXPECT_EQ(f.Item(0)->x, 24);
  EXPECT_FALSE(f.Item(0)->style.flags & kStyleSelected);
  EXPECT_EQ(f.Item(1)->x, 40);
  EXPECT_EQ(f.Item(1)->y, 40);
  EXPECT_EQ(f.doc->UndoMenuText(), "&Undo Drag Copy");
  f.doc->Undo();
  ASSERT_EQ(f.ItemCount(), 1);
  EXPECT_EQ(f.Item(0)->x, 24);

  // (30, 5) from where the drag first moved: x only.
  f.Click({40, 24});
  MouseKeys shift;
  shift.shift = true;
  shift.left = true;
  f.input.OnLButtonDown({true}, {40, 24});
  f.input.OnMouseMove({true}, {41, 24});
  f.input.OnMouseMove(shift, {71, 29});
  f.input.OnLButtonUp({}, {71, 29});
  EXPECT_EQ(f.Item(0)->x, 24 + 32);
  EXPECT_EQ(f.Item(0)->y, 24);
  EXPECT_EQ(f.doc->UndoMenuText(), "&Undo Move");
  f.doc->Undo();

  // Dropped 3 grid steps left of the page's origin.
  f.Drag({40, 24}, {-8, 24});
  EXPECT_EQ(f.Item(0)->x, 16);
  EXPECT_EQ(f.Item(0)->endX, 56);
  EXPECT_EQ(f.Item(0)->y, 24);
}

// With rubber banding a wire at a dragged pin follows, its far end sliding
// along the vertical wire it meets; a pin touching a part that stays gets
// an L of two wires, vertical first; Undo takes all of it back.
TEST(CircuitInput, RubberBandKeepsTheConnectionsOfADraggedPart) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  f.host.rubberBand = true;
  f.def.pins = {PinDef{}, PinDef{}};
  f.def.pins[1].x = 4;
  auto part = [&](int x, int y) {
    ComponentItem* p = f.doc->circuit.NewComponent();
    p->definition = &f.def;
    p->x = x, p->y = y;
    p->boundsDirty = 1;
    return p;
  };
  auto text = [](const DrawingItem* w) {
    return std::to_string(w->x) + "," + std::to_string(w->y) + "-" + std::to_string(w->endX) + "," +
           std::to_string(w->endY);
  };
  ComponentItem* r = part(80, 80);
  DrawingItem* across = f.AddWire(112, 80, 160, 80);
  DrawingItem* down = f.AddWire(160, 80, 160, 160);
  f.Click({90, 85});
  ASSERT_TRUE(r->style.flags & kStyleSelected);
  f.Drag({90, 85}, {98, 101});
  EXPECT_EQ(r->x, 88);
  EXPECT_EQ(r->y, 96);
  EXPECT_EQ(text(across), "120,96-160,96");
  EXPECT_EQ(text(down), "160,96-160,160");
  EXPECT_EQ(f.ItemCount(), 3);
  EXPECT_FALSE(across->style.flags & kStyleSelected);
  f.doc->Undo();

  // R1 touches R2 pin to pin; R1 moves by (-16, 24).
  f.doc->circuit.items.FreeAll();
  ComponentItem* r1 = part(80, 80);
  part(112, 80);
  f.Click({90, 85});
  ASSERT_TRUE(r1->style.flags & kStyleSelected);
  f.Drag({90, 85}, {74, 109});
  ASSERT_EQ(f.ItemCount(), 4);
  EXPECT_EQ(text(f.Item(2)), "112,80-112,104");  // from the contact point down
  EXPECT_EQ(text(f.Item(3)), "96,104-112,104");  // across to the moved pin
  f.doc->Undo();
  EXPECT_EQ(f.ItemCount(), 2);

  // A move along the contact's own line leaves no wire without length.
  f.Click({90, 85});
  f.Drag({90, 85}, {74, 85});
  EXPECT_EQ(f.ItemCount(), 3);
  EXPECT_EQ(text(f.Item(2)), "96,80-112,80");
}

TEST(DragSelection, TheFarEdgesAndTheAxisHoldTheDrag) {
  // Right edge 31990 steps in: 20 more steps would pass 32000.
  EXPECT_EQ(LimitDragGridPoint({0, 0}, {20, 5}, 31990 * 8, 0).x, 10);
  EXPECT_EQ(LimitDragGridPoint({0, 0}, {20, 5}, 31990 * 8, 0).y, 5);
  EXPECT_EQ(LimitDragGridPoint({0, 0}, {-20, 40000}, 0, 0).y, 32000);
  EXPECT_EQ(LimitDragDrawingPoint({0, 0}, {100, 0}, 255950, 0).x, 50);
  EXPECT_EQ(LimitDragDrawingPoint({0, 0}, {100, 0}, 100, 0).x, 100);
  EXPECT_EQ(ConstrainToAxis({0, 0}, {30, 5}).y, 0);
  EXPECT_EQ(ConstrainToAxis({0, 0}, {30, 5}).x, 30);
  EXPECT_EQ(ConstrainToAxis({0, 0}, {5, 30}).x, 0);
  EXPECT_EQ(ConstrainToAxis({0, 0}, {-40, 40}).x, 0);  // equal distances: vertical
}

TEST(CircuitInput, ShiftSnapsLinesAndWires) {
  const GridPoint a{100, 100};
  struct Case {
    int type;
    GridPoint point, expected;
  } cases[] = {
      {1, {160, 110}, {160, 100}},  // nearly level: horizontal
      {1, {150, 160}, {160, 160}},  // nearly diagonal: 45 degrees
      {1, {105, 40}, {100, 40}},    // nearly upright: vertical
      {3, {130, 180}, {130, 130}},  // a rectangle becomes a square
      {3, {20, 90}, {90, 90}},      // the shorter side sets the square's size
  };
  for (const Case& c : cases) {
    const GridPoint got = ShiftConstrainedShape(c.type, a, c.point);
    EXPECT_EQ(got.x, c.expected.x) << c.type << " " << c.point.x << "," << c.point.y;
    EXPECT_EQ(got.y, c.expected.y) << c.type << " " << c.point.x << "," << c.point.y;
  }
  // A wire goes the longer way; equal distances make it vertical.
  EXPECT_EQ(ShiftConstrainedWire(a, {180, 120}).y, 100);
  EXPECT_EQ(ShiftConstrainedWire(a, {140, 140}).x, 100);
}

TEST(CircuitInput, DrawnObjectsNeedTheAreaTheirTypeNeeds) {
  struct Case {
    int type;
    Rect rect;
    bool accepted;
  } cases[] = {
      {11, {5, 5, 5, 5}, true},  {10, {5, 5, 5, 5}, true},  {19, {5, 5, 5, 5}, true},
      {1, {5, 5, 5, 5}, false},  {1, {5, 5, 20, 5}, true},  {2, {5, 5, 20, 5}, false},
      {3, {5, 5, 20, 30}, true}, {3, {5, 5, 5, 30}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnObjectAccepted(c.type, c.rect), c.accepted) << c.type;
  EXPECT_STREQ(DrawnObjectName(2), "Ellipse");
  EXPECT_STREQ(DrawnObjectName(40), "");
}

TEST(CircuitInput, RubberBandSelectsAndShiftAdds) {
  InputFixture f;
  DrawingItem* w1 = f.AddWire(20, 20, 60, 20);
  DrawingItem* w2 = f.AddWire(200, 200, 240, 200);
  f.Drag({10, 10}, {100, 50});
  EXPECT_TRUE(w1->style.flags & kStyleSelected);
  EXPECT_FALSE(w2->style.flags & kStyleSelected);
  MouseKeys shift;
  shift.shift = true;
  f.Drag({190, 190}, {260, 230}, shift);
  EXPECT_TRUE(w1->style.flags & kStyleSelected);
  EXPECT_TRUE(w2->style.flags & kStyleSelected);
  // The band stays as the selection rectangle; a press on its corner
  // resizes it instead of starting a band.
  EXPECT_EQ(f.doc->selectionRect, (DocRect{190, 190, 260, 230}));
  f.input.OnLButtonDown({true}, {190, 190});
  EXPECT_EQ(f.input.tracker.mode, kTrackerHandle + 0x500);
  f.input.OnLButtonUp({}, {190, 190});
  // Without Shift a new band replaces the selection.
  f.Drag({180, 180}, {260, 230});
  EXPECT_FALSE(w1->style.flags & kStyleSelected);
  EXPECT_TRUE(w2->style.flags & kStyleSelected);
  // Shift toggles what the band touches.
  f.Drag({10, 10}, {100, 50}, shift);
  f.Drag({4, 4}, {100, 50}, shift);  // (10, 10) is the new rectangle's handle now
  EXPECT_FALSE(w1->style.flags & kStyleSelected);
  EXPECT_TRUE(w2->style.flags & kStyleSelected);
  // A wire whose end only touches the band's edge is not hit.
  f.Drag({60, 0}, {100, 50});
  EXPECT_FALSE(w1->style.flags & kStyleSelected);

  // A click on an item selects it alone; dragging it moves it on the grid.
  f.Click({40, 20});
  EXPECT_TRUE(w1->style.flags & kStyleSelected);
  EXPECT_FALSE(w2->style.flags & kStyleSelected);
  f.Drag({40, 20}, {56, 36});
  EXPECT_EQ(w1->x, 36);
  EXPECT_EQ(w1->y, 36);
}

TEST(CircuitInput, BandRefreshesByWhatChangedAndTheAreaDrags) {
  InputFixture f;
  DrawingItem* w1 = f.AddWire(20, 20, 60, 20);
  GraphicObjectItem* line = f.doc->circuit.NewGraphicObject();
  line->objectType = 1;
  line->x = 200, line->y = 200, line->endX = 240, line->endY = 200;
  line->boundsDirty = 1;
  MouseKeys shift;
  shift.shift = true;
  f.Drag({190, 190}, {260, 230});
  EXPECT_TRUE(line->style.flags & kStyleSelected);
  EXPECT_TRUE(f.host.Refreshed(kHintBandChanged));
  // A toggle that deselects a graphic object repaints more.
  f.host.refreshes.clear();
  f.Drag({180, 180}, {260, 230}, shift);
  EXPECT_FALSE(line->style.flags & kStyleSelected);
  EXPECT_TRUE(f.host.Refreshed(kHintBandDeselected));
  // Nothing touched while a selection rectangle stands.
  f.host.refreshes.clear();
  f.Drag({300, 250}, {350, 280}, shift);
  EXPECT_TRUE(f.host.Refreshed(kHintBandUnchanged));
  EXPECT_FALSE(f.host.Refreshed(kHintBandChanged));

  // A press inside the selection rectangle drags the area with the wire.
  f.Drag({10, 10}, {100, 50});
  ASSERT_TRUE(w1->style.flags & kStyleSelected);
  f.Drag({50, 40}, {66, 48});
  EXPECT_EQ(w1->x, 36);
  EXPECT_EQ(w1->y, 28);
  EXPECT_EQ(f.doc->selectionRect, (DocRect{26, 18, 116, 58}));
  EXPECT_EQ(f.doc->tracking, 0);
}

TEST(CircuitInput, PrintedAreaEdgeDragSetsThePrintScale) {
  struct PrinterHost : RecordingHost {
    bool printer = true;
    CCirDoc* doc = nullptr;
    // Each refresh with the border and title options as they were then.
    std::vector<std::string> shown;
    void Refresh(int hints) override {
      RecordingHost::Refresh(hints);
      const CircuitFileSettings& s = doc->fileSettings;
      shown.push_back(std::to_string(hints) + " " + std::to_string(s.titleBlockBorder) +
                      std::to_string(s.titleBlock));
    }
    bool HasWindow() override { return true; }
    bool QueryPrinter(TrackPrinterMetrics* m) override {
      m->printerDpiX = m->printerDpiY = 600;
      m->screenDpiX = 96;
      m->printableWidth = 4800, m->printableHeight = 6600;
      return printer;
    }
  } host;
  InputFixture f;
  f.input.host = &host;
  host.doc = f.doc.get();
  f.doc->fileSettings.titleBlockBorder = 1;  // the page borders are shown
  f.doc->fileSettings.titleBlock = 1;
  f.Page()->PrinterScale = 0.5;  // a printed area of 384 x 528 drawing units
  EXPECT_EQ(f.input.HitTestPrintedAreaEdge(0, {385, 100}, nullptr), 1);
  EXPECT_EQ(f.input.HitTestPrintedAreaEdge(0, {100, 527}, nullptr), 2);
  EXPECT_EQ(f.input.HitTestPrintedAreaEdge(0, {300, 100}, nullptr), 0);
  f.Drag({384, 100}, {300, 100});
  EXPECT_DOUBLE_EQ(f.Page()->PrinterScale, 301.0 * 600 / 96 / 4800);
  // The drag began with the page refreshed without border and title, which
  // came back at once.
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.front(), std::to_string(0x1028) + " 00");
  EXPECT_EQ(f.doc->fileSettings.titleBlockBorder, 1);
  EXPECT_EQ(f.doc->fileSettings.titleBlock, 1);
  EXPECT_EQ(f.doc->tracking, 0);
  // A drag to almost nothing stops at the floor of 1/6.
  f.Drag({300, 100}, {10, 100});
  EXPECT_DOUBLE_EQ(f.Page()->PrinterScale, 1.0 / 6);
  // A title block resized by its corner stops at the printed page's size.
  f.Page()->PrinterScale = 0.5;
  GraphicObjectItem* title = f.doc->circuit.NewGraphicObject();
  title->objectType = kObjectTitleBlock;
  title->x = 0, title->y = 0, title->endX = 100, title->endY = 48;
  title->style.flags |= kStyleSelected;
  title->boundsDirty = 1;
  f.Drag({100, 48}, {396, 200});
  EXPECT_EQ(title->endX, 384);
  EXPECT_EQ(title->endY, 200);
  // Without a printer the edge is not there: the press starts a band.
  host.printer = false;
  EXPECT_EQ(f.input.HitTestPrintedAreaEdge(0, {64, 100}, nullptr), 0);
}

// A band hits a turned text by the outline it is drawn in, and a title
// block by each placement it was drawn at, not by its own corners.
TEST(CircuitInput, BandAndClickHitTurnedTextsAndTitleBlockPlacements) {
  struct PlacesHost : RecordingHost {
    std::vector<TitleBlockPlace> places;
    std::vector<TitleBlockPlace> TitleBlockPlaces(const CircuitPage*) override { return places; }
  } host;
  InputFixture f;
  f.input.host = &host;
  const int section = f.doc->circuit.GetCurrentSectionOfView(0);
  const int page = f.doc->circuit.GetCurrentPageIndexOfView(0);
  GridTextItem* text = f.doc->circuit.NewGridText();
  text->x = 100, text->y = 100;
  text->textRect = {100, 90, 160, 100};  // as last drawn, before the turn
  text->block.angle = 90;                // drawn over x 100..110, y 100..160
  GraphicObjectItem* title = f.doc->circuit.NewGraphicObject();
  title->objectType = kObjectTitleBlock;
  title->placement = 3;  // drawn at the page's bottom right corner
  title->x = 0, title->y = 0, title->endX = 100, title->endY = 48;
  title->boundsDirty = 1;
  host.places = {{title, {200, 150, 300, 198}}, {title, {200, 250, 300, 298}}};
  struct Case {
    Rect band;
    int mode;
    bool textSelected, titleSelected;
  };
  const Case cases[] = {
      {{102, 130, 108, 150}, kBandModeSelect, true, false},  // inside the turned outline
      {{120, 91, 150, 98}, kBandModeSelect, false, false},   // the upright box only
      {{10, 10, 20, 20}, kBandModeSelect, false, false},     // the title block's own corners
      {{210, 160, 220, 170}, kBandModeSelect, false, true},  // its first placement
      {{210, 160, 220, 290}, kBandModeToggle, false, true},  // both placements: turned once
  };
  for (const Case& c : cases) {
    text->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    title->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    f.input.SelectItemsInRect(section, page, c.band, c.mode);
    EXPECT_EQ((text->style.flags & kStyleSelected) != 0, c.textSelected) << c.band.left << "," << c.band.top;
    EXPECT_EQ((title->style.flags & kStyleSelected) != 0, c.titleSelected)
        << c.band.left << "," << c.band.top;
  }

  // A click picks the turned text inside its turned outline, not in the
  // upright box it would have without the turn.
  for (const auto& [at, selected] :
       {std::pair{GridPoint{105, 140}, true}, std::pair{GridPoint{130, 95}, false}}) {
    text->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    title->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    f.Click(at);
    EXPECT_EQ((text->style.flags & kStyleSelected) != 0, selected) << at.x << "," << at.y;
  }

  // Its handle is grabbed where the placement drew it: the mouse's offset
  // from the placement is taken off, so the corner follows the mouse there.
  title->style.flags |= kStyleSelected;
  text->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
  f.Drag({300, 198}, {320, 210});
  EXPECT_EQ(title->x, 0);
  EXPECT_EQ(title->endX, 120);
  EXPECT_EQ(title->endY, 60);
  // The second placement's handle is grabbed with its own offset.
  f.Drag({300, 298}, {300, 290});
  EXPECT_EQ(title->endX, 100);
  EXPECT_EQ(title->endY, 40);
}

// A band or wire dragged out of the pane scrolls it one line per move
// toward the mouse, also when the window repeats a resting mouse.
TEST(CircuitInput, ATrackOutsideThePaneScrollsIt) {
  struct WindowHost : RecordingHost {
    bool HasWindow() override { return true; }
  } host;
  InputFixture f;
  f.input.host = &host;
  CircuitPage* page = f.Page();
  MouseKeys left;
  left.left = true;
  f.input.OnLButtonDown(left, {100, 100});
  f.input.OnMouseMove(left, {101, 100});
  ASSERT_TRUE(f.input.tracker.active);
  struct Step {
    GridPoint mouse;
    int scrollX, scrollY;
  };
  const Step steps[] = {
      {{200, 150}, 0, 0},                                    // inside: nothing
      {{399, 150}, kScrollLineUnits, 0},                     // on the last column: right
      {{399, 150}, 2 * kScrollLineUnits, 0},                 // the timer's repeat: again
      {{420, 310}, 3 * kScrollLineUnits, kScrollLineUnits},  // beyond the corner: both
      {{0, 150}, 2 * kScrollLineUnits, kScrollLineUnits},    // the left edge: back
  };
  for (const Step& s : steps) {
    f.input.OnMouseMove(left, s.mouse);
    EXPECT_EQ(page->scrollX[0], s.scrollX) << s.mouse.x << "," << s.mouse.y;
    EXPECT_EQ(page->scrollY[0], s.scrollY) << s.mouse.x << "," << s.mouse.y;
  }
  f.input.OnLButtonUp({}, {0, 150});
  EXPECT_FALSE(f.input.tracker.active);
}

TEST(CircuitInput, ASelectedTextTurnsAboutItsOrigin) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  GridTextItem* text = f.doc->circuit.NewGridText();
  text->x = 100, text->y = 100;
  text->style.flags |= kStyleSelected;
  // Dragged from its origin handle straight up: 90 degrees.
  f.Drag({100, 100}, {100, 40});
  EXPECT_EQ(text->block.angle, 90);
  EXPECT_EQ(text->x, 100);  // the origin stays
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_TRUE(f.doc->CanUndo());
  // To the left: 180; to the right: 0.
  f.Drag({100, 100}, {30, 100});
  EXPECT_EQ(text->block.angle, 180);
  f.Drag({100, 100}, {170, 100});
  EXPECT_EQ(text->block.angle, 0);
}

TEST(CircuitInput, AMacroBoxFrameAndPinFollowTheMouse) {
  InputFixture f;
  f.doc->undoEnabled = 1;
  ComponentDef def;
  def.autoRect = {0, 0, 4, 4};
  def.SetPinCount(2);
  def.pins[0].x = -2, def.pins[0].y = 1;
  def.pins[1].x = 6, def.pins[1].y = 1;
  ComponentItem* part = f.doc->circuit.NewComponent();
  part->definition = &def;
  part->x = 80, part->y = 80;
  CreateAutoMacroPins(part);
  ASSERT_NE(part->autoMacroPins, nullptr);
  part->style.flags |= kStyleSelected;
  // The frame's bottom-right corner (112, 112) dragged down by two steps.
  f.Drag({112, 112}, {112, 128});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(part->autoMacroPins->frame.bottom - part->autoMacroPins->frame.top, 48);
  EXPECT_TRUE(f.doc->CanUndo());
  // The right pin, at (80 + 48, 80 + 8) on the page, dragged one step down.
  const GridPoint pin{part->x + part->autoMacroPins->pins[1].x1 * 8,
                      part->y + part->autoMacroPins->pins[1].y1 * 8};
  f.Drag(pin, {pin.x, pin.y + 8});
  EXPECT_EQ(part->y + part->autoMacroPins->pins[1].y1 * 8, pin.y + 8);
}

TEST(CircuitInput, RightButtonZoomsPansAndOpensThePopup) {
  InputFixture f;
  MouseKeys right;
  right.right = true;
  MouseKeys shiftRight = right;
  shiftRight.shift = true;
  CircuitPage* page = f.Page();
  f.input.OnRButtonDown(shiftRight, {200, 150});
  EXPECT_EQ(page->Scale[0], 4.0);
  // The clicked drawing point (200, 150) is centred: 200 - 200 * 4 clamps at 0.
  EXPECT_EQ(page->scrollX[0], 0);
  f.input.OnRButtonUp({}, {200, 150});
  f.input.OnRButtonDown(shiftRight, {200, 150});
  EXPECT_EQ(page->Scale[0], 1.0);
  f.input.OnRButtonUp({}, {200, 150});
  f.host.popups.clear();

  // A click without movement opens the popup.
  f.AddWire(20, 20, 60, 20)->style.flags |= kStyleSelected;
  f.input.OnRButtonDown(right, {100, 100});
  f.input.OnRButtonUp({}, {100, 100});
  ASSERT_EQ(f.host.popups.size(), 1u);
  const std::vector<PopupEntry>& menu = f.host.popups[0];
  const PopupEntry* edit = FindEntry(menu, kCmdEditItem);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text, "Edit Item...");
  EXPECT_TRUE(edit->enabled);
  const PopupEntry* colour = edit + 1;
  EXPECT_EQ(colour->text, "Color");
  EXPECT_EQ(colour->submenu.front().command, kCmdColourFirst);

  // A right drag pans by whole drawing units and shows no menu: at scale 2
  // a 3-pixel move scrolls 6 units, at 0.5 it scrolls 1.
  struct Case {
    double scale;
    int pixels, units;
  };
  for (const Case& c : {Case{2, 3, 6}, Case{0.5, 3, 1}, Case{1, 5, 5}}) {
    page->Scale[0] = c.scale;
    page->scrollX[0] = page->scrollY[0] = 100;
    f.input.OnRButtonDown(right, {100, 100});
    f.input.OnMouseMove(right, {100 - c.pixels, 100});
    f.input.OnRButtonUp({}, {100 - c.pixels, 100});
    EXPECT_EQ(page->scrollX[0], 100 + c.units) << c.scale;
    EXPECT_EQ(page->scrollY[0], 100);
  }
  EXPECT_EQ(f.host.popups.size(), 1u);
}

TEST(CircuitInput, SplitterDoubleClicksAndDrags) {
  InputFixture f;
  SplitterLayout layout;
  layout.client = f.input.client;
  const Rect box = VerticalSplitterBox(layout);
  f.input.OnLButtonDblClk({}, {box.left + 1, box.top + 1});
  EXPECT_EQ(f.doc->splitterX, 208);
  EXPECT_EQ(f.host.splitChanges, 1);
  // The bar of that split removes it again.
  f.input.OnLButtonDblClk({}, {209, 50});
  EXPECT_EQ(f.doc->splitterX, 0);

  // Dragging the horizontal box splits where the drag ends.
  const Rect hbox = HorizontalSplitterBox(layout);
  f.Drag({hbox.left + 1, hbox.top + 1}, {hbox.left + 1, 120});
  EXPECT_EQ(f.doc->splitterY, 120);
  EXPECT_EQ(f.doc->tracking, 0);
  // Away from the splitters a double click opens the property sheet; at a
  // subcircuit level neither happens.
  f.input.OnLButtonDblClk({}, {100, 100});
  EXPECT_EQ(f.host.propertySheets, 1);
  f.view.level = 2;
  f.input.OnLButtonDblClk({}, {box.left + 1, box.top + 1});
  f.input.OnLButtonDblClk({}, {100, 100});
  EXPECT_EQ(f.doc->splitterX, 0);
  EXPECT_EQ(f.host.propertySheets, 1);
}

TEST(CircuitInput, HitTestPrefersSelectedAndReportsHandles) {
  InputFixture f;
  DrawingItem* under = f.AddWire(20, 40, 100, 40);
  DrawingItem* over = f.AddWire(20, 40, 100, 40);
  ViewHit hit = f.input.HitTest({60, 40}, 0, false);
  EXPECT_EQ(hit.object, over);  // the top-most first
  under->style.flags |= kStyleSelected;
  hit = f.input.HitTest({60, 40}, 0, false);
  EXPECT_EQ(hit.object, under);  // a selected one before it
  ASSERT_NE(hit.flags, nullptr);
  EXPECT_EQ(hit.flags, &under->style.flags);
  hit = f.input.HitTest({100, 40}, 0, true);
  EXPECT_EQ(hit.object, under);
  EXPECT_EQ(hit.part, 2560);
  hit = f.input.HitTest({21, 41}, 0, true);
  EXPECT_EQ(hit.part, 1280);
  EXPECT_EQ(f.input.HitTest({60, 90}, 0, false).object, nullptr);
  EXPECT_EQ(f.input.HitTest({60, 40}, kHitComponentsOnly, false).object, nullptr);
}

TEST(CircuitInput, WheelScrollsAndZoomsWithCtrl) {
  InputFixture f;
  CircuitPage* page = f.Page();
  page->scrollY[0] = 100;
  EXPECT_TRUE(f.input.OnMouseWheel({}, -120, {100, 100}));
  EXPECT_EQ(page->scrollY[0], 148);
  EXPECT_TRUE(f.input.OnMouseWheel({}, 120, {100, 100}));
  EXPECT_EQ(page->scrollY[0], 100);
  MouseKeys ctrl;
  ctrl.control = true;
  EXPECT_TRUE(f.input.OnMouseWheel(ctrl, 120, {100, 100}));
  EXPECT_DOUBLE_EQ(page->Scale[0], 2.0 / 3);
  EXPECT_TRUE(f.input.OnMouseWheel(ctrl, -120, {100, 100}));
  EXPECT_DOUBLE_EQ(page->Scale[0], 1.0);
  EXPECT_FALSE(f.input.OnMouseWheel({}, 120, {405, 100}));  // no pane
}

TEST(CircuitInput, NodeLabelsDragAndObjectTools) {
  InputFixture f;
  CircuitSection* s = f.doc->circuit.GetSection(0);
  SchematicNode table[3] = {};
  table[2].page = 0;
  table[2].referenceX = 40, table[2].referenceY = 40;
  table[2].labelRect = {44, 30, 60, 38};
  s->nodeTable = table;
  s->nodeCount = s->nodeCapacity = 3;
  f.input.showNodeLabels = true;
  EXPECT_EQ(f.input.NodeLabelAt({50, 34}), 2);
  f.Drag({50, 34}, {70, 20});
  EXPECT_EQ(table[2].offsetX, 30);
  EXPECT_EQ(table[2].offsetY, -20);
  EXPECT_EQ(f.doc->tracking, 0);
  f.input.showNodeLabels = false;
  EXPECT_EQ(f.input.NodeLabelAt({50, 34}), 0);
  s->nodeTable = nullptr;
  s->nodeCount = s->nodeCapacity = 0;

  // INFO acts on the object hit; DIGTRC2 traces between two parts.
  f.AddWire(20, 100, 80, 100);
  f.doc->tool = kCmdPanelComponentInfo;
  f.Click({50, 100});
  f.Click({50, 250});
  ComponentItem* a = f.doc->circuit.NewComponent();
  ComponentItem* b = f.doc->circuit.NewComponent();
  a->definition = b->definition = &f.def;
  a->x = 160, a->y = 160, b->x = 240, b->y = 160;
  a->boundsDirty = b->boundsDirty = 1;
  f.doc->tool = kCmdDigTrc2;
  f.Click({170, 165});
  f.Click({250, 165});
  EXPECT_EQ(f.host.actions,
            (std::vector<std::string>{std::to_string(kCmdPanelComponentInfo) + " hit", "trace 1 2"}));

  // TEXT and FLAG place at the grid point, but not while a run goes on.
  f.host.actions.clear();
  f.host.running = true;
  for (int tool : {kCmdText, kCmdFlag}) {
    f.doc->tool = tool;
    f.Click({50, 250});
  }
  EXPECT_TRUE(f.host.actions.empty());
  f.host.running = false;
  f.doc->tool = kCmdFlag;
  f.Click({50, 250});
  ASSERT_EQ(f.host.actions.size(), 1u);
  EXPECT_EQ(f.host.actions[0].substr(0, 11), "text " + std::to_string(kCmdFlag) + " ");

  // With the option on, an action returns to SELECT.
  f.host.backToSelect = true;
  f.doc->tool = kCmdWire;
  f.Drag({16, 16}, {80, 16});
  EXPECT_EQ(f.doc->tool, kCmdSelect);
}

TEST(CircuitInput, SelectionBoxHandleResizesTheBox) {
  InputFixture f;
  f.doc->selectionRect = {40, 40, 120, 100};
  f.doc->selectionSection = f.doc->selectionPage = 0;
  MouseKeys left;
  left.left = true;
  f.host.refreshes.clear();
  f.input.OnLButtonDown(left, {121, 99});  // the bottom-right handle, within 4 pixels
  EXPECT_EQ(f.doc->tracking, kMouseBand);
  EXPECT_EQ(f.host.refreshes, (std::vector<int>{kHintResizeStart, kHintResizeFrameHidden}));
  EXPECT_EQ(f.doc->selectionRect.left, 40);
  EXPECT_EQ(f.input.tracker.mode, kTrackerHandle + 2560);
  f.input.OnMouseMove(left, {160, 140});
  f.input.OnLButtonUp({}, {160, 140});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(f.doc->selectionRect, (DocRect{40, 40, 160, 140}));
  // The top-middle handle moves only the top edge.
  f.input.OnLButtonDown(left, {100, 40});
  EXPECT_EQ(f.input.tracker.mode, kTrackerHandle + 0x400);
  f.input.OnMouseMove(left, {130, 20});
  f.input.OnLButtonUp({}, {130, 20});
  EXPECT_EQ(f.doc->selectionRect, (DocRect{40, 20, 160, 140}));
}

TEST(CircuitInput, ToolModesToggleAndEscape) {
  InputFixture f;
  f.input.SetToolMode(kCmdWire);
  f.input.OnToggleMode();
  EXPECT_EQ(f.doc->tool, kCmdSelect);
  f.input.OnToggleMode();
  EXPECT_EQ(f.doc->tool, kCmdWire);
  f.input.OnEscape();
  EXPECT_EQ(f.doc->tool, kCmdSelect);
  // Shift makes any mode act as SELECT: no wire is started.
  f.input.SetToolMode(kCmdWire);
  MouseKeys shift;
  shift.shift = true;
  f.Drag({16, 16}, {80, 40}, shift);
  EXPECT_EQ(f.ItemCount(), 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

std::vector<int> Commands(const std::vector<PopupEntry>& menu) {
  std::vector<int> ids;
  for (const PopupEntry& e : menu) ids.push_back(e.command);
  return ids;
}

TEST(CircuitPopup, EditItemsFollowTheContext) {
  InputFixture f;
  // Nothing selected, nothing to undo or paste: only Select All works.
  std::vector<PopupEntry> menu = f.input.BuildPopupMenu();
  for (int id : {kCmdUndo, kCmdCut, kCmdCopy, kCmdCopyToList, kCmdPaste, kCmdClear, kCmdEditItem})
    EXPECT_FALSE(FindEntry(menu, id)->enabled) << id;
  EXPECT_TRUE(FindEntry(menu, kCmdSelectAll)->enabled);
  EXPECT_EQ(FindEntry(menu, kCmdRedo), nullptr);  // no redo state: no item
  EXPECT_TRUE(FindEntry(menu, kCmdProperty)->enabled);

  f.AddWire(20, 20, 60, 20)->style.flags |= kStyleSelected;
  f.host.canUndo = f.host.canPaste = true;
  f.host.redo = 0;
  menu = f.input.BuildPopupMenu();
  for (int id : {kCmdUndo, kCmdCut, kCmdCopy, kCmdCopyToList, kCmdPaste, kCmdClear, kCmdEditItem})
    EXPECT_TRUE(FindEntry(menu, id)->enabled) << id;
  ASSERT_NE(FindEntry(menu, kCmdRedo), nullptr);
  EXPECT_FALSE(FindEntry(menu, kCmdRedo)->enabled);

  // During a run the circuit is not editable: copying still works.
  f.host.running = true;
  menu = f.input.BuildPopupMenu();
  EXPECT_FALSE(FindEntry(menu, kCmdCut)->enabled);
  EXPECT_FALSE(FindEntry(menu, kCmdPaste)->enabled);
  EXPECT_FALSE(FindEntry(menu, kCmdUndo)->enabled);
  EXPECT_TRUE(FindEntry(menu, kCmdCopy)->enabled);
}

TEST(CircuitPopup, ClipboardListEntriesAsSubmenuOrDialog) {
  const EditMenuState state = MakeEditMenuState(true, false, false, -1);
  auto fromList = [](const std::vector<PopupEntry>& menu) {
    for (const PopupEntry& e : menu)
      if (e.command == kCmdPasteFromList || !e.submenu.empty()) return e;
    return PopupEntry{};
  };
  // Up to 22 entries: a submenu of their names (ids 12152 up), its label
  // without the dots.
  std::vector<std::string> names(22);
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = "entry " + std::to_string(i);
  PopupEntry item = fromList(BuildEditPopupMenu(state, names, false));
  EXPECT_EQ(item.command, 0);
  EXPECT_EQ(item.text, "Paste from List");
  ASSERT_EQ(item.submenu.size(), 22u);
  EXPECT_EQ(item.submenu[21].command, kCmdEditFirstListEntry + 21);
  EXPECT_EQ(item.submenu[21].text, "entry 21");
  EXPECT_TRUE(item.enabled);
  // 23: the plain command that opens the list.
  names.push_back("one more");
  item = fromList(BuildEditPopupMenu(state, names, false));
  EXPECT_EQ(item.command, kCmdPasteFromList);
  EXPECT_TRUE(item.submenu.empty());
  // Not editable or empty: grayed.
  EXPECT_FALSE(
      fromList(BuildEditPopupMenu(MakeEditMenuState(false, false, false, -1), names, false)).enabled);
  EXPECT_FALSE(fromList(BuildEditPopupMenu(state, {}, false)).enabled);
  // The main menu's labels are used where it has them.
  const auto menu = BuildEditPopupMenu(
      state, {}, false, [](int id) { return id == kCmdCut ? std::string("Cut it\tCtrl+X") : std::string(); });
  EXPECT_EQ(FindEntry(menu, kCmdCut)->text, "Cut it\tCtrl+X");
  EXPECT_EQ(FindEntry(menu, kCmdCopy)->text, "&Copy");
}

TEST(CircuitPopup, ToolItemsForTheLevelAndProbe) {
  InputFixture f;
  f.doc->tool = kCmdWire;
  std::vector<PopupEntry> menu = f.input.BuildPopupMenu();
  for (int id : {kCmdSelect, kCmdComponent, kCmdText, kCmdWire, kCmdWireDiagonal, kCmdBus, kCmdFlag})
    ASSERT_NE(FindEntry(menu, id), nullptr) << id;
  EXPECT_TRUE(FindEntry(menu, kCmdWire)->checked);
  EXPECT_FALSE(FindEntry(menu, kCmdSelect)->checked);
  EXPECT_EQ(FindEntry(menu, kCmdProbe), nullptr);
  // Above the top level only the tools that look at objects act.
  f.view.level = 2;
  f.host.probeSetUp = true;
  menu = f.input.BuildPopupMenu();
  EXPECT_EQ(FindEntry(menu, kCmdWire), nullptr);
  EXPECT_EQ(FindEntry(menu, kCmdComponent), nullptr);
  EXPECT_NE(FindEntry(menu, kCmdLink), nullptr);
  EXPECT_NE(FindEntry(menu, kCmdProbe), nullptr);
  // Edit items first, then the window's own, then the tools.
  const std::vector<int> ids = Commands(menu);
  const auto at = [&](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at(kCmdSelectAll), at(kCmdEditItem));
  EXPECT_LT(at(kCmdProperty), at(kCmdSelect));
}

TEST(CircuitInput, ProbeClicksGoToTheProbePlot) {
  InputFixture f;
  f.doc->tool = kCmdProbe;
  f.Page()->scrollX[0] = 16;
  MouseKeys shift;
  shift.shift = true;
  f.host.probeSetUp = f.host.probeRun = true;
  f.Click({40, 30}, shift);
  // Busy, without a probe run or outside the panes nothing is forwarded.
  f.host.probeBusy = true;
  f.Click({40, 30});
  f.host.probeBusy = f.host.probeRun = false;
  f.Click({40, 30});
  f.host.probeRun = true;
  f.Click({405, 30});
  EXPECT_EQ(f.host.actions, (std::vector<std::string>{"probe 56,30 pane 0 shift"}));
  EXPECT_EQ(f.doc->tracking, 0);
  f.host.actions.clear();
  f.input.OnProbeToggleMode();
  f.host.probeSetUp = false;
  f.input.OnProbeToggleMode();
  EXPECT_EQ(f.host.actions, (std::vector<std::string>{"probe toggle"}));
}

TEST(CircuitInput, ValueSliderAndPictureHandleStates) {
  InputFixture f;
  f.host.sliderArea = {100, 100, 140, 108};
  MouseKeys left;
  left.left = true;
  f.input.OnLButtonDown(left, {110, 104});
  EXPECT_EQ(f.doc->tracking, kMouseValueSlider);
  f.input.OnMouseMove(left, {120, 104});
  f.input.OnLButtonUp({}, {120, 104});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(f.host.actions, (std::vector<std::string>{"slider 120", "slider end"}));

  GraphicObjectItem* picture = f.doc->circuit.NewGraphicObject();
  picture->objectType = 10;
  picture->x = picture->y = 40;
  picture->endX = 80, picture->endY = 72;
  f.host.picture = picture;
  f.input.OnLButtonDown(left, {80, 72});
  EXPECT_EQ(f.doc->tracking, kMousePictureResize);
  EXPECT_EQ(f.input.resizing, picture);
  f.input.OnMouseMove(left, {81, 72});
  f.input.OnMouseMove(left, {120, 96});
  f.input.OnLButtonUp({}, {120, 96});
  EXPECT_EQ(f.doc->tracking, 0);
  EXPECT_EQ(f.input.resizing, nullptr);
  EXPECT_EQ(picture->endX, 120);
  EXPECT_EQ(picture->endY, 96);
  // Nothing was selected or dragged along the way.
  EXPECT_EQ(picture->x, 40);
  EXPECT_FALSE(picture->style.flags & kStyleSelected);
}

TEST(CircuitInput, BusPlacementNamesCopiesAndCancels) {
  InputFixture f;
  f.doc->tool = kCmdBus;
  f.Drag({45, 27}, {77, 43});
  ASSERT_EQ(f.ItemCount(), 1);
  auto* bus = static_cast<BusItem*>(f.Item(0));
  EXPECT_EQ(bus->kind, kItemBus);
  EXPECT_EQ(bus->nodeCount, 8);
  EXPECT_TRUE(bus->displayFlags & 0x8000);
  EXPECT_EQ(bus->x, 80);
  EXPECT_EQ(bus->y, 40);
  EXPECT_EQ(f.doc->tracking, 0);
  const AttributeNode* part = FindAttribute(bus, kAttrIdPart);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part->value, "Bus1");
  // A second bus takes the settings of the last one and its own name.
  bus->spacing = 3;
  f.Drag({200, 100}, {201, 100});
  ASSERT_EQ(f.ItemCount(), 2);
  auto* second = static_cast<BusItem*>(f.Item(1));
  EXPECT_EQ(second->spacing, 3);
  EXPECT_STREQ(FindAttribute(second, kAttrIdPart)->value, "Bus2");
  // Cancelling the dialog takes the bus back.
  f.host.acceptBus = false;
  f.Drag({300, 100}, {301, 100});
  EXPECT_EQ(f.ItemCount(), 2);
  EXPECT_EQ(f.host.busDialogs, 3);
  EXPECT_EQ(f.input.placing, nullptr);
  // Without an "Add Bus" step of its own (undo off) a cancel takes back
  // no older step: the earlier edit stays.
  ASSERT_EQ(f.doc->SaveUndo("Earlier"), 0);
  static_cast<BusItem*>(f.Item(0))->spacing = 5;
  f.doc->undoEnabled = 0;
  f.Drag({300, 100}, {301, 100});
  EXPECT_EQ(f.ItemCount(), 2);
  EXPECT_EQ(static_cast<BusItem*>(f.Item(0))->spacing, 5);
}

}  // namespace
}  // namespace orvx
