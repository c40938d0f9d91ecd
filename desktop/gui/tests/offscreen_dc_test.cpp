/*
 * Checks when painting goes through a memory device and when it goes straight to the target,
 * mostly by comparing a text log of device calls. Begin picks the route, lays down the background
 * and returns the context to paint on; Flush copies a buffered picture back and Release lets go of
 * the buffer. The recording device and the memory devices it creates append to one string, so the
 * order of calls across both is part of what is compared. The last test repeats the round trip
 * with real pixels in a QImage.
 */
#include "desktop/gui/offscreen_dc.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"

namespace orvx {
namespace {

// Writes every call into a log shared with the memory devices it makes.
class LogDC : public CDC {
 public:
  // Memory devices are made without the third argument, so they report themselves as raster
  // displays.
  LogDC(std::string name, std::string* log, int technology = kDeviceRasterDisplay)
      : name_(std::move(name)), log_(log), technology_(technology) {}
  // When false, CreateCompatible returns null and logs nothing, which plays the case of a buffer
  // that cannot be had.
  bool canBuffer = true;

  int Technology() const override { return technology_; }
  void MoveTo(int x, int y) override { Add("M " + Xy(x, y)); }
  void LineTo(int x, int y) override { Add("L " + Xy(x, y)); }
  // The new device gets the same log pointer, and its name "mem" tells its lines from those of the
  // device that made it.
  std::unique_ptr<CDC> CreateCompatible(int width, int height) override {
    if (!canBuffer) return nullptr;
    Add("new " + Xy(width, height));
    return std::make_unique<LogDC>("mem", log_);
  }
  void SetWindowOrigin(int x, int y) override { Add("org " + Xy(x, y)); }
  void FillRect(const RectI& r, ColorValue c) override { Add("fill " + Rect(r) + " " + std::to_string(c)); }
  void FillPatternRect(const RectI& r, int index, int x, int y) override {
    Add("pattern " + Rect(r) + " #" + std::to_string(index) + " at " + Xy(x, y));
  }
  // The cast holds because the sources in these tests come from CreateCompatible above, which
  // makes a LogDC.
  void BitBlt(int x, int y, int w, int h, CDC& source) override {
    Add("blt " + Xy(x, y) + " " + Xy(w, h) + " from " + static_cast<LogDC&>(source).name_);
  }

