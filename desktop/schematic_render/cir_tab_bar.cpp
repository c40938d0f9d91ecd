/*
 * Draws and runs the strip of tabs beside a circuit pane (its pages or sections) or a plot pane
 * (its plot pages). The tabs are not stored here: Strip() measures them afresh from the circuit or
 * the plot, and painting, scrolling and drop placement work from that snapshot. A press notes the
 * tab in the state shared by the bars, a move keeps the drop target current, and the release
 * carries out the reorder. ContextMenuItems() leaves the clicked tab and the insert positions
 * behind for OnCommand(), so the menu has to be built before its command runs. Changes to pages or
 * sections end in AfterStructureChange(), which lays out the panes again and repaints.
 */
#include "desktop/schematic_render/cir_tab_bar.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/page_commands.h"
#include "circuit/status_prompts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "desktop/gui/view_host.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx {
namespace {

// Red sits in the low byte and blue in the third, so 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromColourRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Takes the wording of the main menu, cut at the tab character that sets off the shortcut. The
// fallback serves when nothing is left.
std::string MenuText(int command, const char* fallback) {
  std::string text = ViewHost().MainMenuText(command);
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text.empty() ? fallback : text;
}

// Gives FirstTabRef() something to refer to when there is no section, so callers can still assign
// through it. Its value carries no meaning, and Strip() clamps whatever it reads.
int g_dummyFirst = 0;

}  // namespace

// One drag state serves all the bars, so a press in one bar replaces what another had noted.
TabBarSharedState& TabBarState() {
  static TabBarSharedState state;
  return state;
}

