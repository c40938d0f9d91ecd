// The settings every analysis plot document shares: display options (each
// with the command id and keyword it is toggled and stored under), axis
// options and the frame, grid and zero-line pens with the document's number
// formats. Concrete plot documents copy the user's defaults over these.
#pragma once

#include <array>
#include <cstdint>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"

namespace orvx {

// One display option's command id and keyword ("" for none).
struct DisplayOptionKey {
  int id;
  const char* keyword;
};

struct PlotDisplayOptions {
  static constexpr int kFieldCount = 22;
  // Tools a window may start with (the last field): cursor, select, scale.

  std::int32_t dataPoints = 0;
  std::int32_t tokens = 0;
  std::int32_t ruler = 0;
  std::int32_t plusMarks = 0;
  std::int32_t xGrid = 1;
  std::int32_t yGrid = 1;
  std::int32_t minorLog = 1;
  std::int32_t log25 = 0;
  std::int32_t labelAllMinor = 0;
  std::int32_t zeroLine = 0;
  std::int32_t marginLine = 0;
  std::int32_t marginArrow = 0;
  std::int32_t stabilityMarks[2] = {0, 0};
  std::int32_t horizontalCursor = 0;
  std::int32_t trackerCursor = 1;
  std::int32_t trackerIntercept = 0;
  std::int32_t trackerBranchInfo = 0;
  std::int32_t trackerMouse = 1;
  std::int32_t alignCursorSize = 1;
  std::int32_t alignCursors = 1;
  std::int32_t startTool = kCmdScale;  // -1 for none

  void SetDefaults() { *this = PlotDisplayOptions{}; }
  void CopyFrom(const PlotDisplayOptions& other) { *this = other; }
  // Field i (0 .. 21) in the order of the keys; null out of range.
  std::int32_t* Field(int i);
  // Command id and keyword of field i (the last field's id is its tool's).
  static const std::array<DisplayOptionKey, kFieldCount>& Keys();
  bool operator==(const PlotDisplayOptions&) const = default;
};

struct PlotAxisOptions {
  std::int32_t sameYScales = 0;   // "SAMEYSCALES": one Y scale per plot
  std::int32_t xZoomable = 0;     // "ENXSCALE"
  std::int32_t yZoomable = 0;     // "ENYSCALE"
  std::int32_t linkXRanges = 0;   // "KEEPXSCALESTHESAME"
  std::int32_t useDivisions = 0;  // linear scales step by the division count
  std::int32_t xDivisions = 2;
  std::int32_t yDivisions = 2;
  std::int32_t reserved = 0;
  bool operator==(const PlotAxisOptions&) const = default;
};

// A pen: colour, width and platform pen style (0 solid, 2 dotted).
struct PlotPen {
  std::uint32_t colour = 0;
  std::uint8_t width = 1;
  std::uint8_t style = 2;
};

struct PlotStyle {
  std::uint32_t frameColour = 0;
  std::uint8_t frameWidth = 1;
  std::uint8_t minorGridStyle = 2;
  std::uint32_t backgroundColour = 0;
  std::uint32_t reservedColour = 0;
  struct {
    std::int16_t width = 0;
    std::uint8_t style = 0;
  } reservedPens[2];
  std::uint64_t reservedValue = 0;
  PlotPen zeroLine;
  // The third is the document's own number format.
  FormatSpec numberFormats[3];
  PlotPen extraPen;

  PlotStyle();
};

// The colours of what a plot window draws besides its plots and curves:
// selected objects, the selection box and its anchor mark, the cursors'
// tracker boxes (text in the font's colour) and the data-point labels
// (text in the font's colour, box in the background). The window's own
// background is the document's first font colour.
struct PlotWindowColours {
  std::uint32_t selectColour = 0x0000FF;
  std::uint32_t selectBoxColour = 0x800000;
  std::uint32_t anchorColour = 0x000000;
  FontDesc trackerFont = [] {
    FontDesc font;
    font.SetDefault();
    return font;
  }();
  std::uint32_t trackerBackground = 0xE1FFFF;
  FontDesc dataLabelFont = [] {
    FontDesc font;
    font.SetDefault();
    return font;
  }();
  std::uint32_t dataLabelBackground = 0xFFFFFF;
  bool operator==(const PlotWindowColours& o) const {
    return selectColour == o.selectColour && selectBoxColour == o.selectBoxColour &&
           anchorColour == o.anchorColour && !trackerFont.DiffersWithColour(o.trackerFont) &&
           trackerBackground == o.trackerBackground && !dataLabelFont.DiffersWithColour(o.dataLabelFont) &&
           dataLabelBackground == o.dataLabelBackground;
  }
};

}  // namespace orvx
