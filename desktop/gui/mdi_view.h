// The view base of every document window: window kind and frame link,
// drawing-rectangle and colour services, the shared Edit, close, print and
// picture commands with their enable rules, the document's tool selection,
// frame placement and activation (window_management.h) and the left-button
// gestures of the SELECT and shape tools (view_gestures.h).
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/commands/command_handlers.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/lists/tool_modes.h"
#include "core/profile/edit_command_ids.h"
#include "desktop/gui/draw_context.h"
#include "desktop/gui/edit2.h"
#include "desktop/gui/view_host.h"

namespace orvx {

class CMDIFrame;
class CMDIView;
class CPainterDC;

// A drawing context on a view outside a paint (rubber bands, one redrawn
// object): it draws into the view's back buffer, which the next paint
// shows. Releasing it (its end) asks for that paint.
class ViewDrawDC {
 public:
  ViewDrawDC(CMDIView* view, bool realizePalette);
  ~ViewDrawDC();
  ViewDrawDC(const ViewDrawDC&) = delete;
  ViewDrawDC& operator=(const ViewDrawDC&) = delete;
  CDrawContext& Context() { return *context_; }

 private:
  CMDIView* view_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<CPainterDC> device_;
  std::unique_ptr<CDrawContext> context_;
};
struct WindowPlacement;

// Command ids of the shared view commands (the clipboard and undo ones
// come with the edit fields).

// One of the tools (kToolModes of core/lists/tool_modes.h).
bool IsToolCommand(int id);
// The tools a view inside a macro level keeps.
bool IsMacroLevelTool(int tool);
// LINE .. BOTHBRK, PIE, META, POLYCLOS: the tools of the shape menu.
bool IsShapeTool(int tool);
// SCALE, CURSOR, the tags and the dimensions: the analysis views' own.
bool IsAnalysisViewTool(int tool);

// Refresh hints the base passes to RefreshView.
inline constexpr std::uint32_t kHintRefreshAll = 0x102618;
inline constexpr std::uint32_t kHintDrawingOrder = 0x418;

// The private message other threads post to bring a view's frame up.
inline constexpr int kMsgActivateFrame = 1028;

// The text helper's control id and rectangle (left, top, right, bottom).
inline constexpr int kTextHelperId = 5;
inline constexpr RectI kTextHelperRect{2, 2, 290, 250};

// The window class name views register under at start-up.
inline constexpr const char* kViewWindowClass = "CMDIView";
void RegisterViewWindowClass();
void UnregisterViewWindowClass();
bool ViewWindowClassRegistered();

// The update of one command: enable, check mark and, for menus, the text.
struct CmdUIState {
  int id = 0;
  bool fromMenu = false;    // the command is a menu entry (texts are set)
  bool popupEntry = false;  // an entry of a popup menu (enabled by position)
  bool enabled = false;
  bool checked = false;
  std::string text;  // set only when the handler changes it
};

// Flags of the edit state of the Cut, Copy, Paste and Clear updates.
struct EditState {
  bool selection = false;
  bool paste = false;
  int selectedCount = 0;
};

class CMDIView : public QWidget {
 public:
  explicit CMDIView(CDoc* document, QWidget* parent = nullptr);
  ~CMDIView() override;

  CDoc* Document() const { return document_; }
  void SetDocument(CDoc* document) { document_ = document; }

  // ---- members the derived views share
  CMDIFrame* frame = nullptr;
  std::int32_t kind = -1;
  std::int32_t rightDragging = 0;
  QPoint mouseDownPoint;
  void* hitObject = nullptr;
  std::int32_t secondary = 0;  // a side-panel circuit view: no furniture, no unhooking
  QRect updateRect;
  std::int32_t plotGroup = 0;
  std::uint32_t colours[3] = {0xffffff, 0xffffff, 0xffffff};
  std::int32_t drawState = 0;  // 4 while one object group repaints outside a paint
  QWidget* textHelper = nullptr;
  std::int32_t fixedSize = 0;
  std::int32_t fixedWidth = 0, fixedHeight = 0;

