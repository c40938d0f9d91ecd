/*
 * Measures text and builds font requests for drawing contexts. A context measures on its own
 * device or, when it records a picture, on a screen device made for that one call with the
 * picture's font selected. CreateScreenDC supplies that device, from the installed factory if
 * there is one and otherwise from a small image. A line's height is the text height plus the
 * external leading, and without a device the text measurements come out as 0.
 */
#include "desktop/gui/text_measure.h"

#include <strings.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

// Guards the function object in Factory(), which may be replaced on one thread while another makes
// a device.
std::mutex g_screenLock;
ScreenDCFactory& Factory() {
  static ScreenDCFactory factory;
  return factory;
}

// The device a context measures on: its own, or for a picture a screen
// device with the picture's current font.
class MeasuringDevice {
 public:
  // The device is borrowed from the context or owned through `screen_`, so the pointer from get()
  // must not be kept longer than this object. It is null when the context has no device or no
  // screen device can be made.
  explicit MeasuringDevice(const CDrawContext& ctx) {
    if (ctx.deviceKind != kDeviceMetafile || !ctx.dc) {
      device_ = ctx.dc;
      return;
    }
    screen_ = CreateScreenDC();
    if (screen_) screen_->SelectFont(ctx.dc->CurrentFont());
    device_ = screen_.get();
  }
  CDC* get() const { return device_; }
  bool onScreen() const { return screen_ != nullptr; }

 private:
  std::unique_ptr<CDC> screen_;
  CDC* device_ = nullptr;
};

int LineHeightOf(const TextMetrics& metrics) { return metrics.height + metrics.externalLeading; }

int WidthOn(const CDC& dc, std::string_view text, bool extent) {
  if (text.empty()) return 0;
  int width = extent ? dc.TextExtentWidth(text) : static_cast<std::int16_t>(dc.TabbedTextWidth(text));
  int a = 0, b = 0, c = 0;
  if (dc.CharABCWidths(static_cast<unsigned char>(text.back()), &a, &b, &c) && c < 0) width -= c;
  return width;
}

}  // namespace

// Whole names are compared without regard to case, so "arial" matches. An unlisted name comes back
// as the caller's own pointer, valid only as long as that string; null gives an empty string.
const char* SubstituteFaceName(const char* face) {
  static constexpr std::pair<const char*, const char*> kFaces[] = {
      {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"MS Shell Dlg", "DejaVu Sans"},
      {"MS Shell Dlg 2", "DejaVu Sans"},
      {"Tahoma", "DejaVu Sans"},
      {"MS Sans Serif", "DejaVu Sans"},
  };
  if (!face) return "";
  for (const auto& [name, installed] : kFaces)
    if (strcasecmp(face, name) == 0) return installed;
  return face;
}

void SetScreenDCFactory(ScreenDCFactory factory) {
  std::lock_guard<std::mutex> hold(g_screenLock);
  Factory() = std::move(factory);
}

std::unique_ptr<CDC> CreateScreenDC() {
  ScreenDCFactory factory;
  {
    // The factory is copied under the lock and called after it is released. Called while locked, a
    // factory that used these functions itself would block on the mutex, which is not recursive.
    std::lock_guard<std::mutex> hold(g_screenLock);
    factory = Factory();
  }
  if (factory) return factory();
  // Without a window system nothing measures.
  if (!QGuiApplication::instance()) return nullptr;
  // One pixel is enough, as the image is there for its font metrics and not to be drawn on.
  return std::make_unique<CImageDC>(1, 1);
}

bool CFont2::CreateFrom(const FontDesc& desc, std::uint8_t extraPitchBits) {
  desc.ToLogFont(&font_);
  font_.lfPitchAndFamily |= extraPitchBits;
  lineHeight = desc.lineHeight;
  created_ = true;
  return true;
}

bool CFont2::Create(const FontDesc& desc, std::uint8_t extraPitchBits) {
  return CreateFrom(desc, extraPitchBits);
}

// The cached height belonged to the font held before; 0 makes FontLineHeight measure the new one.
void CFont2::Attach(const LogFont& font) {
  font_ = font;
  lineHeight = 0;
  created_ = true;
}

bool CreateFontForContext(CFont2* font, const FontDesc& desc, const CDrawContext& ctx) {
  LogFont request;
  desc.ToLogFont(&request);
  const int dotsPerInch =
      ctx.deviceKind == kDeviceMetafile || !ctx.dc ? 96 : ctx.dc->DeviceCaps(kCapLogPixelsY);
  // Only the height is replaced, scaled to the device's resolution; the rest of the request stays
  // as the descriptor filled it in.
  request.lfHeight = TenthsOfPointToFontHeight(desc.height, dotsPerInch);
  font->Attach(request);
  return true;
}

