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

int StatesPerDevice(int family) {
  for (const StateFamily& f : kStateFamilies)
    if (f.family == family) return f.states;
  return 0;
}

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

void CThread::JunctionCharge(const double* table, int thresholdIndex, int extensionIndex, int slot, double v,
                             double PB, double M, double TT, double Id, double CJ, double gd,
                             double* capacitance) {
  double c = 0;
  double q = 0;
  if (TT > 0) {
    c = TT * gd;
    q = TT * Id;
  }
  if (CJ > 0) {
    if (v >= table[thresholdIndex]) {
      const double f1 = table[extensionIndex];
      const double f2 = table[extensionIndex + 1];
      const double f3 = table[extensionIndex + 2];
      c += CJ * f2 * v + CJ * f1;
      q += (0.5 * CJ * f2 * v + CJ * f1) * v + CJ * f3;
    } else {
      double a = 1 - v / PB;
      if (!(a > 0)) a = 1e-100;
      const double s = M == 0 ? 1 : M == 0.5 ? 1 / std::sqrt(a) : std::pow(a, -M);
      c += s * CJ;
      // At M = 1 the charge integral is logarithmic (the general form divides by zero).
      q += M == 1 ? -PB * CJ * std::log(a) : (1 - s * a) * PB * CJ / (1 - M);
    }
  }
  if (slot >= 0 && static_cast<std::size_t>(slot) < state.size()) state[slot] = q;
  *capacitance = c;
}

}  // namespace orvx
