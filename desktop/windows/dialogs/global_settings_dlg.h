// The Global Settings dialog (main-window command GS): one field per
// option of the global settings, the integration method, the Standard and
// Power default sets and Add .Options. Fields that differ from the chosen
// set are shown bold. While an analysis is open only the options that may
// change in a run can be edited.
#pragma once

#include <functional>
#include <string>
#include "core/commands/command_ids.h"

#include <QFont>
#include "desktop/gui/dialog2.h"
#include "shell/main_window/global_settings.h"

namespace orvx {

class CCTDoc;

inline constexpr int kGlobalSettingsIcon = 163;
inline constexpr int kMethodEulerButton = 5638;
inline constexpr int kMethodGearButton = 5639;
inline constexpr int kMethodTrapButton = 5640;
inline constexpr int kAddOptionsButton = 5649;

class CGlobalSettingsDlg : public CDialog2 {
 public:
  // topDocument: the document of the top circuit or text window (null none).
  CGlobalSettingsDlg(std::function<CCTDoc*()> topDocument, QWidget* owner);
  bool OnCommand(int id) override;
  // Whether the control is shown in the bold font.
  bool IsBold(int controlId) const;
  void OnOK() override;
  void OnCancel() override;

 protected:
  bool OnInitDialog() override;

 private:
  void StoreDialog();
  void LoadSet(int set);
  void RefreshFont(int row);
  void RefreshMethodFonts();
  int CheckedMethod() const;

  std::function<CCTDoc*()> topDocument_;
  std::string savedTexts_[kGlobalOptionCount];
  int savedMethod_ = 2;
  QFont normal_, bold_;
};

}  // namespace orvx
