// The program-wide analysis kind: of a run, its plot document and the
// settings written per kind. Stored and compared as a 32-bit integer; it
// also indexes per-kind tables and shifts analysis masks.
#pragma once

#include <cstdint>

namespace orvx {

enum AnalysisKindCode : std::int32_t {
  kAnalysisKindNone = -1,
  kAnalysisTransient = 0,
  kAnalysisAC = 1,
  kAnalysisDC = 2,
  kAnalysisHmDistortion = 3,
  kAnalysisImDistortion = 4,
  kAnalysisStability = 5,
  kAnalysisDynamicAC = 6,
  kAnalysisDynamicDC = 7,
  kAnalysisTransferFunction = 8,
  kAnalysisSensitivity = 9,
};
// The kinds 0 to 7, each with its own plot document, settings and
// statement-written limits.
inline constexpr int kAnalysisKindCount = 8;

}  // namespace orvx
