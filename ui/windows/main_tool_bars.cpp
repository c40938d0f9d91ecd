#include "ui/windows/main_tool_bars.h"

#include <QActionEvent>
#include <QImage>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <vector>

#include "circuit/component_def.h"
#include "core/resources/resource_texts.h"
#include "ui/bars/button_images.h"
#include "ui/bars/toolbar_ids.h"
#include "ui/commands/command_table.h"
#include "ui/prefs/shortcuts.h"
#include "ui/shell/language_catalogue.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/main_frame.h"

namespace orvx {
namespace {

// Component labels are cut where the bars' tips always cut them.
constexpr std::size_t kComponentTipLength = 99;
constexpr int kSeparatorItem = 0;

// A button on a command's shared action. The action's own icon and tip
// are the menu's; the button keeps its image and its fuller tip (with the
// shortcut) across every change of the action.
class CommandToolButton : public QToolButton {
 public:
  CommandToolButton(int commandId, const QIcon& icon, QWidget* parent)
      : QToolButton(parent), id_(commandId), icon_(icon) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
  }
  int CommandId() const { return id_; }
  void SetTip(const std::string& tip) {
    tip_ = QString::fromStdString(tip);
    if (toolTip() != tip_) setToolTip(tip_);
  }
  void KeepOwnLook() {
    setIcon(icon_);
    if (toolTip() != tip_) setToolTip(tip_);
  }

 protected:
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged || event->type() == QEvent::ActionAdded) KeepOwnLook();
  }

 private:
  int id_;
  QIcon icon_;
  QString tip_;
};

struct BarItem {
  int entry = -1;                  // index into MainEntries, -1 for a separator
  int commandId = kSeparatorItem;  // 0 for a separator
  bool hasImage = false;
  QAction* item = nullptr;  // the bar's action that shows and hides the item
  CommandToolButton* button = nullptr;
};

// What a bar holds, kept as a child of the bar.
class MainBarContents : public QObject {
 public:
  explicit MainBarContents(QToolBar* bar, int group) : QObject(bar), group(group) {
    setObjectName("mainBarContents");
  }
  int group;
  std::vector<BarItem> items;
  std::vector<int> shownFlags;  // the entries' shown flags when last laid out
};

MainBarContents* ContentsOf(QToolBar* bar) {
  return bar ? bar->findChild<MainBarContents*>("mainBarContents", Qt::FindDirectChildrenOnly) : nullptr;
}

std::vector<int> ShownFlagsOf(const MainBarContents& contents) {
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  std::vector<int> flags;
  flags.reserve(contents.items.size());
  for (const BarItem& it : contents.items)
    if (it.entry >= 0)
      flags.push_back(static_cast<std::size_t>(it.entry) < entries.size()
                          ? entries[static_cast<std::size_t>(it.entry)].shown
                          : 0);
  return flags;
}

void SetItemVisible(QAction* item, bool visible) {
  if (item->isVisible() != visible) item->setVisible(visible);
}

// A button shows when its entry is shown and it has an image; a separator
// when a visible button comes before it and the next item after the
// hidden buttons is a visible button (none leads, trails or doubles).
void LayOutBar(QToolBar* bar, MainBarContents& contents) {
  contents.shownFlags = ShownFlagsOf(contents);
  std::vector<bool> visible(contents.items.size(), false);
  std::size_t flag = 0;
  bool any = false;
  for (std::size_t i = 0; i < contents.items.size(); ++i) {
    const BarItem& it = contents.items[i];
    if (it.commandId == kSeparatorItem) continue;
    visible[i] = contents.shownFlags[flag++] != 0 && it.hasImage;
    any = any || visible[i];
  }
  enum class Next { kEnd, kButton, kSeparator } next = Next::kEnd;
  for (std::size_t i = contents.items.size(); i-- > 0;) {
    const BarItem& it = contents.items[i];
    if (it.commandId != kSeparatorItem) {
      if (visible[i]) next = Next::kButton;
      continue;
    }
    bool before = false;
    for (std::size_t j = 0; j < i && !before; ++j)
      before = contents.items[j].commandId != kSeparatorItem && visible[j];
    visible[i] = next == Next::kButton && before;
    next = Next::kSeparator;
  }
  for (std::size_t i = 0; i < contents.items.size(); ++i) SetItemVisible(contents.items[i].item, visible[i]);
  // Only a change of the buttons shows or hides the bar: a bar the user
  // put away stays away between changes.
  if (bar->isVisibleTo(bar->parentWidget()) != any) bar->setVisible(any);
}

}  // namespace