// The control id settles the kind of bar: ids below kSectionTabBarId show pages, the others
// sections. plot_ stays null, which is how the methods recognise a circuit bar.
CCirTabBar::CCirTabBar(CCirWindowView* view, int controlId)
    : QWidget(view), view_(view), controlId_(controlId), pageBar_(controlId < kSectionTabBarId) {
  setObjectName(QString::number(controlId));
  setMouseTracking(true);
  // Qt no longer clears the background with this attribute, so paintEvent() has to fill the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// A plot bar is given no view, so code that reaches for Circuit() or Model() must rule it out
// first. Counting as a page bar also keeps Frame() from asking the circuit about its sections.
CCirTabBar::CCirTabBar(std::unique_ptr<PlotPaneTabs> plot, int controlId, QWidget* parent)
    : QWidget(parent), plot_(std::move(plot)), controlId_(controlId), pageBar_(true), buttonCount_(5) {
  const int kinds[5] = {kTabButtonList, kTabButtonFirst, kTabButtonPrevious, kTabButtonNext, kTabButtonLast};
  std::copy(kinds, kinds + 5, buttonKinds_);
  setObjectName(QString::number(controlId));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CCirTabBar::~CCirTabBar() = default;

CCirThread& CCirTabBar::Circuit() const { return view_->Document()->circuit; }
CCirView& CCirTabBar::Model() const { return view_->Model(); }

// The gate for dragging, renaming and the editing commands. plot_ is tested first because the
// other two conditions need the circuit view.
bool CCirTabBar::CommandsAllowed() const {
  return !plot_ && PageCommandsAllowed(Circuit()) && Model().level == 1;
}

int CCirTabBar::GetSectionIndex() const { return plot_ ? -1 : Circuit().GetCurrentSectionOfView(Pane()); }

int CCirTabBar::GetTabCount() const {
  // Without a page array a plot bar shows the one tab "XXX".
  if (plot_) return std::max<int>(1, static_cast<int>(plot_->PageTitles().size()));
  const CCirThread& c = Circuit();
  // With no sections there is no current section whose pages could be counted.
  if (c.sectionCount <= 0) return 0;
  return pageBar_ ? c.GetPageCount(GetSectionIndex()) : c.GetSectionCount();
}

std::string CCirTabBar::GetTabName(int tab) const {
  if (tab < 0 || tab >= GetTabCount()) return {};
  if (plot_) {
    const std::vector<std::string> titles = plot_->PageTitles();
    // An untitled plot still counts one tab, so only tab 0 can arrive here with an empty list.
    return titles.empty() ? kNoPlotPagesName : titles[static_cast<std::size_t>(tab)];
  }
  const CCirThread& c = Circuit();
  // The range check above has already held tab below the page count of this section, so the page
  // is used directly.
  if (pageBar_) return c.GetPage(GetSectionIndex(), tab)->GetName();
  const char* name = c.GetSectionName(tab);
  return name ? name : "";
}

int CCirTabBar::GetCurrentTab() const {
  if (plot_) return plot_->CurrentPage();
  const CCirThread& c = Circuit();
  if (c.sectionCount <= 0) return -1;
  return pageBar_ ? c.GetCurrentPageIndexOfView(Pane()) : GetSectionIndex();
}

// Returns the stored scroll position itself, so assigning to the result scrolls the bar. Page bars
// keep it per section and pane, so going back to a section finds its tabs scrolled as they were;
// section bars keep one per pane in the circuit.
int& CCirTabBar::FirstTabRef() const {
  if (plot_) return plot_->FirstPageTab();
  CCirThread& c = Circuit();
  if (!pageBar_) return c.firstSectionTab[Pane()];
  CircuitSection* s = c.sectionCount > 0 ? c.GetSection(GetSectionIndex()) : nullptr;
  return s ? s->FirstTab[Pane()] : g_dummyFirst;
}

bool CCirTabBar::IsTabEnabled(int tab) const {
  if (plot_) return true;
  const CCirThread& c = Circuit();
  if (pageBar_) {
    const CircuitSection* s = c.GetSection(GetSectionIndex());
    const CircuitPage* p = c.GetPage(GetSectionIndex(), tab);
    // A page counts as enabled only if its section is too, so disabling a section marks the tabs
    // of all its pages.
    return s && p && s->Enable && p->Enable;
  }
  const CircuitSection* s = c.GetSection(tab);
  return s && s->Enable;
}

TabBarFrame CCirTabBar::Frame() const {
  TabBarFrame f;
  f.right = width();
  f.bottom = height();
  // Section bars start 2 pixels lower once there are several sections. The circuit is not asked
  // for page bars, which include the plot ones.
  f.top = !pageBar_ && Circuit().HasMultipleSections() ? 2 : 0;
  f.buttons = buttonCount_;
  f.grip = HasGrip();
  f.circuit = !plot_;
  return f;
}

namespace {

QFont TabFont(const QFont& base, int height, bool bold) {
  QFont f(base);
  // A tab height of 16 gives 12 pixel text; the floor of 6 keeps the size positive on very low
  // bars.
  f.setPixelSize(std::max(6, height - 4));
  f.setBold(bold);
  return f;
}

}  // namespace

TabStrip CCirTabBar::Strip() const {
  TabStrip strip;
  strip.frame = Frame();
  // Widths are measured in bold for all tabs, although only the current one is painted so.
  // Selecting another tab therefore doesn't shift its neighbours.
  const QFontMetrics bold(TabFont(font(), strip.frame.TabHeight(), true));
  const int marker = bold.horizontalAdvance(QString::fromLatin1(kDisabledTabMarker));
  for (int i = 0; i < GetTabCount(); ++i)
    strip.widths.push_back(TabTextWidth(bold.horizontalAdvance(QString::fromStdString(GetTabName(i))),
                                        !IsTabEnabled(i), marker));
  strip.current = GetCurrentTab();
  // The stored position may be out of date after pages were removed: 7 with three tabs left is
  // read as 2. Only the snapshot is corrected, and an empty strip gives 0.
  strip.first = std::clamp(FirstTabRef(), 0, std::max(0, strip.Count() - 1));
  return strip;
}

void CCirTabBar::ScrollToTab(int tab) {
  // The qualifier picks the free function that computes the new first tab; without it the name
  // would mean this method.
  FirstTabRef() = orvx::ScrollToTab(Strip(), tab);
  update();
}

// Does nothing for the current tab or one out of range, so callers may pass a failed hit of -1.
// With scroll set the strip is moved first to bring the tab into view.
void CCirTabBar::SelectTab(int n, bool scroll) {
  if (n == GetCurrentTab() || n < 0 || n >= GetTabCount()) return;
  if (scroll && FirstTabRef() < GetTabCount()) {
    ScrollToTab(n);
  }
  // A tab left of the visible ones becomes the first: with 4 first, selecting 2 makes 2 first.
  if (n < FirstTabRef()) FirstTabRef() = n;
  if (plot_) {
    plot_->ShowPage(n);
    plot_->Activate();
    update();
    return;
  }
  CCirThread& c = Circuit();
  const int pane = Pane();
  if (pageBar_) {
    const int section = GetSectionIndex();
    Model().ShowSectionPage(pane, section, n, false);
    if (c.documentKind == kDocSchematic) c.RememberPage(section, n);
  } else {
    c.SetCurrentSectionOfView(pane, n);
    const CircuitSection* s = c.GetSection(n);
    // Each section remembers a page per pane. That page is shown again if it still exists,
    // otherwise the section opens at page 0.
    const int page = s && s->ValidPage(s->CurrentPage[pane]) ? s->CurrentPage[pane] : 0;
    Model().ShowSectionPage(pane, n, page, true);
  }
  Model().currentPane = Model().GetFocusPane();
  view_->LayoutPanes();
  update();
}

// ---- painting --------------------------------------------------------------------

void CCirTabBar::DrawButton(QPainter& p, int button, int state) const {
  const TabBarFrame f = Frame();
  const TabRect r = TabButtonRect(f, button);
  const int x = r.left, y = r.top, h = f.StripHeight();
  const QPalette& pal = palette();
  p.setPen(Qt::black);
  p.setBrush(pal.color(QPalette::Button));
  p.drawRect(x, y, h - 1, h - 1);
  const bool pressed = state == 2;
  if (pressed) {
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x + 1, y + 1, x + h - 2, y + 1);
    p.drawLine(x + 1, y + 1, x + 1, y + h - 2);
  } else {
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x + 1, y + 1, x + h - 3, y + 1);
    p.drawLine(x + 1, y + 1, x + 1, y + h - 3);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x + 1, y + h - 2, x + h - 2, y + h - 2);
    p.drawLine(x + h - 2, y + 1, x + h - 2, y + h - 2);
  }
  const int kind = buttonKinds_[button];
  if (kind == kTabButtonList) {
    // The system's drop-down arrow (flat when pressed).
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(x + 2 + (pressed ? 1 : 0), y + 2 + (pressed ? 1 : 0), h - 5, h - 5);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    return;
  }
  // Rounding up to even and taking 9 leaves an odd base, so the columns shrink evenly to the tip:
  // height 16 gives 7, drawn as 7, 5, 3, 1. Below a height of 9 there is no room and the symbol is
  // left out.
  int b = h % 2 ? h + 1 : h;
  b -= 9;
  if (b < 0) return;
  const int shift = pressed ? 1 : 0;
  const bool left = kind == kTabButtonFirst || kind == kTabButtonPrevious;
  // Left arrows start at their base on the right and step left, right arrows the reverse. At
  // height 16 the left one covers x + 10 down to x + 7, the right one x + 5 up to x + 8.
  int lx = left ? x + h - b / 2 - 3 + shift : x + b / 2 + 2 + shift;
  int ly = y + 4 + shift;
  p.setPen(pal.color(QPalette::ButtonText));
  const int startX = lx, startY = ly;
  int tipX = lx;
  for (int len = b; len >= 0; len -= 2) {
    p.drawLine(lx, ly, lx, ly + len);
    tipX = lx;
    lx += left ? -1 : 1;
    ++ly;
  }
  (void)startX;
  // The bar stands two pixels beyond the tip and is as tall as the arrow's base.
  if (kind == kTabButtonFirst) p.drawLine(tipX - 2, startY, tipX - 2, startY + b);
  if (kind == kTabButtonLast) p.drawLine(tipX + 2, startY, tipX + 2, startY + b);
}

