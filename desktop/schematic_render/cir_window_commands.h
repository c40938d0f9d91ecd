// The circuit window's command set: the registrations of its commands (the
// tool modes, zoom and the window's dialogs; pages and sections; the
// selection's dialogs; display switches and grids; the fit and the split
// layouts; alignment, colour, font and texts; enabling, the next object,
// the flags and the navigation keys) and the work too long for one. The
// window makes it once and it registers into the window's Commands().
#pragma once

#include <QPoint>

#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {

class CCirWindowCommands {
 public:
  explicit CCirWindowCommands(CCirWindowView& window);
  void Install();
  // The flags under GOTOFLAG's button (CCirWindowView::ShowFlagMenu).
  void ShowFlagMenu(QPoint global);

 private:
  using Group = CCirWindowView::CommandGroup;
  void InstallWindowCommands();
  void InstallPageCommands();
  void InstallSelectionCommands();
  void InstallDisplayCommands();
  void InstallLayoutCommands();
  void InstallEditCommands();
  void InstallNavigationCommands();

  void ZoomAboutCentre(int id);
  void EditSelectedItem();
  // After pages or sections were added or deleted: the panes and tab areas.
  void PagesChanged();
  bool PictureSelected() const;
  void ToggleDisplayOption(int id);
  bool SplitShown() const;
  void ShowNormalLayout();
  void SpaceSplitters();
  // The schematic and its Text page side by side (vertical) or stacked.
  void ShowPageSplit(bool vertical);
  void ToggleTextPage();
  void FitPane();
  bool GridTextSelectedOnPage() const;
  void ChooseSelectionColour();
  void ChooseSelectionFont();
  void MoveText();
  void ChooseFlag();
  void GoToFlag(GridTextItem* flag, int pane);
  void ScrollPanesToCorner(bool end);
  void ScrollPaneStep(bool horizontal, bool back, bool line);
  void ShowNextPage(bool forward);
  // The drop-down of the grid styles, else of the measured values, and
  // where a bar button's drop-down opens.
  void ShowOptionDropDown(bool gridStyles, QPoint global);
  QPoint DropDownPlace(int id) const;

  CCirWindowView& w_;
};

}  // namespace orvx
