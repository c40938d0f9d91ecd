// The probe commands: each kind of probe command (a quantity of either
// axis, an AC function, a graph group, each option) with its list of
// command ids, what it does to the probe document and when it is enabled
// or checked; and those lists as one list of the probe commands.
#include <algorithm>
#include <span>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "plots/limits/limits_doc.h"
#include "plots/probe/probe_mode.h"

namespace orvx {
namespace {

// The Y quantities of the three kinds' menus ("Other..." first), then the
// AC functions of Y; the same of X.
constexpr int kYQuantities[] = {kCmdProbeYOther, 16008, 16009, 16010, 16011, 16012, 16013, 16014, 16015,
                                16016,           16017, 16018, 16019, 16033, 16034, 16035, 16036, 16037};
constexpr int kXQuantities[] = {16021, 16022, 16023, 16024, 16025, 16026, 16027, 16028, 16029,
                                16030, 16031, 16032, 16046, 16047, 16048, 16049, 16050};
constexpr int kYFunctions[] = {16038, 16039, 16040, 16041, 16042, 16043};
constexpr int kXFunctions[] = {16051, 16052, 16053, 16054, 16055, 16056};
// Graph groups 1 to 9.
constexpr int kGraphGroups[] = {16078, 16079, 16080, 16081, 16082, 16083, 16084, 16085, 16086};

// What the enable and check rules read.
struct RuleInput {
  // Null while no probe document exists; each rule that reads through it tests base or curves
  // first, and both imply a document.
  CAnalysisLimitsDoc* doc;  // the probe document (null: none)
  int kind;                 // the current analysis kind
  const ProbeSettings& s;
  bool curves;  // the plot and the probe have curves
  bool base;    // a probe document of a probe kind, no run going on
  bool runInProgress;
  bool analogAndDigital;
  bool saveVI;  // only voltages and currents are saved
};

using RunFn = int (*)(CAnalysisLimitsDoc& doc, ProbeSettings& s, int id);
using RuleFn = ProbeCommandUpdate (*)(const RuleInput& in, int id);

// One kind of probe command: its ids, its action (0 done, 1 not a probe
// command here) and its rule.
struct ProbeCommandKind {
  // The span only views one of the id arrays above, so those arrays must live as long as the table
  // does.
  std::span<const int> ids;
  RunFn run;
  RuleFn rule;
};

constexpr int kClear[] = {kCmdDeleteAllProbePlots};
constexpr int kSeparate[] = {kCmdProbeSeparate};
constexpr int kTraces[] = {kProbeTraceOne, kProbeTraceMany};
constexpr int kSaveAll[] = {kProbeSaveAll};
constexpr int kSaveVandI[] = {kProbeSaveVandI};
constexpr int kYLinear[] = {kProbeYLinear};
constexpr int kYLog[] = {kProbeYLog};
constexpr int kXLinear[] = {kProbeXLinear};
constexpr int kXLog[] = {kProbeXLog};
constexpr int kGroupAutomatic[] = {kCmdProbeGroupAutomatic};
constexpr int kDeletePlots[] = {kCmdProbeDeletePlots};
constexpr int kAddExpression[] = {kCmdProbeAddExpression};
// Two command ids share one action; either of them steps the Y quantity.
constexpr int kCycleY[] = {kCmdToggleMode, kCmdProbeToggleMode};

// Takes over the X quantity of the first curve in the selected graph group, because
// SetupProbeCurves gives all curves of a graph that first curve's X expression. When the group has
// no curve yet, the setting stays as it is.
void SyncProbeXQuantity(ProbeSettings& s) {
  for (const ProbeCurve& r : ProbeCurves())
    if (r.graphGroup == s.graphGroup) {
      s.xQuantity = r.xQuantity;
      return;
    }
}

// Shared by the X and Y quantity commands, which also turn the probe tool on; the AC function
// commands refresh the mode pane only.
void SelectQuantity() {
  ProbeHost().RefreshModePane();
  ProbeHost().SetProbeTool(true);
}

// Serves both the Y quantities and the Y functions, so an item is checked when it equals either
// setting. With yQuantity 16008, yFunction 16038 and a listLength of 2, both items show a check;
// with a listLength of 1, only 16008 does.
ProbeCommandUpdate YQuantityRule(const RuleInput& in, int id) {
  const ProbeSettings& s = in.s;
  ProbeCommandUpdate u{in.base, s.yQuantity == id || (s.listLength > 1 && s.yFunction == id)};
  // While traces accumulate in AC, noise and ordinary quantities can't share the plot: once curves
  // exist, the items of the other sort are disabled. With no curves, or in single-trace mode, the
  // choice stays open.
  if (in.base && in.kind == kAnalysisAC && in.curves && s.traceMode == kProbeTraceMany) {
    const bool noise = in.doc->recordCount > 0 && IsNoiseProbe(kAnalysisAC);
    if (noise && (id == kCmdProbeYOther || id == kProbeYVoltage || id == kProbeYCurrent ||
                  id == kCmdProbeYPower || id == 16033 || id == 16034 || id == kProbeYFrequency))
      u.enabled = false;
    if (!noise && (id == kProbeYInputNoise || id == kProbeYOutputNoise)) u.enabled = false;
  }
  // Saving only voltages and currents leaves energy to H field (and power
  // outside the transient) unplottable.
  if (in.saveVI && in.kind == kAnalysisTransient && id >= kProbeYEnergy && id < kProbeYTime)
    u.enabled = false;
  if (in.saveVI && in.kind != kAnalysisTransient && id == kCmdProbeYPower) u.enabled = false;
  return u;
}

// The X counterpart of YQuantityRule, also used for both quantities and functions.
ProbeCommandUpdate XQuantityRule(const RuleInput& in, int id) {
  const ProbeSettings& s = in.s;
  ProbeCommandUpdate u{in.base, s.xQuantity == id || (s.listLength > 1 && s.xFunction == id)};
  // A group that already holds a curve has its X expression fixed, so further X choices would have
  // no effect on that graph. Choosing an empty group enables them again.
  if (in.base && in.curves && s.traceMode == kProbeTraceMany)
    for (const ProbeCurve& r : ProbeCurves())
      if (r.graphGroup == s.graphGroup) u.enabled = false;
  // The range is half open: it relies on the ids rising from kProbeXEnergy to kProbeXTime, and
  // time itself stays enabled.
  if (in.saveVI && in.kind == kAnalysisTransient && id >= kProbeXEnergy && id < kProbeXTime)
    u.enabled = false;
  if (in.saveVI && in.kind != kAnalysisTransient && id == kProbeXPower) u.enabled = false;
  return u;
}

// The rule for a command that needs a probe document and no run, and that never shows a check.
ProbeCommandUpdate Base(const RuleInput& in, int) { return {in.base, false}; }

// Each row ties ids to an action and a rule. KindOf takes the first row that lists an id, so an id
// repeated in a later row would never reach that row. The row order is also the order of
// ProbeCommandIds.
const ProbeCommandKind kProbeCommandKinds[] = {
    {kYQuantities,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int id) {
       // Only the setting changes here; curves already in the table keep their own quantity, since
       // InitProbeCurve copies the settings when a curve is made.
       s.yQuantity = id;
       SelectQuantity();
       return 0;
     },
     YQuantityRule},
    {kXQuantities,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int id) {
       s.xQuantity = id;
       SelectQuantity();
       return 0;
     },
     XQuantityRule},
    {kYFunctions,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int id) {
       // Functions wrap an expression only in AC, so for other kinds the command is reported as
       // not handled and the setting is left alone.
       if (doc.analysisKind != kAnalysisAC) return 1;
       s.yFunction = id;
       ProbeHost().RefreshModePane();
       return 0;
     },
     YQuantityRule},
    {kXFunctions,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int id) {
       if (doc.analysisKind != kAnalysisAC) return 1;
       s.xFunction = id;
       ProbeHost().RefreshModePane();
       return 0;
     },
     XQuantityRule},
    {kSeparate,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int) {
       s.separate = s.separate ? 0 : 1;
       // The mode must be set before the run: under kProbeCollect, SetupProbeCurves would clear
       // the part names and put all curves into group 1. Afterwards the document goes back to
       // ready, whether or not there was anything to redraw.
       doc.runMode = kProbeReplay;
       if (!ProbeCurves().empty()) RunProbeAnalysis(doc);
       doc.runMode = kProbeReady;
       return 0;
     },
     [](const RuleInput& in, int) {
       // Separating makes sense only with both sorts of curve present, the same condition
       // SetupProbeCurves applies before it splits the graphs.
       return ProbeCommandUpdate{in.base && in.analogAndDigital, in.s.separate != 0};
     }},
    {kTraces,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int id) {
       s.traceMode = id;
       // Keeping many traces locks the X choice of an occupied group, so the setting is first
       // brought in line with the curve already there.
       if (id == kProbeTraceMany) SyncProbeXQuantity(s);
       return 0;
     },
     [](const RuleInput& in, int id) {
       return ProbeCommandUpdate{in.base, in.s.traceMode == id};
     }},
    {kSaveAll,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int) {
       s.saveMode = kProbeSaveAll;
       doc.probeSaveMode = 2;
       // Data collected with voltages and currents only lacks the other quantities, so it is
       // collected anew. Data already saved in full is kept. The document's mode is set first, so
       // that the new collection can use it.
       if (doc.probeFileSaveMode == 1) RecollectProbeData(doc);
       return 0;
     },
     [](const RuleInput& in, int id) {
       return ProbeCommandUpdate{in.base, in.s.saveMode == id};
     }},
    {kSaveVandI,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int) {
       s.saveMode = kProbeSaveVandI;
       doc.probeSaveMode = 1;
       // The reverse of the save-all case: data saved in full is collected again in the smaller
       // form, while choosing the mode the data already has starts no run.
       if (doc.probeFileSaveMode == 2) RecollectProbeData(doc);
       return 0;
     },
     [](const RuleInput& in, int id) {
       return ProbeCommandUpdate{in.base, in.s.saveMode == id};
     }},
    {kYLinear,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int) {
       // 2 stands for linear and 1 for logarithmic. InitProbeCurve turns this into the curve's own
       // flag, so the choice applies to curves made later.
       s.yScale = 2;
       return 0;
     },
     [](const RuleInput& in, int) {
       // Tested against 1, as the logarithmic item is, so exactly one of the two items is checked
       // whatever the value.
       return ProbeCommandUpdate{in.base, in.s.yScale != 1};
     }},
    {kYLog,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int) {
       s.yScale = 1;
       return 0;
     },
     [](const RuleInput& in, int) {
       return ProbeCommandUpdate{in.base, in.s.yScale == 1};
     }},
    {kXLinear,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int) {
       s.xScale = 2;
       return 0;
     },
     [](const RuleInput& in, int) {
       return ProbeCommandUpdate{in.base, in.s.xScale != 1};
     }},
    {kXLog,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int) {
       s.xScale = 1;
       return 0;
     },
     [](const RuleInput& in, int) {
       return ProbeCommandUpdate{in.base, in.s.xScale == 1};
     }},
    {kGraphGroups,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int id) {
       // The group is the position in the list plus one: 16080 is at index 2 and gives group 3.
       // KindOf has already found the id in this list, so the search can't run off its end.
       s.graphGroup = static_cast<int>(std::ranges::find(kGraphGroups, id) - std::begin(kGraphGroups)) + 1;
       if (s.traceMode == kProbeTraceMany) SyncProbeXQuantity(s);
       return 0;
     },
     [](const RuleInput& in, int id) {
       const int group = static_cast<int>(std::ranges::find(kGraphGroups, id) - std::begin(kGraphGroups)) + 1;
       return ProbeCommandUpdate{in.base, in.s.graphGroup == group};
     }},
    {kGroupAutomatic,
     [](CAnalysisLimitsDoc&, ProbeSettings& s, int) {
       // Zero is no real group; it tells NextProbeGroup to pick the lowest free one for each new
       // curve.
       s.graphGroup = 0;
       if (s.traceMode == kProbeTraceMany) SyncProbeXQuantity(s);
       return 0;
     },
     [](const RuleInput& in, int) {
       return ProbeCommandUpdate{in.base, in.s.graphGroup == 0};
     }},
    {kDeletePlots,
     [](CAnalysisLimitsDoc& doc, ProbeSettings&, int) {
       DeleteProbePlots(doc);
       return 0;
     },
     [](const RuleInput& in, int) {
       // Unlike most rules this one doesn't use base, so plots can be deleted even while the
       // current analysis is of a kind that can't be probed.
       return ProbeCommandUpdate{in.doc && in.curves && !in.runInProgress, false};
     }},
    {kAddExpression,
     [](CAnalysisLimitsDoc& doc, ProbeSettings&, int) {
       AddProbeExpression(doc);
       return 0;
     },
     [](const RuleInput& in, int) {
       // Needs no existing curves, since an expression may be the first thing plotted.
       return ProbeCommandUpdate{in.doc != nullptr && !in.runInProgress, false};
     }},
    {kClear,
     [](CAnalysisLimitsDoc& doc, ProbeSettings&, int) {
       ClearProbeCurves(doc);
       return 0;
     },
     [](const RuleInput& in, int) {
       return ProbeCommandUpdate{in.doc && in.curves && !in.runInProgress, false};
     }},
    // The next Y quantity: voltage and current take turns while only they
    // are saved, else the next item of the Y menu (past the end, or onto
    // time, noise or frequency, back to voltage).
    {kCycleY,
     [](CAnalysisLimitsDoc& doc, ProbeSettings& s, int) {
       if (s.saveMode == kProbeSaveVandI) {
         // Any quantity other than voltage goes to voltage first, so a leftover choice such as
         // power returns to the allowed pair in one step.
         s.yQuantity = s.yQuantity == kProbeYVoltage ? kProbeYCurrent : kProbeYVoltage;
       } else {
         // Zero means that the menu has no further item.
         const int next = ProbeHost().NextYMenuItem(s.yQuantity);
         s.yQuantity = next == 0 || next == kProbeYTime || next == kProbeYInputNoise ||
                               next == kProbeYOutputNoise || next == kProbeYFrequency
                           ? kProbeYVoltage
                           : next;
       }
       ProbeHost().ShowProbeCursor(ProbeCursorLetter(doc.analysisKind));
       ProbeHost().RefreshModePane();
       return 0;
     },
     Base},
};

