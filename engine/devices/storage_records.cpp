/*
 * Walks device lists to move values between a solution vector and the records of storage elements,
 * and to report which unknowns carry circuit state. The initial-value passes fill in only what a
 * record does not mark as given, while ForEachHeldInductorCurrent hands out only given inductor
 * currents. Records that fail their cast are skipped in every walk. Two further functions serve
 * ideal lines, bounding the time step and releasing the wave histories.
 */
#include "engine/devices/storage_records.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "engine/devices/device.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

double At(const std::vector<double>& x, int index) {
  const std::size_t n = static_cast<std::size_t>(index);
  // Index 0, a negative index and one past the vector all read as 0; the sign is tested on the int
  // because the cast turns negatives into huge values.
  return index > 0 && n < x.size() ? x[n] : 0.0;
}

}  // namespace

// With node1 at 5 V and node2 at 2 V the initial value becomes 3.
void CapacitorInitialValues(CDeviceHeader& capacitors, const std::vector<double>& x) {
  for (CDevice* d = capacitors.First(); d; d = CDeviceHeader::Next(d))
    if (auto* cap = DeviceCast<CCapacitorRecord>(d); cap && !cap->instance.initialGiven)
      cap->instance.Set(PassiveInstance::kInitial, At(x, cap->node1) - At(x, cap->node2));
}

void InductorInitialValues(CDeviceHeader& inductors, const std::vector<double>& x) {
  for (CDevice* d = inductors.First(); d; d = CDeviceHeader::Next(d))
    if (auto* l = DeviceCast<CInductorRecord>(d); l && l->branch > 0 && !l->instance.initialGiven)
      l->instance.Set(PassiveInstance::kInitial, At(x, l->branch));
}

void DiodeInitialValues(CDeviceHeader& diodes, const std::vector<double>& x) {
  for (CDevice* d = diodes.First(); d; d = CDeviceHeader::Next(d))
    if (auto* diode = DeviceCast<CDiodeRecord>(d); diode && !diode->initialGiven)
      diode->initialVoltage = At(x, diode->anode) - At(x, diode->innerCathode);
}

void ForEachHeldInductorCurrent(CDeviceHeader& inductors, const std::function<void(int, double)>& hold) {
  for (CDevice* d = inductors.First(); d; d = CDeviceHeader::Next(d))
    if (auto* l = DeviceCast<CInductorRecord>(d); l && l->branch > 0 && l->instance.initialGiven)
      hold(l->branch, l->instance.Get(PassiveInstance::kInitial));
}

// A capacitor is visited as its node pair and an inductor as its branch with 0, so both fit one
// callback signature.
void ForEachStateUnknown(CDeviceHeader& capacitors, CDeviceHeader& inductors,
                         const std::function<void(int, int)>& visit) {
  for (CDevice* d = capacitors.First(); d; d = CDeviceHeader::Next(d))
    if (auto* c = DeviceCast<CCapacitorRecord>(d)) visit(c->node1, c->node2);
  for (CDevice* d = inductors.First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = DeviceCast<CInductorRecord>(d);
    // A helper inductor that turns a current into its derivative, or one a
    // function source stands in for, carries no state of the circuit.
    if (!l || l->derivative || l->companion || l->branch <= 0) continue;
    visit(l->branch, 0);
  }
}

// Branch numbers are not filtered here, so an entry can hold one that the other inductor walks
// reject as not positive.
std::vector<std::pair<CDevice*, int>> InductorBranches(CDeviceHeader& inductors) {
  std::vector<std::pair<CDevice*, int>> out;
  for (CDevice* d = inductors.First(); d; d = CDeviceHeader::Next(d))
    if (auto* l = DeviceCast<CInductorRecord>(d)) out.emplace_back(l, l->branch);
  return out;
}

// Half the shortest delay caps the step: a maxStep of 8 ns with delays of 10 and 20 ns gives 5 ns.
// Without lines, maxStep comes back unchanged.
double IdealLineStepLimit(CDeviceHeader& lines, double maxStep) {
  for (CDevice* d = lines.First(); d; d = CDeviceHeader::Next(d))
    if (auto* line = DeviceCast<CIdealLineRecord>(d)) maxStep = std::min(maxStep, line->td / 2);
  return maxStep;
}

// The swap hands the stored points to an empty temporary that is destroyed at once, releasing
// memory that clear() may keep.
void FreeIdealLineHistories(CDeviceHeader& lines) {
  for (CDevice* d = lines.First(); d; d = CDeviceHeader::Next(d))
    if (auto* line = DeviceCast<CIdealLineRecord>(d)) std::deque<WavePoint>().swap(line->history);
}

}  // namespace orvx
