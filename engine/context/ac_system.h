// The complex small-signal system of AC and loop-gain runs: the AC matrix
// and its element handles, the stamp operations every family's AC routine
// goes through, the stamp pass and the value pass over the families, the
// transposed (adjoint) form used for noise, and the solution of one
// frequency with its iteration rule.
//
// Vectors of an AC-type run hold one complex value per unknown: unknown k
// at doubles 2k (real) and 2k+1 (imaginary); unknown 0 is ground.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

class CThread;
struct SmallSignalContext;
struct LoadContext;
class CDevice;
struct SparseMatrix;

// The noise-source table of a context, rebuilt at every frequency: one
// current source (density in A/sqrt(Hz)) between two nodes per entry, and
// the totals of the point.
struct NoiseTable {
  std::int32_t capacity = 0;  // entries the device counts ask for (the table grows past it if need be)
  std::int32_t count = 0;
  std::vector<double> density;
  std::vector<std::int32_t> first, second;  // nodes; 0 for ground
  std::int32_t outOfMemory = 0;             // an entry could not be added at this point
  double inputScale = 1;                    // the input source's AC magnitude (1.0 for fixed-unit sources)
  std::int32_t inputBranch = 0;             // branch of a voltage-source input, 0 for a current input
  double onoise = 0, gain = 0, inoise = 0;  // V/sqrt(Hz), transfer magnitude, ONOISE/gain
};

// A family's values that cannot move during one sweep (no expression, not
// stepped, not held), copied at the sweep's first point so that the later
// points stamp them without rereading every record.
struct ACSweepValues {
  std::uint64_t sweep = 0;          // the sweep that filled it; 0 never
  std::vector<CDevice*> devices;    // the family's devices in list order
  std::vector<double> values;       // the family's stamped quantity where fixed
  std::vector<std::uint8_t> fixed;  // 1 where values[k] holds for the whole sweep
};

// A later point of the sweep solved along with the present one: the sweep
// and point it is for, the omega it was solved at, and its solution.
struct ACPointAhead {
  std::uint64_t sweep = 0;
  std::int32_t point = -1;
  double omega = 0;
  std::vector<double> solution;
};
inline constexpr int kACPointsAhead = 3;

// The AC side of a simulation context.
struct ACSystem {
  ACSystem() = default;
  ~ACSystem();
  ACSystem(const ACSystem&) = delete;
  ACSystem& operator=(const ACSystem&) = delete;

  SparseMatrix* matrix = nullptr;  // complex; grows as elements are requested
  std::vector<double*> handles;    // one per stamp call of a pass, in call order
  std::int32_t setupPass = 0;      // 1 only while the pass that creates the elements runs
  double omega = 0;                // rad/s
  double frequency = 0;            // Hz
  ComplexValue PGT, PDT, PST;      // generated, dissipated, stored power of the point
  std::int32_t formulaValues = 0;  // a family evaluated a value expression at this point
  std::int32_t iterate = 0;        // a further request to iterate the point
  std::int32_t deviceValues = 0;   // some expression reads device currents or powers: run the value pass
  // Noise: the system is built transposed and excited at the output nodes,
  // held as real indexes (2 x node) into the right-hand side.
  std::int32_t noise = 0;
  std::int32_t noiseOutPlus = 0, noiseOutMinus = 0;
  std::vector<double> savedExcitation;  // the untransposed right-hand side of the last noise pass
  NoiseTable noiseTable;
  std::int32_t pivotRetried = 0;           // the case already retried a singular system with PIVREL 1
  double loadTime = 0;                     // milliseconds spent in stamp passes
  std::int64_t stampCalls = 0;             // stamp calls of the last pass
  std::int64_t setupPasses = 0;            // set-up passes made (statistics)
  std::uint64_t sweep = 0;                 // sweeps begun (counted at a sweep's first solved point)
  std::vector<ACSweepValues> sweepValues;  // by family, kept by the families that use them
  // Points solved ahead (SolveACPointAhead): those from aheadNext up to
  // aheadCount are still to come; aheadRefused is a sweep where solving
  // ahead raised a floating-point flag, whose points are then solved alone.
  ACPointAhead ahead[kACPointsAhead];
  std::int32_t aheadCount = 0, aheadNext = 0;
  std::uint64_t aheadRefused = 0;
  std::int64_t pointsSolvedAhead = 0;  // statistics: points taken from those solved ahead
};

// A family's AC routine: flag 0 stamps admittances and sources, flag 1
// computes each device's current and complex power from the solution.
using ACFamilyRoutine = int (*)(SmallSignalContext& context, int flag);
// Registered once at start-up by the device layer; null removes it.
void RegisterACRoutine(int family, ACFamilyRoutine routine);
ACFamilyRoutine GetACRoutine(int family);

// Families in the order of the stamp pass (family indexes).
const std::vector<int>& ACStampOrder();

// Element operations (0, or 15002 when an element or handle cannot be made
// in the set-up pass; a pass that makes more stamp calls than the set-up
// pass gets kErrInvalidArgument).
int StampReal(SmallSignalContext& context, int row, int col, double x);
int StampImag(SmallSignalContext& context, int row, int col, double x);
// Voltage branch br between p and n: (br,p)+1, (br,n)-1, (p,br)+1, (n,br)-1.
int StampBranch(SmallSignalContext& context, int br, int p, int n);
// Conductance g between a and b: (a,a)+g, (b,b)+g, (a,b)-g, (b,a)-g.
int StampConductance(SmallSignalContext& context, int a, int b, double g);

// The element handles of the next n stamp calls of a pass after the set-up
// pass, taken as n calls would take them; null in the set-up pass or where
// they would run past the set-up pass's calls (the caller then makes the
// calls one by one and meets the error there).
double* const* TakeStampHandles(SmallSignalContext& context, int n);

// The family's per-sweep values: filled (by the family) when their sweep is
// not the present one; null outside a sweep and in the set-up pass.
ACSweepValues* SweepValuesOf(SmallSignalContext& context, int family);

// Selects the AC matrix and its handle list as the context's pair in use.
void SelectACSystem(CThread& context);
// Creates the AC matrix, runs the set-up pass at omega 1000 and orders the
// matrix; 0 or the first code.
int BuildACSystem(CThread& context);
// Drops the AC matrix and its handles (a new operating point, an abort).
void FreeACSystem(CThread& context);

// The stamp pass and the value pass.
int ACLoad(CThread& context);
int ACPowerPass(CThread& context);

// Solves the present frequency (omega set), iterating while value
// expressions move; 0, the solver's code, a family's code or 14190. The
// complex solution is left in the context's solution vector and mirrored
// into its small-signal vector, where expressions read complex values.
int SolveACPoint(CThread& context);

// Coupling coefficient of a mutual inductance (a constant, a model value or
// an expression). The inductor family registers its rule (exactly +-1
// becomes +-0.999999999999999, a magnitude above 1 is reported with 10836
// and refused with 15055); without it, the record's value as it stands.
using CouplingRoutine = int (*)(LoadContext& context, CDevice* mutual, double* k);
void RegisterCouplingRoutine(CouplingRoutine routine);
int CouplingCoefficient(LoadContext& context, CDevice* mutual, double* k);

}  // namespace orvx