void CCirTabBar::paintEvent(QPaintEvent*) {
  // The Main section's name is not synced from the file title here: a
  // paint must not change what the next save writes.
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark);
  const QColor text = pal.color(QPalette::ButtonText);
  const TabStrip strip = Strip();
  const TabBarFrame& f = strip.frame;
  const int R = f.right, T = f.top, h = f.TabHeight(), s = f.Slant();
  p.fillRect(rect(), face);
  for (int i = 0; i < f.buttons; ++i) {
    DrawButton(p, i, 1);
    buttonStates_[i] = 1;
  }
  // Keeps tabs from being painted over the buttons.
  p.setClipRect(QRect(f.TabsLeft(), 0, std::max(0, R - f.TabsLeft()), height()));
  int end = 0;
  const std::vector<PlacedTab> placed = PlaceTabs(strip, strip.first, &end);
  const QFont bold = TabFont(font(), h, true), regular = TabFont(font(), h, false);
  const TabBarSharedState& shared = TabBarState();
  bool currentDrawn = false;
  QRect dropBox;
  // The slanted edges of neighbours overlap, so the current tab waits for the second pass and lies
  // on top.
  for (int pass = 1; pass <= 2; ++pass) {
    for (const PlacedTab& tab : placed) {
      const bool current = tab.tab == strip.current;
      if ((pass == 1) == current) continue;
      const int x = tab.x, w = strip.widths[static_cast<std::size_t>(tab.tab)];
      const TabOutline o = TabShape(f, x, w);
      QColor fill = face;
      if (current && plot_) {
        fill = FromColourRef(plot_->CurrentTabColour());
      } else if (current && pageBar_) {
        if (const CircuitPage* page = Circuit().GetPage(GetSectionIndex(), tab.tab))
          fill = FromColourRef(page->display.background);
      }
      QPolygon outline;
      for (int k = 0; k < 4; ++k) outline << QPoint(o.x[k], o.y[k]);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawPolygon(outline);
      p.setBrush(Qt::NoBrush);
      if (current) {
        currentDrawn = true;
        // The line along the top has to cross the button area too, so the clip is lifted for it.
        // It is left open from x to x + w + h, which joins the current tab to the pane above.
        p.setClipping(false);
        p.setPen(Qt::black);
        p.drawLine(0, T, x, T);
        p.drawLine(std::min(x + w + h, f.grip ? R - kTabGripWidth : R - 1), T, R, T);
        p.setClipRect(QRect(f.TabsLeft(), 0, std::max(0, R - f.TabsLeft()), height()));
      }
      p.setPen(Qt::black);
      p.drawLine(x + 1, T + 1, x + s, T + h);
      p.setPen(shadow);
      p.drawLine(x + s + 1, T + h, x + s + w, T + h);
      if (!current) p.drawLine(x + s + w - 1, T + h, x + w + h - 1, T - 1);
      p.setPen(Qt::black);
      p.drawLine(x + s + w, T + h, x + w + h, T - 1);
      QRect box(QPoint(x + s + 1, T + 1), QPoint(x + s + w, height() - 1));
      if (!IsTabEnabled(tab.tab)) {
        p.setFont(bold);
        // The marker is red, or white where the tab itself is pure red. The name is then centred
        // in the space that remains to its right.
        p.setPen(fill == QColor(Qt::red) ? Qt::white : Qt::red);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kDisabledTabMarker));
        box.setLeft(box.left() +
                    QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(kDisabledTabMarker)) + 2);
      }
      QColor ink = text;
      // A page background equal to the text colour would hide the name, so the ink changes to
      // black, or to white on black.
      if (fill == text) ink = fill == QColor(Qt::black) ? Qt::white : Qt::black;
      p.setPen(ink);
      p.setFont(current ? bold : regular);
      p.drawText(box, Qt::AlignCenter, QString::fromStdString(GetTabName(tab.tab)));
      if (shared.dropTarget == tab.tab && shared.pressedTab >= 0) dropBox = QRect(x + 2, T, 4, 4);
    }
  }
  // A target equal to the tab count means behind the last tab, so the mark goes past the end of
  // the strip.
  if (shared.pressedTab >= 0 && shared.dropTarget == strip.Count()) dropBox = QRect(end + 7, T, 4, 4);
  if (!dropBox.isNull()) {
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawRect(dropBox);
  }
  p.setClipping(false);
  // The current tab may be scrolled out of sight or not exist; the top line then runs through
  // without a gap.
  if (!currentDrawn) {
    p.setPen(Qt::black);
    p.drawLine(0, T, R, T);
  }
  if (f.grip) {
    const int xg = R - kTabGripWidth;
    p.setPen(Qt::black);
    p.drawLine(xg, T, xg, T + h + 1);
    p.drawLine(xg, T, xg + 4, T);
    const QColor columns[4] = {pal.color(QPalette::Light), face, shadow, Qt::black};
    for (int k = 0; k < 4; ++k) {
      p.setPen(columns[k]);
      p.drawLine(xg + 1 + k, T + 1, xg + 1 + k, T + h + 1);
    }
    p.setPen(Qt::black);
    p.drawLine(xg, T + h + 1, xg + 4, T + h + 1);
  }
}

