/*
 * Compiles the texts of measurement statements into RPN programs, one slot per context, and finds
 * the order in which statements depend on each other. Each compile goes through
 * CompileMeasureExpr, which substitutes definitions and gives the compiler a MeasureExprPlot to
 * resolve measurement names and block calls. Such a call can append statements to the shared list
 * while a compile is under way, so the code holds indexes and copies across compiles, not
 * references. The last function proposes curves for blocks marked to be added automatically.
 */
#include "engine/analysis/measure/measure_compile.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kModeBase = 0x400;
constexpr int kContextValue = 2048;

// Null without a plot document; callers then have nothing to compile or find.
MeasureLists* ListsOf(CThread& context) {
  return context.runPlotDocument ? &MeasuresOf(*context.runPlotDocument) : nullptr;
}

// The analysis a text is compiled for: dynamic AC as AC, dynamic DC as
// transient.
int CompileAnalysis(const CThread& context) {
  // The result becomes a shift count in CompileMeasureExpr, so it has to stay within 0 to 7.
  // Dynamic AC gives 1 and thus the mode bits 0x2 | 0x400 = 0x402.
  const int a = MeasureAnalysisType(context);
  if (a == kAnalysisDynamicAC) return 1;
  if (a == kAnalysisDynamicDC) return 0;
  return std::clamp(a, 0, 7);
}

}  // namespace

// An unprefixed name is sought from the inside out: in the statement's own instance, then outside
// any instance in the same scope, then in scope 0. Statements of one block instance therefore see
// each other before an outer measurement of the same name. An explicit number has no such
// fallback.
int MeasureExprPlot::FindMeasureResult(std::string_view name, int /*caseIndex*/, int number) {
  MeasureLists* lists = ListsOf(context_);
  if (!lists) return -1;
  const std::string text(name);
  // An explicit 'MeasureN'. prefix names the instance.
  if (number >= 0) return FindMeasure(context_, text, scope_, number);
  int found = FindMeasure(context_, text, scope_, instance_);
  if (found < 0 && instance_ != 0) found = FindMeasure(context_, text, scope_, 0);
  if (found < 0 && scope_ != 0) found = FindMeasure(context_, text, 0, 0);
  return found;
}

int MeasureExprPlot::MeasureNumber(std::string_view name) {
  MeasureLists* lists = ListsOf(context_);
  const int i = FindMeasureResult(name, -1, -1);
  return lists && i >= 0 ? lists->statements[static_cast<std::size_t>(i)].instance : -1;
}

// Only tests whether a block accepts this many arguments; no instance is made.
bool MeasureExprPlot::HasMeasureDefinition(std::string_view name, int /*caseIndex*/, int argumentCount) {
  return FindMeasureBlock(context_, std::string(name), scope_, false, argumentCount) >= 0;
}

// Turns a block call into the index of its result statement, reusing an instance where one exists.
// This is the step that may append to the statement list during a compile.
int MeasureExprPlot::MeasureInstance(std::string_view name, const std::vector<std::string>& arguments) {
  const int block =
      FindMeasureBlock(context_, std::string(name), scope_, false, static_cast<int>(arguments.size()));
  if (block < 0) return -1;
  // The same arguments name the instance made before.
  const int count = static_cast<int>(arguments.size());
  if (const int found = FindMeasure(context_, std::string(name), scope_, block, count, &arguments);
      found >= 0)
    return found;
  // A block that passes its own call on in its arguments doubles the text
  // it compiles at each nested call, long before the depth limit of the
  // instances is met: a call whose arguments run past 4096 characters
  // names no measurement.
  constexpr std::size_t kMaxMeasureArgumentText = 4096;
  // Only the characters of the arguments count, not the commas: a total of 4096 passes and 4097 is
  // refused. An instance found above is returned before this test.
  std::size_t length = 0;
  for (const std::string& argument : arguments) length += argument.size();
  if (length > kMaxMeasureArgumentText) return -1;
  int code = 0;
  const int index =
      InstantiateMeasureBlock(context_, block, arguments, &code, scope_, silent_ != 0, -1, -1, silent_);
  // The code decides, because the instantiation can return a valid index together with an error.
  return code ? -1 : index;
}

// Without curve links, as in a plain compile, no curve is available and the answer is -1.
int MeasureExprPlot::AddCurve(std::string_view yText) {
  if (!curves_) return -1;
  return curves_->CurveFor(TopLevelPointText(context_, std::string(yText), scope_));
}

