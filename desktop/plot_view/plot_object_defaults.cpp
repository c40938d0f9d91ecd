/*
 * Passes drawing styles between plot objects and the document that owns their analysis, through
 * two callbacks kept as function-local statics and shared by the whole process. An edited object's
 * pen goes out through the sink; a new object's style comes in through the source. Without an
 * owner nothing is remembered.
 */
#include "desktop/plot_view/plot_object_defaults.h"

#include <algorithm>
#include <utility>

#include "core/profile/palette.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"

namespace orvx {

namespace {

PlotObjectDefaultsSource& Source() {
  static PlotObjectDefaultsSource source;
  return source;
}

PlotObjectStyleSink& Sink() {
  static PlotObjectStyleSink sink;
  return sink;
}

}  // namespace

void SetPlotObjectDefaultsSource(PlotObjectDefaultsSource source) { Source() = std::move(source); }
void SetPlotObjectStyleSink(PlotObjectStyleSink sink) { Sink() = std::move(sink); }

void RememberPlotObjectStyle(CANDoc& doc, const PlotGraphicObject& object) {
  if (!doc.ownerDoc) return;
  GraphicStyle pen;
  pen.lineColor = object.lineColour;
  pen.fillColor = object.fillColour;
  // Clamped before the narrowing to a byte: a width of 300 is stored as 10, not wrapped to 44.
  pen.width = static_cast<std::uint8_t>(std::clamp(object.width, 1, 10));
  pen.pattern = object.style[1];
  pen.fillPattern = object.fillPattern;
  if (Sink()) Sink()(doc.ownerDoc, pen);
  const int kind = object.objectKind;
  if (kind == kObjVerticalMeasure || kind == kObjTag || kind == kObjHorizontalMeasure)
    doc.ownerDoc->objectFont = object.font;
}

void StyleNewPlotObject(const CANDoc& doc, PlotGraphicObject& object, int kind) {
  PlotObjectDefaults d;
  // The order matters: an empty std::function throws when called, so it is tested first. A source
  // that returns false also ends in the built-in style.
  if (!doc.ownerDoc || !Source() || !Source()(doc.ownerDoc, &d)) {
    StyleForKind(object, kind, PlotObjectStyle{});
    return;
  }
  PlotObjectStyle style;
  style.width = d.pen.width ? d.pen.width : 1;
  style.linePattern = d.pen.pattern;
  style.fillPattern = d.pen.fillPattern;
  style.lineColour = d.pen.lineColor;
  style.fillColour = d.pen.fillColor;
  if (kind == kObjText) {
    // A text is boxed or filled only when the record says so.
    if (!d.applyBorderToText) style.lineColour = ColorNone;
    if (!d.applyFillToText) {
      style.fillColour = ColorNone;
      style.fillPattern = kNoHatch;
    }
  }
  StyleForKind(object, kind, style);
}

}  // namespace orvx
