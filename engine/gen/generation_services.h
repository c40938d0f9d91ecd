// What netlist generation calls in subsystems that sit beside it or come
// later: the definition tables and macro expansion, model statements and
// libraries, the SPICE text reader of whole documents, the readers of single
// dot commands, the passes after the component loop, and what it asks of the
// documents and windows above. Every member has a headless default; the
// subsystems that own a service override it and register the whole at
// start-up, tests register recorders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
struct PlaceRecord;
struct SourcePos;
struct ComponentItem;
struct DrawingItem;

// The passes of the driver that belong to other parts of generation and of
// the run (device fix-ups, topology checks, expression compilation, the
// digital set-up, measurements, vectors). The driver calls them in its fixed
// order; a pass returns 0 or a result code (15055 once reported).
enum class GenPass : int {
  kConvertExpressionInductors,
  kResolveCouplings,
  kConvertExpressionCapacitors,
  kCompileFunctionSourceExpressions,
  kAddShuntCapacitors,
  kAddShuntResistors,
  kAddSourceResistors,
  kBindTransferFunction,
  kBindCurrentSwitches,
  kBuildDigital,
  kResolvePolynomialControls,
  kLinkLossyLines,
  kBindWDevices,
  kAssignStateSlots,
  kReadMeasureDefinitions,  // argument: the section, mode 2
  kSetUpMeasurements,
  kApplyTextAnalysisCommands,
  kCompileDeviceExpressions,
  kCheckCoreInductors,
  kCheckCoupledInductors,
  kWarnPartNodeNames,
  kFixUpNodeTable,
  kCheckVoltageLoops,
  kCheckPathToGround,
  kFreePolynomialControlNames,
  kPrepareFunctionDerivatives,
  kWriteListing,  // argument: the result so far
  kWarnNoACSource,
  kCopyDefinitionValues,
  kReadInitialConditionLine,
  kCheckNodeConnections,  // argument: the floating-node check option
  kApplyTextNumberFormat,
  kSetPModelKinds,
  kApplyTextTemperature,
  kEvaluateFormula,
  kEvaluateFormulaObjects,       // argument: the scope (0: the top level); its formula objects
  kBindGridTexts,                // argument: the scope (0: the top level); its node-label texts
  kFixUpEmbeddedNodes,           // argument: the level; numbers the nodes of new items
  kCompileWarningConditions,     // the .WARNING conditions, before the device expressions
  kReadMeasureDefinitionsEarly,  // argument: the section, mode 1 (after the function sources)
  kFreeWarningRecords,           // the .WARNING records of the previous run
  kFreeUnownedWarningTexts,      // warning texts no .WARNING record owns
  kClearMeasures,                // the .MEASURE records and kept statements, with the definitions
  kCount
};

// The engine's own handler of a pass, used by the default RunPass; a pass
// without one does nothing. Registered at start-up, before any generation.
using GenPassHandler = int (*)(CThread& context, int argument);
void RegisterGenPass(GenPass pass, GenPassHandler handler);
GenPassHandler FindGenPass(GenPass pass);

// Readers of single dot commands that other parts of the reader provide.
enum class SetUpReader : int {
  kArrayOrVar,
  kParam,  // .PARAM and .FUNC
  kMeasure,
  kMeasureInBlock,
  kBeginMeasure,
  kWarning,
  kTrOrReltol,
  kPath,
  kHelp,
  kInclude,
  kOtherCommand,  // dot commands of text documents noted for schematics
  kDeviceLine,    // a device line of an embedded SPICE block
  kInitialCondition,
  kCount
};

// The owner's reader of a kind of dot command, used by the default
// ReadDotCommand before its own; registered at start-up.
using SetUpReaderHandler = int (*)(CThread& context, std::string_view line, const PlaceRecord& place);
void RegisterSetUpReader(SetUpReader reader, SetUpReaderHandler handler);
// The place a reader is handed, as the statement readers take it.
SourcePos AsSourcePos(const PlaceRecord& place);

// The expression texts of the analysis document that are expanded ahead of
// a run so that definition errors show before it starts.
struct AnalysisExpressionTexts {
  std::vector<std::string> quiet;  // its first 14 stored texts: errors not shown
  std::vector<std::string> shown;  // its 3 further texts and the two of each curve row
};

class IGenerationServices {
 public:
  virtual ~IGenerationServices() = default;

