// A plot view inside a control of an ordinary dialog: the view (window
// kind 14) and the placeholder control that makes its plot document and
// lays the view over its own rectangle.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "desktop/plot_view/plot_view_window.h"

namespace orvx {

class CG2DDoc;

// The plot view a dialog's control hosts: a hosted view of kind 14.
class CControlG2DView : public CPlotViewWnd {
 public:
  CControlG2DView(CAPDoc* document, QWidget* parent);
  // The control that made the view (null until then).
  QWidget* host = nullptr;
};

// The placeholder control: it holds the plot document it made (closed
// after the view goes) and the view over it.
class CPlotControl : public QWidget {
 public:
  explicit CPlotControl(QWidget* parent = nullptr);
  ~CPlotControl() override;
  using ViewMaker = std::function<CControlG2DView*(CAPDoc* document, QWidget* parent)>;
  // A plot document for the analysis type (flags 0), then the view the
  // maker makes over it as a child of parent: the document picks objects
  // and starts with the select tool, the view's host is this control.
  // 0, or -1 without a view.
  int AttachView(QWidget* parent, const ViewMaker& make, int analysisType);
  // Moves the view over the control's rectangle in its parent.
  void PlaceView();
  CControlG2DView* View() const { return view_; }
  CG2DDoc* Document() const { return document_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  std::unique_ptr<CG2DDoc> document_;
  // Its parent may delete it first.
  QPointer<CControlG2DView> view_;
};

}  // namespace orvx
