// The load loop of a family with its exception guard: a fault inside one
// device is reported against that device with the family's method name.
#pragma once

#include <string>

#include "circuit/drawing_item.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "engine/context/thread.h"
#include "engine/solve/solve_types.h"

namespace orvx {

inline std::string LoadPartSource(const CDevice* d) {
  return SolveHooks().partName ? SolveHooks().partName(d) : std::string();
}

// A failure inside one device is reported for that device; any other
// exception type is a fault of its own kind.
template <class Body>
inline int GuardedLoad(CDeviceHeader& header, const char* method, Body body) {
  CDevice* device = nullptr;
  try {
    for (device = header.First(); device; device = CDeviceHeader::Next(device)) {
      if (int code = body(device)) return code;
      // A fault in this device's evaluation is this device's failure: under
      // the guard it is raised here and reported against the device.
      CheckMathGuard();
    }
    return 0;
  } catch (CMathErrorStr& e) {
    AppendErrorStack(e, method);
    return ReportRunException(*header.owner, nullptr, e, LoadPartSource(device),
                              device ? device->part : nullptr);
  } catch (...) {
    return kErrStructuredOther;
  }
}

}  // namespace orvx
