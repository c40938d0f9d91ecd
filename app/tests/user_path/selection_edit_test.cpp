// The schematic's editing tools as a user reaches them: a rubber band
// dragged over a part selects it, Rotate from the Edit menu turns it and
// Undo takes the turn back; a part dragged by the mouse moves on the grid
// as one undo step; Step copies the selection through its dialog and Rename
// Components renames every part, both written by a save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <algorithm>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class SelectionEditPath : public UserPathFixture {
 protected:
  static DrawingItem* Part(CCirWindowView* view, const char* name) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == name)
        return item;
    }
    return nullptr;
  }
  static int Parts(CCirWindowView* view) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next)
      count += static_cast<DrawingItem*>(n)->kind == kItemComponent;
    return count;
  }
  // The example with its part RL named 9RL, a name that does not start
  // with a letter; the file's path.
  std::string BadlyNamedExample() {
    const std::string file = Example("rc_lowpass_schematic.cir");
    std::string text = ReadWholeFile(file);
    const std::size_t at = text.find("\nV=RL\r\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, 7, "\nV=9RL\r\n");
    dir_.Write("rc_lowpass_schematic.cir", text);
    return file;
  }
  // Chooses Analysis > Transient... in the example's window once it can be,
  // and waits until the answers arranged before are given; its view.
  static CCirWindowView* StartTransient(UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    if (!FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at)) return nullptr;
    if (!user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; }))
      return nullptr;
    if (!user.ChooseMenu("Analysis", "Transient...")) return nullptr;
    return user.WaitUntil([&] { return user.DialogsAnswered(); }) ? view : nullptr;
  }
};

