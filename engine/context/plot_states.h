// The state records a 2D plot document is built from besides its plot base:
// run marker, retrace, distortion, stability and dynamic-display state, and
// the stepping references of an analysis. Each record is a base of the
// document with a virtual destructor, so deleting the document through any
// of them destroys all of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "circuit/file/settings_keys.h"
#include "core/math/complex_value.h"
#include "core/profile/font_faces.h"
#include "engine/context/analysis_statement_state.h"
#include "engine/context/plot_settings.h"
#include "engine/fourier/work_buffers.h"

namespace orvx {

inline bool IsDistortionAnalysis(int type) {
  return type == kAnalysisHmDistortion || type == kAnalysisImDistortion;
}

struct RunMarkerState {
  virtual ~RunMarkerState() = default;
  std::int32_t runMarker = -1;
  std::int32_t runMarkerMode = 2;
  std::int32_t runMarkerWords[2] = {0, 0};
};

struct RetraceState {
  virtual ~RetraceState() = default;
  std::int32_t retraceRuns = 1;     // runs of a retrace (state-variable mode 3)
  std::int32_t retraceRun = 0;      // the current one, from 0
  std::int32_t retraceLastRun = 1;  // the current run is the last
};

struct DistortionSettings {
  explicit DistortionSettings(int analysisType)
      : distortionMode(analysisType == kAnalysisHmDistortion ? 2 : 1),
        freqMethod(analysisType == kAnalysisHmDistortion ? 2 : 1) {}
  virtual ~DistortionSettings() = default;
  std::int32_t distortionMode;
  std::string distortionTexts[4];
  std::int32_t distortionIndices[2] = {-1, -1};
  // How the distortion run steps its frequency and its source amplitude:
  // 0 Linear, 2 Log, anything else List.
  std::int32_t freqMethod = 1, ampMethod = 2;
};

// What a harmonic or intermodulation run keeps between its limit checks,
// its cases and its measures (the step methods are DistortionSettings').
struct DistortionState {
  virtual ~DistortionState() = default;
  std::string sourceResistorName;
  std::string loadResistorName;
  std::string inputSourceName;
  std::string harmonicsText;
  std::int32_t harmonicCount = 0;  // at least 2 after the limit checks
  // Curve indices by role, -1 when the run has no such curve.
  std::int32_t spectrumCurve = -1;
  std::int32_t inputCurrentCurve = -1;
  std::int32_t thdCurve = -1;
  std::int32_t thdnCurve = -1;
  std::int32_t waveformCurve = -1;
  std::int32_t cycles = 0;          // periods simulated, at least 4
  double thdStopTolerance = 0;      // 0: the run never ends early
  std::int32_t noiseReady = 0;      // the noise table holds this run's THDN noise
  // Per run case: {amplitude of the reference harmonic, RMS noise}.
  std::vector<std::pair<double, double>> noiseTable;
  double topFrequency = 0;  // highest F0 (harmonic) or F2 (intermodulation)
  double F1 = 0, F2 = 0, F1Level = 0;
  // The texts of the run's Fourier window: upper time, lower time, points.
  FourierSettings fourierSettings;
};

// The margins of one branch of a stability run: the Nyquist crossings
// (real axis at GM_RE, unit circle at PM_RE + j PM_IM, and the end of the
// phase-margin ray at radius 2), the two margins, and the Bode crossings.
struct StabilityRecord {
  std::int32_t realAxisFound = 0;
  std::int32_t unitCircleFound = 0;
  double gmRe = 0;
  double pmRe = 0, pmIm = 0;
  double rayEnd[2] = {0, 0};
  double gainMargin = 0;
  double phaseMargin = 0;
  std::int32_t fgFound = 0;
  std::int32_t fpFound = 0;
  double fg = 0;       // where the phase crosses -180
  double dbAtFg = 0;
  double fp = 0;       // where the gain crosses 0 dB
  double phaseAtFp = 0;
};

// What a stability run keeps of each branch: its injection mode (the
// LOOP_GAIN value of the case) and the probe values at every point.
struct StabilityBranchValues {
  double loopGain = 0;
  std::vector<double> frequency;
  std::vector<ComplexValue> vOl, iVinj, middlebrook;
};

// How a stability plot shows its margins: the font of the margin texts,
// the pen of the Nyquist markers and of the reference lines, and the
// margin arrows' pen, size and line-end style; the margin texts' boxes
// are filled in the text background.
struct StabilityMarginStyle {
  FontDesc textFont;
  std::uint32_t textBackground = 0x0F000000;  // no colour: the texts are not boxed
  PlotPen nyquistPen{0x008000, 1, 0};
  PlotPen referencePen{0x0000FF, 2, 0};
  PlotPen arrowPen{0xFF0000, 4, 0};
  std::uint8_t arrowSize = 8;
  std::uint32_t arrowStyle = 0x1001;  // a filled triangle at the curve's end
};

struct StabilityState {
  virtual ~StabilityState() = default;
  std::vector<StabilityRecord> stabilityRecords;  // one per branch slot
  std::vector<StabilityBranchValues> stabilityBranches;
  std::int32_t bodeTextsPlaced = 0;
  std::int32_t nyquistTextsPlaced = 0;
  StabilityMarginStyle marginStyle;
  std::int32_t marginBranch = 0;  // the branch whose record the margins show
};

// Quantity choices of the dynamic display (string ids) and its texts.
inline constexpr std::int32_t kDynamicQuantityFirst = 1447;
inline constexpr std::int32_t kDynamicQuantitySecond = 1451;
struct DynamicDisplaySettings {
  virtual ~DynamicDisplaySettings() = default;
  std::int32_t displayQuantities[2] = {kDynamicQuantityFirst, kDynamicQuantitySecond};
  std::string displayTexts[3];
};

struct DynamicDisplayTexts {
  virtual ~DynamicDisplayTexts() = default;
  std::string dynamicTexts[2];
};

inline constexpr int kDistortionInputRow = 51;  // "VIN", the input amplitude

}  // namespace orvx
