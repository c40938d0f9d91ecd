/*
 * Turns the lines of a text page into coloured runs. ClassifyLines walks the whole text in order,
 * because conditional blocks and enciphered sections carry over from line to line, and leaves one
 * class byte per line in the TextBuffer. ColourRow then needs only that class and the row's own
 * characters, looking for a leading dot keyword and a ';' comment, and lets DrawKeywordLine
 * replace watch expressions in comments with their values. RenderRow and FindHighlightColumns work
 * in display columns, with tabs expanded.
 */
#include "schematic/ctwindow/txtedit/text_colouring.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "catalog/spice_dispatch.h"
#include "core/mem/mem.h"
#include "core/str/str.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/reader_switches.h"
#include "engine/spice/spice_line_reader.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of a dot-command name of the program's list after the dot,
// followed by the end, a blank or '('.
int DotCommandNameLength(const char* text) {
  if (!text || text[0] != '.') return 0;
  for (const DotStatementEntry& entry : DotStatementTable()) {
    const std::size_t n = std::strlen(entry.name);
    // strnlen keeps the comparison inside a text shorter than the name. The result counts the dot,
    // so a four-letter name gives 5.
    if (strnlen(text + 1, n) == n && str_equal_nocase(std::string_view(text + 1, n), entry.name)) {
      const char next = text[1 + n];
      if (next == 0 || next == ' ' || next == '\t' || next == '(' || next == '\r' || next == '\n')
        return static_cast<int>(n) + 1;
    }
  }
  return 0;
}

// Clips to the row's end and drops an empty range, so callers need not test for one.
void AddRun(std::vector<ColourRun>* runs, const std::string& row, int from, int to, std::uint32_t colour) {
  to = std::min<int>(to, static_cast<int>(row.size()));
  if (from < to)
    runs->push_back(
        {from, row.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)), colour});
}

}  // namespace

// The text has to start at the dot. The first match wins and the length includes the dot, as in 5
// for ".ends". In plain text only conditional lines count as keywords.
int DotKeywordLength(const char* text, bool plainText) {
  if (!text || text[0] != '.') return 0;
  if (const std::size_t n = IsConditionalDotLine(text)) return static_cast<int>(n);
  if (plainText) return 0;
  if (IsSubcktLine(text)) return 7;
  if (IsEndsLine(text)) return 5;
  if (IsSpiceLine(text)) return 6;
  if (IsEndSpiceLine(text)) return 9;
  // The reader's table rows in the order the editor tries them; the
  // shorter spellings (".INC", ".OPT", ".MEAS"...) come through their rows.
  static constexpr int kSearchOrder[] = {kDotInclude, kDotParameters, kDotDefine, kDotIc,      kDotNodeset,
                                         kDotOptions, kDotSkipLLoop,  kDotModel,  kDotLibrary, kDotLib,
                                         kDotMacro,   kDotParam,      kDotFunc,   kDotLoadOp,  kDotTr,
                                         kDotHelp,    kDotTf,         kDotSens,   kDotArray,   kDotMeasure,
                                         kDotWarning, kDotPath,       kDotVar};
  for (int row : kSearchOrder)
    if (const std::size_t n = MatchDotKeyword(text, row)) return static_cast<int>(n);
  return DotCommandNameLength(text);
}

// A ';' that begins ";$OVE" in exactly this case is no comment, an exception ColourRow makes too.
// A ';' further along does not make the whole line a comment.
bool IsCommentLine(const char* text) {
  while (IsBlank(*text)) ++text;
  return *text == '*' || (*text == ';' && std::strncmp(text, ";$OVE", 5) != 0);
}

bool HasConditionalExpression(std::string_view text, CThread* context, int section,
                              const ConditionEvaluator& evaluate) {
  if (!str_stristr(std::string(text).c_str(), ".if")) return false;
  ScopedReaderSwitch quiet(&SpiceReaderSwitches::silentEvaluation, 1);
  IfBlockState state;
  state.Reset(context, 1, false, section);
  state.SetConditionEvaluator(evaluate);
  // start may equal the size, so an empty last line is still evaluated. The walk ends at the first
  // condition that was an expression.
  for (std::size_t start = 0; start <= text.size() && !state.ConditionWasExpression();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    bool directive = false;
    int error = 0;
    state.Evaluate(nullptr, text.substr(start, end - start), directive, error);
    start = end + 1;
  }
  return state.ConditionWasExpression();
}

