// The walk over a compiled node list: entry, operand kinds, dispatch,
// failure handling and the point cache.
#include "catalog/analysis_kinds.h"
#include "expr/eval/evaluate.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_internal.h"
#include "expr/expr_symbol.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

// Null until SetExprContextLookup stores a function. While it is null, every header is evaluated
// on the calling thread's standalone context, even one that names a simulation thread.
ExprContext* (*g_contextLookup)(CThread*) = nullptr;

constexpr uint64_t kPerformanceFunction = 0x80000000ULL;

// Both arrays are indexed directly by op, hence the kMaxOp + 1 entries; entry 0 is never looked
// up. An op without a handler stays null, which the walk reports as code 1.
struct HandlerTable {
  OpHandler handlers[kMaxOp + 1] = {};
  // The fewest operands each opcode takes from the stack: a damaged or
  // hand-made list whose node finds fewer fails instead of reading below
  // the walk's part of the stack.
  int8_t operands[kMaxOp + 1] = {};
  HandlerTable() {
    RegisterOperandHandlers(handlers);
    RegisterBuiltinHandlers(handlers);
    RegisterRunningStateHandlers(handlers);
    RegisterSpecialHandlers(handlers);
    // Operand opcodes, ops without a symbol record and performance functions keep a minimum of 0,
    // so for them the walk's operand check always passes.
    for (int op = 1; op <= kMaxOp; ++op) {
      if (IsOperandOpcode(op)) continue;
      int record = OpcodeIndex(op);
      if (record < 0) continue;
      const ExprSymbol& s = ExprSymbolAt(record);
      // Performance functions take as many values as their engine says.
      if (s.kinds & kPerformanceFunction) continue;
      if (s.binding == 12)
        operands[op] = 1;
      else if (s.binding >= 1 && s.binding <= 13)
        operands[op] = 2;
      else if (s.binding == 14)
        operands[op] = static_cast<int8_t>(std::clamp<int>(s.minArgs, 0, 100));
    }
    // The compiler appends the random draws of the tolerance functions.
    for (int op : {617, 624}) operands[op] += 1;
    // These additions work on the minimum set by the loop above, so they must come after it: a
    // function with minArgs 2 ends up needing 4 stack values.
    for (int op : {625, 626}) operands[op] += 2;
    // The compiler rewrites a DER call into its derivative's branch: one value.
    operands[kOpDer] = 1;
  }
};

// The table is built on the first call, which the language makes thread-safe for a local static,
// and is only read afterwards, so all threads share it without a lock.
const HandlerTable& Handlers() {
  static const HandlerTable table;
  return table;
}

bool IsAcType(int type) { return type == kAnalysisAC || type == kAnalysisStability; }

// The point lies at or after the start of the stored data.
bool PointIsStored(const ExprContext& c) {
  // TSTART matters only for the three time-based analyses; in any other analysis each point counts
  // as stored.
  int type = CurrentAnalysisType();
  if (type != kAnalysisTransient && type != kAnalysisHmDistortion && type != kAnalysisImDistortion)
    return true;
  if (c.TSTART == 0 || c.T >= c.TSTART) return true;
  // The tolerance is relative, so a point that rounding leaves just before TSTART is still kept.
  // With TSTART = 1e-3 the margin is 1e-7: T = 0.99995e-3 is stored, T = 0.9998e-3 is not.
  double scale = std::fmax(std::fabs(c.T), std::fabs(c.TSTART));
  return std::fabs(c.T - c.TSTART) <= 1e-4 * scale;
}

// Single plain operands read without the walk.
bool IsPlainOperand(int op) {
  // Each op listed here needs a case in PlainOperand, since RPNGetTotal's shortcut goes straight
  // there; an op without one would silently evaluate to 0.
  return op == 3 || op == 4 || op == 6 || op == 7 || op == 11 || op == 144 || op == 145;
}

// An index outside the solution reads as 0. Without a complex vector the real one is used whatever
// the flags say, and if that is missing too the voltage is 0.
ComplexValue NodeVoltage(const ExprContext& c, int64_t index) {
  if (index < 0 || index >= c.solutionSize) return {};
  bool real = c.runStateFlags[0] || c.runStateFlags[1] || c.runStateFlags[2] || !c.complexSolution;
  if (real) return {c.realSolution ? c.realSolution[index] : 0.0, 0.0};
  return c.complexSolution[index];
}

