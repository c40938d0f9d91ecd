// The sections a document's Info page shows: ten switches, the first of
// which decides whether the listing is written at all. Circuit files keep
// them in [InfoPage]; the settings file keeps the program defaults of
// circuits and of text documents, which new documents start from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/profile/key_bindings.h"

namespace orvx {

class CProfileFile;

inline constexpr int kInfoPageFlagCount = 10;
// Order of the switches (and of their check boxes 2801 to 2810).
enum InfoPageFlag {
  kInfoPageShown = 0,
  kInfoPageWarnings,
  kInfoPageSystem,
  kInfoPageDefines,
  kInfoPageArray,
  kInfoPageModel,
  kInfoPageMeasure,
  kInfoPageMacroSubckt,
  kInfoPageNotUsed,
  kInfoPageComponentCounts,
};
using InfoPageFlags = std::array<std::int32_t, kInfoPageFlagCount>;

extern const char* const kInfoPageKeys[kInfoPageFlagCount];

// Every switch on.
void InitInfoPageFlags(InfoPageFlags& flags);
// One "True"/"False" key per switch, in switch order.
std::vector<ProfileKeyBinding> BuildInfoPageKeys(InfoPageFlags& flags);
// Writes the keys, or reads the section's lines to its end; the file's
// result.
int ExchangeInfoPageKeys(CProfileFile& file, InfoPageFlags& flags, bool writing);

// The program defaults of circuits and of text documents.
InfoPageFlags& CircuitInfoPageDefaults();
InfoPageFlags& TextInfoPageDefaults();

}  // namespace orvx
