// The Inductor family with the couplings it drives: set-up, load,
// temperature update and AC stamps of inductors (value, IND model, flux
// expression, companion source), the mutual couplings between two windings,
// and windings on a magnetic core solved with a hysteresis model.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CDevice;
class CDeviceHeader;
class CThread;
struct LoadContext;
class OperatingPointListing;
class CCoreRecord;
class CInductorRecord;
class CMutualInductorRecord;

// Model-type row of the IND model and its slots.
inline constexpr int kModelInd = 13;
enum InductorSlot : int {
  kIndL = 0,
  kIndIl1,
  kIndIl2,
  kIndTc1,
  kIndTc2,
  kIndTMeasured,
  kIndTAbs,
  kIndTRelGlobal,
  kIndTRelLocal,
  kIndCp,
  kIndRs
};

// Slots of the CORE model.
enum CoreSlot : int { kCoreArea = 0, kCorePath, kCoreGap, kCoreMs, kCoreA, kCoreC, kCoreK };

// Vacuum permeability, H/m.
inline constexpr double kMu0 = 1.2566370614359173e-6;

// Failure kinds noted for the non-convergence listing.
inline constexpr int kFailCoreSolve = 19;
inline constexpr int kFailCoreM = 20;
inline constexpr int kFailCoreH = 21;
inline constexpr int kFailInductance = 22;
inline constexpr int kFailFlux = 35;

// Message: a coupling coefficient outside -1..1.
inline constexpr int kMsgCouplingRange = 10836;

// Family operations (node pairs are the resistors' ResistorDeclareNodeLinks).
int InductorSetup(CDeviceHeader& header);
int InductorLoad(CDeviceHeader& header);
void InductorUpdateTemperature(LoadContext& context, double T);
// The time step the truncation error of every inductor's flux allows.
double InductorTruncation(LoadContext& context, CDeviceHeader& header, double running);
// Flag 0 stamps the branch rows at the point's omega, flag 1 adds each
// inductor's complex power to the point's totals; the mutual inductances
// take part in the stamp pass only.
int InductorAC(SmallSignalContext& context, int flag);
int MutualInductorAC(SmallSignalContext& context, int flag);

// Whether a function source stands in for the inductor (it then reserves
// and stamps no rows of its own).
bool HasCompanion(const CInductorRecord& l);
// An inductor with IC is left out of the matrix in the operating point and
// the pseudo-transient phase.
bool HeldByInitialCondition(const LoadContext& t, const CInductorRecord& l);

// The n-th inductor of the family, counting from 1; null when there is none.
CInductorRecord* FindInductor(LoadContext& context, int n);

// Steps of the load, callable on their own (the periodic steady-state
// iteration updates the cores before its passes).
int UpdateInductances(LoadContext& context);
int LoadTheInductors(LoadContext& context);

// Couplings.
int EvaluateCoupling(LoadContext& context, CMutualInductorRecord& mutual, double* K);
int SetupMutuals(LoadContext& context);
int UpdateLinearMutuals(LoadContext& context);
int LoadTheMutuals(LoadContext& context);
double MutualFluxTerm(const LoadContext& context, const CInductorRecord& winding, double x);

// Magnetic cores.
int UpdateCoreMutuals(LoadContext& context);
void SolveCore(LoadContext& context, CCoreRecord& core);
void CoreWindingUpdate(LoadContext& context, CInductorRecord* winding, double K);
int CoreValueChanged(LoadContext& context, double a, double b);
// kind 0 clears, 1 saves at an accepted point, 2 restores after a rejected step.
void ShiftCoreStates(LoadContext& context, int kind);
// direction 0 cores to array, 1 array to cores, 2 only counts; the values
// start after the first 3 * equations + 10 entries. The number of values.
int PackCoreStates(LoadContext& context, double* array, int direction);
// The six history values of the cores PackCoreStates packs, one core (of
// the couplings that have one, in their order) at a time: the number of
// such cores, and core `index`'s values copied out (direction 0) or in (1).
int CoreHistoryCount(LoadContext& context);
void TransferCoreHistory(LoadContext& context, int index, double values[6], int direction);
// Derived constants of a core from its CORE model.
void PrepareCore(CCoreRecord& core);

// Pass limit of the core solve.
inline constexpr int kCorePassLimit = 50;

// The operating-point listing of the family's devices.
void ListInductors(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
