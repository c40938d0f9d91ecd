#include "schematic/render/render_tools.h"
#include "ui/prefs/slider_preferences.h"
#include "plots/plot2d/dynamic_display.h"
#include "ui/sliders/schematic_sliders.h"
#include "ui/sliders/slider_change.h"
#include "schematic/render/cir_window_view.h"

#include <QGuiApplication>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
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
#include "circuit/title_block_defaults.h"
#include "core/demo/demo_state.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/profile/edit_command_ids.h"
#include "core/report/report_message.h"
#include "core/resources/command_strings.h"
#include "core/services/clipboard_text.h"
#include "core/services/run_preferences.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/gen/generation_services.h"
#include "engine/snap/pin_snap.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/printing.h"
#include "platform/gui/view_gestures.h"
#include "platform/gui/view_host.h"
#include "schematic/animated_parts.h"
#include "schematic/clipboard_list.h"
#include "schematic/rename_components.h"
#include "schematic/render/attribute_dlg.h"
#include "schematic/render/bus_dialogs.h"
#include "schematic/render/cir_color_font_page.h"
#include "schematic/render/cir_prop_sheet.h"
#include "schematic/render/component_selector_dlg.h"
#include "schematic/render/element_dlg.h"
#include "schematic/render/graphic_defaults_dlg.h"
#include "schematic/render/grid_text_sheet.h"
#include "schematic/render/in_place_text_edit.h"
#include "schematic/render/rich_text_target.h"
#include "schematic/render/selection_edit_dlgs.h"
#include "schematic/run_value_labels.h"
#include "schematic/selection_edit.h"
#include "ui/prefs/default_records.h"
#include "ui/prefs/preference_options.h"

