/*
 * Holds the state and editing logic of analysis plot documents: the plot records with their
 * cursors, the walk over the panels, the list of graphic objects and the undo steps. Plot objects
 * live in linked lists of one common layout, so ApplyToObjects can move, copy or delete them
 * between document, clipboard and undo record, and RestoreUndo can simply swap two lists. Objects
 * refer to curves by position and by id; RebindGraphicObjects brings the two back together after
 * the records change. An undo step must be saved before the change it covers, because it copies
 * the present state. CAPDoc adds the run data, the scale undo and the coupling of equal X axes.
 * Hooks and service interfaces connect the documents to the views and other modules.
 */
#include "engine/context/analysis_doc.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "circuit/picture_object.h"
#include "core/commands/command_ids.h"
#include "core/mem/mem.h"
#include "core/profile/palette.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"

namespace orvx {

namespace {

// Null means that no source is installed; MacroSource() then answers with g_noMacros, so its
// callers need no null check.
std::atomic<ITextMacroSource*> g_macroSource{nullptr};
ITextMacroSource g_noMacros;

ITextMacroSource& MacroSource() {
  ITextMacroSource* source = g_macroSource.load();
  return source ? *source : g_noMacros;
}

// An unchecked cast: valid only for nodes of lists set up by PrepareObjectList, whose nodes are
// complete plot objects.
PlotGraphicObject* AsObject(CNode* node) { return static_cast<PlotGraphicObject*>(node); }

// The document's list, the clipboard and the undo snapshots are all prepared here. They must agree
// in node size and free routine, since RestoreUndo swaps whole lists.
void PrepareObjectList(CNodeList* list) {
  list->Init();
  list->nodeSize = sizeof(PlotGraphicObject);
  list->freeCallback = FreePlotGraphicObject;
}

// The kinds that hang on a curve. ApplyToObjects does not paste them where no curve is found, and
// AlignObjects lets them through even when they are bound to one.
bool IsMeasureOrPointTag(int kind) {
  return kind == kObjVerticalMeasure || kind == kObjTag || kind == kObjHorizontalMeasure ||
         kind == kObjPointTag;
}

void ReportObjectError(int code) {
  ReportMessage(nullptr, 0, "PE", Services::ReportHost().MainWindow(), code);
}

}  // namespace

void SetTextMacroSource(ITextMacroSource* source) { g_macroSource.store(source); }

// One clipboard shared by all documents, made at the first call. Its objects therefore outlive the
// document they were copied from.
CNodeList& PlotObjectClipboard() {
  static CNodeList clipboard = [] {
    CNodeList list;
    PrepareObjectList(&list);
    return list;
  }();
  return clipboard;
}

// Free routine of the undo list. It releases what AnalysisUndoRecord adds, then leaves the common
// part to FreeUndoRecord, which has to come last because the fields above it are still read here.
void FreeAnalysisUndoRecord(CNode* node) {
  auto* record = static_cast<AnalysisUndoRecord*>(node);
  record->objects.FreeAll();
  // A nonzero type shows that AddUndoRecord has prepared the saved object; a record that never got
  // that far has nothing to release here.
  if (record->saved.objectType) FreePlotGraphicObject(&record->saved);
  record->saved = PlotGraphicObject{};
  // The scale table is one block from MyMalloc, which is why it can go through str_free after a
  // cast.
  char* scales = reinterpret_cast<char*>(record->scales);
  str_free(&scales);
  record->scales = nullptr;
  record->scaleRecords = 0;
  record->recordKind = 0;
  FreeUndoRecord(node);
}

// ---- page set

AnalysisPageSet::AnalysisPageSet() { PrepareObjectList(&graphicObjects); }

AnalysisPageSet::~AnalysisPageSet() { graphicObjects.FreeAll(); }

// Appends a page named "Main", the name FindPageByName and SetObjectPage fall back to. The page is
// built before it is appended, so a failed allocation leaves the list as it was and gives
// kErrOutOfMemory.
int AnalysisPageSet::AddPage() {
  try {
    AnalysisPage page;
    page.name = "Main";
    pages.push_back(std::move(page));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

// ---- CANDoc: construction

CANDoc::CANDoc() {
  flags |= kDocSelectableObjects;
  // The undo list must make nodes of the derived size: the code below casts its records to
  // AnalysisUndoRecord and uses the extra fields.
  undoList.nodeSize = sizeof(AnalysisUndoRecord);
  undoList.insertMode = 2;
  undoList.freeCallback = FreeAnalysisUndoRecord;
}

// Undo goes first, since its records can point at live graphic objects. The record array is
// released by recordTotal, not by the smaller range up to recordCount. The owner, the next
// analysis and the splitter are only forgotten here, not deleted.
CANDoc::~CANDoc() {
  ClearUndo();
  graphicObjects.FreeAll();
  titleText.clear();
  FreePlotRecordArray(&plotRecords, recordTotal);
  recordTotal = recordCount = recordCapacity = 0;
  ownerDoc = nullptr;
  nextCircuitAnalysis = nullptr;
  splitter = nullptr;
}

// ---- panel walk

CMDIView* CANDoc::GetPanelView(int index) const {
  if (!InGridMode()) return view;
  return index >= 0 && index < kPlotPanels ? splitter->views[index] : nullptr;
}

// Gives the number of slots to walk, not of views present: a grid of 1 x 2 also answers
// kPlotPanels. Callers must expect null slots.
int CANDoc::PanelCount() const {
  if (!InGridMode()) return 1;
  return splitter->rows * splitter->columns == 1 ? 1 : kPlotPanels;
}

// The slot of a view in the grid: found there, so that a walk always moves
// on even where no view service knows the view's panel.
static int SlotOfView(const PanelGrid& grid, CMDIView* view) {
  for (int slot = 0; view && slot < kPlotPanels; ++slot)
    if (grid.views[slot] == view) return slot;
  // Reached for a null view or one not in the grid. The service may answer with a negative index,
  // hence the slot >= 0 tests in the walks.
  return Services::AnalysisViews().PanelIndex(view);
}

// Continues after the slot of the given view and skips empty slots. A grid of one cell has no next
// view, whatever view is passed.
CMDIView* CANDoc::NextPanelView(CMDIView* current) const {
  if (!InGridMode() || splitter->rows * splitter->columns == 1) return nullptr;
  for (int slot = SlotOfView(*splitter, current) + 1; slot < kPlotPanels; ++slot)
    if (slot >= 0 && splitter->views[slot]) return splitter->views[slot];
  return nullptr;
}

// Differs from NextPanelView in its bound: it stops at PanelCount(), so in a one-cell grid it can
// still return slot 0 when the given view resolves to slot -1.
CMDIView* CANDoc::FindNextPanelView(CMDIView* current) const {
  if (!InGridMode()) return nullptr;
  int count = PanelCount();
  for (int slot = SlotOfView(*splitter, current) + 1; slot < count; ++slot)
    if (slot >= 0 && splitter->views[slot]) return splitter->views[slot];
  return nullptr;
}

// Looks at slot 0 alone: if that slot is empty the answer is -1, even when a later slot has a
// view.
int CANDoc::FirstPanelIndex() const {
  if (!InGridMode()) return 0;
  return splitter->views[0] ? 0 : -1;
}

// Ends the index walk with -1. Without a grid, 0 is the only index, so there is never a next one.
int CANDoc::NextPanelIndex(int index) const {
  if (!InGridMode()) return -1;
  int count = PanelCount();
  for (int slot = index + 1; slot < count && slot < kPlotPanels; ++slot)
    if (slot >= 0 && splitter->views[slot]) return slot;
  return -1;
}

CMDIView* CANDoc::GetActivePanelView() const {
  if (!InGridMode()) return view;
  int pane = splitter->activePane;
  return pane >= 0 && pane < kPlotPanels ? splitter->views[pane] : nullptr;
}

// Collects the views into a list of its own, so callers can loop over it without walking the grid
// again. The walk starts at panel 0; if that slot is empty, the list is empty.
std::vector<CMDIView*> CANDoc::AllViews() const {
  std::vector<CMDIView*> views;
  bool grid = InGridMode();
  for (CMDIView* v = grid ? GetPanelView(0) : view; v; v = FindNextPanelView(v)) {
    views.push_back(v);
    if (!grid) break;
  }
  return views;
}

// Group -1 addresses the views of all plot groups; any other value is compared with the group the
// view service reports.
void CANDoc::InvalidateViews(int group, bool erase) {
  IAnalysisViewService& views = Services::AnalysisViews();
  for (CMDIView* v : AllViews())
    if (group == -1 || views.PlotGroup(v) == group) views.Invalidate(v, erase);
}

void CANDoc::PaintViews() {
  for (CMDIView* v : AllViews()) Services::AnalysisViews().PaintPlot(v);
}

void CANDoc::UpdateViews() {
  for (CMDIView* v : AllViews()) Services::AnalysisViews().UpdateNow(v);
}

void CANDoc::SetObjectDrawRange(void* first, void* last) {
  for (CMDIView* v : AllViews()) Services::AnalysisViews().SetObjectDrawRange(v, first, last);
}

// ---- titles, records by name, cursors

void CANDoc::SetWindowTitles(const char* prefix, int prefixId) {
  std::optional<std::string> text = GetTitleText(1, -1, 0);
  std::string generated = text ? *text : std::string();
  // The stored title follows the generated text only while automatic titles are on, and a failed
  // generation leaves it untouched.
  if (autoTitle && text) titleText = generated;
  std::string windowTitle;
  // A resource id from 1 to 65535 wins over the prefix text; outside that range the text is used,
  // if there is one.
  if (prefixId > 0 && prefixId < 65536) {
    char buffer[512];
    windowTitle = LoadResString(buffer, sizeof buffer, prefixId);
  } else if (prefix) {
    windowTitle = prefix;
  }
  windowTitle += generated;
  IWindowService& windows = Services::Windows();
  // While the main window is minimised the document's own title is kept, but the view's title is
  // still set.
  if (!windows.MainWindowMinimised()) title = windowTitle;
  if (view) windows.SetViewTitle(view, windowTitle);
}

// The value -1 takes a record out of cursor use: HasPlottableCurves no longer counts it and
// CAPDoc::MoveCursor refuses it. The loop covers recordTotal, so slots beyond recordCount are
// reset too.
void CANDoc::ResetCursorMarks() {
  for (std::int32_t i = 0; i < recordTotal; ++i) plotRecords[i].cursorShown = -1;
}

// Compares the second expression text without regard to case and returns the first match, or -1.
// It searches up to recordTotal, so the index found may lie at or beyond recordCount.
int CANDoc::FindRecordByName(std::string_view name) const {
  for (std::int32_t i = 0; i < recordTotal; ++i)
    if (str_equal_nocase(plotRecords[i].expressionText[1], name)) return i;
  return -1;
}

bool CANDoc::HasPlottableCurves() const {
  if (!plotRecords) return false;
  for (std::int32_t i = 0; i < recordCount; ++i)
    if (!plotRecords[i].hidden && plotRecords[i].cursorShown >= 0) return true;
  return false;
}

// The first record stands for the whole document: its branch list is empty as long as it has no
// points.
bool CANDoc::HasPointData() const {
  return plotRecords && recordCount > 0 && !plotRecords[0].branchStarts.empty();
}

// This form has no data behind it and answers zero for any point. The static value keeps the
// returned pointer valid, so SetCursorPoint can read through it directly.
const double* CANDoc::GetPointValue(CThread*, int, int) {
  static const double kZero = 0.0;
  return &kZero;
}

// Takes the last branch whose start is not after the point, which needs the starts in ascending
// order. With starts 0, 101 and 202, point 150 gives branch 1, and so does point 101. A point
// before the first start gives 0; a record without branches gives -1.
int CANDoc::BranchOfPoint(const PlotWaveform& record, int point) {
  const std::vector<std::int32_t>& starts = record.branchStarts;
  if (starts.empty()) return -1;
  int branch = 0;
  for (std::size_t b = 0; b < starts.size(); ++b)
    if (starts[b] <= point) branch = static_cast<int>(b);
  return branch;
}

// Bad record or cursor numbers are ignored and leave *value unwritten. The point itself is not
// checked against the data, so the caller must pass a valid one.
void CANDoc::SetCursorPoint(int record, int cursor, int point, double* value) {
  if (record < 0 || record >= recordCount || cursor < 0 || cursor > 1) return;
  plotRecords[record].cursorPoint[cursor] = point;
  lastCursor = cursor;
  NoteCursorBranch(BranchOfPoint(plotRecords[record], point));
  if (value) *value = *GetPointValue(nullptr, record, point);
}

// Returns true only when the displayed branch really changes; a branch of -1, from a record
// without branches, leaves it alone.
bool CANDoc::NoteCursorBranch(int branch) {
  if (branch < 0 || branch == displayBranch) return false;
  displayBranch = branch;
  return true;
}

void CANDoc::MoveCursor(int record, int cursor, int point, int /*moveFlags*/) {
  if (record < 0 || record >= recordCount || cursor < 0 || cursor > 1) return;
  ShowCursors(0, plotRecords[record].plotGroup, -1);
  // The old branch has to be read before SetCursorPoint overwrites the cursor's point. Stability
  // margins belong to a branch, so they are computed again only when the cursor crosses into
  // another one.
  const int before = BranchOfPoint(plotRecords[record], plotRecords[record].cursorPoint[cursor]);
  SetCursorPoint(record, cursor, point, nullptr);
  const int after = BranchOfPoint(plotRecords[record], point);
  if (IsStabilityPlot() && after >= 0 && after != before) RecomputeStabilityMargins(record, after);
}

// Brings the second cursor onto the first cursor's branch at the same distance from the branch
// start. Only the first visible record that belongs to a shown panel is treated; the loop ends
// after it.
void CANDoc::AlignCursorsToFirst() {
  BeginViewDrawing();
  IAnalysisViewService& views = Services::AnalysisViews();
  std::vector<CMDIView*> panels = AllViews();
  for (std::int32_t i = 0; i < recordCount; ++i) {
    PlotWaveform& record = plotRecords[i];
    if (record.hidden) continue;
    bool inPanel = false;
    for (CMDIView* v : panels) inPanel = inPanel || views.PlotGroup(v) == record.plotGroup;
    if (!inPanel) continue;
    int branch0 = BranchOfPoint(record, record.cursorPoint[0]);
    int branch1 = BranchOfPoint(record, record.cursorPoint[1]);
    ShowCursors(0, -1, -1);
    if (branch0 >= 0 && branch1 >= 0) {
      // With branch starts 0, 101 and 202, the first cursor at 30 and the second at 150, the
      // offset is 150 - 101 = 49 and the second cursor goes to 0 + 49 = 49.
      int offset = record.cursorPoint[1] - record.branchStarts[static_cast<std::size_t>(branch1)];
      SetCursorPoint(i, 1, record.branchStarts[static_cast<std::size_t>(branch0)] + offset, nullptr);
    }
    ShowCursors(1, -1, -1);
    break;
  }
  EndViewDrawing();
}

// Replaces each $name$ by the symbol's value, then expands the title block fields. Without a given
// circuit, that of the owning document is used. Symbols need a current circuit document with a
// view; the title block needs only the document. Running out of memory gives nullopt, which
// callers must tell apart from an empty text.
std::optional<std::string> CANDoc::ExpandTextMacros(CThread* circuit, std::string_view text) const {
  std::string result;
  try {
    result.assign(text);
    CCTDoc* current = GetCurrentCircuitDocument();
    if (!circuit && ownerDoc) circuit = GetDocThread(ownerDoc);
    // The replacement grows the text as needed: a fixed buffer would overflow
    // when many short names stand for long values.
    if (current && current->view && circuit && !result.empty()) {
      for (const ITextMacroSource::Symbol& symbol : MacroSource().AnalysisSymbols(circuit)) {
        if (symbol.hidden || symbol.name.empty()) continue;
        std::string pattern = "$" + symbol.name + "$";
        // The search goes on behind the inserted value, so a value that contains its own pattern
        // cannot loop forever. A symbol later in the list can still match inside text inserted
        // earlier.
        for (std::size_t at = result.find(pattern); at != std::string::npos;
             at = result.find(pattern, at + symbol.value.size()))
          result.replace(at, pattern.size(), symbol.value);
      }
    }
    if (current) MacroSource().ExpandTitleBlock(current, result);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return result;
}

// ---- graphic objects

PlotGraphicObject* CANDoc::NewGraphicObject() {
  // The object is already a member of the document's list when it is returned, so a caller that
  // gives it up must use RemoveAndFree, as the failure path below does.
  auto* object = AsObject(graphicObjects.AddNew(kPlotObjectType));
  if (!object) return nullptr;
  if (ownerDoc) {
    object->font.colour = ownerDoc->objectFont.colour;
    object->font.style = ownerDoc->objectFont.style;
  }
  if (InitPlotGraphicObject(object)) {
    graphicObjects.RemoveAndFree(object);
    return nullptr;
  }
  // Each cursor is stored as a pair: its point on the first record and whether it was the one
  // moved last. With lastCursor 1 the second entries are 0 and 1.
  if ((flags & kDocAnalysisPlot) && recordCount > 0)
    for (int c = 0; c < 2; ++c) {
      object->cursorData[c][0] = plotRecords[0].cursorPoint[c];
      object->cursorData[c][1] = c == lastCursor;
    }
  return object;
}

// An index is a position in plotRecords and changes when curves are added, removed or reordered;
// the id goes with the curve. This search turns the id back into the present position, or -1.
int CANDoc::CurveIndexById(int id) const {
  if (!plotRecords || id < 0) return -1;
  for (int i = 0; i < recordCount; ++i)
    if (plotRecords[i].aliasId == id) return i;
  return -1;
}

int CANDoc::CurveIdOfIndex(int index) const {
  return plotRecords && index >= 0 && index < recordCount ? plotRecords[index].aliasId : -1;
}

// Stores the ids that match the object's present indexes, so that RebindGraphicObjects can find
// the curves again later. An index out of range becomes id -1.
void CANDoc::SetObjectCurveIds(PlotGraphicObject& object) const {
  object.curveId = CurveIdOfIndex(object.recordIndex);
  object.curveId2 = CurveIdOfIndex(object.recordIndex2);
}

// Brings objects and curves together again after the record array has changed. An object whose
// first curve is gone is hidden, not deleted, and keeps its id, so a later call shows it again if
// the curve returns. Objects of kind 0 are passed over.
void CANDoc::RebindGraphicObjects() {
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (object->objectKind == 0) continue;
    // The first point decides whether the object is shown.
    if (object->curveId == -1 && object->recordIndex == -1) {
      object->flags &= ~kObjHidden;
    } else {
      int index = object->recordIndex;
      // A positive id decides over the stored index: if the curve with id 7 has moved from
      // position 2 to 4, the object gets index 4. Without such an id, the index is trusted and the
      // id is taken from it.
      if (object->curveId > 0)
        index = CurveIndexById(object->curveId);
      else
        object->curveId = CurveIdOfIndex(index);
      if (index >= 0 && index < recordCount) {
        object->recordIndex = index;
        object->flags &= ~kObjHidden;
        // An object on a curve lies on that curve's page.
        SetObjectPage(*object, plotRecords[index].pageIndex);
      } else {
        object->flags |= kObjHidden;
      }
    }
    // The second point likewise, without the orphan mark.
    if (object->curveId2 > 0) {
      // If the second curve is not found, the old index stays and the object's visibility is not
      // changed; only the first point decides that.
      const int second = CurveIndexById(object->curveId2);
      if (second >= 0) object->recordIndex2 = second;
    } else if (object->recordIndex2 >= 0) {
      object->curveId2 = CurveIdOfIndex(object->recordIndex2);
    }
  }
}

// A null or empty name means "Main". The comparison ignores case, and -1 says that no page has the
// name.
int CANDoc::FindPageByName(const char* name) const {
  const std::string_view wanted = name && *name ? std::string_view(name) : std::string_view("Main");
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (str_equal_nocase(pages[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

void CANDoc::SetObjectPage(PlotGraphicObject& object, int page) const {
  const char* name =
      page >= 0 && page < PageCount() ? pages[static_cast<std::size_t>(page)].name.c_str() : "Main";
  // Leaves the stored string alone when the object is already on that page, which spares a
  // reallocation for every object at each rebind.
  if (object.pageName && str_equal_nocase(object.pageName, name)) return;
  str_pcpy(&object.pageName, *name ? name : "Main");
}

// Mode 0 empties the list and mode 1 takes out only the objects of kind 0; any other mode does
// nothing. RemoveAndFree returns the following node, so the loop never reads a freed one.
void CANDoc::RemoveObjects(int mode) {
  if (mode != 0 && mode != 1) return;
  for (CNode* node = graphicObjects.head; node;)
    node = mode == 0 || AsObject(node)->objectKind == 0 ? graphicObjects.RemoveAndFree(node) : node->next;
}

void CANDoc::ResetForNewRun() {
  {
    // Undo is cleared before objects are removed because its records may point at them. The inner
    // block ends the scope before the removal starts. Objects of other kinds stay and can be bound
    // to the new curves.
    UndoEditScope hold(*this);
    ClearUndo();
  }
  RemoveObjects(1);
}

// Moves the selection one object on in list order, which works only if exactly one object is
// selected; otherwise it returns null and changes nothing. In a list with a single object that
// object is selected again.
PlotGraphicObject* CANDoc::SelectNextObject() {
  if (!(flags & kDocSelectableObjects)) return nullptr;
  PlotGraphicObject* selected = nullptr;
  int count = 0;
  for (CNode* node = graphicObjects.head; node; node = node->next)
    if (AsObject(node)->flags & kObjSelected) {
      selected = AsObject(node);
      ++count;
    }
  if (count != 1) return nullptr;
  IAnalysisViewService& views = Services::AnalysisViews();
  CMDIView* active = GetActivePanelView();
  // The flag is cleared before the redraw, so that the object is drawn in its unselected state.
  selected->flags &= ~kObjSelected;
  views.RedrawObject(active, selected);
  // The last object is followed by the first.
  PlotGraphicObject* next = AsObject(selected->next ? selected->next : graphicObjects.head);
  next->flags |= kObjSelected;
  views.RedrawObject(active, next);
  return next;
}

// The colour is chosen before the undo step is saved, so a cancelled choice leaves neither a
// change nor an undo step. The choice starts from the line colour of the last selected object.
bool CANDoc::ChangeObjectColor(const std::function<bool(std::uint32_t& colour)>& chooseColour) {
  void* last = nullptr;
  if (!CountSelected(4, &last)) return false;
  std::uint32_t colour = static_cast<PlotGraphicObject*>(last)->lineColour;
  if (!chooseColour || !chooseColour(colour)) return false;
  SaveUndo("Change Color");
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (!(object->flags & kObjSelected) || !IsEditableObject(*object)) continue;
    object->font.colour = static_cast<int>(colour);
    // Text objects take the colour in their font alone. For the others, a fill still at the
    // default is kept, so an unfilled look does not turn solid.
    if (object->objectKind == kObjText) continue;
    object->lineColour = colour;
    if (object->fillColour != kDefaultFill) object->fillColour = colour;
  }
  InvalidateViews(-1, true);
  return true;
}

bool CANDoc::ChangeObjectFont(const std::function<bool(FontDesc& font)>& editFont) {
  void* last = nullptr;
  if (!CountSelected(4, &last)) return false;
  SaveUndo("Change Font");
  NotifyChanged();
  FontDesc font = static_cast<PlotGraphicObject*>(last)->font;
  if (!editFont || !editFont(font)) return false;
  // The edited font replaces the whole font of each selected editable object, not just the
  // attributes that were changed. Mixed selections end up with the last object's other attributes.
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if ((object->flags & kObjSelected) && IsEditableObject(*object)) object->font = font;
  }
  InvalidateViews(-1, true);
  return true;
}

namespace {
// left, top, right, bottom of an object, normalised.
void NormalisedRect(CMDIView* view, PlotGraphicObject* object, double* r) {
  // The view service's rectangle is preferred; the stored points serve when it has none. A polygon
  // is measured by its vertices, stored as x, y pairs: (5,9) and (2,12) give 2, 9, 5, 12. The
  // final swaps guarantee left <= right and top <= bottom for both sources.
  if (!Services::AnalysisViews().ObjectRect(view, object, r)) {
    r[0] = object->x1, r[1] = object->y1, r[2] = object->x2, r[3] = object->y2;
    if (object->objectKind == kObjPolygon && object->points && object->pointCount > 0) {
      r[0] = r[2] = object->points[0];
      r[1] = r[3] = object->points[1];
      for (int i = 1; i < object->pointCount; ++i) {
        r[0] = std::min(r[0], object->points[2 * i]), r[2] = std::max(r[2], object->points[2 * i]);
        r[1] = std::min(r[1], object->points[2 * i + 1]), r[3] = std::max(r[3], object->points[2 * i + 1]);
      }
    }
  }
  if (r[0] > r[2]) std::swap(r[0], r[2]);
  if (r[1] > r[3]) std::swap(r[1], r[3]);
}

// Each mask bit releases one coordinate: 0x100 x1, 0x200 x2, 0x400 y1, 0x800 y2. Coordinates
// without their bit stay as they are. The direct assignment is used only if the view service does
// not take the call.
void SetPointsFromRect(CMDIView* view, PlotGraphicObject* object, const double* r, unsigned mask) {
  if (Services::AnalysisViews().SetObjectPoints(view, object, r, mask)) return;
  if (mask & 0x100) object->x1 = r[0];
  if (mask & 0x200) object->x2 = r[2];
  if (mask & 0x400) object->y1 = r[1];
  if (mask & 0x800) object->y2 = r[3];
}
}  // namespace

// Modes 1 to 4 align left, right, top and bottom edges to the anchor. Only selected, editable
// objects in the anchor's plot group and on its page move, apart from most objects bound to a
// curve. Returns whether any object qualified, even if its shift was zero.
bool CANDoc::AlignObjects(CMDIView* work, PlotGraphicObject* anchor, int mode, const char* label) {
  if (!anchor || mode < 1 || mode > 4) return false;
  double a[4];
  NormalisedRect(work, anchor, a);
  const bool horizontal = mode <= 2;
  const int edge = mode == 1 ? 0 : mode == 2 ? 2 : mode == 3 ? 1 : 3;  // index into the rectangle
  bool moved = false;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (object == anchor || !(object->flags & kObjSelected) || !IsEditableObject(*object)) continue;
    if (object->plotGroup != anchor->plotGroup) continue;
    if (object->pageName && anchor->pageName && std::strcmp(object->pageName, anchor->pageName) != 0)
      continue;
    const int k = object->objectKind;
    if ((object->flags2 & kObjBoundToCurve) && !IsMeasureOrPointTag(k)) continue;
    // The undo step is saved at the first object that qualifies, so a call that finds none leaves
    // no empty step behind.
    if (!moved) SaveUndo(label);
    moved = true;
    double r[4];
    NormalisedRect(work, object, r);
    // With mode 2, an anchor whose right edge is at 120 and an object whose right edge is at 90
    // give a shift of 30. Both sides of the rectangle move by it, which keeps the size.
    const double shift = a[edge] - r[edge];
    if (k == kObjPolygon) {
      // A polygon moves as a whole through whole-number offsets, so a fraction in the shift is cut
      // off.
      OffsetGraphicObject(work, object, horizontal ? static_cast<int>(shift) : 0,
                          horizontal ? 0 : static_cast<int>(shift), 0xf00);
    } else {
      r[horizontal ? 0 : 1] += shift;
      r[horizontal ? 2 : 3] += shift;
      unsigned mask = horizontal ? 0x300 : 0xc00;
      if (k == kObjTag) {
        // A tag is set by its second point, one tag height above its rectangle.
        const double top = r[1];
        // A shifted rectangle from 40 to 50 becomes 30 to 40. The mask then picks only the second
        // point, so in a vertical alignment y2 is set from the 40.
        r[1] = 2 * top - r[3];
        r[3] = top;
        mask = horizontal ? 0x200 : 0x800;
      }
      if (k == kObjHorizontalMeasure) {
        // Moves the rectangle down by half its height so that r[1] is the old middle, which
        // becomes the line's level: 40 to 50 gives 45.
        double half = (r[3] - r[1]) / 2;
        r[1] += half, r[3] += half;
      }
      // The two measure kinds are placed by their level alone, and only in the direction across
      // the line; an alignment along it changes nothing in them.
      if (k != kObjVerticalMeasure && k != kObjHorizontalMeasure) SetPointsFromRect(work, object, r, mask);
      if (k == kObjHorizontalMeasure && !horizontal) object->level = r[1];
      if (k == kObjVerticalMeasure && horizontal) object->level = r[0];
    }
    NotifyChanged();
  }
  if (moved && work) Services::Windows().RedrawView(work);
  return moved;
}

// Passes the change on to the current circuit document; without one the call has no effect.
void CANDoc::NotifyChanged() {
  if (CCTDoc* circuit = GetCurrentCircuitDocument()) circuit->NotifyChanged();
}

// The front is the end of the list: selected editable objects are moved there, and the mode is
// passed on unchanged.
void CANDoc::BringSelectionToFront(int mode) {
  MoveNodesToEnd(graphicObjects, mode, [this](const CNode* node) {
    auto* object = static_cast<const PlotGraphicObject*>(node);
    return (object->flags & kObjSelected) && IsEditableObject(*object);
  });
}

// Bit 4 of kinds asks for graphic objects, the only sort counted here. *lastOut is written only
// when one is found, so callers set it to null first.
int CANDoc::CountSelected(int kinds, void** lastOut) const {
  if (!(kinds & 4)) return 0;
  int count = 0;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (!(object->flags & kObjSelected) || !IsEditableObject(*object)) continue;
    ++count;
    if (lastOut) *lastOut = object;
  }
  return count;
}

// Selecting touches only the given plot group, while deselecting clears the flag in every group.
// The result says whether any flag changed, so a repeated call returns false.
bool CANDoc::SelectAllObjects(int /*scope*/, int group, int kinds, bool select) {
  for (CMDIView* v : AllViews()) Services::AnalysisViews().ClearHoverObject(v);
  if (!(kinds & 4)) return false;
  bool changed = false;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    std::uint32_t was = object->flags;
    if (!select)
      object->flags &= ~kObjSelected;
    else if (object->plotGroup == group)
      object->flags |= kObjSelected;
    changed = changed || was != object->flags;
  }
  return changed;
}

// ---- ApplyToObjects

namespace {
// A single hook, null when none is set; a later call of the setter replaces it.
ObjectsDeletedHook g_objectsDeleted = nullptr;
}  // namespace

void SetObjectsDeletedHook(ObjectsDeletedHook hook) { g_objectsDeleted = hook; }

void CANDoc::AfterSelectionDeleted() {
  if (g_objectsDeleted) g_objectsDeleted(*this);
  if (IsStabilityPlot() && view) Services::Windows().RedrawView(view);
}

// Walks one list and copies, moves or removes the objects that match. The op bits name source and
// destination; where no list is named, the current undo record's objects take its place. Returns
// the number of matching objects, including those skipped for want of a curve, and puts
// kErrAlreadyReported in *result when a copy fails.
int CANDoc::ApplyToObjects(int panel, int dx, int dy, int op, int mask, int* result) {
  int unused = 0;
  if (!result) result = &unused;
  *result = 0;
  IAnalysisViewService& views = Services::AnalysisViews();
  CMDIView* work = InGridMode() ? GetPanelView(panel) : view;
  if (work) views.FinishPolygon(work);
  int target = -1, group = -1;
  // The curve and plot group under the drop point matter only for objects entering at a new place.
  // Copies to the clipboard and duplicates in the same list need neither.
  if (!(op & (kOpToClipboard | kOpSameList))) {
    target = FindCurveAtPoint(panel, dx, dy, -1);
    group = views.PlotGroup(work);
  }
  auto* record = static_cast<AnalysisUndoRecord*>(currentUndo);
  CNodeList* undoObjects = record ? &record->objects : nullptr;
  CNodeList* source = (op & kOpFromDocument)    ? &graphicObjects
                      : (op & kOpFromClipboard) ? &PlotObjectClipboard()
                                                : undoObjects;
  CNodeList* destination = (op & kOpToDocument)    ? &graphicObjects
                           : (op & kOpToClipboard) ? &PlotObjectClipboard()
                                                   : undoObjects;
  // A list is null when the undo record is meant but none exists; nothing is done then.
  if (!source || !destination) return 0;
  // This happens before the source is read, so an op that clears must name two different lists.
  if (op & kOpClearDestination) destination->FreeAll();

  // Equal lists mean work in place, moving or deleting, unless kOpSameList asks for duplicates.
  // keepOwn makes a copy stay on its original curve and group instead of those under the drop
  // point.
  const bool sameList = source == destination;
  const bool keepOwn = (op & (kOpKeepRecord | kOpKeepRecordEvaluate | kOpSameList)) != 0;
  // Duplicates are appended to the list being walked. The old tail marks where to stop; without it
  // the loop would go on to copy its own copies.
  CNode* lastAtStart = source->tail;
  int count = 0;
  for (CNode* node = source->head; node;) {
    PlotGraphicObject* object = AsObject(node);
    // Read before the node is handled, because a remove op frees it.
    CNode* next = node->next;
    const bool lastOne = (op & kOpSameList) && node == lastAtStart;
    // Hidden objects are never copied, moved or removed, not even with kOpAll. SaveUndo relies on
    // this when it pairs live objects with their copies.
    if (!(object->flags & kObjHidden) &&
        ((op & kOpAll) || (object->flags & static_cast<std::uint32_t>(mask)))) {
      ++count;
      if (!sameList || (op & kOpSameList)) {
        // Measurement lines and point tags need a curve to attach to.
        bool skip = IsMeasureOrPointTag(object->objectKind) && target < 0 &&
                    !(op & (kOpKeepRecord | kOpToClipboard | kOpKeepRecordEvaluate | kOpSameList));
        if (!skip) {
          auto* copy = AsObject(destination->NewNode(kPlotObjectType));
          int code =
              copy ? CopyGraphicObject(this, copy, *object, dx, dy, keepOwn ? object->recordIndex : target,
                                       keepOwn ? object->plotGroup : group, panel, op & kOpCopyFlag)
                   : kErrOutOfMemory;
          if (code) {
            // The copy is not in any list yet, so it is released directly. Objects copied before
            // the failure stay in the destination, and the caller has to discard them if it needs
            // all or nothing.
            if (copy) {
              char* block = reinterpret_cast<char*>(copy);
              str_free(&block);
            }
            ReportObjectError(code);
            *result = kErrAlreadyReported;
            return count;
          }
          destination->Add(copy);
          // A pasted object lies on the page of the view it goes to.
          if ((op & kOpToDocument) && !keepOwn && !sameList) SetObjectPage(*copy, views.PlotPage(work));
          if ((op & kOpToDocument) && (flags & kDocAnalysisPlot) && copy->objectKind == kObjPointTag)
            views.UpdateLiveValueText(this, copy);
          // Clears all flags of the original, selection included, once its duplicate is in the
          // list.
          if (sameList) object->flags = 0;
          if (kind == kKindMonteCarlo || kind == kKindPlot3D) copy->fullRepaint = 0;
          if (!(op & kOpNoPictureReload) && copy->objectKind == kObjPicture && (op & kOpToDocument) &&
              (op & (kOpFromClipboard | kOpFromDocument)))
            copy->LoadPicture(PictureFolder());
        }
        if (op & kOpRemove) source->RemoveAndFree(node);
      } else if (op & kOpRemove) {
        source->RemoveAndFree(node);
      } else {
        MoveObjectInPlace(work, object, dx, dy, op);
      }
    }
    if (lastOne) break;
    node = next;
  }
  return count;
}

// Moves one object without copying it. Polygons bound to a curve stay put, and measure lines also
// carry their level along: dy for horizontal ones, dx for vertical ones.
void CANDoc::MoveObjectInPlace(CMDIView* work, PlotGraphicObject* object, int dx, int dy, int op) {
  IAnalysisViewService& views = Services::AnalysisViews();
  const bool bound = (object->flags2 & kObjBoundToCurve) != 0;
  if (object->objectKind == kObjPolygon) {
    if (!bound) OffsetGraphicObject(work, object, dx, dy, 0xf00);
    return;
  }
  // Bound objects are held back only when the op names the document as both source and
  // destination. A point tag is moved only in its text part; the point itself stays on the curve.
  bool moves = !((op & kOpToDocument) && (op & kOpFromDocument) && bound);
  if (object->objectKind == kObjPointTag && object->subKind != kObjText) moves = false;
  if (moves) OffsetGraphicObject(work, object, dx, dy, 0xf00);
  if (object->objectKind == kObjHorizontalMeasure) object->level += dy;
  if (object->objectKind == kObjVerticalMeasure) object->level += dx;
  // After the shift these objects are handed to the view service to attach them to their curve
  // again, so this must follow the changes of points and level.
  if (object->objectKind == kObjHorizontalMeasure || object->objectKind == kObjVerticalMeasure ||
      (object->objectKind == kObjPointTag && object->subKind == kObjText))
    views.ReattachToCurve(this, object);
}

// ---- undo

AnalysisUndoRecord* CANDoc::RestoringRecord() const {
  return static_cast<AnalysisUndoRecord*>(restoringRecord ? restoringRecord : currentUndo);
}

void CANDoc::AddUndoRecord(int recordKind, const char* label) {
  if (undoLocked) return;
  CNode* before = currentUndo;
  CDoc::AddUndoRecord(recordKind, label);
  auto* record = static_cast<AnalysisUndoRecord*>(currentUndo);
  // The base class may return without making a record. Comparing with the former one keeps the
  // lines below from resetting an older record's saved object and list.
  if (!record || record == before) return;
  record->saved.objectType = kPlotObjectType;
  PrepareObjectList(&record->objects);
}

// Saves a snapshot of all visible objects as one undo step. With undo locked or no view it returns
// 0 without saving anything, so 0 does not prove that a step exists.
int CANDoc::SaveUndo(const char* label) {
  if (undoLocked || !view) return 0;
  UndoEditScope hold(*this);
  CNode* before = currentUndo;
  int code = CDoc::SaveUndo(label);
  auto* record = currentUndo != before ? static_cast<AnalysisUndoRecord*>(currentUndo) : nullptr;
  if (!code && record) {
    int copyResult = 0;
    // The op names no destination, so the copies go into the current undo record, which is the one
    // just made. The objects keep their own curve and group.
    ApplyToObjects(0, 0, 0,
                   kOpAll | kOpClearDestination | kOpFromDocument | kOpKeepRecordEvaluate | kOpCopyFlag, 0,
                   &copyResult);
    code = copyResult ? kErrOutOfMemory : 0;
  }
  if (code) {
    if (record) {
      // The current position steps back before the record is freed, so it never points at a freed
      // node. An incomplete snapshot is not kept.
      currentUndo = record->prev;
      undoList.RemoveAndFree(record);
    }
    return code;
  }
  // Earlier object-change records point at live objects; once this snapshot
  // is restored those objects are its copies, so point the records there.
  for (CNode* node = undoList.head; node && node != record; node = node->next) {
    auto* earlier = static_cast<UndoRecord*>(node);
    if (earlier->recordKind != kUndoObject || !earlier->object) continue;
    CNode* copy = record->objects.head;
    // Both lists are walked in step, and hidden live objects are passed over because they have no
    // copy. With live A, hidden B and C and copies a and c, a record on C is redirected to c.
    for (CNode* live = graphicObjects.head; live && copy; live = live->next) {
      if (AsObject(live)->flags & kObjHidden) continue;
      if (live == earlier->object) {
        earlier->object = copy;
        break;
      }
      copy = copy->next;
    }
  }
  return 0;
}

// Pictures are looked up beside the owning document if that has a path, else beside this one.
// "lib/amp" gives "lib"; a path without a slash gives an empty folder.
std::string CANDoc::PictureFolder() const {
  const std::string& path = ownerDoc && !ownerDoc->pathName.empty() ? ownerDoc->pathName : pathName;
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool CANDoc::ReloadPictures() {
  bool any = false;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (object->objectKind != kObjPicture) continue;
    any = true;
    PictureRecord* picture = object->GetPicture();
    // A picture without an image gets its load mark reset, so that an earlier failed attempt does
    // not prevent a new one. Loaded pictures keep theirs.
    if (picture && !picture->image) picture->loadTried = false;
    object->LoadPicture(PictureFolder());
  }
  // Tells whether the document has picture objects at all, not whether loading them succeeded.
  return any;
}

bool CANDoc::ReleasePicturesOfFile(const std::string& path) {
  const std::string folder = PictureFolder();
  // Both names are resolved against the same folder before comparing, so a relative and a full
  // name of one file match. Embedded pictures are left out because they do not depend on the file.
  const std::string target = ResolvePictureName(path, folder);
  bool released = false;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PictureRecord* picture = AsObject(node)->objectKind == kObjPicture ? AsObject(node)->picture : nullptr;
    if (!picture || picture->embedded || picture->sourceName.empty()) continue;
    if (!str_equal_nocase(ResolvePictureName(picture->sourceName, folder), target)) continue;
    orvx::ReleasePicture(*picture);
    released = true;
  }
  return released;
}

// Each picture is advanced on every call, also after one has already changed, so that all
// animations keep time; the result says whether a redraw is needed.
bool CANDoc::AdvanceAnimatedPictures(std::uint32_t now) {
  bool changed = false;
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (object->objectKind == kObjPicture && object->picture && NextFrame(*object->picture, now))
      changed = true;
  }
  return changed;
}

