/*
 * Keeps a plot view laid over a placeholder widget: AttachView pairs a new document with the view
 * the maker builds on it, and later resize and move events fit that view again through PlaceView.
 */
#include "desktop/plot_view/plot_control.h"

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "engine/context/documents.h"

namespace orvx {

CControlG2DView::CControlG2DView(CAPDoc* document, QWidget* parent) : CPlotViewWnd(document, parent) {
  viewKind = kKindDialogPlotView;
  hosted = true;
  // A click gives it the keys; Tab and the dialog's first focus pass it by.
  setFocusPolicy(Qt::ClickFocus);
}

CPlotControl::CPlotControl(QWidget* parent) : QWidget(parent) {}

CPlotControl::~CPlotControl() {
  // The view draws the document: it goes first.
  delete view_.data();
}

int CPlotControl::AttachView(QWidget* parent, const ViewMaker& make, int analysisType) {
  if (!make) return -1;
  auto document = std::make_unique<CG2DDoc>(analysisType, 0);
  CControlG2DView* view = make(document.get(), parent ? parent : parentWidget());
  // The new document is freed on this return; an earlier view and document stay in place.
  if (!view) return -1;
  // The old view goes before document_ is replaced, which frees the document it draws.
  delete view_.data();
  view_ = view;
  document_ = std::move(document);
  document_->flags |= kDocSelectableObjects;
  document_->tool = kCmdSelect;
  view_->host = this;
  view_->show();
  PlaceView();
  return 0;
}

void CPlotControl::PlaceView() {
  // Null before AttachView and after the view's parent has deleted it.
  if (!view_) return;
  QWidget* owner = parentWidget();
  QWidget* viewParent = view_->parentWidget();
  // mapFrom needs owner to be an ancestor of viewParent: a control at (110, 70) and a viewParent
  // at (100, 50) in owner give (10, 20).
  const QRect r = owner && viewParent && owner != viewParent
                      ? QRect(viewParent->mapFrom(owner, geometry().topLeft()), size())
                      : geometry();
  view_->setGeometry(r);
  view_->raise();
  view_->update();
}

void CPlotControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceView();
}

void CPlotControl::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  PlaceView();
}

}  // namespace orvx
