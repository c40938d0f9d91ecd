// The view and frame bases of every analysis result window (`CANView`,
// `CANFrame`): the mouse interaction (cursor placement, selecting and
// dragging plot objects, scale rectangles) refused while a run goes on
// unpaused, the tool and cursor-mode commands with their enable rules, the
// status prompts, the repaint by hints (`RefreshView`) and the text
// services the plot views share (a scaled font, a value or "#", a break
// between name=value items). The interaction state lives in the document so
// that every panel of a window shares it; the services of the drag tracker,
// cursor stepping and the object editor are virtual steps the windows that
// have them fill in.
#pragma once

#include <QPoint>
#include <QRect>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_gestures.h"
#include "plots/plot2d/run_controls.h"
#include "desktop/plot_view/view_text.h"

namespace orvx {

// The mouse tracking states of the document (`CDoc::tracking`) the
// analysis views add to the ones of the gestures (selection drag 0x2, area
// 0x10, new object 0x80, object points 0x100 and the edit ended by a
// repaint 0x80000).
inline constexpr std::int32_t kTrackScaleRect = 0x200;  // or a thumbnail's view rectangle
inline constexpr std::int32_t kTrackLabelDrag = 0x8000;
inline constexpr std::int32_t kTrackCursorDrag = 0x40000;
// The states the drag tracker follows.
inline constexpr std::int32_t kTrackTrackerStates = 0x80390;
// The tracker opcode that writes its level value (a device coordinate) to
// the int at the address given.
inline constexpr std::uint32_t kTrackOpLevel = 160;

// Status prompts over an analysis view.
inline constexpr int kPromptAnalysisView = 17899;
inline constexpr int kPrompt3DView = 17900;
inline constexpr int kPromptPolygon = 17911;

// Commands of the analysis views.
// Shift with a cursor key: the right cursor steps as 760..763 step the left.
// The cursor modes NEXT (kCmdCursorNext) .. GLOW (kCmdCursorGlobalLow), and
// BOTTOM and TOP (kCmdCursorBottom, kCmdCursorTop) of the 2D view.

// The view kinds the scale and cursor tools work in.
bool ScalesInViewKind(int kind);

// The tool a press acts with: SELECT with Shift or Ctrl, SCALE for Ctrl
// with the left button in a plot document under CURSOR, else the tool.
int EffectiveTool(int tool, unsigned keyFlags, bool plotDocument);

class CANView;
// What a plot picture's dialog may do to the object beyond its fields: its
// device rectangle in the view, and new points from one.
struct PlotPictureAccess {
  std::function<QRect()> deviceRect;
  std::function<void(const QRect&)> setDeviceRect;
};
// The property dialog of plot pictures, which the window layer registers;
// its result (1 OK). Without one a plot picture has no dialog.
using PlotPictureDialog = std::function<int(CANView& view, PlotGraphicObject& object, const PlotPictureAccess& access)>;
void SetPlotPictureDialog(PlotPictureDialog dialog);

// A new graphic object of a shape the mouse drew over an analysis window
// (a polygon takes its points click by click instead): null without the
// area its kind needs, else one undo step "Add <kind>" and the object first
// in the document's list, selected, in the user's default style and the
// circuit's object font, on no record yet; the caller places it. Null also
// when memory runs out (reported over `reporter`).
PlotGraphicObject* NewDrawnPlotObject(CANDoc& doc, int shapeKind, const QRect& rect, CMDIView* reporter);

class CANView : public CMDIView {
 public:
  explicit CANView(CDoc* document, QWidget* parent = nullptr);
  ~CANView() override;

  LogFont labelFont{};
  FontDesc labelFontDesc{};
  // The clip of the next curve repaint (empty: everything); emptied after
  // each repaint.
  QRect repaintClip;
  void* objectDrawFirst = nullptr;
  void* objectDrawLast = nullptr;
  PlotGraphicObject* anchorObject = nullptr;
  // Moves an object by pixels (mask 0x100 x1, 0x200 x2, 0x400 y1, 0x800 y2,
  // the polygons' vertices by 0x100 and 0x400): its world coordinates are
  // those of its points moved on the screen, each pair in the order it had.
  void OffsetObjectOnScreen(PlotGraphicObject& object, int dx, int dy, unsigned mask);
  // Sets an object's points from a rectangle of a view's screen (mask as
  // above), each pair of coordinates in the order it had.
  static void PlaceObjectAt(CANView& view, PlotGraphicObject& object, const QRect& rect, unsigned mask);
  int panelIndex = 0;  // valid in panel grid mode
  // Where the selection drag last moved the objects to (client point).
  QPoint dragPoint;
  int paintPhase = 0;

