// The page layers through the recording device: what each layer asks of the
// device for small hand-built pages.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>
#include "catalog/component_type.h"

#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/commands/command_ids.h"
#include "paint_fixture.h"
#include "desktop/schematic_render/page_layers.h"

namespace orvx {
namespace {

using test::CountCalls;

// The recording device, also writing down pen widths and font turns.
class DetailDC : public CRecordingDC {
 public:
  // Writes one line per pen, such as "Pen 000080 w1 s0", with "null" in place of the colour for a
  // null pen. It forwards straight to CDC, past CRecordingDC, so the format the tests match is set
  // here alone.
  PenSpec SelectPen(const PenSpec& pen) override {
    calls.push_back("Pen " + (pen.dash == kPenNull ? std::string("null") : Hex(pen.colour)) + " w" +
        std::to_string(pen.width) + " s" + std::to_string(pen.dash));
    return CDC::SelectPen(pen);
  }
  // The escapement is in tenths of a degree, so a recorded turn of 2700 stands for 270 degrees.
  LogFont SelectFont(const LogFont& font) override {
    calls.push_back("Font turn " + std::to_string(font.lfEscapement));
    return CDC::SelectFont(font);
  }
};

// Matches the whole recorded call, so every coordinate and colour in it has to agree. For the
// start of a call use IndexOf.
bool Has(const std::vector<std::string>& calls, const std::string& call) {
  for (const std::string& c : calls)
    if (c == call) return true;
  return false;
}

// Gives the position of the first call that begins with start, or -1. Check for -1 before
// comparing two positions, since a missing call would otherwise count as the earlier one.
int IndexOf(const std::vector<std::string>& calls, const std::string& start) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(start, 0) == 0) return static_cast<int>(i);
  return -1;
}

// A page of items linked by hand, painted straight through one layer.
struct LayerPage {
  // Declared before ctx, which takes its address: members are built in declaration order and
  // destroyed in reverse.
  DetailDC dc;
  CDrawContext ctx{&dc};
  CircuitPage page;
  CCirDrawView view;
  // The lists own their entries and keep them in page order. The next and prev links inside the
  // entries must tell the same order, because the painter is given only the first and the last.
  std::vector<DrawingItem*> items;
  std::vector<GridTextItem*> texts;

  // Sets up a white page with an extent of 2000 by 1000, of which a 400 by 300 window is visible.
  // The selection and anchor colours differ, so a recorded colour tells which of the two was used.
  LayerPage() {
    page.Construct();
    page.display = FactoryPageSettings();
    page.display.background = 0xFFFFFF;
    page.extentRect = {0, 0, 2000, 1000};
    view.visibleRect = {0, 0, 400, 300};
    // Two units wider than the visible rectangle on each side. A test that draws beyond it has to
    // widen both, as the title block test does.
    view.cullRect = {-2, -2, 402, 302};
    view.selectionColour = 0x0000FF;
    view.anchorColour = 0x00FF00;
  }
  // Undoes each allocation the way it was made. Items are raw storage set up by
  // InitStandAloneItem, so they are ended by DestroyStandAloneItem and handed back to ::operator
  // delete; a plain delete would not match. Texts come from new, so they free their storage first
  // and are then deleted.
  ~LayerPage() {
    for (DrawingItem* it : items) {
      DestroyStandAloneItem(it);
      ::operator delete(it);
    }
    for (GridTextItem* t : texts) {
      t->FreeStorage();
      delete t;
    }
    page.Free();
  }
  // Takes zeroed raw storage and lets InitStandAloneItem set it up, so no constructor of T runs. A
  // field that neither that call nor the lines below set stays 0. Nothing checks that T fits kind;
  // the caller must pass a matching pair.
  template <class T>
  T* Add(int kind) {
    auto* it = static_cast<T*>(::operator new(sizeof(T)));
    std::memset(static_cast<void*>(it), 0, sizeof(T));
    InitStandAloneItem(it, kind);
    it->place.macroInstance = 1;
    it->style.weight = 1;
    // Appends to the chain, so the order of the Add calls is the page order. Tests of drawing
    // order depend on this.
    if (!items.empty()) {
      items.back()->next = it;
      it->prev = items.back();
    }
    items.push_back(it);
    return it;
  }
  // Texts form a chain of their own, apart from the drawing items, and reach the painter through
  // firstText and lastText.
  GridTextItem* AddText(const char* text, int x, int y) {
    auto* t = new GridTextItem{};
    t->InitStandAlone();
    t->place.macroInstance = 1;
    // One byte more than strlen for the terminator that strcpy writes. The destructor above has no
    // free for this buffer and leaves it to FreeStorage.
    t->block.text = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(t->block.text, text);
    t->x = x;
    t->y = y;
    if (!texts.empty()) {
      texts.back()->next = t;
      t->prev = texts.back();
    }
    texts.push_back(t);
    return t;
  }
  // Takes the ends of both chains as they are now. An item added later lies outside the painter's
  // range until Painter is called again. With no items or no texts the matching pointers keep what
  // Init gave them.
  PanePainter Painter() {
    PanePainter p;
    p.Init(&ctx, &view, 0);
    p.page = &page;
    p.paneRect = {0, 0, 400, 300};
    if (!items.empty()) {
      // The view gets the same ends as the painter, which makes this a full-page paint. The grid
      // test clears p.lastItem to make the two differ.
      p.firstItem = view.allFirstItem = items.front();
      p.lastItem = view.allLastItem = items.back();
    }
    if (!texts.empty()) {
      p.firstText = texts.front();
      p.lastText = texts.back();
    }
    return p;
  }
};

