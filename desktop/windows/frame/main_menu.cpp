#include "desktop/windows/frame/main_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <memory>

#include "catalog/program_globals.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/mc_case_circuits.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/window_management.h"
#include "schematic/drag_selection.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_find.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "schematic/run_value_labels.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/component_palettes.h"
#include "shell/main_window/file_commands.h"
#include "shell/main_window/menu_builders.h"
#include "shell/main_window/pcb_netlist_choice.h"
#include "desktop/windows/tools/bill_of_materials_dlg.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/dialogs/command_builder_dlg.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"
#include "desktop/windows/tools/spice_export_dlg.h"
#include "desktop/windows/analysis/stepping_dlg.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {
namespace {

QMenuBar* g_bar = nullptr;

struct MenuSet {
  MenuModel file, component, windows;
};

MenuSet& Menus() {
  static MenuSet menus;
  return menus;
}

std::vector<std::string> RecentPaths() {
  std::vector<std::string> out;
  const CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  for (int i = 0; i < recent.size && i < static_cast<int>(recent.entries.size()); ++i) {
    const char* entry = recent.entries[static_cast<std::size_t>(i)];
    out.emplace_back(entry ? entry : "");
  }
  return out;
}

std::vector<std::string> WindowPaths(CMainFrame& frame) {
  std::vector<std::string> out;
  for (QMdiSubWindow* window : frame.MdiArea()->subWindowList(QMdiArea::StackingOrder)) {
    auto* f = dynamic_cast<CMDIFrame*>(window);
    if (f && f->isVisible() && f->view && f->view->Document()) out.push_back(f->view->Document()->pathName);
  }
  return out;
}

// A menu's rows of the command table: those of the group in table order,
// a separator where a row asks for one after its button.
MenuModel GroupMenu(int group) {
  MenuModel menu;
  for (const CommandDef& def : CommandTable()) {
    if (def.group != group || !(def.windowMask & 1u)) continue;
    AppendMenuItem(menu, 0, def.id, CommandMenuText(def.id));
    if (def.toolBits & kToolSeparatorAfter) menu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  }
  while (!menu.items.empty() && (menu.items.back().flags & kMenuSeparator)) menu.items.pop_back();
  return menu;
}

// A separator in a cascade's list of commands.
constexpr int kSeparator = 0;

// A cascade of command items and separators.
std::shared_ptr<MenuModel> Cascade(std::initializer_list<int> ids) {
  auto menu = std::make_shared<MenuModel>();
  for (const int id : ids)
    menu->items.push_back(id ? MenuItem{CommandMenuText(id), id, nullptr, 0} : MenuItem{"", 0, nullptr, kMenuSeparator});
  return menu;
}

}  // namespace

void RunMenuCommand(CMainFrame& frame, int id) {
  if (id == kCmdExitItem) {
    frame.close();
    return;
  }
  if (id >= kWindowItemFirst && id <= kWindowItemLast) {
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList(QMdiArea::StackingOrder);
    int n = kWindowItemFirst;
    for (QMdiSubWindow* w : windows) {
      auto* f = dynamic_cast<CMDIFrame*>(w);
      if (!f || !f->isVisible() || !f->view || !f->view->Document()) continue;
      if (n++ == id) {
        frame.MdiArea()->setActiveSubWindow(w);
        break;
      }
    }
    return;
  }
  if (RunCommand(frame, id)) return;
  // The recent files and the other items of the main window's own.
  if (frame.Commands().Has(id)) frame.OnCommand(id);
}

// A part's item highlighted in a menu shows that part in the component
// preview window; any other item, or the menu closing, hides it.
void WatchComponentHover(QMenu* menu) {
  if (menu->property("orvxComponentHover").toBool()) return;
  menu->setProperty("orvxComponentHover", true);
  QObject::connect(menu, &QMenu::hovered, menu, [](QAction* action) {
    const int id = action ? action->data().toInt() : 0;
    ShowMenuComponentPreview(id > 0 ? ComponentOfCommand(id) : nullptr);
  });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [] { ShowMenuComponentPreview(nullptr); });
}

