// The circuit window's find and replace dialog (template 17213, modeless,
// at most one): a find text with its recent list, a replacement with its
// own, whole word, the search kind, the names of that kind and the match
// count; Find steps to the next match, Replace changes the selected one,
// Replace All every match as one undo step. FIND opens it, REPEAT finds
// the next match without it.
#pragma once

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/list_controls.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvx {

class CCirDoc;
class CCirHostView;

inline constexpr int kSchematicFindTemplate = 17213;
inline constexpr int kFindTextBox = 116;
inline constexpr int kFindReplaceBox = 5708;
inline constexpr int kFindWholeWord = 5706;
inline constexpr int kFindMatchCount = 5733;
inline constexpr int kFindNameList = 5709;
inline constexpr int kFindFirstKindButton = 5700;  // 5700-5705, in the kinds' order
inline constexpr int kFindNext = 5710;
inline constexpr int kFindReplace = 5731;
inline constexpr int kFindReplaceAll = 5732;
inline constexpr int kFindClose = 8;

// The name list: Left and Right step to the entry before or after and
// search for it.
class CFindListBox : public CListBoxSort {
 public:
  using CListBoxSort::CListBoxSort;
  std::function<void()> onStep;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class CSchematicFindDlg : public CDialog2 {
 public:
  // The dialog, when open.
  static CSchematicFindDlg* Current();
  // FIND (showDialog) or REPEAT over the circuit window's document.
  static void OnFindCommand(CCirHostView& view, bool showDialog);

  // Controls greyed unless the active window is a circuit window.
  void EnableFindControls();
  void UpdateMatchCount();

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  bool OnCommand(int id) override;

 private:
  explicit CSchematicFindDlg(QWidget* parent);
  ~CSchematicFindDlg() override;
  // The circuit of the active circuit window, null when another is on top.
  static CCirDoc* TopCircuit();
  int Kind() const;
  void SetKind(int kind);
  void KindChanged();
  void FillFindList();
  void FillRecentLists();
  void RecentChosen(int index);
  void ListChosen();
  // The search (or Replace All); the number of matches replaced.
  int RunFind(bool takeReplacement, bool replaceAll, bool restart);
  void OnReplace();
  void Repaint(int hints);
  void Close();

  CComboBox2* findText_ = nullptr;
  CComboBox2* replaceText_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QLabel* count_ = nullptr;
  CFindListBox* list_ = nullptr;
  QRadioButton* kinds_[6] = {};
  QPushButton* find_ = nullptr;
  QPushButton* replace_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
  QPushButton* close_ = nullptr;
  int listKind_ = -1;  // the kind the list was filled for
  bool filling_ = false;
};

}  // namespace orvx
