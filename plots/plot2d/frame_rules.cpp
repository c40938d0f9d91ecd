/*
 * Pure decision functions for the plot frame and view: they read the document and the flags passed
 * in, change nothing and leave the action to the caller. In most of them the order of the tests
 * sets the priority.
 */
#include "plots/plot2d/frame_rules.h"

#include "core/commands/command_ids.h"

namespace orvx {

PlotDoubleClick DoubleClickAction(const CAPDoc& doc, int viewKind, bool objectUnderPoint, bool runActive,
                                  bool runPaused, bool shiftOrCtrl) {
  if (viewKind == kKindThumbnail || viewKind == kKindDialogPlotView) return kDblClickIgnored;
  // Tested before the run state, so a graphic object takes the double click even during a run.
  if (objectUnderPoint) return kDblClickGraphicObject;
  if (runActive && !runPaused) return kDblClickIgnored;
  if (doc.recordCount > 0 && (doc.tool == kCmdSelect || shiftOrCtrl)) return kDblClickPlotElement;
  return kDblClickProperties;
}

bool SwallowsMaximize(unsigned command, bool analysisCurrent, bool probeState) {
  // The mask drops the low four bits, which Windows uses internally in system commands: 0xF032
  // becomes 0xF030 and matches.
  return analysisCurrent && probeState && (command & 0xFFF0u) == kSysMaximize;
}

const void* ProbeLayoutPartner(const void* frame, bool analysisCurrent, bool probeState,
                               const void* plotFrame, const void* circuitFrame, bool arrangeOption) {
  if (!analysisCurrent || !probeState || !plotFrame || !circuitFrame) return nullptr;
  const void* partner = arrangeOption ? plotFrame : circuitFrame;
  return frame == partner ? nullptr : partner;
}

std::vector<ToolMenuItem> WaveformBufferMenu(const std::string& addText, const std::string& renameTitle,
                                             const std::string& curvesTitle) {
  return {
      {kCmdBufferDialog, addText, {}},
      {0, renameTitle, {{14303, "dummy", {}}}},
      {0, curvesTitle, {{14403, "dummy", {}}}},
  };
}

PlotViewPaint PlotViewPaintMode(const CAPDoc& doc, int probeState, bool printing, bool plotRectEmpty) {
  if (doc.noDraw) return kPaintNothing;
  // Comes before the rectangle test, so probe state 1 gets its background even when the plot
  // rectangle is empty.
  if (probeState == 1) return kPaintBackground;
  if (!printing && plotRectEmpty) return kPaintNothing;
  return kPaintPlot;
}

}  // namespace orvx
