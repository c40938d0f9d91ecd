/*
 * Serves the limit fields of six analysis types from constant tables, where a type number picks
 * the table and a field number picks the row. The accessors test both numbers before indexing and
 * return a neutral result for a bad one. Label texts are the exception to constant data: they are
 * read on first request into a cache under a lock and stay there until the cache is freed. A
 * separate path turns the text of a limit into numbers by splitting it at outer commas and
 * evaluating the parts in order.
 */
#include "plots/limits/limit_fields.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>

#include "circuit/cir_thread.h"
#include "core/mem/mem.h"
#include "core/numbers/evaluate_text.h"
#include "core/resources/resource_texts.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// A row's position is its field number, so inserting or moving rows also means updating tempField
// in kTypes and the indexes in ResLoadField. Here Temp is row 3, matching kTypes[0].tempField.
constexpr LimitField kTransientFields[] = {
    {21020, "1u", "TRange", 19520}, {21021, "0", "TStep", 19521},       {21000, "51", "NPts", 19522},
    {20962, "27", "Temp", 19523},   {21022, "1", "RetraceRuns", 19524},
};

constexpr LimitField kACFields[] = {
    {21030, "1E8,1Meg", "FRange", 19530}, {21000, "1001", "NPts", 19531},   {20962, "27", "Temp", 19523},
    {21001, "5", "MaxChng", 19533},       {21031, "NONE", "NInput", 19534}, {21032, "2", "NOutput", 19535},
};

// Each range stands before its source, and the second source before the first. The four 209xx ids
// are string ids rather than dialog controls, so they must agree with IsDCSourceLabel.
constexpr LimitField kDCFields[] = {
    {20925, "", "I2Range", 19540},  {20924, "", "I2", 19541},     {20922, "10,0,.5", "I1Range", 19542},
    {20921, "", "I1", 19543},       {21000, "51", "NPts", 19544}, {20962, "27", "Temp", 19523},
    {21001, "5", "MaxChng", 19546},
};

// Harmonic distortion. SourceRes keeps its hint id 10582 from outside the
// range of the others; stored files and catalogues refer to it.
constexpr LimitField kHarmonicFields[] = {
    {21060, "1K", "F0", 19560},
    {21050, "", "ISource", 19561},
    {21061, "100m,1m,2", "ISourceAmp", 19562},
    {21057, "None", "SourceRes", 10582},
    {21051, "", "ResLoad", 19563},
    {21052, "100K,1", "NoiseFreqRange", 19564},
    {20962, "27", "Temp", 19523},
    {21053, "50", "Cycles", 19566},
    {21062, "1u", "THDStopTol", 19567},
    {21054, "1m", "TStepRatio", 19568},
    {21063, "7", "Harmonics", 19569},
    {21055, "51", "NTPts", 19578},
    {21056, "51", "NFPts", 19579},
};

// Intermodulation distortion. The frequency defaults are spelled "13Khz" and
// "14Khz" as new documents have always stored them.
constexpr LimitField kIntermodulationFields[] = {
    {21070, "13Khz", "F1", 19571},
    {21071, "14Khz", "F2", 19572},
    {21058, "None", "LOSource", 19581},
    {21050, "", "ISource", 19561},
    {21072, "1", "F1Level", 19573},
    {21073, "100m,1m,2", "F2Level", 19574},
    {21057, "None", "SourceRes", 10582},
    {21051, "", "ResLoad", 19563},
    {21052, "100K,1", "NoiseFreqRange", 19564},
    {20962, "27", "Temp", 19523},
    {21053, "4", "Cycles", 19566},
    {21054, "1m", "TStepRatio", 19568},
    {21055, "51", "NTPts", 19578},
    {21056, "51", "NFPts", 19579},
};

constexpr LimitField kStabilityFields[] = {
    {21030, "1E8,1K", "FRange", 19530}, {21000, "1001", "NPts", 19531},   {20962, "27", "Temp", 19523},
    {21080, "", "ProbeName", 19547},    {21081, "Tian", "Method", 19548},
};

// The order here defines the type numbers: 0 transient, 1 AC, 2 DC, 3 harmonic, 4 intermodulation,
// 5 stability. kFieldCounts and kTypes use the same order.
constexpr const LimitField* kFieldTables[kLimitTypeCount] = {
    kTransientFields, kACFields, kDCFields, kHarmonicFields, kIntermodulationFields, kStabilityFields};
