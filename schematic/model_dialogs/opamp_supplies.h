// The supplies OK adds for an op-amp of LEVEL 3 (its model has supply
// pins that a circuit must power): two batteries with the model's VCC and
// VEE, their grounds and node labels on a "Power Supplies" page of the
// section, and the same labels on the op-amp's supply pins.
#pragma once

#include <functional>
#include <string>

#include "engine/gen/opamp_expansion.h"

namespace orvx {

class CCirThread;
struct ComponentDef;
struct ComponentItem;
struct ModelGrid;

inline constexpr int kMsgOpampPowerAdded = 809;
// The op-amp's supply pins (VEE, VCC) and the model's supply texts.
inline constexpr int kOpampVeePin = 2, kOpampVccPin = 4;
inline constexpr int kOpampVeeText = 11, kOpampVccText = 12;

struct OpampSupplyServices {
  // The preference "Automatically Add Opamp Power Supplies"; none: on.
  std::function<bool()> enabled;
  // The library definitions of the battery and the ground; none: the
  // loaded component libraries'.
  std::function<const ComponentDef*(const char* name)> findDefinition;
  // Tells the user the supplies were added (message 809); none: nothing.
  std::function<void()> warn;
  // Empties the dialog's device plot test circuit before the section's
  // nodes are numbered again; none while the dialog has no plot.
  std::function<void()> clearDevicePlot;
};

// Adds the supplies unless the op-amp's supply pins are connected to some
// other enabled part already; batteries with the model's VCC and VEE whose
// nodes carry "VC" and "VE" labels are reused (only the pin labels are
// added). The number of items added.
int AddOpampSupplies(CCirThread& circuit, ComponentItem& opamp, const ModelGrid& grid,
                     const OpampSupplyServices& services);

}  // namespace orvx
