// Edit > Make Macro as a user reaches it: a band drawn around the load of
// the RC low-pass (C1, RL and their grounds) and the command chosen; the
// file dialog takes the macro's name, the load goes into the macro file,
// Macro.cmp gets its definition and one macro part stands in its place.
// The circuit with the macro runs to the same numbers as the flat one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <filesystem>
#include <string>

#include "app/tests/user_path/user_library_folder.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class MakeMacroPath : public UserPathFixture {
 protected:
  // The low-pass with its OUT label on R1's right pin: the label stays
  // outside a box drawn around the load, so the node keeps its name. A
  // second label VOUT names the same node, so the pin's name is asked for.
  std::string Fixture(const std::string& extraText = "") {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    const std::string from = "Text=\"OUT\"\r\nPx=192,80\r\n";
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, from.size(), "Text=\"OUT\"\r\nPx=128,80\r\n");
    const std::size_t end = text.find("\r\n\r\n", at);
    EXPECT_NE(end, std::string::npos);
    if (end != std::string::npos)
      text.insert(end + 4, "[Grid Text]\r\nText=\"VOUT\"\r\nPx=128,80\r\nGridSnap=True\r\n\r\n" + extraText);
    flat_ = text;
    dir_.Write("rc.cir", text);
    return dir_.Path("rc.cir");
  }
  static int Count(CCirWindowView* view, const char* part) {
    int count = 0;
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      count += item->kind == kItemComponent && std::string(GetAttributeText(item, kAttrIdPart)) == part;
    }
    return count;
  }
  static const ComponentItem* MacroPart(CCirWindowView* view) {
    for (CNode* n = view->Document()->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent) continue;
      auto* part = static_cast<const ComponentItem*>(item);
      if (part->definition && part->definition->type == 22) return part;
    }
    return nullptr;
  }
  // The window point of a drawing point of the view's current page.
  static QPoint At(CCirWindowView* view, int x, int y) {
    const int pane = view->Model().currentPane;
    const CircuitPage* page = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    return QPoint(area.left + x - page->scrollX[pane], area.top + y - page->scrollY[pane]);
  }
  // Macro.cmp goes into the user's library folder, the test's own.
  std::string MacroLibrary() const { return libraries_.Folder() + "/Macro.cmp"; }
  std::string flat_;
  UserLibraryFolder libraries_{dir_.Path("my_library")};
};

