/*
 * Builds the main window's menu bar and turns a chosen item into a command. Menus are held as
 * MenuModel data; when a popup is about to show, its handler passes the model to RenderMenu, which
 * makes fresh Qt actions, so enabled and checked states are those of the moment of opening. A
 * chosen action hands its id to RunMenuCommand, which offers it to one handler after another. The
 * models are static because handlers and submenus still use them after InstallMainMenu has
 * returned.
 */
#include "ui/windows/main_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "catalog/program_globals.h"
#include "engine/stepping/mc_case_circuits.h"
#include "circuit/component_def.h"
#include "engine/documents/run_lifecycle.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/window_management.h"
#include "schematic/library/component_editor_data.h"
#include "ui/prefs/preference_options.h"
#include "ui/shell/component_palettes.h"
#include "ui/shell/menu_builders.h"
#include "ui/windows/component_palette_bar.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/main_frame.h"
#include "ui/windows/monte_carlo_options_dlg.h"
#include "ui/windows/stepping_dlg.h"
#include "ui/windows/text_view.h"

namespace orvx {
namespace {

constexpr int kComponentTool = 17562;

// Null until InstallMainMenu has run; the bar itself belongs to its container widget.
QMenuBar* g_bar = nullptr;

// The models whose content is built again at each opening, in contrast to the fixed ones kept
// inside InstallMainMenu.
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
  // Bounded by both the stored count and the array's real length. A null entry becomes an empty
  // string instead of being skipped, so the paths after it keep their index.
  for (int i = 0; i < recent.size && i < static_cast<int>(recent.entries.size()); ++i) {
    const char* entry = recent.entries[static_cast<std::size_t>(i)];
    out.emplace_back(entry ? entry : "");
  }
  return out;
}

// The order and the filter here must stay the same as in RunMenuCommand, which finds a window
// again by counting and not by its path.
std::vector<std::string> WindowPaths(CMainFrame& frame) {
  std::vector<std::string> out;
  for (QMdiSubWindow* window : frame.MdiArea()->subWindowList(QMdiArea::StackingOrder)) {
    auto* f = dynamic_cast<CMDIFrame*>(window);
    if (f && f->isVisible() && f->view && f->view->Document()) out.push_back(f->view->Document()->pathName);
  }
  return out;
}

void AddStatic(MenuModel& menu, std::initializer_list<std::pair<int, const char*>> items) {
  // The caption goes in as an argument, not as the format, so a percent sign in it would stay
  // literal.
  for (const auto& [id, text] : items) AppendMenuItem(menu, 0, id, FormatMenuText(id, "%s", text));
}

}  // namespace

void RunMenuCommand(CMainFrame& frame, int id) {
  if (id == kCmdExitItem) {
    frame.close();
    return;
  }
  // An id in this range ends here even when no window matches, so it never reaches the command
  // handlers below.
  if (id >= kWindowItemFirst && id <= kWindowItemLast) {
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList(QMdiArea::StackingOrder);
    int n = kWindowItemFirst;
    for (QMdiSubWindow* w : windows) {
      auto* f = dynamic_cast<CMDIFrame*>(w);
      if (!f || !f->isVisible() || !f->view || !f->view->Document()) continue;
      // Counts only the windows that pass the filter: with three frames of which the second is
      // hidden, kWindowItemFirst + 1 activates the third.
      if (n++ == id) {
        frame.MdiArea()->setActiveSubWindow(w);
        break;
      }
    }
    return;
  }
  if (frame.OnCommand(id)) return;
  // Tried only after the frame has declined the id. The component is stored before the view is
  // looked up, so it becomes the current one even when no view is active.
  if (ComponentDef* def = FindComponentByCommand(id)) {
    CurrentPlacementComp() = def;
    if (CMDIView* view = GetActiveView()) view->SetToolMode(kComponentTool);
    return;
  }
  // The active view comes last; a circuit view that returns false lets the id go on to the text
  // view test.
  if (auto* circuit = dynamic_cast<CCirHostView*>(GetActiveView()); circuit && circuit->OnWindowCommand(id)) return;
  if (auto* text = dynamic_cast<CTxtView*>(GetActiveView())) text->OnCommand(id);
}

