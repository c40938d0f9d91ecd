// The editing engine of circuit documents: one bit-coded operation copies,
// moves, turns or deletes drawing items and grid texts between list pairs
// (the circuit, the program's internal clipboard, a named-clipboard entry,
// the current undo record). Undo snapshots, cut, copy, paste, drag copy and
// move and page shifts are fixed operation words.
#pragma once

#include <cstdint>

#include "circuit/cir_thread.h"

namespace orvx {

// Bits of the operation word.
inline constexpr int kOpAll = 0x1;             // every candidate, not only those matching the mask
inline constexpr int kOpRemove = 0x2;          // remove the source (after copying it)
inline constexpr int kOpClearTarget = 0x4;     // empty both destination lists first
inline constexpr int kOpNoPostInsert = 0x8;    // copies keep their names
inline constexpr int kOpFromClipboard = 0x10;  // source: the internal clipboard
inline constexpr int kOpFromCircuit = 0x20;    // source: the circuit, current section and page
inline constexpr int kOpNoUseCount = 0x40;     // inserted parts leave the use count alone
inline constexpr int kOpOwnStamp = 0x80;       // the circuit's own objects of every page
inline constexpr int kOpToClipboard = 0x100;
inline constexpr int kOpToCircuit = 0x200;
inline constexpr int kOpSameList = 0x800;  // copy within one list, never the copies
inline constexpr int kOpRecordRenames = 0x1000;
inline constexpr int kOpKeepPlace = 0x4000;  // copies keep their section and page
inline constexpr int kOpMoveTitleBlocks = 0x10000;
inline constexpr int kOpToNamedEntry = 0x20000;    // copies at section 0, page 0
inline constexpr int kOpFromNamedEntry = 0x40000;  // copies selected

// Operation words in use.
inline constexpr int kOpUndoSnapshot = 1189;
inline constexpr int kOpCopy = 292;
inline constexpr int kOpCut = 294;
inline constexpr int kOpDelete = 546;
inline constexpr int kOpMoveInPlace = 544;
inline constexpr int kOpDuplicate = 6688;
inline constexpr int kOpPaste = 4625;
inline constexpr int kOpPasteKeepingPlace = 21017;
inline constexpr int kOpToNamedClipboard = 131108;
inline constexpr int kOpFromNamedClipboard = 266753;
inline constexpr int kOpMovePage = 66081;

// A pair of object lists and the stamp copied into every object made in it.
struct ObjectListPair {
  CNodeList* items = nullptr;
  CNodeList* texts = nullptr;
  std::int32_t stamp = -1;
};

// The program's internal clipboard (stamp -1), made on first use.
ObjectListPair& InternalClipboard();
// Frees every object of the internal clipboard (when the program's main
// window has gone); the clipboard stays usable.
void FreeProgramClipboard();
// The named-clipboard entry operations with bits 17 and 18 work on; null
// (the default) when none is set.
void SetNamedClipboardEntry(ObjectListPair* entry);

// A new zero-filled item of the kind appended to the list: owner code 4,
// the top level, the stamp; null when memory ran out (or for no kind).
DrawingItem* NewDrawingItemNode(CNodeList& list, int kind, std::int32_t stamp);

// Whether another component or bus of the circuit has the item's PART
// text, ignoring case.
bool HasDuplicatePartName(const CCirThread& circuit, const DrawingItem* item);
// After a copy is inserted: a component (not a tie) or bus whose name
// another carries gets a fresh one; otherwise its number is counted.
void NameInsertedItem(CCirThread& circuit, DrawingItem* item);

}  // namespace orvx
