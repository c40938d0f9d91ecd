/*
 * Turns the text values of profile keys into colours, fills, fonts, styles, window placements,
 * number groups and string lists, and writes them back. Free functions do the reading: texts made
 * of name=value items go through HasItem, plain number lists through ReadIntegers. The
 * CProfileFile members do the writing, and take the colour form and the line-pattern names from
 * the file's colorsAsHex and version. Several writers leave out an item that equals its default,
 * so the default a reader assumes and the one its writer skips must change together. Font faces
 * and fill effects are held as table indexes, not as names.
 */
#include "core/profile/value_encodings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/file_codes.h"
#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/str/str.h"
#include "core/text/char_class.h"

namespace orvx {
namespace {

bool Same(const char* a, const char* b) { return str_equal_nocase(a, b); }

std::string Trimmed(std::string s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  // With nothing but blanks there is no first character to keep, and substr(npos) would throw.
  if (first == std::string::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Finds the first item whose whole name equals key, ignoring case, and gives its trimmed value
// with any quotes still on. For the list Height=12,Name="A,B" and the key Name the value is "A,B"
// including the quotes. When the item is absent *value is left alone, so callers may reuse one
// string but must test the result.
bool HasItem(const char* list, const char* key, std::string* value) {
  // An item may be present with an empty value; GetKeyFromList cannot tell,
  // so look for the name itself.
  std::string text(list);
  std::size_t pos = 0;
  bool inQuotes = false;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ',')) ++pos;
    std::size_t end = pos;
    for (; end < text.size(); ++end) {
      // A comma between quotes belongs to the value. An unclosed quote therefore makes the rest of
      // the text one item.
      if (text[end] == '"') inQuotes = !inQuotes;
      if (text[end] == ',' && !inQuotes) break;
    }
    const std::string item = text.substr(pos, end - pos);
    const std::size_t eq = item.find('=');
    // Without '=' eq is npos and substr takes the whole item, so a bare name matches as well and
    // yields an empty value.
    if (Same(Trimmed(item.substr(0, eq)).c_str(), key)) {
      *value = eq == std::string::npos ? std::string() : Trimmed(item.substr(eq + 1));
      return true;
    }
    // Steps over the comma. After the last item pos becomes size + 1, which ends the loop.
    pos = end + 1;
  }
  return false;
}

bool IsEdgeBlank(char c) { return c == ' ' || c == '\t'; }

// Text without leading digits gives 0, and reading stops at the first character that is not part
// of the number: "12x" gives 12.
std::int64_t ToInt(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// Colour items of graphic and curve styles.
std::uint32_t StyleColor(const std::string& value) {
  // An empty item means no colour here, while DecodeColor sends an empty text on to palette entry
  // 0.
  if (value.empty() || Same(value.c_str(), "NONE")) return ColorNone;
  if (str_starts_nocase(value.c_str(), "Height")) {
    FontDesc font;
    DecodeFont(value.c_str(), &font, false);
    return static_cast<std::uint32_t>(font.colour);
  }
  if (value.find('#') != std::string::npos) return ParseHtmlColor(value.c_str());
  return PaletteColor(ToInt(value));
}

std::string Unquoted(std::string s) {
  s = Trimmed(s);
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one. Blanks inside the quotes survive, since trimming is done before they are removed.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  // An opening quote without its partner is dropped too. DecodeFill needs this for a picture name
  // that was cut at a comma inside the quotes.
  if (!s.empty() && s.front() == '"') return s.substr(1);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- colours

std::uint32_t DecodeColor(const char* text) {
  // A null text gives colour 0, not ColorNone.
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  if (Same(text, "NONE")) return ColorNone;
  // A font text can stand where a colour is expected, and its Color item is then the answer.
  // DecodeFont calls back into this function with that item's value alone, which is shorter than
  // the text, so the recursion ends.
  if (str_starts_nocase(text, "Height")) {
    FontDesc font;
    DecodeFont(text, &font, false);
    return static_cast<std::uint32_t>(font.colour);
  }
  // The '#' may come after other characters; parsing starts at the sign itself.
  if (std::strchr(text, '#')) return ParseHtmlColor(std::strchr(text, '#'));
  return PaletteColor(std::strtoll(text, nullptr, 10));
}

// Yields "NONE", an HTML colour or a decimal number. Without asHex the number is the index of the
// nearest palette entry, so a colour that is not in the palette can come back changed.
std::string FormatColor(std::uint32_t color, bool asHex) {
  if (color == ColorNone) return "NONE";
  if (asHex && color <= 0xFFFFFF) return FormatHtmlColor(color);
  // With asHex set, this line is reached only by values above 0xFFFFFF, which are written as their
  // own decimal number: 0x1000000 becomes 16777216.
  return std::to_string(asHex ? color : NearestPaletteIndex(color));
}

std::string CProfileFile::FormatColor(std::uint32_t color) const {
  // The orvx:: prefix is needed because inside the class the bare name finds the member, which
  // hides the free function.
  return orvx::FormatColor(color, colorsAsHex != 0);
}

// The string made by FormatColor lives until the full expression ends, so its pointer stays valid
// throughout the WriteValue call.
int CProfileFile::WriteColor(const char* key, std::uint32_t color) {
  return WriteValue(key, color == ColorNone ? "None" : FormatColor(color).c_str());
}

// ---------------------------------------------------------------- fills

std::uint32_t DecodeFill(const char* text) {
  // The result has three forms: ColorNone, a plain colour, or FillEffectFlag combined with an
  // index into the fill table. Light grey stands in for a null text and for a record the table
  // does not accept.
  if (!text) return 0xC0C0C0;
  std::string s = Trimmed(text);
  if (Same(s.c_str(), "NONE")) return ColorNone;
  if (!s.empty() && s[0] == '#') return ParseHtmlColor(s.c_str());
  FillRecord record;
  if (!s.empty() && s[0] == '"') {
    // The name ends at the first comma even when that comma is inside the quotes, which is why
    // WriteFill refuses such names.
    const std::size_t comma = s.find(',');
    record.kind = kFillPicture;
    record.pictureFile = Unquoted(s.substr(0, comma));
    std::string modeText = comma == std::string::npos ? std::string() : Trimmed(s.substr(comma + 1));
    // Anything after a second comma is ignored.
    modeText = modeText.substr(0, modeText.find(','));
    modeText = Trimmed(modeText);
    // "Fit_to_Size", a missing mode and an unknown word all end in the last case.
    record.pictureMode = Same(modeText.c_str(), "TILE")     ? kPictureTile
                         : Same(modeText.c_str(), "CENTER") ? kPictureCenter
                                                            : kPictureFitToSize;
  } else {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Takes up to three fields and drops the rest. Even an empty text yields one part, so parts[0]
    // exists. For "5,#FF0000,#00FF00" the pattern is 5, color2 comes from #FF0000 and color1 from
    // #00FF00.
    for (int i = 0; i < 3; ++i) {
      const std::size_t comma = s.find(',', start);
      parts.push_back(
          Trimmed(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    record.kind = kFillPattern;
    record.pattern = static_cast<int>(ToInt(parts[0]));
    // The text names the foreground (the 0 bits) first, then the background.
    if (parts.size() > 1) record.color2 = DecodeColor(parts[1].c_str());
    if (parts.size() > 2) record.color1 = DecodeColor(parts[2].c_str());
  }
  // A picture missing here is kept by name, so that it is written back.
  const int index = FindOrAddFillPattern(record, true);
  if (index < 0) return 0xC0C0C0;
  // The flag tells an index from a colour; WriteFill masks it off again before it looks up the
  // record.
  return FillEffectFlag | static_cast<std::uint32_t>(index);
}

bool DecodeYesNo(const char* text) {
  if (!text) return false;
  // The whole text must match: no blanks are trimmed, and any other word or number counts as no.
  return Same(text, "YES") || Same(text, "1") || Same(text, "TRUE") || Same(text, "ON");
}

int CProfileFile::WriteFill(const char* key, std::uint32_t fill) {
  // Tested before the flag, so that ColorNone is not taken for a table index whatever bits it has.
  if (fill == ColorNone) return WriteValue(key, "None");
  if (fill & FillEffectFlag) {
    const FillRecord* record = GetFillPattern(static_cast<int>(fill & ~FillEffectFlag));
    if (!record) return WriteValue(key, nullptr);
    char text[600];
    if (record->kind == kFillPicture) {
      // The reader cuts the name at its first comma: such a name cannot be
      // stored, and is refused rather than written wrong.
      if (record->pictureFile.find_first_of(",\"") != std::string::npos) return status = kBadFileName;
      // A mode outside these three is written as an empty word, which DecodeFill reads as fit to
      // size.
      const char* modeName = record->pictureMode == kPictureFitToSize ? "Fit_to_Size"
                             : record->pictureMode == kPictureTile    ? "Tile"
                             : record->pictureMode == kPictureCenter  ? "Center"
                                                                      : "";
      std::snprintf(text, sizeof text, "\"%s\",%s", record->pictureFile.c_str(), modeName);
    } else {
      // In the order the reader takes them: foreground, then background.
      std::snprintf(text, sizeof text, "%d,%s,%s", record->pattern, FormatColor(record->color2).c_str(),
                    FormatColor(record->color1).c_str());
    }
    return WriteValue(key, text);
  }
  return WriteValue(key, FormatColor(fill).c_str());
}

// ---------------------------------------------------------------- fonts

void DecodeFont(const char* text, FontDesc* font, bool unquote) {
  // Items missing from the text leave their fields as they were, so the caller must fill in the
  // defaults first. A null text changes nothing.
  if (!text) return;
  std::string value;
  if (HasItem(text, "Height", &value)) font->height = static_cast<std::int16_t>(ToInt(value));
  if (HasItem(text, "FStyle", &value)) font->style = static_cast<std::uint8_t>(ToInt(value));
  if (HasItem(text, "Color", &value)) font->colour = DecodeColor(value.c_str());
  if (HasItem(text, "Name", &value)) {
    // With unquote false the quotes stay part of the face name that is looked up. The colour
    // readers pass false and use only the colour.
    if (unquote) value = Unquoted(value);
    font->face = static_cast<std::int16_t>(FontFaceIndex(value.c_str()));
  }
}

// Writes the whole font as one line of the items that DecodeFont reads.
int CProfileFile::WriteFont(const char* key, const FontDesc& font) {
  // The face table holds no line break, control byte or quote; a face with a
  // comma or outer blanks is quoted so the reader gets all of it back.
  const std::string face = FontFaceName(font.face);
  // Unquoted, a face called A,B would come back as A, because HasItem ends the value at the comma.
  // Reading a quoted face back needs DecodeFont with unquote set.
  const bool quote = face.find(',') != std::string::npos ||
                     (!face.empty() && (IsEdgeBlank(face.front()) || IsEdgeBlank(face.back())));
  return Printf("%s=Height=%d,FStyle=%d,Color=%s,Name=%s%s%s\n", key, font.height, font.style,
                FormatColor(static_cast<std::uint32_t>(font.colour)).c_str(), quote ? "\"" : "", face.c_str(),
                quote ? "\"" : "");
}

// Writes each field that differs from reference under a key of its own, or all four when reference
// is null. The face goes under "Font" here, while the one-line form calls it "Name". An unchanged
// font writes nothing and returns the current status.
int CProfileFile::WriteFontDiff(const FontDesc& font, const FontDesc* reference) {
  if (reference && !reference->DiffersWithColour(font)) return status;
  if (!reference || reference->height != font.height) Printf("%s=%d\n", "Height", font.height);
  if (!reference || reference->style != font.style) Printf("%s=%d\n", "FStyle", font.style);
  if (!reference || reference->colour != font.colour)
    WriteValue("Color", static_cast<std::uint32_t>(font.colour) == ColorNone
                            ? "None"
                            : FormatColor(static_cast<std::uint32_t>(font.colour)).c_str());
  if (!reference || reference->face != font.face) WriteValue("Font", FontFaceName(font.face).c_str());
  return status;
}

// ---------------------------------------------------------------- styles

// Style texts are not cut to a fixed length: a long curve style (a wide
// line, a late pattern name, a data-point style and a curve kind) runs past
// 100 characters, and cutting it would drop its last items.
void ParseGraphicStyle(const char* text, GraphicStyle* style) {
  std::string list(text ? text : "");
  std::string value;
  // Absent colours, width and patterns are set to fixed defaults, so nothing the caller had in
  // them survives. ParseCurveStyle differs: it keeps them.
  style->lineColor = HasItem(list.c_str(), "Color", &value) ? StyleColor(value) : ColorNone;
  style->fillColor = HasItem(list.c_str(), "Fill", &value) ? StyleColor(value) : ColorNone;
  style->width = HasItem(list.c_str(), "Width", &value) ? static_cast<std::uint8_t>(ToInt(value)) : 1;
  // HasItem compares whole names, so "Pattern" does not pick up the "FillPattern" item.
  if (HasItem(list.c_str(), "Pattern", &value))
    LinePatternFromName(&style->pattern, value.c_str());
  else
    style->pattern = 0;
  if (HasItem(list.c_str(), "FillPattern", &value))
    HatchFromName(&style->fillPattern, value.c_str());
  else
    style->fillPattern = 10;
}

int CProfileFile::WriteGraphicStyle(const char* key, const GraphicStyle& style) {
  std::string text;
  if (style.lineColor != ColorNone) text += ",Color=" + FormatColor(style.lineColor);
  if (style.fillColor != ColorNone) text += ",Fill=" + FormatColor(style.fillColor);
  // Absent reads back as 1: every other width is written, 0 included.
  if (style.width != 1) text += ",Width=" + std::to_string(style.width);
  if (const char* name = LinePatternName(style.pattern, version)) text += std::string(",Pattern=") + name;
  if (const char* name = HatchName(style.fillPattern)) text += std::string(",FillPattern=") + name;
  // Each item was added with a comma in front, and the first comma goes: ",Color=3,Width=2"
  // becomes "Color=3,Width=2".
  if (!text.empty()) text.erase(0, 1);
  return WriteValue(key, text.c_str());
}

// Changes only the fields whose items are present. To get back what WriteCurveStyle left out, the
// caller must start with line width 1, rainbow off, data-point style 3 and curve kind -1.
void ParseCurveStyle(const char* text, CurveStyle* style) {
  std::string list(text ? text : "");
  std::string value;
  const char* l = list.c_str();
  if (HasItem(l, "Line", &value)) style->lineColor = StyleColor(value);
  if (HasItem(l, "Text", &value)) style->textColor = StyleColor(value);
  if (HasItem(l, "LineWidth", &value)) style->lineWidth = static_cast<std::int32_t>(ToInt(value));
  if (HasItem(l, "LinePattern", &value)) LinePatternFromName(&style->linePattern, value.c_str());
  if (HasItem(l, "Rainbow", &value)) style->rainbow = IsYes(value.c_str()) ? 1 : 0;
  if (HasItem(l, "DPS", &value)) style->dataPointStyle = MarkerStyleFromName(value.c_str());
  if (HasItem(l, "CS", &value)) style->curveKind = PlotStyleFromName(value.c_str());
}

int CProfileFile::WriteCurveStyle(const char* key, const CurveStyle& style) {
  // Both colours are written even when they are none, because an absent item would leave the
  // reader's earlier colour in place.
  std::string text = "Line=" + FormatColor(style.lineColor) + ",Text=" + FormatColor(style.textColor);
  if (style.lineWidth != 1) text += ",LineWidth=" + std::to_string(style.lineWidth);
  // The name depends on the file version, and a pattern for which there is no name is left out.
  if (const char* name = LinePatternName(style.linePattern, version))
    text += std::string(",LinePattern=") + name;
  if (style.rainbow) text += ",Rainbow=Yes";
  if (style.dataPointStyle != 3)
    if (const char* name = MarkerStyleName(style.dataPointStyle)) text += std::string(",DPS=") + name;
  // Absent reads back as -1 (none): kind 0 ("Normal") is written too.
  if (style.curveKind != -1)
    if (const char* name = PlotStyleName(style.curveKind)) text += std::string(",CS=") + name;
  return WriteValue(key, text.c_str());
}

// ---------------------------------------------------------------- placements and numbers

namespace {
// Up to n comma-separated integers (blanks allowed); returns how many were read.
}  // namespace

// Stops at the first field that is not a number or is not followed by a comma, and leaves the
// remaining entries of out untouched, so callers zero the array first. "3, 4,x" stores 3 and 4 and
// returns 2; "1,,2" returns 1.
int ReadIntegers(const char* text, std::int64_t* out, int n) {
  int count = 0;
  const char* p = text ? text : "";
  while (count < n) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    // strtoll leaves end at p when it finds no digits.
    if (end == p) break;
    out[count++] = v;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ',') break;
    ++p;
  }
  return count;
}

void ParseWindowPlacement(const char* text, WindowPlacement* placement) {
  *placement = WindowPlacement();
  std::int64_t v[10] = {};
  // The order is flags, showCmd, minimum x and y, maximum x and y, then left, top, right and
  // bottom, as WriteWindowPlacement prints them. Numbers missing at the end stay 0.
  ReadIntegers(text, v, 10);
  placement->flags = static_cast<std::uint32_t>(v[0]);
  placement->showCmd = static_cast<std::uint32_t>(v[1]);
  placement->minX = static_cast<std::int32_t>(v[2]);
  placement->minY = static_cast<std::int32_t>(v[3]);
  placement->maxX = static_cast<std::int32_t>(v[4]);
  placement->maxY = static_cast<std::int32_t>(v[5]);
  placement->left = static_cast<std::int32_t>(v[6]);
  placement->top = static_cast<std::int32_t>(v[7]);
  placement->right = static_cast<std::int32_t>(v[8]);
  placement->bottom = static_cast<std::int32_t>(v[9]);
  // Only a rectangle with some width gets the length that marks a usable placement. An empty text
  // leaves left and right both 0, so length stays as WindowPlacement() set it.
  if (placement->right != placement->left) placement->length = kWindowPlacementLength;
}

int CProfileFile::WriteWindowPlacement(const char* key, const WindowPlacement& p) {
  // Without that length or without width the key is not written at all.
  if (p.length != kWindowPlacementLength || p.right == p.left) return status;
  return Printf("%s=%d,%d, %d,%d, %d,%d, %d,%d,%d,%d\n", key, p.flags, p.showCmd, p.minX, p.minY, p.maxX,
                p.maxY, p.left, p.top, p.right, p.bottom);
}

void ParseRect(const char* text, std::int32_t rect[4]) {
  // Numbers missing from a short text count as 0.
  std::int64_t v[4] = {};
  ReadIntegers(text, v, 4);
  for (int i = 0; i < 4; ++i) rect[i] = static_cast<std::int32_t>(v[i]);
}

void ParseIntPair(const char* text, std::int32_t pair[2]) {
  std::string copy(text ? text : "");
  // Only the first 300 characters are looked at.
  if (copy.size() > 300) copy.resize(300);
  std::int64_t v[2] = {};
  ReadIntegers(copy.c_str(), v, 2);
  pair[0] = static_cast<std::int32_t>(v[0]);
  pair[1] = static_cast<std::int32_t>(v[1]);
}

// Reads an on/off word and four numbers. NextCommaField writes into the text it splits, hence the
// copy. Once the fields run out it returns empty ones, which strtod turns into 0: "On,1.5,2" gives
// flag 1 and the values 1.5, 2, 0, 0.
void ParseOnOffValues(const char* text, std::int32_t* flag, double values[4]) {
  std::string copy(text ? text : "");
  char* cursor = copy.data();
  *flag = IsOn(Trimmed(NextCommaField(&cursor, false)).c_str()) ? 1 : 0;
  for (int i = 0; i < 4; ++i) values[i] = std::strtod(NextCommaField(&cursor, false), nullptr);
}

int CProfileFile::WriteOnOffValues(const char* key, std::int32_t flag, const double values[4]) {
  // Off with four zeros is what ParseOnOffValues makes of an empty text, so the key is left out.
  if (!flag && values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0) return status;
  char text[200];
  // 17 significant digits bring a finite double back exactly. One takes at most 24 characters, so
  // the longest text is 3 + 4 * 25 = 103 and fits the buffer.
  std::snprintf(text, sizeof text, "%s,%.17g,%.17g,%.17g,%.17g", flag ? "On" : "Off", values[0], values[1],
                values[2], values[3]);
  return WriteValue(key, text);
}

int CProfileFile::WriteIntPairValue(const char* key, const std::int32_t pair[2]) {
  // Two numbers of up to 11 characters, the comma and the terminator need 24 bytes.
  char text[40];
  std::snprintf(text, sizeof text, "%d,%d", pair[0], pair[1]);
  return WriteValue(key, text);
}

// ---------------------------------------------------------------- string lists

void ParseStringList(const char* text, StringList* list) {
  // The old items and the current choice are cleared first, so a null or empty text yields an
  // empty list with index -1.
  list->items.clear();
  list->current.clear();
  list->currentIndex = -1;
  const std::string s = Trimmed(text ? text : "");
  std::size_t p = 0;
  for (;;) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    // Anything but an opening quote ends the list, and the items read so far are kept.
    if (p >= s.size() || s[p] != '"') break;
    const std::size_t close = s.find('"', p + 1);
    std::string item = s.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
    // An empty item ends the list as well; it is not skipped.
    if (item.empty()) break;
    if (item.size() > 198) item.resize(198);
    list->items.push_back(item);
    // An unclosed quote makes the rest of the text the last item.
    if (close == std::string::npos) break;
    p = close + 1;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    // The comma is optional: "a" "b" gives two items, just as "a","b" does.
    if (p < s.size() && s[p] == ',') ++p;
  }
}

// All items are checked before anything is written, so a refused list leaves no partial line. An
// empty list is written as the key with nothing after '='.
int CProfileFile::WriteStringList(const char* key, const StringList& list) {
  // An item the reader cannot give back (a quote, a line break, an empty or
  // over-long item) would lose itself and every item after it: refuse.
  for (const std::string& item : list.items)
    if (item.empty() || item.size() > 198 || item.find_first_of("\"\r\n") != std::string::npos)
      return status = kBadStringLength;
  std::string text;
  for (const std::string& item : list.items) {
    if (!text.empty()) text += ',';
    text += '"' + item + '"';
  }
  return Printf("%s=%s\n", key, text.c_str());
}

// ---------------------------------------------------------------- enumerations

int CProfileFile::WriteHAlign(const char* key, int align) { return WriteValue(key, HAlignName(align)); }
int CProfileFile::WriteVAlign(const char* key, int align) { return WriteValue(key, VAlignName(align)); }
int CProfileFile::WriteGridStyle(const char* key, int style) {
  const char* name = GridStyleName(style);
  // A value without a name leaves the key out and returns the current status, so an earlier error
  // still shows. The other writers here that test name do the same.
  return name ? WriteValue(key, name) : status;
}
int CProfileFile::WritePlotKind(const char* key, int kind) { return WriteValue(key, PlotKindName(kind)); }
int CProfileFile::WritePointStyle(const char* key, int style) {
  // Style 3 is the default and is not written, as in WriteCurveStyle.
  const char* name = style == 3 ? nullptr : MarkerStyleName(style);
  return name ? WriteValue(key, name) : status;
}
int CProfileFile::WriteCurveKind(const char* key, int kind) {
  const char* name = PlotStyleName(kind);
  return name ? WriteValue(key, name) : status;
}
int CProfileFile::WriteLinePattern(const char* key, int pattern) {
  const char* name = LinePatternName(pattern, version);
  return name ? WriteValue(key, name) : status;
}
int CProfileFile::WriteAutoMode(const char* key, const char* text) {
  return WriteValue(key, AutoModeText(text, version));
}
int CProfileFile::WriteOutputFlags(const char* key, unsigned flags) {
  std::string text = OutputFlagsText(flags);
  if (text.size() > 200) text.resize(200);
  return WriteValue(key, text.c_str());
}
int CProfileFile::WriteSweepMethod(const char* key, int flags) {
  return WriteValue(key, SweepMethodName(flags));
}
int CProfileFile::WriteTitleBlockMode(const char* key, int mode) {
  return Printf("%s=%s\n", key, TitleBlockModeName(mode));
}
int CProfileFile::WriteNumericLayout(const char* key, int layout) {
  const char* name = NumericLayoutName(layout);
  // Layout names such as "Vertical X,Y Pairs" contain a comma, so this value is written in quotes,
  // unlike the other names.
  return name ? WriteQuoted(key, name) : status;
}
int CProfileFile::WriteFileView(const char* key, int view) {
  const char* name = FileViewName(view);
  return name ? WriteValue(key, name) : status;
}
int CProfileFile::WriteDockSide(const char* key, int side) { return WriteValue(key, DockSideName(side)); }

// ---------------------------------------------------------------- text helpers

char* NextCommaField(char** cursor, bool parentheses) {
  // Cuts the next field out of the caller's buffer by overwriting its comma with a zero byte, and
  // returns a pointer into that buffer. Leading blanks are skipped, trailing ones stay. At the end
  // the cursor rests on the terminator, so further calls return empty fields.
  char* p = *cursor;
  while (*p == ' ' || *p == '\t') ++p;
  char* field = p;
  int depth = 0;
  for (; *p; ++p) {
    if (parentheses && *p == '(') ++depth;
    if (parentheses && *p == ')') --depth;
    // With parentheses set, "f(a,b),c" splits into "f(a,b)" and "c". Testing depth <= 0 lets a
    // surplus ')' go by without blocking later commas.
    if (*p == ',' && (!parentheses || depth <= 0)) {
      *p = 0;
      *cursor = p + 1;
      return field;
    }
  }
  *cursor = p;
  return field;
}

char* GetKeyFromList(char* out, int outSize, const char* list, const char* key) {
  // out is made empty first, so with a positive outSize it holds a terminated string on every
  // return. The first item with the name wins, and quotes remain in its value.
  if (outSize > 0) out[0] = 0;
  if (!list || !key) return out;
  const char* p = list;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    if (!*p) break;
    std::string name;
    while (*p && *p != '=' && *p != ',') name += *p++;
    std::string value;
    if (*p == '=') {
      ++p;
      bool inQuotes = false;
      for (; *p; ++p) {
        if (*p == '"') inQuotes = !inQuotes;
        if (*p == ',' && !inQuotes) break;
        value += *p;
      }
    }
    name = Trimmed(name);
    if (name.size() > 99) name.resize(99);
    // The cut comes before the trimming, so leading blanks count towards the 399 characters.
    if (value.size() > 399) value.resize(399);
    if (Same(name.c_str(), key)) {
      const std::string v = Trimmed(value);
      // One byte is kept for the terminator, and a longer value is cut to fit.
      const std::size_t n = std::min(v.size(), static_cast<std::size_t>(outSize > 0 ? outSize - 1 : 0));
      if (outSize > 0) {
        std::memcpy(out, v.data(), n);
        out[n] = 0;
      }
      return out;
    }
  }
  return out;
}

// Splits at the first '=', so later ones stay in the value: "a = b=c" gives the key "A" and the
// value "b=c". Without '=' the whole text is the key and the value is empty. Only the key is put
// in upper case.
char* SplitKeyValue(const char* text, char* key, int keySize, char* value, int valueSize) {
  const std::string s(text ? text : "");
  const std::size_t eq = s.find('=');
  std::string k = Trimmed(eq == std::string::npos ? s : s.substr(0, eq));
  const std::string v = eq == std::string::npos ? std::string() : Trimmed(s.substr(eq + 1));
  for (char& c : k) c = ToUpperChar(c);
  auto copy = [](char* out, int size, const std::string& t) {
    // A buffer of size 0 is not touched; size - 1 would turn into a huge count.
    if (size <= 0) return;
    const std::size_t n = std::min(t.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, t.data(), n);
    out[n] = 0;
  };
  copy(key, keySize, k);
  copy(value, valueSize, v);
  return value;
}

// Takes one token off the front of text, which is changed in place. From "a","b" the first call
// returns a and leaves the comma in front, the second removes the comma and returns an empty
// string, the third returns b. Text that starts with anything else stays as it is, so a caller's
// loop must not wait for it to become empty.
char* ParseQuotedToken(char* out, int outSize, char* text, bool lineBreakByte) {
  if (outSize > 0) out[0] = 0;
  char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    std::string token;
    char* q = p + 1;
    for (; *q && *q != '"'; ++q) {
      // One stored byte becomes two characters, so the token can be longer than its source.
      if (lineBreakByte && static_cast<unsigned char>(*q) == kLineBreakByte)
        token += "\r\n";
      else
        token += *q;
    }
    if (*q == '"') ++q;
    // Keeps at most outSize - 2 characters: a buffer of 10 holds 8 and the terminator. The part
    // cut off is still removed from text.
    const std::size_t n = std::min(token.size(), static_cast<std::size_t>(outSize > 2 ? outSize - 2 : 0));
    if (outSize > 0) {
      std::memcpy(out, token.data(), n);
      out[n] = 0;
    }
    // Source and target overlap, which memmove allows and memcpy does not. The + 1 moves the
    // terminator along.
    std::memmove(text, q, std::strlen(q) + 1);
  } else if (*p == ',') {
    std::memmove(text, p + 1, std::strlen(p + 1) + 1);
  }
  return out;
}

}  // namespace orvx
