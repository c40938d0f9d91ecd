// The instrument painters through the recording device, driven by a fake
// run: the meter's displays, autoscale and labels, the traffic light's
// lamps, the seven-segment display, the relay, the bar, digit cells and
// segment bars, and the live-state creation rule.
#include "desktop/shape_paint/instrument_painters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "engine/gen/independent_sources.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "desktop/shape_paint/tests/paint_fixture.h"

namespace orvx::testing {
namespace {

// The font selected for the text's TextOut: "Bold" or "Regular".
std::string WeightOf(const std::vector<std::string>& calls, const std::string& text) {
  std::string weight;
  for (const std::string& c : calls) {
    if (c.rfind("Bold", 0) == 0 || c.rfind("Regular", 0) == 0) weight = c.substr(0, c.find(' '));
    const std::size_t at = c.rfind(' ');
    if (c.rfind("TextOut", 0) == 0 && at != std::string::npos && c.substr(at + 1) == text) return weight;
  }
  return "missing";
}

std::vector<std::string> Texts(const std::vector<std::string>& calls) {
  std::vector<std::string> texts;
  for (const std::string& c : calls)
    if (c.rfind("TextOut", 0) == 0) texts.push_back(c.substr(c.rfind(' ') + 1));
  return texts;
}

bool HasText(const std::vector<std::string>& calls, const std::string& text) {
  for (const std::string& t : Texts(calls))
    if (t == text) return true;
  return false;
}

ShapeObject Meter() {
  ShapeObject meter(kKindAnimatedMeter);
  meter.rect = {0, -72, 96, 24};
  return meter;
}

void Paint(PaintBench& bench, const ShapeObject& o, unsigned flags = kComponentShapeFlags) {
  DrawShape(bench.painter, o, 0, 200, 128, flags);
}

TEST(MeterPainter, TheEditorsShowADigitalAmmeter) {
  PaintBench bench;  // no part, no document
  Paint(bench, Meter(), kDrawObject | kDrawUnitScale);
  const std::vector<std::string> calls = bench.Take();
  EXPECT_EQ(WeightOf(calls, "Digital"), "Bold");
  EXPECT_EQ(WeightOf(calls, "Amps"), "Bold");
  EXPECT_EQ(WeightOf(calls, "Autoscale"), "Bold");
  EXPECT_EQ(WeightOf(calls, "Volts"), "Regular");
  EXPECT_EQ(WeightOf(calls, "Analog"), "Regular");
  EXPECT_TRUE(HasText(calls, "A"));
  // " 0.00": a sign cell, three digits and the point, then blank cells to
  // six; the digits are red segment bars: 0 has six of them, twice, and
  // the point is a square.
  EXPECT_EQ(CountPrefix(calls, "Polygon"), 6 + 6 + 6);
}

TEST(MeterPainter, AutoscaleWritesTheRangeIntoThePart) {
  PaintBench bench;
  ComponentItem* part = bench.Part(kTypeAnimatedMeter);
  SetAttribute(part, kAttrIdAnalogOrDigital, "Analog");
  SetAttribute(part, kAttrIdAmpsOrVolts, "Volts");
  for (AttributeId id : {kAttrIdLow, kAttrIdHigh, kAttrIdScale}) SetAttribute(part, id, "1");
  FakeRun run;
  run.meter.value = 0.005;
  bench.painter.run = &run;
  Paint(bench, Meter());
  const std::vector<std::string> calls = bench.Take();
  EXPECT_TRUE(HasText(calls, "0"));
  EXPECT_TRUE(HasText(calls, "10"));
  EXPECT_TRUE(HasText(calls, "mV"));
  EXPECT_EQ(WeightOf(calls, "Analog"), "Bold");
  EXPECT_EQ(WeightOf(calls, "Volts"), "Bold");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdLow), "0");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdHigh), "0.01");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdScale), "m");
  // The state keeps the value and the label rectangles for clicks.
  const auto* state = LiveStateOf<MeterState>(part);
  ASSERT_NE(state, nullptr);
  EXPECT_DOUBLE_EQ(state->value, 0.005);
  EXPECT_FALSE(state->analogRect.Empty());
  EXPECT_FALSE(state->autoscaleRect.Empty());
  EXPECT_LT(state->digitalRect.bottom, state->analogRect.bottom);
}

