// The parts of the program's string table, split by what the texts are for:
// messages (program_strings_messages.cpp), hints and prompts
// (program_strings_hints.cpp), names and labels (program_strings_labels.cpp).
// ProgramString looks an id up in each; an id has one text, so it stands in
// one part only.
#pragma once

#include <cstddef>
#include <span>

namespace orvx::program_strings {

struct Entry {
  int id;
  const char* text;
};

// Errors, warnings, questions and math error texts.
std::span<const Entry> Messages();
// Control hints, tool-bar prompts and the status texts of work in progress.
std::span<const Entry> Hints();
// Captions, menu items, column heads, file-dialog filters and report lines.
std::span<const Entry> Labels();

// The lookup searches each part by halves: its ids must rise.
constexpr bool SortedById(std::span<const Entry> table) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i - 1].id >= table[i].id) return false;
  return true;
}

}  // namespace orvx::program_strings
