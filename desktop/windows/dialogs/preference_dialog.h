// The preferences dialog (Options > Preferences): a tree sheet of twenty
// pages - the table-driven options, the shortcuts, tool bars, palette,
// rainbow colours, status bar, panel, window tabs, error window, component
// palettes, saving, warnings, hints, styles, standard values, sliders,
// language and threads. After OK, Apply or Cancel the open windows are
// brought up to date; the settings file is saved when the dialog closes.
#pragma once

#include "desktop/gui/tree_property_sheet.h"

class QWidget;

namespace orvx {

inline constexpr int kPreferencesCaption = 19628;
inline constexpr int kPreferencesOptionsGroup = 19627;
inline constexpr int kStatusBarHint = 18174, kStatusBarPrompt = 18432;
// The tree order's page of the standard-value settings.
inline constexpr int kCombinationsPageIndex = 16;

class CPreferenceDlg : public CTreePropertySheet {
 public:
  explicit CPreferenceDlg(QWidget* parent);
  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 protected:
  bool OnInitDialog() override;
};

// The prompt a preferences sheet's hint line shows for a control: a tree
// item's page template, the selected command over the shortcut list, 18432
// for the status-bar check 18174, else the page's hint for the control.
int PreferenceHintId(const CTreePropertySheet& sheet, const QWidget* control);
// The sheet's hint line while the "Status Bar" preference is on.
void InstallPreferenceHints(CTreePropertySheet& sheet);
// The hint line made or taken away to follow the "Status Bar" preference.
void FollowStatusBarPreference(CPropertySheet2& sheet);

// The open windows after the preferences changed: the schematics' formula
// grid texts evaluated again (not during a dynamic display), every document
// window repainted.
void RefreshCircuitWindows();

// The command: the analysis limits dialog closed, the dialog run (with
// onCombinations on the standard-value settings page), the settings saved
// and the status-bar clock set. The sheet's result (1 OK).
int OpenPreferences(QWidget* parent, bool onCombinations);
// Makes OpenCombinationsPage (asked by the fit dialog and by the question
// about a very large combination table) open the dialog on that page.
void InstallCombinationsPageOpener();

}  // namespace orvx
