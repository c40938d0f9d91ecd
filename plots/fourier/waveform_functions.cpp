#include "plots/fourier/waveform_functions.h"

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool IsAcLike(int analysis) { return analysis == kFourierAc || analysis == kFourierStability; }

// The step of the grid the samples lie on (time for time-domain runs,
// frequency for AC-like runs); 0 for a run without a grid.
double SampleStep(const FFTSetup& setup) {
  double timeStep = 0, frequencyStep = 0;
  if (!setup.GridSteps(setup.fundamental, &timeStep, &frequencyStep)) return 0;
  return IsAcLike(setup.analysis) ? frequencyStep : timeStep;
}

// Turns an argument into a harmonic index from 0 to n / 2, dropping the fraction. With n = 1024,
// 3.9 gives 3 and 600 gives 512; negative values and NaN fail the t > 0 test and give 0. The limit
// is compared as a double, so the cast cannot overflow.
int ClampHarmonic(double value, int n) {
  const double t = std::trunc(value);
  if (!(t > 0)) return 0;
  return t > n / 2 ? n / 2 : static_cast<int>(t);
}

void ZeroArray(int n, double values[]) {
  for (int i = 0; i < n; ++i) values[i] = 0;
}

// FS and RES: the synthesis over harmonics lo(i) ... hi(i) per point.
int FourierSeries(CG2DThread& thread, const FFTSetup& setup,
                  const FourierRequest& request, int opcode, int n, double* re, double* im, const double* loRe,
                  const double* hiRe) {
  std::vector<double> saved;
  // RES needs the original samples after the transform has replaced re with spectrum lines, so
  // they are copied before it runs.
  if (opcode == kOpRes) {
    try {
      saved.assign(re, re + n);
    } catch (const std::bad_alloc&) {
      return 15002;
    }
  }
  if (thread.fouriertransform(request, n, re, im, 0) != 0) return 15002;
  NormalizeFourierLines(n, re, im, kNormalizeToLines);
  // For transient, intermodulation and AC-like runs omega * step comes to 2 pi / n, so harmonic j
  // at point i has the angle 2 pi i j / n. The distortion run takes omega from the fundamental
  // instead. In the default case both stay 0: the cosines are 1, the sines 0, and a point is the
  // plain sum of its re lines.
  double omega = 0, step = 0;
  switch (setup.analysis) {
    case kFourierTransient:
    case kFourierIntermodulation:
      omega = 2 * std::numbers::pi / setup.range;
      step = setup.range / n;
      break;
    case kFourierHarmonicDistortion:
      omega = 2 * std::numbers::pi * setup.fundamental;
      step = setup.range / n;
      break;
    case kFourierAc:
    case kFourierStability:
      omega = 2 * std::numbers::pi * setup.range / n;
      step = 1 / setup.range;
      break;
    default:
      break;
  }
  // The sums go to their own array because each point reads the lines in re and im again; writing
  // into re here would spoil the later points.
  std::vector<double> sums;
  try {
    sums.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return 15002;
  }
  for (int i = 0; i < n; ++i) {
    // The bounds are read per point, so they may vary along the grid. A null bound counts as 0,
    // and lo above hi leaves the sum at 0.
    const int lo = ClampHarmonic(loRe ? loRe[i] : 0, n);
    const int hi = ClampHarmonic(hiRe ? hiRe[i] : 0, n);
    const double t = i * step;
    double s = 0;
    for (int j = lo; j <= hi; ++j) s += re[j] * std::cos(j * omega * t) + im[j] * std::sin(j * omega * t);
    sums[static_cast<std::size_t>(i)] = s;
  }
  for (int i = 0; i < n; ++i) {
    re[i] = opcode == kOpRes ? saved[static_cast<std::size_t>(i)] - sums[static_cast<std::size_t>(i)]
                             : sums[static_cast<std::size_t>(i)];
    im[i] = 0;
  }
  return 0;
}

