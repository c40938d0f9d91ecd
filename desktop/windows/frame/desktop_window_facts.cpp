/*
 * Connects the main status bar and the error window to the documents, the run and the views of the
 * desktop. Installing hands both of them callbacks that read the current state each time they are
 * called, so nothing is cached here. For an error, one callback turns a run's item into a place
 * record in the edited schematic, and another later opens that record: a limits field, a drawing
 * item or a line of text. Records may outlive what they point to, so their pointers are looked up
 * in the live lists before use.
 */
#include "desktop/windows/frame/desktop_window_facts.h"

#include <algorithm>
#include <string>

#include "catalog/analysis_kinds.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "schematic/ctwindow/text_find.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/analysis/probe_windows.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {

ModePaneFacts CurrentModePaneFacts() {
  IViewHost& host = ViewHost();
  ModePaneFacts facts;
  facts.dynamicDisplay = host.DynamicAnalysisMode();
  facts.dynamicDc = CurrentAnalysis().dynamicMode == kAnalysisDynamicDC;
  // A paused run does not count as active here.
  facts.runActive = host.RunInProgress() && !host.RunPaused();
  facts.probeMode = host.ProbeMode();
  if (facts.probeMode) facts.probeModeText = CurrentProbeModeText();
  if (const CDoc* doc = GetActiveDoc()) {
    facts.activeKind = doc->kind;
    facts.plotActive = doc->kind == kKindPlot2D;
    facts.toolCommand = doc->tool;
  }
  return facts;
}

// Gives -1 when there is no current circuit, run document or thread table, which differs from 0, a
// run with no worker running at the moment.
int CountRunningThreads() {
  CCTDoc* circuit = GetCurrentCircuitDocument();
  if (!circuit || !GetRunDocument() || !circuit->threads) return -1;
  // The run's count may be larger than the table: with 12 threads and a capacity of 8, only slots
  // 0 to 7 are read. Empty slots are skipped below.
  const int count = std::min(circuit->runThreadCount, circuit->threadCapacity);
  int running = 0;
  for (int i = 0; i < count; ++i)
    if (const CThread* context = circuit->threads[i]; context && context->IsWorkerRunning()) ++running;
  return running;
}

// Lines count from 0; one outside the buffer leaves selection and scroll position alone and gives
// false.
bool SelectEditorLine(TextPageEditor& editor, int line) {
  if (line < 0 || line >= editor.buffer.GetLineCount()) return false;
  const std::int64_t start = editor.buffer.LineIndex(line);
  editor.SetSelection(start, start + editor.buffer.LineLength(start));
  editor.ScrollToLine(std::max(0, line - 2));  // a little of what leads to it stays in view
  return true;
}

namespace {

bool IsCircuitSource(int sourceIndex) {
  const std::string name = GetSourceName(sourceIndex);
  if (name.empty()) return false;
  int protectedFlag = 0;
  const int known = Services::DocumentFiles().IsCircuitFile(name, &protectedFlag);
  // A negative answer means the file service cannot tell, and the name decides; otherwise only 1
  // means a circuit.
  return known >= 0 ? known == 1 : IsCircuitFileName(name);
}

}  // namespace

namespace {

// The open schematic a place record names, or the one showing its file.
CCirDoc* SchematicOfPlace(const MessageLocation& place) {
  // The recorded document is only compared with the open ones, not followed, as it may have been
  // closed since. Without a match the source's file name is used.
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc == place.document && doc->kind == kKindCircuit) return dynamic_cast<CCirDoc*>(doc);
  const std::string name = GetSourceName(place.sourceIndex);
  if (name.empty()) return nullptr;
  CMDIView* view = OpenDocumentOfKind(name, kDocKindCircuit);
  return view ? dynamic_cast<CCirDoc*>(view->Document()) : nullptr;
}

// An item of a drawing (a part, wire or other item; kind 2 a grid text):
// its page comes up in the schematic's window with the item alone selected
// and in view. Nothing when the item has gone since the message.
void ShowDrawingPlace(const MessageLocation& place) {
  CCirDoc* schematic = SchematicOfPlace(place);
  auto* host = schematic ? dynamic_cast<CCirHostView*>(schematic->view) : nullptr;
  if (!host || !host->Window()) return;
  CCirThread& circuit = schematic->circuit;
  const bool text = place.kind == 2;
  const void* wanted = text ? place.lineItem : place.item;
  ItemStyle* style = nullptr;
  const PlaceRecord* at = nullptr;
  // The wanted item is found by its address in the live list, and its style and place are read
  // only from the node found there. If it was deleted, style stays null and the window is left as
  // it is.
  for (CNode* n = (text ? circuit.gridTexts : circuit.items).head; n && !style; n = n->next) {
    if (n != wanted) continue;
    if (text) {
      auto* grid = static_cast<GridTextItem*>(n);
      style = &grid->style;
      at = &grid->place;
    } else {
      auto* item = static_cast<DrawingItem*>(n);
      style = &item->style;
      at = &item->place;
    }
  }
  if (!style) return;
  host->ActivateFrame();
  CCirView& view = host->Window()->Model();
  view.SelectPage(at->section, at->page);
  int pane = view.GetFocusPane();
  // Another pane may already show the page; if none does, the focus pane is asked for again, so
  // that nothing a failed search left in the variable is used.
  if (!view.FindPaneShowing(at->section, at->page, &pane)) pane = view.GetFocusPane();
  view.ScrollToItem(pane, wanted);
  // Parts and grid texts are in separate lists, and both are cleared so that one item ends up
  // selected. The target is in one of them, so its flag must be set after the clearing.
  for (CNode* n = circuit.items.head; n; n = n->next)
    static_cast<DrawingItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
  for (CNode* n = circuit.gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
  style->flags |= kStyleSelected;
  view.Repaint();
  host->Window()->setFocus();
}

}  // namespace

