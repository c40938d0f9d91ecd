// Texts of a schematic page: plain text line by line, rich text rendered by a
// rich-edit control into the drawing context, exclusive-or feedback text for
// drags, the border and fill box around a text, and a text's rotation as a
// world transform.
#pragma once

#include <cstdint>

#include "desktop/gui/draw_context.h"

namespace orvx {

// Direction bits of a text request's format (the low bits are the device's
// text layout flags).
inline constexpr std::uint32_t kTextLinesRight = 0x10000000;
inline constexpr std::uint32_t kTextLinesLeft = 0x20000000;
inline constexpr std::uint32_t kTextLinesUp = 0x40000000;
// Layout of every plain line: no prefix processing, no clipping, tabs.
inline constexpr unsigned kTextLineFormat = 0x940;
// Extra layout bits of the feedback text.
inline constexpr unsigned kTextXorFormat = 0x900;

// Colour masks of a rich text: which colours the request overrides.
inline constexpr std::uint32_t kRichTextColour = 0x40000000;
inline constexpr std::uint32_t kRichBackColour = 0x4000000;

// Character colours of a whole rich text, as its control reports them.
struct RichCharColours {
  ColorValue text = 0;
  ColorValue background = 0xFFFFFF;
  bool autoBackground = false;  // drawn without a background of its own
};

// A rich-edit control that renders RTF into a drawing context. The window
// layer's control implements it; the painting only drives it.
class IRichEditTarget {
 public:
  virtual ~IRichEditTarget() = default;
  // Where it lays out for, with the line width in twips (no wrapping when
  // huge).
  virtual void SetTargetDevice(CDrawContext& ctx, int lineWidth) = 0;
  virtual void StreamIn(const char* rtf) = 0;
  // Paragraph alignment of all text: 2 right, 3 centred.
  virtual void SetAlignment(int alignment) = 0;
  virtual RichCharColours GetColours() = 0;
  // Sets the colours the mask names (kRichTextColour, kRichBackColour; the
  // automatic-background flag with the background).
  virtual void SetColours(std::uint32_t mask, const RichCharColours& colours) = 0;
  // Renders characters 0 to the end into the rectangle, in twips, and
  // returns what the control reports. Clears its format cache around it.
  virtual int FormatRange(CDrawContext& ctx, const RectI& twips) = 0;
};

// Line width of a rich text laid out for the screen: never wraps.
inline constexpr int kRichNoWrapWidth = 99999999;
inline constexpr int kTwipsPerInch = 1440;

struct TextDrawRequest {
  const char* text = nullptr;
  RectI rect;
  std::uint32_t format = 0;
  std::uint32_t justification = 0;  // rich only: 1 centre, 2 right
  int lineHeight = 0;               // 0: the context's line height
  int rich = 0;
  int whiteOnBlack = 0;
  IRichEditTarget* control = nullptr;
  std::uint32_t colourMask = 0;
  ColorValue textColour = 0;
  ColorValue backColour = ColorNone;
  double zoom = 1.0;
};

// Draws one request; returns the last drawing result (the line height of a
// plain text, the control's answer for a rich one).
int DrawTextRequest(CDrawContext& ctx, const TextDrawRequest& request);
// The request drawn by exclusive or through a monochrome memory device, so
// that a second draw removes it.
void DrawTextXor(CDrawContext& ctx, const TextDrawRequest& request, double zoom);
// A text object in the view's paint mode: erase fills its box, XOR feedback
// draws it by exclusive or, normal mode draws it.
int DrawTextObject(CDrawContext& ctx, RectI rect, int lineHeight, const char* text, int paintMode,
                   std::uint32_t format, std::uint32_t justification, int borderWeight, double zoom,
                   IRichEditTarget* control, std::uint32_t colourMask, ColorValue textColour,
                   ColorValue backColour);
// The box around a text; with store the grown rectangle is written back.
void DrawTextBorder(CDrawContext& ctx, RectI* rect, ColorValue border, ColorValue fill, int borderWeight,
                    bool store);
// Turns later text about (x, y) by the angle whose cosine and sine are
// given; saves the world transform and returns the previous graphics mode,
// which the caller puts back with RestoreTextRotation.
int SetTextRotation(CDrawContext& ctx, double cosA, double sinA, bool rich, XForm* saved, int x, int y,
                    double zoom);
void RestoreTextRotation(CDrawContext& ctx, const XForm& saved, int graphicsMode);

// a applied first, then b.
XForm CombineTransforms(const XForm& a, const XForm& b);

}  // namespace orvx
