/*
 * Turns attribute values, expressions and model text into the form a given SPICE dialect reads,
 * and extracts single parameters from model text. Attribute text is split into fields by
 * ExportAttributeValue, has its expression tokens rewritten, and then passes through
 * ConvertExpressionForSpice, which braces either the whole expression or the defined names in it.
 * Which names count as defined comes from a predicate built over the run's definition table for
 * one macro instance. Generated node names share one process-wide counter, which must be reset for
 * numbering to start again from the first free number. The model text helpers work on a plain
 * string and may modify it in place.
 */
#include "engine/gen/spice_names.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "circuit/attributes.h"
#include "circuit/spice_part_names.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

constexpr int kMsgParameterNeedsEquals = 11900;
constexpr int kErrModelParameter = 15055;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Compares without regard to case and without copying. The cast to unsigned char, here and in the
// character tests above, is needed because the C character functions are undefined for negative
// char values.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// Index of the "}" matching the "{" at `open`, npos when unmatched.
std::size_t MatchingBrace(std::string_view t, std::size_t open) {
  // The count starts at the brace at `open` itself, so depth returns to 0 exactly at its partner.
  // For "{A{B}}" with open 0, depth runs 1, 2, 1, 0 and the result is 5.
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i] == '{') ++depth;
    if (t[i] == '}' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The brace that opens the text must also be the one that closes it. "{A+B}" passes, while
// "{A}+{B}" does not, because its first brace already closes at index 2.
bool WhollyBraced(std::string_view t) {
  t = Trim(t);
  return !t.empty() && t.front() == '{' && MatchingBrace(t, 0) == t.size() - 1;
}

// strchr also finds the terminating null of the delimiter list, so a null character in the text
// has to be excluded first.
bool IsDelimiter(const char* delimiters, char c) { return c != '\0' && std::strchr(delimiters, c) != nullptr; }

// Past a number with its exponent and suffix letters, or `p` when none.
std::size_t SkipNumber(std::string_view t, std::size_t p) {
  if (p >= t.size() || !(IsDigit(t[p]) || t[p] == '.')) return p;
  while (p < t.size() && (IsDigit(t[p]) || t[p] == '.')) ++p;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    // The exponent is taken only when a digit follows it. "2E-3" is consumed whole; in "2E+X" the
    // E is consumed as a suffix letter by the loop below and the "+" stays behind as an operator.
    std::size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    if (q < t.size() && IsDigit(t[q])) {
      while (q < t.size() && IsDigit(t[q])) ++q;
      p = q;
    }
  }
  while (p < t.size() && std::isalpha(static_cast<unsigned char>(t[p]))) ++p;
  return p;
}

// The delimiter rule: the braced text when a delimiter outside braces
// follows the leading number, else nothing.
bool BraceWholeExpression(std::string_view text, const char* delimiters, bool skipTolerance, std::string& result,
                          bool& plainNumber) {
  // Three outcomes: true with the braced text in result, false with plainNumber set (the caller
  // returns the text unchanged), or false alone, after which the caller may still brace single
  // names.
  plainNumber = false;
  std::size_t p = 0;
  while (p < text.size() && IsBlank(text[p])) ++p;
  // A leading sign is stepped over so that it does not count as a delimiter: "-5" stays a plain
  // number and "-X" is not braced for its sign alone.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  std::size_t afterNumber = SkipNumber(text, p);
  if (afterNumber != p) {
    p = afterNumber;
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size()) {
      plainNumber = true;
      return false;
    }
  }
  std::size_t last = text.size();
  while (last > 0 && IsBlank(text[last - 1])) --last;
  for (std::size_t i = p; i < last; ++i) {
    char c = text[i];
    if (c == '{') {
      std::size_t close = MatchingBrace(text, i);
      // With an unmatched brace it is unknown what lies outside braces, so the text is not wrapped
      // as a whole.
      if (close == std::string_view::npos) return false;
      i = close;
      continue;
    }
    // A tolerance can start only where a name could, so the LOT inside a longer name such as PLOT
    // is not tested.
    if (skipTolerance && (i == 0 || !IsNameChar(text[i - 1]))) {
      std::size_t n = SkipLotTolerance(text.substr(i));
      if (n > 0) {
        // One less than the length, because the loop's own increment adds the last step.
        i += n - 1;
        continue;
      }
    }
    if (IsDelimiter(delimiters, c)) {
      // Leading blanks are dropped and trailing ones stay outside the braces. If "*" is a
      // delimiter, " 2*X " becomes "{2*X} ".
      result = "{";
      result += Trim(text.substr(0, last));
      result += '}';
      result += text.substr(last);
      return true;
    }
  }
  return false;
}

