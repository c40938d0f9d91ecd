/*
 * Writes the analysis limits of a circuit back into its SPICE text as dot statements.
 * WriteLimitsToText drives it: it settles the dialect, scans the page for the statements to
 * replace, removes them, builds new lines with the Format functions and inserts them where the old
 * analysis statement stood. Places are found before the removal, so they are shifted afterwards,
 * and the later insertion is made first. The context's dialect and the editor's redraw and
 * grouping are changed meanwhile and restored at the end, and the caret returns to its line. The
 * Format functions return text and leave the page alone.
 */
#include "engine/spice_edits/limits_write_back.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/token_line.h"
#include "engine/context/documents.h"
#include "engine/context/if_block_state.h"
#include "engine/context/thread.h"
#include "engine/gen/dialect_translation.h"
#include "engine/gen/generate.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/options_statement.h"
#include "engine/gen/text_run.h"
#include "engine/spice/line_services.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

// Atomic, so that one thread may export a name while another installs a different namer. Null
// means that names go out unchanged.
std::atomic<PartExportNamer> g_partNamer{nullptr};

// The output width a .PLOT line folds at when the options give none.
constexpr int kDefaultOutputWidth = 80;
// A temperature list longer than this is ended at its larger bound, so a
// tiny step cannot make an endless line.
constexpr int kMaxTemperatureValues = 1000;
// The comment written after a formatted value that has no finite value.
constexpr const char* kNotFiniteComment = ";Error: the range gives no finite step";

// Keeps six significant digits, so a computed 0.0123456789 is written as 0.0123457.
std::string FormatG(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

bool IsFinite(double value) { return std::isfinite(value); }

// Splits at commas outside brackets: at most `parts` texts, the last one
// holding the rest.
std::vector<std::string> SplitTopLevel(std::string_view text, std::size_t parts) {
  // Starts with one empty text, so callers may read element 0 without a check. With parts = 2,
  // "max(1,2),3,4" gives "max(1,2)" and "3,4".
  std::vector<std::string> out(1);
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '{' || c == '[') ++depth;
    // A stray closing bracket does not take the depth below zero, where later commas would no
    // longer split.
    if ((c == ')' || c == '}' || c == ']') && depth > 0) --depth;
    if (c == ',' && depth == 0 && out.size() < parts) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  for (std::string& part : out) part = std::string(str_trim_blanks(part));
  return out;
}

// The value of a limit text; false with the evaluator's error text.
bool Evaluate(CThread* context, const std::string& text, double* value, std::string* error) {
  // The value is written even when the evaluation fails; only the return value tells whether it
  // counts.
  std::string message;
  *value = EvaluateTextWithResult(text.c_str(), &message, context, 0);
  if (!message.empty()) {
    if (error) *error = message;
    return false;
  }
  return true;
}

// For places where a statement is written in any case: a text that does not evaluate counts as the
// fallback and its error is dropped.
double EvaluateOr(CThread* context, const std::string& text, double fallback) {
  double value = 0;
  return Evaluate(context, text, &value, nullptr) ? value : fallback;
}

bool OwnBracketDialect(int dialect) { return dialect == kPSpice || dialect == kOrvxSpice; }
bool PlainSweepDialect(int dialect) { return dialect == kSpice2G || dialect == kSpice3 || dialect == kHSpice; }

// Null marks an analysis without such a word; the callers then write no line for it.
const char* AnalysisWord(int analysisType) {
  switch (analysisType) {
    case kAnalysisTransient: return "TRAN";
    case kAnalysisAC: return "AC";
    case kAnalysisDC: return "DC";
    case kAnalysisHmDistortion: return "DISTO";
    default: return nullptr;
  }
}

bool AutoRange(std::string_view text) {
  const std::string_view t = str_trim_blanks(text);
  return str_equal_nocase(t, "Auto") || str_equal_nocase(t, "AutoAlways") || str_equal_nocase(t, "NA") ||
         str_equal_nocase(t, "N/A");
}

// ---- the text of the page, line by line

struct PageLines {
  std::vector<std::string> lines;  // without their line ends
  bool endsWithBreak = false;
};

PageLines SplitLines(const std::string& text) {
  PageLines page;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // A last piece without a line end is a line only when it has characters, so an empty text
      // has no lines and a text ending in a line feed gets no extra one.
      if (start < text.size()) page.lines.push_back(text.substr(start));
      break;
    }
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    page.lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  page.endsWithBreak = !text.empty() && text.back() == '\n';
  return page;
}

bool IsCommentLine(std::string_view line) {
  const std::string_view t = str_trim_blanks(line);
  return !t.empty() && (t.front() == '*' || t.front() == ';');
}

// The first two words of a logical line.
void FirstWords(std::string_view line, std::string& first, std::string& second) {
  std::size_t i = 0;
  // A word ends at a blank, "(" or ",". It may come out empty, as the second word does after a
  // lone ".TEMP".
  const auto word = [&](std::string& out) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t from = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '(' && line[i] != ',') ++i;
    out.assign(line.substr(from, i - from));
  };
  word(first);
  word(second);
}

