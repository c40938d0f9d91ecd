// The model list's filter: a condition over a model type's parameter names
// ("BF>100") that each listed model of the type's family is tested with.
// The condition typed last for a type is kept as the type's search text,
// for the next time the list shows models of that type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;

// The search text kept for a model type ("" for rows outside the table).
std::string ModelSearchFilter(int modelType);
void SetModelSearchFilter(int modelType, std::string_view text);

// The names whose models satisfy the condition: every model type whose
// keyword equals the type's (letter case ignored) compiles the condition
// with its parameters as variables, and each name not yet taken is looked
// up, loaded with the type's defaults under its given values and tested;
// a result that is not 0 keeps the name. A name whose model belongs to
// another type of the family is tested with that type, once. Models from
// a protected source, names found nowhere and conditions that do not
// compile for a type give nothing, and nothing is reported.
std::vector<std::string> FilterModelNames(CThread& context, int modelType,
                                          const std::vector<std::string>& names, std::string_view condition);

}  // namespace orvx
