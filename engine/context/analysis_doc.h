// The analysis document bases: CANDoc (every analysis result window: page
// set, graphic objects, panel grid, shared interaction state, plot records)
// and CAPDoc (analysis plot documents: curves, cursors, run data). Both are
// headless; views reach them through the window layer's services. They sit
// here, below the run side of the 2D plot document (CG2DDoc) that derives
// from them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "engine/context/numeric_output.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/plot_settings.h"
#include "engine/context/plot_waveform.h"
#include "engine/devices/modes.h"

namespace orvx {

class CCTDoc;

// Cursor-placement commands and arrow-key cursor actions.

// ApplyToObjects operation bits.
inline constexpr int kOpAll = 0x1;
inline constexpr int kOpRemove = 0x2;
inline constexpr int kOpClearDestination = 0x4;
inline constexpr int kOpNoPictureReload = 0x8;
inline constexpr int kOpFromClipboard = 0x10;
inline constexpr int kOpFromDocument = 0x20;
inline constexpr int kOpKeepRecord = 0x40;
inline constexpr int kOpToClipboard = 0x100;
inline constexpr int kOpToDocument = 0x200;
inline constexpr int kOpKeepRecordEvaluate = 0x400;
inline constexpr int kOpSameList = 0x800;
inline constexpr int kOpCopyFlag = 0x8000;

// One page of an analysis window.
inline constexpr int kMaxPagePlots = 20;
struct AnalysisPage {
  std::string name;
  std::int32_t printPreview = 0;
  std::vector<std::int32_t> heights;
  // Per plot: its height in percent of the page's plot area (0: not set),
  // the percentages the last layout used (a border drag starts from them),
  // its plot-area height in pixels, and whether it starts a row (else it
  // sits beside the plot before it).
  double storedPercent[kMaxPagePlots] = {};
  double effectivePercent[kMaxPagePlots] = {};
  std::int32_t plotPixels[kMaxPagePlots] = {};
  std::uint8_t rowStarts[kMaxPagePlots] = {};
};

// The page set of an analysis window with the graphic objects drawn over
// its plots.
class AnalysisPageSet {
 public:
  AnalysisPageSet();
  virtual ~AnalysisPageSet();
  AnalysisPageSet(const AnalysisPageSet&) = delete;
  AnalysisPageSet& operator=(const AnalysisPageSet&) = delete;

  std::string titleText;
  std::int32_t autoTitle = 1;  // the window title is generated
  std::vector<AnalysisPage> pages;
  std::int32_t PageCount() const { return static_cast<std::int32_t>(pages.size()); }
  std::int32_t printPreview[8] = {};
  CNodeList graphicObjects;  // PlotGraphicObject nodes

  // Appends a page named "Main"; 15002 (nothing changed) when memory runs out.
  int AddPage();
};

// The panels of a split analysis window: rows x columns panes, 16 slots.
struct PanelGrid {
  std::int32_t rows = 1;
  std::int32_t columns = 1;
  CMDIView* views[kPlotPanels] = {};
  std::int32_t activePane = 0;
};

// An undo record of an analysis document: a snapshot of the graphic objects
// and one saved object.
struct AnalysisUndoRecord : UndoRecord {
  CNodeList objects;
  PlotGraphicObject saved;
  // Scale records (kind 13): per record in use X and Y low, X and Y high and
  // X and Y step, for the records shown when it was saved.
  double* scales;
  std::int32_t scaleRecords;
};
void FreeAnalysisUndoRecord(CNode* node);

// The object clipboard of analysis windows (cut, copy and paste of objects).
CNodeList& PlotObjectClipboard();

class CANDoc;
// Run on an analysis document after some of its objects were deleted (the
// curve-fit side installs it; headless: none).
using ObjectsDeletedHook = void (*)(CANDoc& document);
void SetObjectsDeletedHook(ObjectsDeletedHook hook);

class CANDoc : public CAnalysisDoc, public AnalysisPageSet {
 public:
  CANDoc();
  ~CANDoc() override;

