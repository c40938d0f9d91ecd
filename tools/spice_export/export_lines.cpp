/*
 * Collects the netlist as a list of text records and turns it into one string at the end. Sections
 * append records under a group number, SortExportLines reorders the texts inside each group, and
 * ExportListText folds and joins them for either WriteExportFile. Sorting has to precede writing,
 * because the writers take the list in its present order. A record's text may hold several
 * physical lines; sorting moves them together and folding treats each by itself.
 */
#include "tools/spice_export/export_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/files/replace_file.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/scan.h"

namespace orvx {

// The records sit in a std::list, so the returned pointer stays good while more are appended;
// FreeExportLines ends it.
ExportLine* AppendExportRecord(ExportLineList& list, int group) {
  ExportLine& line = list.lines.emplace_back();
  line.text = std::make_unique<std::string>();
  line.group = group;
  return &line;
}

ExportLine* AppendExportText(ExportLineList& list, std::string_view text) {
  ExportLine* line = AppendExportRecord(list, 0);
  line->text->assign(text);
  return line;
}

ExportLine* AppendExportLine(ExportLineList& list, int group, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses a copy because vsnprintf consumes the argument list that
  // the second pass needs. For "R1" n is 2: the string grows to 3 for the closing null and is cut
  // back to 2. An empty result or a format error leaves the record with empty text.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  ExportLine* line = AppendExportRecord(list, group);
  if (n > 0) {
    line->text->resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(line->text->data(), line->text->size(), format, args);
    line->text->resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return line;
}

void FreeExportLines(ExportLineList& list) {
  list.lines.clear();
  list.writtenOpAmpModels.clear();
}

void SortExportLines(ExportLineList& list) {
  // Groups above highestGroup are not sorted, so whoever appends them must raise it.
  for (int group = 0; group <= list.highestGroup; ++group) {
    std::vector<ExportLine*> places;
    bool title = true;  // the first record is the title and keeps its place
    for (ExportLine& line : list.lines)
      if (std::exchange(title, false))
        continue;
      else if (line.group == group && line.sortable && line.text && !line.text->empty() &&
               std::isalpha(static_cast<unsigned char>((*line.text)[0])))
        places.push_back(&line);
    // Only the texts move between the collected places: R10, .model, C2, R2 becomes C2, .model,
    // R2, R10.
    std::vector<std::unique_ptr<std::string>> texts;
    texts.reserve(places.size());
    for (ExportLine* line : places) texts.push_back(std::move(line->text));
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return CompareNatural(a->c_str(), b->c_str()) < 0; });
    for (std::size_t i = 0; i < places.size(); ++i) places[i]->text = std::move(texts[i]);
  }
}

namespace {

bool IsBreakChar(char c) { return std::string_view("(),={}|&*+-/^~\"").find(c) != std::string_view::npos; }

// Folds one physical line (no line end) into out.
void FoldPhysicalLine(std::string& out, std::string_view line, int width, bool continued) {
  std::size_t first = line.find_first_not_of(' ');
  const char mark = first != std::string_view::npos && line[first] == '*' ? '*' : '+';
  // Positions where a cut may fall: outside double quotes, before any ";".
  std::vector<bool> allowed(line.size() + 1, true);
  bool quoted = false, comment = false;
  // The flag of a position is taken before its own quote is counted: an opening quote may start a
  // new piece, while a closing one is not parted from its string. A ";" inside quotes starts no
  // comment.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';' && !quoted) comment = true;
    allowed[i] = !quoted && !comment;
    if (line[i] == '"') quoted = !quoted;
  }
  allowed[line.size()] = !quoted && !comment;
  const std::size_t w = static_cast<std::size_t>(std::max(width, 2));
  std::size_t start = 0;
  bool firstPiece = !continued;
  while (start < line.size()) {
    if (!firstPiece) out += std::string("\n") + mark + ' ';
    if (line.size() - start <= w) {
      out.append(line.substr(start));
      return;
    }
    std::size_t cut = std::string_view::npos, next = 0;
    // The last permitted blank within the width wins and is itself dropped. With width 10, "R1 1 2
    // 1000k" is cut at index 6 and continues as "+ 1000k".
    for (std::size_t i = start + w; i > start; --i)
      if (line[i] == ' ' && allowed[i]) {
        cut = i;
        next = i + 1;
        break;
      }
    if (cut == std::string_view::npos)
      for (std::size_t i = start + w; i > start; --i) {
        const char c = line[i], before = line[i - 1];
        // The break character begins the next piece. A sign after E or e is passed over, since
        // 1E-5 would fall apart, and ** is not split between its stars.
        if (!IsBreakChar(c) || !allowed[i] || before == 'E' || before == 'e') continue;
        if (c == '*' && before == '*') continue;
        cut = next = i;
        break;
      }
    // No blank or break character fits, so the cut falls exactly at the width.
    if (cut == std::string_view::npos && allowed[start + w]) cut = next = start + w;
    if (cut == std::string_view::npos) {  // inside quotes or a comment: leave the rest whole
      out.append(line.substr(start));
      return;
    }
    out.append(line.substr(start, cut - start));
    while (next < line.size() && line[next] == ' ') ++next;
    start = next;
    firstPiece = false;
  }
}

}  // namespace

