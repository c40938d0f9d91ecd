/*
 * Holds a circuit document's window together: it lays out the panes with their tab and scroll
 * bars, moves the cursor and cross-hair with the pointer, builds the popup menus and turns refresh
 * requests into repaints. LayoutPanes is the centre. It derives the pane rectangles from the
 * document's splitters and stores them in input_.paneRects, where painting, input and scrolling
 * find them; an empty rectangle means a pane not in use. Scroll positions live in the pages, and
 * the scroll bars mirror them and write a user's move back. A drag's state is split between
 * input_.tracker and the document's tracking value, which are reset together.
 */
#include "desktop/schematic_render/cir_window_view.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/edit_cursors.h"
#include "circuit/item_bounds.h"
#include "circuit/live_states.h"
#include "circuit/object_operations.h"
#include "circuit/page_commands.h"
#include "circuit/pane_geometry.h"
#include "circuit/refresh_plan.h"
#include "core/commands/command_ids.h"
#include "core/demo/demo_state.h"
#include "core/lists/doc_list.h"
#include "core/resources/command_strings.h"
#include "core/services/clipboard_text.h"
#include "core/services/services.h"
#include "engine/gen/generation_services.h"
#include "engine/snap/pin_snap.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/view_host.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/animated_parts.h"
#include "schematic/clipboard_list.h"
#include "schematic/rename_components.h"
#include "desktop/schematic_render/attribute_dlg.h"
#include "desktop/schematic_render/bus_dialogs.h"
#include "desktop/schematic_render/cir_color_font_page.h"
#include "desktop/schematic_render/cir_prop_sheet.h"
#include "desktop/schematic_render/cir_window_commands.h"
#include "desktop/schematic_render/component_selector_dlg.h"
#include "desktop/schematic_render/element_dlg.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "desktop/schematic_render/grid_text_sheet.h"
#include "desktop/schematic_render/in_place_text_edit.h"
#include "desktop/schematic_render/rich_text_target.h"
#include "schematic/run_value_labels.h"
#include "schematic/selection_edit.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_change.h"

