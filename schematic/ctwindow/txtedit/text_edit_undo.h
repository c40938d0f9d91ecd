// Undo records of the text editor: the operations one "Text change" record
// of the document's undo list holds, and how a record is applied backwards
// and forwards.
#pragma once

#include <cstdint>

namespace orvx {

class TextBuffer;

// Kinds of TextEditOp.
inline constexpr std::int32_t kEditInsertChar = 1;
inline constexpr std::int32_t kEditInsertText = 2;
inline constexpr std::int32_t kEditDeleteChar = 3;
inline constexpr std::int32_t kEditDeleteText = 4;
inline constexpr std::int32_t kEditReplaceChar = 5;

// One recorded operation.
struct TextEditOp {
  std::int64_t offset;  // caret offset at which it happened
  union {
    std::int32_t character;  // kinds 1, 3, 5
    char* text;              // kinds 2, 4: owned copy, NUL-terminated
  } value;
  TextBuffer* editor;  // the editor that recorded it (not owned)
  std::int32_t kind;   // 0 = free slot
  std::int32_t pad;
};
static_assert(sizeof(TextEditOp) == 32);

inline constexpr std::int32_t kTextEditCapacity = 4096;
// Operations dropped from the front when a record is full.
inline constexpr std::int32_t kTextEditDrop = 1024;
// Deletions join a record only while none of its first 1024 operations is an insertion.
inline constexpr std::int32_t kTextEditInsertionCheck = 1024;
inline constexpr int kUndoKindTextChange = 11;
inline constexpr const char kTextChangeLabel[] = "Text change";

// The editor part of a document undo record of kind 11.
struct TextEditGroup {
  TextEditOp* ops;  // room for capacity operations
  std::int32_t capacity;
  std::int32_t applied;  // operations currently applied
  std::int32_t total;    // operations recorded; [applied, total) is the redo tail
  std::int32_t closed;   // 1: the next edit opens a new record
  std::int32_t section;  // page of the editor
  std::int32_t page;
};

// Releases the texts and the operations. liveEditor is the editor of the
// record's page found by the caller at free time (null when the page is
// gone); it gets nextEditOffset = its caret so its next edit opens a new
// record. The editors stored in the operations are never touched here:
// they may have been destroyed before the record.
void FreeTextEditGroup(TextEditGroup* group, TextBuffer* liveEditor);

}  // namespace orvx
