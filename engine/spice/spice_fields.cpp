/*
 * Reads fields out of SPICE statement text through a cursor the caller owns: each reader skips
 * blanks, takes one field and leaves the cursor where the next read begins, so calls must follow
 * the order of the fields. Braced and quoted expressions pass through one pair of helpers, so
 * fixed-buffer and string readers store them alike. Two further functions rewrite a value for the
 * dialect in force and store it as a part's attribute. Texts are scanned up to their terminating
 * null, and a missing field comes back empty rather than as an error.
 */
#include "engine/spice/spice_fields.h"

#include <algorithm>

#include "circuit/circuit_services.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/report/report_message.h"
#include "core/text/char_class.h"
#include "core/text/scan.h"
#include "core/text/spice_field.h"
#include "engine/context/thread.h"
#include "engine/spice/line_services.h"

namespace orvx {
namespace {

constexpr std::size_t kMaxField = 99;
constexpr std::size_t kMaxEditorLine = 2048;

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }
bool IsIdentifierChar(char c) { return HasClass(c, CC_NAME_POINT); }

void Skip(const char*& cursor, bool withComments) { SkipBlanksAndComments(&cursor, withComments ? 1 : 0); }

// End of a "{...}" or "'...'" field at the cursor.
const char* FieldGroupEnd(const char* cursor, bool withComments) {
  return str_skip_braced(cursor, withComments ? 1 : 0);
}

// Copies a braced or quoted field, quotes turned into braces.
std::string GroupText(const char* from, const char* to) {
  // Only the outer quotes change: 'a+b' in single quotes becomes {a+b}. With no closing quote,
  // just the opening one is replaced.
  std::string text(from, to);
  if (!text.empty() && text.front() == '\'') {
    text.front() = '{';
    if (text.size() > 1 && text.back() == '\'') text.back() = '}';
  }
  return text;
}

void CopyBounded(char* buffer, std::size_t size, const std::string& text) {
  if (!buffer || size == 0) return;
  // One place is kept for the terminator, so size 4 stores {a+b} as {a+ and a null.
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = '\0';
}

}  // namespace

int CountBlanksAndComments(const char* text, bool withComments) {
  const char* p = text;
  return SkipBlanksAndComments(&p, withComments ? 1 : 0);
}

void BlankCommentsInText(char* text, bool withComments) {
  for (char* p = text; *p;) {
    if (!withComments) {
      if (IsBlank(*p)) *p = ' ';
      ++p;
      continue;
    }
    const int n = CountBlanksAndComments(p, true);
    if (n == 0) {
      ++p;
      continue;
    }
    // Spaces overwrite the run in place, so the text keeps its length and pointers or offsets into
    // it stay valid.
    std::fill_n(p, n, ' ');
    p += n;
  }
}

bool IsStatementLine(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // An empty or all-blank line counts as a statement here; callers that want text must test for
  // that themselves.
  return !(i < text.size() && (text[i] == '*' || text[i] == ';'));
}

bool IsStatementLine(const CTxtEdit* editor, int line) {
  if (!editor || line < 0) return false;
  const std::string text = editor->GetText();
  std::size_t start = 0;
  // Lines count from 0, and each step moves past one line feed. A number beyond the last line
  // gives false.
  for (int i = 0; i < line; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return false;
    ++start;
  }
  const std::size_t end = std::min(text.find('\n', start), text.size());
  return IsStatementLine(std::string_view(text).substr(start, std::min(end - start, kMaxEditorLine)));
}

int CheckNothingFollows(CThread* context, const char* text, const SourcePos& place) {
  const char* p = text;
  SkipBlanksAndComments(&p, 1);
  if (!*p) return 0;
  ReportMessage(context, 0, "EW", kMsgTextAfterStatement, &place, p);
  // The message has already gone out, so this code tells callers not to report it again.
  return kErrAlreadyReported;
}

void ReadIdentifierField(char* buffer, std::size_t size, const char*& cursor, bool withComments) {
  Skip(cursor, withComments);
  std::size_t stored = 0;
  // A full buffer also stops the cursor: with size 4, ABCDE stores ABC and leaves the cursor on D,
  // so the next read would start inside the same word.
  while (IsIdentifierChar(*cursor) && (!buffer || stored + 1 < size)) {
    if (buffer) buffer[stored] = *cursor;
    ++stored;
    ++cursor;
  }
  if (buffer && size > 0) buffer[std::min(stored, size - 1)] = '\0';
}

void ReadValueField(char* buffer, std::size_t size, const char*& cursor, bool withComments) {
  Skip(cursor, withComments);
  if (*cursor == '{' || *cursor == '\'') {
    const char* end = FieldGroupEnd(cursor, withComments);
    // Unlike an identifier, a group too long for the buffer is cut while the cursor still passes
    // its whole length.
    CopyBounded(buffer, size, GroupText(cursor, end));
    cursor = end;
    return;
  }
  ReadIdentifierField(buffer, size, cursor, withComments);
}

void ReadIdentifier(std::string& out, const char*& cursor, bool withComments) {
  Skip(cursor, withComments);
  const char* start = cursor;
  while (IsIdentifierChar(*cursor)) ++cursor;
  out.assign(start, cursor);
}

