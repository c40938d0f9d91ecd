// The worst-case report and its texts.
#include "engine/analysis/stepping/worst_case_report.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/files/replace_file.h"
#include "core/files/text_file.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"

namespace orvx {
namespace {

constexpr unsigned kPlainOptions = 6;
// 4102 is 6 plus 4096, so the signed form keeps the plain option bits and adds one more. The line
// helper in WriteWorstCaseReport uses it, the table cells use the plain form.
constexpr unsigned kSignedOptions = 4102;

std::string Res(int id) { return std::string(ProgramString(id)); }

std::string Fmt(double value, const FormatSpec& spec, unsigned options) {
  return FormatNumber(value, spec.digits, spec.letter, options);
}

// The buffer has room for both arguments and 255 characters of the format's own text; snprintf
// would cut a longer format. A format with a single %s ignores b.
std::string Printf(const char* format, const std::string& a, const std::string& b = {}) {
  std::vector<char> text(a.size() + b.size() + 256);
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
  return text.data();
}

// left says where the text goes, with the blanks on the other side: Pad("ab", 5, true) gives "ab"
// and three blanks. Text wider than width is returned whole, so a column that is too narrow shifts
// the rest of its line instead of losing characters.
std::string Pad(const std::string& text, int width, bool left) {
  std::string out = text;
  if (static_cast<int>(out.size()) < width) {
    const std::string blanks(static_cast<std::size_t>(width) - out.size(), ' ');
    out = left ? out + blanks : blanks + out;
  }
  return out;
}

int Len(const std::string& text) { return static_cast<int>(text.size()); }

// Texts the report writes are engineering numbers ("1.000K", "-2.5E-003"):
// numeric when the whole text reads as one.
bool NumericText(const std::string& text, double* value) {
  // An empty text is no number and leaves *value untouched, so SortRows puts blank cells among the
  // texts, after the numbers.
  if (text.empty()) return false;
  int error = 0;
  *value = ParseNumber(text.c_str(), &error);
  return error == 0;
}

// One column of a report table: its heading, its width and each row's text.
struct Column {
  std::string heading;
  bool left = false;
  int width = 0;
  // One entry per row, in the row order at the time the column was added.
  std::vector<std::string> cells;
};
// A heading over a run of columns.
struct Span {
  std::string text;
  // first is an index into the table's columns; the header adds up the widths of count columns
  // from there.
  int first = 0, count = 0;
};

}  // namespace

bool OpenWorstCaseWorkbook(const std::string& /*sheet*/) { return false; }

std::string WorstCaseStatusText(int code, const std::string& output) {
  if (code == 0) return {};
  if (code == kWcNoHistogram) return Printf("Histogram for %s not found", output);
  if (code == kWcHistogramEmpty) return "Histogram has no data";
  if (code == kErrUserStop) return "User hit Esc";
  return "Error";
}

// width covers a whole run of columns, the three separator blanks in front included. The text is
// right-aligned in a field of its own length plus half the spare room, and blanks fill the rest.
// With 20 characters and width 26, first is 20 + 3 / 2 = 21 and rest is 2, so 3 + 21 + 2 gives 26.
// A text that doesn't fit is printed whole and makes the result wider than width.
std::string PrintCentered(const std::string& text, int width) {
  const int length = Len(text);
  const int first = std::max(0, length + (width - length - 3) / 2);
  const int rest = std::max(0, width - 3 - first);
  return "   " + Pad(text, first, false) + std::string(static_cast<std::size_t>(rest), ' ');
}

// Widens two columns until they and the three blanks between them cover span characters; pairs
// that are wide enough stay as they are. Widths 4 and 4 under a span of 20 lack 20 - 11 = 9: left
// gets 4 and right gets 5, so 8 + 3 + 9 = 20.
void WidenPair(int span, int* left, int* right) {
  if (*left + *right + 6 < span + 3) {
    const int missing = span - (*left + *right + 3);
    *left += missing / 2;
    *right += missing - missing / 2;
  }
}

std::string WorstCaseReportPath(const std::string& documentPath, bool operatingPoint, int analysisKind) {
  static const char* const kinds[] = {"TWC", "AWC", "DWC"};
  // An operating point calculation gets its own extension whatever the analysis kind. A kind
  // outside the table falls back to OUT before kinds is indexed.
  const char* extension =
      operatingPoint
          ? "OWC"
          : (analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC ? kinds[analysisKind] : "OUT");
  const std::size_t slash = documentPath.find_last_of("/\\");
  const std::size_t dot = documentPath.find_last_of('.');
  // A dot starts an extension only when it comes after the last slash of either kind, so
  // "run.v2/amp" keeps its full name and becomes "run.v2/amp.TWC" for a transient analysis.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? documentPath.substr(0, dot) : documentPath;
  // A document that already carries the report's extension would be overwritten by its own report,
  // so "amp.twc" gives "amp.OUT". The comparison ignores case because a file system may do so too.
  if (hasExtension && strcasecmp(documentPath.c_str() + dot + 1, extension) == 0) extension = "OUT";
  return stem + "." + extension;
}

// Adds the name unless an entry of the comma-separated list equals it. Whole entries are compared,
// so R1 is still added when the list holds only R10. An empty list skips the loop, and the last
// entry, with no comma behind it, ends it.
void SensitivityWarnings::Add(const std::string& name) {
  std::size_t start = 0;
  while (start <= names.size() && !names.empty()) {
    const std::size_t comma = names.find(',', start);
    if (names.compare(start, comma == std::string::npos ? std::string::npos : comma - start, name) == 0)
      return;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  names += names.empty() ? name : "," + name;
}

// Fills the row's shown texts and derived numbers for output o. A row holds them for one output at
// a time, so they must be rebuilt before sorting or printing for another. In displayTexts, 0 and 1
// are the RSS parameter values, 2 and 3 the EVA ones, 4 and 5 the RSS percentages, 6 and 7 the EVA
// ones, 8 and 9 the RSS variances; SortRows and Table rely on these positions.
void BuildRowTexts(const WorstCaseCalculation& calc, int o, WorstCaseRow& row,
                   SensitivityWarnings& warnings) {
  const WorstCaseSettings& s = calc.Settings();
  const std::size_t oi = static_cast<std::size_t>(o);
  const OutputResults& res = calc.results[oi];
  // Cells that a disabled method or a zero nominal output leaves unset must be blank, not show the
  // previous output's text.
  for (std::string& text : row.displayTexts) text.clear();
  row.sensitivityText.clear();
  row.percentSensitivityText.clear();
  row.displayName = RowDisplayName(row);
  row.nominalText = Fmt(row.nominal, s.formats[kWcFormatNominal], kPlainOptions);
  const double h = res[kWcNominal];
  if (s.Flag(kWcDoSens)) {
    // h is the output at the nominal input, l the output at the perturbed input. Inputs 1000 and
    // 1010 with outputs 5 and 5.05 give a sensitivity of -0.05 / -10 = 0.005.
    const double l = row.outputs[oi].values[2];
    const double d = row.nominal - row.perturbedValue;
    const bool failed = row.status[kWcStatusSens][oi] != 0;
    bool listed = false;
    if (failed) {
      row.sensitivityText = "error";
    } else if (d != 0) {
      row.sensitivity = (h - l) / d;
      row.sensitivityText = Fmt(row.sensitivity, s.formats[kWcFormatSen], kPlainOptions);
    } else {
      row.sensitivityText = "0";
      warnings.Add(row.displayName);
      listed = true;
    }
    const double m = row.nominal;
    if (failed) {
      row.percentSensitivityText = "error";
    } else if (d != 0 && l != 0) {
      // The ratio of relative changes divides by both nominal values, so a zero in either gets a
      // mark instead, which a footnote at the end of the report explains. m is tested before
      // anything is divided by it. With the numbers above the ratio is (0.05 / 5) / (10 / 1000) =
      // 1.
      if (h == 0) {
        row.percentSensitivityText = "*";
        warnings.outputZero = true;
      } else if (m == 0 || (row.perturbedValue - m) / m == 0) {
        row.percentSensitivityText = "**";
        warnings.inputZero = true;
      } else {
        row.percentSensitivity = ((l - h) / h) / ((row.perturbedValue - m) / m);
        row.percentSensitivityText =
            Fmt(row.percentSensitivity, s.formats[kWcFormatSenPercent], kPlainOptions);
      }
    } else {
      row.percentSensitivityText = "0";
      if (!listed) warnings.Add(row.displayName);
    }
  }
  if (s.Flag(kWcDoRss) || calc.Eva()) {
    const FormatSpec& tol = s.formats[kWcFormatTolerances];
    // With a zero nominal output the four percentage cells stay blank.
    if (h != 0) {
      row.displayTexts[4] = Fmt(row.rssMinPercent, tol, kPlainOptions);
      row.displayTexts[5] = Fmt(row.rssMaxPercent, tol, kPlainOptions);
      // The minimum is shown without its sign, and SortRows orders column 5 the same way.
      row.displayTexts[6] = Fmt(std::fabs(row.evaMinPercent), tol, kPlainOptions);
      row.displayTexts[7] = Fmt(row.evaMaxPercent, tol, kPlainOptions);
    }
    const double* v = row.outputs[oi].values;
    const bool rssFailed = row.status[kWcStatusRss][oi] != 0;
    const FormatSpec& parameter = s.formats[kWcFormatParameter];
    const FormatSpec& variance = s.formats[kWcFormatVariances];
    // The parameter values are kept as numbers too, since SortRows orders columns 7 to 10 by them.
    // A failed RSS run changes only the texts to "error".
    row.evaParameterLow = v[7];
    row.evaParameterHigh = v[8];
    row.displayTexts[2] = Fmt(v[7], parameter, kPlainOptions);
    row.displayTexts[3] = Fmt(v[8], parameter, kPlainOptions);
    row.rssParameterLow = v[3];
    row.rssParameterHigh = v[4];
    // v[5] and v[6] are output values and are turned into distances from the nominal output: 5.2
    // with a nominal 5 shows 0.2.
    row.rssVarianceLow = v[5] - h;
    row.rssVarianceHigh = v[6] - h;
    row.displayTexts[0] = rssFailed ? "error" : Fmt(v[3], parameter, kPlainOptions);
    row.displayTexts[1] = rssFailed ? "error" : Fmt(v[4], parameter, kPlainOptions);
    row.displayTexts[8] = rssFailed ? "error" : Fmt(row.rssVarianceLow, variance, kPlainOptions);
    row.displayTexts[9] = rssFailed ? "error" : Fmt(row.rssVarianceHigh, variance, kPlainOptions);
  }
  std::string shown = ShownToleranceText(row.rawToleranceText);
  // For a text of blanks only, find_first_not_of returns npos; std::min turns that into the full
  // length, so the erase empties the text.
  shown.erase(0, std::min(shown.size(), shown.find_first_not_of(' ')));
  row.toleranceText = shown;
}

// Orders the rows in place by one table column. Columns 3 to 10 use the stored numbers; the others
// use the shown texts, so values that round to the same text count as equal there. An unlisted
// column number sorts by name.
void SortRows(std::vector<WorstCaseRow>& rows, int sortColumn) {
  auto text = [sortColumn](const WorstCaseRow& r) -> const std::string& {
    switch (sortColumn) {
      case 1:
        return r.nominalText;
      case 2:
        return r.toleranceText;
      case 11:
        return r.displayTexts[8];
      case 12:
        return r.displayTexts[9];
      case 13:
        return r.sensitivityText;
      case 14:
        return r.percentSensitivityText;
      default:
        return r.displayName;
    }
  };
  auto number = [sortColumn](const WorstCaseRow& r) {
    switch (sortColumn) {
      case 3:
        return r.rssMinPercent;
      case 4:
        return r.rssMaxPercent;
      case 5:
        return std::fabs(r.evaMinPercent);
      case 6:
        return r.evaMaxPercent;
      case 7:
        return r.rssParameterLow;
      case 8:
        return r.rssParameterHigh;
      case 9:
        return r.evaParameterLow;
      case 10:
        return r.evaParameterHigh;
      default:
        return 0.0;
    }
  };
  auto compare = [&](const WorstCaseRow& a, const WorstCaseRow& b) {
    int c = 0;
    if (sortColumn >= 3 && sortColumn <= 10) {
      const double x = number(a), y = number(b);
      c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      // Numbers compare as numbers and texts as texts; a number goes before
      // a text, so that the comparison stays an order the sort can rely on.
      double x = 0, y = 0;
      // Name and tolerance compare as texts. In the other text columns the shown number is read
      // back, so 900 goes before 1.000K, which a plain text comparison would reverse. Cells such
      // as "error" or "*" follow after the numbers.
      const bool numbers = sortColumn != 0 && sortColumn != 2;
      const bool xn = numbers && NumericText(text(a), &x), yn = numbers && NumericText(text(b), &y);
      if (xn && yn)
        c = x < y ? -1 : (x > y ? 1 : 0);
      else if (xn != yn)
        c = xn ? -1 : 1;
      else
        c = strcasecmp(text(a).c_str(), text(b).c_str());
    }
    // std::sort may reorder equal rows, so ties are settled by name to keep the table's order
    // repeatable.
    if (c == 0) c = strcasecmp(a.displayName.c_str(), b.displayName.c_str());
    return c < 0;
  };
  std::sort(rows.begin(), rows.end(), compare);
}

namespace {

// One result line of a block.
struct ResultLine {
  std::string label;
  std::string text;
  // Not 0 when text is a status message instead of a number.
  int status = 0;
};

std::string PrintBlock(const std::vector<ResultLine>& lines, int labelWidth) {
  // Only numbers set the value width. A long message such as a missing histogram would otherwise
  // push the numbers of the other lines far to the right; it sticks out on its own line instead.
  int valueWidth = 0;
  for (const ResultLine& line : lines)
    if (line.status == 0) valueWidth = std::max(valueWidth, Len(line.text));
  std::string out;
  for (const ResultLine& line : lines)
    out += Pad(line.label, labelWidth, true) + " " + Pad(line.text, valueWidth, false) + "\n";
  return out;
}

// Builds one table as text: refill and sort the rows, collect the columns with their cells and
// widths, then print two header lines and the rows. Widths must be final before printing starts,
// since both headers and rows are padded to them. The caller's rows stay in the sorted order
// afterwards.
std::string Table(WorstCaseCalculation& calc, int o, int kind, SensitivityWarnings& warnings) {
  // kind: 0 untitled, 1 RSS, 2 EVA.
  const WorstCaseSettings& s = calc.Settings();
  std::vector<WorstCaseRow>& rows = calc.Inputs().rows;
  const ToleranceTable& table = calc.Inputs().table;
  for (WorstCaseRow& row : rows) BuildRowTexts(calc, o, row, warnings);
  // The sort reads the texts, so they are built first; add then copies the cells in sorted order.
  SortRows(rows, s.sortColumn);
  const std::size_t n = rows.size();

  std::vector<Column> columns;
  std::vector<Span> spans;
  std::vector<std::string> line1;  // first header line per column, empty for none
  auto add = [&](const std::string& heading, bool left, int minWidth, auto cell) {
    Column c;
    c.heading = heading;
    c.left = left;
    // The width starts from minWidth or the heading, whichever is larger, and grows with the
    // longest cell.
    c.width = std::max(minWidth, Len(heading));
    for (const WorstCaseRow& row : rows) {
      c.cells.push_back(cell(row));
      c.width = std::max(c.width, Len(c.cells.back()));
    }
    columns.push_back(std::move(c));
  };
  // 4 is the length of "Name"; the 1 added below leaves room for a separator between part and
  // parameter name.
  int nameWidth = 4;
  for (const WorstCaseRow& row : rows)
    nameWidth = std::max(nameWidth, Len(row.partName) + Len(row.parameterName) + 1);
  add("Name", true, nameWidth, [](const WorstCaseRow& r) { return r.displayName; });
  add("Value", false, Len(Res(kStrNominalHeading)), [](const WorstCaseRow& r) { return r.nominalText; });
  columns[1].width = std::max(columns[1].width, Len(Res(kStrNominalHeading)));
  const bool tolerances = kind != 0 || s.Flag(kWcDoMca);
  int toleranceColumn = -1;
  if (tolerances) {
    toleranceColumn = static_cast<int>(columns.size());
    add(Res(kStrToleranceHeading), false, 7, [](const WorstCaseRow& r) { return r.toleranceText; });
    // The sub-columns of all tolerances share one width: the longest entry or a third of the
    // longest tolerance name, and at least 3. A third is enough because three columns and the
    // blanks between them carry the heading: a name of 20 gives 20 / 3 = 6, and 3 * 6 + 6 = 24.
    int sub = 3;
    for (const ToleranceColumn& tc : table.columns) {
      sub = std::max(sub, Len(tc.name) / 3);
      for (const WorstCaseRow& row : rows)
        if (row.inputIndex >= 0 && row.inputIndex < static_cast<int>(tc.cells.size()))
          for (const ToleranceEntry& e : tc.cells[static_cast<std::size_t>(row.inputIndex)].entries)
            sub = std::max(sub, Len(e.text));
    }
    for (const ToleranceColumn& tc : table.columns) {
      spans.push_back({tc.name, static_cast<int>(columns.size()), 3});
      for (int k = 0; k < 3; ++k) {
        add(ToleranceEntryName(k), false, sub, [&](const WorstCaseRow& r) {
          // tc.cells is ordered by input and not by the sorted rows, so inputIndex finds the
          // entry. A row whose index is out of range gets a blank cell.
          if (r.inputIndex < 0 || r.inputIndex >= static_cast<int>(tc.cells.size())) return std::string();
          return tc.cells[static_cast<std::size_t>(r.inputIndex)].entries[k].text;
        });
        // Overrides the width that add measured, so that the three sub-columns stay equally wide.
        columns.back().width = sub;
      }
    }
  }
  // Adds two columns under a common heading. In the calls below span is the heading's length as a
  // literal, for example 19 for "RSS Variance Values", so the two must be changed together.
  // leftText and rightText are positions in displayTexts.
  auto pair = [&](const std::string& heading, int span, const std::string& left, const std::string& right,
                  int minWidth, int leftText, int rightText) {
    const int first = static_cast<int>(columns.size());
    add(left, false, minWidth, [leftText](const WorstCaseRow& r) { return r.displayTexts[leftText]; });
    add(right, false, minWidth, [rightText](const WorstCaseRow& r) { return r.displayTexts[rightText]; });
    // The addresses are taken after both columns have been added, because push_back may move the
    // vector's storage.
    WidenPair(span, &columns[static_cast<std::size_t>(first)].width,
              &columns[static_cast<std::size_t>(first) + 1].width);
    spans.push_back({heading, first, 2});
  };
  const std::string low = Res(kStrLowHeading), high = Res(kStrHighHeading);
  if (kind == 1) {
    pair("Total RSS Tolerances", 20, "Min%", "Max%", 4, 4, 5);
    pair("RSS Parameter Values", 20, low, high, 0, 0, 1);
    pair("RSS Variance Values", 19, low, high, 0, 8, 9);
  } else if (kind == 2) {
    pair("Total EVA Tolerances", 20, "Min%", "Max%", 4, 6, 7);
    pair("EVA Parameter Values", 20, low, high, 0, 2, 3);
  }
  if (s.Flag(kWcDoSens)) {
    const int first = static_cast<int>(columns.size());
    add("Ratio", false, 0, [](const WorstCaseRow& r) { return r.sensitivityText; });
    add("%/% Ratio", false, 0, [](const WorstCaseRow& r) { return r.percentSensitivityText; });
    const std::string heading = Res(kStrSensitivityHeading);
    // This heading comes from the string table, so its length is measured here instead of being a
    // literal.
    WidenPair(Len(heading), &columns[static_cast<std::size_t>(first)].width,
              &columns[static_cast<std::size_t>(first) + 1].width);
    spans.push_back({heading, first, 2});
  }

  std::string out;
  if (kind == 1) out += "RSS Table\n";
  if (kind == 2) out += s.Flag(kWcDoEvao) ? "Optimized EVA Table\n" : "Normal EVA Table\n";
  // First header line: blanks over Name, the nominal heading, "Initial",
  // and the spanning headings.
  std::string header = std::string(static_cast<std::size_t>(columns[0].width), ' ');
  header += "   " + Pad(Res(kStrNominalHeading), columns[1].width, false);
  std::size_t c = 2;
  if (toleranceColumn >= 0) {
    header += "   " + Pad("Initial", columns[c].width, false);
    ++c;
  }
  // The spans cover the remaining columns side by side, in the order they were added, so their
  // blocks join without gaps. Each width includes the three separator blanks before every column,
  // as PrintCentered expects.
  for (const Span& span : spans) {
    int width = 0;
    for (int k = 0; k < span.count; ++k) width += 3 + columns[static_cast<std::size_t>(span.first + k)].width;
    header += PrintCentered(span.text, width);
  }
  while (!header.empty() && header.back() == ' ') header.pop_back();
  out += header + "\n";
  std::string second;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k) second += "   ";
    second += Pad(columns[k].heading, columns[k].width, columns[k].left);
  }
  out += second + "\n";
  for (std::size_t r = 0; r < n; ++r) {
    std::string line;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k) line += "   ";
      line += Pad(columns[k].cells[r], columns[k].width, columns[k].left);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

// Writes the heading, then for each output its tables and the result blocks the settings ask for,
// and the footnotes last. The runs must have filled calc.results and the row statuses before. The
// call also changes calc: Table re-sorts the input rows, and the RSS and MCA results are computed
// from here.
std::string WriteWorstCaseReport(WorstCaseCalculation& calc, const WorstCaseReportInfo& info) {
  const WorstCaseSettings& s = calc.Settings();
  std::vector<WorstCaseRow>& rows = calc.Inputs().rows;
  std::string out = info.targetName + " Worst Case " + info.date + " " + info.time + "\n";
  out += "Temperature = " + info.temperature + "\n\n";
  if (s.Flag(kWcExcel) && !info.batchMode && !OpenWorstCaseWorkbook(info.targetName))
    ReportMessage(calc.Inputs().context, 0, "E", kMsgNoSpreadsheet);
  if (!calc.anyTolerance) out += Res(kStrNoTolerances) + "\n";
  int outputs = 0;
  // Empty output slots aren't counted and are skipped below, but they keep their index, so
  // s.outputs and calc.results stay in step.
  for (const std::string& output : s.outputs) outputs += output.empty() ? 0 : 1;
  char counts[160];
  std::snprintf(counts, sizeof counts, "Number of Input Variables = %d\nNumber of Output Variables = %d\n\n",
                static_cast<int>(rows.size()), outputs);
  out += counts;
  // Each output has its own warnings, because the names listed belong to it. notes gathers the
  // zero marks of all outputs, so that each footnote is printed once at the end.
  SensitivityWarnings notes;
  const bool rss = s.Flag(kWcDoRss), mca = s.Flag(kWcDoMca), eva = calc.Eva();
  // One label width for all enabled methods keeps the change, percent and value blocks aligned
  // with each other. Labels 0 and 1 belong to RSS, 2 and 3 to MCA, 4 and 5 to EVA.
  int labelWidth = 0;
  const int labels[] = {kStrRssLow, kStrRssHigh, kStrMcaLow, kStrMcaHigh, kStrEvaLow, kStrEvaHigh};
  for (int k = 0; k < 6; ++k)
    if ((k < 2 && rss) || (k >= 2 && k < 4 && mca) || (k >= 4 && eva))
      labelWidth = std::max(labelWidth, Len(Res(labels[k])));
  for (int o = 0; o < static_cast<int>(s.outputs.size()); ++o) {
    const std::string& output = s.outputs[static_cast<std::size_t>(o)];
    if (output.empty()) continue;
    OutputResults& res = calc.results[static_cast<std::size_t>(o)];
    const double nominal = res[kWcNominal];
    const FormatSpec& outFmt = s.formats[kWcFormatOutput];
    const std::string nominalText = Fmt(nominal, outFmt, kPlainOptions);
    out += "Output Function = " + output + "\n";
    out += "Nominal value = " + nominalText + "\n\n";
    SensitivityWarnings warnings;
    if (calc.anyTolerance) {
      std::vector<int> kinds;
      if (rss && s.Flag(kWcPrintRssTable)) kinds.push_back(1);
      if (eva && s.Flag(kWcPrintEvaTable)) kinds.push_back(2);
      // When neither titled table is asked for, the untitled one still shows the rows. With both,
      // Table runs twice on the same warnings, and Add keeps a name from being listed twice.
      if (kinds.empty()) kinds.push_back(0);
      for (int kind : kinds) out += Table(calc, o, kind, warnings) + "\n";
      double lowChange = 0, highChange = 0;
      // These calls come before the result blocks. res is a reference, so whatever they store for
      // output o is what the blocks print.
      if (rss) calc.ComputeRssResults(o, &lowChange, &highChange);
      if (mca) calc.ComputeMcaResults(o);
      const WorstCaseRow* first = rows.empty() ? nullptr : &rows.front();
      // The output's statuses are read from the first row; without rows they count as 0.
      auto status = [&](int index) { return first ? first->status[index][static_cast<std::size_t>(o)] : 0; };
      // onlyEsc decides what a failure does to the line. When false, any code replaces the number
      // with its message; when true, only a user stop does, and the number is printed despite
      // other codes. Such a line keeps status 0, so PrintBlock counts its width.
      auto line = [&](int label, double value, const FormatSpec& format, int code, bool onlyEsc) {
        ResultLine l{Res(label), Fmt(value, format, kSignedOptions), 0};
        if (code && (!onlyEsc || code == kErrUserStop))
          l = {Res(label), WorstCaseStatusText(code, output), code};
        return l;
      };
      if (mca && s.Flag(kWcPrintMcDetail)) {
        const char* names[] = {"Monte Carlo low run mean", "Monte Carlo low run sigma",
                               "Monte Carlo high run mean", "Monte Carlo high run sigma"};
        const int slots[] = {kWcMcMeanLow, kWcMcSigmaLow, kWcMcMeanHigh, kWcMcSigmaHigh};
        std::vector<ResultLine> lines;
        int width = 0;
        for (int k = 0; k < 4; ++k) {
          // The first two lines describe the low run and the last two the high run, so each pair
          // takes the status of its own run.
          const int code = status(k < 2 ? kWcStatusMcaLow : kWcStatusMcaHigh);
          lines.push_back(
              {names[k], code ? WorstCaseStatusText(code, output) : Fmt(res[slots[k]], outFmt, 2), code});
          width = std::max(width, Len(names[k]));
        }
        out += PrintBlock(lines, width) + "\n";
      }
      if (s.Flag(kWcPrintChange)) {
        out += "Worst case change of " + output + " relative to the nominal value of " + nominalText + "\n";
        std::vector<ResultLine> lines;
        if (rss) {
          // The RSS changes come straight from ComputeRssResults, while the MCA and EVA ones are
          // the result minus the nominal value.
          lines.push_back(line(kStrRssLow, lowChange, outFmt, status(kWcStatusRss), false));
          lines.push_back(line(kStrRssHigh, highChange, outFmt, status(kWcStatusRss), false));
        }
        if (mca) {
          lines.push_back(line(kStrMcaLow, res[kWcMcaLow] - nominal, outFmt, status(kWcStatusMcaLow), false));
          lines.push_back(
              line(kStrMcaHigh, res[kWcMcaHigh] - nominal, outFmt, status(kWcStatusMcaHigh), false));
        }
        if (eva) {
          lines.push_back(line(kStrEvaLow, res[kWcEvaLow] - nominal, outFmt, status(kWcStatusEvaLow), false));
          lines.push_back(
              line(kStrEvaHigh, res[kWcEvaHigh] - nominal, outFmt, status(kWcStatusEvaHigh), false));
        }
        out += PrintBlock(lines, labelWidth) + "\n";
      }
      // The percent block divides by the nominal value, so it is left out when that is zero.
      // Nominal 5 with a low result of 4.5 gives (4.5 - 5) / 5 * 100 = -10.
      if (s.Flag(kWcPrintPercent) && nominal != 0) {
        out += "Worst case percent error of " + output + " relative to the nominal value of " + nominalText +
               "\n";
        const FormatSpec& pct = s.formats[kWcFormatPercent];
        auto percent = [&](double v) { return (v - nominal) / nominal * 100; };
        std::vector<ResultLine> lines;
        if (rss) {
          lines.push_back(line(kStrRssLow, percent(res[kWcRssLow]), pct, status(kWcStatusRss), true));
          lines.push_back(line(kStrRssHigh, percent(res[kWcRssHigh]), pct, status(kWcStatusRss), true));
        }
        if (mca) {
          lines.push_back(line(kStrMcaLow, percent(res[kWcMcaLow]), pct, status(kWcStatusMcaLow), false));
          lines.push_back(line(kStrMcaHigh, percent(res[kWcMcaHigh]), pct, status(kWcStatusMcaHigh), false));
        }
        if (eva) {
          lines.push_back(line(kStrEvaLow, percent(res[kWcEvaLow]), pct, status(kWcStatusEvaLow), true));
          lines.push_back(line(kStrEvaHigh, percent(res[kWcEvaHigh]), pct, status(kWcStatusEvaHigh), true));
        }
        out += PrintBlock(lines, labelWidth) + "\n";
      }
      if (s.Flag(kWcPrintValue)) {
        out += "Worst case value of " + output + "\n";
        std::vector<ResultLine> lines;
        if (rss) {
          lines.push_back(line(kStrRssLow, res[kWcRssLow], outFmt, status(kWcStatusRss), true));
          lines.push_back(line(kStrRssHigh, res[kWcRssHigh], outFmt, status(kWcStatusRss), true));
        }
        if (mca) {
          lines.push_back(line(kStrMcaLow, res[kWcMcaLow], outFmt, status(kWcStatusMcaLow), false));
          lines.push_back(line(kStrMcaHigh, res[kWcMcaHigh], outFmt, status(kWcStatusMcaHigh), false));
        }
        if (eva) {
          lines.push_back(line(kStrEvaLow, res[kWcEvaLow], outFmt, status(kWcStatusEvaLow), false));
          lines.push_back(line(kStrEvaHigh, res[kWcEvaHigh], outFmt, status(kWcStatusEvaHigh), false));
        }
        out += PrintBlock(lines, labelWidth) + "\n";
      }
    }
    out += "\n";
    // A name is listed when its input didn't move or its perturbed output was zero.
    if (!warnings.names.empty())
      out += "\nWarning output function can't compute sensitivity, sensitivity set to 0. for " +
             warnings.names + ".\n\n";
    notes.outputZero = notes.outputZero || warnings.outputZero;
    notes.inputZero = notes.inputZero || warnings.inputZero;
  }
  if (s.Flag(kWcDoSens)) {
    if (notes.outputZero) out += "* Can't compute sensitivity because output variable value is zero.\n";
    if (notes.inputZero) out += "** Can't compute sensitivity because input variable value is zero.\n";
  }
  return out;
}

WorstCaseReportInfo CurrentWorstCaseReportInfo(bool operatingPoint, int analysisKind, double temperature) {
  static const char* const kinds[] = {"Transient", "AC", "DC"};
  WorstCaseReportInfo info;
  info.targetName =
      operatingPoint
          ? "DC OP"
          : (analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC ? kinds[analysisKind] : "");
  // Date and time are those of this call, in local time and in the form the current C locale gives
  // them.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[80];
  std::strftime(text, sizeof text, "%x", &local);
  info.date = text;
  std::strftime(text, sizeof text, "%X", &local);
  info.time = text;
  // %g drops trailing zeros, so 27.0 is shown as 27.
  std::snprintf(text, sizeof text, "%g", temperature);
  info.temperature = text;
  return info;
}

std::string WorstCaseRunTimeLine(double seconds) {
  char text[80];
  // %g keeps six significant digits: 12.3456789 seconds are printed as 12.3457.
  std::snprintf(text, sizeof text, "Run time=%g(Secs)\n", seconds);
  return text;
}

int SaveWorstCaseReport(const std::string& path, const std::string& text) {
  CTextFile file;
  // The text is written by the callback handed to ReplaceFileWith, whose code is returned
  // unchanged; RunWorstCaseCalculation takes 0 as success.
  return ReplaceFileWith(path, file, [&]() { return file.WriteText(text.c_str()); });
}

// Turns one reported message into a report line: segments starting with "File:" are dropped, line
// breaks at both ends are trimmed and the caption goes in front. For "File: a\nNo value\n" the
// body grows to "\nNo value" and then "\nNo value\n", and trimming leaves "No value".
std::string WorstCaseSinkLine(const WorstCaseCalculation* calc, const std::string& caption,
                              const std::string& text) {
  std::string body;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const std::string segment =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // rfind with position 0 tests only the start of the segment, so "File:" further inside a line
    // doesn't drop it.
    if (segment.rfind("File:", 0) != 0) body += (body.empty() && start == 0 ? "" : "\n") + segment;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  while (!body.empty() && body.front() == '\n') body.erase(0, 1);
  // A message gets the row's name only while a calculation is busy at a valid row; calc may be
  // null. At row R1 with parameter R, caption "E" and body "No value" the line reads "R1.R: E, No
  // value".
  if (calc && calc->busy && calc->currentRow >= 0 &&
      calc->currentRow < static_cast<int>(calc->Inputs().rows.size())) {
    const WorstCaseRow& row = calc->Inputs().rows[static_cast<std::size_t>(calc->currentRow)];
    return row.partName + "." + row.parameterName + ": " + caption + ", " + body + "\n";
  }
  return caption + ", " + body + "\n";
}

// Returns one line for each expected output that isn't found and each target missed by more than
// its tolerance; an empty list means there was nothing to report.
std::vector<std::string> CheckWorstCaseResults(const WorstCaseCalculation& calc,
                                               const std::vector<WorstCaseExpected>& expected,
                                               const std::string& prefix, int width) {
  static const char* const kNames[] = {"RSS_LOW", "RSS_HIGH", "EVA_LOW", "EVA_HIGH", "MCA_LOW", "MCA_HIGH"};
  // Parallel to kNames: a target's kind picks the name and the result slot at the same position,
  // so both arrays must keep one order.
  static const int kSlots[] = {kWcRssLow, kWcRssHigh, kWcEvaLow, kWcEvaHigh, kWcMcaLow, kWcMcaHigh};
  const WorstCaseSettings& s = calc.Settings();
  const FormatSpec& format = s.formats[kWcFormatOutput];
  const std::string lead = Pad(prefix, width, true);
  std::vector<std::string> lines;
  for (const WorstCaseExpected& e : expected) {
    int found = -1;
    for (std::size_t o = 0; o < s.outputs.size() && found < 0; ++o)
      if (strcasecmp(s.outputs[o].c_str(), e.output.c_str()) == 0) found = static_cast<int>(o);
    if (found < 0 || found >= static_cast<int>(calc.results.size())) {
      lines.push_back(lead + "Error Did not find /Output " + e.output + "\n");
      continue;
    }
    for (const WorstCaseExpected::Target& t : e.targets) {
      const bool known = t.kind >= 0 && t.kind < 6;
      const double value = calc.results[static_cast<std::size_t>(found)][known ? kSlots[t.kind] : 0];
      const double error = std::fabs(value - t.value);
      // An error exactly at the tolerance passes. Target 5 with tolerance 0.1 accepts 5.05, while
      // 5.2 gives a line with an error of 0.2.
      if (!(error > t.tolerance)) continue;
      char text[600];
      // %.8s takes at most eight characters, exactly the length of RSS_HIGH, EVA_HIGH and
      // MCA_HIGH. The strings from Fmt are temporaries that last until the end of this statement,
      // so their c_str() pointers must not be kept beyond it.
      std::snprintf(text, sizeof text, "Error %s %.8s Target=%s Actual=%s Error=%s\n", e.output.c_str(),
                    known ? kNames[t.kind] : "", Fmt(t.value, format, kPlainOptions).c_str(),
                    Fmt(value, format, kPlainOptions).c_str(), Fmt(error, format, kPlainOptions).c_str());
      lines.push_back(lead + text);
    }
  }
  return lines;
}

}  // namespace orvx
