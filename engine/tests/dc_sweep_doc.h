// A DC plot document whose limit fields are plain texts, for the sweep
// variables' tests.
#pragma once

#include <string>

#include "engine/context/documents.h"

namespace orvx::testing {

class SweepDoc : public CG2DDoc {
 public:
  SweepDoc() : CG2DDoc(2) {}
  std::string fields[8];
  std::string LimitFieldText(int field) override { return field >= 0 && field < 8 ? fields[field] : ""; }
};

}  // namespace orvx::testing
