// The model library find dialog (template 18300): a name and a scope (this
// model type, this library, all libraries); OK runs the search and always
// ends the dialog. Scope and name are kept for the next opening.
#pragma once

#include "desktop/gui/dialog2.h"

class QRadioButton;

namespace orvx {

class CEdit2;
class ILibraryFindView;
class ILibraryFindWindows;

class CLibraryFindDlg : public CDialog2 {
 public:
  CLibraryFindDlg(QWidget* parent, ILibraryFindView& view, ILibraryFindWindows& windows);
  // The search's result after OK: 0 found, 15049 not found.
  int Result() const { return result_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ILibraryFindView& view_;
  ILibraryFindWindows& windows_;
  CEdit2* edit_ = nullptr;
  QRadioButton* scopes_[3] = {};
  int result_ = -1;
};

}  // namespace orvx
