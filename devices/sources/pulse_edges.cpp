/*
 * Moves pulse times that coincide slightly apart, so that an edge does not have zero length. PUL
 * models are spread and then checked for order, with one message for the first bad model. SPICE
 * pulses are copied out of the parameter array, adjusted, and only their edge times and width
 * written back.
 */
#include "devices/sources/pulse_edges.h"

#include "core/report/report_message.h"
#include "devices/common/model_walk.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/run/source_value_text.h"

namespace orvx {
namespace {
constexpr int kMsgPulseTimes = 11851;
}  // namespace

void OrderPulseEdges(double* p) {
  // The nudge is a millionth of P3 - P2 as given: P1 = P2 = 0 and P3 = 1 ms move P2 to 1 ns. P3
  // itself stays put, so a P3 below P2 is left for the caller's check to find.
  double e = (p[kPulP3] - p[kPulP2]) * 1e-6;
  if (e == 0) e = 1e-12;
  if (!(p[kPulP2] > p[kPulP1])) p[kPulP2] = p[kPulP1] + e;
  if (!(p[kPulP4] > p[kPulP3])) p[kPulP4] = p[kPulP3] + e;
  if (!(p[kPulP5] > p[kPulP4])) p[kPulP5] = p[kPulP4] + e;
}

int OrderPulseModels(LoadContext& context) {
  int result = 0;
  ForEachModel(context, kModelPul, [&](ModelRecord& m) {
    if (result || m.ModelValues.size() <= kPulP5) return;
    double* p = m.ModelValues.data();
    OrderPulseEdges(p);
    for (int i = kPulP2; i <= kPulP5; ++i)
      if (p[i] < p[i - 1]) {
        ReportMessage(context.owner, 0, "EM", kMsgPulseTimes, "Model", m.scopedName.c_str());
        result = kErrAlreadyReported;
        return;
      }
  });
  return result;
}

void AdjustSpicePulse(SpicePulseTimes& pulse) {
  double b = pulse.PW * 1e-6;
  if (b == 0) b = 1e-12;
  if (pulse.TR == 0 || pulse.TF == 0) {
    // The width gives up b once, even when both edges are zero.
    pulse.PW -= b;
    if (pulse.TR == 0) pulse.TR = b;
    if (pulse.TF == 0) pulse.TF = b;
  }
}

void AdjustSpicePulses(LoadContext& context) {
  for (CDevice* d = context.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CIndependentSourceRecord*>(d);
    if (!s || s->description.transientType != kSourceFunctionPulse) continue;
    double* p = s->description.parameters;
    SpicePulseTimes pulse{p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
    AdjustSpicePulse(pulse);
    p[3] = pulse.TR;
    p[4] = pulse.TF;
    p[5] = pulse.PW;
  }
}

}  // namespace orvx
