// The limits dialog's expression menus on screen: an item tree as a QMenu
// (each item's action carries its command id), the focused line or text
// edit as the target of a choice, and the choosers long lists open (the
// limit-function chooser and the node list).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

#include "plots/limits/limits_expression_menus.h"

class QLineEdit;
class QMenu;
class QTextEdit;
class QWidget;

namespace orvx {

// The tree as a menu owned by parent; a column break becomes a separator.
QMenu* MakeExpressionQMenu(const ExprMenuNode& tree, QWidget* parent);
// Where a menu of that size opens centred under an item (global
// coordinates).
QPoint MenuPositionUnder(const QRect& item, const QSize& menu);
// Shows the tree centred under the item's rectangle (in owner's
// coordinates); the chosen command id, 0 when none was chosen.
int ExecExpressionMenu(const ExprMenuNode& tree, QWidget* owner, const QRect& item);

// A line edit or a text edit (one of them) as the target; the rich editor
// is changed without change notifications. The selection (or caret) the
// edit had when the target was made is the one a choice replaces, even
// when a chooser window took the focus meanwhile.
class EditExpressionTarget : public IExpressionTarget {
 public:
  EditExpressionTarget(QLineEdit* line, QTextEdit* rich);
  std::string Text() const override;
  void ReplaceSelection(const std::string& text) override;
  void SetText(const std::string& text) override;
  void Focus() override;

 private:
  QLineEdit* line_;
  QTextEdit* rich_;
  int start_ = 0, length_ = 0;  // the kept selection, in characters
};

// The choosers with their windows. The main window is disabled while one
// runs from the limits dialog.
class DialogExpressionChooser : public IExpressionChooser {
 public:
  DialogExpressionChooser(QWidget* owner, const ExprMenuNode* menu, LimitsCircuitFacts facts)
      : owner_(owner), menu_(menu), facts_(std::move(facts)) {}
  std::optional<std::string> PickFromList(int group, int id, const std::string& menuText) override;
  std::optional<std::string> PickNode(int kind, int id, const std::string& menuText) override;

 private:
  QWidget* owner_;
  const ExprMenuNode* menu_;
  LimitsCircuitFacts facts_;
};

// The chooser of a list into the target (its selection replaced on OK);
// false on Cancel.
bool PickFromListDialog(QWidget* owner, IExpressionTarget& target, int group, int id,
                        const ExprMenuNode* menu, const LimitsCircuitFacts& facts);
bool PickNodeDialog(QWidget* owner, IExpressionTarget& target, int kind, int id, const ExprMenuNode* menu,
                    const LimitsCircuitFacts& facts);

}  // namespace orvx
