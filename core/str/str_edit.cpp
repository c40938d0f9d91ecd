// In-place edits, searches, the wildcard match and the natural-order
// comparison, and the functions on the framework's string type.
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

// The shared empty string is read-only storage: edits leave it alone.
bool Writable(const char* text) { return text && !IsEmptyString(text); }

// A plain range test does not depend on the locale and accepts negative char values, which
// std::isdigit does not.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char* str_trim_right(char* text) {
  if (!Writable(text)) return text;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
  return text;
}

char* str_trim_left(char* text) {
  if (!Writable(text)) return text;
  std::size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  // The + 1 moves the terminator along with the text. The text is shifted rather than the pointer,
  // so the caller's pointer still marks the start of the allocation.
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

// Trimming the right end first leaves fewer characters for the left trim to move.
char* str_trim(char* text) { return str_trim_left(str_trim_right(text)); }

// Returns a narrower view of the same characters, valid only as long as the caller's storage. The
// range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return.
std::string_view str_trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Works by length rather than by terminator, so zero characters inside the view can be counted
// too.
std::size_t str_count_char(std::string_view text, char c) {
  std::size_t count = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    if (!hit) break;
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

// Compares with the last character written, not the last one read, so a run of any length shrinks
// to one space. A leading run also keeps one space.
char* str_collapse_spaces(char* text) {
  if (!Writable(text)) return text;
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (!(*in == ' ' && out > text && out[-1] == ' ')) *out++ = *in;
  *out = '\0';
  return text;
}

char* str_remove_char(char* text, char c) {
  if (!Writable(text) || c == '\0') return text;
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != c) *out++ = *in;
  *out = '\0';
  return text;
}

// Returns whether anything was replaced. A zero "to" cuts the text at the first match; without the
// break the loop would step past the new terminator.
bool str_subst_char(char* text, char from, char to) {
  if (!Writable(text) || from == '\0') return false;
  bool any = false;
  for (char* p = text; *p; ++p) {
    if (*p == from) {
      *p = to;
      any = true;
      if (to == '\0') break;  // the text ends here now
    }
  }
  return any;
}

char* str_replace_char(char* text, char from, char to) {
  str_subst_char(text, from, to);
  return text;
}

// Removes one opening quote and then one closing quote if there is one. A text without an opening
// quote stays unchanged, even if it ends in a quote.
char* str_unquote(char* text) {
  if (!Writable(text) || text[0] != '"') return text;
  std::size_t length = std::strlen(text);
  std::memmove(text, text + 1, length);  // the terminator comes along
  --length;
  if (length > 0 && text[length - 1] == '"') text[length - 1] = '\0';
  return text;
}

// Removes the whole run of c at the end, where str_drop_last_char removes at most one.
bool str_strip_trailing_char(char* text, char c) {
  if (!Writable(text) || c == '\0') return false;
  std::size_t length = std::strlen(text);
  const std::size_t before = length;
  while (length > 0 && text[length - 1] == c) --length;
  text[length] = '\0';
  return length != before;
}

int str_drop_last_char(char* text, char c) {
  if (!Writable(text) || c == '\0') return 0;
  const std::size_t length = std::strlen(text);
  if (length == 0 || text[length - 1] != c) return 0;
  text[length - 1] = '\0';
  return 1;
}

// Returns a pointer into text, so there is nothing to free. Splitting "a=b=c" at "=" leaves "a"
// and returns "b=c"; null means that c was not found.
char* str_split_at(char* text, char c) {
  if (!Writable(text) || c == '\0') return nullptr;
  char* at = std::strchr(text, c);
  if (!at) return nullptr;
  *at = '\0';
  return at + 1;
}

void swap_double(double* a, double* b) {
  const double t = *a;
  *a = *b;
  *b = t;
}

int str_count_char(const char* text, char c) {
  int count = 0;
  if (text)
    for (; *text; ++text) count += *text == c;
  return count;
}

// Counts a last line without a line feed, so null and empty texts have one line and "a\nb\n" has
// three.
int str_count_lines(const char* text) { return 1 + str_count_char(text, '\n'); }

const char* str_stristr(const char* text, const char* search) {
  if (!text || !search || !*search) return nullptr;
  // The cast matters because toupper is undefined for negative values other than EOF. Comparing
  // the first letter here saves a strncasecmp call at most positions.
  const int first = std::toupper(static_cast<unsigned char>(*search));
  const std::size_t length = std::strlen(search);
  for (const char* p = text; *p; ++p)
    if (std::toupper(static_cast<unsigned char>(*p)) == first && strncasecmp(p, search, length) == 0)
      return p;
  return nullptr;
}

bool str_equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && str_starts_nocase(a, b);
}

void str_replace_all_nocase(std::string& text, std::string_view what, std::string_view with) {
  // An empty search text would match at every position.
  if (what.empty()) return;
  std::size_t from = 0;
  while (from + what.size() <= text.size()) {
    std::size_t at = std::string::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
      if (str_equal_nocase(std::string_view(text).substr(i, what.size()), what)) {
        at = i;
        break;
      }
    if (at == std::string::npos) return;
    text.replace(at, what.size(), with);
    // Continuing behind the inserted text keeps it from being searched again, so replacing "a"
    // with "aa" ends. Neither view may point into text, because replace changes its storage.
    from = at + with.size();
  }
}

