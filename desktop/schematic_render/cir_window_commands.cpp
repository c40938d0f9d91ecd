// The circuit window's commands, one registration each: the tool modes,
// zoom and the dialogs of the window; the page and section commands; the
// selection's dialogs; display switches and grid styles, the fit and the
// split layouts, alignment, colour and font, enabling and disabling the
// selection, the flags, the next object, the navigation keys.
#include "desktop/schematic_render/cir_window_commands.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "circuit/edit_cursors.h"
#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/page_commands.h"
#include "core/commands/command_ids.h"
#include "core/lists/tool_modes.h"
#include "core/profile/palette.h"
#include "core/resources/command_strings.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/color_popup.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "schematic/attribute_align.h"
#include "schematic/items_extent.h"
#include "schematic/rename_components.h"
#include "desktop/schematic_render/attribute_align_dlg.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "desktop/schematic_render/selection_edit_dlgs.h"
#include "schematic/run_value_labels.h"
#include "schematic/schematic_commands.h"
#include "schematic/selection_edit.h"

namespace orvx {
namespace {

// Control number of the list box in dialog 17318; OnInitDialog and OnOK both look the list up by
// it and do without when the template has none.
constexpr int kFlagList = 17319;
// String number of a menu text used as a printf format, so the string behind it must take exactly
// one integer.
constexpr int kGridUserText = 17430;
constexpr int kScrollBar = 17;  // the width the split rules keep free
// Added to both scroll positions when MoveText puts text on a schematic page, so the texts land
// inside the visible area and not on its very edge: a page scrolled to (800, 400) receives them at
// (824, 424).
constexpr int kTextMoveOffset = 24;
// The refresh after a rename: the parts' texts and the nodes.
constexpr int kHintRenamed = 0x438;

// The flags dialog: the labels with OK and Cancel; the row chosen.
class CGoToFlagDlg : public CDialog2 {
 public:
  CGoToFlagDlg(QWidget* parent, std::vector<std::string> labels)
      : CDialog2(17318, parent), labels_(std::move(labels)) {}
  // Stays -1 until OK is pressed with a row selected, so a cancelled dialog and an empty list both
  // read as no choice. Otherwise it is the index into the labels passed in.
  int chosen = -1;

 protected:
  bool OnInitDialog() override {
    CDialog2::OnInitDialog();
    if (auto* list = Item<QListWidget>(kFlagList)) {
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      // Rows keep the order of the labels, which is what lets a row number serve ChooseFlag as an
      // index into its list of flags. Sorting the list widget would break that link.
      for (const std::string& label : labels_) list->addItem(QString::fromStdString(label));
      // The first flag is offered, so that Enter goes there at once.
      if (list->count() > 0) list->setCurrentRow(0);
      list->setFocus();
    }
    return true;
  }
  void OnOK() override {
    auto* list = Item<QListWidget>(kFlagList);
    // The selected item is asked for, not the current row, so a list without a selection gives -1.
    // The result is stored before the base class handles OK.
    chosen = list && !list->selectedItems().isEmpty() ? list->row(list->selectedItems().front()) : -1;
    CDialog2::OnOK();
  }

 private:
  std::vector<std::string> labels_;
};

// Cuts a command's menu string at the first tab, where menu strings carry their shortcut:
// "Fit\tCtrl+F" becomes "Fit". The '&' of the mnemonic stays in; a caller that shows the text
// outside a menu has to strip it.
std::string MenuTextOf(int id) {
  std::string text(CommandMenuString(id));
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text;
}

}  // namespace

// One table for all circuit windows, built on first use. Each window registers its commands again
// and writes the same group under the same number, so the repeated writes do no harm as long as a
// number's group doesn't depend on the window.
std::unordered_map<int, CCirWindowView::CommandGroup>& CCirWindowView::Groups() {
  static std::unordered_map<int, CommandGroup> groups;
  return groups;
}

// Numbers that were never registered give kWindow, just like real window commands, so that answer
// does not prove a command exists; commands_.Query does. The lookup uses find, which adds no entry
// for an unknown number.
CCirWindowView::CommandGroup CCirWindowView::GroupOf(int id) {
  const auto& groups = Groups();
  const auto it = groups.find(id);
  return it == groups.end() ? CommandGroup::kWindow : it->second;
}

// The group goes into the shared table, the handler into this window's own commands_, because
// handlers capture the window they act on. Window commands are left out of the table since GroupOf
// falls back to kWindow anyway.
void CCirWindowView::Register(CommandGroup group, int id, CommandHandler handler) {
  if (group != CommandGroup::kWindow) Groups()[id] = group;
  commands_.On(id, std::move(handler));
}

// These answers rest on what Register has stored, so until a first window has installed its
// commands every number counts as a window command.
bool CCirWindowView::IsSchematicCommand(int id) { return GroupOf(id) == CommandGroup::kSchematic; }
bool CCirWindowView::IsSelectionCommand(int id) { return GroupOf(id) == CommandGroup::kSelection; }

// A command of another group answers false here even when it is enabled. The state is read only
// after Query has succeeded.
bool CCirWindowView::PageCommandEnabled(int id) const {
  CommandState state;
  return GroupOf(id) == CommandGroup::kPage && commands_.Query(id, &state) && state.enabled;
}

bool CCirWindowView::SelectionCommandEnabled(int id) const {
  CommandState state;
  // A registered selection command is judged by its own enabled rule. Other numbers go on to the
  // shared function below, which needs its orvx:: prefix because this class has a one-argument
  // member of nearly the same purpose that would otherwise be looked up first.
  if (GroupOf(id) == CommandGroup::kSelection) return commands_.Query(id, &state) && state.enabled;
  // Another selection edit (Make Macro): the shared rule.
  return !ViewHost().RunInProgress() && document_->circuit.sectionCount > 0 &&
         orvx::SelectionCommandEnabled(*document_, id, model_.level, false);
}

// Works for a registered command of any group, whatever the name suggests. When the number is
// unknown it returns false and leaves the outputs untouched. The pointers for enabled and checked
// must be valid; text may be null.
bool CCirWindowView::UpdateSchematicCommand(int id, bool* enabled, bool* checked, std::string* text) {
  CommandState state;
  if (!commands_.Query(id, &state)) return false;
  *enabled = state.enabled;
  *checked = state.checked;
  if (text) *text = state.text;
  return true;
}

// Of the registered commands only a disabled kCmdProperty is passed on to commandSink; any other,
// even a disabled one, goes to commands_.Run. Numbers not registered here go to the sink as well.
bool CCirWindowView::OnCommand(int id) {
  // No command runs over a text being edited in place: it is written first.
  EndInPlaceTextEdit();
  CommandState state;
  // Properties away from a schematic page is the page editor's (the view
  // beneath the window has it).
  if (commands_.Query(id, &state) && (state.enabled || id != kCmdProperty)) return commands_.Run(id);
  // With no sink set, the command is reported as not handled.
  return commandSink ? commandSink(id) : false;
}

// The handlers stored in commands_ keep a pointer to the object made here, so commandSet_ has to
// live as long as they can be run.
void CCirWindowView::InstallCommands() {
  commandSet_ = std::make_unique<CCirWindowCommands>(*this);
  commandSet_->Install();
}

// Needs InstallCommands to have run, since commandSet_ is empty before that.
void CCirWindowView::ShowFlagMenu(QPoint global) { commandSet_->ShowFlagMenu(global); }

// ---- page and section commands

// ---- the selection's dialogs

// ---- display switches and grids

// ---- the fit and the split layouts

// ---- editing the selection: alignment, colour, font, texts, flags

// ---- enabling, the next object, the flags, the navigation keys

CCirWindowCommands::CCirWindowCommands(CCirWindowView& window) : w_(window) {}

// Several of these steps bind references to the document, its circuit and its file settings and
// keep them inside the handlers. The window's document must therefore be set before this call and
// must stay the same object while the commands are in use.
void CCirWindowCommands::Install() {
  InstallWindowCommands();
  InstallPageCommands();
  InstallSelectionCommands();
  InstallDisplayCommands();
  InstallLayoutCommands();
  InstallEditCommands();
  InstallNavigationCommands();
}

void CCirWindowCommands::InstallWindowCommands() {
  // Each tool gets a handler of its own; the tool number is captured by value because the loop
  // variable is gone by the time the command runs.
  for (const int tool : kToolModes)
    w_.Register(Group::kWindow, tool, {.run = [this, tool] {
                  w_.input_.SetToolMode(tool);
                  w_.update();
                }});
  w_.Register(Group::kWindow, kCmdToggleMode, {.run = [this] {
                w_.input_.OnToggleMode();
                w_.update();
              }});
  w_.Register(Group::kWindow, kCmdProbeToggleMode, {.run = [this] { w_.input_.OnProbeToggleMode(); }});
  // No zoom past the table's ends (0.25 in, 16 out).
  w_.Register(Group::kWindow, kCmdZoomIn,
              {.run = [this] { ZoomAboutCentre(kCmdZoomIn); },
               .enabled =
                   [this] {
                     // The scale is drawing units per pixel, so zooming in makes it smaller, and
                     // ZoomStep runs from the largest scale at index 0 to the smallest at the end.
                     // At 0.25 the test 0.25 > 0.25 fails and zooming in is disabled. The section
                     // count is tested first so that no scale is asked for in an empty circuit.
                     return w_.document_->circuit.sectionCount > 0 &&
                            w_.input_.PaneScale(w_.model_.currentPane) > ZoomStep(kZoomSteps - 1);
                   }});
  w_.Register(Group::kWindow, kCmdZoomOut,
              {.run = [this] { ZoomAboutCentre(kCmdZoomOut); },
               .enabled =
                   [this] {
                     // The mirror of the rule for zooming in: at scale 16 the test 16 < 16 fails,
                     // so the largest scale is the end of the way out.
                     return w_.document_->circuit.sectionCount > 0 &&
                            w_.input_.PaneScale(w_.model_.currentPane) < ZoomStep(0);
                   }});
  w_.Register(Group::kWindow, kCmdGraphicProperties, {.run = [this] { w_.EditGraphicDefaults(); }});
  w_.Register(Group::kWindow, kCmdProperty,
              {.run = [this] { w_.EditDocumentProperties(); },
               .enabled = [this] { return w_.CurrentPageIsSchematic(); }});
  w_.Register(Group::kWindow, kCmdAttDisp, {.run = [this] {
                // The level is tested when the command runs and not in an enabled rule, so inside
                // a subcircuit the command is still offered but does nothing.
                if (w_.model_.level > 1) return;
                CAttChangeDlg dialog(w_.document_, &w_);
                dialog.DoModal();
                w_.RefreshView(kHintRepaintEdit);
              }});
  w_.Register(Group::kWindow, kCmdEditItem, {.run = [this] { EditSelectedItem(); }});
}

// Looks for a selected grid text on the page the current pane shows. Selected texts on other pages
// or with another macroInstance don't count, so Move Text is not offered on account of a text on a
// page that isn't in front of the user.
bool CCirWindowCommands::GridTextSelectedOnPage() const {
  const CCirThread& c = w_.document_->circuit;
  const int pane = w_.model_.currentPane;
  const int section = c.GetCurrentSectionOfView(pane), page = c.GetCurrentPageIndexOfView(pane);
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    const auto* t = static_cast<const GridTextItem*>(n);
    if ((t->style.flags & kStyleSelected) && t->place.section == section && t->place.page == page &&
        t->place.macroInstance == 1)
      return true;
  }
  return false;
}

