// The attribute dialog's "save as preset" dialogs: a source's waveform
// (its VALUE text) kept under a name in one of the five user slots of its
// block's tab, and a stimulus generator's stimulus in one of six slots of
// its kind's record.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"

namespace orvx {

inline constexpr int kSavePresetTemplate = 298, kSaveStimulusPresetTemplate = 316;

class CAttSaveSettingsDlg : public CDialog2 {
 public:
  CAttSaveSettingsDlg(QWidget* parent, int block, int tab, std::string value);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int block_, tab_;
  std::string value_;
};

class CAttSaveStimSettingsDlg : public CDialog2 {
 public:
  CAttSaveStimSettingsDlg(QWidget* parent, std::string command, std::string text, std::string format, int key);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string command_, text_, format_;
  int key_;
};

}  // namespace orvx
