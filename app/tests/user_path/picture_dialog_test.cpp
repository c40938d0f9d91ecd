// The picture dialog as a user works it: a pasted picture double-clicked
// opens it; unchecking Embed asks whether to save the picture first (No:
// the picture names a file that is not there; Yes: its bytes are written
// under the chosen name with their own extension); the live box takes the
// file controls away; Apply twice is one undo step and Cancel after Apply
// puts the picture back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <functional>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "engine/context/plot_graphic_object.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx::testing {
namespace {

// Found again pixel by pixel on screen. qRgb sets the alpha byte to 255, so this is 0xFF01C896;
// comparisons mask with 0xFFFFFF and match on 0x01C896 alone.
constexpr QRgb kPictureColour = qRgb(1, 200, 150);

// The middle of the picture's colour on screen; (-1, -1) when not shown.
QPoint ColourOnScreen(QWidget* widget) {
  // The result is in the widget's own coordinates, so it can go straight to DoubleClick on the
  // same widget.
  const QImage shown = widget->grab().toImage();
  long long sx = 0, sy = 0, n = 0;
  // Averages the positions of all exact matches. A solid block over columns 100 to 159 gives 129
  // (129.5 cut down). Blended or covered pixels do not count.
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) == (kPictureColour & 0xFFFFFF)) sx += x, sy += y, ++n;
  // The test on n also keeps the division from running on zero. Callers take x() >= 0 as "shown".
  return n ? QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n)) : QPoint(-1, -1);
}

