/*
 * Turns a loop-gain probe into a record with helper sources between its pins, and binds macro and
 * subcircuit parts without a device. The probe named by the stability settings becomes active, is
 * noted in the context's generation state and gets the injection network; another probe gets a
 * single voltage source.
 */
#include "engine/gen/probes.h"

#include <string>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/stability_probe.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/passives.h"

namespace orvx {

int GenerateLoopGainProbe(CThread& context, ComponentItem& part) {
  auto* probe = NewDeviceRecord<CLoopGainProbeRecord>(context.families[kFamLoopGainProbe]);
  if (!probe) return kErrOutOfMemory;
  probe->pin1 = PartPinNode(part, 0);
  probe->pin2 = PartPinNode(part, 1);
  StabilityProbeSettings* settings = CircuitStabilitySettings(context);
  const std::string scopedName = GetScopedPartName(&context, &part);
  // The match ignores case and uses the scoped name; with no settings or an empty name, no probe
  // is active.
  if (settings && !settings->probeName.empty() && str_equal_nocase(settings->probeName, scopedName)) {
    probe->active = 1;
    context.generation.activeProbeName = scopedName;
    context.generation.probeActive = 1;
    // Any other method falls back to Tian, and the change is written to the circuit's settings
    // themselves.
    if (settings->method != kProbeMethodMiddlebrook && settings->method != kProbeMethodTian)
      settings->method = kProbeMethodTian;
  }
  int code = 0;
  if (probe->active) {
    // The loop is broken at "_ol": a voltage and a current can be injected
    // there, and "Vol" carries the loop current on to pin 2.
    probe->injectionNode = NewInternalNode(context, &part, "_ol", &code);
    if (code) return code;
    probe->voltageInjection =
        AddAuxSource(context, kSourceKindVoltage, 0, probe->injectionNode, probe->pin1, &code, probe, "Vinj");
    if (!code)
      probe->currentInjection =
          AddAuxSource(context, kSourceKindCurrent, 0, 0, probe->injectionNode, &code, probe, "Iinj");
    // Runs before the error check, so either source may still be null here.
    for (CDevice* source : {probe->voltageInjection, probe->currentInjection})
      if (CSpiceSourceRecord* s = source ? source->AsSpiceSourceRecord() : nullptr) s->injection = 1;
    // The first failure stays in code and skips the later sources, so the check below returns it
    // before binding.
    if (!code)
      probe->sense = AddAuxSource(context, kSourceKindVoltage, 0, probe->injectionNode, probe->pin2, &code,
                                  probe, "Vol");
  } else {
    probe->sense =
        AddAuxSource(context, kSourceKindVoltage, 0, probe->pin1, probe->pin2, &code, probe, "Vol");
  }
  if (code) return code;
  return BindDevice(context, probe, kTypeLoopGainProbe, nullptr, probe, &part);
}

int GenerateMacroOrSubckt(CThread& context, ComponentItem& part) {
  // The null device means that only the part itself is passed on for binding.
  return BindDevice(context, nullptr, context.GetEffectiveType(&part), nullptr, nullptr, &part);
}

}  // namespace orvx