// ---- mouse -------------------------------------------------------------------------

void CCirTabBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  const QPoint at = e->position().toPoint();
  const bool right = e->button() == Qt::RightButton;
  TabBarSharedState& shared = TabBarState();
  if (plot_)
    plot_->Activate();
  else
    Model().currentPane = Pane();
  shared.pressedTab = -1;
  if (HitGrip(at) && !right) {
    resizing_ = true;
    lastX_ = at.x();
    return;
  }
  const int button = HitButton(at);
  if (button >= 0) {
    // A right click on a scroll button lists all the tabs instead of scrolling.
    if (right && buttonKinds_[button] != kTabButtonList) {
      ShowTabList();
      return;
    }
    pressedButton_ = button;
    buttonStates_[button] = 2;
    update();
    // The drop-down opens the pane menu at once and stands up again.
    if (buttonKinds_[button] == kTabButtonList && plot_) {
      buttonStates_[button] = 1;
      ShowPaneMenu();
    }
    return;
  }
  bool cut = false;
  const int tab = HitTab(at, &cut);
  shared.pressedTab = tab;
  if (tab >= 0) {
    SelectTab(tab, cut);
    // A left press on a tab ends here, ready to become a drag. A right press goes on to the menu,
    // as does either button on the empty part of the strip.
    if (!right) return;
  }
  ShowContextMenu(at);
}

