// Device preparation of the BSIM1 and BSIM2 MOSFETs in the temperature
// update (effective geometry, binned, size-dependent parameters), the
// model check's defaults of the three BSIM families, and what the BSIM3
// preparation shares with them.
#pragma once

namespace orvx {

struct LoadContext;

class CMosfetRecord;
class CThread;
struct ModelRecord;

inline constexpr int kMsgWeffNotPositive = 14548;
inline constexpr int kMsgLeffNotPositive = 14549;
inline constexpr int kMsgLeffCvNotPositive = 14550;
inline constexpr int kMsgWeffCvNotPositive = 14551;

// The N-channel rows of the BSIM tables are the even model types.
bool IsNChannel(const ModelRecord& m);
// Reports a geometry message without a context (the part and the value);
// 15055.
int GeometryFailure(const CMosfetRecord& q, int message, double value);

// Values each BSIM2 device derives from its size-dependent set (the
// `derived` vector of the record); the sidewall junction potential at the
// device temperature is kept for BSIM1 devices too.
// After them, for both families, the values of the last accepted time
// point that a predicted step starts from: the drain and junction currents,
// the conductances (cd, cbs, cbd, gm, gds, gmbs, gbd, gbs) and the nine
// intrinsic capacitances.
enum Bsim2Derived {
  kB2CoxWL,
  kB2SqrtPhi,
  kB2Phis3,
  kB2Arg,
  kB12SidewallPotential,
  kB12Accepted,
  kB2DerivedCount = kB12Accepted + 17
};

// The model check's defaults of the BSIM1, BSIM2 and BSIM3 devices, before
// their temperature update, each walking its family in list order. The
// card's series and shunt resistances (RDS, RG, RD, RS, RB, RSH) become the
// conductances the devices use, 1/max(value as given, RMIN), except while
// the netlist is generated again for a further case; an instance's NRG or
// NRB that is not a number becomes 0.
// BSIM1 and BSIM2: a TOX not given or 0 and an IS or JS not above 0 take
// their defaults.
void BSIM1defaults(LoadContext& context);
void BSIM2defaults(LoadContext& context);
// BSIM3: the device's W and L; the NQSMOD and ACNQSMOD selectors made 0 or
// 1, reaching the instances that do not set their own; TOX, JS, U0; the
// oxide capacitance per area; the defaults that follow other parameters
// (TOXM, CF, UC, UC1, DLC, DWC, the overlap capacitances, the gate-edge
// sidewall junction, the noise coefficients, DSUB, NGATE) and the
// reference temperature.
void BSIM3defaults(LoadContext& context);

// Each returns 0 or 15055 after reporting (the run does not start); BSIM3
// has its own in devices/bsim3.
int PrepareBsim1Devices(LoadContext& context, double T);
int PrepareBsim2Devices(LoadContext& context, double T);

}  // namespace orvx
