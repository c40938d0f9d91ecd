// A plot row: one curve definition of an analysis (what is plotted against
// what, on which page and plot, over which ranges, with which grid, style,
// number formats and chart type, and whether its values go to the numeric
// output). The record, its operations and the row clipboard; its
// circuit-file keys are those of the [WaveForm] section (limits_sections.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/file/settings_keys.h"
#include "core/profile/key_bindings.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"

namespace orvx {

class CProfileFile;
struct PrefPlotDefaults;

// Options bits of a row.
inline constexpr std::uint16_t kRowNumericOutput = 0x20;  // values go to the numeric output and .PRINT
inline constexpr std::uint16_t kRowLinearX = 0x40;
inline constexpr std::uint16_t kRowLinearY = 0x80;
inline constexpr std::uint16_t kRowInsertKeptOptions = kRowNumericOutput | kRowLinearX | kRowLinearY;

// The largest plot number of a page.
inline constexpr int kMaxPlotNumber = 19;

// Error marks of the grid columns.
enum PlotRowColumn { kColumnPage = 0, kColumnPlot, kColumnXExp, kColumnYExp, kColumnXRng, kColumnYRng };

// Waveform-save settings of a row (written with the prefix "WSP ").
struct WaveformSaveSettings {
  std::string title;
  std::int32_t pointCount = 0;
  std::int32_t saveActualData = 0;
  std::int32_t checked = 0;
  std::int32_t waveOrder = 0;
  CaseSelection cases;  // which cases the saved file takes
};

struct PlotRow {
  CurveStyle style;
  // Number formats: first[] the scale labels, second[] the values (cursors
  // and slopes), third[] the numeric output; [0] X, [1] Y. The scale factor
  // and scale units of each axis go with them.
  PlotNumberFormats formats{};
  std::string scaleFactor[2], scaleUnits[2];
  std::int32_t enable = 0;  // 2: left out of the netlist's .PLOT and .PRINT lines
  std::string page;         // empty means "Main"
  std::string xExp, yExp;
  std::string xRng, yRng;
  char plotNumber[4] = {};  // "1" to "19", or empty: not plotted
  std::array<std::uint8_t, 6> errorMarks{};
  std::string oldSyntaxX, oldSyntaxY;  // scratch of the circuit-file writer
  std::int32_t numOutOrder = 0;
  std::string alias;
  std::int32_t aliasId = -1;
  std::string rangeGridX, rangeGridY;
  std::string rangeBoldX, rangeBoldY;
  std::string commentX, commentY;  // kept with their leading semicolon
  std::uint16_t options = 0;
  std::int32_t slopeCalculation = 0;
  std::int32_t chartType = 0;  // 0 rectangular, 1 polar, 2 Smith chart
  std::string dataPoints;
  std::string smithScaleFactor = "1";
  WaveformSaveSettings waveformSave;
  std::int32_t parentRow = -1;  // -1 primary; else the primary row it was made from
  std::uint8_t bufferMark = 0;
  std::uint8_t showDataPoints = 0;
  std::uint8_t showDataPointsLabelY = 0;
  std::uint8_t defined = 0;  // read from a file or entered
  // Curve set-up of a run: one byte per expanded item of the Y text, set
  // when that item failed in context 0 (later contexts skip the row); and
  // the mark of a row whose plot-number text is neither empty nor a number.
  std::array<std::uint8_t, 6> failedItems{};
  std::uint8_t markByte = 0;
};

// The program's default properties for new rows and curves.
const PrefPlotDefaults& PlotRowDefaults();

// Slope calculation from the defaults and style entry index mod 10.
void ResetPlotRowStyle(PlotRow* row, int index);
// The same for a free-standing style and for other curve tables.
void ResetCurveStyle(CurveStyle* style, int index, const PrefPlotDefaults& defaults);
// A fresh row: empty texts, default formats and style for its index.
void InitPlotRow(PlotRow* row, int index);
void CopyPlotRow(PlotRow* to, const PlotRow& from);
void FreePlotRowStrings(PlotRow* row);
// 0 empties the plot number; otherwise the number, 19 at most.
void SetPlotRowGroup(PlotRow* row, int number);
// A plot number as read from a file: at most three characters, a number
// above 19 stored as 19.
void SetPlotRowGroupText(PlotRow* row, const char* text);
bool PlotNumberIsSet(const PlotRow& row);  // begins with a digit
// The page as compared: "Main" for an empty page.
const char* EffectivePage(const std::string& page);
// Fills empty X and Y number formats from the defaults; whether any was.
bool FillRowFormatDefaults(PlotRow* row);

// ---- Row clipboard: one slot per analysis type.
void CopyRowToClipboard(int type, const PlotRow& row);
// false when the slot of the type is empty.
bool PasteRowFromClipboard(int type, PlotRow* row);
bool RowClipboardFilled(int type);
void ResetRowClipboard();
void FreeRowClipboard();

// Key of the plot number in the circuit file ([WaveForm], AddPlotRowKeys).
inline constexpr const char* kPlotNumberKey = "Plt";

}  // namespace orvx
