/*
 * Holds the table of built-in texts and its length, which the header's extern declarations make
 * visible to other sources despite the const.
 */
#include "core/errors/error_strings.h"

namespace orvx {

// The ids are not in ascending order (15051 stands before 15003), so a lookup cannot rely on
// binary search.
const BuiltInString kErrorStrings[] = {
    {27, "Error"},
    {28, "Warning"},
    {264, "%EPlease enter a file name."},
    {15002, "Out of memory."},
    {15051, "Singular matrix."},
    {15003, "Math library error: %s"},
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
};
// Computed from the array, so new entries are counted without a change here.
const int kErrorStringCount = static_cast<int>(sizeof kErrorStrings / sizeof kErrorStrings[0]);

}  // namespace orvx
