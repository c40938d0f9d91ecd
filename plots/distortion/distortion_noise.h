// The noise half of THDN and SNR: a hidden AC noise run of the circuit
// gives the integrated output noise across the load per run branch, and
// each value is spread over the distortion cases that share it.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace orvx {

class CAnalysisLimitsDoc;
class CThread;

inline constexpr const char* kNoiseRunPrompt = "Run AC for THDN";
inline constexpr const char* kNoiseBadResistor = "Bad Resistor can't Use THDN";
// The limits the hidden AC run takes: points and the plotted noise.
inline constexpr const char* kNoisePoints = "1000";
inline constexpr const char* kNoiseExpression = "SD(ONOISE*ONOISE)";
// The AC run gave more noise values than the distortion run has cases.
inline constexpr int kMsgNoiseTableShort = 10512;
// The first distortion sweep row (F0); the level row follows it.
inline constexpr int kDistortionFirstSweepRow = 50;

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

// What the noise run needs of the documents around it: a temporary
// circuit document holding a copy of the circuit's generated data with a
// temporary AC plot document, the AC analysis prepared and run on it, and
// both given up again. The program registers it; without one a distortion
// run has no noise (the table stays as it was and is not marked ready).
class NoiseRunHost {
 public:
  virtual ~NoiseRunHost() = default;
  // Whether this host can run the distortion document's noise at all; a
  // declined run leaves the table as it is (no noise, no error).
  virtual bool Handles(CAnalysisLimitsDoc& /*distortion*/) { return true; }
  // 0 with the AC plot document of the temporary circuit and that
  // circuit's context, or 15002.
  virtual int MakeTempAnalysisDoc(CAnalysisLimitsDoc& distortion, CAnalysisLimitsDoc** temp,
                                  CThread** context) = 0;
  // The temporary circuit's AC run prepared (its circuit generated): a code.
  virtual int PrepareAC(CAnalysisLimitsDoc& temp) = 0;
  // The AC run itself, under the status prompt kNoiseRunPrompt: a code.
  virtual int RunAC(CAnalysisLimitsDoc& temp) = 0;
  virtual void FreeTempAnalysisDoc(CAnalysisLimitsDoc& distortion, CAnalysisLimitsDoc* temp) = 0;
};
void SetNoiseRunHost(NoiseRunHost* host);
NoiseRunHost* GetNoiseRunHost();
// The program's host: a temporary copy of the circuit document with an AC
// plot document that keeps limit fields (MakeTempAnalysisDoc), its AC run
// started and run as any other. It handles every circuit a temporary copy
// can be made of (CanMakeTempAnalysisDoc); others have no noise.
NoiseRunHost& TempDocumentNoiseHost();

// The hidden noise run before a harmonic or intermodulation run: the
// integrated output noise across the load per branch of the AC run, spread
// into the noise table. 0, the AC run's code, 15002, or 15055 after "Bad
// Resistor can't Use THDN" (no resistor of the load's name).
int RunTHDNNoise(CAnalysisLimitsDoc& document);

}  // namespace orvx
