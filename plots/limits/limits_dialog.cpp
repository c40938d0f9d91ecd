/*
 * Connects analysis documents to the single open limits dialog and holds the dialog's rules that
 * need no window. Opening runs through OpenLimit, which records the document, passes a worker
 * thread's request on to the user-interface thread and fills the limits before it asks the host
 * for a dialog. Edits from the controls change the document, mark the circuit modified and reset
 * run state that no longer fits. The rest is arithmetic on sizes, scroll positions and key moves,
 * which works on its arguments alone.
 */
#include "plots/limits/limits_dialog.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "core/errors/fp_guard.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/plot_states.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {

namespace {

LimitsDialogHost g_defaultHost;
// Not null at any time: SetLimitsDialogService turns null into the default host, so the callers
// below use it without a test.
LimitsDialogHost* g_host = &g_defaultHost;

bool IsType(const CAnalysisLimitsDoc& doc, int type) { return doc.analysisKind == type; }

// Reaches the host only if the open dialog belongs to this document; an edit to another document
// leaves the dialog's changed mark alone.
void NoteChanged(CAnalysisLimitsDoc& doc) { doc.SetLimitsDialogChanged(); }

}  // namespace

// OpenLimit can store this on a worker thread before OpenCurrentLimits loads it on the
// user-interface thread, hence the atomic. It does not own the document.
std::atomic<CAnalysisLimitsDoc*> g_current{nullptr};

bool LimitsDialogHost::AutoRunBatch() { return Services::DocumentFiles().AutoRunActive(); }
int LimitsDialogHost::DynamicMode() { return CurrentDynamicMode(); }

LimitsDialogHost& LimitsDialogService() { return *g_host; }

CAnalysisLimitsDoc* CurrentLimitsDocument() { return g_current.load(); }
void SetCurrentLimitsDocument(CAnalysisLimitsDoc* doc) { g_current.store(doc); }
// The force of a request a worker thread posted; -1 when the command
// comes from the user.
std::atomic<int> g_postedForce{-1};

void OpenCurrentLimits() {
  // Reading the force also resets it to -1, so a posted request is used once and the next Limits
  // command counts as the user's again.
  const int posted = g_postedForce.exchange(-1);
  // The user's Limits command opens the dialog in probe mode too; a request
  // posted by a run keeps its own.
  CAnalysisLimitsDoc* doc = g_current.load();
  if (posted < 0) {
    if (CG2DDoc* plot = CurrentAnalysis().plotDocument; plot && plot->probeMode)
      if (auto* probe = dynamic_cast<CAnalysisLimitsDoc*>(plot)) doc = probe;
  }
  // A user's command passes force 1, which opens the dialog in probe mode even when no defaults
  // were filled in.
  if (doc) doc->OpenLimit(posted < 0 ? 1 : posted);
}
void SetLimitsDialogService(LimitsDialogHost* host) { g_host = host ? host : &g_defaultHost; }

void CloseAnalysisLimitsDlg() {
  if (g_host->OpenDocument()) g_host->CloseDialog();
}

// Acts on whichever document has the dialog open, unlike the member of the same name, which does
// nothing unless its own document has it.
void FillLimitsDialog(bool keepShowState) {
  if (g_host->OpenDocument()) g_host->FillDialog(keepShowState);
}

void FocusLimitItem(int kind, int index, int column) {
  if (g_host->OpenDocument()) g_host->FocusItem(kind, index, column);
}

// ---------------------------------------------------------------- the document's seam

int CAnalysisLimitsDoc::OpenLimit(int force) {
  if (VerboseLevel() >= 1) VerboseLog("OpenLimit\n");
  LimitsDialogHost& host = LimitsDialogService();
  if (modelProgramDriver || AttributeEditorOpen()) return 0;
  // Must come before the thread test: the posted command carries no document, and
  // OpenCurrentLimits finds it through this pointer.
  SetCurrentLimitsDocument(this);
  if (!host.IsUserInterfaceThread()) {
    // The main frame calls this again in the user-interface thread.
    g_postedForce.store(force);
    host.PostMainCommand(kCmdOpenLimits);
    return 0;
  }
  if (kind == kKindFilterDesigner) return 0;
  const int dynamic = host.DynamicMode();
  if ((dynamic == 6 || dynamic == 7) && !host.AutoRunBatch()) {
    host.RunDynamicSettings(*this, dynamic);
    return 0;
  }
  // One dialog serves all documents. If another document has it open, that dialog is raised and
  // this document's limits are left unfilled.
  if (host.OpenDocument()) {
    host.RaiseDialog();
    return 0;
  }
  GetLimitFields();
  const int filled = SetDefaultLimits(false, false, false);
  // Only here does force matter: an unforced request in probe mode opens nothing when
  // SetDefaultLimits had nothing to fill in.
  if (probeMode && !filled && !force) return 0;
  // In an AutoRun batch the limits have still been read and completed above; just the window is
  // left out.
  if (!host.AutoRunBatch()) host.CreateDialog(*this);
  return 0;
}

