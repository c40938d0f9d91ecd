// What the commands of an analysis plot view do to its document, without
// the window: the command table of the view (ids, keywords, handlers),
// curve stepping and hiding, zoom, normalisation, the display and axis
// option toggles, the curve context menu's items and the status prompts
// over curve labels. The view (desktop/plot_view) calls these and repaints.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/documents/auto_scale.h"
#include "engine/context/documents.h"

namespace orvx {

// Command ids of the plot view (those not named in auto_scale.h or
// range_operations.h).
inline constexpr int kCmdCurveProperties = 14281;
inline constexpr int kCmdHideCurve = 14282;
inline constexpr int kCmdCurveLineColorFirst = 19800;  // + palette index 0 .. 63
inline constexpr int kCmdCurveTextColorFirst = 19866;
inline constexpr int kCurvePaletteColours = 64;
// CURVEFIT: the curve-fit dialog of the plot (also on the curve menu, with
// the main menu's text).

// Prompts over curve labels.
inline constexpr int kPromptCurveLabel2D = 17881;
inline constexpr int kPromptCurveLabel = 17882;
inline constexpr int kPromptCursorLabel = 17883;

// One entry of the view's command table: an id or a range of ids, the
// keyword in the program's command table ("" for none) and its handler.
struct PlotViewCommand {
  int first;
  int last;
  const char* keyword;
  const char* handler;
};
std::span<const PlotViewCommand> PlotViewCommandTable();
// The entry whose ids hold id; null when the view has none.
const PlotViewCommand* FindPlotViewCommand(int id);

// Mouse input and most commands wait while a run is in progress and not
// paused; a document without curves takes no mouse input either.
bool PlotInputRefused(const CAPDoc& doc, bool runInProgress, bool paused);

// The curve that previous (forward false) or next curve selects: from the
// selected curve, with wrap-around, the first visible curve of the page;
// -1 when the page has none.
int StepCurveSelection(const CAPDoc& doc, int page, bool forward);

// Hides the selected curve (and, through the document, its row), frees
// the point caches (not for the thumbnail) and renumbers the plots.
void HideCurve(CAPDoc& doc, int curve, bool thumbnail);

// One axis range zoomed in (span halved about its centre; a decade off each
// end of a logarithmic axis while the ends stay in order) or out (span
// doubled; a decade added to each end). False when the decade rule refuses.
bool ZoomAxisRange(bool linear, bool zoomIn, double* low, double* high);

// Zoom in or out on the selected curve's plot of the page: an undo step
// ("Zoom In", "Zoom Out"), then every visible curve of that plot on the
// axes the scaling options let change (never a digital Y); a refused axis
// leaves the curve's other axis alone. Returns the curves changed.
int ZoomPlot(CAPDoc& doc, int page, bool zoomIn);

// Normalise the curve's stored Y values at its maximum (17280), minimum
// (17282) or the cursor value (17281): divided by the value, or the value
// subtracted on a dB curve; a second press restores the values; another of
// the three first undoes the normalisation in place. Nothing for a digital
// curve or a target of 0. Returns 1 when values changed.
int NormalizeCurve(CAPDoc& doc, int curve, int command, double cursorValue = 0);

// The plot's display options (the option table's first ten fields), in its order.
inline constexpr int kPlotDisplayOptionCommands[] = {
    kCmdDataPoints,  kCmdRuler,    kCmdTokens,    kCmdXAxis,    kCmdYAxis,
    kCmdG3DMinorLog, kCmdBaseLine, kCmdPlusMarks, kCmdG3DLog25, kCmdLabelAllMinor};
bool IsPlotDisplayOptionCommand(int command);

// Toggles the display option of a command (18400-18409, 18047, 16500-16503,
// 17190); "RULER" and "PLUS" exclude each other, so do "MINORLOG" and
// "LOG25". The axis options 20218, 24300-24302 likewise. 1 when the command
// is an option; the option's field otherwise stays.
int TogglePlotOption(CAPDoc& doc, int command);
// The exclusive pairs of the plot options: RULER (18401) and PLUS (18407),
// MINORLOG (18405) and LOG25 (18408). When the option of `id` is set its
// partner is cleared; true when the partner was set. Other ids: false.
bool ClearOppositeOption(PlotDisplayOptions& options, int id);
// The option field of a command; null for other commands.
std::int32_t* PlotOptionField(CAPDoc& doc, int command);

// Commands 19800-19863 (line colour) and 19866-19929 (label text colour) of
// the selected curve: palette index id - base; nothing when the curve has
// that colour already. The colour goes back where the curve came from (its
// limits row, or its performance row). 1 when it changed.
int SetCurveColour(CAPDoc& doc, int curve, int command);

// Command 17452: with graphic objects selected the dialog edits their font
// (one "Change Font" undo step); otherwise it edits a copy of the document
// font, which on OK becomes the document font (the curves' pixel copies
// freed, the document told of the edit, its views invalidated). false when
// cancelled.
bool EditPlotFont(CAPDoc& doc, const std::function<bool(FontDesc& font)>& editFont);

// Enable and check state of a command in the view's menus.
struct PlotCommandState {
  bool enabled = false;
  bool checked = false;
};
// What the update handlers read besides the document.
struct PlotCommandContext {
  bool runInProgress = false;
  bool paused = false;
  int viewKind = kKindPlot2D;
  int plotsOnPages = 1;  // plots on the pages of all panel views (1 for the thumbnail)
  bool thumbnailOpen = false;
  bool currentPlotHasCurves = false;  // the program's current plot document has curves
};
PlotCommandState GetPlotCommandState(const CAPDoc& doc, int command, const PlotCommandContext& context);

// ---- the curve context menu
struct PlotMenuItem {
  enum Kind { kCommand, kSeparator, kLineColours, kTextColours };
  int id = 0;
  int textId = 0;    // the text's string id (0: text given, or the main menu's)
  std::string text;  // "Show <title>" items; the main menu's text otherwise
  Kind kind = kCommand;
};
// A result window in its circuit list: its title and whether it belongs to
// the curve (the 3D plot of it, a function of it, its transform, its
// histogram).
struct ResultWindowEntry {
  std::string title;
  bool matches = false;
};
struct CurveMenuInput {
  int viewKind = kKindPlot2D;
  int analysisKind = kAnalysisTransient;
  int curve = 0;
  bool xIsTime = false;          // the curve's X kind letter is 'T'
  bool usesGlobalTable = false;  // the document's global-plot-table flag
  bool imported = false;         // X or Y of its first branch is imported
  bool functionNamed = false;    // a performance curve with a function name
  std::vector<ResultWindowEntry> plots3D, performance, fft, monteCarlo;
  // The main menu's text of a command id.
  std::function<std::string(int)> mainMenuText;
};
std::vector<PlotMenuItem> BuildCurveContextMenu(const CurveMenuInput& input);
// "Show " and the window title, a title of 66 characters or more cut to 60
// and "...".
std::string ShowWindowItemText(const std::string& title);

// The status prompt over a curve label: 17883 over a cursor mode's
// alternate label, else 17881 in 2D plot views and 17882 in other views.
int CurveLabelPrompt(int viewKind, bool alternateLabel);

}  // namespace orvx
