// The component editor's tool dialogs: one cost and power for a part kind
// (3141), the parts list export (448) and the shape aliases of a
// definition (345), with the editor commands that run them (Move Parts is
// the group move dialog's, component_editor_dialogs.h). What they do
// to the libraries is component_library_tools.h's.
#pragma once

#include <span>
#include <string>

#include "circuit/component_def.h"
#include "desktop/gui/dialog2.h"

class QComboBox;

namespace orvx {

class ComponentLibrary;
struct ComponentEditorData;

inline constexpr int kCostPowerTemplate = 3141;
inline constexpr int kPartsListTemplate = 448;
inline constexpr int kShapeAliasTemplate = 345;

class CCompSetDlg : public CDialog2 {
 public:
  explicit CCompSetDlg(QWidget* parent);
  bool OnCommand(int id) override;
  bool changed = false;

 protected:
  bool OnInitDialog() override;

 private:
  void UpdateApply();
  void Apply();
};

class CCompListDlg : public CDialog2 {
 public:
  CCompListDlg(ComponentLibrary& library, QWidget* parent);
  bool OnCommand(int id) override;
  std::string fileName;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void CheckGroup(std::span<const int> ids, int on);
  ComponentLibrary& library_;
};

class CCompShapeAliasDlg : public CDialog2 {
 public:
  CCompShapeAliasDlg(ComponentDef& def, QWidget* parent);
  bool OnCommand(int id) override;
  int lastAlias = -1;
  const ComponentDef& Working() const { return working_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillAliasList();
  void FillAliasNameCombo();
  void UpdateButtons();
  std::string AliasText() const;
  std::string ShapeText() const;
  ComponentDef& def_;
  ComponentDef working_;
};

// Fills the combo box with the definition's alias names (each once).
void AddAliasNamesToCombo(QComboBox* combo, const ComponentDef& def);

// The editor's commands: set cost and power (true when anything changed),
// the parts list of the current library (written and opened), find a part
// (the one found, null for none), the aliases of the current part (false
// when cancelled; else *lastAlias is the alias to select, -1 for none).
bool RunCostPowerDialog(QWidget* parent);
void RunPartsListDialog(ComponentEditorData& editor, QWidget* parent);
ComponentDef* RunEditorFindDialog(QWidget* parent);
bool RunShapeAliasDialog(ComponentEditorData& editor, QWidget* parent, int* lastAlias);

}  // namespace orvx
