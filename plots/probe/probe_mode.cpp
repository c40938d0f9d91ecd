/*
 * Turns schematic clicks, netlist text clicks, dialog choices and typed expressions into records
 * of the process-wide curve table and has the document plot them. The click handlers end in
 * AddAndReplot, AddChosenTexts or AddProbeExpressions, which grow the table, set runMode and call
 * RunProbeAnalysis. That function decides between collecting, reusing and replaying saved states,
 * and leaves runMode at ready, so a caller sets the mode again before each further run. StartProbe
 * collects the data, later clicks replay it, and EndProbe brings back the plot's own graphics.
 * Window work goes through ProbeHost.
 */
#include "plots/probe/probe_mode.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/node_names.h"
#include "circuit/spice_part_names.h"
#include "core/commands/command_ids.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/services/document_files.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/utilities/small_dialogs.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/expr_binding.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "engine/names/bracket_lists.h"
#include "expr/ui/variable_menus.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

ProbeWindowHost g_defaultHost;
// Null until SetProbeHost installs a host; ProbeHost then answers with g_defaultHost, so callers
// always get a usable reference. The pointer is not owned and must outlive its use here.
ProbeWindowHost* g_host = nullptr;

constexpr int kIdOk = 1;
constexpr int kPartTypeMacro = 22, kPartTypeSubckt = 49, kPartTypeIgbt = 147;
constexpr int kErrProbeCancelled = 15055;

// A reference, not a copy: RunProbeAnalysis writes saveMode through it, and the variable lists
// built later for this analysis kind read the changed value.
ProbeSettings& S(const CG2DDoc& doc) { return ProbeSettingsOf(doc.analysisKind); }

// A batch saves every state and takes its curves from the plot rows.
bool BatchProbe() { return Services::DocumentFiles().AutoRunActive(); }

CThread* Circuit(CG2DDoc& doc) { return GetDocThread(doc.ownerDoc); }

// The first part whose type is not purely digital settles the answer. Without a circuit the answer
// is true, which keeps the collection curve on V; a circuit with no such part gives false and the
// curve uses D.
bool CircuitHasAnalog(CG2DDoc& doc) {
  CThread* c = Circuit(doc);
  if (!c) return true;
  for (const CNode* n = c->items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    const auto* part = static_cast<const ComponentItem*>(item);
    if (part->definition && ComponentTypeRow(part->definition->type).digitalKind != 1) return true;
  }
  return false;
}

// The collection curve: V (or D) of node 1.
void MakeCollectionCurve(CAnalysisLimitsDoc& doc) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  // Emptying first makes the single record a freshly initialised one instead of a survivor of the
  // old table with its expressions and ranges.
  SetProbeCurveCount(table, 0, S(doc));
  if (SetProbeCurveCount(table, 1, S(doc))) return;
  table[0].node1 = 1;
  table[0].digital = CircuitHasAnalog(doc) ? 0 : 1;
}

void ReleaseCurves(CAnalysisLimitsDoc& doc) {
  // The count is cleared along with the waveforms because DeleteProbePlots and RecollectProbeData
  // read it to tell whether curves are on show. The probe table is separate, and callers empty it
  // themselves where needed.
  doc.recordCount = 0;
  doc.FreeAnalysisData();
}

// Compares relatively, so very small start values are still told apart. 1e-9 against 1.0000001e-9
// differs by about 1e-7 of its size and fits; 0 against 1e-12 is refused by the zero test, and
// values of opposite sign never fit.
bool FitsStart(double saved, double start) {
  if ((saved < 0) != (start < 0) || (saved == 0) != (start == 0)) return false;
  const double scale = std::max(std::fabs(saved), std::fabs(start));
  return scale == 0 || std::fabs(saved - start) / scale < 1e-6;
}

// Whether the probe data file on disk fits the circuit and the limits of
// now; false whenever it cannot be read (nothing is reported).
bool ProbeDataFits(CAnalysisLimitsDoc& doc) {
  CThread* context = Circuit(doc);
  if (!context) return false;
  // The file is opened in state mode 2, as for a replay. From here on there is no early return, so
  // the caller's mode is put back at the end whatever the outcome.
  const int savedMode = doc.stateMode;
  doc.stateMode = 2;
  bool fits = doc.OpenSimFile(nullptr, 0) == 0 && doc.stateFile.file.stream;
  // Noted as soon as the file opens; RunProbeAnalysis takes its save mode from this when the data
  // turns out to fit.
  if (fits) doc.probeFileSaveMode = doc.stateFile.recordKind;
  if (fits) {
    const int field = doc.analysisKind == kAnalysisDC ? 2 : 0;
    double high = 0, start = 0, third = 0;
    int count = 0;
    if (doc.EvalLimitFieldValues(field, &high, &start, &third, &count) != 0) {
      fits = false;
    } else {
      // With fewer than two values in the field no start was given, so it counts as 0.
      if (count < 2) start = 0;
      // Scratch space for the one record that is read. A negative equation count is clamped to 0
      // before the cast, which would otherwise turn it into a huge size.
      std::vector<double> solution(static_cast<std::size_t>(std::max(0, context->equationCount)) + 16, 0.0);
      double first = 0, step = 0;
      int records = 0;
      // The flags are kept around GetSim so that this trial read leaves the circuit's stop and
      // finish state as it found it.
      const int stop = context->stopFlag, finish = context->finishFlag;
      fits = doc.GetSim(context, 0, &records, &first, &step, solution.data()) == 0 && FitsStart(first, start);
      context->stopFlag = stop;
      context->finishFlag = finish;
    }
  }
  doc.CloseSimFile();
  doc.stateMode = savedMode;
  return fits;
}

std::string NodeName(CG2DDoc& doc, int node, bool digital) { return ProbeNodeName(doc, node, digital); }

// A null item or a missing attribute gives an empty name, so callers can compare the result
// without a test of their own.
std::string PartName(const DrawingItem* item) {
  const char* text = item ? GetAttributeText(item, kAttrIdPart) : nullptr;
  return text ? text : "";
}

// Goes by the name of the part type's model, ignoring case; a type with a negative model number
// has none and is refused. line singles out TRN, whose second pin letter ProbeSchematicClick takes
// from the same pin name instead of from a partner pin.
bool IsPinClassPart(const ComponentItem& part, bool* line) {
  *line = false;
  if (!part.definition) return false;
  const int model = ComponentTypeRow(part.definition->type).modelType;
  if (model < 0) return false;
  const std::string name = GetModelTypeName(model);
  static constexpr const char* kClasses[] = {"NPN", "NMOS", "NJF", "TRN", "GASFET", "PNP", "PMOS", "PJF", "NIGBT"};
  for (const char* c : kClasses)
    if (str_equal_nocase(name, c)) {
      *line = str_equal_nocase(name, "TRN");
      return true;
    }
  return false;
}

