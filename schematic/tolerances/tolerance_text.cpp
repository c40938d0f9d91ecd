#include "schematic/tolerances/tolerance_text.h"

#include <vector>

#include "core/str/str.h"

namespace orvx {

namespace {

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// 1 LOT, 2 DEV, 0 neither: the keyword followed by "/", "=" or nothing.
int KeywordOf(const std::string& word) {
  if (word.size() < 3) return 0;
  const char next = word.size() > 3 ? word[3] : 0;
  if (next && next != '/' && next != '=') return 0;
  if (str_starts_nocase(word, "LOT")) return 1;
  if (str_starts_nocase(word, "DEV")) return 2;
  return 0;
}

void Append(std::string& to, const std::string& word) {
  if (!to.empty()) to += ' ';
  to += word;
}

}  // namespace

ToleranceTextParts SplitToleranceText(std::string_view text) {
  ToleranceTextParts parts;
  const std::vector<std::string> words = Words(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int kind = KeywordOf(words[i]);
    if (!kind) {
      Append(parts.value, words[i]);
      continue;
    }
    // The part runs until its "=" has a value: "LOT = 5%" is one part.
    std::string part = words[i];
    while (i + 1 < words.size()) {
      const std::size_t eq = part.find('=');
      if (eq != std::string::npos && eq + 1 < part.size()) break;
      if (eq == std::string::npos && words[i + 1][0] != '=') break;
      part += words[++i];
    }
    std::string& slot = kind == 1 ? parts.lot : parts.dev;
    if (slot.empty()) slot = part;
  }
  return parts;
}

std::string BuildToleranceText(std::string_view keyword, std::string_view tracking,
                               std::string_view distribution, std::string_view value) {
  if (value.empty()) return {};
  std::string text(keyword);
  if (!tracking.empty() && !str_equal_nocase(tracking, "None")) text += "/" + std::string(tracking);
  if (!distribution.empty() && !str_equal_nocase(distribution, "Default"))
    text += "/" + std::string(distribution);
  text += "=";
  text += value;
  return text;
}

std::string JoinToleranceText(std::string_view value, std::string_view lot, std::string_view dev) {
  std::string text(value);
  if (!lot.empty()) text += " " + std::string(lot);
  if (!dev.empty()) text += " " + std::string(dev);
  return text;
}

}  // namespace orvx
