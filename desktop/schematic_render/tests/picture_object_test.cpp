// Picture objects on a page: the image turned by the rotation code, the box
// that says what is missing, the feedback outlines, and pixels of the
// pictures as a user sees them (offscreen, with a golden image).
#include "circuit/picture_object.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>

#include "app_scope.h"
#include "circuit/cir_thread.h"
#include "circuit/image_table.h"
#include "circuit/sections.h"
#include "paint_fixture.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "desktop/schematic_render/picture_animation.h"

namespace orvx {
namespace {

// Four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right.
QImage Quadrants(int w = 20, int h = 10) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y,
                     y < h / 2 ? (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                               : (x < w / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
  return image;
}

std::shared_ptr<QtPicture> PictureOf(const QImage& image) {
  return std::make_shared<QtPicture>(std::vector<QImage>{image}, std::vector<int>{0});
}

struct PicturePage {
  CCirDrawView view;
  CircuitPage page;
  std::vector<GraphicObjectItem*> items;
  PicturePage() {
    page.Construct();
    page.display = FactoryPageSettings();
    view.visibleRect = {0, 0, 400, 300};
    view.cullRect = {-2, -2, 402, 302};
  }
  ~PicturePage() {
    for (GraphicObjectItem* it : items) {
      // A stand-alone item's picture is its owner's to free.
      if (it->picture) ReleasePicture(*it->picture);
      delete it->picture;
      DestroyStandAloneItem(it);
      ::operator delete(it);
    }
    page.Free();
  }
  GraphicObjectItem* Add(RectI r, const std::string& name, int rotation = 0) {
    auto* it = static_cast<GraphicObjectItem*>(::operator new(sizeof(GraphicObjectItem)));
    std::memset(static_cast<void*>(it), 0, sizeof(GraphicObjectItem));
    InitStandAloneItem(it, kItemGraphicObject);
    it->place.macroInstance = 1;
    it->style.weight = 1;
    it->style.borderColour = ColorNone;
    it->style.fillColour = ColorNone;
    it->objectType = kObjectPicture;
    it->x = r.left, it->y = r.top, it->endX = r.right, it->endY = r.bottom;
    it->rotation = static_cast<std::uint8_t>(rotation);
    it->picture = new PictureRecord;
    it->picture->sourceName = name;
    if (!items.empty()) {
      items.back()->next = it;
      it->prev = items.back();
    }
    items.push_back(it);
    return it;
  }
  void Paint(CDrawContext& ctx) {
    PanePainter p;
    p.Init(&ctx, &view, 0);
    p.page = &page;
    p.paneRect = {0, 0, 400, 300};
    p.updateRect = p.paneRect;
    p.firstItem = items.front();
    p.lastItem = items.back();
    view.DrawGraphicObjects(p);
  }
};

TEST(PictureObjects, MissingPicturesSayWhatIsMissing) {
  PicturePage pp;
  pp.Add({10, 10, 110, 60}, "");
  pp.Add({10, 70, 110, 120}, "gone.png");
  pp.Add({10, 130, 110, 180}, "")->autoCreatePic = 1;
  pp.Add({10, 190, 110, 240}, "Transient")->autoCreatePic = 1;
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  pp.Paint(ctx);
  std::vector<std::string> texts;
  for (const std::string& c : dc.calls)
    if (c.rfind("DrawText", 0) == 0) texts.push_back(c);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NE(texts[0].find("Missing file name."), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("Missing Picture:for file gone.png."), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("Missing window name."), std::string::npos) << texts[2];
  EXPECT_NE(texts[3].find("Must run analysis to generate Transient picture."), std::string::npos) << texts[3];
  // Each in a white framed box.
  EXPECT_EQ(test::CountCalls(dc.calls, "Rectangle 10,10-111,61"), 1);
}

// A message that fits its box stays on one line; one wider than the box is
// broken at its blanks instead of being cut off at both sides.
TEST(PictureObjects, MissingPictureMessagesWiderThanTheBoxAreBroken) {
  PicturePage pp;
  pp.Add({0, 10, 399, 60}, "Transient")->autoCreatePic = 1;    // 48 characters of 6: 288 wide
  pp.Add({10, 70, 110, 170}, "Transient")->autoCreatePic = 1;  // 101 wide
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  pp.Paint(ctx);
  std::vector<std::string> texts;
  for (const std::string& c : dc.calls)
    if (c.rfind("DrawText", 0) == 0) texts.push_back(c);
  ASSERT_EQ(texts.size(), 2u);
  const auto flags = [](const std::string& call) { return std::stoul(call.substr(call.rfind(' ') + 1)); };
  EXPECT_EQ(flags(texts[0]), kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix) << texts[0];
  EXPECT_EQ(flags(texts[1]), kDtCenter | kDtVCenter | kDtWordBreak | kDtNoPrefix) << texts[1];
}

TEST(PictureObjects, FeedbackModesDrawOutlinesOnly) {
  PicturePage pp;
  pp.Add({10, 10, 110, 60}, "");
  for (int mode : {kPaintXor, kPaintErase}) {
    pp.view.paintMode = mode;
    CRecordingDC dc;
    CDrawContext ctx(&dc);
    pp.Paint(ctx);
    EXPECT_EQ(test::CountCalls(dc.calls, "DrawText"), 0) << mode;
    EXPECT_EQ(
        test::CountCalls(dc.calls, mode == kPaintXor ? "Rectangle 10,10-111,61" : "Rectangle 7,7-114,64"), 1)
        << mode;
  }
}

// Selected pictures carry the selection marks; the view's current object
// (the first selected) also gets the anchor mark, in normal painting only.
TEST(PictureObjects, SelectedPicturesShowTheirMarks) {
  PicturePage pp;
  pp.view.anchorColour = 0x0000FF;
  pp.Add({10, 10, 110, 60}, "")->style.flags |= kItemSelected;
  pp.Add({10, 70, 110, 120}, "")->style.flags |= kItemSelected;
  pp.Add({10, 130, 110, 180}, "");
  for (int mode : {kPaintNormal, kPaintErase}) {
    pp.view.paintMode = mode;
    pp.view.anchorObject = nullptr;
    CRecordingDC dc;
    CDrawContext ctx(&dc);
    pp.Paint(ctx);
    // Eight marks round each selected picture, none round the third.
    EXPECT_EQ(test::CountCalls(dc.calls, "Rectangle 8,8-14,14"), 1) << mode;
    EXPECT_EQ(test::CountCalls(dc.calls, "Rectangle 8,93-14,99"), 1) << mode;
    EXPECT_EQ(test::CountCalls(dc.calls, "Rectangle 8,128-14,134"), 0) << mode;
    EXPECT_EQ(test::CountCalls(dc.calls, "SelectPen 0000FF"), mode == kPaintNormal ? 1 : 0) << mode;
  }
}

// A text's icon in the XOR feedback: drawn once it changes the pixels under
// its page and nothing round it; drawn again it leaves the screen as it was.
TEST(PictureObjects, InvertedIconsVanishWhenDrawnAgain) {
  AppScope app;
  QImage screen(48, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) screen.setPixel(x, y, qRgb(x * 5, y * 5, 90));
  const QImage before = screen.copy();
  CCirDrawView view;
  QPainter painter(&screen);
  CPainterDC dc(&painter);
  CDrawContext ctx(&dc);
  view.DrawProgramIcon(ctx, 650, 8, 8, true);
  painter.end();
  // The white page inverts what it covers; its black lines leave it.
  EXPECT_EQ(screen.pixel(8 + 8, 8 + 26), before.pixel(8 + 8, 8 + 26) ^ 0xFFFFFFu);
  EXPECT_EQ(screen.pixel(8 + 16, 8 + 12), before.pixel(8 + 16, 8 + 12));
  EXPECT_EQ(screen.pixel(8 + 1, 8 + 1), before.pixel(8 + 1, 8 + 1));  // outside the page
  EXPECT_EQ(screen.pixel(44, 44), before.pixel(44, 44));
  painter.begin(&screen);
  view.DrawProgramIcon(ctx, 650, 8, 8, true);
  painter.end();
  EXPECT_EQ(screen, before);
}

TEST(PictureObjects, RotationCodesPlaceTheCorners) {
  const struct {
    int rotation;
    PointI ul, ur, ll;
  } cases[] = {
      {0, {0, 0}, {40, 0}, {0, 20}},  {1, {40, 0}, {40, 20}, {0, 0}}, {2, {40, 20}, {0, 20}, {40, 0}},
      {3, {0, 20}, {0, 0}, {40, 20}}, {4, {0, 20}, {40, 20}, {0, 0}},
  };
  for (const auto& c : cases) {
    PointI corners[3];
    PictureCorners({0, 0, 40, 20}, c.rotation, corners);
    EXPECT_EQ(corners[0], c.ul) << c.rotation;
    EXPECT_EQ(corners[1], c.ur) << c.rotation;
    EXPECT_EQ(corners[2], c.ll) << c.rotation;
  }
}

TEST(PictureObjects, PicturesAsAUserSeesThem) {
  AppScope app;
  const auto picture = PictureOf(Quadrants());
  auto draw = [&](int rotation, bool grey) {
    CImageDC dc(40, 20);
    dc.FillRect({0, 0, 40, 20}, 0x808080);
    CDrawContext ctx(&dc);
    ctx.colorMapping = grey ? 1 : 0;
    DrawPicture(ctx, *picture, {0, 0, 40, 20}, rotation, 0xFFFFFF);
    return dc.Image()->copy();
  };
  auto rgb = [](const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  const QImage plain = draw(0, false);
  EXPECT_EQ(rgb(plain, 2, 2), 0xFF0000u);
  EXPECT_EQ(rgb(plain, 37, 2), 0x00FF00u);
  EXPECT_EQ(rgb(plain, 2, 17), 0x0000FFu);
  // Rotation 1: the top edge (red, green) runs down the right side.
  const QImage turned = draw(1, false);
  EXPECT_EQ(rgb(turned, 37, 2), 0xFF0000u);
  EXPECT_EQ(rgb(turned, 37, 17), 0x00FF00u);
  EXPECT_EQ(rgb(turned, 2, 2), 0x0000FFu);
  // Rotation 4: mirrored top to bottom, not turned.
  const QImage mirrored = draw(4, false);
  EXPECT_EQ(rgb(mirrored, 2, 17), 0xFF0000u);
  EXPECT_EQ(rgb(mirrored, 2, 2), 0x0000FFu);
  // Grey output: luminance of pure red is 76.
  const QImage grey = draw(0, true);
  EXPECT_EQ(rgb(grey, 2, 2), 0x4C4C4Cu);
  EXPECT_EQ(rgb(grey, 37, 17), 0xFFFFFFu);

  // A page with an embedded picture, a turned one and a missing one.
  InstallPictureDecoder();
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Quadrants(40, 20).save(&buffer, "PNG");
  }
  PicturePage pp;
  GraphicObjectItem* embedded = pp.Add({10, 10, 90, 50}, "quad.png");
  embedded->picture->embedded = true;
  embedded->picture->imageRow =
      BindEmbeddedImage(reinterpret_cast<const unsigned char*>(png.constData()), png.size(), "quad.png");
  ASSERT_GE(embedded->picture->imageRow, 0);
  GraphicObjectItem* turnedItem = pp.Add({100, 10, 140, 90}, "quad.png", 1);
  turnedItem->picture->embedded = true;
  turnedItem->picture->imageRow =
      BindEmbeddedImage(reinterpret_cast<const unsigned char*>(png.constData()), png.size(), "quad.png");
  EXPECT_EQ(turnedItem->picture->imageRow, embedded->picture->imageRow);  // stored once
  pp.Add({10, 100, 190, 140}, "gone.png");
  CImageDC page(200, 150);
  page.FillRect({0, 0, 200, 150}, 0xFFFFFF);
  CDrawContext ctx(&page);
  pp.Paint(ctx);
  const QImage shown = page.Image()->copy();
  EXPECT_EQ(rgb(shown, 20, 20), 0xFF0000u);
  EXPECT_EQ(rgb(shown, 135, 20), 0xFF0000u);  // turned: red at the top right
  EXPECT_EQ(rgb(shown, 10, 100), 0x000000u);  // the missing box's frame
  EXPECT_TRUE(MatchesGolden(shown, "picture_objects.png"));
  SetPictureDecoder(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(PageBitmap, UsedAreaAtThePaneZoom) {
  AppScope app;
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  auto view = std::make_unique<CCirWindowView>(doc.get());
  view->resize(400, 300);
  (void)view->grab();
  CircuitPage* page = doc->circuit.GetCurrentPageOfView(0);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(CanRenderPageToBitmap(*view));  // nothing used yet
  // A rectangle over 1600 x 800 drawing units.
  GraphicObjectItem* box = doc->circuit.NewGraphicObject();
  ASSERT_NE(box, nullptr);
  box->objectType = 3;
  box->x = 100, box->y = 40, box->endX = 1699, box->endY = 839;
  box->boundsDirty = 1;
  page->Scale[0] = 2;  // two drawing units a pixel
  EXPECT_TRUE(CanRenderPageToBitmap(*view));
  QImage image;
  ASSERT_EQ(RenderPageToBitmap(*view, &image), 0);
  EXPECT_EQ(image.size(), QSize(800, 400));
  page->Type = kPageText;
  EXPECT_FALSE(CanRenderPageToBitmap(*view));
  page->Type = kPageSchematic;
  view.reset();
}

TEST(PageBitmap, DisabledImagesTurnGrey) {
  QImage image(4, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 255, 255));
  image.setPixel(1, 0, qRgb(0, 0, 0));
  image.setPixel(2, 0, qRgb(255, 0, 0));         // l = 76: 255 - trunc(0.6 * 179) = 148
  image.setPixel(3, 0, qRgb(0xF0, 0xF0, 0xF0));  // the key colour stays
  MakeDisabledBitmap(&image, 0xF0F0F0);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x666666u);  // 102
  EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, 0x949494u);
  EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, 0xF0F0F0u);
  QImage mono(2, 2, QImage::Format_Mono);  // other depths are left alone
  mono.fill(0);
  const QImage before = mono;
  MakeDisabledBitmap(&mono, 0);
  EXPECT_EQ(mono, before);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(PictureAnimation, AGifShowsItsFramesInTurn) {
  AppScope app;
  const auto decoded = DecodePictureFile(std::string(ORVX_TEST_DATA) + "/two_frames.gif");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->frameCount, 2);
  EXPECT_EQ(decoded->frameDelays, (std::vector<int>{10, 20}));  // hundredths

