// The parse context of one compile: CExpr binds a text to a compiled record
// (CRPNHeader) and runs the passes that turn it into reverse Polish order
// (pre-pass, tokenizer, conditional rewrite, syntax check, conversion,
// constant folding). Callers keep one on the stack:
//   CExpr e(thread); e.Init(0, doc, text, &header, modeFlags, 0x800);
//   int rc = e.setuprpn(); ... e.Reset();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_devices.h"
#include "expr/compiler/expr_plot.h"
#include "expr/compiler/expr_token.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

class CThread;
class CWnd;
class CDoc;
class DrawingItem;
struct SourcePos;

// Display kinds an expression may ask for.
enum DisplayKindBit : int {
  kDisplay2State = 0x20,
  kDisplay5State = 0x40,
  kDisplayPinDly = 0x80,
  kDisplayTrn = 0x200,
  kDisplayAnalog = 0x800,
  kDisplayBin = 0x4000,
  kDisplayOct = 0x8000,
  kDisplayDec = 0x10000,
  kDisplayHex = 0x20000,
  kDisplayDif = 0x40000,
};

// Result codes of the compiler.
inline constexpr int kErrRetryStoredWaveform = 15083;  // internal: retry in stored-waveform mode
inline constexpr int kErrRunTimeOperand = 13781;

// The caller's own names: each binds a name to a value address (kind 4), or,
// in digital expressions without addresses, to its index (kind 142/143).
struct ExprNameTable {
  std::vector<std::string> names;  // an empty entry is free for BindFreeParameter
  std::vector<uint32_t> classMasks;
  std::vector<double*> addresses;  // empty: digital names without addresses
};

// The operand store of a plotted curve whose expression uses FFT functions:
// one 8-byte entry per value-pushing node, plus one.
struct FftOperandStore {
  std::vector<double> operands;
};

// One open function call while tokenizing.
struct CallContext {
  uint32_t argClass = 0;
  int opcode = 0;
  uint32_t classMask = 0;
  int symbol = -1;
  int argCount = 0;
  int digitalArgs = 0;
  uint64_t featureFlags = 0;
  uint64_t scopeFlags = 0;
  int depth = 0;
  int tokenIndex = 0;
  int atForm = 0;
  int nodes[2] = {-1, -1};  // first two node numbers of the call
  std::string pinTexts[2];
  int nodeOperands = 0;  // arguments that became node operands
  int localName = -1;    // SERIES/PROD: entry of the index name in the header's local names
  // Kept beside the compile fields because the caller needs them to finish a call.
  bool opened = false;       // its "(" has been read
  int parenIndex = -1;       // token index of its "("
  int definition = -1;       // user function: definition index
  int branch = -1;           // DER: branch of its first argument
  std::string name;          // the function's name as written
  int namePos = 0;           // where the name starts in the text
  std::string argumentText;  // DER: text of its first argument
};

// Entries of the loop-variable list (SERIES and PROD index names).
class LoopVariableList {
 public:
  struct Entry {
    std::string text;
    double* slot = nullptr;
  };
  int Push(double* slot, std::string_view text);
  void RemoveAt(int index);
  std::vector<Entry> entries;
};

class CExpr {
 public:
  explicit CExpr(CThread* thread);
  ~CExpr();
  CExpr(const CExpr&) = delete;
  CExpr& operator=(const CExpr&) = delete;

  void Init(unsigned msgFlags, CDoc* document, std::string_view text, CRPNHeader* header, int modeFlags,
            int contextMask);
  int setuprpn();
  void Reset();
  int ReportError(int code, std::string_view text1 = {}, std::string_view text2 = {},
                  std::string_view text3 = {}, std::string_view text4 = {});
  void SetNameTable(ExprNameTable* table);
  void SetCircuit(IExprCircuit* circuit) { circuit_ = circuit ? circuit : &NoCircuit(); }
  IExprCircuit& Circuit() { return *circuit_; }

