#include "ui/windows/window_tool_bar.h"

#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>

#include "core/log/verbose_log.h"
#include "engine/context/documents.h"
#include "engine/documents/run_lifecycle.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"
#include "ui/bars/tool_bar_rules.h"
#include "ui/bars/toolbar_sections.h"
#include "ui/commands/command_table.h"
#include "ui/prefs/shortcuts.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/main_tool_bars.h"

namespace orvx {
namespace {

constexpr int kKind2dPlot = 5;
constexpr int kCmdDeleteAllProbePlots = 16002;  // PDELETE_ALL_PLOTS
constexpr int kCmdClearAccumulated = 17177;     // CLEAR_ACCUMULATED
constexpr const char* kBarName = "windowToolBar";

// The check buttons: the editing modes, the plot options and the cursor moves.
bool IsCheckCommand(int id) {
  return (id >= 17561 && id <= 17594) || (id >= 18400 && id <= 18409) || (id >= 18670 && id <= 18678);
}

// The buttons with a drop-down arrow on a document window's bar: the grid,
// the waveform buffer, the slider pop-down, the new part, the flags, the
// measured value, the colour and the graphics tools. (The shape editor's
// line and fill pickers are its own dialog's.)
bool HasDropDown(int id) {
  switch (id) {
    case 14301:  // WAVEFORMBUFFER
    case 14669:  // SLIDERPOPDOWN
    case 15329:  // ADDMDL
    case 17317:  // GOTOFLAG
    case 17410:  // MEASURED
    case 17420:  // GRID
    case 17450:  // COLOR
    case 17586:  // GRAPHIC
      return true;
    default:
      return false;
  }
}

ToolButtonEntry EntryOf(std::int32_t id) {
  ToolButtonEntry e;
  e.commandId = id;
  e.shown = 1;
  if (id == 0) return e;
  int row = FindCommandRow(id);
  const std::vector<CommandDef>& rows = CommandTable();
  if (row >= 0 && (rows[static_cast<std::size_t>(row)].windowMask & kCommandAlias)) row = AliasTargetRow(row);
  e.row = row;
  e.group = row >= 0 ? rows[static_cast<std::size_t>(row)].group : -1;
  return e;
}

}  // namespace

CWindowToolBar::CWindowToolBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(kBarName);
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(kButtonImageWidth, kButtonImageHeight));
  // The whole bar is erased in the button face colour, whatever the frame
  // paints around its view.
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  WatchBarHover(this);
  // The extension's menu lists only plain actions, and the bar's buttons
  // are widgets: without this the buttons that don't fit could not be
  // reached from the bar at all.
  if (auto* extension = findChild<QToolButton*>("qt_toolbar_ext_button", Qt::FindDirectChildrenOnly))
    if (QMenu* menu = extension->menu())
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillOverflowMenu(menu); });
}

bool CWindowToolBar::SetCommands(std::span<const std::int32_t> ids) {
  commands_.clear();
  for (std::int32_t id : ids) commands_.push_back(EntryOf(id));
  return true;
}

bool CWindowToolBar::SetCommandsFromTable(std::span<const ToolButtonEntry> entries, int kind) {
  commands_.clear();
  for (const ToolButtonEntry& e : entries)
    if (kind == kKind2dPlot || (e.commandId != 18415 && e.commandId != 18416)) commands_.push_back(e);
  return true;
}