void CANDoc::RestoreUndo(UndoRecord* base) {
  auto* record = static_cast<AnalysisUndoRecord*>(base);
  if (!record) return;
  // The swap puts the present objects into the record, which thereby becomes the step for Redo.
  // Texts and pictures are refreshed afterwards because the snapshot may be out of date, and the
  // base class finishes the step last.
  std::swap(graphicObjects, record->objects);
  IAnalysisViewService& views = Services::AnalysisViews();
  for (CNode* node = graphicObjects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if ((flags & kDocAnalysisPlot) && object->objectKind == kObjPointTag)
      views.UpdateLiveValueText(this, object);
    if (object->objectKind == kObjPicture) object->LoadPicture(PictureFolder());
  }
  // The objects set aside keep their embedded bytes for a redo, but no
  // image and no animation.
  for (CNode* node = record->objects.head; node; node = node->next) {
    PlotGraphicObject* object = AsObject(node);
    if (object->objectKind == kObjPicture && object->picture) UnloadPictureImage(*object->picture);
  }
  CDoc::RestoreUndo(record);
}

// Saves a single object: a copy of its content and a pointer to the live one. The pointer is what
// RestoreObjectUndo checks and what SaveUndo redirects to a snapshot copy.
void CANDoc::SaveObjectUndo(void* target, const char* label) {
  auto* object = static_cast<PlotGraphicObject*>(target);
  if (!object) return;
  UndoEditScope hold(*this);
  auto* record = static_cast<AnalysisUndoRecord*>(MakeUndoRecord(kUndoObject, label));
  if (!record) return;
  record->object = object;
  if (CopyGraphicObject(this, &record->saved, *object, 0, 0, object->recordIndex, object->plotGroup,
                        object->panel, 0)) {
    record->saved = PlotGraphicObject{};
    record->saved.objectType = kPlotObjectType;
    // Without a copy there is nothing to restore; the null pointer makes RestoreObjectUndo pass
    // this record over.
    record->object = nullptr;
  }
}