void ClassifyLines(TextBuffer& editor, const ClassifyContext& context) {
  if (!context.hasWindow) return;
  if (context.plainText) {
    editor.SetLineClasses(nullptr, 0);
    return;
  }
  const std::int32_t count = editor.GetLineCount();
  auto* classes = static_cast<std::uint8_t*>(MyCalloc(static_cast<std::uint64_t>(std::max(count, 1))));
  if (!classes) return;  // the old classes stay
  // Called for its effect: LineLength below searches for the sentinel's CR, which this call puts
  // back if it is damaged.
  editor.GetBuffer();
  if (!context.spicePage) {
    std::memset(classes, kLineInactive, static_cast<std::size_t>(count));
    editor.SetLineClasses(classes, count);
    return;
  }
  ScopedReaderSwitch quiet(&SpiceReaderSwitches::silentEvaluation, 1);
  IfBlockState state;
  state.Reset(context.context, 1, false, context.section);
  state.SetConditionEvaluator(context.evaluate);
  const std::string_view text = editor.Text();
  std::string line;
  int enciphered = 0;
  std::int64_t start = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int64_t end = start + editor.LineLength(start);
    line.assign(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    const char* p = line.c_str();
    while (IsBlank(*p)) ++p;
    // The depth rises before the class is chosen and falls after it, so both marker lines are
    // themselves classed as enciphered. An end marker without a start does not take the count
    // below zero.
    if (IsEncryptedStartLine(p)) ++enciphered;
    bool directive = false;
    int error = 0;
    // Each line is fed to the state in order, inactive ones too, because it follows the
    // conditional nesting across lines.
    const bool active = state.Evaluate(nullptr, p, directive, error);
    const bool wrong = state.LineError() != IfLineError::kNone;
    // The first case that holds wins, so a comment inside an inactive block is shown as inactive,
    // and a condition error outranks both.
    classes[i] = wrong              ? kLineConditionError
                 : !active          ? kLineInactive
                 : enciphered > 0   ? kLineEnciphered
                 : IsCommentLine(p) ? kLineComment
                                    : kLineOrdinary;
    if (IsEncryptedEndLine(p) && enciphered > 0) --enciphered;
    // Relies on CR LF line ends: in "ab\r\ncd" the second line starts at 0 + 2 + 2 = 4.
    start = end + 2;  // past CR LF
  }
  editor.SetLineClasses(classes, count);
}

