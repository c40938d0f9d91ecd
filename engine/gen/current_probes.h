// Current probes: the zero-volt sources through which expressions read the
// current of a device pin.
#pragma once

#include <string_view>

namespace orvx {

class CThread;
class CDevice;
struct DrawingItem;

// The branch of the source that carries the current of pin `pin` (0 the
// first) of the device: an inductor's sense source, the series inductor
// LS of a resistor or capacitor model, or a probe made before for that pin.
// Otherwise, when insert is set, a zero-volt source "V" is put between the
// pin's node and a new node of the part named with the suffix (from the old
// node to the new one when fromOldNode is set) and the pin moves to the new
// node, with the device's internal node behind that pin when it is the same
// node; without insert the answer is 0. -1 when the device cannot have a
// probe (two-terminal records, diodes, bipolar transistors and JFETs can)
// or memory ran out. The expression binding reaches it through the
// context's InsertCurrentProbe (engine/context/generation_calls.h).
int InsertCurrentProbeSource(CThread& context, DrawingItem* part, CDevice* device, int pin, bool fromOldNode,
                             std::string_view suffix, bool insert);

}  // namespace orvx
