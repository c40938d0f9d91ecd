// Undo snapshots of a circuit's drawing for documents whose steps do not go
// through the editing engine: every top-level drawing item and grid text
// copied into a record's snapshot lists, and the lists exchanged again.
#pragma once

namespace orvx {

class CCirThread;
struct CircuitUndoRecord;

// Sets up the record's snapshot lists and copies the drawing into them; 0
// or kErrOutOfMemory (what was copied goes with the record).
int SnapshotDrawing(const CCirThread& circuit, CircuitUndoRecord* record);
// Whether the record's snapshot lists were set up by SnapshotDrawing (a
// record made zero-filled has lists without a record size).
bool HasDrawingSnapshot(const CircuitUndoRecord& record);
// Exchanges the circuit's item and grid-text lists with the record's
// snapshot lists, then finds each scope's first objects again.
void ExchangeDrawing(CCirThread& circuit, CircuitUndoRecord* record);

}  // namespace orvx