// The expression a .MEASURE text measures: the text after its name and
// its keyword ("FIND", "MAX", ...), or the whole statement's last field.
std::string MeasureExpressionOf(const char* statement) {
  std::string text = statement ? statement : "";
  // ".MEASURE TRAN name FIND V(OUT) AT=1u": the field after the keyword.
  std::vector<std::string> fields;
  std::string field;
  // Blanks split fields only outside parentheses, so V(A, B) stays one field.
  int depth = 0;
  for (char ch : text) {
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if ((ch == ' ' || ch == '\t') && depth == 0) {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  if (!field.empty()) fields.push_back(field);
  // The loop stops one short of the end because the field after the keyword is returned. In
  // ".MEASURE TRAN name FIND V(OUT) AT=1u" the keyword is field 3 counted from 0, and field 4,
  // V(OUT), is the result.
  for (std::size_t i = 0; i + 1 < fields.size(); ++i)
    for (const char* keyword : {"FIND", "MAX", "MIN", "AVG", "RMS", "PP", "INTEG", "DERIV", "PARAM"})
      if (str_equal_nocase(fields[i], keyword)) return fields[i + 1];
  // Without a keyword the fourth field is taken. A shorter statement gives an empty text, which
  // AddProbeExpressions ignores.
  return fields.size() > 3 ? fields[3] : std::string();
}

// Adds the record to the table and replots; a failed replot removes it.
void AddAndReplot(CAnalysisLimitsDoc& doc, const ProbeCurve& record, bool replace) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  doc.runMode = kProbeReplay;
  if (doc.probeNewCurves == 0) doc.probeNewCurves = 1;
  if (replace) SetProbeCurveCount(table, 0, S(doc));
  const int n = static_cast<int>(table.size());
  // No run follows when the table cannot grow, so the mode set above is put back here; otherwise
  // RunProbeAnalysis does that.
  if (SetProbeCurveCount(table, n + 1, S(doc))) {
    doc.runMode = kProbeReady;
    return;
  }
  // Overwrites the whole slot: the caller initialised its record for the click, and that replaces
  // what the resize filled in.
  table[static_cast<std::size_t>(n)] = record;
  if (RunProbeAnalysis(doc) != 0) {
    // The build may already have taken the record out, so the table is cut back only while it
    // still has the grown size. Cutting without the test could remove an older curve.
    if (static_cast<int>(table.size()) == n + 1) SetProbeCurveCount(table, n, S(doc));
    if (!table.empty()) {
      // The failed run left runMode at ready, so replay is asked for again to plot the remaining
      // curves.
      doc.runMode = kProbeReplay;
      RunProbeAnalysis(doc);
    } else {
      ReleaseCurves(doc);
    }
  }
  doc.probePendingNode = -1;
  ProbeHost().RedrawPlots(doc);
}

// Records from texts the user chose (variables, bus lines); axisY puts the
// text on the Y axis, else on the X axis.
void AddChosenTexts(CAnalysisLimitsDoc& doc, const std::vector<std::string>& texts, bool axisY,
                    const std::string& part, bool replace) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  if (replace) SetProbeCurveCount(table, 0, S(doc));
  // Read after the optional emptying, so it is the size to return to on failure: with replace it
  // is 0, and a failed run then ends in ReleaseCurves.
  const int old = static_cast<int>(table.size());
  int added = 0;
  for (const std::string& text : texts) {
    // Drops list entries that steer the dialog and are no expressions, such as "<ALL Currents>",
    // ".." and a macro name followed by "...".
    if (text.empty() || text[0] == '<' || text.find("..") != std::string::npos) continue;
    const int n = static_cast<int>(table.size());
    if (SetProbeCurveCount(table, n + 1, S(doc))) break;
    // The reference is taken after the resize, since growing the vector may move its records.
    ProbeCurve& r = table[static_cast<std::size_t>(n)];
    r.name = part;
    r.user[axisY ? 1 : 0] = text;
    r.node1 = -1;
    ++added;
  }
  if (!added) return;
  doc.runMode = kProbeReplay;
  doc.probeNewCurves = added;
  if (RunProbeAnalysis(doc) != 0) {
    // One failure takes back the whole batch, not just the text that caused it, and the older
    // curves are replayed.
    SetProbeCurveCount(table, old, S(doc));
    if (!table.empty()) {
      doc.runMode = kProbeReplay;
      RunProbeAnalysis(doc);
    } else {
      ReleaseCurves(doc);
    }
  }
  ProbeHost().RedrawPlots(doc);
}

bool IsMacroPart(const DrawingItem* item) {
  if (!item || item->kind != kItemComponent) return false;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  return def && (def->type == kPartTypeMacro || def->type == kPartTypeSubckt);
}

// The macro instance a Macro or Subckt part made (its inner level); 0 when
// it made none.
int InnerLevel(CThread& circuit, const DrawingItem* part) {
  // The search begins at 2 because lower levels have no owning part, the same limit
  // ProbeParentMacro uses. That leaves 0 free to mean none.
  for (int i = 2; i < circuit.instanceCount; ++i)
    if (circuit.instances[i].owner == part) return i;
  return 0;
}

// The macro part whose level holds the part; null at the top level.
DrawingItem* ProbeParentMacro(CAnalysisLimitsDoc& doc, const DrawingItem* part) {
  // Follows the part's own level, not the level inside it: for a macro part placed on level 3 the
  // result is the owner of instance 3.
  CThread* circuit = Circuit(doc);
  const int level = part ? part->place.macroInstance : 1;
  if (!circuit || level < 2 || level >= circuit->instanceCount) return nullptr;
  return circuit->instances[level].owner;
}

// The Macro or Subckt part of the name at the macro part's inner level.
DrawingItem* ProbeNestedMacro(CAnalysisLimitsDoc& doc, const DrawingItem* macro, const std::string& name) {
  CThread* circuit = Circuit(doc);
  const int level = circuit ? InnerLevel(*circuit, macro) : 0;
  if (!level) return nullptr;
  for (CNode* n = circuit->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance == level && IsMacroPart(item) && str_equal_nocase(PartName(item), name))
      return item;
  }
  return nullptr;
}

// The variable dialog: with fewer than two entries the one there is taken
// at once; "<ALL ...>" entries choose every item of their class.
int ChooseProbeVariables(CAnalysisLimitsDoc& doc, bool axisY, std::vector<std::string> items, const std::string& part,
                         int variableClass, bool replace, DrawingItem* macro) {
  // Shows the list until a selection without a navigation entry is confirmed, turns that into
  // expression texts and hands them to AddChosenTexts. items and macro change together while the
  // user moves between levels; part, the name stored in the records, stays that of the object
  // first clicked.
  std::vector<std::string> chosen;
  if (items.size() < 2) {
    chosen = items;
  } else {
    const std::string title = ProbeVariableTitle(variableClass, axisY);
    ListSelectRequest request;
    request.templateId = kProbeVariablesTemplate;
    request.caption = title.c_str();
    request.helpId = kProbeVariablesTemplate;
    for (;;) {
      request.items = items;
      request.selection.clear();
      if (RunListSelectDialog(&request) != kIdOk) return kErrProbeCancelled;
      // ".." lists the level above, "name..." the macro part of that name:
      // the list is filled again from that part.
      DrawingItem* next = nullptr;
      bool moved = false;
      for (int i : request.selection) {
        // Without a macro part the navigation entries are not looked at, since there is no level
        // to move from.
        if (i < 0 || i >= static_cast<int>(items.size()) || !macro) continue;
        const std::string& text = items[static_cast<std::size_t>(i)];
        if (text == "..") {
          next = ProbeParentMacro(doc, macro);
          // Set even if no parent is found: the dialog then opens again with the same list instead
          // of treating ".." as a choice.
          moved = true;
        } else if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) {
          // The three trailing dots are cut off to get the part's name; the size test above keeps
          // a bare "..." from giving an empty one.
          next = ProbeNestedMacro(doc, macro, text.substr(0, text.size() - 3));
          moved = true;
        }
        // The first navigation entry wins, and whatever else was selected with it is dropped.
        if (moved) break;
      }
      if (!moved) break;
      if (next) {
        macro = next;
        items = ProbeVariableItems(doc, macro, variableClass);
      }
    }
    for (int i : request.selection) {
      if (i < 0 || i >= static_cast<int>(items.size())) continue;
      const std::string& text = items[static_cast<std::size_t>(i)];
      auto all = [&](char letter) {
        for (const std::string& t : items)
          if (t.size() > 2 && t[0] == letter && t[1] == '(') chosen.push_back(t);
      };
      if (text == "<ALL Currents>")
        all('I');
      else if (text == "<ALL Voltages>")
        all('V');
      else if (text == "<ALL Charges>")
        all('Q');
      else if (text == "<ALL Capacitances>")
        all('C');
      else
        chosen.push_back(text);
    }
    // unique removes only neighbouring equals, so the sort has to come first. An item picked both
    // by itself and through an "<ALL ...>" entry is thus plotted once, and the curves are added in
    // text order, not in the order of selection.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }
  // Also the way out for an empty list, which never showed a dialog.
  if (chosen.empty()) return kErrProbeCancelled;
  AddChosenTexts(doc, chosen, axisY, part, replace);
  // Tells that texts were handed on; AddChosenTexts deals with a failed replay itself and does not
  // report it here.
  return 0;
}

