// Netlist generation: one section of a circuit or text document becomes the
// engine's circuit inside a simulation context. The driver (generate,
// generate2, the component loop), the selection and set-up of a section, the
// dispatch of dot commands in circuit texts, the reading of definition texts
// and embedded SPICE blocks, and the clearing of generated data.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "engine/context/run_messages.h"
#include "engine/devices/modes.h"

namespace orvx {

class CThread;
class CCirThread;
class CTextFile;
struct IfBlockState;
struct GridTextItem;
struct DrawingItem;

// ---- flags
inline constexpr int kGenFromWorker = 4;
inline constexpr int kGenHoldTopDocument = 128;
inline constexpr int kGenTool = 132;
inline constexpr int kGenClearGroundWarning = 0x80;
inline constexpr int kGenMacroFlag = 0x08;
inline constexpr int kBeginKeepNodes = 0x20;
inline constexpr int kBeginDefinitionsOnly = 0x40;
inline constexpr int kSetUpModels = 0x02;

// ---- result codes and messages of generation
inline constexpr int kMsgNoGroundSchematic = 10831;
inline constexpr int kMsgNoGroundText = 10838;
inline constexpr int kMsgNoComponentType = 10887;
inline constexpr int kMsgDuplicatePartNames = 10906;
inline constexpr int kMsgChangedPartNames = 10828;
inline constexpr int kMsgSmoothingRange = 10851;
inline constexpr int kMsgPendingNodeError = 10860;
inline constexpr int kMsgEndMeasureAlone = 11039;
inline constexpr int kMsgMeasureBlockLine = 11036;
inline constexpr int kMsgMeasureBlockOpen = 11037;
inline constexpr int kMsgIfBlockOpen = 11353;
inline constexpr int kMsgEndSpiceInInclude = 10821;
inline constexpr int kMsgEndSpiceInSubckt = 10822;
inline constexpr int kMsgSpiceWithoutEnd = 10823;
inline constexpr int kMsgEndSpiceAlone = 10824;
inline constexpr int kMsgSpiceInSpice = 10825;

// ---- status prompts
inline constexpr int kPromptExpandMacros = 17902;
inline constexpr int kPromptDigital = 17905;
inline constexpr int kPromptVoltageLoops = 17906;
inline constexpr int kPromptMeasurements = 17908;
inline constexpr int kPromptClearing = 17909;
inline constexpr int kPromptCouplings = 17915;
inline constexpr int kPromptInitialConditions = 17919;

// ---- groups of ClearGenerated
inline constexpr unsigned kClearReading = 0x001;
inline constexpr unsigned kClearDefinitions = 0x002;
inline constexpr unsigned kClearMacros = 0x004;
inline constexpr unsigned kClearRenumber = 0x008;
inline constexpr unsigned kClearItems = 0x010;
inline constexpr unsigned kClearDocuments = 0x020;
inline constexpr unsigned kClearModels = 0x040;
inline constexpr unsigned kClearRunValues = 0x080;
inline constexpr unsigned kClearRecords = 0x100;
inline constexpr unsigned kClearPaths = 0x200;
inline constexpr unsigned kClearShowLevel = 0x400;
inline constexpr unsigned kClearAll = 2047;
inline constexpr unsigned kClearAllKeepNodes = 2039;
inline constexpr unsigned kClearAfterGenerate = 0x21;

// ---- the driver
// CThread::generate: 0, 15055 (reported), 15056 (stopped by the user) or a
// message number the caller reports.
int generate(CThread& context, int section, int flags);
// CThread::generate2: the body of generate.
int generate2(CThread& context, int flags);
// CThread::MainGenLoop: the components of the section; counts the real ones.
int MainGenLoop(CThread& context, int* realComponents);
// 27 when Esc was pressed since the last poll; other keys waiting before it
// are discarded (only key input is taken from the queue).
int PollEscapeKey();
// The analysis preference "Smoothing Fraction" into the context; 0, 15055
// or 15002.
int ReadSmoothingFraction(CThread& context);
// The top document held for a modal tool that needs a generated circuit:
// its context 0, generated on the first hold; null when there is none.
CThread* AcquireGeneratedTopDocument();
void ReleaseGeneratedTopDocument(CThread* document, int refresh);
// The same hold under the names the optimizer's opener uses: Begin gives the
// held context or null (an analysis outside a dynamic mode already holds its
// circuit); End with refresh 1 lets a changed schematic recompute its live
// analysis.
inline CThread* BeginNetlistHold() { return AcquireGeneratedTopDocument(); }
inline void EndNetlistHold(CThread* document, int refresh) { ReleaseGeneratedTopDocument(document, refresh); }
// The document layer tells which context 0 is the top document's, how it
// runs its analysis and closes analysis windows (headless: none).
struct TopDocumentHooks {
  CThread* (*topDocument)() = nullptr;
  bool (*runOnDemand)() = nullptr;
  bool (*analysisTargetSet)() = nullptr;
  int (*runAnalysis)(CThread& document) = nullptr;
  int (*firstVisibleSection)(CThread& document) = nullptr;
  bool (*targetHasPlot)(CThread& document) = nullptr;
  void (*closeAnalysisWindows)(CThread& document) = nullptr;
  void (*circuitEdited)(CThread& document) = nullptr;
};
void SetTopDocumentHooks(const TopDocumentHooks& hooks);

// ---- program-wide state of generation (one generation at a time)
struct GenerationGlobals {
  int renameRequest = 0;
  std::string notes;  // warnings for the circuit listing
  int sectionSelection = 0;
  int otherSection = 0;
  int analysisKind = kAnalysisTransient;
  int instanceTempWarned = 0;
  std::atomic<int> busyCounter{0};  // the main frame's busy counter
  int deviceLineSwitch = 0;
};
GenerationGlobals& Generation();
// Messages delivered since the start of generate2.
int GenerationMessageCount();

// ---- section selection and set-up
int SelectSectionForGenerate(CThread& context, int section);
int SelectSectionForPaste(CThread& context, int section);
int GenerateSection(CThread& context, int section, DrawingItem* single, int flags);
int BeginGenerate(CThread& context, int flags);
int SetUpSectionTexts(CThread& context, int flags);
// Clears the read marks of the text pages of every open document.
void ClearTextPageReadMarks();
// Removes the statement records a reading of a schematic's text pages left
// among its grid texts: each reading makes its own, and the circuit itself
// never holds them.
void RemoveTextPageStatements(CThread& context);
void ClearPageReadMarks(CThread& context);
int ValidateGridTextNames(CThread& context, int section, int flag);

// ---- dot commands
// 1 when the line was taken (handled or skipped in this mode); *result gets
// the reader's code.
int DispatchDotLine(CThread& context, std::string_view line, const SourcePos& place, int depth,
                    int definitionsOnly, int* result);
int ReadGridTextDotLines(CThread& context, int kind, int level, int definitionsOnly);
GridTextItem* AddTextLineItem(CThread& context, std::string_view line, int sourceIndex, int level,
                              int section, int page, int lineNumber, int* result);
int ReadInitialConditionLines(CThread& context);

// ---- definition texts
// CDefineTable::ReadTextSource.
int ReadTextSource(CThread& context, CTextFile& source, int level, int definitionsOnly);
int ReadSectionTextPages(CThread& context, int level, int definitionsOnly);
// An include file named outside a text (a grid text): found in the library
// folders, added to the section's include list and read; 15055 after a
// reported failure to open it.
int ReadIncludedDefinitions(CThread& context, const std::string& name, int level, int definitionsOnly);
// CDefineTable::ReadProgramInclude: "ORVX.INC" of the program folder.
int ReadProgramInclude(CThread& context, int definitionsOnly);
int ReadMeasureLibrary(CThread& context);
std::string ProgramIncludePath();
std::string MeasureLibraryPath();
int AddDocumentLibrary(CThread& context);
int AddDefaultLibrary(CThread& context);
// CThread::AddLibrary: registers a model library once (same path, level).
int AddLibrary(CThread& context, const std::string& path, int level, int global);
int ReadEmbeddedSpiceBlock(CThread& context, CTextFile& source, int level, int endAllowed, int skipDevices,
                           IfBlockState& conditions);

// ---- clearing
void ClearGenerated(CThread& context, unsigned flags);
void ResetGenerated(CThread& context, int full);
// Frees the definitions generation made for the circuit's device lines
// (ClearGenerated does, with its items and records).
void RemoveMarkedComponents(CThread& context);
// Before a context's circuit is generated again in a run: its devices,
// bound models, matrices and what generation made of the text and macros
// (documents, views and shown run values stay). Nothing when the context
// holds no devices.
void FreeGeneratedCircuit(CThread& context);
void RemoveGeneratedGridTexts(CThread& context);

}  // namespace orvx