  // Passes (public for the tests of each pass).
  int Lex(bool retry);
  int RewriteTernary();
  void MarkFftFunctions();
  int CheckSyntax();
  int ToRPN();
  int FinishFftStore();
  int CheckArgCount(int count, int symbol, char separator, int definitionIndex, int position);
  int ReportUnknownName(int symbol);

  // Token list operations.
  int SetTokenCursor(int index);
  int PushToken(int kind, int prec, std::string_view text);
  int PushConstant(double value, std::string_view text);
  int PushAddress(void* address, std::string_view text);
  int PushStateIndex(int index, std::string_view text);
  int PushOpenParen();
  int PushCloseParen();
  void SetCursorComma();
  int InsertTokenAt(int index);
  int SetDisplayKind(int kinds);
  ExprToken& Token(int index) { return tokens[index]; }
  int TokenCount() const { return tokenIndex + 1; }

  // Sub-expressions and loop variables.
  int NewSubExpression();
  // Compiles the argument of text (this context's prepared text, or a part
  // of it) that starts at *position (the whole text when position is null)
  // into branch sub-expression `index`, with this
  // context's settings and its context mask widened by flags; *position
  // moves to the argument's end. The names the argument meets go to
  // collected when given.
  int CompileArgument(std::string_view text, int* position, int index, int flags,
                      std::vector<std::string>* collected = nullptr);
  int CompileLazyArgument(std::string_view argument, int position);
  int ParseConstantArgument(std::string_view argument, int position, double* value, std::string* textOut,
                            int size);
  int PrepareLoopSlots(std::string_view text);
  int BindFreeParameter(std::string_view name);
  int SetNodeOperand(int tokenIndex, int node, bool digital);
  // The branch index of the source that carries the current of pin `pin`
  // of a device, for the expression's part (see
  // IExprCircuit::InsertCurrentProbe); made in the probe-insertion pass.
  int InsertCurrentProbe(int pin, bool fromOldNode, std::string_view suffix, void* device);

  // Circuit variables: parts, their voltages, currents, impedance and
  // conductance, and the quantities inside their devices. Each returns 0 or
  // the code of an error already reported (nothing reported in menuProbe).
  int ResolveCircuitCall(CallContext& call, int count);
  int FindPartDevice(std::string_view name, uint32_t classMask, std::string_view symbolName, bool mustExist,
                     ExprDevice* device);
  // The first active top-level part with a device whose name starts (any
  // case) with the pattern's text before its closing "@".
  bool MatchPartPattern(std::string_view pattern, ExprDevice* device);
  int FindDeviceBetweenNodes(int nodeA, int nodeB, std::string_view nameA, std::string_view nameB,
                             uint32_t classMask, std::string_view symbolName, ExprDevice* device,
                             int* reverseCount);
  // The device of a call's argument: a part, or the one device between
  // two nodes (with how often it runs the other way).
  int FindCallDevice(CallContext& call, int count, uint32_t classMask, ExprDevice* device,
                     std::string* argText, int* reverseCount);
  int EmitPartVoltage(const ExprDevice& device, std::string_view name);
  int EmitPartCurrent(CallContext& call, int count);
  int EmitPartImpedance(CallContext& call, bool conductance);
  int EmitCurrentOperand(const ExprDevice& device, std::string_view name, bool negate, std::string_view text);
  int ResolveCurrentProbe(const ExprDevice& device, std::string_view name, int* branch, void** address);
  struct ProbePin {
    int pin = -1;
    bool fromOldNode = false;
    const char* suffix = "_BAT";
  };
  enum class ProbeKind { kMeasured, kNoCurrent, kNotProbed };
  ProbeKind CurrentProbePin(const ExprDevice& device, std::string_view name, ProbePin* probe);
  int EmitNodeVoltage(int node);
  int EmitNodeDifference(int nodeA, int nodeB);
  int EmitChargeVariable(const ExprDevice& device, std::string_view name, std::string_view text);
  int EmitCapacitanceVariable(const ExprDevice& device, int symbol, std::string_view text);
  int EmitResistanceVariable(const ExprDevice& device, std::string_view text);
  int EmitDevicePower(const ExprDevice& device, std::string_view symbolName, std::string_view partName);
  // PART.NAME: 1 when NAME is a quantity of the part's device (operand
  // pushed), else 0.
  int EmitPartParameter(const ExprDevice& device, std::string_view name, std::string_view text);
  // Reports unless probing the menus; the code to return.
  int Fail(int code, std::string_view text1 = {}, std::string_view text2 = {}, std::string_view text3 = {},
           std::string_view text4 = {});
  // True in the analyses whose solution is complex (AC and stability).
  bool ComplexAnalysis() const;

