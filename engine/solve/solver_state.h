// The analog solve's own record: the matrices and their element handles,
// the solution and state vectors, the Newton, integration and failure
// state, and the set-up, load pass, Newton loop and integration that work
// on them. A simulation context is built on it; the solve sees the rest of
// the run only through the load context the context binds here (the
// families, the options, the floating-point guard and the error record)
// and the few questions below the context answers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"

namespace orvx {

class CThread;

class CSolverState {
 public:
  CSolverState() = default;
  virtual ~CSolverState() = default;
  CSolverState(const CSolverState&) = delete;
  CSolverState& operator=(const CSolverState&) = delete;

  // ---- active families: those with devices, in load order
  CDeviceHeader* activeFamilies[kLoadFamilyCount] = {};
  std::int32_t activeFamilyCount = 0;

  // ---- matrix and vectors (solution-sized vectors hold equations + 2)
  SparseMatrix* dcMatrix[2] = {};
  SparseMatrix* transientMatrix[2] = {};
  std::vector<double*> elementHandles;
  // While the time integration runs, a large DC matrix is kept packed
  // (dcMatrix[0] null): a restart at T=0 solves the operating point again
  // in the same pivot order, on the matrix made again from it.
  SparsePacked* dcMatrixPacked = nullptr;
  std::size_t elementCursor = 0;
  std::size_t vectorBytes = 0;
  std::int32_t equationCount = 0;
  std::int32_t nodeCount = 0;
  std::vector<double> solution, previousSolution, rhs, startingPoint, state, stateDerivative;

  // ---- iteration state
  std::int32_t iteration = 0;
  // Load passes of the context, and the Newton loop running (numbered from
  // 1; 0 outside one): a device load may add again what it kept from the
  // pass before in the same loop.
  std::uint64_t loadPasses = 0;
  std::uint64_t newtonLoop = 0;
  std::uint64_t newtonLoops = 0;
  std::int32_t nonConverged = 0;
  std::int32_t initMode = kInitNone;      // InitModeCode
  std::int32_t analysisMode = kModeNone;  // AnalysisModeCode
  std::int32_t integrationOrder = 1;
  double time = 0;
  double dt = 0;

  // ---- operating point and failure report
  std::int32_t operatingPoint = 0;
  std::int32_t dcSolve = 0;
  std::int32_t sourceStepping = 0, diagonalGmin = 0, iterationLimit = 0;
  std::int32_t pseudoTransient = 0;
  std::int32_t mixedModeState = 0, digitalChanges[4] = {};
  // Set once the analysis driver has prepared this run's starting point;
  // set-up with cleared states clears it. Per context: runs set up at once.
  std::int32_t startingPointPrepared = 0;
  FailureRecord failures[kFailureListSize];
  std::int32_t failureCount = 0;
  double failureTime = 0;
  // Raised to stop this context's run alone; every solve loop reads it.
  std::atomic<int> stopFlag{0};

  // ---- analog solve: matrices, handles, load flags, Newton and
  // integration state
  SparseMatrix** matrixHolder = nullptr;         // the holder in use (dcMatrix or transientMatrix)
  std::vector<double*>* handleList = nullptr;    // the element-handle list in use
  std::vector<double*> transientElementHandles;  // elementHandles is the DC list
  // Where the handles of ground's row and column point: the stamps there
  // are dropped, but a single element taking all of them would chain every
  // such add of a load pass on the one before it. Handles take the slots in
  // turn (each slot a real and an imaginary part, as matrix elements have).
  double groundSinks[kGroundSinkCount][2] = {};
  MatrixContext matrixContext;  // what the matrix reads of the context
  std::int32_t matrixReady = 0;
  std::int32_t analysisKind = kAnalysisTransient;  // AnalysisKindCode; AC and stability: complex vectors
  std::int32_t dcSweepMode = 0;                    // 1, 2 or 3
  std::int32_t dcListPosition = 0;                 // list position of DC sweep variable 1
  std::int32_t singlePass = 0;
  std::int32_t nodesets = 0;
  std::int32_t acIteration = 0;
  std::int32_t pendingPass = 0;
  std::int32_t lateIteration = 0;
  std::int32_t noKeyPolling = 0;
  // The keyboard poll the loop calls every n-th time round (the key read;
  // Esc stops the run), set by the context that owns this record.
  int (*pollKeyboard)(int n) = nullptr;
  std::int32_t digitalNodeCount = 0;
  std::int32_t digitalDevices = 0;
  std::int32_t sourcesDependOnCircuit = 0;
  std::int32_t statusDisplay = 1;
  std::int32_t periodicSteadyState = 0, periodicSteadyFlag = 0, pointsAccepted = 0;
  std::int32_t refactor = 1;
  std::int32_t solveOverflowed = 0;  // the last Solve left the double range (its code 15051)
  std::int64_t totalIterations = 0;
  double solveTime = 0, loadTime = 0, truncationTime = 0;  // milliseconds
  LoadFlags loadFlags;
  WorkingTolerances tolerances;
  double loadStepLimit[2] = {1, 1e30};
  double digitalTimeStep = 0, stopTime = 0, stepRatio = 1, stepRatioPlusOne = 2, lastTimePoint = 0;
  double powerTotals[6] = {};
  // Shunt elements of G and F outputs were reserved in the present matrix;
  // loads test this, not the options, so a matrix reused in another mode
  // keeps its handle order.
  std::int32_t shuntsAllocated = 0;
  std::vector<std::size_t> familyHandleCounts;  // handles each active family reserved
  // Integration: previous steps newest first, coefficients, states q and
  // their currents i (four slots per state), accepted solutions.
  double stepSizes[7] = {};
  double ag[7] = {};
  double ag0 = 0, ag1 = 0;
  std::int32_t stateCount = 0;
  double TMAX = 1e30;                       // the largest time step of the analysis
  std::vector<double> acceptedSolution[2];  // newest, older
  std::vector<std::vector<double>> digitalStates, previousDigitalStates;

