/*
 * Keeps a text as one flat byte block and, beside it, a table of line-start offsets that answers
 * line queries by binary search. Insertions and removals go through InsertBytes and RemoveBytes,
 * which move the tail with its sentinel and patch a valid table; an invalid one waits for the next
 * query to rebuild it. EnsureCapacity has to make room before bytes go in. InsertText and
 * DeleteSelection also record the edit, notify the document and blank a half of a CR LF pair left
 * behind.
 */
#include "schematic/ctwindow/txtedit/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {

namespace {

// Bytes of the sentinel line end (CR LF NUL) kept after the text.
constexpr std::int64_t kSentinelBytes = 3;

std::int64_t CountLineFeeds(const char* p, std::int64_t n) {
  std::int64_t count = 0;
  const char* end = p + n;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!hit) break;
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

}  // namespace

// A tab on a multiple still moves to the next one: with width 3, column 3 and column 4 both give
// (1 + 1) * 3 = 6. A tab width of zero would divide by zero, hence the fallback to one column.
std::int64_t ColumnAfter(char c, std::int64_t column, std::int64_t tabWidth) {
  switch (c) {
    case '\t':
      return tabWidth > 0 ? (column / tabWidth + 1) * tabWidth : column + 1;
    case '\r':
      return column + 2;
    case '\0':
      return column;
    default:
      return column + 1;
  }
}

// More lines per unit keep the maximum in range: 100000 lines give 100000 / 32767 + 1 = 4 and a
// maximum of 25000. The floor of 1 covers an empty or negative count.
std::int32_t VerticalScrollScale(std::int32_t lineCount) { return std::max(lineCount, 1) / 32767 + 1; }

std::int32_t VerticalScrollMaximum(std::int32_t lineCount) {
  return std::max(lineCount, 1) / VerticalScrollScale(lineCount);
}

TextBuffer::TextBuffer() = default;

TextBuffer::~TextBuffer() {
  if (document_) document_->EditorDestroyed(this);
  mem_detail::FreeBlock(text_);
  mem_detail::FreeBlock(lineStarts_);
  mem_detail::FreeBlock(lineClasses_);
}

// The new block is obtained first, so a failure leaves the previous text as it was. The block is
// two bytes larger than capacity_, a relation that EnsureCapacity and NormalizeLineEnds keep too.
int TextBuffer::Create() {
  char* block = static_cast<char*>(MyMalloc(kTextInitialCapacity + 2));
  if (!block) return kErrOutOfMemory;
  mem_detail::FreeBlock(text_);
  text_ = block;
  capacity_ = kTextInitialCapacity;
  length_ = 0;
  std::memcpy(text_, "\r\n", kSentinelBytes);
  caret = anchor = 0;
  selFlags = 0;
  InvalidateIndex();
  return 0;
}

char* TextBuffer::GetBuffer() {
  if (text_ && (text_[length_] != '\r' || text_[length_ + 1] != '\n' || text_[length_ + 2] != 0))
    std::memcpy(text_ + length_, "\r\n", kSentinelBytes);
  return text_;
}

char* TextBuffer::DupText() const {
  char* copy = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(length_) + 1));
  if (!copy) return nullptr;
  if (length_) std::memcpy(copy, text_, static_cast<std::size_t>(length_));
  copy[length_] = 0;
  return copy;
}