  // ---- definitions, models, libraries, macros
  // CThread::ResetSections: forgets the generated data of a section (-1 all).
  // The default is the one implementation (ResetSections in
  // regenerate_sections.h); recorders override it.
  virtual void ResetSections(CThread& context, int section);
  // CThread::ResetReadingState: include stack, conditional state, the
  // measurement block and line buffers; 0 or a code.
  virtual int ResetReadingState(CThread& context);
  // CDefineTable::ReadParametersLine into the current section's table.
  virtual int ReadDefinitionLine(CThread& context, std::string_view line, int mode, const PlaceRecord& place);
  // CDefineTable::Finish.
  virtual int FinishDefinitions(CThread& context, int flags, int final);
  // CDefineTable::Clear of the current section.
  virtual void ClearDefinitions(CThread& context);
  // Marks the section's text pages that hold conditional text.
  virtual void MarkConditionalPages(CThread& context, int section);
  // Opens the pseudo-source "'GLOBAL'" over the program's include file.
  virtual int OpenGlobalSource(CThread& context, const char* name);
  // CThread::SubstituteDefinitions in place, with a mode.
  virtual int SubstituteDefinitions(CThread& context, std::string& line, int mode);
  // CThread::CleanFileName of a library name.
  virtual void CleanFileName(std::string& name);
  // CThread::CheckSymbolName.
  virtual int CheckSymbolName(CThread& context, std::string_view name, int options);
  virtual int ReadModelStatement(CThread& context, std::string_view text, const PlaceRecord& place);
  virtual void FreeModels(CThread& context);
  virtual int ApplyOptionLines(CThread& context, int topLevel);
  virtual int ExpandMacros(CThread& context, int flags, DrawingItem* single);
  // CThread::genspice_processfile: a text document's SPICE text. The default
  // is the one implementation (ProcessSpiceDocument in engine/gen/text_run.h).
  virtual int ProcessSpiceText(CThread& context);
  // CThread::RegenerateSections (section or -1, SPICE-text flag, force flag);
  // the default is the one implementation in regenerate_sections.h.
  virtual int RegenerateSections(CThread& context, int section, int spiceText, int force);
  // The model library list (0 the libraries of the circuit) is freed.
  virtual void FreeLibraryList(CThread& context, int list);
  // The remembered file searches are forgotten (core/files/file_search.h).
  virtual void ResetPathCache();
  // The document's generation time stamp becomes the current time.
  virtual void StampGenerationTime(CThread&) {}
  virtual void FreeMacroInstances(CThread& context);
  // ApplyGlobalSettings (the .OPTIONS table) into the context.
  virtual void ApplyGlobalSettings(CThread& context, int flag);
  virtual void ClearGivenOptionMarks();
  virtual int BindModelByName(CThread& context, ComponentItem& part);

  // ---- other parts of the reader and the run
  virtual int RunPass(CThread& context, GenPass pass, int argument);
  virtual int ReadDotCommand(CThread& context, SetUpReader reader, std::string_view line,
                             const PlaceRecord& place);
  // The generation callback of a component type (0 when the type has none).
  virtual int GenerateComponent(CThread& context, ComponentItem& part, int type);

  // CThread::LookupNodeName of "0" at the top level when no node is
  // registered yet, so node 0 is the ground. A SPICE text that named the
  // ground node (0 or GND) on a line has its ground.
  virtual void RegisterGroundNode(CThread& context);
  // The component forgets the device record bound to it.
  virtual void UnbindComponent(CThread&, ComponentItem&) {}
  // Usage statistics of component types and of real components.
  virtual void CountTypeUsage(int) {}
  virtual void RecordRealComponents(int) {}
  // The .WARNING records of the previous run; texts no record owns.
  virtual void FreeWarnings(CThread& context);
  virtual void FreeUnownedWarningTexts(CThread& context);

  // The model binding record (kind 3, option words, GMIN, TEMP, name).
  virtual void ResetModelBinding(CThread&) {}
  // Removes the attributes generation added to components (kind 128).
  virtual void RemoveGeneratedAttributes(CThread&) {}
  // Clears the read marks of the text pages of every open document (under
  // the document-list lock).
  virtual void ClearOpenTextPageReadMarks() {}

  // What later subsystems keep in a group of ClearGenerated (0x001 has
  // part 0, early, and part 1, the reading state, late).
  virtual void ClearGroup(CThread&, unsigned /*group*/, int /*part*/) {}
  // Empties the parameter pairs of every macro instance.
  virtual void ClearInstanceParameters(CThread&) {}
  virtual int FirstVisibleSection(CThread& context);

