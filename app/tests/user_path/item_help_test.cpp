// Help, Link and Info on a part as a user reaches them: the circuit
// window's own tool-bar button puts the window in the mode, a click on R1
// asks for its help topic (shown in the program's own help window) or its
// web search (handed to the desktop); Info on a diode shows its .MODEL in the circuit's Text page.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTextBrowser>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "desktop/gui/mdi_frame.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "desktop/schematic_render/cir_tab_bar.h"
#include "desktop/windows/frame/help_window.h"
#include "desktop/windows/documents/lbr_view.h"
#include "desktop/windows/documents/text_edit_view.h"

namespace orvx::testing {
namespace {

constexpr int kHelpTool = 17567, kInfoTool = 17580, kLinkTool = 17592;

class ItemHelpPath : public UserPathFixture {
 protected:
  // The tool's button on the circuit window's own bar, once it is enabled.
  static QToolButton* ToolButton(UserPath& user, QWidget* view, int command) {
    QToolButton* found = nullptr;
    user.WaitUntil([&] {
      found = WindowBarButton(view, command);
      return found && found->isEnabled();
    });
    return found && found->isEnabled() ? found : nullptr;
  }
  // The editor a text window shows; null when none.
  static TextEditView* ShownEditor(QWidget* frame) {
    TextEditView* editor = nullptr;
    for (QWidget* w : frame ? frame->findChildren<QWidget*>() : QList<QWidget*>())
      if (auto* e = dynamic_cast<TextEditView*>(w); e && e->isVisible()) editor = e;
    return editor;
  }
  // The text window whose title holds `window` in Info mode, and a double
  // click on the line `row` (from 0) of its editor; false when the window
  // or its Info tool did not come.
  static bool InfoOnTextLine(UserPath& user, const char* window, int row) {
    QWidget* frame = nullptr;
    if (!user.WaitUntil([&] { return (frame = user.FindWindow(window)) != nullptr; })) return false;
    TextEditView* editor = ShownEditor(frame);
    QToolButton* info = editor ? ToolButton(user, editor, kInfoTool) : nullptr;
    if (!info) return false;
    user.Click(info, info->rect().center());
    user.DoubleClick(editor,
                     QPoint(editor->charWidth * 2, editor->lineHeight * row + editor->lineHeight / 2));
    return true;
  }
  static bool Opened(const UserPath& user, const std::string& part) {
    for (const std::string& url : user.OpenedUrls())
      if (url.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ItemHelpPath, HelpAndLinkModesOpenWhatAPartNames) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));

    QToolButton* help = ToolButton(user, view, kHelpTool);
    ASSERT_NE(help, nullptr) << "the Help tool is on the circuit window's bar and enabled";
    user.Click(help, help->rect().center());
    user.Click(view, at);
    // The part's topic in the program's own help window.
    EXPECT_TRUE(user.WaitUntil([&] {
      QTextBrowser* help = HelpWindowBrowser();
      return help && help->isVisible() && help->source().toString().contains("ov11.html#topic-");
    }));

    QToolButton* link = ToolButton(user, view, kLinkTool);
    ASSERT_NE(link, nullptr) << "the Link tool is on the circuit window's bar and enabled";
    const std::size_t before = user.OpenedUrls().size();
    user.Click(link, link->rect().center());
    user.Click(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.OpenedUrls().size() > before; }));
    const std::string& url = user.OpenedUrls().back();
    EXPECT_EQ(url.rfind("http", 0), 0u) << url;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ItemHelpPath, InfoOnAPartShowsItsModelInTheTextPage) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    CCirThread& circuit = view->Document()->circuit;
    ASSERT_EQ(circuit.GetCurrentPageOfView(view->Model().currentPane), circuit.GetPage(0, 0));

    QToolButton* info = ToolButton(user, view, kInfoTool);
    ASSERT_NE(info, nullptr) << "the Info tool is on the circuit window's bar and enabled";
    user.Click(info, info->rect().center());
    user.Click(view, at);

    // The model's page comes up with its statement selected; nothing of the
    // circuit changed.
    const CircuitPage* text = circuit.GetPage(0, 1);
    ASSERT_TRUE(text && text->textWindow);
    ASSERT_TRUE(
        user.WaitUntil([&] { return circuit.GetCurrentPageOfView(view->Model().currentPane) == text; }));
    std::int64_t start = 0, end = 0;
    text->textWindow->GetSelection(&start, &end);
    const std::string all = text->textWindow->GetText();
    ASSERT_LT(start, end);
    EXPECT_EQ(all.substr(static_cast<std::size_t>(start), 13), ".MODEL DRECT ");
    EXPECT_FALSE(view->Document()->modified);
  });
  EXPECT_EQ(status, 0);
}

