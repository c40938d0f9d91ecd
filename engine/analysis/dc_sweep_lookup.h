// The lookups behind a DC sweep's names in a generated circuit (a part's
// swept value, a .PARAM, a model parameter) and the definition override
// that gives a swept .PARAM its present value when the circuit is
// generated again.
#pragma once

namespace orvx {

class CG2DDoc;
class CThread;
struct ModelRecord;

// A model bound while the circuit of a DC run is generated: a sweep
// variable naming this model type, model name (case ignored) and parameter
// writes the context's present value into it.
void ApplySweptValueToModel(CG2DDoc& document, CThread& context, ModelRecord& model, int modelType);

// Registers the lookups with the sweep, the override with the definition
// tables and the swept value with model binding (keeping what was
// registered before).
void InstallDCSweepServices();

}  // namespace orvx
