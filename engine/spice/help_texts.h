// The help texts a circuit carries in ".HELP" lines: a name, then its text
// in double quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// The names and texts of a circuit's ".HELP" lines; index i of one belongs
// to index i of the other.
struct HelpTextList {
  std::vector<std::string> names;
  std::vector<std::string> texts;
};
// Appends the name and text when the line is a ".HELP" statement (a text
// without its two quotes stores a warning in its place); other lines
// change nothing. True when the line was one.
bool ParseHelpCommand(HelpTextList& list, std::string_view line, int commentFlag);
// The text of the first name equal to the name without regard to case,
// else the empty string.
const std::string& LookupHelpText(const HelpTextList& list, std::string_view name);

}  // namespace orvx
