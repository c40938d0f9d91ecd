/*
 * Turns a model statement's list entry into a ModelRecord of numbers, texts and tolerances, and
 * finds bound records again by name, type or row. FindModel reuses a record of the context's
 * modelLists or adds one. A new record is allocated, then filled with defaults, then with the AKO
 * parent's values, then with the statement's own text by BindModelParameters; the result is kept
 * as a reference snapshot, which RestoreModelReferenceValues later copies back over the working
 * values. Listed records last until FreeModelRecords, while BindTemporaryModel hands one to its
 * caller. Installed hooks add the decisions and outputs that belong to a run.
 */
#include "engine/spice/model_binding.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "circuit/attributes.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/expression_service.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/reader_switches.h"
#include "expr/analysis_type.h"
#include "expr/eval/calculate_text.h"

namespace orvx {
namespace {

std::mutex g_hooksLock;
ModelBindingHooks g_hooks;

// Returns a copy, so the lock is free again before a callback runs and a callback may itself
// install hooks without deadlock.
ModelBindingHooks Hooks() {
  std::lock_guard<std::mutex> lock(g_hooksLock);
  return g_hooks;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A text parameter keeps the address of its text in the bits of its double slot. Read as a number
// such a slot means nothing, so code that copies, restores or prints slots has to look at
// ValueType first.
double TextSlot(const char* text) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text)));
}

// Records are built by placement new in list memory, so the list has to run this destructor or the
// record's vectors and strings would leak.
void DestroyRecord(CNode* node) { static_cast<ModelRecord*>(node)->~ModelRecord(); }

// A list of bound models ready for ModelRecord nodes.
CNodeList& RecordList(CThread& context, int type) {
  // Size and destructor are set before the list is handed out, because NewRecord constructs a
  // whole ModelRecord in the memory that NewNode returns.
  CNodeList& list = context.modelLists[type];
  list.nodeSize = static_cast<std::int32_t>(sizeof(ModelRecord));
  list.freeCallback = DestroyRecord;
  return list;
}

ModelRecord* NewRecord(CNodeList& list, int kind) {
  CNode* node = list.NewNode(kind);
  if (!node) return nullptr;
  // The constructor runs over the node's memory, so links and kind are set after it, not before.
  auto* record = new (node) ModelRecord();
  record->next = record->prev = nullptr;
  record->kind = kind;
  return record;
}

bool IsDigitalType(int type) { return ModelTypeRow(type).DigitalKind != 0; }

std::string EntryLabel(const ModelListEntry& entry) { return entry.Label(); }

void ReportAtEntry(CThread& context, const ModelListEntry& entry, int message,
                   std::initializer_list<ReportArg> args) {
  SetModelErrorLocation(context, entry);
  // The argument list takes the pointer from c_str(), so the label must stay in a local until the
  // report call returns.
  const std::string label = EntryLabel(entry);
  std::vector<ReportArg> values;
  values.emplace_back(message);
  values.emplace_back(&entry.place);
  values.emplace_back(label.c_str());
  for (const ReportArg& a : args) values.push_back(a);
  ReportMessageArgs(&context, 0, "EWt", values);
}

// Reports a rejected parameter value with the statement's place.
class EntryCheckOwner final : public IModelCheckOwner {
 public:
  // Keeps references only, so context and entry must outlive the owner. BindModelParameters passes
  // its local copy of the entry, which does.
  EntryCheckOwner(CThread& context, const ModelListEntry& entry) : context_(context), entry_(entry) {}
  void ReportModelCheck(const ModelCheckReport& report) override {
    SetModelErrorLocation(context_, entry_);
    const std::string label = entry_.Label();
    ReportMessage(&context_, 0, "sWtF", 'E', &entry_.place, label.c_str(), "%s", report.text.c_str());
  }

 private:
  CThread& context_;
  const ModelListEntry& entry_;
};

bool AnalysisSelected(CThread& context, const ModelBindingHooks& hooks) {
  // An installed hook decides alone; the current analysis type counts only without one.
  if (hooks.analysisSelected) return hooks.analysisSelected(context);
  return CurrentAnalysisType() > 0;
}

// Relative closeness used to snap pulse times written with rounding noise.
bool Close(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  // The limit is relative: 1e-6 and 1.000000000000001e-6 differ by 1e-21, which is under 1e-20,
  // and count as equal. Two zeros are equal through the scale test, while zero is not close to a
  // non-zero value.
  return scale == 0 || std::fabs(a - b) <= 1e-14 * scale;
}

int ParamIndex(int type, const char* name) { return ModelParamIndex(type, name); }

// Checks that need several parameters together, so they run once the whole statement is read. The
// diode step also applies without an analysis; the others are skipped then. A failure is reported
// here before kErrAlreadyReported is returned.
int TypeChecks(CThread& context, ModelRecord& model, const ModelListEntry& entry, bool analysis,
               bool textMode) {
  const int type = model.modelType;
  auto value = [&](int i) -> double& { return model.ModelValues[static_cast<std::size_t>(i)]; };
  if (type == kModelD) {
    const int level = ParamIndex(type, "LEVEL");
    // A diode that omits LEVEL but gives a parameter flagged kParamExtendedDiode becomes level 2.
    // The mark kSetByProgram tells this level from one the user wrote, and a LEVEL in the
    // statement is left alone.
    if (level >= 0 && !model.Given(level)) {
      bool extended = false;
      for (int i = 0; i < ListedParamCount(type) && !extended; ++i) {
        const ModelParameter* p = ModelParamRecord(type, i);
        extended = model.Given(i) && p && (p->Flags & kParamExtendedDiode) != 0;
      }
      if (extended) {
        value(level) = 2;
        model.ModelGiven[static_cast<std::size_t>(level)] = kSetByProgram;
        if (textMode && static_cast<std::size_t>(level) < model.parameterTexts.size())
          model.parameterTexts[static_cast<std::size_t>(level)] = "2";
      }
    }
  }
  if (!analysis) return 0;
  if (type == kModelPul) {
    int p[5];
    for (int i = 0; i < 5; ++i) {
      const std::string name = "P" + std::to_string(i + 1);
      p[i] = ParamIndex(type, name.c_str());
      if (p[i] < 0) return 0;
    }
    bool ordered;
    // A negative P2 or P4 is left out of the ordering, and only P1 <= P3 <= P5 is required.
    // Otherwise all five must not decrease.
    if (value(p[1]) < 0 || value(p[3]) < 0) {
      ordered = value(p[0]) <= value(p[2]) && value(p[2]) <= value(p[4]);
    } else {
      // Snapping goes upward from P2 and compares with the neighbour already snapped, so a P2 that
      // rounding put a hair below P1 becomes equal to it and passes the order test that follows.
      for (int i = 1; i < 5; ++i)
        if (Close(value(p[i]), value(p[i - 1]))) value(p[i]) = value(p[i - 1]);
      ordered = true;
      for (int i = 1; i < 5; ++i) ordered = ordered && value(p[i - 1]) <= value(p[i]);
    }
    if (!ordered) {
      ReportAtEntry(context, entry, kMsgPulseOrder, {});
      return kErrAlreadyReported;
    }
  } else if (type == kModelGasfet) {
    const int vbi = ParamIndex(type, "VBI"), vmax = ParamIndex(type, "VMAX");
    // Written as a negated "greater than", so equal values and a NaN are rejected too.
    if (vbi >= 0 && vmax >= 0 && !(value(vbi) > value(vmax))) {
      ReportAtEntry(context, entry, kMsgVbiNotAboveVmax, {});
      return kErrAlreadyReported;
    }
  } else if (type == kModelVswitch || type == kModelIswitch) {
    const bool voltage = type == kModelVswitch;
    const int on = ParamIndex(type, voltage ? "VON" : "ION"),
              off = ParamIndex(type, voltage ? "VOFF" : "IOFF");
    // This is an exact comparison: thresholds that differ at all are accepted, in either order.
    if (on >= 0 && off >= 0 && value(on) == value(off)) {
      ReportAtEntry(context, entry, voltage ? kMsgVonEqualsVoff : kMsgIonEqualsIoff, {});
      return kErrAlreadyReported;
    }
  }
  return 0;
}

}  // namespace

