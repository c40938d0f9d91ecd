// The statement texts the attribute dialog's text area shows for parts
// that a statement of the circuit defines: the ".define" of a digital
// stimulus (named by its COMMAND) and the ".SUBCKT" block of a subcircuit
// (named by its NAME). Once the user has edited such a text only the name
// in it follows the attribute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Replaces the name that follows position `at` of the text (just after a
// keyword): blanks and comments (in the comment mode) are skipped; when
// nothing was skipped the name goes in with one blank on each side,
// otherwise it replaces the characters up to the next blank, ";" or the
// end of the text.
void ReplaceNameAfterKeyword(std::string& text, std::size_t at, std::string_view name, int commentMode);

// The name after ".define" in the text (after blanks and comments), ""
// when the text holds none.
std::string DefineNameInText(std::string_view text);
// The text after ".define" and its name (the stimulus pattern lines); the
// whole text when it does not start with ".define".
std::string StimulusBody(std::string_view text, int commentMode);

// A stimulus COMMAND as a definition name: at most 99 characters, upper
// case, every blank removed, "_" in front when its first character cannot
// start an identifier (*prefixed set then).
std::string StimulusDefineName(std::string_view command, bool* prefixed);

// The text area of a subcircuit whose definition is found nowhere:
// ".SUBCKT name pin1 pin2 \r\n.ENDS name" (pin names cut to 40 characters).
std::string FreshSubcktText(std::string_view name, const std::vector<std::string>& pins);
// A subcircuit text the user typed, renamed: carriage returns removed, the
// names after "\n.ENDS" and after ".SUBCKT" replaced.
void RenameSubcktText(std::string& text, std::string_view name);

}  // namespace orvx
