// The limit functions dialog (template 16751): a device family, a part and
// one of its variables of a category, picked from the generated circuit of
// the current analysis; OK gives the text to insert. Over LimitFunctionsState.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"
#include "desktop/gui/list_controls.h"
#include "plots/limits/limit_functions.h"

class QLabel;

namespace orvx {

class CLimitFunctionsDlg : public CDialog2 {
 public:
  // menuText: the text of the popup item of the command (empty without a
  // menu); it gives the title.
  CLimitFunctionsDlg(int category, int commandId, QWidget* parent, const std::string& menuText);
  // After OK: the text to insert.
  const std::string& Result() const { return state_.result; }
  LimitFunctionsState& State() { return state_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowFamilies();
  void ShowParts();
  void ShowVariables();
  void UpdatePreview();
  LimitFunctionsState state_;
  int commandId_;
  CListBox2* families_ = nullptr;
  CListBoxSort* parts_ = nullptr;
  CListBoxSort* variables_ = nullptr;
  QLabel* preview_ = nullptr;
  bool filling_ = false;
};

}  // namespace orvx
