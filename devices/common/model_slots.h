// Whether a device's model can be read: every family checks this before it
// reads its model's table, and a device whose model falls short is skipped
// by the set-up and the small-signal passes and fails its load.
#pragma once

#include <cstddef>

namespace orvx {

// The record's model is bound and holds at least `slots` values.
template <class Record>
bool Usable(const Record& record, std::size_t slots) {
  return record.model && record.model->ModelValues.size() >= slots;
}

}  // namespace orvx
