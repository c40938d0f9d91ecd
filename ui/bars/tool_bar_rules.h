// The rules the tool bars and their customise pages follow, kept apart from
// any window: which commands an analysis offers, which separators show, how
// a bar moves between sides, where a point of the magnified picture lands,
// and what deleting a user image does to the image numbers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ui/bars/button_images.h"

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
