// Editing shapes in the running program's shape editor: objects drawn with
// the tools of its bar and the mouse in the drawing area, moved, turned,
// copied and taken back with the keys, and edited in the object list
// (fields, its polygon and Root tools with their questions); what the
// editor saved is read back from disk.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/commands/command_ids.h"
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/object_edit_dlg.h"
#include "desktop/library_windows/shape_editor_window.h"

namespace orvx::testing {
namespace {

// Every test follows one course: UseFixtureLibrary replaces the shared library list, OpenEditor
// runs a script against the live editor, and RestoreLibraries puts the program's own libraries
// back as the last step inside the run. The helpers are static apart from UseFixtureLibrary, which
// needs the fixture's directory for its file.
class ShapeEditingPath : public UserPathFixture {
 protected:
  // Picks the menu entry while a timer looks for the editor window, and hands the window to the
  // script once it exists. The script is held by reference and has to run before this returns, so
  // it is meant for a menu call that stays busy while the editor is open; the scripts here end
  // with a click on the editor's Close button. The result is what ChooseMenu reported and does not
  // tell whether the script ran.
  static bool OpenEditor(UserPath& user, const std::function<void(CShapeEditDlg&)>& script) {
    QTimer poll;
    poll.setInterval(20);
    // Until the dialog exists the lookup gives null, the cast stays null and the next tick tries
    // again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CShapeEditDlg*>(DialogTitled("Shape Editor"));
      if (!editor) return;
      // Stopped before the script is queued, because the script pumps events itself and another
      // tick would start it a second time.
      poll.stop();
      // Queued, so the script starts from the event loop after the timer's handler has returned
      // and not nested inside it.
      QMetaObject::invokeMethod(qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Shape Editor...");
    // Covers the case where the editor did not show up and the timer is still running.
    poll.stop();
    return chosen;
  }

  // Clicks a button of the editor's bar by its command number. The ASSERT leaves this helper
  // alone, so with a missing button the calling script carries on without the click; a disabled
  // button is reported and still clicked.
  static void Tool(UserPath& user, CShapeEditDlg& editor, int command) {
    QToolButton* button = editor.EditButton(command);
    ASSERT_NE(button, nullptr) << command;
    EXPECT_TRUE(button->isEnabled()) << command;
    user.Click(button, button->rect().center());
  }

  // A press, a few moves and a release in the drawing area, as the mouse
  // does it.
  static void Drag(UserPath& user, QWidget* area, QPoint from, QPoint to,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends straight to the widget, so the handler has finished when the call returns. Qt wants
    // the button that changed in one argument and the buttons held afterwards in the other: a move
    // therefore passes NoButton with the left button held, and a release passes the left button
    // with none held.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, modifiers);
      QApplication::sendEvent(area, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The moves go in quarters, and the fourth lands exactly on the end point. From (40, 40) to
    // (121, 79) the first quarter is (20.25, 9.75), which QPoint rounds to (20, 10), so the first
    // move is at (60, 50).
    for (int step = 1; step <= 4; ++step)
      send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    user.Pump();
  }

  // The drawing area's dark pixels as it shows now.
  static int DarkPixels(QWidget* area) {
    // Grabbing renders the widget anew, so the count covers whatever its paint code draws at this
    // moment, including marks of a drag in progress. The number means little alone; compare two
    // counts of the same area.
    const QImage image = area->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 40;
    return dark;
  }

  // Matches by prefix and takes the first hit in tree order, so a name must not also begin an
  // earlier item. When nothing matches, the failure is recorded and the script continues with the
  // shape that was current before.
  static void SelectShape(UserPath& user, QTreeWidget* tree, const std::string& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0).toStdString().rfind(name, 0) == 0) {
        // The item's rectangle is in viewport coordinates and may lie outside the visible part, so
        // the tree is scrolled and pumped before the position is worked out.
        tree->scrollToItem(*it);
        user.Pump();
        user.Click(tree->viewport(), tree->visualItemRect(*it).center());
        return;
      }
    ADD_FAILURE() << "no tree item " << name;
  }