TEST(PageGeometry, RulesOfShapesAndColours) {
  // Arcs: the centre lies on the side the two ends agree on.
  EXPECT_EQ(render::ArcCentre({0, 0, 10, 10}), (PointI{0, 10}));
  // Each centre pairs the x of one end with the y of the other. Here x grows while y falls, and
  // the centre takes x 10 from the second end and y 0 from the first. In the other two cases both
  // move the same way, and it takes x from the first end and y from the second.
  EXPECT_EQ(render::ArcCentre({0, 0, 10, -10}), (PointI{10, 0}));
  EXPECT_EQ(render::ArcCentre({10, 10, 0, 0}), (PointI{10, 0}));
  // Both results agree with a quarter of the height held to half the width: 40 / 4 = 10 fits into
  // 100, while 400 / 4 = 100 would make the two braces overlap in a width of 30, which leaves 15.
  EXPECT_EQ(render::BothBracesWidth({0, 0, 100, 40}), 10);
  EXPECT_EQ(render::BothBracesWidth({0, 0, 30, 400}), 15);
  PointI b[8];
  // The eight points are two curves of four. With true the tip is on the left edge at half height
  // and the curves end at the top and bottom of the right edge; with false the tip moves to the
  // right edge.
  render::BracePoints({0, 0, 20, 40}, true, b);
  EXPECT_EQ(b[0], (PointI{0, 20}));  // the tip
  EXPECT_EQ(b[3], (PointI{20, 0}));
  EXPECT_EQ(b[7], (PointI{20, 40}));
  render::BracePoints({0, 0, 20, 40}, false, b);
  EXPECT_EQ(b[0], (PointI{20, 20}));
  // The origin is the remainder by 8 with the sign kept, as the % operator gives it: -3 stays -3
  // and 13 gives 5. In the next case -19 gives -3 and 16 gives 0.
  EXPECT_EQ(render::HatchOrigin(-3, 13), (PointI{-3, 5}));
  EXPECT_EQ(render::HatchOrigin(-19, 16), (PointI{-3, 0}));
  EXPECT_EQ(render::CircuitLineHeadSize(1), 4);
  EXPECT_EQ(render::CircuitLineHeadSize(4), 6);
  // Pages are counted by rounding up in each direction: 2000 / 800 needs 3 columns and 1000 / 600
  // needs 2 rows, so 6. An exact fit adds no page, as the next case shows.
  EXPECT_EQ(render::TitlePageCount(2000, 1000, 800, 600), 6);
  EXPECT_EQ(render::TitlePageCount(800, 600, 800, 600), 1);
  // In the bits of kHandleTable each of the first four masks is a corner with the two edge handles
  // next to it: 0xD0 is 0x80, 0x40 and 0x10, the bottom-right corner with the right and bottom
  // middles. The last mask is all eight.
  const unsigned masks[] = {0xD0, 0x16, 0x68, 0x0B, 0xFF};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(render::GetCornerHandleMask(i), masks[i]) << i;
  // Size 5 reaches 4 units to each side of the point. The right and bottom edges are one further,
  // since the device leaves them out when it draws: 96 to 104 is covered, with 100 in the middle.
  const RectI j = render::JunctionRect(100, 50, 5);
  EXPECT_EQ(j.left, 96);
  EXPECT_EQ(j.top, 46);
  EXPECT_EQ(j.right, 105);
  EXPECT_EQ(j.bottom, 55);
  // Digital states: the low three bits once any of 0x1F8 is set, else Z.
  const struct {
    std::uint16_t state;
    int index;
  } states[] = {{0x008, 0}, {0x009, 1}, {0x00A, 2}, {0x10B, 3}, {0x00C, 4}, {0x00D, 5}, {0x003, 5}, {0x00F, 5}};
  // Low bits above 5 also end at Z: 0x00F has 7 there and gives 5. 0x003 gives 5 for the other
  // reason, as none of its bits is in 0x1F8.
  for (const auto& s : states) EXPECT_EQ(render::DigitalStateColourIndex(s.state), s.index) << s.state;
  EXPECT_EQ(render::GridColourOver(0xFFFFFF, 0xFFFFFF), 0u);
  // A grid colour equal to its background is replaced channel by channel with 00 or FF: 80 becomes
  // 00 and 00 becomes FF. A plain complement would give 7FFFFF. A colour that differs from the
  // background is kept, as in the next case.
  EXPECT_EQ(render::GridColourOver(0x800000, 0x800000), 0x00FFFFu);
  EXPECT_EQ(render::GridColourOver(0x808080, 0xFFFFFF), 0x808080u);
  EXPECT_EQ(render::BoldDotSize(true, 4, 1), 6);
  EXPECT_EQ(render::BoldDotSize(false, 1, 0.25), 3);
  EXPECT_EQ(render::BoldDotSize(false, 1, 1), 2);
  RectI r;
  GetPinTextRect(0, &r, 100, 100, 0, -13, 20, 0);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 87);
  // The half turn mirrors the box about (100, 100). The span from 100 to 120 becomes 80 to 100 and
  // the top at 87 becomes the bottom at 113; the sides are then exchanged so that left stays below
  // right and top above bottom.
  GetPinTextRect(2, &r, 100, 100, 0, -13, 20, 0);  // half turn: both pairs exchanged
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.bottom, 113);
}

