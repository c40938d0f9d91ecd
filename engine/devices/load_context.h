// What a device family's load, truncation check, acceptance step and noise
// evaluation see of the run: the solution and state vectors, the
// integration coefficients, the mode words, the stamp handles, the
// convergence and failure records, the floating-point guard with the run's
// error record, and a few services the context answers. The context builds
// one when it is made and hands it to every family header it owns; a family
// reads nothing else of the run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/model_types.h"
#include "engine/devices/modes.h"
#include "engine/devices/simulator_options.h"

namespace orvx {

class CDevice;
class CDeviceHeader;
class CThread;
struct TransientContext;
struct CNodeList;
struct ErrorContext;
struct ModelList;
class SparseMatrix;
struct ACSystem;
struct ACRunState;
struct LoopGainBase;
struct ExprContext;
struct KitAnalysisContext;
struct KitSimulatorInterface;

inline constexpr int kFailureListSize = 20;

// The convergence tolerance of two successive values: reltol times the
// larger magnitude, plus the absolute floor.
inline double ConvergenceTolerance(double a, double b, double reltol, double absolute) {
  return reltol * std::max(std::fabs(a), std::fabs(b)) + absolute;
}

// Derived at the start of every load pass; the families read them.
struct LoadFlags {
  bool dcSolve = false;
  bool notFirstJunction = false;
  bool timeOrSmallSignal = false;
  bool sweepContinuation = false;
  bool dynamic = false;
  bool steadyStart = false;
  bool firstTimePoint = false;
  bool chargeStorage = false;
};

// Tolerances derived from the options by CThread::SetUp.
struct WorkingTolerances {
  double reltolPowerTerm = 0;
  double reltolFraction[2] = {0, 0};
  double RELTOL = 0, ABSTOL = 0, VNTOL = 0;
  double loosenedRELTOL = 0;
  double loosenedVNTOL = 0;
};

// One entry of the non-convergence failure list.
struct FailureRecord {
  std::int32_t kind = 0;
  std::int32_t node = 0;
  const CDevice* device = nullptr;
  double value = 0;
};

// What a load may ask of the run beyond its own fields; the context answers.
class LoadServices {
 public:
  // The step the first count states of every device of the family allow.
  virtual double LeadingStatesStep(const CDeviceHeader& header, int count, double running) const = 0;
  // The step state k allows (running: the smallest so far), with the run's
  // truncation tolerance unless trtol is given.
  virtual double TruncationStep(int k, double running, double trtol = -1) = 0;
  // The step the count states listed allow, each taken alone with the run's
  // truncation tolerance (the terms of the step worked out once).
  virtual double StatesStep(const int* states, int count, double running) const = 0;
  // Lists a warning of the kind for the model entry (once per entry and
  // kind, as the model list keeps them).
  virtual void RecordModelWarning(int entryIndex, std::string_view text, int kind) = 0;
  // The run's plot document replays stored device states.
  virtual bool ReplayingDeviceStates() const = 0;
  // Adds value at (row, column) of the periodic steady state's collecting
  // matrix; nothing without a collector.
  virtual void AddAuxiliaryElement(int row, int column, double value) = 0;
  // The set-up's reservation of matrix elements, the handles appended to
  // the handle list in use: one element, the four of a pair, and those of a
  // dependent source of kind k; 0 or the first failure's code.
  virtual int AllocMatrixElement(int row, int column) = 0;
  virtual int AllocPairElements(int a, int b) = 0;
  virtual int AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) = 0;
  // The pair's four elements when shunts are wanted, the four a
  // transconductance from (a, b) into rows c and d needs, and the four of a
  // branch row a between nodes b and c.
  virtual int AllocShuntElements(int a, int b) = 0;
  virtual int AllocCrossElements(int a, int b, int c, int d) = 0;
  virtual int AllocBranchElements(int a, int b, int c) = 0;
  // The model list of the netlist being prepared (the one the context's
  // definitions row reads), as the model checks and temperature updates
  // find a model's name and its AKO parent there.
  virtual ModelList& CurrentModels() = 0;
  // A run message of the flags' kinds (numeric output, status, error
  // window) with the text as it stands.
  virtual void RunMessageText(unsigned flags, const std::string& text) = 0;

