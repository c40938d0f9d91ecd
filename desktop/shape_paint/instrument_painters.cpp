/*
 * Paints the instruments and switches of a schematic in three steps: choose the values, lay out
 * the geometry in the shape's own frame, and draw it through the painter primitives.
 * DrawInstrument picks the painter by kind. The live painters take a value from the run when it
 * has one for the item, otherwise from the state object kept on the item, and otherwise draw a
 * fixed sample. Painting also writes to that state: measured values, label and switch rectangles,
 * the motor's angle and its last paint time. A repaint therefore matters to what the next one
 * shows, and state is created on an item only while the component editor is closed.
 */
#include "desktop/shape_paint/instrument_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/clock/tick_seconds.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/font_faces.h"
#include "core/str/str.h"
#include "engine/gen/independent_sources.h"
#include "desktop/gui/line_ends.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/instrument_rules.h"
#include "schematic/library/shape_object.h"
#include "schematic/run_value_labels.h"

namespace orvx {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMotorSizeFactor = 0.8333333333333334;

// The painter's rectangle in the shape's own frame.
struct Box {
  // The edges stay as given, so right can be less than left and bottom less than top. Painters
  // that depend on the direction test the sign themselves, as the relay and the seven segments do.
  int left, top, right, bottom;
};
Box Frame(const ShapePainter& p, const RectI& r) {
  return {r.left - p.offsetX, r.top - p.offsetY, r.right - p.offsetX, r.bottom - p.offsetY};
}

bool IsType(const ShapePainter& p, int type) { return ComponentTypeOf(p.item) == type; }
// Painters ask this before they create live state, so that drawing a part inside the component
// editor does not attach state to it.
bool EditorClosed() { return !IsComponentEditorOpen(); }
bool Live(unsigned flags) { return (flags & kDrawUseDocument) != 0; }

// A null item or a missing attribute answers false, so the word a caller tests for decides its
// default: the meter tests for "Analog" and is digital without the attribute, and a switch that
// tests for "Closed" is drawn open.
bool AttributeIs(const ComponentItem* item, AttributeId id, const char* word) {
  const char* text = item ? GetAttributeText(item, id) : nullptr;
  return text && str_equal_nocase(str_trim_blanks(text), word);
}

std::uint32_t Mapped(const ShapePainter& p, std::uint32_t colour) {
  return p.dc->colorMapping ? p.dc->MapColor(colour, false) : colour;
}

FontDesc DefaultFont() {
  FontDesc font;
  font.SetDefault();
  return font;
}

// Turns NaN and the infinities into 0, so that the range arithmetic and the clamping after it work
// on ordinary numbers.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

// --- Primitives of the displays ----------------------------------------------

void PainterSegment(ShapePainter& p, int x1, int y1, int x2, int y2, int t) {
  // The ends are mapped first, so the thickness t counts in device units and a segment that is
  // horizontal in the shape is still drawn properly when it maps to a vertical one. Whatever does
  // not map to one y is drawn upright at the x of the first end.
  const PointI a = p.Map(x1, y1), b = p.Map(x2, y2);
  const int m = t / 2;
  PointI pts[7];
  // The bar is a hexagon with pointed ends. For t = 4 from x 10 to 30 at y 5, m is 2 and the
  // points are (10,5), (11,3), (29,3), (30,5), (29,7), (11,7). Ordering the ends by min and max
  // makes the direction of the call irrelevant.
  if (a.y == b.y) {
    const int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x), y = a.y;
    pts[0] = {lo + m - 2, y};
    pts[1] = {lo + t - 3, y - m};
    pts[2] = {hi - t + 3, y - m};
    pts[3] = {hi - m + 2, y};
    pts[4] = {hi - t + 3, y + m};
    pts[5] = {lo + t - 3, y + m};
  } else {
    const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y), x = a.x;
    pts[0] = {x, lo + m - 2};
    pts[1] = {x - m, lo + t - 3};
    pts[2] = {x - m, hi - t + 3};
    pts[3] = {x, hi - m + 2};
    pts[4] = {x + m, hi - t + 3};
    pts[5] = {x + m, lo + t - 3};
  }
  pts[6] = pts[0];
  p.dc->dc->Polygon(pts, 7);
}

// Draws one cell of a digital display: a black ground in normal mode, then the character in red.
// The ground is painted for a blank too, which the meter uses to fill the cells its number leaves
// over.
void PainterDigit(ShapePainter& p, int a, int b, int c, int d, char character) {
  CDC& dc = *p.dc->dc;
  if (p.mode == kShapeModeNormal) {
    ScopedPen pen(dc, SolidPenOf(0));
    ScopedBrush brush(dc, SolidBrushOf(0));
    PainterRectangle(p, a, b, c, d);
  }
  // The stroke is a sixteenth of the longer side plus one, with 3 as the least: a cell of 48 by 80
  // gives 5 and so 6, one of 20 by 30 gives 1 and so 3.
  int s = std::max(std::abs(c - a) / 16, std::abs(d - b) / 16);
  s = s < 2 ? 3 : s + 1;
  const int x1 = a + s, x2 = c - s, y1 = b + s, y3 = d - s, y2 = y1 + (y3 - y1) / 2;
  const std::uint32_t red = Mapped(p, kLitRed);
  // Since the ground belongs to normal mode, a digit leaves no mark at all in outline mode.
  if (p.mode == kShapeModeOutline) return;
  ScopedPen pen(dc, SolidPenOf(red));
  ScopedBrush brush(dc, SolidBrushOf(red));
  if (character == '.') {
    PainterRectangle(p, x2 - s, y3 - s, x2, y3);
    return;
  }
  // The bar reaches 3 beyond the segment ends on both sides. Splitting the stroke as s / 2 and s -
  // s / 2 keeps its full height for odd values: s = 5 puts 2 above the middle and 3 below.
  if (character == '-') {
    PainterRectangle(p, x1 - 3, y2 - s / 2, x2 + 3, y2 + s - s / 2);
    return;
  }
  const unsigned lit = DigitSegments(character);
  // Bit i of the mask lights row i, so the order must stay as it is: top, upper right, lower
  // right, bottom, lower left, upper left, middle. DrawSevenSegmentObject uses the same order for
  // its segment flags.
  const int lines[7][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x2, y3}, {x1, y3, x2, y3},
                           {x1, y2, x1, y3}, {x1, y1, x1, y2}, {x1, y2, x2, y2}};
  for (int i = 0; i < 7; ++i)
    if (lit & (1u << i)) PainterSegment(p, lines[i][0], lines[i][1], lines[i][2], lines[i][3], s);
}

