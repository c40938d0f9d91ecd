// The text model behind Text and Info pages and SPICE text windows: one flat
// byte buffer with CR LF line ends and a CR LF NUL sentinel after the text,
// the table of line starts, caret and selection as offsets, the editing
// primitives, undo recording into the document's "Text change" records and
// the per-line colouring classes. The window (screen grid, caret cell,
// scroll bars, painting, keys) is built on top of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "schematic/ctwindow/txtedit/text_edit_undo.h"

namespace orvx {

class TextBuffer;

// What the editor needs of the document that owns its page. A free-standing
// editor has none: it records no undo and notifies nobody.
class ITextEditDocument {
 public:
  virtual ~ITextEditDocument() = default;
  // Editor part of the current undo record when it is a kind-11 record; null
  // otherwise (no record, or another kind).
  virtual TextEditGroup* CurrentTextGroup() = 0;
  // A new kind-11 record labelled "Text change" (the redo tail is dropped)
  // made current, its group zeroed; null when out of memory.
  virtual TextEditGroup* AddTextChangeRecord() = 0;
  // The document is applying an undo or redo.
  virtual bool ApplyingUndo() const = 0;
  // Flag bit 2: edits are not grouped (the current record is never closed).
  virtual bool NoUndoGrouping() const { return false; }
  // Section and page of the editor's Text or Info page; -1, -1 when none.
  virtual void GetPagePosition(const TextBuffer* editor, int* section, int* page) const = 0;
  // The page is an Info page (its edits do not touch the circuit).
  virtual bool IsInfoPage(const TextBuffer* editor) const { return (void)editor, false; }
  // The document's after-edit operation (a text document marks itself modified).
  virtual void AfterEdit(TextBuffer* editor) { (void)editor; }
  // A whole-text undo record of the page (kind 14) before an edit the
  // editor does not record itself, such as a case change.
  virtual void SaveEditorUndo(const char* label, int section, int page) { (void)label, (void)section, (void)page; }
  // Set while definitions are written into a page by the program.
  virtual bool ProgrammaticUpdate() const { return false; }
  // The document's file can be written (0 makes its editors read-only).
  virtual bool Writable() const { return true; }
  // The editor is being destroyed: the document forgets it.
  virtual void EditorDestroyed(TextBuffer* editor) { (void)editor; }
  // Long index builds show the wait cursor.
  virtual void WaitCursor(bool on) { (void)on; }

  // Regeneration after edits (the netlist reader's side):
  // an analysis is active (the program's analysis kind is not -1);
  virtual bool AnalysisActive() const { return false; }
  // the document's SPICE type is plain text;
  virtual bool PlainText() const { return false; }
  // resets the generated data of every section of the document's context;
  virtual void ResetSections() {}
  // re-checks the conditional expressions of every Text page
  // (CheckConditionalPages); whether a page of the section was flagged;
  virtual bool CheckConditionalPages(int section) { return (void)section, false; }
  // re-reads the definitions of one section; a circuit document then
  // re-evaluates the page's formulas, renumbers when flagged and refreshes.
  virtual void RegenerateSection(int section, int page, bool conditionalFlagged) {
    (void)section, (void)page, (void)conditionalFlagged;
  }
};

// State bits of a TextBuffer.
inline constexpr std::uint8_t kTextReadOnly = 0x08;
inline constexpr std::uint8_t kTextLoading = 0x20;

// Colouring classes of lines.
enum TextLineClass : std::uint8_t {
  kLineOrdinary = 0,
  kLineComment = 1,
  kLineInactive = 2,
  kLineConditionError = 3,
  kLineEnciphered = 4,
};

inline constexpr std::int64_t kTextInitialCapacity = 4096;
inline constexpr std::int64_t kTextGrowthStep = 4096;
// Index builds over more lines than this show the wait cursor.
inline constexpr std::int32_t kWaitCursorLines = 100000;
inline constexpr std::int64_t kTabWidth = 3;

// Column after one displayed byte at column: a tab advances to the next
// multiple of the tab width, CR counts 2, NUL 0, every other byte 1.
std::int64_t ColumnAfter(char c, std::int64_t column, std::int64_t tabWidth = kTabWidth);

// Vertical scroll bar of a text of lineCount lines: lines per bar unit and
// the bar's maximum (the range stays within 32767 units).
std::int32_t VerticalScrollScale(std::int32_t lineCount);
std::int32_t VerticalScrollMaximum(std::int32_t lineCount);

class TextBuffer {
 public:
  TextBuffer();
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // The empty text: a 4098-byte buffer holding only the sentinel (capacity
  // 4096). 0 or 15002.
  int Create();
  void SetDocument(ITextEditDocument* document) { document_ = document; }
  ITextEditDocument* Document() const { return document_; }

