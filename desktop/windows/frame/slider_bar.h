// The parameter slider bar (CSliderFloats): a docking bar of the main
// window bound to one slider record. It shows the display name, the range
// ends and, while the slider is live, the value; its slider control
// (CSliderCtrl2) turns clicks and drags into values along its channel (a
// control position is a bar pixel), and keys and the wheel into the step
// commands. A double click opens the slider dialog; the right button offers
// Set to Default and Make Default.
#pragma once

#include <utility>
#include <vector>

#include <QWidget>

#include "shell/sliders/slider_layout.h"
#include "desktop/windows/frame/sizing_bar.h"

namespace orvx {

class CSliderFloats;
struct SliderRecord;

inline constexpr int kCmdSliderSetToDefault = 16811, kCmdSliderMakeDefault = 16812;

class CSliderCtrl2 : public QWidget {
 public:
  explicit CSliderCtrl2(CSliderFloats* bar, QWidget* parent);
  void SetRange(int r0, int r1) {
    r0_ = r0;
    r1_ = r1;
  }
  int RangeMin() const { return r0_; }
  int RangeMax() const { return r1_; }
  void SetPos(int pos);
  int Pos() const { return pos_; }
  void SetVertical(bool vertical) { vertical_ = vertical; }
  // Trackbar style 0x80: no thumb (the binding failed).
  void SetNoThumb(bool hidden);
  bool NoThumb() const { return noThumb_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The step keys are the control's, before any shortcut of the window.
  bool event(QEvent* event) override;

 private:
  CSliderFloats* bar_;
  int r0_ = 0, r1_ = 0, pos_ = 0;
  bool vertical_ = true, noThumb_ = false;
  QPoint last_{-1, -1};
};

class CSliderFloats : public CGripperControlBar {
 public:
  CSliderFloats(QMainWindow* frame, SliderRecord& record);
  ~CSliderFloats() override;

  // The bar window in the frame: the link as title, id 59392, docking on
  // every side, the record's placement restored. False when it could not
  // be made.
  bool CreateBar();
  SliderRecord& Record() const { return record_; }
  CSliderCtrl2* Control() const { return control_; }
  QWidget* ClientArea() const { return client_; }

  // Whether clicks, drags, the wheel and keys may change the value now.
  bool CanAct() const;
  // The slider is live (a value is shown): dynamic mode, an analysis
  // current or an edit re-run.
  bool Live() const;
  bool Vertical() const;
  SliderTextWidths TextWidths() const;
  int LineHeight() const;
  SliderRect ControlRect() const;
  SliderRect ChannelRect() const;
  void LayoutControl();
  void UpdateThumb();
  // A click at a point of the bar's client area; whether it was on the
  // control.
  bool ApplyClick(QPoint point);
  // The step commands (760-767, 17642-17651, 17655-17658, 17673-17674),
  // 16811 and 16812; true when the id is one of them.
  bool OnCommand(int id);
  // Binds the record to its link anew (the thumb hides when that fails).
  void Bind();
  // The slider dialog on this bar (double click).
  void OpenDialog();
  // The placement from the window (before hiding and writing).
  bool CapturePlacement();
  void RestorePlacement();
  // Docked bars that share a side, put back in the order and lengths
  // their placements (taken before they were shown) give along that side.
  static void DockInPlacementOrder(const std::vector<std::pair<CSliderFloats*, BarPlacement>>& bars);
  // A docked bar's thickness: across the top or bottom one text line and
  // the control, at a side the vertical width.
  void ApplyDockedSize();
  // Paints the client area.
  void PaintBar(QPainter& painter);
  // The value at a client point, for the tool tip; false outside the control.
  bool ValueAt(QPoint point, double* value) const;
  // Texts shown on the bar (min, max, the name line), for tests.
  std::string MinText() const;
  std::string MaxText() const;
  std::string NameLine() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  SliderRecord& record_;
  QWidget* client_ = nullptr;
  CSliderCtrl2* control_ = nullptr;
};

}  // namespace orvx
