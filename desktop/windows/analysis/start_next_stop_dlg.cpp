/*
 * Ties closing and the step keys of a start/next/stop dialog to the two operations its subclasses
 * supply. Closing stops whatever still runs, and Space or Enter on the dialog itself takes the
 * next step.
 */
#include "desktop/windows/analysis/start_next_stop_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "plots/plot2d/dynamic_mode.h"
#include "desktop/gui/view_host.h"

namespace orvx {

CStartNextStopDlg::CStartNextStopDlg(int templateId, PointI* positionStore, QWidget* parent)
    : CDialog2(templateId, positionStore, parent) {}

CStartNextStopDlg::CStartNextStopDlg(int templateId, QWidget* parent, RectI* rectStore)
    : CDialog2(templateId, parent, rectStore) {}

bool CStartNextStopDlg::OnInitDialog() {
  startButton = kStartNextButton;
  return CDialog2::OnInitDialog();
}

void CStartNextStopDlg::closeEvent(QCloseEvent* event) {
  // A dialog marked stopped still calls StopRun when a run is in progress under a dynamic mode.
  if ((ViewHost().RunInProgress() && CurrentDynamicMode() != kNoDynamicMode) || !stopped) StopRun();
  if (CurrentToolDialog() == this) SetCurrentToolDialog(nullptr);
  CDialog2::closeEvent(event);
}

void CStartNextStopDlg::keyReleaseEvent(QKeyEvent* event) {
  CDialog2::keyReleaseEvent(event);
  const bool step = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (step && (!focusWidget() || focusWidget() == this)) StartOrNext();
}

}  // namespace orvx
