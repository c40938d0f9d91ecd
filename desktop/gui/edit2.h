// The program's edit fields: a context menu with the clipboard list (texts
// the user keeps for pasting), and an edit on a property page whose Esc
// cancels the sheet.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/report/report_message.h"  // kCmdUndo
#include "desktop/gui/dialog_host.h"    // kCmdSelectAll

namespace orvx {

inline constexpr int kCmdFirstListEntry = 12152;
inline constexpr int kCmdLastListEntry = 12173;
// More entries than this are chosen in the list's own dialog.
inline constexpr int kMaxListEntriesInMenu = 22;

// The clipboard list as the edit fields use it: plain texts. Its owner
// registers the real list; the default holds nothing.
class ITextEntryList {
 public:
  virtual ~ITextEntryList() = default;
  virtual std::vector<std::string> EntryNames() { return {}; }
  // The n-th text entry (from 0), as plain text; empty when none.
  virtual std::string NthText(int /*n*/) { return {}; }
  // Lets the user choose an entry; empty on cancel.
  virtual std::string PickText(QWidget* /*parent*/) { return {}; }
  virtual void AddText(QWidget* /*parent*/, const std::string& /*text*/) {}
  // Lets the user choose an entry of the kind mask in the list's dialog:
  // its list index, -1 on cancel (the default has no dialog).
  virtual int PickEntry(QWidget* /*parent*/, int /*mask*/) { return -1; }
};
ITextEntryList& TextEntryList();
void SetTextEntryList(ITextEntryList* list);  // null: the empty default

// The Edit entries of an edit field's context menu (Undo, Redo when
// offered, Cut, Copy, the clipboard list, Delete, Select All), each running
// `run` with its command id.
struct EditFieldMenuState {
  bool editable = true, selected = false, canUndo = false;
  bool withRedo = false, canRedo = false;
};
void AddEditMenuEntries(QMenu* menu, const EditFieldMenuState& state, const std::function<void(int)>& run);

class CEdit2 : public QLineEdit {
 public:
  explicit CEdit2(QWidget* parent = nullptr) : QLineEdit(parent) {}
  // Runs a command of the context menu; false for ids it does not know.
  bool OnCommand(int id);
  // The context menu as it would open now (the caller owns it).
  QMenu* BuildContextMenu();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class CPageEdit : public CEdit2 {
 public:
  using CEdit2::CEdit2;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orvx