bool CAnalysisLimitsDoc::OpenLimit() {
  OpenLimit(0);
  // The int version returns 0 on every path, so success is read from the host. On a worker thread
  // the request is merely posted, and this is true only if the dialog was already open for this
  // document.
  return LimitsDialogService().OpenDocument() == this;
}

CWnd* CAnalysisLimitsDoc::LimitsWindow() {
  return LimitsDialogService().OpenDocument() == this ? LimitsDialogService().Window() : nullptr;
}
bool CAnalysisLimitsDoc::HasLimitsView() { return view && LimitsDialogService().ShowsDialogs(); }
bool CAnalysisLimitsDoc::LimitsDialogOpen() const { return LimitsDialogService().OpenDocument() == this; }
int CAnalysisLimitsDoc::LimitsDialogCapacity() const { return LimitsDialogService().Capacity(); }
void CAnalysisLimitsDoc::SetLimitsDialogChanged() {
  if (LimitsDialogOpen()) LimitsDialogService().SetChanged();
}
void CAnalysisLimitsDoc::FillLimitsDialog(bool keepShowState) {
  if (LimitsDialogOpen()) LimitsDialogService().FillDialog(keepShowState);
}
void CAnalysisLimitsDoc::ResizeLimitsDialog() {
  if (LimitsDialogOpen()) LimitsDialogService().ResizeDialog();
}
void CAnalysisLimitsDoc::CloseLimitsDialog() {
  if (LimitsDialogOpen()) LimitsDialogService().CloseDialog();
}

// ---------------------------------------------------------------- state save

int StateSaveDataOf(int runOption, int saveKind) {
  // Run option 1 covers two list entries, told apart by the save kind: (1, 2) gives 1 and (1, 1)
  // gives 3. Other run options are their own item data.
  if (runOption == 1) return saveKind == 2 ? 1 : 3;
  return runOption;
}

// The inverse of StateSaveDataOf: data 3 sets (1, 1), which maps back to 3.
void ApplyStateSaveData(int data, int* runOption, int* saveKind) {
  if (data == 1) {
    *runOption = 1;
    *saveKind = 2;
  } else if (data == 3) {
    *runOption = 1;
    *saveKind = 1;
  } else {
    *runOption = data;
  }
}

void SetStateSaveSelection(CAnalysisLimitsDoc& doc, int data) {
  if (doc.probeMode) return;
  ApplyStateSaveData(data, &doc.stateMode, &doc.stateRecordKind);
  doc.MarkCircuitModified();
  NoteChanged(doc);
}

void SetStateVariablesSelection(CAnalysisLimitsDoc& doc, int index) {
  doc.retraceRun = 0;
  // The comparison has to precede the assignment, or a change of mode would go unnoticed.
  if (doc.stateVariableMode != index) doc.stateChanged = 1;
  doc.stateVariableMode = index;
  doc.MarkCircuitModified();
  NoteChanged(doc);
  // Needs the new mode already stored, since mode 0 makes it force the operating point on for AC
  // and stability.
  ApplyOperatingPointRule(doc);
  if (IsType(doc, kAnalysisTransient)) doc.runCounter = 0;  // the RetraceRuns rule
}

void SetTemperatureListSelection(CAnalysisLimitsDoc& doc, int index) {
  // Picking the same entry again keeps the distortion setup and run counter and leaves the circuit
  // unmarked, though the dialog is still marked changed.
  if (doc.temperatures.mode != index) {
    doc.distortionSetupValid = 0;
    doc.runCounter = 0;
    doc.MarkCircuitModified();
  }
  doc.temperatures.mode = index;
  NoteChanged(doc);
}

// ---------------------------------------------------------------- options

