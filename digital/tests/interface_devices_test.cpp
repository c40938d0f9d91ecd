#include "digital/interface_devices.h"

#include <cmath>

#include "catalog/model_parameter.h"
#include "digital/tests/network_fixture.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx::testing {
namespace {

constexpr int O = kLevel0, I = kLevel1;

// The default DOUTPUT states: '0' from 0 to 0.8 V, '1' from 0.8 to 10 V.
std::vector<double> Doutput() {
  std::vector<double> v(kDoutputValueCount, 0.0);
  v[3] = StateCharSlot('0'), v[4] = 0, v[5] = 0.8;
  v[6] = StateCharSlot('1'), v[7] = 0.8, v[8] = 10;
  return v;
}
// The default DINPUT states: '0' (3.5 ns, 7.13, 389), '1' (5.5 ns, 467, 200).
std::vector<double> Dinput() {
  std::vector<double> v(kDinputValueCount, 0.0);
  v[2] = StateCharSlot('0'), v[3] = 3.5e-9, v[4] = 7.13, v[5] = 389;
  v[6] = StateCharSlot('1'), v[7] = 5.5e-9, v[8] = 467, v[9] = 200;
  return v;
}

// Digital node 1 between an A to D device (analog node 1 against ground)
// and a D to A device; time unit 1 ps.
class InterfaceDevicesTest : public DigitalNetworkTest {
 protected:
  void SetUp() override {
    DigitalNetworkTest::SetUp();
    OpenOutput();
    Build(1, {GateSpec{.type = 55, .kind = kKindDoutput, .outputs = {1}}});
    t.digitalNames = {"", "D"};
    t.options.RELTOL = 1e-3;
    t.options.ITL4 = 10;
    out.ModelValues = Doutput();
    in.ModelValues = Dinput();
    atod = Add(42, new AtoDInterfaceDevice);
    atod->model = &out;
    atod->digitalNode = 1;
    atod->analogNode = 1;
    atod->gate = 1;
    t.solution.assign(3, 0.0);
  }
  void TearDown() override {
    t.FreeAllObjects();
    DigitalNetworkTest::TearDown();
  }
  template <class Record>
  Record* Add(int family, Record* r) {
    r->header = &t.families[family];
    t.families[family].AddDevice(r);
    return r;
  }
  char Letter(int offset) {
    return static_cast<char>(StateCharOf(out.ModelValues[static_cast<std::size_t>(3 + offset)]));
  }
  char At(double volts, bool report = false) {
    t.solution[1] = volts;
    const int off = QuantizeAtoD(t, *atod, report);
    return off == kSxState ? 'S' : Letter(off);
  }