// The swap returns the hooks that were installed before, so a caller can put them back afterwards.
ModelBindingHooks SetModelBindingHooks(ModelBindingHooks hooks) {
  std::lock_guard<std::mutex> lock(g_hooksLock);
  std::swap(g_hooks, hooks);
  return hooks;
}

// Used while no warnings hook is installed. There is one list for the process, so all contexts
// without a hook share it.
ModelWarningList& DefaultModelWarnings() {
  static ModelWarningList list;
  return list;
}

void InitToleranceRecord(ToleranceRecord& tolerance) { tolerance = ToleranceRecord{}; }

// Returns how many characters belong to the specification, or 0 when the text is not a tolerance.
// The caller compares this with the length: "LOT/2/GAUSS" uses all 11, while "LOTX" uses 3 and
// BindModelParameters reports the "X".
std::size_t ParseToleranceSpec(std::string_view text, ToleranceSpec& spec, bool allowDev) {
  spec = ToleranceSpec{};
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const std::string_view word = text.substr(pos, 3);
  if (str_equal_nocase(word, "LOT")) {
    spec.dev = false;
  } else if (allowDev && str_equal_nocase(word, "DEV")) {
    spec.dev = true;
  } else {
    return 0;
  }
  pos += 3;
  const auto distribution = [&](std::string_view rest) -> std::uint8_t {
    if (str_equal_nocase(rest, "GAUSS")) return kDistributionGauss;
    if (str_equal_nocase(rest, "UNIFORM")) return kDistributionUniform;
    if (str_equal_nocase(rest, "WCASE")) return kDistributionWcase;
    return kDistributionDefault;
  };
  // The distribution word is the whole rest of the text, blanks aside.
  const auto trailing = [&](std::size_t from) {
    std::size_t end = text.size();
    while (end > from && IsBlank(text[end - 1])) --end;
    return text.substr(from, end - from);
  };
  if (pos < text.size() && text[pos] == '/') {
    std::size_t p = pos + 1;
    if (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
      // Up to 19 digits; the number saturates so that a long one can never
      // wrap below the limit of 100.
      long long n = 0;
      int digits = 0;
      while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && digits < 19) {
        // For "DEV/12345" n runs through 1, 12, 123, 1000, 1000, and ParseToleranceValue then
        // rejects it as 100 or more.
        n = std::min<long long>(n * 10 + (text[p] - '0'), 1000);
        ++p;
        ++digits;
      }
      spec.number = static_cast<int>(n);
      pos = p;
      if (pos < text.size() && text[pos] == '/') {
        // An unknown word leaves pos before the second slash, so "LOT/2/FOO" returns 5 and the
        // caller sees "/FOO" as unread text.
        const std::uint8_t d = distribution(trailing(pos + 1));
        if (d != kDistributionDefault) {
          spec.distribution = d;
          pos = text.size();
        }
      }
    } else {
      // Without a number the distribution may follow directly, as in "LOT/GAUSS". An unknown word
      // here leaves pos at the first slash.
      const std::uint8_t d = distribution(trailing(p));
      if (d != kDistributionDefault) {
        spec.distribution = d;
        pos = text.size();
      }
    }
  }
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// Returns an empty string on success, otherwise the error text. The record is written after all
// the checks, so a failure leaves it unchanged.
std::string ParseToleranceValue(ToleranceRecord& tolerance, CThread* context, double nominal,
                                std::string_view valueText, const ToleranceSpec& spec) {
  std::string text(valueText);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text.pop_back();
  }
  if (context && context->definitions) {
    std::string expanded;
    // When substitution fails, the text stays as written and CalculateText decides whether it is a
    // value.
    if (context->definitions->Substitute(expanded, 1, text, 0, kSubstEvaluate, 0, nullptr, -1) == 0)
      text = expanded;
  }
  const CalculatedValue result = CalculateText(text);
  if (result.code != 0) return result.error.empty() ? "Invalid tolerance " + text : result.error;
  double value = result.value.re;
  // A percentage is turned into an absolute amount of the parameter's value: "5%" of a nominal 200
  // gives 5 * 0.01 * 200 = 10. The percent field records only how it was written.
  if (percent && value != 0) value = value * 0.01 * nominal;
  if (spec.number != kNoToleranceNumber && spec.number >= 100) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, std::string(ProgramString(kStrToleranceNumber)).c_str(),
                  spec.dev ? "Dev" : "Lot");
    return buffer;
  }
  tolerance.percent = percent ? 1 : 0;
  if (spec.dev) {
    // The magnitude is stored, so a given DEV can never equal -1, the value AnyDevTolerance takes
    // as "no DEV".
    tolerance.dev = std::fabs(value);
    tolerance.devNumber = static_cast<std::uint8_t>(spec.number);
    tolerance.devDistribution = spec.distribution;
  } else {
    tolerance.lot = value;
    tolerance.lotNumber = static_cast<std::uint8_t>(spec.number);
    tolerance.lotDistribution = spec.distribution;
  }
  return {};
}

