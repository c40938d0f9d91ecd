// The limits dialogs of the dynamic modes, opened by Limits... (F9) or by
// choosing a mode: dynamic DC (template 270: temperature, nudge step, the
// information text switch, a bar of eight display buttons) and dynamic AC
// (template 275: the same with seven buttons, the frequency, the two
// display quantities, and Start/Next, Previous and Stop through lists of
// frequencies and temperatures).
#pragma once

#include <QString>
#include <string>

#include "plots/plot2d/dynamic_display.h"
#include "desktop/windows/analysis/start_next_stop_dlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace orvx {

class CAnalysisLimitsDoc;

inline constexpr int kDynamicDCDialog = 270, kDynamicACDialog = 275;
inline constexpr int kDynStartButton = kStartNextButton, kDynStopButton = 1439, kDynStepEdit = 1441,
                     kDynACTemperatureEdit = 1455, kDynFrequencyEdit = 1456, kDynDCTemperatureEdit = 1460,
                     kDynPreviousButton = 1559, kDynInfoTextCheck = 1587, kDynToolBar = 1588;
inline constexpr int kStringNext = 13291;

class CDynamicLimitDlg : public CStartNextStopDlg {
 public:
  CDynamicLimitDlg(int mode, CAnalysisLimitsDoc& plot, QWidget* parent);
  ~CDynamicLimitDlg() override;
  bool OnCommand(int id) override;
  void StopRun() override;
  void StartOrNext() override;
  virtual void StoreSettings();
  void PreviousStep();
  // Failed while it was being made (its tool bar): it does not open.
  bool InitFailed() const { return initFailed_; }
  QToolBar* ToolBar() const { return toolBar_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The pointer over a control shows its prompt in the hint line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeControls();
  void ShowQuantities();
  void ReadQuantities();
  void SetSteppingControls(bool stepping);
  void UpdateToolBar();
  // The step's texts into the settings, and the recompute.
  void RunStep();
  bool AC() const { return mode_ == kDynamicAC; }

  int mode_;
  CAnalysisLimitsDoc& plot_;
  int temperatureEdit_;
  std::string keptTemperature_, keptFrequency_, keptStep_;
  int keptInfoText_ = 1;
  int keptCodes_[2] = {kQuantityMag, kQuantityDegrees};
  int codes_[2] = {kQuantityMag, kQuantityDegrees};
  DynamicACStepper stepper_;
  QToolBar* toolBar_ = nullptr;
  bool initFailed_ = false;
  bool loading_ = false;
};

// The dialog of the mode over its plot document, modal; afterwards the top
// circuit window is recomputed.
int RunDynamicLimitsDialog(CAnalysisLimitsDoc& plot, int mode, QWidget* parent);
// The nudge step text of the mode's settings ("" when none).
std::string DynamicStepPercentText(const CAnalysisLimitsDoc& plot);

}  // namespace orvx