int ShowProbeVariableDialog(CAnalysisLimitsDoc& doc, bool axisY, DrawingItem* part, int variableClass,
                            bool replace) {
  // The part goes along as the macro only when it is one, so the entries for moving between levels
  // work just for lists of a macro's inside.
  return ChooseProbeVariables(doc, axisY, ProbeVariableItems(doc, part, variableClass), PartName(part),
                              variableClass, replace, IsMacroPart(part) ? part : nullptr);
}

void ProbeBus(CAnalysisLimitsDoc& doc, DrawingItem* item, bool replace) {
  std::vector<std::string> items = ProbeBusItems(doc, item);
  if (items.empty()) return;
  ListSelectRequest request;
  request.templateId = kProbeBusTemplate;
  request.caption = "Bus";
  request.items = items;
  request.helpId = kProbeBusTemplate;
  if (RunListSelectDialog(&request) != kIdOk || request.selection.empty()) return;
  std::vector<std::string> chosen;
  for (int i : request.selection)
    if (i >= 0 && i < static_cast<int>(items.size())) chosen.push_back(items[static_cast<std::size_t>(i)]);
  AddChosenTexts(doc, chosen, true, "", replace);
}

}  // namespace

std::string ProbeNodeName(CG2DDoc& doc, int node, bool digital) {
  CThread* c = Circuit(doc);
  if (!c || node < 0) return {};
  const int nodeClass = digital ? kNodeClassDigital : kNodeClassAnalog;
  // A netlist (no schematic items) names its nodes in its text: the table
  // holds those names.
  // A netlist (its first page is text) names its nodes in its text: the
  // table holds those names.
  const CircuitPage* first = c->GetPage(0, 0);
  // If the text's table has no name for the number, control falls through to the export name
  // below.
  if (first && first->Type == kPageText) {
    const char* name = c->GetNodeNameByNumber(node, 1, nodeClass, true);
    if (name && *name) return name;
  }
  // A node's label names it as the user wrote it, else the table does.
  return ExportNodeName(*c, node, 1, kOrvxSpice, true, nodeClass);
}

ProbeWindowHost& ProbeHost() { return g_host ? *g_host : g_defaultHost; }
void SetProbeHost(ProbeWindowHost* host) { g_host = host; }

// Null unless an analysis is current and its plot document is in probe mode. The cast also gives
// null for a plot document of another class, so callers need only the one test.
CAnalysisLimitsDoc* ProbeDocument() {
  const CurrentAnalysisState& current = CurrentAnalysis();
  if (current.currentKind < 0 || !current.plotDocument || !current.plotDocument->probeMode) return nullptr;
  return dynamic_cast<CAnalysisLimitsDoc*>(current.plotDocument);
}

int RunProbeAnalysis(CAnalysisLimitsDoc& doc) {
  ProbeSettings& s = S(doc);
  // Written into the settings, not just into this run, so the variable lists offer all classes
  // afterwards.
  if (BatchProbe()) s.saveMode = kProbeSaveAll;
  doc.probeSaveMode = s.saveMode == kProbeSaveAll ? 2 : 1;
  // A batch collects afresh: what an earlier run left on disk is not taken.
  if (doc.runMode == kProbeCollect && !BatchProbe()) {
    if (!ProbeCurves().empty()) ProbeCurves().back().digital = CircuitHasAnalog(doc) ? 0 : 1;
    // On a fit nothing is solved and the function returns before state mode, pane or curves are
    // touched. runMode is tested again because the file check worked on the same document.
    if (ProbeDataFits(doc) && doc.runMode == kProbeCollect) {
      // The setting follows the file, not the other way round: a file of record kind 2 switches it
      // to saving all, another kind to voltages and currents, so that VariableClassesOf lists what
      // the file's mode covers.
      doc.probeSaveMode = doc.probeFileSaveMode == 2 ? 2 : 1;
      s.saveMode = doc.probeSaveMode == 2 ? kProbeSaveAll : kProbeSaveVandI;
      doc.runMode = kProbeReady;
      doc.probeRuns.reused++;
      return 0;
    }
  }
  // Converted only after the file test above. A requested collection therefore solves again even
  // when the file on disk would fit, while a plain collect may reuse it.
  if (doc.runMode == kProbeCollectRequested) doc.runMode = kProbeCollect;
  const bool collect = doc.runMode == kProbeCollect;
  // Both fields belong to the user's own limits and are borrowed for this run; they are restored
  // below on success and on failure.
  const int userStateMode = doc.stateMode;
  const int userRecordKind = doc.stateRecordKind;
  if (collect) {
    ProbeHost().HoldModePane(kProbeWaitText);
    if (ProbeCurves().empty()) MakeCollectionCurve(doc);
    doc.stateMode = 1;
    doc.stateRecordKind = doc.probeSaveMode;
    doc.probeRuns.collected++;
  } else {
    doc.stateMode = 2;
    doc.probeRuns.replayed++;
  }
  // The curves come from the probe table (SetupProbeCurves), compiled for
  // the circuit the run makes again when an edit asked for it, then the run.
  int code = kErrAlreadyReported;
  // Without a circuit the code stays kErrAlreadyReported, so StartProbe gives up without a
  // message.
  if (CThread* zero = Circuit(doc)) {
    zero->runPlotDocument = &doc;
    // The curves are set up in a callback, inside the run, and not before the call: the run may
    // first make the circuit again, and expressions compiled earlier would belong to the old one.
    code = doc.RunAnalysis(doc.analysisKind, [&] {
      const int failed = doc.SetupCurves(zero, true, 0, false);
      // An AC curve the saved states cannot give is solved instead.
      if (!collect && doc.analysisKind == kAnalysisAC && doc.probeAcReplay) doc.stateMode = 0;
      return failed;
    });
  }
  if (collect) {
    // Only a successful collection changes what the file is said to hold; after a failure the
    // earlier value stays.
    if (code == 0) doc.probeFileSaveMode = doc.probeSaveMode;
    ProbeHost().ReleaseModePane();
    ProbeHost().RefreshModePane();
    // A collection is run for its saved states. Its waveforms are dropped here, so a caller that
    // wants curves has to replay afterwards, as RerunProbe does.
    doc.FreeAnalysisData();
  }
  doc.stateMode = userStateMode;
  doc.stateRecordKind = userRecordKind;
  doc.runMode = kProbeReady;
  // The run's own prompt gives way to what a click does now.
  ProbeHost().SetPrompt(kPromptProbeClick);
  return code;
}

