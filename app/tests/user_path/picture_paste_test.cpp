// Pictures through the clipboard as a user moves them: Paste Image of a
// bitmap places an embedded picture named from "Clipboard.bmp" (pasted
// twice: one stored picture, two users); a TIFF alone pastes nothing; Edit
// Copy of picture objects named by metafile files puts the last one's
// metafile on the clipboard, on a schematic page and on a plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/files/picture_files.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx::testing {
namespace {

// The vector holds the document's own items in list order, not copies. It reflects the moment of
// the call, so the tests call it again after each command instead of keeping an earlier result.
std::vector<GraphicObjectItem*> Pictures(CCirDoc& doc) {
  std::vector<GraphicObjectItem*> out;
  for (CNode* n = doc.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // The kind is tested before the cast, since objectType exists only in GraphicObjectItem and
    // the && stops before the cast for other kinds of item.
    if (item->kind == kItemGraphicObject &&
        static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture)
      out.push_back(static_cast<GraphicObjectItem*>(item));
  }
  return out;
}

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A placeable metafile of a w x h picture in one colour, as this program writes them.
std::string MetafileBytes(int w, int h, std::uint32_t colour) {
  PixelPicture p;
  p.width = w, p.height = h;
  // One operand is widened before the multiplication so that the product is formed in size_t and
  // not in int. An 8 x 4 picture gets 32 equal pixels.
  p.pixels.assign(static_cast<std::size_t>(w) * h, colour);
  const auto wmf = BitmapWindowsMetafile(p);
  // The bounds are 16-bit fields, so w and h must not exceed 32767. This header takes the first 22
  // bytes of the result, which is why the tests skip 22 bytes before reading the bitmap back.
  auto bytes = PlaceableHeader({0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)}, 96);
  bytes.insert(bytes.end(), wmf.begin(), wmf.end());
  return std::string(bytes.begin(), bytes.end());
}

class PicturePastePath : public UserPathFixture {
 protected:
  // The window must be a QMdiSubWindow, because the cast result is used without a test. A
  // subwindow holding some other kind of widget gives null, which the callers assert against.
  static CCirDoc* DocumentOf(QWidget* window) {
    auto* host = dynamic_cast<CCirHostView*>(qobject_cast<QMdiSubWindow*>(window)->widget());
    return host ? host->CircuitDocument() : nullptr;
  }
};

TEST_F(PicturePastePath, ABitmapPastesAsOneStoredPictureShownTwice) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  // A failed ASSERT inside the lambda returns from the lambda alone, so the check of the status
  // below is still reached once Run returns.
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    // The condition stores the window as it tests it, so after a successful wait the pointer is
    // set and needs no second search.
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    CCirDoc* doc = DocumentOf(window);
    ASSERT_NE(doc, nullptr);
    // Nothing on the clipboard: greyed.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(user.FindMenuItem("Edit", "Paste Image").enabled);

    // A TIFF alone: the command can be chosen but pastes nothing.
    auto* tiff = new QMimeData;
    // The length is passed because the literal contains a zero byte. Without it QByteArray would
    // stop there and hold three bytes instead of four.
    tiff->setData("image/tiff", QByteArray("II*\0", 4));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(tiff);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    // Two things are checked: no object was added, and no undo step was recorded for a paste that
    // did nothing.
    EXPECT_TRUE(Pictures(*doc).empty());
    EXPECT_FALSE(user.FindMenuItem("Edit", "Undo Paste Image Picture").found);

    // Width and height differ so that swapped sides would show up in the size checks below.
    QApplication::clipboard()->setImage(Solid(30, 20, qRgb(200, 10, 10)));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    // This has to be an ASSERT, because the next line indexes element 0.
    ASSERT_EQ(Pictures(*doc).size(), 1u);
    const GraphicObjectItem* first = Pictures(*doc)[0];
    ASSERT_NE(first->picture, nullptr);
    EXPECT_TRUE(first->picture->embedded);
    EXPECT_EQ(first->picture->sourceName, "Clipboard.bmp");
    // The object carries just a row of the image table. The name and the bytes are looked up
    // through that row.
    EXPECT_EQ(EmbeddedImageName(first->picture->imageRow), "Clipboard.bmp");
    // Its size is the picture's.
    EXPECT_EQ(first->endX - first->x, 30);
    EXPECT_EQ(first->endY - first->y, 20);
    // The stored bytes are a BMP file.
    const std::vector<unsigned char> bytes = ImageBytes(first->picture->imageRow);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Paste Image Picture").found);

    // The clipboard still holds the same bitmap, so this second paste brings identical content and
    // must reuse the row of the first instead of storing it again.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    const auto both = Pictures(*doc);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->picture->imageRow, both[1]->picture->imageRow);
    // Both objects use it (and the undo step's copy of the first).
    EXPECT_GE(ImageUseCount(both[0]->picture->imageRow), 2);

    // One undo takes back one paste: two pictures become one, and the first paste stays.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste Image Picture"));
    EXPECT_EQ(Pictures(*doc).size(), 1u);
  });
  EXPECT_EQ(status, 0);
}

