/*
 * Evaluates a branch's measurements over the points the run stored and makes the results readable
 * to expressions. EvaluateBranchMeasures goes through the measurements in the order list and gives
 * EvaluateMeasure a StoredPointSource, which reads a text from the curve that stores it or else
 * evaluates the text's compiled slot. MeasureResultData looks the results up by measurement index
 * and branch. ProcessMeasure computes the curves that use measurements again, so the results of
 * the branch have to be in place before it runs. The measurement lists belong to the plot document
 * and are shared by its contexts, hence the lock around evaluation.
 */
#include "engine/analysis/measure/measure_points.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/measure/measure_compile.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/eval_context.h"
#include "expr/eval/run_services.h"
#include "expr/symbol_index.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kMsgNeverMet = 11035;

// Cases of a threaded run end their branches in their own threads; the
// measurement records (and the block instances a text may make when it is
// compiled) are shared, so one branch is evaluated at a time.
std::mutex& EvaluationLock() {
  static std::mutex lock;
  return lock;
}

// The sign is kept only while the imaginary part is 0: -3 stays -3, but -3 with an imaginary part
// of 4 gives 5.
double ValueOf(const ComplexValue& v) { return v.im != 0 ? std::hypot(v.re, v.im) : v.re; }

// The slot array of a per-point text of m, null when the text is none of them.
const MeasureSlots* SlotsOf(const MeasureStatement& m, const std::string& text) {
  // Addresses are compared before contents because two members can hold the same text and still
  // have slot arrays of their own: with V(1) on both the trigger and the target side, only the
  // address tells the sides apart.
  if (m.kind == kMeasureFunction && &text == &m.expression) return &m.expressionSlots;
  for (int s = 0; s < 2; ++s)
    if (&text == &m.sideExpression[s]) return &m.sideSlots[s];
  // The left side of WHEN shares its slot array with the trigger side. A measurement has one kind,
  // so the two uses do not meet in one record.
  if (&text == &m.whenLeft) return &m.sideSlots[0];
  if (&text == &m.whenRight) return &m.whenRightSlots;
  if (&text == &m.find) return &m.findSlots;
  if (&text == &m.derivative) return &m.derivativeSlots;
  // A copy of a text: matched by its contents.
  if (m.kind == kMeasureFunction && text == m.expression) return &m.expressionSlots;
  if (m.kind == kMeasureTrigTarg)
    for (int s = 0; s < 2; ++s)
      if (text == m.sideExpression[s]) return &m.sideSlots[s];
  if (m.kind == kMeasureFindWhen) {
    if (text == m.whenLeft) return &m.sideSlots[0];
    if (text == m.whenRight) return &m.whenRightSlots;
    if (text == m.find) return &m.findSlots;
    if (text == m.derivative) return &m.derivativeSlots;
  }
  return nullptr;
}

// The plot document of a compiled record's circuit document: the analysis
// the circuit runs.
CG2DDoc* PlotOfDocument(void* document) {
  // The pointer must have been made from a CDoc pointer, as the static cast takes that for
  // granted. The dynamic cast then gives null for another kind of document and for a null pointer.
  auto* circuit = dynamic_cast<CCTDoc*>(static_cast<CDoc*>(document));
  if (!circuit) return nullptr;
  if (circuit->currentAnalysisDoc) return circuit->currentAnalysisDoc;
  const int type = CurrentAnalysisType();
  return type >= 0 && type < 8 ? circuit->analysisDocs[type] : nullptr;
}

