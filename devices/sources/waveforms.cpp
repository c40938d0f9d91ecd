// Waveform shapes and the value each independent source has at the run's
// present time.
#include <algorithm>
#include <cmath>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/pulse_edges.h"
#include "devices/sources/wave_sources.h"
#include "devices/tline/tline.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/independent_sources.h"
#include "engine/run/source_value_text.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {
constexpr int kMsgNegativePulseTime = 10636;

// Only the upper side is bounded; smaller arguments pass unchanged.
double Limited(double argument) { return std::min(argument, kSineArgumentLimit); }

// The run's analysis kind: AC, DC, stability and dynamic AC take time-0
// values for PULSE, SIN, EXP and SFFM.
bool TakesStaticValue(int kind) {
  return kind == kAnalysisAC || kind == kAnalysisDC || kind == kAnalysisStability ||
         kind == kAnalysisDynamicAC;
}

// The parameters are offset, amplitude, frequency, delay, damping and phase in degrees. Damping is
// a rate, so its reciprocal becomes the time constant; a damping of 0 gives 0, which SineShape
// takes as no envelope.
double SpiceSine(const TransientContext& run, double t, const double* p, bool distortionInput) {
  const double tau = p[4] != 0 ? 1.0 / p[4] : 0.0;
  return SineShape(run, t, kSourceFunctionSin, p[0], p[2], p[1], tau, kNoEnvelopePeriod, p[3],
                   p[5] * kDegreesToRadians, 0, 0, distortionInput);
}

double SpiceSffm(const TransientContext& run, double t, const double* p, bool distortionInput) {
  return SineShape(run, t, kSourceFunctionSffm, p[0], p[2], p[1], 0, kNoEnvelopePeriod, 0, 0, p[3], p[4],
                   distortionInput);
}

// Turns durations into edge times counted from the delay. With rise 2, fall 3 and width 4, the
// rise ends at 2, the high level at 6 and the fall at 9. The delay is taken off t, so PulseShape
// sees a delay of 0.
double SpicePulse(double t, const double* p) {
  return PulseShape(t - p[2], p[0], p[1], 0, p[3], p[3] + p[5], p[3] + p[5] + p[4], p[6]);
}

// A missing model or a list too short for the slot reads as 0, so callers need no checks. The slot
// must not be negative.
double ModelValue(const CDevice* d, int slot) {
  const ModelRecord* m = d->model;
  return m && static_cast<int>(m->ModelValues.size()) > slot ? m->ModelValues[slot] : 0.0;
}

}  // namespace

// Folds t into one period and walks the edges in order, which requires delay <= riseEnd <= highEnd
// <= fallEnd. For levels 0 and 5, a rise ending at 2 and a period of 20, t = 21 folds to 1 and
// gives 2.5. Edges of zero length never divide by zero, because the comparison before each one has
// already taken that time.
double PulseShape(double t, double low, double high, double delay, double riseEnd, double highEnd,
                  double fallEnd, double period) {
  if (period == 0) return low;
  // With a negative delay the fold starts at the delay instead of 0. For a delay of -2 and a
  // period of 10, t = 9 gives o = -1, which is already in the next pulse.
  const double u = delay >= 0 ? t : t - delay;
  const double n = std::floor(u / period);
  const double o = t - n * period;
  if (o <= delay || t <= 0) return low;
  if (o <= riseEnd) return low + (high - low) * (o - delay) / (riseEnd - delay);
  if (o <= highEnd) return high;
  if (o <= fallEnd) return high + (low - high) * (o - highEnd) / (fallEnd - highEnd);
  return low;
}

// The second exponential is added to the first, which keeps rising during the fall. A time
// constant of 0 or less makes its change a jump. From 0 to 1, one TAU1 after TD1 gives about 0.63.
double ExpShape(double t, double V1, double V2, double TD1, double TAU1, double TD2, double TAU2) {
  if (t <= TD1) return V1;
  const double rise = TAU1 <= 0 ? V2 : V1 + (V2 - V1) * (1 - limited_exp((TD1 - t) / TAU1));
  if (t <= TD2) return rise;
  return TAU2 <= 0 ? rise + (V1 - V2) : rise + (V1 - V2) * (1 - limited_exp((TD2 - t) / TAU2));
}

