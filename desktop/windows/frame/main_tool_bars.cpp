#include "desktop/windows/frame/main_tool_bars.h"

#include <QActionEvent>
#include <QEnterEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <cfenv>
#include <cstring>
#include <vector>

#include "circuit/component_def.h"
#include "core/commands/command_table.h"
#include "core/log/verbose_log.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/bmp_button.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/window_management.h"
#include "schematic/library/shape_editor_session.h"
#include "desktop/schematic_render/page_bitmap.h"
#include "shell/bars/button_images.h"
#include "shell/bars/command_pictures.h"
#include "shell/bars/tab_bar_layout.h"
#include "shell/bars/tool_bar_rules.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/language_catalogue.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_bar_rows.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {
namespace {

// Component labels are cut where the bars' tips always cut them.
constexpr std::size_t kComponentTipLength = 99;
constexpr int kSeparatorItem = 0;
constexpr int kPromptToolBar = 17892;
// The longest tip a bar shows.
constexpr std::size_t kToolTipLength = 2000;

// A press on any tool bar first ends an in-place edit of the active view,
// as a click anywhere outside the edit would.
void EndViewEdit() {
  if (CMDIView* view = GetActiveView()) view->CommitInPlaceEdit();
}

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
  void SetImage(const QIcon& icon) {
    icon_ = icon;
    setIcon(icon_);
  }
  void SetTip(const std::string& tip) {
    tip_ = QString::fromStdString(tip);
    if (toolTip() != tip_) setToolTip(tip_);
  }
  void KeepOwnLook() {
    setIcon(icon_);
    if (toolTip() != tip_) setToolTip(tip_);
    if (greyed_ && isEnabled()) setEnabled(false);
  }
  void SetDropDown(std::function<void()> open) {
    dropDown_ = std::move(open);
    setPopupMode(dropDown_ ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  }
  void SetGreyed(bool greyed) {
    greyed_ = greyed;
    setEnabled(!greyed && (!defaultAction() || defaultAction()->isEnabled()));
  }

 protected:
  // Painting a button raises the invalid-operation flag inside the style's
  // drawing; a run's generation that lets the new window paint would take
  // it for its own floating-point fault. The flags are kept as they were.
  void paintEvent(QPaintEvent* event) override {
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    QToolButton::paintEvent(event);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
  }
  // A press on the arrow opens the drop-down; the button's own part issues
  // its command as always.
  void mousePressEvent(QMouseEvent* event) override {
    EndViewEdit();
    if (dropDown_ && isEnabled() && event->button() == Qt::LeftButton) {
      QStyleOptionToolButton option;
      initStyleOption(&option);
      const QRect arrow =
          style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
      if (arrow.isValid() && arrow.contains(event->position().toPoint())) {
        event->accept();
        dropDown_();
        return;
      }
    }
    QToolButton::mousePressEvent(event);
  }
  void enterEvent(QEnterEvent* event) override {
    QToolButton::enterEvent(event);
    ShowBarHoverPrompt(parentWidget(), id_);
  }
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged || event->type() == QEvent::ActionAdded) KeepOwnLook();
  }

 private:
  int id_;
  QIcon icon_;
  QString tip_;
  bool greyed_ = false;  // greyed by its window, not by its command
  std::function<void()> dropDown_;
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
  int analysisKind = -1;        // the analysis the bar was last laid out for
  bool wanted = true;           // the bar's shown flag: the user wants it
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

// A button shows when its entry is shown, it has an image and the current
// analysis offers its command; separators show only between shown buttons
// (none leads, trails or doubles). The bar shows when the user wants it and
// it has a button to show.
void LayOutBar(QToolBar* bar, MainBarContents& contents) {
  contents.shownFlags = ShownFlagsOf(contents);
  contents.analysisKind = CurrentAnalysis().currentKind;
  std::vector<BarItemWant> wants(contents.items.size());
  std::size_t flag = 0;
  bool any = false;
  for (std::size_t i = 0; i < contents.items.size(); ++i) {
    const BarItem& it = contents.items[i];
    wants[i].separator = it.commandId == kSeparatorItem;
    if (wants[i].separator) continue;
    wants[i].wanted = contents.shownFlags[flag++] != 0 && it.hasImage &&
                      AnalysisAllowsCommand(it.commandId, contents.analysisKind);
    any = any || wants[i].wanted;
  }
  const std::vector<bool> visible = ShownBarItems(wants);
  for (std::size_t i = 0; i < contents.items.size(); ++i) SetItemVisible(contents.items[i].item, visible[i]);
  // Only a change of the buttons or of the wish shows or hides the bar: a
  // bar the user put away stays away between changes.
  const bool show = any && contents.wanted;
  if (bar->isVisibleTo(bar->parentWidget()) != show) bar->setVisible(show);
}

}  // namespace

namespace {

// A command row's button image with the face colour as transparency; null
// when the row has none.
QImage CommandPicture(int row) {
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
  return marked ? picture : QImage();
}

}  // namespace

