// The component editor's Find Component: a name pattern ("?" any one
// character, "*" any rest, case ignored) and the definitions of every
// loaded library whose names match it; OK takes the chosen one.
#pragma once

#include "circuit/component_library.h"
#include "platform/gui/dialog2.h"

namespace orvx {

class CFindComponentDlg : public CDialog2 {
 public:
  explicit CFindComponentDlg(QWidget* parent);
  ComponentDef* chosen = nullptr;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// Runs the dialog modally; the definition chosen, null when none.
ComponentDef* RunComponentFindDialog(QWidget* parent);

}  // namespace orvx