namespace {
void ReadValue(std::string& out, const char*& cursor, bool withComments, bool takeGroup) {
  Skip(cursor, withComments);
  if (*cursor == '{' || *cursor == '\'') {
    const char* end = FieldGroupEnd(cursor, withComments);
    out = GroupText(cursor, end);
    cursor = end;
    return;
  }
  ReadIdentifier(out, cursor, false);
  // The bracket must touch the identifier: SIN(0 1) is taken whole, but SIN (0 1) yields SIN and
  // leaves the cursor on the blank. A bare group without a name is not taken.
  if (takeGroup && !out.empty() && *cursor == '(') {
    const char* end = str_skip_group(cursor);
    out.append(cursor, end);
    cursor = end;
  }
}
}  // namespace

void ReadValueToken(std::string& out, const char*& cursor, bool withComments) {
  ReadValue(out, cursor, withComments, true);
}

void ReadValueTokenInText(const CThread& context, std::string& out, const char*& cursor, bool withComments) {
  // In other dialects V(1) yields V and the cursor stays on the bracket.
  ReadValue(out, cursor, withComments, CurrentDialect(context) == kHSpice);
}

void ReadNameAndArgs(std::vector<std::string>& out, int count, const char*& cursor) {
  out.clear();
  // Every line of a deck comes here: the fields are taken in one block
  // rather than in the doublings of a growing vector.
  out.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
  const char* start = cursor;
  while (*cursor && !IsBlank(*cursor) && *cursor != ';') ++cursor;
  // Only the stored copy is cut at the limit; the cursor has passed the whole word, so the next
  // field still starts in the right place.
  out.emplace_back(start, std::min<std::size_t>(static_cast<std::size_t>(cursor - start), kMaxField));
  // For "Q1 (C, [B]) NPN" and count 2 this gives Q1, C, B and stops at the blank before NPN.
  for (int i = 0; i < count; ++i) {
    // Separators and blanks may come in either order ("M1 (D, G)").
    for (;;) {
      while (*cursor == '(' || *cursor == ',') ++cursor;
      if (CountBlanksAndComments(cursor, true) == 0) break;
      Skip(cursor, true);
    }
    std::string field;
    // Brackets admit characters outside the identifier set. Without a closing one, the field runs
    // to the end of the text.
    if (*cursor == '[') {
      const char* from = ++cursor;
      while (*cursor && *cursor != ']') ++cursor;
      field.assign(from, std::min<std::size_t>(static_cast<std::size_t>(cursor - from), kMaxField));
      if (*cursor == ']') ++cursor;
    } else {
      const char* from = cursor;
      while (IsIdentifierChar(*cursor)) ++cursor;
      field.assign(from, std::min<std::size_t>(static_cast<std::size_t>(cursor - from), kMaxField));
    }
    // Absent fields are pushed as empty strings, so with a count of 0 or more the result holds
    // count + 1 entries and can be indexed directly.
    out.push_back(std::move(field));
    while (*cursor == ')' || *cursor == ',') ++cursor;
  }
}

void StripOuterParens(std::string& text) {
  if (text.size() < 2 || text.front() != '(') return;
  const char* close = str_find_closing(text.c_str(), '(', ')');
  // In (a)+(b) the first bracket closes before the end, so the text stays whole. One pair goes per
  // call: ((a)) becomes (a).
  if (close != text.c_str() + text.size() - 1) return;
  text = text.substr(1, text.size() - 2);
}

std::string ConvertSpiceValueText(std::string_view value, int dialect) {
  std::string text(value);
  const char* p = text.c_str();
  SkipBlanksAndComments(&p, 1);
  text.erase(0, static_cast<std::size_t>(p - text.c_str()));
  if (!text.empty() && text.front() != '^') {
    // The search resumes after the two stars just written: a^b^c becomes a**b**c.
    for (std::size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 2))
      text.replace(at, 1, "**");
  }
  if (dialect != kSpice3 && dialect != kHSpice) {
    // Adding to i rather than subtracting from the size keeps texts shorter than three characters
    // from wrapping the unsigned bound.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
      if (ToUpperChar(text[i]) != 'L' || ToUpperChar(text[i + 1]) != 'O' || ToUpperChar(text[i + 2]) != 'G')
        continue;
      // The tail of a longer name is not the function LOG.
      if (i > 0 && HasClass(text[i - 1], CC_IDENT)) continue;
      std::size_t j = i + 3;
      while (j < text.size() && IsBlank(text[j])) ++j;
      // Blanks before the bracket are allowed and kept: log (x) becomes LN (x), while LOG10(x) is
      // untouched because a digit follows.
      if (j < text.size() && text[j] == '(') text.replace(i, 3, "LN");
    }
  }
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

int ConvertSpiceExpression(const CThread& context, DrawingItem* part, const char* value,
                           AttributeId attribute) {
  // A null value stores an empty text in the attribute instead of skipping the store.
  const std::string text = value ? ConvertSpiceValueText(value, CurrentDialect(context)) : std::string();
  return SetAttribute(part, attribute, text.c_str()) ? 0 : kErrOutOfMemory;
}

}  // namespace orvx