int CCirTabBar::HitButtonKind(QPoint at) const {
  const int button = HitButton(at);
  return button >= 0 && button < buttonCount_ ? buttonKinds_[button] : 0;
}

void CCirTabBar::ShowContextMenu(QPoint at) {
  const std::vector<TabMenuItem> items = ContextMenuItems(at);
  if (!items.empty())
    OpenMenu(items, at + QPoint(4, -5));
  else
    menu_.reset();
}

void CCirTabBar::ShowTabList() { OpenMenu(TabListItems(), QPoint(TabButtonRect(Frame(), 0).right, 0)); }

void CCirTabBar::ShowPaneMenu() { OpenMenu(PaneMenuItems(), QPoint(TabButtonRect(Frame(), 0).right, 0)); }

void CCirTabBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const TabBarFrame f = Frame();
  // A cursor set for the whole application takes precedence over the one for the grip.
  if (!QApplication::overrideCursor()) setCursor(HitGrip(at) ? Qt::SizeHorCursor : Qt::ArrowCursor);
  const int button = HitButton(at);
  PromptPlace place;
  place.control = plot_ ? kPageTabBarId : controlId_;
  place.controlPart = HitButtonKind(at);
  const std::string prompt = Services::Strings().GetString(StatusPromptFor(place));
  if (view_) view_->SetPromptText(prompt);
  if (!prompt.empty()) Services::Status().SetPrompt(prompt);
  if (pressedButton_ >= 0) {
    // A held button rises when the pointer leaves it and sinks again on return. Other tracking
    // waits until it is released.
    const int state = button == pressedButton_ ? 2 : 1;
    if (state != buttonStates_[pressedButton_]) {
      buttonStates_[pressedButton_] = state;
      update();
    }
    return;
  }
  if (resizing_) {
    CircuitSection* s = Circuit().GetSection(GetSectionIndex());
    if (!s) return;
    const int desired = s->TabSize[Pane()] + at.x() - lastX_;
    const int size = ResizedTabSize(f, s->TabSize[Pane()], at.x() - lastX_);
    s->TabSize[Pane()] = size;
    // Keeps the anchor with the grip when the size is limited. From size 100 and anchor 50, a move
    // to 80 asks for 130; if 120 is granted the anchor becomes 70, so the pointer must come back
    // past 70 before the area shrinks.
    lastX_ = at.x() + (size - desired);
    view_->LayoutPanes();
    return;
  }
  TabBarSharedState& shared = TabBarState();
  if (shared.pressedTab >= 0 && (e->buttons() & (Qt::LeftButton | Qt::RightButton)) && CommandsAllowed()) {
    const int target = DropTargetAt(Strip(), shared.pressedTab, at.x(), at.y());
    if (target != shared.dropTarget) {
      shared.dropTarget = target;
      update();
    }
  }
}

