// Picture files the program writes and reads itself: placeable Windows
// metafiles (the 22-byte header before a standard metafile), the small
// metafiles a window picture is written as (one 24-bit bitmap stretched
// over the frame, as a standard and as an enhanced metafile), unique names
// in the temporary folder, the image test of a file name against the
// picture filter, pixel to hundredths-of-a-millimetre conversion, and the
// names live plot pictures take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

inline constexpr std::uint32_t kPlaceableMetafileKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableHeaderSize = 22;

// The bounding box of a placeable metafile, in its own units.
struct MetafileBox {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// The 22-byte header: key, handle 0, box, units per inch, reserved 0 and
// the checksum (0xCDD7 XOR the nine words from offset 2 to 18).
std::vector<unsigned char> PlaceableHeader(const MetafileBox& box, int unitsPerInch);
// Header and metafile written to path (through a temporary file and one
// rename): 1 written, 0 failed (nothing written for an empty metafile).
int WritePlaceableMetafile(const std::vector<unsigned char>& metafile, const std::string& path,
                           const MetafileBox& box, int unitsPerInch);
// The standard metafile after a placeable header, its size taken from the
// metafile's own header (in 16-bit words). False, box emptied, for a file
// that cannot be read, has no placeable key, or names more words than it
// holds.
bool ReadPlaceableMetafile(const std::string& path, std::vector<unsigned char>* metafile, MetafileBox* box,
                           int* unitsPerInch = nullptr);

// A picture of width x height pixels, rows top down, 0xRRGGBB each.
struct PixelPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// A standard metafile that draws the picture over a window of its own
// pixel size (window origin 0, 0). Empty for an empty picture.
std::vector<unsigned char> BitmapWindowsMetafile(const PixelPicture& picture);
// An enhanced metafile that draws the picture over the frame (in
// hundredths of a millimetre) as measured with the reference device
// (pixels and millimetres of the screen); description: the text of the
// header's description (zero characters included), empty for none.
struct EmfReference {
  int pixelsX = 1024, pixelsY = 768;           // HORZRES, VERTRES
  int millimetresX = 320, millimetresY = 240;  // HORZSIZE, VERTSIZE
};
std::vector<unsigned char> BitmapEnhancedMetafile(const PixelPicture& picture, int frameWidth,
                                                  int frameHeight, const EmfReference& reference,
                                                  std::u16string_view description);
// The description the program writes into its enhanced metafiles: the
// application name and a picture name of one blank, each ended by a zero
// character, and a final zero character.
std::u16string MetafileDescription();
// The picture an enhanced metafile of ours holds (the first stretched
// bitmap of 24 or 32 bits); false for any other content.
bool ReadEnhancedMetafileBitmap(const std::vector<unsigned char>& emf, PixelPicture* picture);
// The same of a standard metafile (placeable header already removed).
bool ReadWindowsMetafileBitmap(const std::vector<unsigned char>& wmf, PixelPicture* picture);
bool IsEnhancedMetafile(const std::vector<unsigned char>& bytes);

// Pixels to hundredths of a millimetre through the screen's physical
// size: pixels x millimetres x 100 / pixels across, in integers.
int PixelsToHimetric(int pixels, int millimetres, int resolution);

// A name in the temporary folder for the file name's title and extension:
// title + extension, then title + n + extension for n = 0, 1, 2 ... The
// first that does not exist is given with result 0; with bytes, a file
// that exists with exactly those bytes is given with result 1. -1 when
// there is no temporary folder.
int MakeUniqueTempFile(std::string* path, std::string_view name, const unsigned char* bytes = nullptr,
                       std::size_t length = 0);
// The same in any folder (ends in '/').
int MakeUniqueFileIn(const std::string& folder, std::string* path, std::string_view name,
                     const unsigned char* bytes, std::size_t length);

// Whether the path's extension is one of the filter text's: "*" +
// extension + ";" or "*" + extension + "|" found in the text (at most 512
// characters of it), ignoring case. 0 for a name without extension.
int IsImageFileNameIn(std::string_view path, std::string_view filter);

// The title up to its first ':' (when that is not its first character),
// blanks trimmed at both ends.
std::string GetTitleHead(std::string_view title);
// The name without the characters a file name cannot hold (\ " * / : < > ?
// | and control characters).
std::string RemoveInvalidFileNameChars(std::string_view name);
// The temporary JPEG file name of a live picture named so: the name made
// a valid file name, ".jpg" added ("Picture.jpg" when nothing is left).
std::string LivePictureFileName(std::string_view pictureName);

}  // namespace orvx