  CANDoc* AnalysisDoc() const;
  CAPDoc* PlotDoc() const;  // null unless the document is a plot document
  bool InPlotDocument() const;

  // ---- the operations the plot views fill in
  virtual void PaintPlot(CDrawContext& /*ctx*/) {}
  virtual void DrawCursors(CDrawContext& /*ctx*/, bool /*show*/, int /*group*/) {}
  virtual void TrackCursor(unsigned /*keyFlags*/, QPoint /*point*/) {}
  // Moves a cursor under the document's cursor mode; with linked cursors
  // (for steps 762, 763 and 0 outside the BOTTOM and TOP modes) the other
  // cursor moves first to the next point.
  virtual void MoveCursorByCommand(int action, int cursor);
  // Whether Up and Down take the other cursor to the new branch as well:
  // here the document's align-cursors flag.
  virtual bool CursorsLinked() const {
    const CANDoc* doc = AnalysisDoc();
    return doc && doc->GetAlignCursors() != 0;
  }

  // ---- the operations of the view base
  void RefreshView(std::uint32_t hints) override;
  void OnViewKeyDown(int key, int repeat, int flags) override;
  void EnablePopupMenuItem(CmdUIState& cmd) override;
  void SelectAll() override { SelectAllOrNone(1); }
  // The selected objects deleted under the undo label "Clear".
  void Clear() override;
  // The selected objects to the object clipboard (cut: deleted, "Cut").
  void Cut(int refresh) override;
  void Copy() override;
  // The object clipboard at the document's paste position ("Paste"); the
  // position then steps on so that repeated pastes do not cover each other.
  void Paste() override;
  // The clipboard's objects placed at an offset (variant 0: op 529, else
  // op 16921 with the variant), selected alone.
  void PasteAt(int dx, int dy, int variant, int refresh) override;
  // The union of the objects' device rectangles, measured without drawing:
  // mode 0x110 the object clipboard, 0x220 the document's objects; mode 1
  // only selected ones. Objects of records not in use or of kind 0 are
  // passed over; false (and an empty rectangle) when none counted.
  bool GetObjectsBounds(CDrawContext* ctx, QRect* ignored, QRect* rect, int mode) override;

  // ---- mouse (key flags: the kMk... bits of a mouse message)
  void OnLButtonDown(unsigned keyFlags, QPoint point);
  void OnMouseMove(unsigned keyFlags, QPoint point);
  void OnLButtonUp(unsigned keyFlags, QPoint point);
  void BeginMouseAction(unsigned keyFlags, QPoint point);
  void EndMouseAction(QPoint point);
  // The prompt a cursor-shape request sets (0: none) and the tool whose
  // shape shows (-1 during a right-button drag).
  int SetCursorPrompt() const;
  int CursorShapeTool(unsigned keyFlags) const;
  // The cursor request over the view: the prompt and the tool's shape.
  void OnSetCursor(unsigned keyFlags);
  void OnKeyUp(int key);
  // The key-state bits of a Qt mouse event.
  static unsigned KeyFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

  // ---- commands
  // The analysis views' own commands (registered once each by the base):
  // run whatever their state says, as the plot window's keys and the
  // tools ask; false for a command the views do not own or without a
  // document.
  bool OnAnalysisCommand(int id);
  bool UpdateAnalysisCommand(CmdUIState& cmd);
  // The tool range 17561..17594 as these views take it.
  void OnAnalysisTool(int id);

  int GetPanelIndex() const;
  // A new picture object of the embedded entry (Paste Image): at the top
  // left of the plot area, 100 x 100 at first, then the picture's size;
  // selected and drawn.
  void PlacePastedImage(int row);
  bool IsInRepaintClip(const QRect& rect) const;
  bool IsVisibleBesideActive(const CMDIView* active) const;
  // Edits the single object (deselecting the rest first); null does nothing.
  void EditPlotObject(PlotGraphicObject* object);
  bool EditObjectAtPoint(unsigned keyFlags, QPoint point);
  // PTAG: a point tag for the curve under the point, kept only when its
  // editor accepts it.
  void PlacePointTag(QPoint point, int curve);
  // Closes the window while the document stays open and out of the open
  // documents: its frame placement is kept for the next window.
  void CloseKeepingDocument();