// Puts the record back to an unbound state of the given type: row and entry are -1, and values,
// texts and tolerances are dropped. The snapshot and tolerances are shared pointers, so records
// that share them keep theirs.
void ModelRecord::Init(int type) {
  modelType = type;
  definitionsRow = -1;
  entryIndex = -1;
  kind = type + 100;
  ModelValues.clear();
  ModelGiven.clear();
  ModelSnapshot.reset();
  tolerances.reset();
  parameterTexts.clear();
  textValues.clear();
  runTimeValues.clear();
}

// Must come before SetDefaults, SetText or any copy of values, which work within the slots sized
// here. A negative ValueCount gives no slots. Old texts are dropped because the zeroed slots no
// longer refer to them.
void ModelRecord::Allocate(int row, int type) {
  definitionsRow = row;
  modelType = type;
  const std::size_t slots = static_cast<std::size_t>(std::max(ModelTypeRow(type).ValueCount, 0));
  ModelValues.assign(slots, 0.0);
  ModelGiven.assign(slots, kNotGivenFlag);
  textValues.clear();
}

void ModelRecord::Free() { Init(modelType); }

void ModelRecord::SetDefaults() { SetDefaults(modelType, false); }

void ModelRecord::SetDefaults(int type, bool defaultsWanted) {
  // Slots of the record's own type; a text parameter owns a copy of its
  // default text, a type that presets -1 does so unless defaults are wanted.
  for (int i = 0; i < static_cast<int>(ModelValues.size()); ++i) {
    const ModelParameter* p = ModelParamRecord(type, i);
    if (!p) {
      ModelValues[static_cast<std::size_t>(i)] = 0;
      continue;
    }
    if (p->ValueType == kValueText) {
      // SetText, not a plain store, because the slot has to refer to a copy that this record owns.
      SetText(i, p->DefaultText ? p->DefaultText : "");
    } else {
      ModelValues[static_cast<std::size_t>(i)] = NewModelValue(type, i, defaultsWanted);
    }
  }
  // A record that keeps value texts shows each default as the model
  // statement writer would.
  for (std::size_t i = 0; i < parameterTexts.size() && i < ModelValues.size(); ++i)
    parameterTexts[i] = FormatModelParamValue(ModelValues[i], static_cast<int>(i), type, Text(static_cast<int>(i)));
}

// An index without a text yields an empty string, not null. The pointer holds until that text is
// set again or the texts are cleared.
const char* ModelRecord::Text(int index) const {
  const auto it = textValues.find(index);
  return it == textValues.end() ? "" : it->second.c_str();
}

void ModelRecord::SetText(int index, std::string_view text) {
  // An index outside the allocated slots is ignored without an error.
  if (index < 0 || static_cast<std::size_t>(index) >= ModelValues.size()) return;
  std::string& owner = textValues[index];
  owner = std::string(text);
  // The slot is renewed at each change, since assigning to the string can move its characters.
  ModelValues[static_cast<std::size_t>(index)] = TextSlot(owner.c_str());
}

bool ModelRecord::AnyDevTolerance() const {
  // A dev of -1 means that no DEV was given. FindModel asks this to decide whether a bound record
  // may be handed out again.
  if (!tolerances || IsDigitalType(modelType)) return false;
  return std::any_of(tolerances->begin(), tolerances->end(),
                     [](const ToleranceRecord& t) { return t.dev != -1; });
}

// The name is compared, without regard to case, with the scoped name. Private copies carry the
// same scoped name as their source, so the first record in list order is returned.
ModelRecord* FindBoundModel(CThread& context, int modelType, std::string_view name) {
  if (modelType < 0 || modelType >= kModelTypeCount) return nullptr;
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) {
    auto* m = static_cast<ModelRecord*>(n);
    if (str_equal_nocase(m->scopedName, name)) return m;
  }
  return nullptr;
}

namespace {
// How parts of a model type's component type are generated (NPN and PNP
// share the bipolar kind); -1 for none.
int GenerationKindOf(int modelType) {
  const int row = ModelTypeRow(modelType).DefinitionIndex;
  // A row of 0 or below, or one outside the definitions, counts as having no component type.
  if (row <= 0 || !IsDefinitionIndex(row)) return -1;
  const auto kind = static_cast<int>(ComponentTypeRow(row).generate);
  return kind == static_cast<int>(GenerateOp::kNone) ? -1 : kind;
}
}  // namespace

ModelRecord* FindBoundModelOfKind(CThread& context, int modelType, std::string_view name, int* foundType) {
  *foundType = -1;
  if (modelType < 0 || modelType >= kModelTypeCount) return nullptr;
  // The requested type is tried first, so a model of a related type is returned only when the
  // exact type has none of that name.
  if (ModelRecord* m = FindBoundModel(context, modelType, name)) {
    *foundType = modelType;
    return m;
  }
  const int kind = GenerationKindOf(modelType);
  if (kind < 0) return nullptr;
  for (int t = 0; t < kModelTypeCount; ++t) {
    if (t == modelType || GenerationKindOf(t) != kind) continue;
    if (ModelRecord* m = FindBoundModel(context, t, name)) {
      *foundType = t;
      return m;
    }
  }
  return nullptr;
}

// Writes the value into the snapshot as well as the working slot; otherwise the next
// RestoreModelReferenceValues would undo it. A negative index or one past the slots changes
// nothing there.
void SetModelParameter(ModelRecord& model, int index, double value) {
  const auto slot = static_cast<std::size_t>(index);
  if (index < 0) return;
  if (slot < model.ModelValues.size()) {
    model.ModelValues[slot] = value;
    if (slot < model.ModelGiven.size()) model.ModelGiven[slot] = kSetByProgram;
  }
  if (model.ModelSnapshot && slot < model.ModelSnapshot->size()) (*model.ModelSnapshot)[slot] = value;
}

double ModelReferenceValue(const ModelRecord& model, int index) {
  const auto slot = static_cast<std::size_t>(index);
  if (index < 0) return 0;
  // A record without a snapshot, such as one from BindTemporaryModel, answers with its working
  // value. An index out of range gives 0.
  if (model.ModelSnapshot && slot < model.ModelSnapshot->size()) return (*model.ModelSnapshot)[slot];
  return slot < model.ModelValues.size() ? model.ModelValues[slot] : 0;
}