namespace orvx {
namespace {

// Layout, splitter boxes and input_ all receive this one width. They have to agree, or presses
// would miss the places where things are drawn.
constexpr int kScrollBarWidth = 17;
// Scroll range of a pane at least this many drawing units.
constexpr int kMinimumScrollRange = 1600;

// The standard colours of the popup's swatches (0x00BBGGRR).
constexpr std::uint32_t kSwatches[kPopupColourCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Red sits in the low byte: 0x0000FF gives pure red, and 0xFF0000 gives pure blue.
QColor FromColourRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An empty Rect{0, 0, 0, 0} becomes a null QRect, which intersects nothing, so LayoutPanes needs
// no special case for an empty splitter box.
QRect BoxOf(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The drawing view whose panes are the window's drawing areas.
class WindowDrawView : public CCirDrawView {
 public:
  // Both pointers are borrowed from the window that owns this painter. The constructor does no
  // more than store them, because input_ may not be constructed yet when it runs.
  WindowDrawView(const CircuitViewInput* input, CCirWindowView* window) : input_(input), window_(window) {}
  RectI GetPaneRect(int pane) const override {
    if (pane < 0 || pane >= kPaneCount) return {};
    const Rect& r = input_->paneRects[pane];
    return {r.left, r.top, r.right, r.bottom};
  }
  // The labels and their rectangles are kept by the window, since its hit test needs them after
  // the paint; the drawing view passes the call on.
  void DrawRunValueLabels(PanePainter& p) override { window_->PaintRunValueLabels(*this, p); }
  void DrawSliderMark(CDrawContext& ctx, const ComponentItem& item) override {
    window_->PaintComponentSlider(ctx, item);
  }

 private:
  const CircuitViewInput* input_;
  CCirWindowView* window_;
};

// The menu's own item: it runs the command in the window.
QAction* AddOwnItem(QMenu* menu, const PopupEntry& e, CCirWindowView* view, const QIcon& icon = {}) {
  QAction* a = icon.isNull() ? menu->addAction(QString::fromStdString(e.text))
                             : menu->addAction(icon, QString::fromStdString(e.text));
  a->setData(e.command);
  a->setEnabled(e.enabled);
  // Just a checked entry is made checkable, so the others show no empty tick box.
  if (e.checked) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  // Copied out for the lambda: the menu may still be open when the entry vector is gone, and a
  // captured reference would dangle. Naming view as the context drops the connection if the window
  // is destroyed first.
  const int command = e.command;
  QObject::connect(a, &QAction::triggered, view, [view, command] { view->OnCommand(command); });
  return a;
}

// The menu's items: a command of the table is the main window's action
// itself (its text, shortcut and state are the main menu's, and it runs as
// the main menu runs it); without a main window, and for the menu's own
// items, an item of the menu's own.
void FillMenu(QMenu* menu, const std::vector<PopupEntry>& entries, CCirWindowView* view) {
  for (const PopupEntry& e : entries) {
    // An entry with no command, no text and no submenu stands for a separator.
    if (e.command == 0 && e.text.empty() && e.submenu.empty()) {
      menu->addSeparator();
      continue;
    }
    if (!e.submenu.empty()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(e.text));
      sub->setEnabled(e.enabled);
      for (const PopupEntry& s : e.submenu) {
        // A colour command's distance from kCmdColourFirst is its index in kSwatches:
        // kCmdColourFirst + 9 gets 0x0000FF, red. Commands outside the range keep a null icon,
        // which AddOwnItem treats as no icon.
        const int i = s.command - kCmdColourFirst;
        QIcon icon;
        if (i >= 0 && i < kPopupColourCount) {
          QPixmap swatch(16, 12);
          swatch.fill(FromColourRef(kSwatches[i]));
          icon = QIcon(swatch);
        }
        AddOwnItem(sub, s, view, icon);
      }
      continue;
    }
    // Adding an existing action to a QMenu does not hand over ownership, so the shared action
    // outlives the popup it is shown in.
    if (QAction* shared = e.own ? nullptr : ViewHost().SharedCommandAction(e.command)) {
      menu->addAction(shared);
      continue;
    }
    AddOwnItem(menu, e, view);
  }
}

// The main menu's label of a command (without its shortcut), from the
// command texts when the host has no menu to ask.
std::string MainMenuLabel(int command) {
  // The shortcut follows a tab in the menu text: "Undo", a tab and "Ctrl+Z" come back as "Undo".
  std::string text = ViewHost().MainMenuText(command);
  if (text.empty()) text = std::string(CommandMenuString(command));
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text;
}

}  // namespace

// Joins model, painter and input, creates the bars and timers, and lays out last, because
// LayoutPanes uses the bars of every pane. A document that already has an active view keeps it.
CCirWindowView::CCirWindowView(CCirDoc* document, QWidget* parent)
    : QWidget(parent),
      document_(document),
      model_(&document->circuit),
      painter_(std::make_unique<WindowDrawView>(&input_, this)),
      input_(document, &model_, this) {
  model_.host = this;
  // The document's sections and pages are seen through its active view.
  if (!document->circuit.view) document->circuit.view = &model_;
  painter_->model = &model_;
  painter_->macroDocument = document;
  richText_ = std::make_unique<CRichTextTarget>();
  painter_->richEdit = richText_.get();
  input_.scrollBar = kScrollBarWidth;
  input_.menuLabel = MainMenuLabel;
  // Without tracking, Qt reports moves just while a button is down, and the cross-hair and cursor
  // could not follow a free pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the widget before a paint, so paintEvent has to fill the whole rectangle
  // itself, which it does first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int p = 0; p < kPaneCount; ++p) {
    bars_.tabs[p] = CCirTabBar::CreateForPane(this, kPageTabBarId + p);
    bars_.sectionTabs[p] = CCirTabBar::CreateForPane(this, kSectionTabBarId + p);
    bars_.sectionTabs[p]->setVisible(false);
    bars_.horizontal[p] = new QScrollBar(Qt::Horizontal, this);
    bars_.vertical[p] = new QScrollBar(Qt::Vertical, this);
    bars_.horizontal[p]->setObjectName(QString::number(kPaneHScrollId + p));
    bars_.vertical[p]->setObjectName(QString::number(kPaneVScrollId + p));
    for (QScrollBar* bar : {bars_.horizontal[p], bars_.vertical[p]}) {
      const bool horizontal = bar == bars_.horizontal[p];
      connect(bar, &QScrollBar::valueChanged, this, [this, p, horizontal](int value) {
        // Set while UpdatePaneScrollBars adjusts the bars. Qt clamps a bar's value to a new range
        // and signals the change, which must not be stored in the page as if the user had
        // scrolled.
        if (bars_.laying) return;
        EndInPlaceTextEdit();
        CircuitPage* page =
            document_->circuit.sectionCount > 0 ? document_->circuit.GetCurrentPageOfView(p) : nullptr;
        if (!page) return;
        (horizontal ? page->scrollX : page->scrollY)[p] = value;
        update();
      });
    }
  }
  cross_.timer = new QTimer(this);
  cross_.timer->setInterval(kCrossHairTimerMs);
  connect(cross_.timer, &QTimer::timeout, this, [this] { OnCrossHairTimer(); });
  pointer_.dragTimer = new QTimer(this);
  pointer_.dragTimer->setInterval(kDragAutoScrollMs);
  connect(pointer_.dragTimer, &QTimer::timeout, this, [this] { OnDragAutoScrollTimer(); });
  InstallCommands();
  LayoutPanes();
}

// The document's view is cleared just when it is still this window's model; another window's model
// stays in place.
CCirWindowView::~CCirWindowView() {
  model_.host = nullptr;
  if (document_->circuit.view == &model_) document_->circuit.view = nullptr;
}

bool CCirWindowView::RunInProgress() { return ViewHost().RunInProgress(); }
bool CCirWindowView::ModalDialogOpen() { return QApplication::activeModalWidget() != nullptr; }

void CCirWindowView::LayoutPanes() {
  const int sb = kScrollBarWidth;
  Rect client{0, 0, width(), height()};
  // Set before the loop, because Splitters(), which places the splitter boxes below, reads the
  // client area from input_.
  input_.client = client;
  PaneGeometry g;
  g.client = {client.left, client.top, client.right, client.bottom};
  g.splitX = document_->splitterX;
  g.splitY = document_->splitterY;
  g.scrollBarWidth = sb;
  const bool sectionRow = document_->circuit.HasMultipleSections();
  g.sectionCount = sectionRow ? document_->circuit.GetSectionCount() : 1;
  g.canSplit = !SubcircuitShown();
  painter_->geometry = g;
  for (int p = 0; p < kPaneCount; ++p) {
    const RectI r = PaneRectOf(g, p);
    Rect a{r.left, r.top, r.right, r.bottom};
    const bool shown = !r.Empty();
    // Panes away from the window's right and bottom edges keep room for
    // their own scroll bars.
    if (shown && a.right < client.right - sb) a.right -= sb;
    // One row of 17 pixels, or 2 * 17 + 2 = 36 with section tabs. In a client 600 high with
    // section tabs, a pane ending at 300 is cut to 264, while one ending at 583 keeps its edge.
    const int rows = sectionRow ? 2 * sb + 2 : sb;  // page tabs, and the section tabs below them
    if (shown && a.bottom < client.bottom - rows) a.bottom -= rows;
    // Tested again after the cuts above, which can leave nothing of a small pane. Such a pane gets
    // a zero rectangle, the sign by which the other methods skip it.
    const bool usable = shown && !IsEmptyRect(a);
    input_.paneRects[p] = usable ? a : Rect{0, 0, 0, 0};
    model_.paneInUse[p] = usable;
    bars_.tabs[p]->setVisible(usable);
    bars_.sectionTabs[p]->setVisible(usable && sectionRow);
    bars_.horizontal[p]->setVisible(usable);
    bars_.vertical[p]->setVisible(usable);
    if (!usable) continue;
    // Limited to the room left between the pane and the window's edge, so the bars do not reach
    // beyond the client area.
    const int row = std::min(sb, client.bottom - a.bottom);
    const int column = std::min(sb, client.right - a.right);
    // The page tabs take the section's tab area of the pane; the scroll bar
    // keeps at least two scroll-bar widths (half a narrow pane).
    const int paneWidth = a.right - a.left;
    // A pane 300 wide keeps min(34, 150) = 34 pixels for the scroll bar, one 50 wide keeps min(34,
    // 25) = 25.
    const int keep = std::min(2 * sb, paneWidth / 2);
    const CircuitSection* shownSection =
        document_->circuit.sectionCount > 0
            ? document_->circuit.GetSection(document_->circuit.GetCurrentSectionOfView(p))
            : nullptr;
    const int wanted =
        shownSection && shownSection->TabSize[p] > 0 ? shownSection->TabSize[p] : paneWidth / 2;
    // In a pane 300 wide a stored TabSize of 290 is held to 300 - 34 = 266. Without a stored size
    // the tabs take half, 150.
    const int tabWidth = std::max(0, std::min(wanted, paneWidth - keep));
    bars_.tabs[p]->setGeometry(a.left, a.bottom, tabWidth, row);
    bars_.tabs[p]->update();
    if (sectionRow) {
      bars_.sectionTabs[p]->setGeometry(a.left, a.bottom + row, a.right - a.left + column,
                                        std::max(0, std::min(sb + 2, client.bottom - a.bottom - row)));
      bars_.sectionTabs[p]->update();
    }
    bars_.horizontal[p]->setGeometry(a.left + tabWidth, a.bottom, a.right - a.left - tabWidth, row);
    bars_.vertical[p]->setGeometry(a.right, a.top, column, a.bottom - a.top);
    // The splitter boxes at the ends of the scroll bars take the presses
    // that start a split; the bars stop short of them.
    const QRect hbox = BoxOf(HorizontalSplitterBox(Splitters())),
                vbox = BoxOf(VerticalSplitterBox(Splitters()));
    if (bars_.vertical[p]->geometry().intersects(hbox))
      bars_.vertical[p]->setGeometry(a.right, a.top, column, std::max(0, hbox.top() - a.top));
    if (bars_.horizontal[p]->geometry().intersects(vbox)) {
      const QRect g = bars_.horizontal[p]->geometry();
      bars_.horizontal[p]->setGeometry(g.left(), g.top(), std::max(0, vbox.left() - g.left()), g.height());
    }
    // Comes after paneRects is stored, since the scroll range and page step are computed from the
    // pane's size.
    UpdatePaneScrollBars(p);
  }
  // Counting down without a break leaves the lowest usable pane as the current one. With no usable
  // pane the current one stays as it was.
  if (!model_.IsPaneVisible(model_.currentPane))
    for (int p = kPaneCount - 1; p >= 0; --p)
      if (model_.paneInUse[p]) model_.currentPane = p;
  update();
}

void CCirWindowView::InvalidatePaneTabBars(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  bars_.tabs[pane]->update();
  bars_.sectionTabs[pane]->update();
}

void CCirWindowView::ScrollPageTabs(int pane, int page) {
  if (pane < 0 || pane >= kPaneCount) return;
  bars_.tabs[pane]->ScrollToTab(page);
}

namespace {

// The drawing position of a drawing item, grid text or node entry of the
// circuit; false for anything else.
bool PositionOf(const CCirThread& c, const void* object, std::int32_t* x, std::int32_t* y) {
  // Addresses are compared first, and the object is read after it has been found in the list, so a
  // pointer to something else is not followed. On false, x and y keep their values.
  for (CNode* n = c.items.head; n; n = n->next)
    if (n == object) {
      *x = static_cast<const DrawingItem*>(object)->x;
      *y = static_cast<const DrawingItem*>(object)->y;
      return true;
    }
  for (CNode* n = c.gridTexts.head; n; n = n->next)
    if (n == object) {
      *x = static_cast<const GridTextItem*>(object)->x;
      *y = static_cast<const GridTextItem*>(object)->y;
      return true;
    }
  for (int s = 0; s < c.sectionCount; ++s) {
    const CircuitSection& section = c.sections[s];
    // Nodes sit in one array per section, so the test is whether the address falls inside its
    // filled part. The count is held to the capacity so that the range ends within the array.
    const int count = std::min(section.nodeCount, section.nodeCapacity);
    if (!section.nodeTable || count <= 0) continue;
    const SchematicNode* node = static_cast<const SchematicNode*>(object);
    if (node < section.nodeTable || node >= section.nodeTable + count) continue;
    *x = node->referenceX;
    *y = node->referenceY;
    return true;
  }
  return false;
}

}  // namespace

// Centres the object when its position lies outside the pane. Its own section and page are not
// looked at, so the pane must already be showing them.
void CCirWindowView::ScrollToItem(int pane, const void* item) {
  if (pane < 0 || pane >= kPaneCount || !item) return;
  CCirThread& c = document_->circuit;
  CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(pane) : nullptr;
  const Rect& a = input_.paneRects[pane];
  std::int32_t x = 0, y = 0;
  if (!page || IsEmptyRect(a) || !PositionOf(c, item, &x, &y)) return;
  const double zoom = input_.PaneScale(pane);
  const int width = a.right - a.left, height = a.bottom - a.top;
  const int px = DrawingToPixel(x, page->scrollX[pane], zoom),
            py = DrawingToPixel(y, page->scrollY[pane], zoom);
  if (px >= 0 && px < width && py >= 0 && py < height) return;  // in view already
  // Zoom counts drawing units per pixel: x 1000 in a pane 400 wide at zoom 2 scrolls to 1000 - 400
  // = 600. Negative results become 0, so objects near the origin end up off centre.
  page->scrollX[pane] = std::max(0, static_cast<std::int32_t>(x - width * zoom / 2));
  page->scrollY[pane] = std::max(0, static_cast<std::int32_t>(y - height * zoom / 2));
  UpdatePaneScrollBars(pane);
  update();
}

bool CCirWindowView::FitPageTabAreas() {
  CCirThread& c = document_->circuit;
  bool widened = false;
  for (int p = 0; p < kPaneCount; ++p) {
    if (!model_.paneInUse[p] || c.sectionCount <= 0) continue;
    CircuitSection* s = c.GetSection(c.GetCurrentSectionOfView(p));
    if (!s) continue;
    const QRect bar = bars_.tabs[p]->geometry(), scroll = bars_.horizontal[p]->geometry();
    const int needed = bars_.tabs[p]->GetNeededWidth();
    const int end = bar.left() + needed;
    // Widens just when the tabs are cut off and would still end before the scroll bar's right end.
    // With the bar at 0 and a scroll bar from 150 to 300, a needed width of 200 is stored, while
    // 100 or 320 changes nothing.
    if (end > scroll.left() && end < scroll.left() + scroll.width()) {
      s->TabSize[p] = needed;
      widened = true;
    }
  }
  if (widened) LayoutPanes();
  return widened;
}

// Gathers the facts and leaves the choice to ChooseCursor; nothing is changed here, so it can be
// asked for any point.
int CCirWindowView::CursorAt(QPoint at, Qt::KeyboardModifiers modifiers) const {
  CursorFacts f;
  const QCursor* override = QApplication::overrideCursor();
  f.appBusy = override && override->shape() == Qt::WaitCursor;
  f.tool = document_->tool;
  f.probeRunBusy = f.tool == kCmdProbe && ViewHost().RunInProgress();
  f.splitterHit = SplitterHitTest(Splitters(), at.x(), at.y());
  f.noSplitterZones = SubcircuitShown();
  f.inPane = input_.PaneFromPoint({at.x(), at.y()}) >= 0;
  f.componentCursorOff = chosenPart != nullptr && componentCursor();
  f.dragState = (document_->tracking & kMouseDragSelection) != 0;
  f.shiftOrControl = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
  f.panning = pointer_.panning;
  return ChooseCursor(f);
}

// The cursor ids' standard shapes are numbered as the framework numbers them.
static_assert(Qt::ArrowCursor == 0 && Qt::CrossCursor == 2 && Qt::WaitCursor == 3 && Qt::IBeamCursor == 4 &&
              Qt::SizeVerCursor == 5 && Qt::SizeHorCursor == 6 && Qt::SizeAllCursor == 9 &&
              Qt::BlankCursor == 10 && Qt::PointingHandCursor == 13 && Qt::WhatsThisCursor == 15 &&
              Qt::OpenHandCursor == 17 && Qt::DragMoveCursor == 20);

void CCirWindowView::ApplyCursor(QPoint at, Qt::KeyboardModifiers modifiers) {
  // kCursorKeep leaves the present cursor alone. A shape already showing is not set again, which
  // spares needless changes while the pointer moves.
  const int id = CursorAt(at, modifiers);
  if (id == kCursorKeep) return;
  const auto shape = static_cast<Qt::CursorShape>(StandardCursorShape(id));
  if (cursor().shape() != shape) setCursor(shape);
}

bool CCirWindowView::CrossHairOn() const { return document_->fileSettings.show[kShowCrossHair] != 0; }
bool CCirWindowView::CrossHairWatched() const { return cross_.timer->isActive(); }
bool CCirWindowView::DragAutoScrollRunning() const { return pointer_.dragTimer->isActive(); }

void CCirWindowView::TrackCrossHair(QPoint at) {
  if (!CrossHairOn()) {
    HideCrossHair();  // switched off since the lines were drawn
    return;
  }
  // While suspended or without focus, the position and timer are left as they are; hiding is up to
  // the caller.
  if (cross_.suspended > 0 || !hasFocus()) return;
  if (!cross_.timer->isActive()) cross_.timer->start();
  const int pane = input_.PaneFromPoint({at.x(), at.y()});
  CCirThread& c = document_->circuit;
  const CircuitPage* page = pane >= 0 && c.sectionCount > 0 ? c.GetCurrentPageOfView(pane) : nullptr;
  // The point (-1, -1) stands for no cross-hair, and cross_.pane goes to -1 with it; paintEvent
  // tests both before it indexes paneRects.
  QPoint point(-1, -1);
  if (page && page->Type == kPageSchematic) {
    const Rect& a = input_.paneRects[pane];
    const double zoom = input_.PaneScale(pane);
    // Snapping can carry the point over the pane's edge. The check that follows then shows no
    // cross-hair rather than one in a neighbouring pane.
    const QPoint snapped(a.left + CrossHairPixel(at.x() - a.left, page->scrollX[pane], zoom),
                         a.top + CrossHairPixel(at.y() - a.top, page->scrollY[pane], zoom));
    if (input_.PaneFromPoint({snapped.x(), snapped.y()}) == pane) point = snapped;
  }
  if (point != cross_.point || pane != cross_.pane) {
    cross_.point = point;
    cross_.pane = point.x() >= 0 ? pane : -1;
    update();
  }
}

void CCirWindowView::HideCrossHair() {
  // The timer stops even when no lines are showing; the repaint is asked for just when there are
  // lines to remove.
  cross_.timer->stop();
  if (cross_.point.x() < 0) return;
  cross_.point = QPoint(-1, -1);
  cross_.pane = -1;
  update();
}

// Calls nest through a counter, which rises even with the cross-hair off so that each
// ResumeCrossHair has its partner. With hide false the point is forgotten without a repaint or
// stopping the timer.
void CCirWindowView::SuspendCrossHair(bool hide) {
  if (CrossHairOn() && cross_.suspended == 0) {
    if (hide) HideCrossHair();
    cross_.point = QPoint(-1, -1);
  }
  ++cross_.suspended;
}

void CCirWindowView::ResumeCrossHair() {
  // A surplus call is ignored and cannot take the counter below zero. After two suspensions the
  // first resume shows nothing; the second tracks again, if the pointer is over the window.
  if (cross_.suspended <= 0) return;
  if (--cross_.suspended == 0 && rect().contains(mapFromGlobal(QCursor::pos())))
    TrackCrossHair(mapFromGlobal(QCursor::pos()));
}

void CCirWindowView::OnCrossHairTimer() {
  // A playing demonstration moves the mouse itself: its pointer is not the
  // real one.
  if (DemoPlayer().running.load() != 0) return;
  // Catches a pointer that has left the window, when no further move would arrive to take the
  // lines away.
  if (!rect().contains(mapFromGlobal(QCursor::pos())) || pointer_.last.x() < 0) HideCrossHair();
}

void CCirWindowView::StartDragAutoScroll() {
  if (!pointer_.dragTimer->isActive()) pointer_.dragTimer->start();
}

void CCirWindowView::StopDragAutoScroll() { pointer_.dragTimer->stop(); }

void CCirWindowView::OnDragAutoScrollTimer() {
  // The timer ends itself once neither the tracker nor the document reports a drag, so a missed
  // stop does not keep it running.
  if (!input_.tracker.active && document_->tracking == 0) {
    StopDragAutoScroll();
    return;
  }
  const QPoint at = pointer_.last;
  const int pane = model_.currentPane;
  if (pane >= 0 && pane < kPaneCount) {
    const Rect& a = input_.paneRects[pane];
    // Inside the pane the real mouse moves do the work. The edge pixels count as outside: in a
    // pane from 0 to 400, x from 1 to 398 returns here, and 0 or 399 goes on.
    if (at.x() > a.left && at.x() < a.right - 1 && at.y() > a.top && at.y() < a.bottom - 1) return;
  }
  // A pointer held still sends no moves, so the last position is fed in again as a move with the
  // left button down. The scroll bars are then matched to the page's position.
  MouseKeys keys;
  keys.left = true;
  input_.OnMouseMove(keys, {at.x(), at.y()});
  UpdatePaneScrollBars(pane);
  update();
}

bool CCirWindowView::SubcircuitShown() const {
  const CCirThread& c = document_->circuit;
  // The level is checked against instanceCount before it is used as an index; level 1 and below do
  // not count as a subcircuit.
  return model_.level > 1 && model_.level < c.instanceCount && c.instances &&
         c.instances[model_.level].kind == kInstanceInitialPage;
}

bool CCirWindowView::ShowLevel(int level, int keepPictures) {
  if (!model_.ShowLevel(level, keepPictures)) return false;
  model_.currentPane = model_.GetFocusPane();
  return true;
}

void CCirWindowView::CancelTracking() {
  input_.tracker = InputTracker{};
  // Tracking is cleared just when it holds a splitter or tracker state; a value with none of these
  // bits is left for its own handler.
  if (document_->tracking & (kMouseSplitBoth | kMouseTrackerStates)) document_->tracking = 0;
  input_.previewPane = -1;
  update();
}

void CCirWindowView::ClearFeedbackForCapture() {
  hover_.ClearHighlight(*this);
  CancelTracking();
}

void CCirWindowView::SetViewTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

// Computed at each call from the document and client area. Painting, the cursor's hit test and the
// layout all use it, so the boxes drawn are the ones that react.
SplitterLayout CCirWindowView::Splitters() const {
  SplitterLayout layout;
  layout.sectionTabs = document_->circuit.HasMultipleSections();
  layout.client = input_.client;
  layout.scrollBar = kScrollBarWidth;
  const int width = input_.client.right - input_.client.left,
            height = input_.client.bottom - input_.client.top;
  layout.splitX = EffectiveSplit(document_->splitterX, width, kScrollBarWidth);
  layout.splitY = EffectiveSplit(document_->splitterY, height, kScrollBarWidth);
  return layout;
}

void CCirWindowView::UpdatePaneScrollBars(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  CircuitPage* page =
      document_->circuit.sectionCount > 0 ? document_->circuit.GetCurrentPageOfView(pane) : nullptr;
  const Rect& a = input_.paneRects[pane];
  if (!page || IsEmptyRect(a)) return;
  const double zoom = input_.PaneScale(pane);
  const ScrollRange h = PaneScrollRange(page->extentRect.left, page->extentRect.right, a.right - a.left, zoom,
                                        kMinimumScrollRange);
  const ScrollRange v = PaneScrollRange(page->extentRect.top, page->extentRect.bottom, a.bottom - a.top, zoom,
                                        kMinimumScrollRange);
  // Raised around both bars, because setRange and setValue can each emit valueChanged; the handler
  // then leaves the page's scroll position alone.
  bars_.laying = true;
  // Qt's maximum is the last reachable value, so the visible page is taken off: a maximum of 1600
  // with a page of 400 scrolls to 1200. Content smaller than the page gives 0, a bar that cannot
  // move.
  bars_.horizontal[pane]->setRange(0, std::max(0, h.maximum - h.page));
  bars_.horizontal[pane]->setPageStep(std::max(1, h.page));
  bars_.horizontal[pane]->setSingleStep(kScrollLineUnits);
  bars_.horizontal[pane]->setValue(page->scrollX[pane]);
  bars_.vertical[pane]->setRange(0, std::max(0, v.maximum - v.page));
  bars_.vertical[pane]->setPageStep(std::max(1, v.page));
  bars_.vertical[pane]->setSingleStep(kScrollLineUnits);
  bars_.vertical[pane]->setValue(page->scrollY[pane]);
  bars_.laying = false;
}

void CCirWindowView::SplitChanged() {
  LayoutPanes();
  // Asked after the layout, which has just renewed paneInUse for the new split.
  model_.currentPane = model_.GetFocusPane();
}

void CCirWindowView::StepRestored() {
  // The pages shown and the split came back with the step: the panes, their
  // tab bars and scroll bars follow them; a part the step brought back
  // shows its picture again.
  input_.previewPane = -1;
  SplitChanged();
  ReloadPictures();
  setFocus();
}

void CCirWindowView::RefreshView(int hints) {
  lastRefreshHints = hints;
  CCirThread& c = document_->circuit;
  RefreshState state;
  state.nodesNeedUpdate = c.renumberFlag != 0 || c.wireCleanUpRequest != 0;
  const RefreshPlan plan = PlanRefresh(hints, state);
  const auto has = [&](RefreshStep step) {
    return std::find(plan.steps.begin(), plan.steps.end(), step) != plan.steps.end();
  };
  // The request comes before the node update, so that the update already finds it.
  if (has(RefreshStep::RequestWireCleanUp)) c.RequestWireCleanUp();
  // What is painted next shows the nodes as drawn: pins a wire now ends on
  // are connected. A run keeps the numbers it was generated with.
  if (has(RefreshStep::UpdateNodes) && model_.level == 1 && !RunInProgress())
    c.UpDateTheNodes(false, false, 1, -1);
  const bool paints = plan.fullPanePaint || std::find(plan.steps.begin(), plan.steps.end(),
                                                      RefreshStep::PaintPanes) != plan.steps.end();
  if (!paints) return;
  // Counts requests, not paints: Qt may merge several update calls into one paint event.
  ++paintRequests;
  update();
}

void CCirWindowView::ShowPopup(const std::vector<PopupEntry>& menu, GridPoint client) {
  // popup() returns at once, so the menu is held in a member while it is open. Storing a new one
  // destroys the previous menu.
  menus_.popup = std::make_unique<QMenu>(this);
  FillMenu(menus_.popup.get(), menu, this);
  menus_.popup->popup(mapToGlobal(QPoint(client.x, client.y)));
}

bool CCirWindowView::CanUndo() { return document_->CanUndo(); }
int CCirWindowView::RedoState() { return document_->CanRedo() ? 1 : 0; }

bool CCirWindowView::CanPaste() {
  // The program's own object lists are looked at first; the system clipboard is read just when
  // both are missing or empty, and any text there can be pasted.
  const ObjectListPair& clip = InternalClipboard();
  if (clip.items && clip.items->count > 0) return true;
  if (clip.texts && clip.texts->count > 0) return true;
  std::string text;
  GetClipboardText(&text);
  return !text.empty();
}

std::vector<std::string> CCirWindowView::ClipboardListNames() {
  // Loaded before each listing, so the indices from ClipboardEntriesOf refer to the entries read
  // here.
  LoadClipboardList();
  std::vector<std::string> names;
  for (int i : ClipboardEntriesOf(kMaskSchematicPaste))
    names.push_back(TheClipboardList().entries[static_cast<std::size_t>(i)].name);
  return names;
}

void CCirWindowView::resizeEvent(QResizeEvent* e) {
  // A real change of size ends a drag (a grab of a hidden window repeats
  // the size it has).
  if (e->size() != bars_.laidOutSize) {
    bars_.laidOutSize = e->size();
    input_.previewPane = -1;
    input_.tracker = InputTracker{};
    if (document_->tracking & (kMouseSplitBoth | kMouseTrackerStates)) document_->tracking = 0;
  }
  // Runs for a repeated size too: such an event leaves a drag alone but still renews the panes.
  LayoutPanes();
}

}  // namespace orvx