// Looks only at the nearest nonblank character on each side of the name. X in "{ X }" counts as
// enclosed; X in "{X+1}" does not.
bool EnclosedInBraces(std::string_view t, std::size_t start, std::size_t end) {
  while (start > 0 && IsBlank(t[start - 1])) --start;
  while (end < t.size() && IsBlank(t[end])) ++end;
  return start > 0 && t[start - 1] == '{' && end < t.size() && t[end] == '}';
}

// The next number to try. 0 means that none has been given out since the last reset, and makes
// MakeUniqueNodeName pick a start value.
std::atomic<int> g_uniqueNodeCounter{0};

// Compares whole words only, in either case: "V(onoise)" matches, but "ONOISE2" is a different
// name and does not.
bool NamesNoise(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!IsNameStart(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && IsNameChar(text[j])) ++j;
    std::string_view word = text.substr(i, j - i);
    if (SameText(word, "INOISE") || SameText(word, "ONOISE")) return true;
    i = j;
  }
  return false;
}

}  // namespace

// Returns the length of the tolerance at the start of the text, including a following "= value"
// and its percent sign, or 0 when there is none. Callers advance by this length, so it must not
// exceed the text; the clamp below ensures that.
std::size_t SkipLotTolerance(std::string_view text) {
  if (text.size() < 3 || !SameText(text.substr(0, 3), "LOT")) return 0;
  ToleranceSpec spec;
  std::size_t length = ParseToleranceSpec(text, spec, false);
  // LOTS, LOTX1 ... are ordinary names: skipping them would hide a
  // definition of that name from the bracing.
  if (length == 0 || (length < text.size() && IsNameChar(text[length]))) return 0;
  std::size_t q = length;
  while (q < text.size() && IsBlank(text[q])) ++q;
  if (q < text.size() && text[q] == '=') {
    std::string rest(text.substr(q + 1));
    length = q + 1 + static_cast<std::size_t>(GetNextField(nullptr, rest.c_str(), 0, nullptr, 0, 0));
    if (length > text.size()) length = text.size();
    if (length < text.size() && text[length] == '%') ++length;
  }
  return length;
}

// Braces the least that is needed. Text already wholly braced is returned as is, so a second pass
// adds no further braces. With numberCheck, a delimiter outside braces wraps the entire expression
// and ends the work. Otherwise the single names that the predicate knows are braced one by one. A
// null delimiters argument selects the default set.
std::string ConvertExpressionForSpice(std::string_view text, bool numberCheck, const char* delimiters,
                                      const DefinitionTest* definitions, bool skipTolerance) {
  if (!delimiters) delimiters = kSpiceDelimiters;
  if (WhollyBraced(text)) return std::string(text);
  if (numberCheck) {
    std::string braced;
    bool plainNumber = false;
    if (BraceWholeExpression(text, delimiters, skipTolerance, braced, plainNumber)) return braced;
    if (plainNumber) return std::string(text);
  }
  std::string s(text);
  if (!definitions || !*definitions || s.empty()) return s;
  // Text that does not begin with a name and has no delimiter, such as "10K", is one value and is
  // not searched for names.
  if (!IsNameStart(s[0])) {
    bool anyDelimiter = false;
    for (char c : s) anyDelimiter = anyDelimiter || IsDelimiter(delimiters, c);
    if (!anyDelimiter) return s;
  }
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // Quoted text is copied untouched, and an unclosed quote protects everything to the end.
    if (c == '\'' || c == '"') {
      std::size_t close = s.find(c, i + 1);
      i = close == std::string::npos ? s.size() : close + 1;
      continue;
    }
    if (IsNameStart(c) && (i == 0 || !IsNameChar(s[i - 1]))) {
      if (skipTolerance) {
        std::size_t n = SkipLotTolerance(std::string_view(s).substr(i));
        if (n > 0) {
          i += n;
          continue;
        }
      }
      std::size_t j = i;
      while (j < s.size() && IsNameChar(s[j])) ++j;
      if ((*definitions)(std::string_view(s).substr(i, j - i)) && !EnclosedInBraces(s, i, j)) {
        // The closing brace goes in first so that i still points at the name. For "A B" with A
        // defined, i is 0 and j is 1; the text becomes "{A} B" and j moves to 3, just past the
        // brace, so A is not visited again.
        s.insert(j, "}");
        s.insert(i, "{");
        j += 2;
        if (WhollyBraced(s)) return s;
      }
      i = j;
      continue;
    }
    if (IsDigit(c) || c == '.') {
      // A number's suffix letters (10K, 2MEG) are no names.
      while (i < s.size() && (IsNameChar(s[i]) || s[i] == '.')) ++i;
      continue;
    }
    ++i;
  }
  return s;
}

