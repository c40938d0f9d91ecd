// Where a macro part's macro comes from and the parameters it declares:
// the ".PARAMETERS(...)" statement of the macro circuit (a section of the
// part's own circuit, or the macro file its FILE names), which the
// attribute dialog keeps the part's "Param:" attributes in step with.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CCirThread;
struct ComponentItem;

struct MacroSource {
  // The macro circuit was read: its declared parameters count (also none).
  bool read = false;
  // The source line ("Source: Local Macro located in Section %s", ...).
  std::string sourceLine;
  // "NAME" or "NAME=DEFAULT", in the statement's order.
  std::vector<std::string> declared;
  // The help of its parameters: the '.HELP NAME "text"' statements of the
  // macro circuit (name, text without its quotes), in their order.
  std::vector<std::pair<std::string, std::string>> help;
};

// The '.HELP NAME "text"' statements of the section (its grid texts, then
// the lines of its text pages).
std::vector<std::pair<std::string, std::string>> MacroParameterHelp(const CCirThread& macro, int section);

// The parameters a .PARAMETERS statement of the section declares (its grid
// texts, then the lines of its text pages); none without one.
std::vector<std::string> DeclaredMacroParameters(const CCirThread& macro, int section);

// Finds the macro the FILE text names (".MAC", then ".CIR" when it has no
// extension): a section of the circuit by that name, else the file; a
// file that cannot be read is looked for as a ".MACRO" statement of the
// circuit, else as a library's ".MACRO" statement ("Source: Global .Macro
// located at %s", the parameters read from the file it names), else
// "Source: Macro File not found" (nothing read). Errors while reading end
// the reading quietly; a macro whose file cannot be read counts as not
// read, so that the part keeps its parameters.
// The file a ".MACRO name file" statement of the model libraries names for
// the macro, "" when no library has it.
using LibraryMacroLookup = std::function<std::string(const std::string& name)>;
MacroSource FindMacroSource(const CCirThread& circuit, const std::string& circuitPath,
                            const std::string& file, const LibraryMacroLookup& inLibraries = {});

// Keeps the part's "Param:" attributes in step with the declared
// parameters: a parameter the part lacks gets its attribute with the
// default (name and value shown when `showNew`), attributes of parameters
// no longer declared go, and when any are declared PACKAGE, COST and POWER
// move to the end of the list. Nothing changes when the source was not
// read. False when memory ran out (the list as far as it came).
bool SyncMacroParameters(ComponentItem& part, const MacroSource& source, bool showNew);

}  // namespace orvx