  CANDoc* nextCircuitAnalysis = nullptr;  // next analysis document of the same circuit
  CANDoc* parentPlot = nullptr;           // the plot document a child window was opened from
  void* linkPointer = nullptr;
  CCTDoc* ownerDoc = nullptr;  // the circuit or text document the analysis belongs to
  void* morePointer = nullptr;
  // Its window was closed and the circuit keeps it (saved with the circuit,
  // shown again on request); the circuit deletes it when it closes.
  bool keptByCircuit = false;

  std::int32_t analysisKind = kAnalysisTransient;  // 0 transient, 1 AC, 2 DC ...
  std::int32_t cursorMode = kCmdCursorNext;
  std::int32_t cursorStep = kCmdCursorKeyRight;
  std::int32_t lastCursor = 0;  // 0 left, 1 right
  // The run branch of the cursor recorded last: the measurements bar shows
  // this branch's values.
  std::int32_t displayBranch = 0;
  std::int32_t lastMousePoint[2] = {0, 0};
  // Where Edit > Paste puts the object clipboard next (device units); each
  // paste steps it right by the pasted width, row by row down the window.
  std::int32_t pastePosition[2] = {0, 0};
  std::int32_t derivedInts[2] = {0, -1};
  std::int32_t keepRecords = 0;  // DestroyPlotRecords keeps the array

  PlotWaveform* plotRecords = nullptr;
  std::int32_t recordCapacity = 0;  // allocated
  std::int32_t recordCount = 0;     // in use: views, cursors, hit tests
  std::int32_t recordTotal = 0;     // constructed and owned
  // The current curve (an index of the records in use): commands, the
  // cursors and the property sheets work on it.
  std::int32_t selectedCurve = 0;

  PanelGrid* splitter = nullptr;
  // A result window's entry in the analysis print layout: printed or not,
  // and where on the sheet (left, top, right, bottom as fractions of the
  // printable area). Saved with the window's record in the circuit file.
  std::int32_t printLayoutOn = 0;
  double printLayoutPlacement[4] = {0, 0, 0, 0};

  // The constructed records (recordTotal of them).
  std::span<PlotWaveform> Records() const {
    return {plotRecords, static_cast<std::size_t>(plotRecords ? recordTotal : 0)};
  }

  // The records in use (recordCount of the constructed ones).
  std::span<PlotWaveform> InUseRecords() const {
    const std::int32_t n = plotRecords ? std::min(recordCount, recordTotal) : 0;
    return Records().first(static_cast<std::size_t>(n < 0 ? 0 : n));
  }

  // ---- panel walk
  bool InGridMode() const { return (flags & kDocPanelGrid) != 0 && splitter; }
  CMDIView* GetPanelView(int index) const;
  int PanelCount() const;
  CMDIView* NextPanelView(CMDIView* view) const;
  CMDIView* FindNextPanelView(CMDIView* view) const;
  int FirstPanelIndex() const;
  int NextPanelIndex(int index) const;
  CMDIView* GetActivePanelView() const;
  // Every view of the document, in the standard walk's order.
  std::vector<CMDIView*> AllViews() const;

  void InvalidateViews(int group, bool erase);
  void PaintViews();
  void UpdateViews();
  void SetObjectDrawRange(void* first, void* last);

  virtual int GetAlignCursors() const { return 0; }
  virtual void SetAlignCursors(int /*on*/) {}
  // The window title: prefix (a text, or with prefixId below 65536 the
  // string of that id) followed by the generated title text.
  void SetWindowTitles(const char* prefix, int prefixId = 0);
  void ResetCursorMarks();
  int FindRecordByName(std::string_view name) const;
  void AlignCursorsToFirst();
  // Replaces "$name$" by the value of every shown named symbol of the
  // circuit's current analysis, then the title-block macros; circuit null
  // means the owner's circuit. The result grows as needed.
  std::optional<std::string> ExpandTextMacros(CThread* circuit, std::string_view text) const;

