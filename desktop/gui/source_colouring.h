// Colouring of expression and source texts: each matched pair of
// parentheses outside double quotes is bold in a colour of its nesting
// level, and optionally a comment after ';' takes a colour of its own.
#pragma once

#include <string_view>
#include <vector>

#include "core/profile/palette.h"

class QTextCursor;
class QTextEdit;

namespace orvx {

// One coloured stretch of a text box's text. (The text window has a
// ColourRun of its own, for rows of columns.)
struct TextColourSpan {
  int start = 0;  // in characters, CR not counted (as the text box counts)
  int length = 0;
  ColorValue colour = 0;
  bool bold = false;
};

// Colours of the nesting levels: the program colours 0 to 11, by depth
// modulo 12.
std::vector<TextColourSpan> ParenthesisColouring(std::string_view text, bool colourComments,
                                                 ColorValue commentColour);
// Takes the text colour (or the character background) off the cursor's
// selection: automatic again. (Merging a format cannot remove a property.)
void ClearSelectionColour(const QTextCursor& selection, bool foreground);

// Recolours the box's text; its selection and scroll place stay.
void ColorizeText(QTextEdit* box, bool colourComments = false, ColorValue commentColour = 0x0000FF);

}  // namespace orvx
