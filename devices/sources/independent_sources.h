// The independent sources: waveform shapes, the value of every source at
// the run's present time, PWL and NOISE tables, defaults and breakpoints,
// and the set-up and load of the pulse, sine, SPICE-style and DAC families.
#pragma once

#include <cstdint>

#include "engine/devices/family_descriptor.h"
#include "engine/devices/modes.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct TransientContext;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CIndependentSourceRecord;
class CDacRecord;

inline constexpr int kSourceVoltageKind = 30;  // a SPICE-style source of this kind is a voltage source
inline constexpr double kSourcePi = 3.141592653589793;
inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kGaussianWidthFactor = 0.6005284650492433;  // FWHM / (2 sqrt(ln 2))
inline constexpr double kNoEnvelopePeriod = 1e30;
inline constexpr double kSineArgumentLimit = 1e8;
inline constexpr double kMillionPoints = 1e6;
inline constexpr std::int64_t kTableHardLimit = 10000000;  // points: beyond this a table is refused

// ---- shapes
double PulseShape(double t, double low, double high, double delay, double riseEnd, double highEnd,
                  double fallEnd, double period);
double ExpShape(double t, double V1, double V2, double TD1, double TAU1, double TD2, double TAU2);
// kind 5 adds the frequency modulation (modulationIndex, modulationFrequency).
// In an intermodulation run the distortion input adds the run's second tone
// (the run's distortionSecondFrequency, first tone scaled by its
// distortionFirstToneFactor). t: the time the shape is taken at.
double SineShape(const TransientContext& run, double t, int kind, double offset, double frequency,
                 double amplitude, double envelopeTau, double envelopePeriod, double delay, double phase,
                 double modulationIndex, double modulationFrequency, bool isDistortionInput);
double GaussianShape(double t, double amplitude, double centre, double width, double period);

// ---- values
// Stores the source's value for the run's present time and analysis kind; 0
// or the table lookup's failure.
int EvaluateSpiceSource(TransientContext& run, CIndependentSourceRecord& source);
// Refreshes every source (or, with onlyIterationDependent, only those whose
// value reads the circuit); 0 or the first SPICE-style failure.
int UpdateSourceValues(TransientContext& run, bool onlyIterationDependent);
// The largest time step the sources allow (1e30 when none limits it).
double MaxSourceStep(const TransientContext& run);
// A PULSE with a negative PER, PW, TF or TR (tested in that order) is
// reported; 0 or 15055.
int CheckPulseParameters(TransientContext& run, const CIndependentSourceRecord& source);
// Two levels and five absolute pulse times (VZERO, VONE, P1..P5) as PULSE
// parameters V1 V2 TD TR TF PW PER.
void PulseTimesToSpicePulse(const double* pulseTimes, double* spicePulse);

// ---- tables
// Trigger state of a PWL source: 3 no trigger (or not evaluated in this
// analysis kind, or its evaluation failed), 1 true, 0 false. The
// expression side installs the evaluator; without one every trigger is 3.
using SourceTriggerEvaluator = int (*)(TransientContext& run, CIndependentSourceRecord& source,
                                       double* value);
void SetSourceTriggerEvaluator(SourceTriggerEvaluator evaluator);
// The evaluator the program installs: the trigger expression compiled at
// generation, in the source's scope; true when not 0.
int EvaluatePwlTrigger(TransientContext& run, CIndependentSourceRecord& source, double* value);
int SourceTriggerState(TransientContext& run, CIndependentSourceRecord& source);
// 0, 15055 (refused) or 15002.
int BuildSourceTable(TransientContext& run, CIndependentSourceRecord& source, bool previewOnly);
int BuildSourceTables(TransientContext& run);
// 0 or 15055 (a table out of time order, reported).
int LookupSourceTable(TransientContext& run, CIndependentSourceRecord& source, double time, double* result);
void ResetSourceTriggers(TransientContext& run);
void LatchSourceTriggers(TransientContext& run);

// ---- defaults and breakpoints
// The print step of the run: its length over (points - 1), over 1 below 3 points.
double SourcePrintStep(const TransientContext& run, int points);
void ApplySourceDefaults(const TransientContext& run, CIndependentSourceRecord& source, double printStep);
// Both families' breakpoints; the question about too many breakpoints is
// asked at most once (*asked). 0 or a failure code.
int PulseSourceBreakpoints(TransientContext& run, int* asked);
int SpiceSourceBreakpoints(TransientContext& run, int* asked);

// ---- families
int PulseSourceSetup(CDeviceHeader& header);
int PulseSourceLoad(CDeviceHeader& header);
void PulseSourceNodeLinks(CDeviceHeader& header, int pass);
int SineSourceSetup(CDeviceHeader& header);
int SineSourceLoad(CDeviceHeader& header);
void SineSourceNodeLinks(CDeviceHeader& header, int pass);
int SpiceSourceSetup(CDeviceHeader& header);
int SpiceSourceLoad(CDeviceHeader& header);
void SpiceSourceNodeLinks(CDeviceHeader& header, int pass);
int DacSetup(CDeviceHeader& header);
int DacLoad(CDeviceHeader& header);
// The digital side's refresh of a DAC's code during a static solution
// (default: the code stays).
using DacCodeRefresh = void (*)(CThread& run, CDacRecord& dac);
void SetDacCodeRefresh(DacCodeRefresh refresh);
// Half steps of a code: input k (0 the most significant) at one adds
// 2^(n-k), undefined adds half that. States: 0, 1, anything else undefined.
double DacHalfSteps(const std::int32_t* states, int bitCount);

// The small-signal routines of the SPICE, sine and pulse sources: flag 0
// stamps every source's AC drive, flag 1 fills its current and generated
// power from the solution.
int IndependentSourcesAC(SmallSignalContext& context, int flag);
int SineSourcesAC(SmallSignalContext& context, int flag);
int PulseSourcesAC(SmallSignalContext& context, int flag);

// The breakpoint source and transient-run hooks of the waveform sources.
// The pulse and SPICE sources' breakpoints, with one question about too
// many breakpoints per run; 0 or a failure code.
int SourceBreakpoints(TransientContext& run);
extern const FamilyRunServices kIndependentSourceRunServices;

// The operating-point listings of the sources' families.
void ListSineSources(LoadContext& context, OperatingPointListing& listing);
void ListPulseSources(LoadContext& context, OperatingPointListing& listing);
void ListUserSources(LoadContext& context, OperatingPointListing& listing);
void ListWavSources(LoadContext& context, OperatingPointListing& listing);
void ListDependentSources(LoadContext& context, OperatingPointListing& listing);
void ListSpiceSources(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
