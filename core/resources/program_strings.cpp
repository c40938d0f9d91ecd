// Texts of the program's string ids. Ids are fixed: callers, stored files
// and catalogues refer to them by number. A text that starts with "%E" or
// "%W" is an error or warning message (LoadResString turns the mark into
// "#E"/"#W"). "%1" in a text is a placeholder filled by the caller.
#include <algorithm>
#include <iterator>

#include "core/resources/string_table.h"

namespace orvx {
namespace {

struct StringEntry {
  int id;
  const char* text;
};

// Sorted by id.
constexpr StringEntry kProgramStrings[] = {
    {27, "Error"},
    {28, "Warning"},
    {264, "%EPlease enter a file name."},
    {15002, "%EOut of memory."},
    {15003, "Math library error: %s"},
    {15051, "Singular matrix."},
    {15099, "Floating-point error."},
    {15100, "Invalid floating-point operation."},
    {15101, "Denormal floating-point operand."},
    {15102, "Division by zero."},
    {15103, "Floating-point overflow."},
    {15104, "Floating-point underflow or system fault."},
    {15105, "Inexact floating-point result."},
    {15106, "Unemulated floating-point instruction."},
    {15107, "Square root of a negative number."},
    {15108, "Floating-point error."},
    {15109, "Floating-point stack overflow."},
    {15110, "Floating-point stack underflow."},
    {15111, "Unexpected hardware exception."},
    {15112, "Several floating-point errors at once."},
    {15159, "Access violation."},
    {15218, "%1 bytes"},
    {15219, "%1 KB"},
    {15221, "%1 MB"},
    {15240, "%1 GB"},
};

constexpr bool SortedById() {
  for (std::size_t i = 1; i < std::size(kProgramStrings); ++i)
    if (kProgramStrings[i - 1].id >= kProgramStrings[i].id) return false;
  return true;
}
static_assert(SortedById(), "keep the string table sorted by id, one text per id");

}  // namespace

std::string_view ProgramString(int id) {
  auto it = std::lower_bound(std::begin(kProgramStrings), std::end(kProgramStrings), id,
                             [](const StringEntry& e, int key) { return e.id < key; });
  if (it == std::end(kProgramStrings) || it->id != id) return {};
  return it->text;
}

}  // namespace orvx
