// Text conversions applied to names, expressions and model texts written for
// another SPICE dialect: braces around expressions, model-parameter
// parentheses, the "+LABEL" separation, made-up node names, and the
// name=value pairs of model texts. The netlist writers, the SPICE reader and
// netlist generation share them. What they need of the circuit (definitions,
// node names, labels) comes in through small tests, so each service stays a
// pure text routine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
struct ComponentItem;

// The characters that make a text an expression.
inline constexpr const char* kSpiceDelimiters = " ,=()[]<>{}^~*\\/+-='!|&";

// Longest name=value pair ExtractModelKeyword copies out.
inline constexpr std::size_t kMaxModelPairLength = 685;

// True when a name is a definition the text may use (the group's own, the
// top level's parameters, the global ones ...); the caller decides the order.
using DefinitionTest = std::function<bool(std::string_view name)>;

// Characters of a tolerance token ("LOT", "LOT/2", "LOT=5%" ...) at the
// start of the text; 0 when the text does not begin with a LOT keyword.
std::size_t SkipLotTolerance(std::string_view text);

// The text with braces added where SPICE needs them: a wholly braced text
// stays; with the number check a plain number stays and any delimiter
// outside braces makes the whole text "{...}" (trailing blanks kept after
// the brace); with definitions, every name that is one is braced on its own.
// Null delimiters give kSpiceDelimiters.
std::string ConvertExpressionForSpice(std::string_view text, bool numberCheck, const char* delimiters = nullptr,
                                      const DefinitionTest* definitions = nullptr, bool skipTolerance = false);

// The definitions a text of the group may use: the group's own, the top
// level's .PARAM definitions (for a group other than 1), the global ones.
// Empty when the context has no definitions.
DefinitionTest DefinitionsOfGroup(CThread& context, int group);

// ConvertExpressionForSpice with the definitions of the group.
std::string ConvertExpressionForSpice(CThread& context, std::string_view text, int group, bool numberCheck,
                                      const char* delimiters, bool braceDefinitions, bool skipTolerance);

// An attribute's value as the dialect writes it, field by field (the
// separators between fields kept): a "name=value" field keeps its name and
// translates the value (not for MODEL, FILE, TIMING MODEL, I/O MODEL, POWER
// NODE, GROUND NODE, nor for the N-function and table types). SPICE2G, which
// has no expressions, reads each field back through the part's definitions
// (evaluated when asked; MODEL, FILE and the digital model names never are);
// FILE loses its double quotes; other dialects brace expressions except in
// MODEL, FILE and the digital model names and for the types that keep their
// text. The table types' fields keep their outer parentheses. error gets the
// definitions' code when a field cannot be read back.
std::string ExportAttributeValue(CThread& context, const ComponentItem& part, std::uint64_t attribute,
                                 int dialect, bool evaluate, int* error = nullptr);

// The attribute's value ready for a SPICE line (translated, its tokens
// rewritten in the item's group, braced with the number check and the
// definitions); none when the attribute has no value.
std::optional<std::string> ConvertAttributeValue(CThread& context, const ComponentItem& item,
                                                 std::uint64_t attribute, int dialect);
// Appends " NAME=value" when the attribute has a value.
void AppendAttributeAssignment(CThread& context, std::string& line, const ComponentItem& item,
                               std::uint64_t attribute, int dialect);

// True when one of the AC analysis's enabled curve texts asks for INOISE or
// ONOISE: by name, or (PSPICE to the program's own dialect, with a context
// that has definitions) through the definitions it uses.
bool AcNoiseLineNeeded(CThread* context, int dialect, const std::vector<std::string>& curveTexts);

// Appends a model's parameter text in the dialect's form: "(" ... ")" with
// the ")" before a trailing ";" comment (PSPICE, SPICE3, the program's own
// and the two codes above it), upper case without parentheses (SPICE2G: the
// parameter text itself is upper-cased), unchanged (HSPICE).
void AppendModelParams(std::string& out, std::string& params, int dialect);

// Puts a blank after the "+" of every "+LABEL" (any case).
void SeparateLabelKeyword(std::string& text);

// Made-up node names. The counter is the program's one counter of made-up
// names, cleared when an export starts.
void ResetUniqueNodeCounter();
// A name that `isNodeName` refuses: SPICE2G bare numbers from `firstFreeNode`,
// other dialects the prefix and a number from 1; numbering continues from
// the counter when it is not 0.
std::string MakeUniqueNodeName(int dialect, std::string_view prefix, int firstFreeNode,
                               const std::function<bool(const std::string&)>& isNodeName);
// The same over the context's node names of the group; SPICE2G numbers
// start after the highest numbered node.
std::string MakeUniqueNodeName(CThread& context, int dialect, std::string_view prefix, int group);

// Finds the keyword (any case) at the text start or after a blank or "(",
// followed by a blank or "="; line ends in the text become blanks first.
// Found: name=value (the value runs to a blank outside braces) goes to
// `pair` when shorter than kMaxModelPairLength, a ")" that closes nothing of
// it dropped; then the pair is replaced by `replacement` when given, or
// removed with its following blanks when `remove` is set. Not found: a
// replacement is appended after a blank and `pair` is empty. Returns the
// position of the keyword, or npos.
std::size_t ExtractModelKeyword(std::string& text, std::string_view keyword, std::string* pair, bool remove,
                                const std::string* replacement = nullptr);

// The parameter's trimmed value text, or the default written "%lg" with the
// zeros after a decimal point removed. A parameter named without "=" is
// message 11900 and gives 15055; else 0.
int GetModelParamText(CThread* context, std::string_view modelText, std::string& value, std::string_view name,
                      double defaultValue);

}  // namespace orvx