  InstallPictureDecoder();
  InstallPictureAnimation();
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  auto view = std::make_unique<CCirWindowView>(doc.get());
  view->resize(300, 200);
  GraphicObjectItem* item = doc->circuit.NewGraphicObject();
  ASSERT_NE(item, nullptr);
  item->objectType = kObjectPicture;
  item->x = 20, item->y = 20, item->endX = 100, item->endY = 60;
  item->style.borderColour = item->style.fillColour = ColorNone;
  item->picture = new PictureRecord;
  item->picture->sourceName = std::string(ORVX_TEST_DATA) + "/two_frames.gif";
  auto redOf = [&] {
    const QImage shown = view->grab().toImage();
    int red = 0, blue = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        red += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
        blue += (shown.pixel(x, y) & 0xFFFFFF) == 0x0000FFu;
      }
    return std::make_pair(red, blue);
  };
  const auto first = redOf();
  EXPECT_GT(first.first, 1000);  // the first frame: red
  EXPECT_EQ(first.second, 0);
  EXPECT_TRUE(item->picture->animated);
  EXPECT_TRUE(AnimationTimerRunning());
  item->picture->lastFrameTick = 1000;
  EXPECT_EQ(AnimationTick(1050), 0);  // 100 ms have not passed
  EXPECT_EQ(AnimationTick(1101), 1);  // the window is drawn again
  const auto second = redOf();
  EXPECT_EQ(second.first, 0);
  EXPECT_GT(second.second, 1000);  // the second frame: blue
  view.reset();
  doc->circuit.DeleteItem(item);  // the last animated picture gone: the timer stops
  EXPECT_FALSE(AnimationTimerRunning());
  SetPictureDecoder(nullptr);
}

