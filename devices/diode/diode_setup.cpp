#include "devices/diode/diode.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_binding.h"

namespace orvx {

double DiodeSeriesConductance(const CDiodeRecord& d) {
  if (!d.model || d.model->ModelValues.size() < kDioValueCount) return 0;
  return DiodeSeriesConductanceOf(d.model->ModelValues.data(), d.area);
}

void DiodeDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* diode = static_cast<CDiodeRecord*>(d);
    AddNodeLink(*header.owner, pass, diode->anode, diode->innerCathode);
    AddNodeLink(*header.owner, pass, diode->innerCathode, diode->cathode);
    AddNodeLink(*header.owner, pass, diode->cathode, diode->innerCathode);
  }
}

int DiodeSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* diode = static_cast<CDiodeRecord*>(d);
    if (DiodeSeriesConductance(*diode) != 0)
      if (const int code = t.AllocPairElements(diode->cathode, diode->innerCathode)) return code;
    if (const int code = t.AllocPairElements(diode->innerCathode, diode->anode)) return code;
  }
  return 0;
}

}  // namespace orvx
