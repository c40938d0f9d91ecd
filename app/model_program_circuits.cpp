#include "app/model_program_circuits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/program_batch_host.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/item_copy.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/documents/import_targets.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/analysis_statement_state.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/waveform_files/user_waveform_file.h"
#include "plots/limits/limits_doc.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/library/macro_components.h"
#include "tools/model/mdl_part_files.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/macro_definitions.h"
#include "tools/spice_export/netlist_writer.h"

namespace orvx {
namespace {

// Kind bits a bound reference carries in its flag word.
constexpr std::uint32_t kBoundModelParameter = 0x04;
constexpr std::uint32_t kBoundPartAttribute = 0x08;

bool SamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// "D DMOD" (a model's designation): the model's name after the type word.
std::string ModelNameOfDesignation(const std::string& name) {
  const std::string trimmed(str_trim_blanks(name));
  const std::size_t blank = trimmed.find_first_of(" \t");
  return blank == std::string::npos ? trimmed : std::string(str_trim_blanks(trimmed.substr(blank + 1)));
}

// The model entry of the generated circuit, from the top level outwards.
const ModelListEntry* FindModelEntry(CThread& context, int modelType, const std::string& name) {
  for (ModelList* list : {&CurrentModelList(context), &ModelListOfRow(context, 0)}) {
    int index = list->Find(modelType, 1, name);
    if (index < 0) index = list->FindInScope(modelType, 0, name);
    if (index >= 0 && index < list->Count()) return &list->entries[static_cast<std::size_t>(index)];
  }
  return nullptr;
}

// The bound model a reference's record writes into (null when it binds
// something else).
const ModelRecord* BoundModel(const CStepping& record) {
  if (record.directTarget || !record.bindings || record.bindings->empty()) return nullptr;
  return static_cast<const ModelRecord*>(record.bindings->front().target);
}

// The generated components whose devices use the model (or a private copy
// of it).
int ComponentsUsing(CThread& context, const ModelRecord* model) {
  if (!model) return 0;
  std::set<const void*> users;
  for (int f = 0; f < context.allFamilyCount; ++f) {
    CDeviceHeader* family = context.allFamilies[f];
    for (CDevice* d = family ? family->First() : nullptr; d; d = CDeviceHeader::Next(d))
      if (d->model && (d->model == model || d->model->sourceModel == model))
        users.insert(d->part ? static_cast<const void*>(d->part) : d);
  }
  return static_cast<int>(users.size());
}

// What follows the last "." of a scoped name ("X1.DS": "DS"), and what
// comes before it (empty at the top level).
std::string BareName(const std::string& scoped) {
  const std::size_t dot = scoped.rfind('.');
  return dot == std::string::npos ? scoped : scoped.substr(dot + 1);
}
std::string ScopePrefix(const std::string& scoped) {
  const std::size_t dot = scoped.rfind('.');
  return dot == std::string::npos ? std::string() : scoped.substr(0, dot);
}

// The subcircuit or schematic macro instance of that name (case ignored),
// or -1.
int InstanceNamed(CThread& context, const std::string& name) {
  if (name.empty()) return -1;
  for (int k = 2; k < context.instanceCount; ++k) {
    const MacroInstance& m = context.instances[k];
    if (m.name && str_equal_nocase(m.name, name)) return k;
  }
  return -1;
}

bool IsSchematicMacro(CThread& context, int instance) {
  return instance >= 2 && instance < context.instanceCount && context.instances[instance].macroCircuit;
}

// The instance a bound reference's part lies in (1 the top level).
int InstanceOfBinding(const CStepping& record) {
  if (!record.bindings || record.bindings->empty() || !record.bindings->front().part) return 1;
  return static_cast<const DrawingItem*>(record.bindings->front().part)->place.macroInstance;
}

const ComponentDef* InstanceDefinition(CThread& context, int instance) {
  if (instance < 0 || instance >= context.instanceCount || !context.instances[instance].owner) return nullptr;
  return static_cast<const ComponentItem*>(context.instances[instance].owner)->definition;
}

bool StartsWithWord(std::string_view line, std::string_view word) {
  line = str_trim_blanks(line);
  return line.size() >= word.size() && str_equal_nocase(line.substr(0, word.size()), word) &&
         (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// The lines of the .SUBCKT block that starts at or after `from`, through its
// own .ENDS; empty when the text holds no whole block there.
std::vector<std::string> SubcktBlockLines(const std::string& text, std::size_t from) {
  std::vector<std::string> lines;
  int depth = 0;
  for (std::size_t at = std::min(from, text.size()); at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    std::erase(line, '\r');
    at = end + 1;
    if (StartsWithWord(line, ".SUBCKT")) ++depth;
    if (depth > 0) lines.push_back(line);
    if (depth > 0 && StartsWithWord(line, ".ENDS") && --depth == 0) return lines;
  }
  return {};
}

// The lines of the first .SUBCKT block of that name in the text.
std::vector<std::string> SubcktBlockNamed(const std::string& text, const std::string& name) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = str_trim_blanks(std::string_view(text).substr(at, end - at));
    if (StartsWithWord(line, ".SUBCKT")) {
      const std::string_view rest = str_trim_blanks(line.substr(7));
      if (str_equal_nocase(rest.substr(0, rest.find_first_of(" \t\r")), name))
        return SubcktBlockLines(text, at);
    }
    at = end + 1;
  }
  return {};
}

// Writes a parameter into the .MODEL statement of that name among the
// lines (its continuation lines joined to it first); false when the lines
// hold no such statement.
bool SetModelLineParameter(std::vector<std::string>& lines, const std::string& model,
                           const std::string& parameter, const std::string& value) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWithWord(lines[i], ".MODEL")) continue;
    std::string name, ako, keyword;
    const std::string_view statement = str_trim_blanks(lines[i]);
    ParseModelHeader(str_trim_blanks(statement.substr(6)), name, ako, keyword);
    if (!str_equal_nocase(name, model)) continue;
    while (i + 1 < lines.size() && str_trim_blanks(lines[i + 1]).starts_with("+")) {
      const std::string next(str_trim_blanks(lines[i + 1]));
      lines[i] += " " + next.substr(1);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    // The parameters follow the type keyword, in parentheses or not.
    std::string line(str_trim_blanks(lines[i]));
    std::size_t body = line.find(name, std::string_view(".MODEL").size());
    body = body == std::string::npos ? line.size() : line.find(keyword, body + name.size());
    body = body == std::string::npos ? line.size() : body + keyword.size();
    std::string head = line.substr(0, body);
    std::string params = line.substr(body);
    const std::size_t open = params.find('(');
    const std::size_t close = params.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      std::string inner = params.substr(open + 1, close - open - 1);
      SetValueItem(inner, parameter, value);
      params = params.substr(0, open + 1) + inner + params.substr(close);
    } else {
      SetValueItem(params, parameter, value);
    }
    lines[i] = head + params;
    return true;
  }
  return false;
}

