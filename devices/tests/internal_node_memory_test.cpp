// Running out of memory while a BSIM4 device makes an internal node, through
// this test binary's operator new (it fails once, at a chosen allocation of
// the current thread, and every allocation of the node's creation is tried
// in turn): the creation reports 15002, never lets the exception out, and a
// later creation of the same device makes no node.
#include <gtest/gtest.h>

#include <string>

#include "core/errors/result_codes.h"
#include "core/tests/failing_operator_new.h"
#include "devices/bsim4/bsim4.h"
#include "devices/tests/device_fixture.h"

namespace orvx::testing {
namespace {

class InternalNodeMemory : public DeviceTest {};

TEST_F(InternalNodeMemory, AFailedAllocationGivesOutOfMemory) {
  DrawingItem* part = Part("M1");
  std::string suffix;
  int code = 0, nodesBefore = 0;
  const int failures = FailEachAllocationInTurn(
      [&](long k) {
        suffix = "_GATE_INT" + std::to_string(k);
        code = 0;
        nodesBefore = t.nodeCount;
        FailAllocation(k);
        BSIM4NewNode(t, part, suffix.c_str(), &code);
      },
      [&](long k) {
        EXPECT_EQ(code, kErrOutOfMemory) << k;
        // The device's next node is not made once a creation has failed.
        EXPECT_EQ(BSIM4NewNode(t, part, "_BODY_INT", &code), 0);
        EXPECT_EQ(code, kErrOutOfMemory);
        EXPECT_LE(t.nodeCount, nodesBefore + 1);
      },
      [&] {
        // Every allocation of the creation has been made to fail once.
        EXPECT_EQ(code, 0);
        EXPECT_EQ(t.nameTries.FindNode("M1" + suffix), t.nodeCount);
      },
      10000);
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace orvx::testing