  // --- Reading
  std::int64_t GetTextLength() const { return length_; }
  // The buffer itself with its sentinel ensured.
  char* GetBuffer();
  std::string_view Text() const { return {text_ ? text_ : "", static_cast<std::size_t>(length_)}; }
  // New copy of the text from the heap layer (MyMalloc); null when out of memory.
  char* DupText() const;
  // Copies up to size-1 characters, terminated; the count copied.
  std::int64_t GetText(char* buffer, std::int64_t size) const;
  std::int32_t GetLineCount();
  // Start of a line; -1 = the caret line; a line at or past the count gives the length.
  std::int64_t LineIndex(std::int32_t line);
  // Line of an offset; a negative offset means the selection start (or the caret).
  std::int32_t LineFromChar(std::int64_t offset);
  // Characters from an offset to the next CR (0 for a negative offset).
  std::int64_t LineLength(std::int64_t offset) const;
  // The line without CR LF, at most size-1 characters, terminated; the count.
  std::int64_t GetLine(std::int32_t line, char* buffer, std::int64_t size);
  // Widest line in non-CR characters plus 2.
  std::int64_t LongestLine();
  // Without a selection both ends are the caret and the caret is returned;
  // with one start < end and the result is 1 when the anchor lies before the caret.
  std::int64_t GetSel(std::int64_t* start, std::int64_t* end) const;
  // New copy (MyMalloc) of the selected characters; "" without a selection.
  char* GetSelText() const;
  // First case-sensitive occurrence; -1 when none or the text is empty.
  std::int64_t FindText(const char* search) const;
  bool IsReadOnly() const;
  // Sets or clears the read-only bit; the previous bit.
  int SetReadOnly(bool on);
  // Displayed width of the text from a line start up to an offset.
  std::int64_t DisplayColumn(std::int64_t lineStart, std::int64_t offset) const;

  // --- Changing
  // Replaces everything: line ends become CR LF, caret at 0. 0 or 15002.
  int SetText(const char* text);
  int SetTextBytes(const char* bytes, std::int64_t size);
  // Loading in place: an empty text with room for size + 5 bytes to fill
  // (null when it cannot grow; reported), then the bytes filled in become the
  // text as SetText would make it.
  char* BeginLoad(std::int64_t size);
  int FinishLoad(std::int64_t size) { return SetTextBytes(text_, size); }
  // Selects [start, end] as the caret walks from start (start 0 and end -1: all).
  void SetSel(std::int64_t start, std::int64_t end);
  void SelectAll();
  // Caret to an offset (clamped), no selection; what a click does.
  void MoveCaret(std::int64_t offset);
  // Deletes the selection and inserts text as one undo step.
  int ReplaceSel(const char* text);
  // Paste: refused on protected lines; line ends of the text become CR LF.
  int PasteText(const char* text);
  int ReplaceLines(std::int32_t first, std::int32_t last, const char* text);
  // Removes a line with its CR LF (unrecorded).
  void DeleteLine(std::int32_t line);
  // Ends a non-empty last line with CR LF (unrecorded).
  void AppendNewline();
  void HideSelection() { selFlags &= ~1u; }
  bool HasSelection() const { return (selFlags & 1u) != 0; }