class PictureDialogPath : public UserPathFixture {
 protected:
  // Null when the window's content is not a circuit view. The window itself must be a
  // QMdiSubWindow, as that cast is used unchecked.
  static CCirDoc* DocumentOf(QWidget* window) {
    auto* host = dynamic_cast<CCirHostView*>(qobject_cast<QMdiSubWindow*>(window)->widget());
    return host ? host->CircuitDocument() : nullptr;
  }
  // The widget under the middle of the content is the one that is grabbed and clicked; the content
  // itself stands in when it has no child there.
  static QWidget* DrawingOf(QWidget* window) {
    QWidget* content = qobject_cast<QMdiSubWindow*>(window)->widget();
    QWidget* under = content->childAt(content->rect().center());
    return under ? under : content;
  }
  // Null when the circuit holds no picture; with several, the last in the list is returned. The
  // kind is tested before the second cast because objectType exists only on graphic objects.
  static GraphicObjectItem* OnlyPicture(CCirDoc& doc) {
    GraphicObjectItem* found = nullptr;
    for (CNode* n = doc.circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemGraphicObject &&
          static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture)
        found = static_cast<GraphicObjectItem*>(item);
    }
    return found;
  }
  static QPoint PictureOnScreen(QWidget* drawing) { return ColourOnScreen(drawing); }
  // The schematic up with one pasted 60 x 40 picture, shown.
  static void PastePicture(UserPath& user, QWidget** window, CCirDoc** doc, QPoint* at) {
    // ASSERT macros need a void function, so results go out through the pointers. A failure leaves
    // only this function, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(
        user.WaitUntil([&] { return (*window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    *doc = DocumentOf(*window);
    ASSERT_NE(*doc, nullptr);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(kPictureColour);
    QApplication::clipboard()->setImage(image);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Paste Image"));
    ASSERT_NE(OnlyPicture(**doc), nullptr);
    QWidget* drawing = DrawingOf(*window);
    // The polled lambda stores each position it tries, so *at ends as the one that passed.
    ASSERT_TRUE(user.WaitUntil([&] { return (*at = PictureOnScreen(drawing)).x() >= 0; }, 3000));
  }
};

TEST_F(PictureDialogPath, UnembeddingWithNoLeavesAMissingFileAndYesWritesTheBytes) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string typed = dir_.Path("kept.png");
  // A failed ASSERT inside the lambda returns from the lambda only; the status check after Run is
  // still reached.
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    CCirDoc* doc = nullptr;
    QPoint at;
    ASSERT_NO_FATAL_FAILURE(PastePicture(user, &window, &doc, &at));
    QWidget* drawing = DrawingOf(window);

    // Yes: saved under the typed name with the picture's own extension.
    user.AnswerDialog("Picture", "Embed");
    // The answers are given in the order the dialogs come up, and before the double-click that
    // opens the first of them.
    user.AnswerDialog("", "Yes");
    user.AnswerDialogWithText("Save Picture", typed, "Save");
    user.AnswerDialog("Picture", "OK");
    user.DoubleClick(drawing, at);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    GraphicObjectItem* picture = OnlyPicture(*doc);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->picture->embedded);
    const std::string written = dir_.Path("kept.bmp");
    // An unreadable or absent file gives a null image of size 0 x 0, so the size check below
    // covers that the file was written, too.
    const QImage back(QString::fromStdString(written), "BMP");
    EXPECT_EQ(back.size(), QSize(60, 40));
    // The typed .png must not appear: the pasted picture's bytes are BMP, so kept.png becomes
    // kept.bmp.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(typed)));
    EXPECT_NE(picture->picture->sourceName.find("kept.bmp"), std::string::npos)
        << picture->picture->sourceName;
    // Still shown: from the file now.
    EXPECT_TRUE(user.WaitUntil([&] { return PictureOnScreen(drawing).x() >= 0; }, 3000));

    // Pasted again and unembedded with No: it names a file not there.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Picture"));
    // Takes a fresh position for the second double-click while waiting for the undone picture to
    // be drawn.
    ASSERT_TRUE(user.WaitUntil([&] { return (at = PictureOnScreen(drawing)).x() >= 0; }, 3000));
    // The next answer clicks Embed as a toggle. Were the picture still unembedded here, that click
    // would tick the box and no question would come.
    ASSERT_TRUE(OnlyPicture(*doc)->picture->embedded);
    user.AnswerDialog("Picture", "Embed");
    user.AnswerDialog("", "No");
    user.AnswerDialog("Picture", "OK");
    user.DoubleClick(drawing, at);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    // Looked up again, so the checks read the object now in the list even if undo or the dialog
    // put another in its place.
    picture = OnlyPicture(*doc);
    EXPECT_FALSE(picture->picture->embedded);
    EXPECT_EQ(picture->picture->sourceName, "Clipboard.bmp");
    EXPECT_FALSE(picture->picture->image);
    // With no image to draw, the colour vanishes and ColourOnScreen gives (-1, -1).
    EXPECT_TRUE(user.WaitUntil([&] { return PictureOnScreen(drawing).x() < 0; }, 3000));
    bool asked = false;
    for (const std::string& m : user.MessagesSeen())
      asked = asked ||
              m.find("You must save the Picture to a file now or it will be lost\nDo you want to Save it?") !=
                  std::string::npos;
    EXPECT_TRUE(asked);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PictureDialogPath, ApplyTwiceIsOneStepAndCancelAfterApplyRestores) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    CCirDoc* doc = nullptr;
    QPoint at;
    ASSERT_NO_FATAL_FAILURE(PastePicture(user, &window, &doc, &at));
    QWidget* drawing = DrawingOf(window);
    GraphicObjectItem* picture = OnlyPicture(*doc);
    // The width as pasted, which Size to Picture has to bring back later.
    const int width = picture->endX - picture->x;

    // The live box: Embed, the file name and Browse go grey, the window
    // list comes; seen from inside the dialog, then the dialog cancelled.
    bool liveDisables = false;
    // A named std::function, so that it can schedule itself again every 20 ms until the dialog is
    // up. It captures locals by reference, so they must outlive the last shot.
    std::function<void()> look = [&] {
      QWidget* dialog = user.FindWindow("Picture");
      if (!dialog) {
        QTimer::singleShot(20, qApp, look);
        return;
      }
      // Button texts may carry a '&' for the shortcut key; it is removed, so "&Embed" matches
      // "Embed". Null when no button matches.
      auto byText = [&](const char* text) -> QAbstractButton* {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
          if (b->text().remove('&') == text) return b;
        return nullptr;
      };
      QAbstractButton* live = byText("Picture of an analysis window");
      QAbstractButton* embed = byText("Embed");
      QAbstractButton* browse = byText("Browse...");
      QComboBox* windows = nullptr;
      for (QComboBox* c : dialog->findChildren<QComboBox*>())
        if (c->objectName() == "18798") windows = c;
      QLineEdit* name = dialog->findChild<QLineEdit*>();
      // Leaving early keeps liveDisables false, so a missing control shows up as a failed check
      // and not as a crash.
      if (!live || !embed || !browse || !windows || !name) return;
      // The state before the click counts as well: a control that was grey from the start would
      // otherwise pass as greyed by the live box.
      const bool before = embed->isEnabled() && !windows->isEnabled();
      live->click();
      liveDisables =
          before && !embed->isEnabled() && !browse->isEnabled() && !name->isEnabled() && windows->isEnabled();
      live->click();
    };
    QTimer::singleShot(0, qApp, look);
    user.AnswerDialog("Picture", "Cancel");
    user.DoubleClick(drawing, at);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(liveDisables);

    // Size to Picture after the object was made larger, Apply again, then
    // OK: one step to undo.
    picture->endX = picture->x + 3 * width;
    picture->boundsDirty = 1;
    user.AnswerDialogStep("Picture", "", "Size to Picture");
    user.AnswerDialogStep("Picture", "", "Apply");
    user.AnswerDialog("Picture", "OK");
    // The old point still hits the picture, since x stayed and only the right edge moved out.
    user.DoubleClick(drawing, at);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(picture->endX - picture->x, width);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Change Picture"));
    // After a single undo the paste is next in line, which proves that Apply and OK together made
    // one step.
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Paste Image Picture").found);
    picture = OnlyPicture(*doc);
    EXPECT_EQ(picture->endX - picture->x, 3 * width);

    // Size to Picture, then Cancel: the object as it was, nothing to undo.
    user.AnswerDialogStep("Picture", "", "Size to Picture");
    user.AnswerDialog("Picture", "Cancel");
    user.DoubleClick(drawing, at);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(picture->endX - picture->x, 3 * width);
    EXPECT_TRUE(picture->picture->embedded);
    EXPECT_TRUE(picture->picture->image != nullptr);
    EXPECT_FALSE(user.FindMenuItem("Edit", "Undo Change Picture").found);
  });
  EXPECT_EQ(status, 0);
}

