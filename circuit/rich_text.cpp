#include "circuit/rich_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvx {

namespace {

// Groups whose content is not text: tables, pictures, document information
// and every "\*" destination.
bool IsSkippedDestination(const std::string& word) {
  static const char* const kDestinations[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",
                                              "header",  "footer",   "listtable",  "generator", "themedata"};
  for (const char* d : kDestinations)
    if (word == d) return true;
  return false;
}

struct PlainChar {
  std::size_t begin;  // bytes of the rich text that make the character
  std::size_t end;
  std::string text;  // the character as plain text
};

// Walks the rich text and lists its plain characters with their bytes.
std::vector<PlainChar> ScanPlainChars(const std::string& rich) {
  std::vector<PlainChar> chars;
  // Per group: whether its content is skipped and how many fallback
  // characters follow a \u character (\ucN, 1 by default).
  struct GroupState {
    bool skip;
    int fallback;
  };
  std::vector<GroupState> stack;
  bool skip = false;
  int fallback = 1;
  int pendingSkip = 0;  // fallback characters after \u to leave out
  std::size_t i = 0, n = rich.size();
  auto emit = [&](std::size_t begin, std::size_t end, std::string text) {
    if (skip) return;
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    chars.push_back({begin, end, std::move(text)});
  };
  while (i < n) {
    char c = rich[i];
    if (c == '{') {
      stack.push_back({skip, fallback});
      ++i;
      if (i + 1 < n && rich[i] == '\\' && rich[i + 1] == '*') skip = true;
      continue;
    }
    if (c == '}') {
      if (!stack.empty()) {
        skip = stack.back().skip;
        fallback = stack.back().fallback;
        stack.pop_back();
      }
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(i, i + 1, std::string(1, c));
      ++i;
      continue;
    }
    std::size_t begin = i++;
    if (i >= n) break;
    char next = rich[i];
    if (next == '\\' || next == '{' || next == '}') {
      emit(begin, i + 1, std::string(1, next));
      ++i;
      continue;
    }
    if (next == '\'') {
      unsigned value = 0;
      if (i + 2 < n && std::sscanf(rich.substr(i + 1, 2).c_str(), "%2x", &value) == 1) {
        emit(begin, i + 3, std::string(1, static_cast<char>(value)));
        i += 3;
      } else {
        ++i;
      }
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      ++i;  // other control symbols
      continue;
    }
    std::string word;
    while (i < n && std::isalpha(static_cast<unsigned char>(rich[i]))) word += rich[i++];
    bool negative = i < n && rich[i] == '-';
    if (negative) ++i;
    std::string digits;
    while (i < n && std::isdigit(static_cast<unsigned char>(rich[i]))) digits += rich[i++];
    if (i < n && rich[i] == ' ') ++i;  // the delimiter belongs to the word
    if (IsSkippedDestination(word)) {
      skip = true;
    } else if (word == "par" || word == "line") {
      emit(begin, i, "\r\n");
    } else if (word == "tab") {
      emit(begin, i, "\t");
    } else if (word == "uc" && !digits.empty()) {
      fallback = std::atoi(digits.c_str());
    } else if (word == "u" && !digits.empty()) {
      emit(begin, i, "?");
      pendingSkip = fallback;
    }
  }
  return chars;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
      out += "\\par ";
      ++k;
    } else if (c >= 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\'%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string RichTextToPlain(const std::string& rich) {
  std::string plain;
  for (const PlainChar& c : ScanPlainChars(rich)) plain += c.text;
  return plain;
}

bool ReplaceRichTextRange(std::string& rich, int start, int end, const std::string& text) {
  std::vector<PlainChar> chars = ScanPlainChars(rich);
  if (chars.empty() || start < 0 || end < start) return false;  // nothing to anchor the text on
  // Plain offsets count bytes of the plain text, where a break is CR LF:
  // find the characters that begin at start and at end.
  std::size_t first = chars.size(), last = chars.size(), offset = 0;
  for (std::size_t k = 0; k <= chars.size(); ++k) {
    if (offset == static_cast<std::size_t>(start)) first = k;
    if (offset == static_cast<std::size_t>(end)) last = k;
    if (k < chars.size()) offset += chars[k].text.size();
  }
  const bool startFound = first < chars.size() || offset == static_cast<std::size_t>(start);
  const bool endFound = last < chars.size() || offset == static_cast<std::size_t>(end);
  if (!startFound || !endFound) return false;  // outside the text, or inside a break
  const std::size_t from = first < chars.size() ? chars[first].begin : chars.back().end;
  const std::size_t to = last > first ? chars[last - 1].end : from;
  rich.replace(from, to - from, Escape(text));
  return true;
}

}  // namespace orvx