  // Leaves the list with one writable library in the test's own directory: Blank without objects,
  // Res with a 32 by 16 rectangle, Amp with a line. The returned path is where the tests later
  // read what the editor wrote.
  std::string UseFixtureLibrary() {
    ShapeLibraryList& list = ShapeLibraries();
    while (list.Count() > 0) RemoveShapeLibrary(list, 0);
    const std::string path = dir_.Path("fixture.shp");
    ShapeLibrary* library = list.At(AddShapeLibrary(list, path.c_str()));
    library->header.writable = 1;
    library->AddShape("Blank");
    AddShapeObject(*library->AddShape("Res"), kKindRectangle)->rect = {0, 0, 32, 16};
    AddShapeObject(*library->AddShape("Amp"), kKindLine)->rect = {0, 0, 24, 0};
    // The index is built after the last shape is added, so that it covers all three names. The
    // save then puts a complete file on disk before the editor touches it.
    library->BuildNameIndex();
    EXPECT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    return path;
  }

  // Components are resolved after loading, since they can be matched only against shapes that are
  // in the list again.
  static void RestoreLibraries() {
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  }
};

// The script gathers its results in local variables and the checks come after the editor has
// closed. A failed ASSERT inside the script would return from it before the closing click.
TEST_F(ShapeEditingPath, DrawsMovesTurnsCopiesAndUndoesWithToolsKeysAndMouse) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    ShapeEditorView() = ShapeEditorViewState();
    // At zoom 1 one pixel of the drawing area is one unit of the shape, which lets mouse positions
    // be compared with object coordinates directly.
    ShapeEditorView().zoom = 1;
    std::vector<Rect> drawn;
    Rect moved{}, undone{}, turned{};
    int blockPins = 0, pasted = 0, afterUndo = 0, mirrored = 0, listed = 0;
    Rect turnedRes{};
    bool revertEnabled = false;
    std::int16_t lastPinStyle = -1;
    // This flag and the values above start out as something the checks below reject, so a script
    // that did not run cannot pass.
    bool undoEnabledAtStart = true;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Blank");
      ShapeDef* shape = editor.Model().currentShape;
      ASSERT_NE(shape, nullptr);
      undoEnabledAtStart = editor.EditButton(kCmdUndo)->isEnabled();
      QWidget* area = editor.DrawingArea();
      // Set after the shape is chosen, to override whatever scroll the choice left. With no scroll
      // the area's origin is the shape's origin.
      ShapeEditorView().scrollX = ShapeEditorView().scrollY = 0;
      // The Rectangle tool: a drag makes the rectangle, snapped to the grid.
      Tool(user, editor, 17570);
      // The end is off the grid in both directions: 121 goes down to 120 and 79 up to 80, which
      // shows rounding to the nearest grid point and not cutting off.
      Drag(user, area, {40, 40}, {121, 79});
      // The Block tool: a click asks for the pins.
      Tool(user, editor, 17603);
      // The answer is set up before the click that brings the question up. The two backspaces
      // delete what the field already holds, then 5 is typed.
      user.AnswerDialogWithKeys("Block", "\b\b5", "OK");
      user.Click(area, {200, 40});
      EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      // Copied here because the following steps move and turn these same objects.
      for (const ShapeObject& object : shape->objects) drawn.push_back(object.rect);
      // With another count, index 1 might not exist; the values then keep their starting contents
      // and the checks fail instead of the script crashing.
      if (shape->ObjectCount() == 2) {
        blockPins = shape->objects[1].PinCount();
        lastPinStyle = shape->objects[1].pins.back().style;
      }
      // The select tool drags the selected block by (16, 8).
      Tool(user, editor, kCmdSelect);
      // The press falls on the block, which is 24 wide and 48 high, so the drag moves it and does
      // not start a selection band.
      Drag(user, area, {210, 50}, {226, 58});
      if (shape->ObjectCount() == 2) moved = shape->objects[1].rect;
      // Ctrl+Z takes the move back.
      editor.activateWindow();
      // Keys go to the widget with the focus in the active window. The click on the bar may have
      // left both elsewhere, so they are set again and pumped before the shortcut.
      area->setFocus();
      user.Pump();
      user.Key(Qt::Key_Z, Qt::ControlModifier);
      if (shape->ObjectCount() == 2) undone = shape->objects[1].rect;
      // Rotate from the bar turns the block about its centre.
      user.Click(area, {210, 50});
      Tool(user, editor, kCmdShapeRotate);
      if (shape->ObjectCount() == 2) turned = shape->objects[1].rect;
      // Copy and paste with the keys adds a copy.
      editor.activateWindow();
      area->setFocus();
      user.Pump();
      user.Key(Qt::Key_C, Qt::ControlModifier);
      user.Key(Qt::Key_V, Qt::ControlModifier);
      pasted = shape->ObjectCount();
      // Taking the paste back returns the count from 3 to 2, which makes the mirror image below
      // the third object again.
      user.Key(Qt::Key_Z, Qt::ControlModifier);
      afterUndo = shape->ObjectCount();
      // Mirror asks for the direction and adds the mirror image beside it.
      user.AnswerDialog("Mirror", "OK");
      Tool(user, editor, kCmdShapeMirror);
      mirrored = shape->ObjectCount();
      // A double click on a selected object opens the object list.
      WhenShown objects("Objects", [&](QWidget* window) {
        listed = dynamic_cast<CObjectEditDlg*>(window)->List()->count();
        auto* close = dynamic_cast<CObjectEditDlg*>(window)->Item<QPushButton>(kObjectCloseButton);
        user.Click(close, close->rect().center());
      });
      // The newest object is last in the vector, so this is the mirror image. Four units in from
      // its corner lies inside it, away from the edge.
      const Rect copy = shape->objects.back().rect;
      user.DoubleClick(area, {copy.left + 4, copy.top + 4});
      // Another shape: turned, then reverted to how it was shown.
      SelectShape(user, editor.Tree(), "Res");
      editor.activateWindow();  // back from the object list
      // Position in the area is shape coordinate minus scroll at zoom 1. This aims at shape point
      // (8, 8), inside the 32 by 16 rectangle, whatever scroll the choice of Res left: with a
      // scroll of -100 the click goes to 108.
      user.Click(area, {8 - ShapeEditorView().scrollX, 8 - ShapeEditorView().scrollY});
      area->setFocus();
      user.Key(Qt::Key_R, Qt::ControlModifier);
      turnedRes = editor.Model().currentShape->objects[0].rect;
      auto* revert = editor.Item<QPushButton>(kCmdRevertShape);
      // Read before the click, since reverting removes the change that the button is enabled for.
      revertEnabled = revert->isEnabled();
      user.Click(revert, revert->rect().center());
      // Both answers must be waiting before Close is clicked, because the boxes come up as a
      // result of that click.
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Save");
      user.Click(editor.Item<QPushButton>(kShapeCloseButton), editor.Item<QPushButton>(kShapeCloseButton)->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(undoEnabledAtStart);
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].left, 40);
    EXPECT_EQ(drawn[0].right, 120);
    EXPECT_EQ(drawn[0].bottom, 80);
    EXPECT_EQ(drawn[1].right - drawn[1].left, 24);
    EXPECT_EQ(drawn[1].bottom - drawn[1].top, 48);
    // Five pins were asked for and six are there: the odd count is made even by a last pin of
    // style kPinStyleNone.
    EXPECT_EQ(blockPins, 6);
    EXPECT_EQ(lastPinStyle, kPinStyleNone);
    EXPECT_EQ(moved.left, drawn[1].left + 16);
    EXPECT_EQ(moved.top, drawn[1].top + 8);
    EXPECT_EQ(undone.left, drawn[1].left);
    // The block's height of 48 has become its width.
    EXPECT_EQ(turned.right - turned.left, 48);  // a quarter turn
    EXPECT_EQ(pasted, 3);
    EXPECT_EQ(afterUndo, 2);
    EXPECT_EQ(mirrored, 3);
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(turnedRes.right - turnedRes.left, 16);
    EXPECT_TRUE(revertEnabled);
    const std::string saved = ReadWholeFile(path);
    EXPECT_NE(saved.find("Block="), std::string::npos) << saved;
    // The turned rectangle would be 16 wide; finding 32 by 16 in the file shows that Revert took
    // effect before the save.
    EXPECT_NE(saved.find("Rectangle=0,0,32,16"), std::string::npos) << saved;
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Here the work is nested: the editor script opens the object list, the handler for that list
// types into its fields and uses its tools, and the tools' own questions are answered by answers
// set up just before each click.
TEST_F(ShapeEditingPath, ObjectListEditsFieldsAndAddsPolygonAndRootThroughItsQuestions) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    std::vector<std::string> lines;
    std::string refusedShows, invalidShows;
    std::vector<ShapePoint> polygon;
    std::string rootName;
    Rect right{};
    bool revertEnabled = false;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Res");
      ShapeDef* shape = editor.Model().currentShape;
      ASSERT_NE(shape, nullptr);
      WhenShown objects("Objects", [&](QWidget* window) {
        auto* dialog = dynamic_cast<CObjectEditDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        // The right edge: 2500 lies beyond the drawing extent.
        auto* rightField = dialog->Item<QLineEdit>(kObjectFieldFirst + 2);
        user.Click(rightField, rightField->rect().center());
        // With all text selected the typing replaces the old value; otherwise the digits would be
        // added to the 32 already there.
        rightField->selectAll();
        // Qt's key codes for digits and capital letters equal their character codes, which is what
        // makes this cast valid. Small letters have other codes, so strings typed this way need
        // capitals.
        for (QChar c : QString("2500")) user.Key(static_cast<Qt::Key>(c.unicode()));
        user.Key(Qt::Key_Return);
        // Return makes the field take or refuse its text, so it is read back after that key. The
        // refused 2500 gives way to the earlier 32.
        refusedShows = rightField->text().toStdString();
        // Letters are no number: the message, then 0.
        user.AnswerDialog("", "OK");
        rightField->selectAll();
        for (QChar c : QString("AB")) user.Key(static_cast<Qt::Key>(c.unicode()));
        user.Key(Qt::Key_Return);
        invalidShows = rightField->text().toStdString();
        // The message box gave the activation away; the user comes back.
        dialog->activateWindow();
        user.Click(rightField, rightField->rect().center());
        rightField->setFocus();
        rightField->selectAll();
        for (QChar c : QString("40")) user.Key(static_cast<Qt::Key>(c.unicode()));
        user.Key(Qt::Key_Return);
        // Its polygon tool asks for the number of points.
        user.AnswerDialogWithKeys("Polygon Points", "4", "OK");
        QToolButton* poly = dialog->ToolButton(17588);
        user.Click(poly, poly->rect().center());
        // Its Root tool asks for the shape to embed.
        WhenShown insert("Insert Shape", [&](QWidget* chooser) {
          // Without a list in the chooser the loop does not run and OK is still clicked, so the
          // box is not left open; the missing Amp then shows in the checks.
          auto* list = chooser->findChild<QListWidget*>();
          for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->text() == "Amp") user.Click(list->viewport(), list->visualItemRect(list->item(i)).center());
          user.Click(Named<QPushButton>(chooser, "OK"), Named<QPushButton>(chooser, "OK")->rect().center());
        });
        QToolButton* root = dialog->ToolButton(17601);
        user.Click(root, root->rect().center());
        // The rows are copied while the dialog is still open, before the click that closes it.
        for (int i = 0; i < dialog->List()->count(); ++i) lines.push_back(dialog->List()->item(i)->text().toStdString());
        auto* close = dialog->Item<QPushButton>(kObjectCloseButton);
        user.Click(close, close->rect().center());
      });
      auto* edit = editor.Item<QPushButton>(kCmdEditObjects);
      ASSERT_TRUE(edit->isEnabled());
      user.Click(edit, edit->rect().center());
      user.Pump();
      right = shape->objects[0].rect;
      // Objects are found by kind and not by position, so the order in which the tools added them
      // does not matter here.
      for (const ShapeObject& object : shape->objects) {
        if (object.kind == kKindPolyClosed) polygon = object.points;
        if (object.kind == kKindRoot) rootName = object.rootName;
      }
      revertEnabled = editor.Item<QPushButton>(kCmdRevertShape)->isEnabled();
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Save");
      user.Click(editor.Item<QPushButton>(kShapeCloseButton), editor.Item<QPushButton>(kShapeCloseButton)->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(refusedShows, "32");
    EXPECT_EQ(invalidShows, "0");
    EXPECT_EQ(right.right, 40);
    // A plain object is listed by its kind, while an embedded shape is listed by the name of that
    // shape.
    EXPECT_EQ(lines, (std::vector<std::string>{"RECTANGLE", "POLY CLOSED", "Amp"}));
    // The tool sets the asked number of points on a diagonal, 5 apart: point n is at (5n, 5n), so
    // the fourth is (20, 20).
    EXPECT_EQ(polygon, (std::vector<ShapePoint>{{5, 5}, {10, 10}, {15, 15}, {20, 20}}));
    EXPECT_EQ(rootName, "Amp");
    EXPECT_TRUE(revertEnabled);
    bool invalidSeen = false;
    // The text is searched within each message seen in the run, so other boxes and added wording
    // around it do no harm.
    for (const std::string& message : user.MessagesSeen())
      if (message.find("Invalid number or out of bounds") != std::string::npos) invalidSeen = true;
    EXPECT_TRUE(invalidSeen);
    const std::string saved = ReadWholeFile(path);
    // The 4 is the number of points: the first coordinate would be 5.
    EXPECT_NE(saved.find("PolyClosed=4"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Root=\"Amp\""), std::string::npos) << saved;
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

// The bar's Save writes the shape as drawn (its bounds with it), and a
// Close right after asks nothing: nothing is left unsaved.
TEST_F(ShapeEditingPath, SaveFromTheBarLeavesNothingToAskAboutOnClose) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    ShapeEditorView() = ShapeEditorViewState();
    ShapeEditorView().zoom = 1;
    std::string written;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Blank");
      ShapeEditorView().scrollX = ShapeEditorView().scrollY = 0;
      Tool(user, editor, 17570);  // Rectangle
      Drag(user, editor.DrawingArea(), {40, 40}, {121, 79});
      QToolButton* save = editor.ToolButton(kCmdShapeSave);
      ASSERT_NE(save, nullptr);
      user.Click(save, save->rect().center());
      // Read before Close is clicked, so the contents can only come from the bar's Save.
      written = ReadWholeFile(path);
      // A save list now would be the fault (with the warnings about the
      // circuit's shapes the fixture lacks): answered, and seen.
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      auto* close = editor.Item<QPushButton>(kShapeCloseButton);
      user.Click(close, close->rect().center());
    });
    EXPECT_TRUE(chosen);
    // Waits for the window to go and not for the answers, since here one answer is expected to
    // stay unused.
    EXPECT_TRUE(user.WaitUntil([&] { return DialogTitled("Shape Editor") == nullptr; }));
    // DialogsAnswered turns true once the waiting answers are used up. The leftover "Don't Save"
    // keeps it false, which proves that the question did not come.
    EXPECT_FALSE(user.DialogsAnswered()) << "the editor asked to save what it had saved";
    // The file holds the drawn rectangle, snapped to the grid, in its shape.
    EXPECT_NE(written.find("Name=Blank\r\nRectangle=40,40,120,80\r\n"), std::string::npos) << written;
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