QIcon CommandButtonIcon(int row) {
  const QImage picture = CommandPicture(row);
  if (picture.isNull()) return QIcon();
  QIcon icon(QPixmap::fromImage(picture));
  // The greyed button shows the program's own grey of the image.
  const std::uint32_t face = CurrentButtonColors().face & 0xFFFFFF;
  QImage grey = picture;
  MakeDisabledBitmap(&grey, (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF));
  icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
  return icon;
}

QImage ProgramBitmap(int resourceId) {
  ButtonBitmap words;
  if (!ProgramBitmapWords(resourceId, words) || words.width <= 0 || words.height <= 0) return {};
  // The tab images keep their light grey: the tab strip takes it as
  // transparent.
  if (resourceId != kTabBarImagesId) RecolorStripWords(words.pixels, CurrentButtonColors());
  QImage picture(words.width, words.height, QImage::Format_RGB32);
  for (int y = 0; y < words.height; ++y)
    for (int x = 0; x < words.width; ++x) picture.setPixel(x, y, 0xFF000000u | (words.At(x, y) & 0xFFFFFF));
  return picture;
}

namespace {

class ProgramButtonBitmaps : public IButtonBitmaps {
 public:
  QImage CommandBitmap(int id) override {
    const int row = FindCommandRow(id);
    return row < 0 ? QImage() : CommandPicture(row);
  }
  QImage ResourceBitmap(int id) override { return ProgramBitmap(id); }
};

}  // namespace

void InstallProgramBitmaps() {
  static ProgramButtonBitmaps bitmaps;
  SetButtonBitmaps(&bitmaps);
  SetBitmapResourceLoader([](int id) -> std::unique_ptr<CBitmap> {
    QImage picture = ProgramBitmap(id);
    if (picture.isNull()) return nullptr;
    return std::make_unique<CImageBitmap>(std::move(picture));
  });
}

std::string MainBarToolTip(int commandId) {
  if (!IsComponentButton(commandId))
    return CommandTipText(commandId, ShapeEditorOpen() && ShapeEditorTitleBlockMode());
  const ComponentDef* def = ToolComponentDef(commandId);
  std::string text = def ? FormatComponentLabel(def)
                         : ComponentButtonNames()[static_cast<std::size_t>(commandId - kFirstComponentButton)];
  if (text.size() > kComponentTipLength) text.resize(kComponentTipLength);
  if (text.empty()) return text;
  if (BritishSpelling()) ColourSpelling(text);
  AppendCommandShortcut(commandId, text);
  if (text.size() > kToolTipLength) text.resize(kToolTipLength);
  return text;
}

void FillMainToolBar(QToolBar* bar, int group) {
  if (!bar) return;
  auto* contents = new MainBarContents(bar, group);
  WatchBarHover(bar);
  // The bar's own menu item (the main window's context menu) is the user's
  // wish for the bar.
  QObject::connect(bar->toggleViewAction(), &QAction::triggered, contents,
                   [contents](bool on) { contents->wanted = on; });
  bar->setIconSize(QSize(kButtonImageWidth, kButtonImageHeight));
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  const std::vector<CommandDef>& rows = CommandTable();
  if (VerboseLevel() > 0) VerboseLog("CreateBitmap %d\n", group);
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
  if (VerboseLevel() > 0) VerboseLog("exit CreateBitmap\n");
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
    if (ShownFlagsOf(*contents) != contents->shownFlags ||
        CurrentAnalysis().currentKind != contents->analysisKind)
      LayOutBar(bar, *contents);
    if (bar->isHidden()) continue;
    // Only the buttons in sight are asked: a menu asks for its own items
    // before it opens.
    for (const BarItem& it : contents->items) {
      if (it.commandId == kSeparatorItem || !it.item->isVisible()) continue;
      UpdateCommandAction(frame, it.commandId);
      it.button->SetTip(MainBarToolTip(it.commandId));
    }
  }
  // The active document window's own bar.
  CWindowToolBar* bar = WindowToolBarOf(frame.MdiArea()->activeSubWindow());
  if (bar) bar->RefreshState();
  if (bar && bar->isVisible())
    for (QToolButton* shown : bar->ShownButtons())
      if (auto* button = dynamic_cast<CommandToolButton*>(shown)) {
        UpdateCommandAction(frame, button->CommandId());
        // A changed shortcut reaches the tip.
        button->SetTip(MainBarToolTip(button->CommandId()));
      }
}

std::array<int, 8> MainBarShownFlags(CMainFrame& frame) {
  std::array<int, 8> flags{};
  for (std::size_t i = 0; i < frame.ToolBars().size() && i < flags.size(); ++i)
    if (const MainBarContents* contents = ContentsOf(frame.ToolBars()[i]))
      flags[i] = contents->wanted ? 1 : 0;
  return flags;
}

