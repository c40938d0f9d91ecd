// Pictures on a schematic as a user meets them: a circuit that names a
// picture file shows the picture; the Picture tool drags out a new picture
// object, which shows "Missing file name." until it has one; saving writes
// both, and the reopened file shows them again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/drawing_item.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/windows/dialogs/about_dlg.h"

namespace orvx::testing {
namespace {

// Pixels of the colour in the image.
int Count(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

// The bytes of a 40 x 20 PNG picture: red, green / blue, white quadrants.
std::string QuadPicture() {
  QImage image(40, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y,
                     y < 10 ? (x < 20 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                            : (x < 20 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

class PictureObjectsPath : public UserPathFixture {
 protected:
  static QWidget* DrawingOf(QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    QWidget* content = frame ? frame->widget() : nullptr;
    if (!content) return nullptr;
    QWidget* under = content->childAt(content->rect().center());
    return under ? under : content;
  }
  // The window's tool-bar button of the command (shown or past the bar's edge).
  static QToolButton* ButtonOf(QWidget* window, const char* command) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
      if (b->objectName() == command) return b;
    return nullptr;
  }
  // The picture's red pixels in the window's drawing, soon.
  static bool ShowsThePicture(UserPath& user, QWidget* drawing) {
    return user.WaitUntil([&] { return Count(drawing->grab().toImage(), qRgb(255, 0, 0)) > 1500; }, 3000);
  }
  // Pixels of the colour in the image.
  std::string WritePicture() { return dir_.Write("quad.png", QuadPicture()); }
};

TEST_F(PictureObjectsPath, APictureShowsIsPlacedSavedAndShowsAgain) {
  WritePicture();
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Schematic]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "[Object]\r\nObject=Picture\r\nPx=300,40,460,120\r\nOrgName=quad.png\r\n\r\n");
  const std::string file = dir_.Write("pictures.cir", text);

  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("pictures")) != nullptr; }));
    QWidget* drawing = DrawingOf(window);
    ASSERT_NE(drawing, nullptr);
    // The picture stretched over 160 x 80 units: about a quarter red.
    EXPECT_TRUE(ShowsThePicture(user, drawing));

    // The Picture tool, then a drag: a new picture object without a file.
    QToolButton* tool = ButtonOf(window, "17587");
    ASSERT_TRUE(tool && tool->isVisible());
    ASSERT_TRUE(user.WaitUntil([&] { return tool->isEnabled(); }, 3000));
    user.Click(tool, tool->rect().center());
    const QImage before = drawing->grab().toImage();
    const QPoint from(60, 250), to(260, 330);
    // A drag with the button held, as the mouse sends it.
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent e(type, p, drawing->mapToGlobal(p), button, held, Qt::NoModifier);
      QApplication::sendEvent(drawing, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
      send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    user.Pump();
    const QImage after = drawing->grab().toImage();
    // Inside it a white box with its message in black.
    int changed = 0;
    for (int y = from.y() + 5; y < to.y() - 5; ++y)
      for (int x = from.x() + 5; x < to.x() - 5; ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 20);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  EXPECT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("OrgName=quad.png"), std::string::npos);
  std::size_t pictures = 0;
  for (std::size_t p = saved.find("Object=Picture"); p != std::string::npos;
       p = saved.find("Object=Picture", p + 1))
    ++pictures;
  EXPECT_EQ(pictures, 2u) << saved;

  // Opened again, its window made large: the picture is there as before.
  const int again = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("pictures")) != nullptr; }));
    qobject_cast<QMdiSubWindow*>(window)->showMaximized();
    user.Pump();
    QWidget* drawing = DrawingOf(window);
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(ShowsThePicture(user, drawing));
    // Copy Page as Bitmap from the window's tool bar (past its edge on a
    // narrow window: the bar's overflow menu runs the same action): the
    // used area, the picture in it, on the clipboard.
    QToolButton* copyPage = ButtonOf(window, "17227");
    ASSERT_NE(copyPage, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return copyPage->isEnabled(); }, 3000));
    QApplication::clipboard()->clear();
    if (copyPage->isVisible())
      user.Click(copyPage, copyPage->rect().center());
    else if (copyPage->defaultAction())
      copyPage->defaultAction()->trigger();
    else
      copyPage->click();
    user.Pump();
    const QImage page = QApplication::clipboard()->image();
    EXPECT_FALSE(page.isNull());
    EXPECT_GT(Count(page, qRgb(255, 0, 0)), 1500);
    EXPECT_LT(page.width(), drawing->width());
  });
  EXPECT_EQ(again, 0);
}

