#include "devices/common/preparation.h"

#include <array>
#include <exception>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "engine/context/device_preparation.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

std::array<PreparationStep, static_cast<int>(CheckStep::Count)> g_checkSteps{};
std::array<PreparationStep, static_cast<int>(TemperatureStep::Count)> g_temperatureSteps{};

template <class Body>
int Guarded(LoadContext& context, const char* method, Body body) {
  try {
    MathGuardScope guard;
    return body();
  } catch (std::exception& e) {
    AppendErrorStack(e, method);
    ReportText(context.owner, 0, "%s", e.what());
    return kErrAlreadyReported;
  }
}

// Runs every registered step in order; a step that may fail and does ends
// the walk with its code.
template <class Step, std::size_t N>
int RunSteps(LoadContext& context, double T, const std::array<PreparationStep, N>& steps,
             bool (*mayFail)(Step)) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!steps[i]) continue;
    const int code = steps[i](context, T);
    if (code && mayFail(static_cast<Step>(i))) return code;
  }
  return 0;
}

}  // namespace

void RegisterCheckStep(CheckStep step, PreparationStep body) { g_checkSteps[static_cast<int>(step)] = body; }
void RegisterTemperatureStep(TemperatureStep step, PreparationStep body) {
  g_temperatureSteps[static_cast<int>(step)] = body;
}

bool CheckStepMayFail(CheckStep step) {
  switch (step) {
    case CheckStep::Opamps:
    case CheckStep::MosfetProcessN:
    case CheckStep::MosfetProcessP:
    case CheckStep::PulseModels:
    case CheckStep::GaAsFetConductances:
    case CheckStep::Bsim4Checks:
    case CheckStep::SwitchResistances:
    case CheckStep::TransmissionLines:
      return true;
    default:
      return false;
  }
}

bool TemperatureStepMayFail(TemperatureStep step) {
  return step == TemperatureStep::MosfetSpiceLevels || step == TemperatureStep::LossyLines ||
         (step >= TemperatureStep::Bsim1 && step <= TemperatureStep::Ekv);
}

int ModelCheck(PreparationContext context, double T) {
  return Guarded(context.load, "CThread::modchk", [&] {
    // The check converts units and fills derived values in place: it starts
    // from the values as given, whichever check ran before (a case's check
    // after generation's converted NSUB, NSS and UO a second time).
    RestoreModelReferenceValues(*context.load.owner);
    ClearWarnedModelNames();
    context.thermalVoltage = kBoltzmann * (T + kCelsiusToKelvin) * kInverseCharge;
    return RunSteps(context.load, T, g_checkSteps, CheckStepMayFail);
  });
}

int TemperatureUpdate(PreparationContext context, double* T) {
  return Guarded(context.load, "CThread::tmpupd", [&] {
    // The computations below divide by kelvin values and take their
    // logarithms: a run temperature at or below absolute zero is replaced.
    if (!(*T > kLowestTemperature)) {
      ReportMessage(context.load.owner, 0, "E", 13588);
      *T = kReplacementTemperature;
    }
    const double t = *T;
    context.temperature = t + kCelsiusToKelvin;
    context.maxConductance = context.load.options.RMIN > 0 ? 1 / context.load.options.RMIN : 1e50;
    return RunSteps(context.load, t, g_temperatureSteps, TemperatureStepMayFail);
  });
}

}  // namespace orvx
