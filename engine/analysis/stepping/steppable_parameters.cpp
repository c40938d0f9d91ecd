// Stepping lists over the model-parameter records.

#include "engine/analysis/stepping/steppable_parameters.h"

#include "catalog/model_types.h"

namespace orvx {

// Names come out in record order. Non-numeric and never-stepped parameters are dropped whatever
// the filter says.
std::vector<std::string> ListSteppableParameters(int modelType, SteppableParameterFilter filter) {
  std::vector<std::string> names;
  for (int i = 0; i < ListedParamCount(modelType); ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    if (p == nullptr || p->Name == nullptr || p->ValueType != kValueNumber) continue;
    if ((p->Flags & kParamNeverStepped) != 0) continue;
    if (filter.leaveOutRestricted && (p->Flags & kParamStepRestricted) != 0) continue;
    // The two filter switches only narrow the list; with both set, a parameter needs the default
    // flag and must lack the restricted one.
    if (filter.shortList && (p->Flags & kParamStepDefault) == 0) continue;
    names.emplace_back(p->Name);
  }
  return names;
}

// Each name gets the "value." prefix, so a parameter "l" is listed as "value.l". A type without
// the kit flag gives an empty list.
std::vector<std::string> ListSteppableInstanceParameters(int modelType) {
  std::vector<std::string> names;
  if ((ModelTypeRow(modelType).TypeFlags & kTypeKit) == 0) return names;
  for (int i = 0; i < ListedParamCount(modelType); ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    if (p != nullptr && p->Name != nullptr && (p->Flags & kParamKitInstance) != 0)
      names.push_back(std::string("value.") + p->Name);
  }
  return names;
}

}  // namespace orvx
