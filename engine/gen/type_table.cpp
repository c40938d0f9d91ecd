/*
 * Keeps a compile-time table that maps component type numbers to generation operations, along with
 * the complementary list of types that have no row. Lookups read the table directly and hand out
 * views or pointers into it, so callers share one read-only copy. Callbacks are attached
 * separately: the install function registers them by operation, not by type number, and does not
 * consult the table. A type therefore reaches its callback in two steps, from type to operation
 * through its row and from operation to function through the registration.
 */
#include "engine/gen/type_table.h"

#include <array>

#include "engine/gen/display_parts.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/lines.h"
#include "engine/gen/probes.h"
#include "engine/gen/switches.h"

namespace orvx {
namespace {

using Op = GenerateOp;

// Several types may share one operation, and boundAs need not equal the type. For example, type
// 131 uses kLaplaceSource like type 31 and is bound as 31, while types 1 and 129 have operations
// of their own yet are both bound as 30. Keep each type number unique, since a lookup stops at the
// first match. The rows ascend by type for reading only; no code here relies on that order.
constexpr ExpansionRow kRows[] = {
    {1, Op::kBattery, 30, "Spice Source", ""},
    {2, Op::kResistor, 2, "Resistor (Inductor LS, Capacitor CP)", "(_IND)"},
    {3, Op::kInductor, 3, "Inductor (Resistor RS, Spice Source V1, Capacitor CP)", "(_LC, _BAT)"},
    {4, Op::kCapacitor, 4, "Capacitor (Inductor LS, Resistor RS and RP, Function Source NFI)",
     "(_IND, _RES)"},
    {5, Op::kDiode, 5, "Diode, or a JUNCAP kit device", "(_Cathode_int)"},
    {6, Op::kBipolar, 6, "Bipolar, or a kit device", "(_base, _emitter, _collector2, _collector)"},
    {7, Op::kBipolar, 7, "Bipolar, or a kit device", "(_base, _emitter, _collector2, _collector)"},
    {8, Op::kMosfet, 8, "Mosfet, BSIM 1 to 4, EKV, or a kit MOS device",
     "(_GATE_INT, _DRAIN_INT, _SOURCE_INT, _BODY_INT, _QNODE_INT)"},
    {9, Op::kMosfet, 9, "Mosfet, BSIM 1 to 4, EKV, or a kit MOS device",
     "(_GATE_INT, _DRAIN_INT, _SOURCE_INT, _BODY_INT, _QNODE_INT)"},
    {10, Op::kTransformer, 10, "Mutual Inductor (Inductor LP and LS, Resistor R)", ""},
    {11, Op::kSpiceSource, 11, "Spice Source", ""},
    {12, Op::kSwitch, kNotBound, "Switch", ""},
    {13, Op::kPulseSource, 13, "PulseSource", ""},
    {15, Op::kTline, 15, "Transmission Line or Lossy Transmission Line", "ideal: _L_INT, _R_INT"},
    {16, Op::kUserSource, 16, "User Source", ""},
    {17, Op::kSineSource, 17, "Sine source (Resistor RS)", "(_plus)"},
    {19, Op::kOpamp, kBoundElsewhere, "(macro expansion)", ""},
    {21, Op::kIsource, 11, "Spice Source", ""},
    {22, Op::kMacroOrSubckt, 22, "none", ""},
    {24, Op::kJfet, 24, "Jfet", "(_Drain, _Source)"},
    {25, Op::kJfet, 25, "Jfet", "(_Drain, _Source)"},
    {26, Op::kControlledSource4, 26, "Dependent Source", ""},
    {27, Op::kControlledSource4, 27, "Dependent Source", ""},
    {28, Op::kControlledSource4, 28, "Dependent Source", ""},
    {29, Op::kControlledSource4, 29, "Dependent Source", ""},
    {30, Op::kSpiceSource, 30, "Spice Source", ""},
    {31, Op::kLaplaceSource, 31, "Laplace Source", ""},
    {32, Op::kLaplaceSource, 32, "Laplace Source", ""},
    {33, Op::kLaplaceSource, 33, "Laplace Source", ""},
    {34, Op::kLaplaceSource, 34, "Laplace Source", ""},
    {35, Op::kFunctionSource, 35, "Function Source or Table Source", "(_Out, _FPI, _TPI)"},
    {36, Op::kBipolar, 36, "Bipolar with substrate pin 4", "(_base, _emitter, _collector2, _collector)"},
    {37, Op::kFunctionSource, 37, "Function Source or Table Source", "(_Out, _FPI, _TPI)"},
    {38, Op::kBipolar, 38, "Bipolar with substrate pin 4", "(_base, _emitter, _collector2, _collector)"},
    {39, Op::kTableSource, 39, "Table Source", ""},
    {40, Op::kTableSource, 40, "Table Source", ""},
    {41, Op::kTableSource, 41, "Table Source", ""},
    {42, Op::kTableSource, 42, "Table Source", ""},
    {43, Op::kLaplaceTableSource, 43, "Table3 Source", ""},
    {44, Op::kLaplaceTableSource, 44, "Table3 Source", ""},
    {45, Op::kLaplaceTableSource, 45, "Table3 Source", ""},
    {46, Op::kLaplaceTableSource, 46, "Table3 Source", ""},
    {48, Op::kGaAsFet, 48, "GaAsFET", "(_gate, _Drain, Source)"},
    {49, Op::kMacroOrSubckt, 49, "none", ""},
    {50, Op::kControlledSource2, kBoundElsewhere, "(polynomial sources)", ""},
    {51, Op::kControlledSource2, kBoundElsewhere, "(polynomial sources)", ""},
    {52, Op::kControlledSource2, kBoundElsewhere, "(polynomial sources)", ""},
    {53, Op::kControlledSource2, kBoundElsewhere, "(polynomial sources)", ""},
    {115, Op::kSSwitch, 115, "S Device", ""},
    {116, Op::kWSwitch, 116, "W Device", ""},
    {123, Op::kCore, 123, "Core", ""},
    {125, Op::kDigitalLed, 125, "LED", ""},
    {127, Op::kSevenSegment, kNotBound, "Seven Seg", ""},
    {129, Op::kAnalogState, 30, "Spice Source", ""},
    {131, Op::kLaplaceSource, 31, "Laplace Source", ""},
    {132, Op::kLaplaceSource, 32, "Laplace Source", ""},
    {133, Op::kLaplaceSource, 33, "Laplace Source", ""},
    {134, Op::kLaplaceSource, 34, "Laplace Source", ""},
    {135, Op::kSampleAndHold, 135, "Sample and Hold", ""},
    {136, Op::kNPort, kBoundElsewhere, "(N-port)", ""},
    {137, Op::kAnimatedSpstSwitch, 137, "SPST Switch (Resistor R1, R2; Spice Source V1)", "_S_INT"},
    {138, Op::kAnimatedSpdtSwitch, 138, "SPDTS witch (Resistor R1 to R5; Spice Source V1 to V3)",
     "_R1_INT, _R2_INT, _R3_INT"},
    {139, Op::kAnimatedDpstSwitch, 139, "DPST witch (Resistor R1 to R4; two Spice Source V)",
     "_R1_INT, _R2_INT"},
    {140, Op::kAnimatedTrafficLight, 140, "Traffic Light (Spice Source V1 to V3; Resistor R1 to R3)",
     "_NodeR, _NodeY, _NodeG"},
    {141, Op::kAnimatedAnalogLed, 141, "Analog Led (Diode D; Spice Source V)", "_PLUS_INT"},
    {142, Op::kAnimatedMeter, 142, "Animated Meter (Spice Source V; Resistor R)", "_NodeM"},
    {143, Op::kAnimatedAnalogBar, 143, "Analog Bar (Spice Source V)", "_BAR_INT"},
    {144, Op::kAnimatedRelay, 144, "Relay (Spice Source V1, V2; Inductor L; Resistor R; W Device W)",
     "_R_INT, _L_INT, _V_INT"},
    {145, Op::kAnimatedDcMotor, 145,
     "Motor (Spice Source V1; Resistor R twice; Inductor L; Function Source NFVVelocity)", "_R_INT, _L_INT"},
    {146, Op::kTimer, 146, "Timer (Spice Source ElapsedTime, Cnt, LastTime)", ""},
    {147, Op::kIgbt, 147, "IGBT (Resistor R1)", "_BASE_INT, _EMIT_INT"},
    {148, Op::kBipolar, kBoundElsewhere, "kit bipolar devices only", ""},
    {149, Op::kBipolar, kBoundElsewhere, "kit bipolar devices only", ""},
    {150, Op::kBipolar, kBoundElsewhere, "kit bipolar devices only", ""},
    {151, Op::kBipolar, kBoundElsewhere, "kit bipolar devices only", ""},
    {152, Op::kMosfet, kBoundElsewhere, "kit MOS devices only", ""},
    {153, Op::kMosfet, kBoundElsewhere, "kit MOS devices only", ""},
    {154, Op::kWavFileSource, 154, "WAV File Source", ""},
    {155, Op::kLoopGainProbe, 155, "Loop Gain Probe (Spice Source Vinj, Iinj, Vol)", "active probe: _ol"},
};

// Built by a lambda evaluated at compile time, so the list costs nothing at startup and a write
// past its end stops the build instead of corrupting memory.
constexpr auto kWithoutExpansion = [] {
  // The size follows from the table: 79 rows leave 155 - 79 = 76 slots. Adding a row without
  // removing its type from the list below makes the fill overrun and fail to compile. Removing a
  // row without listing its type does compile, but leaves a trailing 0 in the list. The size
  // compares counts only, so a number that is both listed and in a row is not detected as such.
  std::array<int, 155 - std::size(kRows)> types{};
  // The isolated numbers; the contiguous run 58 to 112 is added by the second loop and must not be
  // repeated here.
  constexpr int fixed[] = {14,  18,  20,  23,  47,  54,  55,  56,  57,  113, 114,
                           117, 118, 119, 120, 121, 122, 124, 126, 128, 130};
  // Runs on through both loops, so the range continues where the fixed numbers stop: 21 fixed
  // entries, then 55 from the range, ending at 76, exactly the array size.
  std::size_t n = 0;
  for (int t : fixed) types[n++] = t;
  // Both ends are included. The range is appended after 130, so the finished list is not in
  // ascending order and cannot be binary searched as it stands.
  for (int t = 58; t <= 112; ++t) types[n++] = t;  // gates, tri-state gates, flip-flops, arrays
  return types;
}();

}  // namespace

// The span refers to static storage, so it stays valid for the whole run and may be kept by the
// caller.
std::span<const ExpansionRow> ExpansionTable() { return kRows; }

// A linear scan over the rows. A number outside 1 to 155, such as 0 or 156, also gives null, so a
// null result alone does not prove that the type is a known one without expansion.
const ExpansionRow* FindExpansionRow(int type) {
  // The loop variable must stay a reference: its address is returned, and the address of a copy
  // would dangle once the function ends.
  for (const ExpansionRow& row : kRows)
    if (row.type == type) return &row;
  return nullptr;
}

// Like the table's span, this views static data and needs no release; the order is that of the
// fill above.
std::span<const int> TypesWithoutExpansion() { return kWithoutExpansion; }

// Nothing is registered until this is called. A row alone does not give its operation a callback:
// kResistor, for instance, stands in the table but is not registered here. A new type that reuses
// an operation registered below needs only a row, whereas a new operation needs a registration as
// well.
void InstallSourceSwitchLineHandlers() {
  RegisterGenerateHandler(GenerateOp::kBattery, GenerateBattery);
  RegisterGenerateHandler(GenerateOp::kSpiceSource, GenerateSpiceSource);
  // Type 21 is bound as 11, the same number as type 11, but keeps its own operation and thus its
  // own callback.
  RegisterGenerateHandler(GenerateOp::kIsource, GenerateIsource);
  RegisterGenerateHandler(GenerateOp::kAnalogState, GenerateAnalogState);
  RegisterGenerateHandler(GenerateOp::kPulseSource, GeneratePulseSource);
  RegisterGenerateHandler(GenerateOp::kSineSource, GenerateSineSource);
  RegisterGenerateHandler(GenerateOp::kUserSource, GenerateUserSource);
  RegisterGenerateHandler(GenerateOp::kWavFileSource, GenerateWavSource);
  RegisterGenerateHandler(GenerateOp::kSwitch, GenerateSwitch);
  RegisterGenerateHandler(GenerateOp::kSSwitch, GenerateSSwitch);
  RegisterGenerateHandler(GenerateOp::kWSwitch, GenerateWSwitch);
  RegisterGenerateHandler(GenerateOp::kSampleAndHold, GenerateSampleAndHold);
  RegisterGenerateHandler(GenerateOp::kTimer, GenerateTimer);
  RegisterGenerateHandler(GenerateOp::kTline, GenerateTline);
  RegisterGenerateHandler(GenerateOp::kLoopGainProbe, GenerateLoopGainProbe);
  // One callback serves both type 22 and type 49, so it cannot tell from the operation alone which
  // of the two it was called for.
  RegisterGenerateHandler(GenerateOp::kMacroOrSubckt, GenerateMacroOrSubckt);
  RegisterGenerateHandler(GenerateOp::kAnimatedAnalogBar, GenerateAnalogBar);
  RegisterGenerateHandler(GenerateOp::kAnimatedMeter, GenerateAnimatedMeter);
  RegisterGenerateHandler(GenerateOp::kAnimatedRelay, GenerateRelay);
  RegisterGenerateHandler(GenerateOp::kAnimatedDcMotor, GenerateDcMotor);
  RegisterGenerateHandler(GenerateOp::kAnimatedSpstSwitch, GenerateSpstSwitch);
  RegisterGenerateHandler(GenerateOp::kAnimatedSpdtSwitch, GenerateSpdtSwitch);
  RegisterGenerateHandler(GenerateOp::kAnimatedDpstSwitch, GenerateDpstSwitch);
  RegisterGenerateHandler(GenerateOp::kAnimatedTrafficLight, GenerateTrafficLight);
  RegisterGenerateHandler(GenerateOp::kAnimatedAnalogLed, GenerateAnalogLed);
  RegisterGenerateHandler(GenerateOp::kDigitalLed, GenerateDigitalLed);
  RegisterGenerateHandler(GenerateOp::kSevenSegment, GenerateSevenSegment);
}

}  // namespace orvx