std::int64_t TextBuffer::GetText(char* buffer, std::int64_t size) const {
  if (!buffer || size <= 0) return 0;
  const std::int64_t n = std::min(length_, size - 1);
  if (n > 0) std::memcpy(buffer, text_, static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

void TextBuffer::InvalidateIndex() {
  indexState_ = -1;
  lineCount_ = -1;
  longestLine_ = -1;
}

// Scans twice: the first pass counts the lines and finds the widest, the second fills a table
// sized from that count. For "ab\r\ncd" the starts are 0 and 4, the end entry is 7 and
// longestLine_ is 2 + 2 = 4.
bool TextBuffer::RebuildLineIndex() {
  // The new line count is not known yet, so the last indexed count decides.
  const bool wait = indexedLines_ > kWaitCursorLines;
  if (wait && document_) document_->WaitCursor(true);
  mem_detail::FreeBlock(lineStarts_);
  lineStarts_ = nullptr;
  indexState_ = -2;
  // Count the lines and the widest one (CR bytes do not count).
  std::int64_t lines = 1, widest = 0, start = 0;
  const char* p = text_;
  const char* end = text_ + length_;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!hit) break;
    const std::int64_t lf = static_cast<const char*>(hit) - text_;
    std::int64_t width = lf - start;
    if (width > 0 && text_[lf - 1] == '\r') --width;
    widest = std::max(widest, width);
    start = lf + 1;
    ++lines;
    p = text_ + start;
  }
  widest = std::max(widest, length_ - start);
  lineCount_ = static_cast<std::int32_t>(lines);
  longestLine_ = widest + 2;
  lineStarts_ =
      static_cast<std::int64_t*>(MyMalloc(static_cast<std::uint64_t>(lines + 2) * sizeof(std::int64_t)));
  indexCapacity_ = lineStarts_ ? lines + 2 : 0;
  if (!lineStarts_) {
    // lineCount_ and longestLine_ are already set by the first pass, so both still answer without
    // the table.
    indexState_ = -1;  // queries scan the text instead
    if (wait && document_) document_->WaitCursor(false);
    return false;
  }
  std::int32_t line = 1;
  lineStarts_[0] = 0;
  p = text_;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!hit) break;
    p = static_cast<const char*>(hit) + 1;
    lineStarts_[line++] = p - text_;
  }
  // The end entry lies one past the largest valid offset; InsertBytes and RemoveBytes shift it
  // along with the line starts.
  lineStarts_[lineCount_] = length_ + 1;
  indexState_ = 0;
  indexedLines_ = lineCount_;
  if (wait && document_) document_->WaitCursor(false);
  return true;
}

bool TextBuffer::EnsureIndex() {
  if (indexState_ != 0 || !lineStarts_ || longestLine_ < 0) RebuildLineIndex();
  return IndexValid();
}

std::int32_t TextBuffer::GetLineCount() {
  if (lineCount_ < 0 || indexState_ != 0) EnsureIndex();
  return lineCount_;
}

std::int64_t TextBuffer::LongestLine() {
  EnsureIndex();
  return longestLine_;
}

std::int32_t TextBuffer::ScanLineFromChar(std::int64_t offset) const {
  return static_cast<std::int32_t>(CountLineFeeds(text_, std::min(offset, length_)));
}

std::int64_t TextBuffer::ScanLineIndex(std::int32_t line) const {
  const char* p = text_;
  const char* end = text_ + length_;
  for (std::int32_t i = 0; i < line; ++i) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!hit) return length_;
    p = static_cast<const char*>(hit) + 1;
  }
  return p - text_;
}

std::int32_t TextBuffer::LineFromChar(std::int64_t offset) {
  if (offset < 0) offset = HasSelection() ? std::min(anchor, caret) : caret;
  if (!EnsureIndex()) return ScanLineFromChar(offset);
  const std::int64_t* first = lineStarts_;
  const std::int64_t* last = lineStarts_ + lineCount_;
  // The entry before the first start greater than the offset is the line. With starts 0 and 4,
  // offset 3 gives 1 - 1 = 0 and offset 4 gives 2 - 1 = 1. The end entry is left out, so an offset
  // past the text falls on the last line.
  return static_cast<std::int32_t>(std::upper_bound(first, last, offset) - first) - 1;
}

std::int64_t TextBuffer::LineIndex(std::int32_t line) {
  if (line == -1) line = LineFromChar(caret);
  if (line < 0) line = 0;
  if (line >= GetLineCount()) return length_;
  if (!EnsureIndex()) return ScanLineIndex(line);
  return lineStarts_[line];
}