constexpr int kFieldCounts[kLimitTypeCount] = {5, 6, 7, 13, 14, 5};
// The table pointers carry no length, so the counts are written by hand; this stops the build when
// a row is added without its count.
static_assert(std::size(kTransientFields) == 5 && std::size(kACFields) == 6 && std::size(kDCFields) == 7 &&
              std::size(kHarmonicFields) == 13 && std::size(kIntermodulationFields) == 14 &&
              std::size(kStabilityFields) == 5);

struct TypeConstants {
  int templateId;
  int probeTemplateId;
  int tempField;
  const char* xVariable;
};
// The last three rows repeat one id in both template columns, so the probe flag changes nothing
// for types 3 to 5.
constexpr TypeConstants kTypes[kLimitTypeCount] = {
    {16072, 16075, 3, "T"}, {16073, 16076, 2, "F"}, {16074, 16077, 5, "DCINPUT1"},
    {277, 277, 6, "T"},     {399, 399, 9, "T"},     {402, 402, 2, "F"},
};

bool KnownType(int type) { return type >= 0 && type < kLimitTypeCount; }

// Cached label texts, filled on first use (any thread may ask).
std::mutex g_labelLock;
std::string g_labels[kLimitTypeCount][kMaxLimitFields];
// A separate flag marks a slot as read, so the state of the cache does not depend on the text in
// it.
bool g_labelRead[kLimitTypeCount][kMaxLimitFields] = {};

bool IsDCSourceLabel(std::uint32_t id) { return id == 20921 || id == 20922 || id == 20924 || id == 20925; }

// ResLoad of the two distortion types.
int ResLoadField(int type) { return type == 3 ? 4 : type == 4 ? 7 : -1; }

bool HasPart(const CAnalysisLimitsDoc* document, const char* name) {
  CThread* context = document ? document->Context() : nullptr;
  return context && name && *name && context->FindPartByName(name, -1) != nullptr;
}