double SineShape(const TransientContext& run, double t, int kind, double offset, double frequency,
                 double amplitude, double envelopeTau, double envelopePeriod, double delay, double phase,
                 double modulationIndex, double modulationFrequency, bool isDistortionInput) {
  double e = 1;
  // The decay restarts with each envelope period: with no delay and a period of 10, t = 25 decays
  // as if 5 had passed. A zero time constant or period leaves the factor at 1.
  if (envelopeTau != 0 && envelopePeriod != 0) {
    const double n = std::floor(t / envelopePeriod);
    e = limited_exp(-(t - delay - n * envelopePeriod) / envelopeTau);
  }
  if (t < delay) return offset;
  const double s = t - delay;
  const double modulation =
      kind == kSourceFunctionSffm ? modulationIndex * std::sin(2 * kSourcePi * modulationFrequency * s) : 0.0;
  const double a = Limited(2 * kSourcePi * frequency * s + phase + modulation);
  // The distortion input carries two tones here. The first is scaled by the run's factor, the
  // second has the run's second frequency at full amplitude, and both share the envelope and
  // phase.
  if (run.analysisKind == kAnalysisImDistortion && isDistortionInput) {
    const double a2 = Limited(2 * kSourcePi * run.distortionSecondFrequency * s + phase + modulation);
    return offset + e * amplitude * (run.distortionFirstToneFactor * std::sin(a) + std::sin(a2));
  }
  return offset + e * amplitude * std::sin(a);
}

double GaussianShape(double t, double amplitude, double centre, double width, double period) {
  // A positive period repeats the bell: t = 23 with a period of 10 is evaluated at 3. Otherwise
  // there is a single one.
  const double tp = period > 0 ? std::fmod(t, period) : t;
  const double x = (tp - centre) / (width * kGaussianWidthFactor);
  return amplitude * limited_exp(-guarded_pow(x, 2.0));
}

int EvaluateSpiceSource(TransientContext& run, CIndependentSourceRecord& source) {
  SourceDescription& d = source.description;
  const double* p = d.parameters;
  const int kind = run.analysisKind;
  // Only the source chosen as the run's distortion input, found by address, may carry the second
  // tone.
  const bool input = run.distortionInput != nullptr && run.distortionInput == &source;
  switch (d.transientType) {
    case kSourceFunctionNone:
      source.value = d.dc;
      return 0;
    case kSourceFunctionPulse:
    case kSourceFunctionSin:
    case kSourceFunctionExp:
    case kSourceFunctionSffm: {
      // For static analyses a given DC value wins; without one the waveform is taken at time 0.
      const bool atZero = TakesStaticValue(kind);
      if (atZero && d.dcGiven) {
        source.value = d.dc;
        return 0;
      }
      const double t = atZero ? 0.0 : run.time;
      switch (d.transientType) {
        case kSourceFunctionPulse:
          source.value = SpicePulse(t, p);
          break;
        case kSourceFunctionExp:
          source.value = ExpShape(t, p[0], p[1], p[2], p[3], p[4], p[5]);
          break;
        default:
          source.value = d.transientType == kSourceFunctionSin ? SpiceSine(run, t, p, input)
                                                               : SpiceSffm(run, t, p, input);
      }
      return 0;
    }
    case kSourceFunctionGaussian:
      if (kind == kAnalysisAC || kind == kAnalysisDC || kind == kAnalysisStability) {
        source.value = d.dcGiven ? d.dc : GaussianShape(0, p[0], p[1], p[2], p[3]);
      } else {
        // In time runs the DC value is a base under the bell, whereas above it replaces the bell.
        source.value = d.dc + GaussianShape(run.time, p[0], p[1], p[2], p[3]);
      }
      return 0;
    case kSourceFunctionPwl:
    case kSourceFunctionNoise:
      if ((kind == kAnalysisAC || kind == kAnalysisDC) && d.dcGiven) {
        source.value = d.dc;
        return 0;
      }
      return LookupSourceTable(run, source, kind == kAnalysisAC || kind == kAnalysisDC ? 0.0 : run.time,
                               &source.value);
    default:
      return 0;  // "Define" and anything newer: the value stays
  }
}