// The word after the run count of an .MC line.
std::string McAnalysisWord(std::string_view line) {
  std::string first, second;
  FirstWords(line, first, second);
  // The search starts behind the first word: in ".MC 10 TRAN V(1)" it finds "10" at position 4,
  // and TRAN is the first word of what follows.
  std::size_t i = line.find(second, first.size());
  if (i == std::string_view::npos) return {};
  std::string third, rest;
  FirstWords(line.substr(i + second.size()), third, rest);
  return third;
}

// The analysis type an "ANALYSIS=_TRANSIENT" condition (any case, quotes
// and blanks allowed) names; -1 for a name of no written type, -2 when the
// condition has another form.
int AnalysisCondition(std::string_view condition) {
  std::string text;
  // Blanks and quotes are dropped and letters raised before the comparison, so "analysis == '_ac'"
  // is read as ANALYSIS==_AC and gives the AC analysis.
  for (char c : condition)
    if (c != ' ' && c != '\t' && c != '\'' && c != '"') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || text.compare(0, equals, "ANALYSIS") != 0) return -2;
  std::size_t value = equals + 1;
  if (value < text.size() && text[value] == '=') ++value;
  const std::string name = text.substr(value);
  if (name == "_TRANSIENT") return kAnalysisTransient;
  if (name == "_AC") return kAnalysisAC;
  if (name == "_DC") return kAnalysisDC;
  // An unlisted name such as _NOISE is still an analysis condition, but of no type written here. A
  // value without the underscore is left to the evaluator.
  return name.size() > 1 && name[0] == '_' ? -1 : -2;
}

// What the scan of the text found.
struct ScanResult {
  std::vector<int> removed;  // physical lines, ascending
  // Both places are physical line numbers as they stood before the removal; -1 means none was
  // found.
  int insertAt = -1;
  int stepAt = -1;
  bool noiseSeen = false;
  bool pssSeen = false;
};

// Comment lines standing among the continuation lines of a statement stay on the page.
void RemoveLogical(const PageLines& page, int first, int last, ScanResult& scan) {
  for (int line = first; line <= last && line < static_cast<int>(page.lines.size()); ++line)
    if (!IsCommentLine(page.lines[static_cast<std::size_t>(line)])) scan.removed.push_back(line);
}

// Reads the page as logical lines and collects the physical lines of the statements to be
// replaced, with the places for the new ones. It changes nothing itself; the caller removes the
// lines. Statements that name another analysis are kept.
int ScanText(CThread& context, const std::string& text, const PageLines& page, int analysis, int dialect,
             ScanResult& scan) {
  CTextFile source;
  if (const int r = source.OpenMemoryText(text)) return r;
  source.document = &context;
  source.section = 0;
  source.page = 0;
  source.spiceType = dialect;
  IfBlockState conditions;
  conditions.Reset(&context, 0, false, 0);
  // The blocks this write-back makes name the analysis it writes: they are
  // decided for it, whatever analysis ran last; other conditions are the
  // context's expressions.
  conditions.SetConditionEvaluator([&context, analysis](const std::string& condition, double* value) {
    // A kind of -1 is decided here too: it equals no analysis being written, so the condition is
    // false.
    if (const int kind = AnalysisCondition(condition); kind >= -1) {
      *value = kind == analysis ? 1 : 0;
      return 0;
    }
    std::string error;
    *value = EvaluateTextWithResult(condition.c_str(), &error, &context, 0);
    return error.empty() ? 0 : 1;
  });
  int depth = 0;
  while (HasMoreLines(source)) {
    std::optional<std::string> line;
    const int r = ReadSpiceLine(source, line, kLineLeaveComments, &conditions);
    if (r == kEndOfData) break;
    if (r == kErrOutOfMemory) return r;
    // A line that fails to read is passed over and so stays on the page; the scan goes on with the
    // next one.
    if (r || !line) continue;
    std::string word, second;
    FirstWords(*line, word, second);
    if (word.empty() || word.front() != '.') continue;
    word = str_upper_copy(word);
    second = str_upper_copy(second);
    const int first = source.logicalFirstLine, last = std::max(source.logicalLastLine, first);
    if (word == ".SUBCKT") {
      ++depth;
      continue;
    }
    if (word == ".ENDS") {
      if (depth > 0) --depth;
      continue;
    }
    // Statements inside a subcircuit belong to its definition, so they are neither removed nor
    // used as a place.
    if (depth > 0) continue;
    if (word == ".END") {
      // .END serves as the place only when no analysis statement came before it. Nothing after it
      // is looked at.
      if (scan.insertAt < 0) scan.insertAt = first;
      break;
    }
    if (word == ".WATCH" || word == ".PLOT" || word == ".PRINT") {
      if (AnalysisKeywordType(second) == analysis) RemoveLogical(page, first, last, scan);
    } else if (word == ".PSS") {
      if (analysis == kAnalysisTransient) {
        RemoveLogical(page, first, last, scan);
        scan.pssSeen = true;
      }
    } else if (word == ".TEMP") {
      RemoveLogical(page, first, last, scan);
    } else if (word == ".STEP") {
      RemoveLogical(page, first, last, scan);
      // A .STEP inside a condition block gives the place for the new step lines, so they stay
      // under the same condition.
      if (conditions.activeLineInBlock) scan.stepAt = first;
    } else if ((word == ".TRAN" && analysis == kAnalysisTransient) ||
               ((word == ".AC" || word == ".NOISE") && analysis == kAnalysisAC) ||
               (word == ".DC" && analysis == kAnalysisDC)) {
      RemoveLogical(page, first, last, scan);
      // Each matching statement overwrites the place, so the last one decides where the new lines
      // go.
      scan.insertAt = first;
      scan.noiseSeen = word == ".NOISE";
    } else if (word == ".MC") {
      if ((dialect == kPSpice || dialect == kOrvxSpice || dialect == kAmbiguousSpice) &&
          AnalysisKeywordType(McAnalysisWord(*line)) == analysis)
        RemoveLogical(page, first, last, scan);
    }
  }
  // Sorted and free of duplicates because the caller erases by index from the back; a line listed
  // twice would take a neighbour with it.
  std::sort(scan.removed.begin(), scan.removed.end());
  scan.removed.erase(std::unique(scan.removed.begin(), scan.removed.end()), scan.removed.end());
  return 0;
}