// Gives the value without touching the stack, so it serves both PushPlain and the shortcut in
// RPNGetTotal. A null address or an index out of range yields 0 instead of failing.
ComplexValue PlainOperand(const ExprContext& c, const CRPNHeader& h, const RPNNode& n, bool replay) {
  switch (n.op) {
    case 3:
      return {n.address ? static_cast<double>(*static_cast<const short*>(n.address)) : 0.0, 0};
    case 4:
      return {n.address ? *static_cast<const double*>(n.address) : 0.0, 0};
    case 6: {
      if (!n.address) return {};
      ComplexValue z = *static_cast<const ComplexValue*>(n.address);
      if (replay) z.im = 0;
      return z;
    }
    case 7:
      return {n.value.re, 0};
    case 11:
      return {n.address ? static_cast<double>(*static_cast<const int*>(n.address)) : 0.0, 0};
    case 144:
      return NodeVoltage(c, n.index);
    case 145:
      return {(n.index >= 0 && n.index < c.stateSize && c.stateVector) ? c.stateVector[n.index] : 0.0, 0};
    default:
      (void)h;
      return {};
  }
}

// --- operand kinds ------------------------------------------------------

ExprStackEntry& Top(EvalFrame& f) { return f.stack[f.context.stackTop]; }

// Writes to the current top without raising it: the walk has already made the slot, because the
// node is marked as pushing. The other handlers that write through Top depend on the same mark.
int PushPlain(EvalFrame& f, RPNNode& n) {
  Top(f).value = PlainOperand(f.context, f.header, n, f.caching && f.cache->replay);
  return 0;
}

int PushDigitalConstant(EvalFrame& f, RPNNode& n) {
  // The low three bits carry the state and the marker the rest: index 3 becomes 504 + 3 = 507,
  // from which DigitalState gets 3 back.
  Top(f).value = {static_cast<double>((n.index & 7) | kDigitalMarker), 0};
  return 0;
}

int PushReference(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = Top(f);
  // The address travels with the value so that a consumer can reach the variable itself; the
  // recording step in RPNGetTotal also reads op 10 through it.
  s.address = n.address;
  if (f.caching && f.cache->replay) {
    // In a replay the variable no longer holds the value of the replayed point, so the value comes
    // from the cache column named by the node's index. A column or page that does not exist gives
    // 0.
    ComplexValue* v = f.cache->At(static_cast<int>(n.index), f.pointIndex);
    s.value = v ? *v : ComplexValue{};
  } else {
    s.value = n.value;
  }
  return 0;
}

const CoreState* CoreOf(const RPNNode& n) { return static_cast<const CoreState*>(n.address); }

int PushCore(EvalFrame& f, RPNNode& n) {
  const CoreState* core = CoreOf(n);
  // A node without a core reads this all-zero state, so every core quantity is then 0 and the
  // switch needs no null tests.
  CoreState none;
  if (!core) core = &none;
  constexpr double kMu0 = 4 * M_PI * 1e-7;
  double v = 0;
  switch (n.op) {
    case 17:
      // The sum in A/m times mu0 is tesla, and 1e4 gauss make one tesla: a sum of 1000 gives about
      // 1.2566e-3 T, or 12.566 gauss.
      v = (core->M + core->HI) * kMu0 * 1e4;
      break;  // gauss
    case 18:
      // One oersted is about 79.577 A/m, so H = 159.155 A/m gives 2.
      v = core->H / 79.57747154594767;
      break;  // oersted
    case 190:
      v = (core->M + core->HI) * kMu0;
      break;  // tesla
    case 191:
      v = core->H;
      break;
    case 560:
      v = core->M;
      break;
    case 561:
      v = core->MANL;
      break;
    case 562:
      v = core->MAN;
      break;
    case 563:
      v = core->ML;
      break;
    case 564:
      v = core->HL;
      break;
    case 565:
      v = core->DMDH;
      break;
    case 566:
      v = core->HI;
      break;
    case 567:
      v = core->HIL;
      break;
  }
  Top(f).value = {v, 0};
  return 0;
}