// Returns 1 once runs for the row from startColumn on have been added, and 0 with nothing added,
// so the caller colours that part itself. errorCode is written only when an expression fails, so
// the caller has to clear it first.
int DrawKeywordLine(const std::string& row, int startColumn, int columns, bool spicePage,
                    const WatchEvaluator* watch, const TextDisplaySettings& settings,
                    std::vector<ColourRun>* runs, int* errorCode) {
  if (!watch || !watch->hasSolution || !watch->hasSolution() || !watch->evaluate || !spicePage ||
      startColumn >= columns || startColumn >= static_cast<int>(row.size()))
    return 0;
  std::string copy = row.substr(
      static_cast<std::size_t>(startColumn),
      static_cast<std::size_t>(std::min<int>(columns, static_cast<int>(row.size())) - startColumn));
  // Find every "watch" (any case) with its parenthesised expression first:
  // a row with one that is not closed is not drawn at all.
  struct Watch {
    std::size_t at, open, close;
  };
  std::vector<Watch> found;
  for (std::size_t at = 0; (at = std::string_view(copy).find_first_of("wW", at)) != std::string::npos;) {
    if (!str_starts_nocase(std::string_view(copy).substr(at), "watch")) {
      ++at;
      continue;
    }
    std::memcpy(copy.data() + at, "WATCH", 5);
    std::size_t open = at + 5;
    while (open < copy.size() && IsBlank(copy[open])) ++open;
    if (open >= copy.size() || copy[open] != '(') return 0;
    int depth = 0;
    std::size_t close = open;
    // Counting the depth finds the outer parenthesis: in "watch(f(a))" it goes 1, 2, 1, 0 and
    // stops at the last one.
    for (; close < copy.size(); ++close) {
      if (copy[close] == '(') ++depth;
      if (copy[close] == ')' && --depth == 0) break;
    }
    if (close >= copy.size()) return 0;
    found.push_back({at, open, close});
    at = close + 1;
  }
  if (found.empty()) return 0;
  // Runs are gathered apart, so a later expression that fails leaves the caller's list untouched.
  std::vector<ColourRun> drawn;
  int column = startColumn;
  std::size_t from = 0;
  for (const Watch& w : found) {
    // The display column and the index into copy part ways once a watch is replaced. In "*watch(a)
    // b" with the value 5, "*" stands at column 0, "a=5" at 1 and " b" at 1 + 3 = 4, not at 9.
    if (w.at > from) {
      drawn.push_back({column, copy.substr(from, w.at - from), settings.comment});
      column += static_cast<int>(w.at - from);
    }
    std::string expression = copy.substr(w.open + 1, w.close - w.open - 1);
    // An expression over the limit is emptied, not cut; a cut one might still evaluate, to another
    // value.
    if (expression.size() > static_cast<std::size_t>(kWatchExpressionMax)) expression.clear();
    char value[kWatchValueSize] = {};
    if (int code = watch->evaluate(expression.c_str(), value, kWatchValueSize)) {
      if (errorCode) *errorCode = code;
      return 0;
    }
    value[kWatchValueSize - 1] = 0;
    std::string shown = expression + "=" + value;
    if (shown.size() > static_cast<std::size_t>(kWatchTextMax)) shown.resize(kWatchTextMax);
    drawn.push_back({column, shown, settings.error});
    column += static_cast<int>(shown.size());
    from = w.close + 1;
  }
  if (from < copy.size()) drawn.push_back({column, copy.substr(from), settings.comment});
  runs->insert(runs->end(), drawn.begin(), drawn.end());
  return 1;
}

// Text in the background's own colour could not be seen, so it is inverted: 0xFFFFFF on 0xFFFFFF
// becomes 0x000000. Only the low 24 bits are compared.
std::uint32_t BaseTextColour(const TextDisplaySettings& settings, bool spicePage) {
  std::uint32_t colour = spicePage ? static_cast<std::uint32_t>(settings.textFont.colour) : settings.disabled;
  if ((colour & 0xFFFFFF) == (settings.background & 0xFFFFFF)) colour = ~colour & 0xFFFFFF;
  return colour;
}

// On a SPICE page the classes other than ordinary settle the whole row; an ordinary row is split
// into keyword, text and trailing comment. Elsewhere the class is ignored and the row gets one
// colour.
std::vector<ColourRun> ColourRow(const std::string& row, int columns, std::uint8_t lineClass, bool spicePage,
                                 bool plainText, const TextDisplaySettings& settings,
                                 const WatchEvaluator* watch) {
  std::vector<ColourRun> runs;
  const int width = std::min<int>(columns, static_cast<int>(row.size()));
  const std::uint32_t textColour = BaseTextColour(settings, spicePage);
  if (spicePage) {
    switch (lineClass) {
      case kLineEnciphered:
        AddRun(&runs, row, 0, width, settings.encrypted);
        return runs;
      case kLineInactive:
        AddRun(&runs, row, 0, width, settings.disabled);
        return runs;
      case kLineConditionError:
        AddRun(&runs, row, 0, width, settings.error);
        return runs;
      case kLineComment: {
        int error = 0;
        if (DrawKeywordLine(row, 0, columns, spicePage, watch, settings, &runs, &error)) return runs;
        AddRun(&runs, row, 0, width, error ? settings.error : settings.comment);
        return runs;
      }
      default:
        break;
    }
  }
  int o = 0;
  while (o < width && IsBlank(row[static_cast<std::size_t>(o)])) ++o;
  int t = 0;
  if (spicePage && o < width && row[static_cast<std::size_t>(o)] == '.') {
    // For "  .ends x" o is 2 and k is 5: the keyword run covers columns 0 to 6, leading blanks
    // included, and ordinary text goes on at t = 7.
    if (int k = DotKeywordLength(row.c_str() + o, plainText)) {
      AddRun(&runs, row, 0, o + k, settings.keyword);
      t = o + k;
    }
  }
  int comment = width;
  for (int i = o; i < width; ++i)
    if (row[static_cast<std::size_t>(i)] == ';' &&
        row.compare(static_cast<std::size_t>(i), 5, ";$OVE") != 0) {
      comment = i;
      break;
    }
  if (spicePage && comment < width) {
    AddRun(&runs, row, t, comment, textColour);
    int error = 0;
    if (!DrawKeywordLine(row, comment, columns, spicePage, watch, settings, &runs, &error))
      AddRun(&runs, row, comment, width, error ? settings.error : settings.comment);
  } else {
    AddRun(&runs, row, t, width, textColour);
  }
  return runs;
}