std::string JoinLines(const PageLines& page) {
  std::string text;
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    text += page.lines[i];
    // The last line gets a line end only when the text had one. Line ends come out as CR LF,
    // whichever kind SplitLines met.
    if (i + 1 < page.lines.size() || page.endsWithBreak) text += "\r\n";
  }
  return text;
}

// Where a remembered line stands once the removed lines above it are gone.
int ShiftedLine(int line, const std::vector<int>& removed) {
  if (line < 0) return line;
  int above = 0;
  for (int r : removed)
    if (r < line) ++above;
  return line - above;
}

void AppendLine(std::string& out, const std::string& line) {
  // An empty string adds nothing, so a formatter can return one to write no line.
  if (line.empty()) return;
  out += line;
  // A lone line feed at the end, as FormatNoiseCommand leaves, becomes CR LF instead of being
  // followed by a second line end.
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) {
    if (!out.empty() && out.back() == '\n') out.pop_back();
    out += "\r\n";
  }
}

// These names are among those AnalysisCondition recognizes, so a block written now can be decided
// by the next write-back.
const char* SteppingCondition(int analysis) {
  switch (analysis) {
    case kAnalysisTransient: return "_TRANSIENT";
    case kAnalysisAC: return "_AC";
    case kAnalysisDC: return "_DC";
    default: return nullptr;
  }
}

}  // namespace

// Returns the namer that was in force, so that a caller can put it back.
PartExportNamer SetPartExportNamer(PartExportNamer namer) { return g_partNamer.exchange(namer); }

std::string ExportPartName(CThread& context, std::string_view name, int dialect) {
  if (const PartExportNamer namer = g_partNamer.load()) return namer(context, name, dialect);
  return std::string(name);
}

std::string FormatTranCommand(const AnalysisStatementLimits& tran, CThread* context) {
  std::string range = tran.limits[kTranTRange];
  if (str_trim_blanks(range).empty()) range = kDefaultTranRange;
  std::vector<std::string> parts = SplitTopLevel(range, 2);
  const std::string stop = parts[0].empty() ? "0" : parts[0];
  const std::string start = parts.size() < 2 || parts[1].empty() ? "0" : parts[1];
  const double stopValue = EvaluateOr(context, stop, 0), startValue = EvaluateOr(context, start, 0);
  double points = EvaluateOr(context, tran.limits[kTranNPts], 0);
  // A missing, zero or unreadable point count becomes 51, that is 50 steps.
  if (points == 0) points = 51;
  std::string line = ".TRAN ";
  // Equal ends get a step of 0. Otherwise fewer than 11 points would make a coarse step, so a
  // tenth of the stop time is used instead.
  if (stopValue == startValue)
    line += "0 ";
  else
    line += FormatG(points >= 11 ? stopValue / (points - 1) : stopValue * 0.1) + " ";
  line += stop + " " + start + " ";
  const std::string& maxStep = tran.limits[kTranTStep];
  // Written as the user's text, but only when it evaluates above zero.
  if (!str_trim_blanks(maxStep).empty() && EvaluateOr(context, maxStep, 0) > 0) line += maxStep + " ";
  if (!tran.transientOpOptions[0] && !tran.transientOpOptions[1]) line += "UIC";
  return line;
}