// Splits the window between the current section's schematic page and its text page. Without
// sections, inside a subcircuit, or when either page is missing or of the wrong type, it returns
// before touching the layout.
void CCirWindowCommands::ShowPageSplit(bool vertical) {
  CCirThread& c = w_.document_->circuit;
  if (c.sectionCount <= 0 || w_.SubcircuitShown()) return;
  const int section = c.GetCurrentSectionOfView(w_.model_.currentPane);
  // These are the pages the section itself holds as current for each kind, not necessarily the one
  // the pane shows, so the command gives the same pair whether it starts from the schematic or
  // from the text.
  const int schematic = c.GetCurrentSchematicPage(section), text = c.GetCurrentTextPage(section);
  const CircuitPage* s = c.GetPage(section, schematic);
  const CircuitPage* t = c.GetPage(section, text);
  if (!s || !t || s->Type != kPageSchematic || !IsTextPageType(t->Type)) return;
  const int w = w_.input_.client.right - w_.input_.client.left,
            h = w_.input_.client.bottom - w_.input_.client.top;
  // The schematic on the left (top), its Text page on the right (bottom).
  if (vertical) {
    // Each direction sets one splitter and clears the other, so an earlier split the other way
    // doesn't survive. With a client width of 1004 the middle is (1004 - 4) / 2 = 500, which
    // StoredSplit turns into the value to keep, given the width and the room for a scroll bar.
    w_.document_->splitterX = StoredSplit((w - 4) / 2, w, kScrollBar);
    w_.document_->splitterY = 0;
    w_.model_.ShowSectionPage(1, section, schematic, true);
    w_.model_.ShowSectionPage(0, section, text, true);
  } else {
    w_.document_->splitterX = 0;
    w_.document_->splitterY = StoredSplit((h - 4) / 2, h, kScrollBar);
    w_.model_.ShowSectionPage(0, section, schematic, true);
    w_.model_.ShowSectionPage(3, section, text, true);
  }
  // The layout comes after the splitter positions and pages are set and before the scroll bars,
  // which have to match the new pane rectangles.
  w_.LayoutPanes();
  for (int p = 0; p < kPaneCount; ++p) w_.UpdatePaneScrollBars(p);
  // The pane that was current may not exist in the new split, so the current pane is asked for
  // again.
  w_.model_.currentPane = w_.model_.GetFocusPane();
  w_.update();
}

// Picks a zoom that shows the whole drawing of the current pane's page and scrolls so that its
// middle lies in the middle of the pane. Only a schematic page in a pane with some area can be
// fitted.
void CCirWindowCommands::FitPane() {
  CCirThread& c = w_.document_->circuit;
  const int pane = w_.model_.currentPane;
  if (c.sectionCount <= 0 || c.GetCurrentPageTypeOfView(pane) != kPageSchematic) return;
  const Rect& a = w_.input_.paneRects[pane];
  const int pw = a.right - a.left, ph = a.bottom - a.top;
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  // The pane's width and height are divisors below, so a collapsed pane has to leave here.
  if (!page || pw <= 0 || ph <= 0) return;
  const int section = c.GetCurrentSectionOfView(pane), index = c.GetCurrentPageIndexOfView(pane);
  Rect grid{}, extent{};
  int flags = kExtentCircuit | kExtentNoTitleBlocks;
  if (w_.document_->fileSettings.titleBlock) flags = kExtentCircuit | kExtentTitleBlocks;
  // When no extent can be measured, the rectangle stored in the page is used instead. Title blocks
  // count towards the measured extent only if the file settings show them.
  if (!GetItemsExtent(*w_.document_, &grid, &extent, flags, w_.model_.level, section, index))
    extent = page->extentRect;
  // At least one unit each way, so a single point or an empty rectangle still gives a scale above
  // zero.
  const int ew = std::max(1, extent.right - extent.left), eh = std::max(1, extent.bottom - extent.top);
  // The larger ratio wins, so that the drawing fits both ways. An extent of 4000 by 1500 in a pane
  // of 800 by 600 gives 5.0 and 2.5, so 5.0 units per pixel are needed.
  const double need = std::max(static_cast<double>(ew) / pw, static_cast<double>(eh) / ph);
  ChooseFitZoom(need, &page->Scale[pane], &page->secondScale[pane]);
  // Read back from the page because ChooseFitZoom decides the final scale, which need not equal
  // the ratio asked for. If it came out as 8 for an extent 4000 wide in 800 pixels, the pane would
  // show 6400 units; the spare 2400 is halved and the scroll position is the extent's left edge
  // minus 1200.
  const double s = page->Scale[pane];
  // The extent's middle in the pane's middle.
  w_.input_.ScrollPane(pane, static_cast<std::int32_t>(std::lround(extent.left - (pw * s - ew) / 2)),
                       static_cast<std::int32_t>(std::lround(extent.top - (ph * s - eh) / 2)));
  for (int p = 0; p < kPaneCount; ++p) w_.UpdatePaneScrollBars(p);
  // Scale and scroll position are kept in the page, so a fit counts as a change to the document.
  w_.document_->modified = true;
  w_.update();
}

