// The compiled expression: a list of nodes in reverse Polish order with the
// sub-expressions, local names, flags and running state that belong to it.
// The compiler (CExpr) fills it; the evaluator reads it and keeps the
// running-state blocks of stateful functions up to date between points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/math/complex_value.h"

namespace orvx {

class CThread;
class IExprCircuit;
class IExprPlot;
struct DrawingItem;
struct RPNNode;
struct ThreadRecord;
struct ExprPointCache;
struct IntervalRandomRun;

// Tag of nodes made by the compiler, and of a node that was freed.
inline constexpr int kNodeTagCompiled = 42;
inline constexpr int kNodeTagFreed = -1;

inline constexpr int kHeaderModeDefault = 19606;
inline constexpr int kHeaderModeLogicLevel = 19603;
inline constexpr int kNodesPerBlock = 100;
inline constexpr int kInsertFront = 1;
inline constexpr int kInsertAppend = 2;

// One node of the compiled list. A token's 16-byte value is kept as three
// plain fields instead of a pun: `value` for constants, `address` for the
// address kinds (3, 4, 6, 10, 11, 576) and `index` for the index kinds (1,
// 2, 144, 145, 155, 400, 517, 553, 604, 630, argument counts, the SUM start
// flag). Stateful opcodes get their running-state block in `state`.
struct RPNNode {
  RPNNode* next = nullptr;  // toward the end of the list
  RPNNode* prev = nullptr;  // toward the start
  int tag = 0;
  std::string text;
  int op = 0;
  int pushes = 0;  // 1 when op is a value-pushing kind
  ComplexValue value;
  void* address = nullptr;
  int64_t index = 0;
  void* state = nullptr;  // running-state block (AllocRunningState)
  int synthetic = 0;
  int digital = 0;  // 1 when pushes and op is 1 or 3
};

// Running state of LAST: a ring of `size` complex values. The size is kept
// here, fixed when the block is made, so a count read at run time can never
// index past the ring.
struct LastRunningState {
  ComplexValue* ring = nullptr;
  int32_t head = 0;
  int32_t filled = 0;
  int32_t size = 0;
};

// Running state of DELAY: two owned blocks (freed with free()).
struct DelayRunningState {
  void* first = nullptr;
  void* second = nullptr;
};

// Byte sizes of the zero-filled running-state blocks by opcode; 0 for
// opcodes without running state. LAST and DELAY use the records above.
int RunningStateSize(int op);
// Offset in the SUM block of the int that receives the node's start flag
// (1: start argument given, 0: defaulted).
inline constexpr int kSumStartFlagOffset = 96;

// The schematic parts and top-level nodes a compiled expression names, in
// the order the compiler met them (the same one may appear more than once).
// Only compiles that ask for it keep one; the warning texts of the
// schematic are found through it.
struct ExprReference {
  const DrawingItem* item = nullptr;  // null in a node reference
  int32_t node = -1;                  // the schematic node number; -1 in a part reference
};
class ExprReferenceList {
 public:
  // A part, when the circuit says it lies on a schematic page.
  void AddPart(IExprCircuit& circuit, const DrawingItem* item);
  // A node, by the circuit's internal node number: recorded by the number
  // its schematic gives it (nothing when it has none).
  void AddNode(IExprCircuit& circuit, int node);
  std::vector<ExprReference> entries;
};

// Numbers of the numbered circuit nodes an expression uses (filled by the
// run-data services when a compile asks for it).
class NodeNumberList {
 public:
  struct Entry {
    int64_t number = 0;
    int64_t extra = 0;
  };
  virtual ~NodeNumberList() = default;
  std::vector<Entry> entries;
};

// State and result record of the performance-function engine.
struct PerformanceState {
  uint64_t words[4] = {0, 0, 0, 0};
  int32_t sample1 = 0;
  int32_t sample2 = 0;
  double value = 0;
  double extra = 0.9;
  double firstX = 0.9;
  double secondX = 0;
  double firstY = 0.9;
  double secondY = 0;
  int32_t flag = 0;
};

using FreeNodeCallback = void (*)(RPNNode*);

class CRPNHeader {
 public:
  CRPNHeader();
  virtual ~CRPNHeader();

