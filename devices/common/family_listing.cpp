/*
 * Fetches pins, currents and powers from records of differing families and lays out the listing
 * rows that passives and sources share. ListPassives and ListSources pass Frame a callback that
 * writes the rows for a group starting at a given first device, and the row callbacks fetch one
 * value per device through the accessors above them. The accessors find where a record keeps a
 * value by testing its dynamic type or its attached outputs in a fixed order, and fall back to
 * zero when nothing matches.
 */
#include "devices/common/family_listing.h"

#include <algorithm>

#include "engine/context/numeric_output.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/devices/model_record.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/small_signal_fields.h"
#include "engine/devices/source_records.h"
#include "engine/devices/valued_device.h"
#include "engine/gen/expansion.h"

namespace orvx::listing {

// In single-device mode the result has one entry: with types {3, 4}, a device whose model type is
// 4 gives {4}, and one with no model or a negative type gives {3}. That fallback reads the first
// entry, so types must not be empty.
std::vector<int> ListedTypes(const OperatingPointListing& listing, std::initializer_list<int> types) {
  const CDevice* single = listing.SingleDevice();
  if (!single) return types;
  const int type = single->model ? single->model->modelType : -1;
  return {type >= 0 ? type : *types.begin()};
}

// Reads through the source that InstallDeviceServices registers; until one is set the result is 0.
double Quantity(LoadContext& t, CDevice* d, const char* name) {
  const DeviceQuantitySource& q = GetDeviceQuantitySource();
  return q.value ? q.value(t, d, name) : 0.0;
}

// Four-pin records answer with their control or input pair as pins 1 and 2 and their output pair
// as 3 and 4, so pin 3 of a dependent source is outputPlus while pin 3 of a function source is 0.
// The general two-terminal types are tested last; a four-pin record that also derived from one
// would otherwise lose pins 3 and 4.
int PinNode(CDevice* d, int pin) {
  auto pick = [pin](int a, int b, int c, int e) {
    return pin == 1 ? a : pin == 2 ? b : pin == 3 ? c : pin == 4 ? e : 0;
  };
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d))
    return pick(s->controlPlus, s->controlMinus, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CTableSourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CTable3SourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CLaplaceSourceRecord*>(d))
    return pick(s->node1, s->node2, s->outputPlus, s->outputMinus);
  if (auto* s = dynamic_cast<CFunctionSourceRecord*>(d)) return pick(s->plus, s->minus, 0, 0);
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return pick(s->outPlus, s->outMinus, 0, 0);
  if (auto* s = dynamic_cast<CTwoTerminalDevice*>(d)) return pick(s->node1, s->node2, 0, 0);
  if (auto* s = dynamic_cast<CSourceRecordBase*>(d)) return pick(s->node1, s->node2, 0, 0);
  return 0;
}

// Branch numbers of 0 or below mean no branch. An independent source must also be of the voltage
// kind; for other kinds SourceCurrent uses the record's value instead.
bool SourceHasBranch(CDevice* d) {
  const CBranchRecord* b = BranchOf(d);
  const auto* s = dynamic_cast<CSpiceSourceRecord*>(d);
  return b && b->branch > 0 && (!s || s->sourceKind == kSourceKindVoltage);
}

// The solved branch current takes precedence over anything a load stored. A branch index beyond
// the solution vector gives 0 rather than reading past its end.
double SourceCurrent(LoadContext& t, CDevice* d) {
  if (SourceHasBranch(d)) {
    const auto b = static_cast<std::size_t>(BranchOf(d)->branch);
    return b < t.solution.size() ? t.solution[b] : 0.0;
  }
  if (auto* s = dynamic_cast<CSpiceSourceRecord*>(d)) return s->value;
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d)) return s->current;
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return s->current;
  if (ControlledSourceReport* r = SourceReportOf(d)) return r->current;
  if (CDeviceOutputs* o = OutputsOf(d)) return o->current;
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return g->stateValues->current;
  return 0;
}

namespace {
ComplexValue Pair(const double v[2]) { return ComplexValue{v[0], v[1]}; }
SmallSignalFields* SmallSignal(CDevice* d) { return dynamic_cast<SmallSignalFields*>(d); }
}  // namespace

