/*
 * Checks the editor's text store through edits, selections and line queries. The text is kept with
 * CR LF line ends and a closing CR LF sentinel that its length does not count, and an index maps
 * line numbers to offsets. Edits act at the caret or the selection, so tests place one of them
 * first. When the index cannot be allocated, queries scan the text instead. Simulated heap
 * failures stay armed until used up or set back to 0, so the tests reset them.
 */
#include "schematic/ctwindow/txtedit/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

std::string Line(TextBuffer& b, int line) {
  char buffer[256];
  b.GetLine(line, buffer, sizeof buffer);
  return buffer;
}

TEST(TextBuffer, EmptyTextHasOneLineAndTheSentinel) {
  TextBuffer b;
  ASSERT_EQ(b.Create(), 0);
  EXPECT_EQ(b.capacity(), 4096);
  EXPECT_EQ(b.GetLineCount(), 1);
  // The explicit length of 3 keeps the zero byte in the comparison. The sentinel counts as two
  // columns, hence a longest line of 2 for an empty text.
  EXPECT_EQ(std::string(b.GetBuffer(), 3), std::string("\r\n\0", 3));
  EXPECT_EQ(Line(b, 0), "");
  EXPECT_EQ(b.LineIndex(5), 0);
  EXPECT_EQ(b.LongestLine(), 2);
}

TEST(TextBuffer, LoadedLineEndsBecomeCrLf) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\nb\nc", "a\r\nb\r\nc"},  // bare LF: one byte more per break
      {"a\rb", "a\r\nb"},          // lone CR
      {"a\r\nb\n", "a\r\nb\r\n"},  // mixed
      {"\n", "\r\n"},
  };
  for (const Case& c : cases) {
    TextBuffer b;
    ASSERT_EQ(b.SetText(c.in), 0);
    EXPECT_EQ(b.Text(), c.out) << c.in;
  }
  TextBuffer b;
  b.SetText("x\ny\nz");
  EXPECT_EQ(b.GetLineCount(), 3);
  EXPECT_EQ(Line(b, 1), "y");
  EXPECT_EQ(b.LineIndex(2), 6);
  EXPECT_EQ(b.LineFromChar(4), 1);
  EXPECT_EQ(b.LineFromChar(100), 2);  // past the end: the last line
}

TEST(TextBuffer, DeleteForwardJoinsLinesAndStopsAtTheEnd) {
  TextBuffer b;
  b.SetText("ab\r\ncd");
  b.MoveCaret(2);
  EXPECT_EQ(b.DeleteForward(), '\n');
  EXPECT_EQ(b.Text(), "abcd");
  EXPECT_EQ(b.GetLineCount(), 1);
  b.MoveCaret(4);
  EXPECT_EQ(b.DeleteForward(), 0);
  EXPECT_EQ(b.Text(), "abcd");
}

TEST(TextBuffer, TabsEndAtMultiplesOfThree) {
  EXPECT_EQ(ColumnAfter('\t', 0), 3);
  EXPECT_EQ(ColumnAfter('\t', 1), 3);
  EXPECT_EQ(ColumnAfter('\t', 2), 3);
  EXPECT_EQ(ColumnAfter('\t', 3), 6);
  EXPECT_EQ(ColumnAfter('\r', 4), 6);
  EXPECT_EQ(ColumnAfter('\0', 4), 4);
  TextBuffer b;
  b.SetText("a\tbc\td");
  // a ends at column 1, the tab at 3, b and c at 4 and 5, and the second tab at 6, where d is
  // drawn.
  EXPECT_EQ(b.DisplayColumn(0, 5), 6);
}

