// The circuit window's view on the window framework: up to four panes with
// their page tab bars and scroll bars, the splitter between them, painting
// through CCirDrawView, refreshes planned by PlanRefresh, the zoom commands,
// and mouse and wheel input handed to CircuitViewInput. What a drag shows
// (rubber band, wire, split line, placement preview) is drawn inside the
// paint, never by inverting pixels outside it.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "circuit/cir_view.h"
#include "circuit/pane_geometry.h"
#include "schematic/circuit_input.h"
#include "schematic/hover_info.h"
#include "schematic/render/cir_draw_view.h"

class QMenu;
class QPainter;
class QScrollBar;
class QTabBar;

namespace orvx {

class CCirDoc;

class CCirWindowView : public QWidget, public ICircuitInputHost, public ICircuitViewHost, public IHoverHost {
 public:
  explicit CCirWindowView(CCirDoc* document, QWidget* parent = nullptr);
  ~CCirWindowView() override;

  CCirDoc* Document() const { return document_; }
  CCirView& Model() { return model_; }
  CircuitViewInput& Input() { return input_; }
  CCirDrawView& Painter() { return *painter_; }

  // The part COMP places (null: none).
  const ComponentDef* chosenPart = nullptr;
  // The hints of the last refresh, and how many refreshes asked for a paint.
  int lastRefreshHints = 0;
  int paintRequests = 0;

  // Pane rectangles (client pixels) of the drawing area, its scroll bars
  // and its tab bar; empty for a pane not shown.
  Rect PaneArea(int pane) const { return input_.paneRects[pane]; }
  QScrollBar* HorizontalBar(int pane) const { return hbars_[pane]; }
  QScrollBar* VerticalBar(int pane) const { return vbars_[pane]; }
  QTabBar* TabBar(int pane) const { return tabs_[pane]; }
  // What the hover step last wrote to the status pane and as the prompt,
  // and the object it highlights.
  std::string statusText, promptText;
  const void* Highlighted() const { return hover_.highlighted; }
  // Run values the hover texts show (null: none).
  IHoverValues* hoverValues = nullptr;
  // The popup menu the last right click opened; null when none.
  QMenu* LastPopup() const { return popup_.get(); }

  // ZOOMIN and ZOOMOUT about the current pane's centre, the tool modes,
  // TOGGLEMODE and PROBETOGGLEMODE; other ids go to commandSink (false
  // when nothing took the command).
  bool OnCommand(int id);
  std::function<bool(int)> commandSink;
  // The placement preview (COMP) or the hover state catches up with the
  // mouse where it last moved over the window, without waiting for it to
  // move again; nothing when the mouse is not over the window.
  void FollowMouse();
  // The digital path tools' clicks: paths from first (to second, or none).
  std::function<void(DrawingItem* first, DrawingItem* second)> digitalTraceSink;
  void ShowDigitalTrace(DrawingItem* first, DrawingItem* second) override {
    if (digitalTraceSink) digitalTraceSink(first, second);
  }
  // The text a new grid text (flag: a flag) gets; empty: nothing placed.
  // By default the user is asked.
  std::function<std::string(bool flag)> askText;
  // The new value of a double-clicked attribute text (name, current value);
  // false when the user cancels. By default the user is asked.
  std::function<bool(const std::string& name, const std::string& current, std::string* value)> askAttributeValue;
  // Shows a hierarchy level (1 the circuit itself) through the view's
  // ShowLevel: the window title names the instance; a subcircuit shows a
  // single pane. False when the level did not change.
  bool ShowLevel(int level, int keepPictures = 0);
  QTabBar* SectionTabBar(int pane) const { return sectionTabs_[pane]; }
  // Lays the panes, tab bars and scroll bars out for the split positions.
  void LayoutPanes() override;

  // ---- what the mouse asks of the window
  bool RunInProgress() override;
  bool ModalDialogOpen() override;
  void TakeFocus() override { setFocus(); }
  void Refresh(int hints) override { RefreshView(hints); }
  void SplitChanged() override;
  // After Undo or Redo swapped the drawing, pages and split with the step.
  void StepRestored();
  void PaneMoved(int pane) override { UpdatePaneScrollBars(pane); }
  void ShowPopup(const std::vector<PopupEntry>& menu, GridPoint client) override;
  const ComponentDef* ChosenPart() override { return chosenPart; }
  bool PlacementPreviewOn() override { return true; }
  void StartGraphicObject(int tool, GridPoint drawing, int pane) override;
  void PlaceText(int tool, GridPoint grid) override;
  // A double click on an attribute text of a part edits its value.
  bool DoubleClickObject(GridPoint client) override;
  bool CanUndo() override;
  int RedoState() override;
  bool CanPaste() override;
  // A selected picture is resized by its bottom-right corner.
  DrawingItem* PictureHandleAt(int pane, GridPoint drawing) override;
  void ResizePicture(DrawingItem* picture, int pane, GridPoint drawing) override;

  // ---- what the hover step asks
  void SetStatusText(int, const std::string& text) override { statusText = text; }
  void SetPromptText(const std::string& text) override { promptText = text; }
  void RefreshHover(int hints, const void*) override { RefreshView(hints); }

  // ---- what the headless view asks
  void InvalidatePane(int) override { update(); }
  void UpdatePaneScrollBars(int pane) override;
  void RefreshView(int hints) override;
  void CancelTracking() override;
  void FocusView() override { setFocus(); }
  void SetViewTitle(const std::string& title) override;
  void ReloadPictures() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void PaintPlacementPreview(QPainter& qp);
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void FillTabs(int pane);
  SplitterLayout Splitters() const;
  CCirDoc* document_;
  // Where the mouse last moved over the window; x < 0 once it has left.
  QPoint lastMouse_{-1, -1};
  CCirView model_;
  std::unique_ptr<CCirDrawView> painter_;
  CircuitViewInput input_;
  QTabBar* tabs_[kPaneCount] = {};
  QTabBar* sectionTabs_[kPaneCount] = {};
  void FillSectionTabs(int pane);
  bool SubcircuitShown() const;
  QScrollBar* hbars_[kPaneCount] = {};
  QScrollBar* vbars_[kPaneCount] = {};
  std::unique_ptr<QMenu> popup_;
  HoverFeedback hover_;
  bool laying_ = false;
  double pictureAspect_ = 0;  // height / width of the picture when its resize began
  QSize laidOutSize_;
};

}  // namespace orvx