void SetMainBarShownFlags(CMainFrame& frame, const std::array<int, 8>& flags) {
  for (std::size_t i = 0; i < frame.ToolBars().size() && i < flags.size(); ++i)
    if (MainBarContents* contents = ContentsOf(frame.ToolBars()[i])) {
      contents->wanted = flags[i] != 0;
      LayOutBar(frame.ToolBars()[i], *contents);
    }
}

void RefreshMainBarShownFlags(CMainFrame& frame) {
  for (QToolBar* bar : frame.ToolBars())
    if (MainBarContents* contents = ContentsOf(bar)) {
      bool any = false;
      for (const BarItem& it : contents->items)
        any = any || (it.commandId != kSeparatorItem && it.item->isVisible());
      contents->wanted = bar->isVisibleTo(bar->parentWidget()) && any;
    }
}

bool AnyMainToolBarVisible(CMainFrame& frame) {
  for (QToolBar* bar : frame.ToolBars())
    if (bar->isVisibleTo(bar->parentWidget())) return true;
  return false;
}

void ToggleMainToolBars(CMainFrame& frame) {
  const bool show = !AnyMainToolBarVisible(frame);
  std::array<int, 8> flags{};
  flags.fill(show ? 1 : 0);
  SetMainBarShownFlags(frame, flags);
}

void ResetMainToolBars(CMainFrame& frame) {
  std::vector<ToolButtonEntry>& entries = MainEntries();
  SetDefaultShownFlags(0, entries.data(), static_cast<int>(entries.size()), true,
                       ComponentButtonNames().data());
  ResolveComponentButtons();
  // Every bar shown again, docked in group order along the top.
  ClearWrapRows(frame);
  for (QToolBar* bar : frame.ToolBars()) frame.addToolBar(Qt::TopToolBarArea, bar);
  std::array<int, 8> flags{};
  flags.fill(1);
  SetMainBarShownFlags(frame, flags);
}

void RebuildMainToolBarImages(CMainFrame& frame) {
  const std::vector<ToolButtonEntry>& entries = MainEntries();
  for (QToolBar* bar : frame.ToolBars()) {
    MainBarContents* contents = ContentsOf(bar);
    if (!contents) continue;
    if (VerboseLevel() > 0) VerboseLog("CreateBitmap %d\n", contents->group);
    for (BarItem& it : contents->items) {
      if (it.commandId == kSeparatorItem || !it.button || it.entry < 0 ||
          static_cast<std::size_t>(it.entry) >= entries.size())
        continue;
      const QIcon icon = CommandButtonIcon(entries[static_cast<std::size_t>(it.entry)].row);
      it.hasImage = !icon.isNull();
      it.button->SetImage(icon);
      it.button->SetTip(MainBarToolTip(it.commandId));
    }
    if (VerboseLevel() > 0) VerboseLog("exit CreateBitmap\n");
    LayOutBar(bar, *contents);
  }
}

QToolButton* MakeCommandButton(int commandId, int row, QWidget* parent, bool shared) {
  auto* button = new CommandToolButton(commandId, CommandButtonIcon(row), parent);
  if (QAction* action = shared ? CommandAction(commandId) : nullptr) button->setDefaultAction(action);
  button->SetTip(MainBarToolTip(commandId));
  button->KeepOwnLook();
  return button;
}

namespace {

// The bar's moves beside its buttons.
class BarHoverWatch : public QObject {
 public:
  explicit BarHoverWatch(QWidget* bar) : QObject(bar), bar_(bar) { setObjectName(kName); }
  static constexpr const char* kName = "barHoverWatch";
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != bar_) return false;
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) ShowBarHoverPrompt(bar_, 0);
    if (event->type() == QEvent::MouseButtonPress) EndViewEdit();
    return false;
  }

 private:
  QWidget* bar_;
};

}  // namespace

void ShowBarHoverPrompt(QWidget* bar, int commandId) {
  CMainFrame* frame = MainFrame();
  MainStatusBar* status = frame ? frame->Status() : nullptr;
  if (!bar || !status || !status->Usable()) return;
  char text[300];
  if (IsComponentButton(commandId)) {
    ComponentButtonText(commandId, text, sizeof text);
    status->SetPromptText(text);
  } else if (commandId != 0) {
    status->SetPrompt(commandId);
  } else {
    LoadResString(text, sizeof text, kPromptToolBar);
    status->SetPromptText(std::string(text) + ":" + bar->windowTitle().toStdString());
  }
}

void WatchBarHover(QWidget* bar) {
  if (!bar || bar->findChild<QObject*>(BarHoverWatch::kName, Qt::FindDirectChildrenOnly)) return;
  bar->setMouseTracking(true);
  bar->installEventFilter(new BarHoverWatch(bar));
}

void SetCommandButtonDropDown(QToolButton* button, std::function<void()> open) {
  if (auto* own = dynamic_cast<CommandToolButton*>(button)) own->SetDropDown(std::move(open));
}

void SetCommandButtonEnabled(QToolButton* button, bool enable) {
  if (auto* own = dynamic_cast<CommandToolButton*>(button)) own->SetGreyed(!enable);
}

}  // namespace orvx
