#include <algorithm>
#include <cstddef>
#include <vector>

#include "devices/bsim4/bsim4.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

void BSIM4StepLimit(LoadContext& context, double* limit) {
  const std::size_t slots = std::min(context.state.size(), context.stateDerivative.size());
  double running = *limit;
  // The charge's slot offset from the device's first state: gate, body and
  // drain always; the charge deficit, the junction charges and the mid
  // gate only where the device has them. The states of many devices go to
  // the step in one call, in device order: each call works out the
  // truncation terms, which are the same for every device of the step.
  constexpr int kBatch = 252;  // a multiple of the seven a device may give
  int states[kBatch];
  int count = 0;
  const auto charge = [&](const CDevice& d, int offset) {
    const int slot = d.firstState + offset;
    if (slot >= 0 && static_cast<std::size_t>(slot) / 4 * 4 + 3 < slots) states[count++] = slot / 4;
  };
  for (CDevice* device = context.families[kFamBsim4].First(); device; device = CDeviceHeader::Next(device)) {
    const auto& d = *static_cast<CBSim4Device*>(device);
    if (d.firstState < 0) continue;
    if (count > kBatch - 7) {
      running = context.services.StatesStep(states, count, running);
      count = 0;
    }
    charge(d, 0);
    charge(d, 4);
    charge(d, 8);
    if (d.trnqsMod) charge(d, 12);
    if (d.rbodyMod) {
      charge(d, 20);
      charge(d, 24);
    }
    if (d.rgateMod == 3) charge(d, 28);
  }
  if (count > 0) running = context.services.StatesStep(states, count, running);
  *limit = running;
}

void BSIM4ICFromSolution(LoadContext& context) {
  const std::vector<double>& x = context.solution;
  const auto at = [&x](int node) {
    return node > 0 && static_cast<std::size_t>(node) < x.size() ? x[static_cast<std::size_t>(node)] : 0.0;
  };
  for (CDevice* device = context.families[kFamBsim4].First(); device; device = CDeviceHeader::Next(device)) {
    auto& d = *static_cast<CBSim4Device*>(device);
    const double vs = at(d.sNodePrime);
    const double solved[3] = {at(d.dNodePrime) - vs, at(d.gNodePrime) - vs, at(d.bNodePrime) - vs};
    for (int i = 0; i < 3; ++i)
      if (!(d.initialGiven >> i & 1)) d.initial[i] = solved[i];
  }
}

}  // namespace orvx
