// Worst-case settings blocks and the tolerance table's containers.
#include "circuit/worst_case_settings.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/profile/profile_file.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/resources/string_table.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// Indexed by WorstCaseFlag, so the order must match the enum. The null at position 7 belongs to
// kWcInUse, which has no file key.
constexpr std::array<const char*, kWorstCaseFlagCount> kFlagKeys = {
    "Do SENS",        "Do RSS",       "Do EVA",      "Do EVAO",       "Do MCA",         "Estimate",
    "TileWindow",     nullptr,        "Excel",       "UpdatePlot",    "PRINT_RSSTable", "PRINT_EVATable",
    "PRINT_MCDetail", "PRINT_Change", "PRINT_Value", "PRINT_Percent",
};
// Same order as the keys. EVA starts on and EVAO off, which already meets the rule of
// KeepMethodsExclusive.
constexpr std::array<std::uint8_t, kWorstCaseFlagCount> kFlagDefaults = {1, 1, 1, 0, 1, 0, 1, 0,
                                                                         0, 1, 1, 1, 0, 0, 1, 1};

// A row's position is also the index into WorstCaseSettings::formats and the value of the
// kWcFormat constants; moving a row means changing those too.
constexpr std::array<WorstCaseFormatRow, kWorstCaseFormatCount> kFormatRows = {{
    {11542, 11543, "FMT_Nominal", "3"},
    {11544, 11545, "FMT_TOLERANCES", "2F"},
    {11546, 11547, "FMT_PARAMETER", "3"},
    {11548, 11549, "FMT_VARIANCES", "3E"},
    {11550, 11551, "FMT_SEN", "3E"},
    {11552, 11553, "FMT_SEN_PER", "3E"},
    {11554, 11555, "FMT_OUTPUT", "3"},
    {11556, 11557, "FMT_PERCENT", "2F"},
}};

// Indexed by sort column. The ids do not run in column order, hence a table: the default column 11
// has heading 16936.
constexpr std::array<int, kWorstCaseSortColumns> kSortHeadings = {
    16931, 16946, 16932, 16948, 16949, 16950, 16951, 16952, 16953, 16954, 16955, 16936, 16937, 16934, 16935};

bool IsZeroCharacter(char c) { return c == ' ' || c == '+' || c == '-' || c == '.' || c == '0'; }

}  // namespace

// Null means either an index out of range or the flag without a key, so callers must test the
// result before using it.
const char* WorstCaseFlagKey(int flag) {
  return flag >= 0 && flag < kWorstCaseFlagCount ? kFlagKeys[static_cast<std::size_t>(flag)] : nullptr;
}

const WorstCaseFormatRow& WorstCaseFormatRowAt(int index) {
  // An index out of range falls back to the first row, so the returned reference is valid for any
  // argument.
  if (index < 0 || index >= kWorstCaseFormatCount) index = 0;
  return kFormatRows[static_cast<std::size_t>(index)];
}

int WorstCaseSortHeadingId(int column) {
  return column >= 0 && column < kWorstCaseSortColumns ? kSortHeadings[static_cast<std::size_t>(column)] : 0;
}

std::string WorstCaseSortHeadingText(int column) {
  char buffer[200];
  LoadResText(buffer, sizeof buffer, WorstCaseSortHeadingId(column));
  return buffer;
}

// Tries the current language first, then the English headings, then a number, so a heading wins
// over a number. Null and empty text give -1 at once.
int WorstCaseSortColumnOfText(const char* text) {
  if (!text || !*text) return -1;
  for (int column = 0; column < kWorstCaseSortColumns; ++column)
    if (str_equal_nocase(WorstCaseSortHeadingText(column), text)) return column;
  // The heading is written in the language of the day: a file saved under
  // another language still names the column by its English heading or by
  // its number.
  for (int column = 0; column < kWorstCaseSortColumns; ++column)
    if (str_equal_nocase(ProgramString(WorstCaseSortHeadingId(column)), text)) return column;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  // The whole text must be the number: "11" gives column 11, while "11x" and "15" (one past the
  // last column) give -1.
  if (end != text && *end == 0 && number >= 0 && number < kWorstCaseSortColumns)
    return static_cast<int>(number);
  return -1;
}

// ---------------------------------------------------------------- settings

WorstCaseSettings::WorstCaseSettings() {
  // The flags have no initial values of their own, so they must be set here before anything reads
  // them.
  SetDefaultFlags();
  SetDefaultFormats();
}

void WorstCaseSettings::SetDefaultFlags() {
  for (int i = 0; i < kWorstCaseFlagCount; ++i) flags[i] = kFlagDefaults[static_cast<std::size_t>(i)];
}