  // ---- the block of new operations, in order
  virtual void MaximizeFrame();
  virtual void SetToolMode(int tool);
  virtual void RefreshView(std::uint32_t /*hints*/) {}
  virtual bool GetObjectsBounds(CDrawContext* /*context*/, QRect* gridRect, QRect* rect, int /*flags*/) {
    if (gridRect) *gridRect = QRect();
    if (rect) *rect = QRect();
    return false;
  }
  virtual bool AddDrawnObject(int /*style*/, int /*shapeKind*/, const QRect& /*rect*/,
                              std::intptr_t /*extra*/) {
    return false;
  }
  struct HitResult;
  virtual void* HitTest(QPoint /*point*/, int /*mode*/, HitResult* /*out*/, bool /*wantHandle*/) {
    return nullptr;
  }
  virtual void Cut(int /*refresh*/) {}
  virtual void Copy() {}
  virtual void Paste() {}
  virtual void PasteImage() {}
  virtual void Clear() {}
  virtual void SelectAll() {}
  virtual void PasteAt(int /*dx*/, int /*dy*/, int /*variant*/, int /*refresh*/) {}
  virtual void OnProperties() {}
  virtual void EnablePopupMenuItem(CmdUIState& cmd);
  virtual void Print() {}
  virtual void PrintWindow() {}
  virtual void OnViewKeyDown(int key, int repeat, int flags);
  // The derived views paint here (after the background of the kinds that
  // erase it).
  virtual void OnDraw() {}

  // ---- creation and destruction of the window
  // The creation steps after the widget exists: the hidden text helper of
  // some kinds and the kind's tool bar; 0, or -1 when a step failed.
  int OnCreate();
  // Unhooks the view from its document (the remaining panel view takes its
  // place when the document shows several panels).
  void OnDestroy();

  // ---- commands and their updates
  // The commands this view owns: each registered once with what it does and
  // when it is enabled or checked (see core/commands/command_handlers.h).
  CommandHandlers& Commands() { return commands_; }
  const CommandHandlers& Commands() const { return commands_; }
  // Runs a command routed to this view: its registered handler, else the
  // view's own OnCommand. True when the view handled it.
  bool DispatchCommand(int id);
  // The update of a routed command: the registered handler's state, else
  // UpdateCommand. False when the view has no handler for it.
  bool DispatchUpdate(CmdUIState& cmd);
  // The registered handler's state of cmd.id; false when none is registered.
  bool QueryRegistered(CmdUIState& cmd) const;
  // A command the main window routes to the active view: true when the
  // view has a handler for it (ran it, or found it unavailable). A view not
  // moved over to its registrations yet overrides these; the shared
  // commands come after it.
  virtual bool OnCommand(int id) { return OnViewCommand(id); }
  // The update of a routed command; false when the view has no handler for
  // it, so the main window's own handlers are asked.
  virtual bool UpdateCommand(CmdUIState& cmd) { return UpdateViewCommand(cmd); }
  // Runs a command every view shares (the Edit, close, print and picture
  // commands, the tools, the drawing order); false for any other id.
  bool OnViewCommand(int id);
  // Fills the update of a shared command; false otherwise.
  bool UpdateViewCommand(CmdUIState& cmd);
  EditState ComputeEditState();
  bool CanUndo() const;
  bool CanRedo() const;
  // Closes the frame; PostCloseFrame queues it.
  static void CloseFrame(CMDIView* view);
  static void PostCloseFrame(CMDIView* view);
  bool ShowsTextPage() const;
  void RefreshAll() { RefreshView(kHintRefreshAll); }
  // Set while handling a tool-bar drop-down or a tool-bar button.
  static bool IsCommandFromToolbar();
  static void SetCommandFromToolbar(bool on);
  // The screen point at the bottom-left corner of the frame's tool-bar
  // button for the command (where its drop-down opens); the cursor's
  // place when the frame shows no such button.
  QPoint ToolButtonCorner(int command) const;

