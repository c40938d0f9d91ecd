/*
 * Loads controlled sources whose gain is a transfer function of S. Before devices are loaded, the
 * family's impulse responses are prepared by sampling each transfer function along the frequency
 * axis; each device then stamps either its DC gain or one convolution step. Sampling and the DC
 * gain both work by setting the run's shared frequency and damping and evaluating the expression,
 * so both must put these values back.
 */
#include "devices/laplace/laplace_source.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/expansion.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/eval_context.h"

namespace orvx {
namespace {

constexpr int kReasonLaplace = 28;
constexpr int kOpLaplaceS = 29;
// sigma tstop: the damping of the sampled response, so that the tail the
// finite transform folds back onto the first half is e^-13 smaller.
constexpr double kDampingTimesStop = 6.5;
// The DC gain of k/s stands in for its infinite one.
constexpr double kIntegratorGain = 1e-20;

CLaplaceSourceRecord& Record(CDevice* d) { return *static_cast<CLaplaceSourceRecord*>(d); }

// Maps the record kind onto the controlled-source kind by subtracting 31, so kinds 31 to 34 become
// 0 to 3.
ControlledPins Pins(const CLaplaceSourceRecord& s) {
  return {s.recordKind - kLaplaceKindFirst, s.branch, s.node1, s.node2, s.outputPlus, s.outputMinus};
}
ControlledPins PinsOf(CDevice* d) { return Pins(Record(d)); }
int PointsOf(CDevice* d) { return Record(d).sampling.points; }

int LoadLaplaceDevice(TransientContext& t, CDevice* device) {
  CLaplaceSourceRecord& s = Record(device);
  ConvolutionChannel& c = s.channel;
  const ControlledPins pins = Pins(s);
  const int kind = pins.kind;
  if (!t.loadContext.matrixReady) {
    // The structure pass: every reserved element is consumed.
    t.loadContext.StampDependentSource(kind, 0);
    // The input, the channel and the reported values stay untouched in this pass; only the matrix
    // positions matter.
    return 0;
  }
  const double x = ControlledInputValue(t.loadContext, pins);
  double w = 0, a = 0, u = 0;
  if (t.loadContext.operatingPoint) {
    double& sigma = t.expression.transientS;
    const double savedSigma = sigma;
    // The DC gain is wanted on the undamped axis, so the damping is set aside here and restored on
    // each way out, including the error return.
    sigma = 0;
    // For a real k the real part of k/S on the undamped axis is 0, so the gain is set to a tiny
    // constant without evaluating the expression.
    if (IsPureIntegrator(s)) {
      w = kIntegratorGain;
    } else {
      const double savedF = t.expression.F;
      t.expression.F = kFirstSampleFrequency;
      ComplexValue H;
      const int code = LaplaceTransferAt(t.loadContext, s, &H);
      t.expression.F = savedF;
      sigma = savedSigma;
      if (code) return code;
      w = H.re;
      // Starts the channel from the DC solution: with x = 2, w = 0.5 and dt = 1e-9, inputArea0
      // becomes 2e-9 and output0 becomes 1.
      c.inputArea0 = x * s.sampling.dt;
      c.output0 = w * x;
    }
    sigma = savedSigma;
  } else {
    u = ConvolutionSourceStep(t, c, s.sampling, pins, x, &w, &a);
  }
  // A change beyond the check is recorded against the device but is no error: the stamp still
  // follows and the load returns 0.
  if (SourceAndInputChanged(t.loadContext, kind, u, c.lastOutput, x, c.lastInput))
    t.loadContext.RecordDeviceFailure(&s, kReasonLaplace, 0);
  // At the operating point the output is the DC gain times the input.
  StampControlledOutput(t.loadContext, pins, w, a, t.loadContext.operatingPoint ? w * x : u, s.reported);
  return 0;
}

}  // namespace

bool IsPureIntegrator(const CLaplaceSourceRecord& s) {
  if (!s.expression.compiled) return false;
  // In postfix order 5/S is exactly constant, S, divide. 1/(S+1) has five nodes and is evaluated
  // normally.
  const std::vector<const RPNNode*> nodes = s.expression.compiled->Nodes();
  return nodes.size() == 3 && (nodes[0]->op == kOpConstant || nodes[0]->op == kOpRealAddress) &&
         nodes[1]->op == kOpLaplaceS && nodes[2]->op == kOpDivide;
}

int LaplaceTransferAt(LoadContext& t, CLaplaceSourceRecord& s, ComplexValue* H) {
  *H = ComplexValue{};
  return EvaluateRecordExpressionComplex(t, &s, s.expression, H);
}

int LaplaceDetermineImpulseResponse(TransientContext& t) {
  CDeviceHeader& family = t.families[kFamLaplaceSource];
  SampleArrays work;
  if (work.AllocateForFamily(family, PointsOf)) return kErrOutOfMemory;
  double& sigma = t.expression.transientS;
  const double savedF = t.expression.F;
  int code = 0;
  for (CDevice* d = family.First(); d && !code; d = CDeviceHeader::Next(d)) {
    CLaplaceSourceRecord& s = Record(d);
    const ConvolutionSampling& sampling = s.sampling;
    const int N = sampling.points, half = N / 2;
    // Also protects the scaling below, since half would be 0.
    if (N < 2) continue;  // not planned: the device convolves nothing
    sigma = kDampingTimesStop / ConvolutionStopTime(t);
    t.expression.F = kFirstSampleFrequency;
    // Takes half + 1 samples, both ends included: N = 1024 gives 513, the last at 512 df above the
    // first frequency.
    for (int i = 0; i <= half && !code; ++i) {
      ComplexValue H;
      code = LaplaceTransferAt(t.loadContext, s, &H);
      work.re[static_cast<std::size_t>(i)] = half * H.re;
      work.im[static_cast<std::size_t>(i)] = half * H.im;
      t.expression.F += sampling.df;
    }
    t.expression.F = savedF;
    if (!code) code = ImpulseResponse(t, work.re.data(), work.im.data(), sampling, s.channel.h, false);
  }
  // Only the sampling sees the damping: every other evaluation of S in any
  // run is j 2 pi F.
  sigma = 0;
  t.expression.F = savedF;
  return code;
}

void LaplaceDeclareNodeLinks(CDeviceHeader& header, int pass) {
  DeclareControlledFamily(header, pass, PinsOf);
}

int LaplaceSetup(CDeviceHeader& header) { return ReserveControlledFamily(header, PinsOf); }

int LaplaceLoad(CDeviceHeader& header) {
  TransientContext& t = *header.load->transient;
  if (header.count < 1) return 0;
  // A failure while sampling ends the load here, before any device is stamped with an unfinished
  // response.
  if (const int code = PrepareFamilyResponses(
          t, header, kReadyLaplace, LaplaceDetermineImpulseResponse,
          [](CDevice* d) -> ConvolutionChannel& { return Record(d).channel; }, PointsOf))
    return code;
  return GuardedFamilyLoad(header, "CLaplaceSourceHeader::LoadDevices", LoadLaplaceDevice);
}

}  // namespace orvx
