/*
 * Carries a plot window's colours, pens, fonts, number formats and print layout between its
 * settings record and the document, one function for each direction. Taking is selective:
 * kNoColor, a font height of 0 or an empty format text leaves the document's value alone, so a
 * sparse record keeps the defaults. Giving overwrites the same record fields without a test. The
 * two directions have to pair the same fields, or a setting would not survive a save and reload.
 */
#include "plots/plot2d/plot_window_record.h"

#include <algorithm>
#include <iterator>

#include "circuit/file/settings_keys.h"
#include "engine/context/documents.h"

namespace orvx {

void TakePlotWindowRecord(const PlotWindowSettings& w, CG2DDoc& doc) {
  const auto colour = [](std::uint32_t from, std::uint32_t& to) {
    if (from != kNoColor) to = from;
  };
  // A record written without a font has an empty one.
  if (w.font.height != 0) doc.documentFont = w.font;
  // The window background lives in the colour of font entry 0, not in windowColours.
  if (w.background != kNoColor) doc.fonts[0].colour = static_cast<ColorValue>(w.background);
  PlotWindowColours& c = doc.windowColours;
  colour(w.selectColor, c.selectColour);
  colour(w.selectBoxColor, c.selectBoxColour);
  colour(w.anchorColor, c.anchorColour);
  if (w.trackerForeground.height != 0) c.trackerFont = w.trackerForeground;
  colour(w.trackerBackground, c.trackerBackground);
  PlotStyle& style = doc.plotStyle;
  // The colour decides for the whole pen: with kNoColor the record's weight and pattern are
  // ignored too.
  if (w.gridColor != kNoColor) {
    style.frameColour = w.gridColor;
    style.frameWidth = w.gridWeight;
    style.minorGridStyle = w.gridPattern;
  }
  colour(w.graphBackground, style.backgroundColour);
  if (w.baselineColor != kNoColor) style.zeroLine = {w.baselineColor, w.baselineWeight, w.baselinePattern};
  if (w.curveFitColor != kNoColor) style.extraPen = {w.curveFitColor, w.curveFitWeight, w.curveFitPattern};
  const FormatSpec* formats[3] = {&w.tagFormatX, &w.tagFormatY, &w.formulaFormat};
  // Entries 0, 1 and 2 are X tag, Y tag and formula, the order GivePlotWindowRecord reads them
  // back in.
  for (int i = 0; i < 3; ++i)
    if (formats[i]->text[0]) style.numberFormats[i] = *formats[i];
  TakePrintLayout(w.printPreview, doc);
}

void GivePlotWindowRecord(const CG2DDoc& doc, PlotWindowSettings& w) {
  w.font = doc.documentFont;
  w.background = doc.BkColor();
  const PlotWindowColours& c = doc.windowColours;
  w.selectColor = c.selectColour;
  w.selectBoxColor = c.selectBoxColour;
  w.anchorColor = c.anchorColour;
  w.trackerForeground = c.trackerFont;
  w.trackerBackground = c.trackerBackground;
  const PlotStyle& style = doc.plotStyle;
  w.gridColor = style.frameColour;
  w.gridWeight = style.frameWidth;
  w.gridPattern = style.minorGridStyle;
  w.graphBackground = style.backgroundColour;
  w.baselineColor = style.zeroLine.colour;
  w.baselineWeight = style.zeroLine.width;
  w.baselinePattern = style.zeroLine.style;
  w.curveFitColor = style.extraPen.colour;
  w.curveFitWeight = style.extraPen.width;
  w.curveFitPattern = style.extraPen.style;
  w.tagFormatX = style.numberFormats[0];
  w.tagFormatY = style.numberFormats[1];
  w.formulaFormat = style.numberFormats[2];
  GivePrintLayout(doc, w.printPreview);
}

void TakePrintLayout(const PreviewSettings& saved, CANDoc& doc) {
  doc.printLayoutOn = saved.on;
  // The length comes from the record's array here and from the document's in GivePrintLayout, so
  // both arrays need the same size.
  std::copy(std::begin(saved.values), std::end(saved.values), doc.printLayoutPlacement);
}

void GivePrintLayout(const CANDoc& doc, PreviewSettings& saved) {
  saved.on = doc.printLayoutOn;
  std::copy(std::begin(doc.printLayoutPlacement), std::end(doc.printLayoutPlacement), saved.values);
}

}  // namespace orvx
