// The GaAsFET family: Curtice, Statz and TriQuint levels of the GASFET
// model type and the Parker-Skellern model type. Its share of the model
// check (clamps, series conductances, depletion coefficients, refusal of
// values the equations divide by), the family's temperature update, node
// pairs, matrix set-up, the load, and the Parker-Skellern admittance the
// small-signal loader uses.
#pragma once

#include <complex>

#include "engine/devices/family_descriptor.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CGaAsFetRecord;

// Slots of the GASFET model table (36 parameters, computed from 36 on).
enum GaAsFetSlot : int {
  kGasLevel = 0,
  kGasVto = 1,
  kGasAlpha = 2,
  kGasBeta = 3,
  kGasB = 4,
  kGasLambda = 5,
  kGasGamma = 6,
  kGasDelta = 7,
  kGasQ = 8,
  kGasRg = 10,  // the three resistances are conductances after the check
  kGasRd = 11,
  kGasRs = 12,
  kGasIs = 13,
  kGasN = 14,
  kGasM = 15,
  kGasVbi = 16,
  kGasCgd = 17,
  kGasCgs = 18,
  kGasCds = 19,
  kGasFc = 20,  // FC*VBI after the check
  kGasVdelta = 21,
  kGasVmax = 22,
  kGasEg = 23,
  kGasXti = 24,
  kGasVtotc = 25,
  kGasBetatce = 26,
  kGasTrg1 = 27,
  kGasTrd1 = 28,
  kGasTrs1 = 29,
  kGasAf = 31,
  kGasTMeasured = 32,
  kGasTAbs = 33,
  kGasTRelGlobal = 34,
  kGasTRelLocal = 35,
  kGasDeviceTemp = 36,
  kGasVt = 37,
  kGasCoefA = 38,
  kGasCoefB = 39,
  kGasCoefC = 40,
  kGasVcrit = 41,
  kGasSlotCount = 42
};
// Slots of the Parker-Skellern table (50 parameters, computed from 50 on).
enum ParkerSkellernSlot : int {
  kPsLevel = 0,
  kPsVto = 1,
  kPsBeta = 2,
  kPsRg = 3,
  kPsRd = 4,
  kPsRs = 5,
  kPsIs = 6,
  kPsN = 7,
  kPsVbi = 8,
  kPsCgd = 9,
  kPsCgs = 10,
  kPsCds = 11,
  kPsFc = 12,
  kPsEg = 13,
  kPsXti = 14,
  kPsVtotc = 15,
  kPsBetatce = 16,
  kPsTrg1 = 17,
  kPsTrd1 = 18,
  kPsTrs1 = 19,
  kPsAf = 21,
  kPsTMeasured = 22,
  kPsTAbs = 23,
  kPsTRelGlobal = 24,
  kPsTRelLocal = 25,
  kPsAcgam = 26,
  kPsDelta = 27,
  kPsHfeta = 28,
  kPsHfe1 = 29,
  kPsHfe2 = 30,
  kPsHfgam = 31,
  kPsHfg1 = 32,
  kPsHfg2 = 33,
  kPsIbd = 34,
  kPsLambda = 35,
  kPsLfgam = 36,
  kPsLfg1 = 37,
  kPsLfg2 = 38,
  kPsMvst = 39,
  kPsMxi = 40,
  kPsP = 41,
  kPsQ = 42,
  kPsTaud = 43,
  kPsTaug = 44,
  kPsVbd = 45,
  kPsVst = 46,
  kPsXc = 47,
  kPsXi = 48,
  kPsZ = 49,
  kPsDeviceTemp = 50,
  kPsVt = 51,
  kPsCoefA = 52,
  kPsCoefB = 53,
  kPsCoefC = 54,
  kPsVcrit = 55,
  kPsZTerm = 56,  // sqrt(Z + 1)/2
  kPsSlotCount = 57
};

// Message of the check: a value the equations divide by is not positive.
inline constexpr int kMsgGaAsFetNotPositive = 13663;

void ClampGaAsFetModels(LoadContext& context);
void PrepareGaAsFetModels(LoadContext& context);
// Refuses (15055 after reporting) models whose ALPHA or VBI (levels 1 to 3)
// or VBI - VTO (Parker-Skellern) is not positive.
int CheckGaAsFetDivisors(LoadContext& context);
// The family's temperature update (T the circuit temperature, degrees C).
void GaAsFetUpdateTemperature(LoadContext& context, double T);

// Drain current of one level in the conducting direction (vds >= 0; the
// load mirrors reverse mode): the current and its derivatives by the gate
// voltage and by vds; region 1 saturation, 2 conducting (Curtice), 6
// linear, 3 cut off.
struct GaasfetScratch {
  double vgs = 0, vds = 0, beta = 0, vto = 0, lambda = 0, b = 0, q = 0, gamma = 0, delta = 0, alpha = 0;
  double cdrain = 0, gm = 0, gds = 0;
  int region = 3;
};
void CurticeCurrent(GaasfetScratch& s);
void StatzCurrent(GaasfetScratch& s);
void TriQuintCurrent(GaasfetScratch& s);

// The Statz gate charge and its two capacitances.
struct GateCharge {
  double charge = 0, capgs = 0, capgd = 0;
};
GateCharge StatzCharge(double vgs, double vgd, double vbi, double inverseAlpha, double vto, double vdelta,
                       double vmax, double cgs, double cgd);

// Parker-Skellern level: current with gate diodes, charge function, the
// advance of the filtered states and the small-signal admittance.
struct ParkerSkellernResult {
  double cgs = 0, ggs = 0, cgd = 0, ggd = 0, cdrain = 0, gm = 0, gds = 0;
};
ParkerSkellernResult ParkerSkellernLoad(LoadContext& context, CGaAsFetRecord& device, double vgs, double vgd);
GateCharge ParkerSkellernChargeFunction(const CGaAsFetRecord& device, double vgs, double vgd);
void ParkerSkellernCharge(LoadContext& context, CGaAsFetRecord& device, double vgs, double vgd);
void ParkerSkellernAdvance(LoadContext& context, CDeviceHeader& header);
void ParkerSkellernAdmittance(const CGaAsFetRecord& device, double vgs, double vgd, double id, double omega,
                              std::complex<double>& gm, std::complex<double>& gds);

void GaAsFetDeclareNodeLinks(CDeviceHeader& header, int pass);
int GaAsFetSetup(CDeviceHeader& header);
int GaAsFetLoad(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int GaAsFetAC(SmallSignalContext& context, int flag);
int GaAsFetNoise(SmallSignalContext& context, double f);
extern const FamilyFailureValues kGaAsFetFailureValues;

// The operating-point listing of the family's devices of one model type.
void ListGaAsFets(LoadContext& context, OperatingPointListing& listing, int type);

}  // namespace orvx
