/*
 * Turns a list of command entries into a bar of buttons and separators, wrapped to fit one side of
 * a document window. Control runs from the list through Build, which makes the buttons, to
 * ApplyShown, which picks what shows, and PlaceInOwner, which sets the bar beside the view. The
 * entries and the items made from them run parallel by index. The size hints and Relayout share
 * Arrange, so the room a bar asks for follows the same rules as its layout. The list must be set
 * before Build, and a new side takes effect only through PlaceInOwner.
 */
#include "desktop/windows/frame/window_tool_bar.h"

#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <iterator>

#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/log/verbose_log.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "shell/bars/tool_bar_rules.h"
#include "shell/bars/toolbar_sections.h"
#include "shell/prefs/shortcuts.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_tool_bars.h"

namespace orvx {
namespace {

constexpr int kKind2dPlot = 5;
constexpr const char* kBarName = "windowToolBar";
// The bar's border on every side, and a separator's own width (its height
// where it lies between two rows).
constexpr int kBorder = 2;
constexpr int kSeparatorWidth = 8;


// The buttons with a drop-down arrow on a document window's bar: the grid,
// the waveform buffer, the slider pop-down, the new part, the flags, the
// measured value, the colour and the graphics tools. (The shape editor's
// line and fill pickers are its own dialog's.)
bool HasDropDown(int id) {
  switch (id) {
    case kCmdBufferMenu:
    case kCmdSliderPopDown:
    case kCmdMdlAddMenu:
    case kCmdGoToFlag:
    case kCmdMeasuredValues:
    case kCmdShowGrid:
    case kCmdColor:
    case kCmdGraphic:
      return true;
    default:
      return false;
  }
}

// Id 0 is a separator and returns early, without a table lookup. For a command, an alias row is
// swapped for its target before the group is read, so row and group both describe the target. The
// row is tested again after the swap, and a negative one gives group -1.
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

bool IsCheckCommand(int id) {
  // The drawing tools, the plot's display options and the cursor modes.
  static constexpr int kCheckCommands[] = {kCmdSelect,
                                           kCmdComponent,
                                           kCmdText,
                                           kCmdWire,
                                           kCmdWireDiagonal,
                                           kCmdBus,
                                           kCmdHelp,
                                           kCmdLine,
                                           kCmdEllipse,
                                           kCmdRect,
                                           kCmdDiam,
                                           kCmdArc,
                                           kCmdLeftBrk,
                                           kCmdRightBrk,
                                           kCmdBothBrk,
                                           kCmdScale,
                                           kCmdCursor,
                                           kCmdPie,
                                           kCmdFlag,
                                           kCmdPanelComponentInfo,
                                           kCmdMeasureH,
                                           kCmdMeasureV,
                                           kCmdTag,
                                           kCmdDigTrc,
                                           kCmdDigTrc2,
                                           kCmdGraphic,
                                           kCmdPictureTool,
                                           kCmdPolyClosedTool,
                                           kCmdProbe,
                                           kCmdPTag,
                                           kCmdLink,
                                           kCmdRegionEnable,
                                           kCmdTitleBlockTool,
                                           kCmdDataPoints,
                                           kCmdRuler,
                                           kCmdTokens,
                                           kCmdXAxis,
                                           kCmdYAxis,
                                           kCmdG3DMinorLog,
                                           kCmdBaseLine,
                                           kCmdPlusMarks,
                                           kCmdG3DLog25,
                                           kCmdLabelAllMinor,
                                           kCmdCursorNext,
                                           kCmdCursorModeNextIn,
                                           kCmdCursorModePeak,
                                           kCmdCursorModeValley,
                                           kCmdCursorModeHigh,
                                           kCmdCursorModeLow,
                                           kCmdCursorModeInflection,
                                           kCmdCursorModeGlobalHigh,
                                           kCmdCursorGlobalLow};
  return std::find(std::begin(kCheckCommands), std::end(kCheckCommands), id) != std::end(kCheckCommands);
}

CWindowToolBar::CWindowToolBar(QWidget* parent) : QWidget(parent) {
  setObjectName(kBarName);
  // The whole bar is erased in the button face colour, whatever the frame
  // paints around its view.
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Needed for layouts to ask heightForWidth at all. PlaceInOwner replaces this policy once the
  // side is known.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  WatchBarHover(this);
}

bool CWindowToolBar::SetCommands(std::span<const std::int32_t> ids) {
  commands_.clear();
  for (std::int32_t id : ids) commands_.push_back(EntryOf(id));
  return true;
}

// Only the list changes here; the buttons on screen stay as they are until Build runs.
bool CWindowToolBar::SetCommandsFromTable(std::span<const ToolButtonEntry> entries, int kind) {
  commands_.clear();
  for (const ToolButtonEntry& e : entries)
    if (kind == kKind2dPlot || (e.commandId != kCmdMarginLine && e.commandId != kCmdMarginArrow))
      commands_.push_back(e);
  return true;
}

int CWindowToolBar::Build(QMdiSubWindow* owner, bool force) {
  // The build's steps go to the verbose log, so a start that dies while
  // making a window's bar shows how far it came.
  const bool verbose = VerboseLevel() > 0;
  // The level is read once per build, so the steps of one build are either all logged or all left
  // out.
  auto step = [verbose](int n) {
    if (verbose) VerboseLog("TB Create %d\n", n);
  };
  // Stored before the check for an empty list, because StateHidden and the drop-down handler look
  // up the frame through it later.
  owner_ = owner;
  step(1);
  if (commands_.empty()) return 0;
  // A missing image hides its button rather than leave it blank.
  for (ToolButtonEntry& e : commands_)
    if (e.shown && e.commandId != 0 && !CommandHasImage(e.row)) e.shown = 0;
  step(2);
  // Without force, existing buttons are kept when the counts agree. The ids are not compared, so a
  // list of the same length with other commands in it needs force.
  if (force || items_.size() != commands_.size()) {
    step(3);
    for (Item& item : items_) delete item.button;
    items_.clear();
    if (verbose) VerboseLog("CreateBitmap 1\n");
    for (const ToolButtonEntry& e : commands_) {
      // A separator gets an item too, with a null button. This keeps items_[i] and commands_[i]
      // about the same entry, which ApplyShown relies on.
      Item& item = items_.emplace_back();
      item.commandId = e.commandId;
      if (e.commandId == 0) continue;
      // Whether issueCommand is set is decided here, while the button is made. That is why a
      // dialog sets it before Build: setting it later would not connect the buttons already made.
      QToolButton* button = MakeCommandButton(e.commandId, e.row, this, !issueCommand);
      item.button = button;
      if (issueCommand) {
        const int id = e.commandId;
        QObject::connect(button, &QToolButton::clicked, this, [this, id] { issueCommand(id); });
      }
      // The id in decimal is the button's name, and Button() finds it again by that name alone.
      button->setObjectName(QString::number(e.commandId));
      button->setIconSize(QSize(kButtonImageWidth, kButtonImageHeight));
      button->setCheckable(IsCheckCommand(e.commandId));
      if (HasDropDown(e.commandId)) {
        const int id = e.commandId;
        // Unlike issueCommand, openDropDown is tested when the arrow is used, and owner_ is read
        // then as well. With neither a handler nor a CMDIFrame as owner, the arrow does nothing.
        SetCommandButtonDropDown(button, [this, id, button] {
          if (openDropDown)
            openDropDown(id, button);
          else if (auto* frame = dynamic_cast<CMDIFrame*>(owner_))
            frame->OnNotify(kTbnDropDown, id);
        });
      }
    }
    if (verbose) VerboseLog("CreateBitmap 101\n");
    step(4);
  }
  step(5);
  // Visibility is settled first, so that the sizes PlaceInOwner causes to be computed count only
  // the items that show. The layout done here may still use the previous orientation; PlaceInOwner
  // sets the new one and lays out again.
  ApplyShown();
  step(6);
  PlaceInOwner();
  step(7);
  update();
  step(8);
  step(9);
  return 1;
}

// Computes one flag per entry from the document's own hidden list and the current analysis, and
// changes nothing, so RefreshState can call it just to compare. Without a probe plot both plot
// commands below are hidden. With probeMode 0 only the delete command is hidden by the mode, with
// 1 only the clear command, and with 2 neither.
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
    // probing already implies a probe plot, so the pointer can be followed here without another
    // test.
    if (id == kCmdProbe && probing) off = off || !probePlot->HasPointData();
    hidden[i] = off;
  }
  return hidden;
}