// A macro part whose FILE names a section of its own circuit: Info shows
// that section's page rather than looking for a macro file.
TEST_F(ItemHelpPath, InfoOnAMacroNamedLikeASectionShowsThatSection) {
  std::string text = ReadWholeFile(Example("diode_rectifier_schematic.cir"));
  const std::string macro =
      "[Comp]\nName=Macro\nPx=320,200\n\n[Attr]\nON=4,-26,PART\nV=X1\nStyle=8192\n\n"
      "[Attr]\nON=4,-14,FILE\nV=BLOCK\nStyle=8192\n\n";
  const std::string section = "[Section]\nIndex=1\nName=\"BLOCK\"\nType=Macro\nEnable=True\n\n";
  const std::string page = "[Page]\nIndex=0\nSection=1\nPrint=True\nEnable=True\nName=\"Main\"\n\n";
  // Each record goes in before a later one, so the earlier places hold.
  const std::size_t comp = text.find("[Comp]"), firstPage = text.find("[Page]"),
                    area = text.find("[Text Area]");
  ASSERT_TRUE(comp < firstPage && firstPage < area && area != std::string::npos);
  text.insert(area, page);
  text.insert(firstPage, section);
  text.insert(comp, macro);
  dir_.Write("macro_section.cir", text);
  const int status = UserPath::Run(Arguments(dir_.Path("macro_section.cir")), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "macro_section", "X1", &view, &at));
    CCirThread& circuit = view->Document()->circuit;
    ASSERT_EQ(circuit.GetSectionCount(), 2);
    const int pane = view->Model().currentPane;
    ASSERT_EQ(circuit.GetCurrentPageOfView(pane), circuit.GetPage(0, 0));

    QToolButton* info = ToolButton(user, view, kInfoTool);
    ASSERT_NE(info, nullptr);
    user.Click(info, info->rect().center());
    user.Click(view, at);
    EXPECT_TRUE(user.WaitUntil([&] { return circuit.GetCurrentPageOfView(pane) == circuit.GetPage(1, 0); }));
  });
  EXPECT_EQ(status, 0);
}

// Info on a .LIB line of a text window that names a binary model library
// opens the library in its library window, never as text.
TEST_F(ItemHelpPath, InfoOnALibLineOpensABinaryLibraryInItsLibraryWindow) {
  dir_.Write("models.lbr",
             ReadWholeFile(std::string(ORVX_EXAMPLES) + "/../fuzz/corpus/model_library/v61.lbr"));
  dir_.Write("lib_info.txt", "* binary library\n.LIB \"" + dir_.Path("models.lbr") + "\"\nR1 1 0 1k\n.END\n");
  const int status = UserPath::Run(Arguments(dir_.Path("lib_info.txt")), [&](UserPath& user) {
    ASSERT_TRUE(InfoOnTextLine(user, "lib_info", 1));
    CLBRView* library = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      QWidget* window = user.FindWindow("models.lbr");
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      library = frame ? dynamic_cast<CLBRView*>(frame->view) : nullptr;
      return library != nullptr;
    }));
    EXPECT_GT(library->FileDocument()->library.ModelCount(), 0);
    EXPECT_EQ(ShownEditor(user.FindWindow("models")), nullptr) << "a binary library is never shown as text";
  });
  EXPECT_EQ(status, 0);
}

// A defined name in an X line stands for its value: Info selects the
// definition of the subcircuit the definition names.
TEST_F(ItemHelpPath, InfoOnAnXLineExpandsItsDefinedNames) {
  dir_.Write("x_info.txt",
             "* defined call\n.DEFINE WHICH DIVIDER\nX1 1 2 WHICH\nV1 1 0 1\nR2 2 0 1k\n"
             ".SUBCKT WHICH A B\nR1 A B 1k\n.ENDS\n.SUBCKT DIVIDER A B\nR1 A B 2k\n.ENDS\n.END\n");
  const int status = UserPath::Run(Arguments(dir_.Path("x_info.txt")), [&](UserPath& user) {
    ASSERT_TRUE(InfoOnTextLine(user, "x_info", 2));
    TextEditView* editor = ShownEditor(user.FindWindow("x_info"));
    ASSERT_NE(editor, nullptr);
    TextBuffer& buffer = editor->Buffer();
    // The statement selected is the .SUBCKT DIVIDER line (line 9 from 1).
    EXPECT_TRUE(user.WaitUntil([&] {
      std::int64_t start = 0, end = 0;
      buffer.GetSel(&start, &end);
      return buffer.LineFromChar(start) == 8 && end > start;
    }));
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

// Info on a line of a schematic's Text page: an include line opens the file
// it names as text.
TEST_F(ItemHelpPath, InfoOnAnIncludeLineOfASchematicsTextPageOpensTheFile) {
  dir_.Write("extra.inc", "* models of the low-pass\n.MODEL DX D(IS=1e-14)\n");
  std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t at = text.find(area);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + area.size(), "Text=\".INC " + dir_.Path("extra.inc") + "\"\r\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", text);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    user.Pump(200);
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    CCirTabBar* bar = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>())
      if (auto* b = dynamic_cast<CCirTabBar*>(w); b && b->isVisible() && b->IsPageBar()) bar = b;
    ASSERT_NE(bar, nullptr);
    user.Click(bar, TabCentre(bar, "Text"));
    TextEditView* editor = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      editor = dynamic_cast<TextEditView*>(frame->findChild<QWidget*>(QStringLiteral("CircuitTextPage")));
      return editor && editor->isVisible();
    }));
    ASSERT_EQ(std::string(editor->Buffer().Text()).rfind(".INC", 0), 0u) << editor->Buffer().Text();
    QToolButton* info = ToolButton(user, editor, kInfoTool);
    ASSERT_NE(info, nullptr);
    user.Click(info, info->rect().center());
    user.DoubleClick(editor, QPoint(editor->charWidth * 2, editor->lineHeight / 2));
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("extra.inc") != nullptr; }));
    TextEditView* opened = ShownEditor(user.FindWindow("extra.inc"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(std::string(opened->Buffer().Text()).find(".MODEL DX"), std::string::npos);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
