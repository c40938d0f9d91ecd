#include "circuit/live_states.h"

#include <cmath>

#include "circuit/component_def.h"
#include "core/numbers/engineering_numbers.h"

namespace orvx {

int ComponentTypeOf(const ComponentItem* item) {
  return item && item->kind == kItemComponent && item->definition ? item->definition->type : -1;
}

void SetLiveState(ComponentItem* item, LiveState* state) {
  if (!item) {
    delete state;
    return;
  }
  CircuitObject* before = item->DisplayObject();
  if (before == state) return;
  if (!item->SetDisplayObject(state)) {
    delete state;  // no room to hang it: the part keeps what it had
    return;
  }
  delete before;
}

double AdvanceMotorAngle(double angle, double rpspv, double voltage, double elapsed) {
  if (elapsed == 0) return angle;
  angle += rpspv * voltage * 360 * elapsed;
  if (angle > 360 || angle < 0 || std::isnan(angle)) angle = ClampToInt(angle) % 360;
  return angle;
}

}  // namespace orvx