int PushS(EvalFrame& f, RPNNode&) {
  // The damping constant is non-zero only while a transient run samples a
  // transfer function (it sets and clears it); everywhere else S = j 2 pi F.
  const double w = 2 * M_PI * f.context.F;
  Top(f).value = ComplexValue{f.context.transientS, w};
  return 0;
}

int PushNoise(EvalFrame& f, RPNNode& n) {
  Top(f).value = {n.op == 40 ? f.context.inoise : f.context.onoise, 0};
  return 0;
}

int PushRandom(EvalFrame& f, RPNNode& n) {
  ExprStackEntry* s = f.OperandSlot(n);
  if (!s) return 10444;
  // Only op 99 has a nominal value, and only with the first run-state flag set and an analysis
  // current; ops 179 and 180 give the number held in the node in any case.
  bool nominal = n.op == 99 && f.context.runStateFlags[0] && CurrentAnalysisType() != kAnalysisKindNone;
  s->value = {nominal ? 1.0 : n.value.re, 0};
  return 0;
}

// RNDI(d): the value the run-time services drew replaces the interval d
// (the argument stays in the list only for them to read).
int PushIntervalRandom(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = Top(f);
  s.value = {n.value.re, 0};
  // The slot still belongs to the argument d, so its digital state and type are reset too;
  // otherwise the drawn number would inherit them.
  s.digital = 0;
  s.type = kExprStackValue;
  return 0;
}

int PushModelParameter(EvalFrame& f, RPNNode& n) {
  Top(f).value = {f.header.paramValues && n.index >= 0 ? f.header.paramValues[n.index] : 0.0, 0};
  return 0;
}

int PushImaginaryUnit(EvalFrame& f, RPNNode&) {
  Top(f).value = {0, 1};
  return 0;
}

int PushMeasurement(EvalFrame& f, RPNNode& n) {
  IExprPlotData& plot = PlotDataOf(f.context);
  // An index outside the table is an error of the expression, not a crash.
  if (n.index < 0 || n.index >= plot.MeasurementCount(f.header.document)) {
    char text[80];
    std::snprintf(text, sizeof text, "Measurement %lld does not exist.", static_cast<long long>(n.index));
    // The text is set here and returned with kErrMessageReady, a code for which RPNGetTotal leaves
    // errorText as it is.
    f.header.errorText = text;
    return kErrMessageReady;
  }
  ComplexValue v;
  int code = 0;
  if (!plot.MeasurementValue(f.header.document, static_cast<int>(n.index), f.header.caseIndex, v, code))
    v = {};
  Top(f).value = v;
  // A non-zero stored code fails the whole evaluation, even though a value has been placed on the
  // stack.
  return code;
}

int PushCurvePoint(EvalFrame& f, RPNNode& n) {
  // The index packs the curve and the part: 7 means curve 3, part 1 (Y), and 6 means curve 3, part
  // 0 (X).
  int curve = static_cast<int>(n.index / 2), part = static_cast<int>(n.index & 1);
  ComplexValue v = PlotDataOf(f.context).CurvePointValue(f.header.document, f.context.thread, curve, part,
                                                         f.header.pointIndex);
  // The compiler marks a text complex when it references curves for an
  // AC-type analysis (a run does not set the program-wide type).
  if (!IsAcType(CurrentAnalysisType()) && !f.header.complex) v.im = 0;
  Top(f).value = v;
  Top(f).index = n.index;  // performance functions take the curve from it
  return 0;
}

// Only the payload is set. The real part of the slot's value is whatever an earlier use left
// there, so the consuming function must read index or address, not value.
int PushPayload(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = Top(f);
  s.index = n.index;
  s.address = n.address;
  return 0;
}

int PushCacheColumn(EvalFrame& f, RPNNode& n) {
  ExprStackEntry* s = f.OperandSlot(n);
  if (!s) return 10444;
  ComplexValue* v = f.caching ? f.cache->At(static_cast<int>(n.index), f.pointIndex) : nullptr;
  s->value = v ? *v : ComplexValue{};
  return 0;
}

