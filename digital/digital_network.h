// The digital network of a simulation context: flat arrays of nodes, gates,
// pin lists, the fan-out and driver tables, per-output slots, the list of
// changed nodes and the two undo logs; and the event-driven engine that
// moves it from one digital time point to the next (gate evaluation, delay
// selection, strength resolution, settles, rollback, flip-flops, warnings).
// Nodes and gates are numbered from 1; index 0 means "none".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digital/digital_state.h"
#include "digital/digital_types.h"
#include "digital/stimulus.h"

namespace orvx {

class CThread;
struct ModelRecord;
struct TimeBreakpoint;

// Node, gate and pin indices are 16-bit.
inline constexpr int kMaxDigitalIndex = 32767;
// Lists and logs start with room for this many entries and grow by it.
inline constexpr int kDigitalListGrowth = 5000;

// Kinds of a ChangeLog record.
inline constexpr std::int16_t kLogScheduled = 0;
inline constexpr std::int16_t kLogTakenFromList = 1;
inline constexpr std::int16_t kLogAppliedAtOnce = 2;

struct DigitalChangeRecord {
  std::int32_t time = 0;
  std::int16_t node = 0;
  std::int16_t gate = 0;
  std::int16_t kind = 0;
  std::int16_t word = 0;  // NodeState when made; the scheduled word for kind 1
  std::int16_t projected = 0;
  std::int16_t previous = 0;
  std::uint8_t lowStrength = 0;
  std::uint8_t highStrength = 0;
};

struct DigitalApplyRecord {
  std::int32_t time = 0;
  std::int16_t node = 0;
  std::int16_t gate = 0;
  std::int16_t newWord = 0;
  std::int16_t stateBefore = 0;
  std::int16_t projectedBefore = 0;
};

// A primitive's own record (GateObject).
struct GateRecord {
  virtual ~GateRecord() = default;
};

// Digital times of the last events of a flip-flop or latch; 0 is never.
struct FlipFlopRecord : GateRecord {
  std::int32_t presetLowTime = 0, presetHighTime = 0;
  std::int32_t clearLowTime = 0, clearHighTime = 0;
  std::int32_t clockLowTime = 0;   // the clock last fell (the J-K clocking edge)
  std::int32_t clockEdgeTime = 0;  // the clock last rose
  std::int32_t dataTime = 0;       // last change of D, J or S/R
  std::int32_t kTime = 0;          // J-K: last change of K; latches: output changed at the last data change
};

// A compiled logic expression over the levels of a logic record's data
// array (the logic evaluator of the expression layer provides them).
class LogicExpression {
 public:
  virtual ~LogicExpression() = default;
  virtual int Evaluate(const std::uint8_t* data) const = 0;
};

// A LOGICEXP primitive: names (input pins, output pins, internal names), a
// level per name and the assignments in text order.
// Roles of the names of a primitive's name table.
inline constexpr int kNameInput = 1, kNameOutput = 2, kNameInternal = 8;

struct LogicRecord : GateRecord {
  struct Assignment {
    int target = 0;
    std::shared_ptr<const LogicExpression> expression;
  };
  std::vector<std::string> names;  // upper case; the pins first, in pin order
  std::vector<int> roles;
  int inputCount = 0;
  std::vector<std::uint8_t> data;
  std::vector<Assignment> assignments;
};

// One pin's change as the expressions' transition functions and the
// checks read it; kinds are TransitionKind values (4: no change).
struct PinTransitionRecord {
  std::int32_t previousTime = 0;
  std::int16_t previousWord = 0;
  std::int16_t previousKind = 4;
  std::int32_t time = 0;
  std::int16_t word = 0;
  std::int16_t kind = 4;
};

// What a check keeps of each pin it watches: its last level and the times
// of its last two changes; and of the primitive's own node.
struct ConstraintWatch {
  struct Pin {
    int offset = 0;  // from the pin base
    int lastLevel = -1;
    std::int32_t lastChange = 0, changeBefore = 0;
  };
  std::vector<Pin> pins;
  int ownLevel = -1;
  std::int32_t ownChangeTime = 0;
};

// A rule of a pin-delay or constraint primitive, in text order.
struct PrimitiveRule {
  enum Type { kBoolean, kPinDelay, kTristate, kSetupHold, kWidth, kFrequency, kGeneral };
  int type = kBoolean;
  int target = -1;  // BOOLEAN: the data entry it assigns
  std::shared_ptr<const LogicExpression> expression;
  int enablePin = -1;        // TRISTATE: offset of the enable in the pin list
  bool enableHigh = false;   // "ENABLE HI" (else "ENABLE LO")
  std::vector<int> outputs;  // PINDLY, TRISTATE: the outputs it names (from the first)
  // SETUP_HOLD: the clock name and its edge, the data names.
  int clock = -1;
  bool clockRising = false;
  std::vector<int> dataNames;
  int node = -1;  // WIDTH, FREQ: the name watched
  // Times in seconds, by CheckTime (their steps are filled at run start).
  enum CheckTime {
    kSetup,
    kSetupHigh,
    kSetupLow,
    kHold,
    kHoldHigh,
    kHoldLow,
    kRelease,
    kReleaseLh,
    kReleaseHl,
    kMinHigh,
    kMinLow,
    kMinFrequency,
    kMaxFrequency,
    kShortestPeriod,
    kLongestPeriod,
    kCheckTimeCount
  };
  double times[kCheckTimeCount] = {};
  // The limits of `times` in digital steps (filled at run start; the
  // longest period is 1e9 steps when no minimum frequency was given).
  std::int32_t steps[kCheckTimeCount] = {};
  // Run state of the checks: SETUP_HOLD watches its data pins, its own
  // level and change time being those of the clock; WIDTH keeps the times
  // of its last rise and fall, FREQ those of its last high and low edges
  // and whether each frequency violation may be reported again.
  ConstraintWatch watch;
  std::int32_t lastRiseTime = 0, lastFallTime = 0;
  std::int32_t lastHighEdgeTime = 0, lastLowEdgeTime = 0;
  bool maxFreqArmed = true, minFreqArmed = true;
  std::string message;
  int reportCount = 0;
  int errorLimit = 0;  // 0: no limit
  bool Exhausted() const { return errorLimit > 0 && reportCount > errorLimit; }
};

// A CONSTRAINT primitive: a level per name (its pins first), a change
// record per pin, and its rules.
struct ConstraintRecord : GateRecord {
  std::vector<std::string> names;  // as a logic record's
  std::vector<int> roles;
  std::vector<std::uint8_t> data;
  std::vector<PinTransitionRecord> pins;
  std::vector<PrimitiveRule> rules;
};

// A PINDLY primitive: P path inputs (path k drives output k), E enables
// and R references before its outputs; per output (from the first) its
// word, strengths, change record and the delay triple its rule computed.
struct PinDelayRecord : GateRecord {
  struct Output {
    std::int16_t word = 0;
    std::uint8_t low = 0, high = 0;
    PinTransitionRecord transition;
    std::int32_t delay[3] = {};  // minimum, typical, maximum in steps
  };
  int paths = 0, enables = 0, references = 0;
  // Per input pin (paths, enables, references): its last change, which
  // the delay expression's CHANGED tests read.
  std::vector<PinTransitionRecord> inputs;
  std::vector<std::string> names;  // as a logic record's
  std::vector<int> roles;
  std::vector<std::uint8_t> data;
  std::vector<Output> outputs;
  std::vector<PrimitiveRule> rules;
};

// What the interface devices tell the analog run (kept per context).
struct InterfaceRunState {
  std::int32_t AtoDCrossingPending = 0;
  double AtoDCrossingFraction = 1e30;
  std::int32_t AtoDStateChanging = 0;
  std::int32_t DtoASwitching = 0;
  double DtoAStepLimit = 1e30;
  double DtoAStepFactor = 1.0 / 20;
  std::int32_t DtoAStateChanged = 0;
};
// What the engine calls of the converters and interface devices and of
// the program around it. Empty members do nothing (codes 0).
class DigitalNetwork;
struct DigitalServices {
  int (*dtoaNodeChanged)(CThread&, int node) = nullptr;
  int (*dacInputsChanged)(CThread&) = nullptr;
  void (*adcConvertEdge)(CThread&, int gate) = nullptr;
  // The scoped name of a gate's part (empty when it has no "PART"
  // attribute); false when no name can be made.
  bool (*partName)(CThread&, const void* part, std::string* name) = nullptr;
  // Opens the context's numeric output when it is not open yet.
  void (*openNumericOutput)(CThread&) = nullptr;
  // The timing checks of a constraint rule (SETUP_HOLD, WIDTH, FREQ,
  // GENERAL) at a change of `node`.
  void (*runCheck)(DigitalNetwork&, PrimitiveRule&, int pinBase, int node, int gate, int now) = nullptr;
  // A pin-delay rule's delay triple (in steps) for output `output` of the
  // record going from `oldWord` to `newWord` at `now`.
  void (*pinDelay)(DigitalNetwork&, const PinDelayRecord&, const PrimitiveRule&, int output, int newWord,
                   int oldWord, int now, std::int32_t delay[3]) = nullptr;
  // The file a model was read from (for messages; empty when unknown).
  std::string (*modelSourceName)(CThread&, const ModelRecord* model) = nullptr;
  // The change records of a primitive's input pins at `now`.
  void (*updatePinRecords)(DigitalNetwork&, int gate, int now) = nullptr;
};
DigitalServices& DigitalHooks();

std::array<short, 27> MakeJkNextState();

class DigitalNetwork {
 public:
  explicit DigitalNetwork(CThread& context);

