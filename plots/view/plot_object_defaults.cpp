/*
 * Gives a new plot object its starting style, taken from a record that an installed callback
 * fills. Without an owner document or a callback, or when the callback returns false, a
 * default-constructed style is used instead. The callback lives in a function-local static, so a
 * later SetPlotObjectDefaultsSource replaces it for the whole program.
 */
#include "plots/view/plot_object_defaults.h"

#include <utility>

#include "core/profile/palette.h"
#include "engine/analysis/documents/analysis_doc.h"
#include "engine/analysis/documents/plot_graphic_object.h"

namespace orvx {

namespace {

PlotObjectDefaultsSource& Source() {
  static PlotObjectDefaultsSource source;
  return source;
}

}  // namespace

void SetPlotObjectDefaultsSource(PlotObjectDefaultsSource source) { Source() = std::move(source); }

void StyleNewPlotObject(const CANDoc& doc, PlotGraphicObject& object, int kind) {
  PlotObjectDefaults d;
  if (!doc.ownerDoc || !Source() || !Source()(doc.ownerDoc, &d)) {
    StyleForKind(object, kind, PlotObjectStyle{});
    return;
  }
  PlotObjectStyle style;
  // A record width of 0 becomes 1.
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