// Shows a flag in the given pane, which need not be the current one. A null flag or a pane number
// out of range is ignored, so callers may pass their pane without a check.
void CCirWindowCommands::GoToFlag(GridTextItem* flag, int pane) {
  if (!flag || pane < 0 || pane >= kPaneCount) return;
  // The flag's page has to be in the pane first: the scroll positions read and changed below
  // belong to whichever page the pane shows.
  w_.model_.ShowSectionPage(pane, flag->place.section, flag->place.page, false);
  const CircuitPage* page = w_.document_->circuit.GetCurrentPageOfView(pane);
  const std::int32_t x = page ? page->scrollX[pane] : 0, y = page ? page->scrollY[pane] : 0;
  w_.input_.ScrollToPoint(pane, {flag->x, flag->y});
  w_.UpdatePaneScrollBars(pane);
  if (page && page->scrollX[pane] == x && page->scrollY[pane] == y) w_.update();
  w_.update();
}

void CCirWindowCommands::ShowFlagMenu(QPoint global) {
  const std::vector<FlagMenuEntry> entries = FlagMenuEntries(w_.document_->circuit);
  if (entries.empty()) return;
  // Remembered because the current pane can change while the menu is open; the flag commands read
  // it when an entry is chosen.
  w_.menus_.flagPane = w_.model_.currentPane;
  // The window keeps the menu because popup returns at once and a local menu would be destroyed
  // while showing. Assigning a new one deletes the menu opened before.
  w_.menus_.dropDown = std::make_unique<QMenu>(&w_);
  // Groups of 20 entries; a menu taller than the screen runs on in columns.
  for (const FlagMenuEntry& e : entries) {
    if (e.newColumn) w_.menus_.dropDown->addSeparator();
    QAction* a = w_.menus_.dropDown->addAction(QString::fromStdString(e.text));
    a->setData(e.id);
  }
  // One connection serves all entries: the number stored in the chosen action is run as an
  // ordinary command, so the menu and the registered flag commands follow the same path.
  QObject::connect(w_.menus_.dropDown.get(), &QMenu::triggered, &w_,
                   [this](QAction* a) { w_.commands_.Run(a->data().toInt()); });
  w_.menus_.dropDown->popup(global);
}

// Builds either the grid style menu or the menu of measured values. Both fill the same list of
// entries first, so the code that creates the actions is written once. The menu is made anew each
// time, so its check marks come from the present settings.
void CCirWindowCommands::ShowOptionDropDown(bool gridStyles, QPoint global) {
  w_.menus_.dropDown = std::make_unique<QMenu>(&w_);
  // One entry: its command, state and what choosing it does.
  struct Entry {
    int command;
    bool enabled, checked;
    std::string text;
    // Copied into the action's connection further down, so it outlives the local list of entries.
    std::function<void()> run;
  };
  std::vector<Entry> entries;
  if (gridStyles) {
    for (const int command : kGridStyleCommands) {
      CommandState state;
      w_.commands_.Query(command, &state);
      // A text supplied by the command's own handler goes before the menu string, so an entry with
      // a changing number shows the present one.
      entries.push_back({command, state.enabled, state.checked,
                         state.text.empty() ? MenuTextOf(command) : state.text,
                         [this, command] { w_.commands_.Run(command); }});
    }
  } else {
    // DM_LAST, DM_RMS, DM_AVG, DM_PEAK: the measured value the labels show.
    const CircuitWindowLayout& l = w_.document_->fileSettings.layout;
    // Indexed by the measure's number, which is also the offset from kCmdShowLast and the value
    // stored in displayMeasure. The four entries must keep that order, and the command numbers
    // must stay consecutive: mode 2 is kCmdShowLast + 2 and depends on calcAVG. The last value is
    // offered without any calculation setting.
    const bool calculated[] = {true, l.calcRMS != 0, l.calcAVG != 0, l.calcPeak != 0};
    for (int mode = 0; mode <= kCmdShowPeak - kCmdShowLast; ++mode)
      entries.push_back({kCmdShowLast + mode, calculated[mode], l.displayMeasure == mode,
                         MenuTextOf(kCmdShowLast + mode), [this, mode] {
                           w_.document_->fileSettings.layout.displayMeasure = mode;
                           w_.document_->modified = true;
                           w_.update();
                         }});
  }
  for (const Entry& e : entries) {
    // An entry with no text at all shows its command number, so that it is never blank.
    QAction* a = w_.menus_.dropDown->addAction(
        QString::fromStdString(e.text.empty() ? std::to_string(e.command) : e.text));
    a->setData(e.command);
    a->setEnabled(e.enabled);
    // An action shows a check mark only when it is checkable, so this is set for all entries,
    // whether or not they are checked now.
    a->setCheckable(true);
    a->setChecked(e.checked);
    QObject::connect(a, &QAction::triggered, &w_, e.run);
  }
  w_.menus_.dropDown->popup(global);
}

// Climbs from the window through its parents and searches the widgets below each for a tool button
// whose object name is the command number. The nearest parent with a visible match wins; the menu
// then opens at the button's lower left corner.
QPoint CCirWindowCommands::DropDownPlace(int id) const {
  // Under the window bar's button when it shows, else at the window's corner.
  for (QWidget* w = w_.parentWidget(); w; w = w->parentWidget())
    if (auto* button = w->findChild<QToolButton*>(QString::number(id)); button && button->isVisible())
      return button->mapToGlobal(QPoint(0, button->height()));
  return w_.mapToGlobal(QPoint(0, 0));
}

// Zooms with the middle of a pane as the fixed point, for commands that come without a mouse
// position. If the current pane is out of range or has no area, the pane under the middle of the
// window is taken; if there is none either, nothing happens.
void CCirWindowCommands::ZoomAboutCentre(int id) {
  int pane = w_.model_.currentPane;
  if (pane < 0 || pane >= kPaneCount || IsEmptyRect(w_.input_.paneRects[pane]))
    pane = w_.input_.PaneFromPoint({w_.width() / 2, w_.height() / 2});
  if (pane < 0) return;
  const Rect& a = w_.input_.paneRects[pane];
  // The point is in window coordinates, not relative to the pane: a pane from 200 to 800 is zoomed
  // about 500.
  w_.input_.Zoom(id, {(a.left + a.right) / 2, (a.top + a.bottom) / 2});
  w_.UpdatePaneScrollBars(pane);
}

