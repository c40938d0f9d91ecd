// The operating-point methods dialog (template 3372): the ordered methods
// of one analysis kind, the methods left out, the buttons that move them
// and the timing test, over OPMethodsDialogState.
#pragma once

#include "desktop/gui/dialog2.h"
#include "desktop/gui/list_controls.h"
#include "plots/limits/op_methods_dialog.h"

namespace orvx {

class CBmpButton;

// The ordered list: its items are dragged into a new order; after a drop
// the dialog reads the order again.
class COPMethodsDragList : public CListBox2 {
 public:
  explicit COPMethodsDragList(QWidget* parent = nullptr);
  std::function<void()> Dropped;

 protected:
  void dropEvent(QDropEvent* event) override;
};

class COperatingPointMethodsDlg : public CDialog2 {
 public:
  // Edits the list of the state (made by the main window's command).
  COperatingPointMethodsDlg(QWidget* parent, OPMethodsDialogState& state);
  bool OnCommand(int id) override;
  OPMethodsDialogState& State() { return state_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillLists();
  void Enable(bool on);
  OPMethodsDialogState& state_;
  COPMethodsDragList* ordered_ = nullptr;
  CListBox2* available_ = nullptr;
};

}  // namespace orvx
