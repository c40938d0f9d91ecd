// The live model-type table and the lookups over it.

#include "catalog/model_types.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalog/model_type_rows.h"
#include "catalog/param_arrays.h"
#include "core/str/str.h"

namespace orvx {
namespace {

std::array<ModelTypeEntry, kModelTypeRows> g_table{};
std::once_flag g_tableOnce;

// Start-up completion state. Arrays are remembered by address: rows that
// share an array are prepared and indexed once, whatever their record count.
std::recursive_mutex g_prepareMutex;
// Sorted; a few dozen arrays, so a vector rather than a node per array.
std::vector<const ModelParameter*> g_preparedArrays;
bool g_sanityDefaultsSet = false;
// The alphabetical index is built per array on first use: most runs never
// list or choose parameters by name, and sorting every array made up a third
// of a small deck's whole run. A row's flag says its array is indexed.
std::set<const ModelParameter*> g_orderedArrays;
std::array<std::atomic<bool>, kModelTypeRows> g_rowOrdered{};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare as lower case, so '_' sorts before the letters ("T_ABS"
// before "TAU") as in the usual case-insensitive comparison.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(LowerAscii(*a));
    const unsigned char cb = static_cast<unsigned char>(LowerAscii(*b));
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
}

bool ValidRow(int row) { return row >= 0 && row < kModelTypeRows; }

struct AltName {
  const char* name;
  int index;
};

// Alternative parameter names that the .MODEL reader accepts, per row.
constexpr AltName kBipolarAltNames[] = {{"VA", 4},  {"IK", 5},  {"C2", 6},  {"VB", 10}, {"C4", 12},
                                        {"PE", 23}, {"ME", 24}, {"PC", 26}, {"MC", 27}, {"CCS", 29},
                                        {"PS", 30}, {"MS", 31}, {"PT", 41}};
constexpr AltName kMosfetAltNames[] = {{"JSSW", 48}};
constexpr AltName kTlineAltNames[] = {{"Z0", 0}};
constexpr AltName kBsim1AltNames[] = {{"WDF", 2},  {"TEMP", 29}, {"WVFB", 37}, {"LVFB", 36}, {"WK1", 43},
                                      {"LK1", 42}, {"WK2", 46},  {"LK2", 45},  {"WPHI", 40}, {"LPHI", 39}};
constexpr AltName kBsim2AltNames[] = {{"WVFB", 37}, {"LVFB", 36}, {"WK1", 43},  {"LK1", 42},
                                      {"WK2", 46},  {"LK2", 45},  {"WPHI", 40}, {"LPHI", 39}};
constexpr AltName kBsim3AltNames[] = {{"JSSW", 10},  {"VTHO", 51},  {"LVTHO", 52},
                                      {"WVTHO", 53}, {"PVTHO", 54}, {"N", 11}};
constexpr AltName kBsim4AltNames[] = {{"VTHO", 91}, {"LVTHO", 269}, {"WVTHO", 402}, {"PVTHO", 535}};
constexpr AltName kEkvAltNames[] = {{"EO", 54}, {"QO", 52}};

template <std::size_t N>
std::pair<const AltName*, std::size_t> Span(const AltName (&names)[N]) {
  return {names, N};
}

std::pair<const AltName*, std::size_t> AltNamesOf(int row) {
  switch (row) {
    case 2:
    case 15:
    case 38:
      return Span(kBipolarAltNames);
    case 3:
    case 16:
      return Span(kMosfetAltNames);
    case 7:
      return Span(kTlineAltNames);
    case 32:
    case 33:
      return Span(kBsim1AltNames);
    case 34:
    case 35:
      return Span(kBsim2AltNames);
    case 36:
    case 37:
      return Span(kBsim3AltNames);
    case 39:
    case 40:
      return Span(kBsim4AltNames);
    case 41:
    case 42:
      return Span(kEkvAltNames);
    default:
      return {nullptr, 0};
  }
}

int FindListedName(int row, const std::string& upperName) {
  const int count = ListedParamCount(row);
  const ModelParameter* params = g_table[row].Params;
  for (int i = 0; i < count; ++i)
    if (upperName == params[i].Name) return i;
  return -1;
}

// A record's place in the sort: its name folded to lower case with the
// first 16 bytes packed big-endian into two words (zero past its end), so
// that comparing the words compares those bytes as unsigned characters in
// order, as CompareNoCase does.
struct SortKey {
  std::uint64_t high = 0, low = 0;
  const char* name = "";
  int index = 0;
  bool level = false;
  bool longName = false;  // 16 bytes or more: the rest decides a tie
};

SortKey MakeSortKey(const ModelParameter& p, int index) {
  SortKey k;
  k.name = p.Name ? p.Name : "";
  k.index = index;
  k.level = (p.Flags & kParamLevel) != 0;
  int i = 0;
  for (; i < 16 && k.name[i]; ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(LowerAscii(k.name[i]));
    (i < 8 ? k.high : k.low) |= byte << (8 * (7 - i % 8));
  }
  k.longName = i == 16;
  return k;
}

// The order of CompareParameterNames, the index settling records that
// compare equal so the result never depends on the sort algorithm.
bool SortsBefore(const SortKey& a, const SortKey& b) {
  if (a.index == b.index) return false;
  if (a.level) return true;
  if (b.level) return false;
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  // The first 16 bytes agree: a name that ends within them equals the other.
  if (a.longName && b.longName)
    if (const int order = CompareNoCase(a.name + 16, b.name + 16)) return order < 0;
  return a.index < b.index;
}

void IndexArray(ModelParameter* params, int count) {
  // Every start-up sorts all arrays, and the sort compares each record many
  // times: the keys are made once, and each comparison of two keys gives the
  // answer CompareParameterNames gives for their records, so the order is
  // the same.
  std::vector<SortKey> keys(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) keys[static_cast<std::size_t>(i)] = MakeSortKey(params[i], i);
  std::sort(keys.begin(), keys.end(), SortsBefore);
  for (int i = 0; i < count; ++i) params[i].SortIndex = keys[static_cast<std::size_t>(i)].index;
}

void SetTextDefault(int row, const char* name, const char* text) {
  const int index = FindListedName(row, name);
  if (index >= 0 && g_table[row].Params[index].ValueType == kValueText)
    g_table[row].Params[index].DefaultText = text;
}

struct SanityDefault {
  int row;
  const char* text;
};

constexpr SanityDefault kSanityDefaults[] = {{0, "GBW>1e6"}, {1, "RS<1"},     {2, "BF>100"},   {3, "VTO>3"},
                                             {4, "BETA>.1"}, {8, "MS>400K"},  {9, "VTO<-2"},   {15, "BF>50"},
                                             {16, "VTO<3"},  {17, "BETA>.1"}, {43, "MUN>1000"}};

}  // namespace

int CompareParameterNames(const ModelParameter* params, int a, int b) {
  if (a == b) return 0;
  if ((params[a].Flags & kParamLevel) != 0) return -1;
  if ((params[b].Flags & kParamLevel) != 0) return 1;
  return CompareNoCase(params[a].Name, params[b].Name);
}

std::vector<int> RowsAwaitingParameterArrays() {
  InitModelTypeTable();
  std::vector<int> rows;
  for (int row = 0; row < kModelTypeCount; ++row)
    if (g_table[row].ParamCount > 0 && g_table[row].Params == nullptr) rows.push_back(row);
  return rows;
}

void InitModelTypeTable() {
  std::call_once(g_tableOnce, [] {
    InitDigitalStageArrays();
    InitKitVariantArrays();
    InitPspParamArrays();
    for (int row = 0; row < kModelTypeRows; ++row) {
      const ModelTypeRowData& d = kModelTypeRowData[row];
      ModelTypeEntry& e = g_table[row];
      e.ParamCount = d.ParamCount;
      e.ValueCount = d.ValueCount;
      e.DefinitionIndex = d.DefinitionIndex;
      e.Params = d.Params;
      e.TempParamIndex = d.TempParamIndex;
      e.Keyword = d.Keyword;
      e.Polarity = d.Polarity;
      e.DigitalKind = d.DigitalKind;
      e.PresetMinusOne = d.PresetMinusOne;
      e.TypeFlags = d.TypeFlags;
      e.Description = d.Description;
      e.AltName = d.AltName;
      e.MaxNameLength = 0;
      e.SanityCheck.clear();
    }
  });
}

ModelTypeEntry& ModelTypeRow(int row) {
  InitModelTypeTable();
  if (ValidRow(row)) return g_table[static_cast<std::size_t>(row)];
  // A bad row reads as a type without keyword or parameters; it is rebuilt
  // on every call so a caller's writes cannot leak into the next one.
  static thread_local ModelTypeEntry empty{};
  empty = ModelTypeEntry{0, 0, 0, nullptr, 0, "", 0, 0, 0, 0, "", nullptr, 0, {}};
  return empty;
}

bool SetModelTypeParams(int row, ModelParameter* params) {
  if (!ValidRow(row) || row == kPwlModelType) return false;
  InitModelTypeTable();
  std::lock_guard lock(g_prepareMutex);
  g_table[row].Params = params;
  g_table[row].MaxNameLength = 0;
  // The array is indexed afresh when it is next read in order.
  g_orderedArrays.erase(params);
  g_rowOrdered[static_cast<std::size_t>(row)].store(false, std::memory_order_release);
  return true;
}

int ListedParamCount(int row) {
  if (!ValidRow(row) || row == kPwlModelType) return 0;
  InitModelTypeTable();
  const ModelTypeEntry& e = g_table[row];
  return e.Params == nullptr ? 0 : std::max(e.ParamCount, 0);
}

const ModelParameter* ModelParamRecord(int row, int index) {
  if (index < 0 || index >= ListedParamCount(row)) return nullptr;
  return &g_table[row].Params[index];
}

void PrepareParameterOrder(int row) {
  if (row < 0 || row >= kModelTypeCount) return;
  std::atomic<bool>& ordered = g_rowOrdered[static_cast<std::size_t>(row)];
  if (ordered.load(std::memory_order_acquire)) return;
  InitModelTypeTable();
  std::lock_guard lock(g_prepareMutex);
  if (ordered.load(std::memory_order_relaxed)) return;
  const int count = ListedParamCount(row);
  ModelParameter* params = g_table[row].Params;
  // Rows that share an array are indexed once; an array larger than any of
  // the program's is left unindexed.
  if (count > 0 && count <= kMaxParamsPerArray && g_orderedArrays.insert(params).second)
    IndexArray(params, count);
  ordered.store(true, std::memory_order_release);
}

int LongestParamName(int row) {
  if (!ValidRow(row)) return 0;
  InitModelTypeTable();
  std::lock_guard lock(g_prepareMutex);
  ModelTypeEntry& e = g_table[row];
  const int count = ListedParamCount(row);
  // Measured once per array attached; a name is never empty, so 0 means
  // not measured yet.
  if (count > 0 && e.MaxNameLength == 0) {
    int longest = 0;
    for (int i = 0; i < count; ++i)
      longest = std::max(longest, static_cast<int>(std::strlen(e.Params[i].Name)));
    e.MaxNameLength = longest;
  }
  return count > 0 ? e.MaxNameLength : 0;
}

void SortModelParameterNames() {
  InitModelTypeTable();
  std::lock_guard lock(g_prepareMutex);
  std::set<const ModelParameter*> indexed;
  for (int row = 0; row < kModelTypeCount; ++row) {
    ModelTypeEntry& e = g_table[row];
    const int count = ListedParamCount(row);
    if (count > 0 && count <= kMaxParamsPerArray && indexed.insert(e.Params).second) {
      IndexArray(e.Params, count);
      g_orderedArrays.insert(e.Params);
    }
    g_rowOrdered[static_cast<std::size_t>(row)].store(true, std::memory_order_release);
  }
}

void PrepareModelTables() {
  InitModelTypeTable();
  std::lock_guard lock(g_prepareMutex);

  // Text defaults of the digital I/O model.
  if (ListedParamCount(31) > 0) {
    for (const char* name : {"ATOD1", "ATOD2", "ATOD3", "ATOD4"}) SetTextDefault(31, name, "AtoDDefault");
    for (const char* name : {"DTOA1", "DTOA2", "DTOA3", "DTOA4"}) SetTextDefault(31, name, "DtoADefault");
    SetTextDefault(31, "DIGPOWER", "DIGIFPWR");
  }
  // The BSIM4 array, once attached, has one text record: its version.
  for (int i = 0; i < ListedParamCount(39); ++i) {
    ModelParameter& p = g_table[39].Params[i];
    if (p.ValueType == kValueText && p.DefaultText == nullptr) p.DefaultText = "4.6.5";
  }

  // State-character defaults are written as character codes; the slot keeps
  // the character in its low byte. Done once per array: converting twice
  // would read the bit pattern as a number.
  for (int row = 0; row < kModelTypeCount; ++row) {
    const int count = ListedParamCount(row);
    ModelParameter* params = g_table[row].Params;
    if (count == 0) continue;
    const auto at = std::lower_bound(g_preparedArrays.begin(), g_preparedArrays.end(), params, std::less<>());
    if (at != g_preparedArrays.end() && *at == params) continue;
    g_preparedArrays.insert(at, params);
    for (int i = 0; i < count; ++i)
      if (params[i].ValueType == kValueStateChar)
        params[i].DefaultN = StateCharSlot(static_cast<unsigned char>(static_cast<int>(params[i].DefaultN)));
  }

  // The default conditions are set once; later the user may edit them.
  if (!g_sanityDefaultsSet) {
    for (const SanityDefault& s : kSanityDefaults) g_table[s.row].SanityCheck = s.text;
    g_sanityDefaultsSet = true;
  }
}

double NewModelValue(int row, int index, bool useDefaults) {
  const ModelParameter* p = ModelParamRecord(row, index);
  if (p == nullptr || p->ValueType == kValueText) return 0;
  if (p->ValueType == kValueNumber && ModelTypeRow(row).PresetMinusOne != 0 && !useDefaults) return -1;
  return p->Default(ModelTypeRow(row).Polarity);
}

int ModelTypeIndex(std::string_view keyword) {
  InitModelTypeTable();
  const std::string key = str_upper_copy(keyword.substr(0, 49));
  for (int row = 0; row < kModelTypeCount; ++row)
    if (key == g_table[row].Keyword) return row;
  if (key == "R") return 14;
  if (key == "SW") return 10;
  if (key == "PWL") return kPwlModelType;
  return -1;
}

int BaseModelType(int row) {
  if (row == 32 || row == 34 || row == 36 || row == 39 || row == 41) return 3;
  if (row == 33 || row == 35 || row == 37 || row == 40 || row == 42) return 16;
  if (row == 44 || row == 46) return 2;
  if (row == 45 || row == 47) return 15;
  if (row == 48 || row == 49) return 38;
  if (row == 104 || row == 105) return 1;
  if (row == 112) return 9;
  if (row >= 50 && row <= 111) return (row % 2 == 0) ? 3 : 16;
  return row;
}

int ModelTypeForLevel(int baseRow, int level, bool allowLevelZero) {
  const bool family = baseRow == 1 || baseRow == 9 || baseRow == 2 || baseRow == 15 || baseRow == 38 ||
                      baseRow == 3 || baseRow == 16;
  if (!family) return baseRow;
  if (level == 0) return allowLevelZero ? baseRow : -1;
  switch (baseRow) {
    case 1:
      if (level == 1 || level == 2) return 1;
      if (level == 4) return 104;
      if (level == 200) return 105;
      return -1;
    case 9:
      if (level >= 1 && level <= 3) return 9;
      if (level == 4) return 112;
      return -1;
    case 2:
    case 15:
    case 38:
      if (level == 1) return baseRow;
      if (level == 2) return baseRow == 2 ? 44 : 45;
      if (level == 21) return baseRow == 2 ? 46 : 47;
      if (level == 500) return 48;
      if (level == 501) return 49;
      return -1;
    default:
      break;
  }
  // MOSFET: the N row of each level pair, plus one for PMOS.
  const int a = baseRow == 16 ? 1 : 0;
  struct LevelRow {
    int level;
    int row;
  };
  static constexpr LevelRow kMosLevels[] = {
      {4, 32},      {5, 34},     {7, 36},     {8, 36},     {49, 36},    {53, 36},    {14, 39},
      {54, 39},     {44, 41},    {102, 98},   {1020, 100}, {1021, 102}, {1027, 106}, {10208, 108},
      {10219, 110}, {11001, 50}, {11002, 52}, {11011, 54}, {11012, 56}, {11013, 58}, {11014, 60},
      {11015, 62},  {11016, 64}, {11021, 66}, {11022, 68}, {11023, 70}, {11024, 72}, {11025, 74},
      {11026, 76},  {20011, 78}, {20012, 80}, {20014, 82}, {20015, 84}, {20021, 86}, {20022, 88},
      {31001, 90},  {31004, 92}, {40001, 94}, {40004, 96}};
  if (level >= 1 && level <= 3) return baseRow;
  for (const LevelRow& lr : kMosLevels)
    if (lr.level == level) return lr.row + a;
  return -1;
}

int ModelParamIndex(int row, std::string_view name) {
  if (name.size() >= 30 || ListedParamCount(row) == 0) return -1;
  std::string upper = str_upper_copy(name);
  int index = FindListedName(row, upper);
  if (index >= 0) return index;
  const std::size_t swap = upper.find_first_of("0O");
  if (swap != std::string::npos) {
    upper[swap] = upper[swap] == '0' ? 'O' : '0';
    index = FindListedName(row, upper);
    if (index >= 0) return index;
  }
  const auto [names, count] = AltNamesOf(row);
  for (std::size_t i = 0; i < count; ++i)
    if (upper == names[i].name && names[i].index < ListedParamCount(row)) return names[i].index;
  return -1;
}

std::string GetModelTypeName(int row) {
  if (!ValidRow(row)) return {};
  const ModelTypeEntry& e = ModelTypeRow(row);
  if (e.AltName != nullptr && e.AltName[0] != '\0') return e.AltName;
  return e.Description != nullptr ? e.Description : "";
}

char* GetModelTypeName(char* buffer, std::size_t size, int row) {
  if (buffer == nullptr || size == 0) return buffer;
  const std::string name = GetModelTypeName(row);
  const std::size_t n = std::min(name.size(), size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return buffer;
}

int FindModelTypeByName(std::string_view text) {
  for (int row = 0; row < kModelTypeCount; ++row) {
    std::string name = GetModelTypeName(row);
    if (name.size() > 99) name.resize(99);
    if (str_equal_nocase(name, text)) return row;
  }
  return -1;
}

void GetModelParamName(char* buffer, std::size_t size, int row, int index) {
  if (!buffer || size == 0) return;
  const ModelParameter* p = ModelParamRecord(row, index);
  std::snprintf(buffer, size, "%s", p ? p->Name : "");
}

std::string CleanModelName(int type, std::string_view name, char replacement) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string out(name);
  const std::size_t dot = out.rfind('.');
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && std::strchr("$%*+-/_", c) == nullptr) c = replacement;
  }
  constexpr int kBsim3N = 36, kBsim3P = 37, kBsim4N = 39, kBsim4P = 40;
  const bool binned = type == kBsim3N || type == kBsim3P || type == kBsim4N || type == kBsim4P;
  if (binned && dot != std::string::npos && dot != 0) out[dot] = '.';
  return out;
}

}  // namespace orvx
