/*
 * Pairs each plot display option with its command id and keyword, and gives a new plot style its
 * preset number format. Keys() and Field() are parallel tables: index i means the same option in
 * both, so a loop over 0 to kFieldCount - 1 can reach the options without naming them.
 */
#include "engine/context/plot_settings.h"

#include "core/commands/command_ids.h"

namespace orvx {

const std::array<DisplayOptionKey, PlotDisplayOptions::kFieldCount>& PlotDisplayOptions::Keys() {
  // Position, not id, links an entry to its field, so the ids need not ascend (18402 stands before
  // 18401). An entry moved here must move in Field() too.
  static const std::array<DisplayOptionKey, kFieldCount> keys = {{
      {18400, "DATAPTS"},
      {18402, "TOKENS"},
      {18401, "RULER"},
      {18407, "PLUS"},
      {18403, "XAXIS"},
      {18404, "YAXIS"},
      {18405, "MINORLOG"},
      {18408, "LOG25"},
      {18409, "LABELALLMINOR"},
      {18406, "BASELINE"},
      {18415, "MARGINLINE"},
      {18416, "MARGINARROW"},
      {18417, ""},
      {18418, ""},
      {18047, "HORIZCUR"},
      {16500, "TRACKER_CURSOR"},
      {16501, "TRACKER_INTERCEPT"},
      {16503, "TRACKER_CURSOR_BRANCHINFO"},
      {16502, "TRACKER_MOUSE"},
      {17194, "ALIGN_CURSORSZ"},
      {17190, "ALIGN_CURSORS"},
      {kCmdScale, "SCALE"},
  }};
  return keys;
}

std::int32_t* PlotDisplayOptions::Field(int i) {
  // The pointers lead into this object and stay valid only as long as it lives. Index 9 gives
  // &zeroLine, matching {18406, "BASELINE"}.
  std::int32_t* const fields[kFieldCount] = {&dataPoints,
                                             &tokens,
                                             &ruler,
                                             &plusMarks,
                                             &xGrid,
                                             &yGrid,
                                             &minorLog,
                                             &log25,
                                             &labelAllMinor,
                                             &zeroLine,
                                             &marginLine,
                                             &marginArrow,
                                             &stabilityMarks[0],
                                             &stabilityMarks[1],
                                             &horizontalCursor,
                                             &trackerCursor,
                                             &trackerIntercept,
                                             &trackerBranchInfo,
                                             &trackerMouse,
                                             &alignCursorSize,
                                             &alignCursors,
                                             &startTool};
  return i >= 0 && i < kFieldCount ? fields[i] : nullptr;
}

// Only the third format is set here; the first two keep what FormatSpec's own construction gives
// them.
PlotStyle::PlotStyle() { SetFormatSpec(&numberFormats[2], "3"); }

}  // namespace orvx