void RenderMenu(QMenu* target, MenuModel& model, CMainFrame& frame) {
  target->clear();
  WatchComponentHover(target);
  for (MenuItem& item : model.items) {
    if (item.flags & kMenuSeparator) {
      target->addSeparator();
      continue;
    }
    if (item.popup) {
      QMenu* sub = target->addMenu(QString::fromStdString(item.text));
      MenuModel* popup = item.popup.get();
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, &frame] {
        PrepareMenuPopup(*popup);
        RenderMenu(sub, *popup, frame);
      });
      continue;
    }
    // A command of the table is its one shared action.
    if (QAction* shared = CommandAction(item.id)) {
      UpdateCommandAction(frame, item.id);
      target->addAction(shared);
      continue;
    }
    QAction* action = target->addAction(QString::fromStdString(item.text));
    const int id = item.id;
    action->setData(id);  // the demonstration's menu walk finds its target by it
    bool enabled = QueryCommand(frame, id, false).enabled;
    if (!enabled && frame.Commands().Has(id)) enabled = frame.CommandEnabled(id);
    if (id >= kWindowItemFirst && id <= kWindowItemLast) enabled = true;
    action->setEnabled(!(item.flags & kMenuGrayed) && enabled);
    if (frame.CommandChecked(id)) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    QObject::connect(action, &QAction::triggered, &frame, [&frame, id] { RunMenuCommand(frame, id); });
  }
}

QMenuBar* MainMenuBar() { return g_bar; }

