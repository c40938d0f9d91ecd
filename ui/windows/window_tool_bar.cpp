#include "ui/windows/window_tool_bar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

#include "platform/gui/mdi_frame.h"
#include "ui/bars/tool_bar_rules.h"
#include "ui/bars/toolbar_sections.h"
#include "ui/commands/command_table.h"
#include "ui/prefs/shortcuts.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/main_tool_bars.h"

namespace orvx {
namespace {

constexpr int kKind2dPlot = 5;
constexpr const char* kBarName = "windowToolBar";
constexpr const char* kHolderName = "windowToolBarHolder";

// The check buttons: the editing modes, the plot options and the cursor moves.
bool IsCheckCommand(int id) {
  return (id >= 17561 && id <= 17594) || (id >= 18400 && id <= 18409) || (id >= 18670 && id <= 18678);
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
  owner_ = owner;
  if (commands_.empty()) return 0;
  // A missing image hides its button rather than leave it blank.
  for (ToolButtonEntry& e : commands_)
    if (e.shown && e.commandId != 0 && !CommandHasImage(e.row)) e.shown = 0;
  if (force || actions().isEmpty()) {
    clear();
    for (const ToolButtonEntry& e : commands_) {
      if (e.commandId == 0) {
        addSeparator();
        continue;
      }
      QToolButton* button = MakeCommandButton(e.commandId, e.row, this);
      button->setObjectName(QString::number(e.commandId));
      button->setCheckable(IsCheckCommand(e.commandId));
      addWidget(button);
    }
  }
  std::vector<BarItemWant> wants(commands_.size());
  bool any = false;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    wants[i].separator = commands_[i].commandId == 0;
    wants[i].wanted = !wants[i].separator && commands_[i].shown != 0;
    any = any || wants[i].wanted;
  }
  const std::vector<bool> shown = ShownBarItems(wants);
  const QList<QAction*> items = actions();
  for (int i = 0; i < items.size() && static_cast<std::size_t>(i) < shown.size(); ++i)
    items[i]->setVisible(shown[static_cast<std::size_t>(i)]);
  setVisible(any);
  PlaceInOwner();
  return 1;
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

void CWindowToolBar::PlaceInOwner() {
  QWidget* holder = parentWidget();
  auto* layout = holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
  if (!layout || holder->objectName() != kHolderName) return;
  const bool vertical = side == kToolBarLeft || side == kToolBarRight;
  setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  QWidget* content = nullptr;
  for (int i = 0; i < layout->count(); ++i)
    if (QWidget* w = layout->itemAt(i)->widget(); w && w != this) content = w;
  layout->removeWidget(this);
  if (content) layout->removeWidget(content);
  layout->setDirection(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const bool first = side == kToolBarLeft || side == kToolBarTop;
  if (first) layout->addWidget(this);
  if (content) layout->addWidget(content, 1);
  if (!first) layout->addWidget(this);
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
  QWidget* holder = window ? window->widget() : nullptr;
  if (!holder || holder->objectName() != kHolderName) return nullptr;
  return holder->findChild<CWindowToolBar*>(kBarName, Qt::FindDirectChildrenOnly);
}

namespace {

void GiveToolBar(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CMDIFrame*>(window);
  // The circuit and text windows; an analysis window's keys go astray when
  // its content moves under a bar, so those keep their layout for now.
  if (!frame || (frame->kind != 1 && frame->kind != 2) || WindowToolBarOf(window) || !window->widget())
    return;
  const ToolBarIdInfo table = ToolBarIdTable(frame->kind);
  if (!table.entries || table.count <= 0) return;
  // The window's content and its bar share a holder that the frame shows.
  QWidget* content = window->widget();
  // Moving the content takes the focus from it: whatever had it gets it back.
  QPointer<QWidget> focused = QApplication::focusWidget();
  auto* holder = new QWidget;
  holder->setObjectName(kHolderName);
  auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new CWindowToolBar(holder);
  bar->side = ToolBarSideOf(frame->kind);
  bar->SetCommandsFromTable(
      std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)), frame->kind);
  window->setWidget(nullptr);
  layout->addWidget(bar);
  layout->addWidget(content, 1);
  window->setWidget(holder);
  content->show();
  bar->Build(window, true);
  if (focused) focused->setFocus();
}

}  // namespace

void InstallWindowToolBars(QMdiArea* area) {
  if (!area) return;
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* window) {
    if (window) GiveToolBar(window);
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