// A picture on a plot: a circuit whose transient window holds a picture
// object shows the picture over the plot after the run; saving writes it
// once, and the reopened circuit shows it again.
class PlotPicturesPath : public PlotWindowFixture {
 protected:
  // The picture's green quadrant on the plot window, soon.
  static bool ShowsThePicture(UserPath& user, QWidget* plot) {
    return user.WaitUntil([&] { return Count(plot->grab().toImage(), qRgb(0, 255, 0)) > 1000; }, 3000);
  }
  static int PictureObjects(const CG2DDoc& doc) {
    int n = 0;
    for (const CNode* node = doc.graphicObjects.head; node; node = node->next)
      n += static_cast<const PlotGraphicObject*>(node)->objectKind == kObjPicture;
    return n;
  }
  void WritePicture() { dir_.Write("quad.png", QuadPicture()); }
};

TEST_F(PlotPicturesPath, APictureOnAPlotShowsIsSavedOnceAndShowsAgain) {
  WritePicture();
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Monte Carlo Options]");
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[AObject]\r\nAnalysis=Transient\r\nObject=Picture\r\nw=0\r\nAliasID1=1\r\n"
              "Pos=0.001,2.2,0.004,0.8\r\nKeepAspectRatio=False\r\nOrgName=quad.png\r\n\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);

  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    EXPECT_EQ(PictureObjects(*w.doc), 1);
    // Three fifths of the width and seven tenths of the height: the
    // green quarter of it is thousands of pixels.
    EXPECT_TRUE(ShowsThePicture(user, w.frame));
    // Saved from the schematic's window (the plot window is the active one).
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
  });
  EXPECT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  std::size_t pictures = 0;
  for (std::size_t p = saved.find("Object=Picture"); p != std::string::npos;
       p = saved.find("Object=Picture", p + 1))
    ++pictures;
  EXPECT_EQ(pictures, 1u) << saved;
  EXPECT_NE(saved.find("OrgName=quad.png"), std::string::npos);

  const int again = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    EXPECT_EQ(PictureObjects(*w.doc), 1);
    EXPECT_TRUE(ShowsThePicture(user, w.frame));
  });
  EXPECT_EQ(again, 0);
}

// A part whose library shape fills its body with a hatch pattern shows the
// hatch in the pattern's two colours on the schematic: the first colour on
// the pattern's 0 bits (a quarter of pattern 19), the second on its 1 bits.
TEST_F(PictureObjectsPath, APartsPatternFillShowsOnTheSchematic) {
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  // The source's part and shape under names no library holds, so that the
  // file's own shape is the one drawn.
  auto replace = [&](const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
      text.replace(p, from.size(), to);
  };
  replace("Name=VSpice\r\n", "Name=Hatched VSpice\r\n");
  replace("Voltage Source\r\n", "Hatched Source\r\n");
  replace("Ellipse=12,-12,36,12\r\n", "Ellipse=12,-12,36,12\r\nFColor=19,#FF8000,#008040\r\n");
  const std::string file = dir_.Write("hatched.cir", text);
  const int status = UserPath::Run(Arguments(Example("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // Opened with Ctrl+O: the file's part is new here, and the program says
    // it took it in.
    user.AnswerDialogWithText("Open", file, "Open");
    user.AnswerDialog("Orvane", "OK");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("hatched")) != nullptr; }));
    // On a loaded machine the note may come after the window is up.
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    qobject_cast<QMdiSubWindow*>(window)->showMaximized();
    user.Pump();
    QWidget* drawing = DrawingOf(window);
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(user.WaitUntil(
        [&] {
          const QImage shown = drawing->grab().toImage();
          const int foreground = Count(shown, qRgb(255, 128, 0));
          return foreground > 20 && Count(shown, qRgb(0, 128, 64)) > 2 * foreground;
        },
        3000));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing

namespace orvx::testing {
namespace {

// The About box from its menu item, showing the program's version.
class AboutBoxPath : public UserPathFixture {};

TEST_F(AboutBoxPath, AboutShowsTheVersion) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    std::string title;
    for (const char* menu : {"Help", "File", "Windows", "Options"})
      if (user.FindMenuItem(menu, "About").found) title = menu;
    ASSERT_FALSE(title.empty());
    user.AnswerDialog("About", "OK");
    ASSERT_TRUE(user.ChooseMenu(title, "About"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(AboutText(), "Orvane 11.2.0.3 (64 bit) ");
}

}  // namespace
}  // namespace orvx::testing
