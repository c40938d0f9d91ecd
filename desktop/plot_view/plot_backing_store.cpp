/*
 * Keeps a view's plot as an off-screen image that is drawn into and later copied to a window.
 * Resize, Draw, Present and the size getters each take the PlotDraw lock, so a draw callback runs
 * with it held. Until Resize has made an image, Draw and Present return false and the sizes are 0.
 * Drawing sets the dirty mark and Present clears it.
 */
#include "desktop/plot_view/plot_backing_store.h"

#include "desktop/gui/painter_dc.h"
#include "core/sys/global_locks.h"

namespace orvx {

using sys::GlobalLock;
using sys::GlobalLockGuard;

PlotBackingStore::PlotBackingStore() = default;
PlotBackingStore::~PlotBackingStore() {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  image_.reset();
}

void PlotBackingStore::Resize(int width, int height, ColorValue background) {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  // The old image goes before the size check, so a width or height of 0 leaves no image at all.
  image_.reset();
  if (width <= 0 || height <= 0) return;
  image_ = std::make_unique<CImageDC>(width, height);
  if (!image_->HasHandle()) {
    image_.reset();
    return;
  }
  image_->FillRect({0, 0, width, height}, background);
  dirty_.store(true, std::memory_order_release);
}

bool PlotBackingStore::Draw(const std::function<void(CDrawContext&)>& draw) {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  if (!image_) return false;
  CDrawContext ctx(image_.get());
  draw(ctx);
  dirty_.store(true, std::memory_order_release);
  return true;
}

bool PlotBackingStore::Present(CDC& target, int x, int y) {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  if (!image_) return false;
  target.BitBlt(x, y, image_->Image()->width(), image_->Image()->height(), *image_);
  dirty_.store(false, std::memory_order_release);
  return true;
}

int PlotBackingStore::Width() const {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  return image_ ? image_->Image()->width() : 0;
}

int PlotBackingStore::Height() const {
  GlobalLockGuard guard(GlobalLock::PlotDraw);
  return image_ ? image_->Image()->height() : 0;
}

}  // namespace orvx
