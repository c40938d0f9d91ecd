/*
 * Converts model times in seconds and I/O model loads into digital steps on small networks and
 * compares the exact integers. Each test builds a network through the fixture, attaches hand-made
 * model records by 1-based gate number and runs one conversion function. The gates hold plain
 * pointers, so the records must outlive that call.
 */
#include "digital/timing_conversion.h"

#include "catalog/model_types.h"
#include "digital/tests/network_fixture.h"
#include "engine/spice/model_binding.h"

namespace orvx::testing {
namespace {

class TimingConversionTest : public DigitalNetworkTest {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    // With these scales a lone typical of 2000 steps gives 0.4 * 2000 = 800 and 1.6 * 2000 = 3200.
    // A lone minimum of 1000 gives a typical of 1000 / 0.4 = 2500 and a maximum of 1.6 * 2500 =
    // 4000.
    t.options.DIGMNTYSCALE = 0.4;
    t.options.DIGTYMXSCALE = 1.6;
  }
  static ModelRecord Model(std::vector<double> values) {
    ModelRecord m;
    m.ModelValues = std::move(values);
    return m;
  }
};

TEST_F(TimingConversionTest, TriplesByKindInSteps) {
  GateSpec gate{.kind = kKindGate, .inputs = {1}, .outputs = {2}};
  GateSpec dac{.type = 57, .kind = kKindDac, .inputs = {1}};
  GateSpec flipFlop{.type = kTypeDff, .kind = kKindEdgeFlipFlop, .inputs = {1}, .outputs = {2, 3}};
  DigitalNetwork& n = Build(3, {gate, dac, flipFlop});
  // Missing values are negative: a delay triple is completed with the
  // scale options, a constraint triple without them.
  ModelRecord g = Model({-1, 2e-9, -1, 1e-9, -1, 3e-9});
  ModelRecord d = Model({1e-12, 5e-12, 1e-8});
  std::vector<double> ff(33, -1.0);
  ff[0] = ff[6] = 1e-9;  // a delay minimum; a constraint minimum
  ModelRecord f = Model(ff);
  n.GateTimingModel[1] = &g;
  n.GateTimingModel[2] = &d;
  n.GateTimingModel[3] = &f;
  ConvertDigitalTiming(n);
  // In the second triple only the typical is missing, and it becomes the mean of the other two:
  // (1000 + 3000) / 2 = 2000.
  EXPECT_EQ(n.GateDelays[1], (std::vector<std::int32_t>{800, 2000, 3200, 1000, 2000, 3000}));
  EXPECT_EQ(n.GateDelays[2], (std::vector<std::int32_t>{10, 10, 10000}));  // at least 10 steps
  EXPECT_EQ(std::vector<std::int32_t>(n.GateDelays[3].begin(), n.GateDelays[3].begin() + 9),
            (std::vector<std::int32_t>{1000, 2500, 4000, 0, 0, 0, 1000, 1000, 1000}));
}

TEST_F(TimingConversionTest, LoadDelaysFromDriveAndFanoutLoads) {
  GateSpec driver{.kind = kKindGate, .inputs = {1}, .outputs = {2}};
  GateSpec reader{.kind = kKindGate, .inputs = {2}, .outputs = {3}};
  GateSpec check{.type = kTypeConstraint, .kind = kKindNone, .inputs = {2}, .outputs = {4}};
  DigitalNetwork& n = Build(4, {driver, reader, check});
  t.digitalTimeStep = 1;
  std::vector<double> v(static_cast<std::size_t>(ModelTypeRow(kKindIo).ValueCount), 0.0);
  auto set = [&v](const char* name, double x) {
    v[static_cast<std::size_t>(ModelParamIndex(kKindIo, name))] = x;
  };
  set("DRVH", 100);   // factor 69.3
  set("DRVL", 2000);  // factor 1386: replaced by 100
  set("OUTLD", 1);
  set("INLD", 2);
  ModelRecord io = Model(v);
  for (int gate = 1; gate <= 3; ++gate) n.GateIoModel[static_cast<std::size_t>(gate)] = &io;
  ComputeLoadDelays(n);
  // Output load 1 plus the reader's 2; the constraint's input is no load.
  const int slot = n.OutputSlot(1, 1);
  // 3 * 69.3 = 207.9 is cut to 207, not rounded. Counting the constraint's input as well would
  // give 5 * 69.3, or 346.
  EXPECT_EQ(n.OutputRiseLoadDelay[static_cast<std::size_t>(slot)], 207);
  EXPECT_EQ(n.OutputFallLoadDelay[static_cast<std::size_t>(slot)], 300);
}

}  // namespace
}  // namespace orvx::testing
