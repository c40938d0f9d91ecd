/*
 * Supplies the shared steps by which drawing parts become device records: binding a part to its
 * device, model and scoped name, creating internal nodes and auxiliary elements, and evaluating
 * attributes. Errors are reported next to the part, its location is noted, and kErrAlreadyReported
 * travels up, while kErrOutOfMemory is passed on unreported. Process-wide state consists of the
 * hooks, the temperature warning flags, the notes text and the global error location; the rest
 * lives in the context. Node links need a fixed order: a counting pass of AddNodeLink, then
 * PrepareNodeLinks, then an entering pass, and only then NodeNeighbours.
 */
#include "engine/gen/expansion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "catalog/analysis_kinds.h"
#include "catalog/attribute_names.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expression_compile.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_process.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/passives.h"
#include "engine/gen/poly_expansion.h"
#include "engine/gen/semiconductors.h"
#include "engine/gen/sources.h"
#include "engine/gen/type_table.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_tables.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

// Longer names are cut to these lengths and not refused. Part names that agree in their first 100
// characters therefore look the same to the symbol check.
constexpr std::size_t kMaxPartName = 100;
constexpr std::size_t kMaxNodeBase = 300;
constexpr std::size_t kMaxScopedNode = 500;
// CheckSymbolName options of part names: characters a name may not hold
// are reported. A part may be named like a constant or function of the
// expression language (E, PI, RE): part names live apart from the
// expression variables. In a text the name another part of the scope has
// already is reported too (the lines are the user's own; a drawing names
// its parts uniquely when they are placed). A name must start with a letter
// or "_": a badly named part of the top-level schematic asks whether the
// parts are to be renamed (question 10899), and Yes has generation rename
// them and start again.
constexpr int kPartNameCheck =
    kSymbolReport | kSymbolCheckCharacters | kSymbolLetterFirst | kSymbolSkipBuiltins;

// Set by the first instance temperature warning and cleared by ResetInstanceTempWarning; atomic,
// so that of several threads only one shows the message.
std::atomic<bool> g_tempWarned{false};
std::atomic<bool> g_tempWarningEnabled{true};

std::mutex g_hooksLock;
// Hand out this reference only while g_hooksLock is held, as SetExpansionHooks and
// GetExpansionHooks do.
ExpansionHooks& Hooks() {
  static ExpansionHooks hooks;
  return hooks;
}

// Whether a record may take a location: not suppressed, not in a batch
// output run, not holding one already.
bool MayLocate(ErrorLocation& record, const ExpansionHooks& hooks) {
  // A suppressed record also loses the location it had, because kind 0 marks it as empty.
  if (record.suppressed) {
    record.kind = 0;
    return false;
  }
  if (hooks.batchOutput && hooks.batchOutput()) return false;
  // The first location wins: a filled record is not overwritten, so follow-up errors do not hide
  // the place where the trouble began.
  return record.kind == 0;
}

// Unless forced, locations are recorded only for analysis kinds from kAnalysisTransient upwards.
bool LocatingWanted(bool force) { return force || GenerationServices().AnalysisKind() >= kAnalysisTransient; }

std::string AfterLastDot(const std::string& text) {
  const std::size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

// Writes *code only when no record can be made, so a caller can pass one code through several
// calls and test it once. An earlier error in *code does not stop the record from being created.
template <class Record>
Record* NewAuxRecord(CThread& context, int family, int node1, int node2, int* code, CDevice* owner,
                     const char* name) {
  auto* record = NewDeviceRecord<Record>(context.families[family]);
  if (!record) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  record->node1 = node1;
  record->node2 = node2;
  record->OwnedBy(owner, name);
  return record;
}

}  // namespace

const PartBinding* FindPartBinding(const CThread& context, const DrawingItem* part) {
  return context.generation.partBindings.Find(part);
}