namespace orvx {
namespace {

// The hover step marks the node under the cursor while the user's node
// highlight preference is on.
HoverOptions HoverShown() {
  HoverOptions options;
  options.nodeHighlight = Services::RunPreferences().NodeHighlight() != 0;
  return options;
}

constexpr int kScrollBarWidth = 17;
// Scroll range of a pane at least this many drawing units.
constexpr int kMinimumScrollRange = 1600;

// The standard colours of the popup's swatches (0x00BBGGRR).
constexpr std::uint32_t kSwatches[kPopupColourCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

QColor FromColourRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

QRect BoxOf(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The drawing view whose panes are the window's drawing areas.
class WindowDrawView : public CCirDrawView {
 public:
  WindowDrawView(const CircuitViewInput* input, CCirWindowView* window) : input_(input), window_(window) {}
  RectI GetPaneRect(int pane) const override {
    if (pane < 0 || pane >= kPaneCount) return {};
    const Rect& r = input_->paneRects[pane];
    return {r.left, r.top, r.right, r.bottom};
  }
  void DrawRunValueLabels(PanePainter& p) override { window_->PaintRunValueLabels(*this, p); }
  void DrawSliderMark(CDrawContext& ctx, const ComponentItem& item) override {
    window_->PaintComponentSlider(ctx, item);
  }

 private:
  const CircuitViewInput* input_;
  CCirWindowView* window_;
};

MouseKeys KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  MouseKeys keys;
  keys.left = buttons & Qt::LeftButton;
  keys.right = buttons & Qt::RightButton;
  keys.shift = modifiers & Qt::ShiftModifier;
  keys.control = modifiers & Qt::ControlModifier;
  return keys;
}

GridPoint PointOf(const QPointF& p) {
  return {static_cast<std::int32_t>(p.x()), static_cast<std::int32_t>(p.y())};
}

// The menu's own item: it runs the command in the window.
QAction* AddOwnItem(QMenu* menu, const PopupEntry& e, CCirWindowView* view, const QIcon& icon = {}) {
  QAction* a = icon.isNull() ? menu->addAction(QString::fromStdString(e.text))
                             : menu->addAction(icon, QString::fromStdString(e.text));
  a->setData(e.command);
  a->setEnabled(e.enabled);
  if (e.checked) {
    a->setCheckable(true);
    a->setChecked(true);
  }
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
    if (e.command == 0 && e.text.empty() && e.submenu.empty()) {
      menu->addSeparator();
      continue;
    }
    if (!e.submenu.empty()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(e.text));
      sub->setEnabled(e.enabled);
      for (const PopupEntry& s : e.submenu) {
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
  std::string text = ViewHost().MainMenuText(command);
  if (text.empty()) text = std::string(CommandMenuString(command));
  if (const std::size_t tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  return text;
}

}  // namespace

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
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int p = 0; p < kPaneCount; ++p) {
    tabs_[p] = CCirTabBar::CreateForPane(this, kPageTabBarId + p);
    sectionTabs_[p] = CCirTabBar::CreateForPane(this, kSectionTabBarId + p);
    sectionTabs_[p]->setVisible(false);
    hbars_[p] = new QScrollBar(Qt::Horizontal, this);
    vbars_[p] = new QScrollBar(Qt::Vertical, this);
    hbars_[p]->setObjectName(QString::number(kPaneHScrollId + p));
    vbars_[p]->setObjectName(QString::number(kPaneVScrollId + p));
    for (QScrollBar* bar : {hbars_[p], vbars_[p]}) {
      const bool horizontal = bar == hbars_[p];
      connect(bar, &QScrollBar::valueChanged, this, [this, p, horizontal](int value) {
        if (laying_) return;
        EndInPlaceTextEdit();
        CircuitPage* page =
            document_->circuit.sectionCount > 0 ? document_->circuit.GetCurrentPageOfView(p) : nullptr;
        if (!page) return;
        (horizontal ? page->scrollX : page->scrollY)[p] = value;
        update();
      });
    }
  }
  crossTimer_ = new QTimer(this);
  crossTimer_->setInterval(kCrossHairTimerMs);
  connect(crossTimer_, &QTimer::timeout, this, [this] { OnCrossHairTimer(); });
  dragTimer_ = new QTimer(this);
  dragTimer_->setInterval(kDragAutoScrollMs);
  connect(dragTimer_, &QTimer::timeout, this, [this] { OnDragAutoScrollTimer(); });
  InstallCommands();
  LayoutPanes();
}

CCirWindowView::~CCirWindowView() {
  model_.host = nullptr;
  if (document_->circuit.view == &model_) document_->circuit.view = nullptr;
}

bool CCirWindowView::RunInProgress() { return ViewHost().RunInProgress(); }
bool CCirWindowView::ModalDialogOpen() { return QApplication::activeModalWidget() != nullptr; }

void CCirWindowView::LayoutPanes() {
  const int sb = kScrollBarWidth;
  Rect client{0, 0, width(), height()};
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
    const int rows = sectionRow ? 2 * sb + 2 : sb;  // page tabs, and the section tabs below them
    if (shown && a.bottom < client.bottom - rows) a.bottom -= rows;
    const bool usable = shown && !Empty(a);
    input_.paneRects[p] = usable ? a : Rect{0, 0, 0, 0};
    model_.paneInUse[p] = usable;
    tabs_[p]->setVisible(usable);
    sectionTabs_[p]->setVisible(usable && sectionRow);
    hbars_[p]->setVisible(usable);
    vbars_[p]->setVisible(usable);
    if (!usable) continue;
    const int row = std::min(sb, client.bottom - a.bottom);
    const int column = std::min(sb, client.right - a.right);
    // The page tabs take the section's tab area of the pane; the scroll bar
    // keeps at least two scroll-bar widths (half a narrow pane).
    const int paneWidth = a.right - a.left;
    const int keep = std::min(2 * sb, paneWidth / 2);
    const CircuitSection* shownSection =
        document_->circuit.sectionCount > 0
            ? document_->circuit.GetSection(document_->circuit.GetCurrentSectionOfView(p))
            : nullptr;
    const int wanted =
        shownSection && shownSection->TabSize[p] > 0 ? shownSection->TabSize[p] : paneWidth / 2;
    const int tabWidth = std::max(0, std::min(wanted, paneWidth - keep));
    tabs_[p]->setGeometry(a.left, a.bottom, tabWidth, row);
    tabs_[p]->update();
    if (sectionRow) {
      sectionTabs_[p]->setGeometry(a.left, a.bottom + row, a.right - a.left + column,
                                   std::max(0, std::min(sb + 2, client.bottom - a.bottom - row)));
      sectionTabs_[p]->update();
    }
    hbars_[p]->setGeometry(a.left + tabWidth, a.bottom, a.right - a.left - tabWidth, row);
    vbars_[p]->setGeometry(a.right, a.top, column, a.bottom - a.top);
    // The splitter boxes at the ends of the scroll bars take the presses
    // that start a split; the bars stop short of them.
    const QRect hbox = BoxOf(HorizontalSplitterBox(Splitters())),
                vbox = BoxOf(VerticalSplitterBox(Splitters()));
    if (vbars_[p]->geometry().intersects(hbox))
      vbars_[p]->setGeometry(a.right, a.top, column, std::max(0, hbox.top() - a.top));
    if (hbars_[p]->geometry().intersects(vbox)) {
      const QRect g = hbars_[p]->geometry();
      hbars_[p]->setGeometry(g.left(), g.top(), std::max(0, vbox.left() - g.left()), g.height());
    }
    UpdatePaneScrollBars(p);
  }
  if (!model_.IsPaneVisible(model_.currentPane))
    for (int p = kPaneCount - 1; p >= 0; --p)
      if (model_.paneInUse[p]) model_.currentPane = p;
  update();
}

void CCirWindowView::InvalidatePaneTabBars(int pane) {
  if (pane < 0 || pane >= kPaneCount) return;
  tabs_[pane]->update();
  sectionTabs_[pane]->update();
}

void CCirWindowView::ScrollPageTabs(int pane, int page) {
  if (pane < 0 || pane >= kPaneCount) return;
  tabs_[pane]->ScrollToTab(page);
}

namespace {

// The drawing position of a drawing item, grid text or node entry of the
// circuit; false for anything else.
bool PositionOf(const CCirThread& c, const void* object, std::int32_t* x, std::int32_t* y) {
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

void CCirWindowView::ScrollToItem(int pane, const void* item) {
  if (pane < 0 || pane >= kPaneCount || !item) return;
  CCirThread& c = document_->circuit;
  CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(pane) : nullptr;
  const Rect& a = input_.paneRects[pane];
  std::int32_t x = 0, y = 0;
  if (!page || Empty(a) || !PositionOf(c, item, &x, &y)) return;
  const double zoom = input_.PaneScale(pane);
  const int width = a.right - a.left, height = a.bottom - a.top;
  const int px = DrawingToPixel(x, page->scrollX[pane], zoom),
            py = DrawingToPixel(y, page->scrollY[pane], zoom);
  if (px >= 0 && px < width && py >= 0 && py < height) return;  // in view already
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
    const QRect bar = tabs_[p]->geometry(), scroll = hbars_[p]->geometry();
    const int needed = tabs_[p]->GetNeededWidth();
    const int end = bar.left() + needed;
    if (end > scroll.left() && end < scroll.left() + scroll.width()) {
      s->TabSize[p] = needed;
      widened = true;
    }
  }
  if (widened) LayoutPanes();
  return widened;
}

int CCirWindowView::CursorAt(QPoint at, Qt::KeyboardModifiers modifiers) const {
  CursorFacts f;
  const QCursor* override = QApplication::overrideCursor();
  f.appBusy = override && override->shape() == Qt::WaitCursor;
  f.tool = document_->tool;
  f.probeRunBusy = f.tool == kToolProbe && ViewHost().RunInProgress();
  f.splitterHit = SplitterHitTest(Splitters(), at.x(), at.y());
  f.noSplitterZones = SubcircuitShown();
  f.inPane = input_.PaneFromPoint({at.x(), at.y()}) >= 0;
  f.componentCursorOff = chosenPart != nullptr && componentCursor();
  f.dragState = (document_->tracking & kMouseDragSelection) != 0;
  f.shiftOrControl = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
  f.panning = panning_;
  return ChooseCursor(f);
}

// The cursor ids' standard shapes are numbered as the framework numbers them.
static_assert(Qt::ArrowCursor == 0 && Qt::CrossCursor == 2 && Qt::WaitCursor == 3 && Qt::IBeamCursor == 4 &&
              Qt::SizeVerCursor == 5 && Qt::SizeHorCursor == 6 && Qt::SizeAllCursor == 9 &&
              Qt::BlankCursor == 10 && Qt::PointingHandCursor == 13 && Qt::WhatsThisCursor == 15 &&
              Qt::OpenHandCursor == 17 && Qt::DragMoveCursor == 20);

void CCirWindowView::ApplyCursor(QPoint at, Qt::KeyboardModifiers modifiers) {
  const int id = CursorAt(at, modifiers);
  if (id == kCursorKeep) return;
  const auto shape = static_cast<Qt::CursorShape>(StandardCursorShape(id));
  if (cursor().shape() != shape) setCursor(shape);
}

bool CCirWindowView::CrossHairOn() const { return document_->fileSettings.show[kShowCrossHair] != 0; }
bool CCirWindowView::CrossHairWatched() const { return crossTimer_->isActive(); }
bool CCirWindowView::DragAutoScrollRunning() const { return dragTimer_->isActive(); }

void CCirWindowView::TrackCrossHair(QPoint at) {
  if (!CrossHairOn()) {
    HideCrossHair();  // switched off since the lines were drawn
    return;
  }
  if (crossSuspended_ > 0 || !hasFocus()) return;
  if (!crossTimer_->isActive()) crossTimer_->start();
  const int pane = input_.PaneFromPoint({at.x(), at.y()});
  CCirThread& c = document_->circuit;
  const CircuitPage* page = pane >= 0 && c.sectionCount > 0 ? c.GetCurrentPageOfView(pane) : nullptr;
  QPoint point(-1, -1);
  if (page && page->Type == kPageSchematic) {
    const Rect& a = input_.paneRects[pane];
    const double zoom = input_.PaneScale(pane);
    const QPoint snapped(a.left + CrossHairPixel(at.x() - a.left, page->scrollX[pane], zoom),
                         a.top + CrossHairPixel(at.y() - a.top, page->scrollY[pane], zoom));
    if (input_.PaneFromPoint({snapped.x(), snapped.y()}) == pane) point = snapped;
  }
  if (point != crossPoint_ || pane != crossPane_) {
    crossPoint_ = point;
    crossPane_ = point.x() >= 0 ? pane : -1;
    update();
  }
}

void CCirWindowView::HideCrossHair() {
  crossTimer_->stop();
  if (crossPoint_.x() < 0) return;
  crossPoint_ = QPoint(-1, -1);
  crossPane_ = -1;
  update();
}

void CCirWindowView::SuspendCrossHair(bool hide) {
  if (CrossHairOn() && crossSuspended_ == 0) {
    if (hide) HideCrossHair();
    crossPoint_ = QPoint(-1, -1);
  }
  ++crossSuspended_;
}

void CCirWindowView::ResumeCrossHair() {
  if (crossSuspended_ <= 0) return;
  if (--crossSuspended_ == 0 && rect().contains(mapFromGlobal(QCursor::pos())))
    TrackCrossHair(mapFromGlobal(QCursor::pos()));
}

void CCirWindowView::OnCrossHairTimer() {
  // A playing demonstration moves the mouse itself: its pointer is not the
  // real one.
  if (DemoPlayer().running.load() != 0) return;
  if (!rect().contains(mapFromGlobal(QCursor::pos())) || lastMouse_.x() < 0) HideCrossHair();
}

void CCirWindowView::StartDragAutoScroll() {
  if (!dragTimer_->isActive()) dragTimer_->start();
}

void CCirWindowView::StopDragAutoScroll() { dragTimer_->stop(); }

void CCirWindowView::OnDragAutoScrollTimer() {
  if (!input_.tracker.active && document_->tracking == 0) {
    StopDragAutoScroll();
    return;
  }
  const QPoint at = lastMouse_;
  const int pane = model_.currentPane;
  if (pane >= 0 && pane < kPaneCount) {
    const Rect& a = input_.paneRects[pane];
    if (at.x() > a.left && at.x() < a.right - 1 && at.y() > a.top && at.y() < a.bottom - 1) return;
  }
  MouseKeys keys;
  keys.left = true;
  input_.OnMouseMove(keys, {at.x(), at.y()});
  UpdatePaneScrollBars(pane);
  update();
}

bool CCirWindowView::SubcircuitShown() const {
  const CCirThread& c = document_->circuit;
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
  if (document_->tracking & (kMouseSplitBoth | kMouseTrackerStates)) document_->tracking = 0;
  input_.previewPane = -1;
  update();
}

void CCirWindowView::ClearFeedbackForCapture() {
  hover_.ClearHighlight(*this);
  CancelTracking();
}

void CCirWindowView::SetViewTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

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
  if (!page || Empty(a)) return;
  const double zoom = input_.PaneScale(pane);
  const ScrollRange h = PaneScrollRange(page->extentRect.left, page->extentRect.right, a.right - a.left, zoom,
                                        kMinimumScrollRange);
  const ScrollRange v = PaneScrollRange(page->extentRect.top, page->extentRect.bottom, a.bottom - a.top, zoom,
                                        kMinimumScrollRange);
  laying_ = true;
  hbars_[pane]->setRange(0, std::max(0, h.maximum - h.page));
  hbars_[pane]->setPageStep(std::max(1, h.page));
  hbars_[pane]->setSingleStep(kScrollLineUnits);
  hbars_[pane]->setValue(page->scrollX[pane]);
  vbars_[pane]->setRange(0, std::max(0, v.maximum - v.page));
  vbars_[pane]->setPageStep(std::max(1, v.page));
  vbars_[pane]->setSingleStep(kScrollLineUnits);
  vbars_[pane]->setValue(page->scrollY[pane]);
  laying_ = false;
}

void CCirWindowView::SplitChanged() {
  LayoutPanes();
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
  if (has(RefreshStep::RequestWireCleanUp)) c.RequestWireCleanUp();
  // What is painted next shows the nodes as drawn: pins a wire now ends on
  // are connected. A run keeps the numbers it was generated with.
  if (has(RefreshStep::UpdateNodes) && model_.level == 1 && !RunInProgress())
    c.UpDateTheNodes(false, false, 1, -1);
  const bool paints = plan.fullPanePaint || std::find(plan.steps.begin(), plan.steps.end(),
                                                      RefreshStep::PaintPanes) != plan.steps.end();
  if (!paints) return;
  ++paintRequests;
  update();
}

void CCirWindowView::ShowPopup(const std::vector<PopupEntry>& menu, GridPoint client) {
  popup_ = std::make_unique<QMenu>(this);
  FillMenu(popup_.get(), menu, this);
  popup_->popup(mapToGlobal(QPoint(client.x, client.y)));
}

bool CCirWindowView::CanUndo() { return document_->CanUndo(); }
int CCirWindowView::RedoState() { return document_->CanRedo() ? 1 : 0; }

bool CCirWindowView::CanPaste() {
  const ObjectListPair& clip = InternalClipboard();
  if (clip.items && clip.items->count > 0) return true;
  if (clip.texts && clip.texts->count > 0) return true;
  std::string text;
  GetClipboardText(&text);
  return !text.empty();
}

std::vector<std::string> CCirWindowView::ClipboardListNames() {
  LoadClipboardList();
  std::vector<std::string> names;
  for (int i : ClipboardEntriesOf(kMaskSchematicPaste))
    names.push_back(TheClipboardList().entries[static_cast<std::size_t>(i)].name);
  return names;
}

bool CCirWindowView::ClickComponentSlider(GridPoint client) {
  if (!valueSlidersShown || !valueSlidersShown()) return false;
  const int pane = input_.PaneFromPoint(client);
  if (pane < 0) return false;
  const GridPoint d = input_.PaneToDrawing(pane, client);
  CCirThread& c = document_->circuit;
  const int section = c.GetCurrentSectionOfView(pane), page = c.GetCurrentPageIndexOfView(pane);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool hit = false;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance != 1 || item->place.section != section ||
        item->place.page != page)
      continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (!IsSliderComponent(part) || !c.IsComponentEnabled(item, section) || !IsLiveValueItem(c, *item)) continue;
    const SliderRect r = ComponentSliderHitRect(part);
    if (d.x < r.left || d.x > r.right || d.y < r.top || d.y > r.bottom) continue;
    hit = true;
    // Values written with defined names read in the shown run's context.
    CThread* context = SliderDisplayContext(*document_);
    KeepComponentSliderOrigin(*document_, context, part);
    const double value =
        ComponentSliderValueAtPoint(*document_, context, part, d.x, d.y, SchematicSliderPercent(*document_));
    if (SetComponentSliderValue(*document_, context, part, value, true) == 1) {
      c.SetSelection(section, page, 1 | 2 | 8, false);
      part->style.flags |= kStyleSelected;
      if (valueSliderChanged) valueSliderChanged();
      update();
    }
  }
  QApplication::restoreOverrideCursor();
  return hit;
}