// Empty text counts as blank. The cast matters because isspace is undefined for negative char
// values.
bool IsBlank(const std::string& text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

int GetLimitsDialogId(int type, bool probe) {
  if (!KnownType(type)) return 0;
  return probe ? kTypes[type].probeTemplateId : kTypes[type].templateId;
}

int GetLimitFieldCount(int type) { return KnownType(type) ? kFieldCounts[type] : 0; }

const LimitField* GetLimitFieldRecord(int type, int field) {
  if (!KnownType(type) || field < 0 || field >= kFieldCounts[type]) return nullptr;
  return &kFieldTables[type][field];
}

const char* GetLimitFieldName(int type, int field) {
  const LimitField* record = GetLimitFieldRecord(type, field);
  return record ? record->name : EmptyString();
}

const char* GetLimitFieldLabel(int type, int field) {
  const LimitField* record = GetLimitFieldRecord(type, field);
  if (!record) return EmptyString();
  // Held while the text is loaded too, so two threads asking for the same label cannot fill one
  // slot together.
  std::lock_guard<std::mutex> hold(g_labelLock);
  std::string& label = g_labels[type][field];
  if (!g_labelRead[type][field]) {
    if (type == 2 && IsDCSourceLabel(record->labelId)) {
      char buffer[256];
      LoadResText(buffer, sizeof buffer, static_cast<int>(record->labelId));
      label = buffer;
    } else {
      LoadDialogItemText(label, GetLimitsDialogId(type, false), static_cast<int>(record->labelId));
    }
    if (label.empty()) label = record->name;
    g_labelRead[type][field] = true;
  }
  // The pointer refers to the cached string itself, so it must not be used after
  // FreeLimitFieldLabels.
  return label.c_str();
}

void FreeLimitFieldLabels() {
  std::lock_guard<std::mutex> hold(g_labelLock);
  for (int t = 0; t < kLimitTypeCount; ++t)
    for (int f = 0; f < kMaxLimitFields; ++f) {
      // Swapping with a temporary gives the string's storage back, which clear() need not do.
      std::string().swap(g_labels[t][f]);
      g_labelRead[t][f] = false;
    }
}

int TempFieldIndex(int type) { return KnownType(type) ? kTypes[type].tempField : -1; }

const char* DefaultXVariable(int type) { return KnownType(type) ? kTypes[type].xVariable : EmptyString(); }

std::string GetLimitFieldDefault(const CAnalysisLimitsDoc* document, int type, int field) {
  const LimitField* record = GetLimitFieldRecord(type, field);
  if (!record) return {};
  // A known field is never negative, so the -1 that ResLoadField gives for other types matches
  // nothing and they take the table default.
  if (field != ResLoadField(type)) return record->defaultText;
  // The load resistor: what the other distortion analysis of the circuit
  // uses when that still names a part, else the usual part names.
  const int otherType = type == 3 ? 4 : 3;
  const CAnalysisLimitsDoc* other = document ? document->SiblingAnalysis(otherType) : nullptr;
  if (other) {
    // The index belongs to the sibling's type: a harmonic document (3) reads string 7 of the
    // intermodulation one, and the reverse reads string 4. The part is still looked up in this
    // document's circuit.
    const std::string& text = other->limitStrings[ResLoadField(otherType)];
    if (HasPart(document, text.c_str())) return text;
  }
  for (const char* name : {"RLoad", "RL"})
    if (HasPart(document, name)) return name;
  return record->defaultText;
}

std::optional<std::string> EvalLimitList(CThread* context, const char* text, LimitValue* value1,
                                         LimitValue* value2, LimitValue* value3, int* count) {
  int counted = 0;
  if (count) *count = 0;
  LimitValue* values[3] = {value1, value2, value3};
  for (LimitValue* v : values)
    if (v) *v = LimitValue{};
  // The last non-null record decides. With value3 given and value2 null, the text is still split
  // in three and the middle part is skipped without being evaluated or counted.
  const int asked = value3 ? 3 : value2 ? 2 : 1;

  std::string parts[3];
  bool present[3] = {true, false, false};
  parts[0] = text ? text : "";
  if (asked > 1) {
    // Only commas outside parentheses split, so a call with several
    // arguments stays one value.
    std::string buffer = parts[0];
    char* rest = SplitAtTopComma(buffer.data());
    // Taking c_str() copies only up to the terminator the split leaves at the comma; copying the
    // whole string would keep the rest as well.
    parts[0] = buffer.c_str();
    if (rest) {
      if (asked > 2) {
        std::string restBuffer = rest;
        char* third = SplitAtTopComma(restBuffer.data());
        parts[1] = restBuffer.c_str();
        if (third) {
          parts[2] = third;
          present[2] = true;
        }
      } else {
        // With two values asked for, later commas stay in the second part: "10,0,.5" gives "10"
        // and "0,.5", while three values give "10", "0" and ".5".
        parts[1] = rest;
      }
      present[1] = true;
    }
  }
  for (int i = 0; i < asked; ++i) {
    LimitValue* v = values[i];
    if (!v) continue;
    v->text = parts[i];
    // The first part goes to the evaluator even when blank. For "10,,.5" the values are 10, 0 and
    // .5 and the count is 2, so the count does not tell which part was missing.
    if (i > 0 && (!present[i] || IsBlank(parts[i]))) continue;  // 0, not counted
    std::string error;
    v->value = EvaluateTextWithResult(parts[i].c_str(), &error, context, 0);
    // Stops at the first failure: the count covers the parts before it, and later records keep
    // value 0 and empty text.
    if (!error.empty()) {
      if (count) *count = counted;
      return error;
    }
    ++counted;
  }
  if (count) *count = counted;
  return std::nullopt;
}

std::optional<std::string> EvalLimitListValues(CThread* context, const char* text, double* value1,
                                               double* value2, double* value3, int* count) {
  LimitValue v[3];
  // Null outputs are passed on as null because they determine how the text is split. The outputs
  // are written after an error too.
  auto error = EvalLimitList(context, text, &v[0], value2 ? &v[1] : nullptr, value3 ? &v[2] : nullptr, count);
  if (value1) *value1 = v[0].value;
  if (value2) *value2 = v[1].value;
  if (value3) *value3 = v[2].value;
  return error;
}

// One instance for the whole process. It only points at the strings, so their owner must outlive
// its use.
LimitFieldSource& CurrentLimitFieldSource() {
  static LimitFieldSource source;
  return source;
}

}  // namespace orvx