TEST(TextBuffer, SelectionEnds) {
  TextBuffer b;
  b.SetText("line one\r\nline two");
  std::int64_t start = -1, end = -1;
  b.SetSel(0, -1);
  EXPECT_EQ(b.caret, 0);
  EXPECT_EQ(b.anchor, b.GetTextLength());
  EXPECT_EQ(b.GetSel(&start, &end), 0);
  EXPECT_EQ(end, b.GetTextLength());

  // Equal ends set through SetSel still count as a selection, so comparing start with end cannot
  // replace HasSelection.
  b.SetSel(3, 3);
  EXPECT_TRUE(b.HasSelection());
  EXPECT_EQ(b.GetSel(&start, &end), 0);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 3);

  b.SetSel(2, 9);  // would end between CR and LF: moves past the LF
  EXPECT_EQ(b.GetSel(&start, &end), 1);
  EXPECT_EQ(end, 10);
  char* selected = b.GetSelText();
  EXPECT_STREQ(selected, "ne one\r\n");
  std::free(selected);

  b.MoveCaret(4);
  EXPECT_EQ(b.GetSel(&start, &end), 4);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 4);
}

TEST(TextBuffer, ScrollScaleKeepsTheBarWithin32767Units) {
  // These results follow lines / 32767 + 1 in whole numbers: 70000 gives 2 + 1 = 3, and 70000 / 3
  // = 23333 units fit the bar. The maximum is at least 1, even with no lines.
  EXPECT_EQ(VerticalScrollScale(70000), 3);
  EXPECT_EQ(VerticalScrollMaximum(70000), 23333);
  EXPECT_EQ(VerticalScrollScale(1), 1);
  EXPECT_EQ(VerticalScrollScale(32766), 1);
  EXPECT_EQ(VerticalScrollScale(32767), 2);
  EXPECT_EQ(VerticalScrollMaximum(0), 1);
}

TEST(TextBuffer, GrowthAndItsFailure) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.texts[kErrOutOfMemory] = "%EOut of memory.";
  Services::SetStrings(&strings);
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);

  TextBuffer b;
  ASSERT_EQ(b.Create(), 0);
  b.InsertText(std::string(4000, 'x').c_str());
  EXPECT_EQ(b.capacity(), 4096);
  b.InsertText(std::string(200, 'y').c_str());
  EXPECT_GE(b.capacity(), 4096 + 4096);  // at least one growth step
  const std::string before(b.Text());
  const std::int64_t capacity = b.capacity();

  // The insertion is as long as the whole capacity, so the buffer has to grow. When that fails,
  // the old text and capacity must survive untouched.
  FailNextHeapCalls(2);
  EXPECT_EQ(b.InsertText(std::string(static_cast<std::size_t>(capacity), 'z').c_str()), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(b.Text(), before);
  EXPECT_EQ(b.capacity(), capacity);
  ASSERT_FALSE(host.dialogs.empty());
  EXPECT_NE(host.dialogs.back().text.find("Out of memory"), std::string::npos);
}

TEST(TextBuffer, QueriesScanWhenTheIndexCannotBeAllocated) {
  TextBuffer b;
  ASSERT_EQ(b.Create(), 0);
  FailNextHeapCalls(1000);  // the buffer has room; only the index fails
  ASSERT_EQ(b.SetText("x\r\na\r\nbb\r\nccc\r\ndddd"), 0);
  EXPECT_FALSE(b.IndexValid());
  EXPECT_EQ(b.GetLineCount(), 5);
  EXPECT_EQ(b.LineIndex(3), 10);
  EXPECT_EQ(b.LineIndex(9), b.GetTextLength());
  EXPECT_EQ(b.LineFromChar(11), 3);
  EXPECT_EQ(Line(b, 4), "dddd");
  b.MoveCaret(0);
  b.InsertChar('y');
  b.MoveCaret(2);
  b.DeleteForward();
  EXPECT_EQ(b.Text(), "yxa\r\nbb\r\nccc\r\ndddd");
  EXPECT_EQ(b.LineIndex(2), 9);
  FailNextHeapCalls(0);
  EXPECT_EQ(b.LineIndex(2), 9);
  EXPECT_TRUE(b.IndexValid());
}

