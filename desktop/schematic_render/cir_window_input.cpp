// The circuit window's mouse, wheel and keys, handed to CircuitViewInput:
// presses, drags and releases (run-value labels dragged by the select
// tool), the hover step and its node highlight, tool tips, the cursor
// following Shift and Ctrl, Esc.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/page_commands.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/services/run_preferences.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/gen/generation_services.h"
#include "engine/snap/pin_snap.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/animated_parts.h"
#include "schematic/rename_components.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "schematic/selection_edit.h"
#include "shell/sliders/schematic_sliders.h"

namespace orvx {
namespace {

// The hover step marks the node under the cursor while the user's node
// highlight preference is on.
HoverOptions HoverShown() {
  HoverOptions options;
  options.nodeHighlight = Services::RunPreferences().NodeHighlight() != 0;
  return options;
}

MouseKeys KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  MouseKeys keys;
  keys.left = buttons & Qt::LeftButton;
  keys.right = buttons & Qt::RightButton;
  keys.shift = modifiers & Qt::ShiftModifier;
  keys.control = modifiers & Qt::ControlModifier;
  return keys;
}

GridPoint PointOf(const QPointF& p) {
  return {static_cast<std::int32_t>(p.x()), static_cast<std::int32_t>(p.y())};
}

}  // namespace

// ---- input -------------------------------------------------------------------

void CCirWindowView::mousePressEvent(QMouseEvent* e) {
  // Clicks and scrolls over the schematic end an edit in place first.
  EndInPlaceTextEdit();
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  // A press on a run-value label with the select tool drags the label.
  if (e->button() == Qt::LeftButton && !keys.shift && !keys.control && document_->tool == kCmdSelect) {
    int pane = -1;
    const int label = HitTestRunValueLabel(PointOf(e->position()), &pane);
    if (label >= 0) {
      labels_.drag = label;
      labels_.dragPane = pane;
      return;
    }
  }
  if (e->button() == Qt::LeftButton) {
    nextSearchRect = Rect{0, 0, 0, 0};
    input_.OnLButtonDown(keys, PointOf(e->position()));
  }
  if (e->button() == Qt::RightButton) input_.OnRButtonDown(keys, PointOf(e->position()));
  update();
}

void CCirWindowView::mouseReleaseEvent(QMouseEvent* e) {
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton && labels_.drag >= 0) {
    MoveRunValueLabel(labels_.drag, labels_.dragPane, PointOf(e->position()));
    labels_.drag = -1;
    return;
  }
  if (e->button() == Qt::LeftButton) input_.OnLButtonUp(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton) input_.OnRButtonUp(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton && std::exchange(pointer_.panning, false))
    ApplyCursor(pointer_.last, e->modifiers());
  if (!input_.tracker.active && document_->tracking == 0) StopDragAutoScroll();
  update();
}

void CCirWindowView::DrawNodeHighlight(const HoverInfo& found) {
  CCirThread& c = document_->circuit;
  // The marks follow node numbers: a drawing changed since it was last
  // numbered is numbered first. While an analysis is shown the wires carry
  // the run's numbers, which the run's displays read: they stay.
  const bool analysisShown = CurrentAnalysis().currentKind >= 0;
  if (model_.level == 1 && !analysisShown && !ViewHost().RunInProgress()) {
    const CircuitSection* active = c.GetActiveSectionRecord();
    if (active && !active->nodeTable) c.renumberFlag = 1;
    if (c.renumberFlag) c.UpDateTheNodes(true, false, 1, -1);
  }
  int count = 0;
  CircuitSection* sections = c.GetSections(&count);
  auto* picked = found.hit.kind == 1 ? static_cast<DrawingItem*>(found.hit.object) : nullptr;
  painter_->options.analysisCurrent = analysisShown;
  painter_->options.editOperationPending = document_->tracking;
  // Over nothing (or outside the schematic panes) every mark goes.
  painter_->HighlightNode(sections, count, found.shown ? found.section : -1, found.nodeNumber, found.nodeKind,
                          picked, found.busNumber, static_cast<DrawingItem*>(c.items.head),
                          static_cast<GridTextItem*>(c.gridTexts.head));
}

