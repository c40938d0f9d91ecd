/*
 * Cuts a statement down to its file name by stepping over the command word, dropping the comment,
 * trimming blanks and removing a pair of quotes.
 */
#include "engine/spice/include_name.h"

#include "catalog/spice_dispatch.h"
#include "core/files/search_paths.h"
#include "core/text/char_class.h"
#include "engine/spice/spice_line_reader.h"

namespace orvx {
namespace {

inline constexpr int kMsgUnbalancedQuotes = 15047;

bool IsBlank(char c) { return HasClass(c, CC_BLANK); }

}  // namespace

int ResolveIncludeName(std::string& name, int* pathIndex, std::string_view line, std::string* pathText) {
  name.clear();
  if (pathText) pathText->clear();
  if (pathIndex) *pathIndex = -1;
  std::size_t i = 0;
  const std::string_view word = ReadCommandWord(line, &i);
  if (word.size() == 5 && KeywordLength(word, ".PATH") == 5) {
    std::size_t next = 0;
    const std::string_view rest = line.substr(i);
    const std::string_view kind = ReadCommandWord(rest, &next);
    // The word's end is counted from the start of rest, so it is added to i to stay an offset into
    // line.
    i += next;
    const int index = PathKindFromName(kind);
    if (pathIndex) *pathIndex = index;
    if (index == -1 && pathText) *pathText = std::string(kind);
  }
  std::size_t end = line.find(';', i);
  if (end == std::string_view::npos) end = line.size();
  std::string_view text = line.substr(i, end - i);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  const bool opens = !text.empty() && text.front() == '"';
  // The size test makes a lone quote count as opening only, which ends in 15047 with the name
  // still empty.
  const bool closes = text.size() >= 2 && text.back() == '"';
  if (opens != closes || (text.size() == 1 && text[0] == '"')) return kMsgUnbalancedQuotes;
  if (opens) {
    // Blanks inside the quotes go too: " a.lib " gives a.lib, and "" gives an empty name with
    // result 0.
    text = text.substr(1, text.size() - 2);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  }
  name = std::string(text);
  return 0;
}

}  // namespace orvx