// Compiles one text in the context of its statement. A missing list or an index out of range
// returns 0 and leaves the target untouched, so 0 alone does not prove that a program exists.
int CompileMeasureExpr(CThread& context, int mode, CRPNHeader& target, const std::string& text,
                       int measurement, bool keep, int kind, bool report, MeasureCurveLinks* curves) {
  MeasureLists* lists = ListsOf(context);
  if (!lists || measurement < 0 || measurement >= static_cast<int>(lists->statements.size())) return 0;
  // Copies: a block call met in the text appends records.
  const MeasureStatement m = lists->statements[static_cast<std::size_t>(measurement)];
  std::string expanded = text;
  // Definitions are replaced in the statement's own macro instance before compiling; the error
  // line below therefore shows the expanded text.
  if (context.definitions) {
    std::string out;
    if (int rc = context.definitions->Substitute(out, m.place.macroInstance, text, 1, 0, 0, &m.place, -1))
      return rc;
    expanded = std::move(out);
  }
  const int analysis = CompileAnalysis(context);
  // The compiler gets pointers to this object, to the expanded text's program and to the statement
  // copy, so they are declared outside the block that ends the compiler's life.
  MeasureExprPlot plot(context, m.instance, m.place.macroInstance, m.silent || !report, curves);
  int rc = 0;
  {
    CExpr e(&context);
    e.Init(0, context.ownerDocument, expanded, &target, (1 << analysis) | kModeBase, kContextValue);
    e.acType = analysis == kAnalysisAC || analysis == kAnalysisStability;
    // Node and part names are those of the statement's scope: a macro
    // instance's measurement reads the instance's own nodes.
    e.macroIndex = m.place.macroInstance > 1 ? m.place.macroInstance : 1;
    e.measureMode = true;
    e.measureSelector = kind;
    e.measureFallback = keep;
    e.curveOption = curves != nullptr;
    // The compiler reports its own errors unless the statement is silent.
    e.quiet = !report || m.silent;
    (void)mode;
    // Measurement names and block calls in the text are answered by this object.
    e.plot = &plot;
    e.source = &m.place;
    e.needsMask = kMarkExpressionReads;  // the loads keep what it reads
    rc = e.setuprpn();
    e.Reset();
  }
  // Failure comes in two forms: a code from the compiler, passed on as it is, or code 0 with an
  // error text left in the target. The second is reported here and becomes 15055; a silent
  // statement gets the code without the message.
  if (rc) return rc;
  if (target.errorText.empty()) return 0;
  if (report && !m.silent) {
    char line[1024];
    std::snprintf(line, sizeof line, ".Measure %s %s %s", m.name.c_str(), m.kindWord.c_str(),
                  expanded.c_str());
    ReportMessage(&context, 0, "PWtF", static_cast<CWnd*>(nullptr), &m.place, line, "%s",
                  target.errorText.c_str());
  }
  return kAlreadyReported;
}

namespace {

// The curves the run's set-up made for the quantities of the per-point
// texts: found, never made.
class StoredPointCurves : public MeasureCurveLinks {
 public:
  // Only a reference is kept, so the lists must outlive the object.
  explicit StoredPointCurves(const MeasureLists& lists) : lists_(lists) {}
  int CurveFor(std::string_view text) override {
    // A quantity without a stored curve gives -1; nothing is added to the lists.
    const MeasurePointCurve* p = FindPointCurve(lists_, std::string(text));
    return p ? p->curve : -1;
  }

 private:
  const MeasureLists& lists_;
};

}  // namespace