// Enters probe mode: shows its graphic objects, makes the table hold something to run, collects or
// reuses the data, then empties the table so that the user starts with no curves. On failure the
// table is emptied too, the plot window is closed and the code is returned.
int StartProbe(CAnalysisLimitsDoc& doc) {
  // The plot shows probe mode's own graphic objects.
  if (!doc.probeGraphics) doc.SwapProbeGraphics();
  ProbeHost().SetProbeTool(true);
  ProbeStyleTemplate() = CurveStyle{};
  {
    // The template takes the style a default plot row has at position 0, so the first probe curve
    // looks like the first ordinary one.
    PlotRow row;
    InitPlotRow(&row, 0);
    ProbeStyleTemplate() = row.style;
  }
  doc.probePendingNode = -1;
  doc.probeNewCurves = 0;
  // The plot rows are read only in a batch; if none of them is plotted, the collection curve
  // stands in, because the run needs at least one record.
  if (!BatchProbe() || ProbeCurvesFromPlotRows(doc) == 0) MakeCollectionCurve(doc);
  doc.runMode = kProbeCollect;
  const int code = RunProbeAnalysis(doc);
  if (code) {
    // A code other than kErrAlreadyReported has not been shown to the user yet, so it is reported
    // before the window goes.
    if (code != kErrAlreadyReported) ReportMessage(Circuit(doc), 0, "E", code);
    SetProbeCurveCount(ProbeCurves(), 0, S(doc));
    ProbeHost().ClosePlotWindow(doc);
    return code;
  }
  SetProbeCurveCount(ProbeCurves(), 0, S(doc));
  ReleaseCurves(doc);
  doc.runMode = kProbeReady;
  ProbeHost().SetPrompt(kPromptProbeClick);
  ProbeHost().RedrawPlots(doc);
  return 0;
}

int ProbeCurvesFromPlotRows(CAnalysisLimitsDoc& doc) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  SetProbeCurveCount(table, 0, S(doc));
  std::vector<const PlotRow*> plotted;
  // A row counts when enable is 0 and a plot number is set. Pointers into doc.rows are enough, as
  // the rows are not changed before they are read below.
  for (const PlotRow& row : doc.rows)
    if (row.enable == 0 && PlotNumberIsSet(row)) plotted.push_back(&row);
  // 0 means an empty table, either because no row counts or because the table could not grow.
  // Callers take both as the sign to make the collection curve.
  if (plotted.empty() || SetProbeCurveCount(table, static_cast<int>(plotted.size()), S(doc))) return 0;
  for (std::size_t i = 0; i < plotted.size(); ++i) {
    ProbeCurve& r = table[i];
    // Stored as user expressions, which win over built ones, so the rows are plotted as written. A
    // row with plot number "2" goes to graph group 2.
    r.user[0] = plotted[i]->xExp;
    r.user[1] = plotted[i]->yExp;
    r.graphGroup = std::atoi(plotted[i]->plotNumber);
  }
  return static_cast<int>(table.size());
}

// Fills the table and sets the mode but starts nothing; the caller makes the run. With no usable
// row the collection curve is in the table while probeNewCurves is 0.
void PrepareProbeRun(CAnalysisLimitsDoc& doc) {
  const int count = ProbeCurvesFromPlotRows(doc);
  if (count == 0) MakeCollectionCurve(doc);
  doc.probeNewCurves = count;
  doc.runMode = kProbeReplay;
}

void RerunProbe(CAnalysisLimitsDoc& doc) {
  if (!ProbeCurves().empty()) {
    doc.runMode = kProbeCollectRequested;
    // Two runs are needed: the first solves and saves but keeps no waveforms, the second plots the
    // table from the new states. The mode is set again in between because the first run reset it
    // to ready, and the second run is skipped when the first failed.
    if (RunProbeAnalysis(doc) == 0) {
      doc.runMode = kProbeReplay;
      RunProbeAnalysis(doc);
    }
    ProbeHost().RedrawPlots(doc);
    return;
  }
  // With no curves to show, the data is still made anew for the next click, and the waveforms are
  // released.
  RecollectProbeData(doc);
  ReleaseCurves(doc);
}

int RecollectProbeData(CAnalysisLimitsDoc& doc) {
  // Both conditions are needed: records without plotted waveforms are not taken as curves worth
  // restoring.
  const bool hadCurves = !ProbeCurves().empty() && doc.recordCount > 0;
  std::vector<ProbeCurve> kept;
  // Copied before MakeCollectionCurve empties the table.
  if (hadCurves) kept = ProbeCurves();
  doc.runMode = kProbeCollectRequested;
  MakeCollectionCurve(doc);
  const int code = RunProbeAnalysis(doc);
  ReleaseCurves(doc);
  SetProbeCurveCount(ProbeCurves(), 0, S(doc));
  // After a failed collection the copy is dropped and the table stays empty. The code returned
  // below is that of the collection; the result of the replay is not passed on.
  if (hadCurves && code == 0) {
    // The curves shown before are plotted again from the new data.
    ProbeCurves() = std::move(kept);
    doc.runMode = kProbeReplay;
    RunProbeAnalysis(doc);
    ProbeHost().RedrawPlots(doc);
  }
  return code;
}

void ClearProbeCurves(CAnalysisLimitsDoc& doc) {
  if (!doc.probeMode) return;
  SetProbeCurveCount(ProbeCurves(), 0, S(doc));
  ReleaseCurves(doc);
  ProbeHost().RedrawPlots(doc);
}

void DeleteProbePlots(CAnalysisLimitsDoc& doc) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  if (doc.recordCount <= 0 || table.empty()) return;
  ListSelectRequest request;
  request.templateId = kProbeDeleteTemplate;
  request.helpId = kCmdProbeDeletePlots;
  request.caption = "Delete Probe plot";
  // One line per record, in table order, because the selected indexes are used directly on the
  // table. A record beyond the plotted waveforms shows its Y expression, or a blank line if it has
  // none.
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const PlotWaveform* c = i < doc.recordCount ? &doc.plotRecords[i] : nullptr;
    request.items.push_back(c ? c->expressionText[1] : table[static_cast<std::size_t>(i)].user[1].value_or(""));
  }
  if (RunListSelectDialog(&request) != kIdOk) return;
  std::vector<int> chosen = request.selection;
  // Deleted from the highest index down, so that a removal does not shift the records still to go:
  // with 1 and 3 chosen, 3 goes first and 1 keeps its place.
  std::sort(chosen.rbegin(), chosen.rend());
  for (int i : chosen) DeleteProbeCurve(table, i);
  if (!table.empty()) {
    doc.runMode = kProbeReplay;
    RunProbeAnalysis(doc);
  } else {
    ReleaseCurves(doc);
  }
  doc.runMode = kProbeReady;
  ProbeHost().RedrawPlots(doc);
}