// --- Meter ---------------------------------------------------------------------

void DrawMeterObject(ShapePainter& p, const RectI& rect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  // The sample for a preview or another part type: a digital ammeter reading 0 with autoscale
  // shown bold. The block below replaces these values once the item has a state and the drawing is
  // live.
  bool digital = true, amps = true, autoscale = true;
  double value = 0, low = 0, high = 10;
  std::string scaleText;
  MeterState* state = nullptr;
  // Rubber-band mode counts as well, so the label rectangles in the state are also renewed while
  // the part is drawn in that mode.
  const bool ours = IsType(p, kTypeAnimatedMeter) && (p.mode == kShapeModeNormal || p.mode == kShapeModeRubberBand) &&
                    EditorClosed();
  if (ours) {
    state = MakeLiveState<MeterState>(p.item);
    digital = !AttributeIs(p.item, kAttrIdAnalogOrDigital, "Analog");
    amps = AttributeIs(p.item, kAttrIdAmpsOrVolts, "Amps");
  }
  if (Live(flags) && state) {
    const ILiveRun& run = p.Run();
    if (run.HasSolution(*p.item)) {
      // Starting from a copy of the state means that a field Fill does not set keeps its last
      // known value.
      MeterState measured = *state;
      run.Fill(*p.item, measured);
      value = Finite(measured.value);
      double lo = measured.low, hi = measured.high;
      // Autoscaling applies to the analog dial alone and may change the scale along with the
      // range. The digital display takes the range just as measured.
      if (state->autoscale && !digital) AutoscaleMeterRange(value, &lo, &hi, &state->scale, p.document ? p.item : nullptr);
      state->value = value;
      state->low = lo;
      state->high = hi;
    } else if (state->autoscale && !digital) {
      // Without a solution the dial is scaled again around the last value kept, so the needle and
      // its range still belong together.
      AutoscaleMeterRange(Finite(state->value), &state->low, &state->high, &state->scale,
                          p.document ? p.item : nullptr);
    } else if (!run.Running()) {
      // With no run going and no autoscaling to do, the range and scale are read again from the
      // attributes, so an edited attribute shows at the next paint. During a run that has no
      // solution yet, the state is left alone.
      state->high = EvaluateTextValue(GetAttributeText(p.item, kAttrIdHigh), nullptr);
      state->low = EvaluateTextValue(GetAttributeText(p.item, kAttrIdLow), nullptr);
      const char* scale = GetAttributeText(p.item, kAttrIdScale);
      state->scale = scale ? scale : "";
    }
    value = Finite(state->value);
    low = Finite(state->low);
    high = Finite(state->high);
    // The scale becomes a number as text: "m" gives "1m" and "None" gives "1". The analog branch
    // evaluates that text and divides the end labels by it.
    scaleText = str_equal_nocase(state->scale.c_str(), "None") ? "1" : "1" + state->scale;
    autoscale = state->autoscale != 0;
    // The needle's angle divides by high - low, so an empty range is widened by one: 5 to 5
    // becomes 5 to 6.
    if (low == high) high = low + 1;
  }
  const Box b = Frame(p, rect);
  const int u = p.Unit(flags), t = u / 2;
  Rect outer, dial;
  MeterDialRect(&outer, &dial, Rect{b.left, b.top, b.right, b.bottom}, u);
  PainterRectangle(p, outer.left, outer.top, outer.right, outer.bottom);
  if (p.mode == kShapeModeNormal) {
    ScopedBrush body(dc, SolidBrushOf(p.bodyColor));
    PainterRectangle(p, dial.left, dial.top, dial.right, dial.bottom);
  } else {
    PainterRectangle(p, dial.left, dial.top, dial.right, dial.bottom);
  }
  // The space under the dial is split into four text rows after 4 pixels are set aside. With the
  // dial ending at 60 and the box at 104, a row is 10 high and the rows start at 62, 72, 82 and
  // 92: unit, Digital and Volts, Analog and Amps, Autoscale.
  const int rowB = (b.bottom - dial.bottom - 4) / 4;
  const int row0 = dial.bottom + 2, row1 = dial.bottom + rowB + 2, row2 = row1 + rowB, row3 = row2 + rowB;
  FontDesc font = DefaultFont();
  FitFontHeight(p, &font, 10 * rowB);
  const auto label = [&](const char* text, int x, int y, bool bold, bool rightAligned) {
    RectI anchor{x, y, x, y};
    if (rightAligned) {
      // A right-aligned label has to know its width before it is placed. It is measured in the
      // font it will be drawn in, bold included, because bold text is wider; the font selected
      // before is then put back.
      RectI probe{0, 0, 0, 0};
      LogFont lf;
      FontDesc f = font;
      if (bold) f.style |= kFontBold;
      f.ToLogFont(&lf);
      const LogFont kept = dc.SelectFont(lf);
      p.dc->MeasureText(text, &probe, 0);
      dc.SelectFont(kept);
      anchor.left = x - (probe.right - probe.left) - 6;
    }
    PainterText(p, text, &anchor, font, bold, 0, (flags & kDrawUnitScale) != 0);
    return LiveRect{anchor.left, anchor.top, anchor.right, anchor.bottom};
  };
  const LiveRect digitalRect = label("Digital", dial.left, row1, digital, false);
  const LiveRect voltsRect = label("Volts", dial.right, row1, !amps, true);
  const LiveRect analogRect = label("Analog", dial.left, row2, !digital, false);
  const LiveRect ampsRect = label("Amps", dial.right, row2, amps, true);
  // The rectangles are renewed at each paint that has a state, so they match where the labels were
  // last drawn after the part is moved or the view is zoomed.
  if (state) {
    state->digitalRect = digitalRect;
    state->voltsRect = voltsRect;
    state->analogRect = analogRect;
    state->ampsRect = ampsRect;
  }
  Rect face{dial.left + t, dial.top + t, dial.right - t, dial.bottom - t};
  const auto centred = [&](const std::string& text, int y, bool bold) {
    RectI probe{0, 0, 0, 0};
    p.dc->MeasureText(text.c_str(), &probe, 0);
    RectI anchor{face.left + (face.right - face.left - (probe.right - probe.left)) / 2, y, 0, 0};
    PainterText(p, text, &anchor, font, bold, 0, (flags & kDrawUnitScale) != 0);
    return LiveRect{anchor.left, anchor.top, anchor.right, anchor.bottom};
  };
  // The autoscale choice shows with both displays (the editors show it
  // bold beside the digital ammeter).
  {
    std::unique_ptr<ScopedPen> pen;
    if (!digital && p.mode == kShapeModeNormal)
      pen = std::make_unique<ScopedPen>(dc, SolidPenOf(p.bodyColor == 0 ? kWhite : 0));
    const LiveRect autoRect = centred("Autoscale", row3, autoscale);
    if (state) state->autoscaleRect = autoRect;
  }
  if (digital) {
    const MeterDigits digits = MeterDigitText(value, amps);
    centred(digits.unit, row0, false);
    const double width = face.right - face.left;
    // The position is kept as a double and cut to whole pixels per cell, so rounding does not add
    // up across the display. The first cell and the point take a tenth of the width, other cells a
    // fifth: a sign, four digits and a point fill it exactly.
    double x = face.left;
    int cells = 0;
    for (std::size_t i = 0; i < digits.number.size(); ++i) {
      const char c = digits.number[i];
      const double w = (i == 0 || c == '.') ? 0.1 * width : 0.2 * width;
      PainterDigit(p, static_cast<int>(x), face.top, static_cast<int>(x + w), face.bottom, c);
      x += w;
      ++cells;
    }
    // Blank cells make the count up to six. A three-character number without a point takes 0.1 +
    // 0.2 + 0.2 of the width, and the blanks add 0.1 for cell 3 and 0.2 for each of the last two,
    // which covers the face.
    for (; cells < 6; ++cells) {
      const double w = cells == 3 ? 0.1 * width : 0.2 * width;
      PainterDigit(p, static_cast<int>(x), face.top, static_cast<int>(x + w), face.bottom, ' ');
      x += w;
    }
  } else {
    std::unique_ptr<ScopedPen> pen;
    // Black ticks and a black needle would vanish on a black body, so that one gets a white pen.
    // The pen is given back at the end of this branch, before the terminals are drawn.
    if (p.mode == kShapeModeNormal) pen = std::make_unique<ScopedPen>(dc, SolidPenOf(p.bodyColor == 0 ? kWhite : 0));
    double k = EvaluateTextValue(scaleText.c_str(), nullptr);
    // The end labels are divided by k, so a scale text that evaluates to zero counts as one.
    if (k == 0) k = 1;
    centred(MeterUnitText(scaleText, amps), row0, false);
    char text[64];
    std::snprintf(text, sizeof text, "%g", low / k);
    RectI lowAnchor{face.left, face.bottom - rowB, 0, 0};
    PainterText(p, text, &lowAnchor, font, false, 0, true);
    std::snprintf(text, sizeof text, "%g", high / k);
    RectI probe{0, 0, 0, 0};
    p.dc->MeasureText(text, &probe, 0);
    RectI highAnchor{face.right - (probe.right - probe.left), face.bottom - rowB, 0, 0};
    PainterText(p, text, &highAnchor, font, false, 0, true);
    // Needle and scale.
    const int L = (face.right - face.left) / 2;
    const int cx = face.left + L, cy = face.bottom;
    const int fh = face.bottom - face.top;
    const int h = fh - fh / 2;
    // P is the angle above the horizontal at which the scale begins and ends, seen from the middle
    // of the bottom edge towards half the face's height at its side. A face of 100 by 100 has L =
    // 50 and h = 50, so P is 45 degrees and the sweep S is 90. A face without width takes 1
    // degree, as L could not be divided by.
    const double P = L == 0 ? 1.0 : std::atan(static_cast<double>(h) / L) * kDegreesPerRadian;
    const double r = fh - 5;
    const double R = high - low, S = 180 - 2 * P;
    // Maps a value to a point on the dial: low lies at 180 - P on the left and high at P on the
    // right. With 0 to 10 and P = 45, the value 5 gives 135 - 0.5 * 90 = 90 degrees, straight up.
    // The sine is subtracted because y grows downwards.
    const auto at = [&](double v, double radius) {
      double angle = (180 - P - (v - low) / R * S) / kDegreesPerRadian;
      if (!std::isfinite(angle)) angle = 0;  // a range too wide for doubles
      return PointI{ClampToInt(cx + std::cos(angle) * radius), ClampToInt(cy - std::sin(angle) * radius)};
    };
    if (low <= high) {
      int tick = 0;
      // Twenty steps of 5 percent, with the long ticks at the even ones: on 0 to 10 there is a
      // tick at each half and a long one at each whole number. Taking v from the tick number
      // avoids summed rounding errors, and the limit on tick ends the loop even when a step is too
      // small to change v.
      for (double v = low; v <= high && tick <= 20; v = low + (++tick) * 0.05 * R) {
        const PointI a = at(v, 0.9 * r), e = at(v, tick % 2 == 0 ? r : 0.95 * r);
        PainterLine(p, a.x, a.y, e.x, e.y);
      }
    }
    // A value outside the range rests on the nearer end of the scale. The bounds are sorted first
    // because std::clamp requires the lower one first, and low may be above high here.
    const double needle = std::clamp(value, std::min(low, high), std::max(low, high));
    const PointI tip = at(needle, r);
    PainterLine(p, cx, cy, tip.x, tip.y);
  }
  // Terminals.
  const int H = b.bottom - 3 * u, q = t / 2;
  PainterLine(p, b.left + u - q, H - t, b.left + q, H - t);
  PainterLine(p, b.left + u - t, H - t - q, b.left + u - t, H - t + q);
  PainterLine(p, b.left + u, H, b.left, H);
  PainterLine(p, b.left + u, H + 2 * u, b.left, H + 2 * u);
}

