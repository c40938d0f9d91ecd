// The lookups behind stepped records in a generated circuit: a part's value
// or device quantity, a model parameter (of the named model type or of a
// sibling type of the same device kind), a .define entry; and the write
// path of model parameters with its value check.
#pragma once

#include <string>

#include "engine/analysis/stepping/stepping_run.h"

namespace orvx {

struct ModelRecord;

// What the record names in the context's circuit. acAnalysis admits the AC
// rows of sources.
SteppingTarget FindSteppingTarget(CThread& context, const CStepping& record, bool acAnalysis);

// CStepping::SetModelValue: writes parameter record.paramIndex of the model
// (its working and reference values; percentage tolerances follow the
// value) and of the private copies made from it. With check the value must
// pass the parameter's range check first: 15055 leaves the old value.
int SetModelValue(CThread& context, const CStepping& record, const SteppingBinding& binding, ModelRecord& model,
                  double value, bool check);

// A part of a binned MOSFET type whose present length and width now select
// another bin than the model in use (the case needs a new netlist).
int BinnedModelChanged(CThread& context, const SteppingBinding& binding);

// The model parameter's value as given (its reference value).
double ModelValueOf(const ModelRecord& model, int paramIndex);

}  // namespace orvx
