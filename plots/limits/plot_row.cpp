#include "plots/limits/plot_row.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalog/program_globals.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"

namespace orvx {
namespace {

struct RowClipboard {
  std::mutex lock;
  PlotRow rows[6];
  bool filled[6] = {};
};

RowClipboard& Clipboard() {
  static RowClipboard clipboard;
  return clipboard;
}

bool ClipboardType(int type) { return type >= 0 && type < 6; }

// Plot-number key: read bounded to the char[4] field, written when set.
int PlotNumberBinding(CProfileFile& file, const char* text, void* target, int indexTimes32) {
  auto* row = static_cast<PlotRow*>(target);
  if (indexTimes32 == -1) {
    SetPlotRowGroupText(row, text);
    return 0;
  }
  return row->plotNumber[0] ? file.WriteValue(text, row->plotNumber) : 0;
}

}  // namespace

const PrefPlotDefaults& PlotRowDefaults() { return GetProgramGlobals().prefAnalysisDefaults.plot; }

void ResetCurveStyle(CurveStyle* style, int index, const PrefPlotDefaults& defaults) {
  const int entry = ((index % 10) + 10) % 10;
  *style = defaults.curves[static_cast<std::size_t>(entry)];
}

void ResetPlotRowStyle(PlotRow* row, int index) {
  const PrefPlotDefaults& defaults = PlotRowDefaults();
  row->slopeCalculation = defaults.slopeCalculation;
  ResetCurveStyle(&row->style, index, defaults);
}

void InitPlotRow(PlotRow* row, int index) {
  *row = PlotRow{};
  row->formats = PlotRowDefaults().formats;
  ResetPlotRowStyle(row, index);
}

void CopyPlotRow(PlotRow* to, const PlotRow& from) {
  if (to != &from) *to = from;
}

void FreePlotRowStrings(PlotRow* row) {
  for (std::string* s :
       {&row->page, &row->xExp, &row->yExp, &row->xRng, &row->yRng, &row->oldSyntaxX, &row->oldSyntaxY,
        &row->alias, &row->rangeGridX, &row->rangeGridY, &row->rangeBoldX, &row->rangeBoldY, &row->commentX,
        &row->commentY, &row->dataPoints, &row->smithScaleFactor, &row->waveformSave.title, &row->scaleFactor[0], &row->scaleFactor[1],
        &row->scaleUnits[0], &row->scaleUnits[1]})
    std::string().swap(*s);
}

void SetPlotRowGroup(PlotRow* row, int number) {
  if (number <= 0) {
    row->plotNumber[0] = '\0';
    return;
  }
  std::snprintf(row->plotNumber, sizeof row->plotNumber, "%d",
                number > kMaxPlotNumber ? kMaxPlotNumber : number);
}

void SetPlotRowGroupText(PlotRow* row, const char* text) {
  while (text && (*text == ' ' || *text == '\t')) ++text;
  if (text && std::isdigit(static_cast<unsigned char>(*text))) {
    // A number is kept within the plots a page has.
    const long number = std::strtol(text, nullptr, 10);
    if (number > kMaxPlotNumber) {
      SetPlotRowGroup(row, kMaxPlotNumber);
      return;
    }
  }
  str_ncpy(row->plotNumber, sizeof row->plotNumber, text ? text : "");
}

bool PlotNumberIsSet(const PlotRow& row) {
  return std::isdigit(static_cast<unsigned char>(row.plotNumber[0]));
}

const char* EffectivePage(const std::string& page) { return page.empty() ? "Main" : page.c_str(); }

bool FillRowFormatDefaults(PlotRow* row) {
  return FillRowFormatDefaults(&row->formats, PlotRowDefaults().formats);
}

void CopyRowToClipboard(int type, const PlotRow& row) {
  if (!ClipboardType(type)) return;
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  c.rows[type] = row;
  c.filled[type] = true;
}

bool PasteRowFromClipboard(int type, PlotRow* row) {
  if (!ClipboardType(type)) return false;
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.filled[type]) return false;
  *row = c.rows[type];
  return true;
}

bool RowClipboardFilled(int type) {
  if (!ClipboardType(type)) return false;
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.filled[type];
}

