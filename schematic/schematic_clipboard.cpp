/*
 * Moves schematic objects between a circuit document, the program clipboard and clipboard-list
 * fragments. Cut, Copy and CopySelectionToFragment find the selection's corner and hand the
 * document's ApplyToObjects a negative shift, so the stored objects sit near the origin. Both
 * object pastes go through Place, which adds the copies, applies renames and marks the document
 * changed. The source record is shared state: Copy fills it, Cut empties it, and
 * PasteIntoSchematic reads it to decide whether definitions must come along. A named-clipboard
 * transfer needs its entry registered before ApplyToObjects and unregistered afterwards.
 */
#include "schematic/schematic_clipboard.h"

#include <algorithm>
#include <vector>

#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "circuit/object_operations.h"
#include "core/files/file_system.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "schematic/clipboard_list.h"
#include "schematic/ctwindow/clipboard_text.h"
#include "schematic/items_extent.h"
#include "schematic/paste_definitions.h"
#include "schematic/selection_edit.h"

namespace orvx {

namespace {

constexpr int kSelectionExtent = kExtentSelectedOnly | kExtentCircuit | kExtentGridMargin;  // 0x200021

struct Here {
  int section = 0, page = 0;
};

// Falls back to section 0, page 0 when the circuit has no sections, and raises a negative current
// index to 0, so callers can use the result as an index without testing it.
Here CurrentPlace(const CCirDoc& document) {
  const CCirThread& c = document.circuit;
  Here here;
  if (c.sectionCount <= 0) return here;
  here.section = std::max(0, c.GetCurrentSection());
  here.page = std::max(0, c.GetCurrentPageIndex());
  return here;
}

// Grid steps of a drawing coordinate, halves up.
std::int32_t ToGrid(std::int32_t v) { return v >= 0 ? (v + 4) / 8 : -((-v + 3) / 8); }

// The top-left of the selection on the current page, in grid steps; false
// when nothing there is selected.
bool SelectionCorner(CCirDoc& document, std::int32_t* gx, std::int32_t* gy) {
  // The outputs are written only on success; a caller that goes on after false relies on its own
  // initial values. The corner is rounded to whole grid steps: a left edge of 20 gives (20 + 4) /
  // 8 = 3, while -4 gives 0 and -5 gives -1.
  const Here here = CurrentPlace(document);
  Rect grid{}, units{};
  if (!GetItemsExtent(document, &grid, &units, kSelectionExtent, 1, here.section, here.page)) return false;
  *gx = ToGrid(units.left);
  *gy = ToGrid(units.top);
  return true;
}

// The objects appended to the circuit's lists after the given tails.
void Appended(CCirDoc& document, CNode* itemTail, CNode* textTail, std::vector<DrawingItem*>* items,
              std::vector<GridTextItem*>* texts) {
  CCirThread& c = document.circuit;
  // A null tail means the list was empty before the placement, so everything from the head on is
  // new. This works only while new objects are linked in at the end.
  for (CNode* n = itemTail ? itemTail->next : c.items.head; n; n = n->next)
    items->push_back(static_cast<DrawingItem*>(n));
  for (CNode* n = textTail ? textTail->next : c.gridTexts.head; n; n = n->next)
    texts->push_back(static_cast<GridTextItem*>(n));
}

// Title blocks with user placement don't count; any other placement does.
bool HoldsTitleBlock(const CNodeList& items) {
  for (const CNode* n = items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->kind != kItemGraphicObject) continue;
    const auto* object = static_cast<const GraphicObjectItem*>(item);
    if (object->objectType == kObjectTitleBlock && object->placement != kPlacementUser) return true;
  }
  return false;
}

// Places the objects of a list pair with the operation word at a drawing
// point; the number placed.
int Place(CCirDoc& document, int op, std::int32_t x, std::int32_t y, const CNodeList& items,
          std::vector<DrawingItem*>* placedItems = nullptr, std::vector<GridTextItem*>* placedTexts = nullptr) {
  // The tails must be taken before ApplyToObjects, since they are the only mark separating the
  // copies from the objects already there.
  CNode* itemTail = document.circuit.items.tail;
  CNode* textTail = document.circuit.gridTexts.tail;
  int result = 0;
  const int placed = document.ApplyToObjects(nullptr, ToGrid(x), ToGrid(y), x, y, 0, op, 0, &result);
  // Runs before the early return, so the counters are reset even when nothing was placed.
  document.circuit.ResetPartCounters(-1);
  if (placed <= 0) return 0;
  std::vector<DrawingItem*> newItems;
  std::vector<GridTextItem*> newTexts;
  Appended(document, itemTail, textTail, &newItems, &newTexts);
  // Needs both new lists complete, because the copied texts have to follow the new names of the
  // parts copied with them.
  ApplyRenamesToCopies(document, newItems, newTexts);
  if (placedItems) *placedItems = newItems;
  if (placedTexts) *placedTexts = newTexts;
  // Tests the list being pasted from, not the copies. The setting is only ever switched on here,
  // never off.
  if (HoldsTitleBlock(items)) document.fileSettings.titleBlock = 1;
  ShiftIntoPositive(document);
  document.DocumentChanged();
  return placed;
}

// The source document: this one, another open one, or the file opened
// hidden for the while. A source that cannot be read brings nothing.
int TransferFrom(CCirDoc& target, CCirDoc& source, int section, const std::vector<DrawingItem*>& items,
                 const std::vector<GridTextItem*>& texts, int* sectionsAdded) {
  // One header line on the Models page for the whole paste.
  bool modelsHeader = false;
  const int definitions = TransferPastedDefinitions(target, source, section, items, texts, &modelsHeader);
  return definitions + TransferPastedMacros(target, source, section, items, sectionsAdded, &modelsHeader);
}

// Tries the cheapest source first: the target itself, then a document already open, and only then
// the file on disk. Paths compare without regard to case.
int TransferFromSource(CCirDoc& target, const SchematicClipboardSource& source,
                       const std::vector<DrawingItem*>& items, const std::vector<GridTextItem*>& texts,
                       int* sectionsAdded) {
  if (EqualNoCase(source.path.c_str(), target.pathName.c_str()))
    return TransferFrom(target, target, source.section, items, texts, sectionsAdded);
  if (auto* open = dynamic_cast<CCirDoc*>(FindOpenDocByPath(source.path.c_str())))
    return TransferFrom(target, *open, source.section, items, texts, sectionsAdded);
  int rc = 0;
  // The hidden document is owned here and destroyed on return, so the transfer has to finish
  // within this function.
  std::unique_ptr<CCirDoc> hidden(
      OpenCircuitDocument(source.path.c_str(), kOpenHidden | kOpenQuiet | kCircuitOpenNoRecent | kOpenNoImport, &rc));
  if (!hidden) return 0;
  return TransferFrom(target, *hidden, source.section, items, texts, sectionsAdded);
}

}  // namespace

