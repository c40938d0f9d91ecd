// The preferences' Language page (the catalogue the next start loads and
// whether shortcut keys are named in English) and Threads page (how many
// simulation threads a circuit may use).
#pragma once

#include <string>

#include "engine/context/run_threads.h"
#include "desktop/gui/property_sheet2.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvx {

inline constexpr int kPrefLanguageTemplate = 375;
inline constexpr int kLanguageList = 2017, kEnglishKeysCheck = 2016;

class CPrefLanguagePage : public CPropertyPage2 {
 public:
  CPrefLanguagePage();
  QListWidget* List() const { return list_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  std::string savedLanguage_;
  bool savedEnglishKeys_ = false;
  QListWidget* list_ = nullptr;
  QCheckBox* englishKeys_ = nullptr;
};

inline constexpr int kPrefThreadTemplate = 2561;
inline constexpr int kUseThreadsCheck = 2562, kThreadCountEdit = 2563, kExtraThreadCheck = 2564,
                     kThreadDefaults = 1348, kProcessorText = 2191;

class CPrefThreadPage : public CPropertyPage2 {
 public:
  CPrefThreadPage();
  void OnRestoreDefaults();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The controls into the settings (the count clamped to 1 .. the most
  // contexts), shown again.
  void TakeControls();
  void LoadControls();
  void EnableControls();
  ThreadPreferences saved_;
  QCheckBox* useThreads_ = nullptr;
  QCheckBox* extra_ = nullptr;
  QLineEdit* count_ = nullptr;
  QPushButton* defaults_ = nullptr;
};

}  // namespace orvx
