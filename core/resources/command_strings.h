// The texts of the program's commands, by command id: the menu item's text
// (with its mnemonic) and the prompt, whose first line is what the status
// bar shows and whose second line is the button's tool tip. The string table
// falls back on the prompts, so a command id read as a string id gives its
// prompt.
#pragma once

#include <string_view>

namespace orvx {

// "&Save", empty for an id without a text.
std::string_view CommandMenuString(int commandId);
// "Saves the active document\nSave", empty for an id without a text.
std::string_view CommandPromptString(int commandId);

}  // namespace orvx
