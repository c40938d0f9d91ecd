/*
 * Gives specifications, options and designs their starting state and reports filter errors.
 * Constructing a CFilter links its group pointers, clears the work tables and then calls
 * ClearDesign. Reset restores the specification, options and stage arrays but leaves component
 * values alone, whereas ClearDesign resets the T tables, stage frequencies and component values
 * and keeps the specification. The report functions record the message number before passing it
 * on, so LastFilterMessage can return it afterwards.
 */
#include "tools/filters/filter_design.h"

#include <cmath>
#include <cstring>

#include "core/report/report_message.h"

namespace orvx {

// About 3.0103 dB, the attenuation at which half the power remains.
const double kHalfPowerDb = 10.0 * std::log10(2.0);

FilterSpec::FilterSpec() {
  typeLabel[0] = responseLabel[0] = 0;
  SetDefaults();
}

void FilterSpec::SetDefaults() {
  std::memset(topology, 0, sizeof topology);
  typeLabel[0] = responseLabel[0] = 0;
  ladderForm = 0;
  filterType = kLowPass;
  response = kButterworth;
  // One mode per filter type; the fifth starts at 2, and AutoMacroBoxes has mode 1 boxes for the
  // first four types only.
  const int modes[5] = {1, 1, 1, 1, 2};
  std::memcpy(mode, modes, sizeof mode);
  sameCircuit = 1;
  lhGain = 0;
  lhCutoff = 1000;
  lhRipple = 1;
  lhOrder = 3;
  lhSteepness = 1.5;
  lowPass = {0, kHalfPowerDb, 1000, 20, 2000};
  highPass = {0, kHalfPowerDb, 2000, 20, 1000};
  bandPass = {1000, 0, kHalfPowerDb, 100, 20, 200};
  notch = {1000, 0, kHalfPowerDb, 200, 20, 100};
  bnGain = 0;
  bnCenter = 1000;
  bnRipple = 1;
  bnOrder = 3;
  bnSteepness = 1.5;
  bnQ = 10;
  delayGain = 0;
  delayOrder = 3;
  delaySeconds = 0.001;
  delaySteepness = 1.5;
  designFrequency = rippleUsed = linearGain = 0;
  impedanceScale = 1;
  sourceLoadResistor = 50;
  std::strcpy(opampModel, "$IDEAL");
  oddLowPassStage = oddHighPassStage = 0;
  gainAdjustStage = 1;
  fitting[0] = {0, 2};
  fitting[1] = {0, 3};
  fitting[2] = {0, 4};
}

void FilterOptions::SetDefaults() {
  plotOpen = 0;
  SetFormatSpec(&formatPoly, "5G");
  SetFormatSpec(&formatComp, "5");
  plotGain = 1;
  plotPhase = plotGroupDelay = separatePlots = 0;
  saveTo = 1;
  saveAs = 2;
  autoMacroName = 1;
  macroName.clear();
  saveTitleText = savePolynomialText = 1;
  dataPoints = 500;
}

CFilter::CFilter() {
  for (int i = 0; i < 12; ++i) groups[i] = R[i];
  for (int i = 0; i < 5; ++i) groups[12 + i] = C[i];
  for (int i = 0; i < 5; ++i) groups[17 + i] = L[i];
  std::memset(besselCoefficients, 0, sizeof besselCoefficients);
  std::memset(rootWork, 0, sizeof rootWork);
  std::memset(polyWork, 0, sizeof polyWork);
  // ClearDesign does not touch Gain, so it is set to unity here; Reset sets it to 0 instead.
  for (double& g : Gain) g = 1;
  ClearDesign();
  options.SetDefaults();
}

void CFilter::Reset() {
  order = 2;
  setArrays = 1;
  stageGainProduct = 1;
  generatedStages = designedSections = 0;
  quiet = 0;
  std::memset(FN, 0, sizeof FN);
  std::memset(F0, 0, sizeof F0);
  std::memset(Q0, 0, sizeof Q0);
  std::memset(Gain, 0, sizeof Gain);
  options.SetDefaults();
  spec.SetDefaults();
}

void CFilter::ClearDesign() {
  // The size comes from T0 because t is only a pointer; this relies on all nine arrays having the
  // same size.
  for (double* t : {T0, T1, T2, T3, T4, T5, T6, T7, T8}) std::memset(t, 0, sizeof T0);
  std::memset(FN, 0, sizeof FN);
  std::memset(F0, 0, sizeof F0);
  std::memset(Q0, 0, sizeof Q0);
  for (auto& group : R)
    for (double& v : group) v = kFilterOpen;
  for (auto& group : C)
    for (double& v : group) v = 1;
  for (auto& group : L)
    for (double& v : group) v = 1;
}

int CFilter::GetStageCount(bool* oddOrder, bool* lowOrHighPass) const {
  const bool odd = order % 2 == 1;
  const bool lh = spec.filterType == kLowPass || spec.filterType == kHighPass;
  if (oddOrder) *oddOrder = odd;
  if (lowOrHighPass) *lowOrHighPass = lh;
  // An odd low-pass or high-pass needs one extra first-order stage: order 5 with 2 designed
  // sections gives 3.
  return designedSections + (odd && lh ? 1 : 0);
}

namespace {
// Each thread keeps its own number, so a caller sees only messages reported on its own thread.
thread_local int lastFilterMessage = 0;
}

void ReportFilterError(int message, int a, int b) {
  lastFilterMessage = message;
  ReportMessage(nullptr, 0, "E", message, a, b);
}

void ReportFilterValueError(int message, double value) {
  lastFilterMessage = message;
  ReportMessage(nullptr, 0, "E", message, value);
}

void ReportFilterFileError(int message, const std::string& path) {
  lastFilterMessage = message;
  ReportMessage(nullptr, 0, "E", message, path.c_str());
}

int LastFilterMessage() { return lastFilterMessage; }
void ResetLastFilterMessage() { lastFilterMessage = 0; }

}  // namespace orvx
