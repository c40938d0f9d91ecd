// Window pictures as a user makes them: Copy Window as WMF and as EMF put
// a metafile of the window on the clipboard; Save Window as Picture File
// writes a metafile or a raster file by the extension typed, and says so
// when the extension names no picture format.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMdiSubWindow>
#include <QMimeData>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/files/picture_files.h"

namespace orvx::testing {
namespace {

std::vector<unsigned char> ClipboardBytes(const char* type) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(type)) return {};
  const QByteArray bytes = data->data(type);
  return {bytes.begin(), bytes.end()};
}

bool HasMessage(const UserPath& user, const std::string& text) {
  for (const std::string& m : user.MessagesSeen())
    if (m.find(text) != std::string::npos) return true;
  return false;
}

class PictureExportPath : public PlotWindowFixture {};

TEST_F(PictureExportPath, ASchematicGoesToTheClipboardAndToMetafileAndRasterFiles) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string wmf = dir_.Path("window.wmf"), emf = dir_.Path("window.emf"), png = dir_.Path("page.png"),
                    odd = dir_.Path("window.qqq");
  int dpi = 0, viewWidth = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    QWidget* view = qobject_cast<QMdiSubWindow*>(window)->widget();
    dpi = view->logicalDpiX();
    viewWidth = view->width();

    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy Window as WMF"));
    const std::vector<unsigned char> copied = ClipboardBytes("image/x-wmf");
    ASSERT_GT(copied.size(), 22u);
    // The placeable header's key, then a metafile holding the window.
    EXPECT_EQ(copied[0] | copied[1] << 8 | copied[2] << 16 | static_cast<unsigned>(copied[3]) << 24,
              kPlaceableMetafileKey);
    PixelPicture shown;
    ASSERT_TRUE(ReadWindowsMetafileBitmap({copied.begin() + 22, copied.end()}, &shown));
    EXPECT_GT(shown.width, 100);

    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy Window as EMF"));
    const std::vector<unsigned char> enhanced = ClipboardBytes("image/x-emf");
    EXPECT_TRUE(IsEnhancedMetafile(enhanced));
    EXPECT_TRUE(ClipboardBytes("image/x-wmf").empty());

    for (const std::string& name : {wmf, emf, png}) {
      user.AnswerDialogWithText("Save Picture", name, "Save");
      ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
      EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); })) << name;
    }
    // A name without extension takes the chosen file type's.
    user.AnswerDialogWithText("Save Picture", dir_.Path("bare"), "Save");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    const QStringList bare = QDir(QString::fromStdString(dir_.Path(""))).entryList({"bare.*"});
    ASSERT_EQ(bare.size(), 1);
    EXPECT_FALSE(QImage(QString::fromStdString(dir_.Path(bare.front().toStdString()))).isNull());
    // An extension of no picture format: the file is named in the message.
    user.AnswerDialogWithText("Save Picture", odd, "Save");
    user.AnswerDialog("Orvane", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(HasMessage(user, "Failed to write file '" + odd + "'"));
  });
  EXPECT_EQ(status, 0);

  std::vector<unsigned char> metafile;
  MetafileBox box;
  int inch = 0;
  ASSERT_TRUE(ReadPlaceableMetafile(wmf, &metafile, &box, &inch));
  // A circuit window in the screen's pixels per inch, boxed by its client.
  EXPECT_EQ(inch, dpi);
  EXPECT_EQ(box.right, viewWidth);
  std::FILE* f = std::fopen(emf.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> bytes(1 << 22);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  EXPECT_TRUE(IsEnhancedMetafile(bytes));
  PixelPicture page;
  EXPECT_TRUE(ReadEnhancedMetafileBitmap(bytes, &page));
  const QImage written(QString::fromStdString(png), "PNG");
  EXPECT_FALSE(written.isNull());
  // The enhanced metafile holds the same page as the raster file.
  EXPECT_EQ(page.width, written.width());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(odd)));
}

TEST_F(PictureExportPath, APlotWindowsMetafileCountsThousandthsOfAnInch) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string wmf = dir_.Path("plot.wmf");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    user.AnswerDialogWithText("Save Picture", wmf, "Save");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  std::vector<unsigned char> metafile;
  MetafileBox box;
  int inch = 0;
  ASSERT_TRUE(ReadPlaceableMetafile(wmf, &metafile, &box, &inch));
  EXPECT_EQ(inch, 1000);
  PixelPicture plot;
  ASSERT_TRUE(ReadWindowsMetafileBitmap(metafile, &plot));
  EXPECT_GT(plot.width, 100);
}

// A picture object showing a file the window is saved over shows the new
// file at once; an enhanced metafile over a file the user may not write
// names the file, which keeps its bytes.
TEST_F(PictureExportPath, SavingOverAShownFileReloadsItAndAReadOnlyFileIsKept) {
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(dir_.Path("shown.png")), "PNG"));
  const std::string locked = dir_.Write("locked.emf", "old");
  ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(locked), QFile::ReadOwner));
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Schematic]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "[Object]\r\nObject=Picture\r\nPx=300,40,460,120\r\nOrgName=shown.png\r\n\r\n");
  const std::string file = dir_.Write("shown.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("shown")) != nullptr; }));
    QWidget* content = qobject_cast<QMdiSubWindow*>(window)->widget();
    QWidget* drawing = content->childAt(content->rect().center());
    ASSERT_NE(drawing, nullptr);
    auto reds = [&] {
      const QImage shown = drawing->grab().toImage();
      int n = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) n += (shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
      return n;
    };
    ASSERT_TRUE(user.WaitUntil([&] { return reds() > 5000; }, 3000));
    user.AnswerDialogWithText("Save Picture", dir_.Path("shown.png"), "Save");
    user.AnswerDialog("Save Picture", "Yes");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    // The page, red picture and all, now shown shrunk inside its own box.
    EXPECT_TRUE(user.WaitUntil([&] { return reds() < 5000; }, 3000));

    user.AnswerDialogWithText("Save Picture", locked, "Save");
    user.AnswerDialog("Save Picture", "Yes");
    user.AnswerDialog("OV11", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(HasMessage(user, "locked.emf"));
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ReadWholeFile(locked) == "old");
}

}  // namespace
}  // namespace orvx::testing