void CCirWindowView::PaintComponentSlider(CDrawContext& ctx, const ComponentItem& item) {
  if (!ctx.dc || !valueSlidersShown || !valueSlidersShown() || !IsSliderComponent(&item)) return;
  // A part the run leaves out (excluded, or on a page not shown) has no
  // live value to slide.
  if (!IsLiveValueItem(document_->circuit, item)) return;
  auto& part = const_cast<ComponentItem&>(item);
  // Read without writing: painting never changes the part.
  CThread* context = SliderDisplayContext(*document_);
  const SliderRange range = ComponentSliderRange(ComponentSliderOrigin(nullptr, context, &part));
  const double value = ComponentSliderValue(nullptr, context, &part);
  const SliderTrack track = ComponentSliderTrack(&part);
  ctx.dc->MoveTo(track.x1, track.y1);
  ctx.dc->LineTo(track.x2, track.y2);
  const SliderRect thumb = ComponentSliderThumb(&part, range, value);
  const BrushSpec old = ctx.dc->SelectBrush(render::SolidBrush(0xC0C0C0));  // the button face
  ctx.dc->Rectangle(RectI{thumb.left, thumb.top, thumb.right, thumb.bottom});
  ctx.dc->SelectBrush(old);
}

DrawingItem* CCirWindowView::PictureHandleAt(int pane, GridPoint drawing) {
  CCirThread& c = document_->circuit;
  const int tolerance = static_cast<int>(kHandleTolerance * input_.PaneScale(pane));
  for (CNode* n = c.items.tail; n; n = n->prev) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemGraphicObject ||
        static_cast<GraphicObjectItem*>(item)->objectType != kObjectPicture)
      continue;
    if (!(item->style.flags & kStyleSelected) || item->place.macroInstance != model_.level ||
        item->place.section != c.GetCurrentSectionOfView(pane) ||
        item->place.page != c.GetCurrentPageIndexOfView(pane))
      continue;
    const int x = std::max(item->x, item->endX), y = std::max(item->y, item->endY);
    if (std::abs(drawing.x - x) > tolerance || std::abs(drawing.y - y) > tolerance) continue;
    const int w = std::abs(item->endX - item->x), h = std::abs(item->endY - item->y);
    pictureAspect_ = w > 0 && h > 0 ? static_cast<double>(h) / w : 0;
    return item;
  }
  return nullptr;
}

void CCirWindowView::ResizePicture(DrawingItem* picture, int, GridPoint drawing) {
  auto* object = static_cast<GraphicObjectItem*>(picture);
  const int left = std::min(object->x, object->endX), top = std::min(object->y, object->endY);
  int width = std::max(1, drawing.x - left), height = std::max(1, drawing.y - top);
  if (object->keepAspectRatio && pictureAspect_ > 0)
    height = std::max(1, static_cast<int>(std::lround(width * pictureAspect_)));
  object->x = left, object->y = top;
  object->endX = left + width, object->endY = top + height;
  object->boundsDirty = 1;
  document_->DocumentChanged();
  RefreshView(kHintRepaintWhileTracking);
}

void CCirWindowView::StartGraphicObject(int tool, GridPoint drawing, int pane) {
  ShapeToolStart start;
  if (!ShapeToolStartOf(tool, &start)) return;
  input_.StartShape(start.shapeKind, static_cast<int>(start.trackerFlags), pane, drawing);
  update();
}