// Remembers the hidden flags it applied, which RefreshState later compares with fresh ones.
// Separators are passed on as not wanted in themselves, and ShownBarItems settles which of them
// show.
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
  // Before the first Build there are no items, and the double bound keeps the loop within both
  // lists.
  for (std::size_t i = 0; i < items_.size() && i < shown.size(); ++i) {
    items_[i].shown = shown[i];
    if (items_[i].button) items_[i].button->setVisible(shown[i]);
  }
  updateGeometry();
  Relayout();
  // any counts wanted buttons only, so a bar left with nothing but separators hides as a whole.
  setVisible(any);
}

// Cheap enough for each window activation: the layout is redone only when the flags differ from
// those last applied.
bool CWindowToolBar::RefreshState() {
  if (commands_.empty() || StateHidden() == stateHidden_) return false;
  ApplyShown();
  return true;
}

// Each id is held at most once, as a call that changes nothing returns early. A call made before
// Build is still remembered, and takes effect when Build reaches ApplyShown.
void CWindowToolBar::SetButtonHidden(int commandId, bool hidden) {
  auto at = std::find(hiddenByDocument_.begin(), hiddenByDocument_.end(), commandId);
  if (hidden == (at != hiddenByDocument_.end())) return;
  if (hidden)
    hiddenByDocument_.push_back(commandId);
  else
    hiddenByDocument_.erase(at);
  if (!commands_.empty() && !items_.empty()) ApplyShown();
}

