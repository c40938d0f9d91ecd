// User parts written into a part library: each part is classified by where
// its fitted slots lie in the test circuit, then written as one model
// statement (all slots on one model) or from a generated copy of its test
// circuit as a macro file or a SPICE subcircuit (all slots in one macro
// instance). The circuit documents and the netlist export live above this
// layer and are reached through the part-circuit host, whose headless
// default knows no slot places, so every user part is reported as neither.
// Also here: the command's run (proposed path, file dialog, components).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "tools/model/mdl_part_files.h"
#include "tools/model/user_part_runner.h"

namespace orvx {

struct ComponentDef;

inline constexpr int kComponentTypeMacro = 22;

// Where a fitted slot lies in its bound test circuit.
struct MdlSlotPlace {
  enum Kind { kOther, kModelParameter, kAttribute };
  Kind kind = kOther;
  int macroIndex = 1;  // 1 the top-level circuit, 2 and up a macro instance
  std::string macroName;
  int macroComponentType = 0;  // the instance's component type (22 a macro)
  std::string modelName;       // the model (of an attribute slot: its part's)
  int modelType = -1;
  std::string partName;  // attribute slots: the part
  // Components placed directly in the instance that use modelName.
  int componentsWithModel = 0;
};

// What writing a user part needs of the circuit documents and the export.
class MdlPartCircuitHost {
 public:
  virtual ~MdlPartCircuitHost() = default;
  // Where a bound slot lies: false when that is not known.
  virtual bool SlotPlace(MdlCircuitDocument& /*document*/, const MdlSlot& /*slot*/, MdlSlotPlace* /*place*/) {
    return false;
  }
  // A model of the circuit found by type and name and read again: its
  // values and value texts (one per parameter of the type; "undefined" for
  // one not given). False when there is no such model.
  virtual bool ReadCircuitModel(MdlCircuitDocument& /*document*/, int /*modelType*/,
                                const std::string& /*name*/, std::vector<double>* /*values*/,
                                std::vector<std::string>* /*texts*/) {
    return false;
  }
  // Copies the test circuit (found in the data folders) under the first
  // free numbered name; an open circuit is saved under it instead. 0 with
  // the copy's path, or a code. The default copies the file and never
  // writes over an existing one.
  virtual int CopyTestCircuit(const std::string& circuitFile, std::string* copyPath);
  // Opens the copy hidden, marks it the model program's, points its limits
  // at the graph's analysis and generates it: 0 with the document, or a
  // code. Headless there is no simulator.
  virtual int OpenAndGenerateCopy(const std::string& /*copyPath*/, const MdlGraph& /*graph*/,
                                  MdlCircuitDocument** out) {
    *out = nullptr;
    return 15972;
  }
  // Writes one value into the generated copy (back annotation).
  virtual int BackAnnotate(MdlCircuitDocument& /*copy*/, const std::string& /*target*/,
                           const std::string& /*valueText*/) {
    return 0;
  }
  // The macro file of instance `macro`: its circuit window opened or made,
  // emptied, given the instance's section, shown (show) or closed, saved.
  // 0 with the macro's component definition, or a code.
  virtual int WriteMacroFile(MdlCircuitDocument& /*copy*/, int /*macro*/, const std::string& /*path*/,
                             bool /*show*/, const ComponentDef** /*definition*/) {
    return 15972;
  }
  // The instance's definition as SPICE subcircuit lines in the dialect,
  // library subcircuits expanded, without origin comments: 0 with the lines
  // and the macro's component definition, or a code.
  virtual int ExportMacroSubckt(MdlCircuitDocument& /*copy*/, int /*macro*/, int /*dialect*/,
                                std::vector<std::string>* /*lines*/, const ComponentDef** /*definition*/) {
    return 15972;
  }
  // Closes the copy unsaved and deletes it with its library index file.
  virtual void DiscardCopy(MdlCircuitDocument* copy, const std::string& copyPath);
  // A document of the file is open (it is closed by CloseOpenDocument).
  virtual bool IsOpenDocument(const std::string& /*path*/) { return false; }
  virtual void CloseOpenDocument(const std::string& /*path*/) {}
  // Question 15415 with the box "Overwrite all macros". Unset: no.
  virtual bool AskOverwriteMacro(const std::string& /*path*/, bool* /*overwriteAll*/) { return false; }
  // The entry of "MDL.cmp" for a macro the run wrote, in the group, named
  // after the macro file, like the macro's own definition. Null when it
  // cannot be made. The default is the model program's own entry.
  virtual ComponentDef* MakeMacroPartComponent(const std::string& group, const std::string& name,
                                               const ComponentDef& source, const std::string& memo);
};

MdlPartCircuitHost& GetMdlPartCircuitHost();
// Non-owning; null restores the headless host.
void SetMdlPartCircuitHost(MdlPartCircuitHost* host);

// The findings of a user part's classification.
struct MdlUserPartClass {
  bool singleMacro = false;
  bool singleModel = false;
  std::string modelName;
  int modelType = -1;
  int macroIndex = -1;
  int macroComponentType = 0;
};

// Binds each graph of the part to its test circuit and looks where its
// fitted slots lie; false (neither finding) when a graph cannot be bound.
bool ClassifyUserPart(CMDLDoc& doc, MdlPart& part, MdlUserPartClass* result);

// The program-wide state of the file dialog's "add to library" box.
bool& MdlAddPartsToLibrary();

// The user-part half of a library run (installed as writeUserPart).
class MdlUserPartWriter {
 public:
  // outputPath: the chosen library; onePart: the command writes one part.
  MdlUserPartWriter(CMDLDoc& doc, std::string documentPath, std::string outputPath, bool onePart, int dialect,
                    bool addToLibrary);
  MdlUserPartResult Write(MdlPart& part, int number, bool toSpice, std::string& library);
  // Saves "MDL.cmp" when the run made component entries for macros.
  void Finish();
  MdlPartFileHooks Hooks();