// A picture on a plot: its dialog embeds the file on OK; Size to Picture
// then Cancel leaves it as it was.
class PlotPictureDialogPath : public PlotWindowFixture {};

TEST_F(PlotPictureDialogPath, EmbedOnAPlotPictureAndCancelAfterSizing) {
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(kPictureColour);
  ASSERT_TRUE(picture.save(QString::fromStdString(dir_.Path("mark.png")), "PNG"));
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t at = text.find("[Monte Carlo Options]");
  // Inserting at npos would throw, so the marker has to be there.
  ASSERT_NE(at, std::string::npos);
  text.insert(at,
              "[AObject]\r\nAnalysis=Transient\r\nObject=Picture\r\nw=0\r\nAliasID1=1\r\n"
              "Pos=0.001,2.2,0.004,0.8\r\nKeepAspectRatio=False\r\nOrgName=mark.png\r\n\r\n");
  // Written beside mark.png, which OrgName gives without a folder; the example itself stays
  // untouched.
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(RunTransientUntil(user, w, [&] { return w.doc->HasPointData(); }));
    PlotGraphicObject* object = nullptr;
    for (CNode* n = w.doc->graphicObjects.head; n; n = n->next)
      if (static_cast<PlotGraphicObject*>(n)->objectKind == kObjPicture)
        object = static_cast<PlotGraphicObject*>(n);
    ASSERT_TRUE(object && object->picture);
    QPoint on;
    ASSERT_TRUE(user.WaitUntil([&] { return (on = ColourOnScreen(w.plot)).x() >= 0; }, 3000));
    // Embed must start unticked, because the click below toggles it.
    EXPECT_FALSE(object->picture->embedded);

    user.AnswerDialog("Picture", "Embed");
    user.AnswerDialog("Picture", "OK");
    user.DoubleClick(w.plot, on);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(object->picture->embedded);
    EXPECT_GE(object->picture->imageRow, 0);

    // Compared exactly later: Cancel has to leave the very same doubles.
    const double x1 = object->x1, x2 = object->x2, y1 = object->y1, y2 = object->y2;
    user.AnswerDialogStep("Picture", "", "Size to Picture");
    user.AnswerDialog("Picture", "Cancel");
    user.DoubleClick(w.plot, on);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(object->x1, x1);
    EXPECT_EQ(object->x2, x2);
    EXPECT_EQ(object->y1, y1);
    EXPECT_EQ(object->y2, y2);
    // Cancel takes back only its own dialog's changes; the embedding confirmed earlier with OK
    // stays.
    EXPECT_TRUE(object->picture->embedded);
    // With OK the object takes the picture's 40 x 20 pixels.
    user.AnswerDialogStep("Picture", "", "Size to Picture");
    user.AnswerDialog("Picture", "OK");
    user.DoubleClick(w.plot, on);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_NE(object->x2, x2);

    // Tied to the other curve, the picture stays where it shows.
    ASSERT_TRUE(user.WaitUntil([&] { return (on = ColourOnScreen(w.plot)).x() >= 0; }, 3000));
    // The choice below is 1 - curve, which swaps 0 and 1, so two curves are needed. A negative
    // index counts as curve 0.
    ASSERT_GE(w.doc->recordCount, 2);
    const int curve = object->recordIndex < 0 ? 0 : object->recordIndex;
    bool chosen = false;
    std::function<void()> choose = [&] {
      QWidget* dialog = user.FindWindow("Picture");
      if (!dialog) {
        QTimer::singleShot(20, qApp, choose);
        return;
      }
      QComboBox* curves = nullptr;
      for (QComboBox* c : dialog->findChildren<QComboBox*>())
        if (c->objectName() == "18813") curves = c;
      // If the list cannot be used, chosen stays false, yet OK is still clicked below so the
      // dialog does not stay open.
      if (curves && curves->isEnabled() && curves->count() >= 2) {
        curves->setCurrentIndex(1 - curve);
        chosen = true;
      }
      for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == "OK") b->click();
    };
    QTimer::singleShot(0, qApp, choose);
    user.DoubleClick(w.plot, on);
    // Nothing waits here: the check counts on choose having closed the dialog before DoubleClick
    // returns.
    EXPECT_TRUE(chosen);
    EXPECT_EQ(object->recordIndex, 1 - curve);
    QPoint after;
    ASSERT_TRUE(user.WaitUntil([&] { return (after = ColourOnScreen(w.plot)).x() >= 0; }, 3000));
    // Sideways and vertical shift together may reach 3 pixels: 2 and 1 pass, 2 and 2 fail.
    EXPECT_LE((after - on).manhattanLength(), 3);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