// --- Analog bar ----------------------------------------------------------------

void DrawAnalogBarObject(ShapePainter& p, const RectI& rect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  // The sample shown when nothing live applies: a bar at 1 on a scale from 0 to 20.
  double value = 1, low = 0, high = 20;
  if (Live(flags) && p.mode == kShapeModeNormal && IsType(p, kTypeAnalogBar)) {
    const ILiveRun& run = p.Run();
    AnalogBarState measured;
    if (run.HasSolution(*p.item) && run.Fill(*p.item, measured)) {
      value = measured.value;
      low = measured.low;
      high = measured.high;
    } else {
      low = 0;
      high = 20;
      if (!run.Running()) {
        low = EvaluateTextValue(GetAttributeText(p.item, kAttrIdLow), nullptr);
        high = EvaluateTextValue(GetAttributeText(p.item, kAttrIdHigh), nullptr);
      }
      // The state comes after the attributes on purpose: where one exists, its value and range
      // replace what was just read. The attributes count for a part without state while no run is
      // going.
      if (auto* state = LiveStateOf<AnalogBarState>(p.item)) {
        value = state->value;
        low = state->low;
        high = state->high;
      }
    }
    value = Finite(value);
    low = Finite(low);
    high = Finite(high);
    // The range is widened before the value is clamped, and both happen after the non-finite
    // values are gone, so the division for the level below has a divisor other than zero.
    if (low == high) high = low + 1;
    value = std::clamp(value, std::min(low, high), std::max(low, high));
  }
  const Box b = Frame(p, rect);
  const int u = p.Unit(flags);
  // The left unit is left free for the leads. A box narrower than two units has no room for that,
  // so its bar starts at the middle instead.
  const int x = b.right - u < b.left + u ? b.left + (b.right - b.left) / 2 : b.left + u;
  if (p.mode == kShapeModeNormal) {
    ScopedBrush body(dc, SolidBrushOf(p.bodyColor));
    PainterRectangle(p, x, b.top, b.right, b.bottom);
  } else if (p.mode == kShapeModeRubberBand) {
    ScopedBrush hollow(dc, HollowBrush());
    PainterRectangle(p, x, b.top, b.right, b.bottom);
  } else {
    PainterRectangle(p, x, b.top, b.right, b.bottom);
  }
  // The height of the value, measured up from the bottom: for a box from 0 to 100, a range of 0 to
  // 20 and a value of 5, the level is 100 - 5 * 5 = 75. The filled part then runs from 75 down to
  // 100, drawn after the body brush has been given back.
  const double level = b.bottom - static_cast<double>(b.bottom - b.top) / (high - low) * (value - low);
  const int y = std::isfinite(level) ? ClampToInt(level) : b.bottom;
  PainterRectangle(p, x, std::max(y, b.top), b.right, b.bottom);
  if (p.mode != kShapeModeRubberBand) {
    char text[64];
    std::snprintf(text, sizeof text, " %g", high);
    RectI anchor{b.right, b.top, 0, 0};
    PainterText(p, text, &anchor, DefaultFont(), false, 0, true);
    std::snprintf(text, sizeof text, " %g", low);
    // The lower label is raised by one text line so that it ends at the bottom of the bar rather
    // than starting there.
    anchor = {b.right, b.bottom - p.dc->GetLineHeight(), 0, 0};
    PainterText(p, text, &anchor, DefaultFont(), false, 0, true);
  }
  PainterLine(p, b.left, b.bottom - 3 * u, x, b.bottom - 3 * u);
  PainterLine(p, b.left, b.bottom - u, x, b.bottom - u);
}

