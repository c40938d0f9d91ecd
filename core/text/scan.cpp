/*
 * Skips, tests and rewrites NUL-terminated texts character by character, with the class table
 * deciding what counts as blank, digit or identifier. The skipping functions stop on the NUL at
 * the latest, so their results can be dereferenced and chained without a length. The helpers that
 * add or remove braces ask GetNextField where a field ends, then let IsPlainNumber and
 * IsBracedExpression decide whether braces are wanted. FieldSplitter::Next keeps its state between
 * calls and writes NULs into the caller's buffer, which must therefore be writable and outlive the
 * fields handed out.
 */
#include "core/text/scan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/mem/mem.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"

namespace orvx {

namespace {

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

bool OnlyBlanks(const char* from, const char* to) {
  for (; from < to; ++from)
    if (!IsBlank(*from)) return false;
  return true;
}

// Match of the bracket at p (nesting counted), null when unclosed.
char* MatchOf(char* p, char open, char close) {
  // str_find_closing reports an unclosed bracket by pointing at the NUL, which is turned into null
  // here so that callers can test the pointer itself.
  char* m = str_find_closing(p, open, close);
  return *m ? m : nullptr;
}

// At "(": whether a "," stands at depth 1 before the group closes, which makes
// the "(" a separator of a comma list rather than the start of a group.
bool CommaListFollows(const char* p) {
  // "(a,b)" gives true at the comma, while "((a,b))" gives false for its outer bracket because
  // that comma stands at depth 2. An unclosed group without a comma at depth 1 also gives false.
  int depth = 0;
  for (; *p; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (--depth == 0) return false;
    } else if (*p == ',' && depth == 1) {
      return true;
    }
  }
  return false;
}

void SkipComments(const char** p, int commentFlag) {
  if (commentFlag) SkipBlanksAndComments(p, 1);
}

// Shared worker of the two str_skip_braced forms. Text that starts with neither a quote nor "{" is
// returned unmoved, so a caller that needs progress must check the first character.
const char* SkipBraced(const char* p, int commentFlag, bool lead) {
  if (*p == '\'') {
    ++p;
    if (lead) SkipComments(&p, commentFlag);
    while (*p && *p != '\'') {
      ++p;
      SkipComments(&p, commentFlag);
    }
    // An unclosed quote leaves p on the NUL, and stepping on from there would leave the text.
    return *p ? p + 1 : p;
  }
  if (*p != '{') return p;
  int depth = 0;
  while (*p) {
    if (*p == '{') {
      ++depth;
    } else if (*p == '}' && --depth == 0) {
      return p + 1;
    }
    ++p;
    // Skipping comments after each step keeps a brace inside a comment from changing the depth.
    SkipComments(&p, commentFlag);
  }
  return p;
}

}  // namespace

const char* str_skip_class(const char* text, std::uint32_t mask) {
  while (*text && (CharClass(*text) & mask)) ++text;
  return text;
}

int str_all_class(const char* text, std::uint32_t mask) {
  for (; *text; ++text)
    if (!(CharClass(*text) & mask)) return 0;
  return 1;
}

void str_skip_blanks(const char** text) { *text = SkipBlanks(*text); }
void str_skip_blanks(char** text) {
  while (IsBlank(**text)) ++*text;
}

void str_skip_blanks_commas(const char** text) {
  while (IsBlank(**text) || **text == ',') ++*text;
}
void str_skip_blanks_commas(char** text) {
  while (IsBlank(**text) || **text == ',') ++*text;
}

char* str_remove_ws(char* text) {
  // The write position never passes the read position, so no unread character is overwritten.
  char* to = text;
  for (char* from = text; *from; ++from)
    if (!IsBlank(*from)) *to++ = *from;
  *to = '\0';
  return text;
}

char* str_trim_ws(char* text) {
  const char* start = SkipBlanks(text);
  std::size_t n = std::strlen(start);
  while (n > 0 && IsBlank(start[n - 1])) --n;
  // Both ranges lie in the same buffer and may overlap, hence memmove. A text of blanks only
  // arrives with n = 0 and becomes empty.
  std::memmove(text, start, n);
  text[n] = '\0';
  return text;
}

int str_trailing_digits(const char* text) {
  // "R12" gives 1, "123" gives 0 and "R" gives 1, its length.
  int n = static_cast<int>(std::strlen(text));
  while (n > 0 && HasClass(text[n - 1], CC_DIGIT)) --n;
  return n;
}