  // ---- drawing services
  // The view's drawing context with the program palette realised, and the
  // same without the palette; null while the view has no size.
  std::unique_ptr<ViewDrawDC> GetDrawDC();
  std::unique_ptr<ViewDrawDC> GetDCInfo();
  // What drawing outside a paint left for the next paint to show.
  QImage& BackBuffer() { return backBuffer_; }
  QRect GetDrawRect(const CDrawContext* context) const;
  void GetDrawSize(const CDrawContext* context, int* width, int* height) const;
  bool UseColor(const CDrawContext* context) const;
  std::uint32_t GetBkColor(const CDrawContext* context, const FontDesc* pageBackground = nullptr) const;

  // ---- window management (window_management.cpp)
  void GetFramePlacement(WindowPlacement* placement) const;
  void RestoreFramePlacement(WindowPlacement* placement, int bringToTop, int maximise);
  int ShowAndLayoutFrame(int bringToTop, int maximise);
  int ShowNewFrame();
  void ActivateFrame();
  static void ShowFrame(CMDIView* view, int showCommand);
  bool IsCoveredByMaximized() const;
  static int ControlIdOf(const QWidget* window, const CMDIView* view);

  // ---- gestures (view_gestures.cpp)
  void ClickSelect(bool shiftHeld, QPoint point, int dragging, int keyFlags);
  bool DeselectAll();
  void SelectAllOrNone(int select);
  void StartShapeTool(int tool, QPoint point, void* pane);
  void StartShape(std::uint32_t trackerFlags, int shapeKind, QPoint point, void* pane);
  void ShowShapeMenu();
  void OnRightButtonDown(int keyFlags, QPoint point);
  void RedrawObject(const HitResult& object);
  void RedrawPart(void* item, int mode);
  void RedrawText(void* gridText, int mode);
  void RedrawPlotObject(void* object, int mode);
  void RedrawAttributeOwner(void* attribute, int mode);
  void RedrawByKind(const HitResult& object, int mode);
  void RefreshSelection();
  // The rectangle the last tracker command that takes one was given; its
  // address is what the tracker receives.
  RectI trackerRect;

