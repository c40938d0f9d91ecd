// Helpers the circuit-file handlers share (not part of the file's interface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// Files before 11.0 keep one position scale for the circuit: the writer
// takes it from the first schematic page of the section it writes (1.0
// without one); the reader gives it back to every schematic page.
void PrepareWriteScale(CircuitFileContext& file, CCirThread& circuit);
// Runs the saving handler (SetCircuitSavingHandler) on a write about to start.
void CallSavingHandler(CircuitFileContext& file);
FontDesc PageGridTextFont(CCirThread& circuit, int section, int page);

// Key-line loop of a reading handler: true while a key line is current; key
// is upper case, value trimmed.
bool NextKey(CircuitFileContext& file, char** key, char** value);

long ToLong(const char* text);
// Index read from a file: negative (or clipboard mode) gives 0.
std::int32_t FileIndex(CircuitFileContext& file, const char* value);

// Files before 11.0 carry a text's angle in its font style: 0x10 90
// degrees, 0x20 270, 0x40 180 (bits 0x70). The bits of an angle, and the
// angle of a style (its bits then cleared; false when it has none).
std::uint8_t AngleStyleBits(int angle);
bool TakeAngleFromStyle(std::uint8_t* style, std::int32_t* angle);

// The type and pen keys of an object ("Object", style, weight, colours),
// and the one-line form of files of version 5.20.
void WriteObjectPen(CircuitFileContext& file, int type, const ItemStyle& style);
void WriteObjectStyleOld(CircuitFileContext& file, int type, const ItemStyle& style);
// Pictures of objects: an embedded picture's data (or the id of one
// written before) and its row of the image table when read (-1 when none).
void WriteEmbeddedImage(CircuitFileContext& file, int row);
int BindEmbeddedImage(CircuitFileContext& file, const std::vector<unsigned char>& bytes,
                      const std::string& source, long imageId, long useImageId);
// The picture-data keys of an object section being read.
struct EmbeddedImageKeys {
  std::vector<unsigned char> bytes;
  std::size_t capacity = 0;
  long imageId = -1, useImageId = -1;
  // 1 when key (upper case) is "DATASIZE", "DATA", "IMAGEID" or
  // "USEIMAGEID"; -1 for a size beyond what a circuit file may hold.
  int Read(const char* key, const char* value);
  bool Any() const { return !bytes.empty() || useImageId >= 0; }
  // The image-table row of what was read (BindEmbeddedImage).
  int Bind(CircuitFileContext& file, const std::string& source) const {
    return BindEmbeddedImage(file, bytes, source, imageId, useImageId);
  }
};
// A value without its enclosing quotes (a lone opening quote is dropped).
std::string Unquote(const char* value);
// Appends a line to a multi-line text (lines joined with CR LF).
void AppendLine(std::string& text, bool& any, const std::string& line);

// Writes the attributes of the context's current item.
void WriteItemAttributes(CircuitFileContext& file);

}  // namespace orvx::circuit_file