  // The label font made for the context: the descriptor scaled to the view
  // (`record` < 0: no record factors) and selected on the context.
  LogFont CreateScaledFont(CDrawContext& ctx, const FontDesc& font, int options, int record);
  // Draws the text, or "#" when it is wider than the rectangle; with
  // DT_RIGHT on the screen the part left of the text is filled with the
  // background.
  void DrawTextOrHash(CDrawContext& ctx, std::string_view text, const RectI& rect, unsigned format);

  // Whether the mouse is locked out (a run in progress and not paused).
  virtual bool MouseLocked() const;
  // The last move point (x -1000 after an ignored move) and the press point.
  QPoint lastMovePoint{-1000, 0};
  QPoint lastPoint;
  bool pendingSelection = false;
  bool pendingShift = false;
  bool polygonDrawing = false;
  bool capture = false;
  void FinishPolygonDrawing() { FinishPolygon(); }
  // A shape the tracker finished: a new object of the kind on the plot of
  // the record, selected, first in the document's list, one undo step "Add
  // <kind>"; refused (nothing made) without the area its kind needs. A
  // polygon takes its points click by click elsewhere: refused here.
  bool AddDrawnObject(int style, int shapeKind, const QRect& rect, std::intptr_t plot) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

  // ---- services of the layers around the views (headless defaults)
  // A curve under the point (-1: none): the document's hit test in the
  // view's panel.
  virtual int CurveAtPoint(QPoint point);
  // The gestures attach new shapes to the curve under the press.
  bool FindCurveAtPoint(QPoint point, int* record) override;
  virtual bool CursorAtPoint(QPoint /*point*/) { return false; }
  virtual bool SelectionHandleAt(QPoint /*point*/) { return false; }
  virtual void StartCursorDrag(QPoint /*point*/) {}
  virtual void DragCursorTo(QPoint /*point*/) {}
  virtual void StartTextObject(QPoint /*point*/, int /*curve*/) {}
  virtual void PanTo(QPoint /*point*/) {}
  // The page the view shows (new objects lie on it).
  virtual int ShownPage() const { return 0; }
  virtual bool LabelDragMove(QPoint /*point*/) { return false; }
  virtual void EndLabelDrag() {}
  // A drag of the selected graphic objects: mode 2 follows the mouse to
  // the point (the objects move by what it moved, kept inside the window),
  // mode 3 ends it there, where objects dropped over another panel of the
  // grid go into that panel at the same place on the screen.
  virtual void MoveSelectionBy(QPoint point, int mode);
  // The drag starts where the button went down; with Ctrl the selection is
  // copied in place first and the copies are dragged.
  void DragSelection(bool copy) override;
  // The tracker's final rectangle (false: none): the one it was given.
  virtual bool TrackerFinalRect(QRect* rect);
  // What a finished tracker rectangle does by the state it ended: an area
  // selects the objects of the view's plot group that meet it (toggles
  // them with Shift held at the press); the others belong to the object
  // and zoom layers.
  virtual void FinishTrackedRect(std::int32_t state, const QRect& rect);
  // Ends the polygon being drawn: the outline is closed (the first vertex
  // again at its end, unless it is there already), a polygon of one vertex
  // or none goes, and the select tool comes back.
  virtual void FinishPolygon();
  // A polygon's vertex in device pixels (the plot windows map it by its
  // curve; here taken as it is) and back.
  virtual PointI PolygonVertexToDevice(const PlotGraphicObject& polygon, int vertex);
  virtual void SetPolygonVertex(PlotGraphicObject& polygon, int vertex, PointI p);
  // The polygon at the front of the list that the mouse is drawing (null:
  // none).
  PlotGraphicObject* DrawnPolygon() const;
  // Appends a vertex at the pixel point; false when memory runs out.
  bool AddPolygonVertex(PlotGraphicObject& polygon, PointI p);
  virtual void StepCursor(int /*action*/, int /*cursor*/, int /*mode*/) {}
  virtual void RunGoTo(int /*id*/) {}
  // PASTECLIPB: an entry of the named clipboard list chosen in its dialog
  // (texts and pictures) as a new text or picture object of the view's
  // plot, one undo step "Paste From Clipboard List".
  virtual void PasteObjectsFromClipboard();
  void PasteClipboardEntry(int index);
  // The colour dialog of the COLOR command (false: cancelled).
  // The colour of the selected objects: from the tool bar's drop-down the
  // colour popup at its COLOR button, else the colour dialog.
  virtual bool ChooseColour(std::uint32_t& colour);
  // The curve label under a press in cursor mode takes the cursor's curve;
  // then the curve under it becomes the current one.
  virtual void SelectCurveAtPoint(unsigned /*keyFlags*/, QPoint /*point*/) {}
  // The tracker reports an empty polygon step.
  virtual bool TrackerPolygonStepEmpty() { return false; }
  // The view's tooltip (de)activated around a tool change.
  virtual void ActivateToolTip(bool /*on*/) {}
  virtual void ShowPrompt(int /*promptId*/) {}
  // The cursor for the tool a press would act with (-1: keep it): by the
  // view's kind, the arrow for kinds 3 and 14, the wait cursor while the
  // model program is busy in kind 4, else the tool's; the drag cursor while
  // the selection is dragged; only the wait cursor while the application
  // shows it.
  virtual void UpdateCursor(int tool);
  // The size-north-south cursor a cursor drag shows (while a plot cursor
  // is dragged, or the select tool rests over one); not while the
  // application shows its wait cursor.
  void SetDragCursor() override;
  // An object's device rectangle (the objects' world coordinates mapped by
  // the plot; here taken as they are).
  virtual QRect ObjectDeviceRect(const PlotGraphicObject& object);
  // The object's points from a device rectangle (mask 0x100 x1, 0x200 x2,
  // 0x400 y1, 0x800 y2): the inverse of ObjectDeviceRect. Objects bound to
  // curve data keep theirs.
  void SetGraphicObjectPoints(PlotGraphicObject& object, const QRect& rect, unsigned mask);
  // The mapping itself, for any object.
  virtual void DeviceRectToObject(PlotGraphicObject& object, const QRect& rect, unsigned mask);
  // A measurement object's level from the tracker's device value (here
  // taken as it is).
  virtual double ObjectLevelFromDevice(const PlotGraphicObject& /*object*/, int device) { return device; }
  virtual bool EditTextObject(PlotGraphicObject* /*object*/) { return false; }
  // The element editor on an object (creating: a new one); true when the
  // user accepted it.
  virtual bool EditElement(PlotGraphicObject* /*object*/, bool /*creating*/) { return false; }
  // A new object drawn in every view.
  virtual void DrawObjectInViews(PlotGraphicObject* /*object*/) { RefreshView(0x200); }
  virtual bool ReturnToSelect() const { return false; }
  virtual bool PromptLocked() const { return false; }
  virtual int RunBranchCount() const { return 1; }
  // A record's device-to-world factors of its plot frame (1 without one).
  virtual void RecordFontFactors(int /*record*/, double* /*x*/, double* /*y*/) {}
  virtual void Invalidate(bool /*erase*/) { update(); }
  virtual void DrawObjectRange(CDrawContext& /*ctx*/) {}
  virtual bool ObjectNeedsFullRepaint() const { return false; }
  virtual void SetPaintFlags(int /*flags*/) {}
  // The drawing context of one repaint (null: none can be had).
  virtual std::unique_ptr<ViewDrawDC> RefreshContext() { return GetDrawDC(); }
  int pendingScaleCurve_ = -1;
  PointI trackerPoint_{};  // where the last move put the tracker