TEST_F(SelectionEditPath, BandRotateUndoMoveStepAndRename) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    // Nothing selected: the selection commands are greyed.
    EXPECT_FALSE(user.FindMenuItem("Edit", "Rotate").enabled);

    // A band around R1 selects it and stays as the selection rectangle.
    Drag(user, view, at - QPoint(30, 15), at + QPoint(30, 15));
    ASSERT_NE(Part(view, "R1"), nullptr);
    EXPECT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    EXPECT_NE(view->Document()->selectionRect.left, -1);
    EXPECT_FALSE(Part(view, "RL")->style.flags & kStyleSelected);

    // Rotate from the Edit menu turns it a quarter; Undo turns it back.
    ASSERT_TRUE(user.FindMenuItem("Edit", "Rotate").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Rotate"));
    EXPECT_EQ(Part(view, "R1")->rotation, 3);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Rotate"));
    EXPECT_EQ(Part(view, "R1")->rotation, 0);

    // Dragging the selected part moves it on the grid, one undo step.
    const int x = Part(view, "R1")->x, y = Part(view, "R1")->y;
    user.Click(view, at);
    Drag(user, view, at, at + QPoint(40, 40));
    EXPECT_EQ(Part(view, "R1")->x, x + 40);
    EXPECT_EQ(Part(view, "R1")->y, y + 40);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Move"));
    EXPECT_EQ(Part(view, "R1")->x, x);

    // Step with its dialog's first counts (one copy across) copies R1 as R2.
    user.Click(view, at);
    const int before = Parts(view);
    user.AnswerDialog("Step", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Step"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(Parts(view), before + 1);
    ASSERT_NE(Part(view, "R2"), nullptr);
    EXPECT_GT(Part(view, "R2")->x, x);
    EXPECT_EQ(Part(view, "R2")->y, y);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("\nV=R2\r\n"), std::string::npos);

    // Rename Components numbers every resistor: RL goes.
    user.AnswerDialog("Rename Components", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Rename Components"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(Part(view, "RL"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("\nV=RL\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\nV=R3\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Rename Components also renames the parts an analysis plots, and Edit >
// Undo Rename Components takes the plot's expression back with the names:
// both checked in the saved file.
TEST_F(SelectionEditPath, RenameFollowsThePlotExpressionAndUndoTakesItBack) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  std::string text = ReadWholeFile(file);
  const std::size_t y = text.find("YExp=V(IN)");
  ASSERT_NE(y, std::string::npos);
  text.replace(y, 10, "YExp=I(RL)*2");
  dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.AnswerDialog("Rename Components", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Rename Components"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_EQ(Part(view, "RL"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\nV=R2\r\n"), std::string::npos);
    EXPECT_NE(saved.find("YExp=I(R2)*2\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("I(RL)"), std::string::npos);

    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Rename Components"));
    EXPECT_NE(Part(view, "RL"), nullptr);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\nV=RL\r\n"), std::string::npos);
    EXPECT_NE(saved.find("YExp=I(RL)*2\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A part named against the rules stops the run's generation with the
// question whether to rename the parts; Yes opens Rename Components, the
// parts get fresh names and the analysis starts on them.
TEST_F(SelectionEditPath, AnsweringYesToTheNameQuestionRenamesThePartsAndRuns) {
  const std::string file = BadlyNamedExample();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    user.AnswerDialog("", "Yes");
    user.AnswerDialog("Rename Components", "OK");
    CCirWindowView* view = StartTransient(user);
    ASSERT_NE(view, nullptr);
    bool asked = false;
    for (const std::string& seen : user.MessagesSeen()) asked |= seen.find("9RL") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(Part(view, "9RL"), nullptr);
    EXPECT_NE(Part(view, "R2"), nullptr);
    // The generation on the new names went through: the limits are up.
    EXPECT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") != nullptr; }));
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(frame, nullptr);
    // While the analysis is open its circuit is not exported.
    frame->mdiArea()->setActiveSubWindow(frame);
    EXPECT_FALSE(user.FindMenuItem("File", "PCB Netlist").enabled);
    if (QWidget* open = user.FindWindow("Transient Analysis Limits")) open->close();
    user.Pump(200);
    frame->mdiArea()->setActiveSubWindow(frame);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\nV=R2\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("9RL"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// Cancelling the Rename Components dialog leaves the schematic as it was:
// generation asks again, and No there refuses the run with the old names.
TEST_F(SelectionEditPath, CancellingTheRenameAfterTheNameQuestionKeepsTheSchematic) {
  const std::string file = BadlyNamedExample();
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    user.AnswerDialog("", "Yes");
    user.AnswerDialog("Rename Components", "Cancel");
    user.AnswerDialog("", "No");
    CCirWindowView* view = StartTransient(user);
    ASSERT_NE(view, nullptr);
    user.Pump(200);
    EXPECT_NE(Part(view, "9RL"), nullptr);
    EXPECT_FALSE(view->Document()->CanUndo());
    EXPECT_FALSE(view->Document()->modified);
    EXPECT_EQ(user.FindWindow("Transient Analysis Limits"), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// File > PCB Netlist with its rename option renames the parts for the
// netlist only: the written files name the new names, and the schematic
// and its undo list are left as they were.
TEST_F(SelectionEditPath, APcbNetlistWithRenameNamesTheNewNamesAndKeepsTheSchematic) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string netlist = dir_.Path("board.NET");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("File", "PCB Netlist...").enabled; }));
    CCirDoc* doc = view->Document();
    const std::string undoBefore = doc->UndoMenuText(), redoBefore = doc->RedoMenuText();
    user.AnswerDialogStep("PCB Netlist", "", "Rename the components first");
    user.AnswerDialogWithText("PCB Netlist", netlist, "OK");
    user.AnswerDialog("Rename Components", "OK");
    ASSERT_TRUE(user.ChooseMenu("File", "PCB Netlist..."));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    user.Pump(200);
    // The netlist is written; its report names every part by its new name
    // (this program has no package for them).
    EXPECT_NE(ReadWholeFile(netlist).find("GND"), std::string::npos);
    const std::string report = ReadWholeFile(dir_.Path("board.ERR"));
    EXPECT_NE(report.find("'R2' has no Package"), std::string::npos) << report;
    EXPECT_EQ(report.find("'RL'"), std::string::npos) << report;
    EXPECT_NE(Part(view, "RL"), nullptr);
    EXPECT_EQ(Part(view, "R2"), nullptr);
    EXPECT_EQ(doc->UndoMenuText(), undoBefore);
    EXPECT_EQ(doc->RedoMenuText(), redoBefore);
  });
  EXPECT_EQ(status, 0);
}

// A wire drawn with the Wire tool is one undo step; Delete and Cut Wires
// keeps a selected wire's piece outside the selection box; a rectangle
// drawn with its tool is resized by dragging its corner handle.
TEST_F(SelectionEditPath, WireAndRectangleDrawnAndResizedWithTheMouse) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    auto tool = [&](int command) {
      QToolButton* button = nullptr;
      const bool found = user.WaitUntil([&] {
        button = WindowBarButton(view, command);
        return button && button->isEnabled();
      });
      if (found) user.Click(button, button->rect().center());
      return found && view->Document()->tool == command;
    };
    CNodeList& items = view->Document()->circuit.items;
    const int before = items.count;
    ASSERT_TRUE(tool(kCmdWire));
    const QPoint from(300, 300);
    Drag(user, view, from, from + QPoint(80, 40));
    EXPECT_EQ(items.count, before + 2);  // an L of two wires
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Wire"));
    EXPECT_EQ(view->Document()->circuit.items.count, before);

    // A straight wire, a band over its right half, then Delete and Cut
    // Wires: the piece outside the band stays, shortened to the band's edge.
    Drag(user, view, from, from + QPoint(80, 0));
    ASSERT_EQ(items.count, before + 1);
    auto* wire = static_cast<DrawingItem*>(items.tail);
    ASSERT_EQ(wire->kind, kItemWire);
    const int left = std::min(wire->x, wire->endX), right = std::max(wire->x, wire->endX);
    ASSERT_TRUE(tool(kCmdSelect));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Delete and Cut Wires").enabled);
    Drag(user, view, from + QPoint(40, -10), from + QPoint(120, 10));
    ASSERT_TRUE(wire->style.flags & kStyleSelected);
    ASSERT_TRUE(user.FindMenuItem("Edit", "Delete and Cut Wires").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Delete and Cut Wires"));
    ASSERT_EQ(items.count, before + 1);
    wire = static_cast<DrawingItem*>(items.tail);
    EXPECT_EQ(std::min(wire->x, wire->endX), left);
    EXPECT_LT(std::max(wire->x, wire->endX), right);
    EXPECT_FALSE(wire->style.flags & kStyleSelected);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Clear"));
    EXPECT_EQ(std::max(static_cast<DrawingItem*>(items.tail)->x, static_cast<DrawingItem*>(items.tail)->endX),
              right);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Wire"));
    EXPECT_EQ(items.count, before);

    ASSERT_TRUE(tool(kCmdRect));
    Drag(user, view, from, from + QPoint(60, 40));
    auto* box = static_cast<DrawingItem*>(view->Document()->circuit.items.tail);
    ASSERT_EQ(box->kind, kItemGraphicObject);
    const int width = box->endX - box->x;
    EXPECT_GT(width, 0);
    ASSERT_TRUE(tool(kCmdSelect));
    // The new rectangle is selected: its bottom-right handle widens it.
    Drag(user, view, from + QPoint(60, 40), from + QPoint(100, 40));
    EXPECT_EQ(box->endX - box->x, width + 40);
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Resize Object").found);
  });
  EXPECT_EQ(status, 0);
}

// Enter in the circuit window edits the one selected part: its attribute
// dialog opens.
TEST_F(SelectionEditPath, EnterEditsTheSelectedPart) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    user.Click(view, at);
    ASSERT_NE(Part(view, "R1"), nullptr);
    ASSERT_TRUE(Part(view, "R1")->style.flags & kStyleSelected);
    view->setFocus();
    user.AnswerDialog("Resistor", "OK");
    user.Key(Qt::Key_Return);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 3000));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