// The range is "high,low", while the statement takes the low end first. "1000,1" with 31 points on
// a logarithmic scale spans 3 decades, 30 / 3 = 10, and gives ".AC DEC 10 1 1000".
std::string FormatAcCommand(const AnalysisStatementLimits& ac, CThread* context) {
  std::vector<std::string> parts = SplitTopLevel(ac.limits[kAcFRange], 2);
  const std::string high = parts[0].empty() ? "0" : parts[0];
  const std::string low = parts.size() < 2 || parts[1].empty() ? "0" : parts[1];
  const double highValue = EvaluateOr(context, high, 0), lowValue = EvaluateOr(context, low, 0);
  double points = EvaluateOr(context, ac.limits[kAcNPts], 0);
  if (points == 0) points = 51;
  const bool logarithmic = ac.acStepKind >= 2;
  double count = 0;
  // A low end of 0 leaves no ratio to work with, so either scale then gets a count of 11.
  if (lowValue == 0) {
    count = 11;
  } else if (!logarithmic) {
    count = points - 1;
  } else {
    const double ratio = highValue / lowValue;
    // A high end of 0 would send the logarithm to minus infinity; -50 decades stand in for it.
    // Equal ends give 0 decades and so a count that is not finite, which is caught below.
    const double decades = ratio == 0 ? -50 : std::log10(std::fabs(ratio));
    count = (points - 1) / decades;
  }
  const char* keyword = logarithmic ? "DEC" : "LIN";
  // Rounded up, but a count that is whole up to the six digits the reader
  // keeps of the points stays that count: ".AC DEC 50 1MEG 500MEG" reads as
  // 135.949 points, which is 50.00003 per decade and must write 50 again.
  const double nearest = std::round(count);
  // An infinite or NaN count fails this comparison and passes through ceil unchanged, to be caught
  // by the next test.
  count = std::fabs(count - nearest) <= 1e-4 * std::max(1.0, std::fabs(count)) ? nearest : std::ceil(count);
  // A range with no decades (or a count beyond an int) has no point count:
  // the texts stay as the user wrote them, with the reason beside them.
  if (!IsFinite(count) || std::fabs(count) > 2147483647.0) {
    const std::string pointsText = str_trim_blanks(ac.limits[kAcNPts]).empty() ? "51" : ac.limits[kAcNPts];
    return std::string(".AC ") + keyword + " " + pointsText + " " + low + " " + high + kNotFiniteComment;
  }
  char buffer[64];
  // The bound tested above keeps the conversion within the range of int.
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(count));
  return std::string(".AC ") + keyword + " " + buffer + " " + low + " " + high;
}

// Writes one variable of a .DC line: method 1 is LIN, 2 is DEC, 3 is a list, and any other has no
// keyword. The range is "stop,start,step" and is written start first: outside the plain dialects,
// "10,0,2" with method 1 gives " LIN V1 0 10 2" for a variable V1.
std::string FormatSweepClause(const AnalysisStatementLimits& dc, CThread* context, int nameSlot, int rangeSlot,
                              int method, int variableKind, int dialect) {
  std::string name(str_trim_blanks(dc.limits[static_cast<std::size_t>(nameSlot)]));
  // Only a variable of the translated kind goes through the part namer; other names are written as
  // given.
  if (variableKind == kSweepVariableTranslated && context && !name.empty())
    name = ExportPartName(*context, name, dialect);
  if (name.empty()) name = "0";
  const std::string& range = dc.limits[static_cast<std::size_t>(rangeSlot)];

  if (method == 3) {
    if (PlainSweepDialect(dialect)) {
      // These dialects get the span of the list instead of the LIST form: "1,5,3" becomes 1 to 5
      // in steps of 0.08, a fiftieth of the span.
      double smallest = 0, largest = 0;
      bool any = false;
      for (const std::string& item : SplitTopLevel(range, static_cast<std::size_t>(-1))) {
        if (item.empty()) continue;
        const double value = EvaluateOr(context, item, 0);
        smallest = any ? std::min(smallest, value) : value;
        largest = any ? std::max(largest, value) : value;
        any = true;
      }
      return " " + name + " " + FormatG(smallest) + " " + FormatG(largest) + " " +
             FormatG((largest - smallest) * 0.02);
    }
    std::string list(str_trim_blanks(range));
    std::replace(list.begin(), list.end(), ',', ' ');
    return " " + name + " LIST " + list;
  }

  std::vector<std::string> parts = SplitTopLevel(range, 3);
  parts.resize(3);
  // Missing or empty parts become 0; for the step this asks for the default worked out below.
  for (std::string& part : parts)
    if (part.empty()) part = "0";
  std::string& stop = parts[0];
  std::string& start = parts[1];
  std::string& step = parts[2];
  std::string keyword = method == 1 ? " LIN" : method == 2 ? " DEC" : "";
  std::string error;
  double stopValue = 0, startValue = 0, stepValue = 0;
  // Evaluation stops at the first text that fails, so error holds the message for that one.
  const bool ok = Evaluate(context, stop, &stopValue, &error) && Evaluate(context, start, &startValue, &error) &&
                  Evaluate(context, step, &stepValue, &error);
  std::string comment;
  if (ok) {
    std::string stepText = step;
    // A step of 0 is replaced by a fiftieth of the span: "10,0" gets 0.2.
    if (stepValue == 0) {
      stepValue = (stopValue - startValue) * 0.02;
      stepText = FormatG(stepValue);
    }
    if (PlainSweepDialect(dialect)) {
      keyword.clear();
    } else if (method == 2) {
      // The stored ratio between neighbouring points back to points per
      // decade; a ratio of 1 or below has none.
      const double perDecade = std::log(10.0) / std::log(stepValue);
      if (IsFinite(perDecade))
        stepText = FormatG(perDecade);
      else
        comment = kNotFiniteComment;
    }
    if (!IsFinite(stepValue)) comment = kNotFiniteComment;
    step = stepText;
  } else {
    // The statement is still written, with the evaluator's message after a ";" as a comment.
    comment = ";" + error;
  }
  return keyword + " " + name + " " + start + " " + stop + " " + step + comment;
}