// Adds one record per expression and replays. out is the answer to the caller: empty when the text
// was accepted or blank, the text itself when it failed, so that a dialog can offer it again.
void AddProbeExpressions(CAnalysisLimitsDoc& doc, const std::string& text, int fromClick, std::string* out) {
  if (out) out->clear();
  if (text.find_first_not_of(" \t") == std::string::npos) return;
  std::vector<std::string> expressions;
  const bool list = text.find('[') != std::string::npos;
  if (list) {
    CachedStringList expanded;
    // A list that cannot be expanded is handed back before the table is touched, so the curves on
    // show remain even in one-trace mode.
    if (ExpandBracketText(Circuit(doc), text, expanded, true) != 0) {
      if (out) *out = text;
      return;
    }
    expressions = std::move(expanded.items);
  } else {
    expressions.push_back(text);
  }
  std::vector<ProbeCurve>& table = ProbeCurves();
  ProbeSettings& s = S(doc);
  // Cleared once, before the loop, so all expressions of one bracketed list stay together even in
  // one-trace mode.
  if (s.traceMode == kProbeTraceOne) SetProbeCurveCount(table, 0, s);
  int added = 0;
  for (const std::string& e : expressions) {
    const int n = static_cast<int>(table.size());
    if (SetProbeCurveCount(table, n + 1, s)) continue;
    ProbeCurve& r = table[static_cast<std::size_t>(n)];
    r.fromList = list ? 1 : 0;
    // Puts the record under the duplicate rule for typed curves: a repeat in the same group is
    // removed alone, whereas a repeated click takes away both.
    r.typed = 1;
    r.user[1] = e;
    // An empty name is not the same as none: none marks a node probe, while this record has no
    // part behind it.
    r.name = std::string();
    ++added;
  }
  if (!added) return;
  doc.runMode = kProbeReplay;
  // The dialog passes 0 and a click on a .MEASURE statement passes 1.
  doc.probeNewCurves = fromClick;
  // A record that does not compile was removed by the build: the text is
  // handed back and the others are plotted again.
  if (RunProbeAnalysis(doc) != 0) {
    if (out) *out = text;
    if (!table.empty()) {
      doc.runMode = kProbeReplay;
      RunProbeAnalysis(doc);
    } else {
      ReleaseCurves(doc);
    }
  }
  ProbeHost().RedrawPlots(doc);
}

void AddProbeExpression(CAnalysisLimitsDoc& doc) {
  // Stale state files are collected again before the dialog opens, so that the expressions are
  // replayed from current data.
  if (doc.ownerDoc && IsProbeKind(doc.analysisKind) && doc.ownerDoc->stateFilesStale[doc.analysisKind])
    RecollectProbeData(doc);
  // Carries a rejected text into the next turn of the loop, so the dialog opens with it for
  // correction. The loop ends when the text comes back empty or the user cancels.
  std::string again;
  for (;;) {
    InputRequest request;
    request.text = again;
    request.templateId = kCmdProbeAddExpression;
    request.helpId = kCmdProbeAddExpression;
    request.flags = kInputHelpId;
    if (RunEditTextDialog(&request) != kIdOk) return;
    AddProbeExpressions(doc, request.text, 0, &again);
    if (again.empty()) return;
  }
}

void ProbeCurvesFromPlotCurves(CAnalysisLimitsDoc& doc, bool rangesOnly) {
  std::vector<ProbeCurve>& table = ProbeCurves();
  // Waveforms and records are matched by index; whichever list is longer has its surplus left
  // alone.
  const int n = std::min(doc.recordCount, static_cast<int>(table.size()));
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    ProbeCurve& r = table[static_cast<std::size_t>(i)];
    for (int a = 0; a < 2; ++a) {
      // The ranges are copied in both modes; the rest is skipped with rangesOnly.
      r.low[a] = c.rangeLow[a];
      r.high[a] = c.rangeHigh[a];
    }
    if (rangesOnly) continue;
    for (int a = 0; a < 2; ++a) {
      r.autoScale[a] = c.autoScale[a] == kAxisAutomatic ? 1 : 0;
      r.linear[a] = c.axisLinear[a] ? 1 : 0;
      r.grid[a] = c.gridStep[a];
      r.boldGrid[a] = c.boldStep[a];
      r.formats.first[a] = c.numberFormats[0][a];
      r.formats.second[a] = c.numberFormats[1][a];
      r.formats.third[a] = c.numberFormats[2][a];
      // The text becomes the user expression and from then on wins over what the builder would
      // make. An empty text leaves the record as it was.
      if (!c.expressionText[a].empty()) r.user[a] = c.expressionText[a];
    }
    // A plot number outside 1 to 19 is no graph group, so the record keeps the one it has.
    if (c.plotNumber >= 1 && c.plotNumber <= 19) r.graphGroup = c.plotNumber;
    r.style = c.style;
  }
}

void EndProbe(CAnalysisLimitsDoc& doc) {
  // Probe mode's objects go; the plot's own come back.
  if (doc.probeGraphics) {
    // The order matters: freeing works on the objects in place, so after the swap it would destroy
    // the plot's own.
    doc.FreeGraphicObjects();
    doc.SwapProbeGraphics();
  }
  SetProbeCurveCount(ProbeCurves(), 0, S(doc));
  doc.runMode = kProbeOff;
  doc.probePendingNode = -1;
  ProbeHost().SetProbeTool(false);
}

