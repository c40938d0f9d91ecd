// The S and W switch families' share of the preparation: every device takes
// its model card's values, the models must have positive on and off
// resistances, and the update gives every device the logarithmic terms of
// its smooth transition.
#pragma once

namespace orvx {

struct LoadContext;

inline constexpr int kMsgSwitchResistance = 11867;

// Every S and W device's switch values from its model (RON, ROFF, the on and
// off controls, the threshold and hysteresis width); a threshold or width
// given on the card selects the hysteresis switch (the other then 0). A
// device without a model keeps what it holds.
void TakeSwitchModels(LoadContext& context);
// 0, or 15055 after message 11867 for the first S or W device whose model
// has RON or ROFF at or below 0 (their logarithms would be NaN).
int CheckSwitchResistances(LoadContext& context);
// Log term ln(sqrt(RON*ROFF)), ratio term ln(RON/ROFF) and midpoint of
// every S and W device.
void UpdateSwitchTerms(LoadContext& context);

}  // namespace orvx
