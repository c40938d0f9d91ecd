// The rules of the font chooser page, apart from its window: size texts in
// points for a resolution and back, the standard sizes, the style entries a
// face offers, the descriptor kept for Cancel and the one written on OK,
// and the typed face that matches no listed face.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/profile/font_faces.h"

namespace orvx {

// Face filters of the page.
inline constexpr unsigned kFaceFilterAll = 0;
inline constexpr unsigned kFaceFilterTrueType = 0x40000;
inline constexpr unsigned kFaceFilterFixedPitch = 17409;
// The character set of a face typed by name only.
inline constexpr std::uint8_t kDefaultCharSet = 1;
// Heights a stored descriptor may take.
inline constexpr int kFontHeightMin = -266, kFontHeightMax = 200;

// Style item data (and flags collected from a face's styles).
inline constexpr int kStyleRegular = 64, kStyleBold = 32, kStyleItalic = 1, kStyleBoldItalic = 33;
// String ids of the style entries: regular, bold, italic, bold italic.
inline constexpr int kStrStyleRegular = 65049, kStrStyleBold = 65050, kStrStyleItalic = 65051,
                     kStrStyleBoldItalic = 65052;

inline constexpr int kStandardFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// (MulDiv(|pixels|, 1440, ppi) + 10) / 20 written with "%ld".
std::string FontPointsText(int pixels, int pixelsPerInch);
// The height a size text stands for: ppi * points * (-1/72) truncated;
// 0 for an empty text or one that is not a number (trailing blanks or tabs
// allowed).
int FontSizeTextHeight(std::string_view text, int pixelsPerInch);

// A size list entry: its points text and pixel height.
using FontSizeItem = std::pair<std::string, int>;
// Inserts the size of a raster style before the first larger entry; nothing
// when its text is already listed.
void AddFontSize(std::vector<FontSizeItem>& items, int pixels, int pixelsPerInch);

// The style entries (string id, item data) for the flags a face's styles
// gave (kStyleRegular, kStyleBold, kStyleItalic bits).
std::vector<std::pair<int, int>> FontStyleEntries(unsigned flags);
// The style item of a descriptor: 64, 1 italic, 32 bold, 33 bold italic.
int FontStyleOf(const FontDesc& font);
// Weight and italic of a log font for a style item.
void ApplyFontStyle(LogFont& font, int style);

// The copy Cancel restores: the descriptor without its rotation bits.
FontDesc SavedFontOf(const FontDesc& font);
// OK: without effects underline and strike-out are dropped; the height is
// clamped; the colour stays and the line height is to be measured again.
void StoreEditedFont(const LogFont& edited, bool allowEffects, FontDesc& record);

// A typed face: the exactly matching listed face's character set and pitch,
// else the default character set and pitch 0.
void SetTypedFace(LogFont& font, const std::string& name, const std::uint8_t* charSet,
                  const std::uint8_t* pitchAndFamily);

// The font-and-colour sheet's caption.
const char* FontPropCaption(bool hasFont, bool hasColour);

}  // namespace orvx