// The loop goes one place past the text and takes a CR there, so a last line gets the same two end
// blanks as the others: "a\tb" with tab width 3 becomes "a  b  ". Columns are tested one at a time
// against skip, so a tab half scrolled away keeps its visible part. A negative width means no
// limit and no padding.
std::string RenderRow(const TextBuffer& editor, std::int64_t lineStart, std::int64_t skip,
                      std::int64_t width) {
  const std::string_view text = editor.Text();
  std::string row;
  std::int64_t column = 0;
  for (std::int64_t i = lineStart; i <= static_cast<std::int64_t>(text.size()); ++i) {
    const char c = i < static_cast<std::int64_t>(text.size()) ? text[static_cast<std::size_t>(i)] : '\r';
    const std::int64_t next = ColumnAfter(c, column, editor.tabWidth);
    for (std::int64_t k = column; k < next; ++k)
      if (k >= skip && (width < 0 || k - skip < width)) row += (c == '\t' || c == '\r') ? ' ' : c;
    column = next;
    if (c == '\r' || (width >= 0 && column - skip >= width)) break;
  }
  if (width >= 0 && static_cast<std::int64_t>(row.size()) < width)
    row.append(static_cast<std::size_t>(width) - row.size(), ' ');
  return row;
}

// Searches the rendered line, so a blank in find also matches an expanded tab. Hits are relative
// to hScroll and may be negative, since the search starts left of the view: "abc" at column 4 with
// hScroll 5 gives -1. Overlapping matches are each reported.
std::vector<int> FindHighlightColumns(const TextBuffer& editor, std::int64_t lineStart,
                                      const std::string& find, bool wholeWord, std::int64_t hScroll,
                                      int columns) {
  std::vector<int> hits;
  if (find.empty()) return hits;
  const std::string line = RenderRow(editor, lineStart, 0, -1);
  const std::int64_t limit =
      std::min<std::int64_t>(static_cast<std::int64_t>(line.size()), hScroll + columns);
  std::int64_t from = std::max<std::int64_t>(hScroll - static_cast<std::int64_t>(find.size()), 0);
  for (std::int64_t i = from;
       i + static_cast<std::int64_t>(find.size()) <= static_cast<std::int64_t>(line.size()) && i < limit;
       ++i) {
    if (!str_equal_nocase(std::string_view(line).substr(static_cast<std::size_t>(i), find.size()), find))
      continue;
    if (wholeWord) {
      const std::size_t end = static_cast<std::size_t>(i) + find.size();
      // The neighbours come from the full line, not the visible part, so a word cut by the edge of
      // the view is still judged whole.
      if ((i > 0 && IsWordChar(line[static_cast<std::size_t>(i - 1)])) ||
          (end < line.size() && IsWordChar(line[end])))
        continue;
    }
    hits.push_back(static_cast<int>(i - hScroll));
  }
  return hits;
}

}  // namespace orvx
