// Expansion of the magnetic couplings: the transformer (two coupled
// windings) and the magnetic core K.
#pragma once

namespace orvx {

class CThread;
struct ComponentItem;

inline constexpr int kMsgNoCoupling = 10806;
inline constexpr int kErrMissingValueItem = 15040;
inline constexpr int kTypeTransformer = 10;
inline constexpr int kTypeCore = 123;
inline constexpr int kFamCore = 36;

// VALUE "primary, secondary, coupling": the windings LP (pins 3-4) and LS
// (pins 1-2) coupled by a Mutual Inductor record, tied for DC by 1/GMIN
// between pins 3 and 1.
int GenerateTransformer(CThread& context, ComponentItem& part);
// A Core record with the COUPLING text (required) and the model.
int GenerateCore(CThread& context, ComponentItem& part);

}  // namespace orvx
