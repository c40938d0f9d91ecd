// The shape library file (".shp", and ".tbk" for title blocks): sectioned
// text of versions 10.0, 10.1 and 11.0 with a "Main" header, the group tree as
// "group" sections and one "shapedef" section per shape. The shape record is
// also embedded in circuit files. Installing these as the shape library
// files' seam makes every load and save of a shape library go through them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "schematic/library/shape_library.h"

namespace orvx {

class CProfileFile;

// Text versions this reader accepts.
inline constexpr std::uint32_t kShapeLibraryVersion101 = 0xa0001;
bool IsReadableShapeTextVersion(std::uint32_t version);

// Reads the key lines of one "shapedef" section into an empty shape, up to
// the next section header. The file's version decides the older forms. 0,
// 15002 when memory runs out, 15009 for a Block or polygon count outside
// 0..32767 (the objects read so far stay in the shape). *cutShort tells
// whether the file ended inside a Block's or polygon's lines.
int ReadShapeDef(CProfileFile& file, ShapeDef& shape, bool* cutShort = nullptr);
// Writes the shape record into the section the caller opened; the file's
// version is the target. 0 or the file's error.
int WriteShapeDef(CProfileFile& file, const ShapeDef& shape);

// Reads a whole library text from an opened file into the (emptied) library:
// header, groups and shapes, the version check (message 14051 when report is
// set) and the Root references. `name` names the file in reports.
int ReadShapeLibraryText(ShapeLibrary& library, CProfileFile& file, bool report, const std::string& name);
// The text reader driver: empties the library, records writable flag and
// file time, reads the file. 0 or a result code.
int ReadShapeLibraryFile(ShapeLibrary& library, const std::string& path, bool report);
// Chooses the reader: an extension other than the list's, or a ".shp" with a
// binary "SHP" header, goes to the binary reader.
int LoadShapeLibrary(ShapeLibrary& library, const std::string& path, bool report);
// The layout of a library of that version into a string, for tools and tests.
int WriteShapeLibraryTo(const ShapeLibrary& library, std::uint32_t version, std::string* text);
// Writes the library's file under a temporary name and swaps it in with a
// backup. 0 or a result code (nothing checked or reported here).
int WriteShapeLibraryText(const ShapeLibrary& library, std::uint32_t version);

// Links every Root object of the library to its shape: this library first,
// then the other libraries of its list; null when none has the name.
void ResolveShapeReferences(ShapeLibrary& library);


// The conversion offer for a library older than 11.0 (message 13629 and the
// save dialog): the new path, or "" when the user declines (the library is
// then removed from its list). Without one (headless runs) no conversion is
// offered and an older library stays loaded as it is.
using ShapeConversionPrompt =
    std::function<std::string(const ShapeLibrary& library, const std::string& proposed)>;
void SetShapeConversionPrompt(ShapeConversionPrompt prompt);
bool HasShapeConversionPrompt();

// Makes the text reader and writer the shape library files' seam.
void InstallShapeLibraryFiles();

}  // namespace orvx
