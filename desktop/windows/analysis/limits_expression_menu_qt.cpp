/*
 * Builds the expression popup menu from a tree of nodes, runs it under a control and puts the
 * chosen text into a line edit or a rich text edit. The menu yields only a command id; the
 * choosers open a modal dialog for an id and return its text, or nothing on cancel. The edit
 * target remembers the selection from when it was made, so the insertion does not depend on what
 * happens to the widget's selection while a menu or dialog is open.
 */
#include "desktop/windows/analysis/limits_expression_menu_qt.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

#include "core/services/report_host.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/windows/analysis/limit_functions_dlg.h"
#include "desktop/windows/analysis/limits_node_list_dlg.h"

namespace orvx {
namespace {

// Recurses once per popup level. Only leaf items carry an id and an enabled state; the id travels
// as the action's data and is read back after the menu has run.
void AddItems(QMenu* menu, const ExprMenuNode& tree) {
  for (const ExprMenuNode& node : tree.children) {
    if (node.columnBreak) menu->addSeparator();
    if (node.popup) {
      QMenu* sub = menu->addMenu(QString::fromStdString(node.text));
      AddItems(sub, node);
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdString(node.text));
    action->setData(node.id);
    action->setEnabled(node.enabled);
  }
}

// The main window is disabled while a chooser runs from the limits dialog.
class MainWindowLock {
 public:
  // Locks only when the owner is the limits dialog the host currently reports; a null owner never
  // locks. The outcome is remembered, so the destructor enables the main window only if this
  // object disabled it.
  explicit MainWindowLock(QWidget* owner) {
    IReportHost& host = Services::ReportHost();
    locked_ = owner && static_cast<void*>(host.CurrentLimitsDialog()) == static_cast<void*>(owner);
    if (locked_) host.EnableMainWindow(false);
  }
  ~MainWindowLock() {
    if (locked_) Services::ReportHost().EnableMainWindow(true);
  }

 private:
  bool locked_ = false;
};

}  // namespace

QMenu* MakeExpressionQMenu(const ExprMenuNode& tree, QWidget* parent) {
  auto* menu = new QMenu(parent);
  AddItems(menu, tree);
  return menu;
}

// With both widgets given, the line edit wins and the rich edit is dropped. A line edit without a
// selection reports a start of -1, hence the cursor position instead; a text cursor without one
// has equal ends, which gives length 0.
EditExpressionTarget::EditExpressionTarget(QLineEdit* line, QTextEdit* rich)
    : line_(line), rich_(line ? nullptr : rich) {
  if (line_) {
    start_ = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    length_ = line_->hasSelectedText() ? static_cast<int>(line_->selectedText().size()) : 0;
  } else if (rich_) {
    const QTextCursor cursor = rich_->textCursor();
    start_ = cursor.selectionStart();
    length_ = cursor.selectionEnd() - cursor.selectionStart();
  }
}

// QRect's bottom is its last row inside, so + 1 is the first row below. An item at x 100, y 20, 40
// wide and 10 high has centre x 119 and bottom 29; a menu 60 wide goes to (89, 30).
QPoint MenuPositionUnder(const QRect& item, const QSize& menu) {
  return {item.center().x() - menu.width() / 2, item.bottom() + 1};
}

int ExecExpressionMenu(const ExprMenuNode& tree, QWidget* owner, const QRect& item) {
  QMenu* menu = MakeExpressionQMenu(tree, owner);
  // Without an owner the item's rectangle is taken as screen coordinates already.
  const QRect global(owner ? owner->mapToGlobal(item.topLeft()) : item.topLeft(), item.size());
  QAction* chosen = menu->exec(MenuPositionUnder(global, menu->sizeHint()));
  // 0 means the menu was dismissed, so no command may use it as its id. The id is read before the
  // menu is deleted, because the menu owns its actions.
  const int id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  return id;
}

std::string EditExpressionTarget::Text() const {
  if (line_) return line_->text().toStdString();
  if (rich_) return rich_->toPlainText().toStdString();
  return {};
}

void EditExpressionTarget::ReplaceSelection(const std::string& text) {
  const QString inserted = QString::fromStdString(text);
  if (line_) {
    line_->setSelection(start_, length_);
    line_->insert(inserted);
  } else if (rich_) {
    // The rich edit's own signals are held back during the change; the line edit above still emits
    // its signals.
    const QSignalBlocker quiet(rich_);
    QTextCursor cursor = rich_->textCursor();
    cursor.setPosition(start_);
    cursor.setPosition(start_ + length_, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    rich_->setTextCursor(cursor);
  }
  // A second choice goes after this one.
  start_ += static_cast<int>(inserted.size());
  // The start moves by the QString length, the unit the widgets count positions in, not by UTF-8
  // bytes. Replacing 3 characters at 4 with a text of 6 leaves the start at 10 and nothing
  // selected.
  length_ = 0;
}

void EditExpressionTarget::SetText(const std::string& text) {
  if (line_) {
    // An equal text is not set again, since setText would move the cursor to the end and drop the
    // selection.
    if (line_->text().toStdString() != text) line_->setText(QString::fromStdString(text));
  } else if (rich_) {
    const QSignalBlocker quiet(rich_);
    rich_->setPlainText(QString::fromStdString(text));
  }
}

void EditExpressionTarget::Focus() {
  if (line_) line_->setFocus();
  if (rich_) rich_->setFocus();
}

std::optional<std::string> DialogExpressionChooser::PickFromList(int group, int id,
                                                                 const std::string& menuText) {
  (void)menuText;
  const ExprMenuNode* item = menu_ ? menu_->Find(id) : nullptr;
  CLimitFunctionsDlg dialog(group, id, owner_, item ? item->text : menuText);
  // Declared after the dialog and so destroyed before it: the main window is enabled again while
  // the dialog object still exists.
  const MainWindowLock lock(owner_);
  if (dialog.DoModal() != kIdOk) return std::nullopt;
  return dialog.Result();
}

std::optional<std::string> DialogExpressionChooser::PickNode(int kind, int id, const std::string&) {
  CNodeListDlg dialog(kind, true, id, owner_, menu_, facts_);
  const MainWindowLock lock(owner_);
  if (dialog.DoModal() != kIdOk) return std::nullopt;
  return dialog.Result();
}

bool PickFromListDialog(QWidget* owner, IExpressionTarget& target, int group, int id,
                        const ExprMenuNode* menu, const LimitsCircuitFacts& facts) {
  DialogExpressionChooser chooser(owner, menu, facts);
  std::optional<std::string> chosen = chooser.PickFromList(group, id, "");
  // Only a cancelled dialog stops here. An empty text accepted with OK still counts as chosen and
  // replaces the selection.
  if (!chosen) return false;
  target.ReplaceSelection(*chosen);
  return true;
}

bool PickNodeDialog(QWidget* owner, IExpressionTarget& target, int kind, int id, const ExprMenuNode* menu,
                    const LimitsCircuitFacts& facts) {
  DialogExpressionChooser chooser(owner, menu, facts);
  std::optional<std::string> chosen = chooser.PickNode(kind, id, "");
  if (!chosen) return false;
  target.ReplaceSelection(*chosen);
  return true;
}

}  // namespace orvx
