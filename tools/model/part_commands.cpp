// Parameter resets, the op-amp checks and the commands that initialise and
// fit the current graph, the current part or every part.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalog/model_types.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {
namespace {

void ClearResults(MdlGraph& graph) {
  for (MethodResult& r : graph.results) r.error = 0;
}

// The start values of a standard part's model type; with `all` clear the
// values a user normally sets stay.
void ResetPartValues(MdlPart& part, bool all) {
  if (part.IsUser()) return;
  const int modelType = ModelTypeOfPart(part.type, part.polarity);
  const std::vector<ParameterLimit>& limits = LimitsOf(modelType);
  const int bv = ModelParamIndex(modelType, "BV"), eg = ModelParamIndex(modelType, "EG"),
            xti = ModelParamIndex(modelType, "XTI");
  for (std::size_t i = 0; i < part.values.size() && i < limits.size(); ++i) {
    const int k = static_cast<int>(i);
    // A partial reset leaves a diode's BV, EG and XTI alone even when they are zero. For a core,
    // the first three values stay only when nonzero, since zero there counts as not set.
    if (!all && part.type == kMdlDiode && (k == bv || k == eg || k == xti)) continue;
    if (!all && part.type == kMdlCore && k <= 2 && part.values[i] != 0) continue;
    part.values[i] = limits[i].start;
  }
  // This comes after the loop because the loop has just put the table's start value into RL. It
  // applies to full and partial resets alike, and matches the 1e9 that SetPartType gives a new
  // diode.
  if (part.type == kMdlDiode) {
    const int rl = ModelParamIndex(modelType, "RL");
    if (rl >= 0 && rl < static_cast<int>(part.values.size())) part.values[static_cast<std::size_t>(rl)] = 1e9;
  }
}

// For a standard part one slot is enough, while a user part needs at least one slot flagged as
// fitted. The smaller of paramCount and the slot vector's size bounds the search, so a count
// larger than the vector cannot index past it.
bool HasFittableSlot(const MdlPart& part, const MdlGraph& graph) {
  const int n = std::min(graph.paramCount, static_cast<int>(graph.slots.size()));
  if (n <= 0) return false;
  if (!part.IsUser()) return true;
  for (int s = 0; s < n; ++s)
    if (graph.slots[static_cast<std::size_t>(s)].ref.flags & kRefFitted) return true;
  return false;
}

}  // namespace

void MdlFitRunner::SetDefaultParameters(MdlPart& part, bool all) {
  ResetPartValues(part, all);
  // An op-amp gets its table values only; the per-graph estimates are for the other types.
  if (part.type == kMdlOpamp) return;
  for (int g = 0; g < part.graphCount; ++g) InitGraphParameters(part, g);
}

// Returns 0 when the current part is not an op-amp or has too few values to index. Otherwise LEVEL
// is forced to 3 even if a check then fails, and the first failing check decides the code.
int MdlFitRunner::CheckOpampParameters(CTextFile* report) {
  MdlPart* part = Part();
  if (!part || part->type != kMdlOpamp || part->values.size() < 20) return 0;
  std::vector<double>& v = part->values;
  v[0] = 3;  // LEVEL
  const double type = v[1], c = v[2], routac = v[4], routdc = v[5], ioff = v[7], srp = v[8], srn = v[9],
               ibias = v[10], vee = v[11], vcc = v[12], vps = v[13], vns = v[14], gbw = v[16];
  const char* text = nullptr;
  int rc = 0;
  double slew = 0;
  if (type == 1) {
    slew = srp;
    // With a positive c this is negative when srp is below srn: c = 30e-12, srp = 4e5 and srn =
    // 5e5 give 24e-12 - 30e-12 = -6e-12, an error.
    if (c * srp / srn - c < 0) {
      text = "Error...Because this OPAMP has NPN inputs, SRP must be >= SRN.";
      rc = kErrOpampNpnSlew;
    }
  } else if (type == 2) {
    slew = srn;
    if (c * srn / srp - c < 0) {
      text = "Because this OPAMP has PNP inputs, SRN must be >= SRP.";
      rc = kErrOpampPnpSlew;
    }
  }
  if (!rc && (type == 1 || type == 2)) {
    // Both tests are written as a negated "greater than", so equal values and NaN fail as well.
    // For positive values the second one asks for slew > 0.0518 * 6.28316 * gbw: a gbw of 1e6
    // needs a slew above about 3.25e5.
    if (!(std::fabs(ibias) > std::fabs(ioff))) {
      text = "Error...Ibias must be > Ioff.";
      rc = kErrOpampIbias;
    } else if (!(1 / (gbw * 6.28316 * c) - 0.0259 / (c * slew * 0.5) > 0)) {
      text = type == 1 ? "Error...SRP must be > 4PI*gbw*VT." : "Error...SRN must be > 4PI*gbw*VT.";
      rc = type == 1 ? kErrOpampSrpGbw : kErrOpampSrnGbw;
    }
  }
  if (!rc) {
    if (vee > vns)
      rc = kErrOpampVee;
    else if (vps > vcc)
      rc = kErrOpampVps;
    else if (routac >= routdc)
      rc = kErrOpampRout;
  }
  // Given a report, the check writes its text there and raises no message, so a caller can collect
  // results without interruption.
  if (report) {
    if (text) report->Printf("%s\n", text);
  } else if (rc) {
    ReportMessage(nullptr, 0, "E", rc, part->name.c_str());
  }
  return rc;
}

