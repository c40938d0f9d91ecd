#include "engine/gen/shunt_devices.h"

#include "core/errors/result_codes.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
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
  auto kindOf = [](CDevice* d) {
    CBranchRecord* b = BranchOf(d);
    return b ? b->recordKind : 0;
  };
  for (CDevice* d = context.families[kFamSpiceSource].First(); d && !code; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CSpiceSourceRecord*>(d); s && s->sourceKind == kSourceKindCurrent)
      across(d, s->node1, s->node2);
  for (CDevice* d = context.families[kFamDependentSource].First(); d && !code; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDependentSourceRecord*>(d);
    if (s->recordKind == 26 || s->recordKind == 27) across(d, s->outputPlus, s->outputMinus);
  }
  struct Current {
    int family, first, second;
  };
  for (const Current& c : {Current{kFamLaplaceSource, 31, 32}, Current{kFamTableSource, 39, 40},
                           Current{kFamTable3Source, 43, 44}})
    for (CDevice* d = context.families[c.family].First(); d && !code; d = CDeviceHeader::Next(d))
      if (auto* s = dynamic_cast<CTableRecordBase*>(d); s && (kindOf(d) == c.first || kindOf(d) == c.second))
        across(d, s->node1, s->node2);
  return code;
}

}  // namespace orvx