  int componentsMade = 0;

 private:
  MdlUserPartResult WriteSingleModel(MdlPart& part, const MdlUserPartClass& c, std::string& library);
  MdlUserPartResult WriteSingleMacro(MdlPart& part, const MdlUserPartClass& c, bool toSpice,
                                     std::string& library);
  void MakeMacroComponent(const MdlPart& part, const std::string& macroPath, const ComponentDef* source);

  CMDLDoc& doc_;
  std::string documentPath_, outputPath_;
  bool onePart_;
  int dialect_;
  bool addToLibrary_;
  MdlMacroOverwrite overwrite_;
};

// What the command's file dialog answers.
struct MdlPartFileChoice {
  std::string path;
  bool addToLibrary = false;
};
// The file dialog (template 2900): title text, proposed path; false unless
// OK. Unset: OK with the proposal.
using MdlPartFileDialog = std::function<bool(int titleText, const std::string& proposed, MdlPartFileChoice*)>;

// The proposed output path of the command: the document's path with
// "LIB", or for one user part held in one macro component its macro file
// name in the library folders.
std::string ProposedPartFilePath(CMDLDoc& doc, const std::string& documentPath, MdlPart* only, bool toSpice);

// MDL_CREATE_PART (only the part), MDL_CREATE_ALL_PARTS and MDL_TOSPICE:
// the dialog, the run, then with the box on the component entries and the
// master library. 0, or the run's code; 15055 when the dialog was left.
int CreatePartFiles(CMDLDoc& doc, const std::string& documentPath, MdlPart* only, bool toSpice, int dialect,
                    const MdlPartFileDialog& dialog, MdlPartFileHooks hooks = {});

// The three commands are enabled only while no fit runs, the document has
// a current part, no tool dialog is current, no live analysis is shown and
// no analysis is running.
bool MdlPartFileCommandsEnabled(const CMDLDoc& doc, bool toolDialogCurrent, bool liveAnalysisShown,
                                bool analysisRunning);

}  // namespace orvx