// Results of measurements for the expression evaluator.
class MeasureResultData : public IExprPlotData {
 public:
  int MeasurementCount(void* document) override {
    CG2DDoc* plot = PlotOfDocument(document);
    return plot ? static_cast<int>(plot->measures.statements.size()) : 0;
  }
  // False means that there is no value to read: no plot, an index out of range, or a branch
  // without a result yet. A measurement that failed still gives true, with its result code in
  // code. A negative case index reads branch 0.
  bool MeasurementValue(void* document, int index, int caseIndex, ComplexValue& out, int& code) override {
    CG2DDoc* plot = PlotOfDocument(document);
    if (!plot || index < 0 || index >= static_cast<int>(plot->measures.statements.size())) return false;
    const MeasureStatement& m = plot->measures.statements[static_cast<std::size_t>(index)];
    const std::size_t b = static_cast<std::size_t>(std::max(0, caseIndex));
    if (b >= m.results.size()) return false;
    out = {m.results[b].real(), m.results[b].imag()};
    code = b < m.failures.size() ? m.failures[b] : 0;
    return true;
  }
  // A curve's stored value at a point of the run (a circuit quantity of a
  // text that uses measurement results); in AC-type runs the imaginary
  // part from the curve that stores it beside the real part.
  ComplexValue CurvePointValue(void* document, CThread* thread, int curve, int part,
                               int pointIndex) override {
    // The document the thread is running comes first; the circuit's current analysis is only the
    // fallback.
    CG2DDoc* plot = thread && thread->runPlotDocument ? thread->runPlotDocument : PlotOfDocument(document);
    if (!plot || !thread || curve < 0 || curve >= static_cast<int>(plot->Records().size())) return {};
    const PlotWaveform& c = plot->plotRecords[curve];
    // Part 0 reads the curve's X column and any other part its Y column. Only a Y value can get an
    // imaginary part, from the curve paired with this one in pointCurves.
    ComplexValue v{*plot->GetPointValue(thread, part ? c.yColumn : c.xColumn, pointIndex), 0};
    if (part)
      for (const MeasurePointCurve& p : plot->measures.pointCurves)
        if (p.curve == curve && p.imagCurve >= 0 && p.imagCurve < static_cast<int>(plot->Records().size()))
          v.im = *plot->GetPointValue(thread, plot->plotRecords[p.imagCurve].yColumn, pointIndex);
    return v;
  }
  // PM_RE, PM_IM, GM_RE and the margins of a stability run's branch.
  bool Stability(void* document, int caseIndex, StabilityResults& out) override {
    CG2DDoc* plot = PlotOfDocument(document);
    if (!plot || plot->stabilityRecords.empty()) return false;
    const std::size_t b = static_cast<std::size_t>(std::max(0, caseIndex));
    if (b >= plot->stabilityRecords.size()) return false;
    const StabilityRecord& r = plot->stabilityRecords[b];
    // A reader of out.values tells these seven apart by position alone, so their order must stay
    // as it is.
    const double values[7] = {r.pmRe, r.pmIm, r.gmRe, r.gainMargin, r.phaseMargin, r.fg, r.fp};
    std::copy(values, values + 7, out.values);
    return true;
  }
};

// The run variable the curves read as X.

}  // namespace

// Lists the texts that are read at each point, in a fixed order and without exact duplicates. AT
// sides are left out because a position needs no search, and so is a right side that does not
// vary, which is evaluated once as a constant. FIND V(2) WHEN V(1)=2.5 gives V(2), then V(1).
std::vector<std::string> MeasurePointTexts(const MeasureStatement& m) {
  std::vector<std::string> out;
  auto add = [&](const std::string& t) {
    if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  };
  if (m.kind == kMeasureFunction) {
    add(m.expression);
  } else if (m.kind == kMeasureTrigTarg) {
    if (m.triggerGiven && m.crossing[0] != kCrossAt) add(m.sideExpression[0]);
    if (m.targetGiven && m.crossing[1] != kCrossAt) add(m.sideExpression[1]);
  } else if (m.kind == kMeasureFindWhen) {
    add(m.find);
    add(m.derivative);
    if (m.findCrossing != kCrossAt) {
      add(m.whenLeft);
      if (m.rightVaries) add(m.whenRight);
    }
  }
  return out;
}