  // Analysis variables and references to curves, stored waveforms and
  // measurements.
  // Address of a located variable: a cursor of the plot document, or a value
  // of the simulation context; null when there is none.
  void* VariableAddress(int symbol);
  // Pushes the independent variable (T with timeOnly, else the sweep
  // variable of the analysis: T, DCINPUT1 or F).
  int PushAxisVariable(bool timeOnly);
  // Appends ", T, STARTVAR )" to a running function, whose token then
  // records that its start was given (functionToken -1: none).
  int AppendTimeStartArgs(int functionToken);
  // In stored-waveform mode: the variable written by the tokens from
  // firstToken on, followed in the text at *position by "@n" or "@@n" (or
  // nothing: the current case), becomes a reference to that stepping case of
  // the stored waveform. markedFrame: inside a curve argument.
  int MakeStoredWaveformRef(size_t* position, int firstToken, int symbol, bool markedFrame);
  // In curve-reference mode: the name, its bracketed argument at *position
  // and an "@" suffix name a curve of the plot (added when there is none and
  // adding is allowed).
  int MakeCurveRef(std::string_view name, size_t* position, bool noBind);
  // Curve of this text on the expression's own plot (texts compared as
  // written, case ignored): index times 2 plus 0 (X) or 1 (Y); -1 none.
  int FindCurveInPlot(std::string_view text);
  // A curve argument at *position (up to the next comma at bracket depth 0
  // or the closing bracket): the frame's class is marked as a curve
  // argument and the argument becomes one waveform-reference operand with
  // its text (FindOrCompileCurve), else 10435. *position moves past it.
  int ParseCurveArgument(size_t* position, uint32_t* frameClass);
  // The curve reference a curve argument's text gives: a curve of the plot
  // with that text, or the text compiled on its own into temporary, which
  // must be one waveform reference; a plot document of kind 5 takes the
  // compiled text as a new curve. *out: curve index times 2 plus 0 (X) or
  // 1 (Y); 0, or the sub-compile's code, or 10435 (not reported here).
  int FindOrCompileCurve(int* out, std::string_view text, int position, CRPNHeader& temporary,
                         std::string* outText);
  // A measurement result or instance named by the text; its index, or -1
  // (*code set when an error was reported).
  int ResolveMeasureReference(std::string_view name, int* code);
  // A curve reference marked for a Bode curve: the performance machinery
  // binds it when it is a Y reference whose curve is DB or PH over F; else
  // 10438. 0 or 15055.
  int BindBodeCurve(int reference, std::string_view name);
  // Rewrites the text of an IMPORT, BUFFER, CURVEX or CURVEY reference from
  // its data-list entry.
  void FormatDataReference(std::string& text, int opcode);
  // Rewrites every "NAME[curve][n]" reference of a message text from the
  // data list, so that messages quote the references as written.
  void NameDataReferences(std::string& text);

