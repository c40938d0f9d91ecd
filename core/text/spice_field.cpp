/*
 * Finds where one field of a SPICE text ends and how many characters to advance to get past it.
 * GetNextField reads the text part by part, using SkipBlanksAndComments between parts,
 * OperatorLength to see whether another operand must follow, and IsCallableName to see whether a
 * bracket belongs to the word before it. The only state shared between calls is the registered
 * name test, which applies to all contexts and should be set before fields with function calls are
 * scanned.
 */
#include "core/text/spice_field.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "core/text/char_class.h"

namespace orvx {

namespace {

std::atomic<CallableNameTest> g_callableTest{nullptr};

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }
bool IsIdentChar(char c) { return HasClass(c, CC_IDENT) || c == '.'; }
bool IsNumberStart(char c) { return HasClass(c, CC_DIGIT) || c == '.'; }

// The word must be given in upper case, since only the text is folded. A blank has to follow, so
// "or x" matches but "or(x)" and "order" do not.
bool WordFollowedByBlank(const char* text, const char* word) {
  const std::size_t n = std::strlen(word);
  for (std::size_t i = 0; i < n; ++i)
    if (ToUpperChar(text[i]) != word[i]) return false;
  return IsBlank(text[n]);
}

// Matching bracket of the same kind, nesting counted; null when unclosed.
const char* MatchingBracket(const char* p) {
  // Counts only brackets of the kind found at p; the caller guarantees that p stands on "(" or
  // "{".
  const char open = *p;
  const char close = open == '(' ? ')' : '}';
  int depth = 0;
  for (; *p; ++p) {
    if (*p == open) {
      ++depth;
    } else if (*p == close && --depth == 0) {
      return p;
    }
  }
  return nullptr;
}

void SkipFieldBlanks(const char** p, int flags) {
  SkipBlanksAndComments(p, (flags & kFieldComments) ? 1 : 0);
}

// Cleans a field copied with comment skipping: tabs and continuation marks
// become blanks, ";" comments are blanked (the ";$OVE" marker stays).
void CleanCopiedField(char* s) {
  // Characters are replaced one for one and never removed, so offsets into the copy still match
  // the source text. GetNextField relies on this when it looks up the quote afterwards.
  bool lineStart = false;
  for (char* p = s; *p; ++p) {
    if (*p == '\t') *p = ' ';
    if (*p == '\r' || *p == '\n') {
      *p = ' ';
      lineStart = true;
      continue;
    }
    if (lineStart && *p == ' ') continue;
    if (lineStart && *p == '+') {
      *p = ' ';
      lineStart = false;
      continue;
    }
    lineStart = false;
    if (*p == ';' && std::strncmp(p, ";$OVE", 5) != 0) {
      while (*p && *p != '\n' && *p != '\r') *p++ = ' ';
      if (!*p) break;
      --p;  // let the loop treat the line break
    }
  }
}

}  // namespace

int SkipBlanksAndComments(const char** text, int commentFlag) {
  const char* p = *text;
  const char* start = p;
  bool lineStart = false;  // only blanks since the last line break
  for (;;) {
    if (IsBlank(*p)) {
      // Only a line break passed during this call sets the flag, so a "*" or "+" at the very start
      // of the text is left for the caller as an operator or sign.
      if (*p == '\n') lineStart = true;
      ++p;
      continue;
    }
    if (!commentFlag) break;
    // Stops on the line break, not after it; the blank branch then takes it and sets lineStart, so
    // several comment lines in a row are skipped.
    if (*p == ';' || (lineStart && *p == '*')) {
      while (*p && *p != '\n') ++p;
      continue;
    }
    if (lineStart && *p == '+') {
      ++p;
      // Only the first "+" of a line is a continuation mark. In a line "+ +5" the second one is a
      // sign and ends the skip.
      lineStart = false;
      continue;
    }
    break;
  }
  *text = p;
  return static_cast<int>(p - start);
}

int SkipBlanksAndComments(char** text, int commentFlag) {
  const char* p = *text;
  int n = SkipBlanksAndComments(&p, commentFlag);
  *text += n;
  return n;
}

int OperatorLength(const char* text) {
  if (!text || !*text) return 0;
  // The empty text was turned away above, because strchr would also find the terminator.
  if (std::strchr("&*+-/^~|<=>!", *text)) return 1;
  if (!HasClass(*text, CC_UPPER | CC_LOWER)) return 0;
  // Most words of a value (a scale letter, a unit, a name) start with none
  // of the operator words' letters.
  if (std::string_view("ADMNOX").find(ToUpperChar(*text)) == std::string_view::npos) return 0;
  for (const char* word : {"MOD", "DIV", "AND", "NOR", "XOR", "NOT"})
    if (WordFollowedByBlank(text, word)) return 3;
  if (WordFollowedByBlank(text, "NAND")) return 4;
  if (WordFollowedByBlank(text, "OR")) return 2;
  return 0;
}

