#include "devices/sources/pulse_edges.h"

#include "core/report/report_message.h"
#include "devices/common/model_walk.h"

namespace orvx {
namespace {
constexpr int kMsgPulseTimes = 11851;
}  // namespace

void OrderPulseEdges(double* p) {
  double e = (p[kPulP3] - p[kPulP2]) * 1e-6;
  if (e == 0) e = 1e-12;
  if (!(p[kPulP2] > p[kPulP1])) p[kPulP2] = p[kPulP1] + e;
  if (!(p[kPulP4] > p[kPulP3])) p[kPulP4] = p[kPulP3] + e;
  if (!(p[kPulP5] > p[kPulP4])) p[kPulP5] = p[kPulP4] + e;
}

int OrderPulseModels(CThread& context) {
  int result = 0;
  ForEachModel(context, kModelPul, [&](ModelRecord& m) {
    if (result || m.ModelValues.size() <= kPulP5) return;
    double* p = m.ModelValues.data();
    OrderPulseEdges(p);
    for (int i = kPulP2; i <= kPulP5; ++i)
      if (p[i] < p[i - 1]) {
        ReportMessage(&context, 0, "EM", kMsgPulseTimes, "Model", m.scopedName.c_str());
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
    pulse.PW -= b;
    if (pulse.TR == 0) pulse.TR = b;
    if (pulse.TF == 0) pulse.TF = b;
  }
}

}  // namespace orvx