// The search stops at a CR only. In "ab\r\ncd" offset 1 gives 1, but offset 3, on the LF, runs on
// to the sentinel and gives 3, so a caller wanting a whole line must pass its start.
std::int64_t TextBuffer::LineLength(std::int64_t offset) const {
  if (offset < 0 || !text_) return 0;
  offset = std::min(offset, length_);
  // The sentinel guarantees a CR at the end.
  const void* cr = std::memchr(text_ + offset, '\r', static_cast<std::size_t>(length_ + 1 - offset));
  return static_cast<const char*>(cr) - (text_ + offset);
}

std::int64_t TextBuffer::GetLine(std::int32_t line, char* buffer, std::int64_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (line < 0 || line >= GetLineCount()) return 0;
  const std::int64_t start = LineIndex(line);
  const std::int64_t n = std::min(LineLength(start), size - 1);
  if (n > 0) std::memcpy(buffer, text_ + start, static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

// Without a selection the result is an offset, not a flag, so HasSelection has to tell the cases
// apart. Anchor 8 and caret 3 give start 3, end 8 and result 0.
std::int64_t TextBuffer::GetSel(std::int64_t* start, std::int64_t* end) const {
  if (!HasSelection()) {
    if (start) *start = caret;
    if (end) *end = caret;
    return caret;
  }
  if (start) *start = std::min(anchor, caret);
  if (end) *end = std::max(anchor, caret);
  return anchor < caret ? 1 : 0;
}

char* TextBuffer::GetSelText() const {
  std::int64_t start = 0, end = 0;
  GetSel(&start, &end);
  const std::int64_t n = HasSelection() ? end - start : 0;
  char* copy = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(n) + 1));
  if (!copy) return nullptr;
  if (n > 0) std::memcpy(copy, text_ + start, static_cast<std::size_t>(n));
  copy[n] = 0;
  return copy;
}

std::int64_t TextBuffer::FindText(const char* search) const {
  if (!search || !*search || length_ == 0) return -1;
  const std::size_t at = Text().find(search);
  return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
}

bool TextBuffer::IsReadOnly() const {
  return (document_ && !document_->Writable()) || (state & kTextReadOnly);
}

int TextBuffer::SetReadOnly(bool on) {
  const int previous = (state & kTextReadOnly) ? 1 : 0;
  state = static_cast<std::uint8_t>(on ? state | kTextReadOnly : state & ~kTextReadOnly);
  return previous;
}

// Has to walk from the line start because the width of a tab depends on the column it begins at:
// "a\tb" with width 3 goes 1, 3, 4.
std::int64_t TextBuffer::DisplayColumn(std::int64_t lineStart, std::int64_t offset) const {
  std::int64_t column = 0;
  offset = std::min(offset, length_);
  for (std::int64_t i = lineStart; i < offset; ++i) column = ColumnAfter(text_[i], column, tabWidth);
  return column;
}

// Keeps length_ + 2 within capacity_, so the sentinel fits. With length 4090 and capacity 4096, n
// = 4 needs 4096 and fits; n = 10 needs 4102, and the capacity grows by the 4096 step to 8192. On
// success text_ may have moved, so pointers taken earlier from GetBuffer or Text no longer hold.
bool TextBuffer::EnsureCapacity(std::int64_t n) {
  if (!text_ && Create() != 0) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return false;
  }
  const std::int64_t needed = length_ + n + 2;
  if (needed <= capacity_) return true;
  const std::int64_t newCapacity = capacity_ + std::max(needed - capacity_, kTextGrowthStep);
  char* block = static_cast<char*>(MyRealloc(text_, static_cast<std::uint64_t>(newCapacity) + 2));
  if (!block) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return false;
  }
  text_ = block;
  capacity_ = newCapacity;
  return true;
}

