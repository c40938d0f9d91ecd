// The component import wizard of the component editor (its Import Wizard
// command): the library file and its choices, the suffix rewrite, then the
// scan's log; Finish adds the parts and installs the file. The template
// chooser the scan asks when several shapes fit.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "schematic/library/component_import.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace orvx {

class CComponentPreview;
class ComponentEditorData;
class ComponentLibrary;

class CCompTemplateDlg : public QDialog {
 public:
  CCompTemplateDlg(const ComponentDef& entry, const std::vector<ComponentDef*>& rows, int preselected,
                   QWidget* parent);
  ComponentDef* Chosen() const { return chosen_; }

 private:
  void Record();
  QTreeWidget* list_;
  QWidget* previewArea_ = nullptr;  // where the preview window goes
  std::vector<ComponentDef*> rows_;
  ComponentDef* chosen_ = nullptr;
};

class CCompImportSheet : public QDialog, public ITemplateChooser {
 public:
  CCompImportSheet(ComponentLibrary* target, int groupId, QWidget* parent);
  bool AnythingAdded() const { return anythingAdded_; }
  int Choose(const ComponentDef& entry, const std::vector<ComponentDef*>& rows, int preselected,
             ComponentDef** chosen) override;

 private:
  void ShowPage(int index);
  void OnNext();
  void OnBack();
  void OnFinish();
  void OnBrowse();
  void OnAppendSuffix();
  void TakeFields();
  void RunScan(int add);

  ComponentLibrary* target_;
  int groupId_;
  bool anythingAdded_ = false;
  QStackedWidget* pages_;
  QLineEdit* path_;
  QCheckBox* copy_;
  QCheckBox* importAll_;
  QLineEdit* memo_;
  QListWidget* suffixLog_;
  QLineEdit* suffix_;
  QListWidget* scanLog_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
  std::vector<std::string> displayLog_;
};

// Import Wizard over the editor's selection: the current group, else the
// current component's group. True when parts were added.
bool RunComponentImportWizard(ComponentEditorData& editor, QWidget* parent);

}  // namespace orvx