void CCirTabBar::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  TabBarSharedState& shared = TabBarState();
  if (resizing_) {
    resizing_ = false;
    // The number of tabs that fit has changed with the width, so the first one is worked out again
    // once the drag ends.
    FirstTabRef() = FirstTabAfterResize(Strip());
    update();
  }
  if (pressedButton_ >= 0) {
    const int button = pressedButton_;
    pressedButton_ = -1;
    // The button acts on release, and only if the pointer is still over it, so sliding off cancels
    // the click.
    if (IsOverButton(at, button)) FirstTabRef() = FirstTabAfterButton(Strip(), buttonKinds_[button]);
    update();
  }
  if (plot_) shared.pressedTab = -1;
  if (shared.pressedTab >= 0 && CommandsAllowed()) {
    // Both values are copied and cleared before the move, so a repaint during it shows no drop
    // mark. A target of -1 is a plain click and moves nothing.
    const int from = shared.pressedTab, target = shared.dropTarget;
    shared.pressedTab = -1;
    shared.dropTarget = -1;
    if (target >= 0) {
      CCirThread& c = Circuit();
      const int moved = pageBar_ ? c.MovePage(GetSectionIndex(), from, target) : c.MoveSection(from, target);
      if (moved) AfterStructureChange();
    }
    update();
  }
  shared.dropTarget = -1;
}

void CCirTabBar::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  const int tab = HitTab(at);
  if (tab >= 0) RenameTab(tab, true);
}

// ---- menus and commands ------------------------------------------------------------

