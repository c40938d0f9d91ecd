// The find model parameter dialog (template 359): the parameters of one
// model type whose name or description matches the text typed, refilled as
// it changes; OK gives the chosen parameter's index. The search text and the
// wildcard box are kept for the next opening.
#pragma once

#include "desktop/gui/dialog2.h"

class QCheckBox;

namespace orvx {

class CEdit2;
class CListCtrl2;

class CFindModelParameterDlg : public CDialog2 {
 public:
  CFindModelParameterDlg(QWidget* parent, int modelType);
  // After OK: the parameter index of the selected row, -1 when none was.
  int ChosenParameter() const { return chosen_; }
  CListCtrl2* List() const { return list_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillList();
  int modelType_;
  CEdit2* edit_ = nullptr;
  CListCtrl2* list_ = nullptr;
  QCheckBox* wildcard_ = nullptr;
  int chosen_ = -1;
};

}  // namespace orvx
