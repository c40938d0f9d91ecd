#include "desktop/windows/frame/sizing_tab_bar.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <memory>

#include "desktop/gui/draw_support.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/virtual_keys.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {

namespace {

// The two tab images: 16-pixel cells of bitmap 18351, light grey transparent.
std::vector<QIcon> TabImages() {
  std::vector<QIcon> icons;
  std::unique_ptr<CBitmap> bitmap;
  if (!LoadBitmapResource(&bitmap, kTabBarImagesId) || !bitmap) return icons;
  const auto* held = dynamic_cast<const CImageBitmap*>(bitmap.get());
  if (!held || held->image.isNull()) return icons;
  QImage strip = held->image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x)
      if ((strip.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0) strip.setPixel(x, y, 0);
  for (int x = 0; x + 16 <= strip.width(); x += 16) icons.emplace_back(QPixmap::fromImage(strip.copy(x, 0, 16, strip.height())));
  return icons;
}

class TabPagesWidget : public QWidget {
 public:
  explicit TabPagesWidget(CSizingTabCtrlBar* bar) : bar_(bar) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The user's width follows the bar unless it is the fitted one.
    if (bar_->sizeVert.cx != bar_->fit.fitted) bar_->fit.remembered = bar_->sizeVert.cx;
    bar_->LayoutPages();
  }

 private:
  CSizingTabCtrlBar* bar_;
};

}  // namespace

CSizingTabCtrlBar::CSizingTabCtrlBar(QMainWindow* frame) : CSizingControlBar(frame) {
  strip_ = new TabPagesWidget(this);
  strip_->setObjectName(QString::number(kTabBarTabsId));
  tabs_ = new QTabBar(strip_);
  tabs_->setDrawBase(true);
  tabs_->installEventFilter(this);
  images_ = TabImages();
  fit.remembered = sizeVert.cx;
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { SetActiveView(index); });
  SetClient(strip_);
}

bool CSizingTabCtrlBar::AddView(const std::string& title, const ViewFactory& create, int insert, int viewKind) {
  QWidget* view = create ? create(strip_) : nullptr;
  if (!view) return false;
  if (view->parentWidget() != strip_) view->setParent(strip_);
  view->setWindowTitle(QString::fromStdString(title));
  if (tabs_->count() > 0) {
    view->hide();
    view->setEnabled(false);
  } else {
    view->show();
  }
  insert = std::clamp(insert, 0, tabs_->count());
  const int image = viewKind == 1 || viewKind == 16 ? 0 : viewKind == 2 ? 1 : -1;
  pages_.insert(pages_.begin() + insert, view);
  const QSignalBlocker block(tabs_);  // selecting is the owner's step
  if (image >= 0 && image < static_cast<int>(images_.size()))
    tabs_->insertTab(insert, images_[static_cast<std::size_t>(image)], QString::fromStdString(title));
  else
    tabs_->insertTab(insert, QString::fromStdString(title));
  if (current_ >= insert) ++current_;
  if (current_ < 0 && tabs_->count() == 1) current_ = 0;
  tabs_->setCurrentIndex(current_);
  LayoutPages();
  return true;
}

QWidget* CSizingTabCtrlBar::GetView(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(index)];
}