void CCirWindowCommands::EditSelectedItem() {
  // Edit Item: the one selected attribute text, else the one grid text or
  // item selected alone.
  CCirThread& c = w_.document_->circuit;
  // The command has no enabled rule of its own, so the cases that forbid editing are turned away
  // here: inside a subcircuit, during a run, or over an open modal dialog.
  if (w_.model_.level > 1 || w_.RunInProgress() || w_.ModalDialogOpen()) return;
  void* attribute = nullptr;
  void* text = nullptr;
  void* last = nullptr;
  // The first argument is a set of bits: 1 for items, 2 for grid texts, 8 for attribute texts.
  // Other commands here add them up, so 3 means items and grid texts and 11 means all three kinds.
  const int attributes = c.CountSelected(8, &attribute), texts = c.CountSelected(2, &text),
            items = c.CountSelected(1, &last);
  // A single attribute text wins even if items or grid texts are selected with it. The other two
  // branches insist that nothing else is selected, because otherwise it would be unclear which
  // object is meant.
  if (attributes == 1 && attribute) {
    w_.EditAttributeValue(static_cast<AttributeNode*>(attribute));
  } else if (texts == 1 && items == 0 && attributes == 0 && text) {
    w_.EditGridText(static_cast<GridTextItem*>(text));
    if (w_.animation.circuitEdited) w_.animation.circuitEdited();
  } else if (items == 1 && texts == 0 && attributes == 0 && last) {
    // The pointer must be read as the common base first; its kind then tells which derived type is
    // correct. A wire's start is passed in steps of 8 units, rounded to the nearest by adding 4: x
    // = 21 gives 25 / 8 = 3, x = 19 gives 23 / 8 = 2.
    auto* item = static_cast<DrawingItem*>(last);
    if (item->kind == kItemComponent)
      w_.EditComponent(static_cast<ComponentItem*>(item));
    else if (item->kind == kItemWire)
      w_.DefineWire(static_cast<WireItem*>(item), {(item->x + 4) / 8, (item->y + 4) / 8});
    else if (item->kind == kItemBus)
      w_.DefineBus(static_cast<BusItem*>(item), true, true);
    else
      w_.EditNewObject(static_cast<GraphicObjectItem*>(item));
  }
}

void CCirWindowCommands::InstallPageCommands() {
  // Captured by copy in the handlers below, so it stays usable after this method has returned. It
  // asks for level 1 exactly, while most other commands accept 1 or less.
  const auto allowed = [this] { return PageCommandsAllowed(w_.document_->circuit) && w_.model_.level == 1; };
  // Capturing this reference by reference in the handlers binds them to the circuit itself and not
  // to the local name, so they remain valid while the document exists.
  CCirThread& c = w_.document_->circuit;
  // A schematic or a Text page at the end of the current section.
  const auto addPage = [this, &c](int type) {
    // The page type is copied into the handler, and the section is looked up when the command
    // runs, so the page goes to the section that is current then.
    return [this, &c, type] {
      const int section = c.GetCurrentSection();
      // The page count as position means behind the last page: with pages 0 to 2 the new one
      // becomes page 3.
      c.InsertPage(section, c.GetPageCount(section), type, nullptr, true);
      PagesChanged();
    };
  };
  w_.Register(Group::kPage, kCmdAddSchematicPage, {.run = addPage(kPageSchematic), .enabled = allowed});
  w_.Register(Group::kPage, kCmdAddTextPage, {.run = addPage(kPageText), .enabled = allowed});
  w_.Register(Group::kPage, kCmdAddSection,
              {.run =
                   [this, &c] {
                     // The new section goes behind the last one. A negative result means none was
                     // added, and then no tab is scrolled to.
                     const int added = c.InsertMacroSection(c.sectionCount, nullptr, true);
                     // The bars are laid out before the scroll, so that the place of the new tab
                     // is judged by the present width of the bar.
                     w_.LayoutPanes();
                     if (added >= 0 && w_.model_.currentPane >= 0 && w_.model_.currentPane < kPaneCount)
                       w_.bars_.sectionTabs[w_.model_.currentPane]->ScrollToTab(added);
                     PagesChanged();
                   },
               .enabled = [allowed] { return allowed() && !ViewHost().RunInProgress(); }});
  // Enabled only when there is at least one page or section the command could offer for deletion,
  // so it doesn't open on an empty choice.
  w_.Register(
      Group::kPage, kCmdDeletePage,
      {.run =
           [this, &c] {
             RunDeletePagesCommand(c);
             PagesChanged();
           },
       .enabled = [this,
                   allowed] { return allowed() && !DeletePageEntries(w_.document_->circuit).empty(); }});
}

// To be called after pages or sections have been added or removed. The panes are laid out first
// because the tab areas are then fitted within them.
void CCirWindowCommands::PagesChanged() {
  w_.LayoutPanes();
  w_.FitPageTabAreas();
  w_.update();
}

void CCirWindowCommands::InstallSelectionCommands() {
  CCirDoc& doc = *w_.document_;
  const auto usable = [this] {
    return !ViewHost().RunInProgress() && w_.document_->circuit.sectionCount > 0;
  };
  // Makes an enabled rule for one command number. The general conditions come first, so the shared
  // rule is not asked about a circuit without sections or during a run.
  const auto shared = [this, usable](int id) {
    return [this, usable, id] {
      return usable() && orvx::SelectionCommandEnabled(*w_.document_, id, w_.model_.level, false);
    };
  };
  // Each edit gives the refresh hints of what it changed (0: nothing).
  const auto edits = [this](std::function<int()> edit) {
    // Turns an edit that returns refresh hints into a command handler. Returning 0, as the edits
    // below do after Cancel, skips both the refresh and the repaint.
    return [this, edit] {
      if (const int hints = edit()) {
        w_.RefreshView(hints);
        w_.update();
      }
    };
  };
  // Qt keeps override cursors on a stack, so each one set must be taken off again. The edits use
  // this only after their dialog has closed, so the wait cursor doesn't cover the dialog.
  const auto waiting = [](const std::function<void()>& step) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    step();
    QApplication::restoreOverrideCursor();
  };
  w_.Register(Group::kSelection, kCmdStep,
              {.run = edits([this, &doc, waiting] {
                 SelectionBounds bounds;
                 // The bounds serve only as a test here: a selection without any is turned away
                 // before the dialog opens.
                 if (!GetSelectionBounds(doc, &bounds)) return 0;
                 CStepBox box(&w_);
                 if (box.DoModal() != kIdOk) return 0;
                 // Asked before the copying, so the answer concerns the selection the user made.
                 const bool pictures = PictureSelected();
                 // The settings are read after OK because the dialog leaves its values there;
                 // reading them earlier could give those of the previous use.
                 const StepSettings& s = StepRemembered();
                 waiting([&] {
                   // The callback puts the progress texts into the window's prompt while the
                   // copying goes on.
                   StepSelection(doc, s.nx, s.ny, s.copyTexts,
                                 [this](const std::string& prompt) { w_.SetPromptText(prompt); });
                 });
                 // Copies of pictures read their picture files again.
                 if (pictures) w_.ReloadPictures();
                 return kHintSelectionEdited;
               }),
               .enabled = shared(kCmdStep)});
  w_.Register(
      Group::kSelection, kCmdMirror,
      {.run = edits([this, &doc, waiting] {
         SelectionBounds bounds;
         if (!GetSelectionBounds(doc, &bounds)) return 0;
         CMirrorBox box(&w_);
         if (box.DoModal() != kIdOk) return 0;
         const bool pictures = PictureSelected();
         // Direction and text copying are taken from the remembered settings after the dialog has
         // closed with OK, in the same way as for Step.
         waiting([&] { MirrorSelection(doc, MirrorRemembered().direction, MirrorRemembered().copyTexts); });
         if (pictures) w_.ReloadPictures();
         return kHintSelectionEdited;
       }),
       .enabled = shared(kCmdMirror)});
  w_.Register(Group::kSelection, kCmdRotate,
              {.run = edits([&doc] {
                 RotateSelection(doc, true);
                 return kHintSelectionEdited;
               }),
               .enabled = shared(kCmdRotate)});
  // Flip X turns about the vertical axis (0), Flip Y about the horizontal.
  for (const auto& [id, axis] : {std::pair{kCmdFlipX, 0}, std::pair{kCmdFlipY, 1}})
    w_.Register(Group::kSelection, id,
                {.run = edits([&doc, axis] {
                   FlipSelection(doc, axis);
                   return kHintSelectionEdited;
                 }),
                 .enabled = shared(id)});
  w_.Register(Group::kSelection, kCmdRenameComponents,
              {.run = edits([this, &doc, waiting] {
                 CRenameComponentDlg dialog(&w_);
                 if (dialog.DoModal() != kIdOk) return 0;
                 // The order chosen in the dialog is remembered outside it and read only now. This
                 // command uses its own enabled rule and not the shared one, because it needs no
                 // selection.
                 waiting([&] { RenameComponents(doc, RenameOrderRemembered() == kRenameByRows); });
                 return kHintRenamed;
               }),
               .enabled = [this, usable] { return usable() && w_.model_.level <= 1; }});
  // Renaming definitions works at every level, but not under a live
  // analysis.
  w_.Register(Group::kSelection, kCmdRenameDefines,
              {.run = edits([&doc] {
                 doc.circuit.RenameClashingDefines();
                 return kHintRenamed;
               }),
               .enabled = [usable] { return usable() && !ViewHost().DynamicAnalysisMode(); }});
  w_.Register(Group::kSelection, kCmdClearCutWires,
              {.run = edits([&doc] { return ClearAndCutWires(doc); }), .enabled = [this, usable] {
                 const CCirThread& c = w_.document_->circuit;
                 return usable() && w_.model_.level <= 1 &&
                        c.GetCurrentPageTypeOfView(c.GetCurrentPane()) == kPageSchematic &&
                        c.CountSelected(3, nullptr) > 0;
               }});
}