int str_is_digits(const char* text) {
  // An empty text is no number here, whereas str_all_class accepts one.
  if (!*text) return 0;
  for (; *text; ++text)
    if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  return 1;
}

int IsPlainNumber(const char* text) {
  const char* p = SkipBlanks(text);
  if (*p == '+' || *p == '-') ++p;
  // A digit or dot must follow the optional sign, which rejects an empty text, a lone sign and
  // names.
  if (!HasClass(*p, CC_DIGIT) && *p != '.') return 0;
  while (HasClass(*p, CC_DIGIT) || *p == '.') ++p;
  // The exponent is taken before the suffix letters: "1e-3k" is read as 1, e, -, 3 and then k. In
  // "10MEG" the letter after the digits is no E, so the whole of MEG falls to the suffix loop.
  if (*p == 'E' || *p == 'e') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
  }
  while (HasClass(*p, CC_DIGIT)) ++p;
  while (HasClass(*p, CC_IDENT_START)) ++p;
  p = SkipBlanks(p);
  return *p == '\0';
}

int IsBracedExpression(const char* text) {
  const char* p = SkipBlanks(text);
  if (*p != '{') return 0;
  // Only blanks may follow the first group: "{a+b}" passes, but "{a}+{b}" stops at the plus and
  // gives 0.
  p = SkipBlanks(str_skip_braced(p, 0));
  return *p == '\0';
}

const char* str_skip_group(const char* text) {
  // Counts round brackets only and knows no comments; any other first character returns the text
  // unmoved.
  const char* p = text;
  if (*p == '\'') {
    const char* close = std::strchr(p + 1, '\'');
    return close ? close + 1 : p + std::strlen(p);
  }
  if (*p != '(') return p;
  int depth = 0;
  for (; *p; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')' && --depth == 0) {
      return p + 1;
    }
  }
  return p;
}

const char* str_skip_braced(const char* text, int commentFlag) {
  return SkipBraced(text, commentFlag, false);
}

const char* str_skip_braced_lead(const char* text, int commentFlag) {
  return SkipBraced(text, commentFlag, true);
}

const char* str_find_closing(const char* text, char open, char close) {
  const char* p = std::strchr(text, open);
  // strchr finds the terminator when asked for NUL, so an open character of NUL is turned away
  // separately. Text before the first open character is passed over: in "a(b(c)d)e" the result is
  // index 7.
  if (!p || !open) return text + std::strlen(text);
  int depth = 0;
  for (; *p; ++p) {
    if (*p == open) {
      ++depth;
    } else if (*p == close && --depth == 0) {
      return p;
    }
  }
  return p;
}

// Brackets are overwritten with spaces rather than removed, so the length and all pointers into
// the text stay valid during the scan. "((x))" first becomes " (x) "; the scan then meets the
// inner pair, which now surrounds the whole text and goes too unless noWhole is set.
int str_strip_outer_brackets(char* text, char open, char close, int noWhole, int noDouble) {
  int changed = 0;
  bool onlyBlanksBefore = true;  // a bracket replaced by a space counts as a blank
  for (char* p = text; *p; ++p) {
    if (*p == open) {
      bool done = false;
      char* inner = const_cast<char*>(SkipBlanks(p + 1));
      if (!noDouble && *inner == open) {
        char* outerMatch = MatchOf(p, open, close);
        char* innerMatch = MatchOf(inner, open, close);
        // The two closing brackets must also be neighbours apart from blanks. In "((a)+(b))" the
        // inner match is at 3 and the outer at 8 with "+(b)" between, so the outer pair is not a
        // double.
        if (outerMatch && innerMatch && OnlyBlanks(innerMatch + 1, outerMatch)) {
          *p = ' ';
          *outerMatch = ' ';
          done = true;
        }
      }
      if (!done && onlyBlanksBefore && !noWhole) {
        char* match = MatchOf(p, open, close);
        if (match && *SkipBlanks(match + 1) == '\0') {
          *p = ' ';
          *match = ' ';
          done = true;
        }
      }
      if (done) changed = 1;
    }
    if (!IsBlank(*p)) onlyBlanksBefore = false;
  }
  return changed;
}

