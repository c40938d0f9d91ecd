// Node initial conditions and node sets: ".IC" and ".NODESET" statements are
// kept as generation meets them, resolved against the node names once the
// circuit is generated, and then reserved in the matrix, stamped while the
// operating point is found and applied at the start of a transient or AC run.
// The simulation context owns one NodeConditionList; the engine hands in its
// matrix, right-hand side, digital node states and inductor currents.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "circuit/drawing_item.h"

namespace orvx {

class CCirThread;
class CThread;

// Message numbers of the statements.
inline constexpr int kMsgIcExpected = 11900;        // "(" or ")" expected
inline constexpr int kMsgIcNoNode = 10924;          // no such node
inline constexpr int kMsgIcBadState = 10925;        // not a digital state
inline constexpr int kMsgIcNoInductor = 10926;      // I of a part with no winding
inline constexpr int kMsgIcBadValue = 10927;        // the value does not evaluate
inline constexpr int kMsgIcTrailingTokens = 11903;  // syntax error

inline constexpr int kOriginIc = 1;
inline constexpr int kOriginNodeSet = 2;

// Conductance of an active condition and of an inactive one (which keeps
// the matrix structure unchanged).
inline constexpr double kConditionConductance = 1e6;
inline constexpr double kIdleConductance = 1e-20;
// Strength bits of a forced digital state.
inline constexpr std::int32_t kForcedStrength = 0x1F8;

// Windings an "I" item can name.
inline constexpr int kWindingInductor = 0;   // the inductor itself, or a coil "L"
inline constexpr int kWindingPrimary = 1;    // ".LP"
inline constexpr int kWindingSecondary = 2;  // ".LS"

struct NodeConditionStatement {
  PlaceRecord place;
  std::string text;  // upper case, line breaks made blanks
};

struct NodeCondition {
  char kind = 'V';  // 'V' node voltage, 'I' inductor current, 'D' digital state
  double value[2] = {0, 0};
  std::int16_t state = 0;               // 'D': index in "0RF1XZ?"
  const ComponentItem* part = nullptr;  // 'I': the part that holds the winding
  std::int32_t winding = kWindingInductor;
  void* device = nullptr;  // 'I': the engine's inductor-like device, bound by the engine
  std::int32_t firstNode = 0, secondNode = 0;
  std::int32_t origin = kOriginIc;
  double* elements[4] = {};  // 'V': (a,a), (b,b), (a,b), (b,a); null for ground
};

// A device that carries its own initial value: a capacitor ('V' between its
// nodes) or an inductor ('I').
struct DeviceInitialValue {
  char kind = 'V';
  double value = 0;
  std::int32_t firstNode = 0, secondNode = 0;
  const ComponentItem* part = nullptr;
  void* device = nullptr;
};

// What the engine reports about its state for one loading pass.
struct ConditionStampState {
  bool operatingPointInit = false;  // in its operating-point initialization state
  bool nodeSetPhase = false;        // in one of its two node-set phases
  bool icsSwitchedOff = false;      // initial conditions are switched off
  bool dcSweep = false;             // the analysis is a DC sweep
  bool hasInitialTransientSolution = false;
  bool forced = false;  // the engine forces the conditions
};

// The run's digital node states (three arrays indexed by node) and marks.
struct DigitalNodeStates {
  std::int32_t* states[3] = {};
  std::uint8_t* forced = nullptr;
  std::int32_t count = 0;
};

class NodeConditionList {
 public:
  std::vector<NodeConditionStatement> statements;
  std::vector<NodeCondition> conditions;
  bool icsPresent = false;
  bool nodeSetsPresent = false;

  // Keeps a statement met by generation; 0 or 15002.
  int RecordNodeCondition(const char* text, const PlaceRecord& place);
  void FreeNodeConditionStatements();

  // Builds the condition list from the kept statements, then the devices'
  // own initial values. Values are evaluated in evaluationContext. 0, 15002,
  // or 15055 after a reported error.
  int ResolveNodeConditions(CCirThread& circuit, CThread* evaluationContext,
                            std::span<const DeviceInitialValue> devices = {});

  // Reserves the four elements of every 'V' condition through the engine's
  // allocator (null for a ground row or column); the first error.
  int AllocNodeConditionElements(const std::function<double*(int row, int column, int* rc)>& allocate);

  // One device-loading pass.
  void StampNodeConditions(const ConditionStampState& state, double* rhs, DigitalNodeStates* digital);
  bool Active(const ConditionStampState& state) const;

  // At the start of a run: digital states forced and inductor currents set
  // through setCurrent; the state vector's first entry is cleared.
  void ApplyInitialConditions(bool initializing, bool transientAcOrStability, DigitalNodeStates* digital,
                              const std::function<void(const NodeCondition&)>& setCurrent,
                              double* stateVector);
};

// Operations of other subsystems the resolving calls. Headless: the part's
// winding by its type, nothing shown.
struct NodeConditionEnvironment {
  // Whether a part holds an inductor of that name (".L" of a part that holds
  // inductors).
  std::function<bool(const ComponentItem*, const char* name)> holdsInductor;
  // Shows the statement's place in its text page before an error is reported.
  std::function<void(const PlaceRecord&)> showPlace;

  static NodeConditionEnvironment& Get();
  static void Reset();
};

}  // namespace orvx