std::vector<TabMenuItem> CCirTabBar::ContextMenuItems(QPoint at) {
  // Besides building the list this records what OnCommand() will act on: menuTab_ and the insert
  // positions. They are reset first, so nothing survives from an earlier menu; a position of -1
  // means append.
  TabBarSharedState& shared = TabBarState();
  shared.addPagePosition = shared.addSectionPosition = -1;
  menuTab_ = -1;
  std::vector<TabMenuItem> items;
  // Nothing while the digital path-delay dialog holds a generated circuit.
  if (!CommandsAllowed() || ViewHost().PathDelayDialogOpen()) return items;
  CCirThread& c = Circuit();
  const TabStrip strip = Strip();
  const int tab = orvx::HitTab(strip, at.x(), at.y(), false);
  const int section = GetSectionIndex();
  const CircuitSection* current = c.GetSection(section);
  if (pageBar_) {
    items.push_back({kCmdAddSchematicPage, MenuText(kCmdAddSchematicPage, "Add Schematic Page")});
    items.push_back({kCmdAddTextPage, MenuText(kCmdAddTextPage, "Add Text Page")});
    if (current && current->Type == kSectionMain && c.FindInfoPage(1, section) < 0)
      items.push_back({kCmdAddInfoPage, "Add Info Page"});
  }
  if (!ViewHost().RunInProgress())
    items.push_back({kCmdAddSection, MenuText(kCmdAddSection, "Add Macro Section")});
  if (tab < 0) {
    // Off the tabs, a new page or section goes where the pointer is rather than at the end.
    const int position = InsertPositionAt(strip, at.x(), at.y());
    (pageBar_ ? shared.addPagePosition : shared.addSectionPosition) = position;
    return items;
  }
  menuTab_ = tab;
  // The Main section can't be deleted, renamed or disabled from this menu, so the list stops at
  // the Add commands.
  if (!pageBar_ && c.GetSection(tab) && c.GetSection(tab)->Type == kSectionMain) return items;
  items.push_back({0, ""});
  const std::string name = GetTabName(tab);
  const CircuitPage* page = pageBar_ ? c.GetPage(section, tab) : nullptr;
  if (strip.Count() > 1) {
    // The last schematic page and the last text page of a section stay. With two schematics and
    // one text page, Delete is offered on either schematic but not on the text page.
    bool offered = true;
    if (page) {
      int texts = 0;
      for (int i = 0; i < c.GetPageCount(section); ++i)
        texts += c.GetPage(section, i)->Type == kPageText ? 1 : 0;
      if (page->Type == kPageSchematic && c.CountSchematicPages(section) == 1) offered = false;
      if (page->Type == kPageText && texts == 1) offered = false;
    }
    if (offered) items.push_back({kCmdDeletePage, "Delete '" + name + "'"});
  }
  if (!page || page->Type != kPageInfo) items.push_back({kCmdRenameTab, "Rename..."});
  if (!pageBar_) {
    items.push_back({kCmdToggleSection, IsTabEnabled(tab) ? "Disable Section" : "Enable Section"});
    shared.addSectionPosition = strip.Count();
  } else if (current && current->Enable && page && page->Type != kPageInfo) {
    items.push_back({kCmdTogglePage, page->Enable ? "Disable Page" : "Enable Page"});
  }
  if (pageBar_) shared.addPagePosition = strip.Count();
  return items;
}

std::vector<TabMenuItem> CCirTabBar::TabListItems() const {
  std::vector<TabMenuItem> items;
  const int current = GetCurrentTab();
  // Each tab gets the next command id, from which OnCommand() recovers its index. Tabs beyond the
  // end of the id range are not listed.
  for (int i = 0; i < GetTabCount() && kCmdTabListFirst + i <= kCmdTabListLast; ++i)
    items.push_back({kCmdTabListFirst + i, GetTabName(i), i == current});
  return items;
}

std::vector<TabMenuItem> CCirTabBar::PaneMenuItems() const {
  std::vector<TabMenuItem> items;
  if (!plot_) return items;
  // The grid is kept between 1 and 4 each way: with four columns and one row the menu holds Remove
  // Column and Duplicate Row.
  const int rows = plot_->GridRows(), columns = plot_->GridColumns();
  if (columns < 4) items.push_back({kCmdDuplicateColumn, "Duplicate Column"});
  if (columns > 1) items.push_back({kCmdRemoveColumn, "Remove Column"});
  if (rows < 4) items.push_back({kCmdDuplicateRow, "Duplicate Row"});
  if (rows > 1) items.push_back({kCmdRemoveRow, "Remove Row"});
  return items;
}

void CCirTabBar::OpenMenu(const std::vector<TabMenuItem>& items, QPoint at) {
  // popup() returns at once, so the menu is held by the bar and stays alive until the next one
  // replaces it.
  menu_ = std::make_unique<QMenu>(this);
  for (const TabMenuItem& item : items) {
    if (item.command == 0) {
      menu_->addSeparator();
      continue;
    }
    QAction* a = menu_->addAction(QString::fromStdString(item.text));
    a->setData(item.command);
    if (item.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  connect(menu_.get(), &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toInt()); });
  // The open menu takes the mouse, so the release may never reach this bar; without this the
  // button would still count as held.
  pressedButton_ = -1;
  menu_->popup(mapToGlobal(at));
}

