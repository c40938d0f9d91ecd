// The main window's keys: the program's shortcut tables asked before the
// focused control sees a key, the circuit and plot windows' own keys where
// the main tables leave a key free, and the keys that belong to an edit
// field of a tool dialog or a text edited in place.
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/virtual_keys.h"
#include "desktop/gui/window_management.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "schematic/schematic_commands.h"
#include "shell/documents/ct_view_rules.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/slider_commands.h"

namespace orvx {

bool CMainFrame::PreTranslateKey(int key, Qt::KeyboardModifiers modifiers) {
  // A slider bar with the focus takes its own step keys.
  if (SliderBarFocused()) return false;
  // Alt+F4 closes the program as the File menu's Exit does.
  if (key == Qt::Key_F4 &&
      (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) == Qt::AltModifier &&
      ModalDialogCount() == 0) {
    QTimer::singleShot(0, this, [this] { close(); });
    return true;
  }
  const std::uint16_t code = HotKeyCodeFromQtKey(key, modifiers);
  const int command =
      MainShortcutCommand(code, ModalDialogCount() > 0, AnalysisPlotCurrent(), DynamicAnalysisMode(),
                          [this](int id) { return QueryCommand(*this, id, false).enabled; });
  // The analysis plot views' own keys (cursor keys, Go To, cursor modes)
  // where the main tables leave the key free or greyed.
  if (ModalDialogCount() == 0 && CurrentAnalysis().currentKind >= 0 && CurrentAnalysis().plotDocument &&
      (command == 0 || !QueryCommand(*this, command, false).enabled)) {
    const int own = TableShortcutCommand(code, kShortcutMaskPlotView);
    if (own != 0 && QueryCommand(*this, own, false).enabled) return RunCommand(*this, own);
  }
  const CMDIView* view = ModalDialogCount() == 0 ? GetActiveView() : nullptr;
  // Up and Down nudge the circuit's selected sliders while they are live.
  if (view && view->IsCircuitView() && (key == Qt::Key_Up || key == Qt::Key_Down) &&
      !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) && !IsSearchTextFocused())
    if (auto* document = dynamic_cast<CCirDoc*>(view->Document());
        document && SliderArrowKey(*document, key == Qt::Key_Up))
      return true;
  // The circuit window's own keys, and the navigation keys it shares with
  // the text windows (its Text pages are theirs).
  auto circuitKey = [code] {
    const int own = TableShortcutCommand(code, kShortcutMaskCircuit);
    if (own != 0) return own;
    const int text = TableShortcutCommand(code, kShortcutMaskText);
    return text >= kCmdG3DResetView && text <= kCmdPageRight ? text : 0;
  };
  if (view && view->IsCircuitView()) {
    // A key the main tables leave free may be one of the circuit window's,
    // unless the user is typing into the panel's search box.
    if (command == 0) {
      if (IsSearchTextFocused()) return false;
      const int own = circuitKey();
      return own != 0 && RunCommand(*this, own);
    }
    // So may a key whose command of the main tables is greyed here (F6 fits
    // the schematic, while the plots' Auto Scale shares the key).
    if (!IsSearchTextFocused() && !QueryCommand(*this, command, false).enabled) {
      const int own = circuitKey();
      if (own != 0 && RunCommand(*this, own)) return true;
    }
    // REPEAT and EXITA may share their key: outside an analysis it finds again.
    if (command == kCmdExitAnalysis || command == kCmdRepeat) {
      const int repeat = FindCommandRow(kCmdRepeat), exit = FindCommandRow(kCmdExitAnalysis);
      const std::vector<CommandDef>& rows = CommandTable();
      const bool shared =
          repeat >= 0 && exit >= 0 &&
          KeysShared(rows[static_cast<std::size_t>(repeat)], rows[static_cast<std::size_t>(exit)]);
      return RunCommand(*this, SharedKeyCommand(command, shared, AnalysisPlotCurrent(), false));
    }
  }
  // A text window showing a run's level takes the circuit window's Up Level
  // key (Alt+Up) while the command can act; else its editor moves the caret.
  if (view && view->kind == kKindSpiceText && command == 0 &&
      TableShortcutCommand(code, kShortcutMaskCircuit) == kCmdUpLevel &&
      QueryCommand(*this, kCmdUpLevel, false).enabled)
    return RunCommand(*this, kCmdUpLevel);
  // A key whose command is greyed goes on to the focused control (the
  // editors take their own keys then).
  return command != 0 && RunCommand(*this, command);
}

namespace {

// A key that types into the focused edit field of a tool dialog: a
// character (Shift allowed), an editing key or one of the editors' own
// chords (select all, copy, paste, undo...). It belongs to the field, not
// to the shortcuts of the windows behind the dialog ("3m" typed as a time
// range must not lose its "m" to a schematic or plot key, nor Ctrl+A
// select the schematic's parts). The edit box of an editable combo box
// (the calculator's expression) is such a field too.
bool EditFieldTakesKey(QWidget* widget, const QKeyEvent& key) {
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) widget = combo->lineEdit();
  if (!widget || (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QTextEdit*>(widget) &&
                  !qobject_cast<QPlainTextEdit*>(widget)))
    return false;
  if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->isReadOnly()) return false;
  for (const QKeySequence::StandardKey own :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
    if (key.matches(own)) return true;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      break;
  }
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    // The same event seen again on a parent of the widget it was last seen
    // on is one going up the parents; an event at the same address on the
    // same widget is a new key.
    const bool seen = event == lastKey_ && key->timestamp() == lastKeyTime_ && widget && lastKeyWidget_ &&
                      widget != lastKeyWidget_ && widget->isAncestorOf(lastKeyWidget_);
    if (!seen && window && (window == this || window == CurrentToolDialog())) {
      lastKey_ = event;
      lastKeyTime_ = key->timestamp();
      lastKeyWidget_ = widget;
      // Edit fields on the pages of a tabbed bar take their keys first.
      if (TabBarTakesKeyDirectly(widget, *key)) return QMainWindow::eventFilter(watched, event);
      if (window != this && EditFieldTakesKey(widget, *key)) return QMainWindow::eventFilter(watched, event);
      // A text edited in place on a schematic takes every key itself.
      for (QWidget* w = widget; w; w = w->parentWidget())
        if (dynamic_cast<CInPlaceTextEdit*>(w)) return QMainWindow::eventFilter(watched, event);
      if (PreTranslateKey(key->key(), key->modifiers())) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace orvx
