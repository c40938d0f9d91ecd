// The simulator option table: one row per option of the context's
// SimulatorOptions, shared by the global settings, the ".OPTIONS" reader and
// the write-back of option values into a circuit's text. Besides the rows
// live the program-wide option state: the marks that a statement gave an
// option, the two user integers VAR1 and VAR2 and the flag that a statement
// chose the integration method.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/context/thread.h"

namespace orvx {

// Value types of a row.
inline constexpr int kOptionInteger = 1;
inline constexpr int kOptionReal = 2;
inline constexpr int kOptionFlag = 3;     // the name alone sets 1
inline constexpr int kOptionBoolean = 4;  // the name alone sets 1; "=0" clears

struct OptionTableRow {
  const char* name;
  double SimulatorOptions::*real;           // real rows
  std::int32_t SimulatorOptions::*integer;  // the other rows
  const char* defaultText;
  const char* alternativeDefault;
  double minimum;
  double maximum;
  int type;
  bool zeroIsOff;  // 0 is accepted outside the range (the shunt options)
};

inline constexpr int kOptionRowCount = 55;
const std::array<OptionTableRow, kOptionRowCount>& OptionTable();

// Row of an upper-case name (exact comparison); -1 for none.
int FindOptionRow(std::string_view name);
// Row whose field is at that address within the options; -1 for none.
int FindOptionRowByField(const SimulatorOptions& options, const void* field);

// The value of a row's field as a double / stored from a double (integers
// through ClampToInt; flags and booleans 1 for non-zero).
double OptionValue(const SimulatorOptions& options, int row);
void SetOptionValue(SimulatorOptions& options, int row, double value);

// Every row from its default text (engineering suffixes and unit letters
// allowed), clamped to the row's range (0 stays for a zero-is-off row),
// and the trapezoidal integration method: the values of global settings
// that hold no texts of their own. With `all` 0 the rows a statement gave
// and a method a statement chose are kept.
void ApplyDefaultOptions(SimulatorOptions& options, int all);

// The mark a statement sets for the row (program-wide, read by the global
// settings so that a statement's value wins at the next run start).
bool OptionGiven(int row);
void MarkOptionGiven(int row);
void ClearOptionGivenMarks();

// Program-wide values that ".OPTIONS" sets for every context.
std::int32_t OptionVar1();
std::int32_t OptionVar2();
void SetOptionVar1(std::int32_t value);
void SetOptionVar2(std::int32_t value);
bool MethodGivenByOptions();
void SetMethodGivenByOptions(bool given);
// Clears the method a statement chose, at the start of every generation.
void ResetOptionLocks();

}  // namespace orvx
