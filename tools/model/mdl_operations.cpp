// Document-level operations of the model program window.
#include "tools/model/mdl_operations.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/user_part_runner.h"

namespace orvx {
namespace {

constexpr std::size_t kNamePiece = 99;

struct NamePieces {
  std::string piece[4];
};

// Cuts "2N3904A" into "2", "N", "3904" and "A", and "BC547B" into "", "BC", "547" and "B". The
// second piece takes every character that is not a digit, not just letters.
NamePieces SplitName(const std::string& name) {
  NamePieces p;
  std::size_t i = 0;
  auto take = [&](int which, bool digits) {
    while (i < name.size()) {
      const bool isDigit = name[i] >= '0' && name[i] <= '9';
      if (isDigit != digits) break;
      if (p.piece[which].size() < kNamePiece) p.piece[which] += name[i];
      // Advances even when the piece is full, so a run of over 99 characters is used up whole and
      // the next piece starts at its proper place.
      ++i;
    }
  };
  take(0, true);
  take(1, false);
  take(2, true);
  p.piece[3] = name.substr(i, kNamePiece);
  return p;
}

long long PieceNumber(const std::string& piece) {
  // A missing number ranks behind ordinary ones: "2N2222" comes before "BC547", and "BC547" before
  // plain "BC".
  if (piece.empty()) return INT_MAX;
  // At most 99 digits: saturate rather than overflow.
  long long v = 0;
  for (char c : piece) {
    v = v * 10 + (c - '0');
    // While v is at most LLONG_MAX / 20, the next v * 10 + 9 still fits. Two numbers beyond this
    // cap compare as equal, and the later pieces decide.
    if (v > LLONG_MAX / 20) return LLONG_MAX / 20;
  }
  return v;
}

int CompareNumbers(const std::string& a, const std::string& b) {
  const long long x = PieceNumber(a), y = PieceNumber(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Any column other than 0 and 1 gives z, so callers must keep to 0 to 2.
std::vector<double>* Column(MdlGraph& graph, int column) {
  return column == 0 ? &graph.x : (column == 1 ? &graph.y : &graph.z);
}

}  // namespace

int CompareMdlPartNames(const std::string& a, const std::string& b) {
  // The operands are swapped on purpose: an empty a against "X" gives a positive result, which
  // puts the unnamed part last. Two empty names are equal.
  if (a.empty() || b.empty()) return Sign(strcasecmp(b.c_str(), a.c_str()));
  const NamePieces pa = SplitName(a), pb = SplitName(b);
  if (int c = CompareNumbers(pa.piece[0], pb.piece[0])) return c;
  if (int c = Sign(strcasecmp(pa.piece[1].c_str(), pb.piece[1].c_str()))) return c;
  if (int c = CompareNumbers(pa.piece[2], pb.piece[2])) return c;
  return Sign(strcasecmp(pa.piece[3].c_str(), pb.piece[3].c_str()));
}

void SortMdlParts(CMDLDoc& doc) {
  if (doc.parts.empty()) return;
  // std::sort is not stable, so parts whose names compare equal, such as "Q1" and "q01", may
  // change places.
  std::sort(doc.parts.begin(), doc.parts.end(), [](const auto& a, const auto& b) {
    return CompareMdlPartNames(a->name, b->name) < 0;
  });
  doc.currentPart = doc.parts.front().get();
  doc.modified = true;
}

void DeleteCurrentMdlPart(CMDLDoc& doc) {
  // The index must be taken before the erase, because afterwards the part can no longer be found
  // in the list.
  const int index = doc.IndexOfPart(doc.currentPart);
  if (index < 0) return;
  doc.parts.erase(doc.parts.begin() + index);
  if (doc.parts.empty())
    doc.currentPart = nullptr;
  else
    doc.currentPart = doc.parts[static_cast<std::size_t>(std::min(index, doc.PartCount() - 1))].get();
}

bool ChangeMdlPolarity(CMDLDoc& doc, MdlPart& part) {
  if (part.type != kMdlBipolar && part.type != kMdlMosfet && part.type != kMdlJfet) return false;
  // Any value other than 1 becomes 1, so the result is 1 or 2 whatever was stored.
  part.polarity = part.polarity == 1 ? 2 : 1;
  doc.modified = true;
  return true;
}

bool ChangeMdlCoreUnits(CMDLDoc& doc, MdlPart& part) {
  if (part.type != kMdlCore) return false;
  MdlGraph* graph = part.GetGraph(doc.currentGraph[kMdlCore]);
  if (graph) {
    // The smallest of the point count and both column sizes bounds the loop, so a graph with short
    // columns is not read past its end.
    const int n = std::min<int>(graph->pointCount, static_cast<int>(std::min(graph->x.size(), graph->y.size())));
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // A point at 1 T and 79.577 A/m becomes 10000 G and about 1 Oe; the other branch does the
      // reverse.
      if (part.coreUnits) {  // Tesla-A/M to Gauss-Oersted
        graph->x[k] /= kOerstedToAmperePerMetre;
        graph->y[k] *= 10000.0;
      } else {
        graph->x[k] *= kOerstedToAmperePerMetre;
        graph->y[k] *= 0.0001;
      }
    }
  }
  // Flipped only after the loop, which reads the flag at each point to choose the direction.
  part.coreUnits = part.coreUnits ? 0 : 1;
  doc.modified = true;
  return true;
}

void CopyMdlGraphFlag(CMDLDoc& doc, bool logFlag, bool all) {
  MdlPart* current = doc.currentPart;
  if (!current) return;
  const int index = doc.currentGraph[current->type];
  const MdlGraph* source = current->GetGraph(index);
  if (!source) return;
  // Stays 32 bits wide like the flags themselves, so the stored value is copied as it is and not
  // reduced to 0 or 1.
  const std::int32_t value = logFlag ? source->logError : source->localSettings;
  for (auto& part : doc.parts) {
    if (!all && part->type != current->type) continue;
    for (int g = 0; g < part->graphCount; ++g) {
      if (!all && g != index) continue;
      MdlGraph* graph = part->GetGraph(g);
      // The conditional picks one of the two fields as the target of the assignment; the other
      // keeps its value.
      if (graph) (logFlag ? graph->logError : graph->localSettings) = value;
    }
  }
  doc.modified = true;
}

bool AddMdlPartToTemplates(const MdlPart& part, const std::string& documentPath) {
  auto& list = MdlTemplateList();
  for (const MdlTemplate& t : list)
    if (strcasecmp(t.name.c_str(), part.name.c_str()) == 0 && strcasecmp(t.file.c_str(), documentPath.c_str()) == 0)
      return false;
  list.push_back({part.name, documentPath});
  return true;
}

int MergeMdlFile(CMDLDoc& doc, const std::string& path, const std::string& documentPath) {
  CMDLDoc other;
  const int rc = other.ReadFile(path);
  if (rc) {
    ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
    return rc;
  }
  // The parts are handed over in file order and appended even when doc already has a part of the
  // same name.
  for (auto& part : other.parts) doc.parts.push_back(std::move(part));
  // Only moved-from pointers are left at this point, so other is emptied and its current part
  // dropped before it goes out of scope.
  other.parts.clear();
  other.currentPart = nullptr;
  if (!doc.currentPart) doc.currentPart = doc.Part(0);
  doc.modified = true;
  ReportMessage(nullptr, 0, "E", kMsgMdlMerged, path.c_str(), documentPath.c_str());
  return 0;
}

// Copies the whole list, so the object has to be built before the first Delete for Cancel to have
// something to restore.
MdlTemplateListEdit::MdlTemplateListEdit() : saved_(MdlTemplateList()) {}

bool MdlTemplateListEdit::Delete(int index) {
  auto& list = MdlTemplateList();
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  list.erase(list.begin() + index);
  return true;
}

// Replaces the whole list, so entries added elsewhere since construction, for example by
// AddMdlPartToTemplates, go as well.
void MdlTemplateListEdit::Cancel() { MdlTemplateList() = saved_; }

// selected is an index into the list as it stands now, after any Delete calls. Another mode or an
// index out of range loads nothing and returns 0, the same as success.
int MdlTemplateListEdit::Ok(int mode, int selected, CMDLDoc& doc) {
  if (mode != 0 || selected < 0 || selected >= static_cast<int>(MdlTemplateList().size())) return 0;
  return LoadTemplatePart(doc, selected);
}

bool DeleteMdlDataRow(MdlGraph& graph, int row) {
  const int n = graph.pointCount;
  if (row < 0 || row >= n) return false;
  for (int column = 0; column < 3; ++column) {
    std::vector<double>& v = *Column(graph, column);
    // Skipping keeps the copy below inside the vector.
    if (static_cast<int>(v.size()) < n) continue;  // a column not allocated
    // With n = 4 and row = 1, values 2 and 3 move to places 1 and 2. The vector keeps its size;
    // place 3 holds a stale value that the lowered pointCount leaves out.
    std::copy(v.begin() + row + 1, v.begin() + n, v.begin() + row);
  }
  graph.pointCount = n - 1;
  return true;
}

void ToggleMdlGraphShown(CMDLDoc& doc, int graph) {
  MdlPart* part = doc.currentPart;
  if (!part || graph < 0 || graph >= part->graphCount) return;
  // Clearing every flag first means the chosen graph also reads as hidden below, so in this mode a
  // click always shows it and cannot hide it.
  if (doc.oneAtATime)
    for (int g = 0; g < part->graphCount; ++g)
      if (std::int32_t* f = ShownFlagOf(doc, *part, g)) *f = 0;
  std::int32_t* flag = ShownFlagOf(doc, *part, graph);
  if (!flag) return;
  const bool wasShown = *flag != 0;
  *flag = wasShown ? 0 : 1;
  // Hiding the current graph would leave the current index on a hidden entry, so another selection
  // is requested. Showing a graph makes it current instead.
  if (graph == doc.currentGraph[part->type] && wasShown) doc.SelectFirstShownGraph();
  if (*flag) doc.currentGraph[part->type] = graph;
}

// Inverts the list: listOrder {2, 0, 1} gives map {1, 2, 0}, since old graph 0 now stands at
// position 1. The result is the form ApplyMdlGraphOrder expects.
std::vector<int> MdlGraphOrderMap(const std::vector<int>& listOrder) {
  std::vector<int> map(listOrder.size(), 0);
  for (std::size_t position = 0; position < listOrder.size(); ++position) {
    const int old = listOrder[position];
    if (old >= 0 && static_cast<std::size_t>(old) < map.size()) map[static_cast<std::size_t>(old)] = static_cast<int>(position);
  }
  return map;
}

bool ApplyMdlGraphOrder(MdlPart& part, const std::vector<int>& map) {
  const std::size_t n = static_cast<std::size_t>(part.graphCount);
  if (map.size() != n || part.graphs.size() < n) return false;
  // n targets that are all in range and all different must form a permutation. A repeated target
  // would overwrite one graph and lose it, so the check is complete before anything moves.
  std::vector<bool> seen(n, false);
  for (int target : map) {
    if (target < 0 || static_cast<std::size_t>(target) >= n || seen[static_cast<std::size_t>(target)]) return false;
    seen[static_cast<std::size_t>(target)] = true;
  }
  // Moving within part.graphs directly would overwrite graphs that have not been moved yet, so
  // they pass through a second vector.
  std::vector<MdlGraph> reordered(n);
  for (std::size_t i = 0; i < n; ++i) reordered[static_cast<std::size_t>(map[i])] = std::move(part.graphs[i]);
  for (std::size_t i = 0; i < n; ++i) part.graphs[i] = std::move(reordered[i]);
  return true;
}

int BuildMdlFillSweep(const MdlFillGroup& group, std::vector<double>& values) {
  values.clear();
  if (group.kind == 2) {
    if (group.list.find_first_not_of(" \t") == std::string::npos) return kErrMdlFillList;
    std::size_t start = 0;
    // The test includes the end position, so a trailing comma produces one more, empty field that
    // goes to ParseNumber like the others.
    while (start <= group.list.size()) {
      std::size_t end = group.list.find(',', start);
      if (end == std::string::npos) end = group.list.size();
      const std::string field = group.list.substr(start, end - start);
      int error = 0;
      const double v = ParseNumber(field.c_str(), &error);
      if (error) return kErrMdlFillList;
      values.push_back(v);
      // Stops at one value above the limit, which is enough for FillMdlGraphData to refuse the
      // fill.
      if (values.size() > kMdlMaxFillPoints) break;
      start = end + 1;
    }
    return 0;
  }
  const auto blank = [](const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; };
  // All three blank tests run before any parse error is reported, so a blank end value is named
  // ahead of a malformed start value.
  if (blank(group.from)) return kErrMdlFillFrom;
  if (blank(group.to)) return kErrMdlFillTo;
  if (blank(group.step)) return kErrMdlFillStep;
  int e1 = 0, e2 = 0, e3 = 0;
  const double from = ParseNumber(group.from.c_str(), &e1);
  const double to = ParseNumber(group.to.c_str(), &e2);
  double step = ParseNumber(group.step.c_str(), &e3);
  if (e1) return kErrMdlFillFrom;
  if (e2) return kErrMdlFillTo;
  if (e3) return kErrMdlFillStep;
  // One value more than the limit is enough to refuse the fill.
  const std::size_t cap = kMdlMaxFillPoints + 1;
  if (group.kind == 1) {
    // The sign of the step is ignored; the order of from and to sets the direction.
    step = std::fabs(step);
    if (step == 0 && from != to) return kErrMdlFillStep;
    // A step wider than the span is cut to it, so 0 to 1 with step 5 gives 0 and 1. Equal ends
    // make the step 0, which yields the single value below.
    step = std::min(step, std::fabs(to - from));
    if (to < from) step = -step;
    if (step == 0) {
      values.push_back(from);
      return 0;
    }
    // From 0 to 0.3 with step 0.1, the product 3 * 0.1 lands just above 0.3 in floating point; the
    // slack keeps that last value.
    const double slack = std::fabs(step) * 1e-9;
    for (std::size_t i = 0; values.size() < cap; ++i) {
      // Computed from the index, so rounding errors do not add up from one value to the next.
      const double v = from + static_cast<double>(i) * step;
      if ((step > 0 && v > to + slack) || (step < 0 && v < to - slack)) break;
      values.push_back(v);
    }
    return 0;
  }
  // In a logarithmic sweep the step is a factor between neighbouring values. The negated test also
  // rejects NaN.
  if (!(step > 0)) return kErrMdlFillStep;
  // No positive factor leads from or to zero, or across a change of sign.
  if (from == 0 || to == 0 || (from < 0) != (to < 0)) return kErrMdlFillStep;
  double factor = step;
  const bool up = std::fabs(to) > std::fabs(from);
  // Turns the factor towards the end value: from 1000 to 10 with step 10 it becomes 0.1.
  if ((up && factor < 1) || (!up && factor > 1)) factor = 1 / factor;
  const double ratio = to / from;
  // A factor that would overshoot is cut to the whole ratio, so 1 to 5 with step 10 gives 1 and 5.
  if (up ? factor > ratio : factor < ratio) factor = ratio;
  // Equal ends or a step of 1 arrive here; log(1) is 0 and would be the divisor below.
  if (factor == 1) {
    values.push_back(from);
    return 0;
  }
  const double lf = std::log(factor);
  // Number of steps to the end: 1 to 1000 by 10 gives 3, hence four values. The 1e-9 in the loop
  // keeps the last one despite rounding.
  const double span = std::log(ratio) / lf;
  for (std::size_t i = 0; values.size() < cap && static_cast<double>(i) <= span + 1e-9; ++i)
    values.push_back(from * std::exp(lf * static_cast<double>(i)));
  return 0;
}

int FillMdlGraphData(CMDLDoc& doc, MdlGraph& graph, const MdlFillGroup& first, const MdlFillGroup& third) {
  // The single 0.0 in zs makes a graph without a third column run the outer loop once.
  std::vector<double> xs, zs{0.0};
  if (int rc = BuildMdlFillSweep(first, xs)) return rc;
  if (graph.columnKind == 3)
    if (int rc = BuildMdlFillSweep(third, zs)) return rc;
  const std::size_t total = xs.size() * zs.size();
  // The graph is touched only after all the checks, so a refused fill leaves it alone.
  if (total > kMdlMaxFillPoints) return kErrMdlTooManyFillPoints;
  if (total == 0) return kErrMdlFillList;
  const int old = graph.pointCount;
  graph.pointCount = static_cast<int>(total);
  graph.ResizePoints(old);
  std::size_t k = 0;
  // The first column runs fastest: x {1, 2} with z {5, 6} gives rows (1, 5), (2, 5), (1, 6), (2,
  // 6).
  for (double z : zs)
    for (double x : xs) {
      graph.x[k] = x;
      graph.y[k] = 0;
      if (graph.columnKind == 3) graph.z[k] = z;
      ++k;
    }
  doc.modified = true;
  return 0;
}

void ApplyGlobalMdlSettings(const std::vector<CMDLDoc*>& documents) {
  // Must come before the resets, which depend on the normalised settings.
  GlobalMdlSettings().ParseValues();
  for (CMDLDoc* doc : documents)
    if (doc)
      for (auto& part : doc->parts)
        for (MdlGraph& graph : part->graphs) graph.ResetMethodResults();
}

void ApplyLocalMdlSettings(MdlGraph& graph) {
  graph.settings.ParseValues();
  graph.ResetMethodResults();
}

// ---------------------------------------------------------------- text

void ParseDelimitedText(const std::string& text, const DelimitedTextSettings& s, const DelimitedCell& cell) {
  auto isSeparator = [&](char c) {
    return (s.tab && c == '\t') || (s.semicolon && c == ';') || (s.comma && c == ',') || (s.blank && c == ' ') ||
           (s.other && c == s.other);
  };
  std::string current;
  // row counts from 0 but startRow from 1. In rows before startRow a separator falls through to
  // the last branch and stays as text, so such a line is one cell.
  int row = 0, column = 0;
  bool lineStart = true;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (lineStart && s.skip) {
      while (i < n && isSeparator(text[i])) ++i;
      if (i >= n) break;
    }
    lineStart = false;
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      cell(column, row, current);
      current.clear();
      // Steps over the line feed of a CR LF pair, which would otherwise count as an extra empty
      // row.
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++row;
      column = 0;
      lineStart = true;
    } else if (isSeparator(c) && row >= s.startRow - 1) {
      // With merge "a,,b" gives a and b; without it an empty cell comes between them.
      if (s.merge)
        while (i + 1 < n && isSeparator(text[i + 1])) ++i;
      cell(column, row, current);
      current.clear();
      ++column;
    } else if (current.size() < kMaxDelimitedCell) {
      current += c;
    }
  }
}

