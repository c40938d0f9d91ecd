// Make Macro from the circuit window: the macro file dialog (17224), the
// node-name choice (17226), and the command that runs the headless make
// macro over them and shows the macro circuit made.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/dialog2.h"

class QWidget;

namespace orvx {

class CCirHostView;

// The macro file: an edit with the proposed name and a Browse button.
class CMakeMacroDlg : public CDialog2 {
 public:
  CMakeMacroDlg(const std::string& fileName, QWidget* parent);
  bool OnCommand(int id) override;
  std::string fileName;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// One of several node names a crossing could take.
class CGetPinDlg : public CDialog2 {
 public:
  CGetPinDlg(const std::vector<std::string>& names, QWidget* parent);
  int chosen = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> names_;
};

// Edit > Make Macro in a circuit window; true when a macro was made.
bool RunMakeMacro(CCirHostView& view);

}  // namespace orvx
