#include "core/folders/command_switches.h"

#include <cctype>

namespace orvx {
namespace {

bool MatchesNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[pos + i])) !=
        std::toupper(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int FindSwitch(std::string& text, std::string_view switch_text, std::string* value) {
  if (switch_text.empty()) return -1;
  bool quoted = false;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (pos > 0 && !IsBlank(text[pos - 1]))) continue;
    if (!MatchesNoCase(text, pos, switch_text)) continue;
    std::size_t end = pos + switch_text.size();
    if (end < text.size()) {
      char next = text[end];
      if (!IsBlank(next) && next != '"' && next != '/' && next != '=') continue;
    }
    if (value) {
      value->clear();
      std::size_t v = end;
      while (v < text.size() && IsBlank(text[v])) ++v;
      if (v < text.size() && text[v] == '=') ++v;
      while (v < text.size() && IsBlank(text[v])) ++v;
      if (v < text.size() && text[v] == '"') {
        std::size_t close = text.find('"', v + 1);
        if (close == std::string::npos) close = text.size();
        *value = text.substr(v + 1, close - v - 1);
        end = close < text.size() ? close + 1 : close;
      }
    }
    text.erase(pos, end - pos);
    return static_cast<int>(pos);
  }
  return -1;
}

}  // namespace orvx