void CANDoc::RestoreObjectUndo(void* target) {
  auto* object = static_cast<PlotGraphicObject*>(target);
  AnalysisUndoRecord* record = RestoringRecord();
  // The record must belong to exactly this object; otherwise another object's content would be
  // swapped in.
  if (!object || !record || record->object != object) return;
  // Swap everything but the list links, so undo and redo use one body.
  CNode links = *object;
  std::swap(static_cast<PlotGraphicObject&>(*object), record->saved);
  static_cast<CNode&>(*object) = links;
  InvalidateViews(-1, true);
}

void CANDoc::DeleteAllPlotGdiObjects() {
  for (std::int32_t i = 0; i < recordTotal; ++i) DeletePlotGdiObjects(&plotRecords[i]);
}

// Gives each visible record the kind of its whole plot: the common digital value, or 2 for a
// mixture. Plot 3 with records 0, 0 and 1 gets 2. Two passes are needed because a plot's kind is
// known only after its last record is seen. If memory runs out, the former kinds stay.
void CANDoc::UpdatePlotDigitalKinds() {
  constexpr int kNotSeen = 86;
  std::vector<int> table;
  try {
    // One entry more than there are records, because plot number recordTotal itself is accepted
    // below.
    table.assign(static_cast<std::size_t>(recordTotal) + 1, kNotSeen);
  } catch (const std::bad_alloc&) {
    return;
  }
  auto entry = [&](const PlotWaveform& r) -> int* {
    return r.plotNumber >= 0 && r.plotNumber <= recordTotal ? &table[static_cast<std::size_t>(r.plotNumber)]
                                                            : nullptr;
  };
  for (std::int32_t i = 0; i < recordCount; ++i) {
    const PlotWaveform& record = plotRecords[i];
    int* e = record.hidden ? nullptr : entry(record);
    if (!e) continue;
    if (*e == kNotSeen)
      *e = record.digital;
    else if (*e != record.digital)
      *e = 2;
  }
  for (std::int32_t i = 0; i < recordCount; ++i) {
    PlotWaveform& record = plotRecords[i];
    if (int* e = record.hidden ? nullptr : entry(record)) record.plotDigitalKind = *e;
  }
}

