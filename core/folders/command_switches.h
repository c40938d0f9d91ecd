// Finding, taking and cutting the program's switches out of a command line
// (the program's own, a second instance's and the lines of AutoRun command
// files). A switch is found only at the start of a token, so an absolute path
// ("/home/x/debug/a.cir") is never taken for one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Finds switch_text (for example "/DEBUG") without regard to case, outside
// double quotes, at the start of a token (after white space, a closing quote
// or the start) and followed by the end, white space, a double quote, '/' or
// '='. Removes the switch text (the delimiter after it stays). With value
// (always emptied first): when, after white space, a double-quoted text with
// its closing quote follows, that text is the value and it is removed too
// with its quotes and the white space before it. Whether found or not, blanks
// are trimmed from both ends of text. Returns the position where the switch
// was, or -1.
int FindSwitch(std::string& text, std::string_view switch_text, std::string* value = nullptr);

// FindSwitch for '/' and one letter, without a value.
int FindLetterSwitch(std::string& text, char letter);

// The value of switch_text: the word after it, after white space or one '='
// ("/POINTS=400", "/POINTS 400"); the switch and its value are blanked out of
// text, which is then trimmed. default_value when the switch is absent.
std::string GetSwitchValue(std::string& text, std::string_view switch_text, std::string_view default_value);

// Takes the first argument that is not a switch: a '/' at the start of a token
// starts a switch that lasts to the next white space, unless the token has
// another '/' (a path); double quotes group blanks into the argument and are
// not copied; "<...>" groups (nested) are copied whole. The argument's
// characters are cut out of text, which is then trimmed. Empty when there is
// none.
std::string TakeFirstArgument(std::string& text);

// Analysis numbers of the analysis switches.
inline constexpr int kAnalysisSwitchNone = -1;
// Removes every analysis switch ("/T" 0, "/A" 1, "/D" 2, "/HD" 3, "/ID" 4,
// "/STABILITY" 5, "/DYNAMIC_AC" 6, "/DYNAMIC_DC" 7) and returns the number of
// the one that wins: "/STABILITY" before "/ID", "/HD", "/DYNAMIC_AC",
// "/DYNAMIC_DC", "/D", "/A", "/T"; -1 when none is there.
int GetAnalysisSwitch(std::string& text);

// Replaces every white-space character (9 to 13) by a blank.
void BlankWhitespace(std::string& text);

// At a double quote: moves pos past the closing quote and returns 1, or to
// the end and returns 0 when there is none. Elsewhere returns 1, pos kept.
int SkipQuotedText(std::string_view text, std::size_t& pos);

// The letters and underscores at pos (at most max_length of them; a digit
// stops), pos moved past them.
std::string CopyIdentifier(std::string_view text, std::size_t& pos, std::size_t max_length);

// The program's own command line, one entry per argument as the system gave
// it: blanks and quotes inside an argument are part of it, never separators.
using CommandArgs = std::vector<std::string>;
CommandArgs MakeCommandArgs(int argc, const char* const* argv);  // without argv[0]

// The argument that is switch_text (without regard to case), or switch_text
// followed by '=' and a value (then taken into value). The argument is
// removed; returns its index, or -1.
int FindSwitch(CommandArgs& args, std::string_view switch_text, std::string* value = nullptr);

}  // namespace orvx