std::string FormatDcCommand(const AnalysisStatementLimits& dc, CThread* context, int dialect) {
  std::string line = ".DC" + FormatSweepClause(dc, context, kDcI1, kDcI1Range, dc.dcSweepMethods[0],
                                               dc.dcSweepVariableKinds[0], dialect);
  // A method of 0 for the second variable means that there is only one sweep.
  if (dc.dcSweepMethods[1] != 0)
    line += FormatSweepClause(dc, context, kDcI2, kDcI2Range, dc.dcSweepMethods[1], dc.dcSweepVariableKinds[1],
                              dialect);
  return line;
}

// The output is "node" or "node,reference", each turned into a node name for the target dialect.
// When the first cannot be translated, the whole text goes out as written; a reference that cannot
// be translated is left out.
std::string FormatNoiseCommand(const AnalysisStatementLimits& ac, CThread& context, int dialect) {
  const std::string& outputText = ac.limits[kAcNOutput];
  std::vector<std::string> parts = SplitTopLevel(outputText, 2);
  DialectExport options;
  options.target = dialect;
  options.exportMode = true;
  std::string output, reference;
  const bool bracket = OwnBracketDialect(dialect);
  const auto named = [&](const std::string& token, std::string& out) {
    if (token.empty() || !ExportNodeName(context, out, token, 0, false, options)) return false;
    // For the dialects with brackets, a name that does not start with a digit is enclosed, while
    // node numbers stay bare.
    if (bracket && !out.empty() && !(out.front() >= '0' && out.front() <= '9')) out = "[" + out + "]";
    return true;
  };
  std::string line = ".NOISE V(";
  if (!named(parts[0], output)) {
    line += outputText;
  } else {
    line += output;
    if (parts.size() > 1 && named(parts[1], reference)) line += "," + reference;
  }
  line += ") " + ExportPartName(context, str_trim_blanks(ac.limits[kAcNInput]), dialect) + " 10\n";
  return line;
}

// A text that came from a statement only has its commas turned into blanks. Otherwise it is one
// value, "high,low" or "high,low,step", and a part that is empty or does not evaluate turns the
// whole line into ".TEMP 27".
std::string FormatTempCommand(CThread* context, bool fromStatement, std::string_view temp, int dialect) {
  if (fromStatement) {
    std::string text(temp);
    std::replace(text.begin(), text.end(), ',', ' ');
    return ".TEMP " + text;
  }
  // Empty parts at the end are dropped, so "50,," counts as one value. At most three parts come
  // back, which is what the values array holds.
  std::vector<std::string> parts = SplitTopLevel(temp, 3);
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  double values[3] = {};
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].empty() || !Evaluate(context, parts[i], &values[i], nullptr)) return ".TEMP 27";
  // This dialect gets computed numbers; for one or two values the others keep the user's texts.
  const bool numbers = dialect == kSpice2G;
  switch (parts.size()) {
    case 1: return ".TEMP " + (numbers ? FormatG(values[0]) : parts[0]);
    // Two values are turned round: "100,27" is written as 27 100.
    case 2:
      return numbers ? ".TEMP " + FormatG(values[1]) + " " + FormatG(values[0])
                     : ".TEMP " + parts[1] + " " + parts[0];
    case 3: {
      // Either order of the bounds and either sign of the step will do. "100,0,30" gives 0 30 60
      // 90 100, since the value after 90 would pass the bound and is brought back to it.
      const double low = std::min(values[0], values[1]), high = std::max(values[0], values[1]);
      const double step = std::fabs(values[2]);
      std::string line = ".TEMP", last;
      for (int i = 0;; ++i) {
        // Computed from the low end each time, so rounding errors do not add up along the list.
        double value = low + step * i;
        if (value > high || i >= kMaxTemperatureValues) value = high;
        const std::string text = FormatG(value);
        // Two neighbours that look alike in six digits end the list. This also stops a step of 0
        // after its first value.
        if (i > 0 && text == last) break;
        line += " " + text;
        last = text;
        if (value == high) break;
      }
      return line;
    }
    default: return ".TEMP 27";
  }
}