// Tells Step and Mirror whether pictures have to be loaded again afterwards.
bool CCirWindowCommands::PictureSelected() const {
  for (CNode* n = w_.document_->circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    // The kind is tested before the cast on the next line, since only a graphic object has an
    // object type to read.
    if (item->kind == kItemGraphicObject && (item->style.flags & kStyleSelected) &&
        static_cast<const GraphicObjectItem*>(item)->objectType == kObjectPicture)
      return true;
  }
  return false;
}

void CCirWindowCommands::InstallDisplayCommands() {
  // The handlers keep this reference, so check marks and texts follow the settings as they are
  // when a menu asks, not as they were at registration.
  const CircuitFileSettings& settings = w_.document_->fileSettings;
  for (const int id : DisplayOptionCommands())
    w_.Register(Group::kSchematic, id,
                {.run = [this, id] { ToggleDisplayOption(id); },
                 .checked = [&settings, id] { return DisplayOptionChecked(settings, id); }});
  w_.Register(Group::kSchematic, kCmdNodeVoltages,
              {.run = [this] { ToggleDisplayOption(kCmdNodeVoltages); },
               .enabled =
                   [this] {
                     // Either condition is enough. While run values are shown the command stays
                     // available, even with no analysis active, so that they can be switched off.
                     return w_.document_->runValuesShown[0] != 0 ||
                            (w_.animation.analysisKind && w_.animation.analysisKind() >= 0);
                   },
               .checked = [&settings] { return DisplayOptionChecked(settings, kCmdNodeVoltages); }});
  w_.Register(Group::kSchematic, kCmdGridBoldUser,
              {.run = [this] { ToggleDisplayOption(kCmdGridBoldUser); },
               .checked = [&settings] { return DisplayOptionChecked(settings, kCmdGridBoldUser); },
               .text =
                   [&settings] {
                     // The string is used as a format: with gridUser at 25 the fallback gives
                     // "Bold Grid Every 25". A replacement string must keep a single %d. Anything
                     // longer than 95 characters is cut by the buffer size.
                     std::string format(CommandMenuString(kGridUserText));
                     if (format.empty()) format = "Bold Grid Every %d";
                     char buffer[96];
                     std::snprintf(buffer, sizeof buffer, format.c_str(), settings.layout.gridUser);
                     return std::string(buffer);
                   }});
  // Running this command opens the menu of grid styles and changes no setting itself; its check
  // mark still reports the display option.
  w_.Register(Group::kSchematic, kCmdShowGrid,
              {.run = [this] { ShowOptionDropDown(true, DropDownPlace(kCmdShowGrid)); },
               .checked = [&settings] { return DisplayOptionChecked(settings, kCmdShowGrid); }});
  w_.Register(Group::kSchematic, kCmdMeasuredValues,
              {.run = [this] { ShowOptionDropDown(false, DropDownPlace(kCmdMeasuredValues)); },
               .enabled =
                   [&settings] {
                     // With none of the three calculated, the menu would have only the last value
                     // to offer, so the command is disabled.
                     return settings.layout.calcRMS || settings.layout.calcAVG || settings.layout.calcPeak;
                   }});
}

// The common way for all display switches. The setting is stored with the document, which is
// therefore marked as modified.
void CCirWindowCommands::ToggleDisplayOption(int id) {
  CCirDoc& doc = *w_.document_;
  const bool crossHair = id == kCmdCrossHair;  // lines to hide, not a repaint
  // Tracking ends before the setting changes, while the cross hair is still switched on.
  if (crossHair) w_.CancelTracking();
  // ApplyDisplayOption changes the setting and reports whether the nodes depend on it; only then
  // are they worked out again.
  if (ApplyDisplayOption(doc.fileSettings, id)) doc.circuit.UpDateTheNodes(true, false, 1, -1);
  if (!crossHair) {
    w_.update();
  } else if (w_.CurrentPageIsSchematic()) {
    // Only switching off needs work here, because lines already on the screen have to go.
    if (!doc.fileSettings.show[kShowCrossHair]) w_.HideCrossHair();
    w_.setFocus();
  }
  doc.modified = true;
}

// A stored position above zero is not enough to call the window split, as ShowNormalLayout can
// store one beyond the edge. The splitter's actual place must also lie inside the client area.
bool CCirWindowCommands::SplitShown() const {
  const SplitterLayout layout = w_.Splitters();
  return (w_.document_->splitterX > 0 && layout.splitX < w_.input_.client.right - w_.input_.client.left) ||
         (w_.document_->splitterY > 0 && layout.splitY < w_.input_.client.bottom - w_.input_.client.top);
}

void CCirWindowCommands::InstallLayoutCommands() {
  const auto noSubcircuit = [this] { return !w_.SubcircuitShown(); };
  w_.Register(Group::kSchematic, kCmdFitCircuit,
              {.run = [this] { FitPane(); },
               .enabled =
                   [this] {
                     const CCirThread& c = w_.document_->circuit;
                     return c.sectionCount > 0 &&
                            c.GetCurrentPageTypeOfView(w_.model_.currentPane) == kPageSchematic;
                   }});
  w_.Register(Group::kSchematic, kCmdCollapsePanels,
              {.run = [this] { ShowNormalLayout(); }, .enabled = [this] { return SplitShown(); }});
  // Needs a split that shows and, unlike collapsing, is not offered while a subcircuit is shown.
  w_.Register(Group::kSchematic, kCmdEqualisePanels,
              {.run = [this] { SpaceSplitters(); },
               .enabled = [this] { return SplitShown() && !w_.SubcircuitShown(); }});
  // The schematic on the left (top), its Text page on the right (bottom).
  w_.Register(Group::kSchematic, kCmdSplitColumn,
              {.run = [this] { ShowPageSplit(true); }, .enabled = noSubcircuit});
  w_.Register(Group::kSchematic, kCmdSplitRow,
              {.run = [this] { ShowPageSplit(false); }, .enabled = noSubcircuit});
  w_.Register(Group::kSchematic, kCmdToggleText,
              {.run = [this] { ToggleTextPage(); }, .enabled = noSubcircuit});
}