// Null for an id that belongs to no row; callers use this to tell probe commands from others.
const ProbeCommandKind* KindOf(int id) {
  for (const ProbeCommandKind& kind : kProbeCommandKinds)
    if (std::ranges::find(kind.ids, id) != kind.ids.end()) return &kind;
  return nullptr;
}

}  // namespace

const std::vector<int>& ProbeCommandIds() {
  // Built once, on the first call, and then kept, so the returned reference stays valid for later
  // calls.
  static const std::vector<int> ids = [] {
    std::vector<int> all;
    for (const ProbeCommandKind& kind : kProbeCommandKinds)
      all.insert(all.end(), kind.ids.begin(), kind.ids.end());
    return all;
  }();
  return ids;
}

// Returns 1 both for an unknown id and for an action that declines, such as an AC function in
// another analysis. The settings are those of the document's own kind, whereas ProbeCommandState
// reads those of the current analysis.
int OnProbeCommand(CAnalysisLimitsDoc& doc, int id) {
  const ProbeCommandKind* kind = KindOf(id);
  return kind ? kind->run(doc, ProbeSettingsOf(doc.analysisKind), id) : 1;
}

// Gathers the facts once and lets the command's rule decide; an id without a row gets the default
// state.
ProbeCommandUpdate ProbeCommandState(int id, bool runInProgress, bool analogAndDigital) {
  const ProbeCommandKind* command = KindOf(id);
  if (!command) return {};
  CAnalysisLimitsDoc* doc = ProbeDocument();
  const int kind = CurrentAnalysis().currentKind;
  // The values are matched to the fields by position, and several neighbours are plain bools, so a
  // reordered field would compile and mix them up. Testing doc first keeps the later terms from
  // reading through null.
  const RuleInput in{doc,
                     kind,
                     ProbeSettingsOf(kind),
                     doc && doc->recordCount > 0 && !ProbeCurves().empty(),
                     doc && IsProbeKind(kind) && !runInProgress,
                     runInProgress,
                     analogAndDigital,
                     doc && doc->probeSaveMode == 1};
  return command->rule(in, id);
}

}  // namespace orvx