// Keeps the open brackets on a stack and stops at the first error. "(a}" sets extra to "}" because
// no brace is open; "({a)" sets missing to "}" because the brace on top of the stack must close
// first.
int CheckBracketBalance(const char* text, char* missing, char* extra) {
  *missing = '\0';
  *extra = '\0';
  const std::size_t n = std::strlen(text);
  // Depth cannot exceed the number of characters, so n + 1 bytes hold the deepest nesting and keep
  // the request above zero for an empty text.
  char* stack = static_cast<char*>(MyMalloc(n + 1));
  if (!stack) return kErrOutOfMemory;
  int depth = 0;
  int parens = 0;
  int braces = 0;
  bool found = false;
  for (const char* p = text; *p && !found; ++p) {
    const char c = *p;
    if (c == '(' || c == '{') {
      stack[depth++] = c;
      ++(c == '(' ? parens : braces);
    } else if (c == ')' || c == '}') {
      const char opener = c == ')' ? '(' : '{';
      int& count = c == ')' ? parens : braces;
      --count;
      --depth;
      // This test comes before the stack is read, so a negative depth never becomes an index.
      if (count < 0 || depth < 0) {
        *extra = c;
        found = true;
      } else if (stack[depth] != opener) {
        *missing = c == ')' ? '}' : ')';
        found = true;
      }
    }
  }
  std::free(stack);
  if (!found) {
    if (parens > 0) *missing = ')';
    // Tested last, so "}" is reported when both kinds are still open at the end.
    if (braces > 0) *missing = '}';
  }
  return 0;
}

void StripValueBraces(CThread* context, int section, char* value) {
  if (!value || *SkipBlanks(value) != '{') return;
  // Only doubled pairs go here (noWhole is 1); whether the last pair goes depends on the field
  // test below. The opening brace is looked up again afterwards because the first one may now be a
  // space.
  str_strip_outer_brackets(value, '{', '}', 1, 0);
  char* open = const_cast<char*>(SkipBlanks(value));
  if (*open != '{') return;
  char* close = str_find_closing(open, '{', '}');
  // Text after the group, as in "{a}+{b}", means the braces do not enclose the whole value. An
  // unclosed group passes on and loses just its opening brace.
  if (*close && *SkipBlanks(close + 1) != '\0') return;
  // A group that holds a single field keeps its braces (the field with the
  // blanks after it reaches the closing brace); any other group loses them.
  if (*close) {
    // The span counts from open + 1 and includes trailing blanks. For "{a+b}" it is 3 and lands on
    // the closing brace, so the braces stay; for "{a b}" it is 2 and lands on b, so they go.
    const int span =
        GetNextField(context, open + 1, section, nullptr, 0, kFieldExpression | kFieldDefinitions);
    if (open + 1 + span == close) return;
    *close = ' ';
  }
  *open = ' ';
  str_trim(value);
}

int WrapValueInBraces(CThread* context, char* value, int bufferSize, int firstField) {
  if (!value || !*value) return 0;
  const std::size_t before = std::strlen(value);
  str_trim(value);
  // Trimming alone already counts as a change, and the early returns below pass this on.
  int result = std::strlen(value) < before ? 1 : 0;

  std::string part;
  const char* rest = nullptr;
  if (firstField) {
    // One byte more than the whole value, so the field copy is never cut short.
    const std::size_t size = std::strlen(value) + 1;
    std::string field(size, '\0');
    const int span = GetNextField(context, value, 0, field.data(), static_cast<int>(size),
                                  kFieldExpression | kFieldDefinitions);
    part = field.c_str();
    rest = value + span;
    if (!*rest) rest = nullptr;
  } else {
    part = value;
  }
  part = str_trim(part.data());
  // GetNextField hands out a quoted first field with braces in place of its quotes, so it counts
  // as braced and the value keeps its quotes.
  if (part.empty() || IsBracedExpression(part.c_str()) || IsPlainNumber(part.c_str())) return result;

  std::string wrapped = "{" + part + "}";
  if (rest) wrapped += std::string(" ") + rest;
  if (bufferSize <= 0) return result;
  // One byte is kept for the NUL; a longer result is cut to fit. With firstField "a+b c" becomes
  // "{a+b} c", two characters longer than before.
  const std::size_t n = std::min(wrapped.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(value, wrapped.data(), n);
  value[n] = '\0';
  return 1;
}

int NormalizeNumberText(CThread* context, std::string& text, int expressionFlag) {
  const std::string before = text;
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  text = text.substr(first, last - first);
  if (expressionFlag && !text.empty()) {
    std::string field(text.size() + 1, '\0');
    const int span = GetNextField(context, text.c_str(), 0, field.data(), static_cast<int>(field.size()),
                                  kFieldExpression | kFieldDefinitions);
    std::string part = field.c_str();
    // substr throws when its start lies past the end, so the span is clamped to the text first.
    std::string rest = text.substr(static_cast<std::size_t>(std::clamp(span, 0, static_cast<int>(text.size()))));
    while (!part.empty() && IsBlank(part.back())) part.pop_back();
    std::size_t restStart = 0;
    while (restStart < rest.size() && IsBlank(rest[restStart])) ++restStart;
    rest = rest.substr(restStart);
    // A single plain name such as "R1" stays bare, while "2*r 5" becomes "{2*r} 5". The name test
    // accepts letters, digits and underscore, with no digit in front.
    bool name = !part.empty() && (std::isalpha(static_cast<unsigned char>(part[0])) || part[0] == '_');
    for (const char c : part) name = name && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!part.empty() && !name && !IsPlainNumber(part.c_str()) && !IsBracedExpression(part.c_str()) &&
        part[0] != '\'')
      text = "{" + part + "}" + (rest.empty() ? std::string() : " " + rest);
  }
  return text != before ? 1 : 0;
}

