// The layout of the device state vectors and the pn-junction charge the
// junction loads integrate.
#include <array>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"

namespace orvx {
namespace {

// One row of the layout table; states is a count per device, not a number of slots.
struct StateFamily {
  int family;
  int states;
};

// Layout order: offsets grow in this order, starting at 0.
constexpr std::array<StateFamily, 23> kStateFamilies = {{
    {kFamInductor, 1}, {kFamDiode, 1},     {kFamJfet, 2},      {kFamGaAsFet, 3},  {kFamBipolar, 7},
    {kFamMosfet, 7},   {kFamBsim1, 7},     {kFamBsim2, 7},     {kFamBsim3, 7},    {kFamBsim4, 9},
    {kFamEkv, 5},      {kFamIgbt, 6},      {kFamMextram, 10},  {kFamModella, 10}, {kFamMos11, 5},
    {kFamMos20, 5},    {kFamMos31, 6},     {kFamMos40, 6},     {kFamPsp, 7},      {kFamPspNqs, 16},
    {kFamJuncap4, 1},  {kFamJuncap200, 1}, {kFamCapacitor, 1},
}};

}  // namespace

// A family missing from the table yields 0, and LayoutStates leaves its header untouched.
int StatesPerDevice(int family) {
  for (const StateFamily& f : kStateFamilies)
    if (f.family == family) return f.states;
  return 0;
}

// Offsets count slots, four to a state, and run on across families. Two inductors followed by one
// diode get firstState 0, 4 and 8; offset ends at 12, so count is 3. A family without devices
// still records the offset where it would begin.
int CThread::LayoutStates() {
  int offset = 0;
  for (const StateFamily& f : kStateFamilies) {
    CFamilyHeader& header = families[f.family];
    header.firstState = offset;
    header.statesPerDevice = f.states;
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      d->firstState = offset;
      offset += 4 * f.states;
    }
  }
  const int count = offset / 4;
  if (count <= 0) {
    ResizeStates(0);
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<double>().swap(state);
    std::vector<double>().swap(stateDerivative);
    return 0;
  }
  try {
    ResizeStates(count);
  } catch (const std::bad_alloc&) {
    ResizeStates(0);
    return kErrOutOfMemory;
  }
  return 0;
}

}  // namespace orvx
