// Load of the dependent sources: the gain in the elements of the source's
// kind; a G or F source also keeps its output value and loads its shunt.
// A marked source keeps its current (and, for a variable, its generated
// power).
#include <cstddef>

#include "devices/sources/dependent_sources.h"
#include "engine/devices/load_context.h"
#include "engine/devices/core_records.h"
#include "engine/solve/guarded_load.h"

namespace orvx {
namespace {

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

}  // namespace

int DependentSourceLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CDependentSourceHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    t.StampDependentSource(s->recordKind - 26, s->gain);
    if (s->recordKind == 26 || s->recordKind == 27) {
      const double control =
          s->recordKind == 26 ? V(t, s->controlPlus) - V(t, s->controlMinus) : V(t, s->branch);
      s->outputValue = s->gain * control;
      t.LoadDependentSourceShunt();
    }
    if (s->valueMark || s->variableMark) {
      s->current = s->recordKind == 28   ? V(t, s->branch)
                   : s->recordKind == 29 ? V(t, s->branch2)
                                         : s->outputValue;
      if (s->variableMark) {
        s->power = -(V(t, s->outputPlus) - V(t, s->outputMinus)) * s->current;
        t.powerTotals[0] += s->power;
      }
    }
    return 0;
  });
}

}  // namespace orvx