  // Binding.
  CWnd* ownerWnd = nullptr;
  CThread* thread = nullptr;
  std::string text;
  CRPNHeader* header = nullptr;
  ExprToken* tokens = nullptr;
  int modeFlags = 0;
  int macroIndex = 1;
  FftOperandStore* fftStore = nullptr;
  DrawingItem* item = nullptr;
  int contextMask = 0;
  const SourcePos* source = nullptr;
  int64_t reserved = -1;
  void* runData = nullptr;
  int tokenIndex = -1;
  int tokenCapacity = -1;
  int textLength = 0;
  bool reopenLimits = false;
  bool quiet = false;
  bool quietVariant = false;
  bool curveOption = false;  // curve-reference mode: circuit quantities and stored values name curves
  int measureSelector = 0;
  bool measureMode = false;
  bool toErrorBar = false;
  bool measureFallback = false;
  int energyFlags = 0;
  bool acType = false;
  bool foldWanted = false;
  ExprNameTable* callerNames = nullptr;
  bool collectNodeNumbers = false;
  // The compiled expression keeps the parts and nodes it names.
  bool collectReferences = false;
  bool atOption = false;
  bool noNodeDifference = false;
  int runDataRow = -1;
  int runDataColumn = -1;
  void* plotDoc = nullptr;
  int modelType = -1;
  int boundMode = 0;
  unsigned msgFlags = 0;
  uint64_t extraFlags = 0;
  CDoc* document = nullptr;
  bool storedWaveformMode = false;
  std::string extraLine;
  int errorStart = 0;
  int errorEnd = 0;
  int probeMode = 0;          // 1: names resolve for the current analysis even without a solution
  bool insertProbes = false;  // the probe-insertion pass: missing current probes are made
  // A current kept only as a stored value reads the branch of the probe
  // the insertion pass made for it, when there is one.
  bool readProbes = false;
  // The text given to Init was cut from a prepared text (an argument of
  // it): its else parts are there already. Not reset by Init.
  bool cutFromPreparedText = false;
  // Probing for the variable menus: no reports, no token changes.
  bool menuProbe = false;
  // Devices whose currents or power the expression reads are marked with
  // it, so the engine keeps those values (0: no marks).
  uint64_t needsMask = 0;
  // Parts may be named by a pattern ending in "@".
  bool partPatterns = false;
  // The plot document names refer to; the headless default has no curves.
  IExprPlot* plot = &NoPlot();
  // Curve references may add curves to the plot document.
  bool mayAddCurves = true;
  // The expression's data list (IMPORT, BUFFER, CURVEX and CURVEY texts).
  std::vector<ExprDataEntry> dataList;
  // Every name the tokenizer meets, once each, when given.
  std::vector<std::string>* collectedNames = nullptr;
  LoopVariableList loopVariables;
  // The loop variables in scope: this compile's own list, or its parent's
  // when it compiles the body of a SERIES or PROD.
  LoopVariableList* loops = &loopVariables;

 private:
  friend class Lexer;
  int FinishResult(int code);
  void ReopenLimitsDialog(CWnd** owner);
  IExprCircuit* circuit_;
  int poolSlot_ = -1;
  int initCode_ = 0;  // what Init could not do: 15002, or 10431 for runaway else parts
};