// Only the small-signal fields tell terminals apart, and an index outside 0 to 3 is clamped, so 5
// reads entry 3. The other two stores hold a single current and ignore terminal.
ComplexValue AcCurrent(CDevice* d, int terminal) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acCurrent[std::clamp(terminal, 0, 3)];
  if (CDeviceOutputs* o = OutputsOf(d)) return Pair(o->ac.Peek().currentAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues->currentAc);
  return {};
}
// Uses the lookup order of AcCurrent, as do the stored and generated variants below: small-signal
// fields, then loaded outputs, then generated fields.
ComplexValue AcDissipated(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acDissipated;
  if (CDeviceOutputs* o = OutputsOf(d)) return Pair(o->ac.Peek().dissipatedAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues->dissipatedAc);
  return {};
}
ComplexValue AcStored(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acStored;
  if (CDeviceOutputs* o = OutputsOf(d)) return Pair(o->ac.Peek().reactiveAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues->reactiveAc);
  return {};
}
ComplexValue AcGenerated(CDevice* d) {
  if (SmallSignalFields* s = SmallSignal(d)) return s->acGenerated;
  if (CDeviceOutputs* o = OutputsOf(d)) return Pair(o->ac.Peek().generatedAc);
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return Pair(g->stateValues->generatedAc);
  return {};
}
double StoredPower(CDevice* d) {
  if (CDeviceOutputs* o = OutputsOf(d)) return o->reactivePower;
  if (CGeneratedFields* g = GeneratedFieldsOf(d)) return g->stateValues->reactive;
  return 0;
}
// Returns what the load kept. Independent sources have no case of their own here because
// ListSources works out their power from voltage and current.
double GeneratedPower(CDevice* d) {
  if (auto* s = dynamic_cast<CDependentSourceRecord*>(d)) return s->power;
  if (auto* s = dynamic_cast<CSpicePolyRecord*>(d)) return s->powerGenerated;
  if (ControlledSourceReport* r = SourceReportOf(d)) return r->power;
  if (CDeviceOutputs* o = OutputsOf(d)) return o->powerGenerated;
  return 0;
}
double OutCurrent(CDevice* d) { return OutputsOf(d) ? OutputsOf(d)->current : 0; }
double OutPD(CDevice* d) { return OutputsOf(d) ? OutputsOf(d)->powerDissipated : 0; }
double OutPS(CDevice* d) { return OutputsOf(d) ? OutputsOf(d)->reactivePower : 0; }

void ListBranchVoltageRow(OperatingPointListing& l, LoadContext& context, CDevice* first, int nodeA,
                          int nodeB) {
  if (l.DynamicAC()) return;
  l.ListNodeDifferenceRow(
      context, "V", first, [&](CDevice* d) { return PinNode(d, nodeA); },
      [&](CDevice* d) { return PinNode(d, nodeB); });
  if (l.SingleDevice()) l.Put("\n");
}

void ListPassives(OperatingPointListing& l, LoadContext& t, int family, int type, const char* powerLabel,
                  const OperatingPointListing::Value& power, const char* currentLabel,
                  const OperatingPointListing::Value& current,
                  const std::vector<DeviceVariableRow>& variables) {
  l.Frame(t, t.families[family], type, ModelTypeDescription(type), 13, [&](CDevice* first) {
    ListBranchVoltageRow(l, t, first, 1, 2);
    l.ListPowerHeading(t, l.DynamicAC(), l.DynamicAC());
    l.ListValueRow(t, powerLabel, first, power);
    l.ListPinCurrentHeading(t, l.DynamicAC());
    l.ListValueRow(t, currentLabel, first, current);
    if (!l.DynamicAC()) l.ListDeviceVariables(t, first, variables);
  });
}

void ListSources(OperatingPointListing& l, LoadContext& t, int family, int type, const std::string& title,
                 int width, int nodeOffset) {
  l.Frame(t, t.families[family], type, title, width, [&](CDevice* first) {
    const bool dynamic = l.DynamicAC();
    ListBranchVoltageRow(l, t, first, 1 + nodeOffset, 2 + nodeOffset);
    l.ListPowerHeading(t, dynamic, dynamic);
    // With a branch of its own the source's power follows from its voltage
    // and the branch current (into its + terminal); otherwise its load kept it.
    l.ListAcDcRow(
        t, "PG", first,
        [&](CDevice* d) {
          // Independent sources are computed here even without a branch, since SourceCurrent then
          // supplies their value. The current counts into the + terminal, so the sign is flipped
          // to show delivered power: 5 V across the pins and -2 mA give +10 mW.
          if (!SourceHasBranch(d) && !dynamic_cast<CSpiceSourceRecord*>(d)) return GeneratedPower(d);
          const double v =
              l.NodeVoltage(t, PinNode(d, 1 + nodeOffset)) - l.NodeVoltage(t, PinNode(d, 2 + nodeOffset));
          return -v * SourceCurrent(t, d);
        },
        AcGenerated);
    l.ListPinCurrentHeading(t, dynamic);
    // AcCurrent is wrapped in a lambda because its default terminal argument does not carry over
    // to a function pointer, which would still take two parameters.
    l.ListAcDcRow(
        t, "ISource", first, [&](CDevice* d) { return SourceCurrent(t, d); },
        [](CDevice* d) { return AcCurrent(d); });
  });
}

}  // namespace orvx::listing