char* FieldSplitter::Next(std::uint32_t mask, int parenMode) {
  // Cleared first, so a call that returns null also leaves no cut position behind.
  end = nullptr;
  // Skipping comments swallows blanks as well, which is only right when white space separates
  // fields.
  const int comments = (commentFlag && (mask & CC_SPACE)) ? 1 : 0;
  if (!cursor) return nullptr;
  if (comments) SkipBlanksAndComments(&cursor, 1);

  const bool braces = (mask & CC_OPEN_BRACE) != 0;
  const bool parens = parenMode && (mask & CC_OPEN_PAREN);
  // Passes separators in front of the field. A "{" or group-opening "(" may be in the mask too,
  // but it begins a field and must not be skipped.
  while (*cursor && (CharClass(*cursor) & mask)) {
    if (*cursor == '{' && braces) break;
    if (*cursor == '(' && parens && !CommaListFollows(cursor)) break;
    ++cursor;
    if (comments) SkipBlanksAndComments(&cursor, 1);
  }

  char* start = cursor;
  if (!*start) return nullptr;
  char* p = start;
  // Groups are crossed in one step, so separators inside them do not cut: "a,(b c)" split at
  // commas, blanks and "(" with parenMode gives "a" and "(b c)". In "f(a,b)" the bracket opens a
  // comma list and ends the field "f".
  while (*p) {
    if (!(CharClass(*p) & mask)) {
      ++p;
    } else if (*p == '{' && braces) {
      p = const_cast<char*>(str_skip_braced(p, commentFlag));
    } else if (*p == '(' && parens && !CommaListFollows(p)) {
      p = const_cast<char*>(str_skip_group(p));
    } else {
      break;
    }
  }
  end = p;
  savedChar = *p;
  if (*p) {
    *p = '\0';
    // Moves past the new NUL, which would otherwise look like the end of the text. At the real end
    // the cursor stays put, so the next call returns null.
    cursor = p + 1;
  } else {
    cursor = p;
  }
  return start;
}

namespace {

// The numbers are only compared for equality. The dot counts as a word character, so "x.y" has no
// boundary inside.
int WordKind(char c) {
  if (c == '=') return 0;
  if (std::isspace(static_cast<unsigned char>(c))) return 1;
  if (HasClass(c, CC_IDENT) || c == '.') return 2;
  return 3;
}

}  // namespace

int IsWordBoundary(char a, char b) { return WordKind(a) != WordKind(b) ? 1 : 0; }

int TextMatchAt(const char* textStart, const char* pos, const char* search, int length, int wholeWord) {
  if (length <= 0) return 0;
  for (int i = 0; i < length; ++i) {
    // Testing pos[i] for NUL first stops the comparison at the end of the text, whatever length
    // says.
    if (!pos[i] || ToUpperChar(pos[i]) != ToUpperChar(search[i])) return 0;
  }
  if (!wholeWord) return 1;
  // pos[-1] may be read only when pos is not the start. Searching "R1" as a whole word fails in
  // "R10", where 1 and 0 are the same kind, and succeeds in "R1=5".
  if (pos != textStart && !IsWordBoundary(pos[-1], pos[0])) return 0;
  return IsWordBoundary(pos[length - 1], pos[length]);
}

}  // namespace orvx
