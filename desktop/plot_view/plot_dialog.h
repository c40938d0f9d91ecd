// A plot view hosted outside the MDI frames: a modeless dialog whose client
// area the view (control id 789) fills below the dialog's own bars, bound to
// one plot document. The thumbnail and the filter designer's response plots
// are its subclasses; they make their document and view, then bind them
// with OnCreate.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "desktop/gui/dialog2.h"

class QVBoxLayout;

namespace orvx {

class CAPDoc;
class CPlotViewWnd;

inline constexpr int kPlotDialogView = 789;
// The command that closes a plot dialog, as its close box, Enter and Esc do.
inline constexpr int kCmdClosePlotDialog = 23;

// What binding gives a hosted plot document: graphic objects that can be
// picked, and the first tool (SELECT for the thumbnail, filter designer and
// attribute plot views, CURSOR for every other kind).
void BindHostedPlotDocument(CAPDoc& document, int viewKind);

class CPlotDlg : public CDialog2 {
 public:
  // Without a store, or with the rectangle store the dialog reopens in.
  explicit CPlotDlg(QWidget* parent = nullptr, RectI* rectStore = nullptr);
  ~CPlotDlg() override;

  QWidget* View() const { return view_; }
  CAPDoc* Document() const { return document_; }
  int ViewKind() const { return viewKind_; }
  // Every way of closing comes here: the place is stored (not in a batch
  // run), view and document are forgotten, the dialog leaves the open
  // dialogs and its window goes. Subclasses release their own state first.
  virtual void CloseDialog();
  bool OnCommand(int id) override;
  // The notice a drop-down arrow of the dialog's bar sends: answered here
  // whatever the button (true). The graphics tool's arrow opens the hosted
  // view's menu of drawing shapes under the button; the shape chosen
  // becomes the view's tool.
  virtual bool OnNotify(int buttonId, QWidget* button);
  // The bar's buttons take their commands' states with the hosted view as
  // the target. Nothing while the view has no window or the bar is hidden.
  void UpdateToolBar();
  // The plot view window the dialog hosts (its view, or inside it); null
  // when none shows.
  CPlotViewWnd* HostedPlotWindow() const;
  // The menu text of a command for the dialog's menus (a host whose bar
  // shows the program's commands names them as its menus do); without it
  // the command's own menu string, else its prompt's tool tip.
  std::function<std::string(int)> commandText;

 protected:
  // The creation step: the view (a plot view window, or a subclass's own
  // view widget of that kind) takes the client area below the bar, the
  // document is bound for the kind, a plot view window becomes a hosted
  // one. False without a view or a document.
  bool OnCreate(QWidget* view, CAPDoc* document, int viewKind, QWidget* bar = nullptr);
  // The two halves of OnCreate, for a host whose view outlives the
  // documents it shows: the view (and bar) laid into the dialog, and a
  // document (null: none) bound for the view's kind.
  // Every kind but the thumbnail makes AC the current analysis type while
  // no analysis is current (and no run is in progress); the last such
  // dialog to close gives the type back.
  void HostView(QWidget* view, int viewKind, QWidget* bar = nullptr);
  void BindDocument(CAPDoc* document);
  // Placement (beside the parent, or kept inside the work area), then the
  // document's data, then the focus on the view.
  bool OnInitDialog() override;
  // Where the dialog goes; subclasses with a placement of their own
  // override it.
  virtual void PlaceDialog();
  // The document's data when the dialog opens (redraw 1).
  virtual void GetDocData(int /*redraw*/, int /*arg*/) {}
  void OnOK() override { CloseDialog(); }
  void OnCancel() override { CloseDialog(); }
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ReleaseAnalysisType();

  RectI* rectStore_;
  bool holdsAnalysisType_ = false;
  static inline int analysisTypeHolders_ = 0;
  QWidget* view_ = nullptr;
  CAPDoc* document_ = nullptr;
  int viewKind_ = 0;
  QVBoxLayout* layout_ = nullptr;
  QWidget* bar_ = nullptr;
};

}  // namespace orvx
