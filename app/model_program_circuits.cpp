#include "app/model_program_circuits.h"

#include <algorithm>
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
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/spice/analysis_statement_state.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/subckt_reader.h"
#include "engine/stepping/back_annotation.h"
#include "engine/stepping/stepping_record.h"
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
  if (!e || !context) return kErrInvalidArgument;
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

}  // namespace orvx
