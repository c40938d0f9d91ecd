// Whether writing a model parameter needs the circuit generated again:
// parameters that decide a device's structure (its internal nodes, its
// equations) instead of only its values.
#pragma once

namespace orvx {

// 1 when changing parameter `index` of model type `modelType` from oldValue
// to newValue needs a new netlist: a parameter that is not a number, the
// level of a kit-evaluated instance, the type's structural parameters, and
// those that matter only when they become or stop being zero.
int NeedsModelReprocess(int modelType, int index, int instanceLevel, double oldValue, double newValue);

}  // namespace orvx
