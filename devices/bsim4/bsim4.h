// The BSIM4 (version 4.7.0) MOSFET family: the defaults of model cards and
// devices with their internal nodes, the layout geometry of the junctions
// and series resistances, the temperature update's walk with the model
// check of each device, the run services (time-step limit, initial
// conditions) and the poly-gate depletion the evaluation applies to the
// gate voltage, and its small-signal stamps and noise sources.
#pragma once

#include <cstddef>
#include <vector>

namespace orvx {

struct SmallSignalContext;

class CBSim4Device;
class CDevice;
class CDeviceHeader;
class CThread;
struct LoadContext;
struct DrawingItem;
struct ModelRecord;
struct StampEntry;
struct Bsim4OperatingPoint;

// Model value slots after the 885 parameters: the emission coefficients of
// the trap-assisted tunnelling currents at the device temperature.
inline constexpr std::size_t kB4ModelNjtsswdT = 887, kB4ModelNjtsswT = 888, kB4ModelNjtsswgT = 889,
                             kB4ModelNjtsT = 890, kB4ModelNjtsswgdT = 891, kB4ModelNjtsdT = 892;

// The model slot of the channel type (+1 N-channel, -1 P-channel).
inline constexpr std::size_t kB4ModelChannelType = 916;

// Instance defaults of a BSIM4 device.
inline constexpr double kB4DefaultLength = 5e-6, kB4DefaultWidth = 5e-6;

// The version a model runs with when it gives none.
inline constexpr const char* kB4RunVersion = "4.7.0";

// CThread::BSIM4defaults: completes the model card and the device with the
// defaults of every parameter neither gave, replacing selectors outside
// their values with a warning. With build set (netlist generation, right
// after the device is bound) it also makes the internal nodes the device
// needs and drops its warnings; with build clear (the model check) the
// card is first normalised and the warnings are reported once for the
// part, unless the quiet-warnings flag is set. 0, or the code of the first
// node that could not be made (the remaining steps still run).
int BSIM4defaults(CThread& context, CBSim4Device& device, bool build);
// The build pass as generation's set-up of a new device.
int PrepareNewBsim4Device(CThread& context, CDevice* device);
// The model check's preparation of a card: dopings above their limits
// taken from per cubic centimetre, the reference temperature, the channel
// type from the model type.
void BSIM4NormaliseModel(CThread& context, CBSim4Device& device, ModelRecord& model);
// A new internal node named by the part and suffix; 0 without a try when
// result already holds an error, else the node (the naming's code in
// result).
int BSIM4NewNode(CThread& context, DrawingItem* part, const char* suffix, int* result);
// The model check's step: BSIM4defaults of every device (build clear) in
// list order; the first nonzero result.
int BSIM4defaultsAll(CThread& context);

// Values a model leaves to the defaults that the temperature update reads
// (drain side from source side, oxide thicknesses from TOXE), for a card
// the defaults have not completed; a value the model gave is kept.
void CompleteBsim4Model(ModelRecord& model);

// Layout geometry. side 1 is the source, any other the drain; MIN 1 gives
// the source the fewer diffusions of an even finger count. The distances
// DMCG and DMDG come already reduced by DMCGT. All return 0.
// The junction perimeters and areas of both sides; a GEOMOD outside 0..10
// is reported and writes none of them.
int PerimAreaGeo(LoadContext& context, double nf, int geo, int minSD, double Weffcj, double DMCG, double DMCI,
                 double DMDG, double* Ps, double* Pd, double* As, double* Ad);
// One side's series resistance in ohms; messages go to the device's part.
int RdseffGeo(LoadContext& context, const CBSim4Device* device, double nf, int geo, int rgeo, int minSD,
              double Weffcj, double Rsh, double DMCG, double DMCI, double DMDG, int side, double* Rtot);
// The resistance of nuEnd end diffusions ending at an isolation edge.
int IsolatedEndResistance(CThread& context, const CBSim4Device* device, double Weffcj, double Rsh,
                          double DMCG, double DMCI, double DMDG, double nuEnd, int rgeo, int side,
                          double* Rend);

// Run services: the running time-step limit narrowed by every device's
// charges (gate, body, drain; the charge deficit with trnqsMod, the
// junction charges with rbodyMod, the mid gate with rgateMod 3), and the
// initial vds, vgs and vbs taken from the solution where the device's IC
// did not give them.
void BSIM4StepLimit(LoadContext& context, double* limit);
void BSIM4ICFromSolution(LoadContext& context);

// The model check of one device, after the temperature update computed the
// device's values: the fatal tests, the resets and (with PARAMCHK 1) the
// warnings of the published model's checks, reported once for the device.
// 15055 when a fatal test failed, else 0.
int BSIM4check(LoadContext& context, ModelRecord& model, CBSim4Device& device);

// The temperature update's pre-processing of one device with the circuit
// at kelvin: the model's values at the device temperature, the effective
// sizes, the binned set and the instance's corrections, without the model
// check. 0, or 15055 after a reported failure.
int ComputeBsim4SizeValues(LoadContext& context, ModelRecord& model, CBSim4Device& device, double kelvin);

// The temperature update of the family at the circuit temperature
// (Celsius): each device's pre-processing, then its model check, in list
// order. 15055 ends the walk at a reported failure (later devices are not
// updated); a caught exception is reported for the device (15060), any
// other failure gives 15111.
int BSIM4temp(LoadContext& context, const double& celsius);

// Family operations: the matrix elements of every device (0, or the code
// of the first failed allocation), the load of every device (0, or the
// code of a reported failure), the voltage history shifted after an
// accepted solution, and the node pairs of the internal nodes.
int Bsim4Setup(CDeviceHeader& header);
int Bsim4Load(CDeviceHeader& header);
void ShiftBSIM4History(LoadContext& context, CDeviceHeader& header);
void Bsim4DeclareNodeLinks(CDeviceHeader& header, int pass);

// The operating point a device's last load left (the values the listing
// and named quantities read).
Bsim4OperatingPoint Bsim4OperatingPointOf(const CBSim4Device& device);

// The small-signal entries of one device at omega, in stamp order (their
// positions depend only on the selectors), and the family's stamp: flag 0
// stamps every device (0 or the first stamping failure); any other flag
// does nothing.
std::vector<StampEntry> Bsim4SmallSignalEntries(const CBSim4Device& device, double omega, double rdsMod,
                                                double igcMod, double igbMod);
int Bsim4AC(SmallSignalContext& context, int flag);
// The unified-model flicker density Ssi at |Vds| vds, f Hz and T kelvin.
double BSIM4FlickerNoise(double vds, const CBSim4Device& device, double f, double T);
// Registers one device's noise sources at f Hz and T kelvin, keeping each
// index in the device; the family's routine does so for every device whose
// model gives no NLEV, after setting all indices to -1.
void BSIM4noise(SmallSignalContext& context, CBSim4Device& device, double f, double T);
int Bsim4Noise(SmallSignalContext& context, double f);

// The effective gate voltage of a depleted poly-silicon gate and its
// derivative by the applied gate voltage. Depletion is modelled only for
// 1e18 < ngate < 1e35 (per cm^3), vgs above vbound and a nonzero gate
// permittivity; elsewhere vgsEff = vgs and the derivative is 1. Returns 0.
int PolyGateDepletion(double vbound, double ngate, double epsgate, double coxe, double vgs, double* vgsEff,
                      double* dVgsEffdVg);

}  // namespace orvx
