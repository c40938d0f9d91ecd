// The day's component of one's own, in the running program: a shape drawn
// in the Shape Editor, a component made of it in the Component Editor, the
// libraries saved, and the component placed from the Component menu. (Its
// own file: the editors' headers and the plot windows' cannot share one.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <tuple>

#include "app/tests/user_path/desktop_day_pictures.h"
#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/desktop_day_drawing.h"
#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/component_editor_window.h"
#include "desktop/library_windows/component_preview_frame.h"
#include "desktop/library_windows/shape_editor_window.h"
#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"

namespace orvx::testing {
namespace {

class DesktopDayParts : public UserPathFixture {
 protected:
  static std::string Pictures() { return DayPictures(); }
  static void Picture(UserPath& user, const std::string& folder, const std::string& step, QWidget* window = nullptr) {
    DayPicture(user, folder, step, window);
  }
};

// Step 7, last part: a shape drawn in the Shape Editor (a new shape in a
// shape library of one's own, its rectangle dragged out with the Rectangle
// tool), a component made of it in the Component Editor (a group, a part,
// its name, the resistor's definition, the new shape, its two pins clicked
// onto the preview), the library saved on closing, and the new component
// placed from the Component menu into a new circuit, where it runs.
TEST_F(DesktopDayParts, ToolsMakeAComponentWithANewShapeAndPlaceIt) {
  const std::string pictures = Pictures();
  const std::string file = Example("rc_lowpass.cir");
  const std::string shapes = dir_.Path("day.shp");
  const std::string standard = dir_.Path("standard.cmp");
  std::string savedShapes, savedParts, printedOutput;
  int placed = 0;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    // The shape library of one's own, beside the program's.
    {
      ShapeLibrary* library = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), shapes.c_str()));
      ASSERT_NE(library, nullptr);
      library->header.writable = 1;
      library->AddShape("Blank");
      library->BuildNameIndex();
      ASSERT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    }
    bool drawn = false;
    QTimer shapeEditor;
    shapeEditor.setInterval(20);
    QObject::connect(&shapeEditor, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CShapeEditDlg*>(DialogTitled("Shape Editor"));
      if (!editor || drawn) return;
      drawn = true;
      QMetaObject::invokeMethod(qApp, [&, editor] {
        QTreeWidget* tree = editor->Tree();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
          if ((*it)->text(0).toStdString().rfind("Blank", 0) == 0 && (*it)->parent() &&
              (*it)->parent()->text(0).toStdString().rfind(shapes, 0) == 0) {
            tree->scrollToItem(*it);
            user.Click(tree->viewport(), tree->visualItemRect(*it).center());
          }
        user.AnswerDialogWithKeys("New Shape", "DayRes", "OK");
        if (auto* add = editor->Item<QPushButton>(kCmdShapeNewShape)) user.Click(add, add->rect().center());
        QToolButton* rectangle = editor->EditButton(17570);
        if (rectangle) user.Click(rectangle, rectangle->rect().center());
        QWidget* area = editor->DrawingArea();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
          QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
          QApplication::sendEvent(area, &event);
        };
        const QPoint from(40, 40), to(105, 72);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
          send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        user.Pump(100);
        Picture(user, pictures, "07_shape_drawn", editor);
        user.AnswerDialog("Shape Editor", "Save");  // the save list, its file ticked
        if (auto* close = editor->Item<QPushButton>(kShapeCloseButton)) user.Click(close, close->rect().center());
      }, Qt::QueuedConnection);
    });
    shapeEditor.start();
    ASSERT_TRUE(user.ChooseMenu("Windows", "Shape Editor..."));
    ASSERT_TRUE(user.WaitUntil([&] { return drawn && !ShapeEditorOpen() && user.DialogsAnswered(); }));
    shapeEditor.stop();
    savedShapes = ReadWholeFile(shapes);

    // The component libraries give way to one of one's own (the editor
    // makes it in the root folder).
    std::vector<std::string> programLibraries;
    for (int i = 0; i < ComponentLibraryCount(); ++i) programLibraries.push_back(GetComponentLibrary(i)->header.fileName);
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    bool made = false;
    QTimer componentEditor;
    componentEditor.setInterval(20);
    QObject::connect(&componentEditor, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CCompEditorDlg*>(DialogTitled("Component Editor"));
      if (!editor || made) return;
      made = true;
      QMetaObject::invokeMethod(qApp, [&, editor] {
        const auto press = [&](int command) {
          if (QToolButton* button = editor->ToolButton(command)) user.Click(button, button->rect().center());
        };
        const auto choose = [&](int list, const QString& text) {
          auto* box = editor->Item<QComboBox>(list);
          if (!box) return;
          QTest::qWait(QApplication::keyboardInputInterval() + 20);
          box->setFocus();
          QTest::keyClicks(box, text);
          user.Pump();
        };
        user.AnswerDialogWithKeys("Add Group", "Day", "OK");
        press(kCmdAddGroup);
        press(kCmdAddPart);
        auto* name = editor->Item<QLineEdit>(kCompNameEdit);
        user.Click(name, name->rect().center());
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "DAYR");
        QTest::keyClick(name, Qt::Key_Return);
        user.Pump();
        choose(kCompDefinitionList, "Resistor");
        choose(kCompShapeList, "DayRes");
        // The pins at the rectangle's left and right edges.
        CompPreviewFrame* preview = editor->Preview();
        for (const QPoint at : {QPoint(0, 8), QPoint(32, 8)}) user.Click(preview, preview->ToFrame(at.x(), at.y()));
        user.Pump(100);
        Picture(user, pictures, "07_component_made", editor);
        user.AnswerDialog("Component Editor", "Save");  // the save list, its file ticked
        if (QPushButton* close = Named<QPushButton>(editor, "Close")) user.Click(close, close->rect().center());
      }, Qt::QueuedConnection);
    });
    componentEditor.start();
    ASSERT_TRUE(user.ChooseMenu("Windows", "Component Editor..."));
    ASSERT_TRUE(user.WaitUntil([&] { return made && !IsComponentEditorOpen() && user.DialogsAnswered(); }));
    componentEditor.stop();
    savedParts = ReadWholeFile(standard);

    // A new circuit, the component from the Component menu, a click.
    user.AnswerDialog("New", "OK");  // a schematic circuit, the first kind
    user.Key(Qt::Key_N, Qt::ControlModifier);
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("circuit1")) != nullptr; }));
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    ASSERT_TRUE(frame && frame->view);
    // The pane under the window's middle takes the click.
    QWidget* view = frame->view->childAt(frame->view->rect().center());
    if (!view) view = frame->view;
    const QPoint at = view->rect().center();
    QTest::mouseMove(view, at);
    ASSERT_TRUE(user.ChooseMenu("Component", "Day > DAYR")) << [&] {
      std::string all;
      for (const std::string& item : user.MenuItems("Component")) all += item + "|";
      return all;
    }();
    QTest::mouseMove(view, at);
    user.Pump();
    user.Click(view, at);
    user.Pump(100);
    for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
      if (auto* circuit = dynamic_cast<CCirDoc*>(doc))
        for (CNode* n = circuit->circuit.items.head; n; n = n->next)
          if (auto* item = static_cast<DrawingItem*>(n); item->kind == kItemComponent)
            placed += static_cast<ComponentItem*>(item)->definition &&
                      static_cast<ComponentItem*>(item)->definition->name == "DAYR";
    Picture(user, pictures, "07_component_placed");
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;

    // It runs: a 5 V battery across it (2k), a ground; the transient's
    // operating point has 5 V / 2k = 2.5 mA through it. (The program's
    // libraries beside one's own again, for the battery and the ground.)
    for (const std::string& name : programLibraries)
      if (const int index = AddComponentLibrary(name.c_str()); index >= 0) LoadComponentFileCommand(index);
    ResolveComponentShapes();
    QWidget* circuit = CircuitViewIn(window);
    ASSERT_NE(circuit, nullptr);
    ASSERT_TRUE(HasPart(circuit, "R1"));
    const QPoint left = PartPinPoint(circuit, "R1", 0);
    const QPoint ground(left.x() + 96, left.y() + 160);
    PlacePartByKey(user, circuit, Qt::Key_B, left.x() - 96, left.y() + 64);
    PlacePartByKey(user, circuit, Qt::Key_G, ground.x(), ground.y());
    ASSERT_TRUE(HasPart(circuit, "V1"));
    for (const auto& [part, title, keys] : {std::tuple{"R1", "DAYR", "2k"}, std::tuple{"V1", "Battery", "5"}}) {
      user.AnswerDialogWithKeys(title, keys, "OK");
      user.DoubleClick(circuit, PartMiddleOnScreen(circuit, part));
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); })) << part;
    }
    // Each wire runs clear of the other pins: a wire drawn across a pin
    // connects to it.
    const auto wire = [&](QPoint from, QPoint corner, QPoint to) {
      const auto screen = [&](QPoint p) { return DrawingPointOnScreen(circuit, p.x(), p.y()); };
      return DrawWire(user, circuit, screen(from), screen(corner)) &&
             DrawWire(user, circuit, screen(corner), screen(to));
    };
    const QPoint v0 = PartPinPoint(circuit, "V1", 0), v1 = PartPinPoint(circuit, "V1", 1);
    const QPoint r0 = PartPinPoint(circuit, "R1", 0), r1 = PartPinPoint(circuit, "R1", 1);
    ASSERT_TRUE(wire(v0, QPoint(v0.x(), r0.y()), r0));
    ASSERT_TRUE(wire(r1, QPoint(r1.x(), ground.y()), ground));
    ASSERT_TRUE(wire(v1, QPoint(v1.x(), ground.y()), QPoint(r1.x(), ground.y())));
    Picture(user, pictures, "07_component_wired");
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    user.Key(Qt::Key_F2);
    const std::string output = dir_.Path("circuit1.TNO");
    ASSERT_TRUE(user.WaitUntil([&] { return ReadWholeFile(output).find("Resistor Operating Point") != std::string::npos; }, 20000))
        << [&] {
             std::string all;
             for (const std::string& m : user.MessagesSeen()) all += m + "|";
             return all;
           }();
    user.Pump(300);
    Picture(user, pictures, "07_component_runs");
    printedOutput = ReadWholeFile(output);
    ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
    // The circuits drawn with the day's parts go before the libraries that
    // hold their definitions do (a window left open would draw them freed).
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* frame = dynamic_cast<CMDIFrame*>(widget)) {
        if (CMDIView* view = frame->view)
          if (auto* doc = dynamic_cast<CCirDoc*>(view->Document())) doc->modified = false;
        frame->close();
      }
    user.Pump(300);
    // The program's libraries outlive this run: as they were.
    RemoveAllLibraries();
    CurrentPlacementComp() = nullptr;
    LoadAllLibraries();
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  });
  EXPECT_EQ(status, 0);
  EXPECT_NE(savedShapes.find("DayRes"), std::string::npos) << savedShapes;
  EXPECT_NE(savedParts.find("Name=DAYR"), std::string::npos) << savedParts;
  EXPECT_NE(savedParts.find("DayRes"), std::string::npos) << savedParts;
  EXPECT_NE(savedParts.find("Definition=Resistor"), std::string::npos) << savedParts;
  EXPECT_NE(savedParts.find("PinCnt=2"), std::string::npos) << savedParts;
  EXPECT_EQ(placed, 1);
  // The resistor's pin current in its operating-point table.
  const std::size_t table = printedOutput.find("Resistor Operating Point Values");
  ASSERT_NE(table, std::string::npos) << printedOutput;
  const std::size_t row = printedOutput.find("\nIr ", table);
  ASSERT_NE(row, std::string::npos) << printedOutput.substr(table);
  EXPECT_NEAR(std::stod(printedOutput.substr(row + 4)), 2.5e-3, 1e-9) << printedOutput.substr(table, 400);
}

}  // namespace
}  // namespace orvx::testing
