// The decisions of the 2D plot frame and view that depend only on the
// document and the run state: what a double click opens, how the probe
// layout treats maximising and the frame order, what the frame's client
// is, the waveform-buffer button's menu, and whether the view paints.
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/context/documents.h"

namespace orvx {

// What a double click in the plot view does.
enum PlotDoubleClick {
  kDblClickIgnored = 0,        // thumbnail and dialog plot views, or a run going on
  kDblClickGraphicObject = 1,  // the graphic object under the point takes it
  kDblClickPlotElement = 2,    // the plot element under the point is opened
  kDblClickProperties = 3,     // the plot property sheet
};
PlotDoubleClick DoubleClickAction(const CAPDoc& doc, int viewKind, bool objectUnderPoint, bool runActive,
                                  bool runPaused, bool shiftOrCtrl);

// The probe layout's system-command rule: true when the command (a
// maximise, 0xF030 to 0xF03F) is swallowed because the current plot
// document is in a probe state; the frame is then restored (or minimised
// for a quiet AutoRun) and made to cover the MDI client.
inline constexpr unsigned kSysMaximize = 0xF030;
bool SwallowsMaximize(unsigned command, bool analysisCurrent, bool probeState);
// The probe layout's window-position rule: the partner a frame is put
// behind (the plot frame when the option arranging circuit and plot
// windows is on, else the circuit frame); null when the rule does not
// apply or the frame is the partner itself.
const void* ProbeLayoutPartner(const void* frame, bool analysisCurrent, bool probeState,
                               const void* plotFrame, const void* circuitFrame, bool arrangeOption);

// The frame's client: a 1 x 1 splitter in grid mode, else the view.
inline bool ClientIsSplitter(const CAPDoc& doc) { return (doc.flags & kDocPanelGrid) != 0; }

// The waveform-buffer button's popup: item 14302 (its text from the main
// menu), then two submenus (strings 14225 and 14226) with one placeholder
// each (14303 and 14403 "dummy"), filled when they open.
inline constexpr int kStringBufferRename = 14225;
inline constexpr int kStringBufferCurves = 14226;
struct ToolMenuItem {
  int id = 0;  // 0: a submenu
  std::string text;
  std::vector<ToolMenuItem> items;
};
std::vector<ToolMenuItem> WaveformBufferMenu(const std::string& addText, const std::string& renameTitle,
                                             const std::string& curvesTitle);

// The plot view's paint: nothing with the no-draw flag; only the
// background in probe state 1; nothing (unless printing) while the view's
// plot rectangle is empty; else the plot.
enum PlotViewPaint { kPaintNothing = 0, kPaintBackground = 1, kPaintPlot = 2 };
PlotViewPaint PlotViewPaintMode(const CAPDoc& doc, int probeState, bool printing, bool plotRectEmpty);

}  // namespace orvx