namespace {

// The window's side of the animated parts: a switch is clicked anywhere on
// its part; the meter's buttons are its labels where they were drawn.
class WindowAnimationHost : public IAnimatedPartsHost {
 public:
  WindowAnimationHost(CCirWindowView& window, bool running, int pane)
      : window_(window), running_(running), pane_(pane) {}
  // The meter's autoscale state follows its button.
  ~WindowAnimationHost() override {
    if (meter_) meter_->autoscale = buttons_.autoscaleState;
  }
  int AnalysisKind() override {
    return window_.animation.analysisKind ? window_.animation.analysisKind() : -1;
  }
  bool RunActive() override { return running_; }
  bool DynamicAnalysisMode() override { return ViewHost().DynamicAnalysisMode(); }
  bool SwitchArea(const ComponentItem* part, Rect* area) override {
    *area = GetBoundingRect(const_cast<ComponentItem*>(part));
    // The area's far edges belong to it.
    ++area->right, ++area->bottom;
    return true;
  }
  // The meter's labels where its painter last drew them (device units),
  // taken to the pane's page units; none before the meter was drawn.
  MeterButtons* MeterButtonsOf(ComponentItem* part) override {
    MeterState* meter = LiveStateOf<MeterState>(part);
    if (!meter || pane_ < 0) return nullptr;
    const LiveRect* drawn[5] = {&meter->digitalRect, &meter->analogRect, &meter->voltsRect, &meter->ampsRect,
                                &meter->autoscaleRect};
    Rect* page[5] = {&buttons_.digital, &buttons_.analog, &buttons_.volts, &buttons_.amps,
                     &buttons_.autoscale};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
      *page[i] = Rect{0, 0, 0, 0};
      if (drawn[i]->Empty()) continue;
      any = true;
      const GridPoint a = window_.Input().PaneToDrawing(pane_, {drawn[i]->left, drawn[i]->top});
      const GridPoint b = window_.Input().PaneToDrawing(pane_, {drawn[i]->right, drawn[i]->bottom});
      *page[i] = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    if (!any) return nullptr;
    buttons_.autoscaleState = meter->autoscale;
    meter_ = meter;
    return &buttons_;
  }
  void Redraw(ComponentItem*) override { window_.RefreshView(kHintRepaintEdit); }
  void ApplySwitchToRun(ComponentItem* part) override {
    if (running_ && window_.animation.applySwitchToRun) window_.animation.applySwitchToRun(part);
  }
  bool ScheduleDigitalSwitch(ComponentItem* part, int level, int strength) override {
    return running_ && window_.animation.scheduleDigitalSwitch &&
           window_.animation.scheduleDigitalSwitch(part, level, strength);
  }
  void CircuitEdited() override {
    if (window_.animation.circuitEdited) window_.animation.circuitEdited();
  }
  bool DynamicRunShown() override {
    return window_.animation.dynamicRunShown && window_.animation.dynamicRunShown();
  }
  bool AutomaticRerun() override {
    return window_.animation.automaticRerun && window_.animation.automaticRerun();
  }
  void Rerun() override {
    if (window_.animation.rerun) window_.animation.rerun();
    window_.update();
  }

 private:
  CCirWindowView& window_;
  bool running_;
  int pane_;
  MeterButtons buttons_;
  MeterState* meter_ = nullptr;
};

}  // namespace

void CCirWindowView::PaintRunValueLabels(CCirDrawView& painter, PanePainter& p) {
  const std::int32_t* show = document_->fileSettings.show;
  if (!p.ctx || !p.page || (!show[2] && !show[3] && !show[4]) || !runValues.source || !runValues.serial)
    return;
  const int serial = runValues.serial();
  if (serial < 0) return;  // no run values
  const int kind = runValues.analysisKind ? runValues.analysisKind() : 0;
  if (serial != labelsSerial_ || p.sectionIndex != labelsSection_) {
    labels_ = BuildRunValueLabels(*document_, p.sectionIndex, kind, *runValues.source);
    labelsSerial_ = serial, labelsSection_ = p.sectionIndex;
    labelRects_.assign(labels_.size(), RectI{});
    labelDrag_ = -1;
  }
  RunValueDisplay display;
  display.current = show[2] != 0, display.power = show[3] != 0, display.condition = show[4] != 0;
  display.mode = document_->fileSettings.layout.displayMeasure;
  display.analysisKind = kind;
  if (runValues.dynamicAC && runValues.dynamicAC()) {
    display.dynamicAC = true;
    display.format = runValues.format;
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const RunValueLabel& label = labels_[i];
    const ComponentItem* part = label.part;
    if (part->place.page != p.pageIndex || label.slot >= part->offsetRecordCount) continue;
    const std::string text = RunValueLabelText(label, display);
    labelRects_[i] = RectI{};
    if (text.empty()) continue;
    const std::int32_t* record = part->offsetRecords[label.slot].values;
    FontDesc font =
        (label.flags & kLabelCurrent) ? p.page->display.currentFont : p.page->display.powerConditionFont;
    // Drawn in page units: where it stands is what a press on it is tested
    // against.
    painter.DrawValueLabel(*p.ctx, p.page, text.c_str(),
                           {label.anchor.x + record[3], label.anchor.y + record[4]}, font, RectI{},
                           &labelRects_[i], nullptr, (part->style.flags & kStyleSelected) != 0);
  }
}

void CCirWindowView::TakeRunValueLabels(int section, int kind, int serial) {
  if (!runValues.source) return;
  labels_ = BuildRunValueLabels(*document_, section, kind, *runValues.source);
  labelsSerial_ = serial, labelsSection_ = section;
  labelRects_.assign(labels_.size(), RectI{});
  labelDrag_ = -1;
}

bool CCirWindowView::RunValueLabelsShown() const {
  const std::int32_t* show = document_->fileSettings.show;
  return (show[2] || show[3] || show[4]) && runValues.source && runValues.serial && runValues.serial() >= 0;
}

