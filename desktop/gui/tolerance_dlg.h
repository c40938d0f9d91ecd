// The tolerance dialog (template 1935) and its template-name (369) and
// model-name (370) dialogs on screen. What they show and decide is
// core/utilities/tolerance_dialog.h: the window writes its controls into the
// logic's state, hands it each click and selection change, and shows the
// state it gets back.
#pragma once

#include "core/utilities/tolerance_dialog.h"
#include "desktop/gui/dialog2.h"

class QListWidget;

namespace orvx {

class CToleranceDlg : public CDialog2 {
 public:
  // The window position is kept under "Tolerance" while the program runs.
  CToleranceDlg(IToleranceDialogLogic* logic, QWidget* owner);

  bool OnCommand(int id) override;
  // Shows the logic's state in the controls.
  void ShowState();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ReadState();
  void Notify(int id);
  void Watch(int listId);

  IToleranceDialogLogic* logic_;
  bool showing_ = false;
};

class CToleranceTemplateDlg : public CDialog2 {
 public:
  CToleranceTemplateDlg(ToleranceNameRequest* request, QWidget* owner);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ToleranceNameRequest* request_;
};

class CToleranceModelNameDlg : public CDialog2 {
 public:
  CToleranceModelNameDlg(ToleranceModelNameRequest* request, QWidget* owner);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ToleranceModelNameRequest* request_;
};

}  // namespace orvx
