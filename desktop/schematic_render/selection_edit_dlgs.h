// The small dialogs of the schematic's selection commands: Step asks for
// the copies across and down, Mirror for the side of the mirrored copy,
// Rename Components for the order of the new names. Their answers are kept
// while the program runs, and each opens where it was last closed.
#pragma once

#include "desktop/gui/dialog2.h"

namespace orvx {

struct StepSettings {
  int nx = 1, ny = 0;
  bool copyTexts = false;
};
struct MirrorSettings {
  int direction = 11300;
  bool copyTexts = false;
};
StepSettings& StepRemembered();
MirrorSettings& MirrorRemembered();
// kRenameByColumns or kRenameByRows.
int& RenameOrderRemembered();

class CStepBox : public CDialog2 {
 public:
  explicit CStepBox(QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CMirrorBox : public CDialog2 {
 public:
  explicit CMirrorBox(QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CRenameComponentDlg : public CDialog2 {
 public:
  explicit CRenameComponentDlg(QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace orvx
