/*
 * Sets up, copies and clears the rows that describe plots, taking styles and formats from the
 * program's plot preferences. It also keeps a process-wide clipboard with one row per type, which
 * stays refused for pasting until a row is copied in. Every clipboard access goes through the same
 * lock, so rows can be copied and pasted from different threads.
 */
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

// The lock guards both arrays. A slot's flag, not its content, decides whether it can be pasted,
// since a reset slot still holds a default row.
struct RowClipboard {
  std::mutex lock;
  PlotRow rows[6];
  bool filled[6] = {};
};

// Built on first use, which C++ makes thread-safe for a local static.
RowClipboard& Clipboard() {
  static RowClipboard clipboard;
  return clipboard;
}

bool ClipboardType(int type) { return type >= 0 && type < 6; }

}  // namespace

const PrefPlotDefaults& PlotRowDefaults() { return GetProgramGlobals().prefAnalysisDefaults.plot; }

void ResetCurveStyle(CurveStyle* style, int index, const PrefPlotDefaults& defaults) {
  // Styles repeat every ten rows. The second step handles negative indexes, whose remainder is
  // negative in C++: 12 gives 2 and -1 gives 9.
  const int entry = ((index % 10) + 10) % 10;
  *style = defaults.curves[static_cast<std::size_t>(entry)];
}

// Touches only the slope setting and the curve style; expressions, ranges and formats stay.
void ResetPlotRowStyle(PlotRow* row, int index) {
  const PrefPlotDefaults& defaults = PlotRowDefaults();
  row->slopeCalculation = defaults.slopeCalculation;
  ResetCurveStyle(&row->style, index, defaults);
}

void InitPlotRow(PlotRow* row, int index) {
  *row = PlotRow{};
  // Formats are set here because ResetPlotRowStyle leaves them alone.
  row->formats = PlotRowDefaults().formats;
  ResetPlotRowStyle(row, index);
}

void CopyPlotRow(PlotRow* to, const PlotRow& from) {
  if (to != &from) *to = from;
}

// Swapping with an empty temporary hands the buffer over to be freed, while clear() could keep the
// capacity. Strings not named in this list keep their memory.
void FreePlotRowStrings(PlotRow* row) {
  for (std::string* s : {&row->page,
                         &row->xExp,
                         &row->yExp,
                         &row->xRng,
                         &row->yRng,
                         &row->oldSyntaxX,
                         &row->oldSyntaxY,
                         &row->alias,
                         &row->rangeGridX,
                         &row->rangeGridY,
                         &row->rangeBoldX,
                         &row->rangeBoldY,
                         &row->commentX,
                         &row->commentY,
                         &row->dataPoints,
                         &row->smithScaleFactor,
                         &row->waveformSave.title,
                         &row->scaleFactor[0],
                         &row->scaleFactor[1],
                         &row->scaleUnits[0],
                         &row->scaleUnits[1]})
    std::string().swap(*s);
}

// Zero or less empties the text, which PlotNumberIsSet reports as no number; larger values stop at
// kMaxPlotNumber.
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
    // strtol saturates on overflow, so an overlong number is capped too. Text that does not start
    // with a digit skips this check and is stored as typed, within the buffer's size; null gives
    // an empty text.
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

// The pointer may lead into the given string, so it is valid only while that string lives
// unchanged.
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
  // An empty slot leaves the caller's row untouched.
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
    // Reads the plot preferences, so these must be ready before the clipboard is reset.
    InitPlotRow(&c.rows[i], 0);
    c.filled[i] = false;
  }
}

void FreeRowClipboard() {
  RowClipboard& c = Clipboard();
  std::lock_guard<std::mutex> hold(c.lock);
  for (int i = 0; i < 6; ++i) {
    // Releases the texts only; the cleared flag then keeps the stripped row from being pasted.
    FreePlotRowStrings(&c.rows[i]);
    c.filled[i] = false;
  }
}

}  // namespace orvx
