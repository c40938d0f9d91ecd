/*
 * Gives the default behaviour of the generation services that the engine calls while it builds a
 * circuit. Most members forward to a free function or to data in the context, so the state changed
 * is the context's own. Other parts hook in at run time: handlers for passes and set-up readers go
 * into two tables indexed by enum, and single callbacks sit in atomic pointers. An empty slot is a
 * normal state and yields a built-in fallback, 0, false or no action. Callers reach the services
 * through GenerationServices(), which gives the installed object or the defaults, so a replacement
 * takes effect at the next call.
 */
#include "engine/gen/generation_services.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "engine/context/array_statement.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/generation_calls.h"
#include "engine/context/option_table.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/current_probes.h"
#include "engine/gen/expansion.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/options_statement.h"
#include "engine/gen/param_lines.h"
#include "engine/gen/regenerate_sections.h"
#include "engine/gen/text_run.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/dot_keywords.h"
#include "engine/spice/help_texts.h"
#include "engine/spice/model_statement.h"
#include "core/sys/global_locks.h"

namespace orvx {

void IGenerationServices::ResetSections(CThread& context, int section) {
  // The qualifier is needed: inside the member, the plain name would find the member itself, not
  // the namespace function. The same holds for the other orvx:: calls below.
  orvx::ResetSections(context, section);
}

int IGenerationServices::ResetReadingState(CThread& context) { return ResetSpiceReader(context); }

SourcePos AsSourcePos(const PlaceRecord& place) {
  SourcePos pos;
  // Only the PlaceRecord part is copied; whatever SourcePos adds keeps its default value.
  static_cast<PlaceRecord&>(pos) = place;
  return pos;
}

// Returns 0 without reading the line when the context has no definition table.
int IGenerationServices::ReadDefinitionLine(CThread& context, std::string_view line, int mode,
                                            const PlaceRecord& place) {
  CDefineTable* table = context.definitions;
  if (!table) return 0;
  // A string_view need not end in a null character, so the line is copied before c_str() is passed
  // on.
  const std::string text(line);
  return table->ReadDefinitionLine(text.c_str(), AsSourcePos(place), mode);
}
int IGenerationServices::FinishDefinitions(CThread&, int, int) { return 0; }

int IGenerationServices::InertialCancellation() { return Services::RunPreferences().InertialCancellation(); }
int IGenerationServices::AddParenthesesToDefine() {
  return Services::RunPreferences().AddParenthesesToDefine();
}

void IGenerationServices::ClearDefinitions(CThread& context) {
  // Only the section being generated loses its definitions; those of other sections are not asked
  // for here.
  context.ClearSectionDefinitions(context.generation.currentSection);
}
void IGenerationServices::MarkConditionalPages(CThread&, int) {}
int IGenerationServices::OpenGlobalSource(CThread&, const char*) { return 0; }
int IGenerationServices::SubstituteDefinitions(CThread&, std::string&, int) { return 0; }
// Strips blanks and tabs at both ends, then one pair of enclosing quotes. The order matters: with
// a blank still outside, the quotes would not be the first and last characters. Blanks inside the
// quotes stay, so ` "my lib.txt" ` becomes `my lib.txt` and `" a"` becomes ` a`.
void IGenerationServices::CleanFileName(std::string& name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  std::size_t i = 0;
  while (i < name.size() && (name[i] == ' ' || name[i] == '\t')) ++i;
  name.erase(0, i);
  // The size test keeps a lone quote, which is both front and back, from counting as a pair;
  // size() - 2 would wrap around for it.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
}
int IGenerationServices::CheckSymbolName(CThread&, std::string_view, int) { return 0; }
void IGenerationServices::FreeLibraryList(CThread& context, int list) {
  // Only list 0 is freed; a call with another number does nothing.
  if (list == 0) FreeContextLibraries(context);
}

// A .MODEL line of a grid text or text page goes into the list of the
// circuit's definitions row.
int IGenerationServices::ReadModelStatement(CThread& context, std::string_view text,
                                            const PlaceRecord& place) {
  SourcePos pos;
  static_cast<PlaceRecord&>(pos) = place;
  // The reader needs a place for the entry, but the caller gets only the result code.
  int entry = -1;
  return orvx::ReadModelStatement(context, context.definitionsRow, text, pos, 0, &entry);
}
void IGenerationServices::FreeModels(CThread&) {}
int IGenerationServices::ApplyOptionLines(CThread& context, int topLevel) {
  return ApplyOptionStatements(context, topLevel);
}
int IGenerationServices::ExpandMacros(CThread& context, int flags, DrawingItem* single) {
  return orvx::ExpandMacros(context, flags, single);
}
int IGenerationServices::ProcessSpiceText(CThread& context) { return ProcessSpiceDocument(context); }
int IGenerationServices::RegenerateSections(CThread& context, int section, int spiceText, int force) {
  return orvx::RegenerateSections(context, section, spiceText, force);
}
void IGenerationServices::FreeMacroInstances(CThread& context) { orvx::FreeMacroInstances(context); }
namespace {
std::atomic<GlobalSettingsApplier> g_settingsApplier{nullptr};
}  // namespace
void SetGlobalSettingsApplier(GlobalSettingsApplier applier) { g_settingsApplier.store(applier); }
// Without a settings store of its own every option takes its default text.
void IGenerationServices::ApplyGlobalSettings(CThread& context, int flag) {
  // The pointer is loaded once, so the test and the call use the same applier even if another
  // thread replaces it in between.
  if (GlobalSettingsApplier applier = g_settingsApplier.load())
    applier(context, flag);
  else
    ApplyDefaultOptions(context.options, flag);
}
void IGenerationServices::ClearGivenOptionMarks() { ClearOptionGivenMarks(); }
int IGenerationServices::BindModelByName(CThread& context, ComponentItem& part) {
  // The outcome comes back through the last argument; 0 stands if the binder writes nothing there.
  int code = 0;
  orvx::BindModelByName(context, -1, &part, kAttrIdModel, &code);
  return code;
}
namespace {
// Zero-initialised, so a pass nobody registered has a null handler. The table has no lock and the
// index is not checked: register before passes run, and pass only values below kCount.
GenPassHandler g_passHandlers[static_cast<int>(GenPass::kCount)] = {};
}  // namespace

void RegisterGenPass(GenPass pass, GenPassHandler handler) {
  // A later registration replaces the earlier one, and null removes it.
  g_passHandlers[static_cast<int>(pass)] = handler;
}

GenPassHandler FindGenPass(GenPass pass) { return g_passHandlers[static_cast<int>(pass)]; }

int IGenerationServices::RunPass(CThread& context, GenPass pass, int argument) {
  const GenPassHandler handler = g_passHandlers[static_cast<int>(pass)];
  // A pass without a handler returns 0, so the caller can't tell it from a handler that returned
  // 0.
  return handler ? handler(context, argument) : 0;
}
namespace {
SetUpReaderHandler g_setUpReaders[static_cast<int>(SetUpReader::kCount)] = {};
}  // namespace

void RegisterSetUpReader(SetUpReader reader, SetUpReaderHandler handler) {
  g_setUpReaders[static_cast<int>(reader)] = handler;
}

void IGenerationServices::FreeWarnings(CThread& context) {
  RunPass(context, GenPass::kFreeWarningRecords, 0);
}
void IGenerationServices::FreeUnownedWarningTexts(CThread& context) {
  RunPass(context, GenPass::kFreeUnownedWarningTexts, 0);
}

int IGenerationServices::ReadDotCommand(CThread& context, SetUpReader reader, std::string_view line,
                                        const PlaceRecord& place) {
  // A registered reader comes first and replaces the built-in reading below for its kind. A kind
  // with neither returns 0.
  if (const SetUpReaderHandler handler = g_setUpReaders[static_cast<int>(reader)])
    return handler(context, line, place);
  if (reader == SetUpReader::kArrayOrVar)
    return ReadArrayStatement(context, line, AsSourcePos(place), nullptr);
  if (reader == SetUpReader::kParam) return ReadParamLine(context, line, AsSourcePos(place));
  // .IC and .NODESET are kept until the circuit's nodes are known.
  if (reader == SetUpReader::kInitialCondition)
    return context.nodeConditions.RecordNodeCondition(std::string(line).c_str(), place);
  // A schematic's .TR and .RELTOL tables: the largest step and the
  // RELTOL over time.
  if (reader == SetUpReader::kTrOrReltol) {
    // The keyword picks both the table and the flag, so they can't disagree: a .RELTOL line fills
    // reltolTable with true, any other line maxStepTable with false.
    const bool reltol = MatchDotKeyword(line, kDotReltol) != 0;
    return ReadTimeTable(context, line, reltol ? context.reltolTable : context.maxStepTable, reltol);
  }
  if (reader == SetUpReader::kHelp) {
    // Without a help text store the line is dropped; the parser's result is not passed on either
    // way.
    if (context.helpTexts) ParseHelpCommand(*context.helpTexts, line, 1);
    return 0;
  }
  return 0;
}

int IGenerationServices::GenerateComponent(CThread& context, ComponentItem& part, int type) {
  // The type selects a row, and the row's generate value selects the handler, so several types can
  // share one. A type without a handler adds nothing and returns 0.
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  if (ComponentGenerateHandler handler = FindGenerateHandler(row.generate)) return handler(context, part);
  return 0;
}

void IGenerationServices::RegisterGroundNode(CThread& context) {
  // The mark is only ever set here, not cleared, and only for text contexts.
  if (IsTextContext(context) && context.generatedNodes.groundUsed) context.generation.groundFound = 1;
}

// The flag is program-wide: the answer is the same whichever context asks.
bool IGenerationServices::AnalysisRunActive(CThread&) { return RunFlags().runActive.load() != 0; }

void IGenerationServices::ResetPathCache() { orvx::ResetPathCache(); }

bool IGenerationServices::AnalysisObjectExists(CThread& context) {
  return context.runPlotDocument != nullptr;
}

int IGenerationServices::FirstVisibleSection(CThread& context) {
  const int section = context.FindFirstMainSection();
  // A negative result of the search becomes section 0, so callers always get a usable index.
  return section >= 0 ? section : 0;
}

int IGenerationServices::CloseGenerationDocuments(CThread& context) {
  // The lock is held for the whole walk, including each OnCloseDocument call.
  sys::GlobalLockGuard guard(sys::GlobalLock::DocumentList);
  int closed = 0;
  for (CDoc* doc = GetOpenDocumentList().head; doc;) {
    // Read before closing, because closing may take the document off the list or free it.
    CDoc* next = doc->nextDoc;
    if (doc->owner == &context) {
      doc->OnCloseDocument();
      ++closed;
    }
    doc = next;
  }
  return closed;
}

// Returns the switch kept under this name, created with 1 at first use; later calls find the same
// int with its current value. A null name shares the entry of the empty name. The mutex guards the
// lookup only, not what callers read or write through the pointer.
int* IGenerationServices::WarningSwitch(const char* name) {
  // Entries of a map never move, so the pointers stay valid.
  static std::mutex lock;
  static std::map<std::string, int, std::less<>> switches;
  std::lock_guard<std::mutex> guard(lock);
  return &switches.try_emplace(std::string(name ? name : ""), 1).first->second;
}
std::string IGenerationServices::ProgramFolder() { return orvx::ProgramFolder(); }
bool IGenerationServices::DocumentHasView(CThread& context) { return context.view != nullptr; }
std::string IGenerationServices::DocumentPath(CThread& context) {
  return context.ownerDocument ? context.ownerDocument->pathName : std::string();
}

namespace {
std::atomic<bool (*)(CThread&)> g_loopNote{nullptr};
}  // namespace

bool IGenerationServices::NoteTransferFunctionLoop(CThread& context) {
  // Acquire pairs with the release store in the setter, so whatever was prepared before the note
  // was set is visible here.
  bool (*note)(CThread&) = g_loopNote.load(std::memory_order_acquire);
  return note && note(context);
}

void SetTransferFunctionLoopNote(bool (*note)(CThread& context)) {
  g_loopNote.store(note, std::memory_order_release);
}

namespace {
std::atomic<bool> g_attributeDialogOpen{false};
IGenerationServices g_defaults;
// Null means g_defaults is in use. The pointer is not owned, so an installed object must outlive
// its use.
std::atomic<IGenerationServices*> g_services{nullptr};
std::atomic<RenameComponentsRunner> g_renameRunner{nullptr};
}  // namespace

void IGenerationServices::RunRenameDialog(CThread& context) {
  if (RenameComponentsRunner runner = g_renameRunner.load(std::memory_order_acquire)) runner(context);
}

void SetRenameComponentsRunner(RenameComponentsRunner runner) {
  g_renameRunner.store(runner, std::memory_order_release);
}

IGenerationServices& GenerationServices() {
  IGenerationServices* s = g_services.load(std::memory_order_acquire);
  // Setting null through SetGenerationServices therefore brings the defaults back.
  return s ? *s : g_defaults;
}

bool IGenerationServices::AttributeDialogOpen() {
  return g_attributeDialogOpen.load(std::memory_order_acquire);
}

void SetAttributeDialogOpen(bool open) { g_attributeDialogOpen.store(open, std::memory_order_release); }

void SetGenerationServices(IGenerationServices* services) {
  g_services.store(services, std::memory_order_release);
}

void InstallGenerationCalls() {
  // The lambda looks up the services at each call, so an object installed later is used too. The
  // probe call is bound straight to its function and does not pass through the services.
  SetGenerationCalls({.resetSections = [](CThread& context,
                                          int section) { GenerationServices().ResetSections(context, section); },
                      .insertCurrentProbe = InsertCurrentProbeSource});
}

}  // namespace orvx