// HA, HE, HO: one sum of harmonic magnitudes into every point.
int HarmonicSum(CG2DThread& thread, const FourierRequest& request, int opcode, int n, double* re, double* im,
                const double* loRe, const double* hiRe) {
  const int result = HarmonicMagnitudes(thread, request, n, re, im, nullptr);
  // The bounds are taken from point 0, since a single sum serves the whole grid.
  int lo = ClampHarmonic(loRe ? loRe[0] : 0, n);
  const int hi = ClampHarmonic(hiRe ? hiRe[0] : 0, n);
  int stride = 1;
  if (opcode == kOpHe) {
    if (lo % 2 != 0) ++lo;
    stride = 2;
  } else if (opcode == kOpHo) {
    if (lo % 2 == 0) ++lo;
    stride = 2;
  }
  double sum = 0;
  for (int j = lo; j <= hi && j < n; j += stride) sum += re[j];
  for (int i = 0; i < n; ++i) {
    re[i] = sum;
    im[i] = 0;
  }
  return result;
}

// Runs CrossSpectra three times: the autocorrelation of u, that of v, then the correlation of
// both, which is scaled by the first two at zero lag. CrossSpectra overwrites both of its array
// pairs, so the inputs are copied first and put back between the calls. The result is real and
// lands in uRe.
int Coherence(CG2DThread& thread, const FourierRequest& request, int n, double* uRe, double* uIm, double* vRe,
              double* vIm, double step) {
  std::vector<double> su, sv, sw, sx;
  try {
    su.assign(uRe, uRe + n);
    sv.assign(uIm, uIm + n);
    sw.assign(vRe, vRe + n);
    sx.assign(vIm, vIm + n);
  } catch (const std::bad_alloc&) {
    return 15002;
  }
  int code = CrossSpectra(thread, request, n, kOpAc, uRe, uIm, vRe, vIm, step);
  if (code) return code;
  // Point 0 of a correlation is its value at zero lag. It must be read before u is restored below.
  const double ru = uRe[0];
  // The AC call used v as work space for the conjugated spectrum, so v needs its samples back
  // before its own autocorrelation.
  CopyComplexArray(vRe, vIm, sw.data(), sx.data(), n);
  code = CrossSpectra(thread, request, n, kOpAc, vRe, vIm, uRe, uIm, step);
  if (code) return code;
  const double rv = vRe[0];
  CopyComplexArray(uRe, uIm, su.data(), sv.data(), n);
  CopyComplexArray(vRe, vIm, sw.data(), sx.data(), n);
  code = CrossSpectra(thread, request, n, kOpCc, uRe, uIm, vRe, vIm, step);
  if (code) return code;
  const double d = complex_abs(ru, rv);
  for (int i = 0; i < n; ++i) {
    // A zero divisor leaves the correlation undivided.
    if (d != 0) uRe[i] /= d;
    uIm[i] = 0;
  }
  return 0;
}

}  // namespace

int MergeBandwidth(const double* lineFrequencies, int n, double re[], double im[], const double bandwidth[]) {
  if (!bandwidth) return 0;
  // Without a non-zero bandwidth the lines stay as they are, and the work arrays need not be
  // allocated.
  bool any = false;
  for (int j = 0; j < n && !any; ++j) any = bandwidth[j] != 0;
  if (!any) return 0;
  std::vector<double> mr, mi;
  try {
    // The sums are collected in copies, so that a neighbour's window still adds the unmerged lines
    // when windows overlap.
    mr.assign(re, re + n);
    mi.assign(im, im + n);
  } catch (const std::bad_alloc&) {
    return 15002;
  }
  for (int j = 0; j < n; ++j) {
    const double b = bandwidth[j];
    if (b == 0 || !lineFrequencies) continue;
    const double lo = lineFrequencies[j] - b / 2, hi = lineFrequencies[j] + b / 2;
    double sr = re[j], si = im[j];
    for (int k = j - 1; k >= 0 && lineFrequencies[k] > lo && lineFrequencies[k] < hi; --k) sr += re[k], si += im[k];
    for (int k = j + 1; k < n && lineFrequencies[k] > lo && lineFrequencies[k] < hi; ++k) sr += re[k], si += im[k];
    mr[static_cast<std::size_t>(j)] = sr;
    mi[static_cast<std::size_t>(j)] = si;
  }
  CopyComplexArray(re, im, mr.data(), mi.data(), n);
  return 0;
}