// A schematic macro instance of the generated copy, its values written in,
// as the netlist export writes its definition: no origin comments, the
// copy's line width; a protected macro is refused.
int ExportSchematicMacro(CThread& context, int macro, int dialect, std::vector<std::string>* lines,
                         const ComponentDef** definition) {
  if (context.IsMacroChainFlagged(macro)) return kErrAccessDenied;
  SpiceExportOptions options;
  options.SpiceType = dialect;
  options.noOriginComments = 1;
  options.ExpandSubckt = 1;
  SpiceExportCircuit circuit;
  ExportLineList list;
  // The list text begins with its first record as it stands: an empty one.
  if (!AppendExportText(list, "")) return kErrOutOfMemory;
  if (const int code = ExportMacroDefinition(context, list, macro, options, circuit)) return code;
  const int width = context.options.WIDTH > 0 ? context.options.WIDTH : 80;
  const std::string text = ExportListText(list, dialect, width, false);
  FreeExportLines(list);
  std::vector<std::string> block;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    std::erase(line, '\r');
    at = end + 1;
    if (!line.empty()) block.push_back(std::move(line));
  }
  // The export closes each definition with a lone "*" line.
  if (!block.empty() && block.back() == "*") block.pop_back();
  if (block.empty() || !StartsWithWord(block.front(), ".SUBCKT")) return kErrInvalidArgument;
  *lines = std::move(block);
  *definition = InstanceDefinition(context, macro);
  return 0;
}

}  // namespace