// Shows a text in the document's message object, reusing the existing one so that a new message
// replaces the old. An empty text changes nothing; it does not remove the message.
void CANDoc::ShowMessageText(const std::string& text) {
  if (text.empty()) return;
  PlotGraphicObject* object = MessageObject();
  const bool made = !object;
  if (made) {
    object = NewGraphicObject();
    if (!object) return;
    object->objectKind = kObjText;
  }
  if (!str_pcpy(&object->text, text.c_str())) {
    // Only an object made in this call is taken back; an existing message object stays in the
    // list.
    if (made) graphicObjects.RemoveAndFree(object);
    return;
  }
  str_free(&object->strings[0]);  // no stale evaluated text
  // With index and id both -1 the message belongs to no curve, so RebindGraphicObjects keeps it
  // visible when curves disappear.
  object->recordIndex = -1;
  object->recordIndex2 = -1;
  object->curveId = -1;
  object->flags2 &= ~kObjBoundToCurve;
  object->x1 = object->x2 = 2;
  object->y1 = object->y2 = 2;
  object->lineColour = 0;
  object->fillColour = 0xFFFFFF;
  object->width = 1;  // a thin frame, not the records' creation width
  object->font.colour = 0;
  object->listKind = kListMessage;
  InvalidateViews(-1, true);
}