TEST_F(MakeMacroPath, TheLoadBecomesAMacroThatRunsLikeTheFlatCircuit) {
  const std::string file = Fixture();
  const std::string macro = dir_.Path("load.MAC");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries_.Use();
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "C1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    // Nothing selected yet: greyed.
    EXPECT_FALSE(user.FindMenuItem("Edit", "Make Macro").enabled);
    Drag(user, view, At(view, 160, 64), At(view, 272, 200));
    const UserPath::MenuEntry entry = user.FindMenuItem("Edit", "Make Macro");
    ASSERT_TRUE(entry.enabled);
    EXPECT_NE(entry.text.find("Ctrl+M"), std::string::npos) << entry.text;

    // Cancel in the file dialog changes nothing.
    user.AnswerDialog("Make Macro", "Cancel");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Make Macro"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(Count(view, "C1"), 1);
    EXPECT_FALSE(view->Document()->CanUndo());

    // Ctrl+M with the macro's name makes it; of the node's two names the
    // first offered is taken.
    user.AnswerDialogWithText("Make Macro", macro, "OK");
    user.AnswerDialog("Macro Pin Name", "OK");
    view->setFocus();
    user.Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("load") != nullptr; }))
        << ::testing::PrintToString(user.MessagesSeen());
    EXPECT_EQ(Count(view, "C1"), 0);
    EXPECT_EQ(Count(view, "RL"), 0);
    EXPECT_EQ(Count(view, "R1"), 1);
    const ComponentItem* part = MacroPart(view);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->x, 160);
    EXPECT_EQ(part->y, 64);
    EXPECT_EQ(std::string(GetAttributeText(part, kAttrIdFile)), macro);
    const ComponentDef* def = part->definition;
    EXPECT_EQ(def->name, "load");
    ASSERT_EQ(def->PinCount(), 1);
    EXPECT_EQ(def->pins[0].name, "OUT");
    EXPECT_EQ(def->pins[0].x, 0);
    EXPECT_EQ(def->pins[0].y, 2);
    EXPECT_EQ(def->labelX1, 24);
    EXPECT_EQ(def->labelX2, -24);
    // Pins on the left only: the box is moved in on that side.
    EXPECT_EQ(def->autoRect.left, 2);
    EXPECT_EQ(def->autoRect.right, 14);
    EXPECT_EQ(def->autoRect.bottom, 17);

    // The macro file holds the load and its pin label; Macro.cmp the
    // definition in its group.
    const std::string written = ReadWholeFile(macro);
    EXPECT_NE(written.find("\nV=C1\r\n"), std::string::npos);
    EXPECT_NE(written.find("\nV=RL\r\n"), std::string::npos);
    EXPECT_NE(written.find("Text=\"OUT\""), std::string::npos);
    EXPECT_NE(written.find("Text=\"load Macro"), std::string::npos);
    const std::string library = ReadWholeFile(MacroLibrary());
    EXPECT_NE(library.find("Macros"), std::string::npos) << library;
    EXPECT_NE(library.find("load"), std::string::npos);
    // The settings list Macro.cmp among the libraries of the next start.
    EXPECT_NE(ReadWholeFile(dir_.Path("orvx.dat")).find("Macro.cmp"), std::string::npos);

    // Saved, the circuit with the macro runs as the flat one does.
    auto* frame = dynamic_cast<CMDIFrame*>(user.FindWindow("rc.cir"));
    ASSERT_NE(frame, nullptr);
    frame->mdiArea()->setActiveSubWindow(frame);
    user.Pump();
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string withMacro = ReadWholeFile(file);
    EXPECT_EQ(withMacro.find("\nV=C1\r\n"), std::string::npos);
    const std::string flatRun = BatchOutput("rc.cir", flat_, "/T", ".TNO");
    const std::string macroRun = BatchOutput("rc.cir", withMacro, "/T", ".TNO");
    // Only the names of the load's parts differ: they are the macro's now.
    EXPECT_NE(macroRun.find("X1.RL"), std::string::npos) << macroRun;
    std::string renamed = macroRun;
    for (std::size_t at; (at = renamed.find("   X1.")) != std::string::npos;) renamed.replace(at, 6, "      ");
    EXPECT_FALSE(flatRun.empty());
    EXPECT_TRUE(renamed == flatRun) << renamed;

    // Undo brings the load back in one step.
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Make Macro"));
    EXPECT_EQ(Count(view, "C1"), 1);
    EXPECT_EQ(Count(view, "RL"), 1);
    EXPECT_EQ(MacroPart(view), nullptr);
  });
  EXPECT_EQ(status, 0);
}

// A statement inside the band that cannot be read stops the command when
// the macro's definitions are read: the message names it, and the circuit,
// Macro.cmp and the disk stay as they were.
TEST_F(MakeMacroPath, AMacroWhoseDefinitionsCannotBeReadIsNotMade) {
  const std::string file =
      Fixture("[Grid Text]\r\nText=\".DEFINE {X 1\"\r\nPx=200,120\r\nGridSnap=True\r\n\r\n");
  const std::string macro = dir_.Path("load.MAC");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    libraries_.Use();
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc", "C1", &view, &at));
    ASSERT_TRUE(ChooseSelectTool(user, view));
    Drag(user, view, At(view, 160, 64), At(view, 272, 200));
    user.AnswerDialogWithText("Make Macro", macro, "OK");
    user.AnswerDialog("Macro Pin Name", "OK");
    user.AnswerDialog("OV11 Error", "OK");
    ASSERT_TRUE(user.ChooseMenu("Edit", "Make Macro"));
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    bool named = false;
    for (const std::string& text : user.MessagesSeen()) named |= text.find("no closing '}'") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(user.MessagesSeen());
    EXPECT_EQ(Count(view, "C1"), 1);
    EXPECT_EQ(Count(view, "RL"), 1);
    EXPECT_EQ(MacroPart(view), nullptr);
    EXPECT_FALSE(view->Document()->CanUndo());
    EXPECT_FALSE(std::filesystem::exists(macro));
    EXPECT_EQ(user.FindWindow("load"), nullptr);
    EXPECT_EQ(ReadWholeFile(MacroLibrary()).find("load"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
