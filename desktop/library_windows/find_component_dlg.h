// The find-component dialog (12411): the definitions of every loaded
// library whose name, shape, definition or memo matches the text, the one
// selected drawn in the preview beside the list with its shapes, kind, memo
// and library file; OK returns it as the part to place (or, in the
// multiple form, every selected one). The preview is the shared one
// (component_preview.h).
#pragma once

#include <QFrame>
#include <memory>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "desktop/gui/dialog2.h"
#include "desktop/shape_paint/component_preview.h"

class QListWidget;

namespace orvx {

struct ComponentDef;
struct ComponentItem;

class CFindComponentDlg : public CDialog2 {
 public:
  CFindComponentDlg(QWidget* parent, const std::string& text, bool multiple);
  bool OnCommand(int id) override;
  ComponentDef* result = nullptr;
  std::vector<ComponentDef*> selected;  // the multiple form's choice
  std::string text;
  QListWidget* List() const { return list_; }
  // The view of the preview window open over this dialog, or null.
  CComponentPreview* Preview() const;
  void RunSearch(bool fromText);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowDetails();
  void WriteResults();
  ComponentDef* CurrentDef() const;
  bool multiple_;
  QListWidget* list_ = nullptr;
};

// Runs the dialog modally with the text (the last search text when empty);
// the chosen definition or null. makeCurrent: it becomes the part to
// place; rememberText: the final text is kept for the next opening.
ComponentDef* RunFindComponentDialog(QWidget* parent, bool makeCurrent, bool rememberText, const std::string& text);
// The multiple form: every selected definition in list order; returns the
// one at the caret.
ComponentDef* RunFindComponentDialogMulti(QWidget* parent, const std::string& text, std::vector<ComponentDef*>* out);

}  // namespace orvx
