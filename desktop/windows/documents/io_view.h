// The view and frame bases of every window that shows a file document
// (circuit, text, model library, model program): Save, Save As and Revert
// with Revert's enable rule, and the question a modified document asks
// before its frame closes. The rules themselves are the headless ones of
// io_document.h.
#pragma once

#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "shell/documents/io_document.h"

namespace orvx {

class CIOView : public CMDIView {
 public:
  explicit CIOView(CIODoc* document, QWidget* parent = nullptr);
  CIODoc* IODocument() const;

  // SAVEFILE, FILESAVEAS and REVERT, then the shared view commands; false
  // when the id is none of them.
  bool OnCommand(int id) override;
  bool UpdateCommand(CmdUIState& cmd) override;
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileRevert();
  bool RevertIsEnabled() const;
};

class CIOFrame : public CMDIFrame {
 public:
  explicit CIOFrame(QWidget* parent = nullptr);
  // Whether the close goes on: never while the path-delay dialog is open or
  // an analysis runs on this frame's circuit; otherwise unless the document's
  // close question is cancelled.
  bool OnClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace orvx