ModelProgramCircuits::ModelProgramCircuits(ProgramBatchHost& documents) : documents_(documents) {}

ModelProgramCircuits::~ModelProgramCircuits() {
  while (!entries_.empty()) CloseDocument(entries_.back().view.get());
}

ModelProgramCircuits::Entry* ModelProgramCircuits::Find(const MdlCircuitDocument* document) {
  for (Entry& e : entries_)
    if (e.view.get() == document) return &e;
  return nullptr;
}

CThread* ModelProgramCircuits::Context(MdlCircuitDocument& document) {
  Entry* e = Find(&document);
  auto* circuit = e ? dynamic_cast<CCTDoc*>(e->circuit) : nullptr;
  return circuit ? GetDocThread(circuit) : nullptr;
}

MdlCircuitDocument* ModelProgramCircuits::FindOpenDocument(const std::string& path) {
  std::string found = path;
  if (FindFileInPaths(found, kPathData) != 0) return nullptr;
  for (Entry& e : entries_)
    if (SamePath(e.view->path, found)) return e.view.get();
  return nullptr;
}

int ModelProgramCircuits::OpenCircuitDocument(const std::string& path, MdlCircuitDocument** out) {
  *out = nullptr;
  std::string found = path;
  if (const int code = FindFileInPaths(found, kPathData)) return code;
  Entry entry;
  try {
    entry.view = std::make_unique<MdlCircuitDocument>();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // The batch host opens decks and circuit files alike, and reports what
  // is wrong with the file.
  entry.circuit = documents_.OpenCircuitFile(found, kKindSpiceText);
  if (!entry.circuit) return kErrAlreadyReported;
  MdlCircuitDocument& view = *entry.view;
  view.path = found;
  view.windowKind = 1;
  view.marks = kDocMarkOpenedForTool;
  std::fill(std::begin(view.hasPlot), std::end(view.hasPlot), true);
  entries_.push_back(std::move(entry));
  *out = entries_.back().view.get();
  return 0;
}

void ModelProgramCircuits::CloseDocument(MdlCircuitDocument* document) {
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [document](const Entry& e) { return e.view.get() == document; });
  if (at == entries_.end()) return;
  CDoc* circuit = at->circuit;
  entries_.erase(at);
  if (circuit) documents_.CloseDocument(circuit);
}

int ModelProgramCircuits::PrepareAnalysis(MdlCircuitDocument& document, int analysis) {
  if (analysis < 0 || analysis > 2) return kErrInvalidArgument;
  Entry* e = Find(&document);
  CThread* context = Context(document);
  auto* circuit = e ? dynamic_cast<CCTDoc*>(e->circuit) : nullptr;
  if (!e || !context || !circuit) return kErrInvalidArgument;
  if (!e->copy) {
    // A test circuit runs: its analysis is started once (which generates
    // the circuit the references then bind in) and the plot document read.
    if (!e->plots[analysis]) {
      const int code = circuit->RunAnalysis(analysis, 0);
      CG2DDoc* plot = circuit->currentAnalysisDoc;
      if (code || !plot) return code ? code : kErrAlreadyReported;
      plot->ownerDoc = circuit;
      e->plots[analysis] = plot;
      for (CG2DDoc*& other : e->plots)
        if (other != plot) other = nullptr;  // the start generated afresh
      e->generated = true;
      ReadPlot(document, analysis, *plot);
    }
    document.generated = true;
    return 0;
  }
  // The references bind against the generated circuit; one generation
  // serves every analysis of the document.
  if (!e->generated) {
    if (const int code = context->GenerateThread(0)) {
      if (code == kErrAlreadyReported || code == kErrUserStop) return code;
      ReportMessage(context, 0, "E", code, document.path.c_str());
      return kErrAlreadyReported;
    }
    e->generated = true;
  }
  document.generated = true;
  return 0;
}