namespace {
// A model value that reads the run temperature (TEMP, TEMPER) and no
// quantity of the solution: its value at the context's temperature, on the
// working values. One that also reads time, a node or a random draw keeps
// the value its statement gave.
void EvaluateTemperatureValues(CThread& context, ModelRecord& model) {
  for (const auto& [index, text] : model.runTimeValues) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.ModelValues.size()) continue;
    // An evaluation that fails leaves the slot with the reference value that
    // RestoreModelReferenceValues has just put there.
    const ExpressionOutcome out =
        Services::Expressions().Evaluate(&context, text, kExprMaskRun, kExprMaskCommon, 0);
    if (out.code == 0 && (out.dependencies & kExprTemperatureBit) &&
        !(out.dependencies & kExprNonConstantBits))
      model.ModelValues[static_cast<std::size_t>(index)] = out.value[0];
  }
}
}  // namespace

void RestoreModelReferenceValues(CThread& context) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    // The type's parameter records, looked up once for all its models.
    const ModelParameter* records = ModelParamRecord(type, 0);
    const std::size_t listed = records ? static_cast<std::size_t>(ListedParamCount(type)) : 0;
    for (CNode* n = context.modelLists[type].head; n; n = n->next) {
      auto* model = static_cast<ModelRecord*>(n);
      if (!model->ModelSnapshot) continue;
      const std::vector<double>& reference = *model->ModelSnapshot;
      // The snapshot covers listed parameters only, so further slots of the record keep their
      // working values.
      const std::size_t count = std::min({reference.size(), model->ModelValues.size(), listed});
      for (std::size_t i = 0; i < count; ++i)
        // Text parameters' slots refer to their texts: left alone.
        if (records[i].ValueType == kValueNumber) model->ModelValues[i] = reference[i];
      // Runs after the reference values are back, because it overwrites some of them with values
      // at the present temperature.
      if (!model->runTimeValues.empty()) EvaluateTemperatureValues(context, *model);
    }
  }
}

// Texts are copied through SetText: a bare copy of the slot would point into the source's string
// and dangle once the source is freed. The destination must be allocated already, since slots
// beyond the shorter record are not copied.
void CopyModelValues(ModelRecord& destination, const ModelRecord& source, int count) {
  const int n = std::min(
      {count, static_cast<int>(destination.ModelValues.size()), static_cast<int>(source.ModelValues.size())});
  const ModelParameter* records = ModelParamRecord(source.modelType, 0);
  const int listed = records ? ListedParamCount(source.modelType) : 0;
  for (int i = 0; i < n; ++i) {
    const ModelParameter* p = i < listed ? &records[i] : nullptr;
    // Slot 27 of the BSIM4 types holds a text whatever its record says.
    const bool bsim4Text = (source.modelType == 39 || source.modelType == 40) && i == 27 && *source.Text(i);
    if ((p && p->ValueType == kValueText) || bsim4Text)
      destination.SetText(i, source.Text(i));
    else
      destination.ModelValues[static_cast<std::size_t>(i)] = source.ModelValues[static_cast<std::size_t>(i)];
  }
}

int GetRecordSourceFlag(const ModelListEntry& entry) {
  // An entry without a file has flag 0, and so has one whose file index is out of range.
  if (entry.place.fileIndex < 0) return 0;
  try {
    return engine::GetSourceFlag(entry.place.fileIndex);
  } catch (const std::out_of_range&) {
    return 0;
  }
}

// Takes the text between the first "(" and the last ")", so "F(1 (2) 3)" gives "1 (2) 3". A
// missing closing parenthesis takes the rest: "F(1 2" gives "1 2". Without "(" the result is empty
// and found is false.
std::string SplitCallText(std::string_view text, bool* found) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (found) *found = open != std::string_view::npos;
  if (open == std::string_view::npos) return {};
  if (close == std::string_view::npos || close < open) return std::string(text.substr(open + 1));
  return std::string(text.substr(open + 1, close - open - 1));
}

std::string FormatModelParamValue(double slot, int index, int modelType, const char* text, int precision,
                                  char format) {
  const ModelParameter* p = ModelParamRecord(modelType, index);
  if (!p) return {};
  if (p->ValueType != kValueNumber) {
    const char* t = text;
    // Without a text from the caller, the address is taken back out of the slot, as TextSlot
    // stored it; the owning record must still be alive.
    if (p->ValueType == kValueText && !t)
      t = reinterpret_cast<const char*>(std::bit_cast<std::uintptr_t>(slot));
    return ModelValueText(*p, slot, t);
  }
  if (IsNotGiven(slot)) return "undefined";
  // A level prints as a whole number, 3.0 as "3". The bound of 2e9 keeps the conversion to an
  // integer within range.
  if ((p->Flags & kParamLevel) != 0 && slot == std::trunc(slot) && std::fabs(slot) < 2e9)
    return std::to_string(static_cast<long long>(slot));
  if (precision == 12 && format == 0) return ModelValueText(*p, slot);
  std::string out = FormatNumber(slot, precision, format, 2130);
  return std::string(str_trim_blanks(out));
}

