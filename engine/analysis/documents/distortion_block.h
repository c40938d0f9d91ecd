// The distortion block a plot document of a harmonic or intermodulation
// analysis starts from.
#pragma once

namespace orvx {

struct DistortionSettings;

// Resets the block for the analysis kind: harmonic distortion measures
// and steps its frequency by method 2, intermodulation by method 1; no
// texts, no curve indices, the amplitude stepped by method 2. Other kinds
// leave the block alone.
void InitDistortionBlock(DistortionSettings& block, int analysisKind);

}  // namespace orvx