TEST(MeterPainter, RangesWithoutRunValues) {
  PaintBench bench;
  ComponentItem* part = bench.Part(kTypeAnimatedMeter);
  SetAttribute(part, kAttrIdAnalogOrDigital, "analog");
  SetAttribute(part, kAttrIdLow, "5");
  SetAttribute(part, kAttrIdHigh, "5");
  MakeLiveState<MeterState>(part)->autoscale = 0;
  FakeRun idle;
  idle.running = false;
  idle.solution = false;
  bench.painter.run = &idle;
  // Live without values and no analysis running: LOW and HIGH, widened.
  Paint(bench, Meter());
  std::vector<std::string> calls = bench.Take();
  EXPECT_TRUE(HasText(calls, "5"));
  EXPECT_TRUE(HasText(calls, "6"));
  EXPECT_EQ(WeightOf(calls, "Autoscale"), "Regular");
  // Outside live display always 0 to 10.
  Paint(bench, Meter(), kDrawObject | kDrawUnitScale);
  calls = bench.Take();
  EXPECT_TRUE(HasText(calls, "0"));
  EXPECT_TRUE(HasText(calls, "10"));
}

TEST(MeterPainter, ValuesThatAreNoNumbersShowZero) {
  PaintBench bench;
  ComponentItem* part = bench.Part(kTypeAnimatedMeter);
  FakeRun run;
  run.meter.value = std::numeric_limits<double>::quiet_NaN();
  run.meter.high = std::numeric_limits<double>::infinity();
  bench.painter.run = &run;
  Paint(bench, Meter());
  EXPECT_EQ(LiveStateOf<MeterState>(part)->value, 0);
  EXPECT_TRUE(HasText(bench.Take(), "V"));  // " V": volts, no suffix
}

TEST(MeterPainter, RangesBeyondDoublesDrawANeedleAndABar) {
  PaintBench bench;
  ComponentItem* part = bench.Part(kTypeAnimatedMeter);
  SetAttribute(part, kAttrIdAnalogOrDigital, "Analog");
  SetAttribute(part, kAttrIdLow, "-1e308");
  SetAttribute(part, kAttrIdHigh, "1e308");
  MakeLiveState<MeterState>(part)->autoscale = 0;
  FakeRun idle;
  idle.running = idle.solution = false;
  bench.painter.run = &idle;
  Paint(bench, Meter());
  EXPECT_GT(CountPrefix(bench.Take(), "LineTo"), 4);
  PaintBench barBench;
  barBench.Part(kTypeAnalogBar);
  FakeRun wide;
  wide.bar.low = -1e308;
  wide.bar.high = 1e308;
  barBench.painter.run = &wide;
  ShapeObject bar(kKindAnimatedAnalogBar);
  bar.rect = {0, 0, 32, 80};
  Paint(barBench, bar);
  EXPECT_TRUE(Has(barBench.Take(), "Rectangle 208,128-232,208"));
}

TEST(MeterPainter, NoStateIsMadeWhileTheComponentEditorIsOpen) {
  PaintBench bench;
  ComponentItem* part = bench.Part(kTypeAnimatedMeter);
  ComponentEditorData editor;
  TheCompEditor() = &editor;
  Paint(bench, Meter());
  TheCompEditor() = nullptr;
  EXPECT_EQ(part->DisplayObject(), nullptr);
  // Closed again: the first paint makes it, with the defaults.
  Paint(bench, Meter());
  const auto* state = LiveStateOf<MeterState>(part);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->autoscale, 1);
}

TEST(TrafficLightPainter, LampsBelowTheThresholdAreGrey) {
  PaintBench bench;
  bench.Part(kTypeTrafficLight);
  FakeRun run;
  run.light.red = 5;
  run.light.threshold = 2.5;
  bench.painter.run = &run;
  ShapeObject light(kKindAnimatedTrafficLight);
  light.rect = {0, 0, 40, 120};
  Paint(bench, light);
  std::vector<std::string> lamps;
  for (const std::string& c : bench.Take())
    if (c == "SelectBrush solid 0000FF" || c == "SelectBrush solid 00FFFF" || c == "SelectBrush solid 00FF00" ||
        c == "SelectBrush solid C0C0C0")
      lamps.push_back(c.substr(18));
  EXPECT_EQ(lamps, (std::vector<std::string>{"0000FF", "C0C0C0", "C0C0C0"}));
  // Between runs every lamp is lit.
  Paint(bench, light, kDrawObject | kDrawUnitScale);
  EXPECT_EQ(CountPrefix(bench.Take(), "SelectBrush solid C0C0C0"), 0);
}

