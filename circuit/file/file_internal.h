// Helpers the circuit-file handlers share (not part of the file's interface).
#pragma once

#include <cstdint>
#include <string>

#include "circuit/file/circuit_file.h"
#include "core/profile/profile_names.h"

namespace orvx::circuit_file {

// A font field a file does not give keeps a take-from-the-page marker.
inline constexpr int kFontColourMarker = static_cast<int>(0xDD000000u);
inline constexpr std::int16_t kFontFaceMarker = static_cast<std::int16_t>(0xFFFF);
inline constexpr std::uint8_t kFontStyleMarker = 0xFF;
void SetFontMarkers(FontDesc* font);
// Replaces the marked fields by those of the page font.
void ResolveFontMarkers(FontDesc* font, const FontDesc& page);

inline bool AtLeast(const CProfileFile& f, int major, int minor = 0) {
  return f.version >= FileVersion(major, minor);
}
inline bool Before(const CProfileFile& f, int major, int minor = 0) {
  return f.version < FileVersion(major, minor);
}

// The page's attribute or grid-text font of an item's place (the factory
// font when the page does not exist).
FontDesc PageAttributeFont(CCirThread& circuit, int section, int page);
FontDesc PageGridTextFont(CCirThread& circuit, int section, int page);

// Key-line loop of a reading handler: true while a key line is current; key
// is upper case, value trimmed.
bool NextKey(CircuitFileContext& file, char** key, char** value);

long ToLong(const char* text);
// Index read from a file: negative (or clipboard mode) gives 0.
std::int32_t FileIndex(CircuitFileContext& file, const char* value);

// Writes the attributes of the context's current item.
void WriteItemAttributes(CircuitFileContext& file);

}  // namespace orvx::circuit_file
