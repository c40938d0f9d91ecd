// Names and ids of the SPICE dialects a circuit text may be written in.
#pragma once

namespace orvx {

inline constexpr int kSpice2G = 19601;
inline constexpr int kPSpice = 19602;
inline constexpr int kSpice3 = 19603;
inline constexpr int kHSpice = 19604;
inline constexpr int kOrvxSpice = 19605;
inline constexpr int kAmbiguousSpice = 19606;
inline constexpr int kSpiceTypeNotStated = 19607;

// Name -> id, ignoring case; anything else (also null) is 19607.
int SpiceTypeFromName(const char* name);
// Id -> name for 19601-19606; null otherwise.
const char* SpiceTypeName(int id);

// The dialect the preferences give texts that state none (19607 until set).
int DefaultSpiceType();
void SetDefaultSpiceType(int id);

}  // namespace orvx