 protected:
  ~LoadServices() = default;
};

// The context's family headers by family index, as loads that walk another
// family's records (mutual inductors, controlling sources) read them.
struct FamilyHeaders {
  CDeviceHeader* const* headers;
  CDeviceHeader& operator[](int family) const { return *headers[family]; }
};

struct LoadContext {
  // ---- vectors (solution-sized ones hold equations + 2)
  std::vector<double>& solution;
  std::vector<double>& previousSolution;
  std::vector<double>& rhs;
  std::vector<double>& state;
  std::vector<double>& stateDerivative;
  std::vector<double>& smallSignal;
  std::vector<double> (&acceptedSolution)[2];

  // ---- stamps: the handle list in use and the cursor the loads advance
  std::vector<double*>*& handleList;
  std::size_t& elementCursor;

  // ---- modes and run words
  const SimulatorOptions& options;
  const LoadFlags& loadFlags;
  const WorkingTolerances& tolerances;
  const std::int32_t& initMode;
  const std::int32_t& analysisMode;
  const std::int32_t& analysisKind;
  const std::int32_t& useInitialConditions;
  const std::int32_t& collectAuxMatrix;
  const std::int32_t& bypassAllowed;
  const std::int32_t& operatingPoint;
  const std::int32_t& pseudoTransient;
  const std::int32_t& iteration;
  const std::uint64_t& loadPasses;
  const std::uint64_t& newtonLoop;
  const std::int32_t& periodicSteadyState;
  const std::int32_t& dcForm;
  const std::int32_t& dcSolve;
  const std::int32_t& matrixReady;
  const std::int32_t& shuntsAllocated;
  const std::int32_t& pointCounter;
  const double& temperature;
  const double& sourceFactor;
  const double& thermalVoltage;
  const double& maxConductance;      // 1/RMIN (1e50 for RMIN 0)
  const std::int32_t& reGenerating;  // a further step or case is being generated again
  const std::int32_t& nodeCount;     // unknowns 1..nodeCount are node voltages, the rest branches
  const std::int32_t& equationCount;
  // The smoothing fraction generation gave the table and function sources.
  const double& smoothingFraction;
  // The step the loads allow (lowered by a load that needs a shorter one).
  double (&loadStepLimit)[2];
  // The compact-model kit's view of the analysis, the kit families' pass
  // (1 while they load, 0 while they are set up) and the count of netlist
  // frees (a refused kit parameter is reported once per netlist); what the
  // kit's own evaluation is handed (its element list, the pass's iteration),
  // the set-up's element handles and the AC run's frequency its noise reads.
  KitAnalysisContext& kitContext;
  std::int32_t& kitLoadFlag;
  KitSimulatorInterface& kitInterface;
  std::vector<double*>& elementHandles;
  const double& acFrequency;
  const std::uint32_t& netlistSerial;

  // ---- integration
  const double (&ag)[7];
  const double& ag0;
  const double& ag1;
  const std::int32_t& integrationOrder;
  const double& time;
  const double& dt;
  const double& stepRatio;
  const double& stepRatioPlusOne;
  const double& caseStartTime;

  // ---- convergence, failures, totals
  std::int32_t& nonConverged;
  FailureRecord (&failures)[kFailureListSize];
  std::int32_t& failureCount;
  double& failureTime;
  double (&powerTotals)[6];

  FamilyHeaders families;
  // The bound models by model type, as the loads that walk by model (the
  // lossy lines) read them.
  CNodeList (&modelLists)[kModelTypeCount];

  // The floating-point guard and the run's error record.
  ErrorContext& errors;
  LoadServices& services;

  // The context this view belongs to, opaque here: handed back to what
  // takes the whole context (the listing's writer, a coupling's report).
  CThread* owner = nullptr;
  // What the transient run's services see of the same run (the loads of
  // the sources that keep histories or impulse responses read it).
  TransientContext* transient = nullptr;

