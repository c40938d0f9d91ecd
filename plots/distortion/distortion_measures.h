// The evaluator of the distortion measures: every quantity the distortion
// plots and the distortion numeric output show, computed from the stored
// spectra of one run case and that case's values (frequency, input level,
// resistances, local oscillator, noise).
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

class CG2DDoc;

// The points one curve stored for one case (X frequency, Y magnitude for a
// spectrum) and, for a Fourier curve, its points per harmonic.
struct DistCurvePoints {
  std::vector<double> x, y;
  int pointsPerHarmonic = 1;
};

// What the evaluator reads for one case. Curves that the run does not have
// are null.
struct DistMeasureInputs {
  int analysis = 0;       // 3 harmonic, 4 intermodulation
  int harmonicCount = 0;  // H
  double f1 = 0, f2 = 0;
  bool sourceIsNone = false;  // SourceRes "none": the input power comes from the input current
  const DistCurvePoints* spectrum = nullptr;
  const DistCurvePoints* inputCurrent = nullptr;
  const DistCurvePoints* thd = nullptr;
  const DistCurvePoints* thdn = nullptr;
  // The case: frequency F0, input amplitude VIN (peak), load and source
  // resistances, local-oscillator frequency, phase, and the noise-table
  // pair (reference amplitude S, RMS noise N).
  double f0 = 0, vin = 0, rl = 0, rs = 0, fl = 0, phase = 0;
  double noiseS = 0, noiseN = 0;
};

// The Y of the stored point nearest in X to f (the scan stops where the
// distance grows again); 0 without points.
double HarmValueAt(const DistCurvePoints* curve, double f);
// The squared spectrum value at |f| (RMS with 0x400); 1e-200 for a value at
// or below 1e-100.
double HarmPowerAt(const DistMeasureInputs& in, double f, std::uint32_t code);
// The input power of the case; 1e-200 for no input level or no source
// resistance.
double DistInputPower(const DistMeasureInputs& in, std::uint32_t code);
// 0 when *out was computed, 1 when the measure is not available (*out then
// holds the stand-in value). arg: the harmonic number of "H%d".
int EvalDistMeasure(const DistMeasureInputs& in, std::uint32_t code, int arg, double* out);

// The curve of the document a measure reads, -1 when none.
int GetDistMeasureCurve(const CG2DDoc& document, std::uint32_t code);

// The inputs of one run case of the document: its curves' stored points of
// that case's branch (first to last point), the case's stepped F0 and
// input level (step rows 50 and 51), its distortion fields and its noise.
// The point arrays live in `storage`.
struct DistCaseStorage {
  DistCurvePoints spectrum, inputCurrent, thd, thdn;
};
DistMeasureInputs DistCaseInputs(CG2DDoc& document, int caseIndex, DistCaseStorage& storage);
// EvalDistMeasure on the document's case (1: not available, also for a
// case outside the run).
int EvalDistMeasureAt(CG2DDoc& document, double* out, int caseIndex, std::uint32_t code, int arg);

}  // namespace orvx