// bytes must not point into text_, because the tail is moved before the copy. Caret and anchor are
// left to the caller.
void TextBuffer::InsertBytes(std::int64_t offset, const char* bytes, std::int64_t n) {
  if (n <= 0) return;
  std::memmove(text_ + offset + n, text_ + offset,
               static_cast<std::size_t>(length_ - offset + kSentinelBytes));
  std::memcpy(text_ + offset, bytes, static_cast<std::size_t>(n));
  if (!IndexValid()) {
    length_ += n;
    InvalidateIndex();
    return;
  }
  // The index is patched, so typing and pasting into a long text costs one
  // move of the entries after the line, not a scan of the whole text.
  const std::int32_t line = LineFromChar(offset);
  const std::int64_t added = CountLineFeeds(bytes, n);
  if (lineCount_ + added + 2 > indexCapacity_) {
    const std::int64_t entries =
        std::max<std::int64_t>(lineCount_ + added + 2, indexCapacity_ + indexCapacity_ / 2);
    auto* grown = static_cast<std::int64_t*>(
        MyRealloc(lineStarts_, static_cast<std::uint64_t>(entries) * sizeof(std::int64_t)));
    // A table that cannot grow does not fail the edit: the bytes are already in place, and the
    // index is dropped for a later rebuild.
    if (!grown) {
      length_ += n;
      InvalidateIndex();
      return;
    }
    lineStarts_ = grown;
    indexCapacity_ = entries;
  }
  const std::int32_t k = static_cast<std::int32_t>(added);
  // Say "ab\r\ncd", with starts 0 and 4 and end entry 7, gets "x\r\n" at offset 1. Entries 4 and 7
  // move up one place and grow by 3 to 7 and 10, then the new start 1 + 2 + 1 = 4 fills the gap:
  // 0, 4, 7, 10.
  std::memmove(lineStarts_ + line + 1 + k, lineStarts_ + line + 1,
               static_cast<std::size_t>(lineCount_ - line) * sizeof(std::int64_t));
  for (std::int32_t i = line + 1 + k; i <= lineCount_ + k; ++i) lineStarts_[i] += n;
  std::int32_t next = line + 1;
  for (std::int64_t i = 0; i < n; ++i)
    if (bytes[i] == '\n') lineStarts_[next++] = offset + i + 1;
  lineCount_ += k;
  indexedLines_ = lineCount_;
  length_ += n;
  // LineLength reads up to length_, so the length had to be updated first. longestLine_ can only
  // rise here; a widest line that was split is noticed at the next rebuild.
  for (std::int32_t i = line; i <= line + k; ++i)
    longestLine_ = std::max(longestLine_, LineLength(lineStarts_[i]) + 2);
}

void TextBuffer::RemoveBytes(std::int64_t offset, std::int64_t n) {
  if (n <= 0) return;
  if (IndexValid()) {
    const std::int32_t line = LineFromChar(offset);
    // The LFs must be counted before the bytes are overwritten. The later entries then close up:
    // 0, 4, 7, 10 becomes 0, 4, 7 when three bytes holding one LF go at offset 1.
    const std::int32_t removedLines = static_cast<std::int32_t>(CountLineFeeds(text_ + offset, n));
    for (std::int32_t i = line + 1; i + removedLines <= lineCount_; ++i)
      lineStarts_[i] = lineStarts_[i + removedLines] - n;
    lineCount_ -= removedLines;
    std::memmove(text_ + offset, text_ + offset + n,
                 static_cast<std::size_t>(length_ - offset - n + kSentinelBytes));
    length_ -= n;
    longestLine_ = std::max(longestLine_, LineLength(lineStarts_[line]) + 2);
  } else {
    std::memmove(text_ + offset, text_ + offset + n,
                 static_cast<std::size_t>(length_ - offset - n + kSentinelBytes));
    length_ -= n;
    InvalidateIndex();
  }
}

bool TextBuffer::NormalizeLineEnds() {
  std::int64_t lone = 0;
  for (std::int64_t i = 0; i < length_; ++i) {
    const char c = text_[i];
    // At the last byte text_[i + 1] is the CR of the sentinel, so a CR that ends the text counts
    // as lone.
    if ((c == '\r' && text_[i + 1] != '\n') || (c == '\n' && (i == 0 || text_[i - 1] != '\r'))) ++lone;
  }
  if (lone == 0) return true;
  // Each lone byte may need a partner, so there is room for that many more. Converting into a
  // second block leaves the old text whole if the allocation fails.
  const std::int64_t newCapacity = std::max(capacity_ + std::max(lone, kTextGrowthStep), length_ + lone + 2);
  char* block = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(newCapacity) + 2));
  if (!block) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return false;
  }
  const std::int64_t n = ToCrLf(text_, length_, block);
  std::memcpy(block + n, "\r\n", kSentinelBytes);
  mem_detail::FreeBlock(text_);
  text_ = block;
  capacity_ = newCapacity;
  length_ = n;
  InvalidateIndex();
  return true;
}

