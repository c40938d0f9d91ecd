// CThread, the simulation context: everything one circuit needs to be
// generated and simulated, so that several copies of a circuit can run in
// parallel, one per worker thread. Context 0 of a document is made with the
// document; contexts 1 and up are made for the worker threads of a run.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/cir_thread.h"
#include "circuit/initial_conditions.h"
#include "core/errors/math_error.h"
#include "core/lists/node_list.h"
#include "core/math/fourier_transform.h"
#include "core/math/random.h"
#include "core/sparse/sparse_matrix.h"
#include "core/text/token_line.h"
#include "engine/context/ac_run_state.h"
#include "engine/context/ac_system.h"
#include "engine/context/array_records.h"
#include "engine/context/breakpoint_list.h"
#include "engine/context/dc_run_state.h"
#include "engine/context/device_preparation.h"
#include "engine/context/generated_nodes.h"
#include "engine/context/generation_state.h"
#include "engine/context/model_list.h"
#include "engine/context/name_trie.h"
#include "engine/context/operating_point_state.h"
#include "engine/context/point_store.h"
#include "engine/context/run_threads.h"
#include "engine/context/stability_probe.h"
#include "engine/context/subckt_reader_state.h"
#include "engine/context/template_state.h"
#include "engine/context/transient_state.h"
#include "engine/context/type_definitions.h"
#include "engine/context/worker.h"
#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/modes.h"
#include "engine/devices/simulator_options.h"
#include "engine/devices/transient_context.h"
#include "engine/fourier/fft_setup.h"
#include "engine/fourier/fourier_transform.h"
#include "engine/fourier/work_buffers.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/eval/eval_context.h"

namespace orvx {

class CCTDoc;
struct CircuitToleranceEntry;
class CG2DDoc;
class CDefineTable;
class CRPNHeader;
class CTextFile;
struct MonteCarloCaseState;
class DigitalNetwork;
struct RPNNode;

inline constexpr int kIncludeDepth = 15;

// Document kinds of a context.
inline constexpr int kKindSchematic = 1;
inline constexpr int kKindText = 2;

// Work of stepping and Monte Carlo between cases: the records of four
// families set aside, the current section's definitions, the case
// temperature and the compiled run expression.
class CCaseWorkspace {
 public:
  CCaseWorkspace();
  virtual ~CCaseWorkspace();

  // Set-aside headers of Resistor, Capacitor, Inductor and Spice Source.
  CFamilyHeader setAside[4];
  CDefineTable* definitions = nullptr;
  double caseTemperature = 25.0;
  CRPNHeader* runExpression = nullptr;
  double caseValue = -1.0;
  std::int32_t caseIndex = -1;
  // The Monte Carlo draws of the context's cases (engine/analysis/stepping).
  std::shared_ptr<MonteCarloCaseState> monteCarloState;
  // Counts the times the generated devices and models were freed: what
  // points into a netlist is only valid while the count stays.
  std::uint32_t netlistSerial = 0;

  struct Part {
    virtual ~Part() = default;
    void* data = nullptr;
  };
  Part parts[4];
};

struct HelpTextList;

// The reader of SPICE text: its stack of nested include files (entry 0 the
// text being processed, borrowed from the caller; entries above it the files
// the reader opened and owns) and the state the statement readers share.
class CTextSource {
 public:
  CTextSource() = default;
  virtual ~CTextSource();  // closes the files the reader opened (engine/gen)
  CTextSource(const CTextSource&) = delete;
  CTextSource& operator=(const CTextSource&) = delete;

  CTextFile* includeStack[kIncludeDepth] = {};
  bool includeOwned[kIncludeDepth] = {};
  std::int32_t includeDepth = -1;  // nothing open
  // The source at the current depth; null when nothing is open.
  CTextFile* CurrentSource() const { return includeDepth >= 0 ? includeStack[includeDepth] : nullptr; }

