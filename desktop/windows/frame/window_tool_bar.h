// The tool bar a document window carries: its own list of commands (taken
// from its window kind's default bar as the customise page left it), with
// the buttons of commands it does not offer hidden and separators only
// between shown buttons. It sits on one side of the window; a double-click
// beside the buttons moves it on to the next side unless it is locked.
// On top or bottom its buttons wrap into as many rows as the window's
// width needs; on a side it takes as few columns as let them fit the
// window's height.
#pragma once

#include <QWidget>
#include <functional>
#include <span>
#include <vector>

#include "shell/bars/tool_bar_rules.h"
#include "shell/bars/toolbar_ids.h"

class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace orvx {

class CWindowToolBar : public QWidget {
 public:
  explicit CWindowToolBar(QWidget* parent = nullptr);

  // Entries of the ids, each shown, with its command's row (an alias
  // row's target row) and group.
  bool SetCommands(std::span<const std::int32_t> ids);
  // Entries copied from table entries; the plot-only ids 18415 and 18416
  // are dropped unless kind is the 2D plot's (5).
  bool SetCommandsFromTable(std::span<const ToolButtonEntry> entries, int kind);
  const std::vector<ToolButtonEntry>& Commands() const { return commands_; }

  // Makes the buttons for the owner window (the frame that carries the
  // bar); 0 without a command list. A bar with nothing to show hides.
  int Build(QMdiSubWindow* owner, bool force);
  // The button of a command, null when none.
  QToolButton* Button(int commandId) const;
  // A document hides or shows a command's button besides its entry.
  void SetButtonHidden(int commandId, bool hidden);
  // Greys a button (its disabled picture) whatever its command's state,
  // or gives it back to its command.
  void EnableToolButton(int commandId, bool enable);
  // The buttons the window's state hides again (the probe plot's commands,
  // PROBE without probe data); true when one changed.
  bool RefreshState();
  // Whether the item of a command (or the i-th separator) shows.
  bool CommandShown(int commandId) const;
  int VisibleSeparators() const;
  // The buttons that show, in order.
  std::vector<QToolButton*> ShownButtons() const;
  // The rows the shown items are wrapped into now (on a side bar a row is
  // a line of buttons across the bar).
  int Rows() const;

  int side = 1;  // 0 left, 1 top, 2 right, 3 bottom
  bool sideLocked = false;
  // A bar outside the document windows (a dialog's plot) sends its buttons'
  // commands and drop-down arrows here instead of to the shared actions and
  // its frame; set before Build.
  std::function<void(int commandId)> issueCommand;
  std::function<void(int commandId, QToolButton* button)> openDropDown;

  // The bar takes its side in the frame's own layout, beside the view.
  void PlaceInOwner();
  Qt::Orientation orientation() const { return vertical_ ? Qt::Vertical : Qt::Horizontal; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    int commandId = 0;
    QToolButton* button = nullptr;  // null for a separator
    bool shown = false;
    bool wrap = false;  // the row ends with it
    QRect rect;
  };
  std::vector<BarWrapItem> WrapItems() const;
  int ButtonWidth() const;
  int RowHeight() const;
  // The wrap width a side bar takes in its window now.
  int SideWrapWidth() const;
  // The size the items take for a wrap width, with their wrap marks and
  // places when asked.
  BarWrapSize Arrange(int wrapWidth, std::vector<bool>* wraps, std::vector<QRect>* rects) const;
  // The buttons put in their places for the bar's size now.
  void Relayout();
  void ApplyShown();
  std::vector<bool> StateHidden() const;
  std::vector<ToolButtonEntry> commands_;
  std::vector<Item> items_;  // by entry
  bool vertical_ = false;
  std::vector<bool> stateHidden_;  // by entry, as last applied
  std::vector<int> hiddenByDocument_;
  QMdiSubWindow* owner_ = nullptr;
};

// The check buttons: the editing modes, the plot options and the cursor moves.
bool IsCheckCommand(int id);

// The bar of a document window, null when it has none.
CWindowToolBar* WindowToolBarOf(QMdiSubWindow* window);
// Gives every document window of the area whose kind has a default bar
// its own bar: those open now, and each later one when it first becomes
// active.
void InstallWindowToolBars(QMdiArea* area);
// The bars of the area's windows of kind again from the kind's table (after
// a window's bar page changed it).
void RebuildWindowToolBars(QMdiArea* area, int kind);

}  // namespace orvx