// --- LEDs ----------------------------------------------------------------------

void DrawLedObject(ShapePainter& p, const RectI& rect, unsigned flags, int kind) {
  CDC& dc = *p.dc->dc;
  std::uint32_t c = kLitRed;
  LedState* state = nullptr;
  if (p.mode == kShapeModeNormal && IsType(p, kTypeAnalogLed) && EditorClosed()) {
    state = MakeLiveState<LedState>(p.item);
    // COLOR_REF is "#RRGGBB"; none draws red.
    c = Mapped(p, GetLedDisplayColor(p.item));
  } else {
    state = LiveStateOf<LedState>(p.item);
  }
  // Lit is the default, so a preview shows the LED in its colour. In a live drawing the run's
  // value decides, then the state's; an LED that is off is filled with the body colour.
  bool lit = true;
  if (Live(flags) && p.mode == kShapeModeNormal && p.item) {
    LedState measured;
    if (IsType(p, kTypeAnalogLed) && p.Run().HasSolution(*p.item) && p.Run().Fill(*p.item, measured))
      lit = measured.on != 0;
    else
      lit = state ? state->on != 0 : true;
  }
  std::unique_ptr<ScopedBrush> brush;
  if (p.mode == kShapeModeNormal) brush = std::make_unique<ScopedBrush>(dc, SolidBrushOf(lit ? c : p.bodyColor));
  const Box b = Frame(p, rect);
  if (kind == kKindAnimatedAnalogLedCircle) {
    PainterEllipse(p, b.left, b.top, b.right, b.bottom + 1);
    return;
  }
  // The dome is an ellipse a quarter of the height, and the body covers its lower half. For a
  // height of 80, g is 10: the dome spans 0 to 21, the body 11 to 71, and the legs run from 70 to
  // 80.
  const int g = (b.bottom - b.top) / 8, u = p.Unit(flags);
  PainterEllipse(p, b.left, b.top, b.right, b.top + 2 * g + 1);
  {
    // Without a pen the body hides the lower arc of the dome and adds no edge of its own across
    // it. The sides and the base are drawn as lines afterwards, which leaves the top open to the
    // dome.
    ScopedPen none(dc, NullPen());
    PainterRectangle(p, b.left, b.top + g + 1, b.right + 1, b.bottom - g + 1);
  }
  PainterLine(p, b.left, b.top + g, b.left, b.bottom - g);
  PainterLine(p, b.left, b.bottom - g, b.right, b.bottom - g);
  PainterLine(p, b.right, b.bottom - g, b.right, b.top + g);
  // The legs move inwards by a unit when at least one unit remains between them; on a narrower LED
  // they stay at the edges.
  const int inset = b.right - b.left >= 3 * u ? u : 0;
  PainterLine(p, b.left + inset, b.bottom - g, b.left + inset, b.bottom);
  PainterLine(p, b.right - inset, b.bottom - g, b.right - inset, b.bottom);
}

// --- Motor ---------------------------------------------------------------------

