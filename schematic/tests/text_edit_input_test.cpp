#include "schematic/ctwindow/txtedit/text_edit_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

class TextEditInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host_);
    ASSERT_EQ(buffer.Create(), 0);
  }
  void TearDown() override { Services::SetReportHost(nullptr); }
  void Load(const char* text, std::int64_t caret) {
    ASSERT_EQ(buffer.SetText(text), 0);
    buffer.SetSel(caret, caret);
  }
  std::string Text() const { return std::string(buffer.Text()); }

  TextBuffer buffer;
  ScopedServicesReset reset_;
  doubles::RecordingReportHost host_;
};

TEST_F(TextEditInputTest, TypingEnterBackspaceAndDelete) {
  Load("R1\r\nC1", 2);
  EXPECT_EQ(TypeChar(buffer, 'x'), TypeResult::kEdited);
  EXPECT_EQ(Text(), "R1x\r\nC1");
  EXPECT_EQ(TypeChar(buffer, kTypeEnter), TypeResult::kEdited);
  EXPECT_EQ(Text(), "R1x\r\n\r\nC1");
  EXPECT_EQ(buffer.caret, 5);
  // Backspace at a line start joins the lines; the caret stands where the break was.
  EXPECT_EQ(TypeChar(buffer, kTypeBackspace), TypeResult::kEdited);
  EXPECT_EQ(Text(), "R1x\r\nC1");
  EXPECT_EQ(buffer.caret, 3);
  // Delete at the CR joins with the next line.
  EXPECT_EQ(TypeChar(buffer, kTypeDelete), TypeResult::kEdited);
  EXPECT_EQ(Text(), "R1xC1");
  buffer.SetSel(0, 0);
  EXPECT_EQ(TypeChar(buffer, kTypeBackspace), TypeResult::kNone);  // nothing before offset 0
  EXPECT_EQ(Text(), "R1xC1");
  EXPECT_EQ(TypeChar(buffer, kTypeEscape), TypeResult::kNone);
  EXPECT_TRUE(host_.beeps.empty());
}

TEST_F(TextEditInputTest, ControlCodesBeepAndReadOnlyRefusesSilently) {
  Load("ab", 1);
  EXPECT_EQ(TypeChar(buffer, 7), TypeResult::kBeep);
  EXPECT_EQ(TypeChar(buffer, 300), TypeResult::kBeep);
  EXPECT_EQ(host_.beeps.size(), 2u);
  EXPECT_EQ(TypeChar(buffer, 0xE9), TypeResult::kEdited);  // accented letters type
  buffer.SetReadOnly(true);
  for (int code : {int('x'), kTypeEnter, kTypeBackspace, kTypeDelete, 7})
    EXPECT_EQ(TypeChar(buffer, code), TypeResult::kRefused) << code;
  EXPECT_FALSE(CutToEndOfLine(buffer));
  EXPECT_FALSE(ConvertSelectionCase(buffer, true));
  EXPECT_EQ(Text(),
            "a\xE9"
            "b");
  EXPECT_EQ(host_.beeps.size(), 2u);
}

TEST_F(TextEditInputTest, WordMoves) {
  const std::string_view text = "R1 out 0 1.5k ; (x)\r\nnext";
  const struct {
    std::int64_t from, right, left;
  } cases[] = {
      {0, 3, 0},     // across "R1" and the blank
      {3, 7, 0},     // "out"
      {9, 14, 7},    // "1.5k" is one word; left to "0"
      {14, 16, 9},   // from ";" on to the mark after the blank
      {19, 21, 17},  // from the CR on to the next line; left to "x"
      {21, 25, 21},  // the next line's start: never left past it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordRight(text, c.from), c.right) << c.from;
    EXPECT_EQ(WordLeft(text, c.from), c.left) << c.from;
  }
  // Plain and Ctrl arrows: line ends step as a whole; Ctrl+Left from a word
  // start goes to the previous word.
  EXPECT_EQ(CaretLeft(text, 0, false), 0);
  EXPECT_EQ(CaretLeft(text, 21, false), 19);
  EXPECT_EQ(CaretLeft(text, 3, true), 0);
  EXPECT_EQ(CaretRight(text, 19, false), 21);
  EXPECT_EQ(CaretRight(text, 25, false), 25);
  EXPECT_EQ(CaretRight(text, 0, true), 3);
  for (unsigned char c : std::string_view("$%*+-/_.aZ9")) EXPECT_TRUE(IsWordChar(c)) << c;
  for (unsigned char c : std::string_view(";()=,\xE9")) EXPECT_FALSE(IsWordChar(c)) << c;
}

