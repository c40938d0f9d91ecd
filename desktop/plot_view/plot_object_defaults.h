// New objects drawn on a plot start from the graphic-object defaults of the
// circuit or text document the analysis belongs to. The plot layer does not
// know those documents: the window layer registers where their record is.
#pragma once

#include <cstdint>
#include <functional>

#include "core/profile/value_records.h"

namespace orvx {

class CANDoc;
class CCTDoc;
struct PlotGraphicObject;

struct PlotObjectDefaults {
  GraphicStyle pen{};
  std::int32_t applyBorderToText = 0, applyFillToText = 0;
};
// The owner's record into *defaults; false when it keeps none.
using PlotObjectDefaultsSource = std::function<bool(const CCTDoc* owner, PlotObjectDefaults* defaults)>;
void SetPlotObjectDefaultsSource(PlotObjectDefaultsSource source);

// Where an owner keeps the style the next new object takes: the element
// editor's OK leaves the edited object's style there.
using PlotObjectStyleSink = std::function<void(CCTDoc* owner, const GraphicStyle& pen)>;
void SetPlotObjectStyleSink(PlotObjectStyleSink sink);
// After an object was edited: its line, fill, width and patterns become the
// owner's style of new objects, and a tag's text colour and font the
// owner's object font.
void RememberPlotObjectStyle(CANDoc& doc, const PlotGraphicObject& object);

// The new object of that kind takes its line and fill from the owner's
// defaults (a text its border and fill only when the record applies them
// to texts); without a record, the built-in style of the kind.
void StyleNewPlotObject(const CANDoc& doc, PlotGraphicObject& object, int kind);

}  // namespace orvx
