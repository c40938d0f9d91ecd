// The value labels of the plot cursors: a small framed label with the
// cursor's X value on the X axis, its Y value on the Y axis or the value at
// the point. On the screen a label keeps the pixels it covers, so drawing
// it a second time erases it again.
#pragma once

#include <complex>
#include <memory>
#include <string>

#include "desktop/gui/draw_context.h"

namespace orvx {

struct PlotWaveform;

// Label kinds; a view's six labels are indexed kind x 2 + cursor.
inline constexpr int kValueTagX = 0;
inline constexpr int kValueTagY = 1;
inline constexpr int kValueTagPoint = 2;
inline constexpr int kValueTagCount = 6;
inline constexpr std::size_t kValueTagTextMax = 500;

// What the cursor layer knows of a cursor when it draws its label.
struct ValueTagInput {
  const PlotWaveform* curve = nullptr;  // the curve the cursor follows (formats, plot kind)
  int x = 0, y = 0;                     // the cursor's device position
  double xValue = 0, yValue = 0;
  std::complex<double> value;  // the point's complex value (polar and Smith charts)
  RectI plotArea;              // the curve's plot area in the panel
  LogFont font{};              // the label font, scaled to the context
  ColorValue fontColour = 0;
  ColorValue background = 0xFFFFFF;
  int analysisKind = 0;
  bool pointValues = true;  // the point label shows the values
  bool curveName = false;   // ... and, in stability runs, the curve's name
  std::string name;         // the curve's name text
};

class CValueTag {
 public:
  CValueTag() = default;
  CValueTag(const CValueTag&) = delete;
  CValueTag& operator=(const CValueTag&) = delete;
  void Init(int kind, int cursor) {
    kind_ = kind;
    cursor_ = cursor;
  }
  // Shows the label, or (a screen label holding its pixels) erases it.
  // keepLabels: the view keeps labels on the screen, so a shown label is
  // drawn again rather than erased.
  void Draw(CDrawContext& ctx, const ValueTagInput& in, bool keepLabels);
  // The saved pixels dropped (before a full repaint, on resize).
  void Free() { saved_.reset(); }
  bool HoldsPixels() const { return saved_ != nullptr; }
  int Kind() const { return kind_; }
  int Cursor() const { return cursor_; }
  const RectI& Rect() const { return rect_; }
  // The label's text and its anchor point.
  std::string Text(const ValueTagInput& in) const;
  PointI Anchor(const ValueTagInput& in) const;
  // The label rectangle of a text size at an anchor, moved inside the plot
  // area.
  static RectI PlaceRect(PointI anchor, int textWidth, int textHeight, const RectI& area);

 private:
  int kind_ = 0;
  int cursor_ = 0;
  RectI rect_{};
  std::unique_ptr<CDC> saved_;
};

}  // namespace orvx
