/*
 * Lets a schematic part's value attribute, or the number in a .define text, be read and moved like
 * a slider. A move reads the current value and the origin, takes range and step from the origin,
 * then prints the new number back into the text it came from. Origin, number format and
 * surrounding text are stored on the object itself, in slider attributes for a part and in
 * texts[0] to texts[2] for a grid text, so they carry over between moves. The geometry functions
 * work in the part's unturned coordinates and rotate the result onto the sheet.
 */
#include "shell/sliders/schematic_sliders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/grid_text.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/slider_change.h"

namespace orvx {

namespace {

std::string Attribute(const DrawingItem* item, int id) {
  return GetAttributeText(item, static_cast<AttributeId>(id));
}

// Without a document nothing is stored, so callers passing null can still read values.
void SetAttr(CCirDoc* document, ComponentItem* part, int id, const std::string& text) {
  if (document) document->circuit.SetAttribute(part, static_cast<AttributeId>(id), text.c_str(), false);
}

void RemoveAttr(ComponentItem* part, int id) {
  for (CNode* n = part->attributes.head; n;) {
    // RemoveAndFree hands back the node to go on with; n->next must not be read once n is freed.
    // The loop runs on after a match, so duplicates go too.
    if (static_cast<AttributeNode*>(n)->identity == static_cast<AttributeId>(id))
      n = part->attributes.RemoveAndFree(n);
    else
      n = n->next;
  }
}

std::string Printed(double value) {
  char text[64];
  // %g keeps six significant digits, so an origin of 1234567 is stored as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

double Evaluate(CThread* context, const std::string& text) { return EvaluateSliderText(context, text); }

}  // namespace

bool IsSliderComponent(const ComponentItem* part) {
  if (!part || part->kind != kItemComponent || !part->definition) return false;
  switch (part->definition->type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
    case 30:
      return true;
    default:
      return false;
  }
}

// Puts the number in place of the first %s and turns %% into %; any other character is copied as
// it stands. "DC %s 5%%" with "12" gives "DC 12 5%". The format comes from an attribute, so it is
// expanded by hand and not passed to printf.
std::string ApplySliderValueFormat(const std::string& format, const std::string& number) {
  std::string out;
  bool placed = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 's' && !placed) {
        out += number;
        placed = true;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

// Reading also refreshes the stored value format: whatever surrounds the number is saved as a
// pattern, or the pattern is removed when the number stands alone. An empty value counts as 1 and
// leaves the pattern untouched.
double ComponentSliderValue(CCirDoc* document, CThread* context, ComponentItem* part) {
  std::string text = Attribute(part, GetValueAttributeIndex(part));
  if (text.empty()) return 1.0;
  std::string prefix;
  if (text.size() >= 3 && (str_starts_nocase(text, "AC ") || str_starts_nocase(text, "DC "))) {
    prefix = text.substr(0, 3);
    text.erase(0, 3);
  }
  // The clamp keeps the length inside the text, which both substr calls below depend on.
  const int length =
      std::clamp(GetNextField(context, text.c_str(), 0, nullptr, 0, 9), 0, static_cast<int>(text.size()));
  std::string rest(str_trim_blanks(std::string_view(text).substr(static_cast<std::size_t>(length))));
  const std::string field = text.substr(0, static_cast<std::size_t>(length));
  if (!rest.empty() || !prefix.empty()) {
    std::string doubled;
    // A percent sign in the trailing text is doubled so that ApplySliderValueFormat gives back a
    // single one.
    for (char c : rest) doubled += c == '%' ? std::string("%%") : std::string(1, c);
    SetAttr(document, part, kSliderAttrValueFormat, prefix + "%s " + doubled);
  } else {
    RemoveAttr(part, kSliderAttrValueFormat);
  }
  return Evaluate(context, field);
}

// A blank origin counts as none, and the present value stands in for it. That path goes through
// ComponentSliderValue and so also updates the value format.
double ComponentSliderOrigin(CCirDoc* document, CThread* context, ComponentItem* part) {
  const std::string origin = Attribute(part, kSliderAttrOrigin);
  if (!str_trim_blanks(origin).empty()) return Evaluate(context, origin);
  return ComponentSliderValue(document, context, part);
}

// Fixes the origin before the value starts to move. Calling it again keeps the origin already
// stored, apart from the rounding in Printed.
void KeepComponentSliderOrigin(CCirDoc& document, CThread* context, ComponentItem* part) {
  SetAttr(&document, part, kSliderAttrOrigin, Printed(ComponentSliderOrigin(&document, context, part)));
}

FormatSpec ComponentSliderFormat(CCirDoc* document, CThread* context, ComponentItem* part) {
  FormatSpec format;
  // A format stored by an earlier move wins over the present text, so the number keeps its style
  // from move to move.
  const std::string own = Attribute(part, kSliderAttrOriginFormat);
  if (!own.empty()) {
    SetFormatSpec(&format, own.c_str());
    return format;
  }
  std::string value = Attribute(part, GetValueAttributeIndex(part));
  if (value.empty()) return format;
  // A value written as a defined name takes the format of the number the
  // name stands for.
  if (!context && document) context = SliderDisplayContext(*document);
  if (context) {
    std::string substituted;
    // If the substitution fails, the text is used as written.
    if (Services::Expressions().Substitute(context, part->place.section, 1, value, &substituted) == 0)
      value = std::string(str_trim_blanks(substituted));
  }
  // The prefix comes off after the substitution so that the format is taken from text that starts
  // at the number.
  if (str_starts_nocase(value, "AC ") || str_starts_nocase(value, "DC ")) value.erase(0, 3);
  format.FromNumberText(value.c_str());
  return format;
}

// The number format under kSliderAttrOriginFormat stays on the part, so ComponentSliderFormat
// still finds it afterwards.
void ClearComponentSliderAttrs(ComponentItem* part) {
  RemoveAttr(part, kSliderAttrOrigin);
  RemoveAttr(part, kSliderAttrValueFormat);
}

// Returns 1 when the value was written and 0 when the attribute already reads exactly like the new
// number. The steps that depend on the old text, its pattern, origin and number format, come
// before the write.
int SetComponentSliderValue(CCirDoc& document, CThread* context, ComponentItem* part, double value,
                            bool clamp) {
  ComponentSliderValue(&document, context, part);  // the value format of the present text
  if (clamp) {
    // The range comes from the origin and not from the current value, so the limits do not wander
    // as the slider moves.
    const SliderRange range = ComponentSliderRange(ComponentSliderOrigin(&document, context, part));
    value = std::clamp(value, range.min, range.max);
  }
  const FormatSpec format = ComponentSliderFormat(&document, context, part);
  SetAttr(&document, part, kSliderAttrOriginFormat, format.text);
  const std::string text(
      str_trim_blanks(FormatNumber(value, format.digits, format.letter, kSliderNumberOptions)));
  const int valueId = GetValueAttributeIndex(part);
  if (FindAttribute(part, static_cast<AttributeId>(valueId)) && Attribute(part, valueId) == text) {
    return 0;
  }
  const std::string label = std::string(kSliderUndoLabel) + Attribute(part, kAttrIdPart) + " to " + text;
  // The undo copy has to be taken while the part still holds the old value.
  document.SaveObjectUndo(part, label.c_str());
  const std::string written = FindAttribute(part, static_cast<AttributeId>(kSliderAttrValueFormat))
                                  ? ApplySliderValueFormat(Attribute(part, kSliderAttrValueFormat), text)
                                  : text;
  SetAttr(&document, part, valueId, written);
  MarkSliderEdit(document);
  part->attributesDirty = part->boundsDirty = 1;
  return 1;
}

namespace {

// The part drawn without a turn is wider than tall (its pins' extent).
bool FlatUnturned(const ComponentItem* part) {
  // A part without pins counts as flat, and so does one whose pin extent is square.
  if (!part->definition || part->definition->pins.empty()) return true;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const PinDef& pin : part->definition->pins) {
    // The first pin seeds the extent; starting from zero would wrongly take in the point 0,0 for
    // pins that lie away from it.
    x0 = first ? pin.x : std::min(x0, pin.x);
    x1 = first ? pin.x : std::max(x1, pin.x);
    y0 = first ? pin.y : std::min(y0, pin.y);
    y1 = first ? pin.y : std::max(y1, pin.y);
    first = false;
  }
  return !(y1 - y0 > x1 - x0);
}

// Rotates a point given relative to the unturned part, then shifts it to the part's position.
void Turn(const ComponentItem* part, int x, int y, int* outX, int* outY) {
  RotateOffset(part->rotation & 7, outX, outY, x, y);
  *outX += part->x;
  *outY += part->y;
}

// A turn can swap the corners, so they are sorted again into left, top, right, bottom.
SliderRect Ordered(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

// The ends are left in turned order, unsorted, because ComponentSliderValueAtPoint reads the
// direction of travel from them.
SliderTrack ComponentSliderTrack(const ComponentItem* part) {
  SliderTrack t;
  const bool flat = FlatUnturned(part);
  Turn(part, flat ? 0 : 16, flat ? 16 : 0, &t.x1, &t.y1);
  Turn(part, flat ? 48 : 16, flat ? 16 : 48, &t.x2, &t.y2);
  return t;
}

// A band 48 long and 16 wide, from 8 to 24 across, centred on the track at 16.
SliderRect ComponentSliderHitRect(const ComponentItem* part) {
  const bool flat = FlatUnturned(part);
  int ax = 0, ay = 0, bx = 0, by = 0;
  Turn(part, flat ? 0 : 8, flat ? 8 : 0, &ax, &ay);
  Turn(part, flat ? 48 : 24, flat ? 24 : 48, &bx, &by);
  return Ordered(ax, ay, bx, by);
}

SliderRect ComponentSliderThumb(const ComponentItem* part, const SliderRange& range, double value) {
  const double c = std::clamp(value, range.min, range.max);
  // Position along the 48 unit track: for a range of 0 to 10, a value of 2.5 gives 12, so a flat
  // thumb spans 8 to 16. The range must have max above min, as its width is the divisor.
  const int t = static_cast<int>(48 / (range.max - range.min) * (c - range.min));
  const bool flat = FlatUnturned(part);
  int ax = 0, ay = 0, bx = 0, by = 0;
  if (flat) {
    Turn(part, t - 4, 8, &ax, &ay);
    Turn(part, t + 4, 24, &bx, &by);
  } else {
    Turn(part, 8, t - 4, &ax, &ay);
    Turn(part, 24, t + 4, &bx, &by);
  }
  return Ordered(ax, ay, bx, by);
}

double ComponentSliderValueAtPoint(CCirDoc& document, CThread* context, ComponentItem* part, int x, int y,
                                   double percent) {
  const double origin = ComponentSliderOrigin(&document, context, part);
  const SliderRange range = ComponentSliderRange(origin);
  SliderGeometry g;
  g.rect = ComponentSliderHitRect(part);
  // Judged on the turned rectangle, so a flat part given a quarter turn is read as vertical.
  g.vertical = g.rect.Height() > g.rect.Width();
  // The track runs from the part's own start: a turn that takes it back
  // reads from the other end.
  const SliderTrack track = ComponentSliderTrack(part);
  g.reversed = g.vertical ? track.y1 > track.y2 : track.x1 > track.x2;
  g.method = kSliderLinear;
  return SliderValueAtPoint(range, g, SliderStepSize{percent, true}, origin, {}, x, y);
}

// Returns everything up to the number, leading blanks and comments included, so that prefix plus
// number rebuilds the whole text. ".param gain = 5" gives ".param gain = " and leaves "5". Text
// that starts with neither keyword gives no value.
std::optional<std::string> ParseDefinePrefix(const std::string& text) {
  const char* start = text.c_str();
  const char* p = start;
  SkipBlanksAndComments(&p, 1);
  const bool define = str_starts_nocase(p, ".define");
  const bool param = !define && str_starts_nocase(p, ".param");
  if (!define && !param) return std::nullopt;
  p += define ? 7 : 6;
  auto blanks = [&p] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  blanks();
  if (define && *p == '{') {
    while (*p && *p != '}') ++p;
    if (*p == '}') ++p;
    blanks();
  }
  int name = 0;
  while (p[name] && p[name] != ' ' && p[name] != '\t' && p[name] != '=' && name < 100) ++name;
  p += name;
  blanks();
  if (param && *p == '=') {
    ++p;
    blanks();
  }
  return std::string(start, static_cast<std::size_t>(p - start));
}

// Besides returning the number, it stores the prefix in texts[1] and, only when still empty, the
// number format in texts[2]. Text that is not a definition yields 1 and stores nothing.
double DefineSliderValue(CThread* context, GridTextItem* text) {
  const std::string whole = text->block.text ? text->block.text : "";
  const std::optional<std::string> prefix = ParseDefinePrefix(whole);
  if (!prefix) return 1.0;
  str_pcpy(&text->texts[1], prefix->c_str());
  const std::string number = whole.substr(prefix->size());
  // The text's first format is that of the number it was written with.
  if (!text->texts[2] || !text->texts[2][0]) {
    std::string written(str_trim_blanks(number));
    std::string substituted;
    if (context &&
        Services::Expressions().Substitute(context, text->place.section, 1, written, &substituted) == 0)
      written = std::string(str_trim_blanks(substituted));
    FormatSpec format;
    format.FromNumberText(written.c_str());
    str_pcpy(&text->texts[2], format.text);
  }
  return Evaluate(context, number);
}

int SetDefineSliderValue(CCirDoc& document, GridTextItem* text, double value) {
  const std::string whole = text->block.text ? text->block.text : "";
  const std::optional<std::string> prefix = ParseDefinePrefix(whole);
  if (!prefix) return 0;
  FormatSpec format;
  // "4" is the format used when no DefineSliderValue call has filled texts[2] yet.
  SetFormatSpec(&format, text->texts[2] && text->texts[2][0] ? text->texts[2] : "4");
  const std::string number(
      str_trim_blanks(FormatNumber(value, format.digits, format.letter, kSliderNumberOptions)));
  const std::string label = std::string(kSliderUndoLabel) + *prefix;
  document.SaveObjectUndo(text, label.c_str());
  str_pcpy(&text->block.text, (*prefix + number).c_str());
  // The rich text belonged to the old number, so it is not kept beside the new plain text.
  str_pcpy(&text->block.richText, nullptr);
  MarkSliderEdit(document);
  return 1;
}

// The step percent comes from the running dynamic AC or DC analysis if its field is filled, then
// from the slider preferences, and is 10 when both are blank.
double SchematicSliderPercent(const CCirDoc& document) {
  const int mode = CurrentAnalysis().dynamicMode;
  if (mode == kAnalysisDynamicAC || mode == kAnalysisDynamicDC)
    if (const AnalysisSettings* settings = document.Analysis(mode))
      if (!str_trim_blanks(settings->dynamic.sliderPer).empty())
        return Evaluate(nullptr, settings->dynamic.sliderPer);
  const std::string& text = SliderDefaults().stepText;
  return Evaluate(nullptr, str_trim_blanks(text).empty() ? std::string("10") : text);
}

// Moves every selected, enabled slider part and .define text one step, and tells whether anything
// was written. The clamp flag reaches parts only; .define texts move without a range limit.
bool NudgeSelectedSliders(CCirDoc& document, CThread* context, bool up, double percent, bool clamp) {
  bool changed = false;
  const SliderStepSize step{percent, true};
  for (CNode* n = document.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!(item->style.flags & kStyleSelected) || item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (!IsSliderComponent(part) || !document.circuit.IsComponentEnabled(item, item->place.section)) continue;
    const double c = ComponentSliderValue(&document, context, part);
    const double o = ComponentSliderOrigin(&document, context, part);
    // Must come before the write: otherwise the next nudge would take the moved value as origin,
    // and step and range would shift with it.
    KeepComponentSliderOrigin(document, context, part);
    const double d = SliderLinearStep(step, o);
    // The call stands left of ||, so it runs for each part even when changed is already true.
    changed = SetComponentSliderValue(document, context, part, up ? c + d : c - d, clamp) != 0 || changed;
  }
  for (CNode* n = document.circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (!(text->style.flags & kStyleSelected) || !text->block.text ||
        !document.circuit.IsGridTextEnabled(text, text->place.section))
      continue;
    const char* p = text->block.text;
    SkipBlanksAndComments(&p, 1);
    // The character after the keyword is checked so that a longer word beginning with .define is
    // passed over.
    if (!str_starts_nocase(p, ".define") || (p[7] && p[7] != ' ' && p[7] != '\t' && p[7] != '(')) continue;
    const double o = text->texts[0] && text->texts[0][0] ? Evaluate(context, text->texts[0])
                                                         : DefineSliderValue(context, text);
    str_pcpy(&text->texts[0], Printed(o).c_str());
    // Read again even when the origin was already stored, because this call also fills the format
    // that SetDefineSliderValue prints with.
    const double c = DefineSliderValue(context, text);
    const double d = SliderLinearStep(step, o);
    changed = SetDefineSliderValue(document, text, up ? c + d : c - d) != 0 || changed;
  }
  return changed;
}

}  // namespace orvx