void CCirTabBar::RenameTab(int tab, bool doubleClick) {
  if (!CommandsAllowed() || tab < 0) return;
  CCirThread& c = Circuit();
  int renamed = 0;
  if (pageBar_) {
    renamed = RenamePage(c, GetSectionIndex(), tab);
  } else {
    // The Main section's name is the file's title.
    if (doubleClick && c.GetSection(tab) && c.GetSection(tab)->Type == kSectionMain) return;
    renamed = RenameSection(c, tab);
  }
  if (renamed) AfterStructureChange();
}

void CCirTabBar::AfterStructureChange() {
  view_->LayoutPanes();
  view_->update();
  update();
}

// Returns true when the id belongs to this bar, even if the command is refused at the moment;
// false leaves it for someone else.
bool CCirTabBar::OnCommand(int id) {
  // Handled before the other tests, so choosing from the tab list works on plot bars and also
  // where editing is not allowed.
  if (id >= kCmdTabListFirst && id <= kCmdTabListLast) {
    SelectTab(id - kCmdTabListFirst, true);
    return true;
  }
  if (plot_) {
    if (id < kCmdDuplicateColumn || id > kCmdRemoveRow) return false;
    plot_->PaneCommand(id);
    return true;
  }
  if (!CommandsAllowed()) return true;
  CCirThread& c = Circuit();
  const TabBarSharedState& shared = TabBarState();
  const int section = GetSectionIndex();
  switch (id) {
    case kCmdAddSchematicPage:
    case kCmdAddTextPage:
    case kCmdAddInfoPage: {
      if (!pageBar_) return true;
      const CircuitSection* s = c.GetSection(section);
      // The menu's condition is checked again, since the command may arrive when it no longer
      // holds.
      if (id == kCmdAddInfoPage && (!s || s->Type != kSectionMain || c.FindInfoPage(1, section) >= 0))
        return true;
      const int count = c.GetPageCount(section);
      // A missing or outdated position falls back to the end: with three pages, -1 and 5 both give
      // 3, while 1 is used as it is.
      const int position =
          shared.addPagePosition < 0 || shared.addPagePosition > count ? count : shared.addPagePosition;
      // The page type is the id's distance from the first Add command, so the three ids must stay
      // consecutive and in step with the types.
      if (c.InsertPage(section, position, id - kCmdAddSchematicPage, nullptr, true) >= 0) {
        view_->FitPageTabAreas();
        AfterStructureChange();
      }
      return true;
    }
    case kCmdAddSection: {
      if (ViewHost().RunInProgress()) return true;
      const int count = c.sectionCount;
      const int position = shared.addSectionPosition < 0 || shared.addSectionPosition > count
                               ? count
                               : shared.addSectionPosition;
      const int added = c.InsertMacroSection(position, nullptr, true);
      if (added >= 0) {
        view_->FitPageTabAreas();
        AfterStructureChange();
        const int pane = Model().currentPane;
        // Scrolls the current pane's section bar, which need not be this one, so that the new tab
        // can be seen.
        if (pane >= 0 && pane < kPaneCount) view_->SectionTabBar(pane)->ScrollToTab(added);
      }
      return true;
    }
    case kCmdDeletePage:
      // menuTab_ is the tab under the pointer when the context menu was built, not necessarily the
      // current one.
      if (DeleteTabFromBar(c, pageBar_, section, menuTab_)) AfterStructureChange();
      return true;
    case kCmdRenameTab:
      RenameTab(menuTab_, false);
      return true;
    case kCmdTogglePage:
      if (pageBar_ && TogglePageEnable(c, section, menuTab_)) AfterStructureChange();
      return true;
    case kCmdToggleSection:
      if (!pageBar_ && ToggleSectionEnable(c, menuTab_)) AfterStructureChange();
      return true;
    default:
      return false;
  }
}

}  // namespace orvx
