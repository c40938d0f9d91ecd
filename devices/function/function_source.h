// The function source family (NFI current, NFV voltage): the output is the
// value of an expression of the circuit's unknowns, linearised for Newton
// with algebraic, numeric or no partial derivatives.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CFunctionSourceRecord;
struct ComponentItem;

// Derivative modes of a function source.
inline constexpr int kDerivativeNumeric = 0, kDerivativeAlgebraic = 1, kDerivativeZero = 2;

// An algebraic derivative as stamped: exactly 0 becomes 1e-16, exactly 1
// becomes 0.999999999999999 (so no stamp is exactly 0 or forms an exactly
// singular unit loop), a magnitude below 1e-50 becomes +-1e-50.
double LimitAlgebraicDerivative(double h);

// The numeric partial derivative of the source's expression by unknown c,
// whose value the expression gave as a: difference quotients with steps
// 1e-6 .. 1e-2 (absolute at or near 0, else relative) until the change is
// not lost in rounding; the result's magnitude is held within 1e-20 ..
// 1e30. The unknown keeps its value. 0 or the evaluation's code (15060
// reported).
int NumericDerivative(LoadContext& t, CFunctionSourceRecord& s, int c, double a, double* h);

// The component whose transfer function a window is computing (null when
// none): its function source adds 1e-6 to its value. The window sets and
// clears it around its runs.
void SetTransferFunctionInput(const ComponentItem* part);

void FunctionDeclareNodeLinks(CDeviceHeader& header, int pass);
int FunctionSetup(CDeviceHeader& header);
int FunctionLoad(CDeviceHeader& header);
// The small-signal routine (flag 0 stamps every source at the point's
// omega, flag 1 fills its current and generated power) and the sources'
// noise at frequency f (15055 after a reported failure).
int FunctionSourcesAC(SmallSignalContext& context, int flag);
int FunctionSourceNoise(SmallSignalContext& context, double f);

// The operating-point listing of the family's devices.
void ListFunctionSources(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