// A bitmap copied together with its file takes the file's name and format.
TEST_F(PicturePastePath, ABitmapWithItsFileTakesTheFilesNameAndFormat) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    CCirDoc* doc = DocumentOf(window);
    ASSERT_NE(doc, nullptr);
    auto* data = new QMimeData;
    data->setImageData(Solid(16, 8, qRgb(0, 0, 255)));
    // The test creates no such file. The expected name comes from the last part of the path, while
    // the pixels are supplied by the image data set above.
    data->setUrls({QUrl::fromLocalFile("/elsewhere/photo.png")});
    QApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    ASSERT_EQ(Pictures(*doc).size(), 1u);
    const PictureRecord& picture = *Pictures(*doc)[0]->picture;
    EXPECT_EQ(picture.sourceName, "photo.png");
    const std::vector<unsigned char> bytes = ImageBytes(picture.imageRow);
    ASSERT_GT(bytes.size(), 4u);
    // A PNG file starts with one non-letter byte followed by these three letters, so the half-open
    // range 1 to 4 picks out exactly the letters.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PicturePastePath, CopyingTwoMetafilePicturesLeavesTheSecondOnTheClipboard) {
  // The two files differ in size and colour, so the width and first pixel read back at the end
  // tell which of them reached the clipboard.
  dir_.Write("first.wmf", MetafileBytes(8, 4, 0x0000FF));
  dir_.Write("second.wmf", MetafileBytes(12, 6, 0x00FF00));
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Schematic]");
  // Inserting at npos would throw, so a sample without this section must stop the test here.
  ASSERT_NE(at, std::string::npos);
  // The order of the two objects in the text matters: second.wmf comes last and is the one
  // expected on the clipboard. Both are named without a directory and are written through the same
  // dir_ as the circuit file.
  text.insert(at,
              "[Object]\r\nObject=Picture\r\nPx=300,40,460,120\r\nOrgName=first.wmf\r\n\r\n"
              "[Object]\r\nObject=Picture\r\nPx=300,140,460,220\r\nOrgName=second.wmf\r\n\r\n");
  const std::string file = dir_.Write("metafiles.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("metafiles")) != nullptr; }));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/x-wmf"));
    const QByteArray bytes = data->data("image/x-wmf");
    PixelPicture shown;
    // The clipboard data begins with the 22-byte placeable header, while the reader is given the
    // plain metafile after it. The end pointer is counted from the start of the data, not from the
    // skipped position.
    ASSERT_TRUE(
        ReadWindowsMetafileBitmap({reinterpret_cast<const unsigned char*>(bytes.constData()) + 22,
                                   reinterpret_cast<const unsigned char*>(bytes.constData()) + bytes.size()},
                                  &shown));
    EXPECT_EQ(shown.width, 12);
    EXPECT_EQ(shown.pixels.front(), 0x00FF00u);
  });
  EXPECT_EQ(status, 0);
}

// On a plot after a run: the picture goes over the plot, one undo step.
class PlotPicturePastePath : public PlotWindowFixture {};

