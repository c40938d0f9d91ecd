// Expansion of the passive parts into device records: resistors, capacitors
// and inductors with their model parasitics.
#pragma once

#include <cstdint>

namespace orvx {

class CThread;
struct ComponentItem;
struct DrawingItem;

inline constexpr int kMsgResistorModelNotUsed = 10970;
inline constexpr int kMsgInductorModelNotUsed = 10971;
inline constexpr int kMsgCapacitorModelNotUsed = 10972;
inline constexpr int kTypeResistor = 2;
inline constexpr int kTypeInductor = 3;
inline constexpr int kTypeCapacitor = 4;
// Attributes of the passives besides their value.
inline constexpr std::uint64_t kAttrIdCharge = 99, kAttrIdFlux = 100;
// Capacitor model parameters that add parasitics.
inline constexpr int kCapacitorParamLS = 9;
inline constexpr int kCapacitorParamRP = 10;
inline constexpr int kCapacitorParamRS = 11;
// Inductor model parameters that add parasitics.
inline constexpr int kInductorParamCP = 9;
inline constexpr int kInductorParamRS = 10;
inline constexpr double kDefaultResistance = 0.5;
// Resistor model parameters that add parasitics.
inline constexpr int kResistorParamCP = 9;
inline constexpr int kResistorParamLS = 10;
inline constexpr const char* kResistorTcTemplate = "<[TEMP=%t][TC1=%t][TC2=%t]>";
inline constexpr const char* kResistorTcListTemplate = "<[TEMP=%t][TC=%t[,%t]]>";
inline constexpr const char* kInductorTemplate = "<[IC=%t][LTYPE=%t]>";
inline constexpr const char* kCapacitorTemplate = "<[IC=%t][CTYPE=%t]>";
inline constexpr const char* kInductorTextTemplate = "<[IC=%t][LTYPE=%s]>";
inline constexpr const char* kCapacitorTextTemplate = "<[IC=%t][CTYPE=%s]>";

// The node of a pin of the part (pin 0 is pin 1); 0 for a pin it lacks.
int PartPinNode(const DrawingItem& part, int pin);

// The "Model Att Not Used" warning preference; on by default.
void SetModelNotUsedWarningEnabled(bool on);

// The callbacks of the Resistor, Capacitor and Inductor parts.
int GenerateResistor(CThread& context, ComponentItem& part);
int GenerateCapacitor(CThread& context, ComponentItem& part);
int GenerateInductor(CThread& context, ComponentItem& part);

}  // namespace orvx
