// Value sliders on schematic parts and .define texts: which parts carry
// one (batteries, resistors, inductors, capacitors and the SPICE current
// and voltage sources), the value a part's slider moves (the first number
// of its value text, the text around it kept as a format), the origin the
// slider's range and percentage steps are anchored at, the slider's place
// in the part's own drawing units, and the nudge of the selected parts and
// .define texts by a percentage of their origin.
#pragma once

#include <optional>
#include <string>

#include "shell/sliders/slider_values.h"

namespace orvx {

class CCirDoc;
class CThread;
struct ComponentItem;
struct GridTextItem;

// The standard attributes the sliders keep on a part.
inline constexpr int kSliderAttrOrigin = 45;         // " SLIDER_ORG "
inline constexpr int kSliderAttrValueFormat = 93;    // "SLIDERVALUEFORMAT"
inline constexpr int kSliderAttrOriginFormat = 127;  // " SLIDERORGFORMAT"
inline constexpr unsigned kSliderAttributeFlag = 0x100;

bool IsSliderComponent(const ComponentItem* part);

// The part's present number (1 for an empty value text); keeps the text
// around the number in "SLIDERVALUEFORMAT" ("DC %s AC 1"), or removes it
// when the number is the whole text.
double ComponentSliderValue(CCirDoc* document, CThread* context, ComponentItem* part);
// " SLIDER_ORG " when it holds a value, else the present number.
double ComponentSliderOrigin(CCirDoc* document, CThread* context, ComponentItem* part);
// Writes the origin into " SLIDER_ORG " ("%g"), kept from the first change.
void KeepComponentSliderOrigin(CCirDoc& document, CThread* context, ComponentItem* part);
// " SLIDERORGFORMAT", else the format of the value text's number, the
// circuit's definitions put in (in the context, else the document's shown
// run; none: the text as written).
FormatSpec ComponentSliderFormat(CCirDoc* document, CThread* context, ComponentItem* part);
// Removes the origin and the value format (the part was edited).
void ClearComponentSliderAttrs(ComponentItem* part);
// The value format with the number put in: exactly one "%s" takes the
// text, "%%" gives "%", everything else is literal (a format read from a
// file is never handed to printf).
std::string ApplySliderValueFormat(const std::string& format, const std::string& number);

// Writes a value into the part: limited to -v .. 3v about its origin when
// clamp is set; nothing (0) when the value text would not change; else one
// undo step "Slider change for <PART> to <value>" and 1.
int SetComponentSliderValue(CCirDoc& document, CThread* context, ComponentItem* part, double value,
                            bool clamp);

// The slider's track and its hit rectangle (the track widened by 8 units
// across) in drawing units, turned with the part.
struct SliderTrack {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
SliderTrack ComponentSliderTrack(const ComponentItem* part);
SliderRect ComponentSliderHitRect(const ComponentItem* part);
// The thumb's rectangle (8 along, 16 across) for the value, drawing units.
SliderRect ComponentSliderThumb(const ComponentItem* part, const SliderRange& range, double value);
// The value a click at the drawing point selects on the part's slider.
double ComponentSliderValueAtPoint(CCirDoc& document, CThread* context, ComponentItem* part, int x, int y,
                                   double percent);

// .define X 5 -> ".define X "; .param X = 5 -> ".param X = "; none
// otherwise.
std::optional<std::string> ParseDefinePrefix(const std::string& text);
// The grid text's number after its prefix (1 without a prefix); keeps the
// prefix, and the number's format while the text has none.
double DefineSliderValue(CThread* context, GridTextItem* text);
// Writes prefix + value (format "4" unless the text has one); 1.
int SetDefineSliderValue(CCirDoc& document, GridTextItem* text, double value);

// The percentage a part's slider steps by: the dynamic analysis's own
// "SliderPer" while a dynamic mode is on and it gives one, else the
// "Slider PerChange Default" preference (10 when empty).
double SchematicSliderPercent(const CCirDoc& document);

// The Up (762) and Down (763) keys of a circuit window: every selected
// slider part and .define text steps by percent % of its origin; clamp as
// the "Show Slider" preference says. Whether anything changed.
bool NudgeSelectedSliders(CCirDoc& document, CThread* context, bool up, double percent, bool clamp);

}  // namespace orvx