// Where the argument that starts at `from` ends: the first "," outside
// brackets, the caller's closing bracket, or the end of the text.
size_t ArgumentEnd(std::string_view text, size_t from);
// status as it is, or inverted when the argument that starts at position
// is the last of its list (its end is a closing bracket that takes the
// bracket depth, counted from depth, below targetDepth, or the end of the
// text, rather than a "," at targetDepth).
int ArgumentEndsList(std::string_view text, size_t position, int status, int depth, int targetDepth);
// printf into out: formatted in a 50-character buffer, or a heap buffer
// when the text is longer.
void FormatToString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The general entry that compiles one argument of a text into a header of
// its own (a branch, a curve, a checked attribute).
struct SubExpressionRequest {
  CThread* context = nullptr;         // simulation context
  CDoc* document = nullptr;           // document the argument belongs to
  void* plotContext = nullptr;        // plot document names refer to
  std::string* errorText = nullptr;   // receives the argument's error text
  std::string_view text;              // the text holding the argument
  int* position = nullptr;            // in: where the argument starts; out: where it ends
  CRPNHeader* target = nullptr;       // emptied, then filled
  int mode = 0;                       // the caller's mode; the argument's context mask is mode | 0x800
  LoopVariableList* loops = nullptr;  // loop variables in scope
  bool acType = false;
  std::string* argumentText = nullptr;  // receives the argument as cut
  int flags = 0;                        // the argument's mode flags, before its analysis bit
  bool collectNames = false;            // names met go to collectedNames (mode flag 0x2000)
  std::vector<std::string>* collectedNames = nullptr;
  void* threadData = nullptr;  // run data names bind to
  int probeMode = 0;           // 1: the current analysis's names even without a solution
  ExprNameTable* names = nullptr;
  int caseIndex = -1;
  void* callerData = nullptr;  // kept by the target header
  unsigned msgFlags = 0;
  bool quiet = false;               // store the error text instead of showing it
  IExprCircuit* circuit = nullptr;  // the circuit names resolve in; the context's when null
};
// 0 or the compile's result code (15002 when memory runs out).
int CompileSubExpression(const SubExpressionRequest& request);

// In place: leading blanks removed, sign runs collapsed over the whole text
// (quoted parts included), trailing blanks removed and space runs reduced to
// one space.
void CollapseSignRuns(std::string& text);
// The pre-pass CExpr::Init runs on a text (outer brackets, blanks, sign runs,
// missing else parts of nested conditionals). When supplying the else parts
// would make the text grow out of proportion to its length, they are left
// out and *tooLarge (when given) is set. A text cut from one that had them
// supplied already passes supplyElseParts = false.
std::string PrepareExpressionText(std::string_view text, bool* tooLarge = nullptr,
                                  bool supplyElseParts = true);

// Read by operands of a check-only compile, and by operands a compile
// without a simulation context cannot bind.
double& CompileSharedZero();

// Curve of the plot with that text, among the curves of the plot group
// (those of the page, and of the curve, first when given, -1 not given):
// blanks removed, braces read as brackets, case ignored; TIME retried as T.
// Index times 2 plus 0 (X) or 1 (Y); -1 none.
int FindCurveByText(IExprPlot& plot, std::string_view text, int plotGroup, int page = -1, int curve = -1);
// Binds the curve-argument references of the plot's compiled curves that
// were left unbound (markers -10 for a Bode curve, -9 for any curve) once
// the plot's curves are set up: to a curve of that text, or a curve made
// for it. 0 or the code of the first failure (reported, or with quiet its
// text in *errorText).
int RebindCurveReferences(CThread* context, IExprPlot& plot, bool quiet = false,
                          std::string* errorText = nullptr);
// Length of a "'MeasureN'." prefix of the text (any case), with N in
// *number; 0 when there is none.
size_t ParseMeasurePrefix(std::string_view text, int* number);
// Reads "[a]" and "[b]" (brackets optional) at *position; returns b (-1
// when missing) with a in *first; the indexes as read go to out when given.
int ParseDataIndexes(std::string_view text, size_t* position, std::string* out, int* first);
// The name of the located real variable whose value lives at that address
// in the circuit; empty when none.
std::string FindVariableByAddress(IExprCircuit& circuit, const void* address);

// A token that yields an operand at run time.
bool IsOperandToken(const ExprToken& token);

// Token pool: the size of its table and the growth step of a buffer.
inline constexpr int kTokenPoolSlots = 50;
int TokenBufferStep(int index);
// Slots currently taken (for tests and the exit check).
int TokenPoolSlotsInUse();
// Frees every pooled buffer (application exit).
void FreeTokenPool();

}  // namespace orvx
