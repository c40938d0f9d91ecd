// Matrix set-up of the dependent sources: the elements of the source's kind,
// then the output shunt of a G or F source when the matrix carries shunts.
#include "devices/sources/dependent_sources.h"
#include "engine/devices/core_records.h"
#include "engine/devices/load_context.h"

namespace orvx {

int DependentSourceSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    if (int code = t.AllocDependentSourceElements(s->recordKind - 26, s->branch, s->controlPlus,
                                                  s->controlMinus, s->outputPlus, s->outputMinus))
      return code;
    if ((s->recordKind == 26 || s->recordKind == 27) && t.shuntsAllocated)
      if (int code = t.AllocPairElements(s->outputPlus, s->outputMinus)) return code;
  }
  return 0;
}

}  // namespace orvx
