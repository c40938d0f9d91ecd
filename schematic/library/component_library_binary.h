// The binary component libraries of releases before 10.0: the tagged form
// (header "CMP", versions 15, 7.0, 8.0, 8.01 and 9.0) read and written, and
// the untagged ".ov5" form (versions 13 and 14, shapes numbered in an old
// shape library) read. Both are outside input: every count and length is
// checked before anything is allocated.
#pragma once

#include <cstdint>
#include <string>

#include "circuit/component_library.h"

namespace orvx {

struct ShapeLibrary;

// Bits of the presence word of a version 9.0 record.
inline constexpr unsigned kBinHasMemo = 0x01;
inline constexpr unsigned kBinHasLink = 0x02;
inline constexpr unsigned kBinHasCost = 0x04;
inline constexpr unsigned kBinHasPower = 0x08;
inline constexpr unsigned kBinHasData1 = 0x10;
inline constexpr unsigned kBinHasData2 = 0x20;
inline constexpr unsigned kBinHasAliases = 0x40;
// What records before 9.0 always carry.
inline constexpr unsigned kBinOldPresence = 0x3d;
// Mask bit of named pins read from an ".ov5" file of sub-version below 9.
inline constexpr std::uint32_t kMaskOldNamedPins = 0x4000;

// Reads a binary file into the library, replacing its definitions and group
// tree. ".cmp" files (any case) are tagged, others untagged; the untagged
// form numbers its shapes in `extraShapes`, else in the shape file that
// belongs to it ("SHAPE" and the title after "comp", same folder and
// extension), found among or loaded into the shape libraries; without one
// the file is refused.
// 0, 15002, a file's open or read code, or 15055 (reported when `report`).
// A short file keeps the definitions read before the damaged one.
int ReadBinaryComponentLibrary(ComponentLibrary& library, const std::string& path, bool applyPalettes,
                               const ShapeLibrary* extraShapes, bool report);
// Writes the library in the tagged form of `version` (below 10.0) to its
// file name: nothing (0) when it is not writable; else 0, or 15950 plus the
// error number when the file cannot be written.
int SaveBinaryComponentLibrary(ComponentLibrary& library, std::uint32_t version);

}  // namespace orvx