void InstallMainMenu(CMainFrame& frame) {
  InstallCommandActions(frame);
  MenuSet& m = Menus();
  // The bar sits in a plain container: a main window whose menu widget is
  // a menu bar merges a maximised document's title into its own and takes
  // its title bar away, while the main title stays the program's.
  auto* container = new QWidget(&frame);
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QMenuBar(container);
  layout->addWidget(bar);
  frame.setMenuWidget(container);
  g_bar = bar;
  const char* titles[] = {"&File", "&Edit", "&Component", "&Windows", "&Options", "&Analysis", "&Design", "&Help"};
  static MenuModel groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = GroupMenu(i);
  m.file = groups[0];
  // The circuit window's bill of materials and PCB netlist, before the
  // printing commands (greyed unless a circuit window can act).
  {
    auto& items = m.file.items;
    const auto print = std::find_if(items.begin(), items.end(),
                                    [](const MenuItem& item) { return item.id == kCmdPrintPreview; });
    auto at = items.insert(print, MenuItem{CommandMenuText(kCmdBillOfMaterials), kCmdBillOfMaterials, nullptr, 0});
    // Its SPICE and PCB netlist exports beside it.
    at = items.insert(at + 1, MenuItem{CommandMenuText(kSpiceExportTemplate), kSpiceExportTemplate, nullptr, 0});
    at = items.insert(at + 1, MenuItem{CommandMenuText(kCmdPcbNetlist), kCmdPcbNetlist, nullptr, 0});
    items.insert(at + 1, MenuItem{"", 0, nullptr, kMenuSeparator});
  }
  // The schematic's selection commands follow Select All in the Edit menu
  // (greyed unless a circuit window can act on its selection).
  {
    auto& items = groups[1].items;
    auto at = std::find_if(items.begin(), items.end(),
                           [](const MenuItem& item) { return item.id == kCmdSelectAll; });
    if (at != items.end()) ++at;
    at = items.insert(at, MenuItem{"", 0, nullptr, kMenuSeparator}) + 1;
    for (const int id : {kCmdStep, kCmdMirror, kCmdRotate, kCmdFlipX, kCmdFlipY, kCmdRenameComponents,
                         kCmdRenameDefines, kCmdClearCutWires, kCmdMakeMacro})
      at = items.insert(at, MenuItem{CommandMenuText(id), id, nullptr, 0}) + 1;
    // The command builder writes into the circuit window's current page.
    at = items.insert(at, MenuItem{"", 0, nullptr, kMenuSeparator}) + 1;
    at = items.insert(at, MenuItem{CommandMenuText(kCmdBuildCommand), kCmdBuildCommand, nullptr, 0}) + 1;
    // Attributes of many parts at once.
    at = items.insert(at, MenuItem{CommandMenuText(kCmdAttDisp), kCmdAttDisp, nullptr, 0}) + 1;
    // The schematic's own selection commands and the flags, in one
    // cascade: a taller Edit menu would cover the menu bar on small screens.
    items.insert(
        at, MenuItem{"Schematic", 0,
                     Cascade({kCmdDisable, kCmdEnable, kSeparator, kCmdAlignLeft, kCmdAlignRight,
                              kCmdAlignTop, kCmdAlignBottom, kSeparator, kCmdColor, kCmdPlotFont,
                              kCmdMoveText, kSeparator, kCmdSelectNext, kCmdGoToFlag, kCmdAlignAttributes}),
                     0});
  }
  // The model program's parameter limits, also without a model program
  // window.
  groups[4].items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  groups[4].items.push_back(MenuItem{CommandMenuText(kMdlLimitsDialog), kMdlLimitsDialog, nullptr, 0});
  // Wires follow a dragged selection while the rubber-band preference is on.
  groups[4].items.push_back(MenuItem{CommandMenuText(kCmdRubberBand), kCmdRubberBand, nullptr, 0});
  // The run-value labels of the circuit window and the value they show.
  groups[4].items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  for (const int id : {kCmdShowCurrent, kCmdShowPower, kCmdShowCondition, kCmdShowLast, kCmdShowLast + 1,
                       kCmdShowLast + 2, kCmdShowPeak, kCmdResetNodePositions})
    groups[4].items.push_back(MenuItem{CommandMenuText(id), id, nullptr, 0});
  // What the circuit window shows and how its grid looks.
  groups[4].items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  groups[4].items.push_back(MenuItem{"Display", 0,
                                     Cascade({kCmdCompText, kCmdConnWarn, kCmdGridTextShown, kCmdNodeNumbers,
                                              kCmdNodeVoltages, kCmdPinConnections, kSeparator, kCmdBorder,
                                              kCmdBorderSingle, kCmdTitleBlock, kSeparator, kCmdCrossHair}),
                                     0});
  groups[4].items.push_back(MenuItem{
      "Grid Style", 0,
      Cascade({kCmdGridNone, kCmdGridNormal, kCmdGridBold5, kCmdGridBold6, kCmdGridBoldUser, kCmdGraphPaper}),
      0});
  for (const int id : {kCmdNodeSnap, kCmdTextIncrement})
    groups[4].items.push_back(MenuItem{CommandMenuText(id), id, nullptr, 0});
  // The circuit window's zoom to fit and its split layouts.
  groups[3].items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  groups[3].items.push_back(MenuItem{"Circuit Window", 0,
                                     Cascade({kCmdFitCircuit, kCmdCollapsePanels, kCmdEqualisePanels,
                                              kCmdSplitColumn, kCmdSplitRow, kCmdToggleText}),
                                     0});
  m.windows = groups[3];
  for (int i = 0; i < 8; ++i) {
    QMenu* popup = bar->addMenu(titles[i]);
    if (i == kFileMenuPosition) {
      QObject::connect(popup, &QMenu::aboutToShow, &frame, [&frame, popup] {
        BuildRecentFilesMenu(Menus().file, RecentPaths(), Preferences().fullPathsInMenu != 0);
        RenderMenu(popup, Menus().file, frame);
      });
    } else if (i == kComponentMenuPosition) {
      QObject::connect(popup, &QMenu::aboutToShow, &frame, [&frame, popup] {
        ComponentMenuHeight() = Preferences().componentMenuHeight;
        BuildComponentMenu(Menus().component);
        MenuModel& menu = Menus().component;
        // The component buttons follow the libraries' groups.
        if (!groups[kComponentMenuPosition].items.empty()) {
          menu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
          // A button whose part is in no library is left out, as its tool
          // bar button is.
          for (const MenuItem& item : groups[kComponentMenuPosition].items)
            if (!IsComponentButton(item.id) || ComponentOfCommand(item.id))
              menu.items.push_back(MenuItem{item.text, item.id, nullptr, item.flags});
        }
        // The last-used parts close the menu.
        BuildRecentComponentsMenu(menu, RecentComponentsMenuState());
        RenderMenu(popup, menu, frame);
        // Find Component searches a schematic: only with a circuit view active.
        const int find = MenuItemIndex(menu, kCmdFindComponent);
        if (find >= 0 && find < popup->actions().size()) {
          const CMDIView* view = GetActiveView();
          popup->actions()[find]->setEnabled(view && view->IsCircuitView());
        }
      });
    } else if (i == kWindowsMenuPosition) {
      QObject::connect(popup, &QMenu::aboutToShow, &frame, [&frame, popup] {
        BuildWindowMenu(Menus().windows, WindowPaths(frame), Preferences().fullPathsInMenu != 0);
        RenderMenu(popup, Menus().windows, frame);
      });
    } else {
      QObject::connect(popup, &QMenu::aboutToShow, &frame, [&frame, popup, i] { RenderMenu(popup, groups[i], frame); });
    }
  }
}

}  // namespace orvx