// Returns an empty predicate when there is nothing defined, which callers read as no names to
// brace. The predicate keeps a raw pointer to the context's table, so it must not outlive that
// table.
DefinitionTest DefinitionsOfGroup(CThread& context, int group) {
  CDefineTable* table = context.definitions;
  if (!table || table->RowCount() == 0) return {};
  // A subcircuit placed inside a macro of the same file also sees the
  // macro's parameters.
  int enclosing = -1;
  if (group > 1 && group < context.instanceCount) {
    const MacroInstance& own = context.instances[group];
    const int parent = own.owner ? own.owner->place.macroInstance : -1;
    if (own.kind == kScopeSpiceSubcircuit && parent > 1 && parent < context.instanceCount &&
        context.instances[parent].sourceIndex == own.sourceIndex)
      enclosing = parent;
  }
  return [table, group, enclosing](std::string_view name) {
    auto has = [&](int row, bool paramOnly) {
      for (int i = 0;; ++i) {
        const DefineEntry* entry = table->EntryAt(row, i);
        if (!entry) return false;
        if ((!paramOnly || entry->kind == kParamKind) && SameText(entry->name, name)) return true;
      }
    };
    // The instance's own row and row 0 match on entries of any kind, but row 1 and the enclosing
    // macro count only through their parameters. When group is 1, its own row was already searched
    // in full, so the parameter search of row 1 is skipped.
    return has(group, false) || (group != 1 && has(1, true)) || has(0, false) ||
           (enclosing > 1 && has(enclosing, true));
  };
}

std::string ConvertExpressionForSpice(CThread& context, std::string_view text, int group, bool numberCheck,
                                      const char* delimiters, bool braceDefinitions, bool skipTolerance) {
  DefinitionTest definitions;
  if (braceDefinitions) definitions = DefinitionsOfGroup(context, group);
  return ConvertExpressionForSpice(text, numberCheck, delimiters, definitions ? &definitions : nullptr,
                                   skipTolerance);
}

namespace {

// Catalog rows whose attribute values the translation treats apart.
enum : int {
  kRowNfi = 35,
  kRowNfv = 37,
  kRowNTIofV = 39,
  kRowNTVofV = 41,
  kRowLTIofV = 43,
  kRowLTVofV = 45,
  kRowGIofV = 50,
  kRowFIofI = 51,
  kRowEVofV = 52,
  kRowHVofI = 53,
};

bool IsTableType(int type) {
  return type == kRowNTIofV || type == kRowNTVofV || type == kRowLTIofV || type == kRowLTVofV;
}

}  // namespace