void CWindowToolBar::EnableToolButton(int commandId, bool enable) {
  if (QToolButton* button = Button(commandId)) SetCommandButtonEnabled(button, enable);
}

// Only direct children are searched, so a widget nested inside a button cannot match. If a command
// is listed twice, one of its buttons is returned.
QToolButton* CWindowToolBar::Button(int commandId) const {
  return findChild<QToolButton*>(QString::number(commandId), Qt::FindDirectChildrenOnly);
}

bool CWindowToolBar::CommandShown(int commandId) const {
  for (const Item& item : items_)
    if (item.button && item.commandId == commandId) return item.shown;
  return false;
}

int CWindowToolBar::VisibleSeparators() const {
  int count = 0;
  for (const Item& item : items_) count += !item.button && item.shown ? 1 : 0;
  return count;
}

std::vector<QToolButton*> CWindowToolBar::ShownButtons() const {
  std::vector<QToolButton*> buttons;
  for (const Item& item : items_)
    if (item.button && item.shown) buttons.push_back(item.button);
  return buttons;
}

// Counts the ended rows plus a last one still open. With three shown items and a wrap on the
// second, the count is 1 after the second and the third opens another, giving 2. A wrap on the
// last shown item adds no empty row.
int CWindowToolBar::Rows() const {
  int rows = 0;
  bool open = false;  // a row with an item not yet ended
  for (const Item& item : items_) {
    if (!item.shown) continue;
    open = !item.wrap;
    rows += item.wrap ? 1 : 0;
  }
  return rows + (open ? 1 : 0);
}

// Hidden items stay in the list, marked not visible, so that the wrap marks computed from it can
// be indexed like items_.
std::vector<BarWrapItem> CWindowToolBar::WrapItems() const {
  std::vector<BarWrapItem> items(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items[i].visible = items_[i].shown;
    items[i].separator = !items_[i].button;
    // A drop-down button's own size has its arrow.
    items[i].width = items_[i].button ? items_[i].button->sizeHint().width() : kSeparatorWidth;
  }
  return items;
}

// Takes the first button without an arrow, shown or not, since a drop-down button is wider. The
// fallback serves a bar that has no plain button.
int CWindowToolBar::ButtonWidth() const {
  for (const Item& item : items_)
    if (item.button && item.button->popupMode() != QToolButton::MenuButtonPopup)
      return item.button->sizeHint().width();
  return kButtonImageWidth + 7;
}

// Hidden buttons count as well, so hiding or showing a command does not change the height of the
// rows.
int CWindowToolBar::RowHeight() const {
  int height = 0;
  for (const Item& item : items_)
    if (item.button) height = std::max(height, item.button->sizeHint().height());
  return height > 0 ? height : kButtonImageHeight + 7;
}

