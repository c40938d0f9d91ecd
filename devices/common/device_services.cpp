#include "devices/common/device_services.h"

#include <memory>
#include <string>

#include "devices/common/named_quantities.h"
#include "devices/common/preparation.h"
#include "devices/convolution/convolution.h"
#include "devices/derivative/derivative_services.h"
#include "devices/derivative/symbolic_derivative.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/transient.h"
#include "engine/context/context_expr_circuit.h"
#include "engine/context/device_preparation.h"
#include "engine/context/numeric_output.h"
#include "engine/context/owned_context.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/transient_context.h"
#include "engine/solve/solve_types.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/ui/calculator.h"

namespace orvx {

void InstallDeviceServices() {
  // The listings of the numeric output read these families' quantities by name.
  SetDeviceQuantitySource({NamedOperatingPointQuantity});
  InstallNoiseAnalysis();
  // PWL sources with a TRIGGER play from the moment their expression holds.
  SetSourceTriggerEvaluator(EvaluatePwlTrigger);

  // The run-wide histories: every family's own slots, in the order of the
  // list; the frequency-domain sources convolve in transient runs (their
  // hooks chain after these).
  TransientHooks& run = TranHooks();
  if (!run.acceptHistories)
    run.acceptHistories = [](TransientContext& c) {
      AcceptFamilyHistories(c.loadContext);
      return 0;
    };
  if (!run.stepBackHistories)
    run.stepBackHistories = [](TransientContext& c) { StepBackFamilyHistories(c.loadContext); };
  if (!run.resetHistories)
    run.resetHistories = [](TransientContext& c) { ResetFamilyHistories(c.loadContext); };
  InstallConvolutionRunHooks();

  RegisterDevicePreparation({ModelCheck, TemperatureUpdate});

  // The expression language's derivative function differentiates here.
  RegisterSymbolicDerivative(
      [](CThread* context, const CRPNHeader& expression, CRPNHeader& out, const void* variable) {
        return SetupDerivative(context, expression, out, variable, expression.mode);
      });
  // The calculator's differentiate page, in the chosen document's context
  // or, without one, in a context of its own.
  SetCalculatorDerivative([](CThread* context, std::string_view text, std::string_view variable, int mode,
                             ExprNameTable* names, std::string* out) {
    std::unique_ptr<OwnedContext> own;
    if (!context) {
      own = std::make_unique<OwnedContext>();
      context = &own->Context();
    }
    std::string name(variable);
    return DifferentiateExpression(*context, text, name, *out, mode, names);
  });
  // Generation derives CHARGE and FLUX values and function-source partials.
  InstallDerivativeServices();
}

}  // namespace orvx