  // Numbering and set-up (numbering.cpp, setup.cpp).
  int NumberBranchEquations();
  int EquationCount();
  int SetUp(int clearStates, SparseMatrix** holder, std::vector<double*>* list);
  int SetupAllDevices();
  int AllocMatrixElement(int row, int column);
  int AllocPairElements(int a, int b);
  int AllocShuntElements(int a, int b);
  int AllocCrossElements(int a, int b, int c, int d);
  int AllocBranchElements(int a, int b, int c);
  int AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e);
  bool ShuntsWanted() const;
  void FreeAnalysisMatrices();
  // The DC matrix and its handles given up (packed or not).
  void FreeDCMatrix();
  // Packs the DC matrix when it holds at least minRecords records; its
  // handles wait in elementHandles for the matrix made again.
  void PackDCMatrix(std::int64_t minRecords);
  // The packed DC matrix made again (nothing to do when none is packed).
  int UnpackDCMatrix();
  void ClearPowerTotals();
  void BuildActiveFamilies();
  void DefaultFrequencySteps();
  void ClampToRmin(double& value) const;
  void RefreshPassiveValues();
  void RestorePassiveValues();
  void DeriveTolerances();
  void ResizeSolveVectors();

  // Load pass (load.cpp).
  int Devices();
  void ClearMatrix(int keepValues);
  void DeriveLoadFlags();
  void StampDependentSource(int k, double x);
  void StampVoltageSource(int branchRow, double value);
  void LoadDependentSourceShunt();
  // Adds to the element at the cursor and advances it.
  void Stamp(double value) { *(*handleList)[elementCursor++] += value; }

  // Newton-Raphson (newton.cpp). A context with nodes that SetUp has not
  // prepared (no matrix, vectors too short) gets kErrInvalidArgument.
  int iter8(int limit, double diagonalGminValue);
  int Solve(std::vector<double>& x, double diagonalGminValue);
  int SolveComplex(std::vector<double>& x);
  int TestNodeConvergence(double newValue, double oldValue);
  int VoltageConverged(double a, double b) const;
  int CurrentConverged(double a, double b) const;
  int TestAndStoreValue(double newValue, double& stored);
  void RecordDeviceFailure(const CDevice* device, int kind, double value);
  void RecordNodeFailure(int node, double value);
  // The run is to stop: Esc or another run thread raised the global stop
  // flag, or this context was told to stop.
  bool StopRequested() const;

  // Integration (integration.cpp).
  void ComputeIntegrationCoefficients();
  void IntegrateState(int k);
  void IntegrateStateInit(int k);
  double TruncationStep(int k, double running, double trtol = -1);
  // The terms every state's truncation step shares at the present point
  // (the spans of the divided differences, the method's error factor and
  // the tolerances), and the step of state k from them: a family walking
  // many states takes the terms once.
  struct TruncationTerms {
    int order = 1;           // divided differences taken: 1 or 2
    int fullOrder = 1;       // the method's order, 1..6
    double span[3][3] = {};  // span[pass][m]
    double factor = 0, trtol = 0, reltol = 0, abstol = 0, chgtol = 0, dt = 0;
  };
  TruncationTerms TruncationTermsNow(double trtol = -1) const;
  double TruncationStep(const TruncationTerms& terms, int k, double running) const;
  // The running step lowered by the first count states of every device of
  // the family.
  double LeadingStatesStep(const CDeviceHeader& header, int count, double running) const;
  double TruncationTimeStep(int limitToTwiceStep);
  void ShiftStateHistory();
  void SpreadStateHistory();
  void ClearStateHistory();
  void PushAcceptedSolution();
  void SetAcceptedSolution();
  void ShiftMosHistory();
  // The BSIM4 voltage histories after an accepted solution that is not a
  // time step (the operating point of a transient run, a DC sweep point).
  void ShiftBSIM4History();
  void ShiftGaAsFetHistory();
  void ResizeStates(int count);

  // ---- what the solve asks of the context it is part of
  // RND (99), RNDR (179) or RNDC (180) drawn anew; the interval randoms
  // due; the relays shown as the load left them.
  virtual void RefreshRandoms(int kind) = 0;
  virtual void RefreshIntervalRandoms() = 0;
  virtual void RefreshRelayDisplays() = 0;
  // The circuit's initial conditions and nodesets: whether it has any,
  // their matrix elements reserved (0 or the first failure's code), and
  // their stamps of one load pass.
  virtual bool HasNodeConditions() const = 0;
  virtual int ReserveNodeConditionElements() = 0;
  virtual void StampNodeConditions() = 0;

 protected:
  // The context's load context, bound once by the context's constructor.
  void BindLoadContext(LoadContext& load) { load_ = &load; }
  // The context itself, handed opaque to the solve's hooks, and its load
  // context.
  CThread& Owner() const { return *load_->owner; }
  const LoadContext& Load() const { return *load_; }

 private:
  const SimulatorOptions& Options() const { return load_->options; }

  LoadContext* load_ = nullptr;
};

}  // namespace orvx