  CThread& context;

  // ---- sizes and gates
  std::int32_t NodeCount = 0;
  std::int32_t GateCount = 0;
  std::int32_t PinListLength = 0;
  std::int32_t OutputSlotCount = 0;
  std::vector<std::int16_t> GatePins;
  std::vector<std::int16_t> GatePinStart;
  std::vector<std::int16_t> GateComponentType;
  std::vector<std::int16_t> GateModelKind;
  std::vector<const void*> GatePart;
  std::vector<const void*> GateTimingModel;
  std::vector<const void*> GateIoModel;
  std::vector<std::shared_ptr<GateRecord>> GateObject;
  std::vector<std::vector<std::int32_t>> GateDelays;
  std::vector<std::int16_t> GateDelaySelect;
  std::vector<std::uint8_t> GateLowStrength, GateHighStrength;
  std::vector<std::uint8_t> GateDriveLow, GateDriveHigh;
  std::vector<std::int16_t> GateOutputEnd;

  // ---- output slots
  std::vector<std::int16_t> OutputProjected, OutputDriven;
  std::vector<std::int32_t> OutputEventTime, OutputRiseLoadDelay, OutputFallLoadDelay;

  // ---- nodes and the two compressed-row tables
  std::vector<std::int16_t> NodeState, NodeProjected, NodePrevious;
  std::vector<std::int16_t> NodeFanoutStart, FanoutGates;
  std::vector<std::int16_t> NodeDriverStart, DriverGates, DriverTypes;
  std::vector<std::uint8_t> NodeHasInterface, NodeFixed;