  ModelRecord out, in;
  AtoDInterfaceDevice* atod = nullptr;
};

TEST_F(InterfaceDevicesTest, QuantizesIntoTheStatesRangesWithHysteresis) {
  ASSERT_EQ(InitAtoD(t, 1), 0);
  EXPECT_EQ(Letter(atod->presentState), '0');  // no 'X' state: starts at '0'
  EXPECT_EQ(At(0.5), '0');
  EXPECT_EQ(At(0.8), '1');  // ranges are closed below, open above
  EXPECT_EQ(At(-3), '0');   // outside: the nearest midpoint
  EXPECT_EQ(At(250), '1');  // treated as 100 V
  EXPECT_EQ(At(std::nan("")), '0');
  // With SXNAME the voltage outside every range is the SX state.
  out.ModelValues[63] = StateCharSlot('X');
  EXPECT_EQ(At(10), 'S');
  out.ModelValues[63] = 0;

  // Overlapping ranges: the state in force is kept inside its own range.
  out.ModelValues[5] = 2.0;  // '0' now up to 2 V, '1' from 0.8 V
  atod->presentState = 0;
  EXPECT_EQ(At(1.5), '0');
  atod->presentState = 3;
  EXPECT_EQ(At(1.5), '1');
}

TEST_F(InterfaceDevicesTest, HazardWarningOnceUntilTheVoltageReturns) {
  ASSERT_EQ(InitAtoD(t, 1), 0);
  t.time = 2e-9;
  EXPECT_EQ(At(10, true), '1');  // midpoint 5.4 V is nearest
  EXPECT_EQ(OutputText(),
            "\nDigital Warning\nInput voltage hazard on ATOD interface device .\n"
            "Analog input node  is at 1.000e+01 volts at T=2.000e-09\n");
  EXPECT_EQ(t.digitalNetwork->ViolationCount, 1);
  At(12, true);
  At(5, true);  // back inside: armed again
  At(11, true);
  EXPECT_EQ(t.digitalNetwork->ViolationCount, 2);
}

TEST_F(InterfaceDevicesTest, ModelsWithoutAStartingStateAreRefused) {
  out.ModelValues[3] = 0;  // S0NAME 0: no states at all
  EXPECT_EQ(InitAtoD(t, 1), 15033);
  auto* dtoa = Add(43, new DtoAInterfaceDevice);
  dtoa->model = &in;
  in.ModelValues[2] = StateCharSlot('Z');
  in.ModelValues[6] = StateCharSlot('Z');
  EXPECT_EQ(InitDtoA(t, 1), 15034);
}

TEST_F(InterfaceDevicesTest, CrossingFractionLandsTheStepOnTheThreshold) {
  ASSERT_EQ(InitAtoD(t, 1), 0);
  atod->presentState = 0;
  t.acceptedSolution[0] = {0, 0.4, 0};
  t.solution[1] = 1.2;  // crossed 0.8 V half-way through the step
  ASSERT_EQ(AtoDStepControl(t), 0);
  const InterfaceRunState& s = InterfaceStateOf(t);
  EXPECT_EQ(s.AtoDStateChanging, 1);
  EXPECT_EQ(s.AtoDCrossingPending, 1);
  EXPECT_DOUBLE_EQ(s.AtoDCrossingFraction, (1 + 2e-3) * 0.5);
  EXPECT_DOUBLE_EQ(t.loadStepLimit[1], (1 + 2e-3) * 0.5);
  // Barely over the threshold: no cut.
  t.loadStepLimit[1] = 1e30;
  t.solution[1] = 0.8000001;
  ASSERT_EQ(AtoDStepControl(t), 0);
  EXPECT_EQ(s.AtoDCrossingPending, 0);
  // A letter that names no level, of a model without a definition.
  out.ModelValues[6] = StateCharSlot('Q');
  t.solution[1] = 5;
  EXPECT_EQ(AtoDStepControl(t), 15035);
}

TEST_F(InterfaceDevicesTest, EvaluationDrivesTheDigitalNodeAtFullStrength) {
  ASSERT_EQ(InitAtoD(t, 1), 0);
  t.time = 1e-9;
  t.solution[1] = 3;
  ASSERT_EQ(EvaluateAtoD(t), 0);
  EXPECT_EQ(t.digitalNetwork->NodeState[1], I | 0x1f8);
  EXPECT_EQ(t.digitalNetwork->NodePrevious[1], I | 0x1f8);
  EXPECT_EQ(Letter(atod->presentState), '1');
}

TEST_F(InterfaceDevicesTest, DtoASwitchRampsTheResistancesAndBoundsTheStep) {
  EXPECT_DOUBLE_EQ(DtoAStepFactorFor(1e-3), 1.0 / 20);
  EXPECT_DOUBLE_EQ(DtoAStepFactorFor(1e-5), 1.0 / 32);
  EXPECT_DOUBLE_EQ(DtoAStepFactorFor(0), 1.0 / 302);
  CResistorRecord rlow, rhigh;
  auto* dtoa = Add(43, new DtoAInterfaceDevice);
  dtoa->model = &in;
  dtoa->digitalNode = 1;
  dtoa->rlow = &rlow;
  dtoa->rhigh = &rhigh;
  SetNode(1, W(O));
  ASSERT_EQ(InitDtoA(t, 1), 0);
  t.transient.accepted = 1;
  t.time = 1e-9;  // the starting state's own switching time still runs
  ASSERT_EQ(DtoAStepControl(t), 0);
  EXPECT_EQ(InterfaceStateOf(t).DtoASwitching, 1);
  t.time = 4e-9;
  ASSERT_EQ(DtoAStepControl(t), 0);
  EXPECT_EQ(InterfaceStateOf(t).DtoASwitching, 0);

  SetNode(1, W(I));
  t.time = 5e-9;
  ASSERT_EQ(DtoAStepControl(t), 0);
  const InterfaceRunState& s = InterfaceStateOf(t);
  EXPECT_EQ(s.DtoASwitching, 1);
  EXPECT_DOUBLE_EQ(s.DtoAStepLimit, 5.5e-9 / 20);
  struct Case {
    double time, rlo, rhi;
  } cases[] = {{5e-9, 7.13, 389}, {5e-9 + 2.75e-9, (7.13 + 467) / 2, (389 + 200) / 2.0}, {12e-9, 467, 200}};
  for (const Case& c : cases) {
    t.time = c.time;
    LoadDtoA(t);
    EXPECT_NEAR(rlow.baseValue, c.rlo, 1e-9) << c.time;
    EXPECT_NEAR(rhigh.baseValue, c.rhi, 1e-9) << c.time;
  }
  t.time = 12e-9;
  ASSERT_EQ(DtoAStepControl(t), 0);
  EXPECT_EQ(s.DtoASwitching, 0);

  // 'Z' has no state: once under way the resistances in force stay.
  SetNode(1, MakeWord(I, 0));
  t.time = 13e-9;
  ASSERT_EQ(DtoAStepControl(t), 0);
  EXPECT_EQ(s.DtoASwitching, 0);
  LoadDtoA(t);
  EXPECT_DOUBLE_EQ(rlow.baseValue, 467);
  // ... and beyond ITL4 iterations it ends the run.
  t.iteration = 11;
  EXPECT_EQ(DtoAStepControl(t), 15032);
}

}  // namespace
}  // namespace orvx::testing
