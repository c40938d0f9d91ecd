// The [WaveForm] sections: one plot row of an analysis window each, written
// right after that analysis's [Limits] section; read back into the limits
// document the resolver hands out for the analysis named.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/result_windows.h"
#include "circuit/file/settings_codecs.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/limits_sections.h"

namespace orvx {

namespace {

// Expression texts: files before 11.0 know no comment after the expression,
// so they get the text before the first ";" that is not inside double
// quotes, trimmed.
std::string ExpressionWithoutComment(const std::string& text) {
  // A ";" inside double quotes does not end the expression: V(1);gain gives V(1), while "a;b"
  // stays whole. With no ";" outside quotes, end stays at the text's size and just the trimming
  // happens.
  bool quoted = false;
  std::size_t end = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ';' && !quoted) {
      end = i;
      break;
    }
  }
  return std::string(str_trim_blanks(std::string_view(text).substr(0, end)));
}

// One callback serves both directions. A negative indexTimes32 means reading, where text is the
// value from the file; otherwise text is the key name to write. The stored expression is not
// changed by writing to an older target, because the shortened text is a temporary.
int ExpressionBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* value = static_cast<std::string*>(target);
  if (indexTimes32 < 0) {
    *value = text ? text : "";
    return 0;
  }
  if (file.version >= FileVersion(11, 0)) return file.WriteValue(text, value->c_str());
  return file.WriteValue(text, ExpressionWithoutComment(*value).c_str());
}

// Scale ranges: quoted from 10.0; older targets get them unquoted with
// "TSTART" spelled "TMIN", and before 8.0 "AutoAlways" spelled "Auto".
int ScaleRangeBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* value = static_cast<std::string*>(target);
  if (indexTimes32 < 0) {
    *value = text ? text : "";
    // Quotes are taken off whatever the file's version, so the row holds the bare range and the
    // writing branch alone decides about quoting.
    CStringUnquote(*value);
    return 0;
  }
  if (file.version >= FileVersion(10, 0)) return file.WriteQuoted(text, value->c_str());
  const std::string old = TStartAsTMin(*value);
  return file.WriteValue(text, AutoModeText(old.c_str(), file.version));
}

// Takes a plot group text rather than a number, so a group that starts with a letter is never
// above the limit. With limit 9, "12" gives true, "9" and "A" give false.
bool NumericGroupAbove(const char* text, long limit) {
  return text[0] >= '0' && text[0] <= '9' && std::strtol(text, nullptr, 10) > limit;
}

// The rows a file keeps: those before the first row a run generated.
int SavedPlotRowCount(const CAnalysisLimitsDoc& limits) {
  // Counting stops at the first row with a parentRow of 0 or more, so a row behind it is not
  // counted even if its own parentRow is negative. Generated rows must therefore stay behind the
  // user's rows.
  int n = 0;
  while (n < limits.PlotRowCount() && limits.rows[static_cast<std::size_t>(n)].parentRow < 0) ++n;
  return n;
}

// The row's formats in the layout the number-format keys use, and back.
CurveNumberFormats RowFormats(const PlotRow& row) {
  // The result is a copy. Keys bound to it do not touch the row until StoreRowFormats carries the
  // values back, which the reader does and the writer has no need to do.
  CurveNumberFormats f;
  for (int axis = 0; axis < 2; ++axis) {
    f.scale[axis] = row.formats.first[axis];
    f.value[axis] = row.formats.second[axis];
    f.numOut[axis] = row.formats.third[axis];
    f.scaleFactor[axis] = row.scaleFactor[axis];
    f.scaleUnits[axis] = row.scaleUnits[axis];
  }
  return f;
}

// Must mirror RowFormats field for field; a format added to just one of them would be lost on
// reading or never reach the file.
void StoreRowFormats(PlotRow& row, const CurveNumberFormats& f) {
  for (int axis = 0; axis < 2; ++axis) {
    row.formats.first[axis] = f.scale[axis];
    row.formats.second[axis] = f.value[axis];
    row.formats.third[axis] = f.numOut[axis];
    row.scaleFactor[axis] = f.scaleFactor[axis];
    row.scaleUnits[axis] = f.scaleUnits[axis];
  }
}

// The table is bound to the addresses of this row's fields and of formats. Both must stay in place
// while the table is used, so it has to be rebuilt whenever the row vector may have grown or
// another row is taken.
void BuildRowTable(CircuitFileContext& file, PlotRow& row, CurveNumberFormats& formats, int kind,
                   SettingsKeyTable& table) {
  table.Clear();
  AddPlotRowKeys(file, row, kind, table);
  AddCurveStyleKeys(file, row.style, table);
  AddNumberFormatKeys(file, formats, table);
}