// Bytes are replaced one for one, so offsets and length hold, but a blanked LF joins two lines and
// the index has to go. With "x" put inside the pair of "ab\r\ncd", "ab\rx\ncd" becomes "ab x cd".
bool TextBuffer::BlankLoneLineEnds(std::int32_t line) {
  std::int64_t from = 0, to = length_;
  if (line >= 0) {
    from = LineIndex(line);
    to = std::min(length_, LineIndex(line + 1));
  }
  bool changed = false;
  for (std::int64_t i = from; i < to; ++i) {
    const char c = text_[i];
    if ((c == '\r' && (i + 1 >= length_ || text_[i + 1] != '\n')) ||
        (c == '\n' && (i == 0 || text_[i - 1] != '\r'))) {
      text_[i] = ' ';
      changed = true;
    }
  }
  if (changed) InvalidateIndex();
  anchor = std::min(anchor, length_);
  return changed;
}

// Edits of an Info page skip both steps; edits made by the program reach AfterEdit but do not set
// circuitEdited.
void TextBuffer::NotifyEdited() {
  if (!document_ || document_->IsInfoPage(this)) return;
  document_->AfterEdit(this);
  if (!document_->ProgrammaticUpdate()) circuitEdited = 1;
}

int TextBuffer::SetText(const char* text) {
  return SetTextBytes(text ? text : "", text ? std::strlen(text) : 0);
}

int TextBuffer::SetTextBytes(const char* bytes, std::int64_t size) {
  state |= kTextLoading;
  caret = anchor = 0;
  selFlags = 0;
  // FinishLoad passes text_ itself. Its bytes are then already in place, and the pointer is not
  // read again, because EnsureCapacity may move the block.
  const bool inPlace = text_ && bytes == text_;
  if (!inPlace) length_ = 0;
  int result = 0;
  if (!EnsureCapacity(size + 7)) {
    length_ = 0;
    result = kErrOutOfMemory;
    if (!text_) {  // not even the empty text could be made
      state &= static_cast<std::uint8_t>(~kTextLoading);
      return result;
    }
  } else {
    if (!inPlace && size > 0) std::memmove(text_, bytes, static_cast<std::size_t>(size));
    length_ = size;
  }
  // The sentinel comes before NormalizeLineEnds, which looks one byte past the text, and the index
  // after it, because the conversion shifts offsets.
  std::memcpy(text_ + length_, "\r\n", kSentinelBytes);
  InvalidateIndex();
  if (result == 0 && !NormalizeLineEnds()) result = kErrOutOfMemory;
  RebuildLineIndex();
  SetLineClasses(nullptr, 0);
  state &= static_cast<std::uint8_t>(~kTextLoading);
  CloseUndoGroup();
  return result;
}

// length_ stays 0 while the caller fills the block, so the text counts as empty until FinishLoad
// passes the real size and clears the loading bit.
char* TextBuffer::BeginLoad(std::int64_t size) {
  state = kTextLoading;  // the read-only bit goes too
  caret = anchor = 0;
  selFlags = 0;
  length_ = 0;
  if (text_) std::memcpy(text_, "\r\n", kSentinelBytes);
  InvalidateIndex();
  if (size < 0 || !EnsureCapacity(size + 5)) return nullptr;
  return text_;
}