void DrawMotorObject(ShapePainter& p, const RectI& rect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  MotorState* state = nullptr;
  double elapsed = 0;
  if (Live(flags) && p.mode == kShapeModeNormal && IsType(p, kTypeDcMotor)) {
    const double now = GetTickSeconds();
    state = EditorClosed() ? MakeLiveState<MotorState>(p.item) : LiveStateOf<MotorState>(p.item);
    if (state) {
      // The paint time is renewed even when the run has no solution, so the next step covers just
      // the time between two paints. The voltage stays at its last value in that case, and the
      // angle goes on advancing with it.
      elapsed = now - state->lastPaintTime;
      state->lastPaintTime = now;
      MotorState measured = *state;
      if (p.Run().HasSolution(*p.item) && p.Run().Fill(*p.item, measured)) state->voltage = measured.voltage;
    }
  }
  const double angle = state ? state->angle : 0;
  const Box b = Frame(p, rect);
  const int u = p.Unit(flags), bb = b.bottom - u;
  // The diameter of both end circles is five sixths of the shorter side: 120 wide and 60 high
  // above the lower lead gives 50. The half circle at the upper left, the full circle at the lower
  // right and the two lines joining them form a cylinder.
  const int g = static_cast<int>(std::min(b.right - b.left, bb - b.top) * kMotorSizeFactor);
  PainterHalfEllipse(p, b.left, b.top, b.left + g, b.top + g, false);
  {
    std::unique_ptr<ScopedBrush> brush;
    if (Live(flags)) {
      const bool hollow = (p.mode != kShapeModeNormal && p.mode != kShapeModeOutline);
      brush = std::make_unique<ScopedBrush>(dc, hollow ? HollowBrush() : SolidBrushOf(p.bodyColor));
    }
    PainterEllipse(p, b.right - g, bb - g, b.right, bb);
  }
  PainterLine(p, b.left + g / 2, b.top, b.right - g / 2, bb - g);
  PainterLine(p, b.left + g / 2, b.top + g, b.right - g / 2, bb);
  // The leads rise 3 pixels to either side of the rear circle's centre. The upper one turns up at
  // the left position and the lower one at the right, so the two do not cross.
  const int x1 = b.left + g / 2 + 3, x2 = b.left + g / 2 - 3;
  PainterLine(p, b.left, b.bottom, x1, b.bottom);
  PainterLine(p, x1, b.bottom, x1, b.top + g);
  PainterLine(p, b.left, bb, x2, bb);
  PainterLine(p, x2, bb, x2, b.top + g);
  const int cx = static_cast<int>(b.right - g + g * 0.5);
  PainterLine(p, cx, b.top, b.right, b.top);
  PainterLine(p, cx, b.top, cx, bb - g);
  const int cy = bb - g / 2;
  const double k = g * 0.5 - 2, theta = angle / kDegreesPerRadian;
  PainterLine(p, cx, cy, static_cast<int>(cx + std::cos(theta) * k), static_cast<int>(cy - std::sin(theta) * k));
  // The angle moves on after the shaft has been drawn, so the new position shows at the next
  // paint. No time passed means no step.
  if (state && elapsed != 0) state->angle = AdvanceMotorAngle(state->angle, state->rpspv, state->voltage, elapsed);
}

// --- Relay ---------------------------------------------------------------------

void DrawRelayObject(ShapePainter& p, const RectI& rect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  bool energised = false;
  if (Live(flags) && p.mode == kShapeModeNormal && IsType(p, kTypeRelay)) {
    RelayState measured;
    if (p.Run().HasSolution(*p.item) && p.Run().Fill(*p.item, measured))
      energised = measured.Energised();
    else if (const auto* state = LiveStateOf<RelayState>(p.item))
      energised = state->Energised();
  }
  const Box b = Frame(p, rect);
  const int u = p.Unit(flags);
  // The unit takes the direction of the box, so the insets at top and bottom point inwards when
  // the edges are swapped as well.
  const int a = b.bottom < b.top ? -u : u;
  const int T = b.top + a, Bo = b.bottom - a, H = Bo - T;
  const int c = std::max(b.right - a, b.left + 1);
  const int w = std::max(c - b.left, 0);
  // The coil's core is the middle fifth of the width left of the contact line: with w = 100 it
  // lies between 40 and 60.
  const int e = b.left + static_cast<int>(0.4 * w), d = c - static_cast<int>(0.4 * w);
  if (Live(flags) && (p.mode == kShapeModeNormal || p.mode == kShapeModeOutline)) {
    ScopedPen none(dc, NullPen());
    ScopedBrush body(dc, SolidBrushOf(p.bodyColor));
    // Clears the area between the contacts that the arm swings through before the arm is drawn in
    // its present position.
    PainterRectangle(p, c, T + H / 3, b.right + 2, Bo - H / 3 + 2);
  }
  {
    ScopedBrush hollow(dc, HollowBrush());
    PainterRectangle(p, e, b.top + a / 2, d, b.bottom - a / 2);
  }
  PainterLine(p, b.left, T, e, T);
  PainterLine(p, b.left, Bo, e, Bo);
  // A turn takes 0.4 of the coil's height. With H = 100 the turns start at 0, 40 and 80, and the
  // third leaves out its left half because that would run from 100 to 120, past the end of the
  // coil.
  const double g = 0.2 * H;
  int turn = 0;
  for (double f = T; f < Bo && turn < 16; ++turn) {
    const double next = f + 2 * g;
    // The half width is cut back so that a flat, wide coil loop reaches neither the contact line
    // nor beyond the left edge.
    const int hw1 = static_cast<int>(std::min({g, static_cast<double>(c - d), static_cast<double>(d - b.left)}));
    PainterHalfEllipse(p, d - hw1, static_cast<int>(f), d + hw1, static_cast<int>(f + g), true);
    if (turn != 2) {
      const int hw2 = static_cast<int>(std::min({g, static_cast<double>(c - e), static_cast<double>(e - b.left)}));
      PainterHalfEllipse(p, e - hw2, static_cast<int>(f + g), e + hw2, static_cast<int>(next), false);
    }
    PainterLine(p, e, static_cast<int>(f), d, static_cast<int>(f));
    f = next;
    if (g <= 0) break;
  }
  PainterLine(p, c, T, c, T + H / 3);
  PainterDot(p, c, T + H / 3);
  PainterLine(p, c, Bo, c, Bo - H / 3);
  PainterDot(p, c, Bo - H / 3);
  // Energised, the arm joins the two contacts; otherwise it hangs from the upper one and points
  // away to the right edge.
  if (energised)
    PainterLine(p, c, T + H / 3, c, Bo - H / 3);
  else
    PainterLine(p, c, T + H / 3, b.right, Bo - H / 3);
}

// --- Traffic light ----------------------------------------------------------