  std::int32_t macroInstanceIndex = 1;  // 1 the top level, above 1 an expanded macro
  std::int32_t measureBlockRow = -1;    // -1 when no measurement block is open
  // Where the reader collects the circuit's ".HELP" texts; null when the
  // owner of the context does not ask for them.
  HelpTextList* helpTexts = nullptr;
  // Set while a window compiles expressions for display: only then are
  // measurements parsed during an active analysis.
  std::int32_t measureFormulaFlag = 0;
  std::int32_t regeneratingSections = 0;
  std::int32_t loadOperatingPoint = 0;
  std::int32_t readerSection = 0;        // section whose text is being read
  std::int32_t spiceDialect = 19607;     // dialect of the text being read, 19607 undecided
  std::int32_t generatedNameNumber = 1;  // next number of a generated name
  std::int32_t nextPlotRow[3] = {};      // transient, AC, DC
  std::int32_t plotGroupCounter = 0;
  TokenLine tokenLine;                   // fields of the statement being read
  NameTries nameTries;                   // part and node names of the generated circuit
  GeneratedNodeTable generatedNodes;     // nodes named by the text being generated
  TypeDefinitionCache typeDefinitions;   // definition records by component type, newest first
  SubcktReaderState subcktReader;        // whole-text runs and the subcircuit instances they built
  std::vector<std::string> messageList;  // lines collected for one listing (duplicate part names)
  DrawingItem* probePart = nullptr;      // the special probe part of a running analysis
  TemplateCursor templateText;           // the text ScanByTemplate reads
  TemplateTokenCache templateTokens;     // the templates ScanByTemplate cut last
};

// The seven run counters the engine's solve, step, point, device-load,
// breakpoint and output code increment; the plot document totals them over
// its contexts after a run (CG2DDoc::SumRunCounters).
class CTimingRecord {
 public:
  CTimingRecord() = default;
  virtual ~CTimingRecord() = default;
  void ClearTimings();
  std::int32_t timings[7] = {};
};

// The context's position record (the place of the error being reported).
struct PositionRecord {
  std::int32_t kind;
  std::int32_t line;
  std::int32_t page;
  void* document;
  std::int32_t section;
};
void ClearPositionRecord(PositionRecord* record);

// Frees a compiled expression a record owns.
struct CompiledExpressionDeleter {
  void operator()(CRPNHeader* header) const;
};

// A .WARNING condition of the context: its two compiled expressions and its
// skip flag, which the run's passes read, and the statement as the .WARNING
// reader made it. The reader's records own their expressions (`owned`);
// records made elsewhere leave that empty and keep their own.
struct WarningCondition {
  CRPNHeader* first = nullptr;   // the condition
  CRPNHeader* second = nullptr;  // the value listed when it fires (may be none)
  std::int32_t skip = 0;         // set when the warning is not to be evaluated
  std::string name;              // the group title; empty: "Warning:"
  std::string message;           // backslash n turned into CR LF
  std::string conditionText;     // after .DEFINE substitution once compiled
  std::string valueText;
  double valueAtFiring = 0;
  double xAtFiring = 0;
  std::int32_t fired = 0;
  std::int32_t groupIndex = -1;
  PlaceRecord place{0, 0, nullptr, 0, 0, 0, -1};  // the statement's line
  std::unique_ptr<CRPNHeader, CompiledExpressionDeleter> owned[2];
};

// An entry of the context's pending digital event list, as far as the
// expression passes use it: the digital engine owns and links the entries.
struct PendingDigitalEvent {
  PendingDigitalEvent* next = nullptr;
  std::uint8_t kind = 0;
};
inline constexpr std::uint8_t kEventAwaitingBreakpoints = 4;  // cleared by the breakpoint pass

// The services a context's families reach through their load context,
// answered by that context (load_services.cpp; the model warning beside the
// run's warning list, engine/spice/model_binding.cpp).
class ContextLoadServices final : public LoadServices {
 public:
  explicit ContextLoadServices(CThread& context) : context_(context) {}
  double LeadingStatesStep(const CDeviceHeader& header, int count, double running) const override;
  double TruncationStep(int k, double running, double trtol) override;
  double StatesStep(const int* states, int count, double running) const override;
  void RecordModelWarning(int entryIndex, std::string_view text, int kind) override;
  bool ReplayingDeviceStates() const override;
  void AddAuxiliaryElement(int row, int column, double value) override;
  int AllocMatrixElement(int row, int column) override;
  int AllocPairElements(int a, int b) override;
  int AllocDependentSourceElements(int kind, int a, int b, int c, int d, int e) override;
  int AllocShuntElements(int a, int b) override;
  int AllocCrossElements(int a, int b, int c, int d) override;
  int AllocBranchElements(int a, int b, int c) override;
  ModelList& CurrentModels() override;
  void RunMessageText(unsigned flags, const std::string& text) override;

 private:
  CThread& context_;
};

// The breakpoint services of a context's transient context, answered by
// that context (load_services.cpp).
class ContextTransientServices final : public TransientServices {
 public:
  explicit ContextTransientServices(CThread& context) : context_(context) {}
  bool TimeToUnits(double t, std::uint32_t* units) const override;
  int AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2, std::uint8_t kind, std::int32_t id1,
                    std::int32_t id2, std::int32_t value) override;
  int AddPulseCorners(const double* period, double* base, std::uint8_t b1, std::uint8_t b2,
                      std::uint32_t* outUnits) override;
  int AddSourceTimePoints(const SourcePointTable& source) override;
  int WarnSourcePoints(double period, int* warned, const char* sourceName) override;
  bool ContinuesPreviousCase() const override;

