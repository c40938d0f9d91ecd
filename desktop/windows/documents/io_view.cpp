/*
 * Routes Save, Save As and Revert from a window to its document and decides whether the frame may
 * close. The document is found by a cast at each use, so a view holding another type leaves these
 * commands without effect. Revert's enabled state and its execution share one test,
 * RevertIsEnabled.
 */
#include "desktop/windows/documents/io_view.h"

#include <QCloseEvent>
#include <string>

namespace orvx {

CIOView::CIOView(CIODoc* document, QWidget* parent) : CMDIView(document, parent) {}

CIODoc* CIOView::IODocument() const { return dynamic_cast<CIODoc*>(Document()); }

bool CIOView::OnCommand(int id) {
  switch (id) {
    case kCmdFileSave:
      OnFileSave();
      return true;
    case kCmdFileSaveAs:
      OnFileSaveAs();
      return true;
    case kCmdFileRevert:
      // A refused revert still returns true, so the id does not go on to OnViewCommand.
      if (RevertIsEnabled()) OnFileRevert();
      return true;
    default:
      return OnViewCommand(id);
  }
}

bool CIOView::UpdateCommand(CmdUIState& cmd) {
  switch (cmd.id) {
    case kCmdFileSave:
    case kCmdFileSaveAs:
      cmd.enabled = true;
      return true;
    case kCmdFileRevert:
      cmd.enabled = RevertIsEnabled();
      return true;
    default:
      return UpdateViewCommand(cmd);
  }
}

void CIOView::OnFileSave() {
  if (CIODoc* doc = IODocument()) doc->Save();
}

void CIOView::OnFileSaveAs() {
  CIODoc* doc = IODocument();
  if (!doc) return;
  std::string name;
  if (doc->AskSaveAsName(name) == 1) doc->SaveToPath(name.c_str());
}

void CIOView::OnFileRevert() {
  if (CIODoc* doc = IODocument()) doc->Revert();
}

bool CIOView::RevertIsEnabled() const {
  const CIODoc* doc = IODocument();
  if (!doc) return false;
  IViewHost& host = ViewHost();
  RevertConditions conditions;
  conditions.modelProgramBusy = host.ModelProgramBusy();
  conditions.pathDelayDialogOpen = host.PathDelayDialogOpen();
  conditions.dynamicAnalysis = host.DynamicAnalysisMode();
  // Set only for a SPICE text view that is not the current analysis view; other kinds leave it
  // false.
  conditions.textViewOutsideAnalysis = kind == kKindSpiceText && host.CurrentAnalysisView() != this;
  return RevertEnabled(*doc, conditions);
}

CIOFrame::CIOFrame(QWidget* parent) : CMDIFrame(parent) {}

bool CIOFrame::OnClose() {
  IViewHost& host = ViewHost();
  // Both refusals come before the save question, so a frame that must stay open asks nothing.
  if (host.PathDelayDialogOpen()) return false;
  if (CMDIView* analysed = host.CurrentAnalysisView(); analysed && analysed->frame == this) return false;
  CIODoc* doc = view ? dynamic_cast<CIODoc*>(view->Document()) : nullptr;
  // Without a view or a CIODoc there is nothing to ask and the frame closes.
  return !doc || doc->QuerySaveChanges(0) != kAnswerCancel;
}

void CIOFrame::closeEvent(QCloseEvent* event) {
  if (!OnClose()) {
    event->ignore();
    return;
  }
  CMDIFrame::closeEvent(event);
}

}  // namespace orvx
