/*
 * Checks the round trip between statement text and grid texts: text is split into one grid text
 * per statement, placed down the page, and written back with a + before continuation lines. The
 * first tests work on lists or strings of their own and need no circuit. The fixtures further down
 * add one, to move texts through the internal clipboard and to follow place records to the
 * statement they lead to. The internal clipboard is shared state, so its fixture empties it after
 * each test.
 */
#include "schematic/ctwindow/clipboard_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "circuit/grid_text.h"
#include "circuit/object_operations.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/lists/node_list.h"
#include "core/services/clipboard_text.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/run_messages.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class GridTextList {
 public:
  // The list handles untyped nodes, so it is told the size of a GridTextItem and how to free one
  // before anything is appended.
  GridTextList() {
    list.Init();
    list.nodeSize = sizeof(GridTextItem);
    list.freeCallback = FreeGridTextNode;
  }
  ~GridTextList() { list.FreeAll(); }
  // Follows i links from the head. An index past the end yields null, because the walk stops when
  // the nodes run out.
  GridTextItem* At(int i) const {
    CNode* n = list.head;
    while (n && i--) n = n->next;
    return static_cast<GridTextItem*>(n);
  }
  CNodeList list;
};

// With a line height of 10 and the other settings at their defaults, the first one-line text lands
// at y = 1 + 10 = 11, the base for the positions expected below.
GridTextPlacement Plain() {
  GridTextPlacement p;
  p.lineHeight = 10;
  return p;
}

TEST(ClipboardText, ContinuationLinesMakeOneTallText) {
  GridTextList texts;
  const std::string statement = "R1 1 2\r\n+ 1k\r\n+ tc=0.01\r\n";
  ASSERT_EQ(AppendGridTextsFromText(statement, texts.list, Plain()), 0);
  ASSERT_EQ(texts.list.count, 1);
  const GridTextItem* t = texts.At(0);
  // The + is dropped but the blank after it stays, and the closing line break is not part of the
  // text.
  EXPECT_STREQ(t->block.text, "R1 1 2\r\n 1k\r\n tc=0.01");
  // y includes the text's own height: three lines of 10 below the start at 1 give 31.
  EXPECT_EQ(t->y, 1 + 3 * 10);
  EXPECT_EQ(t->x, 0);
  EXPECT_TRUE(t->style.flags & kStyleSelected);
  EXPECT_EQ(t->gridSnap, 0);
}

TEST(ClipboardText, EmptyLineSeparatesTextsWithoutTakingRoom) {
  GridTextList texts;
  ASSERT_EQ(AppendGridTextsFromText("R1 1 0 1k\r\n\r\nC1 1 0 1n", texts.list, Plain()), 0);
  ASSERT_EQ(texts.list.count, 2);
  EXPECT_STREQ(texts.At(0)->block.text, "R1 1 0 1k");
  EXPECT_STREQ(texts.At(1)->block.text, "C1 1 0 1n");
  EXPECT_EQ(texts.At(0)->y, 11);
  // One line of 10 below the first text. Had the empty line taken room, this would be 31.
  EXPECT_EQ(texts.At(1)->y, 21);
}

TEST(ClipboardText, LoneCrStaysInsideARawEntry) {
  std::vector<ClipboardTextEntry> entries = SplitClipboardText("a\rb\r\n+c\r\nd");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "a\rb\r\nc");
  EXPECT_EQ(entries[0].continuations, 1);
  // The offset lies just past the CRLF that closes the entry: a, CR, b, CR, LF, +, c, CR, LF fill
  // 0 to 8, so d starts at 9.
  EXPECT_EQ(entries[0].end, 9u);
  EXPECT_EQ(entries[1].text, "d");
}

TEST(ClipboardText, GridSnapAndJustification) {
  EXPECT_EQ(RoundToTextGrid(13), 16);
  EXPECT_EQ(RoundToTextGrid(11), 8);
  // The grid step is 8, and 12, halfway between 8 and 16, goes up.
  EXPECT_EQ(RoundToTextGrid(12), 16);

  GridTextPlacement p = Plain();
  p.lineHeight = 12;  // first text at 13
  p.pageDefaults = true;
  p.gridSnap = 1;
  p.justifyH = 2;
  GridTextList snapped;
  ASSERT_EQ(AppendGridTextsFromText("a\r\nb", snapped.list, p), 0);
  EXPECT_EQ(snapped.At(0)->y, 16);
  // The next text steps on from the snapped position. From the unsnapped 13 it would be 25, which
  // rounds to 24 instead.
  EXPECT_EQ(snapped.At(1)->y, 32);  // 16 + 12 = 28, snapped
  EXPECT_EQ(snapped.At(0)->block.justifyH, 2);

  p.lineHeight = 10;  // first text at 11, bottom-justified one line up
  p.justifyV = 1;
  GridTextList lifted;
  ASSERT_EQ(AppendGridTextsFromText("a", lifted.list, p), 0);
  // Grid snap is still on from above: 11 less one line of 10 is 1, which rounds to 0.
  EXPECT_EQ(lifted.At(0)->y, 0);
}

