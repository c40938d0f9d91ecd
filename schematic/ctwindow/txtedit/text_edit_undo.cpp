// Recording the editor's operations into the document's "Text change"
// records, and applying a record backwards (undo) and forwards (redo).
#include "schematic/ctwindow/txtedit/text_edit_undo.h"

#include <algorithm>
#include <cstring>

#include "core/mem/mem.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"

namespace orvx {

namespace {

bool OwnsText(std::int32_t kind) { return kind == kEditInsertText || kind == kEditDeleteText; }

void FreeOp(TextEditOp& op) {
  if (OwnsText(op.kind)) mem_detail::FreeBlock(op.value.text);
  op.value.text = nullptr;
  op.kind = 0;
}

bool HoldsInsertion(const TextEditGroup& group) {
  const std::int32_t n = std::min(group.total, kTextEditInsertionCheck);
  for (std::int32_t i = 0; i < n; ++i)
    if (group.ops[i].kind == kEditInsertChar || group.ops[i].kind == kEditInsertText) return true;
  return false;
}

// Action that applies a recorded kind backwards (undo): insertions and
// deletions swap, a replacement is its own reverse.
constexpr std::int32_t kBackwardAction[6] = {
    0, kEditDeleteChar, kEditDeleteText, kEditInsertChar, kEditInsertText, kEditReplaceChar};

}  // namespace

void FreeTextEditGroup(TextEditGroup* group, TextBuffer* liveEditor) {
  if (!group) return;
  if (group->ops) {
    for (std::int32_t i = 0; i < group->total; ++i) FreeOp(group->ops[i]);
    if (liveEditor) liveEditor->nextEditOffset = liveEditor->caret;
    mem_detail::FreeBlock(group->ops);
    group->ops = nullptr;
    group->capacity = 0;
    group->closed = 0;
  }
  group->applied = 0;
  group->total = 0;
}

void TextBuffer::CloseUndoGroup() {
  if (!document_ || document_->NoUndoGrouping()) return;
  TextEditGroup* group = document_->CurrentTextGroup();
  if (group && group->ops) group->closed = 1;
}

void TextBuffer::RecordEdit(std::int32_t kind, std::int64_t characterOrLength, const char* text) {
  if (!document_ || document_->ApplyingUndo() || applyingUndo) return;
  // A line break is one operation: the LF typed after a CR and the CR
  // deleted before its LF are not recorded.
  if ((kind == kEditInsertChar && characterOrLength == '\n') ||
      (kind == kEditDeleteChar && characterOrLength == '\r'))
    return;
  TextEditGroup* group = document_->CurrentTextGroup();
  const bool usable = group && group->ops;
  bool fresh = !usable || group->closed || kind == kEditInsertText ||
               (group->total > 0 && caret != nextEditOffset) ||
               ((kind == kEditDeleteChar || kind == kEditDeleteText) && HoldsInsertion(*group));
  // The insertion of a replacement joins the record its deletion opened.
  if (compoundEdit && usable) fresh = false;
  if (fresh) {
    group = document_->AddTextChangeRecord();
    if (!group) return;
    int section = -1, page = -1;
    document_->GetPagePosition(this, &section, &page);
    group->section = section;
    group->page = page;
    if (section == -1 || page == -1) return;
    group->ops = static_cast<TextEditOp*>(MyCalloc(sizeof(TextEditOp) * kTextEditCapacity));
    if (!group->ops) return;
    group->capacity = kTextEditCapacity;
    group->applied = group->total = 0;
    group->closed = 0;
  }
  if (group->applied >= group->capacity - 1) {
    // Full: the oldest operations go, so the record can only be undone back
    // to the state after them.
    for (std::int32_t i = 0; i < kTextEditDrop; ++i) FreeOp(group->ops[i]);
    std::memmove(group->ops, group->ops + kTextEditDrop,
                 sizeof(TextEditOp) * static_cast<std::size_t>(group->total - kTextEditDrop));
    std::memset(static_cast<void*>(group->ops + group->total - kTextEditDrop), 0,
                sizeof(TextEditOp) * kTextEditDrop);
    group->applied -= kTextEditDrop;
    group->total -= kTextEditDrop;
  }
  for (std::int32_t i = group->applied; i < group->total; ++i) FreeOp(group->ops[i]);
  TextEditOp op{};
  op.offset = caret;
  op.editor = this;
  op.kind = kind;
  if (OwnsText(kind)) {
    char* copy = static_cast<char*>(MyMalloc(static_cast<std::uint64_t>(characterOrLength) + 1));
    if (!copy) return;  // not recorded; editing goes on
    if (characterOrLength > 0) std::memcpy(copy, text, static_cast<std::size_t>(characterOrLength));
    copy[characterOrLength] = 0;
    op.value.text = copy;
  } else {
    op.value.character = static_cast<std::int32_t>(characterOrLength);
  }
  group->ops[group->applied] = op;
  group->total = ++group->applied;
  nextEditOffset = caret + (kind == kEditInsertChar ? 1 : kind == kEditInsertText ? characterOrLength : 0);
}

void TextBuffer::ReverseOrRedo(TextEditOp& op, std::int32_t action) {
  selFlags &= ~1u;
  applyingUndo = 1;
  caret = anchor = std::clamp<std::int64_t>(op.offset, 0, length_);
  switch (action) {
    case kEditInsertChar: {
      const char c = static_cast<char>(op.value.character);
      if (c == '\r' || c == '\n') {
        InsertChar('\r', true);
        InsertChar('\n', true);
      } else {
        InsertChar(c, true);
      }
      break;
    }
    case kEditInsertText:
      InsertText(op.value.text);
      break;
    case kEditDeleteChar:
      DeleteForward();
      break;
    case kEditDeleteText: {
      const std::int64_t n =
          std::min<std::int64_t>(static_cast<std::int64_t>(std::strlen(op.value.text)), length_ - caret);
      RemoveBytes(caret, n);
      NotifyEdited();
      break;
    }
    case kEditReplaceChar:
      if (caret < length_) {
        const char previous = text_[caret];
        text_[caret] = static_cast<char>(op.value.character);
        op.value.character = static_cast<unsigned char>(previous);
        InvalidateIndex();
        NotifyEdited();
      }
      break;
    default:
      break;
  }
  applyingUndo = 0;
  anchor = caret;
  // Only the lines around the caret were touched.
  const std::int32_t line = LineFromChar(caret);
  BlankLoneLineEnds(line);
  if (line > 0) BlankLoneLineEnds(line - 1);
}

int TextBuffer::UndoGroup(TextEditGroup* group) {
  if (!group || !group->ops) return 0;
  if (group->applied > 0) {
    while (group->applied > 0) {
      TextEditOp& op = group->ops[group->applied - 1];
      ReverseOrRedo(op, kBackwardAction[std::clamp(op.kind, 0, 5)]);
      --group->applied;
    }
    return 1;
  }
  if (group->total == 0) return 0;
  while (group->applied < group->total) {
    TextEditOp& op = group->ops[group->applied];
    ReverseOrRedo(op, op.kind);
    ++group->applied;
  }
  return 1;
}

}  // namespace orvx