// Appends an empty warning. Like Record, it turns an allocation failure into a result code instead
// of letting the exception out.
int ModelWarningList::AddRunWarning() {
  std::lock_guard<std::mutex> lock(lock_);
  try {
    warnings_.emplace_back();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

void ModelWarningList::FreeRunWarnings() {
  std::lock_guard<std::mutex> lock(lock_);
  warnings_.clear();
}

int ModelWarningList::Record(const ModelWarning& warning) {
  std::lock_guard<std::mutex> lock(lock_);
  try {
    warnings_.push_back(warning);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

// The copy is made under the lock, so the caller can walk it while other threads go on recording.
std::vector<ModelWarning> ModelWarningList::Snapshot() const {
  std::lock_guard<std::mutex> lock(lock_);
  return warnings_;
}

ModelWarningList* RunWarningList(CThread& context) {
  const ModelBindingHooks hooks = Hooks();
  // An installed hook may return null, in which case RecordModelWarning drops the warning and
  // returns 0.
  return hooks.warnings ? hooks.warnings(context) : &DefaultModelWarnings();
}

// BindModelParameters uses kind 1 for an unknown parameter name and 2 for a repeated one. An entry
// index out of range still records the text, without model name and place.
int RecordModelWarning(CThread& context, int entryIndex, std::string_view text, int kind) {
  ModelWarningList* list = RunWarningList(context);
  if (!list) return 0;
  ModelWarning w;
  w.text = std::string(text);
  w.entryIndex = entryIndex;
  w.kind = kind;
  ModelList& models = CurrentModelList(context);
  if (entryIndex >= 0 && entryIndex < models.Count()) {
    w.modelName = models.entries[static_cast<std::size_t>(entryIndex)].name;
    w.place = models.entries[static_cast<std::size_t>(entryIndex)].place;
  }
  return list->Record(w);
}

// A family's model warning goes to the run's list beside the model
// statements; the rest of the context's load services is
// engine/context/load_services.cpp.
void ContextLoadServices::RecordModelWarning(int entryIndex, std::string_view text, int kind) {
  orvx::RecordModelWarning(context_, entryIndex, text, kind);
}

// Reads the statement's text as a run of names with values and tolerances, starting from the
// defaults and parent values already in the record. A record whose parameterTexts are allocated is
// read in text mode: values are kept as written, not substituted or evaluated. Without a valid
// entry it does nothing and returns 0. Otherwise the result is 0 or the code of the first step
// that fails.
int BindModelParameters(CThread& context, ModelRecord& model, DrawingItem* part) {
  ModelList& list = CurrentModelList(context);
  if (model.entryIndex < 0 || model.entryIndex >= list.Count()) return 0;
  // Entries may be appended while definitions load libraries: work on a copy.
  const ModelListEntry entry = list.entries[static_cast<std::size_t>(model.entryIndex)];
  const ModelBindingHooks hooks = Hooks();
  const bool textMode = !model.parameterTexts.empty();
  const int type = model.modelType;
  const int scope = entry.place.macroInstance;
  const std::string label = entry.Label();

  std::string text = entry.parameterText;
  if (ModelTextSwitch() && entry.place.placeKind != kModelPlacePart) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') {
        // Line breaks and the continuation "+" become blanks, so "IS=1" followed by a line "+N=2"
        // reads as two parameters. The length does not change.
        text[i] = ' ';
        if (i + 1 < text.size() && text[i + 1] == '+') text[i + 1] = ' ';
      }
  }

  // A tolerance names no parameter itself, so lastParam remembers the one it follows. It stays -1
  // until a known parameter has been read, and a tolerance before that is an error.
  int lastParam = -1;
  std::string lastTolerancePara;
  int restarts = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (IsBlank(text[pos])) {
      ++pos;
      continue;
    }
    const std::size_t nameStart = pos;
    while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != '=') ++pos;
    const std::string name = text.substr(nameStart, pos - nameStart);
    // The name is empty when the text has "=" where a name should start, as in "= 5".
    if (name.empty()) {
      ReportAtEntry(context, entry, kMsgMissingItem, {"<parameter name>"});
      return kErrAlreadyReported;
    }
    if (name == ")") {
      ReportAtEntry(context, entry, 11903, {")"});
      return kErrAlreadyReported;
    }
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    // The "=" is optional: "IS 1E-14" reads the same as "IS=1E-14".
    if (pos < text.size() && text[pos] == '=') ++pos;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::size_t valueStart = pos;
    std::string value;
    bool quoted = false;
    const int index = ModelParamIndex(type, name);
    const ModelParameter* record = index >= 0 ? ModelParamRecord(type, index) : nullptr;
    if (pos < text.size() && text[pos] == '"') {
      quoted = true;
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close + 1;
      // Quotes stay on a numeric value, where they are removed before evaluation, and in text
      // mode, which keeps the source form. Other values lose them here. Without a closing quote
      // the value runs to the end of the text.
      const bool keepQuotes = (record && record->ValueType == kValueNumber) || textMode;
      value = keepQuotes ? text.substr(pos, end - pos)
                         : text.substr(pos + 1, (close == std::string::npos ? text.size() : close) - pos - 1);
      pos = end;
    } else {
      // One field: a braced or parenthesised group is taken whole.
      int depth = 0;
      // Blanks end the value only at depth 0, so "{A + B}" is one field. A surplus closing bracket
      // does not take the depth below 0, and an unclosed group takes the rest of the text.
      while (pos < text.size() && (depth > 0 || !IsBlank(text[pos]))) {
        if (text[pos] == '{' || text[pos] == '(') ++depth;
        if ((text[pos] == '}' || text[pos] == ')') && depth > 0) --depth;
        ++pos;
      }
      value = std::string(str_trim_blanks(text.substr(valueStart, pos - valueStart)));
    }
    // Quoted values skip this step, so definitions are not substituted into them here. Text mode
    // skips it to keep the names as written.
    if (!textMode && !quoted && !value.empty() && context.definitions) {
      std::string substituted;
      const int rc =
          context.definitions->Substitute(substituted, scope, value, 0, kSubstEvaluate, 0, &entry.place, -1);
      if (rc != 0) return rc;
      // A changed value is put back into the text and the parameter is read again from its name,
      // so a definition that expands to "5 N=2" yields a further parameter N. The limit of 10000
      // restarts ends definitions that keep changing; after that the value is taken as it stands.
      if (substituted != value && restarts < 10000) {
        ++restarts;
        text = text.substr(0, valueStart) + substituted + " " + text.substr(pos);
        pos = nameStart;
        continue;
      }
    }

    ToleranceSpec spec;
    // LOT and DEV are recognised only when the record has tolerances, which PrepareAllocations
    // gives to analog bindings. In a digital model such a name falls through to the parameter
    // lookup.
    const std::size_t used = model.tolerances ? ParseToleranceSpec(name, spec, true) : 0;
    if (used > 0) {
      if (lastParam < 0) {
        ReportAtEntry(context, entry, kMsgToleranceFirst, {name.c_str()});
        return kErrAlreadyReported;
      }
      const ModelParameter* last = ModelParamRecord(type, lastParam);
      const std::string lastName = last && last->Name ? last->Name : "";
      // Characters left after the specification, such as the "X" of "LOTX", are reported and end
      // the binding.
      if (used < name.size()) {
        const std::string rest = name.substr(used);
        SetModelErrorLocation(context, entry);
        ReportMessage(&context, 0, "EWtMM", 11903, &entry.place, label.c_str(), "Model:", entry.name.c_str(),
                      "Parameter:", lastName.c_str(), rest.c_str());
        return kErrAlreadyReported;
      }
      model.hasTolerances = 1;
      if (hooks.addToleranceRow) {
        // A second specification of the same parameter extends its row,
        // separated by character 2.
        const bool append = lastName == lastTolerancePara;
        // Character 1 separates the specification from its value. For "R=1 LOT=5% DEV=1%" the hook
        // gets the LOT item first, then the DEV item with append set and character 2 in front.
        const std::string item = (append ? "\x02" : "") + name + "\x01" + value;
        hooks.addToleranceRow(context, label, lastName, item, append);
      }
      lastTolerancePara = lastName;
      if (textMode) {
        std::string& t = model.parameterTexts[static_cast<std::size_t>(lastParam)];
        t += " " + name + "=" + value;
      } else {
        ToleranceRecord& tolerance = (*model.tolerances)[static_cast<std::size_t>(lastParam)];
        // A percentage refers to the value already stored for lastParam, which is why the
        // parameter must be read before its tolerance.
        const std::string error = ParseToleranceValue(
            tolerance, &context, model.ModelValues[static_cast<std::size_t>(lastParam)], value, spec);
        if (!error.empty()) {
          SetModelErrorLocation(context, entry);
          const std::string number = std::to_string(spec.number);
          ReportMessage(&context, 0, "sWtMMMF", 'E', &entry.place, label.c_str(),
                        "Model:", entry.name.c_str(), "Parameter:", lastName.c_str(),
                        spec.dev ? "Dev #:" : "Lot #:", number.c_str(), "%s", error.c_str());
          return kErrAlreadyReported;
        }
      }
      continue;
    }

    if (index < 0 || !record) {
      // An unknown name is a warning, not an error; its value is skipped and reading goes on.
      RecordModelWarning(context, model.entryIndex, name, 1);
      continue;
    }
    // A repeated name is listed as a warning and the later value replaces the earlier one.
    if (model.Given(index)) RecordModelWarning(context, model.entryIndex, name, 2);
    model.ModelGiven[static_cast<std::size_t>(index)] = kGivenByUser;
    lastParam = index;
    // Drops an expression kept from an earlier value or from the AKO parent; otherwise the
    // temperature pass could overwrite the new value with the old expression.
    std::erase_if(model.runTimeValues, [index](const auto& r) { return r.first == index; });
    if (textMode) {
      model.parameterTexts[static_cast<std::size_t>(index)] = value;
      continue;
    }
    if (record->ValueType == kValueNumber) {
      if (value.empty()) {
        ReportAtEntry(context, entry, kMsgMissingValue, {"<value>", name.c_str()});
        return kErrAlreadyReported;
      }
      std::string expression = value;
      // Only a complete pair of quotes is removed, so the calculator sees the expression inside.
      if (expression.size() >= 2 && expression.front() == '"' && expression.back() == '"')
        expression = expression.substr(1, expression.size() - 2);
      CalculatedValue result = CalculateText(expression);
      // The temperature is the context's: its value is checked and kept as
      // at the run temperature, not as the calculator's 0 (the model check
      // takes it again at each temperature).
      if (result.code == 0 && result.runTime &&
          (result.runTimeOperand == "TEMP" || result.runTimeOperand == "TEMPER")) {
        double v = 0;
        int runDependent = 0;
        if (EvaluateTextForRun(&context, expression.c_str(), &v, &runDependent, nullptr) == 0)
          result.value.re = v;
      }
      if (result.code != 0) {
        // Quantities of the circuit (node voltages, part currents) are known
        // only to the circuit's evaluator; what it can evaluate is kept for
        // the run when it depends on the run.
        double v = 0;
        int runDependent = 0;
        if (EvaluateTextForRun(&context, expression.c_str(), &v, &runDependent, nullptr) == 0) {
          result.code = 0;
          result.value.re = v;
          // A value the circuit evaluator finds constant is stored as a plain number; one that
          // depends on the run is also kept as an expression below.
          result.runTime = runDependent != 0;
        }
      }
      if (result.code != 0) {
        // For a part's kModelTrn model, slots 4 to 7 may hold what cannot be evaluated now. The
        // text goes to the part as an attribute, index 5 as L_VALUE for example, and the slot is
        // set to 0 instead of failing.
        if (type == kModelTrn && part && index >= 4 && index <= 7) {
          static const char* const kAttributes[] = {"R_VALUE", "L_VALUE", "G_VALUE", "C_VALUE"};
          AttributeNode* node =
              SetAttribute(part, LookupAttributeIndex(kAttributes[index - 4]), value.c_str());
          if (!node) return kErrOutOfMemory;
          node->displayFlags |= kAttrTransient;
          model.ModelValues[static_cast<std::size_t>(index)] = 0;
          continue;
        }
        ReportAtEntry(context, entry, kMsgValueNotEvaluated, {value.c_str(), name.c_str()});
        return kErrAlreadyReported;
      }
      model.ModelValues[static_cast<std::size_t>(index)] = result.value.re;
      // The number stays as the reference value and the expression is kept beside it for later
      // evaluation. The context's flag is cleared again by FreeModelRecords.
      if (result.runTime) {
        context.runTimeModels = 1;
        model.runTimeValues.emplace_back(index, expression);
      }
    } else if (record->ValueType == kValueStateChar) {
      // Only the first character counts, in upper case; an empty value is stored as character 0.
      const unsigned char c =
          value.empty() ? 0 : static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(value[0])));
      model.ModelValues[static_cast<std::size_t>(index)] = StateCharSlot(c);
    } else {
      model.SetText(index, value);
    }
  }

  const bool analysis = AnalysisSelected(context, hooks);
  // Text mode leaves the statement's values unevaluated, so the slots would not show what the
  // statement says and the range checks are skipped.
  if (analysis && !textMode) {
    EntryCheckOwner owner(context, entry);
    for (int i = 0; i < ListedParamCount(type); ++i) {
      const ModelParameter* p = ModelParamRecord(type, i);
      if (!model.Given(i) || !p || p->ValueType == kValueText) continue;
      // The statement's LEVEL already chose the row, by the truncated value;
      // it is not held to the row's own level as an edited value is.
      if (CheckModelParameterValue(&owner, "", "", label, i, type,
                                   model.ModelValues[static_cast<std::size_t>(i)], -1, false) != 0)
        return kErrAlreadyReported;
    }
    const int t = ModelTypeRow(type).TempParamIndex;
    // The three parameters after the type's temperature parameter exclude one another. With t =
    // 10, at most one of 11, 12 and 13 may be given.
    if (t > 0 && (model.Given(t + 1) + model.Given(t + 2) + model.Given(t + 3)) > 1) {
      ReportAtEntry(context, entry, kMsgTwoTemperatureModes, {});
      return kErrAlreadyReported;
    }
  }
  // Called without an analysis and in text mode too, because the diode level has to be settled
  // there as well.
  if (int rc = TypeChecks(context, model, entry, analysis && !textMode, textMode); rc != 0) return rc;
  // The sanity hook comes last and sees values after the checks above, with pulse times already
  // snapped.
  if (analysis && hooks.checkSanity)
    if (int rc = hooks.checkSanity(context, model); rc != 0) return rc;
  return 0;
}