TEST(ClipboardText, ProgressReportsTheShareConsumed) {
  GridTextList texts;
  std::vector<int> shares;
  AppendGridTextsFromText("aaaa\r\nbbbb\r\n", texts.list, Plain(), [&](int percent) { shares.push_back(percent); });
  // The first entry ends at offset 6 of 12, hence 50. Reaching the end of the text makes no report
  // of 100.
  EXPECT_EQ(shares, (std::vector<int>{50}));
}

TEST(ClipboardText, SelectedTextsWriteWithContinuationMarksAndReadBack) {
  GridTextList texts;
  ASSERT_EQ(AppendGridTextsFromText("R1 1 0\r\n+1k\r\nC1 1 0 1n\r\nL1 1 0 1u", texts.list, Plain()), 0);
  // The third text stays in the list but loses its selection, so it must be missing from the
  // written text.
  texts.At(2)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
  std::vector<int> shares;
  const std::string text = SelectedGridTextsAsText(texts.list, [&](int p) { shares.push_back(p); });
  // A line break goes before each written text, the first included, so the result starts with
  // CRLF.
  EXPECT_EQ(text, "\r\nR1 1 0\r\n+1k\r\nC1 1 0 1n");
  EXPECT_EQ(shares.size(), 3u);

  GridTextList back;
  ASSERT_EQ(AppendGridTextsFromText(text, back.list, Plain()), 0);
  // The leading CRLF must not turn into an empty text when read back, which would make the count
  // 3.
  ASSERT_EQ(back.list.count, 2);
  EXPECT_STREQ(back.At(0)->block.text, "R1 1 0\r\n1k");
  EXPECT_STREQ(back.At(1)->block.text, "C1 1 0 1n");

  texts.At(0)->style.flags = texts.At(1)->style.flags = 0;
  EXPECT_EQ(SelectedGridTextsAsText(texts.list), "");
}

TEST(ClipboardText, ContinuationMarksFollowEveryLineFeed) {
  // The mark goes after the line feed, whether or not a CR precedes it. The result is a new buffer
  // that the caller releases with std::free; null input gives null.
  char* marked = AddContinuationMarks("a\r\nb\nc");
  ASSERT_NE(marked, nullptr);
  EXPECT_STREQ(marked, "a\r\n+b\n+c");
  std::free(marked);
  EXPECT_EQ(AddContinuationMarks(nullptr), nullptr);
}

TEST(ClipboardText, PastePositionStepsAcrossThenWraps) {
  const Rect block{0, 0, 40, 30};
  std::int32_t x = 0, y = 0;
  NextPastePosition(&x, &y, block, 0, 0, 100, 50);
  EXPECT_EQ(x, 40);
  NextPastePosition(&x, &y, block, 0, 0, 100, 50);
  // Just the new left edge is compared with the width: 80 is accepted although a block 40 wide
  // then reaches 120. The next step, to 120, wraps x to 0 and moves y down by 30.
  EXPECT_EQ(x, 80);
  NextPastePosition(&x, &y, block, 0, 0, 100, 50);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 30);
  x = 80;
  NextPastePosition(&x, &y, block, 0, 0, 100, 50);
  EXPECT_EQ(y, 0);  // 60 below the top is past the height: back to the top
}

class ClipboardCaptureTest : public CircuitTest {
 protected:
  void SetUp() override { Services::SetStatus(&status_); }
  // The status object is a member of the fixture, so it is detached before it is destroyed. The
  // clipboard lists live outside the fixture and would carry their texts into the next test.
  void TearDown() override {
    Services::SetStatus(nullptr);
    InternalClipboard().items->FreeAll();
    InternalClipboard().texts->FreeAll();
    CircuitTest::TearDown();
  }
  doubles::RecordingStatus status_;
};

