// The drawing the buttons' pictures are made with: a cell of the strip in
// the fixed colours, a handful of shapes and a 3 by 5 pixel lettering, and
// the pictures told by keyword. Shared by the main bars' and the window
// bars' pictures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "shell/bars/button_images.h"

namespace orvx::button_pictures {

// Strip words: red in bits 16 to 23. The first four are the fixed colours
// the loader recolours (button text, shadow, face, highlight).
inline constexpr std::uint32_t kInk = 0x000000;
inline constexpr std::uint32_t kShade = 0x808080;
inline constexpr std::uint32_t kFace = 0xC0C0C0;
inline constexpr std::uint32_t kPaper = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0xD02020;
inline constexpr std::uint32_t kBlue = 0x2050C8;
inline constexpr std::uint32_t kGreen = 0x18902C;
inline constexpr std::uint32_t kYellow = 0xF0C818;
inline constexpr std::uint32_t kNavy = 0x183078;

inline constexpr int kW = kButtonImageWidth, kH = kButtonImageHeight;

struct Cell {
  std::uint32_t px[kH][kW];
  Cell() {
    for (auto& row : px)
      for (auto& p : row) p = kFace;
  }
  void Dot(int x, int y, std::uint32_t c) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) px[y][x] = c;
  }
  void HLine(int x0, int x1, int y, std::uint32_t c) {
    for (int x = x0; x <= x1; ++x) Dot(x, y, c);
  }
  void VLine(int x, int y0, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y) Dot(x, y, c);
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Dot(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; ++y) HLine(x0, x1, y, c);
  }
  void Box(int x0, int y0, int x1, int y1, std::uint32_t c) {
    HLine(x0, x1, y0, c);
    HLine(x0, x1, y1, c);
    VLine(x0, y0, y1, c);
    VLine(x1, y0, y1, c);
  }
  // A dotted outline: the selection box.
  void DottedBox(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int x = x0; x <= x1; x += 2) Dot(x, y0, c), Dot(x, y1, c);
    for (int y = y0; y <= y1; y += 2) Dot(x0, y, c), Dot(x1, y, c);
  }
};

// A badge lowered to leave room above it for a mark: a plus for the
// commands that add a window, a small window for those that list them, an
// arrow for a drop-down.
enum class Mark { kAdd, kWindows, kDropDown };

void Page(Cell& c, int x0, int y0, int x1, int y1);
void TextLines(Cell& c, int x0, int x1, int y0, int y1);
void Window(Cell& c, int x0, int y0, int x1, int y1);
void Folder(Cell& c);
void Disk(Cell& c);
void Printer(Cell& c);
void ArrowRight(Cell& c, int x, int y, std::uint32_t col);
void ArrowLeft(Cell& c, int x, int y, std::uint32_t col);
void Turn(Cell& c, bool back, std::uint32_t col);
void Plot(Cell& c);
int TextWidth(std::string_view text);
void Letters(Cell& c, int x, int y, std::string_view text, std::uint32_t col);
void Badge(Cell& c, std::string_view text, std::uint32_t barColour);
void MarkedBadge(Cell& c, std::string_view text, std::uint32_t barColour, Mark mark);
bool EndsWith(std::string_view s, std::string_view suffix);
std::string ShortName(std::string_view keyword);
std::string_view QuantityName(std::string_view q);
void AxisQuantity(Cell& c, bool vertical, std::string_view text);

// A part symbol: the component tool's picture, also the first cell of the
// component buttons' strip.
void DrawComponent(Cell& c);
void DrawFind(Cell& c);
void DrawGlobal(Cell& c);
void DrawHelp(Cell& c);
void DrawPaste(Cell& c);
void DrawPref(Cell& c);

using Drawer = void (*)(Cell&);
struct NamedPicture {
  const char* keyword;
  Drawer draw;
};
// The pictures of the window bars' editing tools and views, by keyword.
std::span<const NamedPicture> WindowBarPictures();

}  // namespace orvx::button_pictures