// Rebuilds the stored value field by field, keeping separators and leading blanks, and translates
// only the expression part of each field. Model and file names are neither evaluated nor braced.
// An empty result means that nothing is stored or nothing remains. The error, when asked for, is
// the first one met; the field that failed is kept as stored.
std::string ExportAttributeValue(CThread& context, const ComponentItem& part, std::uint64_t attribute,
                                 int dialect, bool evaluate, int* error) {
  if (error) *error = 0;
  const char* stored = GetAttributeText(&part, attribute);
  if (!stored || !*stored) return {};
  const char* name = GetAttributeName(attribute);
  const std::string_view attributeName = name ? name : "";
  const bool modelName = attribute == kAttrIdModel || attribute == kAttrIdFile ||
                         attributeName == "TIMING MODEL" || attributeName == "I/O MODEL";
  const int type = context.GetEffectiveType(&part);
  const bool table = IsTableType(type);
  const bool namePrefix = !modelName && attributeName != "POWER NODE" && attributeName != "GROUND NODE" &&
                          type != kRowNfi && type != kRowNfv && !table;
  const bool braces = !modelName && !table && type != kRowGIofV && type != kRowFIofI && type != kRowEVofV &&
                      type != kRowHVofI && type != kRowStim;
  evaluate = evaluate && !modelName;
  const int group = part.place.macroInstance;
  // SPICE2G reads the field back through the part's definitions, as the
  // part's own value would be read.
  const auto readBack = [&](const std::string& field) {
    if (!context.definitions) return field;
    SourcePos place;
    place.placeKind = 1;
    place.macroInstance = group;
    place.object = const_cast<ComponentItem*>(&part);
    place.section = part.place.section;
    place.page = part.place.page;
    std::string out;
    const int rc = context.definitions->Substitute(
        out, group, field, 0, evaluate ? kSubstParentheses : kSubstDropMarks, 0, &place, -1);
    if (rc && error && !*error) *error = rc;
    if (rc) return field;
    // No braces in that dialect: a wholly braced result is its content.
    const std::string_view trimmed = str_trim_blanks(out);
    // The first brace after the opening one must be the last character. "{A+B}" gives "A+B", while
    // "{A}+{B}" is left alone because stripping its ends would leave "A}+{B".
    if (trimmed.size() >= 2 && trimmed.front() == '{' && trimmed.back() == '}' &&
        trimmed.find_first_of("{}", 1) == trimmed.size() - 1)
      return std::string(trimmed.substr(1, trimmed.size() - 2));
    return out;
  };
  // SPICE2G values go through the definitions whatever the type of the part; in the other dialects
  // the types excluded from bracing pass through unchanged.
  const auto translate = [&](const std::string& value) -> std::string {
    if (dialect == kSpice2G) return readBack(value);
    if (!braces) return value;
    return ConvertExpressionForSpice(value, true);
  };
  // A file name is one field, whatever blanks it holds.
  if (attribute == kAttrIdFile) {
    std::string text = stored;
    std::erase(text, '"');
    return std::string(str_trim_blanks(dialect == kSpice2G ? readBack(text) : text));
  }
  std::string out;
  const char* p = stored;
  while (*p) {
    char field[1024];
    const int n = GetNextField(&context, p, group, field, sizeof field, kFieldExpression);
    if (n <= 0) {
      // Also guarantees progress: without consuming a character here, a field of length 0 would
      // repeat this loop forever.
      out += *p++;  // the separator the field reader stopped at
      continue;
    }
    p += n;
    // A field's leading blanks stay as they are.
    std::string text = field;
    // A field of blanks only gives npos, which min turns into the full length, so the whole field
    // is copied and nothing is left to translate.
    const std::size_t blanks = std::min(text.find_first_not_of(" \t"), text.size());
    out.append(text, 0, blanks);
    text.erase(0, blanks);
    // The table types' fields keep their outer parentheses.
    std::string open, close;
    if (table) {
      const std::size_t a = text.find_first_not_of(" \t");
      const std::size_t b = text.find_last_not_of(" \t");
      // For "(1,2)" the parentheses go to open and close and "1,2" is translated. A lone "("
      // cannot pass, since its first and last character are the same and cannot also be ")".
      if (a != std::string::npos && text[a] == '(' && text[b] == ')') {
        open = text.substr(0, a + 1);
        close = text.substr(b);
        text = text.substr(a + 1, b - a - 1);
      }
    }
    std::size_t equals = std::string::npos;
    if (namePrefix) {
      const std::size_t a = text.find_first_not_of(" \t");
      std::size_t i = a;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      // A prefix such as "IC=" is split off so that only the value is translated: if "*" is a
      // delimiter, "IC=2*X" becomes "IC={2*X}" and not "{IC=2*X}".
      if (a != std::string::npos && i > a && i < text.size() && text[i] == '=') equals = i;
    }
    if (equals != std::string::npos) {
      out += open + text.substr(0, equals + 1) + translate(text.substr(equals + 1)) + close;
    } else {
      out += open + translate(text) + close;
    }
  }
  return out;
}

// Tokens are rewritten before names are braced, so the definitions are looked up in the final
// spelling. Values that the export step has already braced as a whole pass the last step
// unchanged. No value is returned when the export is empty, and AppendAttributeAssignment then
// leaves the line as it was.
std::optional<std::string> ConvertAttributeValue(CThread& context, const ComponentItem& item,
                                                 std::uint64_t attribute, int dialect) {
  std::string value = ExportAttributeValue(context, item, attribute, dialect, true);
  if (value.empty()) return std::nullopt;
  const int group = item.place.macroInstance;
  RewriteExpressionTokens(context, value, group, dialect);
  return ConvertExpressionForSpice(context, value, group, true, nullptr, true, false);
}