TEST(SevenSegmentPainter, LitSegmentsFollowTheRun) {
  PaintBench bench;
  bench.Part(kTypeSevenSegment);
  FakeRun run;
  run.digital = true;
  for (std::uint8_t& on : run.seven.segmentOn) on = 0;
  run.seven.segmentOn[0] = 1;  // a
  bench.painter.run = &run;
  ShapeObject display(kKindSevenSegment);
  display.rect = {8, -8, 40, 56};
  Paint(bench, display);
  std::vector<std::string> calls = bench.Take();
  EXPECT_EQ(CountPrefix(calls, "Polygon"), 7);
  EXPECT_EQ(CountPrefix(calls, "SelectBrush solid 0000FF"), 1);  // red: on
  EXPECT_EQ(CountPrefix(calls, "SelectBrush solid 800000"), 6);  // the off colour: the default fill
  // Outside live display all are red; in outline mode none are drawn.
  Paint(bench, display, kDrawObject | kDrawUnitScale);
  EXPECT_EQ(CountPrefix(bench.Take(), "SelectBrush solid 0000FF"), 7);
  bench.painter.mode = kShapeModeOutline;
  Paint(bench, display);
  EXPECT_EQ(CountPrefix(bench.Take(), "Polygon"), 0);
}

TEST(RelayPainter, RestsUntilTheCoilPassesHalfway) {
  PaintBench bench;
  bench.Part(kTypeRelay);
  FakeRun run;
  run.relay.ion = 0.01;
  run.relay.ioff = 0.002;
  run.relay.coil = 0.006;
  bench.painter.run = &run;
  ShapeObject relay(kKindAnimatedRelay);
  relay.rect = {0, 0, 48, 48};
  // T = 8, Bo = 40, H = 32, c = 40: the blade to (right, Bo - H/3) at rest.
  Paint(bench, relay);
  EXPECT_TRUE(Has(bench.Take(), "LineTo 248,158"));
  run.relay.coil = 0.007;
  Paint(bench, relay);
  EXPECT_TRUE(Has(bench.Take(), "LineTo 240,158"));
}

TEST(AnalogBarPainter, LevelBetweenRunsAndClampedDuringThem) {
  PaintBench bench;
  bench.Part(kTypeAnalogBar);
  ShapeObject bar(kKindAnimatedAnalogBar);
  bar.rect = {0, 0, 32, 80};
  // Outside a run: value 1 of 0..20, the level at 1/20 of the height.
  Paint(bench, bar, kDrawObject | kDrawUnitScale);
  EXPECT_TRUE(Has(bench.Take(), "Rectangle 208,204-232,208"));
  FakeRun run;
  run.bar.value = 50;
  run.bar.low = 0;
  run.bar.high = 10;
  bench.painter.run = &run;
  Paint(bench, bar);
  EXPECT_TRUE(Has(bench.Take(), "Rectangle 208,128-232,208"));
}

TEST(DisplayPrimitives, DigitCellsAndSegmentBars) {
  PaintBench bench;
  PainterDigit(bench.painter, 0, 0, 32, 64, 'E');
  EXPECT_EQ(CountPrefix(bench.Take(), "Polygon"), 5);  // a d e f g
  PainterDigit(bench.painter, 0, 0, 32, 64, 'x');
  EXPECT_EQ(CountPrefix(bench.Take(), "Polygon"), 0);
  PainterSegment(bench.painter, 0, 0, 40, 0, 6);
  EXPECT_EQ(bench.Take(),
            (std::vector<std::string>{"Polygon 1,0 3,-3 37,-3 39,0 37,3 3,3 1,0"}));
  bench.painter.orientation = 1;  // turned: the same bar, upright
  PainterSegment(bench.painter, 0, 0, 40, 0, 6);
  EXPECT_EQ(bench.Take(),
            (std::vector<std::string>{"Polygon 0,1 -3,3 -3,37 0,39 3,37 3,3 0,1"}));
}