// Makes spellings comparable by dropping blanks and tabs and raising the case: "V( out )" and
// "v(OUT)" both become "V(OUT)".
std::string PointTextKey(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const MeasurePointCurve* FindPointCurve(const MeasureLists& lists, const std::string& text) {
  // Only the searched text is converted here, so the text in each record must already be in key
  // form or it is not found. The pointer returned goes into the list and does not outlive a
  // reallocation of it.
  const std::string key = PointTextKey(text);
  for (const MeasurePointCurve& p : lists.pointCurves)
    if (p.text == key) return &p;
  return nullptr;
}

std::string TopLevelPointText(const CThread& context, const std::string& text, int scope) {
  // Scopes 0 and 1 need no instance path. An index outside the instance table, or an instance
  // without a name, leaves the text unchanged too.
  if (scope <= 1 || !context.instances || scope >= context.instanceCount) return text;
  const char* path = context.instances[scope].name;
  if (!path || !*path) return text;
  auto nameChar = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '$' || ch == '_';
  };
  // Names are copied as they are until a node list function opens its parenthesis; inside it each
  // name gets the instance path in front. For instance X1, "V(out,$G_vdd)*2" becomes
  // "V(X1.out,$G_vdd)*2" when V is such a function. Digits count as name characters, so node 3
  // becomes X1.3.
  std::string out;
  int depth = 0;  // parentheses of a node or part function still open
  for (std::size_t i = 0; i < text.size();) {
    if (!nameChar(text[i])) {
      // Parentheses are counted only inside a node list, so that an inner pair does not end the
      // list early. At depth 0 they are ordinary arithmetic.
      if (depth > 0 && text[i] == '(') ++depth;
      if (depth > 0 && text[i] == ')') --depth;
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && nameChar(text[j])) ++j;
    const std::string name = text.substr(i, j - i);
    if (depth == 0) {
      std::size_t after = j;
      while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
      out += name;
      if (after < text.size() && text[after] == '(' && IsNodeListFunction(str_upper_copy(name))) {
        // The opening parenthesis is copied and stepped over here together with any blanks before
        // it. Depth therefore has to be set to 1 by hand, as the counting above never sees that
        // character.
        out += text.substr(j, after + 1 - j);
        j = after + 1;
        depth = 1;
      }
    } else if (name.size() > 2 && name[0] == '$' && (name[1] == 'G' || name[1] == 'g') && name[2] == '_') {
      out += name;  // a global node is the same everywhere
    } else {
      out += path;
      out += '.';
      out += name;
    }
    i = j;
  }
  return out;
}

// ---- the stored points of a branch

StoredPointSource::StoredPointSource(CG2DDoc& plot, CThread& run, int branch, int xColumn, int firstPoint,
                                     int lastPoint)
    : plot_(plot),
      run_(run),
      branch_(branch),
      xColumn_(xColumn),
      firstPoint_(firstPoint),
      lastPoint_(lastPoint) {}

double StoredPointSource::X(int point) { return Stored(xColumn_, point); }

// Walks read neighbouring points of a few columns again and again, so a value comes from one of
// four windows when one holds it. Otherwise the point is read through the document and a window is
// filled with the rest of its block for the reads that follow.
double StoredPointSource::Stored(int column, int point) {
  CPointStore& store = ChoosePointStore(plot_.pointStore, &run_);
  // Taken before the read, so that a write that comes in between shows up as a different count
  // when Fill compares, and the window is not kept.
  const std::uint64_t writes = store.WriteCount();
  for (const Window& w : windows_)
    if (Holds(w, store, writes, column, point)) return w.values[static_cast<std::size_t>(point - w.first)];
  // The document may answer with the address of the store's own readValue cell, so the value is
  // copied out before the store is read again.
  const double* cell = plot_.GetPointValue(&run_, column, point);
  const double value = *cell;
  // Only a read the document's own store answered (a document may read
  // elsewhere), inside the branch.
  if (cell != &store.readValue || point < firstPoint_ || point > lastPoint_) return value;
  // The window covers the point's block, cut to the branch. If the mask were 1023, point 1500 of a
  // branch from 0 to 1800 would fill the window with points 1024 to 1800.
  const int from = std::max(firstPoint_, point & ~kPointOffsetMask);
  const int to = std::min(lastPoint_, point | kPointOffsetMask);
  Window* slot = nullptr;
  // A column that has a window gets the same one again, so it does not take up two. A new column
  // takes the next window in turn.
  for (Window& w : windows_)
    if (w.column == column) slot = &w;
  if (!slot) {
    slot = &windows_[nextWindow_];
    nextWindow_ = (nextWindow_ + 1) % 4;
  }
  Fill(*slot, store, writes, column, from, to);
  return value;
}

// A window counts only for the same column and store and while the write count is the one it was
// filled under. A changed count thus makes all windows stale without anyone having to clear them.
bool StoredPointSource::Holds(const Window& w, const CPointStore& store, std::uint64_t writes, int column,
                              int point) {
  return w.column == column && w.store == &store && w.writes == writes && point >= w.first &&
         point - w.first < static_cast<int>(w.values.size());
}