// Sets the value fields before a load and returns the first failure. A failing SPICE source stops
// the walk, so the file sources and the lines are then not updated. The narrow pass skips sine and
// pulse sources, whose values depend on time and model alone.
int UpdateSourceValues(TransientContext& run, bool onlyIterationDependent) {
  if (!onlyIterationDependent) {
    for (CDevice* d = run.families[kFamSineSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CSineSourceRecord*>(d);
      // The phase in slot 3 goes in as radians, unlike the SPICE sine's, which is converted from
      // degrees.
      s->value =
          SineShape(run, run.time, kSourceFunctionSin, ModelValue(d, 2), ModelValue(d, 0), ModelValue(d, 1),
                    ModelValue(d, 6), ModelValue(d, 5), 0, ModelValue(d, 3), 0, 0, run.distortionInput == d);
    }
    for (CDevice* d = run.families[kFamPulseSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CPulseSourceRecord*>(d);
      s->value = PulseShape(run.time, ModelValue(d, kPulVZero), ModelValue(d, kPulVOne),
                            ModelValue(d, kPulP1), ModelValue(d, kPulP2), ModelValue(d, kPulP3),
                            ModelValue(d, kPulP4), ModelValue(d, kPulP5));
    }
  }
  int code = 0;
  for (CDevice* d = run.families[kFamSpiceSource].First(); d && !code; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CIndependentSourceRecord*>(d);
    if (!s) continue;  // zero-volt auxiliary sources keep their value
    // Without a trigger expression the value cannot change between iterations, so the narrow pass
    // leaves it.
    if (onlyIterationDependent && s->description.trigger.empty()) continue;
    code = EvaluateSpiceSource(run, *s);
  }
  if (!code) code = UpdateWaveSourceValues(run, onlyIterationDependent);
  // The lines take their delayed waves.
  if (!code && !onlyIterationDependent)
    TransmissionLineInterpolateDelayed(run.families[kFamTransmissionLine]);
  return code;
}

double MaxSourceStep(const TransientContext& run) {
  double step = 1e30;
  auto limit = [&step](double f) {
    // Allows a tenth of a cycle per step: 1 kHz limits it to 1e-4 s. A frequency of 0 sets no
    // limit, and with none at all the result stays 1e30.
    if (f != 0) step = std::min(step, 0.1 / std::fabs(f));
  };
  for (CDevice* d = run.families[kFamSineSource].First(); d; d = CDeviceHeader::Next(d))
    limit(ModelValue(d, 0));
  for (CDevice* d = run.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CIndependentSourceRecord*>(d);
    if (!s) continue;
    const SourceDescription& desc = s->description;
    if (desc.transientType == kSourceFunctionSin) limit(desc.parameters[2]);
    if (desc.transientType == kSourceFunctionSffm) {
      limit(desc.parameters[2]);
      limit(desc.parameters[4]);
    }
  }
  // Lossy lines limit the step by their delay: their family adds its own
  // limit when it exists (none is built yet).
  return step;
}

int CheckPulseParameters(TransientContext& run, const CIndependentSourceRecord& source) {
  const SourceDescription& d = source.description;
  if (d.transientType != kSourceFunctionPulse) return 0;
  // Period, width, fall and rise are tested in that order, and only the first negative one is
  // reported. The delay in slot 2 is not tested.
  for (int slot : {6, 5, 4, 3})
    if (d.parameters[slot] < 0) {
      ReportMessage(run.loadContext.owner, 0, "dNE", static_cast<CMDIView*>(nullptr),
                    static_cast<DrawingItem*>(source.part), kMsgNegativePulseTime, d.parameters[slot]);
      return kErrAlreadyReported;
    }
  return 0;
}

// Converts edge times to the delay and durations that SpicePulse expects. Edges at 1, 2, 6 and 9
// become delay 1, rise 1, fall 3 and width 4. Both arrays must hold seven values; ordering is done
// on a copy, so the caller's times stay as they were.
void PulseTimesToSpicePulse(const double* pulseTimes, double* spicePulse) {
  double p[7];
  std::copy(pulseTimes, pulseTimes + 7, p);
  OrderPulseEdges(p);
  spicePulse[0] = p[kPulVZero];
  spicePulse[1] = p[kPulVOne];
  spicePulse[2] = p[kPulP1];
  spicePulse[3] = p[kPulP2] - p[kPulP1];
  spicePulse[4] = p[kPulP4] - p[kPulP3];
  spicePulse[5] = std::max(0.0, p[kPulP3] - p[kPulP2]);
  spicePulse[6] = p[kPulP5];
}

}  // namespace orvx