TEST(DisplayPrimitives, TextTurnsWithTheOrientation) {
  PaintBench bench;
  bench.painter.orientation = 2;
  bench.painter.offsetX = 100;
  bench.painter.offsetY = 100;
  RectI anchor{0, 0, 0, 0};
  FontDesc font;
  font.SetDefault();
  PainterText(bench.painter, "AB", &anchor, font, false, 0, true);
  const std::vector<std::string> calls = bench.Take();
  // Measured 12 wide: turned half round it starts at its right edge.
  EXPECT_TRUE(Has(calls, "Regular 1800"));
  EXPECT_EQ(anchor.left, 100);
  EXPECT_EQ(anchor.right, 112);
}

TEST(CurrentArrow, MultiTerminalPartsUseTheNearestMarkedPin) {
  const std::vector<ArrowPin> pins = {{0, 0, true}, {48, 0, true}, {24, 24, false}, {40, 4, true}};
  EXPECT_EQ(ChooseCurrentArrowPin("NPN", pins, {40, 0}), 3);
  EXPECT_EQ(ChooseCurrentArrowPin("Resistor", pins, {40, 0}), 0);
  EXPECT_EQ(ChooseCurrentArrowPin("NPN", {{0, 0, false}}, {0, 0}), -1);
  // Ties: the first.
  EXPECT_EQ(ChooseCurrentArrowPin("nmos", {{10, 0, true}, {-10, 0, true}}, {0, 0}), 0);
}

// On a schematic the arrow follows the sign of the current at the part's
// current-reference pin: the first pin's "I" of a two-pin part, the
// labelled pin nearest the arrow's (right, top) corner of a transistor.
// While a run shows no value the arrow is not drawn; between runs it is
// drawn as laid out.
TEST(CurrentArrow, FollowsTheCurrentOfTheReferencePin) {
  const auto arrow = [](const std::vector<std::string>& calls) {
    std::string line;
    for (const std::string& c : calls)
      if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0) line += (line.empty() ? "" : " ") + c;
    return line;
  };
  PaintBench bench;
  ComponentItem* resistor = bench.Part(2);
  bench.definitions.back()->pins = {{"1", "", 0, 0}, {"2", "", 6, 0}};
  resistor->x = 200;
  resistor->y = 128;
  ShapeObject current(kKindCurrent);
  current.rect = {8, -8, 40, -8};
  FakeRun run;
  bench.painter.run = &run;
  const struct {
    bool running, shown;
    double value;
    const char* drawn;
  } cases[] = {
      {false, true, 2e-3, "MoveTo 208,120 LineTo 240,120"},
      {false, true, -2e-3, "MoveTo 240,120 LineTo 208,120"},
      {true, true, -1, "MoveTo 240,120 LineTo 208,120"},  // a paused run's value
      {true, false, 0, ""},
      {false, false, 0, "MoveTo 208,120 LineTo 240,120"},
  };
  for (const auto& c : cases) {
    run.running = c.running;
    run.pinShown = c.shown;
    run.pinCurrent = c.value;
    Paint(bench, current);
    EXPECT_EQ(arrow(bench.Take()), c.drawn) << c.running << c.shown << c.value;
    EXPECT_EQ(run.pinAsked, "I");
  }
  // A transistor: the arrow by the collector follows IC.
  ComponentItem* npn = bench.Part(6);
  bench.definitions.back()->pins = {{"C", "", 2, -2}, {"B", "", -2, 0}, {"E", "", 2, 2}};
  npn->x = 200;
  npn->y = 128;
  ShapeObject collector(kKindCurrent);
  collector.rect = {16, -40, 16, -16};
  run.running = false;
  run.pinShown = true;
  run.pinCurrent = -1;
  Paint(bench, collector);
  EXPECT_EQ(arrow(bench.Take()), "MoveTo 216,112 LineTo 216,88");
  EXPECT_EQ(run.pinAsked, "IC");
}

}  // namespace
}  // namespace orvx::testing
