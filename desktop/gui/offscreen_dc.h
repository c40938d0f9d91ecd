// Flicker-free painting: a paint pass draws into a memory device of the
// painted area and copies it to the window in one go. Print output,
// previews and devices other than the display are painted directly.
#pragma once

#include <memory>

#include "desktop/gui/draw_context.h"

namespace orvx {

// What a view's painting tells the buffer: whether its document forbids
// buffering (while it is exported, say) and the view's background colour.
class IOffscreenView {
 public:
  virtual ~IOffscreenView() = default;
  virtual bool ForbidsOffscreen() const { return false; }
  virtual ColorValue BackgroundColor(const CDrawContext& ctx, int option) const = 0;
};

class COffscreenDC {
 public:
  CDC* target = nullptr;
  // The memory device; it owns its bitmap, so dropping it also frees what
  // the pass painted into.
  std::unique_ptr<CDC> memDC;
  CDrawContext inner{nullptr};
  RectI area;
  int useOffscreen = 1;
  ColorValue background;
  int active = 0;

  // The background starts as the cached system window colour.
  COffscreenDC();
  ~COffscreenDC() { Release(); }
  COffscreenDC(const COffscreenDC&) = delete;
  COffscreenDC& operator=(const COffscreenDC&) = delete;

  // Starts a pass over the area (target coordinates) and returns the context
  // to paint through. originX, originY: where the painted content's (0, 0)
  // lies, for the cells of pattern backgrounds. Clears useOffscreen for
  // print output and non-display devices.
  CDrawContext& Begin(const CDrawContext& targetCtx, const RectI& area, int originX, int originY);
  // A view's paint pass: buffered on the display unless the document
  // forbids it, on the view's background (option: what the view's
  // background colour is asked for).
  CDrawContext& BeginForView(const CDrawContext& targetCtx, const IOffscreenView& view, const RectI& area,
                             int option, int originX, int originY);
  // The same painted straight onto the target.
  CDrawContext& BeginDirect(const CDrawContext& targetCtx, const IOffscreenView& view, const RectI& area,
                            int option, int originX, int originY);
  // Copies the buffer to the target at the area (nothing when not buffering).
  void Flush();
  void Release();
};

}  // namespace orvx