void AppendAttributeAssignment(CThread& context, std::string& line, const ComponentItem& item,
                               std::uint64_t attribute, int dialect) {
  std::optional<std::string> value = ConvertAttributeValue(context, item, attribute, dialect);
  if (!value) return;
  const char* name = GetAttributeName(attribute);
  line += ' ';
  line += name ? name : "";
  line += '=';
  line += *value;
}

bool AcNoiseLineNeeded(CThread* context, int dialect, const std::vector<std::string>& curveTexts) {
  // The range test relies on the numeric order of the dialect constants; inserting or reordering a
  // dialect changes which ones expand definitions.
  const bool expand = dialect >= kPSpice && dialect <= kOrvxSpice && context && context->definitions;
  for (const std::string& text : curveTexts) {
    if (NamesNoise(text)) return true;
    if (!expand) continue;
    std::string expanded;
    // Catches curves that name the noise only through a definition. A text whose substitution
    // fails counts as not naming it, and the search goes on.
    if (context->definitions->Substitute(expanded, 1, text, 0, kSubstDropMarks, 0, nullptr, -1) == 0 &&
        NamesNoise(expanded))
      return true;
  }
  return false;
}

void AppendModelParams(std::string& out, std::string& params, int dialect) {
  switch (dialect) {
    case kSpice2G:
      // Converts the caller's string itself, not a copy, so params is upper case after the call.
      // The other dialects leave it unchanged.
      for (char& c : params) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out += params;
      return;
    case kPSpice:
    case kSpice3:
    case kOrvxSpice:
    case kAmbiguousSpice:
    case kSpiceTypeNotStated: {
      // The closing parenthesis must come before a ";" comment, or it would be part of the
      // comment. With "IS=1 ;note", end is 4 and comment is 5, so the blank at 4 is overwritten,
      // giving "(IS=1);note". Without a blank to overwrite, the parenthesis is inserted.
      std::string text = params;
      std::size_t comment = text.find(';');
      if (comment == std::string::npos) comment = text.size();
      std::size_t end = comment;
      while (end > 0 && IsBlank(text[end - 1])) --end;
      if (end < comment)
        text[end] = ')';
      else
        text.insert(end, ")");
      out += '(';
      out += text;
      return;
    }
    default:
      out += params;
      return;
  }
}

// Puts a blank after the plus of each "+LABEL", in either case, so "A+LABEL" becomes "A+ LABEL".
// The search resumes behind the inserted blank, so the same place is not found twice.
void SeparateLabelKeyword(std::string& text) {
  std::size_t from = 0;
  while (from + 6 <= text.size()) {
    std::size_t found = std::string::npos;
    for (std::size_t i = from; i + 6 <= text.size(); ++i)
      if (SameText(std::string_view(text).substr(i, 6), "+LABEL")) {
        found = i;
        break;
      }
    if (found == std::string::npos) return;
    text.insert(found + 1, " ");
    from = found + 2;
  }
}

void ResetUniqueNodeCounter() { g_uniqueNodeCounter = 0; }

// SPICE2G gets bare numbers, the other dialects prefix and number. The start value matters only
// while the counter is 0: with firstFreeNode 12 the first SPICE2G name is "12", and later calls
// continue from 13 whatever they pass. Numbers run on across prefixes too. Names that the test
// reports as taken are skipped, and an empty string means that the numbers ran out.
std::string MakeUniqueNodeName(int dialect, std::string_view prefix, int firstFreeNode,
                               const std::function<bool(const std::string&)>& isNodeName) {
  bool numbers = dialect == kSpice2G;
  int n = g_uniqueNodeCounter;
  if (n == 0) n = numbers ? firstFreeNode : 1;
  for (; n < INT_MAX; ++n) {
    std::string name = numbers ? std::to_string(n) : std::string(prefix) + std::to_string(n);
    if (!isNodeName || !isNodeName(name)) {
      g_uniqueNodeCounter = n + 1;
      return name;
    }
  }
  return {};
}

std::string MakeUniqueNodeName(CThread& context, int dialect, std::string_view prefix, int group) {
  int firstFree = 1;
  // An entry numbered INT_MAX is passed over because adding 1 to it would overflow.
  for (const NodeNameEntry& entry : context.nodeNames.entries)
    if (entry.number >= firstFree && entry.number < INT_MAX) firstFree = entry.number + 1;
  return MakeUniqueNodeName(dialect, prefix, firstFree, [&](const std::string& name) {
    return context.FindNodeNumber(name.c_str(), group, kNodeClassAny) >= 0;
  });
}

