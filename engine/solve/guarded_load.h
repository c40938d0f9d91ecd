// The guarded walk over a family's records that the loads share: a fault
// inside one device is reported against that device with the family's
// method name.
#pragma once

#include <string>
#include <type_traits>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "engine/devices/device.h"
#include "engine/devices/load_context.h"
#include "engine/devices/part_source.h"
#include "engine/solve/solve_types.h"

namespace orvx {

// The report of a math error inside the load of device (none: before any):
// the method's name goes on the error's stack, the device is the source.
inline int ReportFamilyLoadError(LoadContext& t, CDevice* device, const char* method, CMathErrorStr& e) {
  AppendErrorStack(e, method);
  return ReportRunException(t.errors, nullptr, e, LoadPartSource(device), PartItemOf(device));
}

// Where the walk tests the floating-point guard: after each device, so that
// a fault raised in one device's evaluation is that device's failure, or
// only at the caller's own checkpoints. After each device only the status
// register of the double arithmetic is read (TrappedFlagsPending: one
// instruction, where the whole test read both units' status through the C
// library and cost BSIM4 loads 2-5 % of their time); the whole test follows
// a pending flag and the last device.
enum class GuardTest { kAfterEachDevice, kLeftToCaller };

// Runs body(t, device) for every record of the family until one returns a
// code; a failure inside one device is reported for that device, any other
// exception type is a fault of its own kind. t is the family's load context
// (a body that still takes the whole context gets its owner).
template <class Body>
int GuardedFamilyLoadWith(CDeviceHeader& header, const char* method, GuardTest test, const Body& body) {
  LoadContext& load = *header.load;
  CDevice* device = nullptr;
  // A load neither enters nor leaves the guard: whether it is on is read once.
  const bool guarded = test == GuardTest::kAfterEachDevice && InMathGuard();
  try {
    for (device = header.First(); device; device = CDeviceHeader::Next(device)) {
      int code = 0;
      if constexpr (std::is_invocable_v<const Body&, LoadContext&, CDevice*>)
        code = body(load, device);
      else
        code = body(*header.owner, device);
      if (code) return code;
      if (guarded && (TrappedFlagsPending() || !CDeviceHeader::Next(device))) CheckMathGuard();
    }
    return 0;
  } catch (CMathErrorStr& e) {
    return ReportFamilyLoadError(load, device, method, e);
  } catch (...) {
    return kErrStructuredOther;
  }
}
// The walk of the loads that leave the guard test to their caller.
template <class Body>
int GuardedFamilyLoadWith(CDeviceHeader& header, const char* method, const Body& body) {
  return GuardedFamilyLoadWith(header, method, GuardTest::kLeftToCaller, body);
}
// The walk for the loads whose devices are each their own guard checkpoint,
// with body(device).
template <class Body>
int GuardedLoad(CDeviceHeader& header, const char* method, Body body) {
  return GuardedFamilyLoadWith(header, method, GuardTest::kAfterEachDevice,
                               [&body](LoadContext&, CDevice* device) { return body(device); });
}

}  // namespace orvx
