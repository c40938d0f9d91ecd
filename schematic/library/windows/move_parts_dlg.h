// The component editor's Move Parts: the definitions of a source group
// (chosen in the left tree) moved into the group chosen in the right tree,
// which may get new groups, in any library that can be written. The moves
// are the tree's own (component_tree_operations.h); `changed` tells the
// editor to show its tree again.
#pragma once

#include "platform/gui/dialog2.h"
#include "schematic/library/component_editor_data.h"

class QTreeWidget;

namespace orvx {

class CMovePartsDlg : public CDialog2 {
 public:
  CMovePartsDlg(ComponentEditorData& editor, QWidget* parent);
  bool OnCommand(int id) override;
  bool changed = false;
  QTreeWidget* SourceTree() const;
  QTreeWidget* TargetTree() const;
  QTreeWidget* List() const;

 protected:
  bool OnInitDialog() override;

 private:
  void FillTrees();
  void FillList(const ComponentDef* only);
  void UpdateMoveButton();
  ComponentGroup* TargetGroup() const;
  void OnNewGroup();
  void OnMove();
  ComponentEditorData& editor_;
  ComponentGroup* source_ = nullptr;
  bool filling_ = false;
};

// Runs the dialog modally over the editor's selection; whether anything moved.
bool RunMovePartsDialog(ComponentEditorData& editor, QWidget* parent);

}  // namespace orvx