// name@n (628, n within the run group) and name@@n (629): the case number
// is on top.
int CurveOfCase(EvalFrame& f, RPNNode& n) {
  ExprStackEntry& s = Top(f);
  IExprPlotData& plot = PlotDataOf(f.context);
  int number = 0;
  // Case numbers in the text start at 1 and case indexes at 0. A number that does not fit an int
  // is treated like -1, which stands for the current case.
  if (!ToInt32(s.value.re, number)) number = -1;
  int caseIndex = number == -1 ? f.context.currentCase : number - 1;
  // With the run group starting at case 5, name@2 gives 2 - 1 + 5 = 6, while name@@2 gives 1.
  if (number != -1 && n.op == 628) caseIndex += plot.FirstCaseOfRun(f.header.document);
  int curve = static_cast<int>(n.index) + 1 + plot.FirstCurveOfRun(f.header.document);
  ComplexValue v;
  // The current case is read at the header's point index; another case may have different sweep
  // points, so its value is interpolated at the present sweep value.
  if (caseIndex == f.context.currentCase) {
    v = plot.CurvePointValue(f.header.document, f.context.thread, curve, 1, f.header.pointIndex);
    if (!IsAcType(CurrentAnalysisType())) v.im = 0;
  } else {
    int64_t position = static_cast<int64_t>(n.value.im);
    v = plot.CurveValueOfCase(f.header.document, f.context.thread, curve, caseIndex,
                              CurrentSweepValue(f.context), position);
    n.value.im = static_cast<double>(position);  // the search position kept between points
  }
  s.value = v;
  s.type = kExprStackValue;
  return 0;
}

int PushStability(EvalFrame& f, RPNNode& n) {
  StabilityResults r;
  ComplexValue v;
  // Ops 640 to 646 map to entries 0 to 6 in the order of StabilityResults, so 642 reads GM_RE.
  // Without results the value is 0.
  if (PlotDataOf(f.context).Stability(f.header.document, f.header.caseIndex, r))
    v = {r.values[n.op - 640], 0};
  Top(f).value = v;
  return 0;
}

// --- failure texts --------------------------------------------------------

std::string ExceptionText(const std::exception& e, const RPNNode* node, const EvalFrame& f) {
  std::string text;
  GetExceptionText(text, e);
  text += "\n";
  char buffer[200];
  int op = node ? node->op : 0;
  int record = OpcodeIndex(op);
  const char* name = record >= 0 ? ExprSymbolAt(record).name : "";
  if (name && *name) {
    std::snprintf(buffer, sizeof buffer, "\nc=%d %s ", op, name);
    text += buffer;
  } else {
    if (node && !node->text.empty()) text += node->text + " ";
    std::snprintf(buffer, sizeof buffer, "c=%d", op);
    text += buffer;
    if (op == 518 && node) {
      std::snprintf(buffer, sizeof buffer, " i1=%lld i2=%d i3=%d", static_cast<long long>(node->index),
                    f.pointIndex / kPointCacheBlock, f.pointIndex % kPointCacheBlock);
      text += buffer;
      if (f.cache) {
        std::snprintf(buffer, sizeof buffer, " w=%d tb=%d", f.cache->columnCount, f.cache->blockCount);
        text += buffer;
      }
    }
    text += "\n";
  }
  std::snprintf(buffer, sizeof buffer, "ti=%d", f.context.threadIndex);
  return text + buffer;
}

// A null guard means no floating-point checks: the walk then skips the exception flags too. A
// record with no thread id yet is replaced by the calling thread's own record.
ThreadRecord* EnterGuard(ThreadRecord* guard) {
  if (!guard) return nullptr;
  return EnterMathGuard(guard->thread == std::thread::id{} ? GetThreadRecord() : guard);
}

// This count is the number of cache columns a list needs, and must follow the same rule as the
// column counter in RPNGetTotal: one per pushing node, in list order.
int CountPushingNodes(const CRPNHeader& h) {
  int n = 0;
  for (const RPNNode* node = h.first; node; node = node->next) n += node->pushes ? 1 : 0;
  return n;
}

}  // namespace

// --- context lookup -------------------------------------------------------

