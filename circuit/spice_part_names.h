// The names a circuit's parts and labels take in a SPICE text: every device
// name begins with its kind's letter and is unique within its macro
// instance; parts of one name share one SPICE name. Made-up names are kept
// on the part as a generated attribute, so later lines name it the same way.
#pragma once

#include <string>
#include <string_view>

namespace orvx {

class CCirThread;
struct ComponentItem;

// Standard attribute that holds a part's SPICE name.
inline constexpr unsigned kAttrIdSpiceName = 33;

// The SPICE name of a part name in a group (a macro-instance index, 1 the
// top level) for the dialect. With an item, a made-up name is stored on it;
// without one, the name of a part called `text` is given, else the text in
// upper case with the type's prefix.
std::string MakeSpiceName(CCirThread& context, const char* text, ComponentItem* item, int type, int group,
                          int dialect);
// Every included part with a part name gets its SPICE name, in list order.
void AssignSpiceNames(CCirThread& context, int dialect);
// The item's SPICE name, else its part name.
std::string SpiceNameOfItem(const ComponentItem* item);
// SPICE2G model names may not begin with a digit.
bool NeedsModelNamePrefix(int dialect, const char* modelName);

// Node of the node label of that text (any case) in the instance; -1 none.
int FindNodeLabelNumber(const CCirThread& context, const char* text, int instance);
// "Pin_" and the name, then "Pin_%s_%d", avoiding the instance's node labels.
std::string MakeUniquePinName(const CCirThread& context, int instance, std::string_view name);

}  // namespace orvx