QIcon CommandButtonIcon(int row) {
  ButtonImage image;
  if (!MakeButtonImage(image, row, true) || image.Empty()) return {};
  // Face-coloured pixels are the background, as the bars mask it.
  const std::uint32_t face = CurrentButtonColors().face & 0xFFFFFF;
  QImage picture(kButtonImageWidth, kButtonImageHeight, QImage::Format_ARGB32);
  bool marked = false;
  for (int y = 0; y < kButtonImageHeight; ++y)
    for (int x = 0; x < kButtonImageWidth; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (p == kTransparentPixel || (p & 0xFFFFFF) == face) {
        picture.setPixel(x, y, 0);
        continue;
      }
      picture.setPixel(x, y,
                       qRgb(static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>((p >> 16) & 0xFF)));
      marked = true;
    }
  return marked ? QIcon(QPixmap::fromImage(picture)) : QIcon();
}

std::string MainBarToolTip(int commandId) {
  std::string text;
  if (IsComponentButton(commandId)) {
    const ComponentDef* def = ToolComponentDef(commandId);
    text = def ? FormatComponentLabel(def)
               : ComponentButtonNames()[static_cast<std::size_t>(commandId - kFirstComponentButton)];
    if (text.size() > kComponentTipLength) text.resize(kComponentTipLength);
  } else {
    char prompt[2048];
    LoadResText(prompt, sizeof prompt, commandId);
    const char* line = std::strchr(prompt, '\n');
    text = line ? line + 1 : "";
  }
  if (text.empty()) return text;
  if (BritishSpelling()) ColourSpelling(text);
  AppendCommandShortcut(commandId, text);
  return text;
}

void FillMainToolBar(QToolBar* bar, int group) {
  if (!bar) return;
  auto* contents = new MainBarContents(bar, group);
  bar->setIconSize(QSize(kButtonImageWidth, kButtonImageHeight));
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  const std::vector<CommandDef>& rows = CommandTable();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ToolButtonEntry& e = entries[i];
    if (e.group != group || e.row < 0 || static_cast<std::size_t>(e.row) >= rows.size()) continue;
    QAction* action = CommandAction(e.commandId);
    if (!action) continue;
    const QIcon icon = CommandButtonIcon(e.row);
    auto* button = new CommandToolButton(e.commandId, icon, bar);
    button->setDefaultAction(action);
    button->SetTip(MainBarToolTip(e.commandId));
    button->KeepOwnLook();
    BarItem item;
    item.entry = static_cast<int>(i);
    item.commandId = e.commandId;
    item.hasImage = !icon.isNull();
    item.button = button;
    item.item = bar->addWidget(button);
    contents->items.push_back(item);
    if (rows[static_cast<std::size_t>(e.row)].toolBits & kToolSeparatorAfter) {
      BarItem separator;
      separator.item = bar->addSeparator();
      contents->items.push_back(separator);
    }
  }
  LayOutBar(bar, *contents);
}

QToolButton* MainBarButton(QToolBar* bar, int commandId) {
  if (MainBarContents* contents = ContentsOf(bar))
    for (const BarItem& it : contents->items)
      if (it.commandId == commandId && it.commandId != kSeparatorItem) return it.button;
  return nullptr;
}

void UpdateMainToolBars(CMainFrame& frame) {
  for (QToolBar* bar : frame.ToolBars()) {
    MainBarContents* contents = ContentsOf(bar);
    if (!contents) continue;
    if (ShownFlagsOf(*contents) != contents->shownFlags) LayOutBar(bar, *contents);
    if (bar->isHidden()) continue;
    // Only the buttons in sight are asked: a menu asks for its own items
    // before it opens.
    for (const BarItem& it : contents->items) {
      if (it.commandId == kSeparatorItem || !it.item->isVisible()) continue;
      UpdateCommandAction(frame, it.commandId);
      it.button->SetTip(MainBarToolTip(it.commandId));
    }
  }
}

}  // namespace orvx
