// Counts the window paints in progress on the user-interface thread.
#pragma once

namespace orvx {

// A long paint (thousands of stored points) shows its progress in the status
// bar. A bar that repainted itself at once from inside another window's paint
// would draw into the top-level window's backing store while that paint still
// holds it, which Qt does not survive; such updates wait for the event loop
// while a paint is under way.
class PaintScope {
 public:
  PaintScope() { ++Depth(); }
  ~PaintScope() { --Depth(); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  static bool Active() { return Depth() > 0; }

 private:
  static int& Depth() {
    thread_local int depth = 0;
    return depth;
  }
};

}  // namespace orvx