std::string FormatWatchCommand(const AnalysisStatementLimits& limits, int analysisType) {
  const char* word = AnalysisWord(analysisType);
  // The empty result makes AppendLine write nothing.
  if (limits.watchList.empty() || !word) return {};
  std::string line = std::string(".WATCH ") + word;
  for (const std::string& expression : limits.watchList) line += " " + expression;
  return line;
}

std::string FormatPssCommand(const AnalysisStatementLimits& tran) {
  if (!tran.pssEnabled) return {};
  return ".PSS N=" + tran.pssTexts[0] + " I=" + tran.pssTexts[1] + " E=" + tran.pssTexts[2];
}

// Splits the expression into the context's token line, which the translation then works from, so
// the earlier contents of that line are lost. Nothing is returned when the expression cannot be
// split or translated, and FormatPrintPlotLine then leaves the item out.
std::optional<std::string> FormatOutputVariable(CThread& context, std::string_view expression, int dialect,
                                                bool noise) {
  TokenLine& fields = context.tokenLine;
  const std::string text(expression);
  if (fields.Reset() || fields.Split(text.c_str(), 0)) return std::nullopt;
  const std::string first = fields.Token(0);
  // Noise items need no translation, only an order: "INOISE(DB)" stays so for the dialects tested
  // below and becomes "DB(INOISE)" for the others.
  if (noise && (first == "INOISE" || first == "ONOISE") && std::string_view(fields.Token(1)) == "(") {
    const std::string third = fields.Token(2);
    if (dialect == kPSpice || dialect == kSpice3 || dialect == kHSpice || dialect == kOrvxSpice)
      return first + "(" + third + ")";
    return third + "(" + first + ")";
  }
  DialectExport options;
  options.target = dialect;
  std::optional<std::string> built = TranslateLineForDialect(context, 0, options);
  if (!built) return std::nullopt;
  std::string out(str_trim_blanks(*built));
  // V(1) and TIME stand alone; anything more is bracketed so that the
  // output list reads it as one item.
  std::size_t i = 0;
  while (i < out.size() && ((out[i] >= 'A' && out[i] <= 'Z') || (out[i] >= 'a' && out[i] <= 'z'))) ++i;
  bool single = i == out.size();
  if (!single && out[i] == '(') {
    int depth = 0;
    std::size_t j = i;
    for (; j < out.size(); ++j) {
      if (out[j] == '(') ++depth;
      if (out[j] == ')' && --depth == 0) break;
    }
    // True only when the bracket after the leading letters closes at the last character: V(1)
    // stays bare, while in V(1)+V(2) it closes early and the text becomes (V(1)+V(2)).
    single = j == out.size() - 1;
  }
  if (!single) out = "(" + out + ")";
  return out;
}

// Collects the rows of one plot group into a .PRINT or .PLOT line and folds it at the output
// width. Nothing is returned when no row qualifies, so a caller can try the group numbers in turn
// and get lines only for those in use.
std::optional<std::string> FormatPrintPlotLine(CThread& context, const AnalysisStatementLimits& limits,
                                               int analysisType, int dialect, bool printed, int* continuations,
                                               int group, bool noise) {
  const char* word = noise ? "NOISE" : AnalysisWord(analysisType);
  if (!word || analysisType > kAnalysisDC) return std::nullopt;
  const int width = context.options.WIDTH > 0 ? context.options.WIDTH : kDefaultOutputWidth;
  std::string line;
  int lineLength = 0;
  const StatementPlotRow* lastTaken = nullptr;
  for (const StatementPlotRow& row : limits.rows) {
    if (row.xRange.empty() || row.yRange.empty() || row.state == 2 || str_trim_blanks(row.xExpression).empty())
      continue;
    const std::string_view rowGroup = str_trim_blanks(row.plotGroup);
    // An empty group counts as 0, and so does a text that does not begin with a number.
    const int number = rowGroup.empty() ? 0 : std::atoi(std::string(rowGroup).c_str());
    if (printed) {
      if (number != group || !(row.flags & kRowPrinted)) continue;
    } else if (rowGroup.empty() || number != group || row.state != 0) {
      continue;
    }
    std::string item;
    // The stored translation is used only while the expression is still the one it was made from.
    if (!row.translatedFrom.empty() && row.yExpression == row.translatedFrom) {
      item = row.translated;
    } else {
      std::optional<std::string> built = FormatOutputVariable(context, row.yExpression, dialect, noise);
      if (!built) continue;
      item = std::move(*built);
    }
    if (line.empty()) {
      line = std::string(printed ? ".PRINT " : ".PLOT ") + word + " " + item;
      lineLength = static_cast<int>(line.size());
    } else if (lineLength + 1 + static_cast<int>(item.size()) > width) {
      line += "\n+ " + item;
      // The count restarts with the item alone, leaving out the "+ " before it. An item longer
      // than the width is not split.
      lineLength = static_cast<int>(item.size());
      if (continuations) ++*continuations;
    } else {
      line += " " + item;
      lineLength += 1 + static_cast<int>(item.size());
    }
    lastTaken = &row;
  }
  if (line.empty()) return std::nullopt;
  // The last row taken supplies the scale of a .PLOT line, turned to low,high: "5,-1" is written
  // as -1,5 and a lone "5" as 0,5.
  if (!printed && !limits.fixedYRange && lastTaken && !AutoRange(lastTaken->yRange)) {
    const std::string& range = lastTaken->yRange;
    const std::size_t comma = range.find(',');
    const std::string before(str_trim_blanks(range.substr(0, comma)));
    const std::string after = comma == std::string::npos ? "0" : std::string(str_trim_blanks(range.substr(comma + 1)));
    line += " " + after + "," + before;
  }
  return line;
}

