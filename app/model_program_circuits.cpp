#include "app/model_program_circuits.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/program_batch_host.h"
#include "catalog/model_types.h"
#include "circuit/file/circuit_file.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/analysis_statement_state.h"
#include "engine/spice/model_statement.h"
#include "engine/stepping/back_annotation.h"
#include "engine/stepping/stepping_record.h"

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
    if (const int code = context->GenerateThread(0)) return code;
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
  if (!context || !ref.bound || !ref.record) return false;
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
  // Instance paths name a part inside a macro instance.
  place->macroIndex = 1;
  return true;
}

bool ModelProgramCircuits::ReadCircuitModel(MdlCircuitDocument& document, int modelType, const std::string& name,
                                            std::vector<double>* values, std::vector<std::string>* texts) {
  CThread* context = Context(document);
  const ModelListEntry* entry = context ? FindModelEntry(*context, modelType, name) : nullptr;
  if (!entry) return false;
  const int type = entry->levelType >= 0 ? entry->levelType : entry->modelType;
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

void InstallModelProgramCircuits(ModelProgramCircuits* host) {
  SetMdlTestCircuitHost(host);
  SetMdlPartCircuitHost(host);
}

}  // namespace orvx