 private:
  static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Rect(const RectI& r) { return Xy(r.left, r.top) + "-" + Xy(r.right, r.bottom); }
  void Add(const std::string& op) { *log_ += name_ + ": " + op + "\n"; }
  std::string name_;
  std::string* log_;
  int technology_;
};

TEST(OffscreenDC, BuffersDisplayPaintingAndCopiesItBack) {
  std::string log;
  LogDC screen("screen", &log);
  CDrawContext target(&screen);
  target.colorMapping = target.greyScale = 1;
  COffscreenDC buffer;
  EXPECT_EQ(buffer.background, ProgramColor(kColorSlotWindow));
  buffer.background = 0x123456;
  // The area is 110 - 10 = 100 wide and 70 - 20 = 50 high, and the buffer is made in just that
  // size. With the window origin at 10,20, the target point 10,20 falls on buffer pixel 0,0.
  CDrawContext& inner = buffer.Begin(target, {10, 20, 110, 70}, 0, 0);
  EXPECT_EQ(buffer.active, 1);
  EXPECT_NE(inner.dc, &screen);
  EXPECT_EQ(inner.greyScale, 1);  // mapped colours come out the same
  EXPECT_EQ(inner.colorMapping, 1);
  inner.dc->MoveTo(10, 20);  // painting stays in target coordinates
  // The origin goes back to 0,0 before the copy; BitBlt takes no source position, so the source's
  // own origin matters.
  buffer.Flush();
  buffer.Release();
  // The order counts: the background is filled in buffer coordinates, 0,0-100,50, before the
  // origin is moved for the painting.
  EXPECT_EQ(log,
            "screen: new 100,50\n"
            "mem: fill 0,0-100,50 " +
                std::to_string(0x123456) +
                "\n"
                "mem: org 10,20\n"
                "mem: M 10,20\n"
                "mem: org 0,0\n"
                "screen: blt 10,20 100,50 from mem\n");
  EXPECT_EQ(buffer.target, nullptr);
  EXPECT_EQ(buffer.active, 0);
  EXPECT_EQ(buffer.memDC, nullptr);
}

TEST(OffscreenDC, PaintsDirectlyWhereBufferingDoesNotApply) {
  const struct {
    const char* name;
    int technology;
    int preview;
    bool canBuffer;
    const char* log;
  } kCases[] = {
      // Paper and metafiles keep their own background.
      {"printer", kDeviceRasterPrinter, 0, true, ""},
      {"metafile", kDeviceMetafile, 0, true, ""},
      {"preview", kDeviceRasterDisplay, 1, true, "fill 5,5-25,15 16777215\n"},
      {"no memory", kDeviceRasterDisplay, 0, false, "fill 5,5-25,15 16777215\n"},
  };
  for (const auto& c : kCases) {
    std::string log;
    LogDC device("dev", &log, c.technology);
    device.canBuffer = c.canBuffer;
    CDrawContext target(&device);
    target.preview = c.preview;
    COffscreenDC buffer;
    buffer.background = 0xFFFFFF;
    CDrawContext& inner = buffer.Begin(target, {5, 5, 25, 15}, 0, 0);
    // With no buffer, the caller paints on the very device it passed in.
    EXPECT_EQ(inner.dc, &device) << c.name;
    EXPECT_EQ(inner.preview, c.preview) << c.name;
    EXPECT_EQ(buffer.active, 0) << c.name;
    // useOffscreen and active are different answers. When the memory device cannot be made,
    // useOffscreen stays 1 while active is 0; for printers, metafiles and previews both are 0.
    EXPECT_EQ(buffer.useOffscreen, c.canBuffer ? 0 : 1) << c.name;
    buffer.Flush();  // nothing to copy
    std::string expected = c.log;
    // The table leaves out the device name, which the log puts before each call. An empty entry
    // stays empty and means that no call was made.
    if (!expected.empty()) expected = "dev: " + expected;
    EXPECT_EQ(log, expected) << c.name;
  }
}

TEST(OffscreenDC, PatternBackgroundsKeepTheirCellsAtTheContentOrigin) {
  // The fill table is shared by the whole process, so it is emptied before and after to keep these
  // indexes to this test.
  FreeFillPatterns();
  FillRecord hatch;
  hatch.pattern = 3;
  const int index = FindOrAddFillPattern(hatch);
  std::string log;
  LogDC screen("screen", &log);
  const CDrawContext target(&screen);
  COffscreenDC buffer;
  // A background with this flag carries an index into the fill table instead of a colour.
  buffer.background = FillEffectFlag | static_cast<ColorValue>(index);
  buffer.Begin(target, {40, 30, 60, 40}, 7, 9);
  // The content origin 7,9 arrives negated as the pattern's starting point. The area 40,30-60,40
  // gives the 20 x 10 buffer.
  EXPECT_NE(log.find("mem: pattern 0,0-20,10 #" + std::to_string(index) + " at -7,-9\n"), std::string::npos)
      << log;

  // A picture fill has no pattern: the buffer starts white.
  log.clear();
  FillRecord picture;
  picture.kind = kFillPicture;
  picture.pictureFile = "logo.png";
  buffer.background = FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(picture));
  buffer.Begin(target, {0, 0, 4, 4}, 0, 0);
  EXPECT_NE(log.find("mem: fill 0,0-4,4 16777215\n"), std::string::npos) << log;
  FreeFillPatterns();
}

class View : public IOffscreenView {
 public:
  bool ForbidsOffscreen() const override { return forbids; }
  // The colour depends on the option, so the green background below proves that BeginForView
  // passed its 1 through.
  ColorValue BackgroundColor(const CDrawContext&, int option) const override {
    return option == 1 ? 0x00FF00 : 0;
  }
  bool forbids = false;
};

TEST(OffscreenDC, ViewsBufferUnlessTheirDocumentForbidsIt) {
  std::string log;
  LogDC screen("screen", &log);
  const CDrawContext target(&screen);
  View view;
  COffscreenDC buffer;
  buffer.BeginForView(target, view, {0, 0, 4, 2}, 1, 0, 0);
  EXPECT_EQ(buffer.active, 1);
  EXPECT_EQ(buffer.background, 0x00FF00u);  // the view's background
  buffer.Release();
  view.forbids = true;
  log.clear();
  buffer.BeginForView(target, view, {0, 0, 4, 2}, 1, 0, 0);
  EXPECT_EQ(buffer.active, 0);
  // A forbidden buffer still gets the view's background, filled on the screen in target
  // coordinates.
  EXPECT_EQ(log, "screen: fill 0,0-4,2 " + std::to_string(0x00FF00) + "\n");
  view.forbids = false;
  // The view allows buffering again, so it is BeginDirect itself that keeps the buffer inactive.
  buffer.BeginDirect(target, view, {0, 0, 4, 2}, 0, 0, 0);
  EXPECT_EQ(buffer.active, 0);
}

TEST(OffscreenDC, PaintsThroughAnImageOntoTheWindow) {
  QImage window(40, 40, QImage::Format_RGB32);
  window.fill(Qt::white);
  QPainter painter(&window);
  CPainterDC screen(&painter);
  const CDrawContext target(&screen);
  COffscreenDC buffer;
  // Colours keep red in the low byte, the reverse of Qt's 0xRRGGBB.
  buffer.background = 0x0000FF;  // red
  CDrawContext& inner = buffer.Begin(target, {10, 10, 30, 20}, 0, 0);
  // Without a buffer, inner.dc would be the screen, and the checks before the copy would mean
  // nothing.
  ASSERT_EQ(buffer.active, 1);
  auto* memory = static_cast<CPainterDC*>(inner.dc);
  memory->Painter()->setPen(QPen(Qt::black, 1));
  inner.dc->MoveTo(10, 15);
  inner.dc->LineTo(29, 15);
  // Nothing reaches the window before the copy.
  EXPECT_EQ(window.pixelColor(12, 12), QColor(Qt::white));
  buffer.Flush();
  buffer.Release();
  painter.end();
  // Right and bottom edges are exclusive: 10,10-30,20 covers columns 10 to 29 and rows 10 to 19.
  // So 29,19 is the last red pixel, while column 30 and row 20 stay white.
  EXPECT_EQ(window.pixelColor(12, 12), QColor(Qt::red));
  EXPECT_EQ(window.pixelColor(29, 19), QColor(Qt::red));
  EXPECT_EQ(window.pixelColor(20, 15), QColor(Qt::black));
  EXPECT_EQ(window.pixelColor(9, 15), QColor(Qt::white));  // outside the area
  EXPECT_EQ(window.pixelColor(30, 15), QColor(Qt::white));
  EXPECT_EQ(window.pixelColor(20, 20), QColor(Qt::white));
}

}  // namespace
}  // namespace orvx