void ResetRowClipboard() {
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  for (int i = 0; i < 6; ++i) {
    InitPlotRow(&c.rows[i], 0);
    c.filled[i] = false;
  }
}

void FreeRowClipboard() {
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  for (int i = 0; i < 6; ++i) {
    FreePlotRowStrings(&c.rows[i]);
    c.filled[i] = false;
  }
}

std::vector<ProfileKeyBinding> PlotRowKeyBindings(PlotRow* row) {
  auto bind = [](const char* name, void* target, std::int32_t type, ProfileCallback callback = nullptr) {
    ProfileKeyBinding b;
    b.name = name;
    b.target = target;
    b.type = type;
    b.callback = callback;
    b.firstLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return b;
  };
  CurveStyle& s = row->style;
  WaveformSaveSettings& w = row->waveformSave;
  // Colours are kept as their numbers, so marks such as 0x0F000000 (the
  // default colour) read back unchanged.
  return {
      bind("Text Color", &s.textColor, PV_INT),
      bind("Line Color", &s.lineColor, PV_INT),
      bind("LWdth", &s.lineWidth, PV_INT),
      bind("Rainbow", &s.rainbow, PV_INT),
      bind("DPS", &s.dataPointStyle, PV_POINT_STYLE),
      bind("CS", &s.curveKind, PV_CURVE_KIND),
      bind("Pattern", &s.linePattern, PV_LINE_PATTERN),
      bind("Enable", &row->enable, PV_INT),
      bind("Page", &row->page, PV_CSTRING),
      bind(kPlotNumberKey, row, PV_CALLBACK, PlotNumberBinding),
      bind("XExp", &row->xExp, PV_CSTRING),
      bind("YExp", &row->yExp, PV_CSTRING),
      bind("XRng", &row->xRng, PV_CSTRING),
      bind("YRng", &row->yRng, PV_CSTRING),
      bind("Num Out Order", &row->numOutOrder, PV_INT),
      bind("Alias", &row->alias, PV_CSTRING),
      bind("AliasID", &row->aliasId, PV_INT),
      bind("Range Grid X", &row->rangeGridX, PV_CSTRING),
      bind("Range Grid Y", &row->rangeGridY, PV_CSTRING),
      bind("Range Bold X", &row->rangeBoldX, PV_CSTRING),
      bind("Range Bold Y", &row->rangeBoldY, PV_CSTRING),
      bind("Comment X", &row->commentX, PV_CSTRING),
      bind("Comment Y", &row->commentY, PV_CSTRING),
      bind("Options", &row->options, PV_OUTPUT_FLAGS),
      bind("Slope Calculation", &row->slopeCalculation, PV_SLOPE_UNIT),
      bind("Chart Type", &row->chartType, PV_PLOT_KIND),
      bind("Data Points", &row->dataPoints, PV_CSTRING),
      bind("SmithScaleFactor", &row->smithScaleFactor, PV_QUOTED_CSTRING),
      bind("WSP Title", &w.title, PV_QUOTED_CSTRING),
      bind("WSP NOP", &w.pointCount, PV_INT),
      bind("WSP Save Actual Data", &w.saveActualData, PV_TRUE_FALSE),
      bind("WSP Checked", &w.checked, PV_TRUE_FALSE),
      bind("WSP Wav Order", &w.waveOrder, PV_INT),
      bind("Show Data Points", &row->showDataPoints, PV_TRUE_FALSE_BYTE),
      bind("Show Data Points LabelY", &row->showDataPointsLabelY, PV_TRUE_FALSE_BYTE),
  };
}

int ReadPlotRowKey(CProfileFile& file, PlotRow* row, const char* key, const char* value) {
  std::vector<ProfileKeyBinding> table = PlotRowKeyBindings(row);
  return ApplyBinding(file, table.data(), static_cast<int>(table.size()), key, value ? value : "");
}

int WritePlotRowKeys(CProfileFile& file, PlotRow* row) {
  std::vector<ProfileKeyBinding> table = PlotRowKeyBindings(row);
  file.WriteBindings(table.data(), static_cast<int>(table.size()));
  return file.status;
}

}  // namespace orvx