bool LimitsOption(const CAnalysisLimitsDoc& doc, int controlId) {
  switch (controlId) {
    case kLimAutoScale:
      return doc.autoScaleOption != 0;
    case kLimAccumulate:
      // Reads as off in probe mode whatever the document has stored, and SetLimitsOption refuses
      // to change it there.
      return !doc.probeMode && doc.keepPreviousRuns != 0;
    case kLimIgnoreExprErrors:
      return doc.ignoreExprErrors != 0;
    case kLimOperPoint:
      return doc.transientRun.operatingPoint != 0;
    case kLimOperPointOnly:
      return doc.transientRun.operatingPointOnly != 0;
    case kLimFixedTimeStep:
      return doc.transientRun.fixedMaxStep != 0;
    case kLimDoPSS:
      return doc.pssEnabled != 0;
    default:
      return false;
  }
}

bool SetLimitsOption(CAnalysisLimitsDoc& doc, int controlId, bool checked) {
  const int value = checked ? 1 : 0;
  const bool transient = IsType(doc, kAnalysisTransient);
  const bool distortion = IsDistortionAnalysis(doc.analysisKind);
  // Cases that do not apply return false before touching the document. The others break out to the
  // shared marking at the end.
  switch (controlId) {
    case kLimAutoScale:
      if (doc.probeMode) return false;
      doc.autoScaleOption = value;
      break;
    case kLimAccumulate:
      if (doc.probeMode) return false;
      doc.keepPreviousRuns = value;
      // The curve setup holds its own copy of this option, so both must be set together.
      doc.curveSetup.accumulatePlots = value;
      if (!value) doc.runCounter = 0;
      break;
    case kLimIgnoreExprErrors:
      if (doc.probeMode) return false;
      doc.ignoreExprErrors = value;
      break;
    case kLimOperPoint:
      if (IsType(doc, kAnalysisDC)) return false;
      // Compared before the assignment, so that ticking the box to its present value does not flag
      // a state change.
      if (doc.transientRun.operatingPoint != value) doc.stateChanged = 1;
      doc.transientRun.operatingPoint = value;
      break;
    case kLimOperPointOnly:
      if (!transient) return false;
      if (doc.transientRun.operatingPointOnly != value) doc.runCounter = 0;
      doc.transientRun.operatingPointOnly = value;
      break;
    case kLimFixedTimeStep:
      if (!transient) return false;
      doc.transientRun.fixedMaxStep = value;
      break;
    case kLimDoPSS:
      if (!transient && !distortion) return false;
      doc.pssEnabled = value;
      doc.stateChanged = 1;
      doc.distortionSetupValid = 0;
      break;
    default:
      return false;
  }
  doc.MarkCircuitModified();
  NoteChanged(doc);
  return true;
}

bool CommitLimitField(CAnalysisLimitsDoc& doc, int field, const std::string& text) {
  int count = 0;
  // The field count of this analysis type bounds the index into limitStrings.
  doc.GetLimitFields(&count);
  if (field < 0 || field >= count) return false;
  std::string& stored = doc.limitStrings[static_cast<std::size_t>(field)];
  if (stored == text) return false;
  stored = std::string(str_trim_blanks(text));
  doc.limitsChanged = 1;
  doc.MarkCircuitModified();
  NoteChanged(doc);
  // A new temperature resets the run counter, as a new temperature mode does in
  // SetTemperatureListSelection.
  if (field == TempFieldIndex(doc.analysisKind)) doc.runCounter = 0;
  // These field numbers are positions within each type's own list, so they must follow any
  // reordering of its fields. A change to one of them invalidates the distortion setup.
  const bool harmonicSetup = IsType(doc, kAnalysisHmDistortion) && (field == 5 || field == 6);
  const bool imSetup =
      IsType(doc, kAnalysisImDistortion) && (field == 1 || field == 5 || field == 8 || field == 9);
  if (harmonicSetup || imSetup) doc.distortionSetupValid = 0;
  return true;
}

// ---------------------------------------------------------------- enable rules

bool RetraceRunsEnabled(const CAnalysisLimitsDoc& doc, bool circuitHasSavedState) {
  return doc.stateVariableMode == 3 && !circuitHasSavedState;
}

bool ApplyOperatingPointRule(CAnalysisLimitsDoc& doc) {
  if (!IsType(doc, kAnalysisAC) && !IsType(doc, kAnalysisStability)) return true;
  // A false result tells the caller to disable the box, and the option has by then been set to 1.
  // Other modes leave the stored value as it is.
  if (doc.stateVariableMode == 0) {
    doc.transientRun.operatingPoint = 1;
    return false;
  }
  return true;
}

