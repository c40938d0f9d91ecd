// Set-up of the N-port family: the dependent-source elements of each
// element of a device.
#include "devices/nport/nport.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

CNPortDevice& Record(CDevice* d) { return *static_cast<CNPortDevice*>(d); }

}  // namespace

int NPortSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    for (const CNPortDevice::Element& e : Record(d).elements)
      if (const int code = t.AllocDependentSourceElements(0, 0, e.plusJ, e.minusJ, e.plusI, e.minusI))
        return code;
  return 0;
}

}  // namespace orvx