bool CANDoc::RemoveMessageObjects() {
  bool removed = false;
  for (CNode* node = graphicObjects.head; node;) {
    if (AsObject(node)->listKind == kListMessage) {
      node = graphicObjects.RemoveAndFree(node);
      removed = true;
    } else {
      node = node->next;
    }
  }
  if (removed) InvalidateViews(-1, true);
  return removed;
}

PlotGraphicObject* CANDoc::MessageObject() const {
  for (CNode* node = graphicObjects.head; node; node = node->next)
    if (AsObject(node)->listKind == kListMessage) return AsObject(node);
  return nullptr;
}

// Covers the plots of one circuit and its two sets of result documents, which are nested by kind
// and list. Null entries are skipped.
void RemoveCircuitMessageObjects(CCTDoc& circuit) {
  for (CG2DDoc* plot : circuit.analysisDocs)
    if (plot) plot->RemoveMessageObjects();
  for (auto* lists : {&circuit.resultDocs, &circuit.probeResultDocs})
    for (auto& kind : *lists)
      for (auto& list : kind)
        for (CANDoc* document : list)
          if (document) document->RemoveMessageObjects();
}

void RemoveAllMessageObjects() {
  // The list holds documents of all sorts; the cast picks out the analysis documents.
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (auto* analysis = dynamic_cast<CANDoc*>(doc)) analysis->RemoveMessageObjects();
}