int CCirWindowView::HitTestRunValueLabel(GridPoint client, int* pane) {
  *pane = input_.PaneFromPoint(client);
  if (*pane < 0 || model_.level != 1 || !RunValueLabelsShown()) return -1;
  CCirThread& c = document_->circuit;
  if (c.sectionCount <= 0 || c.GetCurrentSectionOfView(*pane) != labelsSection_) return -1;
  const int page = c.GetCurrentPageIndexOfView(*pane);
  const GridPoint at = input_.PaneToDrawing(*pane, client);
  // The label drawn last is found first.
  for (std::size_t i = labels_.size(); i-- > 0;) {
    const RectI& r = i < labelRects_.size() ? labelRects_[i] : RectI{};
    if (labels_[i].part->place.page != page || r.right <= r.left) continue;
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void CCirWindowView::MoveRunValueLabel(int label, int pane, GridPoint client) {
  if (label < 0 || label >= static_cast<int>(labels_.size()) || !RunValueLabelsShown()) return;
  const RunValueLabel& l = labels_[static_cast<std::size_t>(label)];
  if (l.slot >= l.part->offsetRecordCount) return;
  const GridPoint at = input_.PaneToDrawing(pane, client);
  std::int32_t* record = l.part->offsetRecords[l.slot].values;
  if (record[3] == at.x - l.anchor.x && record[4] == at.y - l.anchor.y) return;
  record[3] = at.x - l.anchor.x;
  record[4] = at.y - l.anchor.y;
  // The offset is kept with the part in the file.
  document_->modified = true;
  RefreshView(kHintRepaintEdit);
}

bool CCirWindowView::DoubleClickObject(GridPoint client) {
  if (!document_) return false;
  if (document_->tool == kToolSelect && model_.level == 1) {
    const ViewHit part = input_.HitTest(client, kHitComponentsOnly, false);
    const int pane = input_.PaneFromPoint(client);
    auto* item = part.kind == 1 ? static_cast<DrawingItem*>(part.object) : nullptr;
    if (item && item->kind == kItemComponent && pane >= 0) {
      WindowAnimationHost host(*this, RunInProgress(), pane);
      if (ClickAnimatedPart(*document_, static_cast<ComponentItem*>(item), input_.PaneToDrawing(pane, client),
                            host))
        return true;
    }
  }
  if (RunInProgress()) return false;
  const ViewHit hit = input_.HitTest(client, kHitAttributes, false);
  if (hit.kind == 1 && hit.object && static_cast<DrawingItem*>(hit.object)->kind == kItemComponent) {
    EditComponent(static_cast<ComponentItem*>(hit.object));
    return true;
  }
  if (hit.kind == 2 && hit.object) {
    // With Alt held the text is edited where it stands; else in its sheet.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
      InPlaceEditor()->BeginTextEdit(static_cast<GridTextItem*>(hit.object));
    else
      EditGridText(static_cast<GridTextItem*>(hit.object));
    return true;
  }
  if (hit.kind == 1 && hit.object && model_.level <= 1) {
    auto* item = static_cast<DrawingItem*>(hit.object);
    if (item->kind == kItemBus) {
      DefineBus(static_cast<BusItem*>(item), true, true);
      return true;
    }
    if (item->kind == kItemGraphicObject &&
        static_cast<GraphicObjectItem*>(item)->objectType == kObjectTitleBlock) {
      EditTitleBlock(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    if (item->kind == kItemGraphicObject &&
        static_cast<GraphicObjectItem*>(item)->objectType == kObjectPicture && editPicture) {
      editPicture(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    if (item->kind == kItemGraphicObject &&
        ElementTemplate(static_cast<GraphicObjectItem*>(item)->objectType)) {
      EditElement(static_cast<GraphicObjectItem*>(item));
      return true;
    }
    if (item->kind == kItemWire) {
      const int pane = input_.PaneFromPoint(client);
      const GridPoint drawing = input_.PaneToDrawing(pane < 0 ? 0 : pane, client);
      DefineWire(static_cast<WireItem*>(item), {(drawing.x + 4) / 8, (drawing.y + 4) / 8});
      return true;
    }
  }
  if (hit.kind != 10 || !hit.object) return false;
  EditAttributeValue(static_cast<AttributeNode*>(hit.object));
  return true;
}

void CCirWindowView::EditAttributeValue(AttributeNode* attribute) {
  if (!document_ || !attribute) return;
  // The attribute's part or graphic object.
  DrawingItem* owner = nullptr;
  for (CNode* n = document_->circuit.items.head; n && !owner; n = n->next)
    for (CNode* a = static_cast<DrawingItem*>(n)->attributes.head; a; a = a->next)
      if (a == attribute) {
        owner = static_cast<DrawingItem*>(n);
        break;
      }
  if (!owner || (owner->kind != kItemComponent && owner->kind != kItemGraphicObject)) return;
  const ComponentDef* def =
      owner->kind == kItemComponent ? static_cast<ComponentItem*>(owner)->definition : nullptr;
  const int type = def ? def->type : -1;
  InPlaceEditor()->BeginAttributeEdit(owner, attribute, type == 11 || type == 30 || type == 117);
}

CInPlaceTextEdit* CCirWindowView::InPlaceEditor() {
  if (!inPlaceEdit_) inPlaceEdit_ = new CInPlaceTextEdit(this);
  return inPlaceEdit_;
}

void CCirWindowView::EndInPlaceTextEdit() { orvx::EndInPlaceTextEdit(inPlaceEdit_); }

bool CCirWindowView::DefineNewBus(BusItem* bus) { return DefineBus(bus, false, false) == kIdOk; }

int CCirWindowView::DefineBus(BusItem* bus, bool undo, bool redraw) {
  if (!document_ || !bus) return kIdCancel;
  const int placement = bus->nodePlacement;
  CBusDlg dialog(document_, bus, undo, this);
  const int result = dialog.DoModal();
  if (result != kIdOk) return result;
  bus = dialog.Bus();
  CCirThread& c = document_->circuit;
  c.NotePartNumber(bus);
  document_->DocumentChanged();
  const GridPoint shift = BusPlacementShift(*bus, placement);
  bus->x += shift.x, bus->y += shift.y;
  ShiftIntoPositive(*document_);
  if (redraw) RefreshView(66568);
  return result;
}

void CCirWindowView::DefineWire(WireItem* wire, GridPoint grid) {
  if (!document_ || !wire) return;
  CDefineWireDlg dialog(document_, wire, grid, this);
  if (dialog.DoModal() != kIdOk) return;
  RefreshView(66600);
}

void CCirWindowView::EditTitleBlock(GraphicObjectItem* block) {
  if (!document_ || !block) return;
  // The working copy: what the dialog may change.
  GraphicObjectItem saved{};
  InitStandAloneItem(&saved, kItemGraphicObject);
  saved.objectType = kObjectTitleBlock;
  if (CopyTitleBlockSettings(&saved, *block) != 0) {
    DestroyStandAloneItem(&saved);
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, document_->pathName.c_str());
    return;
  }
  const Rect corners{block->x, block->y, block->endX, block->endY};
  const void* before = document_->CurrentUndoRecord();
  document_->SaveObjectUndo(block, "Change Title Block");
  const bool stepSaved = document_->CurrentUndoRecord() != before;
  CTitleBlockPropDlg dialog(block, titleBlockShapes, this);
  dialog.refresh = [this] { RefreshView(kHintRepaintEdit); };
  const int result = dialog.DoModal();
  if (result == kIdOk) {
    document_->DocumentChanged();
  } else {
    if (stepSaved) document_->DropLastUndo(0);
    CopyTitleBlockSettings(block, saved);
    block->x = corners.left, block->y = corners.top, block->endX = corners.right,
    block->endY = corners.bottom;
    block->boundsDirty = 1;
  }
  DestroyStandAloneItem(&saved);
  if (result == kIdOk || dialog.Applied()) RefreshView(kHintRepaintEdit);
}

bool CCirWindowView::CurrentPageIsSchematic() const {
  if (!document_) return false;
  const CircuitPage* page = document_->circuit.GetCurrentPageOfView(model_.currentPane);
  return page && !IsTextPageType(page->Type);
}

void CCirWindowView::EditDocumentProperties() {
  if (!document_) return;
  OpenCircuitPropertySheet(document_, this);
  RefreshView(kHintRepaintEdit);
}

void CCirWindowView::EditGraphicDefaults() {
  if (document_) EditCircuitGraphicDefaults(*document_, this);
}

void CCirWindowView::EditNewObject(GraphicObjectItem* object) {
  if (!object) return;
  if (object->objectType == kObjectTitleBlock)
    EditTitleBlock(object);
  else if (object->objectType == kObjectPicture && editPicture)
    editPicture(object);
  else if (ElementTemplate(object->objectType))
    EditElement(object);
}

int CCirWindowView::EditElement(GraphicObjectItem* object) {
  if (!document_ || !object || !ElementTemplate(object->objectType)) return 0;
  // The backup: what the editor may change.
  GraphicObjectItem saved{};
  InitStandAloneItem(&saved, kItemGraphicObject);
  saved.style = object->style;
  saved.displayFlags = object->displayFlags;
  saved.checked = object->checked;
  if (CopyAttributes(&saved, object) != 0) {
    DestroyStandAloneItem(&saved);
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, document_->pathName.c_str());
    return 0;
  }
  auto restore = [&] {
    object->style = saved.style;
    object->displayFlags = saved.displayFlags;
    object->checked = saved.checked;
    CopyAttributes(object, &saved);
    object->boundsDirty = 1;
  };
  CEditElementDlg dialog(object, this);
  dialog.refresh = [this] { RefreshView(kHintRepaintEdit); };
  const int result = dialog.DoModal();
  int changed = 0;
  if (result == kIdOk && dialog.Changed()) {
    // The step holds the object as it was before any Apply.
    restore();
    document_->SaveObjectUndo(object, "Change Object");
    dialog.ApplyToObject();
    // The next object drawn on the circuit starts in this one's style.
    GraphicStyle& next = document_->fileSettings.defaultObjectPen;
    next.lineColor = object->style.borderColour;
    next.fillColor = object->style.fillColour;
    next.width = static_cast<std::uint8_t>(std::clamp<int>(object->style.weight, 1, 10));
    next.pattern = object->style.pattern;
    next.fillPattern = object->style.fillPattern;
    document_->DocumentChanged();
    changed = 1;
  } else if (dialog.Applied()) {
    restore();
  }
  DestroyStandAloneItem(&saved);
  if (changed || dialog.Applied()) RefreshView(kHintRepaintEdit);
  return changed;
}

void CCirWindowView::EditComponent(ComponentItem* item) {
  // Jumpers have nothing to edit; inside a subcircuit's level and while a
  // run goes on parts are not edited.
  if (!item || !item->definition || item->definition->type == kRowJumper || model_.level > 1 ||
      RunInProgress())
    return;
  EditAttributes(item);
}

int CCirWindowView::EditAttributes(ComponentItem* item, int redrawMode, bool noUndo) {
  if (!document_ || !item || attributeDialogOpen_) return 1;
  const bool wasModified = document_->modified;
  const void* before = document_->CurrentUndoRecord();
  if (!noUndo) document_->SaveUndo(kAttributeChangeUndo);
  const bool stepSaved = document_->CurrentUndoRecord() != before;
  attributeDialogOpen_ = true;
  // Generation for the dialog (its model names) runs in the dialog's mode,
  // and the limits dialog does not stay open beside it.
  SetAttributeDialogOpen(true);
  if (attributeDialogOpening) attributeDialogOpening(item);
  int result = kIdCancel;
  int written = 0;
  {
    CGetParametersDlg dialog(document_, item, nullptr, redrawMode, noUndo, this);
    dialog.runInProgress = [this] { return RunInProgress(); };
    dialog.libraryModelNames = libraryModelNames;
    dialog.withModelContext = withModelContext;
    dialog.findModelParameter = findModelParameter;
    dialog.chooseIbisModel = chooseIbisModel;
    dialog.opampSupplies = opampSupplies;
    dialog.packages = packages;
    dialog.waveformFiles = waveformFiles;
    dialog.meterWrittenBack = meterWrittenBack;
    dialog.refreshCircuit = [this] { RefreshView(kHintRepaintEdit); };
    dialog.webSearchPattern = webSearchPattern;
    dialog.openLink = openLink;
    dialog.playWavFile = playWavFile;
    dialog.shapeTakesFill = shapeTakesFill;
    dialog.askFitReport = askFitReport;
    dialog.showItemInView = [this](ComponentItem* shown) {
      ShowItemInView(shown);
      RefreshView(kHintRepaintEdit);
    };
    result = runAttributeDialog ? runAttributeDialog(dialog) : dialog.DoModal();
    // A model the grid wrote before another model was named is in the
    // circuit already, as are parts a go-to step wrote back.
    written = dialog.Session().WrittenBack() + dialog.Session().GridWrites();
  }
  attributeDialogOpen_ = false;
  SetAttributeDialogOpen(false);
  if (result != kIdOk) {
    // Go-to steps wrote earlier parts back, or the grid a model: the one
    // step of this opening takes them back too. Nothing written: the step
    // just goes.
    if (stepSaved) document_->DropLastUndo(written > 0 ? 1 : 0);
    document_->modified = wasModified;
  } else {
    document_->DocumentChanged();
  }
  if (attributeDialogClosed) attributeDialogClosed();
  RefreshView(kHintRepaintEdit);
  return result;
}

void CCirWindowView::ShowItemInView(ComponentItem* item) {
  if (!item) return;
  model_.SelectPage(item->place.section, item->place.page);
  CCirThread& c = document_->circuit;
  // The part comes to the middle of what the dialog leaves of each pane
  // that shows its page.
  const QWidget* dialog = QApplication::activeModalWidget();
  const QRect covered = dialog ? dialog->frameGeometry() : QRect();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const Rect& a = input_.paneRects[pane];
    if (Empty(a) || c.GetCurrentSectionOfView(pane) != item->place.section ||
        c.GetCurrentPageIndexOfView(pane) != item->place.page)
      continue;
    const QPoint topLeft = mapToGlobal(QPoint(a.left, a.top));
    const PointXY at = ScrollBesideDialog({topLeft.x(), topLeft.y(), a.right - a.left, a.bottom - a.top},
                                          {covered.x(), covered.y(), covered.width(), covered.height()},
                                          input_.PaneScale(pane), item->x, item->y);
    input_.ScrollPane(pane, at.x, at.y);
    UpdatePaneScrollBars(pane);
  }
  // The part the dialog edits now is the one drawn highlighted.
  for (CNode* n = c.items.head; n; n = n->next) static_cast<DrawingItem*>(n)->style.flags &= ~kStyleSelected;
  for (CNode* n = c.gridTexts.head; n; n = n->next)
    static_cast<GridTextItem*>(n)->style.flags &= ~kStyleSelected;
  item->style.flags |= kStyleSelected;
  update();
}

void CCirWindowView::PlaceText(int tool, GridPoint grid) { AddGridText(grid, tool == kToolFlag); }

void CCirWindowView::AddGridText(GridPoint grid, bool flag) {
  if (!document_ || RunInProgress()) return;
  const int pane = model_.currentPane;
  CGridTextSheet sheet(this, document_, nullptr, true, grid.x * 8, grid.y * 8, flag, pane, model_.level);
  sheet.buildCommand = buildCommand;
  const int result = runTextSheet ? runTextSheet(sheet) : sheet.DoModal();
  if (result != 1) return;
  const int added = sheet.AddTexts([this, pane](int* x, int* y) {
    if (Services::RunPreferences().NodeSnap() == 0) return;
    GridPoint at{*x, *y};
    if (input_.SnapToConnectionPoint(pane, &at)) *x = at.x, *y = at.y;
  });
  if (added <= 0) return;
  RefreshView(kHintRepaintEdit);
  if (Preferences().cirSelectMode) input_.SetToolMode(kToolSelect);
}

void CCirWindowView::EditGridText(GridTextItem* text) {
  if (!document_ || !text) return;
  CGridTextSheet sheet(this, document_, text, false, text->x, text->y,
                       (text->flags & kGridTextFlagMarker) != 0, model_.currentPane, model_.level);
  sheet.buildCommand = buildCommand;
  runTextSheet ? runTextSheet(sheet) : sheet.DoModal();
  RefreshView(kHintRepaintEdit);
}

// ---- painting --------------------------------------------------------------

void CCirWindowView::paintEvent(QPaintEvent*) {
  QPainter qp(this);
  qp.fillRect(rect(), palette().color(QPalette::Button));
  CCirThread& c = document_->circuit;
  // A run's macro level is drawn from the run's lists, which hold the
  // instances' parts after the schematic's own.
  const CCirThread& drawn = model_.LevelSource() && model_.level > 1 ? *model_.LevelSource() : c;
  painter_->paintFirstItem = painter_->allFirstItem = static_cast<DrawingItem*>(drawn.items.head);
  painter_->paintLastItem = painter_->allLastItem = static_cast<DrawingItem*>(drawn.items.tail);
  painter_->paintFirstText = painter_->allFirstText = static_cast<GridTextItem*>(drawn.gridTexts.head);
  painter_->paintLastText = painter_->allLastText = static_cast<GridTextItem*>(drawn.gridTexts.tail);
  const std::size_t slash = document_->pathName.find_last_of('/');
  painter_->options.pictureFolder =
      slash == std::string::npos ? std::string() : document_->pathName.substr(0, slash);
  // The selection rectangle a band left stands on its page with its eight
  // handles (the painter draws it over the page's objects).
  const DocRect& selection = document_->selectionRect;
  painter_->options.box.rect = RectI{selection.left, selection.top, selection.right, selection.bottom};
  painter_->options.box.section = document_->selectionSection;
  painter_->options.box.page = document_->selectionPage;
  {
    // The page painter sets its own mapping and clip; the overlays below
    // draw in client pixels again.
    qp.save();
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    CircuitPage* shownText = nullptr;
    QRect shownTextPane;
    for (int p = 0; p < kPaneCount; ++p) {
      const Rect& a = input_.paneRects[p];
      if (Empty(a)) continue;
      CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(p) : nullptr;
      if (!page || page->Type != kPageSchematic) {
        qp.fillRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top), Qt::white);
        // The current pane's text page first, else the first one shown.
        if (page && IsTextPageType(page->Type) && (!shownText || p == model_.currentPane)) {
          shownText = page;
          shownTextPane = QRect(a.left, a.top, a.right - a.left, a.bottom - a.top);
        }
        continue;
      }
      // The printed sheets' outlines, when the document shows them.
      SchematicPaintOptions& o = painter_->options;
      const CircuitFileSettings& shown = document_->fileSettings;
      o.showNodes = shown.show[0] != 0;
      o.showVoltages = shown.show[1] != 0;
      // Node values stored by a recompute of a dynamic mode.
      o.runValues = document_->runValuesShown[0] != 0;
      o.showPins = shown.show[5] != 0;
      o.showConnWarn = shown.show[6] != 0;
      o.showCompText = shown.show[8] != 0;
      o.showGridText = shown.show[9] != 0;
      o.gridType = shown.layout.gridType;
      o.gridUser = shown.layout.gridUser;
      o.graphPaperStep = shown.layout.graphPaper;
      o.title = shown.titleBlock;
      o.borderMode = document_->fileSettings.titleBlockBorder;
      o.pageWidth = o.pageHeight = 0;
      if (o.borderMode != kBorderNone &&
          (!pageSheetSize || !pageSheetSize(c.GetCurrentSectionOfView(p), c.GetCurrentPageIndexOfView(p),
                                            &o.pageWidth, &o.pageHeight)))
        o.borderMode = kBorderNone;
      PanePainter pp;
      pp.Init(&ctx, painter_.get(), p);
      pp.updateRect = pp.paneRect;
      painter_->PaintPane(pp);
    }
    if (textPageShown) textPageShown(shownText, shownTextPane);
  }
  qp.restore();
  qp.setViewTransformEnabled(false);
  qp.setClipping(false);
  qp.resetTransform();
  // The splitter boxes of the axes not split yet.
  const SplitterLayout layout = Splitters();
  for (const Rect& box :
       {layout.splitX == 0 || layout.splitX > input_.client.right ? VerticalSplitterBox(layout)
                                                                  : Rect{0, 0, 0, 0},
        layout.splitY == 0 || layout.splitY > input_.client.bottom ? HorizontalSplitterBox(layout)
                                                                   : Rect{0, 0, 0, 0}}) {
    if (Empty(box)) continue;
    qp.fillRect(BoxOf(box), palette().color(QPalette::Dark));
  }
  // What a drag shows, drawn on top of the panes.
  const InputTracker& t = input_.tracker;
  QPen dashed(Qt::black, 1, Qt::DashLine);
  if (t.active) {
    const int state = document_->tracking;
    if (state == kMouseSplitHorizontal || state == kMouseSplitVertical || state == kMouseSplitBoth) {
      qp.setPen(QPen(Qt::darkGray, kSplitterWidth));
      if (state & 2048) qp.drawLine(t.end.x, 0, t.end.x, height());
      if (state & 1024) qp.drawLine(0, t.end.y, width(), t.end.y);
    } else if (t.pane >= 0) {
      const Rect& a = input_.paneRects[t.pane];
      qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
      const GridPoint s = input_.DrawingToPane(t.pane, t.start), e = input_.DrawingToPane(t.pane, t.end);
      if (state == kMouseWire) {
        // The connections the wire would make: the node highlight colour.
        qp.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 2));
        for (GridPoint m : wireMarks) {
          const GridPoint q = input_.DrawingToPane(t.pane, m);
          qp.drawRect(q.x - 3, q.y - 3, 6, 6);
        }
        qp.setPen(QPen(Qt::blue, 1));
        if (t.mode == kTrackerWireDiagonal) {
          qp.drawLine(s.x, s.y, e.x, e.y);
        } else {
          const GridPoint c = input_.DrawingToPane(t.pane, WireBendCorner(t));
          qp.drawLine(s.x, s.y, c.x, c.y);
          qp.drawLine(c.x, c.y, e.x, e.y);
        }
      } else {
        qp.setPen(dashed);
        qp.setBrush(Qt::NoBrush);
        const QRect box(QPoint(std::min(s.x, e.x), std::min(s.y, e.y)),
                        QPoint(std::max(s.x, e.x), std::max(s.y, e.y)));
        if (state == kMouseTracker && input_.shapeType == 1)
          qp.drawLine(s.x, s.y, e.x, e.y);
        else if (state == kMouseTracker && input_.shapeType == 2)
          qp.drawEllipse(box);
        else
          qp.drawRect(box);
      }
      qp.setClipping(false);
    }
  }
  // The highlighted object: a box around it.
  if (hover_.highlighted && document_->tracking == 0) {
    for (CNode* n = c.items.head; n; n = n->next) {
      if (n != hover_.highlighted) continue;
      auto* item = static_cast<DrawingItem*>(n);
      for (int p = 0; p < kPaneCount; ++p) {
        const Rect& a = input_.paneRects[p];
        if (Empty(a) || item->place.section != c.GetCurrentSectionOfView(p) ||
            item->place.page != c.GetCurrentPageIndexOfView(p))
          continue;
        const Rect b = GetBoundingRect(item);
        const GridPoint s = input_.DrawingToPane(p, {b.left, b.top}),
                        e = input_.DrawingToPane(p, {b.right, b.bottom});
        qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
        qp.setPen(QPen(QColor(0, 160, 255), 1));
        qp.setBrush(Qt::NoBrush);
        qp.drawRect(QRect(QPoint(s.x - 2, s.y - 2), QPoint(e.x + 2, e.y + 2)));
      }
    }
    qp.setClipping(false);
  }
  PaintPlacementPreview(qp);
  // The cross-hair: inverted dotted lines, so they show on any colour.
  if (crossPoint_.x() >= 0 && crossPane_ >= 0 && CrossHairOn() && crossSuspended_ == 0) {
    const Rect& a = input_.paneRects[crossPane_];
    qp.setClipRect(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top));
    qp.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    qp.setPen(QPen(Qt::white, 1, Qt::DotLine));
    qp.drawLine(a.left, crossPoint_.y(), a.right, crossPoint_.y());
    qp.drawLine(crossPoint_.x(), a.top, crossPoint_.x(), a.bottom);
    qp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qp.setClipping(false);
  }
}