bool StoredPointSource::Fill(Window& w, CPointStore& store, std::uint64_t writes, int column, int from, int to) {
  // The window is marked as holding nothing first and gets its column only after the whole copy
  // has succeeded, so a failed fill cannot leave half-copied values that look valid.
  w.column = -1;
  try {
    w.values.resize(static_cast<std::size_t>(to - from + 1));
  } catch (const std::bad_alloc&) {
    // Running out of memory here costs only speed: the caller still has the value it read, or goes
    // on point by point.
    return false;
  }
  const int n = static_cast<int>(w.values.size());
  // A short copy, or a write that happened during it, could leave old and new values mixed in the
  // window, so neither is kept.
  if (store.ReadRun(column, from, w.values.data(), n) != n || store.WriteCount() != writes) return false;
  w.store = &store;
  w.column = column;
  w.first = from;
  w.writes = writes;
  return true;
}

MeasureSlots* MeasureTextSlots(MeasureStatement& m, const std::string& text) {
  // SlotsOf is const so that MeasureTextSlot can use it as well; dropping const gives the caller
  // no more than its own non-const m already allows.
  return const_cast<MeasureSlots*>(SlotsOf(m, text));
}

// Null stands both for a text that has no slot array and for a context whose text has not been
// compiled. The slot array keeps ownership of what is returned.
CRPNHeader* MeasureTextSlot(const MeasureStatement& m, const std::string& text, int contextIndex) {
  const MeasureSlots* slots = SlotsOf(m, text);
  const std::size_t ci = static_cast<std::size_t>(std::max(0, contextIndex));
  if (!slots || ci >= slots->size()) return nullptr;
  return (*slots)[ci].get();
}

CRPNHeader* StoredPointSource::Slot(const MeasureStatement& m, const std::string& text) {
  return MeasureTextSlot(m, text, run_.contextIndex);
}

// Finds the curve that stores a text and remembers the answer by the text's address, since the
// search rebuilds the names and keys and this is asked at every point. An index of -1 is
// remembered as well, so a text without a curve is not searched for again each time.
const MeasurePointCurve* StoredPointSource::PointCurve(const MeasureStatement& m, const std::string& text) {
  const std::vector<MeasurePointCurve>& list = plot_.measures.pointCurves;
  // When the list has changed size, a text remembered as having no curve may have one now, so
  // everything known is dropped.
  if (knownCurves_ != list.size()) {
    knownCount_ = 0;
    knownCurves_ = list.size();
  }
  // Only a member of m is known by its address: a copy elsewhere may hold
  // another text the next time at the same place.
  const auto* at = reinterpret_cast<const unsigned char*>(&text);
  // Tests whether the string object lies within the bytes of the measurement itself, which takes
  // in array members such as sideExpression[1].
  const auto* begin = reinterpret_cast<const unsigned char*>(&m);
  const bool member = at >= begin && at + sizeof text <= begin + sizeof m;
  int index = -1;
  bool found = false;
  if (member)
    for (int k = 0; k < knownCount_ && !found; ++k)
      if (known_[k].text == &text) {
        index = known_[k].index;
        found = true;
      }
  if (!found) {
    // Curves are stored under the names the top level uses, so a text from a macro instance gets
    // its path before the search.
    const MeasurePointCurve* p =
        FindPointCurve(plot_.measures, TopLevelPointText(run_, text, m.place.macroInstance));
    index = p ? static_cast<int>(p - list.data()) : -1;
    if (member) {
      // A crossing search reads at most three texts (left side, right side, and find or
      // derivative), so four entries hold a whole walk. Beyond that they are replaced in turn.
      const int k = knownCount_ < 4 ? knownCount_++ : (nextKnown_++ & 3);
      known_[k] = {&text, index};
    }
  }
  return index >= 0 ? &list[static_cast<std::size_t>(index)] : nullptr;
}

int StoredPointSource::ValueAt(const MeasureStatement& m, const std::string& text, int point, double* out) {
  *out = 0;
  const int curves = static_cast<int>(plot_.Records().size());
  if (const MeasurePointCurve* p = PointCurve(m, text);
      p && p->curve >= 0 && p->curve < curves) {
    // The run stored the text's value at every point of the branch.
    ComplexValue v{Stored(plot_.plotRecords[p->curve].yColumn, point), 0};
    if (p->imagCurve >= 0 && p->imagCurve < curves) v.im = Stored(plot_.plotRecords[p->imagCurve].yColumn, point);
    *out = ValueOf(v);
    return 0;
  }
  CRPNHeader* h = Slot(m, text);
  // A text with neither a curve nor a compiled slot for this context reads as 0 and is not a
  // failure.
  if (!h) return 0;
  // The compiled text serves every branch and point of its context, so it has to be told which
  // ones are meant before each evaluation.
  h->caseIndex = branch_;
  h->pointIndex = point;
  h->thread = &run_;
  ComplexValue v;
  if (const int rc = h->gettotal(nullptr, &v)) {
    // The code 15055 says that a message has been shown. Any other code is reported here and then
    // turned into 15055, so that the same failure is not shown twice.
    if (rc != kAlreadyReported)
      ReportMessage(&run_, 0, "PLMtF", static_cast<CWnd*>(nullptr), m.place.macroInstance, "Expression",
                    m.text.c_str(), text.c_str(), "%s", h->errorText.c_str());
    return kAlreadyReported;
  }
  *out = ValueOf(v);
  return 0;
}

