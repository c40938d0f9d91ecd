// Key and mouse scripts on the text editor's window, offscreen.
#include "desktop/windows/documents/text_edit_view.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/ctwindow/txtedit/text_edit_input.h"

namespace orvx {
namespace {

struct Key {
  int key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text = {};
};

class TextEditViewTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetReportHost(&reports);
    view.resize(40 * view.charWidth, 5 * view.lineHeight);
    view.show();
    view.setFocus();
  }
  void Load(const char* text, std::int64_t caret) {
    editor.SetText(text);
    editor.buffer.SetSel(caret, caret);
    editor.view.CaretFromOffset();
    editor.view.RenderRows();
  }
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, k.text);
      QApplication::sendEvent(&view, &event);
    }
  }
  void Click(int column, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(column * view.charWidth, row * view.lineHeight + 2);
    QMouseEvent down(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(&view, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   modifiers);
    QApplication::sendEvent(&view, &up);
  }
  std::string Text() const { return std::string(editor.buffer.Text()); }
  std::int64_t Caret() const { return editor.buffer.caret; }
  std::string Selected() const {
    std::int64_t a = 0, b = 0;
    editor.buffer.GetSel(&a, &b);
    return editor.buffer.HasSelection() ? Text().substr(a, b - a) : std::string();
  }
  static std::string Clipboard() {
    std::string clip;
    GetClipboardText(&clip);
    return clip;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
  TextPageEditor editor;
  TextEditView view{&editor};
};

TEST_F(TextEditViewTest, TypingEnterBackspaceAndDelete) {
  Load("", 0);
  Press({{Qt::Key_R, {}, "R"}, {Qt::Key_1, {}, "1"}, {Qt::Key_Return}, {Qt::Key_C, {}, "C"}});
  EXPECT_EQ(Text(), "R1\r\nC");
  Press({{Qt::Key_Left}, {Qt::Key_Backspace}});  // at a line start: the lines join
  EXPECT_EQ(Text(), "R1C");
  EXPECT_EQ(Caret(), 2);
  Press({{Qt::Key_Home}, {Qt::Key_Backspace}});  // at offset 0: nothing
  EXPECT_EQ(Text(), "R1C");
  Load("ab\r\ncd", 2);
  Press({{Qt::Key_Delete}});  // at the CR: the next line joins
  EXPECT_EQ(Text(), "abcd");
  EXPECT_TRUE(reports.beeps.empty());
}

// Word characters include $ % * + - / _ . ; Ctrl+Up and Ctrl+Down stop at
// empty lines or the text's ends; Page Down moves a page.
TEST_F(TextEditViewTest, WordParagraphAndPageMoves) {
  Load("V1 $n+1 0\r\n\r\nR1 a_b.c", 0);
  Press({{Qt::Key_Right, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 3);
  Press({{Qt::Key_Right, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 8);
  Press({{Qt::Key_Left, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 3);
  Press({{Qt::Key_Down, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 11);
  Press({{Qt::Key_Down, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), static_cast<std::int64_t>(Text().size()));
  Press({{Qt::Key_Up, Qt::ControlModifier}, {Qt::Key_Up, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 0);

  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "line\r\n";
  Load(lines.c_str(), 2);
  Press({{Qt::Key_PageDown}});
  EXPECT_EQ(editor.buffer.LineFromChar(Caret()), editor.view.rows);
  EXPECT_EQ(editor.view.topLine, editor.view.rows);
  Press({{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}});
  EXPECT_EQ(Selected(), lines.substr(static_cast<std::size_t>(Caret() - 12), 12));
  Press({{Qt::Key_Up}, {Qt::Key_Up}});
  Press({{Qt::Key_PageUp, Qt::ShiftModifier}});
  EXPECT_EQ(Selected(), lines.substr(2, static_cast<std::size_t>(6 * editor.view.rows)));
}

TEST_F(TextEditViewTest, BraceCutToLineEndAndCase) {
  Load("a(b(c)d)e", 1);
  Press({{Qt::Key_BracketRight, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 7);
  Load("a(b(c)d)e", 0);  // no bracket at the caret
  Press({{Qt::Key_BracketRight, Qt::ControlModifier}});
  EXPECT_EQ(Caret(), 0);
  editor.buffer.SetSel(1, 3);  // a selection: nothing
  Press({{Qt::Key_BracketRight, Qt::ControlModifier}});
  EXPECT_EQ(Selected(), "(b");

  Load("R1 1 0\r\nC1", 3);
  Press({{Qt::Key_D, Qt::ControlModifier}});
  EXPECT_EQ(Clipboard(), "1 0");
  EXPECT_EQ(Text(), "R1 \r\nC1");
  Press({{Qt::Key_D, Qt::ControlModifier}});
  EXPECT_EQ(Clipboard(), "");

  Load("r\xe9sistor", 0);
  Press({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_U, Qt::ControlModifier}});
  EXPECT_EQ(Text(), "R\xe9SISTOR");
  Press({{Qt::Key_L, Qt::ControlModifier}});
  EXPECT_EQ(Text(), "r\xe9sistor");
}

// A read-only editor refuses silently; a character the 8-bit text cannot
// hold, or a control code, beeps.
TEST_F(TextEditViewTest, ReadOnlyRefusesAndOutOfRangeBeeps) {
  Load("x", 1);
  Press({{Qt::Key_unknown, {}, QString(QChar(0x4E2D))}, {Qt::Key_G, Qt::NoModifier, QString(QChar(7))}});
  EXPECT_EQ(reports.beeps.size(), 2u);
  EXPECT_EQ(Text(), "x");
  editor.SetReadOnly(true);
  Press({{Qt::Key_Y, {}, "y"}, {Qt::Key_Return}, {Qt::Key_Backspace}, {Qt::Key_D, Qt::ControlModifier}});
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(reports.beeps.size(), 2u);
}

// Shift+click selects from the old caret; in probe mode a click only moves
// the caret. The auto-scroll timer runs from button down to button up, and a
// double-click takes the word.
TEST_F(TextEditViewTest, ClicksSelectAndDoubleClickTakesTheWord) {
  Load("R1 in out 1k", 1);
  Click(7, 0, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "1 in o");
  bool probe = true;
  view.probeMode = [&] { return probe; };
  Click(3, 0);
  Click(9, 0, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Caret(), 9);
  EXPECT_FALSE(view.AutoScrollActive());

  const QPointF at(4 * view.charWidth, 2);
  QMouseEvent down(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&view, &down);
  EXPECT_TRUE(view.AutoScrollActive());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&view, &dbl);
  EXPECT_EQ(Selected(), "in");
  QMouseEvent up(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(&view, &up);
  EXPECT_FALSE(view.AutoScrollActive());
}

// Dragging below the window scrolls a line per tick and extends the
// selection; the menu's entries follow the selection, the clipboard and
// the read-only bit.
TEST_F(TextEditViewTest, AutoScrollTickAndContextMenu) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "ab\r\n";
  Load(lines.c_str(), 0);
  view.AutoScrollTick(QPoint(view.charWidth, view.height() + 10));
  EXPECT_EQ(editor.view.topLine, 1);
  EXPECT_FALSE(Selected().empty());

  CopyTextToClipboard("x", 1);
  TextEditMenuState state = view.MenuState();
  EXPECT_TRUE(state.cut && state.copy && state.paste && state.clear);
  std::unique_ptr<QMenu> menu(view.BuildContextMenu());
  int enabled = 0;
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && action->isEnabled()) ++enabled;
  EXPECT_EQ(enabled, 5);  // cut, copy, paste, delete, select all
  editor.SetReadOnly(true);
  state = view.MenuState();
  EXPECT_FALSE(state.cut || state.paste || state.clear);
  EXPECT_TRUE(state.copy);
}

// A double-click in HELP mode asks for the text's help, in INFO mode for
// the caret line's information.
TEST_F(TextEditViewTest, DoubleClickServesHelpAndInfoModes) {
  Load("R1 1 0\r\n.TRAN 1n 1u", 0);
  int mode = kCmdHelp, helps = 0, infoLine = -1;
  view.toolMode = [&] { return mode; };
  view.textHelp = [&] { ++helps; };
  view.lineInfo = [&](int line) { infoLine = line; };
  auto doubleClick = [&](int column, int row) {
    const QPointF at(column * view.charWidth, row * view.lineHeight + 2);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    {});
    QApplication::sendEvent(&view, &dbl);
  };
  doubleClick(2, 1);
  EXPECT_EQ(Selected(), ".TRAN");
  EXPECT_EQ(helps, 1);
  mode = kCmdPanelComponentInfo;
  Click(1, 1);
  doubleClick(1, 1);
  EXPECT_EQ(infoLine, 1);
  EXPECT_EQ(helps, 1);
}

// The analysis side hears of a circuit edit when the editor is clicked.
TEST_F(TextEditViewTest, ClickTellsTheAnalysisOfAnEdit) {
  Load("R1 1 0 1k", 0);
  int told = 0;
  view.circuitEdited = [&] { ++told; };
  Click(1, 0);
  EXPECT_EQ(told, 0);
  editor.buffer.circuitEdited = 1;
  Click(2, 0);
  EXPECT_EQ(told, 1);
}

// What a user sees: the rows in their cells, a selection inverted across a
// line end, and the caret.
TEST_F(TextEditViewTest, GoldenImagesOfTextSelectionAndCaret) {
  GoldenStyleScope style;
  view.SetTextFont(GoldenFont(12));
  view.resize(24 * view.charWidth, 4 * view.lineHeight);
  Load("* deck\r\nR1 in out 1k\r\n\tC1 out 0 1u", 0);
  editor.buffer.SetSel(12, 25);
  editor.view.CaretFromOffset();
  editor.view.RenderRows();
  EXPECT_TRUE(MatchesGolden(view.grab().toImage(), "text_edit_view.png"));
}

}  // namespace
}  // namespace orvx