int ModelProgramCircuits::PrepareDCSweeps(MdlCircuitDocument& document) {
  Entry* e = Find(&document);
  if (!e || e->copy) return 0;
  if (!e->plots[2]) return kErrInvalidArgument;
  ReadPlot(document, 2, *e->plots[2]);
  return 0;
}

void ModelProgramCircuits::ReadPlot(MdlCircuitDocument& document, int analysis, CG2DDoc& plot) {
  MdlAnalysisLimits& l = document.limits;
  MdlPlotDocument& view = document.plots[analysis];
  switch (analysis) {
    case 0:
      l.transientRange = plot.LimitFieldText(0);
      break;
    case 1:
      l.acRange = plot.LimitFieldText(0);
      l.acMethod = plot.chosenMethod;
      break;
    default:
      l.dcFirstRange = plot.LimitFieldText(kDCFieldRange1);
      l.dcFirstMethod = plot.sweepMethod[0];
      l.dcSecondRange = plot.LimitFieldText(kDCFieldRange2);
      l.dcSecondMethod = plot.sweepMethod[1];
      view.secondSweep.clear();
      if (plot.sweepMethod[1] != kSweepNone)
        view.secondSweep = str_trim_blanks(plot.LimitFieldText(kDCFieldName2));
      break;
  }
  // The curves the run will plot: the rows with a Y expression; rows on no
  // plot are hidden.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&plot);
  if (!limits) return;
  view.curves.clear();
  for (const PlotRow& row : limits->rows) {
    if (str_trim_blanks(row.yExp).empty()) continue;
    MdlPlotCurve curve;
    curve.xExpr = row.xExp;
    curve.yExpr = row.yExp;
    curve.hidden = !std::isdigit(static_cast<unsigned char>(row.plotNumber[0]));
    view.curves.push_back(std::move(curve));
  }
}

void ModelProgramCircuits::WriteLimits(const MdlCircuitDocument& document, int analysis, CG2DDoc& plot) {
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&plot);
  if (!limits) return;
  const MdlAnalysisLimits& l = document.limits;
  switch (analysis) {
    case 0:
      limits->limitStrings[0] = l.transientRange;
      break;
    case 1:
      limits->limitStrings[0] = l.acRange;
      if (l.acMethod) plot.chosenMethod = plot.activeMethod = l.acMethod;
      break;
    default:
      limits->limitStrings[kDCFieldRange1] = l.dcFirstRange;
      if (l.dcFirstMethod) plot.sweepMethod[0] = l.dcFirstMethod;
      if (!document.plots[2].secondSweep.empty()) {
        limits->limitStrings[kDCFieldRange2] = l.dcSecondRange;
        if (l.dcSecondMethod) plot.sweepMethod[1] = l.dcSecondMethod;
      }
      break;
  }
}

namespace {

// The comma-separated values of a text, counted.
int ValueCount(const std::string& text) {
  return text.empty() ? 0 : static_cast<int>(std::count(text.begin(), text.end(), ',')) + 1;
}

// A text of one value repeated to n values.
std::string Repeated(const std::string& text, int n) {
  if (ValueCount(text) != 1) return text;
  std::string out = text;
  for (int i = 1; i < n; ++i) out += "," + text;
  return out;
}

}  // namespace

