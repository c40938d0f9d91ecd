#include "engine/analysis/value_change_list.h"

#include <cstddef>
#include <new>

#include "core/errors/result_codes.h"

namespace orvx {

int ValueChangeList::AllocEntries() {
  entries.reset();
  if (count < 0) return kErrOutOfMemory;
  try {
    entries.emplace(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    entries.reset();
    return kErrOutOfMemory;
  }
  return 0;
}

void ValueChangeList::Free() {
  entries.reset();
  changes = nullptr;
  valueFormat = nullptr;
}

}  // namespace orvx