// Works out wrap marks, total size and, on request, the place of every item without touching the
// widget, so the const size hints can try out a width. Either output pointer may be null. The wrap
// width excludes the border, and so does the returned size, while the rectangles start inside it.
BarWrapSize CWindowToolBar::Arrange(int wrapWidth, std::vector<bool>* wraps, std::vector<QRect>* rects) const {
  const std::vector<BarWrapItem> items = WrapItems();
  const std::vector<bool> marks = WrapBarItems(items, wrapWidth);
  const int rowHeight = RowHeight();
  const BarWrapSize size = WrappedBarSize(items, marks, rowHeight, kSeparatorWidth);
  if (rects) {
    rects->assign(items.size(), QRect());
    int x = kBorder, y = kBorder;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A hidden item keeps an empty rectangle and takes no room, and a wrap mark on it is ignored
      // here.
      if (!items[i].visible) continue;
      if (marks[i] && items[i].separator) {
        // A separator that ends a row lies across the bar below it.
        (*rects)[i] = QRect(kBorder, y + rowHeight, std::max(size.width, 1), kSeparatorWidth);
      } else {
        (*rects)[i] = QRect(x, y, items[i].width, rowHeight);
        x += items[i].width;
      }
      if (marks[i]) {
        x = kBorder;
        // With rows 22 high, the first starts at y 2. If a button ends it, the next starts at 24.
        // If a separator ends it, the separator fills 24 to 32 and the next row starts at 32.
        y += rowHeight + (items[i].separator ? kSeparatorWidth : 0);
      }
    }
  }
  if (wraps) *wraps = marks;
  return size;
}

// The room comes from the parent rather than from the bar's own size, which itself follows from
// this result. The layout's rectangle is preferred when valid, as that is the space the bar and
// the view share.
int CWindowToolBar::SideWrapWidth() const {
  // The room the bar's window gives beside its view.
  QSize room(INT_MAX / 4, INT_MAX / 4);
  if (QWidget* owner = parentWidget()) {
    room = owner->contentsRect().size();
    if (QLayout* layout = owner->layout(); layout && layout->contentsRect().isValid())
      room = layout->contentsRect().size();
  } else if (height() > 0) {
    room = size();
  }
  return SideBarWrapWidth(WrapItems(), ButtonWidth(), RowHeight(), kSeparatorWidth, room.height() - 2 * kBorder,
                          room.width() - 2 * kBorder);
}

QSize CWindowToolBar::sizeHint() const {
  if (vertical_) {
    const BarWrapSize size = Arrange(SideWrapWidth(), nullptr, nullptr);
    return QSize(size.width + 2 * kBorder, size.height + 2 * kBorder);
  }
  // One row; the rows a narrower bar needs are its height for its width.
  const BarWrapSize line = Arrange(INT_MAX / 4, nullptr, nullptr);
  return QSize(line.width + 2 * kBorder, line.height + 2 * kBorder);
}

QSize CWindowToolBar::minimumSizeHint() const {
  // Narrow windows wrap the buttons rather than grow.
  if (vertical_) return sizeHint();
  // One button and one row are enough as a minimum because heightForWidth reports the extra rows a
  // narrow bar needs.
  return QSize(ButtonWidth() + 2 * kBorder, RowHeight() + 2 * kBorder);
}

bool CWindowToolBar::hasHeightForWidth() const { return !vertical_; }

int CWindowToolBar::heightForWidth(int width) const {
  if (vertical_) return sizeHint().height();
  // The border is taken off before wrapping and added back after. At a width of 200 the items wrap
  // at 196, and if they come to a height of 44 the result is 48. A width of 4 or less still wraps
  // at 1 rather than at zero or below.
  return Arrange(std::max(1, width - 2 * kBorder), nullptr, nullptr).height + 2 * kBorder;
}

// Stores the marks and places that Rows and paintEvent read later, so it must run after every
// change to the size, the side or the shown items. The repaint at the end is for the separators,
// which are drawn by the bar and are not widgets that move by themselves.
void CWindowToolBar::Relayout() {
  const int wrapWidth = vertical_ ? SideWrapWidth() : std::max(1, width() - 2 * kBorder);
  std::vector<bool> wraps;
  std::vector<QRect> rects;
  Arrange(wrapWidth, &wraps, &rects);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // A mark on a hidden item is dropped, so the stored wrap flags belong to shown items only.
    items_[i].wrap = wraps[i] && items_[i].shown;
    items_[i].rect = rects[i];
    if (items_[i].button && items_[i].shown) items_[i].button->setGeometry(rects[i]);
  }
  update();
}

void CWindowToolBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void CWindowToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const Item& item : items_) {
    if (item.button || !item.shown || item.rect.isEmpty()) continue;
    QStyleOption option;
    option.initFrom(this);
    option.rect = item.rect;
    // A separator within a row stands up between its buttons; one that
    // ends a row lies across the bar.
    if (!item.wrap) option.state |= QStyle::State_Horizontal;
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
  }
}

