// Font descriptors: the small record every text-bearing object keeps, the
// program-wide table of face names its face index points into, the mapping
// to and from the font request a window system takes, and the conversions
// between font heights, points and twips.
#pragma once

#include <cstdint>
#include <string>

#include "core/profile/palette.h"

namespace orvx {

// Longest face name kept; longer names are cut.
inline constexpr int kMaxFaceName = 31;
// Most faces the table holds; descriptors keep the index in 16 bits.
inline constexpr int kMaxFontFaces = 8192;
// The program default height of a headless run (the window layer sets the
// screen's own at start-up).
inline constexpr std::int16_t kDefaultFontHeight = 10;

// Style bits.
inline constexpr std::uint8_t kFontUnderline = 0x01;
inline constexpr std::uint8_t kFontItalic = 0x02;
inline constexpr std::uint8_t kFontBold = 0x04;
inline constexpr std::uint8_t kFontStrikeOut = 0x08;
inline constexpr std::uint8_t kFontRotated90 = 0x10;
inline constexpr std::uint8_t kFontRotated270 = 0x20;
inline constexpr std::uint8_t kFontRotated180 = 0x40;
inline constexpr std::uint8_t kFontRotationBits = kFontRotated90 | kFontRotated270 | kFontRotated180;

// The "not set" values of an unset descriptor.
inline constexpr ColorValue kFontColorUnset = 0xDD000000;
inline constexpr std::int16_t kFontFaceUnset = -1;
inline constexpr std::uint8_t kFontStyleUnset = 255;

// A font request in the window system's terms (heights negative for the
// character height, escapement in tenths of a degree, weight 400 or 700).
struct LogFont {
  std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[kMaxFaceName + 1] = {};
};

// How a text looks: colour, height (0: the program default), face index,
// cached line height (0: not measured) and style bits.
struct FontDesc {
  ColorValue colour = 0;
  std::int16_t height = 0;
  std::int16_t face = 0;
  std::int16_t lineHeight = 0;
  std::uint8_t style = 0;

  void ToLogFont(LogFont* font) const;
  // Style, height and face; the colour stays; bold only for weight 700.
  void FromLogFont(const LogFont& font);
  // Height, style and face; the line height is to be measured again.
  void Copy(const FontDesc& source);
  // Black "Arial" at the program default height, no style.
  void SetDefault();
  void SetUnset();
  bool IsUnset() const;
  // Every field still not set takes the parent's.
  void FillUnset(const FontDesc& parent);
  bool Equals(const FontDesc& other) const;
  bool DiffersWithColour(const FontDesc& other) const;
  bool DiffersIgnoringColour(const FontDesc& other) const;
  // Adds the rotation bit of an angle in whole degrees (45..134 a quarter
  // turn, 135..224 a half, 225..314 three quarters, else none).
  void SetRotationFromAngle(int degrees);
  // Becomes defaultTextFont when the display has no fixed-pitch face of
  // this descriptor's name.
  void EnsureFixedPitchFace(const FontDesc& defaultTextFont);
};

// Index of the face (compared ignoring case, at most 31 characters kept); a
// new face is appended. Index 0 is "Arial", the default face; it is also
// the answer for a name that cannot be stored (a line break, a control byte
// or a double quote) and for a new name once the table is full.
int FontFaceIndex(const char* face);
// Name of an index; "" outside the table.
std::string FontFaceName(int index);

// The program default font height (a font height, so negative for a
// character height) that descriptors of height 0 and SetDefault use.
int ProgramDefaultFontHeight();
void SetProgramDefaultFontHeight(int height);
// Start-up: 7/10 of the system font's height, read as points.
void InitProgramDefaultFontHeight(int systemFontHeight);

// a * b / c rounded to the nearest, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
// Heights against the main screen's vertical dots per inch: a positive
// height passes (points) or is times 20 (twips).
int FontHeightToPoints(int height);
int FontHeightToTwips(std::int16_t height);
double FontHeightToTwips(double height);
int PointsToFontHeight(int points);
// A descriptor height read as tenths of a point, for a device of the given
// dots per inch (96 for pictures).
int TenthsOfPointToFontHeight(int tenths, int dotsPerInch);

}  // namespace orvx
