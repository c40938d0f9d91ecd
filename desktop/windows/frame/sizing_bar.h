// The main window's docking bars: a gripper with a close button that drags
// the bar to dock or float it (CGripperControlBar), and a bar that keeps
// three sizes (docked across the top or bottom, docked at a side,
// floating), has sizable edges and shares its dock row with the other
// sizing bars (CSizingControlBar). The frame's own docking carries them.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <string>
#include <vector>

#include "shell/bars/sizing_bar_layout.h"

class QMainWindow;
class QRubberBand;

namespace orvx {

class CDC;

class CGripperControlBar : public QDockWidget {
 public:
  explicit CGripperControlBar(QMainWindow* frame);

  // Creates the bar in the frame with its id; `area` is where it docks
  // first. True on success.
  bool Create(const std::string& title, QMainWindow* parent, int id, Qt::DockWidgetArea area);
  bool HasGripper() const { return gripperShown && !IsFloating(); }
  bool IsFloating() const { return IsFloatingDock(DockBarId()); }
  bool IsHorzDocked() const { return IsHorzDock(DockBarId()); }
  bool IsVertDocked() const { return IsVertDock(DockBarId()); }
  // 59419 top, 59420 left, 59421 right, 59422 bottom, 59423 floating.
  int DockBarId() const;
  // The window the owner fills; laid into the client area.
  void SetClient(QWidget* client);
  QWidget* Client() const { return client_; }
  QMainWindow* Frame() const { return frame_; }

  int gripperWidth = kGripperWidth;
  int gripperShown = 1;
  bool pushed = false, hot = false;
  int closeX = 0, closeY = 0;
  int edgeFlags = 0;
  bool keepSize = false;
  int edgeWidth = kEdgeWidth;

 protected:
  QMainWindow* frame_;
  QPointer<QWidget> client_;
  QWidget* body_ = nullptr;
};

class CSizingControlBar : public CGripperControlBar {
 public:
  explicit CSizingControlBar(QMainWindow* frame);

  BarSize sizeHorz{200, 200}, sizeVert{200, 200}, sizeFloat{200, 200};
  BarSize minHorz{33, 32}, minVert{33, 32}, minFloat{37, 32};
  // Set once a floating bar has its stored floating size.
  bool floatPlaced = false;

  void ClampToMinimum();
  // The visible sizing bars of this bar's dock row in row order, and this
  // bar's index among them (-1 when absent).
  std::vector<CSizingControlBar*> GetRowSizingBars(int* self) const;
  // The non-client layout for the bar's current window and row.
  BarNonClient NonClient() const;
  bool GetEdgeRect(int hit, BarRect* edge) const;
  int HitTest(int x, int y) const;
  // Sets the length or thickness from outside, as a drag of that edge would.
  void ResizeFromEdge(int hit, int extent);
  void StartTracking(int hit, QPoint screen);
  void StopTracking();
  bool Tracking() const { return tracking_; }
  // Shares the row anew when this bar is first in it.
  void ShareRow();
  // Draws the gripper, the sizable edges and the close button.
  void PaintNonClient(CDC& dc) const;

  QSize sizeHint() const override;

  // The body's events (the bar's window without its client).
  void BodyPress(QMouseEvent* event);
  void BodyMove(QMouseEvent* event);
  void BodyRelease(QMouseEvent* event);
  void BodyDoubleClick(QMouseEvent* event);
  void LayoutClient();

 private:
  bool tracking_ = false;
  int trackHit_ = 0;
  int trackStart_ = 0, trackPos_ = 0;
  TrackBounds bounds_;
  std::vector<RowBar> trackRow_;
  std::vector<CSizingControlBar*> trackBars_;
  int trackSelf_ = -1;
  QRubberBand* trackLine_ = nullptr;
  bool dragging_ = false;
  QPoint dragStart_;

  std::vector<RowBar> RowOf(const std::vector<CSizingControlBar*>& bars) const;
  void ApplyRow(const std::vector<CSizingControlBar*>& bars, const std::vector<RowBar>& row);
  BarSize& DockedSize();
  BarSize DockedMinimum() const;
};

}  // namespace orvx
