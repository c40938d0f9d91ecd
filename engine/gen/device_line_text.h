// A cursor over the text of one device line, with the few field forms the
// device-line readers share: words of name characters, brace groups (single
// quotes read as braces) and the rest of the line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/spice_field.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"

namespace orvx::device_line_text {

// Longest word kept (longer runs are passed over whole).
inline constexpr std::size_t kMaxWord = 99;

inline bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Letters, digits, "$", "%", "_" and ".".
inline bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '%' ||
         c == '_' || c == '.';
}

inline std::string_view TrimText(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

struct Cursor {
  std::string text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return pos < text.size() ? text[pos] : '\0'; }
  char PeekAt(std::size_t offset) const { return pos + offset < text.size() ? text[pos + offset] : '\0'; }
  std::string_view Rest() const { return pos < text.size() ? std::string_view(text).substr(pos) : std::string_view(); }

  // Blanks, ";" comments, "*" comment lines and "+" continuation marks.
  void SkipBlanks() {
    if (pos >= text.size()) return;
    const char* p = text.c_str() + pos;
    SkipBlanksAndComments(&p, 1);
    pos = static_cast<std::size_t>(p - text.c_str());
  }
  // The next word after blanks (at most kMaxWord characters kept).
  std::string Word() { return Run(IsWordChar); }
  // A model field: the next run of model-name characters, which a word's
  // characters and "*", "+", "-", "/" make (a "." may stand first, as in a
  // word).
  std::string ModelWord() {
    return Run([](char c) { return IsModelNameChar(c, false); });
  }
  // A group in braces or single quotes up to its closing partner, returned
  // in braces; otherwise a word. An unclosed group runs to the end.
  std::string ValueToken() { return Group(&Cursor::Word); }
  // As ValueToken, with a model word outside a group.
  std::string ModelToken() { return Group(&Cursor::ModelWord); }

 private:
  template <typename Is>
  std::string Run(Is is) {
    SkipBlanks();
    const std::size_t start = pos;
    while (pos < text.size() && is(text[pos])) ++pos;
    return text.substr(start, std::min(pos - start, kMaxWord));
  }
  std::string Group(std::string (Cursor::*word)()) {
    SkipBlanks();
    const char open = Peek();
    if (open != '{' && open != '\'') return (this->*word)();
    const char close = open == '{' ? '}' : '\'';
    int depth = 0;
    const std::size_t start = pos;
    for (; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (open == '{' && c == '{') {
        ++depth;
      } else if (c == close && (open != '{' || --depth == 0) && pos > start) {
        ++pos;
        break;
      }
    }
    std::string group = text.substr(start, pos - start);
    if (open == '\'') {
      group[0] = '{';
      if (group.size() > 1 && group.back() == '\'') group.back() = '}';
      else group.push_back('}');
    } else if (group.back() != '}' || depth != 0) {
      group.push_back('}');
    }
    return group;
  }
};

// The name and `count` node fields of a line (ReadNameAndArgs); the cursor
// ends after them.
inline std::vector<std::string> ReadLineHead(Cursor& cur, int count) {
  std::vector<std::string> fields;
  const char* p = cur.text.c_str() + cur.pos;
  ReadNameAndArgs(fields, count, p);
  cur.pos = static_cast<std::size_t>(p - cur.text.c_str());
  return fields;
}

}  // namespace orvx::device_line_text