// The selected rectangle is added first, so page order alone would draw it first. Finding it after
// the plain one shows that selection, not the chain, decides who comes last.
TEST(GraphicObjects, SelectedDrawnLastAndTypesDispatched) {
  LayerPage lp;
  auto* selected = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  selected->objectType = 3;
  selected->style.flags = kItemSelected;
  selected->x = 10, selected->y = 10, selected->endX = 50, selected->endY = 40;
  auto* plain = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  plain->objectType = 3;
  plain->x = 100, plain->y = 10, plain->endX = 150, plain->endY = 40;
  auto* other = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  other->objectType = 7;  // a plot annotation: not drawn here
  other->x = 0, other->y = 0, other->endX = 300, other->endY = 300;
  auto* round = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  round->objectType = 3;
  // The same object type with this flag comes out as a RoundRect instead of a Rectangle.
  round->displayFlags = 0x2;
  round->x = 200, round->y = 10, round->endX = 250, round->endY = 40;
  PanePainter p = lp.Painter();
  lp.view.DrawGraphicObjects(p);
  const auto calls = lp.dc.Take();
  // The far edges are one more than endX and endY, as the device leaves the right and bottom edge
  // out: 150 is recorded as 151.
  const int first = IndexOf(calls, "Rectangle 100,10-151,41");
  const int second = IndexOf(calls, "Rectangle 10,10-51,41");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_LT(first, second);
  EXPECT_TRUE(Has(calls, "RoundRect 200,10-251,41 24,24"));
  EXPECT_EQ(CountCalls(calls, "Rectangle 0,0-301"), 0);
  // Drawing also leaves a result in the view: the selected object becomes its anchor object.
  EXPECT_EQ(lp.view.anchorObject, selected);
}

// One object is reused with a new type at each step. Take empties the record each time, so every
// check sees only the calls of the draw just before it.
TEST(GraphicObjects, LinesArcsBracesAndHeads) {
  LayerPage lp;
  auto* thin = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  thin->objectType = 1;
  thin->style.borderColour = 0x000080;
  thin->x = 10, thin->y = 10, thin->endX = 90, thin->endY = 10;
  PanePainter p = lp.Painter();
  lp.view.DrawGraphicObjects(p);
  auto calls = lp.dc.Take();
  // Weight 1 without ends: the thin pen only.
  EXPECT_EQ(CountCalls(calls, "Pen 000080 w1"), 1);
  // The shorter prefix matches any width, so a count of 1 here rules out a second pen of another
  // width in the same colour.
  EXPECT_EQ(CountCalls(calls, "Pen 000080 w"), 1);
  EXPECT_TRUE(Has(calls, "LineTo 90,10"));

  thin->displayFlags = 0x0001;  // a head at the second point
  lp.view.DrawGraphicObjects(p);
  calls = lp.dc.Take();
  EXPECT_GE(CountCalls(calls, "Polygon"), 1);

  thin->objectType = 5;
  thin->x = 0, thin->y = 0, thin->endX = 10, thin->endY = 10;
  lp.view.DrawGraphicObjects(p);
  calls = lp.dc.Take();
  // Centred at (0, 10), radii 10, from the second point to the first.
  EXPECT_TRUE(Has(calls, "Arc -10,0-10,20 10,10 0,0"));

  thin->objectType = 15;
  thin->x = 0, thin->y = 0, thin->endX = 100, thin->endY = 40;
  lp.view.DrawGraphicObjects(p);
  calls = lp.dc.Take();
  // Two braces of width 10, two curves each; the left tip at (0, 20).
  EXPECT_EQ(CountCalls(calls, "Polyline 0,20"), 2);
  EXPECT_EQ(CountCalls(calls, "Polyline 100,20"), 2);
}

// Title blocks are drawn only by a painter with title set, and then once for each printed page the
// extent covers, at the corner their placement names.
TEST(GraphicObjects, TitleBlocksOnPrintedPages) {
  LayerPage lp;
  lp.view.options.pageWidth = 1000;
  lp.view.options.pageHeight = 500;
  lp.view.displayMapping = 1;
  // The default window of 400 by 300 would cull most page corners, so both rectangles are widened
  // past the whole extent.
  lp.view.visibleRect = lp.view.cullRect = {0, 0, 3000, 3000};
  auto* title = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  title->objectType = kObjectTitleBlock;
  title->placement = 3;
  title->x = 0, title->y = 0, title->endX = 100, title->endY = 50;
  title->place.page = 5;  // corner blocks show on every page anyway
  PanePainter p = lp.Painter();
  p.title = 0;
  lp.view.DrawGraphicObjects(p);
  EXPECT_EQ(CountCalls(lp.dc.Take(), "Rectangle"), 0);
  p.title = 1;
  lp.view.DrawGraphicObjects(p);
  auto calls = lp.dc.Take();
  // Extent 2000 x 1000 on 1000 x 500 pages: four pages, each with its block
  // in the bottom-right corner.
  EXPECT_EQ(CountCalls(calls, "Rectangle"), 4);
  // The block keeps its size of 100 by 50 and is moved into the corner: 1000 - 100 = 900 and 500 -
  // 50 = 450. On the last page the same sum gives 1900 and 950.
  EXPECT_TRUE(Has(calls, "Rectangle 900,450-1001,501"));
  EXPECT_TRUE(Has(calls, "Rectangle 1900,950-2001,1001"));
  EXPECT_EQ(lp.view.TitleBlocksOf(&lp.page).Size(), 4);
  // With this set only the last page, at the bottom right of the extent, keeps its block.
  title->oneTitle = 1;
  lp.view.DrawGraphicObjects(p);
  calls = lp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "Rectangle"), 1);
  EXPECT_TRUE(Has(calls, "Rectangle 1900,950-2001,1001"));
}

