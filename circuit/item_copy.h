// Copying drawing items and grid texts from one circuit into a scope of
// another (or the same) circuit: what expanding a drawn macro needs. The copy
// keeps the position, style, attributes and place of the original; its pins
// get their numbers when the scope is numbered.
#pragma once

namespace orvx {

class CCirThread;
struct DrawingItem;
struct GridTextItem;

// A copy of a drawing item of any kind (component, wire, graphic object with
// its drawn primitive and picture, bus connector with its lines) appended to
// `to`'s item list in scope `instance` (which records it as its first item
// when it has none). Null when memory ran out.
DrawingItem* CopyDrawingItem(CCirThread& to, const DrawingItem& from, int instance);
// A copy of a grid text appended to `to`'s text list in scope `instance`;
// null when memory ran out.
GridTextItem* CopyGridText(CCirThread& to, const GridTextItem& from, int instance);

// The schematic of one section of a scope of `from` (its drawing items and
// grid texts; section -1 any section) appended to section `toSection` of
// the top level of `to`, each on the page of the same index where `to`'s
// section has it, else on its first page: a generated macro instance,
// values written into it included, becomes a circuit of its own. 0, or
// kErrOutOfMemory (what was copied stays), kErrInvalidArgument for a
// section `to` does not have.
int CopySectionToCircuit(CCirThread& from, int instance, int section, CCirThread& to, int toSection);

// Copies an item into a record of the same kind already made and linked in
// some list (an undo snapshot, the clipboard): everything the item owns,
// its place (the record keeps its own source stamp) and its selection. 0,
// or kErrOutOfMemory: what was copied goes with the record's free routine.
int CopyDrawingItemContent(DrawingItem* to, const DrawingItem& from);
// The same for a grid text (its rich text included).
int CopyGridTextContent(GridTextItem* to, const GridTextItem& from);

}  // namespace orvx