 private:
  CThread& context_;
};

class CThread : public CPointStore,
                public CCaseWorkspace,
                public CTextSource,
                public CTimingRecord,
                public ErrorContext,
                public CCirThread,
                public COperatingPointState {
 public:
  CThread();
  ~CThread() override;

  // ---- identity (document kind and pane count are the schematic facet's)
  CCTDoc* ownerDocument = nullptr;
  CCTDoc* runDisplayDocument = nullptr;  // kinds 1 and 2: the owner
  CG2DDoc* runPlotDocument = nullptr;
  // The transfer function dialog's input source, output history and
  // result-text option, kept while the context lives.
  TransferFunctionSettings transferFunction;
  // The tolerances the netlist gave parts and sources, made anew by every
  // generation of context 0 (engine/analysis/stepping/worst_case_rows.h).
  std::vector<CircuitToleranceEntry> toleranceEntries;
  std::int32_t caseNumber = -1;
  std::int32_t caseSlot = 0;  // batch slot: 0 for the first context started in a batch
  // Set once the batch's points are in the document's store: accesses go
  // there from then on (see ChoosePointStore).
  std::atomic<int> pointsInDocumentStore{0};
  FourierSettings fourier;
  // Its Fourier transforms (one twiddle cache per context) and the Fourier
  // settings evaluated for its run.
  CG2DThread fourierThread;
  FFTSetup fftSetup;

  // ---- worker (written by one thread, polled by another)
  std::unique_ptr<CWinThread> worker;
  std::atomic<int> threaded{0};
  std::atomic<int> suspended{0};
  std::atomic<int> waitingAtPause{0};
  std::atomic<int> waitingAtRefresh{0};
  CThread* runTarget = nullptr;
  int (CThread::*runBody)(double) = nullptr;
  double runArgument = 0;

  // ---- run threads (engine/context/run_threads.cpp)
  std::atomic<int> startedMark{0};     // started in the present batch
  std::atomic<int> resultsMerged{0};   // its points are in the plot document
  std::atomic<int> outputsPending{0};  // per-case stepping or Monte Carlo data wait for the plot document
  std::string outputFileName;          // the numeric-output file behind outputFile
  std::int32_t runCaseCount = 0;       // cases of the run
  std::int32_t threadedRun = 0;        // the plot document's threaded-run flag for this batch
  std::int32_t needsRefill = 0;        // edited since filled, or its last generation failed
  std::int32_t generationResult = 0;   // code of the last generation of an analysis start
  std::int32_t generatedByGenerationThread = 0;  // read by the dot-command handlers during generation
  double rangeValues[4] = {0, 0, 0, 0};          // result-record ranges: first, second, third, second - first
  // Fills this run context from context 0: path, store name, current
  // section, sections (text pages share the source's text); a schematic
  // borrows context 0's drawing items and grid texts. 0, 15002 or the code
  // of a section copy.
  int CopyFromContext(CThread& source);
  // Fills this context, the first of another document, with a circuit of
  // its own copied from source: current section and the sections with their
  // pages and texts, so the copy generates and runs without touching the
  // source. Only a SPICE text's circuit can be copied this way (a drawing
  // gives kErrInvalidArgument, nothing changed); 0, 15002 or a section
  // copy's code.
  int CopyCircuitFrom(CThread& source);
  // Set on a context whose circuit is such a copy.
  std::int32_t circuitCopy = 0;
  // Per-case start inside the set-up callbacks: case slot 0, the case seed,
  // the compiled run expression cleared, then the plot document's case
  // preparation. 0 or the first code.
  int PrepareCaseRun();
  // A context without a solution vector is generated again through the plot
  // document (its result code keeps the first failure). Returns the result code.
  int EnsureGenerated();
  // The generation body (run in the UI thread): generate, check the models
  // and update temperatures at 27 degrees; for the transient also set up.
  int GenerateThread(double argument);
  // The worker exists, the context runs threaded and the worker has not ended.
  bool IsWorkerRunning() const;
  // Read and write index of this context's ring of every curve to 0.
  void ResetRings();
  // The per-run statistics and the evaluator's per-run decisions cleared at
  // the set-up of a transient, AC or DC run.
  void ResetRunCounters();
  // The point store's name: "%s_%s_%d" (circuit file, plot document, index).
  void SetStoreName();
  using CPointStore::SetStoreName;
  // Measurement rows flagged 0x20 and enabled set the parameter of their
  // name ("%.17g"); then the four range values from the record.
  void ApplyResultValues(const ResultRecord& record);
  void ApplyCaseResultValues(const ResultRecord& record, int flag, int caseIndex);
  void GetResultRange(ResultRecord& record) const;

  // ---- results
  std::atomic<int> resultCode{0};
  // Set while a curve of the plot document is added for this context.
  std::atomic<int> curveBusy{0};
  std::atomic<int> finishFlag{0};
  std::atomic<int> preparedByRegeneration{0};
  // The circuit must be generated again before the next run; the stability
  // method ("Tian" or not, -1 unknown) and loop-gain name it was made for.
  std::int32_t regenerateFlag = 0;
  // The context's last case ran with Monte Carlo deviates: a case without
  // them needs the circuit generated again.
  std::int32_t ranWithDeviates = 0;
  // The step and Monte Carlo case numbers the context last ran, and whether
  // its present case went back to an earlier one of either (a new sweep of
  // the cases: states kept from the last case do not continue).
  std::int32_t lastStepCase = 0;
  std::int32_t lastMonteCarloCase = 0;
  std::int32_t stepRestart = 0;
  std::int32_t caseRestart = 0;
  // The context's circuit was generated again for a stepped case: the first
  // case of the next temperature generates it again too.
  std::int32_t regeneratedForCase = 0;
  std::int32_t tianMethod = -1;
  std::string loopGainName;
  std::atomic<int> prepareFailed{0};
  std::string textOutput;
  std::FILE* outputFile = nullptr;     // the run's numeric-output file; not owned
  std::int32_t numericOutputTime = 0;  // milliseconds spent in the numeric-output writers
  std::FILE* noiseFile = nullptr;      // the noise report's side file while a noise run writes it
  std::string noiseFileName;
  int errorWritten = 0;

  // ---- generated circuit (items, grid texts, sections and instances are
  // the schematic facet)
  CNodeList modelLists[kModelTypeCount];  // bound models (ModelRecord), one list per model type
  // The .MODEL statements of each definitions row and the row in use.
  std::vector<ModelList> modelStatementLists;
  std::int32_t definitionsRow = 0;
  // The .ARRAY and .VAR records of each section (index: section).
  std::vector<ArrayList> sectionArrays;
  // Length of the definitions listing last written into the Info page; run
  // information replaces the text after it.
  std::int64_t infoListingLength = 0;
  std::int32_t runTimeModels = 0;  // a bound model value is to be evaluated again during the run
  // Binned model names (scope, type, name) already asked of the libraries.
  struct TriedBinnedName {
    std::int32_t scope;
    std::int32_t modelType;
    std::string name;
  };
  std::vector<TriedBinnedName> triedBinnedNames;
  CNodeList dotCommands;
  std::string analysisLimitsText;
  PositionRecord position;

  // ---- families
  CFamilyHeader families[kFamilyCount];
  CDeviceHeader* allFamilies[kFamilyCount] = {};
  std::int32_t allFamilyCount = 0;
  std::int32_t expressionDevices = 0;
  std::uint32_t allMarks = 0;
  std::uint32_t secondMarks = 0;

  // ---- options (the operating-point strategies' record holds them)

  // ---- matrix and vectors (solution-sized vectors hold equations + 2)
  // (the solve's own are CSolverState's)
  std::vector<double> smallSignal;  // complex, two doubles per unknown
  ACSystem ac;                      // the AC matrix, its handles and the AC run's flags (engine/analysis/ac)
  ACRunState acRun;                 // sweep, case flags and operating-point markers of AC runs
  DCRunState dcRun;                 // case flags, predictor steps and counters of DC sweep runs
  std::vector<std::vector<double>> indexBuffers;
  // The run's time breakpoints (engine/analysis/time_breakpoints.cpp).
  BreakpointList breakpoints;

  // ---- iteration state (the Newton and integration state is CSolverState's)
  std::int32_t setupFlags = 0;
  // The independent variable of a DC sweep's present point (the run
  // display compares it with the animation threshold).
  double runDisplayX = 0;
  double thermalVoltage = 0;

  // ---- operating point and failure report (the counts and the stepping
  // state are COperatingPointState's, engine/context/operating_point_state.h)
  // Some stimulus value is drawn at random ("RND" or '?'); the operating
  // point reads it. Cleared when the circuit is generated again.
  std::int32_t randomStimulus = 0;
  std::int32_t reportFlag = 0;

  // ---- digital node states (16 bits each, entry 0 unused) and names; the
  // state file saves the states, the schematic shows them
  std::vector<std::uint16_t> digitalNodeStates;
  // The states as the end of the last run case left them (same layout).
  std::vector<std::uint16_t> savedDigitalNodeStates;
  std::vector<std::string> digitalNames;
  // The event-driven network of the run (the digital layer builds it).
  std::shared_ptr<DigitalNetwork> digitalNetwork;

  // ---- analog solve (the matrices, handles, load flags, Newton and
  // integration state are CSolverState's, engine/solve)
  // The run's share of the solver's work, totalled by the plot document at
  // the end of the run: iterations since the run started, accepted points
  // (time points, frequencies, sweep points) and rejected time steps and
  // sweep points.
  std::int64_t runIterationBase = 0, runSolutions = 0;
  std::int32_t runRejected = 0;
  // Frequency-domain sources: whether the Laplace, frequency-table and
  // N-port families built their impulse responses for this run, and the
  // transform's table, kept between the families and runs.
  std::int32_t impulseResponsesReady[3] = {};
  FourierTwiddles fourierTwiddles;
  NodeConditionList nodeConditions;  // initial conditions and nodesets of the circuit
  // What the solve asks of them (node_conditions.cpp).
  bool HasNodeConditions() const override;
  int ReserveNodeConditionElements() override;
  void StampNodeConditions() override;

  // ---- time breakpoints (engine/analysis/time_breakpoints.cpp). Times in
  // units of digitalTimeStep (the end time stopTime x 1e-9).
  ContextBreakpointHook breakpointHook{*this};
  std::int32_t stateVariablesMode = kStatesZero;  // StatesModeCode
  double distortionFrequency = 0;                 // harmonic distortion: the case's fundamental
  // The THD stop test of a harmonic run: the periods counted at its last
  // test (5 at the start of a run) and the THD it found then.
  std::int32_t thdTestPeriods = 5;
  double lastTestTHD = 0;
  // The input source a distortion run drives and the frequency of its local
  // oscillator (intermodulation; null without one), set by the limit checks.
  CDevice* distortionInput = nullptr;
  double* distortionLO = nullptr;
  // Intermodulation: the input source also carries the second tone, and
  // its first tone is scaled by the F1 level (both from the analysis
  // document, copied for every case).
  double distortionSecondFrequency = 0;
  double distortionFirstToneFactor = 1;
  LoopGainBase loopGain;     // stability runs: injection mode and probe values
  double caseStartTime = 0;  // T0: the time the case starts from; no breakpoint before it
  std::vector<TimeValuePair> reltolTable, maxStepTable;  // time-dependent RELTOL and largest step
  // AC, DC and stability runs keep no breakpoints.
  bool KeepsBreakpoints() const;
  // t / unit + 0.5 truncated; false beyond the end time, and (with all
  // bits set) beyond the counter; false and 0 for negative times.
  bool TimeToUnits(double t, std::uint32_t* units) const;
  std::uint32_t StartUnits() const;
  // 0, 15002, 15056 or the plot document's pending run error.
  int AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2, std::uint8_t kind, std::int32_t id1,
                    std::int32_t id2, std::int32_t value);
  int SetupBreakpoints();
  // period: two values, four corner offsets from the base time, the period.
  int AddPulseCorners(const double* period, double* base, std::uint8_t b1, std::uint8_t b2,
                      std::uint32_t* outUnits);
  int AddSourceTimePoints(const SourcePointTable& source);
  void SetSourcePointTime(SourcePointTable& source, int index, double time);
  int AddDelayBreakpoints(double delay);
  int AddOptionTableBreakpoints(const std::vector<TimeValuePair>& table);
  // 0, or 15056 when the user declines to go on.
  int WarnSourcePoints(double period, int* warned, const char* sourceName);
  void FreeBreakpoints();
  // Distortion runs: a breakpoint at each period of the frequency that sets them.
  int AddDistortionBreakpoints();
  // Per case: what the state-variables mode carries of the last case's list.
  void CarryBreakpoints();
  // The transient run's working values (engine/analysis/transient*.cpp).
  TransientState transient;

  // Frees the wave histories of this context's transmission lines (end of
  // run, transient start; engine/analysis/line_histories.cpp).
  void FreeLineHistories();

  // ---- AC and loop-gain runs (engine/analysis/ac)
  // Per-context set-up before the first case of a run, and one case.
  int ACSetup();
  int ACThread();
  // ---- DC sweep runs (engine/analysis/dc_run.cpp)
  // Per-context set-up before the cases, and one case (one variable-2
  // value: the sweep of variable 1); the argument is unused.
  int DCSetup();
  int DCThread(double unused = 0);
  // Takes the operating point, or keeps the last one when nothing changed;
  // 14190 and 15051 mean it did not converge.
  int ACOperatingPoint(CG2DDoc& document);
  // Output of one accepted frequency point.
  int AcceptACPoint();
  // Clean-up of a failed case: matrices dropped, markers cleared, the other
  // contexts of the run told to stop.
  void AbortACRun();
  // 0, 15056 (stop) or the document's pending run error.
  int CheckACBreak();
  // Auto-method step control after a computed point; 1: redo with half the step.
  int AutoFrequencyStep();

  // ---- device states (engine/analysis/state_layout.cpp)
  // Blocks of the state vectors for every device of the families that keep
  // charges or fluxes; 0 or 15002.
  int LayoutStates();
  // Charge and capacitance of a pn junction; the charge goes to the state
  // slot, the capacitance to *capacitance. Defined here: the junction
  // loads call it for every junction at every iteration.
  void JunctionCharge(const double* table, int thresholdIndex, int extensionIndex, int slot, double v,
                      double PB, double M, double TT, double Id, double CJ, double gd, double* capacitance) {
    loadContext.JunctionCharge(table, thresholdIndex, extensionIndex, slot, v, PB, M, TT, Id, CJ, gd,
                               capacitance);
  }

  // Defined here: the junction loads test every device at every iteration.
  int TestCurrentConvergence(double newValue, double oldValue) {
    return loadContext.TestCurrentConvergence(newValue, oldValue);
  }

  // ---- device preparation: model check and temperature update (the
  // device layer registers them; engine/context/device_preparation.cpp)
  double temperature = 300.15;    // kelvin, written by the temperature update
  double maxConductance = 1e50;   // 1/RMIN (1e50 for RMIN 0)
  std::int32_t reGenerating = 0;  // a further step or case is being generated again
  std::int32_t dcForm = 0;        // the engine solves for a DC solution
  std::int32_t useInitialConditions = 0;
  std::int32_t collectAuxMatrix = 0;  // periodic steady state: stamps also go to the auxiliary matrix
  struct PssData* pss = nullptr;      // the steady-state search's data while it runs (engine/analysis/pss.h)
  std::int32_t bypassAllowed = 0;     // junction loads may skip evaluating a device whose bias is unchanged
  // Model check at run temperature T (degrees Celsius); 0 or the first
  // failing family's code.
  int modchk(double T);
  // Temperature update; T may be replaced when it is below absolute zero.
  int tmpupd(double* T);

  // ---- netlist generation (engine/gen)
  GenerationState generation;

  // ---- definitions: one table per section, kept beside the sections and
  // made on first use; `definitions` points at the current section's.
  std::vector<std::unique_ptr<CDefineTable>> sectionDefinitions;
  // The table of a section (null for a section the circuit does not have).
  CDefineTable* DefinitionTableOf(int section);
  // Makes the section's table the current one; returns it.
  CDefineTable* SelectDefinitionTable(int section);
  // The section's helper records and its definition table are emptied.
  void ClearSectionDefinitions(int section) override;

  // ---- random numbers
  RandomContext random;

  // ---- expression evaluation: the mark the number reader leaves behind
  // (a value followed by C), handed to callers of value lists.
  std::int32_t evaluationMark = 0;
  // The evaluation stack and the run variables only the evaluator keeps;
  // its copies of fields held above (time, solution, case ...) are
  // refreshed from them before every evaluation (expr_binding.h).
  ExprContext expression;
  // The .ARRAY/.VAR records of the current section as the evaluator reads
  // them (expression.definitions points here while they are compiled).
  std::vector<DefinitionEntry> arrayDefinitions;
  // What compiles bound to this context see of it (its stored variables);
  // the generated circuit replaces it with one that also knows its names.
  std::unique_ptr<IExprCircuit> exprCircuit;

  // ---- run-time expression services (engine/context/expression_states.cpp,
  // random_values.cpp)
  std::int32_t anyRandom = 0;  // some device expression draws random values
  // The RNDI nodes of the run's expressions (they live in expressions owned
  // elsewhere); rebuilt at every set-up, freed at the end of the run.
  std::vector<RPNNode*> intervalRandoms;
  std::vector<WarningCondition> warnings;
  std::int32_t warningHeadingWritten = 0;               // this case listed its first fired warning
  PendingDigitalEvent* pendingDigitalEvents = nullptr;  // the digital engine's list
  std::int32_t currentBranch = 0;  // branch being run (index of the plot document's branch records)
  std::int32_t pointCounter = -1;  // -1 before a branch; counts evaluated points
  std::int32_t pointTotal = 0;     // points evaluated in the whole run (all branches)
  // While either is set, the run's newest points are not turned into pixels.
  std::int32_t plotHold[2] = {0, 0};
  bool HoldsPlotPixels() const { return plotHold[0] != 0 || plotHold[1] != 0; }
  // The first failure of a state pass in this run: the passes never stop a
  // run, but a failure is reported once when the run ends.
  int passErrorCode = 0;
  std::string passErrorText;

  // One state pass (1 breakpoint, 2 reset, 3 commit, 4 history) over every
  // expression of the context; inside the floating-point guard of the
  // thread record when one is given.
  void UpdateExpressionStates(ThreadRecord* record, int pass);
  // Which device families draw random values; then RNDR and RND drawn.
  void SurveyRandomFunctions();
  // Draws the random values of a kind (99 RND, 179 RNDR, 180 RNDC); a
  // later context copies context 0's RNDR values into its devices instead.
  void RefreshRandoms(int kind) override;
  void RefreshFamilyRandoms(int family, int place, int kind);
  // The interval randoms of the run's expressions, with their transient
  // breakpoints; RNDI values drawn during device loading; the list freed.
  void CollectIntervalRandoms();
  void RefreshIntervalRandoms() override;
  void FreeIntervalRandoms();
  // Reports (once) the first state-pass failure of the run and forgets it.
  void ReportPassError();

  // ---- compact-model kit binding (engine/devices/kit_families.cpp)
  KitSimulatorInterface kitInterface;
  // What the kit binding reads of the present analysis (reset before each
  // run case and each generation); each context has its own.
  KitAnalysisContext kitContext;
  std::vector<double> kitValues;
  std::int32_t loadFlag = 0;  // 1 while kit families load, 0 while they are set up
  // After a temperature update: every kit instance whose record uses a model
  // of a kit type reads its parameters again (switched-off parts skipped).
  int RefreshKitParameters();

  // ---- families (device_marks.cpp)
  void InitDeviceHeaders();
  void DeclareAllNodeLinks(int pass);
  double SumFamilyNoise() const;
  void ClearFamilyNoise();
  void MarkDeviceValues(CDevice* record, std::uint8_t mark);
  void MarkDeviceVariables(CDevice* record, std::uint8_t mark);
  void SetDeviceMarks(std::uint8_t mark);
  void MaskDeviceMarks(std::uint8_t mask);
  void ClearDeviceMarks();
  void NoteExpressionDevices();
  void DeleteItemDevices();
  void FreeDevices(int keepComponents);

  // ---- the transient run's points (the operating-point strategies'
  // fields and functions are COperatingPointState's)
  std::int32_t outputPoints = 0;  // points the transient run prints (source defaults read it)
  // False while a transient or distortion run is still before its TSTART
  // (by more than a relative 1e-4): such points are computed, not shown.
  bool IsAtOrPastStart() const;

  // ---- run statistics of a schematic's transient run
  // (engine/run/value_statistics.cpp); they act on schematic contexts only.
  void SetupRunStatistics();
  void CheckStatisticsSelector(CCTDoc* document);
  // Mode 0 counts the entries, 1 enters them, 2 computes branch voltages;
  // returns the count of mode 0 (entries entered for mode 1).
  int CollectStatistics(int mode);
  void ComputeStatisticsVoltages();
  void UpdateRunStatistics(int clear);

  // ---- end of a run (engine/analysis/documents/run_teardown.cpp)
  void FreeRunData(int final);
  void StoreNodeDisplayValues(int final);
  void RefreshDisplayObjects();
  void RefreshRelayDisplays() override;

  // ---- run messages (run_messages.cpp)
  void RunMessage(unsigned flags, const char* format, ...) override __attribute__((format(printf, 3, 4)));

  // Seeds the generator for a run case from the SEED option (case_seed).
  int SeedCase();

  // Makes the context's worker, parked until worker->Resume(). The body
  // runs with the context's guard and math-error records bound, so the
  // worker's GetThreadRecord is the context's record. False when no thread
  // can be made (or the context already has one).
  bool CreateWorker(std::function<void()> body);
  // Stops the worker (if any) and waits for it: raises the stop flag, which
  // every solve loop of the context reads.
  void StopWorker();

  // ---- what the families' loads, truncation checks, acceptance steps and
  // noise evaluations see of the context (handed to every family header)
  ContextLoadServices loadServices{*this};
  LoadContext loadContext{.solution = solution,
                          .previousSolution = previousSolution,
                          .rhs = rhs,
                          .state = state,
                          .stateDerivative = stateDerivative,
                          .smallSignal = smallSignal,
                          .acceptedSolution = acceptedSolution,
                          .handleList = handleList,
                          .elementCursor = elementCursor,
                          .options = options,
                          .loadFlags = loadFlags,
                          .tolerances = tolerances,
                          .initMode = initMode,
                          .analysisMode = analysisMode,
                          .analysisKind = analysisKind,
                          .useInitialConditions = useInitialConditions,
                          .collectAuxMatrix = collectAuxMatrix,
                          .bypassAllowed = bypassAllowed,
                          .operatingPoint = operatingPoint,
                          .pseudoTransient = pseudoTransient,
                          .iteration = iteration,
                          .loadPasses = loadPasses,
                          .newtonLoop = newtonLoop,
                          .periodicSteadyState = periodicSteadyState,
                          .dcForm = dcForm,
                          .dcSolve = dcSolve,
                          .matrixReady = matrixReady,
                          .shuntsAllocated = shuntsAllocated,
                          .pointCounter = pointCounter,
                          .temperature = temperature,
                          .sourceFactor = sourceFactor,
                          .thermalVoltage = thermalVoltage,
                          .maxConductance = maxConductance,
                          .reGenerating = reGenerating,
                          .nodeCount = nodeCount,
                          .equationCount = equationCount,
                          .smoothingFraction = generation.smoothingFraction,
                          .loadStepLimit = loadStepLimit,
                          .kitContext = kitContext,
                          .kitLoadFlag = loadFlag,
                          .kitInterface = kitInterface,
                          .elementHandles = elementHandles,
                          .acFrequency = ac.frequency,
                          .netlistSerial = netlistSerial,
                          .ag = ag,
                          .ag0 = ag0,
                          .ag1 = ag1,
                          .integrationOrder = integrationOrder,
                          .time = time,
                          .dt = dt,
                          .stepRatio = stepRatio,
                          .stepRatioPlusOne = stepRatioPlusOne,
                          .caseStartTime = caseStartTime,
                          .nonConverged = nonConverged,
                          .failures = failures,
                          .failureCount = failureCount,
                          .failureTime = failureTime,
                          .powerTotals = powerTotals,
                          .families = FamilyHeaders{allFamilies},
                          .modelLists = modelLists,
                          .errors = *this,
                          .services = loadServices,
                          .owner = this,
                          .transient = &transientContext};

  // The context stands for its load context wherever a family's function
  // asks for that.
  operator LoadContext&() { return loadContext; }
  operator const LoadContext&() const { return loadContext; }
  // What the device layer's model check and temperature update work on.
  operator PreparationContext() { return {loadContext, thermalVoltage, temperature, maxConductance}; }

  // What the families' small-signal routines see of the context.
  SmallSignalContext smallSignalContext{loadContext, ac,         matrixHolder, groundSinks, acRun,
                                        loopGain,    expression, nodeCount,    kitContext};
  operator SmallSignalContext&() { return smallSignalContext; }
  operator const SmallSignalContext&() const { return smallSignalContext; }

  // What the families' transient-run services see of the context.
  ContextTransientServices transientServices{*this};
  TransientContext transientContext{loadContext,
                                    transientServices,
                                    stopTime,
                                    startTime,
                                    runSpan,
                                    TMAX,
                                    outputPoints,
                                    stateVariablesMode,
                                    transient.noOperatingPoint,
                                    distortionInput,
                                    distortionSecondFrequency,
                                    distortionFirstToneFactor,
                                    runPlotDocument,
                                    impulseResponsesReady,
                                    fourierTwiddles,
                                    expression,
                                    random};
  operator TransientContext&() { return transientContext; }
  operator const TransientContext&() const { return transientContext; }

  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
};

