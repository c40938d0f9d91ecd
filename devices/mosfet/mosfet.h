// The MOSFET family of the SPICE levels 1 to 3: model check and temperature
// update of the models and devices, matrix set-up, node pairs, the load and
// the rebuilding of device voltages after a saved state is read back.
#pragma once

#include "engine/devices/expansion_records.h"
#include "engine/devices/family_descriptor.h"

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;

// Slots of the MOSFET model table (NMOS and PMOS). From kMosDeviceTemp on
// the slots are computed.
enum MosfetSlot : int {
  kMosLevel,
  kMosVto,
  kMosKp,
  kMosL,
  kMosW,
  kMosGamma,
  kMosPhi,
  kMosLambda,
  kMosRd,
  kMosRs,
  kMosCbd,
  kMosCbs,
  kMosIs,
  kMosPb,
  kMosCgso,
  kMosCgdo,
  kMosCgbo,
  kMosRsh,
  kMosCj,
  kMosMj,
  kMosCjsw,
  kMosMjsw,
  kMosJs,
  kMosTox,
  kMosNsub,
  kMosNss,
  kMosNfs,
  kMosTpg,
  kMosXj,
  kMosLd,
  kMosWd,
  kMosUo,
  kMosUcrit,
  kMosUexp,
  kMosUtra,
  kMosVmax,
  kMosNeff,
  kMosXqc,
  kMosKf,
  kMosAf,
  kMosFc,
  kMosDelta,
  kMosTheta,
  kMosEta,
  kMosKappa,
  kMosRg,
  kMosRb,
  kMosRds,
  kMosJsw,
  kMosN,
  kMosPbsw,
  kMosTt,
  kMosNlev,
  kMosGdsnoi,
  kMosTMeasured,
  kMosTAbs,
  kMosTRelGlobal,
  kMosTRelLocal,
  kMosDeviceTemp,  // 58: device temperature (kelvin)
  kMosVt,          // 59: kT/q at the device temperature
  kMosPolarity,    // 60: +1 N-channel, -1 P-channel (written by generation)
  kMosVbiNominal,  // 61: VTO - p*GAMMA*sqrt(PHI)
  kMosDepletion,   // 62: sqrt(2*eps_si/(q*NSUB)) when derived from NSUB
  kMosSlotCount
};

// The model-type rows of the MOSFET table.
inline constexpr int kModelTypeNmos = 3;
inline constexpr int kModelTypePmos = 16;

// Messages of the check.
inline constexpr int kMsgSubstrateDopingLow = 13661;
inline constexpr int kMsgOxideThickness = 13662;
inline constexpr int kMsgMosWeffNotPositive = 14548;
inline constexpr int kMsgMosLeffNotPositive = 14549;

// Model check steps (model type NMOS or PMOS); the process step may fail
// with 15055 after reporting.
int CheckMosfetProcess(LoadContext& context, int modelType, double T);
void ClampMosfetModels(LoadContext& context, int modelType);
void ConvertMosfetModels(LoadContext& context, int modelType);
// Instance defaults of every device of the Mosfet and BSIM1 to BSIM3 families.
void MosfetInstanceDefaults(LoadContext& context);
// Temperature update: multiplier and parasitic conductances of the same
// families, then the temperature values of the Mosfet family.
void MosfetMultipliers(LoadContext& context);
// The junction values of a MOSFET-like device at Td (kelvin) from a model
// measured at Tn: emission voltage, saturation currents, bulk potential,
// junction capacitances with their forward-bias continuation and the
// critical voltages. The slots name the model table's junction parameters.
struct MosJunctionSlots {
  int is, js, jsw, n, pb, pbsw, cbd, cbs, cj, cjsw, mj, mjsw, fc;
};
void MosJunctionTemperature(CMosfetRecord& device, const double* model, const MosJunctionSlots& slots,
                            double Tn, double Td);
// Fails (15055, after reporting the device) when Leff or Weff is not above 0.
int MosfetTemperature(LoadContext& context, double T);

// Family operations.
void MosfetDeclareNodeLinks(CDeviceHeader& header, int pass);
// The device values of the three convergence-failure lines of the family
// (voltages and critical voltages, drain current, bulk currents), added to
// the context's failure report.
extern const FamilyFailureValues kMosfetFailureValues;
int MosfetSetup(CDeviceHeader& header);
int MosfetLoad(CDeviceHeader& header);
// The small-signal routines: flag 0 stamps every device at the point's
// omega, flag 1 fills its currents and complex power from the solution;
// the noise routine adds the devices' noise sources at frequency f.
int MosfetAC(SmallSignalContext& context, int flag);
int MosfetNoise(SmallSignalContext& context, double f);
// After a saved state is read back: the three voltage sets and the mode of
// every device from the present, last accepted and older solutions.
void MosfetRestoreVoltages(CDeviceHeader& header, const double* present, const double* accepted,
                           const double* older);
// After an accepted time point: the voltage history moves one place.
void MosfetAdvanceStates(LoadContext& context, CDeviceHeader& header);

// The drain-current equations of levels 2 and 3 (reverse-mode voltages
// already exchanged: vgs, vds, vbs are those of the conducting direction;
// vds >= 0). They write gm, gds, gmbs, von, vdsat (without polarity) and
// region; the result is the drain current.
struct MosEquationResult {
  double cdrain = 0, gm = 0, gds = 0, gmbs = 0, von = 0, vdsat = 0;
  int region = 0;  // 0: leave the record's region as it is
};
MosEquationResult MosfetLevel2(const CMosfetRecord& d, const double* model, double vgs, double vds,
                               double vbs, double vt);
MosEquationResult MosfetLevel3(const CMosfetRecord& d, const double* model, double vgs, double vds,
                               double vbs, double vt);
// Step limiting of a MOSFET's type-normalised bias against the values its
// record stored: vgs (or vgd in reverse) and vds by the FET limits with
// threshold von, then the conducting junction; *limited as the junction
// limiter leaves it (1 when it changed the voltage, else 0).
void LimitMosfetBias(const CMosfetRecord& q, double von, double& vbs, double& vbd, double& vgs, double& vds,
                     double& vgd, int* limited);
// Meyer gate capacitances (half values) into capgs, capgd, capgb.
void MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox,
                       double* capgs, double* capgd, double* capgb);

// The operating-point listing of the devices of one model type: of the
// MOSFET levels 1-3 and of the BSIM1-3 families (family), and of BSIM4.
void ListMosfets(LoadContext& context, OperatingPointListing& listing, int family, int type);
void ListBsim4s(LoadContext& context, OperatingPointListing& listing, int type);

}  // namespace orvx