bool DCTemperatureFieldEnabled(const CAnalysisLimitsDoc& doc) {
  if (!IsType(doc, kAnalysisDC)) return true;
  // Case and surrounding blanks do not matter, so " temp " also counts. The second sweep's
  // variable is considered only while its method is not 0.
  const bool first = str_equal_nocase(str_trim_blanks(doc.limitStrings[3]), "TEMP");
  const bool second =
      str_equal_nocase(str_trim_blanks(doc.limitStrings[1]), "TEMP") && doc.sweepMethod[1] != 0;
  return !(first || second);
}

bool ApplyPSSAvailability(CAnalysisLimitsDoc& doc, bool circuitExcludesPSS) {
  if (!IsType(doc, kAnalysisTransient) && !IsDistortionAnalysis(doc.analysisKind)) return false;
  if (circuitExcludesPSS) {
    doc.pssEnabled = 0;
    return false;
  }
  return true;
}

bool DistortionFieldEnabled(const CAnalysisLimitsDoc& doc, int field) {
  if (!doc.pssEnabled) return true;
  if (IsType(doc, kAnalysisHmDistortion)) return field != 7 && field != 8;
  if (IsType(doc, kAnalysisImDistortion)) return field != 10;
  return true;
}

bool DistortionNoiseEnabled(const CAnalysisLimitsDoc& doc) {
  const int primary = doc.PrimaryRowCount();
  for (int i = 0; i < primary; ++i) {
    const PlotRow& row = doc.rows[static_cast<std::size_t>(i)];
    // Only the first character of the X expression is tested, in either case. The cast is needed
    // because toupper is undefined for negative char values.
    if ((row.options & kRowNumericOutput) && !row.xExp.empty() &&
        std::toupper(static_cast<unsigned char>(row.xExp[0])) == 'F')
      return true;
  }
  return false;
}

// ---------------------------------------------------------------- geometry

LimitsIconMetrics IconMetricsOf(int bitmapWidth, int bitmapHeight) {
  // The bitmap is divided into nine equal cells: 144 by 16 pixels gives cells 144 / 9 + 4 = 20
  // wide and 20 high.
  return {bitmapWidth / 9 + 4, bitmapHeight + 4};
}

int IconCellCount(int type) { return type == kAnalysisAC || type == kAnalysisStability ? 6 : 5; }

// With cells 20 wide, AC takes (6 + 1) * 22 + 4 = 158 pixels and a five-icon type 136.
int IconStripWidth(int type, int cellWidth) { return (IconCellCount(type) + 1) * (cellWidth + 2) + 4; }

int GridRowCapacity(int screenHeight, int hintBarHeight, int headerBottom, int titleMenuHeight,
                    int rowHeight) {
  // With 800 pixels left and a row height of 38, 800 / 40 gives 20 rows. The lower bound of 1 on
  // the divisor prevents a division by zero.
  const int rows =
      (screenHeight - hintBarHeight - headerBottom - titleMenuHeight) / std::max(1, rowHeight + 2);
  return std::clamp(rows, 2, 30);
}

std::array<int, 6> DefaultColumnWidths(int (*dlu)(int, void*), void* context, int extra) {
  // The Y column gets what the X column's rounded-down third leaves, so no pixel is lost: 100
  // splits into 33 and 67.
  extra = std::clamp(extra, 0, 200);
  return {dlu(40, context) + 1,
          dlu(12, context) + 1,
          dlu(46, context) + extra / 3 + 1,
          dlu(77, context) + extra - extra / 3 + 1,
          dlu(55, context) + 1,
          dlu(55, context) + 1};
}

bool ColumnWidthsNeedReset(const std::array<int, 6>& widths, int visibleRows, int scrollBarWidth, int w) {
  int sum = 0;
  for (int width : widths) {
    if (width < 1) return true;
    sum += width;
  }
  return visibleRows < 1 || sum + scrollBarWidth + 4 < w;
}

int ExpressionExtraWidth(int workAreaWidth, int iconStrip, const std::array<int, 6>& widths,
                         int scrollBarWidth, int frameWidth) {
  // If the strip, scroll bar, borders and columns add up to 479 and the work area is 779 wide, the
  // extra is 300 / 2 = 150. A work area narrower than the grid gives 0.
  int grid = iconStrip + scrollBarWidth + 2 * frameWidth + 10;
  for (int width : widths) grid += width;
  return std::clamp((workAreaWidth - grid) / 2, 0, 200);
}