// A picture file written over while a window shows it: the window lets go
// of it first and shows the new picture after.
TEST(PictureFiles, AWindowShowsAPictureFileWrittenOverIt) {
  AppScope app;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("shown.png").toStdString();
  QImage red(40, 20, QImage::Format_RGB32), blue(40, 20, QImage::Format_RGB32);
  red.fill(0xFF0000);
  blue.fill(0x0000FF);
  ASSERT_TRUE(red.save(QString::fromStdString(path)));
  InstallPictureDecoder();
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  auto view = std::make_unique<CCirWindowView>(doc.get());
  view->resize(300, 200);
  GraphicObjectItem* item = doc->circuit.NewGraphicObject();
  item->objectType = kObjectPicture;
  item->x = 20, item->y = 20, item->endX = 100, item->endY = 60;
  item->style.borderColour = item->style.fillColour = ColorNone;
  item->picture = new PictureRecord;
  item->picture->sourceName = path;
  auto count = [&](unsigned colour) {
    const QImage shown = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += (shown.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
  };
  EXPECT_GT(count(0xFF0000u), 1000);
  // The name in other letters still names the file the picture shows.
  std::string upper = path;
  upper.replace(upper.size() - 9, 9, "SHOWN.PNG");
  EXPECT_FALSE(ReleaseOpenPicturesOfFile(dir.filePath("other.png").toStdString()));
  EXPECT_TRUE(ReleaseOpenPicturesOfFile(upper));
  EXPECT_EQ(item->picture->image, nullptr);
  ASSERT_TRUE(blue.save(QString::fromStdString(path)));
  ReloadOpenMissingPictures();
  EXPECT_NE(item->picture->image, nullptr);
  EXPECT_EQ(count(0xFF0000u), 0);
  EXPECT_GT(count(0x0000FFu), 1000);
  view.reset();
  SetPictureDecoder(nullptr);
}

}  // namespace
}  // namespace orvx
