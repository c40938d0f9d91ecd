// Helpers the family listings share: where a record keeps its pins, its
// DC and dynamic-AC currents and powers, and the small conversions of the
// rows. Internal to this folder.
#pragma once

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/math/complex_value.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/small_signal_fields.h"
#include "engine/devices/source_records.h"
#include "engine/devices/valued_device.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx::listing {

inline bool DynamicAC() { return CurrentDynamicMode() == kDynamicAC; }

inline double Reciprocal(double v) { return v == 0 ? 0 : 1 / v; }

inline std::string ModelTypeDescription(int type) {
  const char* d = ModelTypeRow(type).Description;
  return d ? d : "";
}

// Node of pin 1-4 of a record: the two-terminal pins, the output pair of
// the controlled and table sources as pins 3 and 4; 0 for a pin the record
// does not have.
int PinNode(CDevice* device, int pin);

// The current a source-like record drives: its branch's current when it has
// a branch of its own (into its + terminal), else what its load kept.
double SourceCurrent(CThread& context, CDevice* device);
bool SourceHasBranch(CDevice* device);
// Where a controlled source of the function, table, frequency-table,
// Laplace or sample-and-hold families keeps its current and generated
// power; null for other records.
ControlledSourceReport* SourceReportOf(CDevice* device);

// The DC and dynamic-AC outputs of a record, wherever its family keeps them
// (the loaded outputs, the state record's values or the small-signal
// fields); zero when it keeps none.
inline CDeviceOutputs* Out(CDevice* d) { return OutputsOf(d); }
ComplexValue AcCurrent(CDevice* device, int terminal = 0);
ComplexValue AcDissipated(CDevice* device);
ComplexValue AcStored(CDevice* device);
ComplexValue AcGenerated(CDevice* device);
double StoredPower(CDevice* device);
double GeneratedPower(CDevice* device);

// What the listings read of the compact-model kit, through the kit
// binding: the definition of a kit type code (null without a binding or
// without such a definition), one operating-point value of a kit device by
// identifier, and the squared output noise voltage of its noise source k
// (0 when the device or the binding has none).
const KitDefinition* KitDefinitionOfCode(int code);
double KitOperatingPointValue(CDevice* device, int id);
double KitNoiseValue(CDevice* device, int source);

}  // namespace orvx::listing

namespace orvx {
class DeviceListing;
// The kit type codes of a kit family in report order (empty for others).
const std::vector<int>& KitCodes(int family);
// The family listing of one device (single-device mode).
void ListOneDevice(DeviceListing& listing, CThread& context, CDevice* device);
}  // namespace orvx
