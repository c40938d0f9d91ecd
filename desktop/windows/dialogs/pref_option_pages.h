// The preferences pages that show nothing but rows of the preference
// option table: General, Analysis, Circuit, Warnings and Did You Know. A
// page finds its rows by its template id (the rows' group), shows their live
// variables, makes them live on OK or Apply and puts back, on Cancel, the
// values the rows held when the page was made.
#pragma once

#include <map>

#include "desktop/gui/property_sheet2.h"
#include "shell/prefs/preference_options.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace orvx {

inline constexpr int kPrefOptionsDefaults = 19730;
inline constexpr int kPrefWarningsDefaults = 23001;
inline constexpr int kPrefClearAll = 23024;

class CPrefOptionsPage : public CPropertyPage2 {
 public:
  explicit CPrefOptionsPage(int templateId, const std::string& caption);
  ~CPrefOptionsPage() override;
  // The group's rows into the controls.
  void LoadControls();
  // The restore-defaults button: the group's factory values, shown.
  void OnRestoreDefaults();
  // Clear all (Warnings, Did You Know): every check of the group off.
  void OnClearAll();
  QWidget* Control(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An edit of the group lost the focus: its value read as OK would, the
  // page marked modified when that differs from the saved value.
  void OnEditLeft(const PreferenceOption& row, QLineEdit* edit);
  std::map<int, QWidget*> controls_;
};

class CPrefOptionsGeneralPage : public CPrefOptionsPage {
 public:
  CPrefOptionsGeneralPage();

 protected:
  void OnOK() override;
  void OnCancel() override;
};

class CPrefOptionsAnalysisPage : public CPrefOptionsPage {
 public:
  CPrefOptionsAnalysisPage();

 protected:
  void OnOK() override;
};

class CPrefOptionsCircuitPage : public CPrefOptionsPage {
 public:
  CPrefOptionsCircuitPage();
};

class CPrefWarningPage : public CPrefOptionsPage {
 public:
  CPrefWarningPage();
};

class CPrefDYKPage : public CPrefOptionsPage {
 public:
  CPrefDYKPage();
};

// What a change of the General options brings about at once: the recent
// lists' sizes, the side panels, the document windows.
void ApplyGeneralOptions();

}  // namespace orvx
