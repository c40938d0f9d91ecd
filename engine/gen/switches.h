// Expansion of the switches (the Switch part with its control text, the S
// and W switches with their models), the sample-and-hold and the timer.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvx {

class CThread;
struct ComponentItem;

inline constexpr int kMsgSwitchValue = 10835;
inline constexpr int kMsgSampleWithoutSampling = 10864;
inline constexpr int kMsgTimerWithoutInput = 10894;
inline constexpr int kTypeSwitch = 12;
inline constexpr int kTypeSSwitch = 115;
inline constexpr int kTypeWSwitch = 116;
inline constexpr int kTypeSampleAndHold = 135;
inline constexpr int kTypeTimer = 146;
// Switch values: a second threshold not given, and what RON and ROFF of 0
// become.
inline constexpr double kSwitchNoSecondThreshold = 1e30;
inline constexpr double kSwitchZeroRon = 0.001;
inline constexpr double kSwitchZeroRoff = 1e9;
inline constexpr double kDefaultSampleHoldPrecision = 1e-4;
// Attributes of the sample-and-hold and the timer.
inline constexpr std::uint64_t kAttrIdInputExpr = 38, kAttrIdSampleExpr = 39, kAttrIdPeriod = 40,
                               kAttrIdPrecision = 104, kAttrIdTimerInput = 80, kAttrIdElapsedScale = 81,
                               kAttrIdIncrement = 82, kAttrIdInitial = 83, kAttrIdMin = 84, kAttrIdMax = 85;

// The callbacks.
int GenerateSwitch(CThread& context, ComponentItem& part);
int GenerateSSwitch(CThread& context, ComponentItem& part);
int GenerateWSwitch(CThread& context, ComponentItem& part);
int GenerateSampleAndHold(CThread& context, ComponentItem& part);
int GenerateTimer(CThread& context, ComponentItem& part);

}  // namespace orvx