void GoToErrorLine(const MessageLocation& place) {
  if (place.kind == 4) {
    // A field or a curve row's cell of the current analysis's limits: the
    // dialog comes up with the entry marked and focused.
    CG2DDoc* plot = CurrentAnalysis().plotDocument;
    if (!plot || !plot->OpenLimit()) return;
    // For a curve row the record's line and section are passed on as row and cell; for a plain
    // field the last argument is 0.
    const bool cell = place.documentKind == kLimitsAreaCurveRow;
    plot->SelectLimitField(cell ? kLimitsAreaCurveRow : kLimitsAreaField, place.line,
                           cell ? place.section : 0);
    return;
  }
  // A kind 2 record is a grid text of a drawing only with document kind 1; with any other document
  // kind it goes on to the text window below.
  if (place.kind == 1 || place.kind == 5 || (place.kind == 2 && place.documentKind == 1)) {
    ShowDrawingPlace(place);
    return;
  }
  if (place.kind != 2 && place.kind != 3) return;
  const std::string name = GetSourceName(place.sourceIndex);
  if (name.empty()) return;
  CMDIView* view = OpenDocumentOfKind(name, place.documentKind == 1 ? kDocKindCircuit : kDocKindText);
  auto* text = dynamic_cast<CTxtView*>(view);
  // Kind 2 is done once its window is open; only kind 3 has a line to select. The cast also gives
  // null when no view was opened or it is not a text view.
  if (!text || place.kind != 3) return;
  if (TextPageEditor* editor = text->CurrentEditor()) {
    // The whole statement the error is in, with its continuation lines.
    if (!SelectStatement(*editor, place.line)) SelectEditorLine(*editor, place.line);
    editor->Focus();
  }
}

namespace {

// A message about an item of a run: the place is the item in the drawing
// the user edits (a schematic's run borrows the schematic's items).
bool LocateRunItem(CThread& context, const DrawingItem* item, MessageLocation& place) {
  // Only a schematic's run has a drawing to point back to; for other documents the place is left
  // unfilled.
  auto* run = dynamic_cast<CSchematicRunDoc*>(context.ownerDocument);
  if (!run) return false;
  CCirDoc& schematic = run->Schematic();
  bool inDrawing = false;
  // The item is read only after it has been found in the schematic's own list, so a null item or
  // one made just for the run gives false.
  for (CNode* n = schematic.circuit.items.head; n && !inDrawing; n = n->next) inDrawing = n == item;
  if (!inDrawing) return false;
  place.kind = 1;
  place.item = item;
  // The record names the schematic and not the run document, because opening the place searches
  // the open documents for a circuit.
  place.document = &schematic;
  place.documentKind = 1;
  place.sourceIndex = item->place.fileIndex;
  place.section = item->place.section;
  place.page = item->place.page;
  return true;
}

}  // namespace

void InstallDesktopWindowFacts() {
  MainStatusFacts status;
  status.modeFacts = CurrentModePaneFacts;
  status.runningThreads = CountRunningThreads;
  // Paused counts as not running for the status bar, while the error window's hook below treats a
  // paused run as still active.
  status.runActive = [] { return ViewHost().RunInProgress() && !ViewHost().RunPaused(); };
  status.analysisCurrent = [] { return ViewHost().AnalysisPlotCurrent(); };
  status.quietBatch = [] { return GetRunHost().QuietBatch(); };
  SetMainStatusFacts(std::move(status));

  ErrorBarHooks hooks;
  hooks.runActive = [] { return ViewHost().RunInProgress() || ViewHost().RunPaused(); };
  hooks.dynamicShown = [] { return ViewHost().DynamicAnalysisMode(); };
  // With an analysis display only places in the current circuit open.
  hooks.inTopCircuit = [](const MessageLocation& place) {
    // A place that names no document passes as well.
    return !place.document || place.document == static_cast<void*>(GetCurrentCircuitDocument());
  };
  hooks.goToLocation = GoToErrorLine;
  hooks.locateItem = LocateRunItem;
  hooks.isCircuitSource = IsCircuitSource;
  SetErrorBarHooks(std::move(hooks));
}

void RemoveDesktopWindowFacts() {
  // Empty sets replace the callbacks, so neither window calls into this code afterwards.
  SetMainStatusFacts({});
  SetErrorBarHooks({});
}

}  // namespace orvx
