// A drawn schematic generated end to end: numbered pages, the scope mapping
// of the expansion, the part handlers and passes of generation, then the
// operating point, compared with hand values and the reference simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "devices/tests/schematic_context.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/device_fixture.h"
#include "devices/tests/generated_operating_point.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/tests/reference_simulator.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

TEST(SchematicGeneration, BatteryAndTwoResistors) {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  InstallExpansionHandlers();
  InstallDeviceFamilies();

  // A context without a document does not own its lists.
  const auto c = testing_support::NewOnePageSchematic();
  ASSERT_NE(c, nullptr);
  SchematicBuilder b(*c);
  b.Divider(1, "1", "1k", "1k");
  ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);

  const int result = generate(*c, 0, kGenFromWorker);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(c->nodeCount, 2);
  EXPECT_EQ(c->equationCount, 3);
  EXPECT_EQ(c->families[kFamResistor].count, 2);

  // The operating point: 0.5 V at the midpoint, 0.5 mA through the battery
  // (by hand: 1 V over 2k).
  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  EXPECT_NEAR(c->solution[1], 1.0, 1e-12);
  EXPECT_NEAR(c->solution[2], 0.5, 1e-12);
  const int branch = BranchOf(c->families[kFamSpiceSource].First())->branch;
  ASSERT_EQ(branch, 3);
  EXPECT_NEAR(c->solution[3], -0.5e-3, 1e-15);
  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator("divider\nV1 1 0 1\nR1 1 2 1k\nR2 2 0 1k\n.op\n.end\n");
  ASSERT_TRUE(ref.count("v(2)"));
  EXPECT_NEAR(c->solution[2], ref.at("v(2)"), 1e-9);
  EXPECT_NEAR(c->solution[3], ref.at("i(v1)"), 1e-12);
}

}  // namespace
}  // namespace orvx::testing
