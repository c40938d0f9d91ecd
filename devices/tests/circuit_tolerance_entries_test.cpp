// The circuit's tolerance entries as generation reads them from a drawn
// schematic: a resistor's LOT on its value and a source's LOT and DEV, one
// entry per part and parameter with the specifications joined, made anew by
// every generation, and found by the worst-case rows.
#include <gtest/gtest.h>

#include <memory>

#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/tests/schematic_context.h"
#include "engine/analysis/stepping/worst_case_rows.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/source_values.h"

namespace orvx::testing {
namespace {

TEST(CircuitToleranceEntries, GenerationFillsTheContextsList) {
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  host.timeout = 5;
  Services::SetReportHost(&host);
  InstallExpansionHandlers();
  InstallDeviceFamilies();
  const ExpansionHooks before = GetExpansionHooks();
  InstallCircuitToleranceEntries();
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  ASSERT_NE(c, nullptr);
  // The builder owns the definitions the parts point at: it outlives them.
  auto builder = std::make_unique<testing_support::SchematicBuilder>(*c);
  {
    builder->Divider(30, "DC 1 LOT 2% DEV/3 1%", "1k LOT/1=5%", "1k");
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(generate(*c, 0, kGenFromWorker), 0);
      for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
      ASSERT_EQ(c->toleranceEntries.size(), 2u) << "round " << round;
    }
    const std::vector<CircuitToleranceEntry>& entries = c->toleranceEntries;
    const CircuitToleranceEntry* r1 = nullptr;
    const CircuitToleranceEntry* v1 = nullptr;
    for (const CircuitToleranceEntry& e : entries) (e.partName == "R1" ? r1 : v1) = &e;
    ASSERT_TRUE(r1 && v1);
    EXPECT_EQ(r1->parameterName, "value");
    EXPECT_EQ(r1->kind, kRowKindComponent);
    EXPECT_TRUE(r1->lot);
    EXPECT_EQ(r1->text, "LOT/1\x01" "5%");
    EXPECT_NE(r1->part, nullptr);
    EXPECT_EQ(v1->partName, "V1");
    EXPECT_EQ(v1->parameterName, "dc.value");
    EXPECT_EQ(v1->text, "LOT\x01" "2%\x02" "DEV/3\x01" "1%");
    EXPECT_EQ(FindToleranceEntry(entries, kRowKindComponent, "R1", "value", c.get()), r1 - entries.data());
    EXPECT_EQ(FindToleranceEntry(entries, kRowKindComponent, "R2", "value", c.get()), -1);
  }
  SetToleranceListSink(nullptr);
  SetToleranceListReset(nullptr);
  SetExpansionHooks(before);
  c.reset();
  builder.reset();
  Services::SetReportHost(nullptr);
}

}  // namespace
}  // namespace orvx::testing
