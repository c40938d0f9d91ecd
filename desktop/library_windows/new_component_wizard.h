// The component editor's Add Part Wizard: type, library file, name, shape,
// memo, palette, display options and name assignment, then Finish adds the
// new definition to the editor's selection and installs its file.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "circuit/component_def.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace orvx {

class CComponentPreview;
class ComponentEditorData;

class CCompNewSheet : public QDialog {
 public:
  CCompNewSheet(ComponentEditorData& editor, QWidget* parent);
  ComponentDef* Added() const { return added_; }

 private:
  void ShowPage(int page);
  bool LeavePage(int page);
  void OnNext();
  void OnBack();
  void OnFinish();
  void FillNames();
  void FillShapes(bool all);
  void ApplyShapeChoice();
  // The preview follows the shape list's current row.
  void ShowShapeChoice();

  ComponentEditorData& editor_;
  ComponentDef newDef_;
  const ComponentDef* template_ = nullptr;
  ComponentDef* added_ = nullptr;
  QStackedWidget* pages_;
  QListWidget* types_;
  QLabel* fileNote_;
  QCheckBox* copy_;
  QLineEdit* file_;
  QLineEdit* name_;
  QListWidget* names_;
  QTreeWidget* shapes_;
  QWidget* previewArea_ = nullptr;  // where the preview window goes
  QLineEdit* memo_;
  QListWidget* palette_;
  QCheckBox* showName_;
  QCheckBox* showPrimary_;
  QCheckBox* showModel_;
  QCheckBox* showAlways_;
  QCheckBox* showValue_;
  QLabel* assignText_;
  QCheckBox* assign_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
};

// Command 12300 of the editor: true when a part was added.
bool RunNewComponentWizard(ComponentEditorData& editor, QWidget* parent);

}  // namespace orvx
