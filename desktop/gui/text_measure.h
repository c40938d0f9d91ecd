// Fonts made from descriptors for a device, the selector that switches
// fonts while texts are drawn one after another, the table of faces that
// stand in for the faces files name, and the screen device that measures
// for devices that cannot (pictures). The measuring operations themselves
// are the drawing context's (`CDrawContext::GetTextWidth`, `MeasureText`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/gui/draw_context.h"

namespace orvx {

// The installed face that is drawn for a face a file or setting names
// (metric-compatible where one exists); other names pass unchanged.
const char* SubstituteFaceName(const char* face);

// A device that measures like the main window's screen. The window layer
// installs the factory; without a window system there is none (null).
using ScreenDCFactory = std::function<std::unique_ptr<CDC>()>;
void SetScreenDCFactory(ScreenDCFactory factory);
std::unique_ptr<CDC> CreateScreenDC();

// The program's font object: a font request and its cached line height
// (0: not measured yet).
class CFont2 {
 public:
  CFont2() = default;
  bool HasFont() const { return created_; }
  const LogFont& Font() const { return font_; }
  std::int16_t lineHeight = 0;

  // The descriptor's font, extra bits ORed into the pitch and family; the
  // line height is the descriptor's.
  bool CreateFrom(const FontDesc& desc, std::uint8_t extraPitchBits = 0);
  // The same on an object that holds no font yet.
  bool Create(const FontDesc& desc, std::uint8_t extraPitchBits = 0);
  // Takes a request made elsewhere (a window's font).
  void Attach(const LogFont& font);
  void Delete() { created_ = false; }

 private:
  LogFont font_{};
  bool created_ = false;
};

// The descriptor's height read as tenths of a point for the context's
// device (96 dots per inch for pictures); line height 0.
bool CreateFontForContext(CFont2* font, const FontDesc& desc, const CDrawContext& ctx);

// The font's cached line height, else measured on the screen.
int FontLineHeight(const CFont2& font);

// Keeps one font selected while texts are drawn one after another, making a
// new one only when height, face or style change.
struct FontSelector {
  ColorValue colour = 0;
  std::int16_t height = 0;
  std::int16_t face = kFontFaceUnset;
  std::int16_t lineHeight = 0;
  std::uint8_t style = kFontStyleUnset;
  LogFont previous{};
  bool holdsPrevious = false;
  bool created = false;

  void Select(CDrawContext& ctx, const FontDesc& desc);
  // The font selected before goes back.
  void Restore(CDrawContext& ctx);
};

}  // namespace orvx
