// The instruments' window-free rules: the meter's dial layout, autoscale
// (written back into the part), digital and unit texts, the digit
// patterns, the traffic light's lamps, the bus connector's lines and the
// motor's turning.
#include "schematic/library/instrument_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/live_states.h"
#include "engine/gen/independent_sources.h"

namespace orvx {
namespace {

TEST(InstrumentRules, MeterDialIsWidthOrHeightLimited) {
  Rect outer{}, dial{};
  // 88 units wide over 96 high: a half disc across the box.
  MeterDialRect(&outer, &dial, Rect{0, -72, 96, 24}, 8);
  EXPECT_EQ(outer.left, 8);
  EXPECT_EQ(outer.right, 96);
  EXPECT_EQ(dial.left, 12);
  EXPECT_EQ(dial.top, -68);
  EXPECT_EQ(dial.right, 92);
  EXPECT_EQ(dial.bottom, -28);
  // A flat box: twice as wide as high, centred.
  MeterDialRect(&outer, &dial, Rect{0, 0, 200, 40}, 8);
  EXPECT_EQ(dial.top, 4);
  EXPECT_EQ(dial.bottom, 36);
  EXPECT_EQ(dial.right - dial.left, 64);
  EXPECT_EQ(dial.left, 8 + (200 - 64 - 8) / 2);
}

struct AutoscaleCase {
  double value;
  double low, high;
  const char* scale;
  const char* lowText;
  const char* highText;
  const char* scaleText;
};

TEST(InstrumentRules, AutoscaleTakesTheNextDecadeAndWritesThePartsRange) {
  const AutoscaleCase cases[] = {
      {0.005, 0, 0.01, "m", "0", "0.01", "m"},
      {-3, -10, -0.0, "", "-10", "-0", "None"},
      {0, 0, 10, "", "0", "10", "None"},
      {4700, 0, 10000, "K", "0", "10000", "K"},
  };
  for (const AutoscaleCase& c : cases) {
    SCOPED_TRACE(c.value);
    CCirThread document;
    ComponentItem* meter = document.NewComponent();
    for (AttributeId id : {kAttrIdLow, kAttrIdHigh, kAttrIdScale}) SetAttribute(meter, id, "1");
    double low = 1, high = 2;
    std::string scale = "x";
    AutoscaleMeterRange(c.value, &low, &high, &scale, meter);
    EXPECT_DOUBLE_EQ(low, c.low);
    EXPECT_DOUBLE_EQ(high, c.high);
    EXPECT_EQ(std::signbit(high), std::signbit(c.high));
    EXPECT_EQ(scale, c.scale);
    EXPECT_STREQ(GetAttributeText(meter, kAttrIdLow), c.lowText);
    EXPECT_STREQ(GetAttributeText(meter, kAttrIdHigh), c.highText);
    EXPECT_STREQ(GetAttributeText(meter, kAttrIdScale), c.scaleText);
  }
  // Attributes the part lacks are not added.
  CCirThread document;
  ComponentItem* bare = document.NewComponent();
  double low = 0, high = 0;
  std::string scale;
  AutoscaleMeterRange(0.005, &low, &high, &scale, bare);
  EXPECT_EQ(FindAttribute(bare, kAttrIdHigh), nullptr);
}

TEST(InstrumentRules, DigitalTextMovesTheSuffixToTheUnit) {
  const struct {
    double value;
    bool amps;
    const char* number;
    const char* unit;
  } cases[] = {
      {0, true, " 0.00", " A"}, {0.005, false, " 5.00", "mV"}, {-12.5, true, "-12.50", " A"},
      {2.5e6, false, " 2.50ME", "GV"},  // only the last letter of MEG moves
  };
  for (const auto& c : cases) {
    const MeterDigits digits = MeterDigitText(c.value, c.amps);
    EXPECT_EQ(digits.number, c.number) << c.value;
    EXPECT_EQ(digits.unit, c.unit) << c.value;
  }
  EXPECT_EQ(MeterUnitText("1m", false), "mV");
  EXPECT_EQ(MeterUnitText("1", true), "A");
  EXPECT_EQ(MeterUnitText("10", false), "10V");
}

TEST(InstrumentRules, DigitPatterns) {
  // a = bit 0 ... g = bit 6.
  EXPECT_EQ(DigitSegments('E'), 0x79u);  // a d e f g
  EXPECT_EQ(DigitSegments('e'), 0x79u);
  EXPECT_EQ(DigitSegments('8'), 0x7fu);
  EXPECT_EQ(DigitSegments('1'), 0x06u);  // b c
  EXPECT_EQ(DigitSegments('7'), 0x07u);  // a b c
  EXPECT_EQ(DigitSegments('x'), 0u);
  EXPECT_EQ(DigitSegments(' '), 0u);
}

TEST(InstrumentRules, TrafficLampsShareTheHousing) {
  const TrafficLamps lamps = TrafficLightLayout(Rect{0, 0, 40, 120});
  EXPECT_EQ(lamps.x0, 5);
  // W = 35, Ht = 120: min(35 - 6, (120 - 48) / 3) = 24.
  EXPECT_EQ(lamps.diameter, 24);
  EXPECT_EQ(lamps.centreX, 5 + 17);
  EXPECT_EQ(lamps.top[0], 12);
  EXPECT_EQ(lamps.top[1], 48);
  EXPECT_EQ(lamps.top[2], 84);
}

TEST(InstrumentRules, BusConnectorGeometry) {
  // Three wires two steps apart, the bus pin in the middle, slanting up.
  EXPECT_EQ(BusConnectorLines(3, 2, 2, 1),
            (std::vector<BusLine>{{8, 16, 16, 16}, {8, 0, 8, 32}, {0, -8, 8, 0}, {0, 8, 8, 16}, {0, 24, 8, 32}}));
  // The pin on top: entries start one spacing down, straight.
  EXPECT_EQ(BusConnectorLines(2, 1, 1, 0),
            (std::vector<BusLine>{{8, 0, 16, 0}, {8, 0, 8, 16}, {0, 8, 8, 8}, {0, 16, 8, 16}}));
}

TEST(InstrumentRules, MotorTurnsAndStaysInRange) {
  // RPSPV 1 at 2 V: 720 degrees a second.
  EXPECT_DOUBLE_EQ(AdvanceMotorAngle(0, 1, 2, 0.25), 180);
  EXPECT_DOUBLE_EQ(AdvanceMotorAngle(10, 1, 2, 1.0), 10);  // 730 -> its integer part modulo 360
  EXPECT_DOUBLE_EQ(AdvanceMotorAngle(10, 1, -2, 0.25), -170);
  EXPECT_DOUBLE_EQ(AdvanceMotorAngle(45, 1, 2, 0), 45);
  const double wild = AdvanceMotorAngle(0, 1e300, 1e300, 1e300);
  EXPECT_TRUE(std::isfinite(wild));
  EXPECT_LT(std::fabs(wild), 360);
}

TEST(InstrumentRules, RelayRestsUpToHalfwayBetweenItsCurrents) {
  RelayState relay;
  relay.ion = 0.01;
  relay.ioff = 0.002;
  relay.coil = 0.006;
  EXPECT_FALSE(relay.Energised());
  relay.coil = 0.0061;
  EXPECT_TRUE(relay.Energised());
}

TEST(InstrumentRules, LiveStateDefaultsAndReplacement) {
  MeterState meter;
  EXPECT_EQ(meter.high, 20.0);
  EXPECT_EQ(meter.low, 0);
  EXPECT_EQ(meter.autoscale, 1);
  EXPECT_TRUE(meter.digitalRect.Empty());
  SevenSegmentState seven;
  for (std::uint8_t on : seven.segmentOn) EXPECT_EQ(on, 1);
  EXPECT_EQ(LedState().on, 1);
  CCirThread document;
  ComponentItem* part = document.NewComponent();
  MeterState* made = MakeLiveState<MeterState>(part);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(MakeLiveState<MeterState>(part), made);  // kept while of the kind
  EXPECT_EQ(LiveStateOf<MotorState>(part), nullptr);
  EXPECT_NE(MakeLiveState<MotorState>(part), nullptr);  // another kind replaces it
  EXPECT_EQ(LiveStateOf<MeterState>(part), nullptr);
}

}  // namespace
}  // namespace orvx
