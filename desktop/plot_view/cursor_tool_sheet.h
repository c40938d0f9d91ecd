// The base of the plot's cursor tool sheets: a modal sheet without Apply
// that works on one analysis document, optionally with a run-case page for
// the branch it acts in, and, for the cursor tools, a row of buttons Left,
// Right, Tag Left, Tag Right and Close. While such a sheet has the focus
// the plot's own keys (cursor keys, cursor modes) still reach the plot.
#pragma once

#include <QObject>
#include <functional>

#include "engine/context/plot_waveform.h"
#include "desktop/gui/property_sheet2.h"

class QKeyEvent;

namespace orvx {

class CAPDoc;
class CCasesPage;
class CPlotViewWnd;

// Button row of the cursor tool sheets.
inline constexpr int kGoToLeftButton = 17242;
inline constexpr int kGoToRightButton = 17243;
inline constexpr int kGoToTagLeftButton = 17244;
inline constexpr int kGoToTagRightButton = 17245;
inline constexpr int kGoToCloseButton = 23;

// Offers a sheet's keys to the plot view first: a key the plot views'
// table gives a command for, and that the view can act on, runs that
// command on the view and goes no further. The Go To commands themselves
// are not run from inside a sheet (they would open a second one).
class CursorSheetKeys : public QObject {
 public:
  CursorSheetKeys(QWidget* sheet, CPlotViewWnd* view);
  // The plot views' command of a key (0: none); the window layer that owns
  // the key tables registers it.
  static std::function<int(int key, Qt::KeyboardModifiers)>& ViewKeyCommand();
  // True when the key went to the view.
  bool OfferKey(const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* sheet_;
  CPlotViewWnd* view_;
};

class CCursorToolSheet : public CPropertySheet2 {
 public:
  // The view is null for a sheet that only picks (no cursor moves, no
  // plot keys).
  CCursorToolSheet(const std::string& caption, PointI* positionStore, CPlotViewWnd* view, CAPDoc* document,
                   int command, QWidget* parent);

  CAPDoc* AnalysisDocument() const { return document_; }
  CPlotViewWnd* View() const { return view_; }
  int Command() const { return command_; }

  // The run-case page over the program-wide case selection of the cursor
  // sheets, opening on the branch that holds the left cursor of the active
  // curve (2D plot documents only).
  void AddCasesPage();
  CCasesPage* CasesPage() const { return cases_; }
  // The branch the cases page chooses once it has been shown; -1 otherwise.
  int CasesBranch() const;

  // The button row: Cancel becomes Close (23), OK becomes Tag Right
  // (17245), and Tag Left, Right and Left are added before them, all of
  // one size. A sheet whose pages are too narrow for that row widens and
  // lays out Left, Right, Tag Left, Tag Right, Close and Help from its left
  // edge.
  void LayoutButtons();
  // Opens at the stored position, else at the main window's top right
  // below its caption and menu; the size stays.
  void PlaceToolSheet(PointI* store);

  // A button of the row was pressed: Left and Right go to cursor 0 and 1,
  // the tags and Close as their sheet does.
  virtual bool OnCommand(int id);
  // What the buttons do; true from GoTo when a cursor moved.
  virtual bool GoTo(int /*cursor*/) { return false; }
  virtual void OnTagLeft() {}
  virtual void OnTagRight() {}

 protected:
  // The field the keyboard starts on when the sheet opens (null: the
  // dialog's own choice). The row's buttons are made before the pages'
  // fields, so without it the first button in the tab order (Tag Right)
  // would take what the user types.
  virtual QWidget* FirstFocus() const { return nullptr; }
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void GiveFirstFocus();

  bool firstFocusDue_ = true;
  CPlotViewWnd* view_;
  CAPDoc* document_;
  int command_;
  CCasesPage* cases_ = nullptr;
};

// The program-wide case selection the cursor sheets' cases pages edit.
PlotRowExtra& CursorSheetCaseSelection();

}  // namespace orvx