// The analysis goes out ahead of the row's other entries because the reader creates a row at its
// ANALYSIS entry and drops what comes before the first one. A group above 9 becomes "9" for
// targets before 11.0, so "12" is written as "9" there.
int WriteRow(CircuitFileContext& file, PlotRow& row, int kind) {
  file.WriteSectionHeader("WaveForm");
  file.WriteAnalysis(kind);
  if (row.plotNumber[0])
    file.WriteValue(kPlotNumberKey, file.version < FileVersion(11, 0) && NumericGroupAbove(row.plotNumber, 9)
                                        ? "9"
                                        : row.plotNumber);
  CurveNumberFormats formats = RowFormats(row);
  SettingsKeyTable table;
  BuildRowTable(file, row, formats, kind, table);
  table.Write(file);
  return file.status;
}

}  // namespace

// Builds the key list for both directions. On writing, many keys are left out when their value is
// empty or zero. On reading, the "!w" in those tests lets the key in regardless, since the field
// is normally still empty and its key would otherwise not be recognised.
void AddPlotRowKeys(SectionFileContext& file, PlotRow& row, int kind, SettingsKeyTable& table) {
  const bool w = file.Writing();
  auto text = [&](const char* name, std::string& value, std::uint32_t from, int type = PV_CSTRING) {
    if (WrittenFrom(file, from) && (!w || !value.empty())) table.Add(name, &value, type);
  };
  text("Page", row.page, FileVersion(9, 0));
  text("Alias", row.alias, FileVersion(9, 0));
  if (WrittenFrom(file, FileVersion(9, 0)) && (!w || row.numOutOrder))
    table.Add("Num Out Order", &row.numOutOrder, PV_INT);
  if (WrittenFrom(file, FileVersion(7, 0))) table.Add("AliasID", &row.aliasId, PV_INT);
  // The address tells which of the two texts the loop is at and so picks the key name; the loop
  // must run over pointers to the row's own members, not over copies.
  for (std::string* e : {&row.xExp, &row.yExp})
    if (!w || !e->empty()) table.Add(e == &row.xExp ? "XExp" : "YExp", e, PV_CALLBACK, ExpressionBinding);
  for (std::string* r : {&row.xRng, &row.yRng})
    if (!w || !r->empty()) table.Add(r == &row.xRng ? "XRng" : "YRng", r, PV_CALLBACK, ScaleRangeBinding);
  table.Add("Options", &row.options, PV_OUTPUT_FLAGS);
  text("Range Grid X", row.rangeGridX, FileVersion(7, 0));
  text("Range Grid Y", row.rangeGridY, FileVersion(7, 0));
  text("Range Bold X", row.rangeBoldX, FileVersion(7, 0));
  text("Range Bold Y", row.rangeBoldY, FileVersion(7, 0));
  // The version test is made once for both comments, which is why the two calls pass 0 as their
  // own starting version.
  if (BothWaysFrom(file, FileVersion(11, 0))) {
    text("Comment X", row.commentX, 0);
    text("Comment Y", row.commentY, 0);
  }
  if (WrittenFrom(file, FileVersion(7, 0))) {
    if (!w || row.chartType) table.Add("Chart Type", &row.chartType, PV_PLOT_KIND);
    if (!w || row.showDataPoints) table.Add("Show Data Points", &row.showDataPoints, PV_TRUE_FALSE_BYTE);
    if (!w || row.showDataPointsLabelY)
      table.Add("Show Data Points LabelY", &row.showDataPointsLabelY, PV_TRUE_FALSE_BYTE);
  }
  text("Data Points", row.dataPoints, FileVersion(7, 0));
  // Just AC and stability rows have this key. On writing it also needs a nonzero chart type and a
  // factor other than "1".
  if ((kind == kAnalysisAC || kind == kAnalysisStability) && WrittenFrom(file, FileVersion(8, 0)) &&
      (!w || (row.chartType && row.smithScaleFactor != "1")))
    table.Add("SmithScaleFactor", &row.smithScaleFactor, PV_QUOTED_CSTRING);
  WaveformSaveSettings& save = row.waveformSave;
  // The title decides for the whole group: with an empty title none of the WSP keys is written,
  // whatever the other save settings hold.
  if (WrittenFrom(file, FileVersion(8, 0)) && (!w || !save.title.empty())) {
    table.Add("WSP Title", &save.title, PV_QUOTED_CSTRING);
    table.Add("WSP Checked", &save.checked, PV_TRUE_FALSE);
    if (!w || save.pointCount) table.Add("WSP NOP", &save.pointCount, PV_INT);
    table.Add("WSP Save Actual Data", &save.saveActualData, PV_TRUE_FALSE);
    AddCaseSelectionKeys(file, "WSP ", save.cases, kDocKindAnalysisPlot, table);
    if (WrittenFrom(file, FileVersion(10, 0))) table.Add("WSP Wav Order", &save.waveOrder, PV_INT);
  }
  if (WrittenFrom(file, FileVersion(6, 0)) && (!w || row.slopeCalculation))
    table.Add("Slope Calculation", &row.slopeCalculation, PV_SLOPE_UNIT);
  if (WrittenFrom(file, FileVersion(10, 0))) table.Add("Enable", &row.enable, PV_RUN_STATE);
}

