// Stepping tests: real expression evaluation without a circuit and a report
// host that keeps the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing {

class SteppingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    host.mainWindow = true;
    Services::SetReportHost(&host);
  }
  // Whether a shown message contains the text (in its body or a line).
  bool Shown(const std::string& text) const {
    for (const auto& m : host.dialogs) {
      if (m.text.find(text) != std::string::npos) return true;
      for (const auto& line : m.lines)
        if (line.label.find(text) != std::string::npos || line.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  ScopedServicesReset services;
  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
};

}  // namespace orvx::testing
