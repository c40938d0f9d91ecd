#include "devices/timer/timer_family.h"

#include "devices/timer/timer.h"
#include "engine/devices/family_table.h"

namespace orvx {

// Timers keep no states and declare no matrix elements of their own: their
// sources set up theirs.
const FamilyDescriptor& TimerFamily() {
  static const FamilyDescriptor family{
      .family = kFamTimer,
      .name = "Timer",
      .header = {[](CDeviceHeader&, int) {}, [](CDeviceHeader&, int) {}, TimerLoadDevices,
                 [](CDeviceHeader&) { return 0; }},
      .run = {.acceptTimers = AcceptTimers, .resetTimers = ResetTimers},
  };
  return family;
}

}  // namespace orvx