 private:
  // The level the tracker ends with (opcode 160) given to the object;
  // nothing when the tracker tells none.
  void TakeTrackerLevel(PlotGraphicObject& object);
  // After objects were deleted or undone: the stability margin options
  // follow the margin texts left.
  void SyncMarginTexts();
  // The tracker's rectangle starts at the point (scale rectangle, the
  // thumbnail's view rectangle) for a record.
  void StartRectTracker(QPoint point, int record);
  void InstallAnalysisCommands();

  CommandHandlers analysisCommands_;
};

class CANFrame : public CMDIFrame {
 public:
  explicit CANFrame(QWidget* parent = nullptr) : CMDIFrame(parent) {}
  // EXITA closes the frame's analysis view; true when the id is it.
  bool OnFrameCommand(int id);
  // Activation: a polygon being drawn in the view is finished first.
  void OnAnalysisMdiActivate(bool activated);
};

// The frame of an analysis plot window: the analysis frame holding the
// panel grid its document's views are laid out in.
class CAPFrame : public CANFrame {
 public:
  explicit CAPFrame(QWidget* parent = nullptr) : CANFrame(parent) {}
  ~CAPFrame() override;
  PanelGrid splitter;
  // The document's views are laid out in this frame's grid.
  void BindDocument(CANDoc* document);

 private:
  CANDoc* document_ = nullptr;
};

}  // namespace orvx