// Ties a part to its device, model and type and enters its scoped name. The device may be null for
// parts that only need a name and binding; the power step is then skipped. The steps are not
// undone on failure, so a part whose name is refused may already have its device linked. Without a
// part there is nothing to do and 0 is returned.
int BindDevice(CThread& context, CDevice* device, int typeNumber, ModelRecord* model, void* owner,
               DrawingItem* part) {
  if (!part) return 0;
  PartBinding& binding = context.generation.partBindings[part];
  if (device) {
    device->part = static_cast<ComponentItem*>(part);
    binding.device = device;
    device->model = model;
    // Without a model the kind comes from the component type's row, so modelKind is set either
    // way.
    device->modelKind = model ? model->modelType : ComponentTypeRow(typeNumber).modelType;
  }
  std::string name = CopyPartName(part);
  if (name.size() > kMaxPartName) name.resize(kMaxPartName);
  for (char& c : name) c = ToUpperChar(c);
  if (name.empty()) {
    ReportMessage(&context, 0, "NE", part, kMsgPartWithoutName);
    return kErrAlreadyReported;
  }
  const int scope = part->place.macroInstance;
  const int check = kPartNameCheck | (IsTextContext(context) ? kSymbolRejectDuplicate : 0);
  if (CheckSymbolName(context, name.c_str(), scope, check, part)) {
    // The answer only leaves a request in the generation globals; this part still fails, which is
    // what ends the current attempt.
    if (RenameQuestionAnsweredYes()) Generation().renameRequest = 1;
    return kErrAlreadyReported;
  }
  binding.model = model;
  binding.typeNumber = typeNumber;
  binding.owner = owner;
  const std::string scopedName = GetScopedPartName(&context, part);
  if (scopedName.empty()) return kErrOutOfMemory;
  if (const int code = context.nameTries.AddPartName(scopedName, part)) return code;
  // Set only once the name tries hold the name, so a part refused further up is not marked as
  // named here.
  binding.named = true;
  if (!device) return 0;
  CGeneratedFields* fields = GeneratedFieldsOf(device);
  const char* power = GetAttributeText(part, static_cast<AttributeId>(kAttrIdPower));
  // Default for a part without a power text: 1.0 for a diode, 0.1 for other types. An expression
  // in the attribute replaces it.
  double value = typeNumber == kTypeDiode ? 1.0 : 0.1;
  if (power && *power) {
    std::string error;
    value = EvaluateTextWithResult(power, &error, &context, 0);
    if (!error.empty()) {
      ReportMessage(&context, 0, "NF", part, "#E%s", error.c_str());
      SetErrorLocation(context, part);
      return kErrAlreadyReported;
    }
  }
  // The text is evaluated before this test, so a faulty power expression is reported even for a
  // device that has no generated fields.
  if (fields) fields->power = value;
  return 0;
}

namespace {

// Names a node after its part and a suffix within the part's macro instance, or in instance 1 when
// there is no part. The name tries get the full scoped name and the node table the short one. The
// tries come first, so a failure there leaves the table unchanged.
int AddScopedNodeName(CThread& context, DrawingItem* part, std::string_view suffix, int node, int* index) {
  std::string base = part ? CopyPartName(part) : std::string();
  base.append(suffix);
  if (base.size() > kMaxNodeBase) base.resize(kMaxNodeBase);
  const int scope = part ? part->place.macroInstance : 1;
  std::string qualified = MakeScopedName(&context, base, scope, true);
  if (qualified.size() > kMaxScopedNode) qualified.resize(kMaxScopedNode);
  std::string candidate = qualified;
  // Looks for a free name by counting up from 1. If N and N_1 are taken, the node becomes N_2;
  // each try starts from the qualified name, so suffixes do not pile up.
  for (int counter = 1; context.nameTries.FindNode(candidate) >= 0; ++counter)
    candidate = qualified + "_" + std::to_string(counter);
  if (const int code = context.nameTries.AddNodeName(candidate, node)) return code;
  NodeNameTable& table = context.nodeNames;
  // The row keeps only what follows the last dot, with the scope beside it: a candidate A.B_1 is
  // stored as B_1.
  table.entries.push_back({AfterLastDot(candidate), node, scope, 1, kNodeClassAnalog});
  // The appended row is not covered by an existing index, so the table must not count as indexed
  // any longer.
  table.indexed = false;
  if (index) *index = static_cast<int>(table.entries.size()) - 1;
  return 0;
}

}  // namespace