int CompileMeasureSlot(CThread& context, int mode, MeasureSlots& slots, const std::string& text,
                       int measurement, int kind, MeasureCurveLinks* curves) {
  // Each context writes its own slot, and a negative context index shares slot 0.
  const std::size_t ci = static_cast<std::size_t>(std::max(0, context.contextIndex));
  try {
    if (slots.size() <= ci) slots.resize(ci + 1);
    // A fresh header replaces the old one instead of being refilled, so copies of the slot list
    // that still point to the old program are not changed.
    slots[ci] = std::make_shared<CRPNHeader>();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  int rc = CompileMeasureExpr(context, mode, *slots[ci], text, measurement, false, kind, true, curves);
  // A text that uses results, compiled again for a case of the run: its
  // quantities come from the curves the set-up made for them.
  const MeasureLists* lists = ListsOf(context);
  // The first compile is needed to learn from the feature flags whether the text reads
  // measurements. Only then, and only if the caller gave no links and the curves are ready, is it
  // compiled a second time with the stored curves.
  if (!rc && !curves && lists && lists->pointCurvesReady &&
      (slots[ci]->featureFlags & kExprUsesMeasurement)) {
    StoredPointCurves stored(*lists);
    slots[ci] = std::make_shared<CRPNHeader>();
    rc = CompileMeasureExpr(context, mode, *slots[ci], text, measurement, false, kind, true, &stored);
  }
  return rc;
}

// Compiles the texts each statement kind uses, for the current context. The first failure ends the
// loop, leaving later statements uncompiled.
int CompileMeasures(CThread& context, int mode, int kind) {
  MeasureLists* lists = ListsOf(context);
  if (!lists) return 0;
  const std::size_t ci = static_cast<std::size_t>(std::max(0, context.contextIndex));
  // Indexes, not references: a block call compiled here appends records.
  for (std::size_t i = 0; i < lists->statements.size(); ++i) {
    const int index = static_cast<int>(i);
    auto slot = [&](MeasureSlots MeasureStatement::*field,
                    const std::string MeasureStatement::*textField) -> int {
      const std::string text = lists->statements[i].*textField;
      // The slots are compiled in a local copy and written back through the index, because an
      // append may move the statements in memory. The copy shares its programs by pointer and is
      // written back on failure too.
      MeasureSlots slots = lists->statements[i].*field;
      const int rc = CompileMeasureSlot(context, mode, slots, text, index, kind);
      lists->statements[i].*field = std::move(slots);
      return rc;
    };
    int rc = 0;
    // The copy keeps the texts and flags valid while compiling appends to the list.
    const MeasureStatement copy = lists->statements[i];
    if (copy.kind == kMeasureFunction) {
      rc = slot(&MeasureStatement::expressionSlots, &MeasureStatement::expression);
    } else if (copy.kind == kMeasureTrigTarg) {
      for (int s = 0; s < 2 && !rc; ++s) {
        // Side 0 is the trigger and side 1 the target; a side that was not given has no program.
        if (!(s ? copy.targetGiven : copy.triggerGiven)) continue;
        MeasureSlots side = copy.sideSlots[s];
        rc = CompileMeasureSlot(context, mode, side, copy.sideExpression[s], index, kind);
        lists->statements[i].sideSlots[s] = std::move(side);
        if (!rc && !copy.val[s].empty()) {
          MeasureSlots val = copy.valSlots[s];
          rc = CompileMeasureSlot(context, mode, val, copy.val[s], index, kind);
          lists->statements[i].valSlots[s] = std::move(val);
        }
      }
    } else if (copy.kind == kMeasureFindWhen) {
      if (!copy.find.empty()) rc = slot(&MeasureStatement::findSlots, &MeasureStatement::find);
      if (!rc && !copy.derivative.empty())
        rc = slot(&MeasureStatement::derivativeSlots, &MeasureStatement::derivative);
      // The form that reads at a given point has no condition, so its left and right sides are not
      // compiled.
      if (!rc && copy.findCrossing != kCrossAt) {
        MeasureSlots left = copy.sideSlots[0];
        rc = CompileMeasureSlot(context, mode, left, copy.whenLeft, index, kind);
        lists->statements[i].sideSlots[0] = std::move(left);
        if (!rc && !copy.whenRight.empty()) {
          rc = slot(&MeasureStatement::whenRightSlots, &MeasureStatement::whenRight);
          // Taking a reference is fine from here on, since nothing below appends before it goes
          // out of use.
          MeasureStatement& m = lists->statements[i];
          if (!rc && ci < m.whenRightSlots.size() && m.whenRightSlots[ci]) {
            const CRPNHeader& h = *m.whenRightSlots[ci];
            const RPNNode* first = h.first;
            // A right side that compiles to a single constant needs no program at each point. For
            // V(out)=2.5 the slot is dropped and rightVaries becomes 0; for V(out)=V(ref) the
            // program stays and rightVaries becomes 1.
            const bool constant = first && !first->next && first->op == kOpConstant;
            if (constant) m.whenRightSlots[ci].reset();
            m.rightVaries = constant ? 0 : 1;
          }
        }
      }
    }
    if (rc) return rc;
  }
  return 0;
}

// Lists the statements a program reads, each once, in order of first use: name nodes with the
// indexes 3, 1, 3 and -1 give 3 and 1.
std::vector<std::uint32_t> MeasureReferences(const CRPNHeader& compiled) {
  std::vector<std::uint32_t> out;
  for (const RPNNode* n = compiled.first; n; n = n->next) {
    if (n->op != kOpRunDataName || n->index < 0) continue;
    const auto index = static_cast<std::uint32_t>(n->index);
    if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
  }
  return out;
}

// Joins the texts with plus signs so that one compile finds all references. An expression V(1)
// with from "1m" and an empty to gives "V(1)+1m". The sum is not meant to be evaluated.
std::string JoinedMeasureText(const MeasureStatement& m) {
  std::string out;
  auto add = [&](const std::string& t) {
    if (t.empty()) return;
    if (!out.empty()) out += "+";
    out += t;
  };
  if (m.kind == kMeasureFunction) {
    add(m.expression);
    add(m.from);
    add(m.to);
  } else if (m.kind == kMeasureTrigTarg) {
    for (int s = 0; s < 2; ++s) {
      if (!(s ? m.targetGiven : m.triggerGiven)) continue;
      add(m.sideExpression[s]);
      add(m.val[s]);
      add(m.at[s]);
      add(m.td[s]);
    }
  } else if (m.kind == kMeasureFindWhen) {
    add(m.find);
    add(m.derivative);
    add(m.whenLeft);
    add(m.whenRight);
    add(m.findAt);
  }
  return out;
}

int OrderCompiledMeasures(CThread& context) {
  MeasureLists* lists = ListsOf(context);
  if (!lists) return 0;
  // An empty list means "depends on nothing", while nullopt means the joined text did not compile.
  // The compile is silent and its program is thrown away after the references are read.
  auto dependencies = [&](int index) -> std::optional<std::vector<std::uint32_t>> {
    const std::string text = JoinedMeasureText(lists->statements[static_cast<std::size_t>(index)]);
    if (text.empty()) return std::vector<std::uint32_t>();
    CRPNHeader scratch;
    if (CompileMeasureExpr(context, 0, scratch, text, index, false, 0, false)) return std::nullopt;
    return MeasureReferences(scratch);
  };
  return OrderMeasures(context, *lists, dependencies);
}

void InstallMeasureCompiler() {
  SetMeasureTextCompiler([](CThread& context, MeasureStatement& measure, const std::string& text) -> int {
    MeasureLists* lists = ListsOf(context);
    if (!lists) return 0;
    const MeasureStatement* base = lists->statements.data();
    // The index comes from the statement's address, so the statement must be an element of this
    // context's own list, not a copy.
    const auto index = static_cast<int>(&measure - base);
    if (index < 0 || index >= static_cast<int>(lists->statements.size())) return 0;
    CRPNHeader scratch;
    return CompileMeasureExpr(context, 0, scratch, text, index, false, 0);
  });
}

}  // namespace orvx