// Finds the keyword as a whole word and returns its position, or npos. The position is that before
// any removal, so it can lie past the end of the shortened text. A replacement takes precedence
// over remove, and is appended when the keyword is absent.
std::size_t ExtractModelKeyword(std::string& text, std::string_view keyword, std::string* pair, bool remove,
                                const std::string* replacement) {
  if (pair) pair->clear();
  // Joins continuation lines by overwriting line ends and the following "+" with blanks, which
  // keeps all positions. This changes the caller's text even when the keyword is not found or only
  // looked up.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') text[i] = ' ';
    if (text[i] == '\n') {
      text[i] = ' ';
      if (i + 1 < text.size() && text[i + 1] == '+') text[++i] = ' ';
    }
  }
  std::size_t pos = std::string::npos;
  const std::size_t k = keyword.size();
  for (std::size_t i = 0; k > 0 && i + k <= text.size(); ++i) {
    // The keyword must follow a blank, an opening parenthesis or the start, and be followed by a
    // blank, "=" or the end. BF is therefore not found in "BF2=1".
    if (i > 0 && !IsBlank(text[i - 1]) && text[i - 1] != '(') continue;
    if (!SameText(std::string_view(text).substr(i, k), keyword)) continue;
    if (i + k < text.size() && !IsBlank(text[i + k]) && text[i + k] != '=') continue;
    pos = i;
    break;
  }
  if (pos == std::string::npos) {
    if (replacement) {
      if (!text.empty() && !IsBlank(text.back())) text += ' ';
      text += *replacement;
    }
    return pos;
  }
  std::size_t end = pos + k;
  std::size_t q = end;
  while (q < text.size() && IsBlank(text[q])) ++q;
  if (q < text.size() && text[q] == '=') {
    ++q;
    while (q < text.size() && IsBlank(text[q])) ++q;
    int depth = 0;
    // Blanks end the value only outside braces, so "{A + B}" is taken as one value.
    while (q < text.size() && (depth > 0 || !IsBlank(text[q]))) {
      if (text[q] == '{') ++depth;
      if (text[q] == '}' && depth > 0) --depth;
      ++q;
    }
    end = q;
    // The ")" closing the model's own list is no part of the value.
    int open = 0;
    // For BF in "(IS=1 BF=50)" the span is "BF=50)" with a count of -1, so the last character is
    // given back. A value such as "F(1)" balances to 0 and keeps its parenthesis.
    for (std::size_t i = pos; i < end; ++i) open += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
    if (open < 0 && text[end - 1] == ')') --end;
  }
  // A pair that is too long is left empty although the position is valid; GetModelParamText relies
  // on this combination to report failure.
  if (pair && end - pos < kMaxModelPairLength) *pair = text.substr(pos, end - pos);
  if (replacement) {
    text.replace(pos, end - pos, *replacement);
  } else if (remove) {
    std::size_t after = end;
    while (after < text.size() && IsBlank(text[after])) ++after;
    std::size_t start = pos;
    // At the end of the text the blanks before the pair go as well. Removing B=2 from "A=1 B=2
    // C=3" leaves "A=1 C=3"; removing C=3 leaves "A=1 B=2" with no trailing blank.
    if (after == text.size())
      while (start > 0 && IsBlank(text[start - 1])) --start;
    text.erase(start, after - start);
  }
  return pos;
}

int GetModelParamText(CThread* context, std::string_view modelText, std::string& value, std::string_view name,
                      double defaultValue) {
  // Works on a copy because the search below rewrites line ends in the text it is given.
  std::string copy(modelText);
  std::string pair;
  std::size_t pos = ExtractModelKeyword(copy, name, &pair, false);
  if (pos == std::string::npos) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lg", defaultValue);
    value = buffer;
    // Zeros may be trimmed only after a decimal point and without an exponent: "100" would
    // otherwise become "1", and "1.5e+10" would become "1.5e+1".
    if (value.find('.') != std::string::npos && value.find_first_of("eE") == std::string::npos)
      while (value.back() == '0') value.pop_back();
    return 0;
  }
  // Found, but too long to copy: no value can be given.
  if (pair.empty()) return kErrModelParameter;
  std::size_t equals = pair.find('=');
  // The keyword stands alone without a value, which is reported as a missing "=". The output value
  // is left untouched on both failure paths.
  if (equals == std::string::npos) {
    ReportMessage(context, 0, "Et", kMsgParameterNeedsEquals, "=");
    return kErrModelParameter;
  }
  value = Trim(std::string_view(pair).substr(equals + 1));
  return 0;
}

}  // namespace orvx
