// The dialog that thins a plot's stored points, on screen: the end-of-run
// prompt (template 462) and the plot-every settings (template 18700). What
// it decides is core/utilities/reduce_data.h; here is the window.
#pragma once

#include "core/utilities/reduce_data.h"
#include "desktop/gui/dialog2.h"

class QComboBox;

namespace orvx {

class CReduceDataDlg : public CDialog2 {
 public:
  // The window position is kept under "Reduce".
  CReduceDataDlg(ReduceDataRequest* request, QWidget* owner);

  ReduceDataRequest* Request() const { return request_; }
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowState(const reduce_dialog::ControlState& state);
  int CheckedRadio() const;

  ReduceDataRequest* request_;
};

}  // namespace orvx
