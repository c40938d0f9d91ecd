#include "tools/model/mdl_limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalog/model_parameter.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "tools/model/mdl_document.h"
#include "tools/model/parameter_name_table.h"
#include "tools/optimizer/methods/optimizer_settings.h"

namespace orvx {
namespace {

constexpr const char* kPurpose = "This file specifies the min/max limits for parameter optimization.";
constexpr std::uint32_t kLimitsFileVersion = 0x10000;  // "1.00"

struct LimitTables {
  std::vector<ParameterLimit> limits[kModelTypeCount];
  std::vector<ParameterLimit> saved[kModelTypeCount];
  std::vector<MdlTemplate> templates;
};

LimitTables& Tables() {
  static LimitTables tables;
  return tables;
}

std::string LimitsPath(const std::string& path) {
  return path.empty() ? RootFolderPath(kLimitsFileName) : path;
}

bool IsNumeric(int type, int index) {
  const ModelParameter* p = ModelParamRecord(type, index);
  return p && p->ValueType == kValueNumber;
}

bool IsLevel(int type, int index) {
  const ModelParameter* p = ModelParamRecord(type, index);
  return p && ((p->Flags & kParamLevel) || str_equal_nocase(p->Name ? p->Name : "", "LEVEL"));
}

bool IsNA(const char* text) { return str_equal_nocase(text, "NA") || str_equal_nocase(text, "N/A"); }

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Minimum and maximum: "NA" gives 0 and marks the range relative.
double BoundValue(const std::string& text, bool* na) {
  *na = IsNA(text.c_str());
  return *na ? 0.0 : ParseNumber(text.c_str());
}

double StartValue(const std::string& text, int type, int index) {
  if (IsNA(text.c_str())) return 0.0;
  if (str_equal_nocase(text, "undefined"))
    return IsNotGiven(ModelParamDefault(type, index)) ? kNotGiven : 0.0;
  return ParseNumber(text.c_str());
}

void SplitThree(char* value, std::string fields[3]) {
  char* cursor = value;
  for (int i = 0; i < 3; ++i) {
    char* field = cursor && *cursor ? NextCommaField(&cursor, false) : nullptr;
    fields[i] = Trimmed(field);
  }
}

void ReadParameterLine(int type, const char* key, char* value) {
  const int index = ModelParamIndexExact(type, key);
  ParameterLimit* entry = LimitEntry(type, index);
  if (!entry) return;
  std::string f[3];
  SplitThree(value, f);
  entry->relative = 0;
  bool na = false;
  entry->minimum = BoundValue(f[0], &na);
  if (na) entry->relative = 1;
  entry->start = StartValue(f[1], type, index);
  entry->maximum = BoundValue(f[2], &na);
  if (na) entry->relative = 1;
}

double RangeFactor(const MdlPart& part, int graph) {
  const MdlGraph* g = part.GetGraph(graph);
  const double f = g ? g->EffectiveSettings().initialRangeFactor : GlobalMdlSettings().initialRangeFactor;
  return f > 0 ? f : 2.0;
}

void RelativeRange(double v, double f, double* minimum, double* maximum) {
  // Ordered, so a negative start still gives a proper interval.
  const double a = v / f, b = v * f;
  *minimum = std::min(a, b);
  *maximum = std::max(a, b);
}

// The entry of a user slot's circuit model parameter, when it has one.
const ParameterLimit* UserSlotEntry(const MdlSlot& slot) {
  const int type = slot.ref.modelType, index = slot.ref.modelParam;
  if (IsLimitExcludedType(type) || !IsNumeric(type, index)) return nullptr;
  return LimitEntry(type, index);
}

const MdlSlot* SlotOf(const MdlPart& part, int graph, int slot) {
  const MdlGraph* g = part.GetGraph(graph);
  if (!g || slot < 0 || slot >= static_cast<int>(g->slots.size())) return nullptr;
  return &g->slots[static_cast<std::size_t>(slot)];
}

bool Clamp(double& value, double minimum, double maximum) {
  if (!(value >= minimum)) {
    value = minimum;
    return true;
  }
  if (value > maximum) {
    value = maximum;
    return true;
  }
  return false;
}

}  // namespace

bool IsLimitExcludedType(int type) {
  if (type < 0 || type >= kModelTypeCount) return true;
  return ListedParamCount(type) == 0 || ModelTypeRow(type).DigitalKind != 0;
}

std::vector<ParameterLimit>& LimitsOf(int type) {
  static std::vector<ParameterLimit> none;
  if (type < 0 || type >= kModelTypeCount) return none = {};
  return Tables().limits[type];
}

std::vector<ParameterLimit>& SavedLimitsOf(int type) {
  static std::vector<ParameterLimit> none;
  if (type < 0 || type >= kModelTypeCount) return none = {};
  return Tables().saved[type];
}

ParameterLimit* LimitEntry(int type, int index) {
  if (type < 0 || type >= kModelTypeCount || index < 0) return nullptr;
  auto& v = Tables().limits[type];
  return static_cast<std::size_t>(index) < v.size() ? &v[static_cast<std::size_t>(index)] : nullptr;
}

std::vector<MdlTemplate>& MdlTemplateList() { return Tables().templates; }

int AllocateLimitTables(const std::string& path) {
  for (int t = 0; t < kModelTypeCount; ++t) {
    const std::size_t n = IsLimitExcludedType(t) ? 0 : static_cast<std::size_t>(ListedParamCount(t));
    Tables().limits[t].assign(n, ParameterLimit{});
    Tables().saved[t].assign(n, ParameterLimit{});
  }
  return ReadLimitsFile(path);
}

void EnsureLimitTables() {
  if (Tables().limits[ModelTypeOfPart(kMdlDiode, 1)].empty()) AllocateLimitTables();
}

void FreeLimitTables() {
  for (int t = 0; t < kModelTypeCount; ++t) {
    Tables().limits[t].clear();
    Tables().saved[t].clear();
  }
  Tables().templates.clear();
}

void ResetLimitsToDefaults() {
  for (int t = 0; t < kModelTypeCount; ++t) {
    auto& v = Tables().limits[t];
    const int polarity = ModelTypeRow(t).Polarity;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const ModelParameter* p = ModelParamRecord(t, static_cast<int>(i));
      ParameterLimit& e = v[i];
      e = ParameterLimit{};
      if (!p) continue;
      e.minimum = p->Low(polarity);
      e.start = p->Start(polarity);
      e.maximum = p->High(polarity);
      e.relative = p->ValueType == kValueNumber && (p->Flags & kParamFitted) ? 0 : 1;
    }
  }
}

