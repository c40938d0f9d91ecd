// The program's table of fills that are not plain colours: 8 x 8 two-colour
// patterns and pictures stretched, tiled or centred into a shape. Drawn
// objects refer to an entry by a colour value with FillEffectFlag set and the
// entry's index in the low bits. Equal fills share one entry, and an entry
// never changes or moves once added, so an index stays valid while the
// program runs (files keep the fill's text, never the index).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvx {

class DecodedPicture;

inline constexpr int kFillPicture = 1;
inline constexpr int kFillPattern = 2;
inline constexpr int kPictureFitToSize = 3700;
inline constexpr int kPictureTile = 3701;
inline constexpr int kPictureCenter = 3702;

// The built-in patterns, numbered 0..47.
inline constexpr int kPatternCount = 48;

// A fill as a template, and as an entry of the table.
struct FillRecord {
  int kind = kFillPattern;
  int pattern = 0;                  // patterns: 0..47
  std::uint32_t color1 = 0xFFFFFF;  // background: the colour of a pattern's 1 bits
  std::uint32_t color2 = 0;         // foreground: the colour of its 0 bits
  std::string pictureFile;          // pictures: the file name as the fill names it
  int pictureMode = kPictureFitToSize;
  bool operator==(const FillRecord&) const = default;
};

// Most entries the table holds, so no file can grow it without bound.
inline constexpr int kMaxFills = 1 << 18;

// The index of the first entry the template matches, else a new entry's.
// Patterns match on pattern number and both colours; pictures on the file
// name without regard to case and on the placement; kinds never match each
// other. A new picture is looked up in the picture folders and decoded once
// (the decoder of core/services). -1, with the table unchanged, for a
// picture that cannot be found or decoded, a pattern number outside 0..47,
// an unknown kind, or a new entry once the table is full.
// keepMissingPicture: a picture that cannot be found or decoded still makes
// an entry, without a picture (the readers of files keep a fill this way, so
// that saving writes the fill back instead of a grey that loses its name).
int FindOrAddFillPattern(const FillRecord& record, bool keepMissingPicture = false);
// The entry, or null for an index outside the table.
const FillRecord* GetFillPattern(int index);
// The decoded picture of a picture entry (null for others, and when the
// decoder keeps none).
std::shared_ptr<DecodedPicture> GetFillPicture(int index);
int FillTableCount();
// Empties the table; the main window does it when it closes.
void FreeFillPatterns();

// The 8 rows of a built-in pattern, top row first, each a byte whose most
// significant bit is the leftmost pixel and which is followed by a zero byte
// (16 bytes, the layout of a monochrome bitmap's scan lines). Null for a
// number outside 0..47.
const std::uint8_t* GetPatternBits(int pattern);

}  // namespace orvx
