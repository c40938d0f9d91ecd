// The settings pages of a circuit or text document's property sheet: the
// SPICE dialect, the number formats of values shown on the schematic, the
// grid, shape-group and measurement view options, and the sections of the
// Info page. Each page edits the values it is pointed at: a document's, or
// in defaults mode the program defaults new documents copy (the
// save-as-default button is hidden then, and Defaults gives the built-in
// values). Cancel puts back what the page found when it first showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/info_page.h"
#include "core/profile/number_format.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/property_sheet2.h"
#include "shell/prefs/default_records.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orvx {

inline constexpr int kSpiceTypeTemplate = 301, kCirFormatTemplate = 3421, kCirViewTemplate = 3401,
                     kCirInfoTemplate = 2800, kCirToolBarTemplate = 10187;
inline constexpr int kCirPageDefaultsButton = 1348, kCirPageSaveDefaultButton = 1349;
// Radios of the dialects, 19601 SPICE2G to 19606 AMBIGUOUS and 19607 none chosen.
inline constexpr int kSpiceTypeFirstRadio = 19601, kSpiceTypeRadioCount = 7;

// ---------------------------------------------------------------- SPICE type

class CSpiceTypePage : public CPropertyPage2 {
 public:
  explicit CSpiceTypePage(std::int32_t* dialect);
  // The radio of that dialect clicked (as a user does).
  void Choose(int radioId);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  std::int32_t* dialect_;
  std::int32_t kept_ = 0;
  QButtonGroup* radios_ = nullptr;
};

// ---------------------------------------------------------------- formats

// Node voltage, path delay, warning and grid-text formula, in that order.
inline constexpr int kCirFormatCount = 4;
inline constexpr int kCirFormatButtons[kCirFormatCount] = {3424, 3423, 3425, 3426};
inline constexpr int kCirFormatLabels[kCirFormatCount] = {3434, 3433, 3435, 3436};

class CCirFormatPage : public CPropertyPage2 {
 public:
  // formats: the four records edited; defaults: the program defaults.
  CCirFormatPage(FormatSpec* formats, FormatSpec* const* defaults, bool defaultsMode);
  const FormatSpec& Format(int i) const { return shown_[i]; }
  // The record changed as the format dialog would (tests; the button runs
  // the dialog).
  void SetFormat(int i, const char* text);
  void OnDefaults();
  void OnSaveAsDefault();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowLabels();
  FormatSpec* formats_;
  FormatSpec* const* defaults_;
  bool defaultsMode_;
  FormatSpec shown_[kCirFormatCount]{};
  FormatSpec kept_[kCirFormatCount]{};
  QLabel* labels_[kCirFormatCount] = {};
};

// ---------------------------------------------------------------- view

// Where the view page's values live (a document's, or the defaults).
struct CirViewTarget {
  std::int32_t* gridUser = nullptr;
  std::int32_t* graphPaper = nullptr;
  std::vector<std::string>* shapeGroups = nullptr;
  std::int32_t* rms = nullptr;
  std::int32_t* average = nullptr;
  std::int32_t* peak = nullptr;
  std::int32_t* voltage = nullptr;
  std::int32_t* measure = nullptr;  // 0 last, 1 RMS, 2 average, 3 peak
};
struct CirViewValues {
  std::int32_t gridUser = 10, graphPaper = 6;
  std::vector<std::string> shapeGroups;
  std::int32_t rms = 0, average = 0, peak = 0, voltage = 0, measure = 0;
  bool operator==(const CirViewValues&) const = default;
};
CirViewValues ReadViewTarget(const CirViewTarget& target);
void WriteViewTarget(const CirViewTarget& target, const CirViewValues& values);
// The built-in values: 10, 6, "Main" and the loaded shape groups, no
// measurements.
CirViewValues BuiltInViewValues();
// The bold-grid interval held to 1..500, the graph-paper one to an even
// 2..500.
std::int32_t ClampBoldGrid(long typed);
std::int32_t ClampGraphPaper(long typed);

inline constexpr int kViewBoldGridEdit = 3403, kViewGraphPaperEdit = 3410, kViewGroupList = 3402,
                     kViewGroupUp = 3404, kViewGroupDown = 3405, kViewRmsCheck = 3406, kViewAverageCheck = 3407,
                     kViewPeakCheck = 3408, kViewVoltageCheck = 3409, kViewFirstMeasureRadio = 3415;

class CCirViewPage : public CPropertyPage2 {
 public:
  CCirViewPage(CirViewTarget target, CirViewTarget defaults, bool defaultsMode);
  // The values the controls show.
  CirViewValues Shown() const;
  void MoveGroup(int step);
  void OnDefaults();
  void OnSaveAsDefault();
  bool Opened() const { return Initialised(); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Show(const CirViewValues& values);
  void ApplyEnableRule();
  void Modified();
  CirViewTarget target_, defaults_;
  bool defaultsMode_;
  CirViewValues kept_;
  bool filling_ = false;
  QLineEdit* boldGrid_ = nullptr;
  QLineEdit* graphPaper_ = nullptr;
  QListWidget* groups_ = nullptr;
  QCheckBox* checks_[4] = {};
  QRadioButton* radios_[4] = {};
};

// ---------------------------------------------------------------- Info page

inline constexpr int kInfoFirstCheck = 2801;

class CCTInfoPage : public CPropertyPage2 {
 public:
  // documentKind 1 circuit, 2 text: whose program defaults the page uses.
  CCTInfoPage(InfoPageFlags* flags, int documentKind, bool defaultsMode);
  const InfoPageFlags& Shown() const { return shown_; }
  void OnDefaults();
  void OnSaveAsDefault();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Show();
  InfoPageFlags* flags_;
  int documentKind_;
  bool defaultsMode_;
  InfoPageFlags shown_{}, kept_{};
  QCheckBox* checks_[kInfoPageFlagCount] = {};
};

}  // namespace orvx