void WorstCaseSettings::SetDefaultFormats() {
  for (int i = 0; i < kWorstCaseFormatCount; ++i)
    SetFormatSpec(&formats[i], kFormatRows[static_cast<std::size_t>(i)].defaultText);
}

FormatSpec& WorstCaseSettings::FormatOfButton(int buttonId) {
  for (int i = 0; i < kWorstCaseFormatCount; ++i)
    if (kFormatRows[static_cast<std::size_t>(i)].button == buttonId) return formats[i];
  return formats[0];
}

// A null text is treated as an empty one. The result tells only whether the key was recognised,
// not whether the text was a usable format.
int WorstCaseSettings::ReadFormatKey(const char* key, const char* text) {
  if (!key) return 0;
  for (int i = 0; i < kWorstCaseFormatCount; ++i) {
    if (!str_equal_nocase(kFormatRows[static_cast<std::size_t>(i)].key, key)) continue;
    SetFormatSpec(&formats[i], text ? text : "");
    return 1;
  }
  return 0;
}

int WorstCaseSettings::WriteFormatKeys(CProfileFile& writer) const {
  int rc = 0;
  // Stops at the first failed write and returns its code; the keys before it have been written by
  // then.
  for (int i = 0; i < kWorstCaseFormatCount && !rc; ++i)
    rc = writer.WriteValue(kFormatRows[static_cast<std::size_t>(i)].key, formats[i].text);
  return rc;
}

void WorstCaseSettings::KeepMethodsExclusive() {
  // EVA wins when both are on. SetFlag does not enforce this, so the call is needed after flags
  // change.
  if (Flag(kWcDoEva)) SetFlag(kWcDoEvao, false);
}

// ---------------------------------------------------------------- tolerance table

const char* ToleranceEntryName(int kind) {
  // Ordered as ToleranceEntryKind. Other kinds give an empty string, never null.
  static const char* const kNames[3] = {"Neg", "Pos", "Rnd"};
  return kind >= 0 && kind < 3 ? kNames[kind] : "";
}

// The division drops fractions: with the default unit 13 the widths are 25 * 13 / 4 = 81, 58 and
// 123 pixels.
ToleranceTable::ToleranceTable(int verticalBaseUnit)
    : varWidth(DialogUnitsToPixels(25, verticalBaseUnit)),
      nominalWidth(DialogUnitsToPixels(18, verticalBaseUnit)),
      tolWidth(DialogUnitsToPixels(38, verticalBaseUnit)) {}

void ToleranceTable::CopyFrom(const ToleranceTable& other) {
  // Copying a table onto itself would clear the very names it is about to read.
  if (&other == this) return;
  inputNames.clear();
  // FindInput searches the names accepted so far, so the first spelling stays: of "R1" and "r1"
  // only "R1" is kept.
  for (const std::string& name : other.inputNames)
    if (!name.empty() && FindInput(name) < 0) inputNames.push_back(name);
  varWidth = other.varWidth;
  nominalWidth = other.nominalWidth;
  tolWidth = other.tolWidth;
  columns = other.columns;
  // Dropped duplicate names leave their cells behind: keep every column as
  // wide as the inputs.
  FitCells();
}

void ToleranceTable::AddColumn() {
  columns.emplace_back();
  FitCells();
}

void ToleranceTable::FitCells() {
  // Cell i of each column belongs to input name i. Resizing keeps the leading cells and adds empty
  // ones at the end, which fits because AddInput appends its name.
  for (ToleranceColumn& column : columns) column.cells.resize(inputNames.size());
}

void ToleranceTable::InsertColumns(int index, const ToleranceColumn& column, int count) {
  if (count <= 0) return;
  const ToleranceColumn copy = column;  // column may be one of ours
  // A negative index appends as well. The cells are inserted as they are, so the column should
  // already be sized to the inputs.
  if (index < 0 || index >= static_cast<int>(columns.size())) {
    columns.insert(columns.end(), static_cast<std::size_t>(count), copy);
  } else {
    columns.insert(columns.begin() + index, static_cast<std::size_t>(count), copy);
  }
}

void ToleranceTable::RemoveColumns(int start, int count) {
  // Checked before anything is erased, so the table is unchanged when this throws. A count of 0 is
  // allowed and removes nothing.
  if (start < 0 || count < 0 || start + count > static_cast<int>(columns.size()))
    throw CMathErrorStr("Invalid argument.", kErrInvalidArgument, 0);
  columns.erase(columns.begin() + start, columns.begin() + start + count);
}