  // --- Primitives (at the caret)
  // Room for n more characters; false (15002 reported) when it cannot grow.
  bool EnsureCapacity(std::int64_t n);
  int InsertChar(char c, bool unrecorded = false);
  int InsertText(const char* text);
  // Removes the byte at the caret; that byte, 0 at the text end.
  int DeleteChar();
  // Removes the byte at the caret, a CR LF pair as a whole; the last byte
  // removed (10 for a joined line), 0 at the end.
  int DeleteForward();
  int DeleteSelection();
  // Every lone CR or LF (in one line, or with line -1 in the whole text)
  // becomes a blank; whether anything changed.
  bool BlankLoneLineEnds(std::int32_t line);

  // Brings the document's generated data up to date after edits of this
  // page (not during an analysis, not for plain text); clears
  // editedSinceRegen and regenPending. Not re-entered while it runs.
  void Regenerate();
  std::int32_t regenPending = 0;

  // --- Undo
  void RecordEdit(std::int32_t kind, std::int64_t characterOrLength, const char* text);
  // Applies a record backwards (applied > 0) or forwards; 0 when it did nothing.
  int UndoGroup(TextEditGroup* group);
  // The document's current "Text change" record takes no more operations.
  void CloseUndoGroup();

  // --- Line classes
  // Class of a line, 0 past the end or without classes.
  std::uint8_t LineClass(std::int32_t line) const;
  bool IsProtectedLine(std::int32_t line) const { return LineClass(line) == kLineEnciphered; }
  // Replaces the class array (owned, lineCount bytes; null drops it).
  void SetLineClasses(std::uint8_t* classes, std::int32_t count);
  // Rebuilds the line index; false when its table could not be allocated.
  bool RebuildLineIndex();
  bool IndexValid() const { return indexState_ == 0 && lineStarts_; }

  // Public state, named as the window uses it.
  std::int64_t caret = 0;
  std::int64_t anchor = 0;
  std::uint32_t selFlags = 0;
  std::uint8_t state = 0;
  std::int64_t tabWidth = kTabWidth;
  std::int64_t nextEditOffset = 0;
  std::int32_t applyingUndo = 0;
  std::int32_t compoundEdit = 0;
  std::int32_t editedSinceRegen = 0;
  std::uint32_t circuitEdited = 0;
  std::int64_t capacity() const { return capacity_; }

 private:
  void InvalidateIndex();
  bool EnsureIndex();
  void NotifyEdited();
  // Removes n bytes at offset (tail and sentinel moved, index patched).
  void RemoveBytes(std::int64_t offset, std::int64_t n);
  // Inserts n bytes at offset (room must exist).
  void InsertBytes(std::int64_t offset, const char* bytes, std::int64_t n);
  // Whole text in CR LF form; false when the buffer could not grow.
  bool NormalizeLineEnds();
  void ReverseOrRedo(TextEditOp& op, std::int32_t action);
  std::int32_t ScanLineFromChar(std::int64_t offset) const;
  std::int64_t ScanLineIndex(std::int32_t line) const;

  ITextEditDocument* document_ = nullptr;
  char* text_ = nullptr;
  std::int64_t capacity_ = 0;
  std::int64_t length_ = 0;
  std::int64_t* lineStarts_ = nullptr;
  std::int64_t indexCapacity_ = 0;  // entries lineStarts_ has room for
  std::int32_t lineCount_ = -1;
  std::int32_t indexedLines_ = -1;
  std::int32_t indexState_ = -1;
  std::int64_t longestLine_ = -1;
  std::uint8_t* lineClasses_ = nullptr;
  std::int32_t classCount_ = 0;
};

}  // namespace orvx
