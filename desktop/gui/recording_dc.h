// A device that draws nothing and writes every call as one line of text,
// with a fixed measurer (each character the same width unless told, one
// line height), set device facts and print-job answers. Window code is
// tested through it: what was asked of the device, in order.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gui/draw_context.h"

namespace orvx {

class CRecordingDC : public CDC {
 public:
  explicit CRecordingDC(int technology = kDeviceRasterDisplay) : technology_(technology) {}

  std::vector<std::string> calls;
  // When set, the calls go here instead (a device made and dropped by the
  // code under test).
  std::vector<std::string>* sink = nullptr;
  // The measurer: width of a character (charWidths, else charWidth) and the
  // font's height and external leading; C widths of characters that have
  // an overhang.
  int charWidth = 6;
  std::map<char, int> charWidths;
  std::map<char, int> cWidths;
  int fontHeight = 13, externalLeading = 2;
  std::map<int, int> caps;                          // device facts other than the 96 dpi screen's
  std::map<int, std::pair<int, int>> pictureSizes;  // fill index -> size
  bool setAbortProcResult = true;
  int startDocResult = 1;
  bool windowsMetafile = false;

  // The calls since the last Take, and none left.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  int Technology() const override { return technology_; }
  bool IsWindowsMetafile() const override { return windowsMetafile; }
  void MoveTo(int x, int y) override { Log("MoveTo " + Xy(x, y)); }
  void LineTo(int x, int y) override { Log("LineTo " + Xy(x, y)); }
  void FillRect(const RectI& r, ColorValue c) override { Log("FillRect " + Rect(r) + " " + Hex(c)); }
  void FillPatternRect(const RectI& r, int index, int x, int y) override {
    Log("FillPatternRect " + Rect(r) + " #" + std::to_string(index) + " at " + Xy(x, y));
  }
  int DeviceCaps(int index) const override {
    auto it = caps.find(index);
    return it != caps.end() ? it->second : CDC::DeviceCaps(index);
  }
  PenSpec SelectPen(const PenSpec& pen) override {
    Log("SelectPen " + (pen.dash == kPenNull ? std::string("null") : Hex(pen.colour)));
    return CDC::SelectPen(pen);
  }
  BrushSpec SelectBrush(const BrushSpec& brush) override {
    Log("SelectBrush " + BrushText(brush));
    return CDC::SelectBrush(brush);
  }
  void Rectangle(const RectI& r) override { Log("Rectangle " + Rect(r)); }
  void RoundRect(const RectI& r, int w, int h) override { Log("RoundRect " + Rect(r) + " " + Xy(w, h)); }
  void DrawCheckBox(const RectI& r, bool checked) override {
    Log("CheckBox " + Rect(r) + (checked ? " checked" : ""));
  }
  void SetPixel(int x, int y, ColorValue c) override { Log("SetPixel " + Xy(x, y) + " " + Hex(c)); }
  void Arc(const RectI& r, int x1, int y1, int x2, int y2) override {
    Log("Arc " + Rect(r) + " " + Xy(x1, y1) + " " + Xy(x2, y2));
  }
  void SelectClipEllipse(const RectI& r, const RectI* outside) override {
    Log("ClipEllipse " + Rect(r) + (outside ? " outside " + Rect(*outside) : std::string()));
  }
  void DrawPushButtonFrame(const RectI& r, bool pushed) override {
    Log(std::string("PushButton ") + Rect(r) + (pushed ? " pushed" : ""));
  }
  void Draw3dRect(const RectI& r, ColorValue tl, ColorValue br) override {
    Log("Draw3dRect " + Rect(r) + " " + Hex(tl) + " " + Hex(br));
  }
  void DrawBitmap(const CBitmap&, int sx, int sy, int w, int h, int x, int y) override {
    Log("DrawBitmap src " + Xy(sx, sy) + " " + Xy(w, h) + " to " + Xy(x, y));
  }
  void StretchBitmap(const CBitmap&, const RectI& r) override { Log("StretchBitmap " + Rect(r)); }
  void DrawPictureOnto(const DecodedPicture&, const PointI* p, const RectI& src, bool grey, int) override {
    Log("DrawPictureOnto " + Xy(p[0].x, p[0].y) + " " + Xy(p[1].x, p[1].y) + " " + Xy(p[2].x, p[2].y) +
        " src " + Rect(src) + (grey ? " grey" : ""));
  }
  bool PictureSize(int index, int* w, int* h) override {
    auto it = pictureSizes.find(index);
    if (it == pictureSizes.end()) return false;
    *w = it->second.first;
    *h = it->second.second;
    return true;
  }
  void DrawPicture(const RectI& r, int index, int sx, int sy, int sw, int sh) override {
    Log("DrawPicture " + Rect(r) + " #" + std::to_string(index) + " src " + Xy(sx, sy) + " " + Xy(sw, sh));
  }
  void TilePicture(const RectI& r, int index, int sx, int sy) override {
    Log("TilePicture " + Rect(r) + " #" + std::to_string(index) + " from " + Xy(sx, sy));
  }
  LogFont SelectFont(const LogFont& font) override {
    Log(std::string("SelectFont ") + font.lfFaceName + " " + std::to_string(font.lfHeight));
    return CDC::SelectFont(font);
  }
  TextMetrics GetTextMetrics() const override {
    TextMetrics tm;
    tm.height = fontHeight;
    tm.externalLeading = externalLeading;
    tm.averageCharWidth = tm.maxCharWidth = charWidth;
    return tm;
  }
  int TabbedTextWidth(std::string_view text) const override {
    int width = 0;
    for (char c : text) {
      auto it = charWidths.find(c);
      width += it != charWidths.end() ? it->second : charWidth;
    }
    return width;
  }
  bool CharABCWidths(unsigned char ch, int* a, int* b, int* c) const override {
    auto it = cWidths.find(static_cast<char>(ch));
    *a = 0;
    *c = it != cWidths.end() ? it->second : 0;
    *b = charWidth - *c;
    return true;
  }
  void DrawTextRect(std::string_view text, const RectI& r, unsigned flags) override {
    Log("DrawText " + std::string(text) + " " + Rect(r) + " " + std::to_string(flags));
  }
  void TextOut(int x, int y, std::string_view text) override {
    Log("TextOut " + Xy(x, y) + " " + std::string(text));
  }
  int SetBkMode(int mode) override {
    Log("SetBkMode " + std::to_string(mode));
    return CDC::SetBkMode(mode);
  }
  ColorValue SetBkColor(ColorValue c) override {
    Log("SetBkColor " + Hex(c));
    return CDC::SetBkColor(c);
  }
  ColorValue SetTextColor(ColorValue c) override {
    Log("SetTextColor " + Hex(c));
    return CDC::SetTextColor(c);
  }
  void IntersectClipRect(const RectI& r) override { Log("IntersectClip " + Rect(r)); }
  void IntersectClipPolygon(const PointI* points, int count) override {
    std::string line = "IntersectClipPolygon";
    for (int i = 0; i < count; ++i) line += " " + Xy(points[i].x, points[i].y);
    Log(line);
  }
  void SelectClipRect(const RectI* r) override { Log("Clip " + (r ? Rect(*r) : std::string("none"))); }
  void SetMetafileClip(const RectI& r) override { Log("MetafileClip " + Rect(r)); }
  int SetMapMode(int mode) override {
    Log("SetMapMode " + std::to_string(mode));
    return CDC::SetMapMode(mode);
  }
  void SetWindowExt(int cx, int cy) override {
    Log("SetWindowExt " + Xy(cx, cy));
    CDC::SetWindowExt(cx, cy);
  }
  void SetViewportExt(int cx, int cy) override {
    Log("SetViewportExt " + Xy(cx, cy));
    CDC::SetViewportExt(cx, cy);
  }
  void SetViewportOrigin(int x, int y) override {
    Log("SetViewportOrigin " + Xy(x, y));
    CDC::SetViewportOrigin(x, y);
  }
  void SetWindowOrigin(int x, int y) override {
    Log("SetWindowOrigin " + Xy(x, y));
    CDC::SetWindowOrigin(x, y);
  }
  int SetGraphicsMode(int mode) override {
    Log("SetGraphicsMode " + std::to_string(mode));
    return CDC::SetGraphicsMode(mode);
  }
  void SetWorldTransform(const XForm& xf) override {
    char text[128];
    std::snprintf(text, sizeof text, "SetWorldTransform %g %g %g %g %g %g", xf.m11, xf.m12, xf.m21, xf.m22,
                  xf.dx, xf.dy);
    Log(text);
    CDC::SetWorldTransform(xf);
  }
  void Polygon(const PointI* points, int count) override { Log("Polygon" + Points(points, count)); }
  void Polyline(const PointI* points, int count) override { Log("Polyline" + Points(points, count)); }
  void Ellipse(const RectI& r) override { Log("Ellipse " + Rect(r)); }
  void Pie(const RectI& r, int x1, int y1, int x2, int y2) override {
    Log("Pie " + Rect(r) + " " + Xy(x1, y1) + " " + Xy(x2, y2));
  }
  void XorBlt(int x, int y, int w, int h, CDC&) override { Log("XorBlt " + Xy(x, y) + " " + Xy(w, h)); }
  void BitBlt(int x, int y, int w, int h, CDC&) override { Log("BitBlt " + Xy(x, y) + " " + Xy(w, h)); }
  // A copy that records into the same list.
  std::unique_ptr<CDC> SavePixels(const RectI& r) override {
    Log("SavePixels " + Rect(r));
    auto copy = std::make_unique<CRecordingDC>(technology_);
    copy->sink = sink ? sink : &calls;
    return copy;
  }
  bool SetAbortProc() override {
    Log("SetAbortProc");
    return setAbortProcResult;
  }
  int StartDoc(std::string_view title) override {
    Log("StartDoc " + std::string(title));
    return startDocResult;
  }
  int StartPage() override {
    Log("StartPage");
    return 1;
  }
  int EndPage() override {
    Log("EndPage");
    return 1;
  }
  int EndDoc() override {
    Log("EndDoc");
    return 1;
  }
  int AbortDoc() override {
    Log("AbortDoc");
    return 1;
  }

  static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Points(const PointI* points, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += " " + Xy(points[i].x, points[i].y);
    return text;
  }
  static std::string Rect(const RectI& r) { return Xy(r.left, r.top) + "-" + Xy(r.right, r.bottom); }
  static std::string Hex(ColorValue c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c);
    return text;
  }
  static std::string BrushText(const BrushSpec& b) {
    switch (b.kind) {
      case BrushSpec::Hollow:
        return "hollow";
      case BrushSpec::Hatch:
        return "hatch " + std::to_string(b.fillIndex) + " " + Hex(b.colour) + " at " +
               Xy(b.originX, b.originY);
      case BrushSpec::Pattern:
        return "pattern #" + std::to_string(b.fillIndex) + " at " + Xy(b.originX, b.originY);
      default:
        return "solid " + Hex(b.colour);
    }
  }

 private:
  void Log(std::string line) { (sink ? *sink : calls).push_back(std::move(line)); }
  int technology_;
};

}  // namespace orvx
