#include "engine/gen/shunt_devices.h"

#include <type_traits>

#include "core/errors/result_codes.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/record_bases.h"
#include "engine/gen/expansion.h"

namespace orvx {

int AddNodeCapacitors(CThread& context, double value) {
  int code = 0;
  for (int node = 1; node <= context.nodeCount && !code; ++node)
    AddAuxCapacitor(context, value, 0, node, &code, nullptr, "");
  if (code) return code;
  return context.LayoutStates();
}

int AddNodeResistors(CThread& context, double value) {
  int code = 0;
  for (int node = 1; node <= context.nodeCount && !code; ++node)
    AddAuxResistor(context, value, node, 0, &code, nullptr, "");
  return code;
}

int AddSourceResistors(CThread& context, double value) {
  int code = 0;
  auto across = [&](CDevice* source, int a, int b) {
    if (!code) AddAuxResistor(context, value, a, b, &code, source, "R");
  };
  // Every current-output source, in the family order the option defines;
  // the resistor goes across its output pair (never the controlling one).
  // N-port records do not exist yet; their port pairs join here when they do.
  for (const int family : {kFamSpiceSource, kFamDependentSource, kFamLaplaceSource, kFamTableSource,
                           kFamTable3Source, kFamFunctionSource})
    for (CDevice* d = context.families[family].First(); d && !code; d = CDeviceHeader::Next(d)) {
      std::int32_t plus = 0, minus = 0;
      if (d->CurrentOutputPair(&plus, &minus)) across(d, plus, minus);
    }
  return code;
}

}  // namespace orvx