// Start values are set for the current graph only. The data is sorted and old errors are cleared
// before PrepareGraphRun, and EndUserRun closes what that call opened. The stop flag is left alone
// during an automatic run, where clearing it would lose a stop request.
void MdlFitRunner::InitPart() {
  MdlRunHost& host = GetMdlRunHost();
  MdlPart* part = Part();
  if (!part) return;
  if (!host.AutoRunActive()) host.SetStopFlag(false);
  doc.modified = true;
  const int g = GraphIndex();
  if (MdlGraph* graph = part->GetGraph(g)) {
    SortGraphData(g);
    ClearResults(*graph);
    graph->evaluationCount = 0;
    PrepareGraphRun(*part, g, true);
    if (part->type != kMdlOpamp) InitGraphParameters(*part, g);
    EndUserRun(*part);
  }
  SanitisePartName(part->name);
  host.ShowPart();
  if (!host.AutoRunActive()) host.SetStopFlag(false);
  DrawGraphs(-1, true);
}

void MdlFitRunner::OptimizePart() {
  MdlRunHost& host = GetMdlRunHost();
  host.ShowTip(kTipFitting);
  MdlPart* part = Part();
  const int g = GraphIndex();
  MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  if (!graph) return;
  // This test comes before the stop flag and runInProgress are touched, so refusing to fit leaves
  // the run state as it was.
  if (!HasFittableSlot(*part, *graph)) {
    ReportMessage(nullptr, 0, "E", kMsgNoFittedParameters);
    return;
  }
  const std::uint64_t start = host.TickCount();
  host.SetStopFlag(false);
  runInProgress = true;
  FitGraph(g);
  runInProgress = false;
  SanitisePartName(part->name);
  host.ClearPrompt();
  // The check follows the fit so that it judges the fitted values, and precedes ShowPart so that
  // the forced LEVEL is on display. For other part types it returns at once.
  CheckOpampParameters(nullptr);
  host.ShowPart();
  if (Services::ReportHost().IsErrorBarShown()) {
    char line[64];
    // Ticks are taken as milliseconds: 2500 of them print as 2.50 seconds.
    std::snprintf(line, sizeof line, "%.2f(secs) %d\n", static_cast<double>(host.TickCount() - start) * 0.001,
                  graph->evaluationCount);
    host.AddErrorBarLine(line);
  }
}

void MdlFitRunner::InitPartAllGraphs() {
  MdlPart* part = Part();
  if (!part || part->type == kMdlOpamp) return;
  SetDefaultParameters(*part, false);
  for (int g = 0; g < part->graphCount; ++g) {
    SortGraphData(g);
    if (MdlGraph* graph = part->GetGraph(g)) ClearResults(*graph);
  }
  // SetDefaultParameters leaves the work values of the last graph it visited, so those of the
  // current graph are loaded again before drawing.
  part->TransferParameters(GraphIndex(), false, doc.workValues, part->values.data());
  DrawGraphs(-1, true);
  GetMdlRunHost().RefreshCells();
}

void MdlFitRunner::OptimizePartAllGraphs() {
  MdlRunHost& host = GetMdlRunHost();
  host.ShowTip(kTipFitting);
  MdlPart* part = Part();
  if (!part) return;
  runInProgress = true;
  for (int g = 0; g < part->graphCount; ++g) {
    const int saved = doc.currentGraph[part->type];
    doc.currentGraph[part->type] = g;
    // Loading just before each fit lets a graph start from the part values as the earlier fits
    // left them.
    part->TransferParameters(g, false, doc.workValues, part->values.data());
    FitGraph(g);
    // The user's graph is put back before the stop test, so breaking out of the loop cannot leave
    // another graph selected.
    doc.currentGraph[part->type] = saved;
    if (host.StopFlag()) break;
  }
  runInProgress = false;
  if (CountShownGraphs() == 1) doc.ShowOnlyCurrentGraph();
  host.ResetLayout();
  SanitisePartName(part->name);
  host.ClearPrompt();
  CheckOpampParameters(nullptr);
  host.ShowPart();
}

void MdlFitRunner::InitAllParts() {
  MdlRunHost& host = GetMdlRunHost();
  doc.modified = true;
  MdlPart* saved = doc.currentPart;
  for (int i = 0; i < doc.PartCount(); ++i) {
    MdlPart& part = *doc.Part(i);
    // SortGraphData takes only a graph index, so the part and graph it should work on are made
    // current first. Both selections are restored afterwards.
    doc.currentPart = &part;
    if (part.type != kMdlOpamp && !part.IsUser()) ResetPartValues(part, false);
    for (int g = 0; g < part.graphCount; ++g) {
      if (part.type != kMdlOpamp) {
        InitGraphParameters(part, g);
        const int kept = doc.currentGraph[part.type];
        doc.currentGraph[part.type] = g;
        SortGraphData(g);
        doc.currentGraph[part.type] = kept;
      }
      if (MdlGraph* graph = part.GetGraph(g)) ClearResults(*graph);
    }
  }
  doc.currentPart = saved;
  // The work values now belong to the last part visited. Restoring currentPart first makes
  // GraphIndex refer to the user's part again.
  if (saved) saved->TransferParameters(GraphIndex(), false, doc.workValues, saved->values.data());
  host.RefreshCells();
  DrawGraphs(-1, true);
  host.ClearPrompt();
}

}  // namespace orvx
