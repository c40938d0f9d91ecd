/*
 * Exercises the rich edit controls: colouring of parentheses and comments, edit commands, the
 * expression menu, and reading and writing RTF. Most tests put text in, run one operation, and
 * inspect the character formats of the underlying document. Copy and paste go through a text entry
 * list that the fixture installs for the length of a test. The RTF tests compare written bytes as
 * well as what the document shows.
 */
#include "desktop/gui/rich_edit2.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/log/verbose_log.h"
#include "core/profile/edit_command_ids.h"
#include "core/text/rich_text.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Keeps the two directions apart: copying appends to added, while pasting reads from texts, so a
// test decides itself when a copied entry becomes available.
class ListEntries : public ITextEntryList {
 public:
  std::vector<std::string> added;
  std::vector<std::string> texts;
  std::vector<std::string> EntryNames() override { return texts; }
  // An index outside the list gives an empty string instead of reading past the vector.
  std::string NthText(int n) override { return n >= 0 && n < static_cast<int>(texts.size()) ? texts[n] : ""; }
  void AddText(QWidget*, const std::string& text) override { added.push_back(text); }
};

class RichEdit2Test : public QtAppTest {
 protected:
  // The installed pointer refers to a fixture member, so TearDown removes it before that member
  // goes away.
  void SetUp() override { SetTextEntryList(&entries_); }
  void TearDown() override { SetTextEntryList(nullptr); }
  // Positions count characters from 0. In "f(a)", At(edit, 1) puts the cursor at 2 and so reads
  // the opening parenthesis. The position must be below the text length, since a cursor cannot
  // move past the end.
  static QTextCharFormat At(const QTextEdit& edit, int position) {
    QTextCursor c(edit.document());
    c.setPosition(position + 1);  // the format of the character before
    return c.charFormat();
  }
  // Selects from up to but not including to: 1 and 3 in "vout" give "ou".
  static void Select(QTextEdit& edit, int from, int to) {
    QTextCursor c(edit.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  ListEntries entries_;
};

// In "f(a(b)c)" the outer pair sits at 1 and 7 and takes palette entry 1; the inner pair at 3 and
// 5 takes entry 2.
TEST_F(RichEdit2Test, NestedPairsTakeTheColoursOfTheirDepthOutsideQuotes) {
  CRichEdit2 edit;
  edit.setPlainText("f(a(b)c)");
  const Palette palette = ProgramPalette();
  const QColor darkRed = ToQColor(palette[1]), darkGreen = ToQColor(palette[2]);
  EXPECT_EQ(At(edit, 1).foreground().color(), darkRed);
  EXPECT_EQ(At(edit, 7).foreground().color(), darkRed);
  EXPECT_EQ(At(edit, 3).foreground().color(), darkGreen);
  EXPECT_EQ(At(edit, 5).foreground().color(), darkGreen);
  EXPECT_EQ(At(edit, 1).fontWeight(), QFont::Bold);
  // Position 2 is the letter a: what stands between the parentheses stays normal.
  EXPECT_EQ(At(edit, 2).fontWeight(), QFont::Normal);
  // The leading quote moves everything by one, so position 2 is now the outer opening parenthesis.
  // NoBrush means that no colour is set at all, not that a default one was applied.
  edit.setPlainText("\"f(a(b)c)\"");
  EXPECT_EQ(At(edit, 2).foreground().style(), Qt::NoBrush);
  // A pair broken by an edit loses its colour.
  edit.setPlainText("f(a)");
  EXPECT_EQ(At(edit, 3).foreground().color(), darkRed);
  QTextCursor cursor(edit.document());
  // Deleting at 1 removes the opening parenthesis, so the closing one moves from 3 to 2 and has
  // lost its partner. Both the colour and the bold weight must go.
  cursor.setPosition(1);
  cursor.deleteChar();
  EXPECT_EQ(edit.toPlainText(), "fa)");
  EXPECT_EQ(At(edit, 2).foreground().style(), Qt::NoBrush);
  EXPECT_EQ(At(edit, 2).fontWeight(), QFont::Normal);
}

TEST_F(RichEdit2Test, CommentsStartAtTheFirstSemicolonOutsideQuotes) {
  CRichEdit2 edit;
  edit.colourComments = 1;
  edit.commentColour = [] { return ColorValue{0x00FF00}; };
  edit.setPlainText("a;b");
  // Position 2 is the b, the first character after the semicolon.
  EXPECT_EQ(At(edit, 2).foreground().color(), QColor(0, 255, 0));
  edit.setPlainText("\"a;b\" c");
  // Position 3 is the b after the quoted semicolon and 6 the c after the closing quote; neither
  // belongs to a comment.
  EXPECT_EQ(At(edit, 3).foreground().style(), Qt::NoBrush);
  EXPECT_EQ(At(edit, 6).foreground().style(), Qt::NoBrush);
}

TEST_F(RichEdit2Test, FixedHeightRecoloursTextWithoutParentheses) {
  CRichEdit2 edit;
  // The height counts twentieths of a point: 240 / 20 = 12.
  edit.fixedHeight = 240;  // 12 points
  edit.setPlainText("abc");
  EXPECT_DOUBLE_EQ(At(edit, 1).fontPointSize(), 12.0);
  // A control without a fixed height shows that 12 points is not simply the default size, which
  // would let the check above pass by itself.
  CRichEdit2 free;
  free.setPlainText("abc");
  EXPECT_NE(At(free, 1).fontPointSize(), 12.0);
}

TEST_F(RichEdit2Test, CaseCommandsNeedASelection) {
  CRichEdit2 edit;
  edit.setPlainText("vout");
  // The result says that the command is known, not that the text changed; only the unknown 4711
  // below gives false.
  EXPECT_TRUE(edit.OnCommand(kCmdUpperCase));
  EXPECT_EQ(edit.toPlainText(), "vout");
  Select(edit, 1, 3);
  EXPECT_TRUE(edit.OnCommand(kCmdUpperCase));
  EXPECT_EQ(edit.toPlainText(), "vOUt");
  // The selection survives the replacement, so a second case command would act on the same
  // letters.
  EXPECT_EQ(edit.textCursor().selectedText(), "OU");
  EXPECT_FALSE(edit.OnCommand(4711));
}

TEST_F(RichEdit2Test, CopyToTheListKeepsOnlyTheSelectedPartWithItsFormat) {
  CRichEdit2 edit;
  // The letters a and b are bold, c and d are not. Selecting 1 to 3 therefore takes one character
  // of each kind across the format boundary.
  edit.StreamInRTF("{\\rtf1\\ansi{\\b ab}cd}");
  EXPECT_EQ(edit.toPlainText(), "abcd");
  Select(edit, 1, 3);
  ASSERT_TRUE(edit.OnCommand(kCmdCopyToList));
  ASSERT_EQ(entries_.added.size(), 1u);
  RichText copied;
  ASSERT_TRUE(copied.Load(entries_.added[0])) << entries_.added[0];
  EXPECT_EQ(copied.Plain(), "bc");
  // Formats() is indexed by character here: 0 is the bold b, 1 the plain c.
  EXPECT_TRUE(copied.Formats()[0].bold);
  EXPECT_FALSE(copied.Formats()[1].bold);
  // Pasted back from the list with its formatting, over the selection.
  entries_.texts = {entries_.added[0]};
  // All four characters are selected, so the pasted "bc" replaces the text instead of joining it.
  Select(edit, 0, 4);
  ASSERT_TRUE(edit.OnCommand(kCmdFirstListEntry));
  EXPECT_EQ(edit.toPlainText(), "bc");
  EXPECT_EQ(At(edit, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(At(edit, 1).fontWeight(), QFont::Normal);
  // The whole text out and in again.
  CRichEdit2 again;
  // A second control reads what the first wrote, which shows that the bold run survives writing as
  // well as reading.
  again.StreamInRTF(edit.StreamOutRTF());
  EXPECT_EQ(again.toPlainText(), "bc");
  EXPECT_EQ(At(again, 0).fontWeight(), QFont::Bold);
}

TEST_F(RichEdit2Test, BufferCommandInsertsTheOneSelectedBuffer) {
  CRichEditExpr2 edit;
  EXPECT_EQ(edit.expressionMenu, 1);
  std::string selected = "vout";
  // Captures the local string by reference, so clearing it later changes what the next command
  // sees.
  edit.selectedBuffer = [&] { return selected; };
  ASSERT_TRUE(edit.OnCommand(kCmdBufferDialog));
  EXPECT_EQ(edit.toPlainText(), "Buffer(\"vout\")");
  selected.clear();  // none or several selected
  // With an empty name the command must leave the text alone, without inserting an empty
  // Buffer("") call.
  edit.OnCommand(kCmdBufferDialog);
  EXPECT_EQ(edit.toPlainText(), "Buffer(\"vout\")");
  // The owner's expression popup opens the menu; its commands reach it.
  int mode = 0;
  edit.expressionPopup = [&](QMenu* menu, int m) {
    mode = m;
    // The action's data carries the command number that OnCommand is given further down.
    menu->addAction("V(out)")->setData(16200);
  };
  std::vector<int> ran;
  // The return value decides the result of OnCommand: 16200 is taken, 4711 is refused. Both
  // numbers end up in ran, so the owner is asked even about commands it does not know.
  edit.expressionCommand = [&](int id) {
    ran.push_back(id);
    return id == 16200;
  };
  // The menu is handed to the caller, who deletes it.
  std::unique_ptr<QMenu> menu(edit.BuildContextMenu());
  EXPECT_EQ(mode, 1);
  // At least three actions: the owner's entry, the separator, and something of the control's own
  // after it.
  ASSERT_GE(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), "V(out)");
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_TRUE(edit.OnCommand(16200));
  EXPECT_FALSE(edit.OnCommand(4711));
  EXPECT_EQ(ran, (std::vector<int>{16200, 4711}));
}

TEST_F(RichEdit2Test, RightClickOnTheNotifyingControlTellsItsOwner) {
  CRichEditNotify2 edit;
  // The object name serves as the control number and comes back as the second argument of the
  // notification.
  edit.setObjectName("2348");
  int code = 0, id = 0;
  edit.notifyParent = [&](int c, int i) { code = c, id = i; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // A text edit receives its mouse events through the viewport, so the press is sent there.
  // sendEvent delivers at once, and the result can be checked on the next line.
  QApplication::sendEvent(edit.viewport(), &press);
  EXPECT_EQ(code, 0x700);
  EXPECT_EQ(id, 2348);
}

TEST_F(RichEdit2Test, FontAndColourOperationsCoverTheWholeText) {
  CRichEdit2 edit;
  edit.setPlainText("ab");
  FontDesc font;
  // Whole points here, unlike fixedHeight, which counts twentieths.
  font.height = 12;  // points
  font.style = 4 | 2;
  edit.SetFont(font);
  EXPECT_EQ(At(edit, 1).fontWeight(), QFont::Bold);
  EXPECT_TRUE(At(edit, 1).fontItalic());
  EXPECT_DOUBLE_EQ(At(edit, 0).fontPointSize(), 12.0);
  // The lowest byte is red: 0x0000FF becomes QColor(255, 0, 0).
  edit.SetTextColor(0x0000FF);
  EXPECT_EQ(At(edit, 0).foreground().color(), QColor(255, 0, 0));
  // The default colour removes the foreground from the format instead of setting a particular
  // colour.
  edit.SetTextColor(kRichDefaultColour);
  EXPECT_EQ(At(edit, 0).foreground().style(), Qt::NoBrush);
  QWidget parent;
  EXPECT_EQ(edit.CreateRTF(&parent), 0);
  EXPECT_EQ(edit.parentWidget(), &parent);
  EXPECT_EQ(edit.geometry(), QRect(2, 2, 288, 248));
  EXPECT_EQ(edit.objectName(), "5");
  // Without a parent there is no control; the diagnostic log says so.
  char folder[] = "/tmp/orvx_rtf_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  SetVerboseLogFolder(folder);
  SetVerboseLevel(1);
  CRichEdit2 orphan;
  EXPECT_EQ(orphan.CreateRTF(nullptr), -1);
  // The level is shared by the whole process, so it goes back to 0 before other tests run.
  SetVerboseLevel(0);
  // Binary mode hands the carriage return and line feed to the search unchanged.
  std::ifstream log(VerboseLogPath(), std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("Failed to create the rtf\r\n"), std::string::npos) << logged;
  std::filesystem::remove_all(folder);
  // The parent was declared after edit and is destroyed first. It would delete its children, and
  // edit lives on the stack, so edit has to be detached before the scope ends.
  edit.setParent(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// What a stored rich text holds besides its character formats comes back
// when it is read into a rich edit and written out again.
TEST_F(RichEdit2Test, WritingBackKeepsWhatTheStoredTextHolds) {
  struct Case {
    const char* what;
    const char* rtf;
    const char* kept;  // bytes the written text must hold
  } cases[] = {
      {"centred paragraph", "{\\rtf1\\ansi\\pard\\qc centre\\par\\pard right}", "\\pard\\qc {centre"},
      {"right and justified", "{\\rtf1\\ansi\\pard\\qr a\\par\\pard\\qj b}", "\\pard\\qj {b}"},
      {"indents and spacing", "{\\rtf1\\ansi\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 x}",
       "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 {x}"},
      {"line break", "{\\rtf1\\ansi one\\line two}", "one\\line two"},
      {"picture", "{\\rtf1\\ansi a{\\pict\\pngblip\\picw1\\pich1 89504e47}b}",
       "a}{\\pict\\pngblip\\picw1\\pich1 89504e47}{b"},
      {"star destination", "{\\rtf1\\ansi a{\\*\\bkmkstart m}b}", "{\\*\\bkmkstart m}"},
      {"font words", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2 Arial;}}\\f0 x}",
       "{\\f0\\fswiss\\fcharset0\\fprq2 Arial;}"},
      {"default font",
       "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}\\f0 a\\f1 b}",
       "\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"},
      {"wide character", "{\\rtf1\\ansi\\uc1 \\u937?\\u-3913?x}", "\\uc1\\u937?\\uc1\\u-3913?x"},
  };
  for (const Case& c : cases) {
    CRichEdit2 edit;
    edit.StreamInRTF(c.rtf);
    const std::string written = edit.StreamOutRTF();
    EXPECT_NE(written.find(c.kept), std::string::npos) << c.what << ": " << written;
    // And it reads back to the same text and paragraphs.
    CRichEdit2 again;
    again.StreamInRTF(written);
    EXPECT_EQ(again.toPlainText(), edit.toPlainText()) << c.what;
    // The first writing may differ from the stored text, but a second must give the same bytes, so
    // repeated saving does not let a text drift.
    EXPECT_EQ(again.StreamOutRTF(), written) << c.what;
  }
  // What the user sees: the paragraph centred, the line break inside one
  // paragraph, the Greek letter itself, the picture taking no character.
  CRichEdit2 edit;
  // \par ends the first paragraph and \pard resets the alignment for the second, while \line stays
  // inside its paragraph as U+2028. That makes two blocks, not three.
  edit.StreamInRTF("{\\rtf1\\ansi\\pard\\qc \\u937?\\line b\\par\\pard x}");
  EXPECT_EQ(edit.document()->blockCount(), 2);
  EXPECT_TRUE(edit.document()->begin().blockFormat().alignment() & Qt::AlignHCenter);
  EXPECT_EQ(edit.document()->begin().text(), QString::fromUtf8("\u03a9\u2028b"));
  EXPECT_FALSE(edit.document()->begin().next().blockFormat().alignment() & Qt::AlignHCenter);
}

// A picture in the text is shown at its goal size, and still written back.
TEST_F(RichEdit2Test, APictureInTheTextIsShownAtItsSize) {
  // Four by four pixels of one plain colour: unscaled it would show just 16 red pixels, far below
  // the lower bound checked at the end.
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  // The expected output is this same string, so the hex digits must be written back exactly as
  // they were read.
  const std::string picture =
      "{\\pict\\pngblip\\picw4\\pich4\\picwgoal300\\pichgoal300 " + png.toHex().toStdString() + "}";
  CRichEdit2 edit;
  edit.resize(200, 100);
  edit.StreamInRTF("{\\rtf1\\ansi a" + picture + "b}");
  EXPECT_EQ(edit.toPlainText().size(), 3);  // the picture is one character, as in the control
  edit.show();
  // Lets the pending show, layout and paint events run before the viewport is grabbed.
  QApplication::processEvents();
  const QImage shown = edit.viewport()->grab().toImage();
  int redPixels = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixelColor(x, y) == QColor(Qt::red)) ++redPixels;
  // The bounds are 360 and 441 pixels, which allows for softened edges or one extra row and
  // column.
  EXPECT_GE(redPixels, 20 * 20 * 9 / 10);  // 300 twips: 20 pixels a side
  EXPECT_LE(redPixels, 21 * 21);
  EXPECT_NE(edit.StreamOutRTF().find("a}" + picture + "{b"), std::string::npos) << edit.StreamOutRTF();
}

}  // namespace
}  // namespace orvx
