// The kinds a SPICE source record keeps (CSpiceSourceRecord::sourceKind) of
// the auxiliary sources generation makes.
#pragma once

namespace orvx {

inline constexpr int kSourceKindVoltage = 30;
inline constexpr int kSourceKindCurrent = 11;

}  // namespace orvx
