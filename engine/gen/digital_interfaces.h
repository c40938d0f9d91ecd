// Analog-digital interfaces on mixed nodes: after expansion a node that
// joins analog and digital pins is split, the digital pins move to a new
// node ("<name>$ATOD" or "<name>$DTOA") and an interface subcircuit named by
// the digital part's I/O model sits between the two; each digital power
// supply the models name is placed once.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CThread;

inline constexpr int kMsgConstantNodeAnalogOnly = 10912;
inline constexpr int kMsgNoPowerNode = 10915;
inline constexpr int kMsgNoGroundNode = 10920;
inline constexpr int kMsgInterfaceNodeTooLong = 10928;
inline constexpr int kMsgInterfaceDigitalPin = 10932;
inline constexpr int kMsgInterfaceAnalogPin = 10933;

// Origin kind (place kind) of the items the pass makes.
inline constexpr int kPlaceInterface = 7;

// Longest node name that gets an interface node.
inline constexpr std::size_t kMaxInterfaceNodeName = 195;

// The whole pass over the generated circuit. 0 or 15055 after a report.
int InsertDigitalInterfaces(CThread& context);

// True when the word occurs in the text after a blank or ":" and before a
// blank, ";" or "=" (the first occurrence is tested).
bool HasWord(std::string_view text, std::string_view word);

}  // namespace orvx
