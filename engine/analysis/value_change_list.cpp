/*
 * Makes and drops the work records of a change list, one per caller's entry, and turns numbers
 * into text in the list's format.
 */
#include "engine/analysis/value_change_list.h"

#include <cstddef>
#include <new>

#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/number_format.h"
#include "core/str/str.h"

namespace orvx {

int ValueChangeList::AllocTargets() {
  Targets.reset();
  // Cast to size_t, a count of -1 would become a huge size; a count of 0 passes and gives an empty
  // vector, not an absent one.
  if (Count < 0) return kErrOutOfMemory;
  try {
    Targets.emplace(static_cast<std::size_t>(Count));
    for (ValueTarget& target : *Targets) target.Scope = Scope;
  } catch (const std::bad_alloc&) {
    Targets.reset();
    return kErrOutOfMemory;
  }
  return 0;
}

void ValueChangeList::Free() {
  Targets.reset();
  Entries = nullptr;
  Format = nullptr;
}

std::string ValueChangeList::FormatValue(double value) const {
  // Without a format, or with digits of 0 or less, 6 is used.
  const int digits = Format && Format->digits > 0 ? Format->digits : 6;
  const char letter = Format ? Format->letter : 0;
  return std::string(str_trim_blanks(FormatNumber(value, digits, letter, Format ? Format->formatFlags : 0)));
}

}  // namespace orvx
