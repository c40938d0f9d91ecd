#include "core/profile/font_faces.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/services/services.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

// The face of a default descriptor (face index 0) is the program's default face.
constexpr const char* kDefaultFace = "Arial";

// Character sets of the font request.
constexpr std::uint8_t kDefaultCharSet = 1;
constexpr std::uint8_t kShiftJisCharSet = 128;
constexpr int kJapanese = 17;

struct FaceTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> byFoldedName;  // names compared ignoring case

  FaceTable() { Add(kDefaultFace); }
  int Add(const std::string& name) {
    names.push_back(name);
    const int index = static_cast<int>(names.size()) - 1;
    byFoldedName.emplace(Folded(name), index);
    return index;
  }
  static std::string Folded(std::string name) {
    for (char& c : name) c = ToLowerChar(c);
    return name;
  }
};

std::mutex g_lock;
std::atomic<int> g_defaultHeight{kDefaultFontHeight};

FaceTable& Faces() {
  static FaceTable table;
  return table;
}

// A face name is one line of plain text: a line break (or its encoded byte
// 0xFE), another control byte or a double quote could not be written back
// inside a font record.
bool IsStorableFaceName(const std::string& name) {
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == 0xFE || c == '"') return false;
  }
  return true;
}

int LogPixelsY() {
  const int dpi = Services::Display().LogPixelsY();
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int FontFaceIndex(const char* face) {
  std::string name(face ? face : "");
  if (name.size() > static_cast<std::size_t>(kMaxFaceName)) name.resize(kMaxFaceName);
  if (!IsStorableFaceName(name)) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  FaceTable& table = Faces();
  const auto found = table.byFoldedName.find(FaceTable::Folded(name));
  if (found != table.byFoldedName.end()) return found->second;
  // Descriptors keep the index in 16 bits: a full table gives the default
  // face rather than an index that would read back as another face.
  if (table.names.size() >= static_cast<std::size_t>(kMaxFontFaces)) return 0;
  return table.Add(name);
}

std::string FontFaceName(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  const FaceTable& table = Faces();
  if (index < 0 || index >= static_cast<int>(table.names.size())) return {};
  return table.names[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- descriptors

void FontDesc::ToLogFont(LogFont* font) const {
  *font = LogFont();
  font->lfWeight = (style & kFontBold) ? 700 : 400;
  font->lfUnderline = (style & kFontUnderline) ? 1 : 0;
  font->lfItalic = (style & kFontItalic) ? 1 : 0;
  font->lfStrikeOut = (style & kFontStrikeOut) ? 1 : 0;
  // Tested in this order: with several rotation bits the last one wins.
  if (style & kFontRotated90) font->lfEscapement = 900;
  if (style & kFontRotated270) font->lfEscapement = 2700;
  if (style & kFontRotated180) font->lfEscapement = 1800;
  str_ncpy(font->lfFaceName, sizeof font->lfFaceName, FontFaceName(face).c_str());
  font->lfHeight = height;
  if (font->lfHeight == 0) font->lfHeight = ProgramDefaultFontHeight();
  if (font->lfHeight == 0) font->lfHeight = 12;
  const UiLanguageInfo language = Services::Display().UiLanguage();
  font->lfCharSet = language.languageId == kJapanese || language.charSet == kShiftJisCharSet
                        ? kShiftJisCharSet
                        : kDefaultCharSet;
}

void FontDesc::FromLogFont(const LogFont& font) {
  style = font.lfWeight == 700 ? kFontBold : 0;
  if (font.lfUnderline) style |= kFontUnderline;
  if (font.lfItalic) style |= kFontItalic;
  if (font.lfStrikeOut) style |= kFontStrikeOut;
  height = static_cast<std::int16_t>(font.lfHeight);
  char name[kMaxFaceName + 1];
  str_ncpy(name, sizeof name, font.lfFaceName);
  face = static_cast<std::int16_t>(FontFaceIndex(name));
}

void FontDesc::Copy(const FontDesc& source) {
  height = source.height;
  style = source.style;
  face = source.face;
  lineHeight = 0;
}

void FontDesc::SetDefault() {
  colour = 0;
  face = 0;  // the table starts with the default face and only grows
  height = static_cast<std::int16_t>(ProgramDefaultFontHeight());
  style = 0;
  lineHeight = 0;
}

void FontDesc::SetUnset() {
  colour = kFontColorUnset;
  height = 0;
  face = kFontFaceUnset;
  style = kFontStyleUnset;
}

bool FontDesc::IsUnset() const {
  return colour == kFontColorUnset && height == 0 && face == kFontFaceUnset && style == kFontStyleUnset;
}

void FontDesc::FillUnset(const FontDesc& parent) {
  if (height == 0) height = parent.height;
  if (style == kFontStyleUnset) style = parent.style;
  if (colour == kFontColorUnset) colour = parent.colour;
  if (face == kFontFaceUnset) face = parent.face;
}

bool FontDesc::Equals(const FontDesc& other) const {
  return colour == other.colour && face == other.face && height == other.height &&
         lineHeight == other.lineHeight && style == other.style;
}

bool FontDesc::DiffersWithColour(const FontDesc& other) const {
  return DiffersIgnoringColour(other) || colour != other.colour;
}

bool FontDesc::DiffersIgnoringColour(const FontDesc& other) const {
  return height != other.height || face != other.face || style != other.style;
}

void FontDesc::SetRotationFromAngle(int degrees) {
  if (degrees >= 45 && degrees < 135)
    style |= kFontRotated90;
  else if (degrees >= 135 && degrees < 225)
    style |= kFontRotated180;
  else if (degrees >= 225 && degrees < 315)
    style |= kFontRotated270;
}

void FontDesc::EnsureFixedPitchFace(const FontDesc& defaultTextFont) {
  if (Services::Display().IsFixedPitchFace(FontFaceName(face).c_str())) return;
  colour = defaultTextFont.colour;
  height = defaultTextFont.height;
  face = defaultTextFont.face;
  lineHeight = defaultTextFont.lineHeight;
  style = defaultTextFont.style;
}

// ---------------------------------------------------------------- heights

int ProgramDefaultFontHeight() { return g_defaultHeight.load(std::memory_order_relaxed); }
void SetProgramDefaultFontHeight(int height) { g_defaultHeight.store(height, std::memory_order_relaxed); }
void InitProgramDefaultFontHeight(int systemFontHeight) {
  SetProgramDefaultFontHeight(PointsToFontHeight(systemFontHeight * 7 / 10));
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long magnitude = ((product < 0 ? -product : product) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
  const long long result = (product < 0) != (c < 0) ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

int FontHeightToPoints(int height) { return height > 0 ? height : MulDiv(-height, 72, LogPixelsY()); }

int FontHeightToTwips(std::int16_t height) {
  return height > 0 ? height * 20 : MulDiv(-height, 1440, LogPixelsY());
}

double FontHeightToTwips(double height) {
  return height > 0 ? height * 20 : -height * 72 * 20 / LogPixelsY();
}

int PointsToFontHeight(int points) { return -MulDiv(points, LogPixelsY(), 72); }

int TenthsOfPointToFontHeight(int tenths, int dotsPerInch) { return -MulDiv(tenths, dotsPerInch, 720); }

}  // namespace orvx