  // ---- graphic objects
  PlotGraphicObject* NewGraphicObject();
  void ResetForNewRun();
  // After the curve list changed: every object finds its curves again by
  // their ids (an object without an id takes the id of the curve at its
  // index); one whose curve is gone is orphaned (kept, not shown) until the
  // curve comes back, one in plot-area units (no curve) stays as it is.
  void RebindGraphicObjects();
  // The object's curve ids from its curve indices (-1 without a curve).
  void SetObjectCurveIds(PlotGraphicObject& object) const;
  // The index of the curve with the id (-1: none) and the id of a curve.
  int CurveIndexById(int id) const;
  int CurveIdOfIndex(int index) const;
  // The page with the name, without regard to case ("Main" for none);
  // -1 when no page has it. An object keeps its page by name, so that it
  // finds the page again wherever the page list puts it.
  int FindPageByName(const char* name) const;
  // The object lies on the page (its name; "Main" for a page not in use).
  void SetObjectPage(PlotGraphicObject& object, int page) const;
  // The window's message: one text of list kind 6 near the plot area's top
  // left (black on white, never written to the file), reused when present.
  // Nothing for an empty text.
  void ShowMessageText(const std::string& text);
  // Drops every message object; true when one went.
  bool RemoveMessageObjects();
  PlotGraphicObject* MessageObject() const;
  bool HasMessageObject() const { return MessageObject() != nullptr; }
  // Removes every object (mode 0) or every object of kind 0 (mode 1).
  void RemoveObjects(int mode);
  // SELNEXT: with exactly one object selected, selects the next one (the
  // first after the last); returns the new selection, null when refused.
  PlotGraphicObject* SelectNextObject();
  // COLOR and FONT: the view passes the dialog (false when cancelled), which
  // starts from the last selected object's line colour or font. Nothing
  // without a selected object. The font command records its undo step
  // before the dialog, as the user expects of the menu command.
  bool ChangeObjectColor(const std::function<bool(std::uint32_t& colour)>& chooseColour);
  bool ChangeObjectFont(const std::function<bool(FontDesc& font)>& editFont);
  // ALIGNLEFT .. ALIGNBOTTOM (modes 1 left, 2 right, 3 top, 4 bottom): the
  // other selected objects of the anchor's plot group and page (not bound to
  // curve data, or measurement and point tags) take the anchor's edge. The
  // first move records an undo step with the label; true when anything moved.
  bool AlignObjects(CMDIView* work, PlotGraphicObject* anchor, int mode, const char* label);
  // The object is shown in the document: attached to a record in use.
  bool IsLiveObject(const PlotGraphicObject& object) const {
    return object.recordIndex >= 0 && object.recordIndex < recordCount;
  }
  // The object can be edited: on a record in use, or placed in plot-area
  // units (no record).
  bool IsEditableObject(const PlotGraphicObject& object) const {
    return object.recordIndex == -1 || IsLiveObject(object);
  }

  // ---- plot-record passes
  void DeleteAllPlotGdiObjects();
  void UpdatePlotDigitalKinds();

  // ---- operations of CDoc
  void NotifyChanged() override;
  void BringSelectionToFront(int mode) override;
  int ApplyToObjects(int panel, int dx, int dy, int op, int mask, int* result) override;
  // A stability plot's texts are rebuilt when it is drawn again; the
  // curve-fit links are checked by the hook the plot side installs.
  void AfterSelectionDeleted() override;
  int CountSelected(int kinds, void** lastOut) const override;
  bool SelectAllObjects(int scope, int group, int kinds, bool select) override;
  void AddUndoRecord(int recordKind, const char* label) override;
  int SaveUndo(const char* label) override;
  void RestoreUndo(UndoRecord* record) override;
  // The folder picture names are found in first: the circuit document's
  // (the analysis's own when it has none).
  std::string PictureFolder() const;
  // Loads every picture object (those without an image try their file
  // again); true when the document has one.
  bool ReloadPictures();
  // Releases the pictures named by file (not embedded) that show the file
  // at path, compared ignoring case; true when one was released.
  bool ReleasePicturesOfFile(const std::string& path);
  // The animated pictures one frame on where their delay has passed; true
  // when one changed and must be drawn again.
  bool AdvanceAnimatedPictures(std::uint32_t now);
  void RestoreObjectUndo(void* object) override;
  void SaveObjectUndo(void* object, const char* label) override;
  bool OnNewDocument() override { return CDoc::OnNewDocument(); }
  // A result window leaves its circuit's list of result windows.
  void OnCloseDocument() override;

