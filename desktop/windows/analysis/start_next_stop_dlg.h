// The base of the dialogs that step something with a start/next button and
// a stop button (the dynamic AC and DC limits, the stepping dialog): the
// two operations its subclasses supply, what it keeps of the start button
// and the caption, and closing, which stops a dialog not yet stopped.
#pragma once

#include <QString>

#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kStartNextButton = 1438;

class CStartNextStopDlg : public CDialog2 {
 public:
  CStartNextStopDlg(int templateId, PointI* positionStore, QWidget* parent);
  CStartNextStopDlg(int templateId, QWidget* parent, RectI* rectStore);
  // Stops the stepping; starts it or takes the next step.
  virtual void StopRun() = 0;
  virtual void StartOrNext() = 0;

  int stateFlags[2] = {0, 0};
  int stopped = 0;  // a dialog that is not stopped stops when it closes
  QString savedStartText, savedCaption;
  int startButton = 0;

 protected:
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;
  // Space and Enter released over the dialog itself (no control has the
  // focus) step too.
  void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace orvx
