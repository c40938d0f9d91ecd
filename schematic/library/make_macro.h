// Make Macro: the part of a schematic page enclosed by the selection box
// becomes a macro circuit file of its own (every connection crossing the
// box edge a pin label there), an auto-macro definition in Macro.cmp, and
// one component of that definition in its place. No windows here: the
// circuit window asks for the file name and shows the result.
#pragma once

#include <string>
#include <vector>

#include "circuit/component_def.h"

namespace orvx {

class CCirDoc;
struct ComponentItem;

inline constexpr const char* kMacroLibraryName = "Macro.cmp";
inline constexpr const char* kMacroGroupName = "Macros";

// Messages of the command.
inline constexpr int kMsgWireOnBoxEdge = 12501;
inline constexpr int kMsgReplaceMacroDef = 12502;
inline constexpr int kMsgMacroDefInUse = 12504;
inline constexpr int kMsgMacroBlockEmpty = 12505;
inline constexpr int kMsgMacroIsOwnFile = 12516;
inline constexpr int kMsgMacroFileInvalid = 12517;
inline constexpr int kMsgReplaceMacroFile = 13655;

// What the command needs of the windows above it.
class MakeMacroHost {
 public:
  virtual ~MakeMacroHost() = default;
  // A choice among several node-name texts that name the node a pin
  // carries: the index of the one taken, -1 for none.
  virtual int ChooseNodeName(const std::vector<std::string>& /*names*/) { return -1; }
  // Whether a document of that path is open; closes it without saving.
  virtual bool IsDocumentOpen(const std::string& /*path*/) { return false; }
  virtual void CloseDocument(const std::string& /*path*/) {}
  // Re-reads the definitions of the macro document's first visible section
  // in a simulation context of its own, so that a macro whose statements
  // cannot be read is never written: 0, or the code that stops the command.
  virtual int RegenerateDefinitions(CCirDoc& macro) = 0;
};

// A coordinate rounded to the grid: 8 x (v / 8 cut toward zero, plus 1
// when the remainder is 4 or more).
int RoundToMacroGrid(int v);

// The definition an auto-macro component uses: `existing` cleared and
// reused (its group kept), else a new one in the library of that file
// (loaded, or made empty) under the group of that name. Label offsets
// (24, 24, -24, 24), Mask bit 0x80, the kind, the auto-macro shape and
// `pinCount` pins. 0, or kErrOutOfMemory. *libraryIndex: the index of its
// library among the loaded ones.
int CreateAutoMacroDef(ComponentDef* existing, const char* libraryFile, const char* groupName, const char* name,
                       int type, int pinCount, ComponentDef** out, int* libraryIndex);

// The file name first offered: the circuit's own title with ".MAC", in
// the first library folder.
std::string ProposeMacroFileName(const CCirDoc& source);

// Whether the source has something for the command to act on: a selection
// box on the current page and something selected there.
bool CanMakeMacro(const CCirDoc& source);

struct MakeMacroResult {
  std::string path;                    // the macro file written
  ComponentItem* component = nullptr;  // the macro component in the source
  const ComponentDef* definition = nullptr;
};

// Makes the macro from the source's selection into the file (extension
// "MAC" added when it has none; a bare name goes into the first library
// folder). Every failure is reported here and undone: the source is left
// as it was and nothing written. 0 when done; kErrAlreadyReported after a
// failure, a refusal (No to a question) or nothing to act on.
int MakeMacroFromSelection(CCirDoc& source, std::string fileName, MakeMacroHost& host, MakeMacroResult* result);

}  // namespace orvx