  // ---- operations the plot documents fill in
  virtual const char* GetAnalysisLabel() { return nullptr; }
  virtual const double* GetPointValue(CThread* context, int column, int index);
  virtual double* SetPointValue(CThread* /*context*/, int /*column*/, int /*index*/,
                                const double* /*value*/) {
    return nullptr;
  }
  // The write count of the point store a context's reads go to; -1 when
  // the document cannot tell, and pixels computed from its points are
  // never kept.
  virtual std::int64_t PointGeneration(CThread* /*context*/) { return -1; }
  virtual int FindCurveAtPoint(int /*panel*/, int /*x*/, int /*y*/, int /*cursor*/) { return -1; }
  virtual int GetDocData() { return 0; }
  virtual bool HasPlottableCurves() const;
  virtual bool HasPointData() const;
  virtual std::optional<std::string> ExpandText(CThread* circuit, std::string_view text) {
    return ExpandTextMacros(circuit, text);
  }
  virtual std::optional<std::string> GetTitleText(int /*a*/, int /*b*/, int /*c*/) { return std::nullopt; }
  virtual void ShowCursors(int /*show*/, int /*group*/, int /*plot*/) {}
  // Hides the cursors of the record's plot group and places the cursor; in
  // a stability plot a cursor that moved to another run branch has the
  // margins recomputed for that branch.
  virtual void MoveCursor(int record, int cursor, int point, int moveFlags);
  virtual bool IsStabilityPlot() const { return false; }
  // The gain and phase margins of the branch (the text-output side
  // registers the computation; headless: nothing).
  virtual void RecomputeStabilityMargins(int /*record*/, int /*branch*/) {}
  // Places cursor 0 (left) or 1 (right) of a record at a point index.
  virtual void SetCursorPoint(int record, int cursor, int point, double* value);
  // A cursor now in that branch makes it the display branch (a cursor in no
  // branch, -1, changes nothing); true when the display branch changed.
  bool NoteCursorBranch(int branch);
  // Drawing brackets of the 2D plot document around cursor moves.
  virtual void BeginViewDrawing() {}
  virtual void EndViewDrawing() {}

 protected:
  // The run branch a point index lies in (index into branchStarts); -1 when
  // the record has no table.
  static int BranchOfPoint(const PlotWaveform& record, int point);
  // The record an undo or redo step is restoring (the base's dispatcher
  // hands object records over by their object only).
  AnalysisUndoRecord* RestoringRecord() const;
  // The in-place step of ApplyToObjects: moves one object by (dx, dy).
  void MoveObjectInPlace(CMDIView* work, PlotGraphicObject* object, int dx, int dy, int op);
};

// Every message object goes: of the circuit's plots and result windows (a
// run of the circuit starts), or of every open analysis window (the
// messages are cleared).
void RemoveCircuitMessageObjects(CCTDoc& circuit);
void RemoveAllMessageObjects();

class CAPDoc : public CANDoc {
 public:
  CAPDoc();
  ~CAPDoc() override;
  // A new plot document for the document templates; null when out of memory.
  static CAPDoc* CreateObject();
  // The document's number format (the style's third).
  virtual FormatSpec* GetNumberFormat() { return &plotStyle.numberFormats[2]; }

  // The plot settings every plot window shares.
  PlotDisplayOptions displayOptions;
  PlotAxisOptions axisOptions;
  PlotStyle plotStyle;
  PlotWindowColours windowColours;
  // The font the document's views draw their texts in (the program's
  // default analysis font until the font command changes it).
  FontDesc documentFont = [] {
    FontDesc font;
    font.SetDefault();
    return font;
  }();
  // The title block's text ("$" fields are filled when it is shown), the
  // separator character, and whether curves that ask for it take a colour
  // per run branch.
  std::string titleBlockText = kDefaultTitleBlock;
  char separator = ' ';
  std::int32_t colourByBranch = 1;
  static constexpr const char* kDefaultTitleBlock = "$OV\n$user\n$company\n$Analysis of $name\n$date $time";

