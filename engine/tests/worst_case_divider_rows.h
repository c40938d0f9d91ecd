// The input rows of the worst-case tests' divider: R1 and R2 with 1 % LOT
// tolerances, bound to the tolerance table's inputs as the dialog binds
// them when it opens.
#pragma once

#include <string>

#include "engine/analysis/stepping/worst_case_rows.h"

namespace orvx::testing {

inline void AddDividerRows(WorstCaseInputs& inputs) {
  for (const char* name : {"R1", "R2"}) {
    WorstCaseRow row;
    row.partName = row.displayName = name;
    row.flags = 8 | 0x11;
    row.rawToleranceText = std::string("LOT") + kToleranceValueMark + "1%";
    inputs.rows.push_back(row);
  }
  inputs.AddRowInputs();
}

}  // namespace orvx::testing