TEST(GraphicObjects, RegionEnableCheckBox) {
  LayerPage lp;
  auto* box = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  box->objectType = kObjectFormulaBox;
  box->checked = 1;
  box->style.weight = 5;
  box->x = 20, box->y = 30, box->endX = 200, box->endY = 130;
  RectI check;
  render::GetRegionCheckRect(*box, nullptr, &check);
  // 2 in, 2 more for weight 5.
  EXPECT_EQ(check.left, 24);
  EXPECT_EQ(check.top, 34);
  EXPECT_EQ(check.right - check.left, render::kMenuCheckSize + 1);
  PanePainter p = lp.Painter();
  lp.view.DrawGraphicObjects(p);
  const auto calls = lp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "CheckBox 24,34-40,50"), 1);
}

TEST(GraphicObjects, HatchKeepsItsCellsOnTheObject) {
  LayerPage lp;
  auto* box = lp.Add<GraphicObjectItem>(kItemGraphicObject);
  box->objectType = 3;
  box->style.fillColour = 0x00FF00;
  box->style.fillPattern = kHatchCross;
  // The negative x makes the remainder matter: -19 gives -3 and 13 gives 5. The brush origin
  // follows the object, so the pattern moves with it and does not slide inside it.
  box->x = -19, box->y = 13, box->endX = 40, box->endY = 60;
  PanePainter p = lp.Painter();
  lp.view.DrawGraphicObjects(p);
  EXPECT_TRUE(Has(lp.dc.Take(), "SelectBrush hatch 4 00FF00 at -3,5"));
  // A pattern value of 10 gets no hatch brush and is filled solid in the same colour.
  box->style.fillPattern = 10;
  lp.view.DrawGraphicObjects(p);
  EXPECT_TRUE(Has(lp.dc.Take(), "SelectBrush solid 00FF00"));
}

// A page with one part whose definition and shape are members of the same struct. The part and the
// definition hold plain pointers to them, so an object of this type must stay where it was built
// and must not be copied.
struct PartPage : LayerPage {
  ComponentDef def;
  ComponentShape shape{"Res", Rect{0, 0, 40, 16}};
  ComponentItem* part = nullptr;
  PartPage() {
    def.name = "Macro";
    def.type = kRowMacro;
    def.shapeName = "Res";
    // Pin positions are in grid steps of 8 units from the part's origin. The second pin at 5
    // therefore lies at 80 + 5 * 8 = 120 once the part stands at x 80.
    def.pins = {PinDef{"IN", "", 0, 0, 'a'}, PinDef{"SPECIAL", "X", 5, 0, 'A'}};
    def.shape = &shape;
    part = Add<ComponentItem>(kItemComponent);
    part->definition = &def;
    part->x = 80;
    part->y = 80;
    part->bounds = Rect{80, 80, 120, 96};
    part->displayFlags = 0x8000;
  }
};

TEST(Components, MissingShapeShowsItsName) {
  PartPage pp;
  pp.def.shape = nullptr;
  // Ten characters longer than the message shows: the name is cut to 50 before it goes between the
  // quotes.
  pp.def.shapeName = std::string(60, 'S');
  PanePainter p = pp.Painter();
  pp.view.DrawComponents(p, 0);
  const auto calls = pp.dc.Take();
  const std::string text = "DrawText Shape '" + std::string(50, 'S') + "' not Found";
  EXPECT_EQ(CountCalls(calls, text), 1);
  // The placeholder is a flag: it has its dotted frame.
  EXPECT_GE(CountCalls(calls, "Pen " ), 1);
  EXPECT_GE(IndexOf(calls, "Rectangle"), 0);
}

TEST(Components, PinNamesTurnWithThePartAndSpecialPinsHide) {
  PartPage pp;
  PanePainter p = pp.Painter();
  // Quarter turns 1 and 3 turn the font, and 7 and 5 go with them. The half turn keeps 0, so names
  // are never upside down.
  const struct {
    int rotation, turn;
  } cases[] = {{0, 0}, {1, 2700}, {7, 2700}, {3, 900}, {5, 900}, {2, 0}};
  for (const auto& c : cases) {
    pp.part->rotation = static_cast<std::int16_t>(c.rotation);
    pp.view.DrawComponents(p, 0);
    const auto calls = pp.dc.Take();
    EXPECT_GE(CountCalls(calls, "Font turn " + std::to_string(c.turn)), 1) << c.rotation;
  }
  pp.part->rotation = 0;
  pp.view.DrawComponents(p, 0);
  auto calls = pp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "DrawText IN "), 1);
  EXPECT_EQ(CountCalls(calls, "DrawText SPECIAL "), 1);  // no window: shown
  CCirView window(nullptr);
  // With a window attached the special pin's name is left out, while the ordinary pin keeps its
  // name.
  pp.view.model = &window;
  pp.view.DrawComponents(p, 0);
  calls = pp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "DrawText IN "), 1);
  EXPECT_EQ(CountCalls(calls, "DrawText SPECIAL "), 0);
  // The window is a local declared after pp and is destroyed before it, so the view must let go of
  // the pointer first.
  pp.view.model = nullptr;
}