int DistortionLines(const FFTSetup& setup, int opcode, int n, double re[], double im[], double frequency,
                    int* fundamentalOut, double* noiseRecord) {
  int k0 = setup.FundamentalIndex(&frequency);
  if (k0 > n - 1) k0 = n - 1;
  const double a = complex_abs(re[k0], im[k0]);
  // Dividing by a hundredth of the fundamental gives percent: a line of 0.1 over a fundamental of
  // 2 is 0.1 / 0.02 = 5. A zero fundamental uses 1 as the divisor.
  double e = a * 0.01;
  if (!(e > 0)) e = 1;
  const bool distortionRun = setup.analysis == kFourierHarmonicDistortion && noiseRecord;
  const double noise = opcode == kOpThdn && distortionRun ? std::numbers::sqrt2 * noiseRecord[1] : 0;
  if (opcode == kOpThd && distortionRun) noiseRecord[0] = e * 100;
  double q = 0;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    if (i > k0 && i <= n / 2) {
      const double line = complex_abs(re[i], im[i]);
      q += re[i] * re[i] + im[i] * im[i];
      if (opcode == kOpThd)
        v = std::sqrt(q) / e;
      else if (opcode == kOpThdn)
        v = std::sqrt(noise * noise + q) / e;
      else
        v = line / e;
    }
    re[i] = v;
    im[i] = 0;
  }
  if (fundamentalOut) *fundamentalOut = k0;
  return 0;
}

void DivideLinesBy(int n, double re[], double im[], int index) {
  if (index < 0 || index >= n) return;
  // The divisor is copied out because the loop also overwrites the line it came from.
  const ComplexValue divisor{re[index], im[index]};
  for (int i = 0; i < n; ++i) {
    ComplexValue z{re[i], im[i]};
    complex_div(z, divisor);
    re[i] = z.re;
    im[i] = z.im;
  }
}

// Multiplies the spectrum of u by the conjugate spectrum of v, or of u itself for AS and AC. CS
// and AS stop at the spectrum; CC and AC transform it back into a correlation. v is overwritten,
// and for AS and AC its contents are not read, so it may be null and is then replaced by local
// arrays.
int CrossSpectra(CG2DThread& thread, const FourierRequest& request, int n, int opcode, double uRe[], double uIm[],
                 double vRe[], double vIm[], double sampleStep) {
  std::vector<double> ownRe, ownIm;
  if (!vRe || !vIm) {
    try {
      ownRe.assign(static_cast<std::size_t>(n), 0.0);
      ownIm.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
      return 15002;
    }
    vRe = ownRe.data();
    vIm = ownIm.data();
  }
  if (thread.fouriertransform(request, n, uRe, uIm, 0) != 0) return 15002;
  if (opcode == kOpCs || opcode == kOpCc) {
    if (thread.fouriertransform(request, n, vRe, vIm, 0) != 0) return 15002;
  } else {
    CopyComplexArray(vRe, vIm, uRe, uIm, n);
  }
  NegateArray(n, vIm);
  ComplexMultiplyArrays(n, uRe, uIm, uRe, uIm, vRe, vIm);
  if (opcode == kOpCc || opcode == kOpAc) {
    if (thread.fouriertransform(request, n, uRe, uIm, kFourierKindIft) != 0) return 15002;
    // The correlation is a sum over samples and takes one factor of the grid step; a product of
    // two spectra takes one for each transform, hence the square below.
    ScaleComplexArray(n, uRe, uIm, sampleStep);
  } else {
    ScaleComplexArray(n, uRe, uIm, sampleStep * sampleStep);
  }
  return 0;
}

