/*
 * Describes each simulator option by a table row with its field, default texts and limits, and
 * reads, writes and resets a SimulatorOptions record through those rows. A row's index is the
 * handle that links the lookups, the value access and the marks of options given explicitly.
 * ApplyDefaultOptions consults these marks to decide which fields to leave alone. The marks and
 * the two extra variables are shared by the whole process, whereas the values live in whichever
 * record the caller passes.
 */
#include "engine/devices/modes.h"
#include "engine/context/option_table.h"

#include <atomic>

#include "core/numbers/engineering_numbers.h"

namespace orvx {
namespace {

using O = SimulatorOptions;
// The largest 32-bit signed integer, which a double holds exactly.
constexpr double kIntMax = 2147483647.0;

// Sets the real member pointer and leaves the integer one null. Exactly one of the two is set in a
// row, and the code below tells the kinds apart by testing row.real.
constexpr OptionTableRow Real(const char* name, double O::*field, const char* def, const char* alt, double lo,
                              double hi, bool zeroIsOff = false) {
  return {name, field, nullptr, def, alt, lo, hi, kOptionReal, zeroIsOff};
}
// The counterpart for 32-bit fields. Flags and booleans also live in such fields and differ by
// type alone, which decides whether a value is stored as a number or reduced to 0 or 1.
constexpr OptionTableRow Int(const char* name, std::int32_t O::*field, const char* def, const char* alt,
                             double lo, double hi, int type = kOptionInteger) {
  return {name, nullptr, field, def, alt, lo, hi, type, false};
}

// In the order the global settings and the files keep them.
constexpr std::array<OptionTableRow, kOptionRowCount> kRows = {{
    Real("ABSTOL", &O::ABSTOL, "1pA", "1uA", 1e-18, 1),
    Real("CHGTOL", &O::CHGTOL, ".01pC", "1nC", 1e-30, 1),
    Real("DEFAD", &O::DEFAD, "0", "0", 0, 1e30),
    Real("DEFAS", &O::DEFAS, "0", "0", 0, 1e30),
    Real("DEFL", &O::DEFL, "100u", "100u", 1e-15, 1e30),
    Real("DEFW", &O::DEFW, "100u", "100u", 1e-15, 1e30),
    Real("DEFNRD", &O::DEFNRD, "0", "0", 0, 1e30),
    Real("DEFNRS", &O::DEFNRS, "0", "0", 0, 1e30),
    Real("DEFPD", &O::DEFPD, "0", "0", 0, 1e30),
    Real("DEFPS", &O::DEFPS, "0", "0", 0, 1e30),
    Real("DIGDRVF", &O::DIGDRVF, "2", "2", 1, 1e30),
    Real("DIGDRVZ", &O::DIGDRVZ, "20K", "20K", 1, 1e30),
    Int("DIGERRDEFAULT", &O::DIGERRDEFAULT, "20", "20", 1, kIntMax),
    Int("DIGERRLIMIT", &O::DIGERRLIMIT, "0", "0", 0, kIntMax),
    Real("DIGFREQ", &O::DIGFREQ, "10GHz", "10GHz", 1, 1e30),
    Int("DIGINITSTATE", &O::DIGINITSTATE, "0", "0", 0, kIntMax),
    Int("DIGIOLVL", &O::DIGIOLVL, "2", "2", 1, 5),
    Int("DIGMNTYMX", &O::DIGMNTYMX, "2", "2", 0, 5),
    Real("DIGMNTYSCALE", &O::DIGMNTYSCALE, "0.4", "0.4", 0, 1),
    Real("DIGOVRDRV", &O::DIGOVRDRV, "3", "3", 1, 1e30),
    Real("DIGTYMXSCALE", &O::DIGTYMXSCALE, "1.6", "1.6", 1, 1e30),
    Real("DIODE_MAX_IS", &O::DIODE_MAX_IS, "1e-6", "1e-6", 1e-25, 1e50),
    Real("GMIN", &O::GMIN, "1p", "1n", 1e-20, 1e30),
    Int("INTERPOLATION_ORDER", &O::INTERPOLATION_ORDER, "2", "3", 1, 5),
    Int("ITL1", &O::ITL1, "100", "200", 1, kIntMax),
    Int("ITL2", &O::ITL2, "50", "50", 1, kIntMax),
    Int("ITL4", &O::ITL4, "10", "50", 1, kIntMax),
    Int("NOOUTMSG", &O::NOOUTMSG, "0", "0", 0, 1, kOptionFlag),
    Real("PIVREL", &O::PIVREL, "1m", "1m", 1e-50, 1),
    Real("PIVTOL", &O::PIVTOL, ".1p", ".1p", 1e-50, 1),
    Real("RELTOL", &O::RELTOL, "1m", "10m", 1e-50, 1),
    Real("SANDH_PRECISION", &O::SANDH_PRECISION, "1e-4", "1e-4", 1e-7, 1e-3),
    Real("SD", &O::SD, "2.58", "2.58", 1, 10),
    Int("SEED", &O::SEED, "0", "0", -1, kIntMax),
    Real("TEMP", &O::TEMP, "27", "27", 0, 500),
    Real("TNOM", &O::TNOM, "27", "27", 0, 50),
    Real("TRTOL", &O::TRTOL, "7", "7", 1, 100),
    Int("TRYTOCOMPACT", &O::TRYTOCOMPACT, "0", "0", 0, 1, kOptionFlag),
    Real("VNTOL", &O::VNTOL, "1u", "1m", 1e-30, 1e30),
    Int("WIDTH", &O::WIDTH, "80", "80", 10, 1000),
    Int("PRIVATEDIGITAL", &O::PRIVATEDIGITAL, "0", "0", 0, 1, kOptionBoolean),
    Int("PRIVATEANALOG", &O::PRIVATEANALOG, "1", "1", 0, 1, kOptionBoolean),
    Int("PERFORM_M", &O::PERFORM_M, "2", "2", 0, 10),
    Real("RMIN", &O::RMIN, "1u", "1u", 1e-30, 1e30),
    Real("R_NODE_GND", &O::R_NODE_GND, "1e12", "1e6", 1e-30, 1e30),
    Int("PATH_TO_GROUND", &O::PATH_TO_GROUND, "1", "1", 0, 1, kOptionBoolean),
    Int("VOLTAGE_LOOP_CHECK", &O::VOLTAGE_LOOP_CHECK, "1", "1", 0, 1, kOptionBoolean),
    Int("FLOATING_NODES_CHECK", &O::FLOATING_NODES_CHECK, "0", "0", 0, 1, kOptionBoolean),
    Int("NUMERIC_DERIVATIVE", &O::NUMERIC_DERIVATIVE, "0", "0", 0, 1, kOptionBoolean),
    Real("LTHRESH", &O::LTHRESH, "1.5", "1.5", -1e30, 1e30),
    Real("LONE", &O::LONE, "3.5", "3.5", -1e30, 1e30),
    Real("LZERO", &O::LZERO, ".3", ".3", -1e30, 1e30),
    Real("CSHUNT", &O::CSHUNT, "0", "0", 1e-25, 1e10, true),
    Real("RSHUNT", &O::RSHUNT, "0", "0", 1e-25, 1e50, true),
    Real("RP_FOR_ISOURCE", &O::RP_FOR_ISOURCE, "0", "0", 1e-25, 1e50, true),
}};

// Runs parallel to kRows by index, so a mark belongs to a row's position. Each mark is atomic by
// itself; a pass over all of them is not one atomic step.
std::array<std::atomic<int>, kOptionRowCount> g_given{};
std::atomic<std::int32_t> g_var1{0}, g_var2{0};
std::atomic<bool> g_methodGiven{false};

}  // namespace

const std::array<OptionTableRow, kOptionRowCount>& OptionTable() { return kRows; }

// The comparison is exact, so "reltol" does not find RELTOL. Check for -1 before using the result
// as a row: the accessors cast it to an unsigned index without a test.
int FindOptionRow(std::string_view name) {
  for (int i = 0; i < kOptionRowCount; ++i)
    if (name == kRows[static_cast<std::size_t>(i)].name) return i;
  return -1;
}

// Compares addresses, so the field must lie in this very record: &options.GMIN gives 22, while the
// same field of another record gives -1.
int FindOptionRowByField(const SimulatorOptions& options, const void* field) {
  for (int i = 0; i < kOptionRowCount; ++i) {
    const OptionTableRow& row = kRows[static_cast<std::size_t>(i)];
    // Both kinds of address become const void pointers so that double and integer fields can be
    // compared with the one argument.
    const void* at = row.real ? static_cast<const void*>(&(options.*row.real))
                              : static_cast<const void*>(&(options.*row.integer));
    if (at == field) return i;
  }
  return -1;
}

// The row must be a valid index. Widening a 32-bit integer to double loses nothing.
double OptionValue(const SimulatorOptions& options, int row) {
  const OptionTableRow& r = kRows[static_cast<std::size_t>(row)];
  return r.real ? options.*r.real : static_cast<double>(options.*r.integer);
}

// Stores without applying the row's minimum and maximum, and does not mark the option as given. A
// value that should survive a later ApplyDefaultOptions with all at 0 also needs MarkOptionGiven.
void SetOptionValue(SimulatorOptions& options, int row, double value) {
  const OptionTableRow& r = kRows[static_cast<std::size_t>(row)];
  if (r.real)
    options.*r.real = value;
  else if (r.type == kOptionInteger)
    options.*r.integer = ClampToInt(value);
  else
    options.*r.integer = value != 0 ? 1 : 0;
}

// With all non-zero every row is reset, given or not; with 0 the marked rows keep their present
// values. The marks themselves are left as they are.
void ApplyDefaultOptions(SimulatorOptions& options, int all) {
  for (int i = 0; i < kOptionRowCount; ++i) {
    if (!all && OptionGiven(i)) continue;
    const OptionTableRow& r = kRows[static_cast<std::size_t>(i)];
    int error = 0;
    double value = ParseNumber(r.defaultText, &error);
    // A default text that does not parse counts as 0 and then meets the limits below like any
    // other value.
    if (error) value = 0;
    // CSHUNT defaults to 0 with a minimum of 1e-25; without the zeroIsOff exception, 0 would be
    // raised to 1e-25 and the option would no longer be off.
    if (!(value == 0 && r.zeroIsOff)) value = value < r.minimum ? r.minimum : value > r.maximum ? r.maximum : value;
    if (r.real)
      options.*r.real = value;
    else
      options.*r.integer = r.type == kOptionInteger ? ClampToInt(value) : (value != 0 ? 1 : 0);
  }
  // The integration method has no row in the table, so it carries a mark of its own and is reset
  // separately.
  if (all || !MethodGivenByOptions()) options.integrationMethod = kMethodTrapezoidal;
}

bool OptionGiven(int row) { return g_given[static_cast<std::size_t>(row)].load() != 0; }
void MarkOptionGiven(int row) { g_given[static_cast<std::size_t>(row)].store(1); }
// Clears the row marks only; the integration method's mark stays until ResetOptionLocks or
// SetMethodGivenByOptions changes it.
void ClearOptionGivenMarks() {
  for (auto& mark : g_given) mark.store(0);
}

// These two variables stand outside the table: neither ApplyDefaultOptions nor the clearing of
// marks touches them.
std::int32_t OptionVar1() { return g_var1.load(); }
std::int32_t OptionVar2() { return g_var2.load(); }
void SetOptionVar1(std::int32_t value) { g_var1.store(value); }
void SetOptionVar2(std::int32_t value) { g_var2.store(value); }
bool MethodGivenByOptions() { return g_methodGiven.load(); }
void SetMethodGivenByOptions(bool given) { g_methodGiven.store(given); }
// Releases just the integration method, so the next ApplyDefaultOptions sets it to trapezoidal
// even with all at 0; options marked by row remain protected.
void ResetOptionLocks() { g_methodGiven.store(false); }

}  // namespace orvx