void SaveLimitsForDialog() {
  for (int t = 0; t < kModelTypeCount; ++t) Tables().saved[t] = Tables().limits[t];
}

void RestoreSavedLimits() {
  for (int t = 0; t < kModelTypeCount; ++t)
    if (Tables().saved[t].size() == Tables().limits[t].size()) Tables().limits[t] = Tables().saved[t];
}

std::string FormatLimitText(double value, int type, int index) {
  char text[64];
  if (IsNumeric(type, index) && !IsNotGiven(value)) {
    FormatNumber(text, sizeof text, &value, 5, 0, 0);
  } else {
    str_ncpy(text, sizeof text, FormatModelParamValue(value, index, type).c_str());
  }
  str_trim_right(text);
  CompactExponentText(text);
  TrimNumberText(text, sizeof text);
  return text;
}

void AddDefaultTemplates() {
  struct Default {
    const char* part;
    const char* document;
    const char* circuit;
  };
  static const Default kDefaults[] = {{"Ferrite Bead", "FerriteBead.mdl", "FerriteBead.cir"},
                                      {"NTC", "ntcsub.mdl", "Steinhart4.cir"}};
  for (const Default& d : kDefaults) {
    std::string document = d.document, circuit = d.circuit;
    if (FindFileInPaths(document, 0) == 0 && FindFileInPaths(circuit, 0) == 0)
      MdlTemplateList().push_back({d.part, d.document});
  }
}

int ReadLimitsFile(const std::string& givenPath) {
  const std::string path = LimitsPath(givenPath);
  ResetLimitsToDefaults();
  OptimizerSettings& settings = GlobalMdlSettings();
  CProfileFile file;
  if (file.OpenInputText(path.c_str()) != 0) {
    AddDefaultTemplates();
    return WriteLimitsFile(path);
  }
  settings.methods.Clear();
  enum { kOther, kMain, kTemplate, kType } section = kOther;
  int type = -1;
  int result = 0;
  bool pending = false;  // the line buffer already holds the next line
  for (;;) {
    if (!pending && file.ReadLogicalLine() != 0) break;
    pending = false;
    const char* line = file.Line();
    if (!*line) break;
    if (line[0] == ';') continue;
    if (line[0] == '[') {
      std::string name(line + 1);
      const std::size_t close = name.find(']');
      if (close != std::string::npos) name.resize(close);
      name = Trimmed(name.c_str());
      section = kOther;
      if (str_equal_nocase(name, "Settings")) {
        if ((result = ExchangeSettingsSection(file, settings)) != 0) break;
        pending = true;
      } else if (str_equal_nocase(name, "Main")) {
        section = kMain;
      } else if (str_equal_nocase(name, "Template")) {
        section = kTemplate;
        MdlTemplateList().push_back({});
      } else {
        type = FindModelTypeByName(name);
        if (!IsLimitExcludedType(type)) section = kType;
      }
      continue;
    }
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (section == kTemplate) {
      if (str_equal_nocase(key, "Name")) MdlTemplateList().back().name = value;
      if (str_equal_nocase(key, "File")) MdlTemplateList().back().file = value;
    } else if (section == kType) {
      ReadParameterLine(type, key, value);
    }
  }
  file.Close();
  if (settings.methods.Count() == 0) settings.ResetMethodList(1, 0);
  settings.ParseValues();
  return result;
}

