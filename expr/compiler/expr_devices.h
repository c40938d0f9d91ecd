// How the expression compiler sees a device of the generated circuit when
// it resolves V(part), I(part), Q(part), C(part), PART.NAME and the like.
// The engine fills an ExprDevice from its device record (IExprCircuit); the
// compiler only reads it, so it needs no knowledge of the record layouts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "expr/expr_symbol.h"

namespace orvx {

struct DrawingItem;

// The device families, as the capacitance lists name them and beyond.
using ExprFamily = DeviceFamily;

// Terminal positions of ExprDevice::nodes, by part kind. A position a kind
// does not have stays -1.
//   two-terminal parts and two-pin dependent sources: 0 first, 1 second
//   four-pin dependent sources and the S device: 0, 1 the output pair
//   bipolar: 0 B, 1 C, 2 E, 3 S, 4 B1, 5 B2, 6 E1, 7 C1, 8 C2, 9 thermal
//   MOSFET: 0 G, 1 D, 2 S, 3 B, 9 thermal
//   JFET and GaAsFET: 0 G, 1 D, 2 S
//   op-amp: 0 VP, 1 VM, 2 VOUT, 3 VCC, 4 VEE
//   transmission lines: 0 A+, 1 A-, 2 B+, 3 B-
//   relay: 0 IN+, 1 IN-, 2 OUT+, 3 OUT-
//   SPDT switch: 0 A, 1 B, 2 C; DPST switch: 0 A, 1 B, 2 C, 3 D
//   traffic light: 0 G, 1 R, 2 Y; IGBT: 0 C, 1 G, 2 E
// `internal` gives, for a transistor pin, the internal node behind it (the
// pin's own node when there is none).
inline constexpr int kExprDevicePins = 10;

struct ExprDevice {
  void* handle = nullptr;       // the engine's device record; null: no device
  DrawingItem* part = nullptr;  // the part it was generated for
  std::string partName;
  int componentType = 0;   // row of the component-type table
  uint32_t classBits = 0;  // DeviceClass bits of that row
  ExprFamily family = ExprFamily::kOther;
  std::string familyName;  // display name of the family header
  std::string modelName;
  bool kitModel = false;  // the model is evaluated by the compact-model kit
  bool boundToPart = true;
  bool hasCore = false;  // an inductor with a magnetic core
  // That core's state as its field operands read it (a CoreState).
  void* coreState = nullptr;
  bool coupled = false;  // an inductor coupled to another: its current is the coupling's
  bool diodeFamily = false;
  int nodes[kExprDevicePins] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int internal[kExprDevicePins] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int firstState = -1;  // first entry of the device in the state vector
  int branch = -2;      // branch-current unknown; -2 none
  // Mextram: the state position of QBC, QBE, QB1B2, QSQTE, QX, QXQX, QTS,
  // QBCO and QBEO within the device's block (-1 when it has none).
  int mextramStates[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Values a device record keeps that an expression may read by address. Each
// is a double, except the power accumulators and, asked with complex set,
// the stored currents: those are ComplexValue.
enum class ExprValue : int {
  kCurrent,          // stored terminal current: "I", or a pin-current name (IB, ID, IQGS ...)
  kPower,            // power accumulators "D" dissipated, "S" stored, "G" generated: a ComplexValue
                     // (the real accumulator with a zero imaginary part, or with complex the complex one)
  kInternalVoltage,  // IGBT internal voltages (VGS, VDS, VEB, VBC, VDG, VAE, VES)
  kField,            // value fields: "C", "L", "R", "CJ" (junction capacitance), capacitance names
  kCharge,           // charges kept as values (BSIM 3, BSIM 4 and IGBT rows)
  kNamed,            // named instance quantities (PART.NAME)
  kSizeParameter,    // BSIM 4 size-dependent parameters (PART.NAME)
};

// A top-level part of the circuit document, for the "@" patterns.
struct ExprPartEntry {
  std::string name;
  bool active = false;
  ExprDevice device;
};

// Component-type rows the resolvers name (index in the component-type table).
enum ExprPartType : int {
  kPartBattery = 1,
  kPartResistor = 2,
  kPartInductor = 3,
  kPartCapacitor = 4,
  kPartDiode = 5,
  kPartNpn = 6,
  kPartPnp = 7,
  kPartPmos = 8,
  kPartNmos = 9,
  kPartISpice = 11,
  kPartSwitch = 12,
  kPartPulseSource = 13,
  kPartTline = 15,
  kPartUserSource = 16,
  kPartSineSource = 17,
  kPartOpamp = 19,
  kPartIsource = 21,
  kPartPjfet = 24,
  kPartNjfet = 25,
  kPartIofV = 26,
  kPartIofI = 27,
  kPartVofV = 28,
  kPartVofI = 29,
  kPartVSpice = 30,
  kPartLfIofV = 31,
  kPartLfIofI = 32,
  kPartLfVofV = 33,
  kPartLfVofI = 34,
  kPartNfi = 35,
  kPartNpn4 = 36,
  kPartNfv = 37,
  kPartPnp4 = 38,
  kPartNtIofV = 39,
  kPartNtIofI = 40,
  kPartNtVofV = 41,
  kPartNtVofI = 42,
  kPartLtIofV = 43,
  kPartLtIofI = 44,
  kPartLtVofV = 45,
  kPartLtVofI = 46,
  kPartGaAsFet = 48,
  kPartGIofV = 50,
  kPartFIofI = 51,
  kPartEVofV = 52,
  kPartHVofI = 53,
  kPartS = 115,
  kPartW = 116,
  kPartDigitalSwitch = 128,
  kPartAnalogState = 129,
  kPartZlfIofV = 131,
  kPartZlfIofI = 132,
  kPartZlfVofV = 133,
  kPartZlfVofI = 134,
  kPartSampleAndHold = 135,
  kPartSpstSwitch = 137,
  kPartSpdtSwitch = 138,
  kPartDpstSwitch = 139,
  kPartTrafficLight = 140,
  kPartAnalogLed = 141,
  kPartMeter = 142,
  kPartAnalogBar = 143,
  kPartRelay = 144,
  kPartDcMotor = 145,
  kPartIgbt = 147,
  kPartNpnT = 148,
  kPartNpn4T = 149,
  kPartPnpT = 150,
  kPartPnp4T = 151,
  kPartNmosT = 152,
  kPartPmosT = 153,
  kPartWavSource = 154,
  kPartLoopGainProbe = 155,
};

// Kinds of part the resolvers group by.
bool IsBipolarPart(int type);
bool IsMosfetPart(int type);
bool IsJfetPart(int type);  // PJFET, NJFET and GaAsFET
bool IsThermalPart(int type);

}  // namespace orvx
