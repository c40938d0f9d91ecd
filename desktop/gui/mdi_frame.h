// The MDI child frame of every document window: its window kind and view,
// the close and end-of-session rules (no window closes while the model
// program is busy or the path-delay dialog is open), the tool-bar drop-down
// routing, activation bookkeeping of the main window and a layout that
// pauses a running 2D plot's workers.
#pragma once

#include <QMdiSubWindow>
#include <cstdint>

#include "core/commands/command_ids.h"

namespace orvx {

class CMDIView;

// The pane the frame's control bars are laid out around.
inline constexpr int kFramePaneId = 789;
// The tool-bar drop-down notification code.
inline constexpr int kTbnDropDown = -710;

// Buttons whose drop-down arrow opens a menu of the view.

class CMDIFrame : public QMdiSubWindow {
 public:
  explicit CMDIFrame(QWidget* parent = nullptr);
  ~CMDIFrame() override;

  std::int32_t kind = -1;
  CMDIView* view = nullptr;
  // The frame's rectangle while neither maximised nor minimised (MDI client
  // coordinates): what a placement stores as its normal rectangle.
  QRect normalRect;

  // Makes the view the frame's widget and links both ways.
  void AttachView(CMDIView* view);

  // A tool-bar notification: only the drop-down (code -710) is handled,
  // routed by the pressed button's command; true when handled.
  bool OnNotify(int code, int buttonCommand);
  // Whether the frame may close now (model program idle, no path-delay
  // dialog); the reset a close does on the document.
  bool MayClose() const;
  // The end-of-session question: yes; the frame closes unless busy.
  bool OnQueryEndSession();
  // The frame was closed and goes once the event loop gets to it: it is no
  // window of its document any more.
  bool Closed() const { return closed_; }
  // Lays the frame out; a running 2D plot's workers are paused at a safe
  // point around it.
  void RecalcLayout();
  // Activation bookkeeping of the main window (tab strip, mode pane, find
  // dialog) when this frame becomes active or stops being.
  void OnMdiActivate(bool activated);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  void ResetDocumentPanels();
  bool inLayout_ = false;
  bool closed_ = false;
};

}  // namespace orvx