TEST_F(TextEditInputTest, ParagraphMovesStopAtEmptyLinesOrTheEnds) {
  const std::string_view text = "a\r\n\r\nb\r\nc\r\n\r\nd";
  EXPECT_EQ(NextEmptyLine(text, 0), 3);
  EXPECT_EQ(NextEmptyLine(text, 5), 11);
  EXPECT_EQ(NextEmptyLine(text, 13), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(PreviousEmptyLine(text, 13), 11);
  EXPECT_EQ(PreviousEmptyLine(text, 8), 3);
  EXPECT_EQ(PreviousEmptyLine(text, 1), 0);
}

TEST_F(TextEditInputTest, EditorCommandsAndShiftMoves) {
  Load("a\r\n\r\nb(c)", 8);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdParagraphUp));
  EXPECT_EQ(buffer.caret, 3);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdParagraphUp));  // the first paragraph: offset 0
  EXPECT_EQ(buffer.caret, 0);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdPanDown));
  EXPECT_EQ(buffer.caret, 3);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdPanDown));  // the last paragraph: the end
  EXPECT_EQ(buffer.caret, 9);
  buffer.MoveCaret(6);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdGoToBrace));
  EXPECT_EQ(buffer.caret, 8);
  EXPECT_TRUE(RunEditorCommand(buffer, kCmdToggleMode));  // types a blank
  EXPECT_EQ(Text(), "a\r\n\r\nb(c )");
  EXPECT_FALSE(RunEditorCommand(buffer, 12345));

  // Shift extends from the old caret; a plain move drops the selection.
  buffer.MoveCaret(5);
  MoveCaretTo(buffer, 7, true);
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 7);
  MoveCaretTo(buffer, 1, false);
  EXPECT_FALSE(buffer.HasSelection());
  EXPECT_EQ(buffer.caret, 1);

  // Shift+click selects from the old caret; in probe mode it only moves.
  ClickCaret(buffer, 7, true, false);
  buffer.GetSel(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 7);
  buffer.MoveCaret(1);
  ClickCaret(buffer, 7, true, true);
  EXPECT_FALSE(buffer.HasSelection());
  EXPECT_EQ(buffer.caret, 7);
}

TEST_F(TextEditInputTest, GoToBraceMatchesTheSameKindOnly) {
  Load("a(b(c)d)e", 1);
  ASSERT_TRUE(GoToBrace(buffer));
  EXPECT_EQ(buffer.caret, 7);
  ASSERT_TRUE(GoToBrace(buffer));  // and back
  EXPECT_EQ(buffer.caret, 1);
  buffer.SetSel(2, 2);
  EXPECT_FALSE(GoToBrace(buffer));
  EXPECT_EQ(buffer.caret, 2);
  buffer.SetSel(1, 3);
  EXPECT_FALSE(GoToBrace(buffer));  // a selection: nothing
  EXPECT_EQ(MatchingBrace("[(])", 0), 2);
  EXPECT_EQ(MatchingBrace("((", 0), -1);
}

TEST_F(TextEditInputTest, CutToEndOfLineCopiesWhatItRemoves) {
  Load("R1 1 0 1k\r\nC1", 3);
  ASSERT_TRUE(CutToEndOfLine(buffer));
  std::string clip;
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "1 0 1k");
  EXPECT_EQ(Text(), "R1 \r\nC1");
  ASSERT_TRUE(CutToEndOfLine(buffer));  // at the line end: an empty text
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "");
  EXPECT_EQ(Text(), "R1 \r\nC1");
}

// Cut without a selection takes the caret's whole line with its CR LF (the
// last line up to the end); with one, just the selection. Paste makes LF
// line ends CR LF.
TEST_F(TextEditInputTest, CutTakesTheLineWithoutASelectionAndPasteMendsLineEnds) {
  std::string clip;
  Load("R1 1 0 1k\r\nC1 1 0 1u\r\nL1", 12);
  ASSERT_TRUE(CutSelectionOrLine(buffer));
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "C1 1 0 1u\r\n");
  EXPECT_EQ(Text(), "R1 1 0 1k\r\nL1");
  buffer.SetSel(12, 13);
  ASSERT_TRUE(CutSelectionOrLine(buffer));
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "1");
  EXPECT_EQ(Text(), "R1 1 0 1k\r\nL");
  ASSERT_TRUE(CutSelectionOrLine(buffer));  // the last line has no line end
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "L");
  EXPECT_EQ(Text(), "R1 1 0 1k\r\n");

  CopyTextToClipboard("A\nB\n", 4);
  buffer.SetSel(0, 0);
  ASSERT_TRUE(PasteFromClipboard(buffer));
  EXPECT_EQ(Text(), "A\r\nB\r\nR1 1 0 1k\r\n");
  buffer.SetSel(0, 1);
  CopySelection(buffer);
  GetClipboardText(&clip);
  EXPECT_EQ(clip, "A");
  buffer.SetReadOnly(true);
  EXPECT_FALSE(CutSelectionOrLine(buffer));
  EXPECT_FALSE(PasteFromClipboard(buffer));
  EXPECT_EQ(Text(), "A\r\nB\r\nR1 1 0 1k\r\n");
}