  // While set nothing of the document is drawn or plotted.
  std::int32_t noDraw = 0;
  // An axis expression that signals its stop condition ends the run.
  std::int32_t stopOnCondition = 0;
  // The widest stacked Y-scale column of the last page layout (pixels).
  std::int32_t scaleColumnWidth = 0;
  // Texts other windows keep with the document (not read by the plots).
  std::string ownerTexts[3];
  std::string frameworkTexts[3];
  // Earlier runs' points stay stored and shown when a new run starts.
  std::int32_t keepPreviousRuns = 0;
  // The run's cases go to worker threads; new points reach the window
  // through the curves' rings.
  std::atomic<int> threadedRun{0};
  // The curve order of the numeric output (one entry per curve; empty: array order).
  std::vector<std::int32_t> outputOrder;
  std::int32_t leftCursorCurve = 0, rightCursorCurve = 0;
  // A point's independent variable is not stored in the shared column.
  std::int32_t auxiliaryStore = 0;
  // The views were prepared for the run's plotting.
  std::int32_t plottingStarted = 0;
  // The run is a transient or distortion run (start-time interpolation).
  std::int32_t timeBasedRun = 0;
  // The numeric output file's settings and run state (plots/numeric_output).
  NumericOutputState numericOut;
  // A performance function's curve argument that is an expression over the
  // stored curves ("v(out)*2"): read at the stored points of the first
  // curve it names. Curve reference recordCount + i names entry i.
  struct DerivedCurve {
    std::string text;
    int source = -1;
    std::shared_ptr<CRPNHeader> y;
  };
  std::vector<DerivedCurve> derivedCurves;
  int GetAlignCursors() const override { return displayOptions.alignCursors; }
  void SetAlignCursors(int on) override { displayOptions.alignCursors = on; }
  // The scale-enable flag of axis 0 ("ENXSCALE") or 1 ("ENYSCALE"); 0 for others.
  int IsAxisScaleEnabled(int axis) const {
    return axis == 0 ? axisOptions.xZoomable : axis == 1 ? axisOptions.yZoomable : 0;
  }

  // Frees every constructed record's contents and, unless keepRecords is
  // set, the array.
  void DestroyPlotRecords();
  // Drops the run data and the records.
  void FreeAnalysisData() override;
  // Scale undo: a kind-13 record with the ranges of the shown records.
  void SaveScaleUndo(const char* label);
  void RestoreScaleUndo();
  // Gives the records of other plots with the same compiled X expression
  // the X range of record index.
  void SyncSharedXRanges(int index);
  void EraseAllViews();
  void MoveCursor(int record, int cursor, int point, int moveFlags) override;

  // ---- stored points as pixels (engine/analysis/documents/point_pixels.cpp)
  // Set while the run's points are not drawn as they come, but from the
  // store once a branch is done.
  std::int32_t deferPointPixels = 0;
  // Pixel of a stored point on a panel's axis (0 X, 1 Y): the value of the
  // record's column for the axis at pointIndex; 0 for another axis or record.
  int PointToPixel(CThread* context, int record, int panel, int axis, int pointIndex);
  // Turns the newest point of the record's branch for the context (its
  // current branch) into pixels for every panel view. False when nothing is
  // to be drawn: the branch skips this update, the context holds its pixels,
  // or a digital branch kept its state.
  bool UpdateBranchPixels(CThread* context, int record);
  // The record's X value at the run's end: interpolated between the points
  // index + 1 and index + 2 at the context's end value on the run's own
  // abscissa (logarithmically on a logarithmic X axis), stored as the X
  // value of point index and returned.
  double InterpolateXAtRunEnd(CThread* context, int record, int index);
  int RestoreRecord(UndoRecord* record) override;

  // ---- hooks of the plot window and run side (headless defaults)
  // Whether the document keeps its run data when its analysis data go.
  virtual bool KeepsRunData() const { return false; }
  virtual void FreeRunData() {}
  // Empties the point stores of the owner's contexts.
  virtual void ResetOwnerContexts() {}
  virtual void ClosePointStoreSpill() {}
  virtual void ClearCursorValues() {}
  // The value labels of every view of the document lose their saved
  // pixels (whenever curves or scales change); the view layer registers
  // how (SetViewLabelRelease), headless there is nothing to free.
  virtual void FreeViewGdiObjects();
  virtual void DrawCurvesInViews(int /*record*/) {}
  // After a range change: a 2D plot in probe mode shows its probe values
  // afresh (the probe tools' side), and performance and FFT plots copy the
  // ranges back into their rows (their documents' side). Headless: nothing.
  virtual void RefreshProbeDisplay() {}
  virtual void CopyRangesToRows() {}