int WriteWaveFormSections(CircuitFileContext& file, CAnalysisLimitsDoc& limits, int kind) {
  // The count is taken once up front, and the loop ends at the first nonzero file status, so a
  // write error is returned and no further sections are started.
  const int count = SavedPlotRowCount(limits);
  for (int n = 0; n < count && !file.status; ++n)
    WriteRow(file, limits.rows[static_cast<std::size_t>(n)], kind);
  return file.status;
}

// Works as a small state machine: an ANALYSIS entry opens a new row, and the entries after it fill
// that row until the next ANALYSIS entry or the end of the section. limits, rowIndex, kind,
// formats and table always describe the open row together; a null limits means none is open.
int ReadWriteWaveFormSection(CircuitFileContext& file) {
  // Rows are written by their analysis's [Limits] section.
  if (file.Writing()) return 0;
  CCirDoc* doc = file.cirDoc;
  if (!doc || file.Has(kOpenNoAnalysisWindows)) return file.SkipSection();
  CAnalysisLimitsDoc* limits = nullptr;
  int rowIndex = -1;
  int kind = -1;
  CurveNumberFormats formats;
  SettingsKeyTable table;
  // Number formats are read into the local copy, so they must be stored before formats is reused
  // for another row. The row is found by index, as its address may have changed since.
  auto flush = [&] {
    if (limits && rowIndex >= 0) StoreRowFormats(limits->rows[static_cast<std::size_t>(rowIndex)], formats);
  };
  char* key = nullptr;
  char* value = nullptr;
  while (file.NextEntry()) {
    file.SplitCurrentLine(&key, &value);
    if (!std::strcmp(key, "ANALYSIS")) {
      const int named = AnalysisFromKeyword(value);
      if (named < kAnalysisTransient || named > kAnalysisStability) continue;
      CAnalysisLimitsDoc* target = LimitsDocOf(doc, named);
      AnalysisSettings* settings = doc->EnsureAnalysis(named);
      // A damaged file never makes rows without bound.
      if (target && target->PlotRowCount() >= static_cast<int>(kMaxWindowCurves)) {
        flush();
        limits = nullptr;
        continue;
      }
      if (!target) continue;
      flush();
      if (settings) settings->settingsPresent = 1;
      // A document read from a file takes the file's rows: the default rows
      // a new analysis starts with (none of them read) go at its first row.
      if (std::none_of(target->rows.begin(), target->rows.end(), [](const PlotRow& r) { return r.defined; }))
        target->SetPlotRowCount(0);
      if (target->SetPlotRowCount(target->PlotRowCount() + 1)) {
        // No memory for the row: the rest of the section is passed over.
        limits = nullptr;
        return file.SkipSection();
      }
      // Taken over only after the row exists, so limits never points to a document whose rowIndex
      // is not valid.
      limits = target;
      kind = named;
      rowIndex = limits->PlotRowCount() - 1;
      PlotRow& row = limits->rows[static_cast<std::size_t>(rowIndex)];
      // This mark keeps the next section for the same analysis from clearing the rows already
      // read.
      row.defined = 1;
      // Starts from the new row's own formats, so a format the file does not mention keeps its
      // value when flush stores the copy.
      formats = RowFormats(row);
      BuildRowTable(file, row, formats, kind, table);
      continue;
    }
    if (!limits) continue;
    PlotRow& row = limits->rows[static_cast<std::size_t>(rowIndex)];
    // COLOR and PLT are handled by hand because they are not plain fields of the table: one colour
    // sets both text and line, and the group text goes through SetPlotRowGroupText.
    if (!std::strcmp(key, "COLOR")) {
      row.style.textColor = row.style.lineColor = DecodeColor(value);
    } else if (!std::strcmp(key, "PLT")) {
      SetPlotRowGroupText(&row, value);
    } else {
      table.Apply(file, key, value);
    }
  }
  // The last row has no later ANALYSIS entry to store its formats, so it is done here.
  flush();
  return file.status;
}

}  // namespace orvx