// The schematic variant: tracks the schematic window's four panes and keeps
// the run-statistics switches and the display objects of animated parts.
class CSchematicThread : public CThread {
 public:
  CSchematicThread();
  ~CSchematicThread() override;

  std::int32_t statisticsRms = 0;
  std::int32_t statisticsAverage = 0;
  std::int32_t statisticsPeak = 0;
  double lastStatisticsTime = 0;
  std::intptr_t reserved[8] = {};
  std::int32_t ones[2] = {1, 1};
  std::int32_t minusOne = -1;
  CNodeList displayObjects;
  std::string ownedText;
};

// The two variants, by document kind. Null when memory runs out.
CThread* ConstructSchematicThread();
CThread* ConstructTextThread();
CThread* ConstructThreadForKind(int documentKind);

// The analysis kind a context runs: its plot document's when it runs one,
// else its own.
int RunAnalysisKind(const CThread& context);
// Copies the context's current digital node states (node count + 1 words)
// over its saved ones.
void CopyDigitalNodeStates(CThread& context);

// The seed of the context with that thread index for a SEED option above 0:
// SEED itself for index 0, else ((SEED * i) * 248273 >> 16) & 0x7FFF in
// unsigned 32-bit arithmetic.
int CaseSeed(int seed, int threadIndex);

// States each record of a family keeps in the state vectors (0 for
// families without states).
int StatesPerDevice(int family);

// The record a component item is bound to. The items do not carry the
// binding yet; the layer that binds records registers how it is kept.
struct ComponentRecordBinding {
  CDevice* (*get)(ComponentItem* item) = nullptr;
  void (*set)(ComponentItem* item, CDevice* record) = nullptr;
};
void RegisterComponentRecordBinding(const ComponentRecordBinding& binding);

}  // namespace orvx