int WriteLimitsToText(CThread& context) {
  IStatusSink& status = Services::Status();
  status.SetPrompt(ProgramString(kPromptWritingLimits));
  if (Generation().busyCounter.load() > 0) return 0;
  CircuitPage* page = context.GetPage(0, 0);
  CTxtEdit* editor = page ? page->textWindow : nullptr;
  const int analysis = SpiceTextRunDocuments().SelectedAnalysis(context);
  AnalysisStatementTarget* target = SpiceTextRunDocuments().StatementTarget(context);
  // The range check also keeps the lookup in the target's analyses within bounds.
  if (!editor || !target || analysis < 0 || analysis >= kAnalysisKindCount) {
    status.ClearPrompt();
    return 0;
  }
  const AnalysisStatementLimits& limits = target->analyses[analysis];

  // The document's dialect, decided the way its text is read.
  int dialect = context.spiceDialect;
  // A dialect that is not stated is detected from the text through a temporary source; if that
  // cannot be opened, it stays not stated.
  if (dialect == kSpiceTypeNotStated) {
    CTextFile probe;
    if (probe.OpenMemoryText(editor->GetText()) == 0) {
      probe.spiceType = kSpiceTypeNotStated;
      DetectSpiceDialect(probe);
      dialect = probe.spiceType;
    }
  }
  const int savedDialect = context.spiceDialect;
  // Code that is handed the context sees the decided dialect until the saved one is put back at
  // the end.
  context.spiceDialect = dialect;

  CCTDoc* document = context.ownerDocument;
  // Taken before the first change, which may be the line end added below, so that the undo state
  // holds the text as it was.
  if (document) document->SaveEditorUndo(kLimitsChangeUndoLabel, 0, 0);
  // The former grouping and redraw states are kept and put back later, rather than simply
  // switched, as either may already have been set on entry.
  const bool wasGrouped = editor->GroupedEdit();
  editor->SetGroupedEdit(true);
  const bool redraw = editor->Redraw();
  editor->SetRedraw(false);

  std::string text = editor->GetText();
  // Without its line end, the last line would run into a statement inserted after it.
  if (!text.empty() && text.back() != '\n') {
    text += "\r\n";
    editor->SetText(text);
  }
  std::int64_t selStart = 0, selEnd = 0;
  editor->GetSelection(&selStart, &selEnd);
  // The caret is remembered as a line number, the count of line feeds before it, because a
  // character offset means little once lines are removed and added.
  const int caretLine = static_cast<int>(std::count(text.begin(), text.begin() + std::clamp<std::int64_t>(
                                                                                     selStart, 0, static_cast<std::int64_t>(text.size())), '\n'));

  // Paired with EndTextRead below, which runs whatever the result.
  int result = ResetSpiceReader(context);
  if (result == 0) {
    try {
      PageLines lines = SplitLines(text);
      ScanResult scan;
      result = ScanText(context, text, lines, analysis, dialect, scan);
      if (result == 0) {
        // The removed lines go, last first; the places found move up.
        for (auto it = scan.removed.rbegin(); it != scan.removed.rend(); ++it)
          lines.lines.erase(lines.lines.begin() + *it);
        int insertAt = ShiftedLine(scan.insertAt, scan.removed);
        int stepAt = ShiftedLine(scan.stepAt, scan.removed);
        editor->SetText(JoinLines(lines));

        std::string out;
        if (analysis == kAnalysisTransient) {
          AppendLine(out, FormatTranCommand(limits, &context));
        } else if (analysis == kAnalysisAC) {
          AppendLine(out, FormatAcCommand(limits, &context));
          // A .NOISE line follows when the scan marked one or when PlotRowsUseNoise asks for it.
          if (scan.noiseSeen || PlotRowsUseNoise(context, analysis, dialect))
            AppendLine(out, FormatNoiseCommand(limits, context, dialect));
        } else if (analysis == kAnalysisDC) {
          AppendLine(out, FormatDcCommand(limits, &context, dialect));
        }
        if ((limits.monteCarloOptions & kMonteCarloOn) && !str_trim_blanks(limits.runsText).empty())
          AppendLine(out, FormatMcCommand(limits, analysis, dialect));
        if (scan.pssSeen || (analysis == kAnalysisTransient && dialect == kOrvxSpice && limits.pssEnabled)) {
          const std::string pss = FormatPssCommand(limits);
          // If the text had a .PSS statement that is now disabled, a blank line is written among
          // the new lines.
          out += pss.empty() ? "\r\n" : pss + "\r\n";
        }
        // An analysis without a temperature field of its own is written with 27.
        const int tempField = analysis == kAnalysisTransient ? kTranTemp
                              : analysis == kAnalysisAC      ? kAcTemp
                              : analysis == kAnalysisDC      ? kDcTemp
                                                              : -1;
        const std::string tempText = tempField >= 0 ? limits.limits[static_cast<std::size_t>(tempField)] : "27";
        // For kSpice3 the temperature goes into the TEMP option further down instead of a .TEMP
        // line.
        if (dialect != kSpice3) AppendLine(out, FormatTempCommand(&context, limits.tempFromStatement, tempText, dialect));
        std::string stepping;
        for (int i = 0; i < kStepFileRecords; ++i) AppendLine(stepping, FormatStepCommand(limits, i, analysis));
        // In the other dialects the step lines join the rest of the new text, unless an old .STEP
        // inside a block has given them a place of their own.
        if (dialect != kOrvxSpice && stepAt < 0) {
          out += stepping;
          stepping.clear();
        }
        AppendLine(out, FormatWatchCommand(limits, analysis));
        if (analysis != kAnalysisHmDistortion && analysis != kAnalysisImDistortion) {
          const bool noise = PlotRowsUseNoise(context, analysis, dialect);
          // .PLOT groups count from 1, but the .PRINT loop below starts at 0, because a printed
          // row need not name a group.
          for (int group = 1; group <= kMaxPlotGroup; ++group)
            if (auto line = FormatPrintPlotLine(context, limits, analysis, dialect, false, nullptr, group, noise))
              AppendLine(out, *line);
          for (int group = 0; group <= kMaxPlotGroup; ++group)
            if (auto line = FormatPrintPlotLine(context, limits, analysis, dialect, true, nullptr, group, noise))
              AppendLine(out, *line);
        }
        if (dialect == kOrvxSpice && !stepping.empty() && stepAt < 0) {
          // The step lines get a block that names the analysis. The next write-back decides its
          // condition through AnalysisCondition and finds the .STEP inside it as the place for the
          // new ones.
          if (const char* condition = SteppingCondition(analysis)) {
            out += std::string(".if analysis=") + condition + "\r\n" + stepping + ".endif\r\n";
          }
          stepping.clear();
        }

        const int lastLine = static_cast<int>(lines.lines.size());
        // With neither an analysis statement nor an .END, the new lines go to the end of the text.
        if (insertAt < 0) insertAt = lastLine;
        // The later place first, so that the earlier one stays where it was.
        const bool stepFirst = !stepping.empty() && stepAt >= 0 && stepAt > insertAt;
        if (stepFirst) InsertTextLine(context, 0, 0, stepAt, stepping, 0);
        if (!out.empty()) InsertTextLine(context, 0, 0, insertAt, out, 0);
        if (!stepping.empty() && stepAt >= 0 && !stepFirst) {
          // Here the step place is above the other one or on the same line. On the same line the
          // steps go behind the new statements: place 5 with 4 lines inserted becomes 9. Above it,
          // nothing needs to be added.
          const int added = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
          InsertTextLine(context, 0, 0, stepAt + (stepAt >= insertAt ? added : 0), stepping, 0);
        }
        if (dialect == kSpice3) {
          double temperature = 0;
          const std::vector<std::string> parts = SplitTopLevel(tempText, 3);
          // Only the first value of a list or range is used, as the option holds a single
          // temperature.
          if (!parts.empty() && Evaluate(&context, parts[0], &temperature, nullptr)) {
            context.options.TEMP = temperature;
            WriteOptionValue(context, &context.options.TEMP);
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // Caught here so that the reader, the editor and the context's dialect are still put back
      // below.
      result = kErrOutOfMemory;
    }
  }
  EndTextRead(context);

  // The caret back at the start of its line (or of the last line).
  const std::string now = editor->GetText();
  const PageLines after = SplitLines(now);
  // The text may have become shorter; the caret then goes to the last line. The bound also means
  // that each search in the loop below has a line feed to find.
  const int line = std::min<int>(caretLine, std::max<int>(0, static_cast<int>(after.lines.size()) - 1));
  std::size_t offset = 0;
  for (int i = 0; i < line; ++i) offset = now.find('\n', offset) + 1;
  editor->SetSelection(static_cast<std::int64_t>(offset), static_cast<std::int64_t>(offset));
  editor->SetRedraw(redraw);
  editor->SetGroupedEdit(wasGrouped);
  if (document) document->SetChanged();
  context.spiceDialect = savedDialect;
  status.ClearPrompt();
  // Only lack of memory reaches the caller as a code; other results of the steps above end in 0.
  if (result == kErrOutOfMemory) {
    ReportMessage(&context, 0, "E", kErrOutOfMemory);
    return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace orvx