namespace {

// Copies the parent's values (all but the four temperature parameters).
void InheritFromParent(ModelRecord& model, const ModelRecord& parent) {
  const int t = ModelTypeRow(parent.modelType).TempParamIndex;
  const int count =
      std::min({ListedParamCount(model.modelType), ListedParamCount(parent.modelType),
                static_cast<int>(model.ModelValues.size()), static_cast<int>(parent.ModelValues.size())});
  for (int i = 0; i < count; ++i) {
    // With t = 10, slots 10 to 13 are skipped and keep the child's defaults.
    if (t > 0 && i >= t && i < t + 4) continue;
    const ModelParameter* p = ModelParamRecord(parent.modelType, i);
    if (p && p->ValueType == kValueText)
      model.SetText(i, parent.Text(i));
    else
      model.ModelValues[static_cast<std::size_t>(i)] = parent.ModelValues[static_cast<std::size_t>(i)];
    // The given marks are inherited too, so later tests of Given see a parent's parameter as given
    // in the child.
    model.ModelGiven[static_cast<std::size_t>(i)] = parent.ModelGiven[static_cast<std::size_t>(i)];
    if (!model.parameterTexts.empty() && !parent.parameterTexts.empty())
      model.parameterTexts[static_cast<std::size_t>(i)] = parent.parameterTexts[static_cast<std::size_t>(i)];
  }
  // Run-time values come along with the values they fill (the model's own
  // parameters, read after this, replace them).
  for (const auto& [index, text] : parent.runTimeValues)
    if (index < count && !(t > 0 && index >= t && index < t + 4))
      model.runTimeValues.emplace_back(index, text);
}

// Steps 7 and 8 of a new binding: defaults, the AKO parent, the text.
int FillNewBinding(CThread& context, ModelRecord& model, ModelListEntry* entry, int entryIndex,
                   DrawingItem* part, bool textMode) {
  // The order decides which value wins: defaults first, then the parent, then the statement's own
  // text.
  model.SetDefaults();
  if (!entry) return 0;
  if (entry->hasAkoParent && !ReaderSwitches().keepCase && !context.regeneratingSections) {
    const int parentIndex =
        FindModelEntry(context, entry->modelType, entry->place.macroInstance, entry->akoParentName, nullptr);
    ModelList& list = CurrentModelList(context);
    // The entry is fetched by index after the lookup, and again further down after FindModel,
    // because entries appended in between can invalidate a reference or pointer.
    ModelListEntry& e = list.entries[static_cast<std::size_t>(entryIndex)];
    e.akoParentIndex = parentIndex;
    if (parentIndex < 0) {
      ReportAtEntry(context, e, kMsgAkoParentMissing, {e.akoParentName.c_str()});
      return kErrAlreadyReported;
    }
    // A marked parent is already being bound further up this chain. If A names B and B names A, A
    // is marked when B looks for its parent, so the loop is reported instead of recursing without
    // end.
    if (list.entries[static_cast<std::size_t>(parentIndex)].visitMark) {
      ReportAtEntry(context, e, kMsgAkoLoop, {e.akoParentName.c_str()});
      return kErrAlreadyReported;
    }
    int result = 0;
    // Type -2 marks a nested call, which leaves the visit marks of the chain in place. The parent
    // is bound in the same mode, so texts can be inherited in text mode.
    ModelRecord* parent = FindModel(context, part, -2, parentIndex, textMode, false, &result);
    if (!parent) return result != 0 ? result : kErrAlreadyReported;
    // A plain pointer to a record that the context's list owns; FreeModelRecords clears it when
    // the records go.
    CurrentModelList(context).entries[static_cast<std::size_t>(entryIndex)].akoParentModel = parent;
    InheritFromParent(model, *parent);
  }
  if (int rc = BindModelParameters(context, model, part); rc != 0) return rc;
  CurrentModelList(context).entries[static_cast<std::size_t>(entryIndex)].bound = 1;
  return 0;
}

void PrepareAllocations(ModelRecord& model, int row, int type, bool textMode, bool withTolerances) {
  // What is allocated here steers the reading later: BindModelParameters takes a non-empty
  // parameterTexts as text mode and reads LOT and DEV only when tolerances exist. It must
  // therefore run before FillNewBinding.
  model.Allocate(row, type);
  const int params = ListedParamCount(type);
  if (textMode) model.parameterTexts.assign(static_cast<std::size_t>(params), std::string());
  if (withTolerances)
    model.tolerances = std::make_shared<std::vector<ToleranceRecord>>(static_cast<std::size_t>(params));
}

}  // namespace