TEST(Components, AttributeTextsAndTextsOnly) {
  PartPage pp;
  AttributeNode* a = static_cast<AttributeNode*>(pp.part->attributes.AddNew(kTagAttribute));
  a->identity = kAttrIdPart;
  std::strcpy(a->inlineValue, "R1");
  // The value points into the node's own inline buffer, so the text has to fit there and lives as
  // long as the node.
  a->value = a->inlineValue;
  a->displayFlags = 0x2000;
  a->offsetX = 0;
  a->offsetY = -20;
  pp.part->attributesDirty = 1;
  PanePainter p = pp.Painter();
  pp.view.DrawComponents(p, 0);
  auto calls = pp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "DrawText R1 "), 1);
  EXPECT_EQ(CountCalls(calls, "Rectangle 80,80-121,97"), 1);  // the shape
  // The two settings cut in opposite ways. Without showCompText the attribute text goes and the
  // pin names stay; with textsOnly the attribute text stays while pin names and shape go.
  pp.view.options.showCompText = false;
  pp.view.DrawComponents(p, 0);
  calls = pp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "DrawText R1 "), 0);
  EXPECT_EQ(CountCalls(calls, "DrawText IN "), 1);
  pp.view.options.showCompText = true;
  pp.view.textsOnly = true;
  pp.view.DrawComponents(p, 0);
  calls = pp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "DrawText R1 "), 1);
  EXPECT_EQ(CountCalls(calls, "DrawText IN "), 0);
  EXPECT_EQ(CountCalls(calls, "Rectangle 80,80-121,97"), 0);
  auto* bus = pp.Add<BusItem>(kItemBus);
  bus->bounds = Rect{0, 0, 50, 50};
  // The old painter still ends at the part. Without a new one the bus would lie outside its range
  // and the empty record would prove nothing about textsOnly.
  p = pp.Painter();
  pp.view.DrawBuses(p, 0);
  EXPECT_TRUE(pp.dc.Take().empty());
}

TEST(Wires, WidthsColoursAndCoveredWires) {
  LayerPage lp;
  auto* wire = lp.Add<WireItem>(kItemWire);
  wire->x = 0, wire->y = 16, wire->endX = 96, wire->endY = 16;
  wire->node = 1;
  // A default colour is looked up in the page settings at drawing time: wireColor for a plain
  // wire, busColor for one with extra set. The extra of 2 is also added to the pen width, 1 + 2 =
  // 3.
  wire->style.borderColour = ColorDefault;
  lp.page.display.wireColor = 0x123456;
  lp.page.display.busColor = 0x654321;
  auto* bus = lp.Add<WireItem>(kItemWire);
  bus->style.borderColour = ColorDefault;
  bus->x = 0, bus->y = 48, bus->endX = 96, bus->endY = 48;
  bus->extra = 2;
  PanePainter p = lp.Painter();
  lp.view.DrawWires(p, 0);
  auto calls = lp.dc.Take();
  // Plain and bus wires in the page colours; the bus wire two units wider.
  EXPECT_TRUE(Has(calls, "Pen 123456 w1 s0"));
  EXPECT_TRUE(Has(calls, "Pen 654321 w3 s0"));
  bool busWide = false;
  for (const auto& c : calls) busWide |= c.find(" w3 ") != std::string::npos;
  EXPECT_TRUE(busWide);

  // Digital states colour digital wires while the run shows them.
  wire->nodeKind = kNodeDigital;
  lp.page.display.digitalColors[3] = 0x00AA00;
  lp.view.options.analysisCurrent = lp.view.options.animateDigital = true;
  // The wire's node number is the index: node 1 reads 0x10B, whose low three bits are 3, so the
  // wire takes digitalColors[3].
  lp.view.options.digitalStates = {0, 0x10B};
  lp.view.DrawWires(p, 0);
  calls = lp.dc.Take();
  EXPECT_EQ(CountCalls(calls, "Pen 00AA00 w1"), 1);
  // Slot 0 marks the whole table. Node 1 still has a valid state here, yet the wire goes back to
  // its normal colour.
  lp.view.options.digitalStates = {0xFFFF, 0x10B};  // not filled yet
  lp.view.DrawWires(p, 0);
  EXPECT_EQ(CountCalls(lp.dc.Take(), "Pen 00AA00"), 0);

  // XOR outline of two overlapping selected wires: the covered one is left
  // out, so the overlap is not cancelled.
  LayerPage xp;
  auto* longWire = xp.Add<WireItem>(kItemWire);
  longWire->x = 0, longWire->y = 16, longWire->endX = 160, longWire->endY = 16;
  longWire->style.flags = kItemSelected;
  auto* inner = xp.Add<WireItem>(kItemWire);
  inner->x = 40, inner->y = 16, inner->endX = 80, inner->endY = 16;
  inner->style.flags = kItemSelected;
  PanePainter xpp = xp.Painter();
  // Read the result with care: it is 0 for the inner wire, which lies within 0 to 160 and is left
  // out below, and 1 for the long wire, which is drawn.
  EXPECT_EQ(xp.view.IsWireCovered(xpp, *inner), 0);
  EXPECT_EQ(xp.view.IsWireCovered(xpp, *longWire), 1);
  xp.view.paintMode = kPaintXor;
  xp.view.SetPaintFlags(kPaintFlagSelected);
  xp.view.DrawWires(xpp, 0);
  calls = xp.dc.Take();
  EXPECT_TRUE(Has(calls, "LineTo 160,16"));
  EXPECT_FALSE(Has(calls, "LineTo 80,16"));
}

