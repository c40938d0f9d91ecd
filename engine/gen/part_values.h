// Small readers the source, switch, line and display-part callbacks share:
// a part's attribute as trimmed text, a model of a given type (the type's
// defaults when the part names none), counts rounded from evaluated values,
// and the link between a part and a device that registers no name.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

class CThread;
class CDevice;
struct DrawingItem;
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

// Rounded to the nearest integer, halves away from zero, clamped to the
// int32 range.
std::int32_t RoundHalfAway(double value);

// Part and device point at each other without the name being checked or
// registered.
void LinkPartAndDevice(CThread& context, DrawingItem* part, CDevice* device);

}  // namespace orvx
