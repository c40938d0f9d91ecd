// The transfer function's passes through generation and the case set-up.
#include "engine/analysis/transfer_function_client.h"

#include <map>
#include <mutex>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/device_quantities.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/run/source_value_text.h"

namespace orvx {
namespace {

constexpr int kTypeVoltageSource = 30;

std::mutex& ArmLock() {
  static std::mutex lock;
  return lock;
}
std::map<const CThread*, TransferFunctionArm*>& Arms() {
  static std::map<const CThread*, TransferFunctionArm*> arms;
  return arms;
}

int KindOfPart(CThread& context, const std::string& name, ComponentItem** found) {
  DrawingItem* item = FindPart(context, name, -1);
  auto* part = item && item->kind == kItemComponent ? static_cast<ComponentItem*>(item) : nullptr;
  if (found) *found = part;
  return part ? context.GetEffectiveType(part) : 0;
}

int NodeOf(CThread& context, const std::string& name) {
  if (name == "0") return 0;
  return context.FindNodeNumber(name.c_str(), 1, 0);
}

// The loop check met a loop of voltage sources: in an output pass the test
// source closed it, so the output is held by an ideal source.
bool NoteLoop(CThread& context) {
  TransferFunctionArm* arm = ArmedTransferFunction(context);
  if (!arm || !arm->outputPass || !arm->testSource) return false;
  arm->zero = true;
  return true;
}

}  // namespace

void ArmTransferFunction(CThread& context, TransferFunctionArm* arm) {
  std::lock_guard<std::mutex> hold(ArmLock());
  if (arm) {
    Arms()[&context] = arm;
  } else {
    Arms().erase(&context);
  }
}

TransferFunctionArm* ArmedTransferFunction(CThread& context) {
  std::lock_guard<std::mutex> hold(ArmLock());
  const auto it = Arms().find(&context);
  return it == Arms().end() ? nullptr : it->second;
}

namespace {

// An operating point of a transient-type run takes a waveform source at
// its value at time 0, not at its DC value, and the first parameter of
// PULSE, EXP and SFFM (the start value) and of SIN (the offset) sets that
// value: raised with the DC value, the source is raised by the same amount
// whichever of the two the run reads.
void RaiseWaveformStartLevel(CDevice* device) {
  auto* source = device ? device->AsIndependentSource() : nullptr;
  if (!source) return;
  SourceDescription& d = source->description;
  switch (d.transientType) {
    case kSourceFunctionPulse:
    case kSourceFunctionSin:
    case kSourceFunctionExp:
    case kSourceFunctionSffm:
      d.parameters[0] += kTfPerturbation;
      break;
    default:
      break;
  }
}

}  // namespace

bool PerturbSourceDC(CThread& context, const std::string& partName) {
  ComponentItem* part = nullptr;
  const int type = KindOfPart(context, partName, &part);
  if (!part) return false;
  for (CFamilyHeader& family : context.families)
    for (CDevice* d = family.First(); d; d = CDeviceHeader::Next(d)) {
      if (d->part != part) continue;
      const DeviceQuantity dc = FindDeviceQuantity(d, type, -1, "dc.value", false);
      if (!dc.value) continue;
      *dc.value += kTfPerturbation;
      RaiseWaveformStartLevel(d);
      return true;
    }
  return false;
}

int PrepareOutputProbe(CThread& context) {
  TransferFunctionArm* arm = ArmedTransferFunction(context);
  if (!arm || !arm->outputPass) return 0;
  arm->applicable = false;
  arm->testSource = nullptr;
  const OutputProbe probe = ParseOutputProbe(arm->output);
  if (probe.kind == OutputProbe::kCurrent) {
    const int kind = KindOfPart(context, probe.name, nullptr);
    if (IsTransferInputKind(kind) && !IsCurrentInputKind(kind)) {
      arm->applicable = true;
      if (arm->perturbOutput) PerturbSourceDC(context, probe.name);
    }
    return 0;
  }
  if (probe.kind != OutputProbe::kVoltage) return 0;
  const int a = NodeOf(context, probe.nodeA);
  const int b = NodeOf(context, probe.nodeB);
  if (a < 0 || b < 0) return 0;
  int code = 0;
  const double value = arm->nominalOutput + (arm->perturbOutput ? kTfPerturbation : 0);
  arm->testSource = AddAuxSource(context, kTypeVoltageSource, value, a, b, &code, nullptr, kTfTestSourceName);
  // A test source that cannot be made leaves the output impedance out.
  arm->applicable = arm->testSource != nullptr;
  return 0;
}

int RecheckTransferSource(CThread& context) {
  TransferFunctionArm* arm = ArmedTransferFunction(context);
  if (!arm) return 0;
  const int kind = KindOfPart(context, arm->inputSource, nullptr);
  arm->inputKind = IsTransferInputKind(kind) ? kind : 0;
  arm->inputFound = arm->inputKind != 0;
  if (arm->inputFound && arm->perturbInput) PerturbSourceDC(context, arm->inputSource);
  return 0;
}

void InstallTransferFunctionPasses() {
  RegisterGenPass(GenPass::kBindTransferFunction, [](CThread& c, int) { return PrepareOutputProbe(c); });
  SetTransferFunctionLoopNote(NoteLoop);
  LifecycleHooks().transferFunctionRun = [](CThread& c) { return ArmedTransferFunction(c) != nullptr; };
  LifecycleHooks().setupTransferFunction = RecheckTransferSource;
}

GeneratedTransferFunction::GeneratedTransferFunction(CThread& context, std::function<int(CThread&)> solve,
                                                     std::string output, std::string inputSource,
                                                     std::function<void()> finish)
    : context_(context), solve_(std::move(solve)), finish_(std::move(finish)) {
  arm_.output = std::move(output);
  arm_.inputSource = std::move(inputSource);
  previous_ = ArmedTransferFunction(context_);
  ArmTransferFunction(context_, &arm_);
}

GeneratedTransferFunction::~GeneratedTransferFunction() { ArmTransferFunction(context_, previous_); }

namespace {
// Runs the pass's finishing step on every way out of a pass.
struct PassEnd {
  const std::function<void()>& finish;
  ~PassEnd() {
    if (finish) finish();
  }
};
}  // namespace

int GeneratedTransferFunction::TransferPass(int perturb, double* y, double* s, int* inputKind) {
  PassEnd end{finish_};
  arm_.outputPass = false;
  arm_.inputKind = 0;
  arm_.inputFound = false;
  arm_.perturbInput = perturb;
  const int solved = solve_(context_);
  arm_.perturbInput = 0;
  if (solved) return kErrAlreadyReported;
  if (const int code = EvaluateAtOperatingPoint(context_, arm_.output, y)) return code;
  *inputKind = arm_.inputKind;
  if (!arm_.inputKind) return 0;
  return EvaluateAtOperatingPoint(context_, InputQuantityExpression(arm_.inputKind, arm_.inputSource), s);
}

int GeneratedTransferFunction::OutputPass(int perturb, double nominalOutput, double* s, bool* applicable,
                                          bool* zero) {
  PassEnd end{finish_};
  arm_.outputPass = true;
  arm_.perturbOutput = perturb;
  arm_.nominalOutput = nominalOutput;
  arm_.zero = false;
  const int solved = solve_(context_);
  arm_.outputPass = false;
  arm_.perturbOutput = 0;
  *zero = arm_.zero;
  *applicable = arm_.applicable;
  if (arm_.zero) return 0;
  if (solved) return kErrAlreadyReported;
  if (!arm_.applicable) return 0;
  if (arm_.testSource) {
    // The test source has no part of its own: its current is read from its
    // branch of the solution.
    CBranchRecord* branch = BranchOf(arm_.testSource);
    if (!branch || branch->branch < 0 || branch->branch >= static_cast<int>(context_.solution.size()))
      return kErrAlreadyReported;
    *s = context_.solution[static_cast<std::size_t>(branch->branch)];
    return 0;
  }
  return EvaluateAtOperatingPoint(context_, arm_.output, s);
}

}  // namespace orvx