// Up and Down keep the wanted column (a tab counts to the next multiple of
// 3); Page Down moves the caret and the first line by a page.
TEST_F(TextEditInputTest, LineAndPageMovesKeepTheColumn) {
  Load("abcdef\r\n\tx\r\nab\r\nlast", 4);
  EXPECT_EQ(LineMoveTarget(buffer, false, 4), -1);
  EXPECT_EQ(LineMoveTarget(buffer, true, 4), 10);  // "\tx": column 4 after x
  buffer.SetSel(10, 10);
  EXPECT_EQ(LineMoveTarget(buffer, true, 4), 14);  // "ab": its CR
  buffer.SetSel(19, 19);
  EXPECT_EQ(LineMoveTarget(buffer, true, 2), 18);  // the last line keeps the column
  buffer.SetSel(20, 20);
  EXPECT_EQ(LineMoveTarget(buffer, true, 0), -1);  // at the text end

  std::int32_t top = 0;
  buffer.SetSel(2, 2);
  PageCaret(buffer, true, 2, false, &top);
  EXPECT_EQ(buffer.caret, 14);
  EXPECT_EQ(top, 2);
  PageCaret(buffer, false, 2, true, &top);
  std::int64_t start = 0, end = 0;
  buffer.GetSel(&start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 14);
  EXPECT_EQ(top, 0);
}

TEST_F(TextEditInputTest, DoubleClickRunAndAutoScrollRule) {
  std::int64_t a = 0, b = 0;
  WordRunAround("R1 v($in.2)+x", 6, &a, &b);
  EXPECT_EQ(std::string("R1 v($in.2)+x").substr(a, b - a), "$in.2");
  WordRunAround("a  b", 2, &a, &b);
  EXPECT_EQ(a, b);
  struct {
    int x, y;
    ScrollStep step;
  } cases[] = {{5, 5, {0, 0}}, {5, -1, {-1, 0}}, {5, 100, {1, 0}}, {-3, 5, {0, -1}}, {200, 200, {1, 1}}};
  for (const auto& c : cases) EXPECT_EQ(AutoScrollStep(c.x, c.y, 200, 100), c.step) << c.x << "," << c.y;
}

class CaseUndoDocument : public ITextEditDocument {
 public:
  TextEditGroup* CurrentTextGroup() override { return nullptr; }
  TextEditGroup* AddTextChangeRecord() override { return nullptr; }
  bool ApplyingUndo() const override { return false; }
  void GetPagePosition(const TextBuffer*, int* section, int* page) const override { *section = 0, *page = 1; }
  void SaveEditorUndo(const char* label, int section, int page) override {
    saved.push_back(std::string(label) + " " + std::to_string(section) + "/" + std::to_string(page));
  }
  void AfterEdit(TextBuffer*) override { ++edits; }
  std::vector<std::string> saved;
  int edits = 0;
};

TEST_F(TextEditInputTest, CaseConversionChangesAsciiLettersOnly) {
  CaseUndoDocument document;
  buffer.SetDocument(&document);
  Load("r1 \xE9t\xE0 Ab", 0);
  buffer.SetSel(0, 9);
  ASSERT_TRUE(ConvertSelectionCase(buffer, true));
  EXPECT_EQ(Text(), "R1 \xE9T\xE0 AB");
  buffer.SetSel(0, 2);
  ASSERT_TRUE(ConvertSelectionCase(buffer, false));
  EXPECT_EQ(Text(), "r1 \xE9T\xE0 AB");
  EXPECT_EQ(document.saved, (std::vector<std::string>{"Upper case 0/1", "Lower case 0/1"}));
  EXPECT_EQ(document.edits, 2);
  buffer.SetDocument(nullptr);
}

}  // namespace
}  // namespace orvx
