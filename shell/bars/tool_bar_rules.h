// The rules the tool bars and their customise pages follow, kept apart from
// any window: which commands an analysis offers, which separators show, how
// a bar moves between sides, where a point of the magnified picture lands,
// and what deleting a user image does to the image numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/bars/button_images.h"

namespace orvx {

// Whether the analysis of that kind (0 transient, 1 AC, 2 DC, 3 harmonic
// distortion, 4 intermodulation distortion, 5 stability, -1 none) offers the
// command: the performance windows not in distortion or without analysis,
// the FFT windows in transient only, each distortion's windows in its own
// analysis only; every other command always.
bool AnalysisAllowsCommand(std::int32_t commandId, int analysisKind);

// One item of a bar in order: a separator, or a button and whether it is
// wanted.
struct BarItemWant {
  bool separator = false;
  bool wanted = false;
};
// Which items show: a wanted button; a separator only between two shown
// buttons, so that none leads, trails or doubles.
std::vector<bool> ShownBarItems(std::span<const BarItemWant> items);

// The side a double-click moves a window bar to: left, top, right, bottom,
// then left again.
int NextToolBarSide(int side);

// The string a control's tip is taken from: the help button's (9) is the
// dialogs' help text; while the shape editor edits title blocks its new
// shape and root buttons tell of title blocks.
int ToolTipStringId(int commandId, bool titleBlockEditor);
// A command button's tip: the second line of that string (empty when it
// has none) in the user's spelling, with the command's shortcut, at most
// 2000 characters.
std::string CommandTipText(int commandId, bool titleBlockEditor);

// One item of a window bar as its rows are laid out: its width (a
// separator's own width, a button's with its drop-down arrow) and whether
// it shows.
struct BarWrapItem {
  int width = 0;
  bool visible = true;
  bool separator = false;
};
// The row breaks for rows at most width wide, as marks on the items a row
// ends with. When an item would overflow its row, the row ends after the
// nearest shown separator at or before it in the same row, otherwise after
// the last shown button before it (and the item starts the next row); an
// item alone at the start of its row stays there however wide.
std::vector<bool> WrapBarItems(std::span<const BarWrapItem> items, int width);
// The size the wrapped items take: rows rowHeight high, each as wide as
// its items, a separator that ends a row lying between the rows
// separatorGap high instead.
struct BarWrapSize {
  int width = 0;
  int height = 0;
};
BarWrapSize WrappedBarSize(std::span<const BarWrapItem> items, const std::vector<bool>& wraps, int rowHeight,
                           int separatorGap);
// The wrap width of a bar on the left or right: 1, 1 + buttonWidth,
// 1 + 2 buttonWidth ... (at most 8 tries), the first whose rows fit
// maxHeight or are wider than maxWidth, otherwise the last tried.
int SideBarWrapWidth(std::span<const BarWrapItem> items, int buttonWidth, int rowHeight, int separatorGap,
                     int maxHeight, int maxWidth);

// The pixel of a 16 by 15 picture under (x, y) in a preview that shows the
// picture framed (23 by 22) stretched into rect (left, top, width, height):
// false for a point outside the rectangle or outside the picture.
bool PreviewPixel(int x, int y, const int rect[4], int* column, int* row);

// Paints source's top-left pixels (at most 16 by 15) into image; a smaller
// source paints only its own size.
void PastePixels(ButtonImage& image, const ButtonBitmap& source);

// Removes user image user (an image number above 621): rows showing it show
// their own image again, rows showing a later user image follow it down.
// False for a number that is no user image.
bool DeleteUserButtonImage(int imageNumber);
// The image numbers the button editor lists: the rows with a built-in image
// or a component picture, then the user images.
std::vector<int> EditorImageNumbers();
// Whether the button editor may change that image: a user image or a
// component button's picture.
bool EditableImage(int imageNumber);
// The pixels an image number shows (no image assignment followed); false
// when it has none.
bool ImageOfNumber(int imageNumber, ButtonImage& image);
// A writable picture for an editable image number, null otherwise.
ButtonImage* EditableImagePixels(int imageNumber);
// A new user image from a listed one: a built-in image is drawn on the
// button face, so its transparent parts take the face colour; a user or
// component image is copied as it is. The new image number, -1 when the
// user images are full.
int CopyToNewUserImage(int imageNumber);
// A blank user image appended; its image number, -1 when full.
int NewUserImage();

}  // namespace orvx