int WriteLimitsFile(const std::string& givenPath) {
  const std::string path = LimitsPath(givenPath);
  CProfileFile file;
  const int rc = ReplaceFileWith(path, file, [&] {
    file.WriteSectionHeader("Main");
    file.WriteHeader("DAT", kLimitsFileVersion);
    file.WriteValue("Purpose", kPurpose);
    file.WriteSectionHeader("Settings");
    ExchangeSettingsSection(file, GlobalMdlSettings());
    for (int t = 0; t < kModelTypeCount; ++t) {
      if (IsLimitExcludedType(t)) continue;
      file.WriteSectionHeader(GetModelTypeName(t).c_str());
      const auto& v = Tables().limits[t];
      for (std::size_t i = 0; i < v.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!IsNumeric(t, index) || IsLevel(t, index)) continue;
        const ParameterLimit& e = v[i];
        const std::string lo = e.relative ? "NA" : FormatLimitText(e.minimum, t, index);
        const std::string hi = e.relative ? "NA" : FormatLimitText(e.maximum, t, index);
        char name[64];
        GetModelParamName(name, sizeof name, t, index);
        file.WriteValue(name, (lo + "," + FormatLimitText(e.start, t, index) + "," + hi).c_str());
      }
    }
    for (const MdlTemplate& m : MdlTemplateList()) {
      file.WriteSectionHeader("Template");
      file.WriteValue("Name", m.name.c_str());
      file.WriteValue("File", m.file.c_str());
    }
    return file.status;
  });
  // Limits, templates and settings would otherwise be lost without a word.
  if (rc) ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
  return rc;
}

int ReadOldDefaultsSection(CProfileFile& file, const std::string& limitsPath) {
  static const char* const kParts[] = {"DIODE", "BJT", "MOSFET", "JFET", "OPAMP", "CORE"};
  while (file.NextEntry()) {
    char* key = nullptr;
    char* value = nullptr;
    file.SplitCurrentLine(&key, &value);
    const char* blank = std::strchr(key, ' ');
    if (!blank) continue;
    const std::string partName(key, static_cast<std::size_t>(blank - key));
    int part = -1;
    for (int i = 0; i < 6; ++i)
      if (str_equal_nocase(partName, kParts[i])) part = i;
    if (part < 0) continue;
    const int type = ModelTypeOfPart(part, 1);
    const std::string paramName = Trimmed(blank + 1);
    const int index = FindParamByExactName(paramName.c_str(), type);
    ParameterLimit* entry = LimitEntry(type, index);
    if (!entry) continue;
    std::string f[3];
    SplitThree(value, f);
    bool na = false;
    entry->minimum = BoundValue(f[0], &na);
    entry->start = StartValue(f[1], type, index);
    entry->maximum = BoundValue(f[2], &na);
    if (part >= kMdlBipolar && part <= kMdlJfet) {
      if (ParameterLimit* p = LimitEntry(ModelTypeOfPart(part, 2), index)) {
        p->minimum = entry->minimum;
        p->maximum = entry->maximum;
        p->start = entry->start;
        const bool vto = (part == kMdlMosfet && index == 1) || (part == kMdlJfet && index == 0);
        if (vto && !IsNotGiven(p->start)) p->start = -p->start;
      }
    }
  }
  return WriteLimitsFile(limitsPath);
}

int FindParamByExactName(const char* name, int type) {
  if (type < 0 || !name) return -1;
  const int n = ListedParamCount(type);
  for (int i = 0; i < n; ++i) {
    char text[64];
    GetModelParamName(text, sizeof text, type, i);
    if (std::strcmp(text, name) == 0) return i;
  }
  return -1;
}

