// The nine component palettes of the main window: small dockable tool bars
// listing the components assigned to them, in a list box while floating or
// docked at a side and in a drop-down combo box while docked along the top
// or bottom. Choosing an item makes it the component to place. The rules
// (sizes, hide and restore, the menu commands, keeping frames on screen)
// are in shell/main_window/component_palettes.h.
#pragma once

#include <QToolBar>
#include <array>
#include <string>
#include <vector>

#include "shell/main_window/component_palettes.h"

class QComboBox;
class QListWidget;
class QMainWindow;

namespace orvx {

struct ComponentDef;

class CComponentPaletteBar : public QToolBar {
 public:
  CComponentPaletteBar(QMainWindow* frame, int index);
  // Rebuilds the items from the loaded libraries; 1.
  int Fill();
  void UpdateTitle();
  std::string GetTitle() const { return state_.title; }
  void SetTitle(const std::string& title);
  void SetListMode();
  void SetComboMode();
  bool ListMode() const { return listMode_ == 1; }
  const PaletteSizes& Sizes() const { return sizes_; }
  int PaletteNumber() const { return paletteNumber_; }
  PaletteState& State();
  QListWidget* ListBox() const { return listBox_; }
  QComboBox* ComboBox() const { return comboBox_; }
  const std::vector<ComponentDef*>& Items() const { return items_; }
  // The item at the index becomes the component to place (nothing outside
  // the list); the active view switches to the component tool.
  void Choose(int index);
  // The status text of the hover prompt (empty for none): over the bar
  // itself its name; else the combo's selection in the combo form, or in
  // the list form the list row under the cursor (-1 for none).
  std::string HoverPrompt(bool overBarItself, int rowUnderCursor = -1) const;
  // The prompt for the cursor over `over` (the bar or one of its
  // controls) goes to the main window's status bar when it is shown and
  // hover prompts are not held.
  void ShowHoverPrompt(QWidget* over, QPoint at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ApplyFormForPlace();

  int paletteNumber_;
  int listMode_ = 1;
  int currentIndex_ = -1;
  std::vector<ComponentDef*> items_;
  QListWidget* listBox_ = nullptr;
  QComboBox* comboBox_ = nullptr;
  QAction* listAction_ = nullptr;
  QAction* comboAction_ = nullptr;
  PaletteSizes sizes_;
  PaletteState state_;
};

// The main frame's palettes (created once; null before).
std::array<CComponentPaletteBar*, kPaletteCount>& ComponentPalettes();
// Creates the nine palettes on the frame's top dock area, hidden until shown.
bool CreateComponentPalettes(QMainWindow* frame);
void FillComponentPalettes();
// The palettes' show commands CMP_TOOL1 .. CMP_TOOL9, palette n's at n - 1.
inline constexpr std::array<int, kPaletteCount> kPaletteCommands = {17541, 17542, 17543, 17544, 17545,
                                                                    17546, 17547, 17548, 17549};
// The palette a CMP_TOOL command shows, -1 for any other id.
int PaletteOfCommand(int id);
// CMP_TOOL1..9: shows or hides the palette; true when the id was one.
bool OnPaletteCommand(int id);
// The menu state of a CMP_TOOL command.
PaletteCommandState UpdatePaletteCommand(int id, bool analysisOpen);
void HidePaletteBars(int reason);
void RestorePaletteBars(int reason);
// Moves floating palettes wholly off the work area back to its edge.
void KeepPalettesOnScreen();

}  // namespace orvx
