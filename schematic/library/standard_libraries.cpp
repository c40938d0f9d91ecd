/*
 * Fills the shape, title-block and component libraries from the table of component types and the
 * drawings coded here. For a row, PreparePins settles the pin count and ChooseShape then gives the
 * drawing, its name and the pin positions. The shapes and the components are built in separate
 * passes that meet only through that name, so BuildStandardShapes has to run before
 * BuildStandardComponents looks the shapes up. Pins are given in grid steps, drawings in finer
 * units.
 */
#include "schematic/library/standard_libraries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/component_group.h"
#include "circuit/part_names.h"
#include "core/profile/font_faces.h"

namespace orvx {

namespace {

// The drawings with literal coordinates count on a step of 8: the opamp's output lead ends at 48,
// where its pin (6, 0) lies.
constexpr int G = kShapeGridStep;

// Small drawing helpers over one shape.
struct Pen {
  // Held by reference, so a Pen must not outlive the shape it draws on.
  ShapeDef& shape;

  // The reference is to the object inside the shape; the helpers finish with it before they add
  // another.
  ShapeObject& Add(std::int16_t kind, int l, int t, int r, int b) {
    ShapeObject* o = AddShapeObject(shape, kind);
    o->rect = Rect{l, t, r, b};
    return *o;
  }
  void Line(int x1, int y1, int x2, int y2) { Add(kKindLine, x1, y1, x2, y2); }
  void Box(int l, int t, int r, int b) { Add(kKindRectangle, l, t, r, b); }
  void Circle(int l, int t, int r, int b) { Add(kKindEllipse, l, t, r, b); }
  // (sx, sy) is the start and (ex, ey) the end. Swapping them gives the other half of the ellipse,
  // which DrawSineSource uses for its two half waves.
  void Arc(int l, int t, int r, int b, int sx, int sy, int ex, int ey) {
    ShapeObject& o = Add(kKindArc, l, t, r, b);
    o.arcStart = {sx, sy};
    o.arcEnd = {ex, ey};
  }
  // The rectangle is only a placeholder until the points are in place and PolyBoundsOf can take it
  // from them.
  ShapeObject& Poly(std::int16_t kind, std::vector<ShapePoint> points) {
    ShapeObject& o = Add(kind, 0, 0, 0, 0);
    o.points = std::move(points);
    PolyBoundsOf(o);
    return o;
  }
  void Label(const std::string& text, int l, int t, int r, int b, int align = 0) {
    ShapeObject& o = Add(kKindText, l, t, r, b);
    o.text = text;
    o.font.SetDefault();
    // Set after SetDefault, so that the default font does not replace the small height.
    o.font.height = 8;
    o.textAlign = static_cast<std::int16_t>(align);
  }
  // Starts from the first point, so the polygon must have at least one.
  static void PolyBoundsOf(ShapeObject& o) {
    Rect r{o.points[0].x, o.points[0].y, o.points[0].x, o.points[0].y};
    for (const ShapePoint& p : o.points) {
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
    o.rect = r;
  }
};

// Two-terminal parts lie from grid (0, 0) to (6, 0).
constexpr int kTwoPinEnd = 6 * G;

// The body fills the gap between from and to: 12 and 36 leave a lead of 12 units at each end of a
// part 48 long.
void Leads(Pen& pen, int from, int to) {
  pen.Line(0, 0, from, 0);
  pen.Line(to, 0, kTwoPinEnd, 0);
}

void DrawResistor(Pen& pen) {
  Leads(pen, 12, 36);
  // The zigzag begins at (12, 0) and ends at (36, 0), exactly where the two leads stop.
  pen.Poly(kKindPolyOpen, {{12, 0}, {14, -6}, {18, 6}, {22, -6}, {26, 6}, {30, -6}, {34, 6}, {36, 0}});
}

void DrawCapacitor(Pen& pen) {
  Leads(pen, 21, 27);
  pen.Line(21, -10, 21, 10);
  pen.Line(27, -10, 27, 10);
}

void DrawInductor(Pen& pen) {
  Leads(pen, 12, 36);
  // Three arcs 8 wide, from 12 to 20, 20 to 28 and 28 to 36, each starting at its right end so
  // that the humps all lie on the same side.
  for (int k = 0; k < 3; ++k) pen.Arc(12 + 8 * k, -4, 20 + 8 * k, 4, 20 + 8 * k, 0, 12 + 8 * k, 0);
}

// The triangle's tip touches the bar at x 30, so the diode conducts from pin 0 towards pin 1.
void DrawDiode(Pen& pen) {
  Leads(pen, 16, 30);
  pen.Poly(kKindPolyClosed, {{16, -8}, {16, 8}, {30, 0}});
  pen.Line(30, -8, 30, 8);
}

// The long plate and the plus sign are on the side of pin 0, which makes it the positive terminal.
void DrawBattery(Pen& pen) {
  Leads(pen, 20, 28);
  pen.Line(20, -12, 20, 12);
  pen.Line(28, -6, 28, 6);
  pen.Label("+", 8, -16, 18, -6);
}

// The common body of the sources: a circle of radius 12 around (24, 0), with the symbol inside
// left to the caller.
void DrawSourceCircle(Pen& pen) {
  Leads(pen, 12, 36);
  pen.Circle(12, -12, 36, 12);
}

void DrawVoltageSource(Pen& pen) {
  DrawSourceCircle(pen);
  pen.Label("+", 14, -6, 22, 6);
}

// The first arc runs from left to right and the second from right to left, so they take opposite
// halves and join at (24, 0) as one wave.
void DrawSineSource(Pen& pen) {
  DrawSourceCircle(pen);
  pen.Arc(16, -4, 24, 4, 16, 0, 24, 0);
  pen.Arc(24, -4, 32, 4, 32, 0, 24, 0);
}

void DrawPulseSource(Pen& pen) {
  DrawSourceCircle(pen);
  pen.Poly(kKindPolyOpen, {{16, 4}, {20, 4}, {20, -4}, {28, -4}, {28, 4}, {32, 4}});
}

void DrawCurrentSource(Pen& pen) {
  DrawSourceCircle(pen);
  ShapeObject& arrow = pen.Add(kKindLine, 16, 0, 32, 0);
  arrow.lineEnds = 2;  // arrow at the end
}

// The blade leaves the first contact and ends 12 units above the second, so the switch is drawn
// open.
void DrawSwitch(Pen& pen) {
  Leads(pen, 14, 34);
  pen.Circle(12, -2, 16, 2);
  pen.Circle(32, -2, 36, 2);
  pen.Line(15, -1, 32, -12);
}

void DrawShort(Pen& pen) { pen.Line(0, 0, kTwoPinEnd, 0); }

void DrawGround(Pen& pen) {
  pen.Line(0, 0, 0, 8);
  pen.Line(-10, 8, 10, 8);
  pen.Line(-6, 12, 6, 12);
  pen.Line(-2, 16, 2, 16);
}

// Bipolar transistors: base at grid (0, 0), collector (3, -3), emitter (3, 3).
void DrawBipolar(Pen& pen, bool npn) {
  pen.Line(0, 0, 12, 0);
  pen.Line(12, -10, 12, 10);
  pen.Line(12, -5, 24, -12);
  pen.Line(24, -12, 24, -24);
  ShapeObject& emitter = pen.Add(kKindLine, 12, 5, 24, 12);
  // The line runs outward from the base bar, so an arrow at its end points away from the base as
  // an NPN's does; the other value is for the PNP, whose arrow points inward.
  emitter.lineEnds = npn ? 0x2 : 0x2000;
  pen.Line(24, 12, 24, 24);
  pen.Circle(4, -16, 30, 16);
}

// Field-effect transistors: gate (0, 0), drain (3, -3), source (3, 3), body (4, 0).
void DrawFet(Pen& pen, bool body, bool nChannel) {
  pen.Line(0, 0, 10, 0);
  pen.Line(10, -10, 10, 10);
  pen.Line(14, -12, 14, 12);
  pen.Line(14, -8, 24, -8);
  pen.Line(24, -8, 24, -24);
  pen.Line(14, 8, 24, 8);
  pen.Line(24, 8, 24, 24);
  // The body line is drawn from its pin at x 32 towards the channel at x 14, so an arrow at the
  // line's end points into the channel, the usual sign of an N-channel part. Without a body
  // nChannel has no effect.
  if (body) {
    ShapeObject& b = pen.Add(kKindLine, 32, 0, 14, 0);
    b.lineEnds = nChannel ? 0x2 : 0x2000;
  }
}

// Operational amplifier: minus input (0, -1), plus input (0, 1), output
// (6, 0), supplies (3, -3) and (3, 3).
void DrawOpamp(Pen& pen) {
  // The sloping edges pass x 24 about 11 units from the axis, which is why the two supply leads
  // stop at -11 and 11.
  pen.Poly(kKindPolyClosed, {{8, -20}, {8, 20}, {44, 0}});
  pen.Line(0, -8, 8, -8);
  pen.Line(0, 8, 8, 8);
  pen.Line(44, 0, 48, 0);
  pen.Line(24, -24, 24, -11);
  pen.Line(24, 11, 24, 24);
  pen.Label("-", 10, -12, 16, -4);
  pen.Label("+", 10, 4, 16, 12);
}

// Pins of the labelled block: the first half down the left side, the rest
// down the right side, two grid steps apart.
std::vector<GridPoint> BlockPins(int n) {
  std::vector<GridPoint> pins;
  // An odd pin goes to the left: 7 pins give four at (0, 0) to (0, 6) and three at (6, 0) to (6,
  // 4).
  const int left = (n + 1) / 2;
  for (int i = 0; i < n; ++i) pins.push_back(i < left ? GridPoint{0, 2 * i} : GridPoint{6, 2 * (i - left)});
  return pins;
}

void DrawBlock(Pen& pen, const std::string& label, int n) {
  // At least one row, so that a part without pins still gets a box with room for its label. Seven
  // pins make 4 rows and a bottom edge of 7 grid steps.
  const int rows = std::max(1, (n + 1) / 2);
  const int bottom = 2 * G * (rows - 1) + G;
  pen.Box(G, -G, 5 * G, bottom);
  for (const GridPoint& p : BlockPins(n)) {
    const int y = p.y * G;
    if (p.x == 0)
      pen.Line(0, y, G, y);
    else
      pen.Line(5 * G, y, 6 * G, y);
  }
  pen.Label(label, G + 2, -G + 2, 5 * G - 2, bottom - 2, 1);
}

// The animated meter: its dial over both leads, which leave its left
// side one above the other.
void DrawMeter(Pen& pen) { pen.Add(kKindAnimatedMeter, 0, -9 * G, 12 * G, 3 * G); }

// The seven-segment display: the segments a to g lit by the pins of a
// labelled block's layout.
void DrawSevenSegment(Pen& pen) {
  // The same frame that DrawBlock would give 7 pins, so the leads of BlockPins(7) meet its sides.
  pen.Add(kKindSevenSegment, G, -G, 5 * G, 7 * G);
  for (const GridPoint& p : BlockPins(7)) {
    const int y = p.y * G;
    if (p.x == 0)
      pen.Line(0, y, G, y);
    else
      pen.Line(5 * G, y, 6 * G, y);
  }
}

// What one component type is drawn with; labelY, when not 0, where its
// texts start above the anchor.
struct ShapeChoice {
  // Also the key under which the shape is stored and looked up, so types that return the same name
  // share one drawing.
  std::string name;
  // Null asks for the labelled block of DrawBlock.
  void (*draw)(Pen&) = nullptr;
  // In grid steps and in the order of the component's own pins; entry k places pin k.
  std::vector<GridPoint> pins;
  int labelY = 0;
};

std::vector<GridPoint> TwoPins() { return {{0, 0}, {6, 0}}; }

// Names are tested first, then the pin scheme together with the pin count, and what is left gets a
// labelled block under its own name. The count must come from PreparePins, since a transistor
// scheme with another number of pins falls through to the block.
ShapeChoice ChooseShape(int row, int pinCount) {
  const ComponentTypeEntry& entry = ComponentTypeRow(row);
  const std::string name = entry.name;
  const int scheme = entry.pinScheme;
  if (name == "Resistor") return {"Resistor", DrawResistor, TwoPins()};
  if (name == "Capacitor") return {"Capacitor", DrawCapacitor, TwoPins()};
  if (name == "Inductor") return {"Inductor", DrawInductor, TwoPins()};
  if (name == "Diode") return {"Diode", DrawDiode, TwoPins()};
  if (name == "Battery") return {"Battery", DrawBattery, TwoPins()};
  if (name == "Sine source") return {"Sine Source", DrawSineSource, TwoPins()};
  if (name == "Pulse source") return {"Pulse Source", DrawPulseSource, TwoPins()};
  if (name == "Isource" || name == "ISpice") return {"Current Source", DrawCurrentSource, TwoPins()};
  if (name == "VSpice" || name == "User source" || name == "WAV File Source")
    return {"Voltage Source", DrawVoltageSource, TwoPins()};
  if (name == "W" || name == "ANIMATED SPST SWITCH") return {"Switch", DrawSwitch, TwoPins()};
  if (name == "Short" || name == "Jumper") return {"Short", DrawShort, TwoPins()};
  if (name == "Ground") return {"Ground", DrawGround, {{0, 0}}};
  // The dial reaches 9 grid steps above the anchor, so the texts start 18 units above that.
  if (name == "ANIMATED METER") return {name, DrawMeter, {{0, 0}, {0, 2}}, -9 * G - 18};
  if (name == "SEVEN SEGMENT") return {name, DrawSevenSegment, BlockPins(7)};
  if (scheme == 4 && pinCount == 3) {
    // The plus sign turns each lambda into a plain function pointer; without it the two branches
    // would have different types and the conditional would not compile.
    const bool npn = name == "NPN";
    return {npn ? "NPN" : "PNP",
            npn ? +[](Pen& p) { DrawBipolar(p, true); } : +[](Pen& p) { DrawBipolar(p, false); },
            {{3, -3}, {0, 0}, {3, 3}}};
  }
  if (scheme == 5 && pinCount == 4) {
    const bool n = name == "NMOS";
    return {n ? "NMOS" : "PMOS",
            n ? +[](Pen& p) { DrawFet(p, true, true); } : +[](Pen& p) { DrawFet(p, true, false); },
            {{3, -3}, {0, 0}, {3, 3}, {4, 0}}};
  }
  if (scheme == 6 && pinCount == 3)
    return {"JFET", [](Pen& p) { DrawFet(p, false, true); }, {{3, -3}, {0, 0}, {3, 3}}};
  // The pin order is not that of the drawing: plus input, minus input, lower supply, output, upper
  // supply.
  if (scheme == 7 && pinCount == 5) return {"Opamp", DrawOpamp, {{0, 1}, {0, -1}, {3, 3}, {6, 0}, {3, -3}}};
  return {name, nullptr, BlockPins(pinCount)};
}

// Pin count of a fresh definition of the row; named-pin types get two pins.
int PreparePins(ComponentDef& def) {
  // Types with stored pins have no count of their own to take over, so a fresh one starts with an
  // input and an output.
  if (ComponentTypeRow(def.type).pinScheme == kPinsStored) {
    def.SetPinCount(2);
    def.SetPin(0, 'a', "IN", nullptr);
    def.SetPin(1, 'a', "OUT", nullptr);
    return 2;
  }
  // Set before the pin count is taken from the shape below, so that the count is for two ports.
  if (def.type == kRowNPort) def.data1 = 2;
  // A result other than 0 leaves the definition without pins, and callers then get a count of 0.
  if (def.SetPinCountFromShape() != 0) def.SetPinCount(0);
  return def.PinCount();
}

// Where a standard part is listed: its group path (levels joined by line
// feeds) in the Component menu and the editor's tree, and its palette (0
// none; the palettes' first titles are "Analog", "Analog Models" and
// "Digital"). Parts are found by their type's name; a type not named here goes
// under "More".
struct Listing {
  // The same path may stand in several listings, as "Analog\nPassive" does, because the palette
  // belongs to the whole listing: one holds the parts on a palette, another the rest.
  const char* group;
  std::vector<const char*> names;
  int palette = 0;
};

const std::vector<Listing>& StandardListings() {
  // Built once on the first call and kept, so the pointers ListingOf returns stay good.
  static const std::vector<Listing> listings = {
      {"Analog\nPassive", {"Resistor", "Capacitor", "Inductor"}, 1},
      {"Analog\nPassive", {"Transformer", "K", "Tline", "N_PORT"}},
      {"Analog\nSemiconductors", {"Diode", "NPN", "PNP", "NMOS", "PMOS", "NJFET", "PJFET"}, 2},
      {"Analog\nSemiconductors",
       {"NPN4", "PNP4", "NPNT", "NPN4T", "PNPT", "PNP4T", "NMOST", "PMOST", "GaAsFET", "IGBT"}},
      {"Analog\nSources", {"Battery", "Pulse source", "Sine source", "Isource"}, 1},
      {"Analog\nSources", {"User source", "ISpice", "VSpice", "WAV File Source"}},
      {"Analog\nDependent sources",
       {"IofV",   "IofI",   "VofV",    "VofI",    "GIofV",   "FIofI",   "EVofV",  "HVofI",  "LFIofV",
        "LFIofI", "LFVofV", "LFVofI",  "NTIofV",  "NTIofI",  "NTVofV",  "NTVofI", "LTIofV", "LTIofI",
        "LTVofV", "LTVofI", "ZLFIofV", "ZLFIofI", "ZLFVofV", "ZLFVofI", "NFI",    "NFV"}},
      {"Analog\nMacros and blocks", {"Opamp"}, 1},
      {"Analog\nMacros and blocks", {"Macro", "Subckt", "Timer", "SAMPLE_AND_HOLD", "Switch", "S", "W"}},
      {"Connectors", {"Ground"}, 1},
      {"Connectors", {"Jumper", "Tie", "Short", "Blank", "Loop Gain Probe"}},
      {"Digital\nGates", {"BUF", "INV", "AND", "NAND", "OR", "NOR", "XOR", "NXOR"}, 3},
      {"Digital\nGates", {"AO", "OA", "AOI", "OAI"}},
      {"Digital\nGate arrays", {"BUFA", "INVA", "ANDA", "NANDA", "ORA", "NORA", "XORA", "NXORA"}},
      {"Digital\nTri-state gates",
       {"BUF3", "INV3", "AND3", "NAND3", "OR3", "NOR3", "XOR3", "NXOR3", "BUF3A", "INV3A", "AND3A", "NAND3A",
        "OR3A", "NOR3A", "XOR3A", "NXOR3A"}},
      {"Digital\nFlip-flops and latches", {"JKFF", "DFF", "SRFF", "DLTCH"}, 3},
      {"Digital\nProgrammable logic",
       {"PLAND", "PLOR", "PLXOR", "PLNAND", "PLNOR", "PLNXOR", "PLANDC", "PLORC", "PLXORC", "PLNANDC",
        "PLNORC", "PLNXORC"}},
      {"Digital\nStimulus and interface", {"STIM", "N", "O"}, 3},
      {"Digital\nStimulus and interface", {"FSTIM", "ADC", "DAC", "PULLUP", "PULLDN"}},
      {"Digital\nTiming and special", {"DLYLINE", "PINDLY", "CONSTRAINT", "LOGICEXP", "NBTG", "PBTG"}},
      {"Animation",
       {"ANIMATED SPST SWITCH", "ANIMATED SPDT SWITCH", "ANIMATED DPST SWITCH", "ANIMATED TRAFFIC LIGHT",
        "ANIMATED ANALOG LED", "ANIMATED METER", "ANIMATED ANALOG BAR", "ANIMATED RELAY", "ANIMATED DC MOTOR",
        "DIGITAL LED", "SEVEN SEGMENT", "DIGITAL SWITCH", "ANALOG STATE", "DIGITAL STATE"}},
  };
  return listings;
}

// The names must match exactly, case included, and the first listing that has the name wins.
const Listing* ListingOf(const std::string& name) {
  for (const Listing& listing : StandardListings())
    for (const char* n : listing.names)
      if (name == n) return &listing;
  return nullptr;
}

// A placed part shows its name and its value (the model, or the first
// attribute of kinds without one) beside its shape: above a part drawn
// along its pins, right of one turned upright.
void SetDisplay(ComponentDef& def) {
  def.flags |= kDefShowPartValue | kDefShowFirstValue | kDefShowModelValue;
  // Both start at 0, so top is never positive and bottom never negative, even for a part without
  // pins.
  int top = 0, bottom = 0;
  for (int k = 0; k < def.PinCount(); ++k) {
    top = std::min(top, def.pins[static_cast<std::size_t>(k)].y);
    bottom = std::max(bottom, def.pins[static_cast<std::size_t>(k)].y);
  }
  def.labelX1 = 4;
  def.labelY1 = top * G - 30;
  // Turning the part upright makes its height its width, to either side, so the larger of the two
  // distances counts. With a step of 8, the opamp's pins from -3 to 3 give labelY1 -54 and labelX2
  // 34.
  def.labelX2 = std::max(-top, bottom) * G + 10;
  def.labelY2 = 10;
}

// Leaves out the null row and rows without a name, for both the shapes and the components.
bool IsStandardRow(int row) {
  const char* name = ComponentTypeRow(row).name;
  return row != kRowNull && name && *name;
}

}  // namespace

void BuildStandardShapes(ShapeLibrary& library) {
  for (int row = 0; row < kComponentTypeCount; ++row) {
    if (!IsStandardRow(row)) continue;
    // A throwaway definition, needed only to learn how many pins the type has.
    ComponentDef probe;
    probe.type = row;
    const ShapeChoice choice = ChooseShape(row, PreparePins(probe));
    // The first type to use a name draws it: "VSpice" and "User source" both want "Voltage
    // Source", and the later row finds it present. A shape already in the library under that name
    // is kept too.
    if (FindShapeDefInLibrary(library, choice.name.c_str())) continue;
    ShapeDef* shape = library.AddShape(choice.name.c_str());
    Pen pen{*shape};
    if (choice.draw)
      choice.draw(pen);
    else
      DrawBlock(pen, choice.name, probe.PinCount());
    // The objects were added straight to the shape, so its bounds are worked out only once the
    // drawing is complete.
    shape->boundsDirty = true;
    ComputeShapeBounds(*shape);
  }
}

void BuildStandardTitleBlocks(ShapeLibrary& library) {
  ShapeDef* block = library.AddShape("Standard Title Block");
  Pen pen{*block};
  // Three rows 24 high, the lower two divided at x 240; each text keeps 4 units from the lines
  // around it.
  pen.Box(0, 0, 400, 72);
  pen.Line(0, 24, 400, 24);
  pen.Line(0, 48, 400, 48);
  pen.Line(240, 24, 240, 72);
  pen.Label("Title", 4, 4, 396, 20);
  pen.Label("Drawn by", 4, 28, 236, 44);
  pen.Label("Date", 244, 28, 396, 44);
  pen.Label("File", 4, 52, 236, 68);
  pen.Label("Page", 244, 52, 396, 68);
  block->boundsDirty = true;
  ComputeShapeBounds(*block);

  // The block a new title block names: its texts show the fields.
  ShapeDef* fields = library.AddShape("Default");
  Pen text{*fields};
  text.Box(0, 0, 400, 72);
  text.Line(0, 24, 400, 24);
  text.Line(0, 48, 400, 48);
  text.Line(240, 24, 240, 72);
  text.Label("#TITLE", 4, 4, 396, 20);
  text.Label("By #DESIGNED", 4, 28, 236, 44);
  text.Label("Date #DATE", 244, 28, 396, 44);
  text.Label("File #Field1", 4, 52, 236, 68);
  text.Label("Page #PAGE of #MAXPAGE", 244, 52, 396, 68);
  fields->boundsDirty = true;
  ComputeShapeBounds(*fields);
}

// The definitions keep pointers into shapes, so that library must stay alive as long as they use
// them.
void BuildStandardComponents(ComponentLibrary& library, const ShapeLibrary& shapes) {
  // The groups first, so that the menus list them in this order.
  for (const Listing& listing : StandardListings()) FindOrCreateGroupPath(&library.root, listing.group);
  for (int row = 0; row < kComponentTypeCount; ++row) {
    if (!IsStandardRow(row)) continue;
    ComponentDef* def = library.AddDef();
    def->type = row;
    def->name = ComponentTypeRow(row).name;
    // The pins must exist before the loop below can place them.
    const int n = PreparePins(*def);
    const ShapeChoice choice = ChooseShape(row, n);
    // Stops at the shorter of the two lists, so neither the definition's pins nor the chosen
    // positions are read past their end.
    for (int k = 0; k < n && k < static_cast<int>(choice.pins.size()); ++k) {
      def->pins[static_cast<std::size_t>(k)].x = choice.pins[static_cast<std::size_t>(k)].x;
      def->pins[static_cast<std::size_t>(k)].y = choice.pins[static_cast<std::size_t>(k)].y;
    }
    def->shapeName = choice.name;
    def->shape = FindShapeDefInLibrary(shapes, choice.name.c_str());
    SetDisplay(*def);
    // Comes after SetDisplay, which would otherwise put back the height worked out from the pins.
    if (choice.labelY) def->labelY1 = choice.labelY;
    const Listing* listing = ListingOf(def->name);
    if (listing) def->flags |= static_cast<std::uint32_t>(listing->palette) & kMaskPalette;
    // "More" is not among the listings, so it is created with the first part that needs it and
    // follows the groups made above.
    if (ComponentGroup* group = FindOrCreateGroupPath(&library.root, listing ? listing->group : "More"))
      def->group = group->id;
  }
}

}  // namespace orvx