void CSizingTabCtrlBar::RemoveView(int index) {
  QWidget* view = GetView(index);
  if (!view) return;
  if (current_ == index)
    current_ = -1;
  else if (current_ > index)
    --current_;
  pages_.erase(pages_.begin() + index);
  {
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  delete view;
}

void CSizingTabCtrlBar::SetActiveView(int index) {
  if (index == -1 || index == current_ || !GetView(index)) return;
  if (QWidget* old = GetView(current_)) {
    old->setEnabled(false);
    old->hide();
  }
  QWidget* view = GetView(index);
  view->setEnabled(true);
  view->show();
  view->setFocus();
  current_ = index;
  const QSignalBlocker block(tabs_);
  tabs_->setCurrentIndex(index);
  LayoutPages();
}

void CSizingTabCtrlBar::LayoutPages() {
  const int width = strip_->width(), height = strip_->height();
  const bool vertical = side == TabSide::Left || side == TabSide::Right;
  switch (side) {
    case TabSide::Top: tabs_->setShape(QTabBar::RoundedNorth); break;
    case TabSide::Bottom: tabs_->setShape(QTabBar::RoundedSouth); break;
    case TabSide::Left: tabs_->setShape(QTabBar::RoundedWest); break;
    case TabSide::Right: tabs_->setShape(QTabBar::RoundedEast); break;
  }
  // One row of tabs: the strip is the first item's height (or width).
  const QRect first = tabs_->count() ? tabs_->tabRect(0) : QRect(0, 0, 0, 0);
  const int strip = tabs_->count() ? (vertical ? first.width() : first.height()) : 0;
  const TabPageLayout page = LayoutTabPages(width, height, side, strip, sizeVert.cx);
  fit.borderAllowance = page.borderAllowance;
  if (pageWidthChanged) pageWidthChanged(page.width);
  switch (side) {
    case TabSide::Top: tabs_->setGeometry(0, 0, width, strip); break;
    case TabSide::Bottom: tabs_->setGeometry(0, height - strip, width, strip); break;
    case TabSide::Left: tabs_->setGeometry(0, 0, strip, height); break;
    case TabSide::Right: tabs_->setGeometry(width - strip, 0, strip, height); break;
  }
  for (QWidget* view : pages_) view->setGeometry(page.x, page.y, std::max(page.width, 0), std::max(page.height, 0));
  if (QWidget* view = GetActiveView()) view->update();
  tabs_->update();
}

void CSizingTabCtrlBar::ToggleFitWidth() {
  QWidget* view = GetActiveView();
  const int preferred = view && preferredWidth ? preferredWidth(view) : view ? view->sizeHint().width() : 0;
  const int frameWidth = frame_ ? frame_->width() : 0;
  const int width = orvx::ToggleFitWidth(fit, sizeVert.cx, view != nullptr, preferred, frameWidth);
  if (width == sizeVert.cx) return;
  sizeVert.cx = width;
  if (frame_ && IsVertDocked()) frame_->resizeDocks({this}, {width}, Qt::Horizontal);
  updateGeometry();
}

bool CSizingTabCtrlBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_ && (event->type() == QEvent::Enter || event->type() == QEvent::HoverMove)) {
    MainStatusBar* status = MainStatus();
    const bool polling = pollingForEscape && pollingForEscape();
    if (status && !polling && !(status->Bar() && status->Bar()->hold[2])) status->SetPromptText("Tab");
  }
  return CSizingControlBar::eventFilter(watched, event);
}

bool TabBarTakesKeyDirectly(QWidget* target, const QKeyEvent& key) {
  bool inPage = false;
  for (QWidget* w = target; w; w = w->parentWidget())
    if (qobject_cast<QDockWidget*>(w) && dynamic_cast<CSizingTabCtrlBar*>(w)) {
      inPage = true;
      break;
    }
  if (!inPage) return false;
  KeyFacts facts;
  const Qt::KeyboardModifiers mods = key.modifiers();
  facts.key = HotKeyCodeFromQtKey(key.key(), Qt::NoModifier) & 0xFF;
  if (key.key() == Qt::Key_Alt) facts.key = 0x12;
  if (key.key() == Qt::Key_Control) facts.key = 0x11;
  facts.controlHeld = mods & Qt::ControlModifier;
  facts.altHeld = mods & Qt::AltModifier;
  facts.shiftHeld = mods & Qt::ShiftModifier;
  facts.systemKey = facts.altHeld || key.key() == Qt::Key_F10;
  facts.editWindow = qobject_cast<QLineEdit*>(target) != nullptr;
  return DispatchKeyDirectly(facts);
}

}  // namespace orvx