// One record for the whole program, created on first use and returned by reference so that Cut and
// Copy can overwrite it.
SchematicClipboardSource& ClipboardSource() {
  static SchematicClipboardSource source;
  return source;
}

bool ProgramClipboardHoldsObjects() {
  const ObjectListPair& clip = InternalClipboard();
  return (clip.items && clip.items->count > 0) || (clip.texts && clip.texts->count > 0);
}

int CutSchematicSelection(CCirDoc& document) {
  std::int32_t gx = 0, gy = 0;
  const bool any = SelectionCorner(document, &gx, &gy);
  // The texts must be copied while they are still in the circuit; the cut below takes them out.
  CopyGridTextsToClipboard(document.circuit);
  document.SaveUndo("Cut");
  int result = 0;
  // The shift is passed in grid steps and again in drawing units as the same whole steps. With the
  // corner at 20, gx is 3 and the shift is -3 steps or -24 units, so the corner lands at -4 and
  // the objects keep their alignment to the grid.
  const int taken =
      any ? document.ApplyToObjects(nullptr, -gx, -gy, -gx * 8, -gy * 8, 0, kOpCut, kStyleSelected, &result)
          : 0;
  if (taken > 0) document.DocumentChanged();
  document.circuit.ResetPartCounters(-1);
  // Cut objects come from no document: a paste brings no definitions.
  ClipboardSource() = SchematicClipboardSource();
  return taken;
}

int CopySchematicSelection(CCirDoc& document) {
  std::int32_t gx = 0, gy = 0;
  // Leaves before anything is touched, so copying with no selection keeps the earlier clipboard
  // contents and their source.
  if (!SelectionCorner(document, &gx, &gy)) return 0;
  CopyGridTextsToClipboard(document.circuit);
  int result = 0;
  const int taken =
      document.ApplyToObjects(nullptr, -gx, -gy, -gx * 8, -gy * 8, 0, kOpCopy, kStyleSelected, &result);
  const Here here = CurrentPlace(document);
  ClipboardSource() = {document.pathName, here.section, here.page};
  return taken;
}

