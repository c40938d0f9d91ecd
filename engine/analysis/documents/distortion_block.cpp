/*
 * Gives a distortion block its starting values; one number, 2 for harmonic and 1 for
 * intermodulation, goes into both the mode and the frequency method, so the two agree after a
 * reset.
 */
#include "engine/analysis/documents/distortion_block.h"

#include "catalog/analysis_kinds.h"
#include "engine/context/plot_states.h"

namespace orvx {

void InitDistortionBlock(DistortionSettings& block, int analysisKind) {
  if (analysisKind != kAnalysisHmDistortion && analysisKind != kAnalysisImDistortion) return;
  const int method = analysisKind == kAnalysisHmDistortion ? 2 : 1;
  block.distortionMode = method;
  block.freqMethod = method;
  block.ampMethod = 2;
  for (std::string& text : block.distortionTexts) text.clear();
  block.distortionIndices[0] = block.distortionIndices[1] = -1;
}

}  // namespace orvx
