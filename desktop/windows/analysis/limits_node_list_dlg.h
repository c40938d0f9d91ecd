// The node chooser of the limits dialog (templates 2581 with one circuit
// section, 2582 with several and the section combo 2583): the node names
// of a kind, analog "V" or digital "D", or the analog names of the AC
// output field; OK gives the selected line. Over NodeChooserLines.
#pragma once

#include <string>

#include "desktop/gui/dialog2.h"
#include "plots/limits/limits_expression_menus.h"

class QComboBox;
class QListWidget;

namespace orvx {

inline constexpr int kNodeListOneSection = 2581;
inline constexpr int kNodeListSections = 2582;
inline constexpr int kNodeListSectionCombo = 2583;
inline constexpr int kNodeListBox = 109;

class CNodeListDlg : public CDialog2 {
 public:
  // kind 0 analog, 1 digital; listFlag: lines as "V(name)" or "D(name)";
  // command: the menu item that opened it (its text gives the caption) or
  // 17136 for the AC output field; menu: the menu holding it (may be null).
  CNodeListDlg(int kind, bool listFlag, int command, QWidget* owner, const ExprMenuNode* menu,
               LimitsCircuitFacts facts);
  const std::string& Result() const { return result_; }
  // The section whose names are listed (-1: every enabled one).
  int SelectedSection() const { return section_; }
  // The caption from the menu item's text without its "...".
  static std::string Caption(int command, const ExprMenuNode* menu);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill();
  int kind_;
  bool listFlag_;
  int command_;
  const ExprMenuNode* menu_;
  LimitsCircuitFacts facts_;
  int section_ = -1;
  std::string result_;
  QComboBox* sections_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace orvx