int CWindowToolBar::Build(QMdiSubWindow* owner, bool force) {
  // The build's steps go to the verbose log, so a start that dies while
  // making a window's bar shows how far it came.
  const bool verbose = VerboseLevel() > 0;
  auto step = [verbose](int n) {
    if (verbose) VerboseLog("TB Create %d\n", n);
  };
  owner_ = owner;
  step(1);
  if (commands_.empty()) return 0;
  // A missing image hides its button rather than leave it blank.
  for (ToolButtonEntry& e : commands_)
    if (e.shown && e.commandId != 0 && !CommandHasImage(e.row)) e.shown = 0;
  step(2);
  if (force || actions().isEmpty()) {
    step(3);
    clear();
    if (verbose) VerboseLog("CreateBitmap 1\n");
    for (const ToolButtonEntry& e : commands_) {
      if (e.commandId == 0) {
        addSeparator();
        continue;
      }
      QToolButton* button = MakeCommandButton(e.commandId, e.row, this);
      button->setObjectName(QString::number(e.commandId));
      button->setCheckable(IsCheckCommand(e.commandId));
      if (HasDropDown(e.commandId)) {
        const int id = e.commandId;
        SetCommandButtonDropDown(button, [this, id] {
          if (auto* frame = dynamic_cast<CMDIFrame*>(owner_)) frame->OnNotify(kTbnDropDown, id);
        });
      }
      addWidget(button);
    }
    if (verbose) VerboseLog("CreateBitmap 101\n");
    step(4);
  }
  step(5);
  ApplyShown();
  step(6);
  PlaceInOwner();
  step(7);
  update();
  step(8);
  step(9);
  return 1;
}

std::vector<bool> CWindowToolBar::StateHidden() const {
  std::vector<bool> hidden(commands_.size(), false);
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  const CG2DDoc* probePlot = analysis.plotDocument;
  auto* frame = dynamic_cast<CMDIFrame*>(owner_);
  // A circuit window in probe mode offers PROBE only once its analysis
  // has probe data.
  const bool probing = frame && frame->kind == kKindCircuit && probePlot && probePlot->probeMode != 0 &&
                       frame->view && frame->view->Document() == analysis.circuitDocument;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const int id = commands_[i].commandId;
    bool off = std::find(hiddenByDocument_.begin(), hiddenByDocument_.end(), id) != hiddenByDocument_.end();
    if (id == kCmdDeleteAllProbePlots) off = off || !probePlot || probePlot->probeMode == 0;
    if (id == kCmdClearAccumulated) off = off || !probePlot || probePlot->probeMode == 1;
    if (id == kCmdProbe && probing) off = off || !probePlot->HasPointData();
    hidden[i] = off;
  }
  return hidden;
}

void CWindowToolBar::ApplyShown() {
  stateHidden_ = StateHidden();
  std::vector<BarItemWant> wants(commands_.size());
  bool any = false;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    wants[i].separator = commands_[i].commandId == 0;
    wants[i].wanted = !wants[i].separator && commands_[i].shown != 0 && !stateHidden_[i];
    any = any || wants[i].wanted;
  }
  const std::vector<bool> shown = ShownBarItems(wants);
  const QList<QAction*> items = actions();
  for (int i = 0; i < items.size() && static_cast<std::size_t>(i) < shown.size(); ++i)
    items[i]->setVisible(shown[static_cast<std::size_t>(i)]);
  setVisible(any);
}

bool CWindowToolBar::RefreshState() {
  if (commands_.empty() || StateHidden() == stateHidden_) return false;
  ApplyShown();
  return true;
}

void CWindowToolBar::SetButtonHidden(int commandId, bool hidden) {
  auto at = std::find(hiddenByDocument_.begin(), hiddenByDocument_.end(), commandId);
  if (hidden == (at != hiddenByDocument_.end())) return;
  if (hidden)
    hiddenByDocument_.push_back(commandId);
  else
    hiddenByDocument_.erase(at);
  if (!commands_.empty() && !actions().isEmpty()) ApplyShown();
}

void CWindowToolBar::EnableToolButton(int commandId, bool enable) {
  if (QToolButton* button = Button(commandId)) SetCommandButtonEnabled(button, enable);
}

QToolButton* CWindowToolBar::Button(int commandId) const {
  return findChild<QToolButton*>(QString::number(commandId), Qt::FindDirectChildrenOnly);
}