// Returns a record from the context's list, binding it first if needed, or null with a code in
// result. The list owns the record, so the caller must not delete it. An allocation failure
// becomes kErrOutOfMemory.
ModelRecord* FindModel(CThread& context, DrawingItem* part, int modelType, int entryIndex, bool textMode,
                       bool defaultsOnly, int* result) {
  int dummy = 0;
  if (!result) result = &dummy;
  *result = 0;
  try {
    // Only these types read the statement. For others the record holds defaults, even when an
    // entry supplies the type and name.
    const bool bindsEntry = !defaultsOnly && (modelType == -2 || modelType == -1 || modelType == kModelCore ||
                                              modelType == kModelUio);
    ModelList& list = CurrentModelList(context);
    if (entryIndex >= list.Count()) entryIndex = -1;
    if (bindsEntry && entryIndex < 0) {
      *result = kErrAlreadyReported;
      return nullptr;
    }
    // An outermost call clears the marks of earlier bindings; a nested call for an AKO parent
    // keeps them, or loops would go unseen.
    if (modelType != -2)
      for (ModelListEntry& e : list.entries) e.visitMark = 0;
    ModelListEntry* entry = entryIndex >= 0 ? &list.entries[static_cast<std::size_t>(entryIndex)] : nullptr;
    int type = modelType;
    bool privateCopy = false;
    if (entry) {
      entry->visitMark = 1;
      // The entry's own level type replaces the type passed in, so -1 and -2 are resolved here.
      // The range check below catches what remains unresolved.
      type = entry->levelType;
      const ModelBindingHooks hooks = Hooks();
      const bool digital = IsDigitalType(type);
      privateCopy = entry->modelType == kModelTrn || (digital && context.options.PRIVATEDIGITAL) ||
                    (!digital && context.options.PRIVATEANALOG) ||
                    (hooks.privateRun && hooks.privateRun(context));
    }
    if (type < 0 || type >= kModelTypeCount) {
      *result = kErrAlreadyReported;
      return nullptr;
    }
    const int row = entry ? context.definitionsRow : -1;
    const int boundEntry = bindsEntry ? entryIndex : -1;
    CNodeList& records = RecordList(context, type);

    ModelRecord* shared = nullptr;
    // Records of kModelTrn are bound afresh at each call, since BindModelParameters may store
    // attributes on the calling part.
    if (!(entry && entry->modelType == kModelTrn)) {
      for (CNode* n = records.head; n; n = n->next) {
        auto* m = static_cast<ModelRecord*>(n);
        // A match needs the same row, entry, defaults state and text mode. Copies are passed over
        // through sourceModel, so a new copy is taken from an original.
        if (m->definitionsRow == row && m->entryIndex == boundEntry && m->defaultsOnly == !bindsEntry &&
            !m->sourceModel && m->parameterTexts.empty() == !textMode) {
          shared = m;
          break;
        }
      }
    }
    ModelRecord* model = nullptr;
    // With a DEV tolerance or a private run, later callers get their own copy instead of the bound
    // record itself. The first caller receives the original.
    if (shared && !privateCopy && !shared->AnyDevTolerance()) {
      model = shared;
    } else {
      model = NewRecord(records, type + 100);
      if (!model) {
        *result = kErrOutOfMemory;
        return nullptr;
      }
      records.Add(model);
      model->modelType = type;
      model->entryIndex = boundEntry;
      model->defaultsOnly = !bindsEntry;
      const bool analog = !IsDigitalType(type);
      if (shared) {
        PrepareAllocations(*model, row, type, textMode, false);
        // The copy shares the reference values with its source: a SetModelParameter on either
        // record changes the reference value of both. The working values, copied next, are
        // separate.
        model->ModelSnapshot = shared->ModelSnapshot;
        CopyModelValues(*model, *shared, static_cast<int>(shared->ModelValues.size()));
        model->ModelGiven = shared->ModelGiven;
        model->runTimeValues = shared->runTimeValues;
        if (analog) {
          model->tolerances = shared->tolerances;
          model->hasTolerances = shared->hasTolerances;
        }
        if (textMode) model->parameterTexts = shared->parameterTexts;
        model->sourceModel = shared;
      } else {
        // Defaults-only and digital records get no tolerance vector.
        PrepareAllocations(*model, row, type, textMode, analog && entry && bindsEntry);
        model->ModelSnapshot = std::make_shared<std::vector<double>>();
      }
      if (entry) model->scopedName = MakeScopedName(&context, entry->name, entry->place.macroInstance);
      if (!shared) {
        const int rc =
            FillNewBinding(context, *model, bindsEntry ? entry : nullptr, entryIndex, part, textMode);
        if (rc != 0) {
          // The record was already in the list, so a failed binding has to take it out again or a
          // later search would find it half filled.
          records.RemoveAndFree(model);
          *result = rc;
          return nullptr;
        }
        const int params = std::min(ListedParamCount(type), static_cast<int>(model->ModelValues.size()));
        // Taken after the whole binding, so the reference includes parent values, the statement's
        // values and those set by TypeChecks.
        model->ModelSnapshot->assign(model->ModelValues.begin(), model->ModelValues.begin() + params);
      }
    }
    const ModelBindingHooks hooks = Hooks();
    // Runs for a reused record as well as for a new one.
    if (hooks.prepareRun) hooks.prepareRun(context, *model);
    return model;
  } catch (const std::bad_alloc&) {
    *result = kErrOutOfMemory;
    return nullptr;
  }
}