int ToleranceTable::FindInput(const std::string& name) const {
  for (std::size_t i = 0; i < inputNames.size(); ++i)
    if (str_equal_nocase(inputNames[i], name)) return static_cast<int>(i);
  return -1;
}

int ToleranceTable::AddInput(const std::string& name) {
  const int found = FindInput(name);
  if (found >= 0) return found;
  inputNames.push_back(name);
  FitCells();
  return static_cast<int>(inputNames.size()) - 1;
}

int HasNonZeroValue(const char* text) {
  if (!text) return 0;
  // One character outside the zero set is enough: "-0.00" gives 0, ".05" gives 1 because of the 5.
  // The text is not parsed as a number.
  for (; *text; ++text)
    if (!IsZeroCharacter(*text)) return 1;
  return 0;
}

std::string CleanToleranceText(const std::string& text) {
  // The sign goes before the blanks, so that "- 5 " loses the blank behind the sign too and
  // becomes "5".
  std::string t = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  const std::size_t first = t.find_first_not_of(" \t");
  // Nothing but blanks is left, so there is no range to cut out.
  if (first == std::string::npos) return std::string();
  const std::size_t last = t.find_last_not_of(" \t");
  return t.substr(first, last - first + 1);
}

// ---------------------------------------------------------------- dialogs

std::vector<std::string> WorstCaseFormatLabels(const WorstCaseSettings& block) {
  std::vector<std::string> labels;
  for (const FormatSpec& format : block.formats) labels.push_back(format.GetLabel());
  return labels;
}

int AcceptToleranceCellTexts(std::string texts[3], ToleranceCell& cell) {
  // Cleaned before the check, so the caller gets the cleaned texts back even when they are
  // refused.
  for (int i = 0; i < 3; ++i) texts[i] = CleanToleranceText(texts[i]);
  // A zero does not count as a value: Neg "0" beside Pos "5" is accepted. Rnd takes no part in the
  // check, and a refusal leaves the cell untouched.
  if (HasNonZeroValue(texts[kTolNeg].c_str()) && HasNonZeroValue(texts[kTolPos].c_str())) {
    ReportMessage(nullptr, 0, "E", kMsgToleranceBothWays);
    return kMsgToleranceBothWays;
  }
  for (int i = 0; i < 3; ++i) cell.entries[i].text = texts[i];
  return 0;
}

ToleranceColumnEditor::ToleranceColumnEditor(const ToleranceTable& source) {
  // Copied member by member, which keeps the input names exactly as they are; CopyFrom, used by
  // Commit, would filter them. The source does not change until Commit is called on it.
  table.inputNames = source.inputNames;
  table.varWidth = source.varWidth;
  table.nominalWidth = source.nominalWidth;
  table.tolWidth = source.tolWidth;
  table.columns = source.columns;
  Select(0);
}

void ToleranceColumnEditor::Select(int line) {
  // Any line out of range becomes -1 with an empty edit, so an empty table ends up with nothing
  // selected.
  selected = line >= 0 && line < static_cast<int>(table.columns.size()) ? line : -1;
  nameEdit = selected >= 0 ? table.columns[static_cast<std::size_t>(selected)].name : std::string();
}

void ToleranceColumnEditor::Rename(const std::string& text) {
  nameEdit = text;
  if (selected >= 0) table.columns[static_cast<std::size_t>(selected)].name = text;
}

void ToleranceColumnEditor::Add() {
  table.AddColumn();
  selected = static_cast<int>(table.columns.size()) - 1;
  nameEdit.clear();
}

void ToleranceColumnEditor::Remove() {
  if (selected < 0) return;
  table.RemoveColumns(selected, 1);
  const int count = static_cast<int>(table.columns.size());
  Select(selected < count ? selected : count - 1);
}

void ToleranceColumnEditor::Drop(int from, int at) {
  const int count = static_cast<int>(table.columns.size());
  if (from < 0 || from >= count) return;
  // A copy, because the removal below destroys the original.
  const ToleranceColumn moved = table.columns[static_cast<std::size_t>(from)];
  table.RemoveColumns(from, 1);
  // The drop position counts lines before the removal, so it moves down by one when the column
  // came from above it. With A B C D, dragging 0 to 2 leaves B C D, turns the position into 1 and
  // gives B A C D. Here count is still the old number, so count - 1 is the end of the shortened
  // list.
  if (at < 0 || at > count)
    at = count - 1;
  else if (from < at)
    --at;
  table.InsertColumns(at, moved);
  Select(at < static_cast<int>(table.columns.size()) ? at : static_cast<int>(table.columns.size()) - 1);
}

}  // namespace orvx