// The placement preview: the part COMP would place, drawn where a click
// would drop it (the shape without its texts) in inverting mode over the
// page, so that it stays readable on any colour.
void CCirWindowView::PaintPlacementPreview(QPainter& qp) {
  if (input_.previewPane < 0 || document_->tracking != 0 || document_->tool != kToolComp || !chosenPart ||
      !chosenPart->shape || Empty(input_.paneRects[input_.previewPane]))
    return;
  CCirThread& c = document_->circuit;
  const int p = input_.previewPane;
  CircuitPage* page = c.sectionCount > 0 ? c.GetCurrentPageOfView(p) : nullptr;
  if (!page || page->Type != kPageSchematic) return;
  CNodeList made;
  made.Init();
  auto* part = static_cast<ComponentItem*>(AllocateItemRecord(made, kItemComponent));
  if (!part) return;
  made.freeCallback = FreeDrawingItem;
  made.AddTail(part);  // freed with the list below
  part->style = ItemStyle{nullptr, ColorDefault, ColorDefault, 1, 0, 0, 0, 0};
  part->definition = chosenPart;
  part->x = input_.previewGrid.x * 8;
  part->y = input_.previewGrid.y * 8;
  part->place.section = c.GetCurrentSectionOfView(p);
  part->place.page = c.GetCurrentPageIndexOfView(p);
  part->place.macroInstance = model_.level;
  part->boundsDirty = 1;
  CCirDrawView& painter = *painter_;
  DrawingItem* const firstItem = painter.paintFirstItem;
  DrawingItem* const lastItem = painter.paintLastItem;
  GridTextItem* const firstText = painter.paintFirstText;
  GridTextItem* const lastText = painter.paintLastText;
  const int mode = painter.paintMode;
  painter.paintFirstItem = painter.paintLastItem = part;
  painter.paintFirstText = painter.paintLastText = nullptr;
  painter.paintMode = kPaintXor;
  {
    qp.save();
    CPainterDC dc(&qp);
    CDrawContext ctx(&dc);
    PanePainter pp;
    pp.Init(&ctx, &painter, p);
    pp.updateRect = pp.paneRect;
    painter.PaintPane(pp);
    qp.restore();
  }
  painter.paintFirstItem = firstItem;
  painter.paintLastItem = lastItem;
  painter.paintFirstText = firstText;
  painter.paintLastText = lastText;
  painter.paintMode = mode;
  made.FreeAll();
}

