// The preferences' Shortcuts page: every command of the command table with
// its image, its menu path and its first shortcut; a key field that
// captures a key combination and lists the commands already using it;
// assigning and removing shortcuts and choosing or resetting button
// images. Its edits go straight into the command table (Cancel keeps
// them); the accelerators and menu texts follow on OK.
#pragma once

#include <QLineEdit>

#include "core/commands/command_table.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/property_sheet2.h"

class QComboBox;

namespace orvx {

inline constexpr int kPrefShortcutTemplate = 10192;
inline constexpr int kShortcutFilter = 1748, kShortcutCombo = 1749, kShortcutKeyField = 1750,
                     kShortcutConflicts = 1751, kShortcutAssign = 1752, kShortcutRemove = 1753,
                     kShortcutCommands = 1754, kShortcutDefaults = 1755, kShortcutResetImage = 1756,
                     kShortcutChooseImage = 1757;

// The key field: shows the combination last pressed in it; Enter, Esc and
// Space are captured as keys like any other.
class CShortcutHotKeyCtrl : public QLineEdit {
 public:
  explicit CShortcutHotKeyCtrl(QWidget* parent);
  HotKeyCode Code() const { return code_; }
  void SetCode(HotKeyCode code);
  std::function<void()> changed;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  HotKeyCode code_ = 0;
};

// The command list: the command's image at the left, its path, and its
// shortcut at the right edge.
class CShortcutListBox : public CListBox2 {
 public:
  explicit CShortcutListBox(QWidget* parent);
  void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) override;
  int ItemHeight() const override { return 26; }
};

class CPrefShortcutPage : public CPropertyPage2 {
 public:
  CPrefShortcutPage();
  CShortcutListBox* Commands() const { return commands_; }
  QListWidget* Conflicts() const { return conflicts_; }
  CShortcutHotKeyCtrl* KeyField() const { return key_; }
  QLineEdit* Filter() const { return filter_; }
  QComboBox* Shortcuts() const { return shortcuts_; }
  // The command-table row of the selected entry, -1 when none.
  int SelectedRow() const;

  void FillCommandList();
  void ShowShortcuts(int row);
  void ShowConflicts();
  void UpdateButtons();
  // code 0 removes the shortcut chosen in the combo box.
  void AssignShortcut(HotKeyCode code);
  void OnSelectConflict();
  void OnChooseImage();
  void OnResetImage();
  void OnRestoreDefaults();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ClearFilter();
  void SelectRow(int row);
  void ApplyToolBars();
  bool changed_ = false;
  bool filling_ = false;
  CShortcutListBox* commands_ = nullptr;
  QListWidget* conflicts_ = nullptr;
  CShortcutHotKeyCtrl* key_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QComboBox* shortcuts_ = nullptr;
  QPushButton *assign_ = nullptr, *remove_ = nullptr, *resetImage_ = nullptr, *chooseImage_ = nullptr;
};

// A command's path as the page lists it: "&" gone, cut at a tab, a
// trailing "..." dropped from a text of at least 4 characters.
std::string ShortcutListText(std::string text);

}  // namespace orvx
