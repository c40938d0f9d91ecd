// The analysis limits dialog's headless half: the seam through which the
// documents reach the one open dialog, the document edits its option
// controls and limit fields make, its size formulas and its keyboard moves.
// The window itself is made by the desktop layer, which registers the host.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

class CAnalysisLimitsDoc;
class CWnd;

// Control ids of the dialog.
inline constexpr int kLimIgnoreExprErrors = 17102;
inline constexpr int kLimHeader = 17103;
inline constexpr int kLimAutoScale = 17105;
inline constexpr int kLimRun = 17106;
inline constexpr int kLimInsertRow = 17107;
inline constexpr int kLimDeleteRow = 17108;
inline constexpr int kLimZoom = 17109;
inline constexpr int kLimStepping = 17110;
inline constexpr int kLimScrollBar = 17111;
inline constexpr int kLimStateSave = 17112;
inline constexpr int kLimStateVariables = 17113;
inline constexpr int kLimOperPoint = 17115;
inline constexpr int kLimOperPointOnly = 17116;
inline constexpr int kLimTemperatureList = 17118;
inline constexpr int kLimStateSaveLabel = 17119;
inline constexpr int kLimExpandY = 17122;
inline constexpr int kLimStateVariablesLabel = 17124;
inline constexpr int kLimFirstField = 17131;
inline constexpr int kLimAccumulate = 17155;
inline constexpr int kLimFixedTimeStep = 17158;
inline constexpr int kLimDoPSS = 17159;
inline constexpr int kLimPSSSettings = 17168;
inline constexpr int kLimProperties = 15678;
inline constexpr int kLimStore = 12205;
inline constexpr int kLimRecall = 12151;
// Commands posted to the main frame.
// The grid cells' error colour (0x00BBGGRR: red 255, green 170, blue 170).
inline constexpr std::uint32_t kCellErrorColour = 0xAAAAFF;

// What the documents need of the open limits dialog and of the program
// around it. The default is a program without windows: no dialog opens.
class LimitsDialogHost {
 public:
  virtual ~LimitsDialogHost() = default;
  virtual bool IsUserInterfaceThread() { return true; }
  // The program shows the dialog on screen (a program without windows
  // reports the errors of the limits as plain messages).
  virtual bool ShowsDialogs() { return false; }
  virtual void PostMainCommand(int /*command*/) {}
  // An AutoRun batch is running: no dialog is made.
  virtual bool AutoRunBatch();
  // The dynamic mode of the program (6 dynamic AC, 7 dynamic DC, else off)
  // and its modal settings dialog, run in place of the limits dialog.
  virtual int DynamicMode();
  virtual void RunDynamicSettings(CAnalysisLimitsDoc& /*doc*/, int /*mode*/) {}
  // The document of the open dialog; null when none is open.
  virtual CAnalysisLimitsDoc* OpenDocument() { return nullptr; }
  // Restores a minimised open dialog and brings it to the top.
  virtual void RaiseDialog() {}
  // Makes the dialog of the document's type (modeless, over the desktop
  // window); false when it could not be made.
  virtual bool CreateDialog(CAnalysisLimitsDoc& /*doc*/) { return false; }
  virtual void CloseDialog() {}
  virtual void FillDialog(bool /*keepShowState*/) {}
  virtual void ResizeDialog() {}
  virtual int Capacity() { return 30; }
  virtual void SetChanged() {}
  virtual void FocusItem(int /*kind*/, int /*index*/, int /*column*/) {}
  virtual CWnd* Window() { return nullptr; }
  // Services of other subsystems the dialog's buttons use; false when the
  // program has none (or the user cancelled).
  // Store [12205]: the analysis settings saved under a name in the named
  // clipboard of limits (default name "Limit", kind by analysis type).
  virtual bool StoreLimits(CAnalysisLimitsDoc& /*doc*/) { return false; }
  // Recall [12151]: a stored entry of the same kind copied into the document.
  virtual bool RecallLimits(CAnalysisLimitsDoc& /*doc*/) { return false; }
  // What the circuit document tells of the run: it uses a feature that
  // excludes the periodic steady state; its state-variables file is in use.
  virtual bool CircuitExcludesPSS(CAnalysisLimitsDoc& /*doc*/) { return false; }
  virtual bool CircuitHasSavedState(CAnalysisLimitsDoc& /*doc*/) { return false; }
  // The periodic-steady-state settings [17168], run modally; true on OK.
  virtual bool RunPSSSettings(CAnalysisLimitsDoc& /*doc*/) { return false; }
};

LimitsDialogHost& LimitsDialogService();
// Non-owning; null restores the default.
void SetLimitsDialogService(LimitsDialogHost* host);

// The analysis document whose limits were asked for last; null when none
// (or once it is gone).
CAnalysisLimitsDoc* CurrentLimitsDocument();
void SetCurrentLimitsDocument(CAnalysisLimitsDoc* doc);
// Command 16071 of the main frame: the limits of that document.
void OpenCurrentLimits();

// Closes the open limits dialog, if any (windows that must not coexist
// with it call this).
void CloseAnalysisLimitsDlg();
// Refills the open dialog from its document.
void FillLimitsDialog(bool keepShowState);
// Points the open dialog at a field (kind 1) or a row's cell (kind 2).
void FocusLimitItem(int kind, int index, int column);

// ---- State-save combo [17112]: item texts and data in list order.
struct StateSaveItem {
  const char* text;
  int data;
};
inline constexpr std::array<StateSaveItem, 4> kStateSaveItems = {
    {{"Normal", 0}, {"Save All", 1}, {"Save V and I", 3}, {"Retrieve", 2}}};
