/*
 * Turns model values into short texts and builds the sentence that names the permitted LEVELs of
 * the MOSFET types. The two value formatters test for the not-given marker first and then copy
 * through one bounded helper into the caller's buffer. The LEVEL sentence is gathered afresh from
 * the model-type table on each call, so it follows the table's order and the default LEVEL in each
 * type's record 0; the reporting function wraps that sentence with a source position.
 */
#include "catalog/model_value_texts.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

constexpr int kNChannelMosDevice = 9;
constexpr int kPChannelMosDevice = 8;

// A text longer than the buffer is cut and still terminated; a null buffer or zero size writes
// nothing.
char* CopyOut(char* buffer, std::size_t size, const std::string& text) {
  if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", text.c_str());
  return buffer;
}

// Truncation toward zero that no value can make undefined.
int TruncatedInt(double value) {
  // NaN fails both range comparisons below and would reach the cast, so it is caught first.
  // Otherwise 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

}  // namespace

int ModelParamIsInteger(int type, int index) {
  const ModelParameter* p = ModelParamRecord(type, index);
  return p != nullptr && (p->Flags & kParamLevel) != 0 ? 1 : 0;
}

char* FormatIntOrUndefined(char* buffer, std::size_t size, double value) {
  return CopyOut(buffer, size,
                 IsNotGiven(value) ? std::string("UNDEFINED") : std::to_string(TruncatedInt(value)));
}

char* FormatParamValueOrUndefined(char* buffer, std::size_t size, double value) {
  if (IsNotGiven(value)) return CopyOut(buffer, size, "undefined");
  std::string text = FormatNumber(value, 15, 0, 2);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return CopyOut(buffer, size, text);
}

std::string LevelChoicesText(int code) {
  std::string text = "LEVEL must be ";
  std::size_t nextBreak = 100;
  int previous = INT_MIN;
  std::size_t lastStart = std::string::npos;  // where the last level's text begins
  int last = 0;
  for (int type = 0; type < kModelTypeCount; ++type) {
    const ModelTypeEntry& row = ModelTypeRow(type);
    if (row.DefinitionIndex != kNChannelMosDevice && row.DefinitionIndex != kPChannelMosDevice) continue;
    const bool thermal = (row.TypeFlags & kTypeThermal) != 0;
    if (code == kMsgThermalNeedsThermalModel && !thermal) continue;
    if (code == kMsgNonThermalNeedsPlainModel && thermal) continue;
    // A type whose parameter array is not attached has no LEVEL to list.
    const ModelParameter* first = ModelParamRecord(type, 0);
    if (first == nullptr) continue;
    const int level = IsNotGiven(first->DefaultN) ? 1 : TruncatedInt(first->DefaultN);
    // Only neighbours are compared, so levels 5, 5, 8, 5 in table order would list 5, 8, 5.
    if (level == previous) continue;
    previous = level;
    lastStart = text.size();
    last = level;
    text += level == 1 ? std::string("1,2,3,") : std::to_string(level) + ",";
    // The threshold counts the whole text, opening words and earlier breaks included, and moves on
    // by a fixed 100 rather than from the break.
    if (text.size() > nextBreak) {
      text += "\n";
      nextBreak += 100;
    }
  }
  // With levels 1, 4 and 5 the loop leaves "LEVEL must be 1,2,3,4,5,"; cutting at lastStart drops
  // "5,", the comma after 4 goes too, and " or 5." completes it.
  if (lastStart != std::string::npos) {
    // The last level goes in place of its own text and the comma before it,
    // so the list ends "A or B.".
    text.resize(lastStart);
    const std::string tail = last == 1 ? std::string("1,2 or 3.") : std::to_string(last) + ".";
    // A line break may follow that comma, so it must go first or the comma would not be found.
    if (last != 1 && !text.empty() && text.back() == '\n') text.pop_back();
    if (last != 1 && !text.empty() && text.back() == ',') {
      text.pop_back();
      text += " or " + tail;
    } else {
      text += tail;
    }
  }
  if (code == kMsgThermalNeedsThermalModel) text += "\nThermal definitions must use a Thermal model.";
  if (code == kMsgNonThermalNeedsPlainModel) text += "\nNon-Thermal definitions can not use a Thermal model.";
  return text;
}

void ReportLevelChoices(CThread* document, const SourcePos* position, const char* line, int code) {
  const std::string text = LevelChoicesText(code);
  ReportContext where;
  where.sourcePos = position;
  where.sourceText = line;
  ReportMessage(document, 0, "%SZsZ", text.c_str(), 'E', &where);
}

}  // namespace orvx
