/*
 * Keeps the list of named text styles, fills it from a factory table, stores it as one "Style"
 * line per entry and matches fonts against it for a combo box. A style is identified by its index
 * in the list, which the combo entries carry as data, so a combo has to be filled again after the
 * list is reset or read.
 */
#include "shell/prefs/text_styles.h"

#include <cstring>

#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"

namespace orvx {
namespace {

struct FactoryStyle {
  const char* name;
  int height;
  std::uint8_t style;
  ColorValue colour;  // 0x00BBGGRR
  const char* face;
};
// Red is the lowest byte of a colour: 0x000080 is the maroon and 0xFF0000 the blue.
constexpr FactoryStyle kFactoryStyles[] = {
    {"Normal", -14, 0, 0x000000, "Arial"},
    {"Big", -18, 0, 0x000000, "Arial"},
    {"Small", -10, 0, 0x000000, "Arial"},
    {"Normal Bold", -15, kFontBold, 0x000000, "Arial"},
    {"Normal Italic", -15, kFontItalic, 0x000000, "Arial"},
    {"Maroon Comic", -14, 0, 0x000080, "Comic Sans MS"},
    {"Blue Courier", -16, 0, 0xFF0000, "Courier"},
    {"Green Sans Serif", -13, 0, 0x008000, "MS Shell Dlg"},
    {"Hot", -14, kFontBold, 0x0000FF, "Garamond"},
};

// The part of a line's value the reader looks at.
constexpr int kStyleValueLength = 200;

// A name is written between double quotes on one line: a quote or a line
// break inside it would end the item early and garble the rest of the line,
// so they are written as an apostrophe and a blank.
std::string StorableName(const std::string& name) {
  std::string text = name;
  for (char& c : text) {
    if (c == '"') c = '\'';
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

std::vector<NamedTextStyle>& TextStyles() {
  static std::vector<NamedTextStyle> styles;
  return styles;
}

void ResetTextStyles() {
  std::vector<NamedTextStyle>& styles = TextStyles();
  styles.clear();
  for (const FactoryStyle& f : kFactoryStyles) {
    NamedTextStyle style;
    style.name = f.name;
    style.font.height = static_cast<std::int16_t>(f.height);
    style.font.style = f.style;
    style.font.colour = f.colour;
    style.font.face = static_cast<std::int16_t>(FontFaceIndex(f.face));
    styles.push_back(style);
  }
}

int MasterStyleSectionHandler(CProfileFile& file) {
  std::vector<NamedTextStyle>& styles = TextStyles();
  if (file.mode == 1) {
    // With no styles to write, the file's current status is returned; otherwise the result of the
    // last Printf.
    int rc = file.status;
    for (const NamedTextStyle& style : styles)
      rc = file.Printf("%s=StyleName=\"%s\",Height=%d,FStyle=%d,Color=%s,Name=\"%s\"\n", "Style",
                       StorableName(style.name).c_str(), style.font.height, style.font.style,
                       file.FormatColor(style.font.colour).c_str(), FontFaceName(style.font.face).c_str());
    return rc;
  }
  // The section replaces the list, so one without "Style" lines leaves it empty and the factory
  // styles do not come back.
  styles.clear();
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || std::strcmp(key, "STYLE") != 0) continue;
    // At most 200 characters are kept, so a name taken from them fits the 201-byte buffer with its
    // nul.
    const std::string list(value, std::min<std::size_t>(std::strlen(value), kStyleValueLength));
    NamedTextStyle style;
    char name[kStyleValueLength + 1];
    GetKeyFromList(name, sizeof name, list.c_str(), "StyleName");
    std::string text = name;
    // At most one quote is removed at each end, and a name written without quotes is accepted too.
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    style.name = text;
    DecodeFont(list.c_str(), &style.font, true);
    styles.push_back(style);
  }
  return file.status;
}

std::vector<StyleComboEntry> FillStyleNameCombo() {
  // The placeholder has data -1, which matches no style index. It takes position 0, so style i
  // stands at position i + 1.
  std::vector<StyleComboEntry> combo{{"<Select Style>", -1}};
  const std::vector<NamedTextStyle>& styles = TextStyles();
  for (std::size_t i = 0; i < styles.size(); ++i) combo.push_back({styles[i].name, static_cast<int>(i)});
  return combo;
}

// Returns a position in the combo, not a style index: for a combo from FillStyleNameCombo, a match
// with style 2 gives 3. Height, face, style and colour must all be equal, and 0 selects the
// placeholder when nothing matches.
int SelectMatchingStyle(const std::vector<StyleComboEntry>& combo, const FontDesc& font) {
  const std::vector<NamedTextStyle>& styles = TextStyles();
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const FontDesc& f = styles[i].font;
    if (f.height != font.height || f.face != font.face || f.style != font.style || f.colour != font.colour)
      continue;
    for (std::size_t k = 0; k < combo.size(); ++k)
      if (combo[k].data == static_cast<int>(i)) return static_cast<int>(k);
    // Only the first style with this font is looked up; if the combo lacks it, later identical
    // ones are not tried.
    break;
  }
  return 0;
}

}  // namespace orvx
