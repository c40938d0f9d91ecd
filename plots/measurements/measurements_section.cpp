#include "plots/measurements/measurements_section.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "circuit/file/circuit_file.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "engine/context/documents.h"

namespace orvx {
namespace {

std::mutex g_lock;
MeasurementPlotResolver g_resolver;

constexpr int kLastSetKind = 5;  // transient to stability
constexpr std::int32_t kMaxColumnWidth = 800;

CG2DDoc* PlotOf(CCirDoc* circuit, int kind) {
  MeasurementPlotResolver resolver;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    resolver = g_resolver;
  }
  return resolver ? resolver(circuit, kind) : nullptr;
}

std::string Unquoted(const char* value) {
  std::string text = value ? value : "";
  if (!text.empty() && text.front() == '"') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
  }
  return text;
}

std::string IntPair(const std::int32_t v[2]) { return std::to_string(v[0]) + "," + std::to_string(v[1]); }

// Up to n integers separated by commas; missing ones keep their value.
void ReadInts(const char* value, std::int32_t* out, int n) {
  const char* p = value;
  for (int i = 0; i < n && p && *p; ++i) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) out[i] = static_cast<std::int32_t>(v);
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
}

std::int32_t ReadInt(const char* value, std::int32_t keep) {
  std::int32_t v = keep;
  ReadInts(value, &v, 1);
  return v;
}

void WriteSet(CircuitFileContext& file, MeasurementSet& set, int kind) {
  file.WriteSectionHeader("Measurements");
  file.WriteAnalysis(kind);
  file.WriteBool("ShowBar", set.showBar != 0);
  file.WriteInt("MRUDockID", set.placement.mruDockId);
  file.WriteBool("Floating", set.placement.floating != 0);
  file.WriteBool("LocalOffset", set.placement.localOffset != 0);
  const std::int32_t* r = set.placement.rect;
  file.WriteValue("Rect", (std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
                           std::to_string(r[3]))
                              .c_str());
  file.WriteValue("Horz", IntPair(set.horizontalSize).c_str());
  file.WriteValue("Vert", IntPair(set.verticalSize).c_str());
  file.WriteValue("Float", IntPair(set.floatingSize).c_str());
  file.WriteValue("Format", set.numberFormat.text);
  file.WriteInt("FunctionWidth", set.functionWidth);
  file.WriteInt("MeasureNameWidth", set.measureNameWidth);
  file.WriteInt("MeasureValueWidth", set.measureValueWidth);
  file.WriteInt("LastTab", set.lastTab);
  file.WriteInt("TextDelim", set.delimiter);
  file.WriteBool("GeneratePerformanceExcel", set.generatePerformanceWorkbook != 0);
  file.WriteBool("GeneratePerformanceTex", set.generatePerformanceText != 0);
  file.WriteBool("GenerateMeasureExcel", set.generateMeasureWorkbook != 0);
  file.WriteBool("GenerateMeasureText", set.generateMeasureText != 0);
  file.WriteBool("AutoMeasure", set.autoMeasure != 0);
  file.WriteQuoted("PerformanceFileName", set.performanceFileName.c_str());
  file.WriteQuoted("MeasureFileName", set.measureFileName.c_str());
  for (std::size_t j = 0; j < set.columns.size(); ++j) {
    file.WriteIndexedValue("Waveform", static_cast<int>(j), set.columns[j].curveText.c_str());
    file.WriteIndexedInt("Width", static_cast<int>(j), set.columns[j].width);
  }
  for (int a = 0; a < static_cast<int>(set.functionNames.size()); ++a) {
    file.WriteIndexedValue("PF", a, set.functionNames[static_cast<std::size_t>(a)].c_str());
    for (int k = 0; k < set.ColumnCount(); ++k)
      file.WriteIndexedValue("params", k, a < set.RowCount() ? set.cells.At(a, k).parameters.c_str() : "");
  }
}

// Applies one of the 21 plain keys; false when the key is none of them.
bool ReadSetKey(MeasurementSet& set, const char* key, const char* value) {
  auto is = [&](const char* name) { return !std::strcmp(key, name); };
  if (is("SHOWBAR")) {
    set.showBar = IsTrue(value);
  } else if (is("MRUDOCKID")) {
    set.placement.mruDockId = ReadInt(value, set.placement.mruDockId);
  } else if (is("FLOATING")) {
    set.placement.floating = IsTrue(value);
  } else if (is("LOCALOFFSET")) {
    set.placement.localOffset = IsTrue(value);
  } else if (is("RECT")) {
    ReadInts(value, set.placement.rect, 4);
  } else if (is("HORZ")) {
    ReadInts(value, set.horizontalSize, 2);
  } else if (is("VERT")) {
    ReadInts(value, set.verticalSize, 2);
  } else if (is("FLOAT")) {
    ReadInts(value, set.floatingSize, 2);
  } else if (is("FORMAT")) {
    std::snprintf(set.numberFormat.text, sizeof set.numberFormat.text, "%s", value ? value : "");
    if (set.numberFormat.text[0]) set.numberFormat.Parse();
  } else if (is("FUNCTIONWIDTH")) {
    set.functionWidth = ReadInt(value, set.functionWidth);
  } else if (is("MEASURENAMEWIDTH")) {
    set.measureNameWidth = ReadInt(value, set.measureNameWidth);
  } else if (is("MEASUREVALUEWIDTH")) {
    set.measureValueWidth = ReadInt(value, set.measureValueWidth);
  } else if (is("LASTTAB")) {
    set.lastTab = ReadInt(value, set.lastTab);
  } else if (is("TEXTDELIM")) {
    const std::int32_t d = ReadInt(value, set.delimiter);
    if (d > 0 && d < 256) set.delimiter = static_cast<std::uint8_t>(d);
  } else if (is("GENERATEPERFORMANCEEXCEL")) {
    set.generatePerformanceWorkbook = IsTrue(value);
  } else if (is("GENERATEPERFORMANCETEX")) {
    set.generatePerformanceText = IsTrue(value);
  } else if (is("GENERATEMEASUREEXCEL")) {
    set.generateMeasureWorkbook = IsTrue(value);
  } else if (is("GENERATEMEASURETEXT")) {
    set.generateMeasureText = IsTrue(value);
  } else if (is("AUTOMEASURE")) {
    set.autoMeasure = IsTrue(value);
  } else if (is("PERFORMANCEFILENAME")) {
    set.performanceFileName = Unquoted(value);
    set.performanceFileNameFromUser = false;
  } else if (is("MEASUREFILENAME")) {
    set.measureFileName = Unquoted(value);
    set.measureFileNameFromUser = false;
  } else {
    return false;
  }
  return true;
}