int ModelProgramCircuits::RunAnalysis(MdlCircuitDocument& document, int analysis, const MdlPart& part,
                                      const MdlGraph& graph) {
  if (analysis < 0 || analysis > 2) return kErrInvalidArgument;
  int gi = -1;
  for (int i = 0; i < part.graphCount; ++i)
    if (part.GetGraph(i) == &graph) gi = i;
  // The value texts of the run: the fitted slots carry one value per
  // candidate, fixed slots and conditions one value for all of them.
  struct Value {
    std::string name, text;
  };
  std::vector<Value> values;
  const int n = std::min(graph.paramCount, static_cast<int>(graph.slots.size()));
  for (int s = 0; s < n; ++s) {
    const MdlSlot& slot = graph.slots[static_cast<std::size_t>(s)];
    const bool fixed = (slot.ref.flags & kRefFixed) != 0;
    if ((!fixed && (gi < 0 || !part.IsSlotActive(gi, s))) || slot.ref.name.empty() || slot.ref.valueText.empty())
      continue;
    values.push_back({slot.ref.name, slot.ref.valueText});
  }
  for (int i = 0; i < 3; ++i) {
    const ParamRef& r = graph.conditionRefs[i];
    if (graph.conditionNames[i].empty() || r.name.empty() || r.valueText.empty() || r.errorCode) continue;
    values.push_back({r.name, r.valueText});
  }
  int candidates = 1;
  for (const Value& v : values) candidates = std::max(candidates, ValueCount(v.text));
  std::vector<CStepping> list;
  for (const Value& v : values) {
    CStepping record;
    record.ParseDesignation(v.name);
    record.flags = (record.flags & ~kSteppingMethodMask) | kStepList | kStepOn;
    record.fromText = Repeated(v.text, candidates);
    list.push_back(std::move(record));
  }
  return RunPlot(document, analysis, list, candidates);
}

int ModelProgramCircuits::RunPlot(MdlCircuitDocument& document, int analysis, std::vector<CStepping>& list,
                                  int candidates) {
  Entry* e = Find(&document);
  CThread* zero = Context(document);
  CG2DDoc* plot = e ? e->plots[analysis] : nullptr;
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
  if (!e || !zero || !limits) return kErrInvalidArgument;
  WriteLimits(document, analysis, *plot);
  // While the run lasts the plot steps these records, all together.
  SteppingListHooks& hooks = SteppingLists();
  const auto previous = hooks.modelProgram;
  hooks.modelProgram = [plot, &list](CG2DDoc& d) -> std::vector<CStepping>* {
    return &d == plot && !list.empty() ? &list : nullptr;
  };
  const std::int32_t simultaneous = plot->simultaneousStepping;
  void* const driver = plot->modelProgramDriver;
  plot->simultaneousStepping = 1;
  plot->modelProgramDriver = this;
  int code = 0;
  try {
    zero->runPlotDocument = limits;
    code = limits->SetupCurves(zero, true, 0, false);
    if (code == 0) code = plot->RunAnalysis(analysis);
  } catch (...) {
    code = kErrAlreadyReported;
  }
  plot->simultaneousStepping = simultaneous;
  plot->modelProgramDriver = driver;
  hooks.modelProgram = previous;
  if (code) return code;
  // The plotted curves, one case per branch of the run.
  auto* points = dynamic_cast<CAPDoc*>(plot);
  if (!points) return kErrInvalidArgument;
  MdlPlotDocument& view = document.plots[analysis];
  view.curves.clear();
  const ColumnReader read = DocumentColumns(*points, zero);
  int branches = 0;
  for (const PlotWaveform& w : plot->InUseRecords()) {
    MdlPlotCurve curve;
    // The texts of the row the curve was made from, as the graph names
    // them (the record's own texts have the sweep's name put in).
    if (w.rowIndex >= 0 && w.rowIndex < limits->PlotRowCount()) {
      const PlotRow& row = limits->rows[static_cast<std::size_t>(w.rowIndex)];
      curve.xExpr = row.xExp;
      curve.yExpr = row.yExp;
      curve.hidden = !std::isdigit(static_cast<unsigned char>(row.plotNumber[0]));
    } else {
      curve.xExpr = w.expressionText[0];
      curve.yExpr = w.expressionText[1];
    }
    curve.logX = analysis == 1 && plot->chosenMethod == kSweepLog;
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (std::size_t b = 0; b < w.lastPoint.size(); ++b) {
      if (w.lastPoint[b] < 0) continue;
      const int first = b < w.firstPoint.size() && w.firstPoint[b] >= 0 ? w.firstPoint[b] : 0;
      MdlCurveCase run;
      for (int i = first; i <= w.lastPoint[b]; ++i) {
        const double x = read(w.xColumn, i), y = read(w.yColumn, i);
        run.x.push_back(x);
        run.y.push_back(y);
        lo[0] = std::min(lo[0], x);
        hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], y);
        hi[1] = std::max(hi[1], y);
      }
      // A DC run's branch of a second sweep ran at that sweep's value.
      if (analysis == 2 && b < plot->branches.size()) run.sweepValue = plot->branches[b].dcValue2;
      curve.cases.push_back(std::move(run));
    }
    if (!curve.cases.empty()) {
      curve.extents[0] = lo[0];
      curve.extents[1] = lo[1];
      curve.extents[2] = hi[0];
      curve.extents[3] = hi[1];
    }
    branches = std::max(branches, static_cast<int>(curve.cases.size()));
    view.curves.push_back(std::move(curve));
  }
  view.casesPerVector = std::max(1, branches / candidates);
  return 0;
}

