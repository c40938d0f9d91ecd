// Parameters of a macro instance: the ".PARAMETERS(...)" statement of the
// macro declares them (a name, or a name with a default after "="); the
// instance supplies values by its "Param:<name>" attributes or positionally
// in the text of a ".MACRO" statement or library entry. Each value is passed
// into the instance's scope as a passed parameter.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CThread;
struct DrawingItem;

struct MacroParameters {
  std::string listText;               // the list as written, for messages
  std::vector<std::string> declared;  // "NAME" or "NAME=DEFAULT"
  int found = 0;                      // a .PARAMETERS statement was met
  std::vector<std::string> supplied;  // positional values
  int defaultsUsed = 0;               // positions beyond the supplied values
};

// Text kinds FindParametersStatement looks at: any, or only the grid texts
// whose place has the given place kind.
inline constexpr int kAnyTextKind = -1;

// FindParametersStatement: the .PARAMETERS statement among the active grid
// texts of `scope`; a second one is 10875, a statement without a closed
// parenthesised list 10872 (both 15055). 0 also when none is found.
int FindParametersStatement(CThread& context, int textKind, int scope, MacroParameters& parameters,
                            DrawingItem* part);
// PassMacroParameters: the value of each declared parameter (positional,
// else the part's "Param:<name>" attribute, else the default) substituted in
// the part's scope and added to `scope` as a passed parameter; a parameter
// without value is 10871 (15055).
int PassMacroParameters(CThread& context, MacroParameters& parameters, bool positional, DrawingItem& part,
                        int sourceIndex, int scope);
// SetMacroParamAttributes: "$.P <name>" with the default (or "0") and, when
// a value was given, "$XP <name>" with it, both flagged 0x8000.
void SetMacroParamAttributes(CThread& context, const MacroParameters& parameters, DrawingItem& part,
                             bool positional);
// ReportParameterMismatch: the message with the part as place and the lines
// "Parameters required" and "Parameters supplied".
void ReportParameterMismatch(CThread& context, DrawingItem& part, const std::string& required, int messageId,
                             const char* argument);
// With positional values: 10873 (15055) when the values supplied and the
// defaults used do not add up to the declared parameters.
int CheckSuppliedCount(CThread& context, const MacroParameters& parameters, DrawingItem& part);
// BuildParamsAttributeText: "PARAMS: A=1 B " from the top level's
// .PARAMETERS statement; empty without one. 0 or 15055 (10875, 10872).
int BuildParamsAttributeText(CThread& context, std::string& out);

}  // namespace orvx
