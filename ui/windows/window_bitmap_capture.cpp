// Copy Window (or Selection) as Bitmap: the document window as it shows,
// trimmed to the screen and, for text and circuit windows, to their drawing
// without the scroll bars and section tabs.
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

// The window as it shows, or its selection box; a null image when there is
// nothing to copy. A circuit window's box is in drawing units of its
// current pane; other windows keep theirs in client pixels.
QImage CaptureWindowBitmap(CMDIView& view, bool selectionOnly) {
  // The measurements are gathered here as plain numbers, and WindowCaptureArea works out the
  // rectangle from them. The client area is in the view's own pixels, and clientOnScreen ties it
  // to the desktop.
  WindowCaptureFacts facts;
  facts.client = {0, 0, view.width(), view.height()};
  const QPoint origin = view.mapToGlobal(QPoint(0, 0));
  facts.clientOnScreen = {origin.x(), origin.y()};
  QScreen* screen = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
  // virtualGeometry spans all the monitors of the desktop, so a window lying across two of them is
  // measured against both. With no screen at all, the view's own place on the desktop stands in.
  const QRect desktop = screen ? screen->virtualGeometry() : QRect(origin, view.size());
  // The right and bottom edges lie one past the last pixel. They are added up because
  // QRect::right() would be one less: a desktop 1920 wide from 0 gives 1920 here, not 1919.
  facts.virtualScreen = {desktop.left(), desktop.top(), desktop.left() + desktop.width(),
                         desktop.top() + desktop.height()};
  // Both sizes come from the style's single scroll bar metric and not from the bars themselves, so
  // they are filled in whether or not a bar is showing.
  facts.hScrollHeight = facts.vScrollWidth = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  facts.textWindow = view.kind == kKindSpiceText;
  // The circuit view has no meta-object of its own, so the children are
  // told apart by their type, not by the object finder.
  CCirWindowView* circuit = nullptr;
  // The search goes through children at every depth and stops at the first circuit view. The
  // assignment inside the test leaves circuit null when no child matches.
  for (QWidget* child : view.findChildren<QWidget*>())
    if ((circuit = dynamic_cast<CCirWindowView*>(child))) break;
  // Both halves are needed: from here on a true circuitWindow also promises that circuit is not
  // null, and the code below uses the pointer on the strength of this flag alone. A circuit view
  // without such a child is treated as an ordinary window.
  facts.circuitWindow = view.IsCircuitView() && circuit;
  if (facts.circuitWindow && circuit->Document())
    facts.sections = circuit->Document()->circuit.GetSectionCount();
  const CDoc* doc = view.Document();
  // A left edge of -1 marks a document with no selection. The block is then skipped, even when
  // only the selection was asked for, and no box is handed on.
  if (selectionOnly && doc && doc->selectionRect.left != -1) {
    const DocRect& r = doc->selectionRect;
    // The corners are put in order first, as a box may be stored from any corner to its opposite.
    // One from (90, 70) to (20, 10) becomes left 20, top 10, right 90, bottom 70.
    RectI box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
    if (facts.circuitWindow) {
      const int pane = circuit->Model().currentPane;
      // The two corners go through the current pane's own mapping, so its scroll position and
      // scale are the ones that count, not those of another pane.
      const GridPoint a = circuit->Input().DrawingToPane(pane, {box.left, box.top});
      const GridPoint b = circuit->Input().DrawingToPane(pane, {box.right, box.bottom});
      // The pane positions are relative to the circuit child, while the area is measured in the
      // outer view, so the child's offset inside the view has to be added.
      const QPoint at = circuit->mapTo(&view, QPoint(0, 0));
      // The added 1 puts the right and bottom edges past the last pixel. With a.x = 100, b.x = 150
      // and an offset of 4 the box runs from 104 to 155, which is 51 pixels and includes both
      // border columns.
      box = {a.x + at.x(), a.y + at.y(), b.x + at.x() + 1, b.y + at.y() + 1};
    }
    facts.useSelection = true;
    facts.selection = box;
  }
  // A Monte Carlo window showing its statistics takes 2 pixels of its frame
  // on every side and reaches down to the frame's client bottom, so that
  // the fields below the histogram are in the picture.
  const auto* histogram = view.kind == kKindMonteCarlo ? dynamic_cast<const CMCDoc*>(doc) : nullptr;
  if (histogram && histogram->settings.options[0] != 0) {
    // The view itself is the fallback, kept when no MDI frame is found above it or when the frame
    // has no widget. The walk ends at the nearest frame.
    QWidget* client = &view;
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        if (frame->widget()) client = frame->widget();
        break;
      }
    facts.widenToFrame = true;
    // Given as a desktop position, like clientOnScreen, because the frame's widget and the view
    // need not share an origin. The point at y = height lies one below the last row.
    facts.frameClientBottom = client->mapToGlobal(QPoint(0, client->height())).y();
  }
  RectI area;
  // Any result but 0 means there is no area to take, and the caller gets a null image. Leaving
  // here, before the mouse feedback is hidden, means the view has not been touched.
  if (WindowCaptureArea(facts, &area) != 0) return {};
  // Painted afresh without the feedback of the mouse, and shown with it
  // again afterwards.
  view.HideHoverForCapture();
  // This has to come before the grab, which paints the widget in its present state; feedback
  // cleared later would already be in the picture.
  if (facts.circuitWindow) circuit->ClearFeedbackForCapture();
  // QRect wants a width and a height, which are plain differences because the right and bottom
  // edges are exclusive.
  const QRect taken(area.left, area.top, area.right - area.left, area.bottom - area.top);
  // An area past the view's own edges is taken from the window it sits in.
  QWidget* source = &view;
  QRect from = taken;
  // The area can reach outside the view, for instance when it was widened by 2 pixels into the
  // frame and starts at -2. Grabbing the view could not supply those pixels.
  if (!view.rect().contains(taken)) {
    source = view.window();
    // Only the corner is translated, the size stays as it was. mapTo needs an ancestor of the view
    // as its target, and window() is one, or the view itself.
    from.moveTopLeft(view.mapTo(source, taken.topLeft()));
  }
  // grab has the widget and its children paint themselves into a pixmap. It does not read the
  // screen, so another window lying on top does not appear in the picture.
  const QImage image = source->grab(from).toImage();
  // update only queues a repaint for the event loop, so it cannot alter the image already taken.
  view.update();
  return image;
}

}  // namespace orvx