bool TrackColumnWidth(std::array<int, 6>& widths, int item, int newWidth) {
  // Item 5 is refused because it has no right neighbour to trade width with.
  if (item < 0 || item > 4 || newWidth < 12) return false;
  const auto i = static_cast<std::size_t>(item);
  const int total = widths[i] + widths[i + 1];
  // The neighbour keeps at least 12: the change is limited accordingly.
  newWidth = std::min(newWidth, total - 12);
  // The cap can push the width below 12 when the pair totals less than 24; nothing is changed
  // then. With widths 60 and 40, a drag to 95 is capped at 88 and leaves the neighbour 12.
  if (newWidth < 12) return false;
  widths[i] = newWidth;
  widths[i + 1] = total - newWidth;
  return true;
}

void ShrinkColumnsToFit(std::array<int, 6>& widths, int spare) {
  if (spare >= 0) {
    widths[kColumnYExp] += spare;
    return;
  }
  int shortfall = -spare;
  std::array<bool, 6> done{};
  // Each round takes from the widest untouched column above 50, and equal widths go to the
  // leftmost. With columns of 200 and 120 and the others at 50, a shortfall of 200 takes 150 from
  // the first and 50 from the second.
  while (shortfall > 0) {
    int widest = -1;
    for (int i = 0; i < 6; ++i)
      if (!done[static_cast<std::size_t>(i)] && widths[static_cast<std::size_t>(i)] > 50 &&
          (widest < 0 || widths[static_cast<std::size_t>(i)] > widths[static_cast<std::size_t>(widest)]))
        widest = i;
    // No column has width left to give, so the rest of the shortfall stays uncovered.
    if (widest < 0) break;
    int& w = widths[static_cast<std::size_t>(widest)];
    const int take = std::min(shortfall, w - 50);
    w -= take;
    shortfall -= take;
    done[static_cast<std::size_t>(widest)] = true;
  }
}

int VisibleRowsForHeight(int height, int nonGridHeight, int rowHeight, int capacity) {
  // The upper bound is kept at 1 or more because std::clamp requires it not to lie below the lower
  // one.
  return std::clamp((height - nonGridHeight) / std::max(1, rowHeight + 2), 1, std::max(1, capacity));
}

int SnapGridHeight(int height, int nonGridHeight, int rowHeight, int capacity, int primaryRows) {
  const int step = std::max(1, rowHeight + 2);
  // Adding half a step before dividing rounds to the nearest row. With 100 pixels outside the grid
  // and a step of 20, height 155 gives 65 / 20 = 3 rows and snaps to 160, if that many rows are
  // allowed.
  const int rows =
      std::clamp((height - nonGridHeight + step / 2) / step, 1, std::max(1, std::min(capacity, primaryRows)));
  return nonGridHeight + rows * step;
}

// ---------------------------------------------------------------- keys

int GridTargetRow(int row, LimitsKey key, int primaryRows, int visibleRows) {
  if (primaryRows <= 0) return 0;
  const int last = primaryRows - 1;
  switch (key) {
    case LimitsKey::Up:
      return row <= 0 ? last : row - 1;
    case LimitsKey::Down:
      return row >= last ? 0 : row + 1;
    case LimitsKey::PageUp:
      // A page is at least one row, so the key still moves when visibleRows is 0.
      return std::max(0, row - std::max(1, visibleRows));
    case LimitsKey::PageDown:
      return std::min(last, row + std::max(1, visibleRows));
  }
  return row;
}

int ClampScroll(int scroll, int primaryRows, int visibleRows) {
  // When all rows fit, the upper bound is 0 and the grid cannot scroll.
  return std::clamp(scroll, 0, std::max(0, primaryRows - visibleRows));
}

int ScrollToShow(int scroll, int row, int primaryRows, int visibleRows) {
  // Scrolls no further than needed: from 0 with 5 visible rows, row 7 gives 7 - 5 + 1 = 3, which
  // puts it at the bottom.
  if (row < scroll)
    scroll = row;
  else if (row >= scroll + visibleRows)
    scroll = row - visibleRows + 1;
  return ClampScroll(scroll, primaryRows, visibleRows);
}

int NextLimitField(int field, LimitsKey key, int fieldCount, bool (*exists)(int, void*), void* context) {
  if (fieldCount <= 0) return field;
  const int step = key == LimitsKey::Up || key == LimitsKey::PageUp ? -1 : 1;
  int next = field;
  for (int tries = 0; tries < 10; ++tries) {
    // Adding fieldCount after the first remainder handles the negative one C++ gives when moving
    // up: from field 0 of 8, -1 becomes 7.
    next = ((next + step) % fieldCount + fieldCount) % fieldCount;
    if (!exists || exists(next, context)) return next;
  }
  return field;
}

}  // namespace orvx