int ModelProgramCircuits::ImportTargets(MdlCircuitDocument& document, int analysis, const std::string& file,
                                        const std::string& expression, bool append, ImportTargetSink& sink) {
  if (analysis < 0 || analysis > 2) return kErrInvalidArgument;
  Entry* e = Find(&document);
  CG2DDoc* plot = e ? e->plots[analysis] : nullptr;
  if (!plot) return kErrInvalidArgument;
  // The file is read against a run of the widened analysis the data will
  // be fitted on: its X variable, temperatures and branches.
  std::vector<CStepping> none;
  if (const int code = RunPlot(document, analysis, none, 1)) return code;
  CThread* zero = Context(document);
  // A DC sweep of a source gives the context no X name of its own: the
  // plot's sweep name as written names the column then.
  if (zero && analysis == 2 && GetMainXName(*zero).empty()) zero = nullptr;
  return ImportDocumentTargets(*plot, zero, file, expression, false, append, sink);
}

int ModelProgramCircuits::BindReference(MdlCircuitDocument& document, ParamRef& ref, bool report) {
  CThread* context = Context(document);
  if (!context) return kErrInvalidArgument;
  return ParamRef::Bind(ref, *context, report ? 1 : 0, 0);
}

bool ModelProgramCircuits::SlotPlace(MdlCircuitDocument& document, const MdlSlot& slot, MdlSlotPlace* place) {
  const ParamRef& ref = slot.ref;
  CThread* context = Context(document);
  // A copy's slots keep their full names: its back annotation resolves
  // them itself.
  Entry* e = Find(&document);
  if (!context || !e || e->copy || !ref.bound || !ref.record) return false;
  *place = MdlSlotPlace{};
  const CStepping& record = *ref.record;
  if (ref.flags & kBoundModelParameter) {
    place->kind = MdlSlotPlace::kModelParameter;
    place->modelName = record.modelName.empty() ? ModelNameOfDesignation(record.name) : record.modelName;
    place->modelType = ref.modelType;
    place->componentsWithModel = ComponentsUsing(*context, BoundModel(record));
  } else if ((ref.flags & kBoundPartAttribute) && ref.modelType >= 0) {
    place->kind = MdlSlotPlace::kAttribute;
    place->partName = record.name;
    place->modelName = record.modelName;
    place->modelType = ref.modelType;
  }
  // A part or model inside a subcircuit or schematic macro instance: the
  // instance is named by the scope before the last ".".
  int instance = 1;
  if (place->kind == MdlSlotPlace::kModelParameter) {
    instance = InstanceNamed(*context, ScopePrefix(place->modelName));
  } else {
    instance = InstanceOfBinding(record);
    if (instance >= context->instanceCount) instance = -1;
  }
  place->macroIndex = instance >= 2 ? instance : 1;
  if (place->macroIndex >= 2) {
    place->macroName = context->instances[place->macroIndex].name;
    const ComponentDef* definition = InstanceDefinition(*context, place->macroIndex);
    place->macroComponentType = definition ? definition->type : 0;
  }
  return true;
}

