// The binary shape libraries of releases before 10.0: the tagged ".shp" form
// (versions 9 to 14) read and written, the untagged form (versions 7 and 8,
// shapes numbered in an index table) read. Title-block libraries share the
// format. Outside input: every count and size is checked against the record.
#pragma once

#include <cstdint>
#include <string>

#include "schematic/library/shape_library.h"

namespace orvx {

// Replaces the library's contents with the file's shapes. 0, 15002, 15055
// (an unsupported version, reported when asked), a header or read code.
// A failed read keeps the shapes read before the damaged one.
int ReadBinaryShapeLibrary(ShapeLibrary& library, const std::string& path, bool report);
// Writes the library to its path as version 10, 11, 13 or 14; nothing when
// it is not writable (0). A failure is reported with the path; 15055.
int WriteBinaryShapeLibrary(ShapeLibrary& library, int version);
// Turns the stored Root positions (top-left of the turned referenced shape)
// of every shape read from a binary file into insertion points.
void ConvertRootPositions(ShapeLibrary& library);
// The stored position of a Root whose referenced shape has bounds `r`.
ShapePoint StoredRootPosition(const Rect& r, int rotation, ShapePoint insertion);
ShapePoint InsertionRootPosition(const Rect& r, int rotation, ShapePoint stored);

}  // namespace orvx
