// Small readers the source, switch, line and display-part callbacks share:
// a part's attribute as trimmed text, a model of a given type (the type's
// defaults when the part names none), counts rounded from evaluated values,
// and the link between a part and a device that registers no name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/passives.h"

namespace orvx {

struct ModelRecord;

// The attribute's text through the definitions, trimmed; empty when the part
// has none. Nothing when code is already set.
std::string ReadPartText(CThread& context, DrawingItem* part, std::uint64_t attribute, int* code);

// The attribute evaluated when it is not empty (else `fallback`).
double EvaluateOptionalAttribute(CThread& context, DrawingItem* part, std::uint64_t attribute,
                                 double fallback, int* code);

// The model the part's MODEL names, or the defaults of the model type when
// MODEL is empty. Null with code set when it cannot be bound.
ModelRecord* BindModelOfType(CThread& context, DrawingItem* part, int modelType, int* code);

// A model parameter's working value (0 outside the model's slots).
double ModelParameterValue(const ModelRecord* model, int index);

// A new record of the family on the part's pins 1 and 2; null when memory
// runs out.
template <class Record>
Record* NewTwoPinRecord(CThread& context, int family, DrawingItem& part) {
  auto* record = NewDeviceRecord<Record>(LoadContextOf(context).families[family]);
  if (!record) return nullptr;
  record->node1 = PartPinNode(part, 0);
  record->node2 = PartPinNode(part, 1);
  return record;
}

// Part and device point at each other without the name being checked or
// registered.
void LinkPartAndDevice(CThread& context, DrawingItem* part, CDevice* device);

}  // namespace orvx