// Gives a pointer into the window's own array and lowers *count to what the window holds from
// first on. With a mask of 1023, asking for 500 points from 1000 gives 24, up to point 1023. The
// pointer is good until this window is filled again.
const double* StoredPointSource::RunOf(Window& w, int column, int first, int* count) {
  CPointStore& store = ChoosePointStore(plot_.pointStore, &run_);
  const std::uint64_t writes = store.WriteCount();
  if (!Holds(w, store, writes, column, first)) {
    // As Stored fills its windows: after a read the document's own store
    // answered, inside the branch, to the end of the block.
    w.column = -1;
    const double* cell = plot_.GetPointValue(&run_, column, first);
    // Null makes the caller fall back to reading point by point, which also works for a document
    // that reads its values elsewhere.
    if (cell != &store.readValue || first < firstPoint_ || first > lastPoint_) return nullptr;
    if (!Fill(w, store, writes, column, first, std::min(lastPoint_, first | kPointOffsetMask))) return nullptr;
  }
  const int offset = first - w.first;
  *count = std::min(*count, static_cast<int>(w.values.size()) - offset);
  return w.values.data() + offset;
}

int StoredPointSource::StoredRun(const MeasureStatement& m, const std::string& text, int first, int count,
                                 const double** values, const double** xs) {
  if (count <= 0) return 0;
  const int curves = static_cast<int>(plot_.Records().size());
  const MeasurePointCurve* p = PointCurve(m, text);
  if (!p || p->curve < 0 || p->curve >= curves) return 0;
  int n = count;
  // Y, X and the imaginary part each have a window of their own, so filling one does not overwrite
  // an array already handed out. Each call can only lower n, so every array covers the n points
  // finally returned.
  const double* y = RunOf(runWindows_[0], plot_.plotRecords[p->curve].yColumn, first, &n);
  if (!y) return 0;
  const double* x = RunOf(runWindows_[1], xColumn_, first, &n);
  if (!x) return 0;
  if (p->imagCurve >= 0 && p->imagCurve < curves) {
    const double* im = RunOf(runWindows_[2], plot_.plotRecords[p->imagCurve].yColumn, first, &n);
    if (!im) return 0;
    try {
      // The magnitudes are kept in a member because the caller reads them after this call has
      // returned.
      magnitudes_.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    // The same rule as in ValueAt, so a block gives the same numbers as reading its points one by
    // one.
    for (int k = 0; k < n; ++k) magnitudes_[static_cast<std::size_t>(k)] = ValueOf({y[k], im[k]});
    y = magnitudes_.data();
  }
  *values = y;
  *xs = x;
  return n;
}

void StoredPointSource::ResetRunning(const MeasureStatement& m, const std::string& text) {
  // Texts stored by a curve ran their running functions during the run.
  if (PointCurve(m, text)) return;
  if (CRPNHeader* h = Slot(m, text)) h->UpdateState(kPassReset, nullptr);
}

void StoredPointSource::AdvanceRunning(const MeasureStatement& m, const std::string& text) {
  if (PointCurve(m, text)) return;
  CRPNHeader* h = Slot(m, text);
  // A text without running functions has nothing to move on, which saves two passes at every
  // point.
  if (!h || !(h->featureFlags & kFeatureRunningState)) return;
  // The commit pass comes before the history pass, in the same order as ProcessMeasure runs them
  // after each point.
  h->UpdateState(kPassCommit, nullptr);
  h->UpdateState(kPassHistory, nullptr);
}

int StoredPointSource::Constant(const MeasureStatement& m, const std::string& text, double* out) {
  *out = 0;
  // Compiling a text may make records: nothing known of texts is kept.
  knownCount_ = 0;
  if (text.empty()) return 0;
  MeasureLists& lists = plot_.measures;
  const MeasureStatement* base = lists.statements.data();
  // The measurement's number is its distance from the start of the vector, so m must be an element
  // of this plot's list and not a copy.
  const int index = static_cast<int>(&m - base);
  if (index < 0 || index >= static_cast<int>(lists.statements.size())) return 0;
  CRPNHeader scratch;
  // The text is compiled afresh into a temporary for each call and evaluated once, at the branch's
  // first point. A compile failure is passed on with its own code.
  if (const int rc = CompileMeasureExpr(run_, 0, scratch, text, index, false, 0)) return rc;
  scratch.caseIndex = branch_;
  scratch.pointIndex = std::max(0, firstPoint_);
  scratch.thread = &run_;
  ComplexValue v;
  const int rc = scratch.gettotal(nullptr, &v);
  *out = ValueOf(v);
  if (rc && rc != kAlreadyReported && !m.silent)
    ReportMessage(&run_, 0, "PLMtF", static_cast<CWnd*>(nullptr), m.place.macroInstance, "Expression",
                  m.text.c_str(), text.c_str(), "%s", scratch.errorText.c_str());
  return rc ? kAlreadyReported : 0;
}

int StoredPointSource::Count(const MeasureStatement& m, const std::string& text, int* out) {
  *out = 1;
  knownCount_ = 0;
  // Without a count text the first crossing is meant.
  if (text.empty()) return 0;
  std::string expanded = text;
  // Definitions are substituted before the comparison with LAST, so a name defined as LAST works
  // as well.
  if (run_.definitions) {
    std::string substituted;
    if (const int rc =
            run_.definitions->Substitute(substituted, m.place.macroInstance, text, 1, 0, 0, &m.place, -1))
      return rc;
    expanded = std::move(substituted);
  }
  const std::string trimmed(str_trim_blanks(expanded));
  if (str_equal_nocase(trimmed, "LAST")) {
    *out = kMeasureCountLast;
    return 0;
  }
  std::string error;
  // The value is cut towards zero, so 2.9 counts as 2. A value of 2e9 or more in size, or one that
  // is not a number, gives 0 because the conversion to int could not be relied on.
  const double value = EvaluateTextInContext(trimmed.c_str(), &error, &run_, m.place.macroInstance, 0, 0);
  if (!error.empty()) {
    if (!m.silent)
      ReportMessage(&run_, 0, "PLMtF", static_cast<CWnd*>(nullptr), m.place.macroInstance, "Expression",
                    m.text.c_str(), text.c_str(), "%s", error.c_str());
    return kAlreadyReported;
  }
  *out = std::fabs(value) < 2e9 ? static_cast<int>(value) : 0;
  return 0;
}

double StoredPointSource::SweepStart() {
  // Runs over time take the run's own start time, wherever the first stored point lies. The other
  // analyses take the stored ends, which also show the direction: a sweep from 10 down to 0 starts
  // at 10 and ends at 0, and EvalFunction then treats it as descending. A branch without points
  // gives 0.
  if (plot_.analysisKind == kAnalysisTransient || plot_.analysisKind == kAnalysisHmDistortion ||
      plot_.analysisKind == kAnalysisImDistortion)
    return run_.startTime;
  return firstPoint_ <= lastPoint_ ? X(firstPoint_) : 0;
}

double StoredPointSource::SweepEnd() {
  if (plot_.analysisKind == kAnalysisTransient || plot_.analysisKind == kAnalysisHmDistortion ||
      plot_.analysisKind == kAnalysisImDistortion)
    return run_.stopTime;
  return firstPoint_ <= lastPoint_ ? X(lastPoint_) : 0;
}

bool StoredPointSource::LogX() {
  // The analysis type alone decides, whatever the spacing of the sweep: an AC run with linear
  // steps is interpolated in log10 of X too.
  const int type = MeasureAnalysisType(run_);
  return type == kAnalysisAC || type == kAnalysisStability;
}

double StoredPointSource::BoundTolerance() {
  const int type = MeasureAnalysisType(run_);
  const bool transient =
      type == kAnalysisTransient || type == kAnalysisHmDistortion || type == kAnalysisImDistortion;
  // A time step of 1e-12 gives a tolerance of 5e-13. Without a positive step the tolerance is 0,
  // and only the relative margin in EvalFunction is left.
  return transient && run_.digitalTimeStep > 0 ? 0.5 * run_.digitalTimeStep : 0;
}

void StoredPointSource::ReportNeverMet(const MeasureStatement& m) {
  ReportMeasureError(&run_, kReportNeverDialog, &m, kMsgNeverMet);
}

// ---- evaluation

bool MeasureBranchRange(const CG2DDoc& plot, int branch, int* first, int* last) {
  if (!plot.plotRecords || plot.recordCount < 1 || branch < 0) return false;
  // Curve 0 is the reference: its first and last points tell where each branch lies in the store.
  // A last point below 0 means that the branch has none.
  const PlotWaveform& c = plot.plotRecords[0];
  const std::size_t b = static_cast<std::size_t>(branch);
  if (b >= c.lastPoint.size() || c.lastPoint[b] < 0) return false;
  // When the first point is not recorded, the branch starts right after the nearest earlier branch
  // that has points. With last points 99, -1 and 249, branch 2 skips branch 1 and covers 100 to
  // 249.
  int f = 0;
  if (b < c.firstPoint.size() && c.firstPoint[b] >= 0)
    f = c.firstPoint[b];
  else if (b > 0)
    for (std::size_t k = b; k-- > 0;)
      if (k < c.lastPoint.size() && c.lastPoint[k] >= 0) {
        f = c.lastPoint[k] + 1;
        break;
      }
  *first = f;
  *last = c.lastPoint[b];
  return *last >= *first;
}

int EvaluateBranchMeasures(CG2DDoc& plot, CThread& run) {
  // Each failure is kept with its own measurement and branch and does not stop the others, so the
  // return value is 0 even when some of them failed.
  MeasureLists& lists = plot.measures;
  if (lists.statements.empty() || plot.probeMode == 1) return 0;
  // The reference curve: without one the run stored no points.
  if (!plot.plotRecords || plot.recordCount < 1) return 0;
  std::lock_guard<std::mutex> hold(EvaluationLock());
  const int branch = run.currentBranch;
  int first = 0, last = -1;
  // The range may have been written even though it is empty, so both ends are set again. Over 0 to
  // -1 the walks visit no point: an average gives 0 and a crossing search finds nothing.
  if (!MeasureBranchRange(plot, branch, &first, &last)) first = 0, last = -1;
  // An order list of another length does not belong to the present statements, so nothing is
  // evaluated by it.
  if (lists.order.size() != lists.statements.size()) return 0;
  // A block call first met while a text is compiled appends its records:
  // the record being evaluated must not move meanwhile.
  lists.statements.reserve(lists.statements.size() + 64);
  StoredPointSource source(plot, run, branch, plot.plotRecords[0].xColumn, first, last);
  MathGuardScope guard(&run.threadRecord);
  // The order puts a measurement after those its texts refer to, so their results for this branch
  // can already be read.
  for (std::uint32_t index : lists.order) {
    if (index >= lists.statements.size()) continue;
    MeasureStatement& m = lists.statements[index];
    if (m.kind == kMeasureUnset) continue;
    const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
    // Both lists get an entry for the branch before evaluation, so that the failure code has its
    // place even when the evaluation throws before storing a result.
    if (m.results.size() <= b) m.results.resize(b + 1);
    if (m.failures.size() <= b) m.failures.resize(b + 1, 0);
    source.BeginMeasurement();
    MeasureEvalContext c;
    c.source = &source;
    c.branch = branch;
    c.firstPoint = first;
    c.lastPoint = last;
    int rc = 0;
    // An exception becomes the failure code of this one measurement, and the loop goes on with the
    // next.
    try {
      rc = EvaluateMeasure(m, c);
    } catch (std::exception& e) {
      AppendErrorStack(e, "CG2DDoc::EvaluateMeasures");
      rc = GetExceptionText(run.ErrorText, e);
    }
    // EvaluateMeasure may have appended records: index again.
    lists.statements[index].failures[b] = rc;
  }
  return 0;
}

int EvaluateMeasures(CG2DDoc& plot, const std::vector<CThread*>& contexts) {
  for (CThread* t : contexts)
    if (t) EvaluateBranchMeasures(plot, *t);
  return 0;
}

// ---- curves computed again with the results

int ProcessMeasure(CG2DDoc& plot, CThread& t) {
  int result = 0;
  try {
    MathGuardScope guard(&t.threadRecord);
    const int branch = t.currentBranch;
    const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
    // The expressions are evaluated again after the run, so the branch's own temperature and case
    // number are put back first.
    if (branch >= 0 && b < plot.branches.size()) {
      t.options.TEMP = plot.branches[b].temperature;
      t.caseValue = plot.branches[b].caseNumber;
    }
    double* xSlot = plot.RunXVariable(t);
    // The run's X at a stored point: the reference curve's X column (a
    // curve with an X of its own does not write the shared column).
    const int xColumn = plot.plotRecords && plot.recordCount > 0 ? plot.plotRecords[0].xColumn : 0;
    std::vector<int> redraw;
    const int count = static_cast<int>(plot.Records().size());
    for (int i = 0; i < count; ++i) {
      PlotWaveform& curve = plot.plotRecords[i];
      PlotWaveformContext* c = curve.ContextRecord(t.contextIndex);
      if (!c) continue;
      CRPNHeader* x = c->x.get();
      CRPNHeader* y = c->y.get();
      const bool uses =
          (x && (x->featureFlags & kExprUsesMeasurement)) || (y && (y->featureFlags & kExprUsesMeasurement));
      if (!uses) continue;
      // The range has to be read before the last point is moved back below, because this curve may
      // be curve 0, from which the range is taken.
      int first = 0, last = -1;
      if (!MeasureBranchRange(plot, branch, &first, &last)) continue;
      // One curve stands for its plot: curves with the same group and number lead to a single
      // redraw.
      const bool listed = std::any_of(redraw.begin(), redraw.end(), [&](int j) {
        const PlotWaveform& o = plot.plotRecords[j];
        return o.plotGroup == curve.plotGroup && o.plotNumber == curve.plotNumber;
      });
      if (!listed) redraw.push_back(i);
      // The branch's points go and come back computed with the results.
      if (curve.lastPoint.size() <= b) curve.lastPoint.resize(b + 1, -1);
      // Both counters go back to the point before the branch, 99 for a branch from 100 to 249, so
      // that storing begins at its first point again.
      curve.lastPoint[b] = first - 1;
      curve.currentPoint = first - 1;
      const int savedX = x ? x->caseIndex : 0, savedY = y ? y->caseIndex : 0;
      if (x) x->caseIndex = branch;
      if (y) y->caseIndex = branch;
      // The running functions still hold their state from the end of the run and must start afresh
      // before the first point.
      t.UpdateExpressionStates(&t.threadRecord, kPassReset);
      for (int k = first; k <= last; ++k) {
        // The point index and the X variable must both stand at this point before it is evaluated,
        // as the expressions read stored values through one and X through the other.
        if (x) x->pointIndex = k;
        if (y) y->pointIndex = k;
        *xSlot = *plot.GetPointValue(&t, xColumn, k);
        result = plot.EvaluateCurvePoint(&t, i, 8);
        if (result) break;
        plot.postProcessing = 1;
        result = plot.StoreCurvePoint(&t, i, k == last ? 1 : 0, 1);
        plot.postProcessing = 0;
        if (result) break;
        curve.UpdateExtents(t.contextIndex, curve.firstCountedPoint, curve.currentPoint);
        // The running functions move on only after the point has been stored, so that its value is
        // computed with the state left by the points before it.
        t.UpdateExpressionStates(nullptr, kPassCommit);
        t.UpdateExpressionStates(nullptr, kPassHistory);
      }
      // A failure leaves only the loop over the points, so the case indices are put back in that
      // case too.
      if (x) x->caseIndex = savedX;
      if (y) y->caseIndex = savedY;
    }
    if (!redraw.empty()) {
      // The warnings see the values computed with the results, and the
      // results of this branch.
      std::vector<std::pair<CRPNHeader*, int>> cases;
      for (WarningCondition& w : t.warnings)
        for (CRPNHeader* h : {w.first, w.second})
          if (h) {
            cases.emplace_back(h, h->caseIndex);
            h->caseIndex = branch;
          }
      // Only a code other than 0 replaces the result, so a failure from the curves is not lost
      // when the warnings have nothing to report.
      if (const int code = plot.ListWarnings(&t)) result = code;
      for (auto& [h, caseIndex] : cases) h->caseIndex = caseIndex;
      if (!GetRunHost().QuietBatch())
        for (int i : redraw) plot.DrawCurvesInViews(i);
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CG2DDoc::ProcessMeasure");
    result = GetExceptionText(t.ErrorText, e);
  }
  return result;
}

void InstallMeasureResults(CThread& context) {
  // The object has no fields, so one static instance serves all contexts and outlives each use of
  // the pointer during the run. A context that already has a data source keeps it.
  static MeasureResultData data;
  if (!context.expression.plotData) context.expression.plotData = &data;
}

}  // namespace orvx