  // ---- hooks of the circuit and analysis views (defaults for plain views)
  virtual bool IsCircuitView() const { return kind == kKindCircuit; }
  // The reference point of a press and the pane, section and page under
  // it; false outside every pane.
  virtual bool ReferencePoint(QPoint point, QPoint* reference, int* section, int* page, void** pane) {
    *reference = point;
    *section = -1;
    *page = -1;
    *pane = nullptr;
    return true;
  }
  virtual bool HitPageElement(QPoint /*point*/) { return false; }
  virtual void SetCurrentObject(void* /*object*/) {}
  virtual void RecacheObjectLists() {}
  // Starts dragging the selection area or the selected objects (copying
  // with copy set); the document records "Move" or "Drag Copy".
  virtual void DragSelection(bool copy);
  virtual void StartComponentResize(void* /*item*/) {}
  virtual void StartTextRotation(void* /*object*/) {}
  // A plot text turned by its handle: its object type for the tracker (12
  // a text, 0 none), the anchor it turns about (view pixels) and its new
  // angle in degrees.
  virtual int PlotObjectType(const void* /*object*/) const { return 0; }
  virtual QPoint PlotTextAnchor(const void* /*object*/) const { return {}; }
  virtual void SetPlotTextAngle(void* /*object*/, int /*angle*/) {}
  virtual void SelectNet(void* /*wire*/) {}
  virtual std::string SwitchFormula(void* /*object*/) { return {}; }
  virtual void SetSwitchFormula(void* /*object*/, const std::string& /*text*/) {}
  virtual void CommitInPlaceEdit() {}
  virtual void StartSelectionArea(QPoint reference, int section, int page);
  virtual void* ShapeMenuButton() { return nullptr; }
  virtual void OpenShapeMenu(const std::vector<int>& /*commands*/, bool /*toView*/) {}
  virtual bool FindCurveAtPoint(QPoint /*point*/, int* /*record*/) { return false; }
  virtual void CursorStep(int /*keyFlags*/, QPoint /*point*/) {}
  virtual void SetDragCursor() {}
  virtual void EndHover() {}
  // Before the window is copied as it shows: the hover feedback goes, so
  // that the copy shows the window without it.
  void HideHoverForCapture() { ClearHover(); }
  virtual int DefaultShapeStyle(int /*shapeKind*/) { return 0; }
  // Circuit views: items marked for pending selection become selected;
  // true when the marker table asks for a refresh all the same.
  virtual bool PromotePendingSelection() { return false; }
  // The scope SelectAllOrNone(1) selects in (circuit: section and page).
  virtual void SelectionScope(int* scope, int* group) {
    *scope = 0;
    *group = plotGroup;
  }
  virtual void SetRedrawRange(void* /*object*/) {}
  // The drawing item owning an attribute text (null when none).
  virtual void* AttributeOwner(void* /*attribute*/) { return nullptr; }
  // Repaints once more with the object left out, erasing its old image.
  virtual void RepaintWithout(void* /*object*/, int /*objectKind*/) { RefreshView(8); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OnToolCommand(int tool);
  void UpdateToolCommand(CmdUIState& cmd);
  void ToggleMode();
  void ChangeDrawingOrder(int command);
  bool ProbeHome() const;
  void ClearHover();

  // The commands every view shares, one registration each: what it does in
  // a view and its update there (which sees whether a menu, a popup entry or
  // a button asks).
  struct SharedCommand {
    std::function<void(CMDIView&, int id)> run;
    std::function<void(CMDIView&, CmdUIState&)> update;
  };
  static const std::unordered_map<int, SharedCommand>& SharedCommands();

  CDoc* document_ = nullptr;
  QImage backBuffer_;
  CommandHandlers commands_;
};

// Objects a press can hit, and what the hit test reports of them.
struct CMDIView::HitResult {
  void* object = nullptr;
  int objectKind = 0;              // 1 drawing item, 2 grid text, 3 plot graphic object, 10 attribute text
  int itemKind = 0;                // drawing items: 0 component, 1 wire, 2 graphic object, 3 bus
  int shapeKind = 0;               // graphic objects: 10 picture, 11 polygon, 12 text, ...
  std::uint32_t* flags = nullptr;  // bit 0: selected
  int handle = 0;                  // 0xa00 bits: the rotation handle of a text
  int part = 0;                    // 555: the value box of a graphic object with a switch formula
  std::intptr_t extra = 0;
  bool resizableComponent = false;
  bool fixedAspect = false;
  bool filled = false;  // a graphic item whose fill is not the default
  bool hasSwitchFormula = false;
  int trackerStyle = 0;  // the shape kind's tracker style
  int recordIndex = -1;  // plot objects: the record they belong to
  QRect rect;            // the object's rectangle (device units for plot objects)
  std::intptr_t pictureFile = 0, secondPoint = 0, angle = 0;
  void* firstDisplayedAttribute = nullptr;
};

// What a copy of a window as a bitmap takes: the window's client area, or
// the selection box already in client pixels, and the facts of the screen
// and the window that trim it.
struct WindowCaptureFacts {
  RectI client;                // client coordinates
  PointI clientOnScreen;       // the client's (0, 0) on the virtual screen
  RectI virtualScreen;         // screen coordinates
  bool useSelection = false;   // a selection box was asked for and exists
  RectI selection;             // client coordinates, right and bottom inclusive + 1
  bool textWindow = false;     // a text window loses its scroll bars
  bool circuitWindow = false;  // so does a circuit window taken whole
  int sections = 1;            // two or more: the section tabs are left out too
  int hScrollHeight = 0, vScrollWidth = 0;
  // A Monte Carlo window that shows its controls below the view: 2 pixels
  // more on every side, down to the frame's client bottom (screen y).
  bool widenToFrame = false;
  int frameClientBottom = 0;
};
inline constexpr int kErrNothingToCapture = 15055;

// The area to copy in client coordinates: 0, or kErrNothingToCapture when
// the selection box misses the window or nothing of it is on a screen.
int WindowCaptureArea(const WindowCaptureFacts& facts, RectI* area);

}  // namespace orvx