void TextBuffer::SetSel(std::int64_t start, std::int64_t end) {
  if (start == 0 && end == -1) {
    SelectAll();
    return;
  }
  start = std::clamp<std::int64_t>(start, 0, length_);
  end = std::clamp<std::int64_t>(end, 0, length_);
  anchor = caret = start;
  // The caret walks forward; it never stops between the CR and LF of a line end.
  caret = std::min(length_, start + (end >= start ? end - start : start - end));
  // In "ab\r\ncd" SetSel(0, 3) would end between CR and LF, so the caret goes to 4. The anchor is
  // not adjusted.
  if (caret > 0 && caret < length_ && text_[caret - 1] == '\r' && text_[caret] == '\n') ++caret;
  // The flag is set even for an empty range, so HasSelection can be true while anchor equals
  // caret.
  selFlags |= 1u;
}

void TextBuffer::SelectAll() {
  anchor = length_;
  caret = 0;
  selFlags |= 1u;
}

void TextBuffer::MoveCaret(std::int64_t offset) {
  caret = std::clamp<std::int64_t>(offset, 0, length_);
  if (caret > 0 && caret < length_ && text_[caret - 1] == '\r' && text_[caret] == '\n') ++caret;
  anchor = caret;
  selFlags &= ~1u;
}

// Puts in the byte as it is: no selection is deleted and no line end converted. The caret still
// stands before the new byte while the edit is recorded and notified.
int TextBuffer::InsertChar(char c, bool unrecorded) {
  if (!EnsureCapacity(1)) return kErrOutOfMemory;
  InsertBytes(caret, &c, 1);
  if (!unrecorded) RecordEdit(kEditInsertChar, static_cast<unsigned char>(c), nullptr);
  NotifyEdited();
  ++caret;
  anchor = caret;
  return 0;
}

int TextBuffer::InsertText(const char* text) {
  if (!text) return 0;
  const std::int64_t size = static_cast<std::int64_t>(std::strlen(text));
  // Pasted text arrives with LF or CR LF line ends: both become CR LF, so
  // no line break of it is lost.
  const std::int64_t n = ToCrLf(text, size, nullptr);
  char* converted = nullptr;
  const char* bytes = text;
  if (n != size) {
    converted = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(n) + 1));
    if (!converted) {
      ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
      return kErrOutOfMemory;
    }
    ToCrLf(text, size, converted);
    converted[n] = 0;
    bytes = converted;
  }
  if (!EnsureCapacity(n)) {
    mem_detail::FreeBlock(converted);
    return kErrOutOfMemory;
  }
  const std::int64_t start = caret;
  RecordEdit(kEditInsertText, n, bytes);
  InsertBytes(start, bytes, n);
  mem_detail::FreeBlock(converted);
  caret = start + n;
  anchor = caret;
  NotifyEdited();
  // Only the lines at the two ends of the insertion can hold a lone CR or
  // LF (inserted between the two bytes of a line end).
  const std::int32_t first = LineFromChar(start > 0 ? start - 1 : 0);
  const std::int32_t last = LineFromChar(caret);
  BlankLoneLineEnds(first);
  // Blanking an LF in the first line lowers later line numbers, so the caret's line is looked up
  // again.
  if (last != first) BlankLoneLineEnds(LineFromChar(caret));
  return 0;
}

// Takes out a single byte, even half of a CR LF pair. Notifying the document is left to the
// caller, as in DeleteForward.
int TextBuffer::DeleteChar() {
  if (caret >= length_) return 0;
  const char c = text_[caret];
  RemoveBytes(caret, 1);
  RecordEdit(kEditDeleteChar, static_cast<unsigned char>(c), nullptr);
  return static_cast<unsigned char>(c);
}

int TextBuffer::DeleteForward() {
  if (caret >= length_) return 0;
  int last;
  if (text_[caret] == '\r' && caret + 1 < length_ && text_[caret + 1] == '\n') {
    DeleteChar();
    last = DeleteChar();
  } else {
    last = DeleteChar();
  }
  anchor = caret;
  NotifyEdited();
  return last;
}