// Works out what was hit, in the order pin, text, then item, and fills one record from it. Clicks
// that need a choice go to a dialog and return early; the others reach AddAndReplot at the end.
// Clicks during a run or outside probe mode are ignored.
void ProbeSchematicClick(CAnalysisLimitsDoc& doc, const ProbeClick& click) {
  if (RunFlags().runActive.load() || !doc.probeMode) return;
  CThread* circuit = Circuit(doc);
  if (!circuit) return;
  ProbeSettings& s = S(doc);
  const int kind = doc.analysisKind;
  // Ctrl adds to the curves on show even in one-trace mode.
  const bool replace = s.traceMode == kProbeTraceOne && !click.ctrl;
  std::vector<ProbeCurve>& table = ProbeCurves();
  ProbeCurve r;
  InitProbeCurve(r, static_cast<int>(table.size()), table, s);
  bool digital = false;
  // A pin at the snapped point takes precedence: the text and item branches below are entered only
  // while node is still negative.
  int node = PinNodeAtPoint(*circuit, click.place, click.point, &digital);
  r.digital = digital ? 1 : 0;
  auto pend = [&](int n) {
    doc.probePendingNode = n;
    ProbeHost().SetPrompt(0);
  };
  // The first shift click on an analog node is only remembered. The next click that yields a node
  // forms the pair, with the remembered one as node1.
  if (click.shift && node >= 0 && doc.probePendingNode < 0 && !digital) {
    pend(node);
    return;
  }
  ComponentItem* part = nullptr;
  if (IsNoiseProbe(kind)) {
    // The empty name alone carries the click past the test for an empty hit below, so a noise
    // analysis is plotted wherever the click lands.
    r.name = std::string();
  } else if (node < 0 && click.text) {
    const GridTextItem* text = click.text;
    if ((text->flags & kGridTextNodeLabel) && text->labelNode >= 0) {
      // From here a node label acts like an analog pin, including the shift click.
      node = text->labelNode;
      r.digital = 0;
      if (click.shift && doc.probePendingNode < 0) {
        pend(node);
        return;
      }
    } else if (text->block.text && (strncasecmp(text->block.text, ".MEAS", 5) == 0)) {
      AddProbeExpressions(doc, MeasureExpressionOf(text->block.text), 1, nullptr);
      doc.probePendingNode = -1;
      return;
    }
  } else if (node < 0 && click.hit) {
    DrawingItem* item = click.hit;
    if (item->kind == kItemComponent) {
      part = static_cast<ComponentItem*>(item);
      const ComponentDef* def = part->definition;
      if (!def || def->type == 0 || (item->style.flags & kStyleExcluded) || IsSwitchedOff(item->style)) {
        // An excluded or switched-off part counts as nothing: with neither node nor name the click
        // ends at the test below, unless the power or energy rules take it first.
        part = nullptr;
      } else {
        const ComponentTypeEntry& type = ComponentTypeRow(def->type);
        // A part inside a shown macro level is named with its scope.
        r.name = item->place.macroInstance > 1 ? GetScopedPartName(circuit, item) : PartName(item);
        r.digital = type.digitalKind == 1 ? 1 : 0;
        // A click on a part gives up a remembered first node, since a pair is made of nodes only.
        doc.probePendingNode = -1;
        bool line = false;
        // Digital and macro parts have no single quantity to plot by name, so they go to the
        // variable list. For a macro the host may show its inner level instead, and then no list
        // opens.
        if (type.digitalKind == 1 || def->type == kPartTypeMacro || def->type == kPartTypeSubckt) {
          if (IsMacroPart(part) && ProbeHost().OpenMacrosOnProbe() && ProbeHost().ShowMacroLevel(doc, part)) return;
          const int variableClass = ProbeVariableClass(s.yQuantity);
          // Class -2 means there is nothing to list for the chosen quantity, and the click ends
          // without a curve.
          if (variableClass != -2) ShowProbeVariableDialog(doc, true, part, variableClass, replace);
          return;
        }
        if (IsPinClassPart(*part, &line)) {
          int first = -1, second = -1;
          NearestPinPair(*part, click.point, &first, &second);
          if (first >= 0) {
            const std::string a = def->GetPinName(first);
            // Just the first letters are kept: pins named Gate and Source give G and S. A click
            // exactly on one pin has no partner, and the second letter is 0.
            r.pin[0] = a.empty() ? ' ' : a[0];
            if (line) {
              // For a line both characters come from the one pin's name: A+ gives A and +, while a
              // name without a sign as second character gives 0.
              r.pin[1] = a.size() > 1 && (a[1] == '+' || a[1] == '-') ? a[1] : 0;
            } else {
              const std::string b = second >= 0 ? def->GetPinName(second) : std::string();
              r.pin[1] = b.empty() ? 0 : b[0];
            }
          }
        }
        // A part (or a pin pair of it) is plotted by its name, not a node.
        node = -1;
      }
    } else if (item->kind == kItemWire) {
      auto* wire = static_cast<WireItem*>(item);
      // A wire with extra above 0 is treated as a bus and lists its lines instead of giving one
      // node.
      if (wire->extra > 0) {
        ProbeBus(doc, item, replace);
        return;
      }
      node = wire->node;
      if (wire->nodeKind == 1) {
        r.digital = 1;
        // Dropping the remembered node keeps a digital wire from being paired with an analog one
        // at the end.
        doc.probePendingNode = -1;
      } else if (click.shift && doc.probePendingNode < 0 && node >= 0) {
        pend(node);
        return;
      }
    } else if (item->kind == kItemBus) {
      ProbeBus(doc, item, replace);
      return;
    }
  }
  // The dialog rules.
  if (part && ProbeChargeRulePart(*circuit, *part)) {
    const int yc = ProbeVariableClass(s.yQuantity), xc = ProbeVariableClass(s.xQuantity);
    if (yc == 19 || yc == 20) {
      ShowProbeVariableDialog(doc, true, part, yc, replace);
      return;
    }
    if (xc == 19 || xc == 20) {
      ShowProbeVariableDialog(doc, false, part, xc, replace);
      return;
    }
  }
  if (part && s.yQuantity == kCmdProbeYOther) {
    ShowProbeVariableDialog(doc, true, part, -1, replace);
    return;
  }
  // No part is required here: with a null part ProbeVariableItems offers texts such as PDT or EDT,
  // so a click on a node or on empty paper opens a list too.
  if (s.yQuantity == kCmdProbeYPower || s.yQuantity == kProbeYEnergy) {
    ShowProbeVariableDialog(doc, true, part, s.yQuantity == kCmdProbeYPower ? 24 : 25, replace);
    return;
  }
  if (s.xQuantity == kProbeXPower || s.xQuantity == kProbeXEnergy) {
    ShowProbeVariableDialog(doc, false, part, s.xQuantity == kProbeXPower ? 24 : 25, replace);
    return;
  }
  // Nothing was hit. A remembered first node is kept, so a miss does not spoil a pair in the
  // making.
  if (node < 0 && !r.name) {
    doc.runMode = kProbeReady;
    return;
  }
  r.node1 = node;
  // The remembered node becomes node1 and this click's node becomes node2. AddAndReplot forgets
  // the remembered one afterwards.
  if (doc.probePendingNode >= 0 && node >= 0) {
    r.node1 = doc.probePendingNode;
    r.node2 = node;
  }
  AddAndReplot(doc, r, replace);
}

namespace {
std::vector<std::string> DeviceVariables(CAnalysisLimitsDoc& doc, const std::string& name,
                                         const std::vector<int>& classes);
std::vector<int> VariableClassesOf(const ProbeSettings& s, int variableClass);
void AppendAllItems(std::vector<std::string>& items);
}  // namespace

