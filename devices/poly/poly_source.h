// Controlled sources whose output is a polynomial of one or more
// controlling voltages or currents (G, F, E, H with POLY): set-up, node
// pairs and the load, which linearises the polynomial at the present
// controlling values.
#pragma once

#include <vector>

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CSpicePolyRecord;

// Advances an exponent vector of n inputs to the next monomial: all first
// degree terms x1..xn, then x1^2, x1*x2, .., xn^2, then the third degree,
// and so on. From all zeros the first call gives x1.
void NextPolyExponents(int* exponents, int n);

// which = 0: the polynomial's value at the inputs' present values; which =
// j: its partial derivative by input j. A non-zero result below 1e-30 in
// magnitude becomes +-1e-30, one above 1e30 becomes +-1e30.
double PolyValue(const CSpicePolyRecord& source, int which);

// The controlling value V(a) - V(b) the iteration mode asks for; *limited
// is set where the value is not the present solution's (or was moved).
double ControllingValue(const LoadContext& t, double initialValue, int a, int b, int* limited);

// 1 (counting one non-converged quantity) when an output current changed
// by more than the tolerances, else 0; currents below VNTOL on both sides
// never count.
int PolyCurrentChanged(LoadContext& t, double newValue, double oldValue);

void PolyDeclareNodeLinks(CDeviceHeader& header, int pass);
int PolySetup(CDeviceHeader& header);
int PolyLoad(CDeviceHeader& header);
// The small-signal routine: flag 0 stamps every input's first-order
// coefficient at the operating point, flag 1 fills the source's current
// and generated power.
int SpicePolyAC(SmallSignalContext& context, int flag);

// The operating-point listing of the family's devices.
void ListSpicePolys(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