namespace orvx {

void CCirWindowView::MarkWireConnections(int /*pane*/, GridPoint a, GridPoint b) {
  wireMarks.clear();
  for (GridPoint end : {a, b}) {
    // SnapPointToPin moves the point it is given, so it gets a copy. An end is marked just when
    // the snap leaves it in place: a pin at (40, 16) marks an end at (40, 16), not one at (48,
    // 16).
    GridPoint p = end;
    if (SnapPointToPin(document_->circuit, &p) && p.x == end.x && p.y == end.y) wireMarks.push_back(end);
  }
}

}  // namespace orvx

namespace orvx {

// Returns copies of the rectangles, so the caller holds nothing of the painter's list. A null page
// gives an empty result.
std::vector<TitleBlockPlace> CCirWindowView::TitleBlockPlaces(const CircuitPage* page) {
  std::vector<TitleBlockPlace> places;
  if (!page) return places;
  TitleBlockPlacementList& list = painter_->TitleBlocksOf(page);
  places.reserve(static_cast<std::size_t>(list.Size()));
  for (int i = 0; i < list.Size(); ++i)
    places.push_back(
        {list[i].item, Rect{list[i].rect.left, list[i].rect.top, list[i].rect.right, list[i].rect.bottom}});
  return places;
}

bool CCirWindowView::QueryPrinter(TrackPrinterMetrics* metrics) {
  // A drag asks on every move: the printer found at its press answers.
  if (!(printer_.known && document_->tracking == kMousePrintedEdge)) {
    // Set before the attempt, so that a failure is remembered as well and a drag along the printed
    // edge does not ask again at each move.
    printer_.known = true;
    printer_.found = false;
    PrintDialogRequest request;
    if (PrintHost().GetPrinterDeviceDefaults(request)) {
      // The printer set up as the sheet borders draw it (the orientation
      // chosen in Print Setup), so the edge grabbed is the edge shown.
      SyncDevModeFromSettings(&request.devMode);
      if (std::unique_ptr<CDC> dc = PrintHost().CreatePrinterDC(request)) {
        printer_.metrics.printerDpiX = dc->DeviceCaps(kCapLogPixelsX);
        printer_.metrics.printerDpiY = dc->DeviceCaps(kCapLogPixelsY);
        printer_.metrics.printableWidth = dc->DeviceCaps(kCapHorzRes);
        printer_.metrics.printableHeight = dc->DeviceCaps(kCapVertRes);
        printer_.metrics.screenDpiX = Services::Display().LogPixelsY();
        // A device context that reports no resolution counts as no printer found.
        printer_.found = printer_.metrics.printerDpiX > 0 && printer_.metrics.printerDpiY > 0;
      }
    }
  }
  // On failure metrics is left untouched, so the caller has to go by the return value.
  if (printer_.found) *metrics = printer_.metrics;
  return printer_.found;
}

}  // namespace orvx
