// Text objects of analysis plots (kind 12): a text tag made on a plot, the
// text it shows, and the evaluation of its formulas between its brackets.
#pragma once

#include <string>
#include <string_view>

#include "engine/context/analysis_doc.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

// A text object on a plot at (x, y) in the curve's values (curve -1: no
// curve, the position in text-tag units), bound to a plot group, with the
// object font of the document's owner. Null when memory runs out.
PlotGraphicObject* AddTextTag(CAPDoc& doc, const std::string& text, double x, double y, int curve,
                              int plotGroup);

// The text a text object shows: its evaluated text, else its own text.
const char* TextObjectShownText(const PlotGraphicObject& object);
// A new text for the object; the evaluated text of the old one goes.
bool SetTextObjectText(PlotGraphicObject& object, const char* text);

// Evaluates the object's formulas between its brackets for a run branch
// (the case the expressions read); the result becomes its evaluated text.
// A formula that fails shows its message in its place. 0, or the code of
// the evaluation.
int EvaluateTextObject(CAPDoc& doc, PlotGraphicObject& object, int branch);

// After a cursor moved: every text object that evaluates its formulas
// evaluates them again for the cursor's branch. The number evaluated.
int RefreshTextObjects(CAPDoc& doc, int branch);

// The object's shown text measured on the context in the object's font:
// its width and height in device pixels.
PointI MeasureTextObject(CDrawContext& ctx, const PlotGraphicObject& object, double deviceScale);
// The same in a font already made for the context.
PointI MeasureTextObject(CDrawContext& ctx, const PlotGraphicObject& object, const LogFont& font);
// The text broken into lines ("\r\n") no wider than width in the
// context's font: after the last blank that fits, or inside a word too
// long for a line.
std::string WrapTextToWidth(CDrawContext& ctx, std::string_view text, int width);

}  // namespace orvx
