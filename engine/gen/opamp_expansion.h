// Expansion of op-amp parts by model level: the ideal transconductance
// (level 1), three stages with internal nodes (level 2), and the Boyle
// macromodel built from primitive devices (level 3).
#pragma once

namespace orvx {

class CThread;
class COpampRecord;
struct ComponentItem;
struct DrawingItem;

// Component type of op-amp parts (the device kind of their binding).
inline constexpr int kTypeOpamp = 19;
// The thermal voltage the Boyle values are computed with at generation.
inline constexpr double kBoyleThermalVoltage = 0.0259;

int GenerateOpamp(CThread& context, ComponentItem& part);
// pins: the part's five pin nodes in pin order (in+, in-, negative supply,
// output, positive supply).
int ExpandOpampLevel3(CThread& context, DrawingItem* part, const int pins[5], COpampRecord& opamp);

}  // namespace orvx
