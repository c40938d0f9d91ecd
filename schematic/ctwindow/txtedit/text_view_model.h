// The window-independent part of the text editor's view: which lines and
// columns are visible, the caret as a cell of the screen grid, scrolling by
// lines and to the caret, the rows of the screen grid, and the cell ranges
// the view inverts to show the selection. The widget keeps one and paints
// from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class TextBuffer;

// A screen cell: displayed column from the first visible column, row from
// the top visible line.
struct TextCell {
  std::int64_t column = 0;
  std::int32_t row = 0;
};

// Columns [fromColumn, toColumn) of a row, inverted to show a selection.
struct InvertRange {
  std::int32_t row;
  std::int64_t fromColumn, toColumn;
  bool operator==(const InvertRange&) const = default;
};

// The caret stays this many columns inside the right edge; passing it
// scrolls right by the overshoot plus this many more.
inline constexpr std::int64_t kCaretRightMargin = 5;
inline constexpr std::int64_t kCaretRightJump = 10;

// Scroll-bar codes (the same for the vertical and the horizontal bar: up
// is left, down is right, top is the left end).
inline constexpr int kSbLineUp = 0;
inline constexpr int kSbLineDown = 1;
inline constexpr int kSbPageUp = 2;
inline constexpr int kSbPageDown = 3;
inline constexpr int kSbThumbPosition = 4;
inline constexpr int kSbThumbTrack = 5;
inline constexpr int kSbTop = 6;
inline constexpr int kSbBottom = 7;
inline constexpr int kSbEndScroll = 8;

class TextViewModel {
 public:
  explicit TextViewModel(TextBuffer& buffer) : buffer_(buffer) {}

  // Visible rows and columns (at least 1 each); the grid is rebuilt.
  void Resize(std::int32_t rows, std::int64_t columns);
  // Caret cell from the caret offset, scrolling horizontally to keep it inside.
  void CaretFromOffset();
  // Caret offset from the caret cell (the cell takes the column reached).
  void OffsetFromCaret();
  // Brings the line of offset into the window (negative: the selection start
  // or the caret); with centre it lands a third from the top.
  void ScrollCaretIntoView(std::int64_t offset, bool centre);
  void SetFirstVisibleLine(std::int32_t line, bool keepFullPage);
  void ScrollDown(std::int32_t lines);
  void ScrollUp(std::int32_t lines);
  void GoToTop();
  // hScroll by n columns; right never past the longest line less a page.
  void ScrollLeft(std::int64_t columns);
  void ScrollRight(std::int64_t columns);
  // One scroll-bar code of the pane's bars (position: the thumb's, in bar
  // units). Vertical: a line, a page, the thumb's line (position times the
  // scale) at the top, the top, the text end's line at the top; the thumb
  // position, end scroll and other codes move nothing. Horizontal: a
  // column, a page of columns, the thumb's column. The caret offset then
  // follows its cell; a horizontal scroll drops the selection.
  void OnScrollCode(bool vertical, int code, std::int32_t position);
  // Position of the vertical scroll bar (top line over the scale).
  std::int32_t VerticalPosition();
  // Re-renders every grid row from the text.
  void RenderRows();
  // Ranges to invert for a selection between two cells (either order).
  std::vector<InvertRange> SelectionRanges(TextCell anchor, TextCell end);
  // Ranges to invert when the selection end moves: what changes only.
  std::vector<InvertRange> SelectionChange(TextCell anchor, TextCell oldEnd, TextCell newEnd);

  std::int32_t rows = 1;
  std::int64_t columns = 1;
  std::int32_t topLine = 0;
  std::int64_t topOffset = 0;
  std::int64_t hScroll = 0;
  TextCell caretCell;
  std::vector<std::string> grid;         // rows x columns characters
  std::vector<std::int64_t> rowLengths;  // per row, its line's characters without CR LF

 private:
  // Displayed width of a visible row's line (tabs count 3), less hScroll,
  // within [0, columns].
  std::int64_t RowWidth(std::int32_t row);
  TextBuffer& buffer_;
};

}  // namespace orvx