  // Adds to the element at the cursor and advances it.
  void Stamp(double value) { *(*handleList)[elementCursor++] += value; }
  // The stamps of a dependent source of kind k (0 G, 1 E, 2 F, 3 H) with
  // gain x, of a voltage source's branch, and of the small shunt across a
  // dependent source's output when shunts were reserved.
  void StampDependentSource(int k, double x) {
    switch (k) {
      case 0:
        for (double v : {x, -x, -x, x}) Stamp(v);
        break;
      case 1:
        for (double v : {1.0, -1.0, 1.0, -1.0, x, -x}) Stamp(v);
        break;
      case 2:
        for (double v : {-x, x, 1.0, -1.0, 1.0, -1.0}) Stamp(v);
        break;
      case 3:
        for (double v : {1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, -x}) Stamp(v);
        break;
      default:
        break;
    }
  }
  void StampVoltageSource(int branchRow, double value) {
    for (double v : {1.0, -1.0, 1.0, -1.0}) Stamp(v);
    rhs[static_cast<std::size_t>(branchRow)] += value;
  }
  void LoadDependentSourceShunt() {
    if (!shuntsAllocated) return;
    const double g = options.GMIN * 0.001;
    for (double v : {-g, -g, g, g}) Stamp(v);
  }
  double TruncationStep(int k, double running, double trtol = -1) {
    return services.TruncationStep(k, running, trtol);
  }
  int AllocMatrixElement(int row, int column) { return services.AllocMatrixElement(row, column); }
  int AllocPairElements(int a, int b) { return services.AllocPairElements(a, b); }
  int AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) {
    return services.AllocDependentSourceElements(kind, a, b, c, d, e);
  }
  int AllocShuntElements(int a, int b) { return services.AllocShuntElements(a, b); }
  int AllocCrossElements(int a, int b, int c, int d) { return services.AllocCrossElements(a, b, c, d); }
  int AllocBranchElements(int a, int b, int c) { return services.AllocBranchElements(a, b, c); }

  // A run message formatted as printf formats it.
  void RunMessage(unsigned flags, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void ClampToRmin(double& value) const {
    const double rmin = options.RMIN;
    if (std::fabs(value) < rmin) value = value < 0 ? -rmin : rmin;
  }

  // 1, counted as not converged, when a current (a node voltage) moved by
  // more than its tolerance; else 0.
  int TestCurrentConvergence(double newValue, double oldValue) {
    return CountIfApart(newValue, oldValue, tolerances.ABSTOL);
  }
  int TestNodeConvergence(double newValue, double oldValue) {
    return CountIfApart(newValue, oldValue, tolerances.VNTOL);
  }
  int CountIfApart(double newValue, double oldValue, double absolute) {
    if (std::fabs(newValue - oldValue) >
        ConvergenceTolerance(newValue, oldValue, tolerances.RELTOL, absolute)) {
      ++nonConverged;
      return 1;
    }
    return 0;
  }
  int VoltageConverged(double a, double b) const {
    return std::fabs(a - b) < ConvergenceTolerance(a, b, tolerances.RELTOL, tolerances.VNTOL) ? 1 : 0;
  }
  int CurrentConverged(double a, double b) const {
    return std::fabs(a - b) < ConvergenceTolerance(a, b, tolerances.RELTOL, tolerances.ABSTOL) ? 1 : 0;
  }
  int TestAndStoreValue(double newValue, double& stored) {
    const bool apart =
        std::fabs(newValue - stored) > ConvergenceTolerance(newValue, stored, tolerances.RELTOL, 1e-20);
    stored = newValue;
    if (apart) {
      ++nonConverged;
      return 1;
    }
    return 0;
  }
  void RecordDeviceFailure(const CDevice* device, int kind, double value) {
    failureTime = time;
    if (failureCount >= kFailureListSize) return;
    failures[failureCount++] = FailureRecord{kind, 0, device, value};
  }

  // Charge and capacitance of a pn junction; the charge goes to the state
  // slot, the capacitance to *capacitance. Inline: the junction loads call
  // it for every junction at every iteration.
  void JunctionCharge(const double* table, int thresholdIndex, int extensionIndex, int slot, double v,
                      double PB, double M, double TT, double Id, double CJ, double gd, double* capacitance) {
    double c = 0;
    double q = 0;
    if (TT > 0) {
      c = TT * gd;
      q = TT * Id;
    }
    if (CJ > 0) {
      if (v >= table[thresholdIndex]) {
        const double f1 = table[extensionIndex];
        const double f2 = table[extensionIndex + 1];
        const double f3 = table[extensionIndex + 2];
        c += CJ * f2 * v + CJ * f1;
        q += (0.5 * CJ * f2 * v + CJ * f1) * v + CJ * f3;
      } else {
        double a = 1 - v / PB;
        if (!(a > 0)) a = 1e-100;
        // At zero bias (a == 1) every form of the power is exactly 1.
        const double s = M == 0 || a == 1 ? 1 : M == 0.5 ? 1 / std::sqrt(a) : std::pow(a, -M);
        c += s * CJ;
        // At M = 1 the charge integral is logarithmic (the general form divides by zero).
        q += M == 1 ? -PB * CJ * std::log(a) : (1 - s * a) * PB * CJ / (1 - M);
      }
    }
    // (A negative slot, for no state, converts to a size beyond any vector.)
    if (static_cast<std::size_t>(slot) < state.size()) state[slot] = q;
    *capacitance = c;
  }
};