int TextBuffer::DeleteSelection() {
  const std::int64_t start = std::min(anchor, caret);
  const std::int64_t end = std::max(anchor, caret);
  caret = start;
  anchor = caret;
  selFlags &= ~1u;
  if (start == end) return 0;
  // The removed bytes are read from text_ itself, so the record has to be made before RemoveBytes
  // closes the gap.
  RecordEdit(kEditDeleteText, end - start, text_ + start);
  RemoveBytes(start, end - start);
  caret = anchor = std::min(caret, length_);
  NotifyEdited();
  // Cutting away one half of a pair leaves the other: "ab\r\ncd" without its LF is "ab\rcd" and
  // becomes "ab cd".
  BlankLoneLineEnds(LineFromChar(caret));
  return 1;
}

// Closing the group first keeps earlier edits out of this step, and compoundEdit ties the
// insertion to the deletion before it. A null text acts as an empty one.
int TextBuffer::ReplaceSel(const char* text) {
  CloseUndoGroup();
  if (HasSelection()) DeleteSelection();
  compoundEdit = 1;
  const int result = InsertText(text ? text : "");
  compoundEdit = 0;
  selFlags &= ~1u;
  anchor = caret;
  return result;
}

// A refusal returns 0 just as success does, so a nonzero result tells only of lacking memory.
int TextBuffer::PasteText(const char* text) {
  if (!text) return 0;
  const std::int32_t caretLine = LineFromChar(caret);
  if (IsProtectedLine(caretLine)) return 0;
  if (HasSelection() && IsProtectedLine(LineFromChar(anchor))) return 0;
  CloseUndoGroup();
  const bool replaced = HasSelection() && DeleteSelection() != 0;
  compoundEdit = replaced ? 1 : 0;
  const int result = InsertText(text);
  compoundEdit = 0;
  return result;
}

int TextBuffer::ReplaceLines(std::int32_t first, std::int32_t last, const char* text) {
  const std::int64_t start = LineIndex(first);
  const std::int64_t end = LineIndex(last + 1);
  anchor = start;
  caret = std::max(start, end);
  selFlags |= 1u;
  return ReplaceSel(text);
}

// The last line has no CR LF of its own, so the one before it stays. Caret and anchor are only
// clamped to the new length.
void TextBuffer::DeleteLine(std::int32_t line) {
  if (line < 0 || line >= GetLineCount()) return;
  const std::int64_t start = LineIndex(line);
  const std::int64_t end = line + 1 < GetLineCount() ? LineIndex(line + 1) : length_;
  RemoveBytes(start, end - start);
  caret = std::min(caret, length_);
  anchor = std::min(anchor, length_);
}

void TextBuffer::AppendNewline() {
  if (!document_ || length_ < 3 || LineLength(LineIndex(GetLineCount() - 1)) == 0) return;
  MoveCaret(length_);
  // The earlier value is put back afterwards, so a call made while an undo is applied does not end
  // its suppression of recording.
  const std::int32_t saved = applyingUndo;
  applyingUndo = 1;  // not an edit of the user's: nothing is recorded
  ReplaceSel("\r\n");
  applyingUndo = saved;
}

void TextBuffer::Regenerate() {
  // A repaint that a regeneration causes must not start another one.
  static bool running = false;
  // The flag is static and so shared by all buffers. An early return leaves editedSinceRegen and
  // regenPending as they were, so a pending request is not lost.
  if (running || !document_ || document_->AnalysisActive() || document_->PlainText()) return;
  running = true;
  int section = -1, page = -1;
  document_->GetPagePosition(this, &section, &page);
  document_->ResetSections();
  const bool flagged = document_->CheckConditionalPages(section);
  document_->RegenerateSection(section, page, flagged);
  editedSinceRegen = 0;
  regenPending = 0;
  running = false;
}

std::uint8_t TextBuffer::LineClass(std::int32_t line) const {
  if (!lineClasses_ || line < 0 || line >= classCount_) return 0;
  return lineClasses_[line];
}

// The old array is freed before the new one is stored, so the current array must not be passed in
// again.
void TextBuffer::SetLineClasses(std::uint8_t* classes, std::int32_t count) {
  mem_detail::FreeBlock(lineClasses_);
  lineClasses_ = classes;
  classCount_ = classes ? count : 0;
}

}  // namespace orvx
