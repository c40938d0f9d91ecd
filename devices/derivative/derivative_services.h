// The device layer's differentiation as the generation layer's derivative
// services: capacitance and inductance derived from CHARGE and FLUX texts,
// and the compiled partial derivatives of function sources.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CRPNHeader;
class CThread;

// The derivative of `text` with respect to `placeholder`, a name the text
// uses as a variable (it need not be a name of the circuit), as text in
// which the placeholder stands for itself. 0; 870 with the compiler's or the
// refusal's message in *out; 10591 when the derivative grows too large;
// 15002.
int DifferentiateTextByPlaceholder(CThread& context, std::string_view text, std::string_view placeholder,
                                   std::string* out);

// The compiled partial derivative of a compiled expression with respect to
// the solution entry at `variable`. 0, 870, 10591 or 15002.
int BuildPartialDerivative(CThread& context, const CRPNHeader& expression, CRPNHeader& target,
                           const double* variable, int level);

// Registers both with the generation layer.
void InstallDerivativeServices();

}  // namespace orvx
