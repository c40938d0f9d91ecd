/*
 * Decides when the clipboard commands of a schematic window are enabled and carries them out. Two
 * stores are involved: the program clipboard, filled from the system's text when it holds no
 * objects, and the clipboard list with its numbered entries. An ordinary paste goes to a position
 * remembered for each window, while list entries go to the top-left of the visible part. Callers
 * first sort out the ids with IsCircuitClipboardCommand, since the run function treats an id it
 * does not recognize as a list entry.
 */
#include "desktop/windows/documents/circuit_clipboard_commands.h"

#include <map>
#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/object_operations.h"
#include "core/services/clipboard_text.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/view_host.h"
#include "schematic/clipboard_list.h"
#include "schematic/ctwindow/clipboard_text.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/schematic_clipboard.h"
#include "shell/prefs/preference_options.h"
#include "desktop/windows/documents/clipboard_list_dlg.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/picture_export.h"

namespace orvx {

namespace {

constexpr int kHintPasted = 0x30438;

// Where a window pastes next: the click it last saw and the position that
// repeated pastes step on from it.
struct PasteState {
  GridPoint click{-1, -1};
  PasteArea area;
};
// The state is created at a window's first lookup. References into a std::map survive later
// insertions, so PreparePasteArea can hand out a reference to the area inside it.
std::map<const CCirWindowView*, PasteState>& PasteStates() {
  static std::map<const CCirWindowView*, PasteState> states;
  return states;
}

// An index outside the panes falls back to pane 0, so the result can be used to index the scroll
// arrays.
int CurrentPane(CCirWindowView& window) {
  const int pane = window.Model().currentPane;
  return pane >= 0 && pane < kPaneCount ? pane : 0;
}

// The pane's visible part in drawing units, and the paste position: the
// last click on the page (at least 8 each way) once the user clicked anew,
// else where the last paste left it.
PasteArea& PreparePasteArea(CCirWindowView& window) {
  PasteState& state = PasteStates()[&window];
  CircuitViewInput& input = window.Input();
  const int pane = CurrentPane(window);
  CCirThread& c = window.Document()->circuit;
  // Without sections there is no page to ask for, and the scroll position then counts as 0, 0.
  const CircuitPage* page =
      c.sectionCount > 0 ? c.GetPage(c.GetCurrentSectionOfView(pane), c.GetCurrentPageIndexOfView(pane)) : nullptr;
  const Rect r = window.PaneArea(pane);
  const double scale = input.PaneScale(pane);
  state.area.left = page ? page->scrollX[pane] : 0;
  state.area.top = page ? page->scrollY[pane] : 0;
  // The pane's size times its scale gives drawing units: a width of 800 at scale 2 becomes 1600.
  // Fractions are cut off.
  state.area.width = static_cast<std::int32_t>((r.right - r.left) * scale);
  state.area.height = static_cast<std::int32_t>((r.bottom - r.top) * scale);
  const GridPoint click = input.lastClick;
  // Only a click that differs from the stored one moves the paste position. Without a new click, x
  // and y keep what the last paste left in them; a second click on exactly the same point counts
  // as no new click.
  if (click.x > -1000 && (click.x != state.click.x || click.y != state.click.y)) {
    state.click = click;
    const GridPoint at = input.PaneToDrawing(pane, click);
    state.area.x = at.x;
    state.area.y = at.y;
  }
  return state.area;
}

// The top-left of the pane's visible part, where list entries go.
GridPoint ScrollOrigin(CCirWindowView& window) {
  // Reads the scroll position without touching the PasteState, so pasting a list entry does not
  // disturb where the next ordinary paste goes.
  const int pane = CurrentPane(window);
  CCirThread& c = window.Document()->circuit;
  const CircuitPage* page =
      c.sectionCount > 0 ? c.GetPage(c.GetCurrentSectionOfView(pane), c.GetCurrentPageIndexOfView(pane)) : nullptr;
  return page ? GridPoint{page->scrollX[pane], page->scrollY[pane]} : GridPoint{0, 0};
}

void PasteEntry(CCirHostView& view, int index) {
  CCirWindowView* window = view.Window();
  CCirDoc* doc = view.CircuitDocument();
  auto& entries = TheClipboardList().entries;
  // A negative index means that there is no such entry; it leaves before any undo step or refresh.
  // The window and document must have been checked by the caller.
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  ClipboardEntry& e = entries[static_cast<std::size_t>(index)];
  const GridPoint at = ScrollOrigin(*window);
  // Kind and content must both be present; an entry with a known kind but no content takes the
  // last branch.
  if (e.kind == kClipCircuit && e.circuit) {
    PasteFragment(*doc, *e.circuit, at.x, at.y);
  } else if ((e.kind == kClipText || e.kind == kClipRtf) && e.text) {
    // Rich text is handed over twice, as plain text and as its RTF source.
    PasteTextAsGridText(*doc, e.PlainText(), e.kind == kClipRtf ? *e.text : std::string(), at.x, at.y);
  } else if (e.kind == kClipImage && e.imageRow >= 0) {
    PastePictureRow(*doc, e.imageRow, e.pictureName, at.x, at.y);
  } else {
    // Nothing of a kind this window pastes: the step is still there to undo.
    doc->SaveUndo("Paste From Clipboard List");
  }
  window->RefreshView(kHintPasted);
}

}  // namespace

bool IsCircuitClipboardCommand(int id) {
  return id == kCmdCut || id == kCmdCopy || id == kCmdPaste || id == kCmdCopyToList || id == kCmdPasteFromList ||
         (id >= kCmdFirstListEntry && id <= kCmdLastListEntry);
}

bool CircuitClipboardCommandEnabled(CCirHostView& view, int id, bool editable) {
  CCirDoc* doc = view.CircuitDocument();
  if (!doc || !view.Window()) return false;
  const bool selected = doc->CountSelected(11, nullptr) > 0;
  if (id == kCmdCut) return editable && selected;
  if (id == kCmdCopy || id == kCmdCopyToList) return selected;
  if (id == kCmdPaste) {
    if (!editable) return false;
    // The system clipboard is read only when the program clipboard holds no objects, the same
    // precedence that the paste itself follows.
    if (ProgramClipboardHoldsObjects()) return true;
    std::string text;
    GetClipboardText(&text);
    return !text.empty();
  }
  // The list must be loaded before its entries are counted or looked up below.
  LoadClipboardList();
  if (id == kCmdPasteFromList) return editable && !ClipboardEntriesOf(kMaskSchematicKinds).empty();
  return editable && NthClipboardEntry(kMaskSchematicPaste, id - kCmdFirstListEntry) >= 0;
}

// Checks only for a window and a document. Whether the page may be edited is decided in
// CircuitClipboardCommandEnabled, so that has to be asked first.
void RunCircuitClipboardCommand(CCirHostView& view, int id) {
  CCirWindowView* window = view.Window();
  CCirDoc* doc = view.CircuitDocument();
  if (!window || !doc) return;
  if (id == kCmdCut) {
    // The pictures' files go to the clipboard before the objects go.
    CopyPictureFilesToClipboard(*doc, window->Painter().options.pictureFolder);
    if (CutSchematicSelection(*doc) > 0) window->RefreshView(kHintPasted);
  } else if (id == kCmdCopy) {
    CopySchematicSelection(*doc);
    CopyPictureFilesToClipboard(*doc, window->Painter().options.pictureFolder);
  } else if (id == kCmdPaste) {
    // Text another program (or another of these programs) copied comes in
    // as grid texts when the program clipboard holds nothing.
    if (!ProgramClipboardHoldsObjects()) CaptureClipboardText(window->Model());
    // Kept as a reference: the paste gets its address, and what it changes there remains for the
    // next paste in this window.
    PasteArea& area = PreparePasteArea(*window);
    // Definitions come along only if the preference is on and no run is in progress.
    area.transferDefinitions = Preferences().cirCopyPasteModels != 0 && !ViewHost().RunInProgress();
    // Only a result of 0 leads to the updates below; with any other the window is left as it is.
    if (PasteIntoSchematic(*doc, &area) == 0) {
      // A negative value asks for no scrolling. The page is looked up after the paste, which may
      // have added sections.
      if (area.scrollTo >= 0) {
        const int pane = CurrentPane(*window);
        CCirThread& c = doc->circuit;
        if (CircuitPage* page = c.GetPage(c.GetCurrentSectionOfView(pane), c.GetCurrentPageIndexOfView(pane)))
          page->scrollY[pane] = area.scrollTo;
        window->UpdatePaneScrollBars(pane);
      }
      // A macro section came along: the tab rows show it.
      if (area.sectionsAdded > 0) window->LayoutPanes();
      window->RefreshView(kHintPasted);
    }
  } else if (id == kCmdCopyToList) {
    std::unique_ptr<ClipCircuit> fragment = CopySelectionToFragment(*doc);
    if (fragment) AddCircuitEntry(window, doc->pathName, *fragment);
  } else if (id == kCmdPasteFromList) {
    // The selection is cleared and the window redrawn before the entry is picked, so this happens
    // even when nothing is pasted afterwards.
    doc->SetSelection(0, 0, 11, false);
    window->RefreshView(kHintPasted);
    PasteEntry(view, PickClipboardEntry(window, kMaskSchematicKinds));
  } else {
    LoadClipboardList();
    // The first list command gives entry 0 and the one two ids later entry 2, counted among the
    // kinds in the mask; the lookup turns that into a position in the whole list.
    PasteEntry(view, NthClipboardEntry(kMaskSchematicPaste, id - kCmdFirstListEntry));
  }
}

// Asking for the point also takes over a new click as the paste position, so an ordinary paste
// that follows without another click starts from the same point.
GridPoint CircuitPastePoint(CCirHostView& view) {
  if (!view.Window() || !view.CircuitDocument()) return {0, 0};
  const PasteArea& area = PreparePasteArea(*view.Window());
  return {area.x, area.y};
}

}  // namespace orvx
