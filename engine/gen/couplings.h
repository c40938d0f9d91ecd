// Expansion of the magnetic couplings: the transformer (two coupled
// windings) and the magnetic core K.
#pragma once

#include <complex>

namespace orvx {

class CThread;
struct ComponentItem;
struct DrawingItem;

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

// What the context's last solution holds for a transformer's winding (0 LP
// at pins 3-4, 1 LS at pins 1-2): its current (the inductor's branch
// unknown) and the power going into it (that current times the winding's
// voltage; in a small-signal run the complex power V times the conjugate
// of I). False when the part has no transformer in the context.
bool TransformerWindingValues(const CThread& context, const DrawingItem* part, int winding, bool smallSignal,
                              std::complex<double>* current, std::complex<double>* power);

}  // namespace orvx
