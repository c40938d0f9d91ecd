// User parts fitted through their test circuits: opening and releasing the
// circuit, binding slots and conditions, the analysis limits around a run,
// the measured curve and the error function of a user graph.
#include "tools/model/user_part_runner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/commands/command_ids.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "tools/model/mdl_dialog_rules.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {

namespace {

MdlTestCircuitHost g_defaultHost;
// Null means no host is installed, and GetMdlTestCircuitHost then answers with g_defaultHost, so
// callers never test for null. The pointer is not owned, so an installed host must outlive its use
// here.
MdlTestCircuitHost* g_host = nullptr;

// Drops blanks and tabs and upper-cases the rest, so "v( out )" and "V(OUT)" compare equal in
// MatchesCurve.
std::string Squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Seventeen significant digits bring a double back unchanged from its text, so the values passed
// to the circuit as text lose nothing.
std::string Format17(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string FormatG(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The leading number of a range text and the text it was read from.
bool ReadRangeValue(const std::string& piece, double* value) {
  std::size_t used = 0;
  const std::string t = Trimmed(piece);
  if (t.empty()) return false;
  try {
    *value = std::stod(t, &used);
  } catch (...) {
    // std::stod throws both for text without a leading number and for a number out of range;
    // either way the caller's value stays untouched.
    return false;
  }
  return used > 0;
}

// Empty pieces are kept because the position tells what a piece means: "5,,0.1" gives "5", "" and
// "0.1". An empty text gives one empty piece, so the result is never an empty list.
std::vector<std::string> SplitRange(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ',') {
      out.push_back(Trimmed(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(Trimmed(cur));
  return out;
}

}  // namespace

MdlTestCircuitHost& GetMdlTestCircuitHost() { return g_host ? *g_host : g_defaultHost; }
void SetMdlTestCircuitHost(MdlTestCircuitHost* host) { g_host = host; }

bool MdlTestCircuitHost::MatchesCurve(MdlCircuitDocument&, const MdlPlotCurve& curve, const std::string& x,
                                      const std::string& y) {
  return Squeezed(curve.xExpr) == Squeezed(x) && Squeezed(curve.yExpr) == Squeezed(y);
}

// Interpolates linearly in the first segment that holds x and returns false outside the curve
// instead of extrapolating. With points (0, 0) and (10, 5), x = 4 gives t = 0.4 and y = 2. On
// false, y is left as it was.
bool CurveValueAt(const MdlCurveCase& run, double x, double* y) {
  const std::size_t n = std::min(run.x.size(), run.y.size());
  if (n == 0) return false;
  // A single point spans no segment, so only an exactly equal x finds it.
  if (n == 1) {
    if (run.x[0] != x) return false;
    *y = run.y[0];
    return true;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double a = run.x[i], b = run.x[i + 1];
    // Sorting the ends lets a sweep that runs downwards be searched like one that runs upwards.
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (x < lo || x > hi) continue;
    // Two points at the same x would divide by zero below; the earlier point's y is taken.
    if (a == b) {
      *y = run.y[i];
    } else {
      const double t = (x - a) / (b - a);
      *y = run.y[i] + t * (run.y[i + 1] - run.y[i]);
    }
    return true;
  }
  return false;
}

void ClearAnalysisMarks(MdlCircuitDocument& document) { document.marks &= ~kDocMarkModelProgram; }

// Resets the condition references of all graphs in the part but leaves their errorCode.
// ShowConditionFields can therefore still show the error word after EndUserRun has called this.
void ClearMeasurementBindings(MdlPart& part) {
  for (MdlGraph& g : part.graphs)
    for (ParamRef& r : g.conditionRefs) {
      r.modelType = -1;
      r.modelParam = -1;
      r.deviceLetter = 0;
      r.flags = 0;
      r.bound = false;
    }
}

// PrepareGraphRun refuses a checked run while an error code remains, so an edit that may cure the
// error has to call this first. Slots from fieldCount on keep their codes.
void ClearBindingErrors(MdlGraph& graph, int fieldCount) {
  for (ParamRef& r : graph.conditionRefs) r.errorCode = 0;
  const int n = std::min(fieldCount, static_cast<int>(graph.slots.size()));
  for (int s = 0; s < n; ++s) graph.slots[static_cast<std::size_t>(s)].ref.errorCode = 0;
}

// Turns a slot number into its index in the packed work values, or -1 when the slot has none. In a
// user part only slots that are fitted and not fixed count: with fitted, fixed, fitted, slot 2 has
// position 1 and slot 1 has -1. In other part types the slot number is the position.
int ActiveSlotPosition(const MdlGraph& graph, int partType, int slot) {
  if (slot < 0 || slot >= static_cast<int>(graph.slots.size())) return -1;
  if (partType != kMdlUser) return slot;
  auto active = [&](int s) {
    const std::uint32_t f = graph.slots[static_cast<std::size_t>(s)].ref.flags;
    return (f & kRefFitted) && !(f & kRefFixed);
  };
  if (!active(slot)) return -1;
  int position = 0;
  for (int s = 0; s < slot; ++s)
    if (active(s)) ++position;
  return position;
}

int LoadTemplatePart(CMDLDoc& document, int index) {
  const std::vector<MdlTemplate>& list = MdlTemplateList();
  if (index < 0 || index >= static_cast<int>(list.size())) return kErrAlreadyReported;
  const MdlTemplate& t = list[static_cast<std::size_t>(index)];
  CMDLDoc source;
  const MdlPart* found = nullptr;
  if (source.ReadFile(t.file) == 0)
    for (const auto& p : source.parts)
      if (p->name == t.name) {
        // This points into the local document source, so the part must be copied before the
        // function returns.
        found = p.get();
        break;
      }
  if (!found) {
    ReportMessage(nullptr, 0, "E", kMsgTemplateNotFound, t.file.c_str(), t.name.c_str());
    return kMsgTemplateNotFound;
  }
  MdlPart* part = document.AddPart();
  if (!part) return kErrOutOfMemory;
  if (int rc = CopyPart(*part, *found)) return rc;
  // Set after the copy, so the new part is a user part whatever type the template part had.
  part->type = kMdlUser;
  part->polarity = 1;
  document.currentPart = part;
  document.modified = true;
  GetMdlRunHost().ShowPart();
  return 0;
}

// ------------------------------------------------------------------ runner

MdlUserPartRunner::MdlUserPartRunner(CMDLDoc& document) : MdlFitRunner(document) {}

// Null unless a target is set and its analysis is 0, 1 or 2, the indexes the plots are reached by.
// Callers use the null to tell that no circuit is bound.
MdlPlotDocument* MdlUserPartRunner::TargetPlot() {
  if (!target || targetAnalysis < 0 || targetAnalysis > 2) return nullptr;
  return &target->plots[targetAnalysis];
}

// An already open document is reused, otherwise the host opens it. An empty path returns null
// silently, while the other failures are reported here, so callers need no message of their own. A
// document obtained here goes back through ReleaseTestCircuit.
MdlCircuitDocument* MdlUserPartRunner::OpenTestCircuit(const std::string& path) {
  if (Trimmed(path).empty()) return nullptr;
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  MdlCircuitDocument* document = host.FindOpenDocument(path);
  if (!document) {
    const int rc = host.OpenCircuitDocument(path, &document);
    if (rc != 0 || !document) {
      // Success without a document and an unknown file version are both reported as "not a test
      // circuit"; other codes pass through unchanged.
      const int code = rc == kErrUnknownVersion || rc == 0 ? kMsgNotTestCircuit : rc;
      ReportMessage(nullptr, 0, "E", code, path.c_str());
      return nullptr;
    }
  } else if (document->windowKind != 1) {
    ReportMessage(nullptr, 0, "E", kMsgNotTestCircuit, path.c_str());
    return nullptr;
  }
  document->marks |= kDocMarkModelProgram;
  return document;
}

void MdlUserPartRunner::ReleaseTestCircuit(MdlCircuitDocument* document) {
  if (!document) return;
  document->marks &= ~kDocMarkModelProgram;
  // Only a document marked as opened for the tool is closed; one the user already had open just
  // loses the model program mark.
  if (document->marks & kDocMarkOpenedForTool) {
    // The target is forgotten before the document is closed, so no pointer to a closed document
    // stays behind.
    if (target == document) {
      target = nullptr;
      targetAnalysis = -1;
    }
    GetMdlTestCircuitHost().CloseDocument(document);
  }
}

// Binds the three conditions of the graph that GraphIndex() names. The slots must be bound first,
// since a condition may not name a parameter that a slot already holds. Each failure is kept in
// its reference and shown as the error word, and the loop goes on, so one bad condition does not
// hide the others.
int MdlUserPartRunner::BindConditions(MdlCircuitDocument& document, MdlPart& part, bool report) {
  MdlGraph* g = part.GetGraph(GraphIndex());
  if (!g) return 0;
  int result = 0;
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  for (int i = 0; i < 3; ++i) {
    ParamRef& r = g->conditionRefs[i];
    const std::string& name = g->conditionNames[i];
    conditionFieldTexts[i].clear();
    if (name.empty()) {
      r.flags &= ~kRefFitted;
      r.name.clear();
      r.valueText.clear();
      continue;
    }
    r.SetText(name);
    r.flags &= ~3u;
    r.flags |= kRefLiteral;
    r.valueText = Format17(g->conditions[i]);
    r.errorCode = 0;
    // A name may be bound only once, without regard to case: if conditions 0 and 1 are "Temp" and
    // "TEMP", the second gets the error. Only earlier conditions are compared, so the first of two
    // equal names wins.
    bool conflict = false;
    for (int s = 0; s < g->paramCount && s < static_cast<int>(g->slots.size()) && !conflict; ++s)
      conflict = g->slots[static_cast<std::size_t>(s)].ref.bound &&
                 str_equal_nocase(part.GetParameterName(GraphIndex(), s), name);
    for (int k = 0; k < i && !conflict; ++k)
      conflict = g->conditionRefs[k].bound && str_equal_nocase(g->conditionNames[k], name);
    if (conflict) {
      r.errorCode = kErrAlreadyReported;
      if (report) ReportMessage(nullptr, 0, "E", kMsgConditionConflict, name.c_str());
      result = kErrAlreadyReported;
    } else {
      const int rc = host.BindReference(document, r, report);
      if (rc) {
        r.errorCode = rc;
        // The first host code is kept as the result, while a name conflict replaces whatever code
        // was there.
        if (!result) result = rc;
      }
    }
    if (r.errorCode) conditionFieldTexts[i] = ErrorWord();
    // Set even after an error, so a later condition of the same name still counts as a conflict.
    r.bound = true;
  }
  return result;
}

// Prepares the graph's analysis, matches the graph's columns to a DC sweep, binds the slots and
// then the conditions, and makes the circuit the target. It returns 0 without binding when the
// graph has no analysis from 0 to 2 or the circuit lacks that plot. The steps depend on their
// order: conditions are checked against bound slots.
int MdlUserPartRunner::BindGraphToCircuit(MdlCircuitDocument* document, MdlPart& part, int gi, bool report) {
  MdlGraph* g = part.GetGraph(gi);
  if (!g || !document || g->analysisIndex < 0 || g->analysisIndex > 2 || !document->hasPlot[g->analysisIndex])
    return 0;
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  // Quiet runs are counted in the host while they last; each way out below has to take the count
  // back.
  if (!report) ++host.modelProgramRuns;
  const int a = g->analysisIndex;
  MdlPlotDocument& plot = document->plots[a];
  plot.ownedByModelProgram = true;
  int failure = host.PrepareAnalysis(*document, a);
  if (failure == 0) {
    target = document;
    targetAnalysis = a;
  }
  // A failed preparation ends the binding only when no earlier target stands. With one, the work
  // goes on and the result is 1.
  if (!target) {
    ReleaseTestCircuit(document);
    if (!report) --host.modelProgramRuns;
    return failure ? failure : 1;
  }
  int result = failure ? 1 : 0;
  if (a == 2) {
    // The circuit decides the column layout: a second sweep makes the graph a family with a z
    // column (kind 3), and without one it goes back to kind 2. Kinds that already agree leave the
    // z values alone.
    const bool second = !plot.secondSweep.empty();
    if (second != (g->columnKind == 3)) {
      g->columnKind = second ? 3 : 2;
      if (second) {
        try {
          g->z.assign(static_cast<std::size_t>(std::max(g->pointCount, 1)), 0.0);
        } catch (const std::bad_alloc&) {
          ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
          result = 1;
        }
      }
      GetMdlRunHost().Relayout(1);
    }
    if (host.PrepareDCSweeps(*document)) result = 1;
    if (g->columnKind == 3 && !str_equal_nocase(g->zText, plot.secondSweep)) g->zText = plot.secondSweep;
  }
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  for (int s = 0; s < n; ++s) {
    MdlSlot& slot = g->slots[static_cast<std::size_t>(s)];
    const std::string name = part.GetParameterName(gi, s);
    if (name.empty()) {
      // Without either flag a nameless slot is inactive and takes up no place in the work values.
      slot.ref.flags &= ~(kRefFitted | kRefFixed);
      continue;
    }
    slot.ref.SetText(name);
    slot.ref.flags &= ~3u;
    slot.ref.flags |= kRefLiteral;
    slot.ref.valueText = "1";
    const int rc = host.BindReference(*document, slot.ref, report);
    slot.ref.bound = true;
    // The fixed state comes from the slot, not from the reference text, so it is put back after
    // binding.
    if (slot.hasFixedText) slot.ref.flags |= kRefFixed;
    if (rc) {
      slot.ref.errorCode = rc;
      result = 1;
    }
  }
  // The plot points to the part only while references are applied and is cleared below, so it
  // keeps no pointer to a part that may be deleted later.
  plot.part = &part;
  int second = host.ApplyReferences(*document, a);
  const int conditions = BindConditions(*document, part, report);
  // A plot in single-pass mode gets its references applied again, because the conditions were
  // bound only after the first time.
  if (second == 0 && plot.singlePass) second = host.ApplyReferences(*document, a);
  plot.part = nullptr;
  if (!report) --host.modelProgramRuns;
  return conditions || second ? 1 : result;
}

// Opens a run that EndUserRun has to close, even when this returns an error: by then dynamic mode
// may be stopped and the run lock changed. checkBindings refuses a graph with known binding errors
// and also turns on the messages while binding.
int MdlUserPartRunner::PrepareGraphRun(MdlPart& part, int gi, bool checkBindings) {
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  int mode = 0;
  // This comes before the test for a user part, so dynamic mode is stopped for the other part
  // types as well.
  if (host.DynamicModeRunning(&mode)) {
    dynamicStopped = true;
    dynamicMode = mode;
    host.StopDynamicMode();
  }
  if (!part.IsUser()) return 0;
  SetRunLock(0);
  MdlGraph* g = part.GetGraph(gi);
  if (!g) return 1;
  if (checkBindings) {
    bool errors = false;
    for (const ParamRef& r : g->conditionRefs) errors = errors || r.errorCode != 0;
    for (int s = 0; s < std::min(g->paramCount, static_cast<int>(g->slots.size())); ++s)
      errors = errors || g->slots[static_cast<std::size_t>(s)].ref.errorCode != 0;
    if (errors) return 1;
  }
  MdlCircuitDocument* document = OpenTestCircuit(g->circuitFile);
  if (!document) return 1;
  return BindGraphToCircuit(document, part, gi, checkBindings);
}

// Undoes PrepareGraphRun and can be called when that stopped half way, since each step checks what
// was really set. Dynamic mode is restarted for any part type, because it was stopped for any.
void MdlUserPartRunner::EndUserRun(MdlPart& part) {
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  if (part.IsUser()) {
    SetRunLock(1);
    if (target) target->generated = false;
    ClearMeasurementBindings(part);
    // TargetPlot needs the target, so the plot is given up before the target is cleared.
    if (MdlPlotDocument* plot = TargetPlot()) {
      plot->ownedByModelProgram = false;
      plot->part = nullptr;
    }
    MdlCircuitDocument* document = target;
    target = nullptr;
    targetAnalysis = -1;
    ReleaseTestCircuit(document);
  }
  if (dynamicStopped) {
    host.StartDynamicMode(dynamicMode == 6 ? kCmdDynamicAC : kCmdDynamicDC);
    dynamicStopped = false;
    dynamicMode = 0;
  }
}

// Fits the circuit's limits to the graph's points before a run. Calls may nest: only the outermost
// saves the old limits, and only the matching last RestoreAnalysisLimits puts them back. Without a
// target or graph nothing is counted.
void MdlUserPartRunner::SetUpAnalysisLimits() {
  MdlPart* part = Part();
  MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  if (!target || !g) return;
  MdlAnalysisLimits& l = target->limits;
  if (limitNesting == 0) savedLimits = l;
  ++limitNesting;
  const int n = std::min(g->pointCount, static_cast<int>(g->x.size()));
  switch (targetAnalysis) {
    case 0:
      // The run ends at the last point's time: points at 0, 1e-6 and 5e-6 give the range "5e-06".
      if ((str_equal_nocase(g->xText, "T") || str_equal_nocase(g->xText, "TIME")) && n > 0)
        l.transientRange = FormatG(g->x[static_cast<std::size_t>(n - 1)]);
      break;
    case 1:
      if (l.acMethod == 0) l.acMethod = 2;
      if (str_equal_nocase(g->xText, "F") || str_equal_nocase(g->xText, "FREQUENCY")) {
        char buf[80];
        if (n >= 2) {
          // The range is written from the last point to the first, so frequencies from 10 to 1e6
          // give "1e+06,10".
          std::snprintf(buf, sizeof buf, "%g,%g", g->x[static_cast<std::size_t>(n - 1)], g->x[0]);
        } else if (n == 1) {
          const double c = g->x[0];
          // One frequency spans no range, so method 2 gets a decade on each side: 1000 gives
          // "10000,100". Other methods get the frequency alone.
          if (l.acMethod == 2)
            std::snprintf(buf, sizeof buf, "%g,%g", 10 * c, 0.1 * c);
          else
            std::snprintf(buf, sizeof buf, "%g", c);
        } else {
          break;
        }
        l.acRange = buf;
      }
      break;
    case 2: {
      if (l.dcFirstMethod == 0) l.dcFirstMethod = 1;
      if (l.dcFirstMethod == 1 || l.dcFirstMethod == 2) {
        std::vector<std::string> pieces = SplitRange(l.dcFirstRange);
        std::string highText = pieces.empty() ? "" : pieces[0];
        std::string lowText = pieces.size() > 1 ? pieces[1] : "";
        // Only method 1 can take a missing low end as 0; method 2 divides by it, so there an empty
        // low text leaves the range unchanged.
        if (lowText.empty() && l.dcFirstMethod == 1) lowText = "0";
        double high = 0, low = 0;
        if (ReadRangeValue(highText, &high) && ReadRangeValue(lowText, &low)) {
          // Method 1 steps by 1/200 of the span: "10,0" becomes "10,0,0.05". Method 2 uses a
          // factor whose 199th power covers the ratio: "10,0.01" becomes "10,0.01,1.03532".
          const double step =
              l.dcFirstMethod == 1 ? (high - low) * 0.005 : std::pow(high / low, 0.005025125628140704);
          char buf[200];
          std::snprintf(buf, sizeof buf, "%s,%s,%g", highText.c_str(), lowText.c_str(), step);
          l.dcFirstRange = buf;
        }
      }
      if (g->columnKind == 3) {
        // The second sweep runs through exactly the family values of the graph, for example
        // "1,2,3", so each measured curve has a simulated one to compare with.
        const int families = BuildCurveFamilies(GraphIndex());
        std::string list;
        for (int f = 0; f < families; ++f) {
          if (f) list += ",";
          list += FormatG(familyValue[static_cast<std::size_t>(f)]);
        }
        l.dcSecondRange = list.empty() ? "1" : list;
        l.dcSecondMethod = 3;
      }
      break;
    }
    default:
      break;
  }
}

// Puts back only the fields that SetUpAnalysisLimits can change for this analysis. The target
// analysis and the graph's column kind must therefore be the same in both calls.
void MdlUserPartRunner::RestoreAnalysisLimits() {
  if (limitNesting > 0) --limitNesting;
  if (limitNesting > 0 || !target) return;
  MdlAnalysisLimits& l = target->limits;
  MdlPart* part = Part();
  MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  switch (targetAnalysis) {
    case 0:
      l.transientRange = savedLimits.transientRange;
      break;
    case 1:
      l.acMethod = savedLimits.acMethod;
      l.acRange = savedLimits.acRange;
      break;
    case 2:
      l.dcFirstMethod = savedLimits.dcFirstMethod;
      l.dcFirstRange = savedLimits.dcFirstRange;
      if (g && g->columnKind == 3) {
        l.dcSecondMethod = savedLimits.dcSecondMethod;
        l.dcSecondRange = savedLimits.dcSecondRange;
      }
      break;
    default:
      break;
  }
}

// The result points into the target plot's curves and holds only while that list is unchanged. A
// missing curve is reported here with both expressions.
const MdlPlotCurve* MdlUserPartRunner::FindMeasuredCurve(MdlPart& part, int gi) {
  MdlPlotDocument* plot = TargetPlot();
  MdlGraph* g = part.GetGraph(gi);
  if (!plot || !g) return nullptr;
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  for (const MdlPlotCurve& c : plot->curves)
    if (host.MatchesCurve(*target, c, g->xText, g->yText)) return &c;
  ReportMessage(nullptr, 1, "E", kMsgCurveNotFound, g->xText.c_str(), g->yText.c_str());
  return nullptr;
}

const std::vector<MdlPlotCurve>* MdlUserPartRunner::PlottedCurves(MdlCircuitDocument& document,
                                                                  int analysis) {
  if (analysis < 0 || analysis > 2 || !document.hasPlot[analysis]) return nullptr;
  // The plot holds its curves once the analysis is prepared.
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  ++host.modelProgramRuns;
  const int failure = host.PrepareAnalysis(document, analysis);
  --host.modelProgramRuns;
  // Curves the plot already holds are still offered when the preparation fails; null means there
  // is nothing to show.
  return failure == 0 || !document.plots[analysis].curves.empty() ? &document.plots[analysis].curves
                                                                  : nullptr;
}

// Keeps the graph's expressions when a visible curve matches them, takes a sole visible curve
// without asking, and otherwise lets the user choose. Hidden curves are neither matched nor
// offered.
void MdlUserPartRunner::ChooseMeasuredCurve() {
  MdlPart* part = Part();
  MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  if (!part || !part->IsUser() || !g || g->analysisIndex < 0 || g->analysisIndex > 2) return;
  MdlCircuitDocument* document = OpenTestCircuit(g->circuitFile);
  if (!document) return;
  bool changed = false;
  if (const std::vector<MdlPlotCurve>* plotted = PlottedCurves(*document, g->analysisIndex)) {
    MdlTestCircuitHost& host = GetMdlTestCircuitHost();
    std::vector<const MdlPlotCurve*> shown;
    bool matched = false;
    for (const MdlPlotCurve& c : *plotted) {
      if (c.hidden) continue;
      shown.push_back(&c);
      matched = matched || host.MatchesCurve(*document, c, g->xText, g->yText);
    }
    if (!matched && shown.size() == 1) {
      g->xText = shown[0]->xExpr;
      g->yText = shown[0]->yExpr;
      changed = true;
    } else if (!matched && shown.size() > 1) {
      // The user picks among the plotted curves, each entry once.
      std::vector<std::string> entries;
      // The chosen index is used on this list, so it has to stay parallel to entries: a curve that
      // adds no entry is left out here too.
      std::vector<const MdlPlotCurve*> curves;
      for (const MdlPlotCurve* c : shown)
        if (AddMdlCurveEntry(entries, c->xExpr, c->yExpr) >= 0) curves.push_back(c);
      int chosen = -1;
      if (GetMdlRunHost().ChooseCurve(entries, g->xText + " vs. " + g->yText, &chosen) && chosen >= 0 &&
          chosen < static_cast<int>(curves.size())) {
        g->xText = curves[static_cast<std::size_t>(chosen)]->xExpr;
        g->yText = curves[static_cast<std::size_t>(chosen)]->yExpr;
        changed = true;
      }
    }
  }
  // The curve pointers lead into this document, which may close here, so the chosen expressions
  // were copied into the graph before.
  ReleaseTestCircuit(document);
  if (changed) GetMdlRunHost().ShowPart();
}

void MdlUserPartRunner::ShowConditionFields(std::string labels[3], std::string fields[3]) const {
  const MdlPart* part = doc.currentPart;
  const MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  for (int i = 0; i < 3; ++i) {
    labels[i].clear();
    fields[i].clear();
    if (!g || g->conditionNames[i].empty()) continue;
    labels[i] = g->conditionNames[i];
    if (part->IsUser() && g->conditionRefs[i].errorCode) {
      fields[i] = ErrorWord();
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", g->conditions[i]);
      CompactExponentText(buf);
      fields[i] = buf;
    }
  }
}

// Meant for a walk over the slots in order with one shared position, which moves on only when a
// work value is read. With fitted, fixed, fitted the walk shows work value 0, the fixed text, then
// work value 1. The number goes to value only for a work value; otherwise value is 0.
std::string MdlUserPartRunner::SlotValueText(int slot, int* position, double* value) const {
  if (value) *value = 0;
  const MdlPart* part = doc.currentPart;
  const MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  if (!g || slot < 0 || slot >= doc.fieldCount || slot >= static_cast<int>(g->slots.size())) return {};
  const MdlSlot& s = g->slots[static_cast<std::size_t>(slot)];
  if (part->IsUser()) {
    if (s.ref.errorCode) return ErrorWord();
    if (!(s.ref.flags & kRefFitted)) return {};
  }
  if (s.hasFixedText) return Trimmed(s.fixedText);
  const int k = position ? *position : 0;
  if (k < 0 || k >= kMdlMaxSlots) return {};
  if (position) ++*position;
  const double v = doc.workValues[k];
  if (value) *value = v;
  return Trimmed(
      FormatNumber(v, doc.valueFormat.digits, doc.valueFormat.letter, doc.valueFormat.formatFlags));
}

void MdlUserPartRunner::DeleteParameterSlot(int slot) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* g = part ? part->GetGraph(gi) : nullptr;
  if (!g || slot < 0 || slot >= g->paramCount || slot >= static_cast<int>(g->slots.size())) return;
  // The position is counted from the slot flags, so it must be found before the slots move up.
  // Deleting position 1 of 10, 20, 30 leaves 10, 30 in front. A slot without a work value gives -1
  // and moves none.
  const int position = ActiveSlotPosition(*g, part->type, slot);
  if (position >= 0)
    for (int k = position; k + 1 < kMdlMaxSlots; ++k) doc.workValues[k] = doc.workValues[k + 1];
  const int last = std::min(g->paramCount, static_cast<int>(g->slots.size())) - 1;
  for (int s = slot; s < last; ++s) {
    MdlSlot& to = g->slots[static_cast<std::size_t>(s)];
    const MdlSlot& from = g->slots[static_cast<std::size_t>(s + 1)];
    // Only the name, the fixed text and the flags move up. The rest of each reference belongs to
    // its old binding and is filled in by the next one.
    to.name = from.name;
    to.hasFixedText = from.hasFixedText;
    to.fixedText = from.fixedText;
    to.ref.flags = from.ref.flags;
  }
  MdlSlot& emptied = g->slots[static_cast<std::size_t>(last)];
  emptied.name.clear();
  emptied.hasFixedText = false;
  emptied.fixedText.clear();
  emptied.ref = ParamRef{};
  --g->paramCount;
  if (g->fittedCount > 0) --g->fittedCount;
  // The names have moved to other slots, so the shared index is rebuilt before the work values are
  // transferred.
  part->BuildSharedParameterIndex();
  part->TransferParameters(gi, true, doc.workValues, part->values.data());
  doc.modified = true;
  GetMdlRunHost().ShowPart();
}

void MdlUserPartRunner::DeleteMeasurementCondition(int index) {
  MdlPart* part = Part();
  MdlGraph* g = part ? part->GetGraph(GraphIndex()) : nullptr;
  if (!g || index < 0 || index > 2) return;
  for (int i = index; i < 2; ++i) {
    g->conditionNames[i] = g->conditionNames[i + 1];
    g->conditions[i] = g->conditions[i + 1];
  }
  g->conditionNames[2].clear();
  g->conditions[2] = 0;
  doc.modified = true;
  GetMdlRunHost().ShowPart();
}

// Gives a slot a new name or kind, binds the graph to read the circuit's value, and rebuilds the
// work values. It returns false when nothing changes. saved is indexed by slot, the work values by
// active position.
bool MdlUserPartRunner::ApplySlotEdit(int slot, const std::string& description, std::uint32_t flags,
                                      const double* saved) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* g = part ? part->GetGraph(gi) : nullptr;
  if (!g || slot < 0 || slot >= kMdlMaxSlots || slot >= static_cast<int>(g->slots.size())) return false;
  MdlSlot& edited = g->slots[static_cast<std::size_t>(slot)];
  const std::uint32_t kinds = kRefFitted | kRefFixed;
  if (description == edited.name && (flags & kinds) == (edited.ref.flags & kinds)) return false;
  // A slot beyond the present count may be edited: with paramCount 2 and slot 4, slots 2 and 3
  // become inactive and the count grows to 5.
  for (int s = g->paramCount; s < slot; ++s) g->slots[static_cast<std::size_t>(s)].ref.flags &= ~kinds;
  g->paramCount = std::max(g->paramCount, slot + 1);
  edited.ref.flags = (edited.ref.flags & ~kinds) | (flags & kinds);
  const bool fixed = (flags & kRefFixed) != 0;
  if (fixed) edited.ref.flags |= kRefFitted;
  g->fittedCount = g->paramCount;
  edited.name = description;
  part->BuildSharedParameterIndex();
  PrepareGraphRun(*part, gi, false);
  // Binding read the reference from its text, which does not say "fixed".
  if (fixed) {
    edited.ref.flags |= kRefFixed;
    // A fixed text the slot already has is kept; only a newly fixed slot takes the value just read
    // from the circuit.
    if (!edited.hasFixedText)
      edited.fixedText = Trimmed(FormatNumber(edited.ref.value, doc.valueFormat.digits,
                                              doc.valueFormat.letter, doc.valueFormat.formatFlags));
    edited.hasFixedText = true;
  } else {
    edited.hasFixedText = false;
    edited.fixedText.clear();
  }
  // The other slots keep the values they had; the edited one starts from
  // the circuit's present value.
  int k = 0;
  for (int s = 0; s < std::min(g->paramCount, static_cast<int>(g->slots.size())) && k < kMdlMaxSlots; ++s) {
    if (ActiveSlotPosition(*g, part->type, s) < 0) continue;
    doc.workValues[k] = s == slot ? edited.ref.value : (saved ? saved[s] : doc.workValues[k]);
    ++k;
  }
  // Called whether or not the preparation succeeded, since dynamic mode and the run lock must be
  // restored in both cases.
  EndUserRun(*part);
  part->TransferParameters(gi, true, doc.workValues, part->values.data());
  doc.modified = true;
  GetMdlRunHost().ShowPart();
  return true;
}

// Tries the new name by binding it to the circuit. True means the edit was carried out, not that
// the name was accepted.
bool MdlUserPartRunner::ApplyConditionEdit(int index, const std::string& description) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* g = part ? part->GetGraph(gi) : nullptr;
  if (!g || index < 0 || index > 2) return false;
  const std::string old = g->conditionNames[index];
  if (description == old) return false;
  g->conditionNames[index] = description;
  // An old error code would make the checked preparation return before it tried the new name.
  ClearBindingErrors(*g, doc.fieldCount);
  PrepareGraphRun(*part, gi, true);
  // A refused name is replaced by the old one, but the error code stays, so the field shows the
  // error word.
  if (g->conditionRefs[index].errorCode) g->conditionNames[index] = old;
  g->conditions[index] = g->conditionRefs[index].value;
  EndUserRun(*part);
  doc.modified = true;
  GetMdlRunHost().ShowPart();
  return true;
}

// Computes the root mean square error of one or more candidate vectors, which lie kMdlMaxSlots
// values apart in rows, from a single analysis run. results may be null; point states and model
// values are then the only output. A nonzero return is the code of a failed run or a missing
// curve.
int MdlUserPartRunner::UserPartError(const double* rows, int count, double* results) {
  MdlPart* part = Part();
  const int gi = GraphIndex();
  MdlGraph* g = part ? part->GetGraph(gi) : nullptr;
  const int v = std::max(count, 1);
  if (!part || !g) {
    if (results) std::fill(results, results + v, kMdlLogFailed);
    return 0;
  }
  const int points = std::clamp(pointCount, 0, kMdlPositions);
  std::vector<double> errors(static_cast<std::size_t>(v), 0.0);
  auto markAll = [&] {
    for (int k = 0; k < points; ++k) invalidPoint[curveMode ? 1 : 0][gi][k] = 1;
  };
  if (limitCheck) {
    if (results) std::fill(results, results + v, 0.0);
    // Only the active entries: a single vector may be no longer than them.
    int active = 0;
    for (int s = 0; s < std::min(g->paramCount, static_cast<int>(g->slots.size())); ++s)
      if (part->IsSlotActive(gi, s)) ++active;
    active = std::min(active, kMdlMaxSlots);
    for (int j = 0; j < v; ++j) {
      // The bounds are checked on a zero-filled copy, so clamping does not change the caller's
      // candidates.
      double x[kOptimizerVectorSize] = {};
      std::copy(rows + static_cast<std::size_t>(j) * kMdlMaxSlots,
                rows + static_cast<std::size_t>(j) * kMdlMaxSlots + active, x);
      if (ClampToBounds(x)) {
        // This vector still takes its place in the run, so the numbering of the cases holds, but
        // its error stays kMdlFailed.
        errors[static_cast<std::size_t>(j)] = kMdlFailed;
        markAll();
        if (!results) return 0;
      }
    }
  }
  if (singlePointEstimate) {
    if (count <= 1 && results) results[0] = 1;
    return 0;
  }
  // The candidates go into the circuit: V values per slot run in one pass.
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  int position = 0;
  for (int s = 0; s < n; ++s) {
    MdlSlot& slot = g->slots[static_cast<std::size_t>(s)];
    if (!part->IsSlotActive(gi, s) && !(slot.ref.flags & kRefFixed)) continue;
    if (slot.ref.flags & kRefFixed) {
      // A fixed slot sends its own text and uses no entry of the rows, so position does not move.
      slot.ref.valueText = slot.fixedText;
      continue;
    }
    std::string text;
    for (int j = 0; j < v; ++j) {
      if (j) text += ",";
      // Values are gathered across the vectors for one slot: rows 1, 2 and 3, 4 give the first
      // slot "1,3" and the second "2,4".
      text += Format17(rows[static_cast<std::size_t>(j) * kMdlMaxSlots + position]);
    }
    ++position;
    slot.ref.valueText = text;
    slot.ref.flags &= ~3u;
    slot.ref.flags |= kRefLiteral;
  }
  MdlRunHost& runHost = GetMdlRunHost();
  MdlTestCircuitHost& host = GetMdlTestCircuitHost();
  MdlPlotDocument* plot = TargetPlot();
  if (!runHost.StopFlag() && plot) {
    plot->singlePass = true;
    ++host.modelProgramRuns;
    SetUpAnalysisLimits();
    plot->part = part;
    const int rc = host.RunAnalysis(*target, targetAnalysis, *part, *g);
    plot->part = nullptr;
    // The limits and the run count are restored before the code is looked at, so a failed run
    // leaves neither changed.
    RestoreAnalysisLimits();
    --host.modelProgramRuns;
    if (rc) {
      lastRunCode = rc;
      if (pointErrors)
        for (int k = 0; k < points; ++k) pointErrors[k] = kMdlLogFailed;
      markAll();
      if (results) std::fill(results, results + v, kMdlLogFailed);
      return rc;
    }
  }
  // The stop flag is read again because the user may have stopped during the analysis; the curves
  // are then not evaluated.
  if (runHost.StopFlag() || !plot) {
    if (runHost.StopFlag()) abort = 1;
    if (results) std::fill(results, results + v, 0.0);
    return 0;
  }
  const MdlPlotCurve* curve = FindMeasuredCurve(*part, gi);
  if (!curve) {
    lastRunCode = kErrAlreadyReported;
    // A missing curve also ends the fit through abort, while a failed analysis above only returns
    // its code.
    abort = 1;
    if (results) std::fill(results, results + v, kMdlLogFailed);
    return kErrAlreadyReported;
  }
  g->logFlags = (curve->logX ? 2 : 0) | (curve->logY ? 1 : 0);
  std::copy(curve->extents, curve->extents + 4, g->curveExtents);
  const bool family = targetAnalysis == 2 && g->columnKind == 3;
  // In a family each vector owns a block of cases: with 3 per vector, vector 1 has cases 3 to 5.
  // Without a family, case j belongs to vector j.
  const int perVector = family ? std::max(plot->casesPerVector, 1) : 1;
  for (int j = 0; j < v; ++j) {
    double& e = errors[static_cast<std::size_t>(j)];
    if (e == kMdlFailed) continue;
    double sum = 0;
    int counted = 0;
    for (int k = 0; k < points; ++k) {
      const double px = curveMode ? curveX[gi][k] : (k < static_cast<int>(g->x.size()) ? g->x[k] : 0);
      const double pz = curveMode ? curveFamily[gi][k] : (k < static_cast<int>(g->z.size()) ? g->z[k] : 0);
      int run = j;
      if (family) {
        run = j * perVector;
        // The case whose sweep value lies nearest to the point's z is used, as the values passed
        // through text and need not be equal. On a tie the earlier case wins.
        double best = HUGE_VAL;
        for (int c = j * perVector; c < (j + 1) * perVector && c < static_cast<int>(curve->cases.size());
             ++c) {
          const double d = std::fabs(curve->cases[static_cast<std::size_t>(c)].sweepValue - pz);
          if (d < best) {
            best = d;
            run = c;
          }
        }
      }
      double y = 0;
      if (run < static_cast<int>(curve->cases.size()) &&
          CurveValueAt(curve->cases[static_cast<std::size_t>(run)], px, &y)) {
        // PointError is not handed the model value, so it is stored before the call.
        modelY[gi][k] = y;
        if (curveMode) curveY[gi][k] = y;
        const double pe = PointError(*part, true, k, gi);
        sum += pe * pe;
        ++counted;
      } else {
        // A point outside the simulated curve is marked invalid and left out of the mean, so it
        // does not distort the error of the others.
        invalidPoint[curveMode ? 1 : 0][gi][k] = 1;
        if (pointErrors) pointErrors[k] = kMdlLogFailed;
      }
    }
    // Point errors of 3 and 4 give sqrt(25 / 2), about 3.54. With no counted point the divisor is
    // 1, which avoids a division by zero.
    e = std::sqrt(sum / std::max(counted, 1));
  }
  if (results) std::copy(errors.begin(), errors.end(), results);
  return 0;
}

}  // namespace orvx