void DrawTrafficLightObject(ShapePainter& p, const RectI& rect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  const Box b = Frame(p, rect);
  const TrafficLamps lamps = TrafficLightLayout(Rect{b.left, b.top, b.right, b.bottom});
  PainterRectangle(p, lamps.x0, b.top, b.right, b.bottom);
  // Without values from the run or a state the three lamps are shown lit, as in a preview.
  bool lit[3] = {true, true, true};
  if (Live(flags) && p.item) {
    TrafficLightState values;
    bool have = false;
    if (p.Run().HasSolution(*p.item) && p.Run().Fill(*p.item, values))
      have = true;
    else if (const auto* state = LiveStateOf<TrafficLightState>(p.item)) {
      values = *state;
      have = true;
    }
    if (have) {
      const double v[3] = {values.red, values.yellow, values.green};
      // A lamp is lit from the threshold upwards: 2.5 against a threshold of 2.5 lights it.
      // Written as a negated comparison, it also lights for a value that is not a number.
      for (int i = 0; i < 3; ++i) lit[i] = !(v[i] < values.threshold);
    }
  }
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<ScopedBrush> brush;
    std::unique_ptr<ScopedPen> pen;
    if (p.mode == kShapeModeNormal) {
      brush = std::make_unique<ScopedBrush>(dc, SolidBrushOf(Mapped(p, lit[i] ? kLampColours[i] : kLampOffColour)));
      pen = std::make_unique<ScopedPen>(dc, NullPen());
    }
    const int l = lamps.centreX - lamps.diameter / 2;
    PainterEllipse(p, l, lamps.top[i], l + lamps.diameter, lamps.top[i] + lamps.diameter);
  }
  const int u = p.Unit(flags);
  for (int i = 0; i < 3; ++i) PainterLine(p, b.left, b.top + (2 * i + 1) * u, lamps.x0, b.top + (2 * i + 1) * u);
}

// --- Switches ----------------------------------------------------------------

namespace {

struct Thirds {
  int xl, xr, m;
};
// Both contacts are measured from their own side, so they stay symmetrical when the width does not
// divide by three: 100 wide puts them at 33 and 67.
Thirds SwitchThirds(const Box& b) {
  return {b.left + (b.right - b.left) / 3, b.right - (b.right - b.left) / 3, b.top + (b.bottom - b.top) / 2};
}

// Keeps the middle third of the switch, over its full height, in mapped coordinates on the item.
// An existing display object is not replaced, and if no memory is left the switch is still drawn,
// just without a stored rectangle.
void StoreSwitchRect(ShapePainter& p, const Box& b, const Thirds& t) {
  if (p.mode != kShapeModeNormal || !p.item || !EditorClosed()) return;
  if (!p.item->DisplayObject()) SetLiveState(p.item, new (std::nothrow) SwitchHitState);
  if (auto* hit = LiveStateOf<SwitchHitState>(p.item)) {
    const RectI r = p.MapRect(t.xl, b.top, t.xr, b.bottom);
    hit->rect = {r.left, r.top, r.right, r.bottom};
  }
}

}  // namespace

// Takes its position from the State attribute, not from the run. Another part type that uses this
// shape is drawn open, with the arm rising from the left contact to the top of the box.
void DrawSpstSwitchObject(ShapePainter& p, const RectI& rect) {
  const Box b = Frame(p, rect);
  const Thirds t = SwitchThirds(b);
  StoreSwitchRect(p, b, t);
  const bool closed = IsType(p, kTypeSpstSwitch) && AttributeIs(p.item, kAttrIdState, "Closed");
  if (closed) {
    PainterLine(p, b.left, t.m, b.right, t.m);
  } else {
    PainterLine(p, b.left, t.m, t.xl, t.m);
    PainterLine(p, t.xl, t.m, t.xr, b.top);
    PainterLine(p, t.xr, t.m, b.right, t.m);
  }
  PainterDot(p, t.xl, t.m);
  PainterDot(p, t.xr, t.m);
}

void DrawSpdtSwitchObject(ShapePainter& p, const RectI& rect) {
  const Box b = Frame(p, rect);
  const Thirds t = SwitchThirds(b);
  StoreSwitchRect(p, b, t);
  // A state other than "Up", or none, draws the arm to the lower contact.
  const bool up = IsType(p, kTypeSpdtSwitch) && AttributeIs(p.item, kAttrIdState, "Up");
  PainterLine(p, b.left, b.top, t.xl, b.top);
  PainterLine(p, b.left, b.bottom, t.xl, b.bottom);
  if (up)
    PainterLine(p, t.xl, b.top, t.xr, t.m);
  else
    PainterLine(p, t.xr, t.m, t.xl, b.bottom);
  PainterLine(p, t.xr, t.m, b.right, t.m);
  PainterDot(p, t.xr, t.m);
  PainterDot(p, t.xl, b.bottom);
  PainterDot(p, t.xl, b.top);
}

void DrawDpstSwitchObject(ShapePainter& p, const RectI& rect) {
  const Box b = Frame(p, rect);
  const Thirds t = SwitchThirds(b);
  StoreSwitchRect(p, b, t);
  // The poles lie a third of the way down and at the bottom, which leaves a third above each for
  // its open arm. With h = 90 they are at 30 and 90, and the arms rise to 0 and 60.
  const int h = b.bottom - b.top, y1 = b.top + h / 3, y2 = b.bottom;
  const bool closed = IsType(p, kTypeDpstSwitch) && AttributeIs(p.item, kAttrIdState, "Closed");
  if (closed) {
    PainterLine(p, b.left, y1, b.right, y1);
    PainterLine(p, b.left, y2, b.right, y2);
  } else {
    PainterLine(p, b.left, y1, t.xl, y1);
    PainterLine(p, t.xl, y1, t.xr, y1 - h / 3);
    PainterLine(p, t.xr, y1, b.right, y1);
    PainterLine(p, b.left, y2, t.xl, y2);
    PainterLine(p, t.xl, b.bottom, t.xr, b.top + 2 * h / 3);
    PainterLine(p, t.xr, y2, b.right, y2);
  }
  PainterDot(p, t.xl, y1);
  PainterDot(p, t.xr, y1);
  PainterDot(p, t.xl, y2);
  PainterDot(p, t.xr, y2);
}