// ---- CAPDoc

CAPDoc::CAPDoc() { flags |= kDocAnalysisPlot; }

namespace {
// Told before run data goes away, so that readers of the points can let go. The flag is true when
// the document itself is being destroyed and false when only its data is freed.
RunDataFreeingHook g_runDataFreeing = nullptr;
}  // namespace

void SetRunDataFreeingHook(RunDataFreeingHook hook) { g_runDataFreeing = hook; }

CAPDoc::~CAPDoc() {
  // This body runs before the base destructor, so the plot records still exist while the hook
  // runs. Thumbnails do not announce themselves.
  if (g_runDataFreeing && kind != kKindThumbnail) g_runDataFreeing(this, true);
}

// Returns null when memory runs out; otherwise the caller gets a new document.
CAPDoc* CAPDoc::CreateObject() {
  try {
    return new CAPDoc;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The contents of all records are freed in any case. With keepRecords the array itself stays
// allocated for reuse, and the capacity with it.
void CAPDoc::DestroyPlotRecords() {
  for (std::int32_t i = 0; i < recordTotal; ++i) FreePlotRecordContents(&plotRecords[i]);
  if (!keepRecords) {
    FreePlotRecordArray(&plotRecords, recordTotal);
    recordCapacity = 0;
  }
}

void CAPDoc::FreeAnalysisData() {
  // Whoever reads this document's points (the thumbnail) lets go first.
  if (g_runDataFreeing && kind != kKindThumbnail) g_runDataFreeing(this, false);
  ClearCursorValues();
  // Run data that must be kept is left alone; when it is freed, three of the plot kinds also reset
  // the contexts of their owner.
  if (!KeepsRunData()) {
    FreeRunData();
    if ((kind == kKindPlot2D || kind == kKindFilterDesigner || kind == kKindAttributePlot) && ownerDoc)
      ResetOwnerContexts();
  }
  if (kind != kKindThumbnail) ClosePointStoreSpill();
  // Must come before the counters are reset, because it uses recordTotal to know how many records
  // to free.
  DestroyPlotRecords();
  if (!keepRecords) recordTotal = 0;
  recordCount = 0;
}

// Saves the axis ranges and grid steps of all records as one step, six doubles each; three records
// take 18 doubles, or 144 bytes where a double has 8.
void CAPDoc::SaveScaleUndo(const char* label) {
  if (undoLocked) return;
  if (recordCount <= 0) return;
  // The table first: when it cannot be had, no record is made either (a
  // record without ranges would undo nothing and hide the step before it).
  auto* table = static_cast<double*>(MyMalloc(static_cast<std::uint64_t>(recordCount) * 6 * sizeof(double)));
  if (!table) return;
  UndoEditScope hold(*this);
  auto* record = static_cast<AnalysisUndoRecord*>(MakeUndoRecord(kUndoScale, label));
  if (!record) {
    char* unused = reinterpret_cast<char*>(table);
    str_free(&unused);
    return;
  }
  for (std::int32_t i = 0; i < recordCount; ++i) {
    const PlotWaveform& r = plotRecords[i];
    // Row layout: low X, low Y, high X, high Y, step X, step Y. RestoreScaleUndo reads it as 0 +
    // axis, 2 + axis and 4 + axis, so both must change together.
    double* row = table + 6 * i;
    row[0] = r.rangeLow[0], row[1] = r.rangeLow[1];
    row[2] = r.rangeHigh[0], row[3] = r.rangeHigh[1];
    row[4] = r.gridStep[0], row[5] = r.gridStep[1];
  }
  // From here the record owns the table, and FreeAnalysisUndoRecord releases it.
  record->scales = table;
  record->scaleRecords = recordCount;
}

void CAPDoc::RestoreScaleUndo() {
  AnalysisUndoRecord* record = RestoringRecord();
  if (record && record->scales) {
    // The number of records may have changed since the step was saved; the smaller count keeps
    // both the table and the record array within bounds.
    std::int32_t n = record->scaleRecords < recordCount ? record->scaleRecords : recordCount;
    for (std::int32_t i = 0; i < n; ++i) {
      PlotWaveform& r = plotRecords[i];
      if (r.hidden) continue;
      // Curve buffers built for the old range cannot serve the new one and are dropped before the
      // ranges change.
      FreePlotCurveBuffers(&r);
      double* row = record->scales + 6 * i;
      // Swapped, so the same step serves Redo.
      for (int axis = 0; axis < 2; ++axis) {
        std::swap(row[0 + axis], r.rangeLow[axis]);
        std::swap(row[2 + axis], r.rangeHigh[axis]);
        std::swap(row[4 + axis], r.gridStep[axis]);
        UpdateScaleUnits(&r, axis);
      }
    }
  }
  FreeViewGdiObjects();
  DrawCurvesInViews(-1);
}

// Handles scale steps only; for other kinds, and for null, it does nothing and returns 0.
int CAPDoc::RestoreRecord(UndoRecord* record) {
  if (record && record->recordKind == kUndoScale) RestoreScaleUndo();
  return 0;
}

// Two compiled expressions are equal if their nodes agree one by one in operation, index, address
// and value. A missing expression equals nothing, not even another missing one. The last test
// catches lists of different length.
bool SameCompiled(const CRPNHeader* a, const CRPNHeader* b) {
  if (!a || !b || a->nodeCount != b->nodeCount) return false;
  const RPNNode* p = a->first;
  const RPNNode* q = b->first;
  for (; p && q; p = p->next, q = q->next)
    if (p->op != q->op || p->index != q->index || p->address != q->address || p->value.re != q->value.re ||
        p->value.im != q->value.im)
      return false;
  return !p && !q;
}

// Passes the X range of one record on to other plots with the same compiled X expression. If the
// source runs from 0 to 5, such a plot with 0 to 10 is set to 0 to 5. Records of the source's own
// plot and ranges that already agree are skipped.
void CAPDoc::SyncSharedXRanges(int index) {
  if (index < 0 || index >= recordCount) return;
  const PlotWaveform& source = plotRecords[index];
  if (source.branches.empty()) return;
  const CRPNHeader* x = source.branches[0].compiled[0].get();
  for (std::int32_t i = 0; i < recordCount; ++i) plotRecords[i].marked = 0;
  for (std::int32_t i = 0; i < recordCount; ++i) {
    PlotWaveform& other = plotRecords[i];
    if (i == index || other.branches.empty()) continue;
    if (other.plotGroup == source.plotGroup && other.plotNumber == source.plotNumber) continue;
    if (!SameCompiled(x, other.branches[0].compiled[0].get())) continue;
    if (other.rangeLow[0] == source.rangeLow[0] && other.rangeHigh[0] == source.rangeHigh[0]) continue;
    other.rangeLow[0] = source.rangeLow[0];
    other.rangeHigh[0] = source.rangeHigh[0];
    FreePlotCurveBuffers(&other);
    // All records sharing the plot number are marked, not just the one changed, since they are
    // drawn together. Marking first and drawing later means each record is drawn at most once,
    // after all ranges are set.
    for (std::int32_t k = 0; k < recordCount; ++k)
      if (plotRecords[k].plotNumber == other.plotNumber && !plotRecords[k].redrawSuppress)
        plotRecords[k].marked = 1;
    if (!other.redrawSuppress) other.marked = 1;
  }
  for (std::int32_t i = 0; i < recordCount; ++i)
    if (plotRecords[i].marked && !plotRecords[i].redrawSuppress) {
      plotRecords[i].marked = 0;
      DrawCurvesInViews(i);
    }
}

void CAPDoc::SeparateCurveColors(int curve) {
  if (!plotRecords || curve < 0 || curve >= recordCount || curve >= recordTotal) return;
  CurveStyle& style = plotRecords[curve].style;
  // The line is compared with the plot background and the text with the window background. Both
  // results are stored first, because joining the calls with || would skip the second after a
  // change in the first.
  const bool line = NudgeColorOff(&style.lineColor, plotStyle.backgroundColour);
  const bool text = NudgeColorOff(&style.textColor, BkColor());
  if (line || text) WriteCurveColoursToRow(curve);
}

void CAPDoc::EraseAllViews() {
  for (CMDIView* v : AllViews()) Services::AnalysisViews().Invalidate(v, true);
}

// Refuses a record whose cursors are not shown (-1), then lets the base class move the cursor
// between the begin and end of view drawing.
void CAPDoc::MoveCursor(int record, int cursor, int point, int moveFlags) {
  if (record < 0 || record >= recordCount || plotRecords[record].cursorShown == -1) return;
  BeginViewDrawing();
  CANDoc::MoveCursor(record, cursor, point, moveFlags);
  EndViewDrawing();
  // The point tags follow the cursors.
  if (tool == kCmdCursor) Services::AnalysisViews().UpdateAllLiveValueTexts(this, true);
}

namespace {
std::atomic<void (*)(CAPDoc&)> g_viewLabelRelease{nullptr};
}  // namespace

void SetViewLabelRelease(void (*release)(CAPDoc& document)) { g_viewLabelRelease.store(release); }

// Leaves the release of view objects to the registered function; without one, nothing is done.
void CAPDoc::FreeViewGdiObjects() {
  if (auto* release = g_viewLabelRelease.load()) release(*this);
}

}  // namespace orvx