int ApplyWaveformFunction(CG2DThread& thread, const FFTSetup& setup, WaveformFunctionWork& work,
                          const FourierRequest& request, int opcode, double* a0Re, double* a0Im, double* a1Re,
                          double* a1Im, double* a2Re, double* /*a2Im*/, double* phaseOut, int* fundamentalOut) {
  const int n = setup.points;
  // An empty grid or a missing first argument is no error: nothing is changed.
  if (n <= 0 || !a0Re || !a0Im) return 0;
  switch (opcode) {
    case kOpHarm: {
      const int r = HarmonicMagnitudes(thread, request, n, a0Re, a0Im, phaseOut);
      if (r) return r;
      return MergeBandwidth(work.lineFrequencies, n, a0Re, a0Im, a1Re);
    }
    case kOpFft:
      return thread.fouriertransform(request, n, a0Re, a0Im, 0) ? 15002 : 0;
    case kOpFfts: {
      if (thread.fouriertransform(request, n, a0Re, a0Im, 0)) return 15002;
      NormalizeFourierLines(n, a0Re, a0Im, kNormalizeToLines);
      if (const int r = MergeBandwidth(work.lineFrequencies, n, a0Re, a0Im, a1Re)) return r;
      // The normalised lines hold cosine and sine amplitudes, as FourierSeries adds them up.
      // Negating the sine part turns a cos + b sin into the phasor a - jb; this follows the
      // merging, which works on either sign.
      NegateArray(n, a0Im);
      return 0;
    }
    case kOpFs:
    case kOpRes:
      return FourierSeries(thread, setup, request, opcode, n, a0Re, a0Im, a1Re, a2Re);
    case kOpIft:
      return thread.fouriertransform(request, n, a0Re, a0Im, kFourierKindIft) ? 15002 : 0;
    case kOpIfts:
      // The lines are taken back to raw scale before the inverse transform, the reverse of the
      // order used for FFTS.
      NormalizeFourierLines(n, a0Re, a0Im, kNormalizeToRaw);
      return thread.fouriertransform(request, n, a0Re, a0Im, kFourierKindIfts) ? 15002 : 0;
    case kOpConj:
      NegateArray(n, a0Im);
      return 0;
    case kOpCmul:
      if (a1Re && a1Im) ComplexMultiplyArrays(n, a0Re, a0Im, a0Re, a0Im, a1Re, a1Im);
      return 0;
    case kOpCs:
    case kOpCc:
      if (!a1Re || !a1Im) return 0;
      return CrossSpectra(thread, request, n, opcode, a0Re, a0Im, a1Re, a1Im, SampleStep(setup));
    case kOpAs:
    case kOpAc:
      return CrossSpectra(thread, request, n, opcode, a0Re, a0Im, a1Re, a1Im, SampleStep(setup));
    case kOpCoh:
      if (!a1Re || !a1Im) return 0;
      return Coherence(thread, request, n, a0Re, a0Im, a1Re, a1Im, SampleStep(setup));
    case kOpSpectrumRe:
      ZeroArray(n, a0Im);
      return 0;
    case kOpSpectrumIm:
      // Both destinations are a0Re and both sources a0Im, so the imaginary part moves into the
      // real array before a0Im is cleared.
      CopyComplexArray(a0Re, a0Re, a0Im, a0Im, n);
      ZeroArray(n, a0Im);
      return 0;
    case kOpSpectrumMag:
      for (int i = 0; i < n; ++i) a0Re[i] = complex_abs(a0Re[i], a0Im[i]);
      ZeroArray(n, a0Im);
      return 0;
    case kOpSpectrumPh:
      for (int i = 0; i < n; ++i) a0Re[i] = std::atan2(a0Im[i], a0Re[i]) * kDegreesPerRadian;
      ZeroArray(n, a0Im);
      return 0;
    case kOpSpectrumRms: {
      double sum = 0;
      for (int k = 0; k < n / 2; ++k) {
        sum += a0Re[k] * a0Re[k] + a0Im[k] * a0Im[k];
        a0Re[k] = std::sqrt(sum);
      }
      ZeroArray(n, a0Im);
      return 0;
    }
    case kOpThd:
    case kOpIhd:
    case kOpThdn:
      // The frequency argument is read at point 1; without the argument, or on a one-point grid, 0
      // is passed.
      return DistortionLines(setup, opcode, n, a0Re, a0Im, a1Re && n > 1 ? a1Re[1] : 0, fundamentalOut,
                             work.noiseRecord);
    case kOpHa:
    case kOpHe:
    case kOpHo:
      return HarmonicSum(thread, request, opcode, n, a0Re, a0Im, a1Re, a2Re);
    case kOpHarmn: {
      const int r = HarmonicMagnitudes(thread, request, n, a0Re, a0Im, phaseOut);
      const double f = a1Re && n > 1 ? a1Re[1] : 0;
      DivideLinesBy(n, a0Re, a0Im, setup.FundamentalIndex(&f));
      return r;
    }
    // NORM, NORMMIN and NORMMAX have opcodes but no case here, so they too leave the arrays as
    // they are.
    default:
      return 0;
  }
}

int ApplyWaveformFunction(CThread& context, WaveformFunctionWork& work, const FourierRequest& request, int opcode,
                          double* a0Re, double* a0Im, double* a1Re, double* a1Im, double* a2Re, double* a2Im,
                          double* phaseOut, int* fundamentalOut) {
  return ApplyWaveformFunction(context.fourierThread, context.fftSetup, work, request, opcode, a0Re, a0Im, a1Re,
                               a1Im, a2Re, a2Im, phaseOut, fundamentalOut);
}

}  // namespace orvx