// The netlist counterpart of ProbeSchematicClick: a click on the part name lists that part's
// variables, a click on another word is looked up as a node. Except when a shift click leaves a
// first node waiting, the paths past the early tests end in finish, which forgets that node and
// restores the click prompt.
void ProbeTextClick(CAnalysisLimitsDoc& doc, const std::string& partName, const std::string& word, int onPartName,
                    bool shift, bool ctrl, const std::string& line) {
  if (RunFlags().runActive.load() || !doc.probeMode) return;
  CThread* circuit = Circuit(doc);
  if (!circuit) return;
  ProbeSettings& s = S(doc);
  const bool replace = s.traceMode == kProbeTraceOne && !ctrl;
  // Part and node names are looked up on the macro level on show, since the same name may exist on
  // several levels.
  const int level = doc.ownerDoc ? doc.ownerDoc->ShownMacroLevel() : 1;
  auto finish = [&] {
    doc.probePendingNode = -1;
    ProbeHost().SetPrompt(0);
    ProbeHost().SetPrompt(kPromptProbeClick);
  };
  std::vector<ProbeCurve>& table = ProbeCurves();
  ProbeCurve r;
  InitProbeCurve(r, static_cast<int>(table.size()), table, s);
  int node = -1;
  if (!IsNoiseProbe(doc.analysisKind)) {
    // A subcircuit or macro instance of the statement lists its level.
    DrawingItem* macro = nullptr;
    for (CNode* n = circuit->items.head; n && !macro; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->place.macroInstance == level && IsMacroPart(item) && str_equal_nocase(PartName(item), partName))
        macro = item;
    }
    if (macro && onPartName) {
      // With a first node waiting, a click on a macro's name merely cancels the pair.
      if (doc.probePendingNode < 0) {
        const int variableClass = ProbeVariableClass(s.yQuantity);
        // The class is tested first, so a quantity with nothing to list does not open the macro's
        // level either.
        const bool opened =
            variableClass != -2 && ProbeHost().OpenMacrosOnProbe() && ProbeHost().ShowMacroLevel(doc, macro);
        if (variableClass != -2 && !opened) ShowProbeVariableDialog(doc, true, macro, variableClass, replace);
      }
      finish();
      return;
    }
    // A statement names a part when the run knows variables of that name.
    if (!macro && DeviceVariables(doc, partName, {15, 16}).empty()) {
      std::string keyword = line.substr(0, line.find_first_of(" \t"));
      if (str_equal_nocase(keyword, ".MEASURE") || str_equal_nocase(keyword, ".MEAS"))
        AddProbeExpressions(doc, MeasureExpressionOf(line.c_str()), 1, nullptr);
      finish();
      return;
    }
    if (onPartName) {
      if (doc.probePendingNode >= 0) {
        finish();
        return;
      }
      const int variableClass = ProbeVariableClass(s.yQuantity);
      if (variableClass != -2) {
        const char* function = doc.analysisKind == kAnalysisAC ? ProbeFunctionName(s.yFunction) : "";
        std::vector<std::string> items;
        for (const std::string& v : DeviceVariables(doc, partName, VariableClassesOf(s, variableClass))) {
          // In an AC analysis each variable is wrapped in the chosen function f, so V(R1) is
          // listed as f(V(R1)); an empty function name leaves it bare.
          const std::string t = *function ? std::string(function) + "(" + v + ")" : v;
          if (std::find(items.begin(), items.end(), t) == items.end()) items.push_back(t);
        }
        AppendAllItems(items);
        ChooseProbeVariables(doc, true, std::move(items), partName, variableClass, replace, nullptr);
      }
      finish();
      return;
    }
    // A node name of the statement.
    bool digital = false;
    // Analog nodes come first, and a digital node is tried only when no analog one has the name.
    // The flag is set only when the second search succeeds.
    node = circuit->FindNodeNumber(word.c_str(), level, kNodeClassAnalog);
    if (node < 0) {
      node = circuit->FindNodeNumber(word.c_str(), level, kNodeClassDigital);
      digital = node >= 0;
    }
    if (node < 0) {
      finish();
      return;
    }
    if (shift && doc.probePendingNode < 0 && !digital) {
      doc.probePendingNode = node;
      ProbeHost().SetPrompt(0);
      return;
    }
    r.digital = digital ? 1 : 0;
  }
  r.node1 = node;
  if (doc.probePendingNode >= 0 && node >= 0) {
    r.node1 = doc.probePendingNode;
    r.node2 = node;
  }
  AddAndReplot(doc, r, replace);
  finish();
}

// Whether the part's charges and capacitances must be picked from a list. Parts of type
// kPartTypeIgbt qualify at once; for others the device made from the part is searched in the
// families, and it counts if it is of the EKV family or has a related entry.
bool ProbeChargeRulePart(CThread& circuit, const ComponentItem& part) {
  if (part.definition && part.definition->type == kPartTypeIgbt) return true;
  for (int f = 0; f < kFamilyCount; ++f)
    for (CDevice* d = circuit.families[f].First(); d; d = CDeviceHeader::Next(d))
      if (d->part == &part && (f == kFamEkv || d->related)) return true;
  return false;
}

// Class numbers not named here fall back to "Variables". Class 16 on the Y axis gives "Currents
// Vertical".
std::string ProbeVariableTitle(int variableClass, bool axisY) {
  const char* base = "Variables";
  switch (variableClass) {
    case -1:
      base = "All Variables";
      break;
    case 15:
      base = "Voltages";
      break;
    case 16:
      base = "Currents";
      break;
    case 17:
      base = "B Fields";
      break;
    case 18:
      base = "H Fields";
      break;
    case 19:
      base = "Charges";
      break;
    case 20:
      base = "Capacitances";
      break;
    case 21:
      base = "Fluxes";
      break;
    case 22:
      base = "Inductances";
      break;
    case 23:
      base = "Resistances";
      break;
    case 24:
      base = "Powers";
      break;
    case 25:
      base = "Energies";
      break;
    case 26:
      base = "Impedances";
      break;
    case 30:
      base = "Admittances";
      break;
    default:
      break;
  }
  return std::string(base) + (axisY ? " Vertical" : " Horizontal");
}

