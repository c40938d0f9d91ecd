// Two device families that keep one state word each in the state records (a
// diode and a mutual inductor), registered while the object lives; shared by
// the state-file tests and the state-file fuzz harness.
#pragma once

#include "engine/devices/device.h"
#include "engine/devices/family_table.h"
#include "engine/devices/state_exchange.h"

namespace orvx::testing {

inline double g_diodeState = 0;
inline double g_mutualState = 0;

struct FamilyStates {
  FamilyStates() {
    FamilyOperations diode;
    diode.exchangeStates = [](CDeviceHeader&, int) { ExchangeStateValue(g_diodeState); };
    RegisterFamilyOperations(kFamDiode, diode);
    FamilyOperations mutual;
    mutual.exchangeStates = [](CDeviceHeader&, int) { ExchangeStateValue(g_mutualState); };
    RegisterFamilyOperations(kFamMutualInductor, mutual);
  }
  ~FamilyStates() {
    RegisterFamilyOperations(kFamDiode, {});
    RegisterFamilyOperations(kFamMutualInductor, {});
  }
  FamilyStates(const FamilyStates&) = delete;
  FamilyStates& operator=(const FamilyStates&) = delete;
};

}  // namespace orvx::testing
