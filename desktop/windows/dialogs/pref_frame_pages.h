// Pages of the preferences for the main window's furniture and saving: the
// status bar (its font and panes), the error window, automatic saving and
// the 64-colour palette. Each copies its settings when first shown, writes
// them back and re-applies the furniture on OK or Apply, and on Cancel puts
// its copies back when the sheet had applied it (the save and palette pages
// always).
#pragma once

#include <array>

#include "core/profile/palette.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/property_sheet2.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orvx {

inline constexpr int kPrefStatusBarTemplate = 18470;
inline constexpr int kStatusThreadsCheck = 18471, kStatusTrackCheck = 18472, kStatusClockCheck = 18473,
                     kStatusShownCheck = 18174;
inline constexpr int kStatusBarDefaults = 1348;

class CPrefStatusBarPage : public CFontPage {
 public:
  CPrefStatusBarPage();
  void OnRestoreDefaults();
  QCheckBox* Check(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Apply();
  bool saved_[4] = {};  // track, clock, threads, shown
  QCheckBox* checks_[4] = {};
};

inline constexpr int kPrefErrorWindowTemplate = 10196;

class CPrefErrorWindowPage : public CPropertyPage2 {
 public:
  CPrefErrorWindowPage();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  bool saved_[4] = {};  // shown, clear on run, clear on edit, show help
  QCheckBox* checks_[4] = {};
};

inline constexpr int kPrefSaveTemplate = 15900;
inline constexpr int kAutoSaveCheck = 15901, kAutoSaveMinutes = 15902, kAutoSaveEveryCheck = 15903;

class CPrefSavePage : public CPropertyPage2 {
 public:
  CPrefSavePage();

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;

 private:
  // The controls into the settings at once (no Apply needed).
  void TakeControls();
  std::int32_t saved_[3] = {};  // auto save, every, minutes
  QCheckBox* autoSave_ = nullptr;
  QCheckBox* every_ = nullptr;
  QLineEdit* minutes_ = nullptr;
};

inline constexpr int kPrefPalettesTemplate = 18413;
inline constexpr int kPaletteButtonFirst = 19800;
inline constexpr int kPaletteReset = 19999;

class CPrefPalettesPage : public CPropertyPage2 {
 public:
  CPrefPalettesPage();
  ~CPrefPalettesPage() override;
  // A colour button's click (id 19800 + entry).
  void OnColorButton(int id);
  void OnReset();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void hideEvent(QHideEvent* event) override;

 private:
  PaletteEntries saved_{};
  bool editing_ = false;
  std::array<QPushButton*, kPaletteSize> buttons_{};
};

}  // namespace orvx