  // ---- documents, windows and program state
  // Varied parameters of worst-case, sensitivity and transfer-function runs.
  virtual bool HasVariedParameters(CThread&) { return false; }
  // The "Inertial Cancellation" preference, copied into the run (the
  // registered run preferences; 1 without them).
  virtual int InertialCancellation();
  // The "Add Parentheses To Define" preference (1 without registered run
  // preferences).
  virtual int AddParenthesesToDefine();
  virtual bool RunInProgress() { return false; }
  // The component attribute dialog is running (process-wide): by default
  // the flag its opening sets (SetAttributeDialogOpen).
  virtual bool AttributeDialogOpen();
  // The analysis document's expression texts (none without a document).
  virtual AnalysisExpressionTexts AnalysisTexts(CThread&) { return {}; }
  // The context runs for an analysis (its measurement blocks and the
  // program's measurement library are read).
  virtual bool AnalysisObjectExists(CThread&);
  // A run of an analysis is in progress (set by the run's preparation):
  // generation for its cases keeps the run's measurement records.
  virtual bool AnalysisRunActive(CThread&);
  virtual bool UsageCountingSuspended() { return false; }
  virtual bool NoPolling() { return false; }
  virtual int AnalysisKind() { return 0; }
  virtual int TextRunCommand() { return 0; }
  // The analysis preference "Smoothing Fraction" and its on switch.
  virtual std::string SmoothingFractionText() { return "0.1"; }
  virtual bool SmoothingOn() { return false; }
  virtual bool GeneratedByWorker(CThread&) { return false; }
  // The rename-components dialog after a rename request: the runner the
  // window layer registers (SetRenameComponentsRunner); headless nothing.
  virtual void RunRenameDialog(CThread& context);
  // The preference switch of a warning ("Spice_Dup_Part_Name",
  // "Spice_Changed_Part_Name", "AC Signal Warning" ...): 1 shows it; the
  // message dialog may clear it. The default keeps one switch per name, on.
  virtual int* WarningSwitch(const char* name);
  // Closes the open documents the context opened only for generation (those
  // it owns); documents the user opened stay. The count closed.
  virtual int CloseGenerationDocuments(CThread& context);
  virtual void ShowLevel(CThread&, int) {}
  // The circuit view learns the pages of a macro instance just expanded (its
  // level can then be shown); headless nothing is shown.
  virtual void NoteInstancePages(CThread&, int /*scope*/) {}
  virtual void ForgetDragObjects(CThread&) {}
  // The folder of the program files ("ORVX.INC").
  virtual std::string ProgramFolder();
  // The file of the context's document; empty for an unsaved one. A text
  // deck's own .MODEL lines are found through it (the document is the first
  // model library of its run).
  virtual std::string DocumentPath(CThread& context);
  virtual bool DocumentHasView(CThread& context);
  // The document's active view shows values of a run.
  virtual bool ViewShowsRunValues(CThread&) { return false; }
  virtual void SetAnalysisTarget(CThread&, int /*section*/) {}

  // ---- the passes after the component loop (fix-ups, topology checks)
  // The preference "Add DC Path To Ground".
  virtual bool AddDcPathToGround() { return false; }
  // The schematic document shows the run in dynamic AC or DC mode.
  virtual bool DynamicAcDcMode(CThread&) { return false; }
  // A loop of voltage sources was found: when the transfer-function
  // analysis is armed it notes the loop and true is returned (no message).
  // The default asks the note the transfer function registered.
  virtual bool NoteTransferFunctionLoop(CThread& context);
  // A demonstration plays, or a batch run is in progress.
  virtual bool DemonstrationPlaying() { return false; }
  virtual bool BatchRunInProgress() { return false; }
  // Shows the error window when it is hidden.
  virtual void ShowErrorWindow(CThread&) {}
};

IGenerationServices& GenerationServices();
// Set while the attribute dialog runs: generation for the dialog looks at
// the circuit without failing on its errors or writing output files.
void SetAttributeDialogOpen(bool open);
// Non-owning; null restores the headless defaults.
void SetGenerationServices(IGenerationServices* services);

// Installs what the context calls back into generation for
// (engine/context/generation_calls.h): the section reset through the
// registered services, the current-probe insertion. Program start-up and
// every BeginGenerate.
void InstallGenerationCalls();
// What RunRenameDialog runs: the dialog over the context's schematic and the
// rename of its parts, before generation starts again. Null: nothing.
using RenameComponentsRunner = void (*)(CThread& context);
void SetRenameComponentsRunner(RenameComponentsRunner runner);

// The program's global settings put into a context (context, force); the
// shell registers it. Without one, ApplyGlobalSettings gives every option its
// default text.
using GlobalSettingsApplier = void (*)(CThread& context, int force);
void SetGlobalSettingsApplier(GlobalSettingsApplier applier);
// The transfer function's note of a voltage-source loop (null: none).
void SetTransferFunctionLoopNote(bool (*note)(CThread& context));

}  // namespace orvx