// The object list's text tool asks for the text in the shape text dialog:
// the text typed there, read upwards, becomes the shape's text object.
// A block's rows in the object list show each pin's style as a picture,
// not as its name: the clock pin's row and the bubble pin's row look apart.
TEST_F(ShapeEditingPath, ObjectListRowsShowPinStylePictures) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    UseFixtureLibrary();
    // Added after the fixture was saved, so this shape exists in memory and not in the file. The
    // name index is rebuilt below to include it.
    ShapeDef* gate = ShapeLibraries().At(0)->AddShape("Gate");
    ShapeObject* block = AddShapeObject(*gate, kKindBlock);
    block->rect = {0, 0, 16, 32};
    // Each pin is style, x, y. The block spans x from 0 to 16, so -8 is 8 units outside its left
    // edge and 24 is 8 units outside its right edge.
    block->pins = {
        {kPinStyleClock, -8, 8}, {kPinStyleInv, -8, 24}, {kPinStyleLine, 24, 8}, {kPinStyleLine, 24, 24}};
    ShapeLibraries().At(0)->BuildNameIndex();
    std::vector<QImage> rows;
    std::vector<std::string> texts;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Gate");
      WhenShown objects("Objects", [&](QWidget* window) {
        // Three rows cover the three different styles, as the fourth pin repeats the third's. A
        // row that is not found is skipped, and the size check after the run reports it.
        for (int r = 0; r < 3; ++r)
          if (auto* row = window->findChild<QToolButton*>(QStringLiteral("row%1").arg(r))) {
            rows.push_back(row->grab().toImage());
            texts.push_back(row->text().toStdString());
          }
        auto* close = dynamic_cast<CObjectEditDlg*>(window)->Item<QPushButton>(kObjectCloseButton);
        user.Click(close, close->rect().center());
      });
      auto* edit = editor.Item<QPushButton>(kCmdEditObjects);
      user.Click(edit, edit->rect().center());
      user.Pump();
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      user.Click(editor.Item<QPushButton>(kShapeCloseButton),
                 editor.Item<QPushButton>(kShapeCloseButton)->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_EQ(rows.size(), 3u);
    // Empty texts rule out the style's name on the button, so the difference between the images
    // below must come from what is drawn.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", ""}));
    // QImage compares by content, pixel for pixel, so two separately grabbed but equal pictures
    // would count as the same.
    EXPECT_NE(rows[0], rows[1]);  // Clock and Inv
    EXPECT_NE(rows[0], rows[2]);  // Clock and Line
    // A picture, not a blank button: it holds the pin's dark line.
    int dark = 0;
    for (int y = 0; y < rows[2].height(); ++y)
      for (int x = 0; x < rows[2].width(); ++x) dark += qGray(rows[2].pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(dark, 8);
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Three levels of windows are involved: the editor, its object list and the text dialog opened
// from that list. Each watcher is created before the click that opens its window.
TEST_F(ShapeEditingPath, TextToolAsksForTheTextAndItsDirection) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    UseFixtureLibrary();
    // Starts as true, the value the check refuses, so the test fails if the text dialog did not
    // open.
    bool asked = false, fieldsOffered = true;
    std::string text;
    int up = -1;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Blank");
      ShapeDef* shape = editor.Model().currentShape;
      ASSERT_NE(shape, nullptr);
      WhenShown objects("Objects", [&](QWidget* window) {
        auto* dialog = dynamic_cast<CObjectEditDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        WhenShown ask("Text", [&](QWidget* textDialog) {
          asked = true;
          // Controls are looked up by object name, which is their number written as text. This
          // list must be absent when the dialog is opened for a shape's text.
          fieldsOffered = textDialog->findChild<QListWidget*>("114") != nullptr;
          auto* edit = textDialog->findChild<QLineEdit*>("116");
          ASSERT_NE(edit, nullptr);
          user.Click(edit, edit->rect().center());
          for (QChar c : QString("GAIN")) user.Key(static_cast<Qt::Key>(c.unicode()));
          auto* vertical = textDialog->findChild<QAbstractButton*>("12138");
          ASSERT_NE(vertical, nullptr);
          // Aims near the left edge, where a check box or radio button has its mark. In a wide
          // widget the centre can lie beyond the label, where Qt's buttons of that kind take no
          // click.
          user.Click(vertical, QPoint(6, vertical->height() / 2));
          user.Click(Named<QPushButton>(textDialog, "OK"), Named<QPushButton>(textDialog, "OK")->rect().center());
        });
        QToolButton* tool = dialog->ToolButton(kCmdTextTool);
        ASSERT_NE(tool, nullptr);
        user.Click(tool, tool->rect().center());
        auto* close = dialog->Item<QPushButton>(kObjectCloseButton);
        user.Click(close, close->rect().center());
      });
      auto* edit = editor.Item<QPushButton>(kCmdEditObjects);
      user.Click(edit, edit->rect().center());
      user.Pump();
      // Blank starts without objects, so a text object found here is the one the tool has just
      // made.
      for (const ShapeObject& object : shape->objects)
        if (object.kind == kKindText) {
          text = object.text;
          up = object.textUp;
        }
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      user.Click(editor.Item<QPushButton>(kShapeCloseButton), editor.Item<QPushButton>(kShapeCloseButton)->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fieldsOffered);
    EXPECT_EQ(text, "gain");  // the keys type small letters
    EXPECT_EQ(up, 1);
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

// Covers what the mouse does beyond a plain drag: placing corners by clicks, pulling a band,
// copying with Ctrl held and panning with the right button. All positions rely on zoom 1 and zero
// scroll, set before the first click.
TEST_F(ShapeEditingPath, DrawsPolygonsSelectsByBandCopiesByCtrlDragAndPans) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    UseFixtureLibrary();
    ShapeEditorView() = ShapeEditorViewState();
    ShapeEditorView().zoom = 1;
    std::vector<ShapePoint> closed;
    int selectedByBand = 0, afterCopy = 0, sourcesKept = 0;
    int scrolledX = 0, bandShown = 0;
    double zoomed = 0;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      SelectShape(user, editor.Tree(), "Blank");
      ShapeDef* shape = editor.Model().currentShape;
      ASSERT_NE(shape, nullptr);
      QWidget* area = editor.DrawingArea();
      ShapeEditorView().scrollX = ShapeEditorView().scrollY = 0;
      // A closed polygon: a click per corner, ended by a click on the first.
      Tool(user, editor, 17588);
      // The last click is one pixel off the first corner and still closes the polygon. It adds no
      // point of its own: four clicks leave three points.
      for (QPoint corner : {QPoint(40, 40), QPoint(120, 40), QPoint(120, 120), QPoint(41, 41)})
        user.Click(area, corner);
      if (shape->ObjectCount() == 1) closed = shape->objects[0].points;
      // While a band is dragged its outline shows in the area.
      Tool(user, editor, kCmdSelect);
      {
        // Drag would run through to the release, but the outline must be measured while the button
        // is still down, so the events are sent one by one.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
          QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
          QApplication::sendEvent(area, &event);
        };
        // The polygon reaches no further than 120 in either direction, so this press lands on
        // empty ground.
        send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);
        user.Pump();
        const int idle = DarkPixels(area);  // the press has taken the selection away
        send(QEvent::MouseMove, {200, 180}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, {250, 200}, Qt::NoButton, Qt::LeftButton);
        user.Pump();
        // Subtracting the earlier count removes the polygon and the rest of the area, leaving the
        // pixels the band has added.
        bandShown = DarkPixels(area) - idle;
        send(QEvent::MouseButtonRelease, {250, 200}, Qt::LeftButton, Qt::NoButton);
        user.Pump();
      }
      // A band around everything selects it; Ctrl-drag moves copies.
      user.Click(area, {300, 300});  // nothing there: nothing selected
      Drag(user, area, {20, 20}, {200, 200});
      for (const ShapeObject& object : shape->objects) selectedByBand += object.Selected() ? 1 : 0;
      // Inside the triangle, where x is greater than y, so the press takes hold of the selected
      // polygon. The copy goes 80 to the right.
      Drag(user, area, {80, 60}, {160, 60}, Qt::ControlModifier);
      afterCopy = shape->ObjectCount();
      // The first object must still begin at x 40; had the original been moved instead, it would
      // begin at 120.
      if (afterCopy == 2) sourcesKept = shape->objects[0].points[0].x == 40 ? 1 : 0;
      // A right drag pans the view.
      auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
      };
      // Pulling the drawing 40 pixels to the left raises the scroll by 40, from 0.
      send(QEvent::MouseButtonPress, {300, 300}, Qt::RightButton, Qt::RightButton);
      send(QEvent::MouseMove, {260, 300}, Qt::NoButton, Qt::RightButton);
      send(QEvent::MouseButtonRelease, {260, 300}, Qt::RightButton, Qt::NoButton);
      user.Pump();
      // Read before the zoom step, so that a scroll change made by zooming cannot enter the
      // result.
      scrolledX = ShapeEditorView().scrollX;
      Tool(user, editor, kCmdZoomIn);
      zoomed = ShapeEditorView().zoom;
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      user.Click(editor.Item<QPushButton>(kShapeCloseButton), editor.Item<QPushButton>(kShapeCloseButton)->rect().center());
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(closed, (std::vector<ShapePoint>{{40, 40}, {120, 40}, {120, 120}}));
    // The whole outline is 2 * (100 + 50) = 300 pixels; asking for more than 200 leaves room for
    // gaps or lighter pixels in the line.
    EXPECT_GT(bandShown, 200);  // the band's sides, 100 by 50 pixels
    EXPECT_EQ(selectedByBand, 1);
    EXPECT_EQ(afterCopy, 2);
    EXPECT_EQ(sourcesKept, 1);
    EXPECT_EQ(scrolledX, 40);
    // One zoom step doubles the scale, from 1 to 2.
    EXPECT_EQ(zoomed, 2);
    RestoreLibraries();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
