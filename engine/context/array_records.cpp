/*
 * Sizes an array record and turns an index list into a position in its row-major elements.
 */
#include "engine/context/array_records.h"

namespace orvx {

int ArrayDefinition::ElementCount() const {
  if (dimensions.empty()) return 0;
  long long count = 1;
  for (int d : dimensions) count *= d;
  return count > kMaxArrayElements ? 0 : static_cast<int>(count);
}

int ArrayDefinition::FlatIndex(const std::vector<int>& indexes) const {
  if (indexes.empty()) return 0;
  long long flat = 0;
  for (std::size_t k = 0; k < dimensions.size(); ++k) {
    // Missing trailing indexes count as 0, so {2} in a 3 by 4 array gives 2 * 4 + 0 = 8.
    const int at = k < indexes.size() ? indexes[k] : 0;
    if (at < 0 || at >= dimensions[k]) return -1;
    flat = flat * dimensions[k] + at;
  }
  return static_cast<int>(flat);
}

}  // namespace orvx