void RenderMenu(QMenu* target, MenuModel& model, CMainFrame& frame) {
  target->clear();
  for (MenuItem& item : model.items) {
    if (item.flags & kMenuSeparator) {
      target->addSeparator();
      continue;
    }
    if (item.popup) {
      QMenu* sub = target->addMenu(QString::fromStdString(item.text));
      MenuModel* popup = item.popup.get();
      // A submenu is filled only when it opens, one level at a time. The handler keeps a raw
      // pointer to the popup's model, which the parent item owns, so that model must live as long
      // as the submenu can be opened.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, &frame] {
        PrepareMenuPopup(*popup);
        RenderMenu(sub, *popup, frame);
      });
      continue;
    }
    QAction* action = target->addAction(QString::fromStdString(item.text));
    action->setEnabled(!(item.flags & kMenuGrayed) && frame.CommandEnabled(item.id));
    // For palette commands the state returned here replaces the text and the enabled state set
    // just above.
    if (item.id >= kCmdPaletteFirst && item.id <= kCmdPaletteLast) {
      const PaletteCommandState state = UpdatePaletteCommand(item.id, CurrentAnalysis().currentKind != -1);
      action->setText(QString::fromStdString(state.text));
      action->setCheckable(true);
      action->setChecked(state.checked);
      action->setEnabled(state.enabled);
    } else if (frame.CommandChecked(item.id)) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    // The id is copied because the item may be gone by the time the action fires: models are
    // rebuilt between openings.
    const int id = item.id;
    QObject::connect(action, &QAction::triggered, &frame, [&frame, id] { RunMenuCommand(frame, id); });
  }
}

QMenuBar* MainMenuBar() { return g_bar; }

void InstallMainMenu(CMainFrame& frame) {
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
  const char* titles[] = {"&File", "&Edit", "&Component", "&Windows", "&Options", "&Analysis", "&Tools", "&Help"};
  QMenu* popups[8];
  for (int i = 0; i < 8; ++i) popups[i] = bar->addMenu(titles[i]);
  // These fixed items are added once; the File handler then runs BuildRecentFilesMenu on the same
  // model at every opening.
  AddStatic(m.file, {{11400, "&New"}, {57601, "&Open..."}, {kCmdLoadMonteCarloFile, "Load &Monte Carlo File..."}, {57607, "&Print..."}});
  MenuModel edit, options, analysis;
  AddStatic(edit, {{17452, "&Font..."}, {17450, "&Color..."}});
  AddStatic(analysis, {{kCmdTransient, "&Transient..."}, {kCmdAC, "&AC..."}, {kCmdDC, "&DC..."}});
  analysis.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  AddStatic(analysis, {{kCmdSteppingDialog, "&Stepping..."}, {kMonteCarloOptionsDialog, "Monte Carlo &Options..."}});
  AddStatic(options, {{18410, "&Global Settings..."}, {20640, "Model Parameter &Limits..."}, {17314, "&Sanity Check"}});
  options.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  // The captions are left blank because RenderMenu takes them from UpdatePaletteCommand.
  for (int id = kCmdPaletteFirst; id <= kCmdPaletteLast; ++id) AppendMenuItem(options, 0, id, "");
  static MenuModel editMenu, optionsMenu, analysisMenu;
  editMenu = std::move(edit);
  optionsMenu = std::move(options);
  analysisMenu = std::move(analysis);
  QObject::connect(popups[kFileMenuPosition], &QMenu::aboutToShow, &frame, [&frame, menu = popups[0]] {
    BuildRecentFilesMenu(Menus().file, RecentPaths(), Preferences().fullPathsInMenu != 0);
    RenderMenu(menu, Menus().file, frame);
  });
  QObject::connect(popups[1], &QMenu::aboutToShow, &frame, [&frame, menu = popups[1]] { RenderMenu(menu, editMenu, frame); });
  QObject::connect(popups[kComponentMenuPosition], &QMenu::aboutToShow, &frame, [&frame, menu = popups[2]] {
    ComponentMenuHeight() = Preferences().componentMenuHeight;
    BuildComponentMenu(Menus().component);
    RenderMenu(menu, Menus().component, frame);
    // Find Component searches a schematic: only with a circuit view active.
    const int find = MenuItemIndex(Menus().component, kCmdFindComponent);
    // RenderMenu adds one action per model item, separators and submenus included, so the model's
    // index is also the action's. This has to follow the rendering, which creates the actions and
    // sets their enabled state.
    if (find >= 0 && find < menu->actions().size()) {
      const CMDIView* view = GetActiveView();
      menu->actions()[find]->setEnabled(view && view->IsCircuitView());
    }
  });
  QObject::connect(popups[kWindowsMenuPosition], &QMenu::aboutToShow, &frame, [&frame, menu = popups[3]] {
    BuildWindowMenu(Menus().windows, WindowPaths(frame), Preferences().fullPathsInMenu != 0);
    RenderMenu(menu, Menus().windows, frame);
  });
  QObject::connect(popups[4], &QMenu::aboutToShow, &frame, [&frame, menu = popups[4]] { RenderMenu(menu, optionsMenu, frame); });
  QObject::connect(popups[kAnalysisMenuPosition], &QMenu::aboutToShow, &frame,
                   [&frame, menu = popups[kAnalysisMenuPosition]] { RenderMenu(menu, analysisMenu, frame); });
}

}  // namespace orvx
