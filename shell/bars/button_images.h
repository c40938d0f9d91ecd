// Button images: the 16 by 15 pictures of tool buttons, menu items and the
// customise lists. Built-in images are cells of the program's image strips,
// recoloured to the desktop's button colours; the 20 component buttons have
// editable names and images; free user images can be made and assigned to
// commands. Image numbers: 0..621 the own image of that command row, 622 + k
// user image k. The "Tool Bitmaps" settings section stores what the user
// edits. Pictures are plain pixel data here; the window layer shows them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_table.h"

namespace orvx {

class CProfileFile;

inline constexpr int kButtonImageWidth = 16, kButtonImageHeight = 15;
inline constexpr std::uint32_t kTransparentPixel = 0x0F000000;  // the "none" colour
// A user-image number above this in a settings line is refused: a number
// read from a file must not decide how much memory is taken.
inline constexpr int kMaxUserButtonImages = 1000;

// 16 by 15 colour values (red in the low byte), row by row: pixel (x, y) at
// y * 16 + x. A new image is all transparent.
struct ButtonImage : std::array<std::uint32_t, kButtonImageWidth * kButtonImageHeight> {
  constexpr ButtonImage() { fill(kTransparentPixel); }
  constexpr std::uint32_t& At(int x, int y) {
    return (*this)[static_cast<std::size_t>(y * kButtonImageWidth + x)];
  }
  constexpr std::uint32_t At(int x, int y) const {
    return (*this)[static_cast<std::size_t>(y * kButtonImageWidth + x)];
  }
  bool Empty() const;  // every pixel transparent
};

// A drawn bitmap: colour values (red in the low byte), row by row.
struct ButtonBitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// ---- Component buttons and user images (UI thread)
std::array<std::string, kComponentButtonCount>& ComponentButtonNames();
std::array<ButtonImage, kComponentButtonCount>& ComponentButtonImages();
std::vector<ButtonImage>& UserButtonImages();
// Grows the user images to count (new ones transparent); false for a count
// above kMaxUserButtonImages.
bool GrowUserButtonImages(int count);

// Names and pictures of the default component buttons (15 to 19 empty).
void ResetComponentButtons();
void ResetComponentButtonsInto(ButtonImage* images, std::string* names);

// What the component buttons need of the component library: the position of
// the first component entry named name (ignoring case) in the component
// list, -1 when none; and the label of a component by name (false when no
// component has that name). Both empty headless.
struct ComponentButtonSources {
  std::function<int(const std::string& name)> componentPosition;
  std::function<bool(const std::string& name, std::string& label)> componentLabel;
};
void SetComponentButtonSources(ComponentButtonSources sources);
// Installs the loaded component libraries as those sources.
void InstallComponentButtonSources();
// First placement command of the component list.
inline constexpr std::int32_t kFirstComponentCommand = 25000;
// Sets each component button's placement command and hides the main-bar
// entries of buttons whose component is missing.
void ResolveComponentButtons();
// Rebuilds the table from button number to main-entry index.
void MapComponentButtons();
// Main-entry index of component button n (0..19), -1 when none.
int ComponentButtonEntry(int button);
// Command id of the first shown component button named name; -1 when none.
std::int32_t FindComponentButton(const char* name);
// The component's label for a component button, else string 14220.
void ComponentButtonText(std::int32_t buttonId, char* buffer, int size);

// ---- Drawing
// Current button colours: text, shadow, face, highlight (from the palette's
// system slots).
struct ButtonColors {
  std::uint32_t text = 0, shadow = 0, face = 0, highlight = 0;
};
ButtonColors CurrentButtonColors();
// The image on the button face: 16 by 15.
void DrawButtonImage(ButtonBitmap& bitmap, const ButtonImage& image);
// Twenty images side by side: 320 by 15.
void DrawButtonImageStrip(ButtonBitmap& bitmap, const ButtonImage* images);
// A cell of source (cellWidth wide, the source's height) on a face-coloured
// bitmap 7 pixels wider and taller, at (3, 3).
void MakeFramedImage(ButtonBitmap& target, const ButtonBitmap& source, int cell, int cellWidth = 16);
// Where DrawFramedImage puts a framed image of width by height into the
// rectangle: vertically centred, horizontally centred or at the left edge.
struct ImagePlace {
  int x = 0, y = 0;
};
ImagePlace FramedImagePlace(const int rect[4], int width, int height, bool centre);

// ---- Strips
// Replaces the four fixed colours (black, dark grey, light grey, white) of
// 32-bit strip words (0x00RRGGBB, top byte kept) by the button colours;
// other words, anti-aliased ones too, stay.
void RecolorStripWords(std::vector<std::uint32_t>& words, const ButtonColors& colors);
// Where strip resources come from: 32-bit words of the strip with that
// resource id (false when there is none). Empty headless.
void SetStripSource(std::function<bool(int resourceId, ButtonBitmap& words)> source);
// Loads a strip and recolours it into bitmap (colour values); false and an
// empty bitmap when it cannot be loaded.
bool LoadCommandBitmap(ButtonBitmap& bitmap, int resourceId);
// The command's own image from its strip cell (through the strip cache); an
// id without a row and the component buttons leave bitmap alone.
void MakeCommandBitmap(ButtonBitmap& bitmap, std::int32_t commandId);
// The shape editor paints its current line and fill colours into the images
// of SH_LINE and SH_FILL.
void SetShapeEditorImagePainter(std::function<void(std::int32_t commandId, ButtonBitmap&)> painter);
// Empties the strip cache (system colours changed, exit).
void ClearStripCache();

// ---- Settings
int ToolBitmapsSection(CProfileFile& file);
// Installs the images as the shortcut service's image sources and user
// image count.
void InstallButtonImageSources();

}  // namespace orvx
