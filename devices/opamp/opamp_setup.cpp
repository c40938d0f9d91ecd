#include "devices/opamp/opamp.h"
#include "engine/devices/load_context.h"
#include "engine/devices/opamp_record.h"

namespace orvx {

int OpampSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* o = static_cast<COpampRecord*>(d);
    if (o->level == 1) {
      for (auto [r, c] :
           {std::pair{o->out, o->inPlus}, {o->out, o->inMinus}, {0, o->inPlus}, {0, o->inMinus}})
        if (const int code = t.AllocMatrixElement(r, c)) return code;
    } else if (o->level == 2) {
      const int s1 = o->stage1, s2 = o->stage2;
      for (auto [r, c] : {std::pair{s1, o->inPlus},
                          {s1, o->inMinus},
                          {0, o->inPlus},
                          {0, o->inMinus},
                          {s2, s1},
                          {s2, 0},
                          {0, s1},
                          {0, 0},
                          {o->out, s2},
                          {o->out, 0},
                          {0, s2},
                          {0, 0}})
        if (const int code = t.AllocMatrixElement(r, c)) return code;
    }
  }
  return 0;
}

}  // namespace orvx
