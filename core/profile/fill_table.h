// The program's table of fills (patterns and pictures) that drawn objects
// refer to by index; equal records share one entry.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

inline constexpr int kFillPicture = 1;
inline constexpr int kFillPattern = 2;
inline constexpr int kPictureFitToSize = 3700;
inline constexpr int kPictureTile = 3701;
inline constexpr int kPictureCenter = 3702;

struct FillRecord {
  int kind = kFillPattern;
  int pattern = 0;
  std::uint32_t color1 = 0xFFFFFF;
  std::uint32_t color2 = 0;
  std::string pictureFile;
  int pictureMode = kPictureFitToSize;
  bool operator==(const FillRecord&) const = default;
};

// Most entries the table holds, so no file can grow it without bound.
inline constexpr int kMaxFills = 1 << 18;

// Index of the entry equal to the record (added when new); -1 when the
// record cannot be taken (an unknown kind, a picture without a file, or a
// new record once the table is full).
// The picture itself is loaded by the drawing layer when first drawn.
int AddFillPattern(const FillRecord& record);
// The entry, or null for an index outside the table. Entries never move.
const FillRecord* GetFillPattern(int index);
int FillTableCount();
void ClearFillTable();

}  // namespace orvx
