// Texts of the program's string ids. Ids are fixed: callers, stored files
// and catalogues refer to them by number. A text that starts with "%E" or
// "%W" is an error or warning message (LoadResString turns the mark into
// "#E"/"#W"). "%1" in a text is a placeholder filled by the caller.
#include <algorithm>
#include <iterator>

#include "core/resources/string_table.h"

namespace orvx {
namespace {

// Keeps the program's texts in one constant table and hands out the text that belongs to an id.
// SortedById checks the order of the table while the program is being compiled, and ProgramString
// relies on that order when it searches by halves. A lookup changes nothing and needs no set-up
// call, since the rows are compile-time constants. The text comes back exactly as stored, with its
// marks and placeholders still in it, so the caller does the filling in.
struct StringEntry {
  // Search key, unique in the table. Gaps are fine (10409 is followed by 10411), and two ids may
  // carry the same wording, as 10896 and 10898 do.
  int id;
  // Must not be null, because ProgramString builds a string_view from it. Where a text has several
  // %s, their order is part of the contract with the caller: 10402 takes the name first and the
  // expression second, so rewording must not swap them. To printf a leading "%E" is a conversion
  // that takes a double, so the mark has to be turned before such a text serves as a format.
  const char* text;
};

// Sorted by id.
constexpr StringEntry kProgramStrings[] = {
    {1, "%EUnknown operation in an expression."},
    {27, "Error"},
    {28, "Warning"},
    {264, "%EPlease enter a file name."},
    {5355, "%EThe file is not of the expected type."},
    {10109, ".TXT .LOG .LST .OUT"},
    {10401, "%EUnknown name in the expression %s."},
    {10402, "%EUnknown name %s in the expression %s."},
    {10403, "%EMissing operand in the expression %s."},
    {10404, "%EInvalid number %s in the expression %s."},
    {10405, "%EA closing bracket has no opening bracket in the expression %s."},
    {10406, "%EAn opening bracket has no closing bracket in the expression %s."},
    {10407, "%EMissing operator in the expression %s."},
    {10408, "%ENode %s is not in the circuit (expression %s)."},
    {10409, "%EToo many nested function calls in the expression %s."},
    {10411, "%EThe expression is empty.%s"},
    {10413, "%ENo part is named %s (%s)."},
    {10416, "%E%s does not apply to the part %s."},
    {10418, "%EThe arguments of %s cannot be expressions."},
    {10419, "%EToo few arguments for %s."},
    {10420, "%EToo many arguments for %s."},
    {10421, "%E%s is not available in harmonic distortion analysis."},
    {10422, "%E%s, argument %s: the name is not allowed here (expression %s)."},
    {10423, "%ECASE cannot be used inside CASE."},
    {10424, "%EDigital values must be compared in pairs with == or !=."},
    {10425, "%E%s can only be used in a plotted or post-run expression."},
    {10426, "%E%s is not available in AC analysis."},
    {10427, "%E%s is not available in DC analysis."},
    {10428, "%E%s is not available in transient analysis."},
    {10429, "%EThe expression mixes the display kinds %s."},
    {10430, "%E%s needs an odd number of arguments."},
    {10431, "%EThe expression is nested too deeply."},
    {10432, "%E%s is not available here."},
    {10433, "%EThe SERIES index %s is a reserved or already used name."},
    {10434, "%E%s is not available here."},
    {10435, "%ENo waveform matches %s."},
    {10436, "%EThe name %s is not allowed here (expression %s)."},
    {10437, "%EThe second argument of DER must be a variable: %s (expression %s)."},
    {10439, "%ELAST needs a constant count of 0 or more."},
    {10440, "%EA '?' has no matching ':'."},
    {10441, "%EA ':' has no matching '?'."},
    {10443, "%E'%s' not found."},
    {10444, "%EExpression too complex: the evaluation stack is full."},
    {10445, "%ERNDI needs a positive interval."},
    {10446, "%E%s needs %s arguments: too few given."},
    {10447, "%E%s needs %s arguments: too many given."},
    {10450, "%EDefinitions are nested too deeply."},
    {10452, "%E%s cannot be used here."},
    {10453, "%EThe PROD index %s is a reserved or already used name."},
    {10456, "%E%s is not available in intermodulation distortion analysis."},
    {10459, "%E%s cannot be used with stored waveforms."},
    {10465, "%E%s is not available in stability analysis."},
    {10466, "%EThis function cannot be combined with other functions: %s."},
    {10467, "%EA name of the expression is not available here."},
    {10820, "%EA .SPICE block cannot stand inside SPICE text."},
    {10868, "%EA definition refers to itself, directly or through other definitions."},
    {10880, "%EThe function %s needs its arguments in parentheses."},
    {10881, "%EDefinitions expand without end (too many replacements or too deeply nested)."},
    {10882, "%E%s: the name is missing."},
    {10884, "%EA function is called with the wrong number of arguments."},
    {10885, "%E%s is defined twice."},
    {10886, "%E%s: invalid name."},
    {10889, "%E%s is a built-in name and cannot be used here."},
    {10890, "%E%s: the tolerance has no closing '}'."},
    {10896, "%EThe part name %s is used twice."},
    {10897, "%EThe name %s holds characters a name may not have."},
    {10898, "%EThe part name %s is used twice."},
    {10899, "The part name %s holds characters a name may not have. Rename the parts that have such names?"},
    {10900, "%EThe part name %s holds characters a name may not have."},
    {10905, "%EUnknown statement %s."},
    {10907, "%EInclude files are nested too deeply (at most 14 levels)."},
    {10931, "%EThis line of SPICE text cannot be read."},
    {10936, "%E%s: the name is already the name of an array, variable or measurement."},
    {10960, "%EA group prefix in a file name has no closing '>'."},
    {11036, "%EOnly .MEASURE and .END_MEASURE statements may follow .BEGIN_MEASURE: %s"},
    {11350, "%E.ELSE without an open .IF, or a second .ELSE in one block."},
    {11351, "%E.ELIF without an open .IF, or after the .ELSE of its block."},
    {11352, "%E.ENDIF without an open .IF."},
    {11354, "%E.IF blocks are nested too deeply (at most 50 levels)."},
    {11900, "%EMissing %s."},
    {11902, "%EExpected %s but found %s."},
    {11903, "%EUnexpected text at the end of the statement: %s"},
    {11904, "%EUnexpected text: %s"},
    {12517, "%EThe macro file is not a circuit file."},
    {13781, "%E%s only exists during a run and cannot be used in %s."},
    {14051, "%EThe library file %s has a version this program cannot read."},
    {15002, "%EOut of memory."},
    {15003, "Math library error: %s"},
    {15047, "%EA name or folder list must have double quotes at both ends or at neither: %s"},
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
    {17918, "Preparing storage for the data points..."},
    // Labels of the number display formats ("%d" is the digit count).
    {18451, "Exponent, %d digits"},
    {18452, "Engineering, %d digits"},
    {18453, "Fixed, %d decimals"},
    {18454, "General, %d digits"},
    {19891, "%EOnly a LOT tolerance can be given on a definition."},
    {19892, "%EA tolerance in percent needs a value that is a number."},
    {19893, "%E%s: a name must start with a letter or '_'."},
    {19894, "%EA function cannot have a tolerance."},
    // Labels of the DC sweep's source fields (the other limit-field labels
    // are control texts of the limits dialog templates).
    {20921, "Variable 1"},
    {20922, "Range 1"},
    {20924, "Variable 2"},
    {20925, "Range 2"},
};

// Demands strictly rising ids, so a repeated id fails just as a misplaced one does. Being
// constexpr, it can run inside the static_assert below and costs nothing at run time.
constexpr bool SortedById() {
  // Starts at 1 because each row is compared with the one before it. For the neighbours 10409 and
  // 10411 the test 10409 >= 10411 is false and the loop goes on; a second row 10409 would make it
  // true and end the check.
  for (std::size_t i = 1; i < std::size(kProgramStrings); ++i)
    if (kProgramStrings[i - 1].id >= kProgramStrings[i].id) return false;
  // Comparing neighbours is enough: if each id is below the next, the whole table rises.
  return true;
}
// Stops the build when a row is added in the wrong place. Without it the binary search could miss
// rows that are present, and of two rows with one id it would only ever return the first.
static_assert(SortedById(), "keep the string table sorted by id, one text per id");

}  // namespace

// Takes any int, including zero and negative values; an id without a row gives an empty view. No
// row has an empty text, so an empty result always means that the id is unknown.
std::string_view ProgramString(int id) {
  // Finds the first row whose id is not below the wanted one, which need not be a match: 10410 has
  // no row and lands on 10411, while 20926 lies past the last row and gives the end.
  auto it = std::lower_bound(std::begin(kProgramStrings), std::end(kProgramStrings), id,
                             [](const StringEntry& e, int key) { return e.id < key; });
  // The end test has to come first, since the end iterator must not be dereferenced. The id test
  // then turns away a near miss such as 10411 for 10410. The view returned here has a null data
  // pointer, so check for empty before passing data() to a C function.
  if (it == std::end(kProgramStrings) || it->id != id) return {};
  // The view points at a string literal, so it stays valid for the whole run and nobody has to
  // free it. Its length leaves out the terminating zero, which still follows the text in memory.
  return it->text;
}

}  // namespace orvx