ModelRecord* LookupModel(CThread& context, DrawingItem* part, int modelType, int entryIndex, int* result) {
  return FindModel(context, part, modelType, entryIndex, false, false, result);
}

// Binds an entry into a record outside the context's lists, so searches by name do not find it. An
// AKO parent, however, is bound through FindModel and stays listed. On success the caller owns the
// record and must pass it to FreeTemporaryModel.
ModelRecord* BindTemporaryModel(CThread& context, int entryIndex, int* result, bool textMode) {
  int dummy = 0;
  if (!result) result = &dummy;
  *result = 0;
  ModelList& list = CurrentModelList(context);
  if (entryIndex < 0 || entryIndex >= list.Count()) {
    *result = kErrAlreadyReported;
    return nullptr;
  }
  try {
    ModelListEntry& entry = list.entries[static_cast<std::size_t>(entryIndex)];
    const int type = entry.levelType;
    if (type < 0 || type >= kModelTypeCount) {
      *result = kErrAlreadyReported;
      return nullptr;
    }
    // The marks are reset here because no outer FindModel call does it for this binding.
    for (ModelListEntry& e : list.entries) e.visitMark = 0;
    entry.visitMark = 1;
    // Owned by a unique_ptr until release, so an error return or an exception frees the record.
    auto model = std::make_unique<ModelRecord>();
    model->next = model->prev = nullptr;
    model->kind = type + 100;
    model->entryIndex = entryIndex;
    PrepareAllocations(*model, context.definitionsRow, type, textMode, !IsDigitalType(type));
    const int rc = FillNewBinding(context, *model, &entry, entryIndex, nullptr, textMode);
    if (rc != 0) {
      *result = rc;
      return nullptr;
    }
    return model.release();
  } catch (const std::bad_alloc&) {
    *result = kErrOutOfMemory;
    return nullptr;
  }
}

void FreeTemporaryModel(ModelRecord* model) { delete model; }

// Every record pointer obtained from FindModel is invalid after this call.
void FreeModelRecords(CThread& context) {
  ++context.netlistSerial;
  for (CNodeList& list : context.modelLists) list.FreeAll();
  context.runTimeModels = 0;
  // The statement entries outlive the records, so their parent pointers are cleared or they would
  // dangle.
  for (ModelList& list : context.modelStatementLists)
    for (ModelListEntry& e : list.entries) e.akoParentModel = nullptr;
}

ModelRecord* FindModelRecord(CThread& context, int modelType, int row, std::string_view scopedName) {
  if (modelType < 0 || modelType >= kModelTypeCount) return nullptr;
  for (CNode* n = context.modelLists[modelType].head; n; n = n->next) {
    auto* m = static_cast<ModelRecord*>(n);
    // The definitions row must match as well as the name, unlike in FindBoundModel.
    if (m->definitionsRow == row && str_equal_nocase(m->scopedName, scopedName)) return m;
  }
  return nullptr;
}

}  // namespace orvx
