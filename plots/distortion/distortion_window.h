// The time window of a distortion run: the common period of two tones (and
// a local oscillator), the stop time, the start of the stored data and the
// Fourier window of a case, and the test that ends a settled harmonic run
// early when its THD stops changing.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace orvx {

// The first multiple t of 1/F1 at which F2 t (and LO t when LO is not 0)
// lies within 1e-7 above a whole number; 0 when F2 <= F1, F1 or F2 is 0, or
// no such multiple comes within 1,000,000 periods of F1.
double DistortionCommonPeriod(double f1, double f2, double lo);

struct DistortionWindow {
  double stopTime = 0;      // TMAX
  double startTime = 0;     // TSTART: the start of the stored data
  double fourierStart = 0;  // the start of the Fourier window
};
// Harmonic: Cycles periods of the fundamental, the last one transformed;
// the data is stored from the last period unless the stop test may end the
// run early (tolerance above 0).
DistortionWindow HarmonicWindow(double fundamental, int cycles, double tolerance);
// Intermodulation: Cycles common periods, data from cycles - 2 of them
// (from 0 with periodic steady state), the last one transformed. The stop
// time is 0 when the tones have no common period.
DistortionWindow IntermodulationWindow(double period, int cycles, bool periodicSteadyState);

// The THD in percent of a one-period spectrum: harmonics 2 to 8 against the
// fundamental (bin 1); 0 without a fundamental.
double WindowTHD(std::span<const double> magnitudes);

// The THD in percent of the period (t - period, t] of a stored waveform:
// the points (x(i), y(i)), i from first to last, sampled at n times by
// linear interpolation and transformed (n a power of two). 0 or the
// transform's code; *found is false when the points do not reach back to
// the period's start.
struct FourierTwiddles;
int PeriodTHD(const std::function<double(int)>& x, const std::function<double(int)>& y, int first, int last,
              double t, double period, int n, FourierTwiddles& twiddles, double* thd, bool* found);

// What the stop test keeps in its context between tests.
struct THDTestMemory {
  int periods = 5;  // the period count of the last test
  double thd = 0;   // the THD it found
};
// The period count since three quarters of the stop time at which the test
// acts (15, 25, 35 ... past the start value 5); -1 when it does not act at t.
int THDTestPeriodsAt(double t, double stopTime, double fundamental, const THDTestMemory& memory);
// The relative change of the THD since the previous test, the divisor kept
// at 1e-9 at least.
double RelativeTHDChange(double thd, double previous);

}  // namespace orvx