bool ModelProgramCircuits::ReadCircuitModel(MdlCircuitDocument& document, int modelType,
                                            const std::string& name, std::vector<double>* values,
                                            std::vector<std::string>* texts) {
  CThread* context = Context(document);
  const ModelListEntry* entry = context ? FindModelEntry(*context, modelType, name) : nullptr;
  if (!entry) return false;
  // The values are laid out as the caller's type formats them.
  const int type = modelType >= 0 ? modelType : entry->modelType;
  const int count = std::max(0, ModelTypeRow(type).ValueCount);
  values->assign(static_cast<std::size_t>(count), 0.0);
  texts->assign(static_cast<std::size_t>(count), "undefined");
  const int listed = std::min(count, ListedParamCount(type));
  for (int i = 0; i < listed; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    (*values)[slot] = NewModelValue(type, i, true);
    char parameter[64] = {};
    GetModelParamName(parameter, sizeof parameter, type, i);
    if (!parameter[0]) continue;
    const std::string text = ModelParameterText(entry->parameterText, parameter);
    if (text.empty()) continue;
    // A plain number is given by its value; a text (an expression, a
    // number with its tolerances) is written as it was typed.
    int error = 0;
    const double v = ParseNumber(text.c_str(), &error);
    if (!error && text.find_first_of(" \t{}'\"") == std::string::npos) {
      (*values)[slot] = v;
      (*texts)[slot].clear();
    } else {
      (*texts)[slot] = text;
    }
  }
  return true;
}

int ModelProgramCircuits::OpenAndGenerateCopy(const std::string& copyPath, const MdlGraph& graph,
                                              MdlCircuitDocument** out) {
  *out = nullptr;
  MdlCircuitDocument* copy = nullptr;
  if (const int code = OpenCircuitDocument(copyPath, &copy)) return code;
  Find(copy)->copy = true;
  *out = copy;
  return PrepareAnalysis(*copy, std::clamp(graph.analysisIndex, 0, 2));
}

int ModelProgramCircuits::BackAnnotate(MdlCircuitDocument& copy, const std::string& target,
                                       const std::string& valueText) {
  Entry* e = Find(&copy);
  CThread* context = Context(copy);
  if (!e || !context) return kErrInvalidArgument;
  ParamRef ref;
  ref.SetText(target);
  if (const int code = ParamRef::Bind(ref, *context, 1, 0)) return code;
  if (!ref.bound || !ref.record) return kErrInvalidArgument;
  const CStepping& record = *ref.record;
  // A model of a SPICE subcircuit is written into the block's own lines;
  // one of a schematic macro where the copy holds it.
  if (BoundModel(record) &&
      !IsSchematicMacro(*context, InstanceNamed(*context, ScopePrefix(record.modelName)))) {
    e->modelEdits.push_back({BareName(record.modelName), record.param, valueText});
    return 0;
  }
  // A part's value, written where its instance's text says it.
  const int instance = InstanceOfBinding(record);
  std::string bare = target;
  const std::string prefix = ScopePrefix(record.name);
  if (!prefix.empty()) {
    const std::size_t at = bare.find(prefix + ".");
    if (at != std::string::npos) bare.erase(at, prefix.size() + 1);
  }
  ValueChange change;
  change.Target = bare;
  change.NewValue = valueText;
  ValueChangeList list;
  list.Entries = &change;
  list.Count = 1;
  list.Scope = std::max(1, instance);
  orvx::BackAnnotate(*context, list);
  list.Free();
  e->textEdited = true;
  return 0;
}

int ModelProgramCircuits::ExportMacroSubckt(MdlCircuitDocument& copy, int macro, int dialect,
                                            std::vector<std::string>* lines,
                                            const ComponentDef** definition) {
  Entry* e = Find(&copy);
  CThread* context = Context(copy);
  if (!e || !context) return kErrInvalidArgument;
  if (IsSchematicMacro(*context, macro))
    return ExportSchematicMacro(*context, macro, dialect, lines, definition);
  auto& instances = context->subcktReader.instances;
  if (macro < 2 || macro >= static_cast<int>(instances.size())) return kErrInvalidArgument;
  const SubcktInstanceRecord& instance = instances[static_cast<std::size_t>(macro)];
  // A password-protected definition is not given away as text.
  if (instance.protectedFlags[0] || instance.protectedFlags[1]) return kErrAccessDenied;
  if (!instance.text || instance.headerPosition < 0) return kErrInvalidArgument;
  std::vector<std::string> block;
  if (e->textEdited) {
    // Part values were written into the page: its block of that name now.
    const CircuitPage* page = context->GetPage(instance.section, instance.page);
    if (!page || !page->textWindow) return kErrInvalidArgument;
    block = SubcktBlockNamed(page->textWindow->GetText(), instance.name);
  } else {
    block = SubcktBlockLines(*instance.text, static_cast<std::size_t>(instance.headerPosition));
  }
  if (block.empty()) return kErrInvalidArgument;
  for (const ModelEdit& edit : e->modelEdits)
    if (!SetModelLineParameter(block, edit.model, edit.parameter, edit.value)) return kErrInvalidArgument;
  *lines = std::move(block);
  *definition = InstanceDefinition(*context, macro);
  return 0;
}