TEST(Wires, ConnectionDotsAndWarnings) {
  LayerPage lp;
  CircuitSection section{};
  // Positions are in grid steps of 8: 10 and 20 become 80 and 160. The first two dots span 9
  // units, the third only 7 and with a warning triangle around it.
  ConnectionPoint points[3] = {{10, 10, 0, 1, 0, 0, 5}, {20, 10, 0, 1, 0, 1, 5}, {30, 10, 0, 0, 1, 0, 1}};
  section.connectionPoints = points;
  section.connectionPointCount = 3;
  PanePainter p = lp.Painter();
  p.sections = &section;
  p.sectionCount = 1;
  p.view = &lp.view;
  lp.view.DrawNodeOverlays(p);
  auto calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Ellipse 76,76-85,85"));
  EXPECT_TRUE(Has(calls, "Ellipse 156,76-165,85"));
  EXPECT_TRUE(Has(calls, "Ellipse 237,77-244,84"));
  EXPECT_TRUE(Has(calls, "Polygon 240,74 245,85 235,85"));
  EXPECT_TRUE(Has(calls, "SelectBrush solid 00FFFF"));
  lp.view.options.showNodes = true;
  lp.view.DrawNodeOverlays(p);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Ellipse 76,76-85,85"));
  EXPECT_FALSE(Has(calls, "Ellipse 156,76-165,85"));  // numbered: the label stands there
  // The array is a local that goes before the section does, so the section must not be left
  // pointing at it.
  section.connectionPoints = nullptr;
}

TEST(Wires, HighlightNodeFromAJunction) {
  LayerPage lp;
  // Three wires meeting at (80, 80), one of node 2 elsewhere.
  const int ends[4][4] = {{0, 80, 80, 80}, {80, 80, 160, 80}, {80, 80, 80, 160}, {0, 200, 80, 200}};
  const int nodes[4] = {1, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    auto* w = lp.Add<WireItem>(kItemWire);
    w->x = ends[i][0], w->y = ends[i][1], w->endX = ends[i][2], w->endY = ends[i][3];
    w->node = nodes[i];
  }
  GridTextItem* label = lp.AddText("A", 80, 120);
  label->labelNode = 1;
  // No node number is given here; the node is taken from the picked wire, so everything of node 1
  // lights up, the text through its labelNode.
  lp.view.HighlightNode(nullptr, 0, -1, 0, 0, lp.items[0], 0, lp.items[0], label);
  EXPECT_TRUE(lp.items[1]->style.flags & kItemNodeHighlight);
  EXPECT_TRUE(lp.items[2]->style.flags & kItemNodeHighlight);
  EXPECT_FALSE(lp.items[3]->style.flags & kItemNodeHighlight);
  EXPECT_TRUE(label->style.flags & kItemNodeHighlight);
  EXPECT_EQ(lp.view.lastRefreshHints, kHintRepaintSchematic);
  // Picking empty space clears every highlight.
  lp.view.HighlightNode(nullptr, 0, -1, -1, -1, nullptr, 0, lp.items[0], label);
  for (DrawingItem* it : lp.items) EXPECT_FALSE(it->style.flags & kItemNodeHighlight);
  EXPECT_FALSE(label->style.flags & kItemNodeHighlight);
  lp.view.options.editOperationPending = 1;
  // Without a picked item the fourth argument names the node directly. With an edit pending the
  // view asks for a different set of refresh hints than before.
  lp.view.HighlightNode(nullptr, 0, -1, 2, 0, nullptr, 0, lp.items[0], label);
  EXPECT_TRUE(lp.items[3]->style.flags & kItemNodeHighlight);
  EXPECT_EQ(lp.view.lastRefreshHints, 0x104028);
}

TEST(Grid, ZoomPartialRepaintsAndBoldDots) {
  LayerPage lp;
  // Gives the painter and the view a last item, so that clearing p.lastItem at the end makes the
  // painter's range a partial one.
  lp.Add<DrawingItem>(kItemWire);
  lp.view.visibleRect = {0, 0, 160, 80};
  lp.view.options.gridType = kCmdGridBoldUser;
  lp.view.options.gridUser = 10;
  PanePainter p = lp.Painter();
  p.zoom = 1;
  lp.view.DrawGrid(p);
  auto calls = lp.dc.Take();
  EXPECT_GT(CountCalls(calls, "SetPixel"), 100);
  // Bold dots at every tenth step in both directions: (0,0), (80,0),
  // (160,0), (0,80) ...
  EXPECT_TRUE(Has(calls, "Rectangle -1,-1-2,2"));
  EXPECT_TRUE(Has(calls, "Rectangle 79,79-82,82"));
  // A bold dot replaces the pixel at its point, in either of the two dot colours, and is not drawn
  // on top of it.
  EXPECT_FALSE(Has(calls, "SetPixel 80,80 000000") || Has(calls, "SetPixel 80,80 C0C0C0"));
  // A bold dot at the ordinary step x 8 would start at 7, so none may.
  EXPECT_EQ(CountCalls(calls, "Rectangle 7,"), 0);
  lp.view.displayMapping = 1;
  p.zoom = 2;  // zoomed out on a display: the fixed squares
  lp.view.DrawGrid(p);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Rectangle 78,78-83,83"));
  p.zoom = 1.5;
  lp.view.DrawGrid(p);
  EXPECT_TRUE(Has(lp.dc.Take(), "Rectangle 79,79-82,82"));
  // Beyond the zoom of 2 tried above the grid is dropped altogether.
  p.zoom = 2.5;
  lp.view.DrawGrid(p);
  EXPECT_TRUE(lp.dc.Take().empty());
  p.zoom = 1;
  p.lastItem = nullptr;  // a narrowed range
  lp.view.DrawGrid(p);
  EXPECT_TRUE(lp.dc.Take().empty());
}