int CountDelimitedColumns(const std::string& text, const DelimitedTextSettings& settings) {
  int columns = 0;
  ParseDelimitedText(text, settings, [&](int column, int, const std::string&) { columns = std::max(columns, column + 1); });
  return columns;
}

int PasteMdlGraphText(CMDLDoc& doc, MdlGraph& graph, std::string text, const DelimitedTextSettings& settings) {
  // The splitter delivers the last cell of a line only at its line end, so one is added for text
  // that stops without it.
  if (text.empty() || text.back() != '\n') text += "\r\n";
  const int c = graph.columnKind == 3 ? 3 : (graph.columnKind == 2 ? 2 : 1);
  if (CountDelimitedColumns(text, settings) > c) return kErrMdlTooManyPasteColumns;
  const int existing = graph.pointCount;
  std::vector<double> columns[3];
  for (int k = 0; k < c; ++k) columns[k].assign(static_cast<std::size_t>(std::max(existing, 0)), 0.0);
  int rows = 0;
  ParseDelimitedText(text, settings, [&](int column, int row, const std::string& cellText) {
    // With startRow 1, text row 0 gives r = -1 and data row 0; with startRow 3, text row 2 is the
    // first data row. Rows before that, and those from kMdlMaxPoints on, are dropped.
    const int r = row - settings.startRow;
    if (column >= c || r < -1 || r + 1 >= kMdlMaxPoints) return;
    const std::size_t dataRow = static_cast<std::size_t>(r + 1);
    std::vector<double>& v = columns[column];
    // Cells missing from a short row stay 0.
    if (v.size() <= dataRow) v.resize(dataRow + 1, 0.0);
    v[dataRow] = ParseNumber(cellText.c_str());
    rows = std::max(rows, r + 2);
  });
  doc.modified = true;
  // The pasted rows set the new length: 3 rows pasted into a graph of 10 points leave 3.
  const int count = rows > 0 ? rows : existing;
  const int old = graph.pointCount;
  graph.pointCount = count;
  graph.ResizePoints(old);
  for (int k = 0; k < c; ++k) {
    std::vector<double>& target = *Column(graph, k);
    if (target.size() < static_cast<std::size_t>(count)) target.resize(static_cast<std::size_t>(count), 0.0);
    for (int i = 0; i < count; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      target[u] = u < columns[k].size() ? columns[k][u] : 0.0;
    }
  }
  return 0;
}

}  // namespace orvx