// A measured height is not stored in the font, so each call for a font without one makes a new
// screen device. Without a screen the answer is 0.
int FontLineHeight(const CFont2& font) {
  if (font.lineHeight != 0) return font.lineHeight;
  std::unique_ptr<CDC> screen = CreateScreenDC();
  if (!screen) return 0;
  screen->SelectFont(font.Font());
  return LineHeightOf(screen->GetTextMetrics());
}

void FontSelector::Select(CDrawContext& ctx, const FontDesc& desc) {
  if (created && desc.height == height && desc.face == face && desc.style == style) return;
  // The original font goes back first, so that `previous` keeps holding it. If A was selected and
  // B then C are asked for, A returns before C goes in, and the last Restore gives A rather than
  // B.
  Restore(ctx);
  if (!ctx.dc) return;
  LogFont request;
  desc.ToLogFont(&request);
  previous = ctx.dc->SelectFont(request);
  holdsPrevious = created = true;
  colour = desc.colour;
  height = desc.height;
  face = desc.face;
  lineHeight = desc.lineHeight;
  style = desc.style;
}

void FontSelector::Restore(CDrawContext& ctx) {
  if (holdsPrevious && ctx.dc) ctx.dc->SelectFont(previous);
  // Clearing `created` as well makes the next Select choose its font again, even for the same
  // descriptor.
  holdsPrevious = created = false;
}

LogFont CDrawContext::GetCurrentFont() const { return dc ? dc->CurrentFont() : LogFont{}; }

TextMetrics CDrawContext::GetTextMetrics() const {
  MeasuringDevice device(*this);
  return device.get() ? device.get()->GetTextMetrics() : TextMetrics{};
}

int CDrawContext::GetLineHeight() const { return LineHeightOf(GetTextMetrics()); }

int CDrawContext::GetTextWidth(std::string_view text, int count) const {
  // A negative count means the whole text, and one beyond the end changes nothing; 3 of "Hello"
  // measures "Hel".
  if (count >= 0 && static_cast<std::size_t>(count) < text.size()) text = text.substr(0, count);
  if (text.empty()) return 0;
  MeasuringDevice device(*this);
  if (!device.get()) return 0;
  return WidthOn(*device.get(), text, device.onScreen());
}

// Sets only the right and bottom of the rectangle, from its left and top, and returns the height.
// A line height of 0 means the current font's. Empty text has no lines and so no height.
int CDrawContext::MeasureText(const char* text, RectI* rect, int lineHeight) const {
  if (!text) {
    rect->right = rect->left;
    rect->bottom = rect->top;
    return 0;
  }
  if (lineHeight == 0) lineHeight = GetLineHeight();
  const std::string_view all(text);
  // One carriage return anywhere makes it the separator, with a line feed right after it skipped.
  // "ab\r\n" thus counts as two lines: "ab" and the empty one after the line end.
  const char end = all.find('\r') != std::string_view::npos ? '\r' : '\n';
  int lines = 0, widest = 0;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t stop = all.find(end, start);
    const std::string_view line = all.substr(start, stop == std::string_view::npos ? all.npos : stop - start);
    widest = std::max(widest, GetTextWidth(line));
    ++lines;
    if (stop == std::string_view::npos) {
      start = all.size();
      break;
    }
    start = stop + 1;
    if (end == '\r' && start < all.size() && all[start] == '\n') ++start;
    if (start == all.size()) ++lines;  // the empty line after a final line end
  }
  // Text of several lines gets 5 extra: a widest line of 40 puts the right edge at left + 45.
  rect->right = rect->left + widest + (lines > 1 ? 5 : 0);
  rect->bottom = rect->top + lineHeight * lines;
  return lineHeight * lines;
}

void CDrawContext::MeasureCharCell(int* width, int* height, const LogFont& font,
                                   std::string_view characters) {
  *width = *height = 1;
  if (!dc) return;
  // The font has to be selected on the context's device while measuring, because GetTextWidth and
  // GetLineHeight use whatever is current there. Both results start at 1, so a cell is never
  // narrower than that.
  const LogFont old = dc->SelectFont(font);
  for (std::size_t i = 0; i < characters.size(); ++i)
    *width = std::max(*width, GetTextWidth(characters.substr(i, 1)));
  *height = GetLineHeight();
  dc->SelectFont(old);
}

}  // namespace orvx