// Watches the frame, on which PlaceInOwner installs this filter. The bar's own resizeEvent does
// not cover this case, since the column count depends on the parent's room. The event is passed
// on, so the frame still handles its resize.
bool CWindowToolBar::eventFilter(QObject* watched, QEvent* event) {
  // A side bar takes as many columns as its window's height needs.
  if (watched == parentWidget() && event->type() == QEvent::Resize && vertical_) {
    updateGeometry();
    Relayout();
  }
  return QWidget::eventFilter(watched, event);
}

void CWindowToolBar::PlaceInOwner() {
  // The bar shares the frame's own layout with the view, which stays the
  // frame's widget: nothing moves the view, so its focus and keys stay.
  const bool vertical = side == kToolBarLeft || side == kToolBarRight;
  vertical_ = vertical;
  // Across the top or bottom the height follows the width (the rows it
  // needs); the view takes the rest of the window.
  QSizePolicy policy(vertical ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(!vertical);
  setSizePolicy(policy);
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  auto* layout = frame ? qobject_cast<QBoxLayout*>(frame->layout()) : nullptr;
  // A bar whose parent is no subwindow with a box layout, such as one in a dialog, only takes the
  // orientation and lays out its items; its position is left alone.
  if (!layout) {
    updateGeometry();
    Relayout();
    return;
  }
  frame->removeEventFilter(this);
  frame->installEventFilter(this);
  // The bar leaves the layout before the view's index is read, because its own slot would shift
  // that index. From bar 0 and view 1, removal leaves the view at 0; the bar then goes in at 0 for
  // left or top and at 1 for right or bottom.
  layout->removeWidget(this);
  layout->setSpacing(0);  // no strip of the frame between the bar and the view
  layout->setDirection(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const int content = std::max(0, layout->indexOf(frame->widget()));
  const bool first = side == kToolBarLeft || side == kToolBarTop;
  layout->insertWidget(first ? content : content + 1, this);
  if (frame->widget()) layout->setStretchFactor(frame->widget(), 1);
  updateGeometry();
  Relayout();
}

void CWindowToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only beside the buttons: a double-click on a button is the button's.
  if (event->button() != Qt::LeftButton || sideLocked || childAt(event->position().toPoint()) != nullptr) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  // The buttons are kept, as a change of side needs only a new place and a new wrap, not a Build.
  side = NextToolBarSide(side);
  PlaceInOwner();
}

CWindowToolBar* WindowToolBarOf(QMdiSubWindow* window) {
  // The bar has no meta-object of its own: found by its name, then its type.
  return window ? dynamic_cast<CWindowToolBar*>(window->findChild<QWidget*>(kBarName, Qt::FindDirectChildrenOnly))
                : nullptr;
}

namespace {

// Gives a bar only to a CMDIFrame that has a widget, a box layout and no bar yet, so it can be
// called on every activation without making a second one. The subwindow is the bar's parent and
// deletes it.
void GiveToolBar(QMdiSubWindow* window) {
  auto* frame = dynamic_cast<CMDIFrame*>(window);
  if (!frame || WindowToolBarOf(window) || !window->widget() || !qobject_cast<QBoxLayout*>(window->layout()))
    return;
  const ToolBarIdInfo table = ToolBarIdTable(frame->kind);
  if (!table.entries || table.count <= 0) return;
  auto* bar = new CWindowToolBar(window);
  bar->setWindowTitle(window->windowTitle());
  // Set before Build, which ends by placing the bar on this side.
  bar->side = ToolBarSideOf(frame->kind);
  bar->SetCommandsFromTable(
      std::span<const ToolButtonEntry>(table.entries, static_cast<std::size_t>(table.count)), frame->kind);
  bar->Build(window, true);
}

}  // namespace

void InstallWindowToolBars(QMdiArea* area) {
  if (!area) return;
  // The bar is refreshed on each activation because the analysis or probe state may have changed
  // while another window was active. Qt also sends a null window when none is active, which is
  // skipped.
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* window) {
    if (!window) return;
    GiveToolBar(window);
    if (CWindowToolBar* bar = WindowToolBarOf(window)) bar->RefreshState();
  });
  for (QMdiSubWindow* window : area->subWindowList()) GiveToolBar(window);
}

// Touches only windows that already have a bar. The side the user moved a bar to and the buttons
// its document hid are kept, since neither belongs to the command list.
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
    // Forced, because a customised table may have other commands but the same number of entries.
    bar->Build(window, true);
  }
}

}  // namespace orvx