TEST_F(PlotPicturePastePath, ABitmapPastesOntoThePlot) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    // Fatal assertions in the helper return from the helper alone. The wrapper makes them end this
    // lambda too, before w.doc is used.
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    QApplication::clipboard()->clear();
    EXPECT_FALSE(user.FindMenuItem("Edit", "Paste Image").enabled);
    QApplication::clipboard()->setImage(Solid(50, 30, qRgb(10, 220, 30)));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    const PlotGraphicObject* picture = nullptr;
    for (const CNode* n = w.doc->graphicObjects.head; n; n = n->next)
      if (static_cast<const PlotGraphicObject*>(n)->objectKind == kObjPicture)
        picture = static_cast<const PlotGraphicObject*>(n);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->picture, nullptr);
    EXPECT_TRUE(picture->picture->embedded);
    EXPECT_EQ(EmbeddedImageName(picture->picture->imageRow), "Clipboard.bmp");
    // Shown at its own size over the plot.
    EXPECT_TRUE(user.WaitUntil(
        [&] {
          const QImage shown = w.frame->grab().toImage();
          // Counts pixels of the pasted colour, with the alpha byte masked off: 10, 220, 30 is
          // 0x0A, 0xDC, 0x1E.
          int n = 0;
          for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) n += (shown.pixel(x, y) & 0xFFFFFF) == 0x0ADC1E;
          // The picture covers 50 x 30 = 1500 pixels, and a count from 1350 to 1650 passes. A
          // picture scaled to the plot or left undrawn falls outside that range.
          return n >= 50 * 30 * 9 / 10 && n <= 50 * 30 * 11 / 10;
        },
        3000));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Paste Image Picture"));
    int pictures = 0;
    for (const CNode* n = w.doc->graphicObjects.head; n; n = n->next)
      pictures += static_cast<const PlotGraphicObject*>(n)->objectKind == kObjPicture;
    EXPECT_EQ(pictures, 0);
  });
  EXPECT_EQ(status, 0);
}

// Edit Copy and Cut of a plot's picture: enabled while it is selected, a
// picture named by a metafile file puts that file on the clipboard (an
// embedded one nothing), and Cut takes the object off the plot.
TEST_F(PlotPicturePastePath, CopyAndCutOfAMetafilePicturePutItsFileOnTheClipboard) {
  // The returned path is kept because the record is pointed at this file further down.
  const std::string wmf = dir_.Write("over.wmf", MetafileBytes(10, 5, 0xFF0000));
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Copy").enabled);  // nothing selected
    QApplication::clipboard()->setImage(Solid(40, 20, qRgb(10, 20, 200)));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    PlotGraphicObject* picture = nullptr;
    for (CNode* n = w.doc->graphicObjects.head; n; n = n->next)
      if (static_cast<PlotGraphicObject*>(n)->objectKind == kObjPicture)
        picture = static_cast<PlotGraphicObject*>(n);
    ASSERT_NE(picture, nullptr);
    // Pasting leaves the new object selected, so Copy and Cut become available without a click on
    // the picture.
    ASSERT_TRUE(picture->flags & kObjSelected);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Copy").enabled);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Cut").enabled);

    // Embedded: the objects are copied, no metafile goes to the clipboard.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    const QMimeData* none = QApplication::clipboard()->mimeData();
    // Passes both when the clipboard has no data at all and when its data lacks the metafile
    // format.
    EXPECT_FALSE(none && none->hasFormat("image/x-wmf"));

    // Named by a metafile file.
    PictureRecord* record = picture->GetPicture();
    ASSERT_NE(record, nullptr);
    // The release comes first, while the record still describes the embedded picture. The two
    // assignments after it then turn the same record into one named by a file.
    ReleasePicture(*record);
    record->embedded = false;
    record->sourceName = wmf;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy"));
    // Copy has replaced the clipboard's contents, so the data is fetched anew instead of using the
    // earlier pointer.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/x-wmf"));
    const QByteArray bytes = data->data("image/x-wmf");
    PixelPicture shown;
    ASSERT_TRUE(
        ReadWindowsMetafileBitmap({reinterpret_cast<const unsigned char*>(bytes.constData()) + 22,
                                   reinterpret_cast<const unsigned char*>(bytes.constData()) + bytes.size()},
                                  &shown));
    // The file's picture is 10 wide and the pasted bitmap was 40, so this width shows that the
    // bytes came from the file.
    EXPECT_EQ(shown.width, 10);

    // Emptied so that the metafile left by Copy can't satisfy the check made after Cut.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Cut"));
    const QMimeData* cut = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(cut && cut->hasFormat("image/x-wmf"));
    int pictures = 0;
    for (const CNode* n = w.doc->graphicObjects.head; n; n = n->next)
      pictures += static_cast<const PlotGraphicObject*>(n)->objectKind == kObjPicture;
    EXPECT_EQ(pictures, 0);
    // The selected object has left the plot, so nothing remains selected and Copy is greyed again.
    EXPECT_FALSE(user.FindMenuItem("Edit", "Copy").enabled);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
