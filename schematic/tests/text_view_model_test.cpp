#include "schematic/ctwindow/txtedit/text_view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {
namespace {

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(TextViewModel, CaretMarginsScrollHorizontally) {
  TextBuffer b;
  b.SetText(std::string(100, 'x').c_str());
  TextViewModel v(b);
  v.Resize(5, 20);
  b.MoveCaret(14);  // column 14 < 20 - 5: no scrolling
  v.CaretFromOffset();
  EXPECT_EQ(v.hScroll, 0);
  EXPECT_EQ(v.caretCell.column, 14);
  b.MoveCaret(15);  // at columns - 5: scrolls by 15 - 20 + 10
  v.CaretFromOffset();
  EXPECT_EQ(v.hScroll, 5);
  EXPECT_EQ(v.caretCell.column, 10);
  b.MoveCaret(2);  // left of the window: scrolls back to it
  v.CaretFromOffset();
  EXPECT_EQ(v.hScroll, 2);
  EXPECT_EQ(v.caretCell.column, 0);
  // A view not laid out yet (one column) keeps a caret at the line start
  // where it is: a jump would cut every line it shows later.
  TextViewModel unsized(b);
  b.MoveCaret(0);
  unsized.CaretFromOffset();
  EXPECT_EQ(unsized.hScroll, 0);
}

TEST(TextViewModel, CaretCellAndOffsetWithTabs) {
  TextBuffer b;
  b.SetText("a\tb\r\nxyz");
  TextViewModel v(b);
  v.Resize(5, 40);
  b.MoveCaret(2);
  v.CaretFromOffset();
  EXPECT_EQ(v.caretCell.column, 3);
  v.caretCell = {2, 0};  // inside the tab: the caret stays before it
  v.OffsetFromCaret();
  EXPECT_EQ(b.caret, 1);
  EXPECT_EQ(v.caretCell.column, 1);
  v.caretCell = {30, 1};  // past the end of the line
  v.OffsetFromCaret();
  EXPECT_EQ(b.caret, b.GetTextLength());
  EXPECT_EQ(v.caretCell.column, 3);
}

TEST(TextViewModel, ScrollingToLines) {
  TextBuffer b;
  b.SetText(Lines(100).c_str());
  TextViewModel v(b);
  v.Resize(10, 40);
  v.ScrollCaretIntoView(b.LineIndex(50), false);
  EXPECT_EQ(v.topLine, 41);  // the line lands at the bottom
  v.ScrollCaretIntoView(b.LineIndex(5), true);
  EXPECT_EQ(v.topLine, 2);  // a third from the top
  v.ScrollCaretIntoView(b.LineIndex(8), false);
  EXPECT_EQ(v.topLine, 2);  // already visible
  v.SetFirstVisibleLine(99, true);
  EXPECT_EQ(v.topLine, 91);  // the last page stays full (101 lines: the last is empty)
  EXPECT_EQ(v.grid[0].substr(0, 7), "line 91");
  v.SetFirstVisibleLine(500, false);
  EXPECT_EQ(v.topLine, 101);
  v.ScrollUp(3);
  EXPECT_EQ(v.topLine, 98);
  v.ScrollDown(50);
  EXPECT_EQ(v.topLine, 100);  // never past the last line
  v.GoToTop();
  EXPECT_EQ(v.topLine, 0);
  EXPECT_EQ(v.VerticalPosition(), 0);
  EXPECT_EQ(v.rowLengths[1], 6);
}

TEST(TextViewModel, SelectionInversion) {
  TextBuffer b;
  b.SetText("abcdef\r\n\tx\r\nlong line here\r\nz");
  TextViewModel v(b);
  v.Resize(4, 10);
  EXPECT_EQ(v.SelectionRanges({1, 0}, {4, 0}), (std::vector<InvertRange>{{0, 1, 4}}));
  // Several rows: first row to its line's end, middle rows over their width
  // (a tab counts 3), last row from column 0; clipped to the window.
  EXPECT_EQ(v.SelectionRanges({3, 2}, {2, 0}), (std::vector<InvertRange>{{0, 2, 6}, {1, 0, 4}, {2, 0, 3}}));
  EXPECT_EQ(v.SelectionRanges({2, 0}, {1, 3}),
            (std::vector<InvertRange>{{0, 2, 6}, {1, 0, 4}, {2, 0, 10}, {3, 0, 1}}));

  // Moving the selection end inverts only the difference: applied to a
  // picture of the window, it gives exactly the new selection, and inverting
  // the same ranges twice restores the picture.
  std::vector<std::vector<bool>> picture(4, std::vector<bool>(10, false));
  auto invert = [&picture](const std::vector<InvertRange>& ranges) {
    for (const InvertRange& r : ranges)
      for (std::int64_t c = r.fromColumn; c < r.toColumn; ++c)
        picture[static_cast<std::size_t>(r.row)][static_cast<std::size_t>(c)] =
            !picture[static_cast<std::size_t>(r.row)][static_cast<std::size_t>(c)];
  };
  const TextCell anchor{2, 0};
  invert(v.SelectionRanges(anchor, {1, 2}));
  invert(v.SelectionChange(anchor, {1, 2}, {5, 1}));
  auto expected = std::vector<std::vector<bool>>(4, std::vector<bool>(10, false));
  for (const InvertRange& r : v.SelectionRanges(anchor, {5, 1}))
    for (std::int64_t c = r.fromColumn; c < r.toColumn; ++c)
      expected[static_cast<std::size_t>(r.row)][static_cast<std::size_t>(c)] = true;
  EXPECT_EQ(picture, expected);
  const auto before = picture;
  const auto change = v.SelectionChange(anchor, {5, 1}, {0, 3});
  invert(change);
  invert(change);
  EXPECT_EQ(picture, before);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(TextViewModel, ScrollBarCodesMoveTheTopLineAndColumn) {
  TextBuffer b;
  b.SetText(Lines(100).c_str());
  TextViewModel v(b);
  v.Resize(10, 20);
  struct Step {
    int code, position, top;
  };
  const Step steps[] = {{kSbLineDown, 0, 1},      {kSbPageDown, 0, 11}, {kSbPageUp, 0, 1},
                        {kSbThumbTrack, 40, 40},  {kSbThumbPosition, 7, 40}, {kSbEndScroll, 0, 40},
                        {kSbBottom, 0, 100},      {kSbTop, 0, 0},       {kSbLineUp, 0, 0}};
  for (const Step& s : steps) {
    v.OnScrollCode(true, s.code, s.position);
    EXPECT_EQ(v.topLine, s.top) << "code " << s.code;
    EXPECT_EQ(v.topOffset, b.LineIndex(v.topLine));
  }

  // The thumb counts in bar units of three lines for a long text.
  TextBuffer big;
  big.SetText(Lines(70000).c_str());
  TextViewModel w(big);
  w.Resize(10, 20);
  w.OnScrollCode(true, kSbThumbTrack, 1000);
  EXPECT_EQ(w.topLine, 3000);

  // Horizontally the caret keeps its screen column, so it moves in the line.
  TextBuffer h;
  h.SetText(std::string(100, 'x').c_str());
  TextViewModel x(h);
  x.Resize(5, 20);
  x.caretCell = {4, 0};
  x.OnScrollCode(false, kSbLineDown, 0);
  EXPECT_EQ(x.hScroll, 1);
  EXPECT_EQ(h.caret, 5);
  x.OnScrollCode(false, kSbPageDown, 0);
  EXPECT_EQ(x.hScroll, 21);
  x.OnScrollCode(false, kSbThumbTrack, 500);  // never past the longest line less a page
  const std::int64_t last = h.LongestLine() - 20;
  EXPECT_EQ(x.hScroll, last);
  x.OnScrollCode(false, kSbThumbTrack, 80);
  EXPECT_EQ(x.hScroll, 80);
  EXPECT_EQ(h.caret, 84);
  EXPECT_EQ(h.anchor, h.caret);
  x.OnScrollCode(false, kSbPageUp, 0);
  x.OnScrollCode(false, kSbLineUp, 0);
  EXPECT_EQ(x.hScroll, 59);
  x.OnScrollCode(false, kSbPageUp, 0);
  x.OnScrollCode(false, kSbPageUp, 0);
  x.OnScrollCode(false, kSbPageUp, 0);
  EXPECT_EQ(x.hScroll, 0);
}

}  // namespace
}  // namespace orvx
