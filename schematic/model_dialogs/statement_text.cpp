/*
 * Finds, extracts and replaces names in statement texts by scanning characters, without parsing
 * the statement. The functions that read a text through SkipFrom copy their view into a string
 * first, because the blank and comment skipper walks a pointer and needs the terminating null.
 * Renaming edits the caller's string in place.
 */
#include "schematic/model_dialogs/statement_text.h"

#include <algorithm>
#include <cctype>

#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"

namespace orvx {

namespace {

constexpr std::string_view kDefine = ".define";

// Blanks and comments skipped from `at`; the new position.
std::size_t SkipFrom(const std::string& text, std::size_t at, int commentMode) {
  // The limit keeps the pointer inside the text, at worst on its terminating null.
  const char* p = text.c_str() + std::min(at, text.size());
  SkipBlanksAndComments(&p, commentMode);
  return static_cast<std::size_t>(p - text.c_str());
}

// Does not check that the word ends there: ".defined" passes for ".define", so a caller that cares
// must test the next character.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  return text.size() >= at + word.size() && str_equal_nocase(text.substr(at, word.size()), word);
}

}  // namespace

void ReplaceNameAfterKeyword(std::string& text, std::size_t at, std::string_view name, int commentMode) {
  at = std::min(at, text.size());
  const std::size_t start = SkipFrom(text, at, commentMode);
  // Nothing skipped means no separator follows the keyword, as at the end of the text: ".SUBCKT"
  // with the name AMP becomes ".SUBCKT AMP ".
  if (start == at) {
    text.insert(at, " " + std::string(name) + " ");
    return;
  }
  std::size_t end = start;
  while (end < text.size() && !HasClass(text[end], CC_BLANK) && text[end] != ';') ++end;
  text.replace(start, end - start, name);
}

std::string DefineNameInText(std::string_view view) {
  const std::string text(view);
  std::size_t p = SkipFrom(text, 0, 1);
  if (!StartsWithNoCase(text, p, kDefine)) return {};
  p += kDefine.size();
  // Rejects a longer word such as ".defined" and a keyword that ends the text.
  if (p >= text.size() || !HasClass(text[p], CC_BLANK)) return {};
  while (p < text.size() && HasClass(text[p], CC_BLANK)) ++p;
  std::size_t end = p;
  while (end < text.size() && HasClass(text[end], CC_IDENT)) ++end;
  return text.substr(p, end - p);
}

std::string StimulusBody(std::string_view view, int commentMode) {
  const std::string text(view);
  std::size_t p = SkipFrom(text, 0, commentMode);
  // Even without the keyword, leading blanks and comments are left off.
  if (!StartsWithNoCase(text, p, kDefine)) return text.substr(p);
  p += kDefine.size();
  while (p < text.size() && HasClass(text[p], CC_BLANK)) ++p;
  while (p < text.size() && HasClass(text[p], CC_IDENT)) ++p;
  while (p < text.size() && HasClass(text[p], CC_BLANK)) ++p;
  return text.substr(p);
}

std::string StimulusDefineName(std::string_view command, bool* prefixed) {
  std::string name;
  // The 99 characters are counted before blanks are removed, and the "_" comes on top, so a result
  // can reach 100. An empty command gives an empty name without a prefix.
  for (const char c : command.substr(0, 99))
    if (!HasClass(c, CC_BLANK)) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool prefix = !name.empty() && !HasClass(name.front(), CC_IDENT_START);
  if (prefix) name.insert(name.begin(), '_');
  if (prefixed) *prefixed = prefix;
  return name;
}

std::string FreshSubcktText(std::string_view name, const std::vector<std::string>& pins) {
  std::string text = ".SUBCKT " + std::string(name) + " ";
  for (const std::string& pin : pins) text += pin.substr(0, 40) + " ";
  text += "\r\n.ENDS " + std::string(name);
  return text;
}

void RenameSubcktText(std::string& text, std::string_view name) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  // Gives the position just after the first occurrence of the keyword, in any letter case. It
  // searches afresh on each call, so the first replacement cannot leave the second with a stale
  // position.
  auto after = [&](std::string_view keyword) -> std::size_t {
    for (std::size_t p = 0; p + keyword.size() <= text.size(); ++p)
      if (str_equal_nocase(std::string_view(text).substr(p, keyword.size()), keyword))
        return p + keyword.size();
    return std::string::npos;
  };
  // The newline in the keyword means only an .ENDS at the beginning of a line is renamed, not one
  // inside a line.
  if (const std::size_t at = after("\n.ENDS"); at != std::string::npos)
    ReplaceNameAfterKeyword(text, at, name, 1);
  if (const std::size_t at = after(".SUBCKT"); at != std::string::npos)
    ReplaceNameAfterKeyword(text, at, name, 1);
}

}  // namespace orvx
