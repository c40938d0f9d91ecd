/*
 * Turns comma-separated curve data into Equates goals of an optimization problem or into rows of a
 * model graph's table. Text is cut into lines and fields, and a line is data when its first two
 * fields evaluate to finite numbers; for goals, the last non-data line before the first data line
 * is the header that picks the Y column. The file-level functions read the file first and pass its
 * text on only on success, so a failed read costs no goals or points. Names without the .csv
 * extension go to the plot document, which hands its targets to the sink class implemented here.
 */
#include "tools/optimizer/curve_import.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "tools/model/mdl_document.h"

namespace orvx {

namespace {

// Files larger than this are not curves; reading stops there.
constexpr std::size_t kMaxCurveFileBytes = 64u << 20;

// Blank-only text gives an empty string: b runs up to e and the second loop stops there. A
// carriage return is removed only at the end.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// Lines of the text, each cut to limit characters.
std::vector<std::string> Lines(std::string_view text, std::size_t limit) {
  // Empty lines are kept, but a final line break adds none: "a\n\nb\n" gives "a", "" and "b".
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, std::min(limit, line.size())));
    pos = end + 1;
  }
  return lines;
}

// Split at every comma, leading blanks of each field skipped.
std::vector<std::string> DataFields(std::string_view line) {
  // The result has at least one field, even for an empty line, and ImportCurvePoints relies on
  // this when it reads fields[0]. A trailing comma adds an empty field: "1, 2," gives "1", "2" and
  // "". Parentheses are not respected here, unlike in SplitCurveHeader.
  std::vector<std::string> fields;
  std::size_t pos = 0;
  for (;;) {
    std::size_t comma = line.find(',', pos);
    std::string_view f = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
    fields.emplace_back(f);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return fields;
}

// Blank text is rejected before the evaluator sees it. An infinite or NaN result counts as no
// number, and *value is written only on success, so a caller's default survives a failure.
bool IsNumber(const std::string& text, double* value = nullptr) {
  if (Trim(text).empty()) return false;
  std::string error;
  const double v = EvaluateTextWithResult(text.c_str(), &error, nullptr, 0);
  if (!error.empty() || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

bool IsDataLine(const std::vector<std::string>& fields) {
  return fields.size() >= 2 && IsNumber(fields[0]) && IsNumber(fields[1]);
}

}  // namespace

std::vector<std::string> SplitCurveHeader(std::string_view line) {
  std::vector<std::string> fields;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    // The extra pass at i == line.size() acts as a closing comma and pushes the last field. Empty
    // fields are kept so that an index equals a column number: "T,V(A,B),,I(R1)" gives "T",
    // "V(A,B)", "" and "I(R1)".
    const char c = i < line.size() ? line[i] : ',';
    // A closing parenthesis without a partner is ignored, so depth never falls below 0 and later
    // commas still split.
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (c == ',' && depth == 0) {
      fields.push_back(Trim(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  return fields;
}

std::vector<std::string> ScanCurveNames(std::string_view text) {
  std::string header;
  for (const std::string& line : Lines(text, kCurveScanLineLimit)) {
    // The scan stops at the first data line, so text after it cannot replace the header. In a text
    // without data the last non-empty line is taken.
    if (IsDataLine(DataFields(line))) break;
    if (!line.empty()) header = line;
  }
  std::vector<std::string> names;
  // Empty names are dropped here, so a position in this list need not be the column number;
  // ImportCurveGoals finds the column again by name.
  for (std::string& f : SplitCurveHeader(header))
    if (!f.empty()) names.push_back(std::move(f));
  return names;
}

int NearestValueIndex(const std::vector<double>& values, double v) {
  int best = 0;
  double bestDistance = 1e200;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double d = std::fabs(v - values[i]);
    // The strict comparison keeps the first of equal distances: for values 1, 2, 3 and v = 2.5 the
    // distances are 1.5, 0.5, 0.5 and the result is 1.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int ImportCurveGoals(std::string_view text, const CurveImportOptions& options, OptimizationProblem& problem) {
  // Row is the index of the next goal to write. When appending it follows the last goal that is
  // not None, so gaps before that goal stay: Equates, None, Equates, None gives row 3.
  int row = 0;
  if (options.append)
    for (int g = 0; g < problem.GoalCount(); ++g)
      if (problem.goals[static_cast<std::size_t>(g)].kind != kGoalNone) row = g + 1;
  std::string header;
  bool first = true;
  // Column 1 is used when no header field equals the chosen curve name.
  std::size_t yColumn = 1;
  int made = 0;
  for (const std::string& line : Lines(text, kCurveImportLineLimit)) {
    const std::vector<std::string> fields = DataFields(line);
    if (fields.empty() || fields[0].empty()) continue;
    if (!IsDataLine(fields)) {
      // A later non-data line still lands here but no longer matters, because the column is fixed
      // at the first data line.
      header = line;
      continue;
    }
    // Column choice and clearing wait for the first data line, so a text without data leaves the
    // old goals in place. With the header "T,V(1),V(2)" and the curve V(2), yColumn becomes 2.
    if (first) {
      const std::vector<std::string> names = SplitCurveHeader(header);
      for (std::size_t i = 0; i < names.size(); ++i)
        if (!header.empty() && names[i] == options.curveName) {
          yColumn = i;
          break;
        }
      if (!options.append) problem.goals.clear();
      first = false;
    }
    // The row must exist before the reference below is taken, and the reference is taken anew for
    // each line because inserting may move the goals.
    problem.InsertGoalRow(row + 1, false);
    GoalRow& goal = problem.goals[static_cast<std::size_t>(row)];
    goal.kind = kGoalEquates;
    // X goes into the formula as the file's own text: curve V(OUT) with first field 1e-6 gives
    // "Y_Level(V(OUT),1,1,1e-6)".
    goal.function = "Y_Level(" + options.curveName + ",1,1," + fields[0] + ")";
    // The target is also copied as text. Only the first two fields were tested as numbers, and a
    // line too short for the column gives an empty target.
    goal.to = yColumn < fields.size() ? fields[yColumn] : std::string();
    if (options.analysisType == 2) {
      double outer = 0;
      // With outer values 0, 5, 10 and a field of 4.9 the branch is 1. A missing or non-numeric
      // field selects branch 0.
      if (yColumn + 1 < fields.size() && IsNumber(fields[yColumn + 1], &outer))
        goal.branch.secondSweep = NearestValueIndex(options.outerValues, outer);
      else
        goal.branch.secondSweep = 0;
    }
    ++row;
    ++made;
  }
  while (problem.GoalCount() < kMinTableRows) problem.InsertGoalRow(problem.GoalCount(), true);
  return made;
}

namespace {

// The file's text (at most kMaxCurveFileBytes), or its error code with the
// name and, for a missing file, the folders searched in message.
int ReadCurveFile(const std::string& name, std::string& text, std::string* message) {
  // The search works on a copy, so the message can still show the name as the caller gave it.
  std::string path = name;
  std::vector<std::string> tried;
  const int found = FindFileInPaths(path, 0, nullptr, &tried);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    constexpr int kFileNotFound = 15952;
    if (message) {
      *message = name;
      if (!name.empty())
        for (const std::string& folder : tried) *message += "\n" + folder;
    }
    // The search code wins; the fixed code covers a file that was found but could not be opened.
    return found ? found : kFileNotFound;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A failed tellg gives -1, which is treated like an empty file.
  text.assign(size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(size), kMaxCurveFileBytes) : 0, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The buffer is cut to the bytes really read, so a short read leaves no trailing zero
  // characters.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return 0;
}

}  // namespace

int ImportCurveFile(const std::string& name, const CurveImportOptions& options, OptimizationProblem& problem,
                    std::string* message) {
  // This return comes before the padding loop, so the goal table is not touched at all.
  if (options.curveName.empty()) return kMsgNoCurveChosen;
  std::string text;
  const int code = ReadCurveFile(name, text, message);
  if (code == 0) ImportCurveGoals(text, options, problem);
  while (problem.GoalCount() < kMinTableRows) problem.InsertGoalRow(problem.GoalCount(), true);
  return code;
}

int ImportCurvePoints(std::string_view text, bool append, MdlGraph& graph) {
  int row = append ? std::max(0, graph.pointCount) : 0;
  bool first = true;
  int made = 0;
  for (const std::string& line : Lines(text, kCurveImportLineLimit)) {
    const std::vector<std::string> fields = DataFields(line);
    if (fields[0].empty()) continue;
    double x = 0, y = 0;
    if (fields.size() < 2 || !IsNumber(fields[0], &x) || !IsNumber(fields[1], &y)) continue;
    // The old points are dropped only when the first valid line arrives, so a text without data
    // keeps the table.
    if (first && !append) {
      graph.pointCount = 0;
      row = 0;
    }
    first = false;
    // The new count is set first and the old one passed along, because ResizePoints has to make
    // index row valid before x and y are written.
    const int old = graph.pointCount;
    graph.pointCount = row + 1;
    graph.ResizePoints(old);
    const auto r = static_cast<std::size_t>(row);
    graph.x[r] = x;
    graph.y[r] = y;
    double z = 0;
    // A missing or non-numeric third field stores 0, and the line still counts as a row.
    if (graph.columnKind == 3 && r < graph.z.size()) graph.z[r] = fields.size() > 2 && IsNumber(fields[2], &z) ? z : 0;
    ++row;
    ++made;
  }
  return made;
}

int ImportCurveFile(const std::string& name, bool append, MdlGraph& graph, std::string* message) {
  std::string text;
  const int code = ReadCurveFile(name, text, message);
  if (code == 0) ImportCurvePoints(text, append, graph);
  return code;
}

void OptimizerImportTargets::ClearTargets() {
  problem_.goals.clear();
  // Row 0 instead of -1 tells AddGoal that the position is settled, so it skips its search for the
  // last used goal.
  row_ = 0;
}

int OptimizerImportTargets::AddGoal(int kind, const std::string& formula, const std::string& target,
                                    int temperatureIndex, const std::vector<int>& qualifierPositions) {
  // A negative row_ means no goal was added and nothing was cleared yet. The search runs once;
  // later calls continue from the row_ they left.
  if (row_ < 0) {
    // Appending: after the last goal in use, reusing trailing None goals.
    row_ = 0;
    for (int g = 0; g < problem_.GoalCount(); ++g)
      if (problem_.goals[static_cast<std::size_t>(g)].kind != kGoalNone) row_ = g + 1;
  }
  problem_.InsertGoalRow(row_ + 1, false);
  GoalRow& goal = problem_.goals[static_cast<std::size_t>(row_)];
  goal.kind = kind;
  goal.function = formula;
  goal.to = target;
  goal.branch = ImportGoalBranch(temperatureIndex, qualifierPositions, qualifierKinds);
  ++row_;
  ++made;
  return 0;
}

bool IsCsvCurveFile(const std::string& name) {
  // The length test keeps the subtraction from wrapping around for names under four characters.
  return name.size() >= 4 && str_equal_nocase(name.substr(name.size() - 4), ".csv");
}

std::vector<std::string> ScanCurveFitFile(const std::string& name, CG2DDoc* plot, CThread* context) {
  if (Trim(name).empty()) return {};
  if (IsCsvCurveFile(name)) {
    std::string text;
    if (ReadCurveFile(name, text, nullptr) != 0) return {};
    return ScanCurveNames(text);
  }
  std::string path = name;
  if (!plot || FindFileInPaths(path, 0) != 0) return {};  // a missing file lists nothing, quietly
  // The listing run needs a problem to bind the sink to; a throwaway one keeps the user's goals
  // unchanged, and only the collected column names are used.
  OptimizationProblem unused;
  OptimizerImportTargets listing(unused);
  ImportDocumentTargets(*plot, context, name, std::string(), true, true, listing);
  return listing.columns;
}

int ImportCurveFitFile(const std::string& name, const CurveImportOptions& options, CG2DDoc* plot,
                       CThread* context, OptimizationProblem& problem, std::string* message) {
  // This path does its own padding, and without a curve name it does none.
  if (IsCsvCurveFile(name)) return ImportCurveFile(name, options, problem, message);
  int code = kErrInvalidArgument;
  if (plot) {
    OptimizerImportTargets goals(problem);
    code = ImportDocumentTargets(*plot, context, name, options.curveName, true, options.append, goals);
  }
  while (problem.GoalCount() < kMinTableRows) problem.InsertGoalRow(problem.GoalCount(), true);
  return code;
}

}  // namespace orvx
