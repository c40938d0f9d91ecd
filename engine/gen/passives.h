// Expansion of the passive parts into device records: the resistor with its
// model parasitics.
#pragma once

namespace orvx {

class CThread;
struct ComponentItem;

inline constexpr int kMsgResistorModelNotUsed = 10970;
inline constexpr int kTypeResistor = 2;
inline constexpr double kDefaultResistance = 0.5;
// Resistor model parameters that add parasitics.
inline constexpr int kResistorParamCP = 9;
inline constexpr int kResistorParamLS = 10;
inline constexpr const char* kResistorTcTemplate = "<[TEMP=%t][TC1=%t][TC2=%t]>";
inline constexpr const char* kResistorTcListTemplate = "<[TEMP=%t][TC=%t[,%t]]>";

// The "Model Att Not Used" warning preference; on by default.
void SetModelNotUsedWarningEnabled(bool on);

// The Resistor part's callback.
int GenerateResistor(CThread& context, ComponentItem& part);

}  // namespace orvx
