#include "desktop/windows/dialogs/preference_dialog.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "circuit/cir_thread.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/run_warnings.h"
#include "desktop/gui/dialog_host.h"
#include "plots/limits/limits_dialog.h"
#include "schematic/grid_text_formulas.h"
#include "schematic/standard_values/standard_value_fitter.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preferences_section.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/dialogs/panel_pref_pages.h"
#include "desktop/windows/tools/pref_combinations_page.h"
#include "desktop/windows/dialogs/pref_frame_pages.h"
#include "desktop/windows/dialogs/pref_language_thread_pages.h"
#include "desktop/windows/dialogs/pref_option_pages.h"
#include "desktop/windows/dialogs/pref_shortcut_page.h"
#include "desktop/windows/dialogs/preference_pages.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/tool_bar_customise.h"

namespace orvx {
namespace {

PointI g_preferencesPosition{-1, -1};
int g_preferencesPage = 0;

std::string Text(int id, const char* fallback) {
  char text[100];
  LoadResText(text, sizeof text, id);
  return *text ? std::string(text) : std::string(fallback);
}

}  // namespace

CPreferenceDlg::CPreferenceDlg(QWidget* parent)
    : CTreePropertySheet(Text(kPreferencesCaption, "Preferences"), &g_preferencesPosition, parent,
                         &g_preferencesPage) {
  const std::string options = Text(kPreferencesOptionsGroup, "Options");
  AddPage(new CPrefOptionsGeneralPage, options);
  AddPage(new CPrefOptionsAnalysisPage, options);
  AddPage(new CPrefOptionsCircuitPage, options);
  AddPage(new CPrefShortcutPage);
  AddPage(new CMainToolBarsPage(MainFrame()));
  AddPage(new CPrefPalettesPage);
  AddPage(new CPrefRainbowPage);
  AddPage(new CPrefStatusBarPage);
  AddPage(new CPrefPanelPage);
  AddPage(new CPrefWindowTabPage);
  AddPage(new CPrefErrorWindowPage);
  AddPage(new CPaletteNamesPage);
  AddPage(new CPrefSavePage);
  AddPage(new CPrefWarningPage);
  AddPage(new CPrefDYKPage);
  AddPage(new CPrefStylePage);
  AddPage(new CPrefCombinationsPage);
  AddPage(new CPrefSliderPage);
  AddPage(new CPrefLanguagePage);
  AddPage(new CPrefThreadPage);
}

bool CPreferenceDlg::OnInitDialog() {
  CTreePropertySheet::OnInitDialog();
  if (QTreeWidgetItem* root = Tree()->topLevelItem(0)) root->setExpanded(true);
  InstallPreferenceHints(*this);
  return true;
}

void CPreferenceDlg::OnOK() {
  CTreePropertySheet::OnOK();
  // A page may have kept the dialog open; then nothing is applied yet.
  if (result() == 1) RefreshCircuitWindows();
}

void CPreferenceDlg::OnApplyNow() {
  CTreePropertySheet::OnApplyNow();
  RefreshCircuitWindows();
}

void CPreferenceDlg::OnCancel() {
  const bool applied = Applied();
  CTreePropertySheet::OnCancel();
  // Windows follow only what Apply had made live.
  if (applied) RefreshCircuitWindows();
}

int PreferenceHintId(const CTreePropertySheet& sheet, const QWidget* control) {
  if (!control) return 0;
  QTreeWidget* tree = sheet.Tree();
  if (control == tree || control == tree->viewport()) {
    const QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFromGlobal(QCursor::pos()));
    if (!item) item = tree->currentItem();
    const auto* page = item ? static_cast<const CPropertyPage2*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    return page ? page->TemplateId() : 0;
  }
  // Over the shortcut page's list: the selected command's own prompt.
  for (const QWidget* w = control; w; w = w->parentWidget())
    if (const auto* list = dynamic_cast<const CShortcutListBox*>(w)) {
      const QListWidgetItem* item = list->currentItem();
      const int row = item ? item->data(Qt::UserRole).toInt() : -1;
      if (row >= 0 && row < static_cast<int>(CommandTable().size()))
        return CommandTable()[static_cast<std::size_t>(row)].id;
      break;
    }
  for (const QWidget* w = control; w; w = w->parentWidget())
    if (const auto* page = dynamic_cast<const CPropertyPage2*>(w)) {
      const int id = page->GetHintID(control);
      return id == kStatusBarHint ? kStatusBarPrompt : page->PromptOf(id);
    }
  return CPropertySheet2::ButtonPrompt(control->objectName().toInt());
}

void InstallPreferenceHints(CTreePropertySheet& sheet) {
  if (sheet.HintBar() || !DialogHost().StatusBarShown()) return;
  CTreePropertySheet* owner = &sheet;
  sheet.CreateHintBar([owner](const QWidget* focused) { return PreferenceHintId(*owner, focused); });
  // Hovering over the tree names the page under the cursor.
  QTreeWidget* tree = sheet.Tree();
  tree->setMouseTracking(true);
  QObject::disconnect(tree, &QTreeWidget::itemEntered, nullptr, nullptr);
  QObject::connect(tree, &QTreeWidget::itemEntered, &sheet, [owner](QTreeWidgetItem* item) {
    const auto* page = item ? static_cast<const CPropertyPage2*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    if (owner->HintBar() && page) owner->HintBar()->ShowPrompt(page->TemplateId());
  });
}

void FollowStatusBarPreference(CPropertySheet2& sheet) {
  auto* tree = dynamic_cast<CTreePropertySheet*>(&sheet);
  if (DialogHost().StatusBarShown()) {
    if (tree) InstallPreferenceHints(*tree);
  } else {
    sheet.RemoveHintBar();
  }
}

void RefreshCircuitWindows() {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (auto* schematic = dynamic_cast<CCirDoc*>(doc); schematic && schematic->view) {
      // Formula grid texts may read preferences; a dynamic display keeps its own.
      if (CurrentAnalysis().dynamicMode < 0) EvaluateGridTextFormulas(schematic->circuit, false);
      // The warnings of the last run are written in the formats now set.
      if (CSchematicRunDoc* run = ExistingSchematicRunDocument(*schematic)) EvaluateRunWarnings(*run);
    }
  ForEachDocumentWindow(kWindowsInvalidate, nullptr);
}

int OpenPreferences(QWidget* parent, bool onCombinations) {
  CloseAnalysisLimitsDlg();
  if (onCombinations) g_preferencesPage = kCombinationsPageIndex;
  int result = 0;
  {
    CPreferenceDlg sheet(parent);
    result = sheet.DoModal();
  }
  // The browser's group names follow the "Bold Group Names" preference.
  ApplyBoldGroupNames();
  // What the pages changed is kept at once, whatever the outcome.
  SaveSettings();
  if (MainStatusBar* status = MainStatus()) {
    status->settings.clock = MainWindowSettings().statusBarShowTime != 0;
    status->UpdateClockTimer();
  }
  return result;
}

void InstallCombinationsPageOpener() {
  SetCombinationsPageOpener([] { OpenPreferences(QApplication::activeWindow(), true); });
}

}  // namespace orvx