namespace {

void AppendAllItems(std::vector<std::string>& items);

// The classes a part's variables are listed by: all of them with -1 (only
// voltages and currents while only those are saved).
std::vector<int> VariableClassesOf(const ProbeSettings& s, int variableClass) {
  if (variableClass != -1) return {variableClass};
  // The order of the classes is the order in which their variables appear in the list.
  return s.saveMode == kProbeSaveAll ? std::vector<int>{15, 16, 24, 25, 19, 20} : std::vector<int>{15, 16};
}

// A device's own quantities of the classes; the expression language says
// which variables the named part's device has.
std::vector<std::string> DeviceVariables(CAnalysisLimitsDoc& doc, const std::string& name,
                                         const std::vector<int>& classes) {
  std::vector<std::string> texts;
  CThread* context = Circuit(doc);
  if (!context || name.empty()) return texts;
  const std::string suffix = "(" + name + ")";
  for (int c : classes) {
    std::vector<VariableListEntry> list;
    FillVariableList(context, c, &list, nullptr);
    for (const VariableListEntry& entry : list) {
      std::string text = entry.text;
      // What follows a tab is cut off first; left in place it would defeat the comparison with the
      // end of the text.
      if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
      // The opening parenthesis is part of the suffix, so for R1 the text V(R1) matches and V(R12)
      // does not. The size test asks for something in front of it.
      if (text.size() > suffix.size() && strcasecmp(text.c_str() + text.size() - suffix.size(), suffix.c_str()) == 0)
        texts.push_back(text);
    }
  }
  return texts;
}

// The variables of a part inside a macro level: the expression language
// lists the top level's parts only, so the part is described to it by its
// scoped name and its device.
std::vector<std::string> InnerPartVariables(CThread& context, DrawingItem& part, const std::vector<int>& classes) {
  std::vector<std::string> texts;
  ExprPartEntry entry;
  entry.name = GetScopedPartName(&context, &part);
  entry.active = !IsSwitchedOff(part.style);
  bool found = false;
  for (CFamilyHeader& header : context.families)
    for (CDevice* d = header.First(); d && !found; d = CDeviceHeader::Next(d))
      if (d->part == &part) {
        entry.device = DescribeDevice(*d);
        found = true;
      }
  // Without a device the part has no variables to describe, so the list stays empty.
  if (!found || entry.name.empty()) return texts;
  for (int c : classes) {
    std::vector<VariableListEntry> list;
    FillVariableList(&context, c, &list, &entry);
    for (const VariableListEntry& e : list) {
      std::string text = e.text;
      if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
      // The list names the part by its own name: the run knows it by the
      // scoped one.
      const auto open = text.find('('), close = text.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      // Keeps what stands up to the first opening parenthesis and from the last closing one, and
      // puts the scoped name between them.
      text = text.substr(0, open + 1) + entry.name + text.substr(close);
      if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
  }
  return texts;
}

}  // namespace

// Builds the list the variable dialog shows. A null object gives the P or E texts for power or
// energy and nothing for other classes; a macro part lists its inner level; another part lists its
// own variables. Pin voltages follow where voltages are asked for, and the "<ALL ...>" entries
// come last because they are derived from what is already there.
std::vector<std::string> ProbeVariableItems(CAnalysisLimitsDoc& doc, DrawingItem* object, int variableClass) {
  std::vector<std::string> items;
  const ProbeSettings& s = S(doc);
  const bool ac = doc.analysisKind == kAnalysisAC;
  const char* function = ac ? ProbeFunctionName(s.yFunction) : "";
  auto wrap = [&](const std::string& e) { return *function ? std::string(function) + "(" + e + ")" : e; };
  auto add = [&](const std::string& e) {
    const std::string t = wrap(e);
    if (t == "V(0)") return;
    // Keeps the first occurrence, since a pin voltage may also have come from the device's
    // variables.
    if (std::find(items.begin(), items.end(), t) == items.end()) items.push_back(t);
  };
  if (!object) {
    const char letter = variableClass == 25 ? 'E' : 'P';
    if (variableClass == 24 || variableClass == 25) {
      // The ST text is left out for DC, so class 24 gives PDT and PGT there, and PST, PDT, PGT
      // otherwise.
      if (doc.analysisKind != kAnalysisDC) add(std::string(1, letter) + "ST");
      add(std::string(1, letter) + "DT");
      add(std::string(1, letter) + "GT");
    }
  } else if (object->kind == kItemComponent) {
    auto* part = static_cast<ComponentItem*>(object);
    const std::string name = PartName(part);
    const bool everything = variableClass == -1;
    const std::vector<int> classes = VariableClassesOf(s, variableClass);
    const ComponentDef* def = part->definition;
    CThread* context = Circuit(doc);
    if (IsMacroPart(part) && context) {
      // A macro part lists its level: up, the macros inside it, and the
      // variables of every other part there.
      if (part->place.macroInstance >= 2) items.push_back("..");
      const int level = InnerLevel(*context, part);
      // Level 0 means the macro part made no instance; the loop then does not start.
      for (CNode* n = level ? context->items.head : nullptr; n; n = n->next) {
        auto* inner = static_cast<DrawingItem*>(n);
        if (inner->kind != kItemComponent || inner->place.macroInstance != level || (inner->style.flags & kStyleExcluded))
          continue;
        if (IsMacroPart(inner)) {
          // Navigation entries go straight into the list, past add, because a function wrapped
          // round them would keep the dialog from recognising them.
          if (!PartName(inner).empty()) items.push_back(PartName(inner) + "...");
          continue;
        }
        for (const std::string& text : InnerPartVariables(*context, *inner, classes)) add(text);
      }
    } else {
      for (const std::string& text : DeviceVariables(doc, name, classes)) add(text);
    }
    if (everything || variableClass == 15) {
      CThread* circuit = Circuit(doc);
      for (int pin = 0; def && part->nodes && pin < def->PinCount(); ++pin) {
        const int n = part->nodes[pin];
        const bool d = ProbePinDigital(*part, pin);
        // A pin without a node has no voltage to offer.
        if (n < 0 || !circuit) continue;
        const std::string nodeName = NodeName(doc, n, d);
        if (!nodeName.empty()) add(std::string(1, d ? 'D' : 'V') + "(" + nodeName + ")");
      }
    }
  }
  AppendAllItems(items);
  return items;
}

namespace {
void AppendAllItems(std::vector<std::string>& items) {
  // ChooseProbeVariables takes a single entry without asking; adding an "<ALL ...>" line to it
  // would force a needless dialog.
  if (items.size() >= 2) {
    auto has = [&](char letter) {
      for (const std::string& t : items)
        if (t.size() > 1 && t[0] == letter && (t[1] == '(' || std::isalpha(static_cast<unsigned char>(t[1]))))
          return true;
      return false;
    };
    if (has('I')) items.push_back("<ALL Currents>");
    if (has('V')) items.push_back("<ALL Voltages>");
    if (has('Q')) items.push_back("<ALL Charges>");
    if (has('C')) items.push_back("<ALL Capacitances>");
  }
}
}  // namespace

// Lists the lines of a bus, or of the bus connectors sitting on a wire, as V or D texts, followed
// by hex and oct texts over the digital lines taken together. Without an item or a circuit the
// list is empty.
std::vector<std::string> ProbeBusItems(CAnalysisLimitsDoc& doc, DrawingItem* item) {
  std::vector<std::string> items;
  CThread* circuit = Circuit(doc);
  if (!item || !circuit) return items;
  std::vector<const BusItem*> buses;
  if (item->kind == kItemBus) {
    buses.push_back(static_cast<const BusItem*>(item));
  } else if (item->kind == kItemWire) {
    // The bus connectors whose bus point lies on the wire.
    int count = 0;
    GridPoint* points = GetGridPoints(item, &count);
    for (const CNode* n = circuit->items.head; n; n = n->next) {
      const auto* other = static_cast<const DrawingItem*>(n);
      // Only connectors on the wire's own macro level count, as other levels may use the same
      // coordinates.
      if (other->kind != kItemBus || other->place.macroInstance != item->place.macroInstance) continue;
      const auto* bus = static_cast<const BusItem*>(other);
      const GridPoint at = bus->GetPinGridPos(-1);
      for (int i = 0; i < count; ++i)
        if (points[i].x == at.x && points[i].y == at.y) {
          buses.push_back(bus);
          // One touching point is enough; going on could enter the same connector twice.
          break;
        }
    }
    FreeGridPoints(points);
  }
  std::string digitalNames;
  for (const BusItem* bus : buses)
    for (int line = 0; line < bus->nodeCount; ++line) {
      const int node = bus->nodes ? bus->nodes[line] : -1;
      if (node < 0) continue;
      const bool digital = bus->lineClasses && bus->lineClasses[line] == 1;
      const std::string name = NodeName(doc, node, digital);
      if (name.empty()) continue;
      const std::string text = std::string(digital ? "D(" : "V(") + name + ")";
      bool seen = false;
      for (const std::string& t : items) seen = seen || strcasecmp(t.c_str(), text.c_str()) == 0;
      // Skipping here also keeps a repeated line out of digitalNames, so no bit enters the hex and
      // oct texts twice.
      if (seen) continue;
      items.push_back(text);
      if (digital) digitalNames += (digitalNames.empty() ? "" : ",") + name;
    }
  if (!digitalNames.empty()) {
    // Digital lines A and B give hex(A,B) and oct(A,B), in the order the lines were met.
    items.push_back("hex(" + digitalNames + ")");
    items.push_back("oct(" + digitalNames + ")");
  }
  return items;
}

}  // namespace orvx
