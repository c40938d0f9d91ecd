// Writing the parts of a model program document as things the simulator
// uses: .MODEL statements in a text library for the built-in part types,
// and, through the test-circuit writer, models or subcircuits of user
// parts. The library is built whole and written at the end through a
// temporary file and one rename, so every end of a run leaves a finished
// file with its header and dialect trailer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/model/mdl_document.h"

namespace orvx {

struct ComponentDef;

inline constexpr int kMsgMdlOverwriteFile = 15415;
inline constexpr const char* kMdlComponentLibrary = "MDL.cmp";

// What a user part's writer reports for one part.
enum class MdlUserPartResult {
  kWritten,         // model or subcircuit text appended
  kNotClassified,   // neither a single macro nor a single model
  kGenerateFailed,  // the test circuit could not be generated
  kEndRun,          // the test circuit copy failed: the run ends
};

struct MdlPartFileHooks {
  // Asked with the path when the library exists (message 15415); No: the
  // run writes nothing into it. Unset: yes.
  std::function<bool(const std::string& path)> askOverwrite;
  // A line for the error bar. Unset: the report host's error window.
  std::function<void(const std::string& text)> errorBar;
  // Opens the written library as a document. Unset: the document
  // service's open (nothing headless).
  std::function<void(const std::string& path)> openDocument;
  // The test-circuit half of a user part: appends its text to library.
  // Unset: every user part counts as not classified.
  std::function<MdlUserPartResult(MdlPart& part, int number, bool toSpice, std::string& library)> writeUserPart;
};

struct MdlPartFileRun {
  int partsWritten = 0;
  bool libraryWritten = false;
  std::vector<std::string> messages;  // what went to the error bar
};

// The proposed library path: the document's path with the extension "LIB".
std::string MdlLibraryPathOf(const std::string& documentPath);
// A part's macro file name: "\", "/" and ":" changed to "_", plus ".mac".
std::string MdlMacroFileNameOf(const std::string& partName);
// The overwrite answer for the macro files of one run: an existing file is
// asked about (message 15415 with the box "Overwrite all macros") until an
// answer of yes with the box ticked replaces every later one unasked.
class MdlMacroOverwrite {
 public:
  using Ask = std::function<bool(const std::string& path, bool* overwriteAll)>;
  bool MayWrite(const std::string& path, bool exists, const Ask& ask);

 private:
  bool all_ = false;
};
inline constexpr const char* kOverwriteAllMacrosText = "Overwrite all macros";

// Renames the outermost subcircuit of an exported definition: ".SUBCKT" and
// ".ENDS" lines at nesting depth 0 carry the part name, blanks as "_".
void RenameOutermostSubckt(std::vector<std::string>& lines, const std::string& partName);

// Writes the given part (or every part, numbered from 1) into the library
// at path, in dialect (ambiguous or unknown dialects write as PSPICE; the
// trailer names the same dialect). 0 or the write's code (reported).
int WriteModelProgramParts(CMDLDoc& doc, const std::string& path, MdlPart* only, bool toSpice, int dialect,
                           const MdlPartFileHooks& hooks, MdlPartFileRun* run = nullptr);

// One entry of "MDL.cmp" (loaded when it exists) in the group: the name,
// the kind, shape, pins and pin layout of source, the memo when set, and
// the mark of the model program's parts. Null when it cannot be made.
ComponentDef* MakeModelProgramComponent(const std::string& group, const std::string& name,
                                        const ComponentDef& source, const std::string& memo);

// Component entries in "MDL.cmp" (loaded when it exists) for the given part
// or every part whose name is not empty and not yet a component name, in
// the group named after the output file's title, shaped like the component
// of the part's model type (a user part: the model type or the macro the
// run wrote); the library is saved as version 10.0 with a rebuilt index
// when entries were made. The output file is added to the master library
// "nom.lib" unless it is there. The count made, or -1 when the library
// cannot be had.
int MakeModelProgramComponents(CMDLDoc& doc, const std::string& outputPath, MdlPart* only);

}  // namespace orvx