  // Evaluates the compiled expression (defined with the evaluator).
  int gettotal(ThreadRecord* guard, ComplexValue* result, ExprPointCache* cache = nullptr);
  // Run-time services (defined with the evaluator, expr/eval/run_services):
  // one state pass (1 breakpoint, 2 reset, 3 commit, 4 history; any other
  // number is the commit pass), skipped unless the feature flags ask for
  // it; returns the evaluator's code.
  int UpdateState(int pass, ExprPointCache* cache);
  // Draws the values of the nodes of one random kind (99, 179, 180) from
  // the generator of the expression's context.
  void RefreshRandoms(int kind);
  // Appends the RNDI nodes to the list and, in a transient run, registers
  // the breakpoints of their intervals.
  void CollectIntervalRandoms(std::vector<RPNNode*>& list, IntervalRandomRun& run);
  CRPNHeader(const CRPNHeader&) = delete;
  CRPNHeader& operator=(const CRPNHeader&) = delete;

  // A new zero-filled node with the tag, not yet linked; null when out of
  // memory. In block mode it comes from the last block of kNodesPerBlock.
  RPNNode* NewNode(int tag);
  // Links a node made by NewNode at the end (insertMode 2) or the front (1).
  void LinkNode(RPNNode* node);
  // Unlinks the node, calls freeNode, tags it -1 and frees it unless it
  // lives in a block; returns the node before it.
  RPNNode* RemoveNode(RPNNode* node);
  // Frees every node; the list is then empty.
  void FreeNodes();
  // Frees everything a compile made (nodes, sub-expressions, names, texts,
  // flags); keeps mode, degrees, case index, performance count and the
  // smoothing settings.
  void Clear();
  // Folds constant sub-expressions into single constants; 0 or a math-error
  // code (15099 to 15112) raised while folding.
  int FoldConstants();
  // Appends a sub-expression evaluated before the main list at every point,
  // with its own 16-byte result slot; null when out of memory.
  CRPNHeader* AddPreSubExpr(int nodesPerBlockOfSub);
  // Appends an (empty) branch sub-expression; its index is the value of the
  // kind-553 node that refers to it. Null when out of memory.
  CRPNHeader* AddBranch();

  // Shares repeated costly sub-trees of a long list: each is computed once
  // per point into a pre-evaluated child. Returns a math-error code.
  int ShareCommonSubexpressions(int depth);
  // Compiles text for evaluation over stored run data (post-run
  // expressions): definitions expanded, running state kept when an
  // unchanged expression is recompiled for a case. 0, 15055 or a code;
  // errorOut receives the error text.
  int CompileText(CThread* context, std::string_view text, void* ownerWnd, void* callerRef, int caseIndexArg,
                  int row, int column, std::string* errorOut, unsigned msgFlags);
  // Compiles an attribute text with the definitions it uses expanded.
  int CompileWithDefines(CThread* context, std::string_view text, void* callerData);

  // Gives `to` its own copy of the running state of `from` (same opcode):
  // the fixed blocks byte for byte, LAST its ring, DELAY both its tables.
  // 0, or 15002 when out of memory (to then has no state).
  static int CopyNodePayload(RPNNode& to, const RPNNode& from);

  // Nodes in list order (for tests and tools).
  std::vector<const RPNNode*> Nodes() const;

  // ---- curve references (curve_references.cpp)
  // Every part of this expression that is literally the compiled X or Y
  // expression of a curve of the document becomes one reference node of
  // `kind` (operand curve x 2 + axis, the curve's text), longer curve
  // expressions tried first. group >= 0 tries the curves of that page
  // first (only `curve` unless it is -1). 15002 when memory runs out, else
  // the result of CheckRunTimeVariables.
  int ReplaceCurveReferences(IExprPlot& document, int kind, std::string* errorText, int group, int curve);
  // Whether this expression equals the curve's compiled X (axis 0) or Y
  // (axis 1) expression node by node (texts compared without regard to
  // case where the operands differ).
  bool EqualsCurveExpression(IExprPlot& document, int curve, int axis);
  // Clears the running state of the stateful nodes (when the expression
  // keeps any); with operandsOut, every node's operand words in node order.
  void ResetState(std::vector<ComplexValue>* operandsOut = nullptr);
  // 0, or 13781 with nameOut set to the text of the first operand that
  // only exists while a run is in progress.
  int CheckRunTimeVariables(std::string* nameOut) const;

