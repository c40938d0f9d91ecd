// Probe functions and node names between SPICE dialects. Reading: texts not
// in the program's own dialect write probe suffixes (VM(1), VDB(2,3),
// IP(R1)) that become the expression language's functions (MAG(V(1)) ...).
// Writing: a tokenised line is translated for a target dialect: node names
// (numbers for SPICE2G, bracketed for PSPICE), function names and the probe
// suffix forms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvx {

class CThread;
class TokenLine;

// Flag of TranslateLineForDialect: PSPICE node names in square brackets.
inline constexpr int kTranslateBracketNodes = 0x1000;

// The PI constant written for the targets.
inline constexpr const char* kPiText = "3.14159265358979323846";

// Rewrites the probe token at `index` in place: "VDB" "(" "OUT" ")" becomes
// "DB" "(" "V" "(" "OUT" ")" ")". Tokens that are no probe stay. 0 or 15002.
int ProbeSuffixToFunction(TokenLine& tokens, int index);

// Every probe token of a text in function form, tokens joined each with a
// blank after it ("[" and "]" left out); nothing for ORVXSPICE text. 0 or
// the splitter's code. `converted`, when given, tells whether a probe token
// was rewritten.
int ConvertProbeFunctions(CThread& context, std::string& text, bool* converted = nullptr);

// The function name a target writes for a program name ("" when the name
// is the same): SPICE3 targets have 10 rows, the others 11 (LOG LOG10 and
// LN LOG among them). Applied once per token.
std::string_view TargetFunctionName(std::string_view name, int target);

// What an export of a line needs besides the target dialect.
struct DialectExport {
  int target = 0;          // 19601 to 19605
  int flags = 0;           // kTranslateBracketNodes
  bool exportMode = false;  // writing a netlist for another program
  bool powerWritten = false;  // set when a POWER function was written
};

// ExportNodeName: the name a node token is written with; true when the
// token names a node.
bool ExportNodeName(CThread& context, std::string& out, std::string_view token, int scope, bool dFunction,
                    const DialectExport& options);

// The context's token line translated for the target; none when memory
// runs out.
std::optional<std::string> TranslateLineForDialect(CThread& context, int scope, DialectExport& options);

// The export name of a node number (the netlist exporters register theirs);
// by default the node's first name, or the number.
using NodeExportNamer = std::function<std::string(CThread&, int number)>;
NodeExportNamer SetNodeExportNamer(NodeExportNamer namer);

}  // namespace orvx
