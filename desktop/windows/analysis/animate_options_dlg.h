// The animation options dialog (template 17360) over the current plot
// document's animation settings: no animation, wait for RESUME once the
// run's independent variable reaches a threshold, or wait a delay between
// display steps; the ANIMATE command that opens it, and the desktop's side
// of the animated run display (its clock, event pump and status texts).
#pragma once

#include <string>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CG2DDoc;

inline constexpr int kAnimateOptionsDialog = 17360;
inline constexpr int kAnimateNoneRadio = 17361, kAnimateThresholdRadio = 17362, kAnimateDelayRadio = 17363,
                     kAnimateThresholdEdit = 17364, kAnimateDelayEdit = 17365;

class CAnimateOptionsDlg : public CDialog2 {
 public:
  // variableName: the run's independent variable for the threshold's caption.
  CAnimateOptionsDlg(QWidget* parent, CG2DDoc& document, std::string variableName);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateEnables();
  CG2DDoc& document_;
  std::string variable_;
};

// ANIMATE (17181): enabled while an analysis with a plot window is shown
// (not a probe, kinds 0 to 2), during a run only one that does not run in
// worker threads; opens the dialog over the current plot document.
bool AnimateCommandEnabled();
void OnAnimateCommand(QWidget* parent);

// The run display's desktop host set (install) or taken back.
void InstallDesktopRunDisplay(bool install);

}  // namespace orvx
