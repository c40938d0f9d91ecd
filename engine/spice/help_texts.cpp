/*
 * Splits a .HELP line into a name and a quoted text, stores them at the same index of two lists,
 * and finds a text again by scanning the names.
 */
#include "engine/spice/help_texts.h"

#include <strings.h>

#include "core/str/str.h"
#include "core/text/spice_field.h"
#include "engine/spice/dot_keywords.h"

namespace orvx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

bool ParseHelpCommand(HelpTextList& list, std::string_view line, int commentFlag) {
  const std::size_t keyword = MatchDotKeyword(line, kDotHelp);
  if (keyword == 0) return false;
  std::string buffer(line.substr(keyword));
  const char* p = buffer.c_str();
  SkipBlanksAndComments(&p, commentFlag);
  const char* nameStart = p;
  while (*p && !IsBlank(*p)) ++p;
  const std::string name(nameStart, p);
  SkipBlanksAndComments(&p, commentFlag);
  const std::string_view value = str_trim_blanks(p);
  std::string text;
  // At least two characters are required so that a lone quote cannot serve as both ends; quotes
  // inside the text stay.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    text = std::string(value.substr(1, value.size() - 2));
  } else {
    text = "Warning Missing Quotes on .help command for '" + name + "'.";
  }
  // A repeated name is appended as well, but the lookup stops at the first match, so the earlier
  // text wins.
  list.names.push_back(name);
  list.texts.push_back(std::move(text));
  return true;
}

const std::string& LookupHelpText(const HelpTextList& list, std::string_view name) {
  // Static, so the returned reference outlives the call.
  static const std::string kEmpty;
  for (std::size_t i = 0; i < list.names.size() && i < list.texts.size(); ++i)
    if (list.names[i].size() == name.size() &&
        strncasecmp(list.names[i].data(), name.data(), name.size()) == 0)
      return list.texts[i];
  return kEmpty;
}

}  // namespace orvx
