// Expansion of the parts that change their look during a run (analog bar,
// meter, relay, DC motor, SPST, SPDT and DPST switches, traffic light,
// analog LED) and of the digital LED and seven-segment display: a device of
// the part's own family, which the schematic reads during the run, and the
// ordinary devices that give the part its electrical behaviour.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/drawing_item.h"
#include "circuit/live_states.h"

namespace orvx {

class CThread;
struct ComponentItem;

// The default of the R_NODE_GND option: the shunts and lamps to ground.
inline constexpr double kDefaultRNodeGnd = 1e12;
// 1/Vt of the LED's diode at its lit point.
inline constexpr double kLedInverseThermalVoltage = 38.66377977111042;
inline constexpr double kLedLeakageResistance = 1e12;
inline constexpr double kLedLitVoltageFactor = 1.001;
inline constexpr double kMeterAmpsResistance = 0.001;
// Diode model parameters the LED sets besides RS.
inline constexpr int kDiodeParamIS = 1, kDiodeParamCJO = 13, kDiodeParamLeakage = 26;
inline constexpr const char* kRelaySwitchModelName = "$$$_$$$_WW_$_$_$%d";
inline constexpr const char* kRelaySwitchModelText = ".model %s ISWITCH(RON=%g ROFF=%g ION=%g IOFF=%g)";
inline constexpr const char* kMotorSpeedExpression = "V(%s,%s)*%g";
// Attributes of the display parts.
inline constexpr std::uint64_t kAttrIdTurnOnVoltages = 62, kAttrIdLin = 66, kAttrIdIon = 67, kAttrIdIoff = 68,
                               kAttrIdRpspv = 71, kAttrIdAutoscale = 75, kAttrIdRmotor = 78,
                               kAttrIdLmotor = 79, kAttrIdInputResistance = 89, kAttrIdRin = 91,
                               kAttrIdBidirectional = 92;

// Sets the meter's live state (made when missing) from its SCALE and
// AUTOSCALE attributes.
int ReadMeterDisplay(CThread& context, ComponentItem& part);

int GenerateAnalogBar(CThread& context, ComponentItem& part);
int GenerateAnimatedMeter(CThread& context, ComponentItem& part);
int GenerateRelay(CThread& context, ComponentItem& part);
int GenerateDcMotor(CThread& context, ComponentItem& part);
int GenerateSpstSwitch(CThread& context, ComponentItem& part);
int GenerateSpdtSwitch(CThread& context, ComponentItem& part);
int GenerateDpstSwitch(CThread& context, ComponentItem& part);
// A switch flipped during a run: the contact resistors of the part's
// device in this context take RON or ROFF by its STATE now (SPDT: the
// second pole the other way), so the next iteration sees the change. False
// when the context holds no device of the part (the run ended or was made
// again); the attribute alone then counts at the next run.
bool ApplySwitchStateToRun(CThread& context, ComponentItem& part);

int GenerateTrafficLight(CThread& context, ComponentItem& part);
int GenerateAnalogLed(CThread& context, ComponentItem& part);
int GenerateDigitalLed(CThread& context, ComponentItem& part);
int GenerateSevenSegment(CThread& context, ComponentItem& part);

}  // namespace orvx
