// Shared set-up of the circuit tests: services reset after each test, a new
// circuit document, and a failing-heap guard.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx::testing_support {

struct DocDeleter {
  void operator()(CCirDoc* doc) const { delete doc; }
};
using DocPtr = std::unique_ptr<CCirDoc, DocDeleter>;

class CircuitTest : public ::testing::Test {
 protected:
  void TearDown() override { FailNextHeapCalls(0); }

  DocPtr NewCircuit() {
    DocPtr doc(NewCircuitDocument());
    EXPECT_NE(doc, nullptr);
    return doc;
  }

  ScopedCircuitServicesReset circuitReset_;
  ScopedServicesReset servicesReset_;
};

// A definition with three pins at grid offsets (0,0), (2,0) and (0,2).
inline ComponentDef ThreePinDef(int type = 2) {
  ComponentDef def;
  def.name = "Test";
  def.type = type;
  def.pins = {{"A", "", 0, 0}, {"B", "", 2, 0}, {"C", "", 0, 2}};
  return def;
}

}  // namespace orvx::testing_support