TEST(Grid, ColourOverItsBackgroundAndGraphPaper) {
  LayerPage lp;
  lp.Add<DrawingItem>(kItemWire);
  lp.view.visibleRect = {0, 0, 40, 40};
  lp.page.display.gridColor = 0x800000;
  lp.page.display.background = 0x800000;
  lp.view.options.gridType = kCmdGridNormal;
  PanePainter p = lp.Painter();
  lp.view.DrawGrid(p);
  auto calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "SetPixel 8,8 00FFFF"));
  lp.view.options.gridType = kCmdGraphPaper;
  lp.view.options.graphPaperStep = 4;
  lp.page.display.graphPaper = 0x00C000;
  lp.page.display.background = 0xFFFFFF;
  lp.view.DrawGrid(p);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Pen 00C000 w1 s0"));
  EXPECT_TRUE(Has(calls, "Pen 00C000 w1 s7"));  // the dotted half-way lines
  EXPECT_TRUE(Has(calls, "MoveTo 0,32"));
  EXPECT_TRUE(Has(calls, "MoveTo 0,16"));
}

TEST(GridTexts, DisabledPageFlagFrameAnchorArcAndIcon) {
  // Collects the icon numbers instead of drawing, so the test sees which icon was asked for.
  class IconView : public CCirDrawView {
   public:
    std::vector<int> icons;
    void DrawProgramIcon(CDrawContext&, int icon, int, int, bool) override { icons.push_back(icon); }
  };
  LayerPage lp;
  GridTextItem* t = lp.AddText("Note", 40, 40);
  t->font.colour = 0x000000;
  lp.page.display.disabledText = 0x909090;
  // On a disabled page the text takes the page's disabledText colour in place of its own black.
  lp.page.Enable = 0;
  PanePainter p = lp.Painter();
  lp.view.DrawGridTexts(p);
  auto calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "SetTextColor 909090"));
  EXPECT_EQ(CountCalls(calls, "DrawText Note"), 1);
  lp.page.Enable = 1;

  t->flags |= kGridTextFlagMarker;
  t->style.flags = kItemSelected;
  lp.view.DrawGridTexts(p);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Pen 0000FF w3 s7"));  // the dotted flag frame in the selection colour
  EXPECT_EQ(CountCalls(calls, "Pie"), 1);       // the anchor arc

  IconView iv;
  iv.visibleRect = lp.view.visibleRect;
  iv.cullRect = lp.view.cullRect;
  t->flags = kGridTextShowAsIcon;
  t->style.flags = 0;
  PanePainter ip = lp.Painter();
  // Painter always sets up lp.view, so the painter is pointed at the icon view by hand. That view
  // also needs its own copy of both rectangles, made above.
  ip.view = &iv;
  iv.DrawGridTexts(ip);
  calls = lp.dc.Take();
  EXPECT_EQ(iv.icons, std::vector<int>{650});
  EXPECT_EQ(CountCalls(calls, "DrawText Note"), 0);
  // The icon's box starts 32 units above the text's y of 40.
  EXPECT_EQ(t->textRect.top, 8);
}

