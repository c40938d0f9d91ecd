// A sizing docking bar whose pages are view windows under a tab strip (the
// side panel and the measurements bar). Keys typed into an edit field on a
// page reach the field although the main window has shortcuts.
#pragma once

#include <QTabBar>
#include <functional>
#include <string>
#include <vector>

#include "shell/bars/tab_bar_layout.h"
#include "desktop/windows/frame/sizing_bar.h"

class QKeyEvent;

namespace orvx {

class CSizingTabCtrlBar : public CSizingControlBar {
 public:
  explicit CSizingTabCtrlBar(QMainWindow* frame);

  // Makes the view of a page (the view's class); null when it cannot.
  using ViewFactory = std::function<QWidget*(QWidget* parent)>;
  // Adds a page at `insert` with the view's title and kind (kinds 1 and 16
  // show the first image, 2 the second). The first page stays as made;
  // later ones are added hidden and disabled. False when the view cannot
  // be made.
  bool AddView(const std::string& title, const ViewFactory& create, int insert, int viewKind);
  QWidget* GetActiveView() const { return GetView(current_); }
  QWidget* GetView(int index) const;
  int PageCount() const { return tabs_->count(); }
  int CurrentPage() const { return current_; }
  void RemoveView(int index);
  void SetActiveView(int index);
  void LayoutPages();
  // Command 17508: between the user's width and the width that fits the
  // current page.
  void ToggleFitWidth();

  TabSide side = TabSide::Top;
  FitWidthState fit;
  // The view's preferred width, and where the page width goes (the side
  // panel); both optional.
  std::function<int(QWidget* view)> preferredWidth;
  std::function<void(int pageWidth)> pageWidthChanged;
  // True while netlist generation polls the queue for Esc (no hover prompt).
  std::function<bool()> pollingForEscape;

  QWidget* TabControl() const { return strip_; }
  QTabBar* Tabs() const { return tabs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* strip_ = nullptr;  // the tab control: the strip and the pages
  QTabBar* tabs_ = nullptr;
  std::vector<QWidget*> pages_;
  std::vector<QIcon> images_;
  int current_ = -1;
};

// Whether a key pressed in `target` goes straight to it: true inside a page
// of a tabbed bar when the key routing rules say so.
bool TabBarTakesKeyDirectly(QWidget* target, const QKeyEvent& key);

}  // namespace orvx
