// What the frequency-domain sources (Laplace, frequency table, N-port)
// share to take part in transient runs: the per-run sampling plan, the
// impulse response built from frequency samples by an inverse transform,
// the convolution of the input history with it, the linearisation of the
// result, the change tests, and the state synchronisation with the time
// loop's accepted and rejected points.
#pragma once

#include <vector>

#include "core/math/complex_value.h"
#include "engine/devices/convolution_records.h"

namespace orvx {

struct SmallSignalContext;

struct TransientContext;
struct LoadContext;
class CDeviceHeader;
class CDevice;
class CGeneratedFields;

// Indices of the transient context's impulseResponsesReady.
inline constexpr int kReadyLaplace = 0, kReadyTable3 = 1, kReadyNPort = 2;

// Limits of a device's impulse-response length: the transform needs a power
// of two, and both the arrays and the N-port's per-frequency work stay
// bounded whatever a device asks for.
inline constexpr int kConvolutionMinPoints = 8;
inline constexpr int kConvolutionMaxPoints = 1 << 20;

// The response is sampled from this frequency up, never at 0 Hz itself.
inline constexpr double kFirstSampleFrequency = 1e-9;

// N of a device: the larger of its own count and the run's plan, raised to
// a power of two within the limits above.
int ConvolutionPoints(int requested, int plan);

// The run's stop time as the plan uses it (a run without one plans as if
// it lasted 1 us).
double ConvolutionStopTime(const TransientContext& t);

// Builds h (resized to N + 2) from the caller's samples re[0..N/2],
// im[0..N/2] (already multiplied by N/2; both arrays hold at least N
// entries and are overwritten): conjugate-symmetric completion, inverse
// transform scaled 1/N, h[n] = 2 df re[n], times limited_exp(sigma n dt)
// unless damping is forbidden or the run's sigma is 0. 0, or 15002 when
// the transform fails or memory runs out.
int ImpulseResponse(TransientContext& t, double* re, double* im, const ConvolutionSampling& sampling,
                    std::vector<double>& h, bool forbidDamping);

// Position of time T on the impulse response's grid.
struct ConvolutionPosition {
  int n = 0;       // floor(T / dt)
  int r = 0;       // floor(T / dt + 0.5), the history slot of this time
  double phi = 0;  // T / dt - n
};
ConvolutionPosition PositionAt(double T, double dt);

// The output at the position for input x: stores dt x in the history slot
// r and convolves (the present, partly elapsed interval included). 0 when
// the position lies beyond half the response (n > N / 2) or the channel
// has no response.
double ConvolutionOutput(ConvolutionChannel& channel, const ConvolutionSampling& sampling,
                         const ConvolutionPosition& position, double x);

// Linearisation of the output u at input x against the accepted point:
// gain w and constant a with u = w x + a (w = 0 when x is the accepted
// input).
void Linearise(const ConvolutionChannel& channel, double u, double x, double* w, double* a);

// The change tests; each counts one non-converged quantity and returns 1
// when a change exceeds its tolerance. kind: the controlled-source kind
// 0..3 (current or voltage output, voltage or current input). Both stored
// values are always updated.
int SourceAndInputChanged(LoadContext& t, int kind, double newOutput, double& storedOutput, double newInput,
                          double& storedInput);
// kindCode: 0..3 as above, or the function sources' component kinds 35
// (current output) and 37.
int SourceChanged(LoadContext& t, int kindCode, double newValue, double& storedValue);

// The real and imaginary sample arrays of one family's sampling pass,
// sized for its largest N.
struct SampleArrays {
  std::vector<double> re, im;
  int Allocate(int n);  // 0 or 15002
  // Sized for the largest N of the family's devices; 0 or 15002.
  int AllocateForFamily(const CDeviceHeader& family, int (*pointsOf)(CDevice*));
};

// A controlled source of kind 0..3 with input pins (c+, c-) and output pins
// (o+, o-); branch is the output branch of kind 2, the sense branch of
// kinds 1 and 3 (kind 3's output branch is branch + 1).
struct ControlledPins {
  int kind = 0, branch = 0, controlPlus = 0, controlMinus = 0, outputPlus = 0, outputMinus = 0;
};
// The input of the present solution: the control voltage (kinds 0, 2) or
// the sensed current (1, 3); the output: the output voltage (kinds 2, 3) or
// the branch unknown (0, 1).
double ControlledInputValue(const LoadContext& t, const ControlledPins& pins);
double ControlledOutputValue(const LoadContext& t, const ControlledPins& pins);
// Node pairs and element reservations of a family of controlled sources.
void DeclareControlledFamily(CDeviceHeader& header, int pass, ControlledPins (*pinsOf)(CDevice*));
int ReserveControlledFamily(CDeviceHeader& header, ControlledPins (*pinsOf)(CDevice*));
// Output = w input + a: the constant to the right-hand side, the gain
// through the reserved elements; then the current and power when asked
// (u is the output current of the current-output kinds).
void StampControlledOutput(LoadContext& t, const ControlledPins& pins, double w, double a, double u,
                           ControlledSourceReport& report);

// The load of a Laplace or frequency-table source after the operating
// point: at the first point of a run without an operating point y0 takes
// the output voltage (0 for the current-output kinds, which have no such
// value); the convolution output u (0 outside transient runs) and its
// linearisation against the accepted point. Returns u.
double ConvolutionSourceStep(TransientContext& t, ConvolutionChannel& channel,
                             const ConvolutionSampling& sampling, const ControlledPins& pins, double x,
                             double* w, double* a);

// The first transient load of a run: determine builds the family's impulse
// responses, then every device gets an empty input history of N + 2 points
// and the family's computed flag is set. Nothing outside transient runs,
// in the structure pass or once the flag is set. 0, 15002 or determine's
// code.
int PrepareFamilyResponses(TransientContext& t, CDeviceHeader& header, int readyIndex,
                           int (*determine)(TransientContext&), ConvolutionChannel& (*channelOf)(CDevice*),
                           int (*pointsOf)(CDevice*));

// The three families' states: mode 0 clears the last and accepted values,
// 1 accepts the last values (point accepted), 2 restores them (point
// rejected); any other mode does nothing.
void SyncChannel(ConvolutionChannel& channel, int mode);
void LaplaceSyncStates(LoadContext& t, int mode);
void Table3SyncStates(LoadContext& t, int mode);
void NPortSyncStates(LoadContext& t, int mode);

// Frees the Laplace and frequency-table arrays and clears the three
// families' computed flags.
void FreeImpulseResponses(TransientContext& t);
// Zeroes every channel's operating-point input area and output unless
// keep is set. 0.
int ResetConvolutionStates(TransientContext& t, int keep);
// The sampling of every device for a run: frees the arrays, sets df, N and
// dt from the plan; the smallest dt (0 when there is no such device).
double PlanConvolutionSampling(TransientContext& t, int plan, double df);

// The start of a transient case: the plan, the operating-point values reset
// (unless the case keeps the last one's states) and the states cleared;
// the smallest dt.
double StartConvolutionRun(TransientContext& t, int plan, double df);
// A later case that carries the states of the last one ("Leave",
// "Retrace").
bool KeepsRunStates(const TransientContext& t);
// Registers the accept and reject synchronisation with the transient run
// (after the hooks already there).
void InstallConvolutionRunHooks();
// The small-signal form of a controlled source of complex gain: flag 0
// stamps it, flag 1 adds its generated power to the point's total. 0 or
// the stamp's code.
// The value pass keeps the output current and generated power in `keep`.
int StampControlledGain(SmallSignalContext& t, const ControlledPins& pins, ComplexValue gain, int flag,
                        CGeneratedFields* keep = nullptr);
// The small-signal stamps (flag 0) and generated power (other flags) of
// the Laplace and Table3 sources.
int LaplaceAC(SmallSignalContext& t, int flag);
int Table3AC(SmallSignalContext& t, int flag);

}  // namespace orvx