int PasteIntoSchematic(CCirDoc& document, PasteArea* area) {
  if (!ProgramClipboardHoldsObjects()) return 0;
  const ObjectListPair& clip = InternalClipboard();
  const Here here = CurrentPlace(document);
  Rect grid{}, block{};
  // Measures the clipboard's lists rather than the page; the block's width and height feed the
  // limit test and the next paste position.
  GetItemsExtent(document, &grid, &block, 0, 1, here.section, here.page, {clip.items, clip.texts});
  area->x = std::max(area->x, 8);
  area->y = std::max(area->y, 8);
  const std::int32_t w = block.right - block.left, h = block.bottom - block.top;
  // The sums are made in 64 bits so that a huge paste position can't overflow and slip under the
  // limit. The test comes before SaveUndo, so a refused paste leaves no undo step.
  if (static_cast<std::int64_t>(area->x) + w > kLargestPastePosition ||
      static_cast<std::int64_t>(area->y) + h > kLargestPastePosition) {
    ReportMessage(nullptr, 0, "PE", static_cast<CWnd*>(nullptr), kMsgPasteTooFar);
    return kMsgPasteTooFar;
  }
  document.SaveUndo("Paste");
  std::vector<DrawingItem*> items;
  std::vector<GridTextItem*> texts;
  Place(document, kOpPaste, area->x, area->y, *clip.items, &items, &texts);
  area->definitionsPasted = 0;
  area->sectionsAdded = 0;
  const SchematicClipboardSource& source = ClipboardSource();
  const bool sameSection = EqualNoCase(source.path.c_str(), document.pathName.c_str()) && source.section == here.section;
  // An empty path means the objects were cut, so there is nowhere to fetch definitions from.
  // Within the same section the definitions are already at hand.
  if (area->transferDefinitions && !source.path.empty() && !sameSection)
    area->definitionsPasted = TransferFromSource(document, source, items, texts, &area->sectionsAdded);
  // Stays -1 when undo is off or the pane has no height; the paste position isn't stepped then
  // either.
  area->scrollTo = -1;
  if (document.undoEnabled && area->height > 0) {
    // The block's foot in view, then the next paste beside or below it.
    const std::int32_t s = area->top, v = area->height, y = area->y;
    if (y + h - s > v) area->scrollTo = h > v ? y + h / 2 : s + (y - s) / 2;
    NextPastePosition(&area->x, &area->y, block, area->left, area->top, area->width, area->height);
  }
  return 0;
}

std::unique_ptr<ClipCircuit> CopySelectionToFragment(CCirDoc& document) {
  std::int32_t gx = 0, gy = 0;
  if (!SelectionCorner(document, &gx, &gy)) return nullptr;
  auto fragment = std::make_unique<ClipCircuit>();
  ObjectListPair pair = fragment->Pair();
  // The registered pointer refers to a local variable, so it must be cleared before this function
  // returns.
  SetNamedClipboardEntry(&pair);
  int result = 0;
  document.ApplyToObjects(nullptr, -gx, -gy, -gx * 8, -gy * 8, 0, kOpToNamedClipboard, kStyleSelected,
                          &result);
  SetNamedClipboardEntry(nullptr);
  // Judged by what actually arrived in the fragment, not by the count ApplyToObjects returns.
  if (fragment->items.count == 0 && fragment->texts.count == 0) return nullptr;
  return fragment;
}

int PasteFragment(CCirDoc& document, ClipCircuit& fragment, std::int32_t x, std::int32_t y) {
  document.SetSelection(0, 0, 11, false);
  document.SaveUndo("Paste From Clipboard List");
  ObjectListPair pair = fragment.Pair();
  SetNamedClipboardEntry(&pair);
  // The fragment's own item list goes along for the title block test. The fragment stays with the
  // caller and can be pasted again.
  const int placed = Place(document, kOpFromNamedClipboard, x, y, fragment.items);
  SetNamedClipboardEntry(nullptr);
  return placed;
}

void PasteTextAsGridText(CCirDoc& document, const std::string& text, const std::string& rtf, std::int32_t x,
                         std::int32_t y) {
  document.SetSelection(0, 0, 11, false);
  document.SaveUndo("Paste From Clipboard List");
  GridTextItem* item = document.circuit.NewGridTextOnPage();
  if (!item) return;
  item->gridSnap = 0;
  // The item gets its own duplicate, so it doesn't depend on the caller's string. Rich text is set
  // only when there is some.
  item->block.text = str_dup(text.c_str());
  if (!rtf.empty()) item->block.richText = str_dup(rtf.c_str());
  item->x = x;
  item->y = y;
  item->UpdateFlags();
  document.DocumentChanged();
}

void PastePictureRow(CCirDoc& document, int row, const std::string& name, std::int32_t x, std::int32_t y) {
  document.SetSelection(0, 0, 11, false);
  document.SaveUndo("Paste From Clipboard List");
  GraphicObjectItem* object = document.circuit.NewGraphicObject();
  if (!object) return;
  object->objectType = kObjectPicture;
  object->picture = new PictureRecord;
  object->picture->sourceName = name;
  object->picture->embedded = true;
  // The row is stored only once its use has been counted, so the record never names a row it holds
  // no use of.
  if (AddImageUse(row)) object->picture->imageRow = row;
  // Loading has to precede the size query, which sets the far corner: at x = 100 a picture 64 wide
  // ends at 164.
  LoadPicture(*object->picture, std::string());
  int w = 0, h = 0;
  GetPictureSize(*object->picture, &w, &h);
  object->x = x, object->y = y, object->endX = x + w, object->endY = y + h;
  object->style.flags |= kStyleSelected;
  object->boundsDirty = 1;
  document.DocumentChanged();
}

}  // namespace orvx
