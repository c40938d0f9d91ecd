// Where run threads draw: a view's curves grow during a run from the thread
// that runs the case, but only the UI thread may paint a window. Each view
// keeps an image; a run thread draws its new segments into it under the
// plot lock, and the UI thread copies it onto the window under the same
// lock, so a segment never interleaves with a paint.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "desktop/gui/draw_context.h"

namespace orvx {

class CImageDC;

class PlotBackingStore {
 public:
  PlotBackingStore();
  ~PlotBackingStore();
  PlotBackingStore(const PlotBackingStore&) = delete;
  PlotBackingStore& operator=(const PlotBackingStore&) = delete;

  // A new image of the view's size (UI thread), filled with the colour.
  void Resize(int width, int height, ColorValue background);
  // Draws on the image under the plot lock; false without an image.
  bool Draw(const std::function<void(CDrawContext&)>& draw);
  // Copies the image to (x, y) of the target under the plot lock and
  // clears the dirty mark; false without an image.
  bool Present(CDC& target, int x, int y);
  // Something was drawn since the last Present.
  bool Dirty() const { return dirty_.load(std::memory_order_acquire); }
  int Width() const;
  int Height() const;

 private:
  std::unique_ptr<CImageDC> image_;
  std::atomic<bool> dirty_{false};
};

}  // namespace orvx
