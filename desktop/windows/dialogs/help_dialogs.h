// The tip of the day and the welcome of a first start.
#pragma once

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CMainFrame;

inline constexpr int kTipDialogTemplate = 6500;
inline constexpr int kTipText = 2021;
inline constexpr int kTipNext = 6501;
inline constexpr int kTipShowAtStartup = 6502;
inline constexpr int kTipPrevious = 6503;
inline constexpr int kTipClose = 8;

// One tip at a time from the program folder's tip file; Next and Previous
// step through them, Close moves on to the next one for the next time.
class CTipDlg : public CDialog2 {
 public:
  explicit CTipDlg(QWidget* parent) : CDialog2(kTipDialogTemplate, parent) {}
  // The show-at-start-up box; taken from the box only when the dialog ends
  // through Close.
  int showAtStartup = 1;
  bool OnCommand(int id) override;
  void ShowTip();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// The tip command (also at start-up when its setting is on): the dialog
// run modally, its box stored into the setting, the settings saved.
void RunTipOfTheDay(QWidget* parent);

inline constexpr int kWelcomeTemplate = 16480;
inline constexpr int kWelcomeMigrate = 2573;
inline constexpr int kWelcomeNewFeatures = 2574;
inline constexpr int kWelcomeCheckForUpdates = 2575;
inline constexpr int kWelcomeMigrationNotes = 2576;

// The welcome of a first start: its buttons run their commands and leave
// it open, except an update check that prepared an installation.
class CWelcomeDlg : public CDialog2 {
 public:
  explicit CWelcomeDlg(CMainFrame* frame);
  bool OnCommand(int id) override;

 private:
  CMainFrame* frame_;
};

}  // namespace orvx