void DrawSwitchObject(ShapePainter& p, const RectI& rect) {
  CDC& dc = *p.dc->dc;
  const Box b = Frame(p, rect);
  const Thirds t = SwitchThirds(b);
  StoreSwitchRect(p, b, t);
  // The digital switch reads a numeric state instead of a word; a value other than 1 draws the arm
  // to the lower contact.
  const bool on = IsType(p, kTypeDigitalSwitch) && GetStateAttribute(p.item) == 1;
  PainterLine(p, t.xl, on ? b.top : b.bottom, t.xr, t.m);
  PainterLine(p, b.left, b.top, t.xl, b.top);
  PainterLine(p, t.xr, t.m, b.right, t.m);
  PainterLine(p, b.left, b.bottom, t.xl, b.bottom);
  const int w = b.right - b.left, h = b.bottom - b.top;
  // Sizes for the marks beside the contacts, a stroke at the upper one and an oval at the lower
  // one. In a box of 90 by 45, s is 5 and S is 10, so the stroke stands at x 5 from 2 to 12.
  const int s = std::min(w, h) / 9, S = std::max(w, h) / 9;
  PainterLine(p, b.left + s, b.top + S + 2, b.left + s, b.top + 2);
  {
    ScopedBrush hollow(dc, HollowBrush());
    PainterEllipse(p, b.left + s - s / 2, b.bottom - 2, b.left + 2 * s - s / 2, b.bottom - S - 2);
  }
  // The pivot is mapped here and drawn on the device context directly, so its size stays 6 pixels
  // whatever the zoom.
  const PointI c = p.Map(t.xr, t.m);
  dc.Ellipse({c.x - 2, c.y - 2, c.x + 4, c.y + 4});
}

// --- Current arrow, digital LED, seven segments -----------------------------