// "NAME[n]": the name part and the decimal index (-1 when it is no
// non-negative number below limit); false for a key without "[".
bool IndexedKey(const char* key, std::string& name, int* index, int limit) {
  const char* open = std::strchr(key, '[');
  if (!open) return false;
  name.assign(key, static_cast<std::size_t>(open - key));
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(open + 1, &end, 10);
  *index = end == open + 1 || errno || n < 0 || n >= limit ? -1 : static_cast<int>(n);
  return true;
}

void GrowColumns(MeasurementSet& set, int n) {
  if (static_cast<int>(set.columns.size()) < n + 1) set.columns.resize(static_cast<std::size_t>(n) + 1);
}

void FinishSet(MeasurementSet& set) {
  std::int32_t* r = set.placement.rect;
  if (r[0] < 0 || r[1] < 0) {
    r[0] = r[1] = 20;
    r[2] = r[3] = 220;
  }
  if (!set.functionNames.empty() && !set.columns.empty()) {
    set.cells.SetSize(static_cast<int>(set.functionNames.size()), static_cast<int>(set.columns.size()));
    for (int row = set.RowCount() - 1; row >= 0; --row)
      if (set.functionNames[static_cast<std::size_t>(row)].empty()) {
        set.functionNames.erase(set.functionNames.begin() + row);
        set.cells.RemoveRow(row);
      }
  } else {
    set.ClearTables();
  }
}

}  // namespace

void SetMeasurementPlotResolver(MeasurementPlotResolver resolver) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_resolver = std::move(resolver);
}

int ReadWriteMeasurementsSection(CircuitFileContext& file) {
  if (file.Writing()) {
    if (file.version < FileVersion(11, 0)) return 0;
    for (int kind = 0; kind <= kLastSetKind; ++kind) {
      CG2DDoc* plot = PlotOf(file.cirDoc, kind);
      if (!plot) continue;
      MeasurementSet& set = plot->measurementSet;
      if (set.RowCount() == 0 && set.functionNames.empty() && set.ColumnCount() == 0 && set.columns.empty())
        continue;
      WriteSet(file, set, kind);
      if (file.status) return file.status;
    }
    return file.status;
  }
  if (file.Has(kOpenNoAnalysisWindows)) return file.SkipSection();
  MeasurementSet* set = nullptr;
  int currentRow = 0;
  char* key = nullptr;
  char* value = nullptr;
  std::string name;
  int n = 0;
  while (file.NextEntry()) {
    file.SplitCurrentLine(&key, &value);
    if (!key) continue;
    if (!std::strcmp(key, "ANALYSIS")) {
      const int kind = AnalysisFromKeyword(value ? value : "");
      CG2DDoc* plot = kind >= 0 && kind <= kLastSetKind ? PlotOf(file.cirDoc, kind) : nullptr;
      if (set && (!plot || &plot->measurementSet != set)) FinishSet(*set);
      set = plot ? &plot->measurementSet : nullptr;
      currentRow = 0;
      continue;
    }
    if (!set) continue;
    const char* text = value ? value : "";
    if (IndexedKey(key, name, &n, std::max(kMaxMeasurementRows, kMaxMeasurementColumns))) {
      if (n < 0 || n >= (name == "PF" ? kMaxMeasurementRows : kMaxMeasurementColumns)) {
        // The parameters of a refused row go with it.
        if (name == "PF") currentRow = -1;
        continue;
      }
      if (name == "WAVEFORM") {
        GrowColumns(*set, n);
        set->columns[static_cast<std::size_t>(n)].curveText = text;
      } else if (name == "WIDTH") {
        GrowColumns(*set, n);
        set->columns[static_cast<std::size_t>(n)].width =
            std::clamp<std::int32_t>(ReadInt(text, 100), 0, kMaxColumnWidth);
      } else if (name == "PF") {
        if (static_cast<int>(set->functionNames.size()) < n + 1)
          set->functionNames.resize(static_cast<std::size_t>(n) + 1);
        set->functionNames[static_cast<std::size_t>(n)] = text;
        currentRow = n;
      } else if (name == "PARAMS" && currentRow >= 0) {
        set->cells.SetSize(std::max(set->RowCount(), currentRow + 1), std::max(set->ColumnCount(), n + 1));
        set->cells.At(currentRow, n).parameters = text;
      }
      continue;
    }
    ReadSetKey(*set, key, text);
  }
  if (set) FinishSet(*set);
  return file.status;
}

void RegisterMeasurementsSection() { RegisterCircuitSectionHandler(kSecMeasurements, ReadWriteMeasurementsSection); }

}  // namespace orvx