  // ---- colours
  // A visible curve keeps its colours apart from the backgrounds: a line
  // colour equal to the plot background and a text colour equal to the
  // window background are nudged; a changed curve's colours go back to its
  // row (WriteCurveColoursToRow).
  void SeparateCurveColors(int curve);
  // The row a curve was made from takes the curve's colours (2D plots
  // write them into their analysis-limits rows; headless: nothing).
  virtual void WriteCurveColoursToRow(int /*curve*/) {}
  // The left and right cursor colours (2D plots); null: none.
  virtual std::uint32_t* CursorColours() { return nullptr; }

  // ---- plots and scales (engine/analysis/documents/plot_scales.cpp)
  // The formats' scale letter and factor of the record's axis for its range
  // (or its scale-unit text).
  virtual void UpdateScaleUnits(PlotWaveform* record, int axis);
  // Both axes of every plotted or listed curve, then their restore copies.
  void UpdateAllScaleUnits();
  // The X range the formats of polar and Smith curves are scaled for (the
  // main plot document's); false: none, the X formats then get no letter.
  virtual bool ChartXRange(double* /*low*/, double* /*high*/) const { return false; }
  // The automatic ranges of the curves and which curves draw their own Y
  // scale (the 2D plot document's automatic scaling; headless: nothing).
  virtual void ComputeAutomaticRanges() {}
  // The quantity kind of an axis from its expression's unit bits (the
  // unit texts' owner; headless: 0).
  virtual int AxisQuantityKind(const PlotWaveform& /*record*/, int /*axis*/) const { return 0; }
  // Digital curves get the Y range 0 to 20, the automatic ranges are
  // computed, and every plotted or listed curve gets its scale units and
  // restore copies.
  void InitializeScales();
  // Before the first drawing of a run: plots renumbered; on an axis whose
  // range modes differ among the curves, every automatic curve takes the
  // range of the first fixed curve of its page and plot (on Y of the same
  // digital kind); then InitializeScales.
  void SetupScales();
  // Visible curves of each page get consecutive plot numbers from 1 in the
  // order of their entered numbers (1 to 19) and their place in the plot in
  // array order; hidden curves get -2 and array index + 20.
  void RenumberPlots();
  // Every curve's extents again from its stored points: the X and Y values
  // of each stored point (through GetPointValue) folded in with its index.
  void RecomputeExtents();
  // Pages the curves can be on: the page count with the panel grid, else 1.
  int PlotPageCount() const;
  // The page record of a page; null without one.
  AnalysisPage* PageRecord(int page);
};

// Told before a plot document frees its run data, or (closing) before it
// goes (the window layer registers it: a thumbnail on the document lets go
// of it); headless: none.
using RunDataFreeingHook = void (*)(const CAPDoc* document, bool closing);
void SetRunDataFreeingHook(RunDataFreeingHook hook);

// Two compiled expressions are the same: node count, opcodes and operands
// (false when either is missing).
bool SameCompiled(const CRPNHeader* a, const CRPNHeader* b);

// Where the named symbols of a circuit's analysis and the title-block
// macros come from (the circuit layer registers it; headless: none).
class ITextMacroSource {
 public:
  virtual ~ITextMacroSource() = default;
  struct Symbol {
    std::string name;
    std::string value;
    bool hidden = false;
  };
  virtual std::vector<Symbol> AnalysisSymbols(CThread* /*circuit*/) { return {}; }
  virtual void ExpandTitleBlock(CDoc* /*circuitDoc*/, std::string& /*text*/) {}
};
void SetTextMacroSource(ITextMacroSource* source);

// How the view layer frees the value labels of a document's views.
void SetViewLabelRelease(void (*release)(CAPDoc& document));

}  // namespace orvx