int ChooseCurrentArrowPin(const std::string& typeName, const std::vector<ArrowPin>& pins, PointI corner) {
  static const char* const kMultiTerminal[] = {"NPN",   "PNP",   "PMOS",  "NMOS",  "Transformer", "Tline",
                                               "PJFET", "NJFET", "NPN4",  "PNP4",  "GaAsFET",     "NPNT",
                                               "NPN4T", "PNPT",  "PNP4T", "NMOST", "PMOST"};
  // Types outside the list use their first marked pin. For the listed ones the pin nearest to the
  // corner wins, since the current differs from terminal to terminal. The result is an index into
  // pins, or -1 when none is marked.
  bool multi = false;
  for (const char* name : kMultiTerminal) multi = multi || str_equal_nocase(name, typeName.c_str());
  int best = -1, bestDistance = 0, collected = 0;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (!pins[i].marked) continue;
    if (!multi) return static_cast<int>(i);
    // At most four marked pins compete. The distance is the sum of both offsets: a pin at (10,20)
    // and a corner at (40,0) are 50 apart. On a tie the earlier pin stays.
    if (collected++ >= 4) break;
    const int distance = std::abs(pins[i].x - corner.x) + std::abs(pins[i].y - corner.y);
    if (best < 0 || distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

namespace {

// Whether the arrow points against its layout: the sign of the current at
// the part's current-reference pin (the pins whose currents the run
// labels). False in `shown` while the run has no such value to show.
bool ArrowReversed(ShapePainter& p, const RectI& r, bool* shown) {
  *shown = false;
  const ComponentItem& item = *p.item;
  const std::vector<CurrentReferencePin> marked = CurrentReferencePins(item.definition->type, 0);
  std::vector<ArrowPin> pins;
  const int count = item.definition->PinCount();
  for (const CurrentReferencePin& m : marked) {
    if (m.pin < 0 || m.pin >= count) continue;
    const PinDef& def = item.definition->pins[static_cast<std::size_t>(m.pin)];
    std::int32_t x = 0, y = 0;
    // Pin positions are multiplied by 8 and turned with the part before its own position is added:
    // a pin at x 3 lies 24 from the origin of an unrotated part.
    RotateOffset(item.rotation, &x, &y, def.x * 8, def.y * 8);
    pins.push_back({item.x + x, item.y + y, true});
  }
  // The pin is chosen by its distance to the upper right corner of the arrow's rectangle,
  // whichever way that rectangle was laid out.
  const int chosen = ChooseCurrentArrowPin(ComponentTypeRow(item.definition->type).name, pins,
                                           {std::max(r.left, r.right), std::min(r.top, r.bottom)});
  if (chosen < 0) return false;
  // The chosen index counts the pins collected above, not the marked ones. This walk must skip the
  // same out-of-range pins, or the current of a different pin would be read.
  std::size_t k = 0;
  for (const CurrentReferencePin& m : marked) {
    if (m.pin < 0 || m.pin >= count) continue;
    if (static_cast<int>(k++) != chosen) continue;
    double value = 0;
    *shown = p.Run().PinCurrentValue(item, m.name, &value);
    // A current of exactly zero keeps the direction as laid out.
    return *shown && value < 0;
  }
  return false;
}

}  // namespace

void DrawCurrentArrowObject(ShapePainter& p, const RectI& r, unsigned flags) {
  // On a schematic an ordinary part's arrow follows the current at its
  // current-reference pin while the run has a value of it: reversed for a
  // negative current. During a run without one it is not drawn; between
  // runs, and in the editors, it is drawn as laid out.
  PointI from{r.left, r.top}, to{r.right, r.bottom};
  if (Live(flags) && p.document && p.item && p.item->definition && EditorClosed()) {
    bool shown = false;
    if (ArrowReversed(p, r, &shown)) std::swap(from, to);
    if (!shown && p.Run().Running()) return;
  }
  CDC& dc = *p.dc->dc;
  dc.MoveTo(from.x, from.y);
  dc.LineTo(to.x, to.y);
  // The head grows with the zoom but does not drop below 1: a zoom of 1.5 gives 3, and 0.2 would
  // round to 0 and is raised to 1.
  const int size = (flags & kDrawUnitScale) ? 2 : std::max(1, static_cast<int>(std::lround(2 * p.zoomX)));
  ScopedBrush head(dc, SolidBrushOf(p.lineColor));
  DrawLineEnd(*p.dc, from, to, kEndTriangle & 0xF, size, 0);
}

void DrawDigitalLedObject(ShapePainter& p, const RectI& deviceRect, unsigned flags) {
  CDC& dc = *p.dc->dc;
  // The edges are sorted here because the rectangle goes straight to the device context and may
  // arrive with its sides swapped.
  const RectI r{std::min(deviceRect.left, deviceRect.right), std::min(deviceRect.top, deviceRect.bottom),
                std::max(deviceRect.left, deviceRect.right), std::max(deviceRect.top, deviceRect.bottom)};
  if (Live(flags) && p.mode == kShapeModeNormal && IsType(p, kTypeDigitalLed)) {
    std::uint32_t colour = 0;
    DigitalLedState* state = EditorClosed() ? MakeLiveState<DigitalLedState>(p.item) : LiveStateOf<DigitalLedState>(p.item);
    DigitalLedState measured;
    if (p.Run().HasDigitalStates(*p.item) && p.Run().Fill(*p.item, measured) && p.colorScheme) {
      double node = 0;
      // The item's first node is looked up under its negated number. The low three bits of the
      // value pick the colour, entry 5 stands in when there is no value, and 6 and 7 are brought
      // down to 5 as well: a value of 9 picks entry 1.
      const int index = p.item->nodes && p.item->nodeCount > 0 && p.Run().NodeValue(-p.item->nodes[0], &node)
                            ? static_cast<int>(node) & 7
                            : 5;
      colour = p.colorScheme->digitalColors[std::min(index, 5)];
      // The colour is remembered, so the LED keeps it in later paints for which the run has no
      // digital states.
      if (state) state->color = colour;
    } else if (state) {
      colour = state->color;
    }
    ScopedPen none(dc, NullPen());
    ScopedBrush fill(dc, SolidBrushOf(Mapped(p, colour)));
    dc.RoundRect(r, 4, 4);
    return;
  }
  dc.RoundRect(r, 4, 4);
}

void DrawSevenSegmentObject(ShapePainter& p, const RectI& deviceRect, const RectI& rect, unsigned flags,
                            std::uint32_t defaultFill) {
  CDC& dc = *p.dc->dc;
  // Segments that are off take the shape's fill colour, or the caller's default when the shape has
  // none of its own.
  const std::uint32_t off = p.fillColor == static_cast<std::uint32_t>(kDefaultColour) ? defaultFill : p.fillColor;
  {
    std::unique_ptr<ScopedPen> pen;
    if (p.mode == kShapeModeNormal) pen = std::make_unique<ScopedPen>(dc, NullPen());
    dc.Rectangle({std::min(deviceRect.left, deviceRect.right), std::min(deviceRect.top, deviceRect.bottom),
                  std::max(deviceRect.left, deviceRect.right), std::max(deviceRect.top, deviceRect.bottom)});
  }
  const Box b = Frame(p, rect);
  const int w = b.right - b.left, h = b.bottom - b.top;
  const int t = std::max({std::abs(w) / 16, std::abs(h) / 16, 3});
  // The signs turn the insets inwards for swapped edges too: from left 100 to right 20 with t = 5,
  // x1 becomes 95 and x2 becomes 25.
  const int sx = w < 0 ? -1 : 1, sy = h < 0 ? -1 : 1;
  const int x1 = b.left + sx * t, x2 = b.right - sx * t, y1 = b.top + sy * t, y3 = b.bottom - sy * t;
  const int y2 = y1 + (y3 - y1) / 2;
  const std::uint32_t on = Mapped(p, kLitRed);
  // The background has been drawn by now, so outline mode shows the plain rectangle without
  // segments.
  if (on == static_cast<std::uint32_t>(kNoColour) || p.mode == kShapeModeOutline) return;
  std::uint8_t lit[7] = {1, 1, 1, 1, 1, 1, 1};
  const bool live = Live(flags);
  if (live && p.mode == kShapeModeNormal && IsType(p, kTypeSevenSegment)) {
    SevenSegmentState measured;
    if (p.Run().HasDigitalStates(*p.item) && p.Run().Fill(*p.item, measured)) {
      std::copy(measured.segmentOn, measured.segmentOn + 7, lit);
      // Measured segments are copied into a state that exists already; a missing one is not
      // created here but in the branch without digital states, which then shows what the state
      // holds.
      if (auto* state = LiveStateOf<SevenSegmentState>(p.item)) std::copy(lit, lit + 7, state->segmentOn);
    } else if (auto* state =
                   EditorClosed() ? MakeLiveState<SevenSegmentState>(p.item) : LiveStateOf<SevenSegmentState>(p.item)) {
      std::copy(state->segmentOn, state->segmentOn + 7, lit);
    }
  }
  const int lines[7][4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x2, y3}, {x1, y3, x2, y3},
                           {x1, y2, x1, y3}, {x1, y1, x1, y2}, {x1, y2, x2, y2}};
  for (int i = 0; i < 7; ++i) {
    // Outside a live drawing the display shows a full 8, whatever the flags say. Pen and brush
    // share one colour so that the segment's edge does not stand out from its filling.
    const std::uint32_t colour = !live || lit[i] ? on : Mapped(p, off);
    ScopedPen pen(dc, SolidPenOf(colour));
    ScopedBrush brush(dc, SolidBrushOf(colour));
    PainterSegment(p, lines[i][0], lines[i][1], lines[i][2], lines[i][3], t);
  }
}

void DrawBusConnector(ShapePainter& p, int wires, int spacing, int busPin, int slant) {
  for (const BusLine& l : BusConnectorLines(wires, spacing, busPin, slant)) PainterLine(p, l.x1, l.y1, l.x2, l.y2);
}

void DrawInstrument(ShapePainter& p, int kind, const RectI& rect, const RectI& deviceRect, unsigned flags,
                    std::uint32_t defaultFill) {
  // The current arrow and the digital LED draw in device coordinates and so get deviceRect; the
  // seven segments need both rectangles, one for the background and one for the segments. A kind
  // not listed draws nothing.
  switch (kind) {
    case kKindAnimatedAnalogLed:
    case kKindAnimatedAnalogLedCircle:
      DrawLedObject(p, rect, flags, kind);
      break;
    case kKindAnimatedMotor:
      DrawMotorObject(p, rect, flags);
      break;
    case kKindAnimatedRelay:
      DrawRelayObject(p, rect, flags);
      break;
    case kKindAnimatedAnalogBar:
      DrawAnalogBarObject(p, rect, flags);
      break;
    case kKindAnimatedMeter:
      DrawMeterObject(p, rect, flags);
      break;
    case kKindAnimatedTrafficLight:
      DrawTrafficLightObject(p, rect, flags);
      break;
    case kKindAnimatedDpstSwitch:
      DrawDpstSwitchObject(p, rect);
      break;
    case kKindAnimatedSpdtSwitch:
      DrawSpdtSwitchObject(p, rect);
      break;
    case kKindAnimatedSpstSwitch:
      DrawSpstSwitchObject(p, rect);
      break;
    case kKindSwitch:
      DrawSwitchObject(p, rect);
      break;
    case kKindCurrent:
      DrawCurrentArrowObject(p, deviceRect, flags);
      break;
    case kKindLed:
      DrawDigitalLedObject(p, deviceRect, flags);
      break;
    case kKindSevenSegment:
      DrawSevenSegmentObject(p, deviceRect, rect, flags, defaultFill);
      break;
    default:
      break;
  }
}

}  // namespace orvx