  RPNNode* first = nullptr;
  RPNNode* last = nullptr;
  int nodeSize = static_cast<int>(sizeof(RPNNode));
  int nodeCount = 0;
  int insertMode = kInsertAppend;
  int blockMode = 0;
  int nodesPerBlock = kNodesPerBlock;
  int blockCount = 0;
  std::vector<RPNNode*> blocks;
  int usedInLastBlock = 0;
  FreeNodeCallback freeNode = nullptr;
  std::vector<std::unique_ptr<CRPNHeader>> branches;
  CThread* thread = nullptr;
  int mode = kHeaderModeDefault;
  int branchEvaluated = 0;
  std::vector<std::unique_ptr<CRPNHeader>> preSubs;
  std::unique_ptr<NodeNumberList> nodeNumbers;
  std::unique_ptr<ExprReferenceList> references;  // when the compile collects them
  std::string templateText;
  // The "@" pattern the expression named its part by (kept across
  // compiles), and the parts it refers to when the header keeps them.
  std::string partPattern;
  bool keepsReferencedParts = false;
  std::vector<std::string> referencedParts;
  // The device currents the expression reads as stored values, not as
  // unknowns of the system (a linearisation cannot see them), by text.
  std::vector<std::string> storedCurrents;
  std::unique_ptr<ComplexValue> resultSlot;
  // Local (SERIES/PROD index) names with their slots; slots never move.
  std::vector<std::pair<std::string, double*>> localNames;
  std::deque<double> localSlots;
  uint64_t scopeFlags = 0;
  uint64_t featureFlags = 0;
  int displayKind = 0;
  int historyDepth = 0;
  int caseIndex = 0;
  int pointIndex = 0;
  int performanceCount = 0;
  // Pass flags, each set only around one evaluation by the pass runner.
  uint8_t resetQualifier = 0;
  uint8_t stateUpdate = 0;
  uint8_t breakpointFlag = 0;
  uint8_t historyFlag = 0;
  uint8_t degrees = 0;
  PerformanceState performanceState;
  std::string errorText;
  void* callerRef = nullptr;
  const double* paramValues = nullptr;
  void* auxResult1 = nullptr;
  void* auxResult2 = nullptr;
  void* document = nullptr;
  uint8_t divByZero = 0;
  uint8_t tokenizerPending = 1;  // cleared when tokenizing starts
  uint8_t complex = 0;
  uint8_t deviceBound = 0;
  int useCount = 0;  // pre-evaluated child: shared nodes that read its slot
  int smoothLimit = 0;
  double smoothFraction = 0.1;

 private:
  // CompileText without the curve recompiles around it.
  int CompileExpanded(CThread* context, std::string_view text, void* ownerWnd, void* callerRef,
                      int caseIndexArg, int row, int column, std::string* errorOut, unsigned msgFlags);
  // CompileWithDefines inside its out-of-memory guard.
  int CompileWithDefinesExpanded(CThread* context, std::string_view text, void* callerData);
};

// Operands that only exist while a run is in progress: node voltages of
// the solution vector, the time, frequency and temperature, node indices.
// The first such node of a compiled expression, or null.
const RPNNode* FindRunTimeOperand(const CRPNHeader& header);

// The header with one more integer.
class CRPNHeaderEx : public CRPNHeader {
 public:
  int extra = 0;
};

// The node free callback: empties the node's text and frees its running
// state (FreeRunningState).
void FreeRunningNode(RPNNode* node);
void FreeRunningState(RPNNode* node);
// Allocates the node's running-state block when its opcode keeps one; for
// LAST the ring size is the value of the constant node just before it.
// 0, or 15002 when out of memory.
int AllocRunningState(RPNNode* node);

// Appends to `to` a compiled node with the value fields of `from` (opcode,
// value, address, index, text, pushes, synthetic, digital; no running
// state); null when out of memory.
RPNNode* AppendNodeCopy(CRPNHeader& to, const RPNNode& from);

// Where a sub-tree ends by its last node: its first node, or null when the
// sub-tree holds an opcode that cannot be shared.
RPNNode* SubtreeStart(RPNNode* node);
// Whether a node of the list refers to a branch sub-expression.
bool HasSubExpressionNode(const CRPNHeader& header);
// Whether a node of the list selects harmonics (FS, RES, HA, HE, HO).
bool UsesHarmonicSelection(const CRPNHeader& header);

// The compact form of a compiled list the digital engine reads.
struct CompactNode {
  int32_t opcode = 0;
  int32_t integer = 0;
  double real = 0;
  bool isReal = false;
};
// One entry per node; constants become opcode 140 with an integer value, or
// the double in mode 128. 0 or 15002.
int ExportNodeList(std::vector<CompactNode>& out, const CRPNHeader& header, int mode);

}  // namespace orvx
