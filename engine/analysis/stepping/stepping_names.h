// What the stepping dialog's name and parameter combos offer from a
// circuit's generated first context: the component, model or symbolic
// names the quantity chooser allows at the top level, and for a chosen
// name the parameters it can step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CThread;

// kind: kStepComponent, kStepModel or kStepSymbolic.
std::vector<std::string> SteppingNameChoices(CThread& context, std::uint32_t kind);
// The parameters of a name of that kind (a model as "<type keyword> <name>");
// current is the row's parameter, selected receives the entry to select.
std::vector<std::string> SteppingParameterChoices(CThread& context, std::uint32_t kind,
                                                  const std::string& name, const std::string& current,
                                                  bool acAnalysis, int* selected);

// The value a row's default texts start from: the row bound as a trial
// record (stepped, linear, From "1", To "2", Step "1") and its present value
// read; kNotGiven when it does not bind. A bound model parameter gives its
// index and its model type's index (-1 otherwise) for the fixed defaults.
struct SteppingRowValue {
  double value;
  int paramIndex = -1;
  int modelType = -1;
};
SteppingRowValue ReadSteppingRowValue(CThread& context, std::uint32_t kind, const std::string& name,
                                      const std::string& param);

}  // namespace orvx
