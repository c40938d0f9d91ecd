// Showing the place of the first error of an analysis start or run.
#include "engine/analysis/documents/error_place.h"

#include <algorithm>

#include "core/source_names/source_names.h"
#include "engine/analysis/documents/probe_text.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/spice/text_place.h"
#include "core/sys/global_locks.h"

namespace orvx {

namespace {

ErrorPlace g_place;
IErrorPlaceWindows g_headlessWindows;
// Never null: SetErrorPlaceWindows turns null back into the headless object, so Show can use it
// unchecked.
IErrorPlaceWindows* g_windows = &g_headlessWindows;

// Lines shown above an offset the editor scrolls to.
constexpr int kLinesAboveOffset = 6;

// Compares addresses only and never reads through the pointer, so it can be asked about a document
// that has since been closed. The lock is held for the whole walk.
bool IsOpen(const CCTDoc* document) {
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc == document) return true;
  return false;
}

// Like IsOpen, matches by address without touching the wanted object; null finds nothing. The cast
// relies on the caller naming the type the list really holds.
template <typename T>
T* FindInList(const CNodeList& list, const void* wanted) {
  for (CNode* n = list.head; n; n = n->next)
    if (n == wanted) return static_cast<T*>(n);
  return nullptr;
}

void DeselectAll(CThread& circuit) {
  for (CNode* n = circuit.items.head; n; n = n->next)
    static_cast<DrawingItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
  for (CNode* n = circuit.gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
}

}  // namespace

void SetErrorPlaceWindows(IErrorPlaceWindows* windows) { g_windows = windows ? windows : &g_headlessWindows; }

ErrorPlace& ErrorPlace::Current() { return g_place; }

// Empty both for a negative index and for an index without a name.
std::string ErrorPlace::GetFileName() const {
  if (fileIndex < 0) return {};
  const char* name = GetSourceName(fileIndex);
  return name ? name : "";
}

// Clears first, so a place of any other kind leaves no error place at all.
void ErrorPlace::TakeTextPlace(const TextErrorPlace& place, CCTDoc* owner) {
  Clear();
  switch (place.kind) {
    case kPlaceGridText:
    case kPlaceDrawingItem:
      kind = place.kind == kPlaceGridText ? kErrorPlaceGridText : kErrorPlaceItem;
      (place.kind == kPlaceGridText ? gridText : item) = place.object;
      document = owner;
      section = place.section;
      page = place.page;
      break;
    case kPlaceTextLine:
      kind = kErrorPlaceText;
      position = place.line > 0 ? place.line - 1 : 0;  // the record counts lines from 1
      section = place.section;
      page = place.page;
      fileIndex = place.fileIndex;
      // A line of the circuit itself is shown in its document; a line of
      // another file is opened from that file.
      if (place.fileIndex < 0 || (owner && owner->pathName == GetFileName())) document = owner;
      break;
    default:
      break;
  }
}

// Uses the place up: once there is one, every path ends in Clear, so a second call does nothing
// until a new place is set. Each exit after the wait cursor is switched on switches it off again.
void ErrorPlace::Show() {
  IErrorPlaceWindows& w = *g_windows;
  if (kind == kErrorPlaceNone) return;
  // Here position is the number of a field, not a line or offset, and no circuit document is
  // needed.
  if (kind == kErrorPlaceLimitsField) {
    if (CG2DDoc* plot = CurrentAnalysis().plotDocument; plot && CurrentAnalysis().currentKind >= 0)
      w.ShowLimitsField(*plot, openFlags, static_cast<int>(position));
    Clear();
    return;
  }
  w.WaitCursor(true);
  CCTDoc* doc = document;
  // A document closed since the error was noted is dropped here, and the place is then reached
  // through its file name, if it has one.
  if (doc && !IsOpen(doc)) doc = nullptr;
  if (doc) {
    w.ActivateFrame(*doc);
  } else {
    const std::string file = GetFileName();
    if (!file.empty()) doc = w.OpenCircuitFile(file, openFlags);
    if (!doc) {
      w.WaitCursor(false);
      Clear();
      return;
    }
  }
  CThread* circuit = GetDocThread(doc);
  if (kind == kErrorPlaceText) {
    // Only a schematic uses the recorded section and page; any other document shows its text at
    // section 0, page 0.
    const bool text = !circuit || circuit->documentKind != kDocSchematic;
    const int s = text ? 0 : section, p = text ? 0 : page;
    w.SelectTextPage(*doc, s, p);
    const CircuitPage* textPage = circuit ? circuit->GetPage(s, p) : nullptr;
    const std::string pageText = textPage ? CCirThread::GetPageText(*textPage) : std::string();
    if (offsetFlag) {
      const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(0, position)),
                                                    pageText.size());
      const int line = static_cast<int>(std::count(pageText.begin(), pageText.begin() + static_cast<long>(end), '\n'));
      w.ScrollText(*doc, std::max(0, line - kLinesAboveOffset), position);
    } else {
      // The whole statement the line belongs to.
      int first = static_cast<int>(position), last = first;
      for (const TextStatement& st : SplitTextStatements(pageText))
        if (st.firstLine <= position && position <= st.lastLine) {
          first = st.firstLine;
          last = st.lastLine;
        }
      w.SelectTextLines(*doc, first, last);
    }
  } else if (circuit && circuit->documentKind == kDocSchematic &&
             (kind == kErrorPlaceItem || kind == kErrorPlaceGridText || kind == kErrorPlaceOtherItem)) {
    // The stored pointer is looked up in the live lists before use, because the part may have been
    // deleted meanwhile; if it is not found, nothing is selected.
    DrawingItem* part = kind == kErrorPlaceGridText ? nullptr : FindInList<DrawingItem>(circuit->items, item);
    GridTextItem* grid = kind == kErrorPlaceGridText ? FindInList<GridTextItem>(circuit->gridTexts, gridText) : nullptr;
    if (part || grid) {
      const PlaceRecord& at = part ? part->place : grid->place;
      w.ShowItem(*doc, at.section, at.page, part ? static_cast<const void*>(part) : grid, paneFlag != 0);
      // The clamp keeps the pane number inside the currentSection array.
      circuit->currentSection[std::clamp(circuit->GetCurrentPane(), 0, kPaneCount - 1)] = at.section;
      // Must come before the flip below: with every flag cleared, the XOR is sure to select the
      // item instead of deselecting one already selected.
      DeselectAll(*circuit);
      ItemStyle& style = part ? part->style : grid->style;
      style.flags ^= kStyleSelected;
      w.RepaintView(*doc);
    }
  }
  Clear();
  w.WaitCursor(false);
}

}  // namespace orvx