void CCirWindowCommands::ShowNormalLayout() {
  CCirDoc& doc = *w_.document_;
  const int w = w_.input_.client.right - w_.input_.client.left,
            h = w_.input_.client.bottom - w_.input_.client.top;
  // Zero normally means no split. In a window narrower than twice the scroll bar's width, twice
  // the window's width is stored instead: 30 pixels give 60, which lies past the edge, while 800
  // pixels give 0. The height follows the same rule.
  doc.splitterX = w < 2 * kScrollBar ? 2 * w : 0;
  doc.splitterY = h < 2 * kScrollBar ? 2 * h : 0;
  // Without sections there is no page to ask for. Otherwise the page in pane 3 starts again from
  // its top left corner.
  if (CircuitPage* page = doc.circuit.sectionCount > 0 ? doc.circuit.GetCurrentPageOfView(3) : nullptr)
    page->scrollX[3] = page->scrollY[3] = 0;
  w_.LayoutPanes();
  for (int p = 0; p < kPaneCount; ++p) w_.UpdatePaneScrollBars(p);
  w_.model_.currentPane = w_.model_.GetFocusPane();
  w_.update();
}

void CCirWindowCommands::SpaceSplitters() {
  CCirDoc& doc = *w_.document_;
  // Taken before any position changes, so both tests below judge the layout the user sees.
  const SplitterLayout now = w_.Splitters();
  const int w = w_.input_.client.right - w_.input_.client.left,
            h = w_.input_.client.bottom - w_.input_.client.top;
  // Only a splitter that shows is moved, so evening out never creates a split. A width of 804
  // gives 400 as the middle.
  if (doc.splitterX > 0 && now.splitX < w) doc.splitterX = StoredSplit((w - 4) / 2, w, kScrollBar);
  if (doc.splitterY > 0 && now.splitY < h) doc.splitterY = StoredSplit((h - 4) / 2, h, kScrollBar);
  w_.LayoutPanes();
  for (int p = 0; p < kPaneCount; ++p) w_.UpdatePaneScrollBars(p);
  w_.update();
}

// Switches the current pane between the schematic page and the text page that its section holds as
// current. Every text page type counts as text, so an Info page leads back to the schematic too.
void CCirWindowCommands::ToggleTextPage() {
  CCirThread& c = w_.document_->circuit;
  if (c.sectionCount <= 0) return;
  const int pane = w_.model_.currentPane;
  const int section = c.GetCurrentSectionOfView(pane);
  const bool onText = IsTextPageType(c.GetCurrentPageTypeOfView(pane));
  const int other = onText ? c.GetCurrentSchematicPage(section) : c.GetCurrentTextPage(section);
  w_.model_.ShowSectionPage(pane, section, other, false);
  w_.model_.currentPane = w_.model_.GetFocusPane();
  w_.LayoutPanes();
  w_.update();
}

void CCirWindowCommands::InstallEditCommands() {
  CCirThread& c = w_.document_->circuit;
  CCirDoc& doc = *w_.document_;
  const auto pages = [&c] { return c.sectionCount > 0; };
  // The section count is tested first, so the page type is never asked of an empty circuit.
  const auto schematicPage = [this, &c] {
    return c.sectionCount > 0 && c.GetCurrentPageTypeOfView(w_.model_.currentPane) == kPageSchematic;
  };
  const auto topLevel = [this] { return w_.model_.level <= 1; };
  const auto run = [] { return ViewHost().RunInProgress(); };
  // The refresh is sent only for a real change, but the window is repainted either way.
  const auto refreshed = [this](bool changed) {
    if (changed) w_.RefreshView(kHintObjectsChanged);
    w_.update();
  };
  for (int kind = 1; kind <= static_cast<int>(std::size(kAlignCommands)); ++kind) {
    // The kind passed to AlignSelection is the command's place in this table counted from 1, so
    // the order of the table is part of its meaning and must not be changed alone.
    const int id = kAlignCommands[kind - 1];
    w_.Register(Group::kSchematic, id,
                {.run =
                     [this, &doc, &c, id, kind, refreshed] {
                       const int pane = w_.model_.currentPane;
                       // Found again when the command runs and not kept from the enabled test,
                       // since the selection may have changed in between.
                       const AlignReference ref = FindAlignReference(doc, c.GetCurrentSectionOfView(pane),
                                                                     c.GetCurrentPageIndexOfView(pane));
                       // The label passed on with the edit is the menu text without its mnemonic
                       // sign and with at most 50 characters: "Align &Left" becomes "Align Left".
                       std::string label = MenuTextOf(id);
                       label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
                       if (label.size() > 50) label.resize(50);
                       refreshed(AlignSelection(doc, ref, kind, label));
                     },
                 .enabled =
                     [this, &doc, &c, pages] {
                       const int pane = w_.model_.currentPane;
                       return pages() && FindAlignReference(doc, c.GetCurrentSectionOfView(pane),
                                                            c.GetCurrentPageIndexOfView(pane))
                                             .Exists();
                     }});
  }
  w_.Register(Group::kSchematic, kCmdAlignAttributes,
              {.run =
                   [this, &doc] {
                     CAttAlignDlg dialog(&doc, &w_);
                     // OK alone is not enough: the dialog must also report a change before the
                     // view is refreshed.
                     if (dialog.DoModal() == kIdOk && dialog.changed) w_.RefreshView(kHintObjectsChanged);
                     w_.update();
                   },
               .enabled =
                   [&c, topLevel, run] {
                     void* last = nullptr;
                     return c.CountSelected(1, &last) == 1 && last && topLevel() && !run();
                   },
               .text =
                   [&c] {
                     // The menu text depends on the selected item when there is exactly one; in
                     // all other cases null is passed, since no single item can decide it.
                     void* last = nullptr;
                     const bool one = c.CountSelected(1, &last) == 1 && last;
                     return AlignAttributesMenuText(one ? static_cast<DrawingItem*>(last) : nullptr);
                   }});
  // Also on a Text or Info page, whose own colour command is its editor's.
  w_.Register(Group::kSchematic, kCmdColor,
              {.run = [this] { ChooseSelectionColour(); },
               .enabled =
                   [&c, topLevel, schematicPage] {
                     // Despite its name this covers selected items as well as grid and attribute
                     // texts.
                     const bool texts =
                         c.CountSelected(2 | 8, nullptr) > 0 || c.CountSelected(1, nullptr) > 0;
                     return topLevel() && schematicPage() && texts;
                   }});
  // The swatches of the right-click menu's Color cascade.
  for (int i = 0; i <= kCmdSwatchLast - kCmdSwatchFirst; ++i)
    w_.Register(Group::kSchematic, kCmdSwatchFirst + i,
                {.run = [&doc, i, refreshed] { refreshed(ApplyColourToSelection(doc, PaletteColor(i))); },
                 .enabled = [&c, topLevel,
                             run] { return topLevel() && !run() && c.CountSelected(11, nullptr) > 0; }});
  w_.Register(Group::kSchematic, kCmdPlotFont,
              {.run = [this] { ChooseSelectionFont(); },
               .enabled =
                   [&c, pages, topLevel, schematicPage] {
                     // On a page that isn't a schematic the font belongs to the whole page, so no
                     // selection is needed. On a schematic page it applies to selected objects, so
                     // there must be at least one.
                     return topLevel() && pages() && (!schematicPage() || c.CountSelected(11, nullptr) > 0);
                   }});
  w_.Register(Group::kSchematic, kCmdMoveText,
              {.run = [this] { MoveText(); },
               .enabled =
                   [this, &c, pages, topLevel, schematicPage, run] {
                     CircuitPage* page = pages() ? c.GetCurrentPageOfView(w_.model_.currentPane) : nullptr;
                     if (page && IsTextPageType(page->Type)) {
                       // Both stay 0 when the page has no text window, which makes end > start
                       // false and disables the command. An empty selection fails the same way.
                       std::int64_t start = 0, end = 0;
                       if (page->textWindow) page->textWindow->GetSelection(&start, &end);
                       return !run() && end > start;
                     }
                     return !run() && topLevel() && schematicPage() && GridTextSelectedOnPage();
                   }});
}