TEST(ValueLabel, BoxTextAndHitTest) {
  LayerPage lp;
  FontDesc font;
  font.SetDefault();
  font.colour = 0x004000;
  RectI out;
  lp.view.DrawValueLabel(lp.ctx, &lp.page, "  1.5V ", {100, 100}, font, {}, &out, nullptr, false);
  const auto calls = lp.dc.Take();
  EXPECT_EQ(out.left, 100);
  // Blanks at both ends are trimmed first. Four characters of 6 units and a margin of 2 on each
  // side give 28.
  EXPECT_EQ(out.right, 100 + 4 * 6 + 4);
  EXPECT_TRUE(Has(calls, "DrawText 1.5V 102,100-128,115 2320") || CountCalls(calls, "DrawText 1.5V 102,") == 1);
  const PointI inside{110, 105}, outside{200, 105};
  // With a point given the result tells whether it lies in the label's box: x 110 is within 100 to
  // 128, x 200 is not.
  EXPECT_EQ(lp.view.DrawValueLabel(lp.ctx, &lp.page, "1.5V", {100, 100}, font, {}, &out, &inside, false), 1);
  EXPECT_EQ(lp.view.DrawValueLabel(lp.ctx, &lp.page, "1.5V", {100, 100}, font, {}, &out, &outside, false), 0);
  // Only blanks leave nothing to show. The result is 0 and out is emptied, even though it still
  // held the box of the call before.
  EXPECT_EQ(lp.view.DrawValueLabel(lp.ctx, &lp.page, "   ", {100, 100}, font, {}, &out, nullptr, false), 0);
  EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(NodeLabels, CentredOnTheirPointOrAboveIt) {
  LayerPage lp;
  CircuitSection section{};
  SchematicNode table[3]{};
  table[1].referenceX = 100;
  table[1].referenceY = 100;
  table[1].sequence = -1;
  table[1].number = 1;
  // A full copy, so the page is the only difference and the only reason this label can be missing.
  table[2] = table[1];
  table[2].page = 1;  // another page
  section.nodeTable = table;
  section.nodeCount = section.nodeCapacity = 3;
  PanePainter p = lp.Painter();
  p.sections = &section;
  p.sectionCount = 1;
  p.view = &lp.view;
  lp.view.options.showNodes = true;
  lp.view.DrawNodeTexts(p);
  auto calls = lp.dc.Take();
  // "1" is 6 wide and one 15-unit line: centred on (100, 100), widened by 5.
  EXPECT_TRUE(Has(calls, "Rectangle 94,93-106,108"));
  EXPECT_EQ(CountCalls(calls, "DrawText 1 97,93"), 1);
  ASSERT_EQ(lp.view.labelRects.size(), 1u);
  // Above the point the box keeps its height of 15 and moves up until its bottom rests on y 100:
  // 93 to 108 becomes 85 to 100.
  table[1].labelAbove = 1;
  table[1].roundBox = 1;
  table[1].flags = kItemNodeHighlight;
  lp.view.DrawNodeTexts(p);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "RoundRect 94,85-106,100 8,8"));
  EXPECT_TRUE(Has(calls, "SelectBrush solid 00FFFF"));  // the highlight colour
  lp.view.options.showNodes = false;
  lp.view.DrawNodeTexts(p);
  EXPECT_EQ(CountCalls(lp.dc.Take(), "Rectangle"), 0);
  // The table is a local array declared after the section, so it is detached before it goes.
  section.nodeTable = nullptr;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(PinMarkers, SpecialPinsAndPairingArrows) {
  PartPage pp;
  pp.part->showPinMarkers = 1;
  PanePainter p = pp.Painter();
  pp.view.DrawPinMarkers(p);
  auto calls = pp.dc.Take();
  // Pin 0 at (80, 80) round; the special pin at (120, 80) hollow without a window.
  EXPECT_TRUE(Has(calls, "Ellipse 78,78-83,83"));
  EXPECT_TRUE(Has(calls, "Ellipse 118,78-123,83"));
  EXPECT_TRUE(Has(calls, "SelectBrush hollow"));
  CCirView window(nullptr);
  pp.view.model = &window;
  pp.view.DrawPinMarkers(p);
  calls = pp.dc.Take();
  EXPECT_FALSE(Has(calls, "Ellipse 118,78-123,83"));
  pp.view.model = nullptr;

  // Definition 121: pin i of the first k joins pin i + k + m, m the pins
  // named from "r" or "e".
  pp.def.type = 121;
  // Here k is 1 and m is 1, for r1, so pin 0 joins pin 0 + 1 + 1 = 2. That pin is 4 steps down, at
  // 80 + 32 = 112. The resistor-like pin at 96 gets no line.
  pp.def.inputPins = 1;
  pp.def.pins = {PinDef{"a", "", 0, 0, 'a'}, PinDef{"r1", "", 0, 2, 'a'}, PinDef{"b", "", 0, 4, 'a'}};
  pp.view.DrawPinMarkers(p);
  calls = pp.dc.Take();
  EXPECT_TRUE(Has(calls, "MoveTo 80,80"));
  EXPECT_TRUE(Has(calls, "LineTo 80,112"));
  EXPECT_FALSE(Has(calls, "LineTo 80,96"));
}

TEST(Wires, HighlightSkipsDisabledPages) {
  LayerPage lp;
  CircuitSection section{};
  CircuitPage pages[2];
  pages[0].Construct();
  pages[1].Construct();
  pages[1].Enable = 0;
  section.pages = pages;
  section.pageCount = 2;
  auto* a = lp.Add<WireItem>(kItemWire);
  a->x = 0, a->y = 0, a->endX = 80, a->endY = 0;
  a->node = 4;
  auto* b = lp.Add<WireItem>(kItemWire);
  b->x = 0, b->y = 0, b->endX = 80, b->endY = 0;
  b->node = 4;
  b->place.page = 1;
  // Highlighted beforehand, so the check at the end shows that the mark is taken off on a disabled
  // page and not merely never set.
  b->style.flags = kItemNodeHighlight;
  lp.view.HighlightNode(&section, 1, -1, 4, 0, nullptr, 0, a, nullptr);
  EXPECT_TRUE(a->style.flags & kItemNodeHighlight);
  EXPECT_FALSE(b->style.flags & kItemNodeHighlight);
  // The pages are locals that this test frees itself, so the section lets go of them first.
  section.pages = nullptr;
  pages[0].Free();
  pages[1].Free();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(Wires, SelectionUnderlayInTheFirstPass) {
  LayerPage lp;
  auto* selected = lp.Add<WireItem>(kItemWire);
  selected->x = 0, selected->y = 16, selected->endX = 96, selected->endY = 16;
  selected->style.borderColour = ColorDefault;
  selected->style.flags = kItemSelected;
  auto* plain = lp.Add<WireItem>(kItemWire);
  plain->x = 0, plain->y = 48, plain->endX = 96, plain->endY = 48;
  plain->style.borderColour = 0x00FF00;
  lp.page.display.wireColor = 0x123456;
  lp.view.options.selectionAsFilledBox = true;
  PanePainter p = lp.Painter();
  // Pass 1 draws only the selected wire, as a band in the selection colour two units wider than
  // the wire: 1 + 2 = 3. Pass 0 then draws the wires themselves over it.
  lp.view.DrawWires(p, 1);
  auto calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Pen 0000FF w3 s0"));
  EXPECT_FALSE(Has(calls, "LineTo 96,48"));
  // Pass 0 under the preference: the selected wire keeps the page colour.
  lp.view.DrawWires(p, 0);
  calls = lp.dc.Take();
  EXPECT_TRUE(Has(calls, "Pen 123456 w1 s0"));
  EXPECT_TRUE(Has(calls, "Pen 00FF00 w1 s0"));
}

}  // namespace
}  // namespace orvx