  // ---- stimulus generators, one per stimulus gate in gate order
  StimulusTable Stimuli;

  // ---- changed nodes and undo logs
  std::vector<std::int16_t> ChangedNodes;
  std::int32_t ChangedLast = -1;
  std::int32_t EvaluationPosition = 0;
  std::vector<DigitalChangeRecord> ChangeLog;
  std::vector<DigitalApplyRecord> ApplyLog;
  int ChangeLogLast() const { return static_cast<int>(ChangeLog.size()) - 1; }
  int ApplyLogLast() const { return static_cast<int>(ApplyLog.size()) - 1; }

  // ---- run values
  std::int32_t DigitalTime = 0;
  std::int32_t TimingActive = 0;
  std::int32_t SettleStable = 0;
  std::int32_t InertialCancellation = 0;
  std::int32_t ViolationCount = 0;
  std::int32_t OutputOrdinal = 0;
  std::int32_t MultiDriverOutput = 0;
  std::int32_t ScheduleResult = 0;
  std::int32_t OutputChanged = 0;
  std::int32_t DelaySelectInEffect = 0;
  // A digital-to-analog output changed: the analog side must solve again.
  std::int32_t InterfaceChanged = 0;
  InterfaceRunState Interfaces;
  // Set while the path-delay computation runs on this network: scheduling
  // then does nothing. It belongs to the network, so runs of other
  // contexts keep scheduling meanwhile.
  std::int32_t PathDelayMode = 0;
  // What the Q call of a flip-flop keeps for its QB call: the complement
  // word and the delay path, per primitive type (JKFF, DFF, SRFF, DLTCH).
  std::int32_t flipFlopSavedWord[4] = {};
  std::int32_t flipFlopSavedPath[4] = {1, 1, 1, 1};
  std::int32_t flipFlopHandedPath = 0;
  // Next J-K state by J, K and the previous Q, each 0, 1 or 2 (unknown);
  // 2 where the choices disagree.
  std::array<short, 27> JkNextState = MakeJkNextState();