void FoldExportLine(std::string& out, int dialect, std::string_view text, int width) {
  // Owns the converted text that the view then points to, so it must live to the end of the
  // function.
  std::string upper;
  if (dialect == kSpice2G) {
    upper = str_upper_copy(text);
    text = upper;
  }
  // Text whose physical lines all fit is copied in one go; a single long one sends the whole text
  // through the line-by-line path.
  bool longLine = false;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    if (static_cast<int>(end - pos) > width) longLine = true;
    pos = end + 1;
  }
  if (!longLine) {
    out.append(text);
    return;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool hasEnd = end != std::string_view::npos;
    if (!hasEnd) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // A physical line after a line end that already carries its mark is
    // not given another one.
    FoldPhysicalLine(out, line, width, false);
    if (hasEnd) out += '\n';
    pos = end + 1;
  }
}

std::string ExportListText(ExportLineList& list, int dialect, int width, bool trailer,
                           const std::function<bool(int)>& verbatim) {
  std::string out;
  auto it = list.lines.begin();
  if (it == list.lines.end() || !it->text)
    out += "\n***\n";
  else
    out += *it->text;
  // The flag is cleared once the line is out, so a second call on the same list omits the function
  // unless the flag is set again.
  if (list.powerFunctionUsed) {
    out += ".func POWER(x,y) {{x}**{y}}\n";
    list.powerFunctionUsed = false;
  }
  if (it != list.lines.end()) ++it;
  for (; it != list.lines.end(); ++it) {
    if (!it->text)
      out += "---- **** ERROR NULL string ----\n";
    else if (verbatim && it->group > 1 && verbatim(it->group))
      out += *it->text;
    else
      FoldExportLine(out, dialect, *it->text, width);
  }
  if (trailer) {
    const char* name = SpiceTypeName(dialect);
    out += ";$SpiceType=";
    out += name ? name : "";
    out += '\n';
  }
  return out;
}

int WriteExportFile(ExportLineList& list, const std::string& path, int dialect, int width,
                    const std::function<bool(int)>& verbatim) {
  const std::string text = ExportListText(list, dialect, width, true, verbatim);
  CTextFile file;
  const int rc = ReplaceFileWith(path, file, [&] { return file.WriteRaw(text.c_str()); });
  if (rc) ReportMessage(nullptr, 0, "fE", path.c_str(), rc);
  return rc;
}

int WriteExportFile(ExportLineList& list, CTextFile& sink, int dialect, int width,
                    const std::function<bool(int)>& verbatim) {
  return sink.WriteRaw(ExportListText(list, dialect, width, false, verbatim).c_str());
}

std::string DefinitionLineText(int dialect, std::string_view head, std::string_view value, bool function) {
  std::string v(value);
  // Both tests look at the value before the HSPICE quoting below; otherwise a braced value would
  // be quoted twice.
  const bool braced = IsBracedExpression(v.c_str()) != 0;
  const bool plain = braced || IsPlainNumber(v.c_str());
  if (dialect == kHSpice) {
    // A leading brace and its partner become single quotes.
    const std::size_t open = v.find_first_not_of(' ');
    if (open != std::string::npos && v[open] == '{') {
      const char* close = str_find_closing(v.c_str() + open, '{', '}');
      const std::size_t end = static_cast<std::size_t>(close - v.c_str());
      if (end < v.size()) v[end] = '\'';
      v[open] = '\'';
    }
  }
  // A number stands bare after .PARAM but is wrapped after .FUNC: 5 gives "=5" in the one and
  // "{5}" in the other, or '5' for HSPICE.
  std::string out;
  if (function) {
    out = ".FUNC " + std::string(head) + " ";
    if (braced)
      out += v;
    else if (dialect == kHSpice)
      out += "'" + v + "'";
    else
      out += "{" + v + "}";
  } else {
    out = ".PARAM " + std::string(head) + "=";
    if (plain)
      out += v;
    else if (dialect == kHSpice)
      out += "'" + v + "'";
    else
      out += "{" + v + "}";
  }
  out += '\n';
  return out;
}

}  // namespace orvx
