// The state records a 2D plot document is built from besides its plot base:
// run marker, retrace, distortion, stability and dynamic-display state, and
// the stepping references of an analysis. Each record is a base of the
// document with a virtual destructor, so deleting the document through any
// of them destroys all of it.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/file/settings_keys.h"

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
      : distortionMode(analysisType == kAnalysisHmDistortion ? 2 : 1) {}
  virtual ~DistortionSettings() = default;
  std::int32_t distortionMode;
  std::string distortionTexts[4];
  std::int32_t distortionIndices[2] = {-1, -1};
};

struct StabilityState {
  virtual ~StabilityState() = default;
  void* stabilityRecords[2] = {nullptr, nullptr};  // not owned here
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

// One stepped or toleranced parameter of an analysis: the part and the
// parameter it names (empty: none).
struct ParamRef {
  std::string name;
  std::string parameter;
  // Stepping: the range (or the value list), the step (for logarithmic
  // stepping the ratio of neighbouring values), the kind flags and the
  // kind used while a value list is expanded.
  std::string fromText, toText, stepText;
  std::uint32_t flags = 0;
  std::uint32_t activeKind = 0;
  bool Empty() const { return name.empty() && parameter.empty(); }
};
inline constexpr int kDistortionInputRow = 51;  // "VIN", the input amplitude

}  // namespace orvx
