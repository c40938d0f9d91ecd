// Thinning a plot document's stored points: every n-th point of every
// stored curve is kept (and the first and last of each run branch), the
// rest dropped in place. Reached through the prompt a run with a great many
// points ends with, and through the plot-every command, which edits the
// document's two every-n-th-point settings and may thin at once.
// User-interface thread only, after a run has finished.
#pragma once

#include <cstdint>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

class CG2DDoc;

// A run whose largest curve has more stored points than this is offered
// thinning when it ends.
inline constexpr std::int64_t kExcessiveDataPoints = 1000000;

// The preference "Excessive Data Points Warning" (on by default) and what
// the thinning asks of the window layer; empty members do nothing.
struct ThinningSettings {
  int excessiveDataPointsWarning = 1;
  void (*waitCursor)(bool on) = nullptr;
  bool (*programClosing)() = nullptr;  // the program is closing during the run
};
ThinningSettings& ThinningPrefs();

// Keeps every n-th point of every stored curve whose last index is above
// twice the branch count (n <= 1 keeps every point); with redraw the views
// drop their pens, brushes and curve caches and draw every curve again. An
// allocation failure leaves the data unchanged and reports nothing.
void ThinPlotData(CG2DDoc& document, int n, bool redraw);

// The end-of-run prompt: 1 when the data were thinned (the caller draws the
// whole plot again), else 0.
int PromptThinPlotData(CG2DDoc& document);
// The prompt's message: "There are %s data points." with "," separators.
std::string ExcessivePointsText(std::int64_t points);

// Command 18699 on the current analysis's plot document (nothing without
// one): the plot-every dialog. IDOK (1) or IDCANCEL (2); 0 when nothing
// was shown.
int PlotEveryCommand();
int PlotEveryDialog(CG2DDoc& document);

// A curve of the document needs every point: for the end-of-run prompt its
// expression's flags in context 0 (whole-waveform functions), for the
// plot-every dialog its first branch's compiled expressions (whole-waveform
// and the probe's time functions).
bool CurveNeedsAllPoints(const CG2DDoc& document, bool forDialog);

// Registers the prompt with the run's end.
void InstallThinPlotData();

}  // namespace orvx
