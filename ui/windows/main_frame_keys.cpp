// The main window's keys: the program's shortcut tables asked before the
// focused control sees a key, the circuit and plot windows' own keys where
// the main tables leave a key free, and the keys that belong to an edit
// field of a tool dialog or a text edited in place.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "catalog/program_globals.h"
#include "core/errors/error_texts.h"
#include "core/files/document_files.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/profile/fill_table.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/utilities/small_texts.h"
#include "engine/analysis/stepping/mc_case_circuits.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "platform/gui/dialog2.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/document_frames.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/new_document_dialog.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/printing.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_management.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/op_methods_dialog.h"
#include "plots/montecarlo/mc_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/plot2d/thin_plot_data.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/view/plot_view_window.h"
#include "schematic/drag_selection.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/component_find.h"
#include "schematic/library/migration.h"
#include "schematic/library/package_editor_model.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/render/cir_window_view.h"
#include "schematic/render/in_place_text_edit.h"
#include "schematic/render/picture_animation.h"
#include "schematic/run_value_labels.h"
#include "schematic/schematic_commands.h"
#include "ui/bars/button_images.h"
#include "ui/bars/command_pictures.h"
#include "ui/bars/document_tabs.h"
#include "ui/bars/prompt_text.h"
#include "ui/bars/toolbar_ids.h"
#include "ui/demo/demo_interpreter.h"
#include "ui/documents/ct_view_rules.h"
#include "ui/documents/document_windows.h"
#include "ui/documents/io_document.h"
#include "ui/documents/schematic_run.h"
#include "ui/documents/untitled_documents.h"
#include "ui/prefs/preference_options.h"
#include "ui/prefs/preferences_section.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/services/autorun/usage_file.h"
#include "ui/settings/settings_file.h"
#include "ui/shell/component_menus.h"
#include "ui/shell/component_palettes.h"
#include "ui/shell/dropped_files.h"
#include "ui/shell/file_commands.h"
#include "ui/shell/frame_commands.h"
#include "ui/shell/idle_work.h"
#include "ui/shell/language_catalogue.h"
#include "ui/shell/menu_builders.h"
#include "ui/shell/sanity_limits.h"
#include "ui/shell/statistics_lines.h"
#include "ui/shell/system_info.h"
#include "ui/shell/update_test.h"
#include "ui/sliders/slider_record.h"
#include "ui/windows/about_dlg.h"
#include "ui/windows/analysis_limits_dlg.h"
#include "ui/windows/animate_options_dlg.h"
#include "ui/windows/calc_dlg.h"
#include "ui/windows/clipboard_list_dlg.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/component_palette_bar.h"
#include "ui/windows/default_properties_sheet.h"
#include "ui/windows/demo_player.h"
#include "ui/windows/document_tab_strip.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/dynamic_modes.h"
#include "ui/windows/error_bar.h"
#include "ui/windows/filter_designer.h"
#include "ui/windows/find_in_files_dlg.h"
#include "ui/windows/frame_dock_state.h"
#include "ui/windows/global_settings_dlg.h"
#include "ui/windows/help_dialogs.h"
#include "ui/windows/ibis_dlg.h"
#include "ui/windows/io_view.h"
#include "ui/windows/main_bar_rows.h"
#include "ui/windows/main_frame.h"
#include "ui/windows/main_tool_bars.h"
#include "ui/windows/mc_case_circuits_dlg.h"
#include "ui/windows/mdl_limits_dlg.h"
#include "ui/windows/mdl_window.h"
#include "ui/windows/measurements_bar.h"
#include "ui/windows/message_pump.h"
#include "ui/windows/monte_carlo_options_dlg.h"
#include "ui/windows/netlist_hold.h"
#include "ui/windows/optimize_command.h"
#include "ui/windows/optimize_dlg.h"
#include "ui/windows/path_delay_dlg.h"
#include "ui/windows/paths_dlg.h"
#include "ui/windows/picture_export.h"
#include "ui/windows/picture_paste.h"
#include "ui/windows/plot_window.h"
#include "ui/windows/preference_dialog.h"
#include "ui/windows/sanity_command.h"
#include "ui/windows/sanity_limits_dlg.h"
#include "ui/windows/side_panel_bar.h"
#include "ui/windows/sizing_tab_bar.h"
#include "ui/windows/slider_commands.h"
#include "ui/windows/state_variables_owner.h"
#include "ui/windows/statistics_dlg.h"
#include "ui/windows/status_bar2.h"
#include "ui/windows/stepping_dlg.h"
#include "ui/windows/text_view.h"
#include "ui/windows/tolerance_schematic.h"
#include "ui/windows/top_circuit_document.h"
#include "ui/windows/transfer_function_dlg.h"
#include "ui/windows/update_dialogs.h"
#include "ui/windows/view_drag_tracker.h"
#include "ui/windows/watch_window.h"
#include "ui/windows/waveform_buffer_dlg.h"
#include "ui/windows/window_hosts.h"
#include "ui/windows/windows_dlg.h"
#include "ui/windows/worst_case_command.h"
#include "ui/windows/worst_case_dlg.h"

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
    return text >= kCmdScrollOrigin && text <= kCmdPageRight ? text : 0;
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
