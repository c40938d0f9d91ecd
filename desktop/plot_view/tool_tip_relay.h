// Passing mouse messages on to a plot view's tool tip: the tip is turned
// off and on again when the mouse moved, so it follows the pointer.
#pragma once

namespace orvx {

inline constexpr unsigned kMsgMouseMove = 0x0200;
inline constexpr unsigned kToolTipActivate = 1025;
inline constexpr unsigned kToolTipRelayEvent = 1031;

struct ToolTipMessage {
  unsigned message = 0;
  int x = 0, y = 0;  // mouse position in the window's client area
};

// The tool-tip control behind the relay (the window layer's).
class ToolTipControl {
 public:
  virtual ~ToolTipControl() = default;
  virtual bool IsActive() const = 0;
  // A message to the control: activate (w 0 or 1), relay (the mouse message).
  virtual void Send(unsigned message, int w, const ToolTipMessage* relayed) = 0;
  // The last mouse position relayed.
  int lastX = -1, lastY = -1;
};

// Mouse moves only: a new position is remembered and the tip turned off,
// then on again unless the control kept it active; then the message is
// relayed.
void RelayToolTipEvent(ToolTipControl& tip, const ToolTipMessage& message);

}  // namespace orvx
