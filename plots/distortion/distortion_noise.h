// The noise half of THDN and SNR: a hidden AC noise run of the circuit
// gives the integrated output noise across the load per run branch, and
// each value is spread over the distortion cases that share it.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace orvx {

class CAnalysisLimitsDoc;

inline constexpr const char* kNoiseRunPrompt = "Run AC for THDN";
inline constexpr const char* kNoiseBadResistor = "Bad Resistor can't Use THDN";
// The limits the hidden AC run takes: points and the plotted noise.
inline constexpr const char* kNoisePoints = "1000";
inline constexpr const char* kNoiseExpression = "SD(ONOISE*ONOISE)";

// The distortion cases one noise value stands for: 1 when the steps are
// linked, else the level steps times the F0 steps (harmonic) or the level
// steps (intermodulation).
int NoiseCasesPerValue(bool harmonic, bool linked, int levelSteps, int f0Steps);

// Writes sqrt of each branch's integrated noise into `casesPerValue`
// entries from firstSlot on, the reference amplitudes left alone. Entries
// beyond the table are not written; false when some had to be left out.
bool FillNoiseTable(std::vector<std::pair<double, double>>& table, std::span<const double> integratedNoise,
                    int casesPerValue, int firstSlot);

// Sizes the table for the document's branch slots: a first run (run number
// below 2) starts afresh, a later kept run keeps the entries before its
// first slot. False when memory runs out (the table is then unchanged).
bool ResizeNoiseTable(std::vector<std::pair<double, double>>& table, int slots, int runNumber, int firstSlot);

}  // namespace orvx