void CCirWindowView::resizeEvent(QResizeEvent* e) {
  // A real change of size ends a drag (a grab of a hidden window repeats
  // the size it has).
  if (e->size() != laidOutSize_) {
    laidOutSize_ = e->size();
    input_.previewPane = -1;
    input_.tracker = InputTracker{};
    if (document_->tracking & (kMouseSplitBoth | kMouseTrackerStates)) document_->tracking = 0;
  }
  LayoutPanes();
}

// ---- input -------------------------------------------------------------------

void CCirWindowView::mousePressEvent(QMouseEvent* e) {
  // Clicks and scrolls over the schematic end an edit in place first.
  EndInPlaceTextEdit();
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  // A press on a run-value label with the select tool drags the label.
  if (e->button() == Qt::LeftButton && !keys.shift && !keys.control && document_->tool == kToolSelect) {
    int pane = -1;
    const int label = HitTestRunValueLabel(PointOf(e->position()), &pane);
    if (label >= 0) {
      labelDrag_ = label;
      labelDragPane_ = pane;
      return;
    }
  }
  if (e->button() == Qt::LeftButton) {
    nextSearchRect = Rect{0, 0, 0, 0};
    input_.OnLButtonDown(keys, PointOf(e->position()));
  }
  if (e->button() == Qt::RightButton) input_.OnRButtonDown(keys, PointOf(e->position()));
  update();
}