void GetParameterLimits(const MdlPart& part, int graph, int slotIndex, double* minimum, double* maximum) {
  *minimum = *maximum = 0;
  const MdlSlot* slot = SlotOf(part, graph, slotIndex);
  if (!slot) return;
  const double f = RangeFactor(part, graph);
  if (part.IsUser()) {
    const ParameterLimit* e = UserSlotEntry(*slot);
    if (e && !e->relative) {
      *minimum = e->minimum;
      *maximum = e->maximum;
      return;
    }
    RelativeRange(e ? e->start : slot->ref.value, f, minimum, maximum);
    return;
  }
  const int type = ModelTypeOfPart(part.type, part.polarity);
  const ParameterLimit* e = LimitEntry(type, slot->index);
  if (e && !e->relative) {
    *minimum = e->minimum;
    *maximum = e->maximum;
    return;
  }
  const double v = e ? e->start
                     : (slot->index >= 0 && static_cast<std::size_t>(slot->index) < part.values.size()
                            ? part.values[static_cast<std::size_t>(slot->index)]
                            : 0.0);
  RelativeRange(v, f, minimum, maximum);
}

double GetParameterStart(const MdlPart& part, int graph, int slotIndex) {
  const MdlSlot* slot = SlotOf(part, graph, slotIndex);
  if (!slot) return 0;
  if (part.IsUser()) return slot->ref.value;
  const ParameterLimit* e = LimitEntry(ModelTypeOfPart(part.type, part.polarity), slot->index);
  return e ? e->start : 0.0;
}

bool ClampGraphParameters(const MdlPart& part, int graph, double* values) {
  const MdlGraph* g = part.GetGraph(graph);
  if (!g || !values) return false;
  bool changed = false;
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  for (int s = 0; s < n; ++s) {
    double lo = 0, hi = 0;
    GetParameterLimits(part, graph, s, &lo, &hi);
    changed |= Clamp(values[s], lo, hi);
  }
  return changed;
}

bool ClampUserGraphParameters(const MdlPart& part, int graph, double* values) {
  const MdlGraph* g = part.GetGraph(graph);
  if (!g || !values) return false;
  bool changed = false;
  int k = 0;
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  for (int s = 0; s < n; ++s) {
    if (!part.IsSlotActive(graph, s)) continue;
    const MdlSlot& slot = g->slots[static_cast<std::size_t>(s)];
    double& v = values[k++];
    if (const ParameterLimit* e = UserSlotEntry(slot)) {
      if (!e->relative) changed |= Clamp(v, e->minimum, e->maximum);
      continue;
    }
    const char letter = ToUpperChar(slot.ref.deviceLetter);
    if ((letter == 'R' || letter == 'L' || letter == 'C') && str_equal_nocase(slot.ref.parameter, "VALUE") &&
        v < 0) {
      v = 0;
      changed = true;
    }
  }
  return changed;
}

std::string LimitCellText(int type, int index, int column) {
  const ParameterLimit* e = LimitEntry(type, index);
  if (!e) return {};
  if (column != kLimitStart && e->relative) return "NA";
  const double value = column == kLimitMinimum ? e->minimum : column == kLimitStart ? e->start : e->maximum;
  return FormatLimitText(value, type, index);
}

std::string DefaultLimitCellText(int type, int index, int column) {
  const ModelParameter* p = ModelParamRecord(type, index);
  if (!p) return {};
  if (column != kLimitStart && !(p->Flags & kParamFitted)) return "NA";
  const int polarity = ModelTypeRow(type).Polarity;
  const double value = column == kLimitMinimum ? p->Low(polarity)
                       : column == kLimitStart ? p->Start(polarity)
                                               : p->High(polarity);
  return FormatLimitText(value, type, index);
}

bool LimitCellReadOnly(int type, int index, int column) {
  return !IsNumeric(type, index) || IsLevel(type, index) || LimitCellText(type, index, column) == "NA";
}

bool LimitRowCheckable(int type, int index) { return IsNumeric(type, index) && !IsLevel(type, index); }

void SetLimitFixed(int type, int index, bool fixed) {
  if (ParameterLimit* e = LimitEntry(type, index))
    e->relative = fixed && LimitRowCheckable(type, index) ? 0 : 1;
}

void StoreLimitCellText(int type, int index, int column, const std::string& text) {
  ParameterLimit* e = LimitEntry(type, index);
  if (!e) return;
  const std::string t = Trimmed(text.c_str());
  bool na = false;
  if (column == kLimitStart)
    e->start = StartValue(t, type, index);
  else if (column == kLimitMinimum)
    e->minimum = BoundValue(t, &na);
  else
    e->maximum = BoundValue(t, &na);
}

}  // namespace orvx