int MakeNodeName(CThread& context, DrawingItem* part, std::string_view suffix, int node, int* index) {
  // Building the scoped name allocates as much as storing it does: running
  // out of memory anywhere in it is the creation's failure, not an escape.
  try {
    return AddScopedNodeName(context, part, suffix, node, index);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The node number is used up in any case: with a count of 12 the result is 13 even if *code
// already holds an error or the naming fails. An earlier error only skips the naming and is kept,
// so several nodes can be requested in a row and the code tested once afterwards.
int NewInternalNode(CThread& context, DrawingItem* part, std::string_view suffix, int* code) {
  const int node = ++context.nodeCount;
  if (code && *code == 0) *code = MakeNodeName(context, part, suffix, node, nullptr);
  return node;
}

CDevice* AddAuxResistor(CThread& context, double resistance, int node1, int node2, int* code, CDevice* owner,
                        const char* name, int option) {
  auto* r = NewAuxRecord<CResistorRecord>(context, kFamResistor, node1, node2, code, owner, name);
  if (!r) return nullptr;
  r->resistance = resistance;
  // The same number goes into the resistance, the working value and the nominal value, so all
  // three agree from the start. The inductor and capacitor below do likewise.
  r->value = r->nominalValue = resistance;
  r->option = option;
  return r;
}

CDevice* AddAuxInductor(CThread& context, double inductance, int node1, int node2, int* code, CDevice* owner,
                        const char* name) {
  auto* l = NewAuxRecord<CInductorRecord>(context, kFamInductor, node1, node2, code, owner, name);
  if (!l) return nullptr;
  l->inductance = l->value = l->nominalValue = inductance;
  return l;
}

CDevice* AddAuxCapacitor(CThread& context, double capacitance, int node1, int node2, int* code,
                         CDevice* owner, const char* name) {
  auto* c = NewAuxRecord<CCapacitorRecord>(context, kFamCapacitor, node1, node2, code, owner, name);
  if (!c) return nullptr;
  c->capacitance = c->value = c->nominalValue = capacitance;
  return c;
}

CDevice* AddAuxSource(CThread& context, int sourceKind, double value, int node1, int node2, int* code,
                      CDevice* owner, const char* name) {
  auto* v = NewAuxRecord<CSpiceSourceRecord>(context, kFamSpiceSource, node1, node2, code, owner, name);
  if (!v) return nullptr;
  // Both kind fields must hold the same source kind.
  v->sourceKind = sourceKind;
  v->recordKind = sourceKind;
  v->value = value;
  return v;
}

// Does nothing when *code already holds an error, which lets callers chain evaluations and test
// once. A result of 0 may be a true value or a failure; only *code tells them apart.
double EvaluatePartAttribute(CThread& context, DrawingItem* part, std::uint64_t attribute, int* code) {
  if (*code) return 0;
  const std::string text = GetPartAttribute(context, part, attribute, code);
  if (*code) return 0;
  std::string error;
  const double value = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
  if (!error.empty()) {
    const char* name = StandardAttributeName(static_cast<std::int64_t>(attribute));
    ReportMessage(&context, 0, "NMF", part, "Attribute:", name ? name : "", "#E%s", error.c_str());
    SetErrorLocation(context, part);
    *code = kErrAlreadyReported;
    return 0;
  }
  return value;
}

// One text for the whole process, handed out by reference so that callers can read and empty it;
// AddWarningLine only appends.
std::string& GenerationNotes() {
  static std::string notes;
  return notes;
}

void AddWarningLine(CThread& context, DrawingItem* part, int id) {
  // Contexts with an index above 0 add no notes, so the shared text does not collect the same
  // warning once per context.
  if (context.contextIndex > 0) return;
  std::string text(ProgramString(id));
  // Removes the severity mark that message texts may begin with, and the next step turns line
  // breaks into blanks, so that each warning fills exactly one line of the notes.
  if (text.rfind("%W", 0) == 0) text.erase(0, 2);
  std::replace(text.begin(), text.end(), '\n', ' ');
  GenerationNotes() += CopyPartName(part) + ": " + text + "\r\n";
}

void WarnInstanceTemp(CThread& context, DrawingItem* part) {
  // The exchange runs before the enabled test, so the first call uses up the message even while
  // warnings are off. Switching them on later shows nothing until the flag is reset. The line in
  // the notes is added for each part regardless.
  if (!g_tempWarned.exchange(true) && g_tempWarningEnabled.load())
    ReportMessage(&context, 0, "NCwE", part, static_cast<int*>(nullptr), kMsgInstanceTemp);
  AddWarningLine(context, part, kMsgInstanceTemp);
}

void ResetInstanceTempWarning() { g_tempWarned = false; }
void SetInstanceTempWarningEnabled(bool on) { g_tempWarningEnabled = on; }

// Success and lack of memory pass through unchanged. Other codes are reported with the part, and
// with the attribute if one is given, and come back as kErrAlreadyReported.
int ReportExpansionError(CThread& context, int code, DrawingItem* part, const char* attribute) {
  if (code == 0 || code == kErrOutOfMemory) return code;
  if (attribute)
    ReportMessage(&context, 0, "NME", part, "Attribute:", attribute, code);
  else
    ReportMessage(&context, 0, "NE", part, code);
  SetErrorLocation(context, part);
  return kErrAlreadyReported;
}

// A negative attribute, or one without a standard name, gives the message form that names only the
// part.
int ReportExpansionException(CThread& context, const CNewError& error, DrawingItem* part, int attribute) {
  const char* name = attribute >= 0 ? StandardAttributeName(attribute) : nullptr;
  if (name)
    ReportMessage(&context, 0, "NMF", part, "Attribute:", name, "#E%s %s", error.message.c_str(),
                  error.text.c_str());
  else
    ReportMessage(&context, 0, "NF", part, "#E%s %s", error.message.c_str(), error.text.c_str());
  SetErrorLocation(context, part);
  return kErrAlreadyReported;
}

namespace {

// BindModelByName over the text the attribute holds, or over `given` when
// that is set (a word tried before it is stored in the attribute).
int BindModelText(CThread& context, int section, DrawingItem* part, std::uint64_t attribute,
                  const char* given, int* code) {
  *code = 0;
  // A result of -1 with code 0 means that no model was found or there was nothing to look up; it
  // is not an error by itself.
  if (!part) return -1;
  // The section's definitions and models are current while the name is read
  // and looked up.
  const int savedRow = context.definitionsRow;
  CDefineTable* savedDefinitions = context.definitions;
  // A negative section, or the one already selected, leaves the context as it is.
  const bool switchSection = section >= 0 && section != savedRow;
  if (switchSection) {
    context.definitionsRow = section;
    context.SelectDefinitionTable(section);
  }
  int result = -1;
  std::string name;
  if (!given)
    name = GetPartAttribute(context, part, attribute, code);
  else if (context.definitions)
    name = GetPartValueOfText(*context.definitions, part, attribute, given, code, true);
  else
    name = given;
  if (*code) {
    // Lack of memory stays unreported and keeps its code; other failures are reported here once.
    if (*code != kErrOutOfMemory) {
      ReportMessage(&context, 0, "NE", part, *code);
      *code = kErrAlreadyReported;
    }
  } else {
    const std::string_view trimmed = str_trim_blanks(name);
    int modelType = kModelTypeIo;
    // The I/O model attribute has a fixed model type, whatever the part is. For other attributes
    // the component's effective type decides, and an item that is no component gets -1, which
    // skips the lookup.
    if (attribute != kAttrIdIoModel) {
      modelType =
          part->kind == kItemComponent
              ? ComponentTypeRow(context.GetEffectiveType(static_cast<ComponentItem*>(part))).modelType
              : -1;
    }
    if (!trimmed.empty() && modelType >= 0)
      result = FindModelEntry(context, modelType, part->place.macroInstance, trimmed, nullptr);
  }
  // Every return after the switch has to pass through here. An early return added in between would
  // leave the context working with another section's definitions.
  if (switchSection) {
    context.definitionsRow = savedRow;
    context.definitions = savedDefinitions;
  }
  return result;
}

}  // namespace

int BindModelByName(CThread& context, int section, DrawingItem* part, std::uint64_t attribute, int* code) {
  return BindModelText(context, section, part, attribute, nullptr, code);
}

int BindModelNamed(CThread& context, int section, DrawingItem* part, const std::string& name, int* code) {
  return BindModelText(context, section, part, kAttrIdModel, name.c_str(), code);
}

int SetTextParameter(CThread&, std::string_view text, TextParameter& parameter) {
  try {
    parameter.text.assign(text);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // The kind changes only after the text is stored, so a failed allocation does not mark the
  // parameter as text.
  parameter.kind = kParameterText;
  return 0;
}

int ReadOptionalText(CThread& context, DrawingItem* part, TextParameter& parameter, std::uint64_t attribute) {
  const char* raw = GetAttributeText(part, static_cast<AttributeId>(attribute));
  // A missing attribute leaves the parameter with its former content, and so does one whose
  // evaluated text turns out empty below.
  if (!raw || !*raw) return 0;
  int code = 0;
  const std::string text = GetPartAttribute(context, part, attribute, &code);
  if (code || text.empty()) return code;
  return SetTextParameter(context, text, parameter);
}

int ReadDataPointCount(CThread& context, std::int32_t* first, std::int32_t* second, DrawingItem* part) {
  // Not given: the fields keep what the record was made with.
  const char* raw = GetAttributeText(part, static_cast<AttributeId>(kAttrIdDataPoints));
  if (!raw || str_trim_blanks(raw).empty()) return 0;
  int code = 0;
  const double value = EvaluatePartAttribute(context, part, kAttrIdDataPoints, &code);
  if (code) return code;
  // Out-of-range counts are clamped rather than wrapped.
  const double clamped = std::isfinite(value) ? std::clamp(value, -2147483648.0, 2147483647.0) : 0.0;
  // The conversion drops fractions, so 2.7 gives 2. A value of 3e9 arrives here as 2147483647, and
  // infinity or NaN as 0. Either target may be null.
  if (first) *first = static_cast<std::int32_t>(clamped);
  if (second) *second = static_cast<std::int32_t>(clamped);
  return 0;
}

ErrorLocation& GlobalErrorLocation() {
  static ErrorLocation record;
  return record;
}

void SetErrorLocation(CThread& context, const DrawingItem* item, ErrorLocation* record, bool force) {
  if (!item || !LocatingWanted(force)) return;
  ErrorLocation& target = record ? *record : GlobalErrorLocation();
  // Works on a copy of the hooks, so they can be exchanged while this call is under way.
  const ExpansionHooks hooks = GetExpansionHooks();
  if (!MayLocate(target, hooks)) return;
  // A hook that returns true has filled the record itself; otherwise the fields below are set from
  // the item.
  if (hooks.locateItem && hooks.locateItem(context, item, target)) return;
  // Without a document layer the item is the place as it stands.
  target.kind = item->kind == kItemComponent ? 1 : 3;
  target.object = item;
  target.section = item->place.section;
  target.page = item->place.page;
  // Only items that come from a text line have a line number; drawn ones get 0.
  target.line = item->place.placeKind == kPlaceTextLine ? static_cast<int>(PlaceItemNumber(item->place)) : 0;
  target.sourceIndex = item->place.fileIndex;
}

// The variant for a place without an item: the object is cleared, and line and column come
// straight from the place.
void SetErrorLocation(CThread& context, const SourcePos* place, ErrorLocation* record, bool force) {
  if (!place || !LocatingWanted(force)) return;
  ErrorLocation& target = record ? *record : GlobalErrorLocation();
  const ExpansionHooks hooks = GetExpansionHooks();
  if (!MayLocate(target, hooks)) return;
  if (hooks.locateText && hooks.locateText(context, *place, target)) return;
  target.kind = 3;
  target.object = nullptr;
  target.section = place->section;
  target.page = place->page;
  target.line = static_cast<int>(PlaceItemNumber(*place));
  target.column = place->column;
  target.sourceIndex = place->fileIndex;
}

ExpansionHooks SetExpansionHooks(ExpansionHooks hooks) {
  std::lock_guard<std::mutex> guard(g_hooksLock);
  // The swap leaves the former hooks in the parameter, which is returned so that a caller can put
  // them back later.
  std::swap(Hooks(), hooks);
  return hooks;
}

ExpansionHooks GetExpansionHooks() {
  // Returning a copy means that hooks are called with the lock released. Calling one under this
  // non-recursive mutex would block as soon as it asked for the hooks itself.
  std::lock_guard<std::mutex> guard(g_hooksLock);
  return Hooks();
}

int ScanPartTemplate(CThread& context, DrawingItem* part, const std::string& text, const char* pattern,
                     std::span<void* const> outputs) {
  const int code = ScanByTemplate(&context, text.c_str(), pattern, part, outputs);
  // Adds only the location; the scanner's code goes back to the caller unchanged.
  if (code) SetErrorLocation(context, part);
  return code;
}

int ReportMissingKit(CThread& context, DrawingItem* part, int modelType) {
  const ModelTypeEntry& row = ModelTypeRow(modelType);
  // Takes the description if there is one, else the keyword, else an empty text, so the format
  // never receives a null pointer.
  const char* name = row.Description && *row.Description ? row.Description : row.Keyword ? row.Keyword : "";
  ReportMessage(&context, 0, "NF", part,
                "#EThe model type %s needs the compact-model kit, which this build does not have.", name);
  return kErrAlreadyReported;
}

void KeepInitialValues(const GivenValue* values, int count, double* out, std::int32_t* givenBits) {
  for (int i = 0; i < count; ++i) {
    out[i] = values[i].value;
    // Values are copied whether given or not; the bit tells which ones were. With the first and
    // third given, bits 0 and 2 add 5 to the mask. Bits already set stay set, and count must fit
    // the mask's 32 bits.
    if (values[i].given) *givenBits |= 1 << i;
  }
}

int ApplySteppedValues(CThread& context, DrawingItem* part, CDevice* device, int typeNumber) {
  const ExpansionHooks hooks = GetExpansionHooks();
  // Without a hook there are no stepped values to apply, which counts as success.
  return hooks.applySteppedValues ? hooks.applySteppedValues(context, part, device, typeNumber) : 0;
}

void InstallExpansionHandlers() {
  SetCallableNameTest(IsCallableNameInCircuit);
  InstallMacroProcessing();
  RegisterGenerateHandler(GenerateOp::kDiode, GenerateDiode);
  RegisterGenerateHandler(GenerateOp::kBipolar, GenerateBipolar);
  RegisterGenerateHandler(GenerateOp::kJfet, GenerateJfet);
  RegisterGenerateHandler(GenerateOp::kGaAsFet, GenerateGaAsFet);
  RegisterGenerateHandler(GenerateOp::kIgbt, GenerateIgbt);
  RegisterGenerateHandler(GenerateOp::kMosfet, GenerateMosfet);
  RegisterGenerateHandler(GenerateOp::kResistor, GenerateResistor);
  RegisterGenerateHandler(GenerateOp::kCapacitor, GenerateCapacitor);
  RegisterGenerateHandler(GenerateOp::kInductor, GenerateInductor);
  InstallSourceHandlers();
  InstallOpampAndPolyHandlers();
  InstallSourceSwitchLineHandlers();
  InstallPostExpansionPasses();
}

// Runs in two passes over the same links. Pass 0 counts the entries each node needs, and any other
// pass writes them after PrepareNodeLinks has laid out the lists. A link that was not counted
// could take the slot of the -1 that ends a list.
void AddNodeLink(CThread& context, int pass, int nodeA, int nodeB) {
  auto& starts = context.generation.nodeLinkStarts;
  auto& links = context.generation.nodeLinks;
  if (nodeA < 0 || nodeB < 0) return;
  if (pass == 0) {
    // One entry more than the highest node needs: a link between 1 and 3 makes five entries, 0 to
    // 4.
    const std::size_t need = static_cast<std::size_t>(std::max(nodeA, nodeB)) + 2;
    if (starts.size() < need) starts.resize(need, 0);
    // Repeated links are counted each time, so the count is an upper limit; slots left over keep
    // their -1.
    ++starts[static_cast<std::size_t>(nodeA)];
    ++starts[static_cast<std::size_t>(nodeB)];
    return;
  }
  auto enter = [&](int node, int other) {
    if (static_cast<std::size_t>(node) + 1 >= starts.size()) return;
    const std::size_t begin = static_cast<std::size_t>(starts[static_cast<std::size_t>(node)]);
    const std::size_t end = static_cast<std::size_t>(starts[static_cast<std::size_t>(node) + 1]);
    // Searches the node's own range: an existing neighbour ends the search, so duplicates are
    // stored once, and otherwise the first free slot is filled.
    for (std::size_t i = begin; i < end; ++i) {
      if (links[i] == other) return;
      if (links[i] == -1) {
        links[i] = other;
        return;
      }
    }
  };
  enter(nodeA, nodeB);
  enter(nodeB, nodeA);
}

// Example: links 0-1 and 1-2 give the counts 1, 2, 1, 0. They become the offsets 0, 2, 5, 7, with
// 8 appended as the end, and eight slots are set to -1. It must run once per counting pass, since
// a second run would take the offsets for counts.
void PrepareNodeLinks(CThread& context) {
  auto& starts = context.generation.nodeLinkStarts;
  auto& links = context.generation.nodeLinks;
  // Counts become offsets; each list gets one more slot for its -1 end.
  std::int32_t offset = 0;
  for (std::int32_t& entry : starts) {
    const std::int32_t count = entry;
    entry = offset;
    offset += count + 1;
  }
  starts.push_back(offset);
  links.assign(static_cast<std::size_t>(offset), -1);
}

// The list ends at the first -1, so a node without links yields a pointer straight to -1, while a
// node outside the table yields null. The pointer refers to the context's own storage and is no
// longer valid once the links are laid out again.
const std::int32_t* NodeNeighbours(const CThread& context, int node) {
  const auto& starts = context.generation.nodeLinkStarts;
  if (node < 0 || static_cast<std::size_t>(node) + 1 >= starts.size()) return nullptr;
  return context.generation.nodeLinks.data() + starts[static_cast<std::size_t>(node)];
}

}  // namespace orvx