// The item data the document's run option and save kind select.
int StateSaveDataOf(int runOption, int saveKind);
// The run option and save kind an item's data gives (save kind untouched
// unless the data is 1 or 3).
void ApplyStateSaveData(int data, int* runOption, int* saveKind);

// ---- Document edits of the option controls and limit fields. Each marks
// the dialog changed (through the host) and the circuit modified where the
// rules say so.
// A check box's new state; false when the id is not an option of the type
// (or ignored in probe mode).
bool SetLimitsOption(CAnalysisLimitsDoc& doc, int controlId, bool checked);
bool LimitsOption(const CAnalysisLimitsDoc& doc, int controlId);
// The state-save combo's selection (item data).
void SetStateSaveSelection(CAnalysisLimitsDoc& doc, int data);
// The state-variables combo's selection.
void SetStateVariablesSelection(CAnalysisLimitsDoc& doc, int index);
// The temperature-list combo's selection.
void SetTemperatureListSelection(CAnalysisLimitsDoc& doc, int index);
// A limit field lost the focus with this text; true when the document
// changed.
bool CommitLimitField(CAnalysisLimitsDoc& doc, int field, const std::string& text);
// Enable rules of the fields and options that depend on other settings.
bool RetraceRunsEnabled(const CAnalysisLimitsDoc& doc, bool circuitHasSavedState);
// AC and stability: the operating point is forced on (and its box
// disabled) while the state variables start from zero.
bool ApplyOperatingPointRule(CAnalysisLimitsDoc& doc);
// DC: the temperature field is off while a sweep varies the temperature.
bool DCTemperatureFieldEnabled(const CAnalysisLimitsDoc& doc);
// Transient and distortion: the periodic steady state is off (and
// cleared) while the circuit excludes it; whether the option is available.
bool ApplyPSSAvailability(CAnalysisLimitsDoc& doc, bool circuitExcludesPSS);
// Harmonic and intermodulation: the cycle fields are off while the
// periodic steady state is searched; true for other fields.
bool DistortionFieldEnabled(const CAnalysisLimitsDoc& doc, int field);
// The distortion noise option: some numeric-output row plots against F.
bool DistortionNoiseEnabled(const CAnalysisLimitsDoc& doc);

// ---- Geometry (pixels).
struct LimitsIconMetrics {
  int cellWidth;  // bitmap width / 9 + 4
  int height;     // bitmap height + 4
};
LimitsIconMetrics IconMetricsOf(int bitmapWidth, int bitmapHeight);
// Icon cells of a type's strip: 6 for AC and stability, else 5.
int IconCellCount(int type);
// x of icon cell j.
inline int IconCellX(int j, int cellWidth) { return 2 + j * (cellWidth + 2); }
// The icon strip's width: (icons + 1) x (cell width + 2) + 4; the header
// starts there.
int IconStripWidth(int type, int cellWidth);
// Row height from the dialog font's character height plus leading: h + h/2.
inline int GridRowHeight(int fontHeight) { return fontHeight + fontHeight / 2; }
// Visible rows the screen can hold, 2 to 30.
int GridRowCapacity(int screenHeight, int hintBarHeight, int headerBottom, int titleMenuHeight, int rowHeight);
// The six default column widths; dlu converts dialog units to pixels and
// extra is the width given to the expression columns (1/3 X, 2/3 Y).
std::array<int, 6> DefaultColumnWidths(int (*dlu)(int units, void* context), void* context, int extra);
// Whether the stored widths need a reset: any width or the visible-row
// count below 1, or the grid (widths + scroll bar + 4) narrower than w.
bool ColumnWidthsNeedReset(const std::array<int, 6>& widths, int visibleRows, int scrollBarWidth, int w);
// The expression columns' extra width: half the work area's spare width,
// 0 to 200.
int ExpressionExtraWidth(int workAreaWidth, int iconStrip, const std::array<int, 6>& widths, int scrollBarWidth,
                         int frameWidth);
// End of a header item's tracking: the item's new width and its right
// neighbour's, each at least 12; false when nothing is applied.
bool TrackColumnWidth(std::array<int, 6>& widths, int item, int newWidth);
// Spare width (may be negative) of a resize: to the Y expression column,
// a shortfall from the widest columns (each down to 50).
void ShrinkColumnsToFit(std::array<int, 6>& widths, int spare);
// The visible rows a window height gives: 1 to the capacity.
int VisibleRowsForHeight(int height, int nonGridHeight, int rowHeight, int capacity);
// A dragged height snapped to whole rows (nearest), 1 to min(capacity,
// primary rows) rows.
int SnapGridHeight(int height, int nonGridHeight, int rowHeight, int capacity, int primaryRows);

// ---- Keyboard moves.
enum class LimitsKey { Up, Down, PageUp, PageDown };
// The row a grid key moves to: Up and Down wrap, page keys move by the
// visible rows and stop at the ends.
int GridTargetRow(int row, LimitsKey key, int primaryRows, int visibleRows);
// The scroll position that shows the row, kept in 0..rows - visible.
int ScrollToShow(int scroll, int row, int primaryRows, int visibleRows);
int ClampScroll(int scroll, int primaryRows, int visibleRows);
// The field a key moves to, wrapping; exists(i) tells which fields have a
// window (at most 10 tries, the field itself when none).
int NextLimitField(int field, LimitsKey key, int fieldCount, bool (*exists)(int field, void* context),
                   void* context);

}  // namespace orvx