bool str_starts_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (UpperCaseMap(static_cast<unsigned char>(text[i])) !=
        UpperCaseMap(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// An empty search text matches at the start of a text that is not empty, whereas str_stristr
// returns null for it.
const char* str_find_nocase(const char* text, const char* search) {
  if (!text || !search || !*text) return nullptr;
  for (const char* p = text; *p; ++p) {
    std::size_t k = 0;
    while (search[k] && p[k] && ToUpperChar(p[k]) == ToUpperChar(search[k])) ++k;
    if (search[k] == '\0') return p;
  }
  return nullptr;
}

const char* str_chr_nocase(const char* text, char c) {
  if (!text) return nullptr;
  const char upper = ToUpperChar(c);
  for (; *text; ++text)
    if (ToUpperChar(*text) == upper) return text;
  return nullptr;
}

int WildcardCompare(const char* pattern, const char* text) {
  if (!pattern) pattern = "";
  if (!text) text = "";
  for (;; ++pattern, ++text) {
    // The end of the pattern or a "*" accepts whatever text is left, so "R1" matches "R12", and
    // nothing after a "*" is compared.
    if (*pattern == '\0' || *pattern == '*') return 0;
    if (*text == '\0') {
      for (; *pattern; ++pattern)
        if (*pattern != '*' && *pattern != '?') return 1;
      return 0;
    }
    if (*pattern != '?' && ToUpperChar(*pattern) != ToUpperChar(*text)) return 1;
  }
}

// The wildcard form compares from the start of the text, while the plain form finds the pattern
// anywhere in it.
int str_match(const char* text, const char* pattern, int wildcard) {
  if (wildcard) return WildcardCompare(pattern, text) == 0 ? 1 : 0;
  return str_find_nocase(text, pattern) ? 1 : 0;
}

int CompareNatural(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  // An empty text orders after every other one.
  if (!*a || !*b) return strcasecmp(b, a);
  bool firstPass = true;
  // Number and text passes take turns, starting with a number. For "file2" and "file10" the first
  // pass finds no digits on either side, the text pass steps over "file", and then 2 sorts before
  // 10.
  for (bool numberPass = true; *a || *b; numberPass = !numberPass) {
    if (numberPass) {
      // Base-10 value of the run of digits, saturating; no digits counts as
      // the largest value; a leading "$" orders before every number.
      auto takeNumber = [firstPass](const char*& p) -> long long {
        if (firstPass && *p == '$') return -1;
        if (!IsDigit(*p)) return INT_MAX;
        long long value = 0;
        // The run is read to its end even after the value saturates, so both pointers stand behind
        // their digits. The check before multiplying keeps the value far inside long long.
        for (; IsDigit(*p); ++p)
          if (value < INT_MAX) value = value * 10 + (*p - '0');
        return value > INT_MAX ? INT_MAX : value;
      };
      const long long va = takeNumber(a);
      const long long vb = takeNumber(b);
      if (va != vb) return va < vb ? -1 : 1;
    } else {
      std::size_t la = 0, lb = 0;
      while (a[la] && !IsDigit(a[la])) ++la;
      while (b[lb] && !IsDigit(b[lb])) ++lb;
      const std::size_t common = la < lb ? la : lb;
      if (common) {
        const int result = strncasecmp(a, b, common);
        if (result != 0) return result;
      }
      // With equal common parts, the shorter run of non-digits orders first.
      if (la != lb) return la < lb ? -1 : 1;
      a += la;
      b += lb;
    }
    firstPass = false;
  }
  return 0;
}

void CStringUnquote(std::string& text) {
  if (text.empty() || text.front() != '"') return;
  text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
}

// Returns false and leaves text alone when each line end is already a CR LF pair. Otherwise
// "a\nb\r" becomes "a\r\nb\r\n".
bool NormalizeLineEnds(std::string& text) {
  bool change = false;
  for (std::size_t i = 0; i < text.size() && !change; ++i) {
    if (text[i] == '\n') change = i == 0 || text[i - 1] != '\r';
    if (text[i] == '\r') change = i + 1 == text.size() || text[i + 1] != '\n';
  }
  if (!change) return false;
  const auto size = static_cast<std::int64_t>(text.size());
  // The first call only measures, so the second one writes into a string of exactly the right
  // size.
  std::string out(static_cast<std::size_t>(ToCrLf(text.data(), size, nullptr)), '\0');
  ToCrLf(text.data(), size, out.data());
  text.swap(out);
  return true;
}

// A null out gives the length alone. The output can be twice as long as the input, so out must not
// overlap text, and no terminator is written.
std::int64_t ToCrLf(const char* text, std::int64_t size, char* out) {
  std::int64_t n = 0;
  for (std::int64_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (out) {
        out[n] = '\r';
        out[n + 1] = '\n';
      }
      n += 2;
      if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
    } else {
      if (out) out[n] = c;
      ++n;
    }
  }
  return n;
}

// Backslashes are doubled before line ends are turned into "\n", so a backslash and "n" already in
// the text stay distinct from a line end. A CR or LF on its own passes through unchanged.
void EscapeText(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  std::string joined;
  joined.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
      joined += "\\n";
      ++i;
    } else {
      joined += out[i];
    }
  }
  text.swap(joined);
}

char* UnescapeText(char* text) {
  if (!Writable(text)) return text;
  char* out = text;
  // No replacement is longer than what it replaces, so writing in place never overtakes the
  // reading. Taking a doubled backslash as one unit keeps an "n" after it from being read as a
  // line end; other backslashes are copied.
  for (const char* in = text; *in;) {
    if (in[0] == '\\' && in[1] == 'n') {
      *out++ = '\r';
      *out++ = '\n';
      in += 2;
    } else if (in[0] == '\\' && in[1] == '\\') {
      *out++ = '\\';
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  return text;
}

}  // namespace orvx
