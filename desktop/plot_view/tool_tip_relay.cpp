#include "desktop/plot_view/tool_tip_relay.h"

namespace orvx {

void RelayToolTipEvent(ToolTipControl& tip, const ToolTipMessage& message) {
  if (message.message != kMsgMouseMove) return;
  if (message.x != tip.lastX || message.y != tip.lastY) {
    tip.lastX = message.x;
    tip.lastY = message.y;
    tip.Send(kToolTipActivate, 0, nullptr);
    if (!tip.IsActive()) tip.Send(kToolTipActivate, 1, nullptr);
  }
  tip.Send(kToolTipRelayEvent, 0, &message);
}

}  // namespace orvx
