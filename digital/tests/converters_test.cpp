#include "digital/converters.h"

#include "digital/tests/network_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"

namespace orvx::testing {
namespace {

constexpr int O = kLevel0, R = kLevelRise, I = kLevel1, X = kLevelX;

TEST(AdcCodeTest, RoundsAndClampsAgainstTheSpan) {
  struct Case {
    double input, span;
    int code;
    bool over;
  } cases[] = {
      {2.5, 5, 128, false},              // half scale
      {3, 0, 255, false},                // reference at ground: all ones
      {-5.0 / 512, 5, 0, false},         // half a step below ground still rounds to 0
      {-5.0 / 512 * 1.001, 5, 0, true},  // more than half a step below
      {5, 5, 255, true},                 // full scale is 256, clamped
      {std::nan(""), 5, 0, true},
  };
  for (const Case& c : cases) {
    bool over = false;
    EXPECT_EQ(AdcCode(c.input, c.span, 8, &over), c.code) << c.input;
    EXPECT_EQ(over, c.over) << c.input;
  }
}

// Nodes 1-3 digital; one gate whose pins are the converter's (node 1 its
// convert input or first DAC input).
class ConvertersTest : public DigitalNetworkTest {
 protected:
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
};

TEST_F(ConvertersTest, AdcConvertsOnARisingConvertEdgeAndSchedulesItsOutputs) {
  GateSpec spec;
  spec.kind = kKindAdc;
  spec.type = 56;
  spec.inputs = {1};
  spec.outputs = {2, 3, 4, 5};  // status, over-range, bits 0 and 1
  spec.delays = {100, 200, 300, 50, 60, 70, 20, 30, 40};
  spec.low = 30;
  spec.high = 40;
  DigitalNetwork& n = Build(5, {spec});
  auto* adc = Add(kFamAdc, new AdcDevice);
  adc->gate = 1;
  adc->inputNode = 1;
  adc->referenceNode = 2;
  adc->statusNode = 2;
  adc->overRangeNode = 3;
  adc->dataNodes = {4, 5};
  adc->bitCount = 2;
  adc->selector = 2;
  t.solution = {0, 1.6, 4.0};  // input 1.6 V of 4 V: code round(1.6) = 2
  ASSERT_EQ(InitAdc(t, 1), 0);

  SetNode(1, W(O));
  t.time = 1e-9;  // 1000 units, settled there
  n.DigitalTime = 1000;
  n.TimingActive = 1;
  Change(1, W(I));
  AdcConvertEdge(t, 1);
  EXPECT_EQ(adc->convert, 1);
  ASSERT_EQ(EvaluateAdc(t), 0);
  EXPECT_EQ(adc->code, 2);
  EXPECT_EQ(adc->convert, 0);
  // Status up after TPCS, data 'X' until TPSD later, then the code; status
  // down TPDS after that.
  const int one = MakeWord(I, 40), zero = MakeWord(O, 30), x = MakeWord(X, 40);
  std::vector<PendingEvent> events = Events();
  auto has = [&](PendingEvent e) { return std::find(events.begin(), events.end(), e) != events.end(); };
  EXPECT_TRUE(has({1200, 2, 1, one}));
  EXPECT_TRUE(has({1200, 4, 1, x}));
  EXPECT_TRUE(has({1260, 4, 1, zero}));
  EXPECT_TRUE(has({1260, 5, 1, one}));
  EXPECT_TRUE(has({1260, 3, 1, MakeWord(O, 30)}));
  EXPECT_TRUE(has({1290, 2, 1, zero}));
  EXPECT_EQ(events.size(), 8u);

  // No edge: nothing converts.
  t.breakpoints.Clear();
  n.SavePreviousStates();
  AdcConvertEdge(t, 1);
  EXPECT_EQ(adc->convert, 0);
  ASSERT_EQ(EvaluateAdc(t), 0);
  EXPECT_TRUE(Events().empty());
}

TEST_F(ConvertersTest, DacSumsInHalfStepsAndUndoesARejectedPoint) {
  GateSpec spec;
  spec.kind = kKindDac;
  spec.type = 57;
  spec.inputs = {1, 2, 3};
  spec.delays = {100, 200, 300};
  DigitalNetwork& n = Build(3, {spec});
  auto* dac = Add(kFamDac, new CDacRecord);
  dac->bitCount = 3;
  dac->inputs = {1, 2, 3};
  dac->selector = 2;
  dac->gate = 1;
  t.lastTimePoint = 0;
  ASSERT_EQ(InitDac(t, 1), 0);

  struct Case {
    int a, b, c;
    double sum;
  } cases[] = {{I, X, O, 10}, {I, O, O, 8}, {I, I, O, 12}, {R, O, I, 2}, {X, X, X, 7}};
  for (const Case& c : cases) {
    SetNode(1, W(c.a));
    SetNode(2, W(c.b));
    SetNode(3, W(c.c));
    EXPECT_EQ(DacInputSum(n, *dac), c.sum);
  }

  SetNode(1, W(I));
  SetNode(2, W(X));
  SetNode(3, W(O));
  ASSERT_EQ(DacInputsChanged(t), 0);
  EXPECT_EQ(n.InterfaceChanged, 1);
  EXPECT_EQ(dac->newCode, 0);  // taken only at an accepted point
  t.time = 1e-9;
  ASSERT_EQ(EvaluateDac(t), 0);
  EXPECT_EQ(dac->newCode, 10);
  EXPECT_EQ(dac->previousCode, 0);
  EXPECT_EQ(dac->lastChange, 1e-9);
  // The ramp's end gets a time point: TSW typical 200 units later.
  ASSERT_EQ(t.breakpoints.Count(), 1);
  EXPECT_EQ(t.breakpoints.First()->time, 1200u);

  SetNode(3, W(I));
  t.time = 2e-9;
  ASSERT_EQ(EvaluateDac(t), 0);
  EXPECT_EQ(dac->newCode, 12);
  UndoDac(t, 1.5e-9);  // the point at 2 ns is rejected
  EXPECT_EQ(dac->newCode, 10);
  EXPECT_EQ(dac->previousCode, 0);
  EXPECT_EQ(dac->lastChange, 1e-9);
}

TEST_F(ConvertersTest, DacWithoutGateRampsOverTenNanoseconds) {
  Build(1, {});
  auto* dac = Add(kFamDac, new CDacRecord);
  dac->bitCount = 1;
  dac->inputs = {1};
  SetNode(1, W(I));
  t.time = 1e-9;
  ASSERT_EQ(EvaluateDac(t), 0);
  ASSERT_EQ(t.breakpoints.Count(), 1);
  EXPECT_EQ(t.breakpoints.First()->time, 11000u);
  // Too wide a converter is refused at the run start.
  dac->bitCount = kMaxConverterBits + 1;
  EXPECT_EQ(InitDac(t, 1), kErrAlreadyReported);
}

}  // namespace
}  // namespace orvx::testing