int ModelProgramCircuits::WriteMacroFile(MdlCircuitDocument& copy, int macro, const std::string& path,
                                         bool /*show*/, const ComponentDef** definition) {
  CThread* context = Context(copy);
  if (!context || !IsSchematicMacro(*context, macro)) return kErrInvalidArgument;
  // A password-protected macro is not given away as a plain circuit.
  if (context->IsMacroChainFlagged(macro)) return kErrAccessDenied;
  std::unique_ptr<CCirDoc> macroDocument(NewCircuitDocument());
  if (!macroDocument) return kErrOutOfMemory;
  CCirThread& target = macroDocument->circuit;
  const int main = std::max(0, target.FindFirstMainSection());
  if (const int code = CopySectionToCircuit(*context, macro, -1, target, main)) return code;
  if (const int code = SaveCircuitFileCurrent(macroDocument.get(), path.c_str(), 0)) {
    if (code != kErrAlreadyReported) ReportMessage(context, 0, "E", code, path.c_str());
    return kErrAlreadyReported;
  }
  *definition = InstanceDefinition(*context, macro);
  return 0;
}

bool ModelProgramCircuits::AskOverwriteMacro(const std::string& path, bool* overwriteAll) {
  constexpr unsigned kStyleYesNoQuestion = 4 | 32;
  constexpr int kIdYes = 6;
  std::string text = Services::Strings().GetString(kMsgMdlOverwriteFile);
  if (text.empty()) text = "%s";
  const ReportArg args[] = {ReportArg(path)};
  *overwriteAll = false;
  return Services::Questions().Ask({}, FormatReportText(text.c_str(), args), kStyleYesNoQuestion) == kIdYes;
}

ComponentDef* ModelProgramCircuits::MakeMacroPartComponent(const std::string& group, const std::string& name,
                                                           const ComponentDef& source,
                                                           const std::string& memo) {
  ComponentDef* def = nullptr;
  if (MakeMacroComponentDef(kMdlComponentLibrary, group.c_str(), name.c_str(), source.type, source.PinCount(),
                            &def) != 0)
    return nullptr;
  // The entry looks like the macro's own definition.
  def->pins = source.pins;
  if (source.shape) def->SetShape(source.shape);
  def->shapeName = source.shapeName;
  def->labelX1 = source.labelX1;
  def->labelY1 = source.labelY1;
  def->labelX2 = source.labelX2;
  def->labelY2 = source.labelY2;
  def->autoRect = source.autoRect;
  if (!memo.empty()) def->memo = memo;
  def->flags |= kMaskModelProgramPart;
  return def;
}

void ModelProgramCircuits::DiscardCopy(MdlCircuitDocument* copy, const std::string& copyPath) {
  if (copy) CloseDocument(copy);
  MdlPartCircuitHost::DiscardCopy(nullptr, copyPath);
}

void InstallModelProgramCircuits(ModelProgramCircuits* host) {
  SetMdlTestCircuitHost(host);
  SetMdlPartCircuitHost(host);
}

bool ModelProgramCircuits::DynamicModeRunning(int* mode) {
  if (!DynamicModes().On()) return false;
  if (mode) *mode = DynamicModes().Mode();
  return true;
}

void ModelProgramCircuits::StopDynamicMode() { DynamicModes().Stop(true); }

void ModelProgramCircuits::StartDynamicMode(int command) {
  if (!DynamicModes().On()) DynamicModes().Start(command, true);
}

}  // namespace orvx