  // ---- shape
  // Sizes every array for the counts (zero-filled, entry 0 and one past
  // the last spare); 15055 when a count exceeds the 16-bit index range,
  // 15002 without memory.
  int Allocate(int nodes, int gates, int pinListLength, int outputSlots);
  int PinStart(int gate) const { return GatePinStart[static_cast<std::size_t>(gate)]; }
  int PinEnd(int gate) const { return GatePinStart[static_cast<std::size_t>(gate) + 1]; }
  int OutputCount(int gate) const;
  // Output k counted from the last one (k = 1 is the last output).
  int OutputNode(int gate, int k) const;
  int OutputSlot(int gate, int k) const;
  int DriverSlots(int node) const;
  int Level(int node) const { return LevelOf(NodeState[static_cast<std::size_t>(node)]); }

  // ---- slot accessors (every output entry of the gate equal to the node)
  int GetOutputProjected(int gate, int node) const;
  int GetOutputDriven(int gate, int node) const;
  int GetOutputEventTime(int gate, int node) const;
  void SetOutputProjected(int gate, int node, int word);
  void SetOutputDriven(int gate, int node, int word);
  void SetOutputEventTime(int node, int gate, int time);
  void SetOutputBoth(int gate, int node, int word, bool includePulls);
  int DriverStrength(int slot, int node, int word, int gate) const;
  int AddChangedNode(int node);
  int AppendChangedNode(int node);
  void SavePreviousStates();

  // ---- case start
  // When fresh, every gate output and its node start at the gate's resting
  // word ('1' or '0' for pull-ups, pull-downs and programmable logic, else
  // 'X' at full strength); the global level nodes always take their levels.
  void InitGateOutputs(int fresh);
  // The stimulus events at time 0 become the starting states at full
  // strength.
  void ApplyDigitalInitialStates();
  // The node's present, projected and previous word.
  void SetNodeWord(int node, int word);

  // ---- evaluation loop
  int evaluate(int time);
  int EvaluateGateOutputs(int node, int gate, int time);
  int DriveNode(int low, int high, int node, int gate, int* word, int time);
  int ValidateTransition(int node, int word) const;
  int ScheduleOutputChange(int t, int low, int high, int node, int gate, int word);
  void CancelOutputEvents(int node, int gate);
  void CancelOutputEventsUntilPresent(int node, int gate);
  void MakePendingUnknown(int node, int gate);
  int SettleOperatingPoint();
  int SettleTimePoint(int t);
  void RollBackDigitalStep();
  int LogAppliedChange(int node, int gate, int time, int word);
  // The first pending event of the gate on the node; null when none.
  TimeBreakpoint* FirstPendingEvent(int node, int gate) const;

