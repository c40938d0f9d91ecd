// Finding the program's switches in a command line. A switch is found only at
// the start of a token, so an absolute path ("/home/x/debug/a.cir") is never
// taken for one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Finds switch_text (for example "/DEBUG") without regard to case, outside
// double quotes, at the start of a token and followed by the end, a blank, a
// double quote, '/' or '='. Removes it from text; with value, a double-quoted
// value right after it (after '=' or blanks) is taken and removed too.
// Returns the position where the switch was, or -1.
int FindSwitch(std::string& text, std::string_view switch_text, std::string* value = nullptr);

// The program's own command line, one entry per argument as the system gave
// it: blanks and quotes inside an argument are part of it, never separators.
using CommandArgs = std::vector<std::string>;
CommandArgs MakeCommandArgs(int argc, const char* const* argv);  // without argv[0]

// The argument that is switch_text (without regard to case), or switch_text
// followed by '=' and a value (then taken into value). The argument is
// removed; returns its index, or -1.
int FindSwitch(CommandArgs& args, std::string_view switch_text, std::string* value = nullptr);

}  // namespace orvx
