// The component selector over a circuit window: the component types the
// circuit's top-level parts have (the base, shared by dialogs that pick
// parts by type), and the dialog that changes attributes of many parts at
// once. The dialog starts from what is selected in the schematic, stays
// open for further changes, and one undo step "Change Attribute" covers
// every apply until it closes.
#pragma once

#include <string>

#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "desktop/gui/dialog2.h"
#include "schematic/component_selector.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace orvx {

class CCirDoc;
class CCirWindowView;

// Command ATTDISP of the circuit window, and the dialog's template.
inline constexpr int kAttChangeTemplate = 1593;
inline constexpr int kSelectorTypeList = 1604, kSelectorActionList = 1602, kSelectorPartList = 1599,
                     kSelectorAttributeList = 1600, kSelectorValueEdit = 1601, kSelectorNameEdit = 1605,
                     kSelectorColorButton = 1594, kSelectorFontButton = 1598, kSelectorPreview = 1006,
                     kSelectorAllTypes = 1609, kSelectorNoTypes = 1608, kSelectorAllParts = 1607,
                     kSelectorNoParts = 1610, kSelectorAllAttributes = 1606, kSelectorNoAttributes = 1611,
                     kSelectorApply = 12321, kSelectorClose = 8;

class CComponentSelectorDlg : public CDialog2 {
 public:
  CComponentSelectorDlg(int templateId, PointI* positionStore, CCirDoc* document, QWidget* parent);

 protected:
  // The types present, each with its type index as data.
  void FillTypeList();
  std::vector<int> SelectedTypes() const;
  CCirDoc* document_;
  QListWidget* typeList_ = nullptr;
};

class CAttChangeDlg : public CComponentSelectorDlg {
 public:
  CAttChangeDlg(CCirDoc* document, CCirWindowView* view);

  int Action() const { return action_; }
  const DisplayItemNames& ItemNames() const { return items_; }
  QListWidget* List(int id) const;
  // The text the preview draws: the value without surrounding blanks, or
  // "Value" when that leaves nothing.
  QString PreviewText() const;

  void OnActionChange();
  void OnTypeChange();
  void OnComponentChange();
  void OnApply();
  void SelectAll(int listId, bool on);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id) override;
  void reject() override;

 private:
  void SelectFromSelection();
  void FillComponentList();
  void FillAttributeList();
  void UpdateControls();
  void DrawPreview();
  std::vector<ComponentItem*> SelectedParts() const;
  void KeepPosition();

  CCirWindowView* view_;
  int action_ = 0;
  bool undoSaved_ = false;
  FontDesc font_{};
  DisplayItemNames items_;
  QListWidget* actionList_ = nullptr;
  QListWidget* partList_ = nullptr;
  QListWidget* attributeList_ = nullptr;
  QLineEdit* valueEdit_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QPushButton* colorButton_ = nullptr;
  QPushButton* fontButton_ = nullptr;
  QWidget* preview_ = nullptr;
};

}  // namespace orvx