  // ---- gate evaluation
  int newstate_ugate(int kind, int node, int gate, int type, int outputIndex, int outputCount, int time,
                     int* outNode, int* outLow, int* outHigh);

  // ---- delay selection
  int TransitionDelay(int gate, int oldWord, int newLevel, int offset, int low, int high) const;
  int GateDelaySchedule(int now, int low, int high, int node, int gate, int word);
  int EdgeFlipFlopDelay(int now, int low, int high, int node, int gate, int word, int path);
  int GatedLatchDelay(int now, int low, int high, int node, int gate, int word, int path);
  int PinDelaySchedule(int now, int low, int high, int node, int gate, int word);
  // The pin-delay output of a gate on a node (null when none).
  const PinDelayRecord::Output* PinDelayOutput(int gate, int node) const;
  // Cancels the gate's pending changes of the node (when timing is active).
  void CancelForWorstCase(int node, int gate);

  // ---- flip-flops and latches
  int FlipFlopNextState(int trigger, int gate, int type, int* proceed, int time, int* outLow, int* outHigh);
  void InitFlipFlops(int freshStart);

  // ---- warnings
  int MayReportDigitalWarning();
  void PrintDigitalWarningHeader();
  void PrintDeviceLine(int gate);
  void PrintDeviceNameLine(int gate);
  void PrintMeasuredLine(int node, const char* quantity, double value);
  void TrackConstraintPins(int changed, int own, int level, int time, int pinBase, ConstraintWatch& watch);
  // printf into the context's numeric output (nothing when it is closed).
  void WriteWarning(const char* format, ...);
  double Seconds(std::int64_t steps) const;

 private:
  enum class EdgeCheck {
    PresetClearWidth,
    ClockLowWidth,
    ClockHighWidth,
    DataSetup,
    PresetClearSetup,
    DataHold
  };
  enum class LatchCheck { PresetClearWidth, GateWidth, DataSetup, PresetClearSetup, DataHold };
  // The converters and interface devices reading the node hear of its
  // change; then every gate reading it is evaluated.
  int NotifyInterfaces(int node);
  int EvaluateReaders(int node, int time);
  int Grow(std::vector<std::int16_t>& list, int last);
  int AppendChangeRecord(const DigitalChangeRecord& record);
  bool Accepted() const;  // the run has accepted a transient time point
  int FlipFlopConstraint(int gate, int index) const;
  // A violation is detected whatever the warning limit; `report` tells
  // whether it was counted and its header written.
  bool ConstraintViolated(int gate, int index, int time, int reference, int* value, bool* report);
  bool CheckEdge(int gate, EdgeCheck check, int time, int reference, const char* pin);
  bool CheckLatch(int gate, LatchCheck check, int time, int reference, const char* pin);
  int EdgeFlipFlopNext(int trigger, int gate, int type, int time, int* q, int* qb);
  int GatedLatchNext(int trigger, int gate, int type, int time, int* q, int* qb);
  int LatchModel(int gate, int type, int* q, int* qb) const;
  int PinDelayNext(int node, int gate, int outputIndex, int time, int* outNode, int* outLow, int* outHigh);
  void ConstraintChecks(int node, int gate, int time);
  bool ChecksOn();
  void LoadLevels(std::vector<std::uint8_t>& data, int first, int count) const;
  int FlipFlopSchedule(int now, int low, int high, int node, int gate, int word, int path, int lh, int hl,
                       bool latch);
};

// The network of a context (null when it has none).
DigitalNetwork* NetworkOf(CThread& context);

}  // namespace orvx
