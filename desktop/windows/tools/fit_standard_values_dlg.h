// The circuit window's fit-to-standard-values command: its dialog (template
// 350: the method, the report switch, the settings page), the question one
// part's fit asks before it is applied (template 2691), and the run over a
// schematic as it is drawn, recorded as one undo step of the schematic.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"
#include "schematic/standard_values/fit_command.h"
#include "desktop/windows/tools/fit_schematic.h"

namespace orvx {

class CCirDoc;

inline constexpr int kFitDialogTemplate = 350;
inline constexpr int kCombinationAskTemplate = 2691;
inline constexpr int kFitReportCheck = 1849;
inline constexpr int kFitSettingsButton = 1850;
inline constexpr int kCombinationReportText = 2692;

class CFitToStandardValuesDlg : public CDialog2 {
 public:
  CFitToStandardValuesDlg(CCirDoc& schematic, QWidget* parent);
  bool OnCommand(int id) override;
  const FitDialogState& State() const { return state_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowMethod();
  CCirDoc& schematic_;
  FitDialogState state_;
};

// Shows the report of one fit; OK (1) applies it.
class CCombinationAskDlg : public CDialog2 {
 public:
  CCombinationAskDlg(QWidget* parent, std::string report);

 protected:
  bool OnInitDialog() override;

 private:
  std::string report_;
};

// Command 17457 of a circuit window: runs the fit dialog modally over the
// window's schematic. False for any other id.
bool OnCircuitFitCommand(int id, CCirDoc& schematic, QWidget* parent);

}  // namespace orvx