void CCirWindowCommands::ChooseSelectionColour() {
  CCirDoc& doc = *w_.document_;
  const std::int64_t start = SelectionColour(doc);
  // A negative value means the selection has no colour to start from. It is tested before the
  // conversion to a colour, which would lose that meaning.
  if (start < 0) return;
  ColorValue colour = static_cast<ColorValue>(start);
  bool chosen = false;
  // From the toolbar a popup opens under the button; from a menu the full dialog opens.
  if (CMDIView::IsCommandFromToolbar())
    chosen = ShowLineEffectsPopup(&w_, &colour, 0, DropDownPlace(kCmdColor));
  else
    chosen = ShowColorDialog(&w_, &colour, false, true) == 1;
  if (chosen && ApplyColourToSelection(doc, colour)) w_.RefreshView(kHintObjectsChanged);
  w_.update();
}

void CCirWindowCommands::ChooseSelectionFont() {
  CCirDoc& doc = *w_.document_;
  CircuitPage* page = doc.circuit.GetCurrentPageOfView(w_.model_.currentPane);
  if (!page) return;
  const bool textPage = IsTextPageType(page->Type);
  // The page's text font is the starting value. On a schematic page SelectionFont replaces it with
  // that of the selection, and the command ends if there is none.
  FontDesc font = page->display.textFont;
  if (!textPage && !SelectionFont(doc, &font)) return;
  bool chosen = false;
  // A chooser set on the window takes the place of the font dialog.
  if (w_.chooseFont) {
    chosen = w_.chooseFont(&font);
  } else {
    CFontProp sheet(&w_, &font, kFaceFilterAll, nullptr);
    chosen = sheet.DoModal() == kIdOk;
  }
  if (!chosen) return;
  if (textPage) {
    // The page keeps the font itself, because it may have no text window at the moment; an open
    // one is updated as well.
    page->display.textFont = font;
    if (page->textWindow) page->textWindow->SetFont(font);
    doc.modified = true;
  } else if (ApplyFontToSelection(doc, font)) {
    w_.RefreshView(kHintObjectsChanged);
  }
  w_.update();
}

// Moves text in the direction given by the current page: the text selected on a text page goes to
// the section's schematic page, and selected grid texts on a schematic go to a text page.
void CCirWindowCommands::MoveText() {
  CCirThread& c = w_.document_->circuit;
  CCirDoc& doc = *w_.document_;
  const int pane = w_.model_.currentPane;
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  if (!page) return;
  const int section = c.GetCurrentSectionOfView(pane);
  // No run starts halfway through the move; one edit is counted at its end
  // instead.
  const bool rerun =
      w_.animation.automaticRerun && w_.animation.automaticRerun() && w_.animation.setAutomaticRerun;
  if (rerun) w_.animation.setAutomaticRerun(false);
  // The destructor runs on every way out of the method, so automatic rerun cannot stay switched
  // off. It is switched on again before the edit is reported; the other way round, the report
  // would come while reruns are still suspended.
  struct RerunAfter {
    CCirWindowView::AnimationServices& services;
    bool on;
    ~RerunAfter() {
      if (!on) return;
      services.setAutomaticRerun(true);
      if (services.circuitEdited) services.circuitEdited();
    }
  } after{w_.animation, rerun};
  if (IsTextPageType(page->Type)) {
    std::int64_t start = 0, end = 0;
    if (page->textWindow) page->textWindow->GetSelection(&start, &end);
    // The texts land near the top left of what the schematic page shows.
    const CircuitPage* schematic = c.GetPage(section, c.GetCurrentSchematicPage(section));
    // Scroll positions are kept per pane, so the ones for this pane are used. Without a schematic
    // page they count as 0.
    const GridPoint at{(schematic ? schematic->scrollX[pane] : 0) + kTextMoveOffset,
                       (schematic ? schematic->scrollY[pane] : 0) + kTextMoveOffset};
    if (MoveTextToSchematic(doc, section, c.GetCurrentPageIndexOfView(pane), start, end, at)) {
      w_.setFocus();
      w_.RefreshView(kHintTextMoved);
    }
  } else {
    int textPage = c.GetCurrentTextPage(section);
    const CircuitPage* t = c.GetPage(section, textPage);
    // An Info page takes no moved text: the section's first Text page does.
    if (t && t->Type == kPageInfo) {
      // With -1 the loop stops at the first plain Text page: for schematic, Info, Text it finds
      // page 2. If there is none, -1 remains and nothing is moved.
      textPage = -1;
      const CircuitSection* s = c.GetSection(section);
      for (int i = 0; s && i < s->pageCount && textPage < 0; ++i)
        if (s->pages[i].Type == kPageText) textPage = i;
    }
    std::int64_t start = 0, end = 0;
    if (textPage >= 0 &&
        MoveGridTextsToTextPage(doc, section, c.GetCurrentPageIndexOfView(pane), textPage, &start, &end)) {
      // The moved text is selected in the target page, using the range the move reported, but only
      // if that page has a text window.
      if (CircuitPage* target = c.GetPage(section, textPage); target && target->textWindow) {
        target->textWindow->SetSelection(start, end);
        target->textWindow->Focus();
      }
      w_.RefreshView(kHintTextMoved);
    }
  }
  w_.update();
}

void CCirWindowCommands::ChooseFlag() {
  if (CMDIView::IsCommandFromToolbar()) {
    ShowFlagMenu(DropDownPlace(kCmdGoToFlag));
    return;
  }
  const CCirThread& c = w_.document_->circuit;
  const std::vector<GridTextItem*> flags = FlagTexts(c);
  std::vector<std::string> labels;
  // Labels and flags are filled in the same order, so the chosen row is also the index of the
  // flag.
  for (GridTextItem* f : flags) labels.push_back(FlagLabel(c, *f));
  int chosen = -1;
  if (w_.chooseFlag) {
    chosen = w_.chooseFlag(labels);
  } else {
    CGoToFlagDlg dialog(&w_, labels);
    if (dialog.DoModal() == kIdOk) chosen = dialog.chosen;
  }
  // Covers the -1 of a cancelled dialog as well as an answer out of range from a chooser set on
  // the window.
  if (chosen >= 0 && chosen < static_cast<int>(flags.size()))
    GoToFlag(flags[static_cast<std::size_t>(chosen)], w_.model_.currentPane);
}

