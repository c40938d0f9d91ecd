// The program's named text styles ("Normal", "Big", "Hot" ...): a name with
// a font and colour that text dialogs offer and apply, kept in the settings
// file's section "Master Style". The preferences page edits the list; this
// is its data and the combo-box helpers of the text dialogs.
#pragma once

#include <string>
#include <vector>

#include "core/profile/font_faces.h"

namespace orvx {

class CProfileFile;

// (The drawn-text colour record of the documents is TextStyle in the catalog.)
struct NamedTextStyle {
  FontDesc font;  // with its colour; a new style is all zero
  std::string name;
};

// The program-wide list in display order (may be empty). UI thread only.
std::vector<NamedTextStyle>& TextStyles();
// The nine factory styles.
void ResetTextStyles();

// One "Style=StyleName=\"..\",Height=..,FStyle=..,Color=..,Name=\"..\"" line
// per style, or the list read back from such lines (other keys ignored; a
// line without StyleName gives an unnamed style).
int MasterStyleSectionHandler(CProfileFile& file);

// The entries of a style-name combo box: "<Select Style>" (data -1), then
// every style's name with its index as data.
struct StyleComboEntry {
  std::string text;
  int data = 0;
};
std::vector<StyleComboEntry> FillStyleNameCombo();
// The combo position of the first style with the font's height, face, style
// bits and colour; 0 (the "<Select Style>" entry) when none has them.
int SelectMatchingStyle(const std::vector<StyleComboEntry>& combo, const FontDesc& font);

}  // namespace orvx