void CCirWindowView::FollowMouse() {
  if (pointer_.last.x() < 0 || !rect().contains(pointer_.last)) return;
  const GridPoint point{pointer_.last.x(), pointer_.last.y()};
  input_.OnMouseMove({}, point);
  hover_.UpdateHoverStatus(input_, point, hoverValues, *this, HoverShown());
  update();
}

void CCirWindowView::mouseMoveEvent(QMouseEvent* e) {
  pointer_.last = e->position().toPoint();
  if (labels_.drag >= 0 && (e->buttons() & Qt::LeftButton)) {
    MoveRunValueLabel(labels_.drag, labels_.dragPane, PointOf(e->position()));
    return;
  }
  const int before = input_.previewPane;
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  input_.OnMouseMove(keys, PointOf(e->position()));
  pointer_.panning = input_.panLatch && keys.right && !keys.left;
  ApplyCursor(pointer_.last, e->modifiers());
  TrackCrossHair(pointer_.last);
  // A drag keeps going while the mouse rests outside the pane.
  if (keys.left && (input_.tracker.active || document_->tracking)) StartDragAutoScroll();
  if (!keys.left && !keys.right)
    hover_.UpdateHoverStatus(input_, PointOf(e->position()), hoverValues, *this, HoverShown());
  if (document_->tracking || input_.tracker.active || before != input_.previewPane || input_.previewPane >= 0)
    update();
}

void CCirWindowView::mouseDoubleClickEvent(QMouseEvent* e) {
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) input_.OnLButtonDblClk(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton) input_.OnRButtonDown(keys, PointOf(e->position()));
}

bool CCirWindowView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const HoverInfo info = BuildHoverText(input_, {help->pos().x(), help->pos().y()}, false, hoverValues);
    if (info.text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdString(info.text), this);
    return true;
  }
  return QWidget::event(e);
}

void CCirWindowView::focusOutEvent(QFocusEvent* e) {
  HideCrossHair();
  QWidget::focusOutEvent(e);
}

void CCirWindowView::leaveEvent(QEvent* e) {
  pointer_.last = QPoint(-1, -1);
  input_.previewPane = -1;
  hover_.ClearHighlight(*this);
  update();
  QWidget::leaveEvent(e);
}

void CCirWindowView::keyReleaseEvent(QKeyEvent* e) {
  // The cursor follows Shift and Ctrl at once, without waiting for a move.
  if ((e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) && pointer_.last.x() >= 0) {
    const Qt::KeyboardModifier released = e->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    ApplyCursor(pointer_.last, e->modifiers() & ~released);
  }
  // Releasing Shift or Ctrl over the window in COMP mode brings the
  // placement preview back at the mouse.
  if ((e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) && document_->tracking == 0 &&
      document_->tool == kCmdComponent && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
    const QPoint at = mapFromGlobal(QCursor::pos());
    input_.OnMouseMove({}, {at.x(), at.y()});
    update();
  }
  QWidget::keyReleaseEvent(e);
}

void CCirWindowView::wheelEvent(QWheelEvent* e) {
  // Clicks and scrolls over the schematic end an edit in place first.
  EndInPlaceTextEdit();
  const int delta = e->angleDelta().y();
  if (!input_.OnMouseWheel(KeysOf(e->buttons(), e->modifiers()), delta, PointOf(e->position()))) {
    e->ignore();
    return;
  }
  const int p = input_.PaneFromPoint(PointOf(e->position()));
  UpdatePaneScrollBars(p);
  e->accept();
}

void CCirWindowView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) {
    // The key itself counts as held, however the platform reports it.
    const Qt::KeyboardModifier held = e->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    if (pointer_.last.x() >= 0) ApplyCursor(pointer_.last, e->modifiers() | held);
    input_.previewPane = -1;
    update();
  }
  if (e->key() == Qt::Key_Escape) {
    input_.OnEscape();
    update();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace orvx
