// What a user does in the desktop, through the program's own start-up,
// menus and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiSubWindow>
#include <QStyle>
#include <filesystem>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class UserPathTest : public UserPathFixture {};

TEST_F(UserPathTest, DeleteUndoRedoSaveAndQuitWithTheirKeys) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // Greyed while there is nothing to take back, never blank.
    const UserPath::MenuEntry nothing = user.FindMenuItem("Edit", "Can't Undo");
    EXPECT_TRUE(nothing.found && !nothing.enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    const UserPath::MenuEntry undo = user.FindMenuItem("Edit", "Undo Delete");
    EXPECT_TRUE(undo.found && undo.enabled) << undo.text;
    EXPECT_NE(undo.text.find("\tCtrl+Z"), std::string::npos) << undo.text;
    user.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Redo Delete").enabled);
    user.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Delete").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Delete"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Redo Delete"));
    user.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_LT(ReadWholeFile(file).size(), original.size());
    // Saved: quitting asks nothing about the circuit.
    user.AnswerDialog("", "Yes");
    user.Key(Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
  // The saved circuit reads back and is saved again byte for byte.
  const std::string saved = ReadWholeFile(file);
  EXPECT_EQ(UserPath::Run(Arguments(file),
                          [&](UserPath& user) {
                            ASSERT_TRUE(user.WaitUntil(
                                [&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
                            EXPECT_TRUE(user.FindMenuItem("Edit", "Can't Undo").found);
                            ASSERT_TRUE(user.ChooseMenu("File", "Save"));
                          }),
            0);
  EXPECT_EQ(ReadWholeFile(file), saved);
}

TEST_F(UserPathTest, ClosingAModifiedCircuitAsksYesNoCancel) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    // Cancel keeps the window and the file.
    user.AnswerDialog("", "Cancel");
    user.Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_NE(user.FindWindow("rc_lowpass_schematic"), nullptr);
    EXPECT_EQ(ReadWholeFile(file), original);
    // No closes it and leaves the file as it was.
    user.AnswerDialog("", "No");
    ASSERT_TRUE(user.ChooseMenu("File", "Close"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") == nullptr; }));
    EXPECT_EQ(ReadWholeFile(file), original);
    EXPECT_FALSE(user.FindMenuItem("File", "Save").enabled);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(UserPathTest, ExitAsksAboutAModifiedCircuitAndSavesOnYes) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    user.AnswerDialog("", "Yes");
    user.AnswerDialog("", "Yes");
    ASSERT_TRUE(user.ChooseMenu("File", "Exit"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.Closed(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_LT(ReadWholeFile(file).size(), original.size());
}

TEST_F(UserPathTest, ADeckIsEditedUndoneAndSavedWithItsKeys) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.Key(Qt::Key_Home, Qt::ControlModifier);
    user.Key(Qt::Key_X);
    user.Key(Qt::Key_Z, Qt::ControlModifier);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    // Typed and taken back: saved unchanged (lines end in CR LF as written).
    auto lines = [](std::string text) {
      std::erase(text, '\r');
      return text;
    };
    EXPECT_EQ(lines(ReadWholeFile(file)), original);
    user.Key(Qt::Key_Asterisk);
    user.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(lines(ReadWholeFile(file)), "*" + original);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(UserPathTest, FileOpenAndSaveAsThroughTheirDialogs) {
  const std::string first = Example("rc_lowpass.cir");
  const std::string second = Example("rc_lowpass_schematic.cir");
  const std::string copy = dir_.Path("copy_of_the_schematic.cir");
  const int status = UserPath::Run(Arguments(first), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialogWithText("Open", second, "Open");
    user.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(user.DialogsAnswered());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    user.AnswerDialogWithText("", copy, "Save");
    ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
    EXPECT_TRUE(user.DialogsAnswered());
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("copy_of_the_schematic") != nullptr; }));
  });
  EXPECT_EQ(status, 0);
  // The copy is the file, but for the screen it was saved on and the place
  // of its window there (the example stores none).
  auto withoutScreen = [](std::string text) {
    for (const char* key : {"\nScreen=", "\nWindow Placement="}) {
      const std::size_t at = text.find(key);
      if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    }
    return text;
  };
  EXPECT_EQ(withoutScreen(ReadWholeFile(copy)), withoutScreen(ReadWholeFile(second)));
}

// Pixels of the widget's image in exactly this colour.
int PixelsOf(QWidget* widget, QRgb colour) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return count;
}

// A transient run of the example schematic from the Analysis menu and F2:
// the plot window is titled with the analysis that ran and shows its two
// curves in two colours of the default curve styles (blue, then red).
TEST_F(UserPathTest, ATransientPlotNamesItsAnalysisAndShowsEachCurveInItsColour) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient analysis") != nullptr; }));
    EXPECT_EQ(user.FindWindow("Stepping of"), nullptr);
    QWidget* plot = user.FindWindow("Transient analysis");
    user.Key(Qt::Key_F2);
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0);
    EXPECT_TRUE(user.WaitUntil([&] {
      plot = user.FindWindow("Transient analysis");
      return plot && PixelsOf(plot, blue) > 100 && PixelsOf(plot, red) > 100;
    })) << (plot ? PixelsOf(plot, blue) : -1)
        << " blue, " << (plot ? PixelsOf(plot, red) : -1) << " red";
  });
  EXPECT_EQ(status, 0);
}

// File New makes an untitled circuit and an untitled text; Save of an
// untitled document asks for its name first.
TEST_F(UserPathTest, NewMakesACircuitAndATextThatSaveWrites) {
  const std::string file = Example("rc_lowpass.cir");
  const std::string circuit = dir_.Path("first.cir"), text = dir_.Path("notes.txt");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    user.AnswerDialog("", "OK");  // the first choice: a schematic circuit
    user.Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("circuit1.cir") != nullptr; }));
    user.AnswerDialogWithText("Save As", circuit, "Save");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.AnswerDialog("", "Text file (.txt)");
    user.AnswerDialog("", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "New"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("text1.txt") != nullptr; }));
    user.Key(Qt::Key_A);
    user.AnswerDialogWithText("Save As", text, "Save");
    user.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadWholeFile(circuit).find("FileType=CIR"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(text), "a");
}

// The schematic copied to the clipboard as it shows, and its page written
// to a picture file.
TEST_F(UserPathTest, TheWindowGoesToTheClipboardAndToAPictureFile) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string picture = dir_.Path("window.png");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QWidget* window = user.FindWindow("rc_lowpass_schematic");
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    QWidget* view = frame->widget();
    QApplication::clipboard()->clear();
    ASSERT_TRUE(user.ChooseMenu("Edit", "Copy Window as Bitmap"));
    const QImage copied = QApplication::clipboard()->image();
    // The view without its scroll bars (one section: no section tabs left out).
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(copied.width(), view->width() - (bar - 1));
    EXPECT_EQ(copied.height(), view->height() - (bar - 1));
    EXPECT_GT(copied.width(), 100);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Copy Window as WMF").enabled);
    user.AnswerDialogWithText("Save Picture", picture, "Save");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Save Window as Picture File"));
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    // The page's used area at the window's zoom: smaller than the window.
    const QImage written(QString::fromStdString(picture));
    EXPECT_FALSE(written.isNull());
    EXPECT_LT(written.width(), copied.width());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
