// Matrix set-up of the switch families: a voltage or current switch is a
// conductance between its terminals; an S or W switch adds the columns of
// its control unless it switches with hysteresis (then only the
// conductance is stamped).
#include "devices/switches/switch_stamps.h"
#include "devices/switches/switches.h"

namespace orvx {
namespace {

// An S or W switch with hysteresis stamps only its conductance; one with a
// smooth transition also the columns of its control, which controlled(t, s)
// reserves.
template <class Controlled>
int SetupSwitchSW(CDeviceHeader& header, Controlled controlled) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchSWRecord*>(d);
    const int p = s->nodePlus, m = s->nodeMinus;
    const int code = s->switchModel.hysteresis ? AllocSwitchElements(t, {{p, m}, {m, p}, {p, p}, {m, m}})
                                               : controlled(t, *s);
    if (code) return code;
  }
  return 0;
}

}  // namespace

int SwitchSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSwitchRecord*>(d);
    const int a = s->node1, b = s->node2;
    if (int code = AllocSwitchElements(t, {{b, a}, {a, b}, {b, b}, {a, a}})) return code;
  }
  return 0;
}

int SSwitchSetup(CDeviceHeader& header) {
  return SetupSwitchSW(header, [](LoadContext& t, const CSwitchSWRecord& s) {
    const int p = s.nodePlus, m = s.nodeMinus, cp = s.controlPlus, cm = s.controlMinus;
    return AllocSwitchElements(t, {{p, cp}, {p, cm}, {m, cp}, {m, cm}, {p, p}, {p, m}, {m, p}, {m, m}});
  });
}

int WSwitchSetup(CDeviceHeader& header) {
  return SetupSwitchSW(header, [](LoadContext& t, const CSwitchSWRecord& s) {
    const int p = s.nodePlus, m = s.nodeMinus, k = ControlBranchOf(s.controlSource);
    return AllocSwitchElements(t, {{p, k}, {m, k}, {p, p}, {p, m}, {m, p}, {m, m}});
  });
}

}  // namespace orvx
