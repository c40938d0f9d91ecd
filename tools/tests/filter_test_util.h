// A design record for the designer's tests: every stage cell is available.
#pragma once

#include <string>

#include "tools/filters/filter_design.h"

namespace orvx::testing {

class TestFilter : public CFilter {
 public:
  std::string GetStageCellName(bool, int, int) const override { return "CELL"; }
};

}  // namespace orvx::testing