TEST(TextBuffer, IndexStaysRightThroughEdits) {
  // Every edit patches or rebuilds the index; compare it with a fresh scan.
  TextBuffer b;
  b.SetText("one\r\ntwo\r\nthree\r\nfour");
  auto check = [&b] {
    const std::string text(b.Text());
    TextBuffer fresh;
    fresh.SetText(text.c_str());
    ASSERT_EQ(b.GetLineCount(), fresh.GetLineCount()) << text;
    // The loop goes one past the last line, where both buffers must agree as well. LongestLine is
    // allowed to stay too high after an edit, but not to fall short.
    for (int i = 0; i <= fresh.GetLineCount(); ++i) EXPECT_EQ(b.LineIndex(i), fresh.LineIndex(i)) << text;
    EXPECT_GE(b.LongestLine(), fresh.LongestLine());
  };
  b.MoveCaret(5);
  b.InsertChar('X');
  check();
  // Offset 2 is the e of "one" and offset 12 the h of "three", so the deletion spans two line ends
  // and leaves "onhree".
  b.SetSel(2, 12);
  b.DeleteSelection();
  check();
  b.MoveCaret(1);
  b.InsertText("a\r\nb\r\n");
  check();
  b.DeleteLine(1);
  check();
  b.DeleteLine(b.GetLineCount() - 1);
  check();
  std::string many;
  for (int i = 0; i < 100; ++i) many += "row\r\n";
  b.MoveCaret(b.LineIndex(1) + 1);
  b.InsertText(many.c_str());  // the index grows
  check();
  b.SetSel(b.LineIndex(3) + 1, b.LineIndex(90) + 2);
  b.DeleteSelection();
  check();
}

TEST(TextBuffer, PastedBareLineFeedsKeepTheirLineBreaks) {
  TextBuffer b;
  b.SetText("xy");
  b.MoveCaret(1);
  b.PasteText("a\nb");
  EXPECT_EQ(b.Text(), "xa\r\nby");
  EXPECT_EQ(b.GetLineCount(), 2);
  EXPECT_EQ(b.caret, 5);
}

TEST(TextBuffer, LoneLineEndsLeftBetweenCrAndLfBecomeBlanks) {
  TextBuffer b;
  b.SetText("ab\r\ncd");
  // SetSel would move an end at this offset past the LF, so the fields are assigned directly. The
  // insertion splits the pair, and each half left alone turns into a blank.
  b.caret = b.anchor = 3;  // between CR and LF, as only a raw offset can be
  b.InsertText("x");
  EXPECT_EQ(b.Text(), "ab x cd");
  EXPECT_EQ(b.GetLineCount(), 1);
}

TEST(TextBuffer, ReadingOperations) {
  TextBuffer b;
  b.SetText("alpha\r\nbeta");
  char small[4];
  EXPECT_EQ(b.GetText(small, sizeof small), 3);
  EXPECT_STREQ(small, "alp");
  EXPECT_EQ(b.FindText("beta"), 7);
  EXPECT_EQ(b.FindText("Beta"), -1);
  EXPECT_EQ(b.LineLength(2), 3);
  EXPECT_EQ(b.LineLength(-1), 0);
  char* copy = b.DupText();
  EXPECT_STREQ(copy, "alpha\r\nbeta");
  std::free(copy);
  EXPECT_EQ(b.SetReadOnly(true), 0);
  EXPECT_TRUE(b.IsReadOnly());
  EXPECT_EQ(b.SetReadOnly(false), 1);
  TextBuffer empty;
  empty.SetText("");
  EXPECT_EQ(empty.FindText("a"), -1);
}

TEST(TextBuffer, ReplaceLinesAndAppendNewline) {
  TextBuffer b;
  b.SetText("1\r\n2\r\n3\r\n4");
  b.ReplaceLines(1, 2, "x\r\n");
  EXPECT_EQ(b.Text(), "1\r\nx\r\n4");
  EXPECT_EQ(b.caret, 6);
  EXPECT_FALSE(b.HasSelection());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(TextBuffer, AnEditorWithoutAnyMemoryStaysEmpty) {
  TextBuffer b;
  // Not even the first buffer can be allocated here. The object must still answer as an empty text
  // of one line, and a later SetText has to recover it.
  FailNextHeapCalls(1000);
  EXPECT_EQ(b.SetText("abc"), kErrOutOfMemory);
  EXPECT_EQ(b.InsertChar('x'), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(b.GetTextLength(), 0);
  EXPECT_EQ(b.GetLineCount(), 1);
  EXPECT_EQ(b.SetText("abc"), 0);
  EXPECT_EQ(b.Text(), "abc");
}

}  // namespace
}  // namespace orvx
