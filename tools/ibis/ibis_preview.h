// The translator's preview chart without the window: which curves the
// ticked boxes show for the model of the first selected pin row, their
// colours and line kinds, the chart's ranges and the boxes' texts and
// states. The window paints what this gives.
#pragma once

#include <string>
#include <vector>

#include "tools/ibis/ibis_translator.h"

namespace orvx {

// Preview boxes in their order: 0-3 the tables [POWER Clamp], [GND Clamp],
// [Pulldown], [Pullup] (1400-1403); 4-7 the rising waveform with the lower
// and the higher V_fixture and the falling ones (1404-1407); 8-10 the
// corners typ, max, min (1409, 1410, 1411).
inline constexpr int kIbisPreviewBoxes = 11;
inline constexpr int kIbisPreviewBoxIds[kIbisPreviewBoxes] = {1400, 1401, 1402, 1403, 1404, 1405,
                                                              1406, 1407, 1409, 1410, 1411};

struct IbisPreviewCurve {
  int colour = 1;         // entry 1 to 4 of the default curve colours
  int corner = kIbisTyp;  // typ solid, min dashed, max dotted
  std::vector<double> x, y;
};

struct IbisPreview {
  std::vector<IbisPreviewCurve> curves;
  bool waveforms = false;  // time and voltage; else voltage and current
  double xLow = 0, xHigh = 1, yLow = 0, yHigh = 1;
  std::string boxText[kIbisPreviewBoxes];
  bool boxEnabled[kIbisPreviewBoxes] = {};
  bool goldenEnabled = false;  // the golden Translate button (1414)
};

// The model of the first selected pin row, or none.
const IbisModel* PreviewModel(const CIbisDlg& dlg);
// Builds the preview; with rowChanged the boxes are ticked as a row change
// ticks them. The boxes are updated in place.
IbisPreview BuildIbisPreview(const CIbisDlg& dlg, bool boxes[kIbisPreviewBoxes], bool rowChanged);
// A range [low, high] widened to ten divisions of a round step.
void NiceTenDivisions(double& low, double& high);

}  // namespace orvx