bool CWindowToolBar::CommandShown(int commandId) const {
  QToolButton* button = Button(commandId);
  for (QAction* item : actions())
    if (button && widgetForAction(item) == button) return item->isVisible();
  return false;
}

int CWindowToolBar::VisibleSeparators() const {
  int count = 0;
  for (QAction* item : actions()) count += item->isSeparator() && item->isVisible() ? 1 : 0;
  return count;
}

void CWindowToolBar::FillOverflowMenu(QMenu* menu) const {
  menu->clear();
  bool gap = false;
  for (QAction* item : actions()) {
    if (!item->isVisible()) continue;
    if (item->isSeparator()) {
      gap = !menu->isEmpty();
      continue;
    }
    auto* button = qobject_cast<QToolButton*>(widgetForAction(item));
    if (!button || button->isVisible()) continue;
    if (gap) menu->addSeparator();
    gap = false;
    QAction* command = button->defaultAction();
    QAction* entry = menu->addAction(button->icon(), command ? command->text() : button->toolTip());
    entry->setEnabled(button->isEnabled());
    entry->setCheckable(button->isCheckable());
    entry->setChecked(button->isChecked());
    connect(entry, &QAction::triggered, button, [button] { button->click(); });
  }
}

void CWindowToolBar::PlaceInOwner() {
  // The bar shares the frame's own layout with the view, which stays the
  // frame's widget: nothing moves the view, so its focus and keys stay.
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  auto* layout = frame ? qobject_cast<QBoxLayout*>(frame->layout()) : nullptr;
  if (!layout) return;
  const bool vertical = side == kToolBarLeft || side == kToolBarRight;
  setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  layout->removeWidget(this);
  layout->setSpacing(0);  // no strip of the frame between the bar and the view
  layout->setDirection(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const int content = std::max(0, layout->indexOf(frame->widget()));
  const bool first = side == kToolBarLeft || side == kToolBarTop;
  layout->insertWidget(first ? content : content + 1, this);
}

void CWindowToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only beside the buttons: a double-click on a button is the button's.
  if (event->button() != Qt::LeftButton || sideLocked || childAt(event->position().toPoint()) != nullptr) {
    QToolBar::mouseDoubleClickEvent(event);
    return;
  }
  side = NextToolBarSide(side);
  PlaceInOwner();
}

CWindowToolBar* WindowToolBarOf(QMdiSubWindow* window) {
  return window ? window->findChild<CWindowToolBar*>(kBarName, Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {

void GiveToolBar(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CMDIFrame*>(window);
  if (!frame || WindowToolBarOf(window) || !window->widget() || !qobject_cast<QBoxLayout*>(window->layout()))
    return;
  const ToolBarIdInfo table = ToolBarIdTable(frame->kind);
  if (!table.entries || table.count <= 0) return;
  auto* bar = new CWindowToolBar(window);
  bar->setWindowTitle(window->windowTitle());
  bar->side = ToolBarSideOf(frame->kind);
  bar->SetCommandsFromTable(
      std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)), frame->kind);
  bar->Build(window, true);
}

}  // namespace

void InstallWindowToolBars(QMdiArea* area) {
  if (!area) return;
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* window) {
    if (!window) return;
    GiveToolBar(window);
    if (CWindowToolBar* bar = WindowToolBarOf(window)) bar->RefreshState();
  });
  for (QMdiSubWindow* window : area->subWindowList()) GiveToolBar(window);
}

void RebuildWindowToolBars(QMdiArea* area, int kind) {
  if (!area) return;
  const ToolBarIdInfo table = ToolBarIdTable(kind);
  if (!table.entries) return;
  for (QMdiSubWindow* window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    CWindowToolBar* bar = WindowToolBarOf(window);
    if (!frame || !bar || frame->kind != kind) continue;
    bar->SetCommandsFromTable(
        std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)), kind);
    bar->Build(window, true);
  }
}

}  // namespace orvx