namespace orvx {

// Pairs curves with blocks: a block 'GLOBAL'.RISE and a curve V(out) propose "RISE(V(out))". The
// result holds texts only; no curve is added here.
std::vector<std::string> AutoMeasureCurveTexts(const MeasureLists& lists,
                                               const std::vector<AutoMeasureCurve>& curves, int contextIndex,
                                               const std::vector<std::string>& contextZeroTexts) {
  static constexpr std::string_view kGlobalPrefix = "'GLOBAL'.";
  std::vector<std::string> out;
  auto has = [](const std::vector<std::string>& list, const std::string& text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& t) { return str_equal_nocase(t, text); });
  };
  std::vector<std::string> present;
  for (const AutoMeasureCurve& c : curves) present.push_back(c.yText);
  for (const AutoMeasureCurve& c : curves) {
    // Curves that already read a measurement are left out, so a curve added this way does not lead
    // to a measurement of itself.
    if (c.imported || (c.yFlags & (kExprUsesMeasurement | kExprNoAutoMeasure))) continue;
    for (const MeasureBlock& b : lists.blocks) {
      // Blocks that belong to a macro instance above 1 are not offered.
      if (!b.autoAdd || b.place.macroInstance > 1) continue;
      std::string name = b.name;
      if (name.size() >= kGlobalPrefix.size() &&
          str_equal_nocase(name.substr(0, kGlobalPrefix.size()), kGlobalPrefix))
        name.erase(0, kGlobalPrefix.size());
      const std::string text = name + "(" + c.yText + ")";
      // Texts are compared without regard to case, both with the curves present and with those
      // already chosen, so a repeated call adds no duplicates.
      if (has(present, text) || has(out, text)) continue;
      // Other contexts may add only what context 0 has as well.
      if (contextIndex != 0 && !has(contextZeroTexts, text)) continue;
      out.push_back(text);
    }
  }
  return out;
}

}  // namespace orvx