void CCirWindowCommands::InstallNavigationCommands() {
  CCirThread& c = w_.document_->circuit;
  CCirDoc& doc = *w_.document_;
  const auto topLevel = [this] { return w_.model_.level <= 1; };
  for (const auto& [id, enable] : {std::pair{kCmdDisable, false}, std::pair{kCmdEnable, true}})
    w_.Register(Group::kSchematic, id,
                {.run =
                     [this, &doc, enable] {
                       if (SetSelectionEnabled(doc, enable)) w_.RefreshView(kHintObjectsChanged);
                       w_.update();
                     },
                 .enabled =
                     [this, &c, topLevel] {
                       return topLevel() && c.sectionCount > 0 &&
                              c.GetCurrentPageTypeOfView(w_.model_.currentPane) == kPageSchematic &&
                              !ViewHost().RunInProgress() && c.CountSelected(3, nullptr) > 0;
                     }});
  w_.Register(Group::kSchematic, kCmdSelectNext,
              {.run =
                   [this, &doc, &c] {
                     // The search rectangle belongs to the window and is passed by address, so
                     // what one search leaves in it is there for the next.
                     const int pane = w_.model_.currentPane;
                     if (SelectNextObject(doc, c.GetCurrentSectionOfView(pane),
                                          c.GetCurrentPageIndexOfView(pane), &w_.nextSearchRect))
                       w_.RefreshView(kHintRepaintSchematic);
                     w_.update();
                   },
               .enabled = [&c, topLevel] { return topLevel() && c.CountSelected(3, nullptr) == 1; }});
  w_.Register(Group::kSchematic, kCmdGoToFlag,
              {.run = [this] { ChooseFlag(); }, .enabled = [&c] { return !FlagTexts(c).empty(); }});
  // The entries of GOTOFLAG's drop-down: the i-th flag, shown in the pane
  // that was current when the menu opened.
  for (int i = 0; i <= kCmdFlagLast - kCmdFlagFirst; ++i)
    w_.Register(Group::kSchematic, kCmdFlagFirst + i,
                {.run =
                     [this, &c, i] {
                       // The list is built again when the command runs, as flags may have gone
                       // since the menu was opened; an index beyond the end then does nothing. Run
                       // without a menu having set a pane, the command uses the current one.
                       const std::vector<GridTextItem*> flags = FlagTexts(c);
                       if (i < static_cast<int>(flags.size()))
                         GoToFlag(flags[static_cast<std::size_t>(i)],
                                  w_.menus_.flagPane >= 0 ? w_.menus_.flagPane : w_.model_.currentPane);
                     },
                 .enabled = [&c, i] { return static_cast<int>(FlagTexts(c).size()) > i; }});
  // The navigation keys act wherever the window shows a page.
  const auto pages = [&c] { return c.sectionCount > 0; };
  // In this window the command scrolls the visible schematic pages back to position (0, 0).
  w_.Register(Group::kSchematic, kCmdG3DResetView,
              {.run = [this] { ScrollPanesToCorner(false); }, .enabled = pages});
  w_.Register(Group::kSchematic, kCmdScrollEnd,
              {.run = [this] { ScrollPanesToCorner(true); }, .enabled = pages});
  // A line or a page across or down, back or forward.
  struct Step {
    int id;
    bool horizontal, back, line;
  };
  // Read the flags, not the names: kCmdParagraphUp is the step one line up, the counterpart of
  // kCmdPanDown. Each entry is copied into its handler.
  static constexpr Step kSteps[] = {
      {kCmdPanLeft, true, true, true},      {kCmdPanRight, true, false, true},
      {kCmdParagraphUp, false, true, true}, {kCmdPanDown, false, false, true},
      {kCmdPageUp, false, true, false},     {kCmdPageDown, false, false, false},
      {kCmdPageLeft, true, true, false},    {kCmdPageRight, true, false, false}};
  for (const Step& step : kSteps)
    w_.Register(
        Group::kSchematic, step.id,
        {.run = [this, step] { ScrollPaneStep(step.horizontal, step.back, step.line); }, .enabled = pages});
  w_.Register(Group::kSchematic, kCmdPreviousPage,
              {.run = [this] { ShowNextPage(false); }, .enabled = pages});
  w_.Register(Group::kSchematic, kCmdNextPage, {.run = [this] { ShowNextPage(true); }, .enabled = pages});
}

// Acts on all visible panes that show a schematic page, not just on the current one; panes with
// text pages are skipped.
void CCirWindowCommands::ScrollPanesToCorner(bool end) {
  CCirThread& c = w_.document_->circuit;
  for (int p = 0; p < kPaneCount; ++p) {
    const CircuitPage* shown = w_.model_.IsPaneVisible(p) ? c.GetCurrentPageOfView(p) : nullptr;
    if (!shown || shown->Type != kPageSchematic) continue;
    Rect grid{}, extent{};
    if (!end) {
      w_.input_.ScrollPane(p, 0, 0);
    } else if (GetItemsExtent(*w_.document_, &grid, &extent, kExtentCircuit, w_.model_.level,
                              c.GetCurrentSectionOfView(p), c.GetCurrentPageIndexOfView(p))) {
      // The end is the lower right corner of the drawn items, not of the sheet.
      w_.input_.ScrollToPoint(p, {extent.right, extent.bottom});
    } else {
      // With nothing to measure on the page there is no end to go to, so the pane keeps its
      // position.
      continue;
    }
    w_.UpdatePaneScrollBars(p);
  }
  w_.update();
}

void CCirWindowCommands::ScrollPaneStep(bool horizontal, bool back, bool line) {
  CCirThread& c = w_.document_->circuit;
  const int pane = w_.model_.currentPane;
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  if (page && IsTextPageType(page->Type)) {
    // The page's editor scrolls itself by a page.
    if (page->textWindow && !horizontal && !line) {
      const int first = page->textWindow->FirstVisibleLine();
      page->textWindow->ScrollToLine(std::max(0, first + (back ? -20 : 20)));
    }
  } else if (page) {
    const Rect& a = w_.input_.paneRects[pane];
    // The pane's size along the scroll direction, from which the length of a page step can be
    // worked out.
    const int pixels = horizontal ? a.right - a.left : a.bottom - a.top;
    const int code =
        line ? (back ? kScrollLineBack : kScrollLineForward) : (back ? kScrollPageBack : kScrollPageForward);
    // Both positions start from the present ones and only one is changed, so a horizontal step
    // keeps the vertical position and the other way round.
    std::int32_t x = page->scrollX[pane], y = page->scrollY[pane];
    if (horizontal)
      x = ScrollRequestPosition(code, x, pixels, x);
    else
      y = ScrollRequestPosition(code, y, pixels, y);
    w_.input_.ScrollPane(pane, x, y);
    w_.UpdatePaneScrollBars(pane);
  }
  w_.update();
}

// Goes to the neighbouring page of the same section without wrapping round, so nothing changes at
// the first or last page. On a text page the section stays null and both branches are skipped.
void CCirWindowCommands::ShowNextPage(bool forward) {
  CCirThread& c = w_.document_->circuit;
  const int pane = w_.model_.currentPane;
  CircuitPage* page = c.GetCurrentPageOfView(pane);
  CircuitSection* s =
      page && !IsTextPageType(page->Type) ? c.GetSection(c.GetCurrentSectionOfView(pane)) : nullptr;
  int index = c.GetCurrentPageIndexOfView(pane);
  if (s && !forward && index > 0) {
    --index;
    // Keeps the page's tab in sight when it lies left of the first visible one: with FirstTab at
    // 3, going back to page 2 makes 2 the first tab.
    if (index < s->FirstTab[pane]) s->FirstTab[pane] = index;
    w_.model_.ShowSectionPage(pane, c.GetCurrentSectionOfView(pane), index, false);
  } else if (s && forward && index + 1 < s->pageCount) {
    w_.model_.ShowSectionPage(pane, c.GetCurrentSectionOfView(pane), index + 1, false);
  }
  w_.update();
}

}  // namespace orvx
