// The Package Editor (20400) and its find-package dialog (17316): the
// window over PackageEditorModel. The library combo with its tool bar of
// file commands, the letter tabs over the checked package list, the
// package's names, and 32 rows of the pin table (gate, component pin, pin
// name) scrolled over the package's pins.
#pragma once

#include <string>

#include "core/commands/command_handlers.h"
#include "desktop/gui/dialog2.h"
#include "schematic/library/package_editor_model.h"

class QComboBox;
class QListWidget;
class QScrollBar;
class QTabBar;
class QToolButton;

namespace orvx {

inline constexpr int kPackageList = 20409;
inline constexpr int kPackagePinScroll = 20410;
inline constexpr int kPackageTabs = 20416;
inline constexpr int kPackageLibraryCombo = 20434;
inline constexpr int kPackageNameCombo = 20420;
inline constexpr int kPackagePinCount = 20402;
inline constexpr int kPackageComponentName = 20404;
inline constexpr int kPackageCount = 20407;
inline constexpr int kPackageGateLabel = 20413;
inline constexpr int kPackageFirstFormat = 20421;
inline constexpr int kPackageRowLabel = 5000;
inline constexpr int kPackageRowGate = 6000;
inline constexpr int kPackageRowPin = 7000;
inline constexpr int kPackageRowName = 8000;
inline constexpr int kPackageFindTemplate = 17316;

class CPackageEditDlg : public CDialog2 {
 public:
  explicit CPackageEditDlg(QWidget* parent);
  ~CPackageEditDlg() override;
  bool OnCommand(int id) override;
  PackageEditorModel& Model() { return model_; }
  QListWidget* List() const { return list_; }
  QTabBar* Tabs() const { return tabs_; }
  QScrollBar* PinScroll() const { return scroll_; }
  QToolButton* ToolButton(int command) const;
  int VisibleRows() const { return visibleRows_; }
  // Everything shown again from the model.
  void RefreshControls();
  void UpdateButtons();

 protected:
  bool OnInitDialog() override;
  void OnOK() override { CloseEditor(); }
  void OnCancel() override { CloseEditor(); }
  void resizeEvent(QResizeEvent* event) override;
  // The editor's file and find commands answer their user shortcuts first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InstallCommands();
  void CreateRows();
  void BuildToolBar();
  void FillLibraryCombo();
  void FillNameCombo();
  void RefreshLibrary();
  void RebuildTabs();
  void RebuildList();
  void ShowPackage(PackageDef* p);
  void LayOut();
  int RowsThatFit() const;
  // The save question for the library; false on Cancel.
  bool AskSaveChanges(int library, bool withCancel);
  void CloseEditor();
  void OnNewPackage(bool gates);
  void OnCopyToComponents();
  void OnDelete();
  void OnFind();
  void OnNewFile();
  void OnLoadFile();
  void OnMergeFile();
  void OnRemoveFile();
  void OnSaveAs();
  void OnShowComponent();
  void OnLibraryChosen(int index);
  void OnCheckChanged(int row);
  void OnPinCount();
  void OnRename(const std::string& name, bool addToList);

  PackageEditorModel model_;
  QListWidget* list_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QWidget* bar_ = nullptr;
  int visibleRows_ = 1;
  bool filling_ = false;
  CommandHandlers commands_;
};

class CFindPackageDlg : public CDialog2 {
 public:
  CFindPackageDlg(const std::string& text, QWidget* parent);
  PackageDef* result = nullptr;
  std::string text;
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill();
  void ShowFile();
};

// The main window's command 20400: the editor runs modally.
void RunPackageEditorWindow();
// The window each library command of this layer opens, installed as the
// program's.
void InstallLibraryDialogs();

}  // namespace orvx
