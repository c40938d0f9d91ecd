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
  for (CDevice* d = context.families[kFamSpiceSource].First(); d && !code; d = CDeviceHeader::Next(d))
    if (auto* s = DeviceCast<CSpiceSourceRecord>(d); s && s->sourceKind == kSourceKindCurrent)
      across(d, s->node1, s->node2);
  for (CDevice* d = context.families[kFamDependentSource].First(); d && !code; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    if (s->recordKind == 26 || s->recordKind == 27) across(d, s->outputPlus, s->outputMinus);
  }
  auto outputs = [&](int family, int first, int second, auto* typed) {
    using Record = std::remove_pointer_t<decltype(typed)>;
    for (CDevice* d = context.families[family].First(); d && !code; d = CDeviceHeader::Next(d)) {
      auto* s = DeviceCast<Record>(d);
      CBranchRecord* kind = BranchOf(d);
      if (s && kind && (kind->recordKind == first || kind->recordKind == second))
        across(d, s->outputPlus, s->outputMinus);
    }
  };
  outputs(kFamLaplaceSource, 31, 32, static_cast<CLaplaceSourceRecord*>(nullptr));
  outputs(kFamTableSource, 39, 40, static_cast<CTableSourceRecord*>(nullptr));
  outputs(kFamTable3Source, 43, 44, static_cast<CTable3SourceRecord*>(nullptr));
  // N-port records do not exist yet; their port pairs join here when they do.
  for (CDevice* d = context.families[kFamFunctionSource].First(); d && !code; d = CDeviceHeader::Next(d))
    if (auto* s = DeviceCast<CFunctionSourceRecord>(d); s && s->typeNumber == 35)
      across(d, s->plus, s->minus);
  return code;
}

}  // namespace orvx