// The load context of a context passed on whole (generation's services take
// the whole context, and a family's generation step hands it on to them):
// what the family's own code reads of it.
LoadContext& LoadContextOf(CThread& context);

// The slots ground stamps are sent to (a stamp into row or column 0 lands
// in one of them and is dropped).
inline constexpr std::size_t kGroundSinkCount = 64;

// What a family's small-signal routine (its AC stamps, its value pass and
// its noise sources) sees: the load context of the operating point it
// linearises about, the AC system it stamps into, the matrix and ground
// sinks of the stamp protocol, the AC run's case state and the expression
// context whose frequency S reads.
struct SmallSignalContext {
  LoadContext& loadContext;
  ACSystem& ac;

  // ---- the stamp protocol: the matrix in use and where ground stamps go
  SparseMatrix**& matrixHolder;
  double (&groundSinks)[kGroundSinkCount][2];

  // ---- the AC run: the case's noise input, the loop-gain injection, and
  // the expression context whose frequency S reads
  const ACRunState& acRun;
  const LoopGainBase& loopGain;
  ExprContext& expression;
  const std::int32_t& nodeCount;
  // the compact-model kit's view of the analysis (its frequency)
  KitAnalysisContext& kitContext;

  // ---- what the routines read of the load context, under the same names
  FamilyHeaders families;
  std::vector<double>& solution;
  std::vector<double>& rhs;
  std::vector<double>& smallSignal;
  const SimulatorOptions& options;
  const double& temperature;
  const std::int32_t& analysisKind;
  CNodeList (&modelLists)[kModelTypeCount];

  explicit SmallSignalContext(LoadContext& load, ACSystem& system, SparseMatrix**& holder,
                              double (&sinks)[kGroundSinkCount][2], const ACRunState& run,
                              const LoopGainBase& gain, ExprContext& expressions, const std::int32_t& nodes,
                              KitAnalysisContext& kit)
      : loadContext(load),
        ac(system),
        matrixHolder(holder),
        groundSinks(sinks),
        acRun(run),
        loopGain(gain),
        expression(expressions),
        nodeCount(nodes),
        kitContext(kit),
        families(load.families),
        solution(load.solution),
        rhs(load.rhs),
        smallSignal(load.smallSignal),
        options(load.options),
        temperature(load.temperature),
        analysisKind(load.analysisKind),
        modelLists(load.modelLists) {}

  SmallSignalContext(const SmallSignalContext&) = delete;
  SmallSignalContext& operator=(const SmallSignalContext&) = delete;

  void ClampToRmin(double& value) const { loadContext.ClampToRmin(value); }
};

// The small-signal context of a context passed on whole (see LoadContextOf).
SmallSignalContext& SmallSignalContextOf(CThread& context);

}  // namespace orvx
