// The 2D plot defaults as the plot property sheet's pages use them: the
// display switches, the plot's colours and lines and the ten curve styles
// of the user's 2D plot defaults, read and stored for the scope page's
// Defaults and Set As Default buttons, its page in the preferences and the
// colour page without a document.
#pragma once

#include "engine/context/plot_settings.h"

namespace orvx {

class CPropertySheet2;

// The display switches of the user's 2D plot defaults as a new plot
// document of the analysis takes them: the stability switches only in a
// stability plot.
PlotDisplayOptions NewPlotDisplayOptions(int analysisType);

// The window colours of the user's 2D plot defaults (a new plot document
// takes them with ApplyPlotWindowDefaults).
struct PlotWindowDefaults;
PlotWindowDefaults NewPlotWindowColours();

// A new performance plot or FFT window (by the document's kind) takes the
// colours and lines of its kind's defaults ("PFM", "FTT"): graph
// background, grid, baseline, curve fit, the point formats, the axis
// options and the window's colours; the cursors and margin marks it has
// none of stay the 2D plots'. Other kinds are left as they are.
class CG2DDoc;
void ApplyResultWindowDefaults(CG2DDoc& doc);

// A plot's axis options from a stored scaling record (zoomable axes, linked
// X ranges, fixed divisions and their counts).
struct PlotAxisOptions;
struct ScalingOptions;
void AxesFromScaling(const ScalingOptions& scaling, PlotAxisOptions& axes);

// Registers the user's defaults with the plot sheet's pages.
void InstallPlotSheetDefaults();
// The preferences' pages of the 2D plot colours and display switches (the
// colour and scope pages without a document).
void AddPlotDefaultsPages(CPropertySheet2& sheet);

}  // namespace orvx