void CCirWindowView::mouseReleaseEvent(QMouseEvent* e) {
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton && labelDrag_ >= 0) {
    MoveRunValueLabel(labelDrag_, labelDragPane_, PointOf(e->position()));
    labelDrag_ = -1;
    return;
  }
  if (e->button() == Qt::LeftButton) input_.OnLButtonUp(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton) input_.OnRButtonUp(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton && std::exchange(panning_, false))
    ApplyCursor(lastMouse_, e->modifiers());
  if (!input_.tracker.active && document_->tracking == 0) StopDragAutoScroll();
  update();
}

void CCirWindowView::DrawNodeHighlight(const HoverInfo& found) {
  CCirThread& c = document_->circuit;
  // The marks follow node numbers: a drawing changed since it was last
  // numbered is numbered first. While an analysis is shown the wires carry
  // the run's numbers, which the run's displays read: they stay.
  const bool analysisShown = CurrentAnalysis().currentKind >= 0;
  if (model_.level == 1 && !analysisShown && !ViewHost().RunInProgress()) {
    const CircuitSection* active = c.GetActiveSectionRecord();
    if (active && !active->nodeTable) c.renumberFlag = 1;
    if (c.renumberFlag) c.UpDateTheNodes(true, false, 1, -1);
  }
  int count = 0;
  CircuitSection* sections = c.GetSections(&count);
  auto* picked = found.hit.kind == 1 ? static_cast<DrawingItem*>(found.hit.object) : nullptr;
  painter_->options.analysisCurrent = analysisShown;
  painter_->options.editOperationPending = document_->tracking;
  // Over nothing (or outside the schematic panes) every mark goes.
  painter_->HighlightNode(sections, count, found.shown ? found.section : -1, found.nodeNumber, found.nodeKind,
                          picked, found.busNumber, static_cast<DrawingItem*>(c.items.head),
                          static_cast<GridTextItem*>(c.gridTexts.head));
}

void CCirWindowView::FollowMouse() {
  if (lastMouse_.x() < 0 || !rect().contains(lastMouse_)) return;
  const GridPoint point{lastMouse_.x(), lastMouse_.y()};
  input_.OnMouseMove({}, point);
  hover_.UpdateHoverStatus(input_, point, hoverValues, *this, HoverShown());
  update();
}

void CCirWindowView::mouseMoveEvent(QMouseEvent* e) {
  lastMouse_ = e->position().toPoint();
  if (labelDrag_ >= 0 && (e->buttons() & Qt::LeftButton)) {
    MoveRunValueLabel(labelDrag_, labelDragPane_, PointOf(e->position()));
    return;
  }
  const int before = input_.previewPane;
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  input_.OnMouseMove(keys, PointOf(e->position()));
  panning_ = input_.panLatch && keys.right && !keys.left;
  ApplyCursor(lastMouse_, e->modifiers());
  TrackCrossHair(lastMouse_);
  // A drag keeps going while the mouse rests outside the pane.
  if (keys.left && (input_.tracker.active || document_->tracking)) StartDragAutoScroll();
  if (!keys.left && !keys.right)
    hover_.UpdateHoverStatus(input_, PointOf(e->position()), hoverValues, *this, HoverShown());
  if (document_->tracking || input_.tracker.active || before != input_.previewPane || input_.previewPane >= 0)
    update();
}

void CCirWindowView::mouseDoubleClickEvent(QMouseEvent* e) {
  const MouseKeys keys = KeysOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) input_.OnLButtonDblClk(keys, PointOf(e->position()));
  if (e->button() == Qt::RightButton) input_.OnRButtonDown(keys, PointOf(e->position()));
}

bool CCirWindowView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const HoverInfo info = BuildHoverText(input_, {help->pos().x(), help->pos().y()}, false, hoverValues);
    if (info.text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdString(info.text), this);
    return true;
  }
  return QWidget::event(e);
}

void CCirWindowView::focusOutEvent(QFocusEvent* e) {
  HideCrossHair();
  QWidget::focusOutEvent(e);
}

void CCirWindowView::leaveEvent(QEvent* e) {
  lastMouse_ = QPoint(-1, -1);
  input_.previewPane = -1;
  hover_.ClearHighlight(*this);
  update();
  QWidget::leaveEvent(e);
}

void CCirWindowView::keyReleaseEvent(QKeyEvent* e) {
  // The cursor follows Shift and Ctrl at once, without waiting for a move.
  if ((e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) && lastMouse_.x() >= 0) {
    const Qt::KeyboardModifier released = e->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    ApplyCursor(lastMouse_, e->modifiers() & ~released);
  }
  // Releasing Shift or Ctrl over the window in COMP mode brings the
  // placement preview back at the mouse.
  if ((e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) && document_->tracking == 0 &&
      document_->tool == kToolComp && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
    const QPoint at = mapFromGlobal(QCursor::pos());
    input_.OnMouseMove({}, {at.x(), at.y()});
    update();
  }
  QWidget::keyReleaseEvent(e);
}

void CCirWindowView::wheelEvent(QWheelEvent* e) {
  // Clicks and scrolls over the schematic end an edit in place first.
  EndInPlaceTextEdit();
  const int delta = e->angleDelta().y();
  if (!input_.OnMouseWheel(KeysOf(e->buttons(), e->modifiers()), delta, PointOf(e->position()))) {
    e->ignore();
    return;
  }
  const int p = input_.PaneFromPoint(PointOf(e->position()));
  UpdatePaneScrollBars(p);
  e->accept();
}

void CCirWindowView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control) {
    // The key itself counts as held, however the platform reports it.
    const Qt::KeyboardModifier held = e->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
    if (lastMouse_.x() >= 0) ApplyCursor(lastMouse_, e->modifiers() | held);
    input_.previewPane = -1;
    update();
  }
  if (e->key() == Qt::Key_Escape) {
    input_.OnEscape();
    update();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace orvx

namespace orvx {

void CCirWindowView::MarkWireConnections(int /*pane*/, GridPoint a, GridPoint b) {
  wireMarks.clear();
  for (GridPoint end : {a, b}) {
    GridPoint p = end;
    if (SnapPointToPin(document_->circuit, &p) && p.x == end.x && p.y == end.y) wireMarks.push_back(end);
  }
}

}  // namespace orvx

namespace orvx {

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
  if (!(printerKnown_ && document_->tracking == kMousePrintedEdge)) {
    printerKnown_ = true;
    printerFound_ = false;
    PrintDialogRequest request;
    if (PrintHost().GetPrinterDeviceDefaults(request)) {
      // The printer set up as the sheet borders draw it (the orientation
      // chosen in Print Setup), so the edge grabbed is the edge shown.
      SyncDevModeFromSettings(&request.devMode);
      if (std::unique_ptr<CDC> dc = PrintHost().CreatePrinterDC(request)) {
        printer_.printerDpiX = dc->DeviceCaps(kCapLogPixelsX);
        printer_.printerDpiY = dc->DeviceCaps(kCapLogPixelsY);
        printer_.printableWidth = dc->DeviceCaps(kCapHorzRes);
        printer_.printableHeight = dc->DeviceCaps(kCapVertRes);
        printer_.screenDpiX = Services::Display().LogPixelsY();
        printerFound_ = printer_.printerDpiX > 0 && printer_.printerDpiY > 0;
      }
    }
  }
  if (printerFound_) *metrics = printer_;
  return printerFound_;
}

}  // namespace orvx
