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
struct GridTextItem;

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
// Export aliases of node labels: the name a label is written with instead
// of its text (set by the name translation of an export, freed when the
// export is done).
void SetNodeLabelAlias(const CCirThread& context, const GridTextItem* label, std::string alias);
// The alias of the instance's label of that text; empty when none.
std::string FindNodeLabelAlias(const CCirThread& context, const char* text, int instance);
void FreeNodeLabelAliases(const CCirThread& context);

// The name a node number is written with. Without labels: the node table's
// name, else the number. With labels: "0" for ground; outside SPICE2G the
// alias or text of a label of the node in effect (inside a macro instance a
// label named like one of the instance's pins first); a bridge node's own
// name ("...$ATOD", "...$DTOA"); else the decimal number.
std::string ExportNodeName(const CCirThread& context, int number, int instance, int dialect, bool useLabels,
                           int nodeClass = 0);

// Every name of the text that is a node of the instance and is not called
// becomes the node's number (SPICE2G) or its table name, in "[...]" with the
// bracket flag unless it begins with a digit or is digital; then the whole
// text is upper-cased.
void RewriteExpressionNodes(const CCirThread& context, std::string& text, int instance, int dialect, bool bracket);

// Each token of an expression becomes the SPICE name of the part it names,
// else its upper case; names of node labels (and every token in the argument
// list of a function that takes nodes) become their export node names. The
// text keeps its spacing and case when no token changed.
void RewriteExpressionTokens(CCirThread& context, std::string& text, int group, int dialect);

// "Pin_" and the name, then "Pin_%s_%d", avoiding the instance's node labels.
std::string MakeUniquePinName(const CCirThread& context, int instance, std::string_view name);

}  // namespace orvx
