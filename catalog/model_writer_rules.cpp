// Parameter selection of .MODEL statements.

#include "catalog/model_writer_rules.h"

#include "catalog/model_types.h"

namespace orvx {
namespace {

constexpr int kTlineRow = 7;
constexpr int kTlineFirstLossy = 4;
constexpr int kTlineLastLossy = 19;

// An index outside the span reads as false, so flag spans shorter than the row can be probed.
bool At(std::span<const bool> flags, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < flags.size() &&
         flags[static_cast<std::size_t>(index)];
}

}  // namespace

bool IsModelParameterWritten(int row, int index, std::span<const double> values, std::span<const bool> given,
                             std::span<const bool> givenAsText) {
  const ModelParameter* p = ModelParamRecord(row, index);
  if (p == nullptr || static_cast<std::size_t>(index) >= values.size()) return false;

  if (row == kTlineRow) {
    bool lossy = false;
    for (int i = kTlineFirstLossy; i <= kTlineLastLossy; ++i) lossy = lossy || At(given, i);
    const bool inLossyGroup = index >= kTlineFirstLossy && index <= kTlineLastLossy;
    // One given flag in the lossy range switches the whole row: records 0 to 3 are then left out
    // even when given. With none set, the lossy records are left out.
    if (inLossyGroup != lossy) return false;
  }

  const double value = values[static_cast<std::size_t>(index)];
  // This comes before the always-written test, so even such a record is omitted while it has no
  // value.
  if (IsNotGiven(value)) return false;
  if (p->ValueType == kValueText) return At(given, index);
  if ((p->Flags & kParamWritten) == 0) return At(givenAsText, index);
  // Reached only with kParamWritten set; the always-written flag has no effect without it.
  if ((p->Flags & kParamAlwaysWritten) != 0) return true;
  return value != p->Default(ModelTypeRow(row).Polarity);
}

}  // namespace orvx