TEST_F(ClipboardCaptureTest, ClipboardTextWithLineFeedsBecomesTheProgramClipboard) {
  auto doc = NewCircuit();
  CCirView view(&doc->circuit);
  CopyTextToClipboard("R1 1 0 1k\n+ tc=1m\nC1 1 0 1n\n", 100);
  ASSERT_EQ(CaptureClipboardText(view), 0);
  CNodeList& texts = *InternalClipboard().texts;
  ASSERT_EQ(texts.count, 2);
  // The text was copied with bare line feeds, yet the captured grid text holds CRLF.
  EXPECT_STREQ(static_cast<GridTextItem*>(texts.head)->block.text, "R1 1 0 1k\r\n tc=1m");
  EXPECT_EQ(status_.clears, 1);
  ASSERT_FALSE(status_.prompts.empty());
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test.
  EXPECT_EQ(status_.prompts.front().rfind("copying ", 0), 0u);

  // Back out: the selected texts of the circuit go to the clipboard.
  GridTextItem* t = doc->circuit.NewGridText();
  t->block.text = str_dup("V1 1 0\r\nDC 1");
  t->style.flags |= kStyleSelected;
  ASSERT_TRUE(CopyGridTextsToClipboard(doc->circuit));
  std::string text;
  GetClipboardText(&text);
  EXPECT_EQ(text, "\r\nV1 1 0\r\n+DC 1");
  std::string moved;
  // Given a string, the call hands the text back through it, with the same content as the
  // clipboard got before.
  ASSERT_TRUE(CopyGridTextsToClipboard(doc->circuit, &moved));
  EXPECT_EQ(moved, text);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(ClipboardText, StatementRangeTakesContinuationsAndCommentsBetween) {
  const std::string text = "* deck\r\nR1 1 2\r\n* note\r\n+ 1k\r\n* after\r\nC1 2 0 1n";
  const struct {
    int line;
    const char* statement;
  } cases[] = {{1, "R1 1 2\r\n* note\r\n+ 1k"}, {3, "R1 1 2\r\n* note\r\n+ 1k"}, {5, "C1 2 0 1n"}};
  for (const auto& c : cases) {
    std::int64_t start = 0, end = 0;
    ASSERT_TRUE(GetStatementRange(text, c.line, &start, &end)) << c.line;
    EXPECT_EQ(text.substr(start, end - start), c.statement) << c.line;
  }
  std::int64_t start = 0, end = 0;
  EXPECT_FALSE(GetStatementRange(text, 6, &start, &end));
}

class ValueRefTextTest : public CircuitTest {};

TEST_F(ValueRefTextTest, ChainsEndInAStatementOrAGridTextAndLoopsGiveNothing) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  GridTextItem* a = c.NewGridText();
  a->block.text = str_dup("V1 1 0\r\nDC 1");
  a->place.placeKind = kPlaceTextLine + 1;  // not a link, not a line
  PlaceRecord toA{kPlaceDrawingItem, 1, a, 0, 0, 0, -1};
  char* text = GetValueRefText(toA, c);
  ASSERT_NE(text, nullptr);
  // A grid text stores its continuation without the mark, so it is added here. Unlike the
  // clipboard form, there is no leading line break.
  EXPECT_STREQ(text, "V1 1 0\r\n+DC 1");
  // The returned string belongs to the caller.
  str_free(&text);

  // Two grid texts that point at each other: the walk gives up.
  GridTextItem* b = c.NewGridText();
  a->place = PlaceRecord{kPlaceDrawingItem, 1, b, 0, 0, 0, -1};
  b->place = PlaceRecord{kPlaceDrawingItem, 1, a, 0, 0, 0, -1};
  EXPECT_EQ(GetValueRefText(toA, c), nullptr);

  // A line reference without a Text page editor has no statement to give.
  PlaceRecord line{kPlaceTextLine, 1, PlaceItemWord(2), 0, 1, 0, -1};
  EXPECT_EQ(GetValueRefText(line, c), nullptr);
}

TEST_F(ValueRefTextTest, LineReferencesGiveTheWholeStatementOfTheTextPage) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  c.view = &view;
  c.OpenAllTextPageWindows();
  c.sections[0].pages[1].textWindow->SetText("* amp\r\nR1 1 2\r\n+ 1k\r\n.tran 1n 1u\r\n");
  PlaceRecord line{kPlaceTextLine, 1, PlaceItemWord(2), 0, 1, 0, -1};
  char* text = GetValueRefText(line, c);
  ASSERT_NE(text, nullptr);
  // The page text already carries its own +, so the statement comes back as written, without a
  // second mark.
  EXPECT_STREQ(text, "R1 1 2\r\n+ 1k");
  str_free(&text);

  // A part whose place is that line: the chain is followed to it.
  GridTextItem* label = c.NewGridText();
  label->place = line;
  PlaceRecord viaLabel{kPlaceDrawingItem, 1, label, 0, 0, 0, -1};
  text = GetValueRefText(viaLabel, c);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "R1 1 2\r\n+ 1k");
  str_free(&text);
  // The view is declared after the document and so is destroyed first. Clearing the pointer keeps
  // the circuit from holding a dead view.
  c.view = nullptr;
}

}  // namespace
}  // namespace orvx
