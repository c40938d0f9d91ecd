// The margins a stability run shows on its plots: the margin texts (text
// objects whose formulas read the current branch's stability record) on
// the Bode and Nyquist plots, and the markers drawn with the curves: the
// reference lines and margin arrows of the Bode plots, the unit circle,
// the real-axis crossing and the phase-margin ray of the Nyquist plot.
#pragma once

#include "engine/context/documents.h"
#include "plots/plot2d/run_controls.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

// The formulas of the margin texts by sub-kind (kMarginTextGain ..
// kNyquistTextPhase), evaluated between "[]".
inline constexpr const char* kMarginFormulas[5] = {
    "",
    "Gain Margin=[STABILITY_GM] FG=[STABILITY_FG]",
    "Phase Margin=[STABILITY_PH] FP=[STABILITY_FP]",
    "Gain Margin=[if (GM_RE,str(dB(-1/GM_RE)) ,\"Not found\")]",
    "Phase Margin=[ATAN2(PM_IM,PM_RE)*360/(2*PI)+180]",
};
// Where the Nyquist texts are put first (text-tag units).
inline constexpr double kNyquistTextX = 300, kNyquistGainTextY = 300, kNyquistPhaseTextY = 600;
// A Bode text starts this many arrow sizes right of its arrow.
inline constexpr int kMarginTextOffset = 5;
// The Nyquist marks are circles of 7 x 7 pixels; arrows are drawn in the
// margin style's arrow pen.
inline constexpr int kNyquistMarkSize = 7;

// A text object made for a stability margin (sub-kind 1 to 4).
bool IsMarginText(const PlotGraphicObject& object);
// Every margin text gets the document's margin text font.
void RefreshMarginTextFonts(CG2DDoc& doc);
// In a stability run: the Bode texts go when Bode texts are not shown, the
// Nyquist texts when Nyquist texts are not shown. Whether any went.
bool RemoveHiddenMarginTexts(CG2DDoc& doc);
// In a stability run: a kind of margin text of which none is left has its
// show option switched off (after objects were deleted or undone).
void SyncMarginOptions(CG2DDoc& doc);

// What placing the Bode texts needs of the plot window: the view of the
// panel that shows a curve's plot and a context to measure texts on it.
class MarginTextPanels {
 public:
  virtual ~MarginTextPanels() = default;
  virtual CAPView* ViewShowing(CG2DDoc& doc, int curve) = 0;
  // Null: texts are not measured (they stay where they were put).
  virtual CDrawContext* MeasureContext(CAPView& view) = 0;
  // The font a margin text of the curve is measured in on the context:
  // here the text font at the view's device scale; a window scales it as
  // it draws its labels.
  virtual LogFont MarginFont(CAPView& view, CDrawContext& ctx, const FontDesc& font, int curve);
};

// Gives an existing text (or a new one, when null) the formula, binds it
// to the plot group and the curve, and with setPosition moves it to
// (x, y). With a panel view, a text that would reach beyond the right edge
// of the curve's plot area goes to the left of its anchor by its width
// plus twice the text offset (measured in the panels' margin font, else at
// the view's device scale). Then it is evaluated. Null when memory runs out.
PlotGraphicObject* PlaceMarginText(CG2DDoc& doc, PlotGraphicObject* existing, const char* formula,
                                   CAPView* view, CDrawContext* measure, double x, double y, int curve,
                                   int plotGroup, bool setPosition, MarginTextPanels* panels = nullptr);

// Places the margin texts of the current branch once per run (the placed
// flags are cleared before each stability run); with keep, texts that
// exist stay where they are. 1 when a text was placed, changed or removed.
int StabilityMarginsText(CG2DDoc& doc, bool keep, MarginTextPanels* panels);

}  // namespace orvx