ExprContext& StandaloneExprContext() {
  // The context lives as long as its thread, so a reference to it must not be kept past the
  // thread's end or handed to another thread.
  thread_local std::unique_ptr<ExprContext> context = std::make_unique<ExprContext>();
  return *context;
}

void SetExprContextLookup(ExprContext* (*lookup)(CThread*)) { g_contextLookup = lookup; }

ExprContext& ExprContextOf(const CRPNHeader& header) {
  if (header.thread && g_contextLookup) {
    if (ExprContext* c = g_contextLookup(header.thread)) return *c;
  }
  return StandaloneExprContext();
}

IExprPlotData& PlotDataOf(ExprContext& context) {
  static IExprPlotData none;
  return context.plotData ? *context.plotData : none;
}

int IExprPlotData::Performance(void* document, CThread* thread, int function, int curve, int caseIndex,
                               CRPNHeader* branch, const double* params, int paramCount, double& value,
                               ComplexValue& aux1, ComplexValue& aux2) {
  // The names shift on the way: the case index travels as call.branch and the branch
  // sub-expression as call.condition. The outputs are copied even when the code reports a failure.
  PerformanceCall call;
  call.document = document;
  call.thread = thread;
  call.function = function;
  call.curve = curve;
  call.branch = caseIndex;
  call.condition = branch;
  call.params = params;
  call.paramCount = paramCount;
  PerformanceOutcome out;
  const int code = Services::Performance().Evaluate(call, out);
  value = out.value;
  aux1 = out.first;
  aux2 = out.second;
  return code;
}

int IExprPlotData::PerformanceArgCount(int function) { return Services::Performance().ArgumentCount(function); }

// --- helpers --------------------------------------------------------------

int DigitalState(double value) {
  // Written as a negated comparison so that NaN also fails it; NaN and huge values must not reach
  // the cast, whose result would be undefined.
  if (!(std::fabs(value) < 2147483647.0)) return 4;
  int v = static_cast<int>(value);
  if (!(v & kDigitalMarker)) return 4;
  return v & 7;
}

bool ToInt32(double x, int& out) {
  // The bounds lie one beyond the int range because the cast drops the fraction: 2147483647.5 is
  // accepted and becomes 2147483647. NaN fails both comparisons. On false, out is left unchanged.
  if (!(x > INT_MIN - 1.0 && x < INT_MAX + 1.0)) return false;
  out = static_cast<int>(x);
  return true;
}

int CRPNHeader::gettotal(ThreadRecord* guard, ComplexValue* result, ExprPointCache* cache) {
  return RPNGetTotal(*this, guard, result, cache);
}

std::string EvalMessageText(int code) {
  std::string text = LoadStringAlloc(code);
  if (!text.empty()) return text;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Error %d.", code);
  return buffer;
}