void SetCallableNameTest(CallableNameTest test) { g_callableTest.store(test); }

int IsCallableName(CThread* context, const char* word, int section, int flags) {
  // Loaded once, so the pointer tested and the pointer called are the same even if another test is
  // registered meanwhile.
  CallableNameTest test = g_callableTest.load();
  return test ? test(context, word, section, flags) : 0;
}

int GetNextField(CThread* context, const char* text, int section, char* out, int outSize, int flags) {
  // Set before anything can return, so out is a valid empty text even when text is null.
  if (out && outSize > 0) out[0] = '\0';
  if (!text) return 0;
  const char* p = text;
  SkipFieldBlanks(&p, flags);
  const char* fieldStart = p;
  // With kFieldExpression the loop takes the sign itself and records that an operand must follow.
  if (!(flags & kFieldExpression) && (*p == '+' || *p == '-')) ++p;

  const char* lastPartEnd = p;  // end of the last part read
  const char* fieldEnd = nullptr;
  const char* quote = nullptr;
  if (*p == '\'') {
    const char* close = std::strchr(p + 1, '\'');
    fieldEnd = close ? close + 1 : p + std::strlen(p);
    quote = p;
  } else {
    // True while a sign or operator still waits for its operand; a group, number or word clears
    // it.
    bool pending = false;
    for (;;) {
      const char* passStart = p;
      bool call = false;
      if (*p == '(' || *p == '{') {
        const char* match = MatchingBracket(p);
        if (!match) {
          // An unclosed group takes the rest of the text as the field.
          fieldEnd = p + std::strlen(p);
          break;
        }
        p = match + 1;
        pending = false;
      } else if ((flags & kFieldEqualsEnds) && *p == '=') {
        lastPartEnd = p;
        break;
      } else {
        if (*p == '+' || *p == '-') {
          ++p;
          pending = true;
        }
        const char* afterSign = p;
        bool number = false;
        if (IsNumberStart(*p)) {
          number = true;
          while (HasClass(*p, CC_DIGIT) || *p == '.') ++p;
          // The sign after the E is consumed with the number, so "1E-3" is one part and its minus
          // is not taken for an operator.
          if (*p == 'E') {
            ++p;
            if (*p == '+' || *p == '-') ++p;
          }
        }
        const char* wordStart = p;
        // An operator word such as "MOD " is not read as a name or suffix; it is left for the
        // operator test further down.
        if (OperatorLength(p) == 0)
          while (IsIdentChar(*p)) ++p;
        if (p > afterSign) pending = false;
        if (!number && p > wordStart) {
          std::string word(wordStart, std::min<std::size_t>(static_cast<std::size_t>(p - wordStart), 99));
          // The name test also allows blanks before the bracket, while kFieldAnyCall wants "("
          // directly after the word. Numbers with a suffix are never calls.
          call = IsCallableName(context, word.c_str(), section, flags) != 0 ||
                 ((flags & kFieldAnyCall) && *p == '(');
        }
      }
      const bool progress = p > passStart;
      lastPartEnd = p;
      SkipFieldBlanks(&p, flags);
      if ((flags & kFieldEqualsEnds) && *p == '=') break;
      if ((flags & kFieldExpression) && p > fieldStart && *p) {
        const int n = OperatorLength(p);
        if (n > 0) {
          p += n;
          pending = true;
          SkipFieldBlanks(&p, flags);
        }
      }
      // A pass that consumed nothing ends the loop even if an operand is still due; otherwise a
      // character such as ")" after an operator would hold it there forever.
      if (pending && progress) continue;
      if (call && *p == '(') continue;
      break;
    }
  }

  const char* end;
  if (fieldEnd) {
    end = fieldEnd;  // a quoted field, or a group cut by the end of the text
  } else if (flags & kFieldNoTrailing) {
    end = lastPartEnd;
  } else {
    end = lastPartEnd;
    SkipFieldBlanks(&end, flags);
  }
  // Counted from text, not from fieldStart, so text + length is where the next scan begins. "  12
  // ab" gives 5, or 4 with kFieldNoTrailing.
  const int length = static_cast<int>(end - text);

  if (out && outSize > 0) {
    // Only the copy is bounded by outSize; the returned length is that of the full field.
    const int n = std::min(length, outSize - 1);
    std::memcpy(out, text, static_cast<std::size_t>(n));
    out[n] = '\0';
    if (flags & kFieldComments) CleanCopiedField(out);
    // A quoted field is handed out as a braced expression.
    if (quote) {
      const int q = static_cast<int>(quote - text);
      if (q < n && out[q] == '\'') {
        out[q] = '{';
        // The closing quote is replaced only if it reached the copy and is not the opening quote
        // itself.
        if (n - 1 > q && out[n - 1] == '\'') out[n - 1] = '}';
      }
    }
  }
  return length;
}

}  // namespace orvx