double LinearInterpolate(double y1, double y2, double x, double x1, double x2) {
  // Two points at the same x would divide by zero, so the mean is used: y values 2 and 4 give 3.
  // Elsewhere an x outside the interval extrapolates.
  if (x1 == x2) return (y1 + y2) / 2;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

double InterpolateAtPoint(int mode, double y1, double y2, double at, double x1, double x2) {
  // Bit 1 of mode selects a logarithmic x axis and bit 2 a logarithmic y axis, each falling back
  // to linear if a value is not positive. With mode 3, the points (1, 1) and (100, 100) and at =
  // 10, x becomes 1 between 0 and 2, y is halfway between 0 and 2, and the result is 10.
  if ((mode & 1) && x1 > 0 && x2 > 0 && at > 0) {
    x1 = std::log10(x1);
    x2 = std::log10(x2);
    at = std::log10(at);
  }
  if ((mode & 2) && y1 > 0 && y2 > 0)
    return std::pow(10.0, LinearInterpolate(std::log10(y1), std::log10(y2), at, x1, x2));
  return LinearInterpolate(y1, y2, at, x1, x2);
}

// --- point cache ----------------------------------------------------------

bool ExprPointCache::Reserve(int columnsNeeded, int point) {
  try {
    if (static_cast<int>(columns.size()) < columnsNeeded) columns.resize(static_cast<size_t>(columnsNeeded));
    columnCount = static_cast<int32_t>(columns.size());
    int block = point / kPointCacheBlock;
    if (block >= blockCapacity) {
      blockCapacity = (block / kPointCacheTableStep + 1) * kPointCacheTableStep;
    }
    // Only the page holding this point is made, in each column. Pages skipped before it stay null
    // and At returns null for them, which is why Extend asks for every page. New pages start as
    // zeros.
    for (auto& column : columns) {
      if (static_cast<int>(column.size()) <= block) column.resize(static_cast<size_t>(block) + 1);
      if (!column[static_cast<size_t>(block)])
        column[static_cast<size_t>(block)].reset(new ComplexValue[kPointCacheBlock]());
    }
    if (block + 1 > blockCount) blockCount = block + 1;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Pages are held by pointer, so growing a column does not move them: a returned pointer stays
// valid until the cache is freed.
ComplexValue* ExprPointCache::At(int column, int point) {
  if (column < 0 || column >= static_cast<int>(columns.size()) || point < 0) return nullptr;
  auto& blocks = columns[static_cast<size_t>(column)];
  size_t block = static_cast<size_t>(point / kPointCacheBlock);
  if (block >= blocks.size() || !blocks[block]) return nullptr;
  return &blocks[block][point % kPointCacheBlock];
}

// Drops all storage but leaves recordIndex and nextIndex alone, unlike Free(mode), which also
// restarts recording at 0.
void ExprPointCache::Free() {
  columns.clear();
  columnCount = blockCount = blockCapacity = 0;
  points = 0;
  abscissae.clear();
}

bool ExprPointCache::Extend(int count) {
  if (count <= 0 || columns.empty()) return true;
  // Reserve makes the page of the point it is given: every page up to the
  // last is asked for in turn.
  const int columnsNeeded = static_cast<int>(columns.size());
  for (int point = 0; point < count; point += kPointCacheBlock)
    if (!Reserve(columnsNeeded, point)) return false;
  return Reserve(columnsNeeded, count - 1);
}

void ExprPointCache::Free(int mode) {
  for (auto& column : columns) column.clear();
  blockCount = 0;
  points = 0;
  recordIndex = nextIndex = 0;
  abscissae.clear();
  // Without bit 0 the empty columns remain, so their number is still known to a later Extend.
  if (mode & 1) {
    columns.clear();
    columnCount = blockCapacity = 0;
  }
}

bool ExprPointCache::CountRecordedPoint(double x) {
  // A point counts only once, when recording has moved exactly one past the count. With points = 4
  // and nextIndex = 5, x is appended and points becomes 5; a second call then changes nothing.
  // This keeps abscissae and points in step.
  if (replay || nextIndex != points + 1) return true;
  try {
    abscissae.push_back(x);
  } catch (const std::bad_alloc&) {
    return false;
  }
  points = nextIndex;
  return true;
}

// --- the evaluation -------------------------------------------------------

int RPNGetTotal(CRPNHeader& h, ThreadRecord* guard, ComplexValue* result, ExprPointCache* cache) {
  ExprContext& ctx = ExprContextOf(h);
  ThreadRecord* guardSlot = EnterGuard(guard);
  MathErrorRecord* mathRecord = GetThreadMathRecord();
  if (mathRecord) mathRecord->code = 0;
  constexpr uint64_t kCacheFeatures = (1ULL << 19) | (1ULL << 38);
  // A cache without a result still counts as allowed, since the commit pass needs it to move the
  // record position, but such a pass stores nothing.
  bool allowed = cache && (h.featureFlags & kCacheFeatures);
  bool caching = allowed && result;
  h.errorText.clear();
  bool store = caching && (cache->replay || PointIsStored(ctx));

  // Sub-expressions run before depth is raised. When this call is the outermost one, each of them
  // on the same context is thus outermost too, with an empty stack and a full loop budget.
  for (auto& sub : h.preSubs) {
    if (sub) RPNGetTotal(*sub, nullptr, sub->resultSlot.get(), cache);
  }

  // Shortcut for a lone operand. It is barred while caching, because the walk has to record or
  // replay the column.
  if (h.nodeCount == 1 && h.first && !caching && result && IsPlainOperand(h.first->op)) {
    *result = PlainOperand(ctx, h, *h.first, false);
    FPTrapScopeLeave(guardSlot);
    return 0;
  }

  // Every exit below must lower depth again. If it stayed raised, no later call would see depth 1,
  // and the stack and loop budget would never be set afresh.
  ++ctx.depth;
  EvalFrame f{h, ctx, ctx.stack.data()};
  f.cache = cache;
  f.caching = caching;
  if (h.mode == kHeaderModeLogicLevel) {
    f.logicLevels = true;
    f.threshold = ctx.logicThreshold;
    f.trueLevel = ctx.trueLevel;
    f.falseLevel = ctx.falseLevel;
  }
  f.complexMode = h.complex != 0;
  h.divByZero = 0;

  if (caching) {
    if (!cache->replay && cache->recordIndex == 0 && ctx.forceFirstRecordIndex) cache->recordIndex = 1;
    f.pointIndex = cache->replay ? cache->replayIndex : cache->recordIndex;
    // The pages are made before the walk so that At finds a slot for each pushing node. If memory
    // runs out, the whole cache is given up.
    if (store && !cache->Reserve(CountPushingNodes(h), f.pointIndex)) {
      cache->Free();
      h.errorText = EvalMessageText(kErrOutOfMemory);
      --ctx.depth;
      FPTrapScopeLeave(guardSlot);
      return kErrMessageReady;
    }
    cache->stopOp = cache->nodesEvaluated = cache->lastTop = 0;
  }

  const int entryTop = ctx.stackTop;
  // Only the outermost call clears the stack. A nested one works above its caller's operands: with
  // 3 of them in use, base is 3, its first operand goes to slot 4, and the top is put back to 3 at
  // the end.
  if (ctx.depth == 1) {
    ctx.stackTop = 0;
    ctx.loopBudget = ctx.loopStepLimit;
  }
  const int base = ctx.stackTop;
  f.base = base;
  const HandlerTable& table = Handlers();
  const OpHandler* handlers = table.handlers;

  int code = 0;
  int column = 0;
  RPNNode* node = h.first;
  try {
    for (; node; node = node->next) {
      if (node->pushes) {
        if (++ctx.stackTop >= kExprStackSlots) {
          --ctx.stackTop;
          code = 10444;
        } else {
          ExprStackEntry& s = ctx.stack[ctx.stackTop];
          s.digital = node->digital;
          s.type = kExprStackValue;
          s.value.im = 0;
          // Constants are finished here and skip the dispatch below, so op 7 needs no handler.
          if (node->op == 7) s.value.re = node->value.re;
        }
      }
      if (caching) ++cache->nodesEvaluated;
      if (!code && node->op != 7) {
        bool known = node->op >= 1 && node->op <= kMaxOp;
        OpHandler handler = known ? handlers[node->op] : nullptr;
        if (!handler || f.Available() < table.operands[node->op])
          code = 1;
        else
          code = handler(f, *node);
      }
      // Recording runs after the handler, so the column gets the node's final value. For op 10 the
      // variable's present value is stored, not the copy held in the node.
      if (!code && caching && !cache->replay && store && node->pushes) {
        const ExprStackEntry& s = ctx.stack[ctx.stackTop];
        ComplexValue* slot = cache->At(column, f.pointIndex);
        if (slot)
          *slot = (node->op == 10 && s.address) ? *static_cast<const ComplexValue*>(s.address) : s.value;
      }
      // Counted even when nothing is stored, so a column number always means the same node.
      if (node->pushes) ++column;
      // A list that takes more values than it pushed is malformed.
      if (!code && ctx.stackTop < base) code = 1;
      int mathCode = mathRecord ? mathRecord->code : 0;
      if (!mathCode && guardSlot && std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW))
        mathCode = ReadFPStatusCode();
      // Errors are tested after each node, so the walk stops at the node that caused them. The
      // record and flags are cleared to keep the error out of the next evaluation.
      if (code || mathCode) {
        if (!code) code = mathCode;
        if (mathRecord) mathRecord->code = mathRecord->subCode = 0;
        ClearFPUStatus();
        // Leaves one slot above base for the error value 1 written below, without passing the end
        // of the stack.
        ctx.stackTop = std::min(base + 1, kExprStackSlots - 1);
        break;
      }
      if (f.stopped) break;
    }
  } catch (std::exception& e) {
    // The loop variable is declared outside the try block so that the text can name the node that
    // threw.
    AppendErrorStack(e, "CRPNHeader::gettotal");
    ClearFPUStatus();
    h.errorText = ExceptionText(e, node, f);
    code = kErrMessageReady;
    ctx.stackTop = std::min(base + 1, kExprStackSlots - 1);
  }

  if (result) {
    ExprStackEntry& topSlot = ctx.stack[ctx.stackTop];
    if (code) {
      topSlot.value = {1, 0};
      *result = {1, 0};
    } else if (ctx.stackTop <= base) {
      *result = {};
    } else if (caching && cache->replay) {
      // A replay writes the values left on the stack back into the first columns: slot base + 1
      // goes to column 0, and so on. With three values left, lastTop is 2, the column that holds
      // the result.
      for (int j = base + 1; j <= ctx.stackTop; ++j) {
        if (ComplexValue* slot = cache->At(j - base - 1, f.pointIndex)) *slot = ctx.stack[j].value;
      }
      *result = topSlot.value;
      cache->lastTop = ctx.stackTop - base - 1;
    } else if (caching) {
      *result = {};
      // Recording returns 0 as the result and only proposes the next position. Evaluating the
      // point again overwrites the same entry, since recordIndex has not moved.
      if (store && !ctx.holdNextIndex) cache->nextIndex = cache->recordIndex + 1;
    } else {
      *result = topSlot.value;
    }
  } else if (h.stateUpdate && !h.resetQualifier && allowed) {
    // The commit pass accepts the point: after recording at index 4, nextIndex is 5 and
    // recordIndex now follows it.
    cache->recordIndex = cache->nextIndex;
  }

  ctx.stackTop = entryTop;
  --ctx.depth;
  // Any other code is turned into text here, so callers see only these three codes besides 0.
  if (code != 0 && code != kErrOutOfMemory && code != kErrAlreadyReported && code != kErrMessageReady) {
    h.errorText = EvalMessageText(code);
    code = kErrMessageReady;
  }
  FPTrapScopeLeave(guardSlot);
  return code;
}

// The flags are set for this one call and cleared after it, whatever the code, so a later value
// evaluation does not run as a state pass.
int RunExprPass(CRPNHeader& header, ExprPass pass, ExprPointCache* cache) {
  header.stateUpdate = (pass == ExprPass::Commit || pass == ExprPass::Reset) ? 1 : 0;
  header.resetQualifier = pass == ExprPass::Reset ? 1 : 0;
  header.breakpointFlag = pass == ExprPass::Breakpoint ? 1 : 0;
  header.historyFlag = pass == ExprPass::History ? 1 : 0;
  int code = RPNGetTotal(header, nullptr, nullptr, cache);
  header.stateUpdate = header.resetQualifier = header.breakpointFlag = header.historyFlag = 0;
  return code;
}

void RegisterOperandHandlers(OpHandler* t) {
  t[1] = PushDigitalConstant;
  for (int op : {3, 4, 6, 11, 144, 145}) t[op] = PushPlain;
  t[10] = PushReference;
  for (int op : {17, 18, 190, 191, 560, 561, 562, 563, 564, 565, 566, 567}) t[op] = PushCore;
  t[29] = PushS;
  t[40] = t[41] = PushNoise;
  for (int op : {99, 179, 180}) t[op] = PushRandom;
  t[181] = PushIntervalRandom;
  t[155] = PushModelParameter;
  t[171] = PushImaginaryUnit;
  t[400] = PushMeasurement;
  t[516] = PushCurvePoint;
  // These three ops push an index or address for the function that follows, not a number.
  t[517] = t[553] = t[576] = PushPayload;
  t[518] = PushCacheColumn;
  t[628] = t[629] = CurveOfCase;
  for (int op = 640; op <= 646; ++op) t[op] = PushStability;
}

}  // namespace orvx
