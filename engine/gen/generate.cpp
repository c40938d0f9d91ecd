// The generation driver: the fixed order of the passes that turn one section
// of a document into the context's device lists, the component loop with its
// progress and Esc polling, and the result codes and closing reports.
#include "engine/gen/generate.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/log/verbose_log.h"
#include "core/mem/mem.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/array_statement.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/name_tries.h"
#include "engine/context/option_table.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/source_values.h"
#include "engine/run/run_utilities.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// One generation at a time: generation reads and resets program-wide state
// (the rename request, the notes, the message count), so two contexts never
// generate at once.
std::recursive_mutex g_generationLock;
GenerationGlobals g_globals;
int g_messageBase = 0;
TopDocumentHooks g_topHooks;

// Items above which the loop shows progress and polls the keyboard.
constexpr int kProgressItems = 1000;
constexpr int kProgressTextSize = 70;
// Messages after which the loop stops collecting errors.
constexpr int kMessageLimit = 100;

void ShowPrompt(int id) { Services::Status().SetPrompt(Services::Strings().GetString(id)); }
void ClearPrompt() { Services::Status().ClearPrompt(); }

// The progress text, shown only when it changed.
void ShowProgress(int i, int count) {
  thread_local std::string lastShown;
  char text[kProgressTextSize];
  std::snprintf(text, sizeof text, "Processing component %d of %d %d%%", i, count,
                static_cast<int>(static_cast<double>(i) / count * 100.0));
  if (lastShown == text) return;
  lastShown = text;
  Services::Status().SetPrompt(text);
}

// Resizes a vector of equations + 2 doubles; false when memory runs out.
bool SizeVector(std::vector<double>& v, std::size_t n) {
  try {
    v.assign(n, 0.0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int RunPass(CThread& context, GenPass pass, int argument = 0) {
  return GenerationServices().RunPass(context, pass, argument);
}

}  // namespace

GenerationGlobals& Generation() { return g_globals; }

int GenerationMessageCount() { return DeliveredMessageCount() - g_messageBase; }

void SetTopDocumentHooks(const TopDocumentHooks& hooks) { g_topHooks = hooks; }

int PollEscapeKey() {
  // Only key input is taken: posted messages, timers and quit requests stay
  // queued for the window layer. The bound keeps a key source that never
  // empties from holding the loop.
  for (int i = 0; i < 256; ++i) {
    const int key = Services::Keys().PollKey();
    if (key == kKeyEscape) return kKeyEscape;
    if (key == 0) return 0;
  }
  return 0;
}

int ReadSmoothingFraction(CThread& context) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  if (!services.SmoothingOn()) {
    g.smoothingFraction = 0.1;
    return 0;
  }
  std::string text = services.SmoothingFractionText();
  text = std::string(str_trim_blanks(text));
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text.pop_back();
    text = std::string(str_trim_blanks(text));
  }
  std::string error;
  double value = EvaluateTextWithResult(text.c_str(), &error, &context, 0);
  if (!error.empty()) {
    ReportMessage(&context, 0, "MMM%SZ", "Preference:", "Preference:Analysis", "Item:", "Smoothing Fraction",
                  "Text:", text.c_str(), error.c_str());
    return kErrAlreadyReported;
  }
  if (percent) value *= 0.01;
  if (!(value >= 0.01 && value <= 0.5)) {
    ReportMessage(&context, kReportNeverDialog, "MMME", "Preference:", "Preference:Analysis",
                  "Item:", "Smoothing Fraction", "Text:", text.c_str(), kMsgSmoothingRange);
    value = value < 0.01 ? 0.01 : 0.5;
  }
  g.smoothingFraction = value;
  return 0;
}

int MainGenLoop(CThread& context, int* realComponents) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  if (VerboseLevel() == 1) {
    VerboseLog("gen");
    VerboseLog("gen a");
  }
  const int section = g.currentSection;
  if (context.contextIndex == 0 && IsSchematicContext(context)) g.displayParts = 0;
  const int count = context.items.count;
  const int step = std::min(count / 100, 1000);
  const bool large = count > kProgressItems;
  const bool collecting = Services::ReportHost().IsErrorWindowCollecting();
  int result = 0, first = 0, i = 0;
  // Most items bind one part: the table is sized once.
  g.partBindings.reserve(g.partBindings.size() + static_cast<std::size_t>(std::max(count, 0)));
  try {
    for (CNode* node = context.items.head; node; node = node->next) {
      auto* item = static_cast<DrawingItem*>(node);
      if (!context.IsComponentEnabled(item, section)) continue;
      item->style.flags &= static_cast<std::uint16_t>(~0x20u);
      ++i;
      if (item->kind != kItemComponent) {
        auto* object = static_cast<GraphicObjectItem*>(item);
        if (item->kind == kItemGraphicObject && object->objectType == 18)
          services.RunPass(context, GenPass::kEvaluateFormula, 0);
        continue;
      }
      auto* part = static_cast<ComponentItem*>(item);
      services.UnbindComponent(context, *part);
      if (large && (i == 1 || (step > 0 && i % step == 0))) {
        if (GetRunHost().StatusBarShown()) ShowProgress(i, count);
        if (!context.noKeyPolling && !services.NoPolling() && PollEscapeKey() == kKeyEscape)
          result = kErrUserStop;
      }
      const int type = part->definition ? part->definition->type : 0;
      if (type == 0) {
        ReportMessage(&context, 0, "NE", static_cast<DrawingItem*>(part), kMsgNoComponentType,
                      Services::ReportHost().PartName(part).c_str());
        result = kErrAlreadyReported;
      } else {
        const ComponentTypeEntry& row = ComponentTypeRow(type);
        if (IsCountedComponent(type) && item->place.macroInstance == 1 && realComponents) ++*realComponents;
        if (!services.UsageCountingSuspended()) services.CountTypeUsage(type);
        if ((row.deviceClasses & kClassAnimated) && context.contextIndex == 0 && IsSchematicContext(context))
          g.displayParts = 1;
        if (row.digitalKind == 1) continue;
        const bool run = result == 0 || (result != kErrOutOfMemory && result != kErrUserStop && collecting);
        if (run) {
          if (type == kRowGround)
            g.groundFound = 1;
          else
            result = services.GenerateComponent(context, *part, type);
        }
      }
      if (result != 0) {
        if (first == 0) first = result;
        if (!collecting || result == kErrOutOfMemory || result == kErrUserStop ||
            GenerationMessageCount() > kMessageLimit)
          break;
      }
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::MainGenLoop");
    throw;
  }
  if (VerboseLevel() == 1) VerboseLog("gen b");
  result = first ? first : result;
  if (result == kErrUserStop) context.RunMessage(kRunMsgErrorWindow, "User Break");
  if (VerboseLevel() == 1) VerboseLog("end gen");
  return result;
}

int generate2(CThread& context, int flags) {
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  int result = 0;
  auto ok = [&result] { return result == 0; };
  try {
    // 1-5: start from nothing.
    if (flags & kGenClearGroundWarning) g.pathToGroundShown = 0;
    context.randomStimulus = 0;  // the digital set-up marks it again
    context.DeleteItemDevices();
    // Records a previous generation left in the family lists (its run did
    // not release them) would otherwise be loaded twice: every resistor at
    // half its value, every source closing a loop with its own copy.
    context.FreeDevices(0);
    // A schematic's grid texts and text pages are read again below, with
    // their .MODEL statements: the models of the last reading go first (read
    // twice, each would be defined twice).
    if (IsSchematicContext(context)) {
      FreeModelRecords(context);
      for (ModelList& list : context.modelStatementLists) list.FreeEntries();
    }
    // A text is read afresh: the parts, texts and nodes its last reading
    // made go first (read again, every line would be in the circuit twice).
    if (IsTextContext(context)) ClearGenerated(context, kClearItems);
    if (context.contextIndex == 0) {
      services.ClearGivenOptionMarks();
      ResetOptionLocks();
      // The substitution reads the preference through the process-wide flag:
      // a run's definitions take the setting at the time its first context
      // is generated.
      SetAddParenthesesToDefine(services.AddParenthesesToDefine());
    }
    g.lastFailed = 0;
    g.variationCase = services.HasVariedParameters(context) ? 1 : 0;
    g.duplicateNameLines.clear();
    context.messageList.clear();
    g.collectedLines.clear();
    g.collectedIndex = -1;
    g_messageBase = DeliveredMessageCount();
    g_globals.renameRequest = 0;
    ClearRenameQuestionAnswer();
    g.macroWarningShown = 0;
    g.embeddedDevices = 0;
    // Expansion: the once-per-generation TEMP warning, the first context's
    // generation notes, the error location (the first located report of a
    // generation wins), the part bindings and node links of the last run.
    ResetInstanceTempWarning();
    if (context.contextIndex == 0) GlobalErrorLocation() = ErrorLocation{};
    if (context.contextIndex == 0) GenerationNotes().clear();
    g.partBindings.clear();
    g.nodeLinkStarts.clear();
    g.nodeLinks.clear();
    context.options.MAXTIMESTEP = 0;
    context.options.REFACTOR = 0;
    context.options.BYPASS_OP_CHECK = 0;
    g.runValues[0] = g.runValues[1] = 0;
    g.triggerSources = 0;
    context.failureCount = 0;
    context.reportFlag = 0;
    services.FreeWarnings(context);

    // 6-7: the smoothing fraction; the busy counter.
    result = ReadSmoothingFraction(context);
    SavedPrompt prompt;
    prompt.Save();
    ++g_globals.busyCounter;

    // 8: section set-up.
    g.isTextDocument = IsTextContext(context) ? 1 : 0;
    g.initialConditionFlags[0] = g.initialConditionFlags[1] = 0;
    g.groundFound = 0;
    if (!g.keepSections) services.ResetSections(context, -1);
    if (ok()) result = BeginGenerate(context, 0);
    if (IsSchematicContext(context)) g.documentCounters[0] = g.documentCounters[1] = 0;

    // 9: the text, options, macros and initial conditions.
    if (ok()) {
      bool textFailed = false;
      if (IsTextContext(context)) {
        const int code = services.ProcessSpiceText(context);
        if (code != 0) {
          if (code != kErrAlreadyReported) ReportMessage(&context, 0, "E", code);
          result = kErrAlreadyReported;
          textFailed = true;
        }
      }
      if (!textFailed) {
        result = services.ApplyOptionLines(context, 1);
        if (ok() && IsTextContext(context)) RunPass(context, GenPass::kApplyTextTemperature);
        // Values read once here that name TEMP take the temperature of the
        // run's first case; a case generated again keeps its own.
        if (ok() && context.runPlotDocument && !RunFlags().runActive.load()) {
          g.severalTemperatures = 0;
          double first = 0;
          bool several = false;
          if (context.runPlotDocument->FirstTemperature(&context, &first, &several)) {
            context.caseTemperature = first;
            g.severalTemperatures = several ? 1 : 0;
          }
        }
        g.couplingLeakResistance = context.options.GMIN != 0 ? 1.0 / context.options.GMIN : 0;
        ShowPrompt(kPromptExpandMacros);
        if (ok()) result = services.ExpandMacros(context, flags | kGenMacroFlag, nullptr);
        if (ok()) services.RegisterGroundNode(context);
        if (g.embeddedSpice) RunPass(context, GenPass::kSetPModelKinds);
        if (ok()) result = services.ApplyOptionLines(context, 0);
        ClearPrompt();
        g.nodeCountCopy = context.nodeCount;
        g.branchCountCopy = context.equationCount;
        if (ok()) result = ReadInitialConditionLines(context);
        if (IsTextContext(context) && !services.GeneratedByWorker(context))
          RunPass(context, GenPass::kApplyTextNumberFormat);
        // A tool that only reads the parts (a parts list) runs no checks
        // of the node graph: a free pin does not keep it from its work.
        if (ok() && !g.skipChecks)
          result = RunPass(context, GenPass::kCheckNodeConnections,
                           services.AttributeDialogOpen() ? 0 : context.options.FLOATING_NODES_CHECK);
      }
    }
    // Whether the run to come computes noise: a BSIM4 device with TNOIMOD 1
    // then gets its series nodes. The curves that decide it are compiled
    // only after generation, so the rows the run plots are asked now, once
    // the text has given them (the same answer for every case's context);
    // a run of another kind computes none, whatever an earlier run did.
    if (ok() && context.runPlotDocument)
      context.ac.noise =
          context.analysisKind == kAnalysisAC && context.runPlotDocument->RowsNameNoiseFunctions() ? 1 : 0;

    // 10
    g.inertialCancellation = services.InertialCancellation();

    // 11: the component passes.
    if (ok()) {
      int real = 0;
      result = MainGenLoop(context, &real);
      g.realComponents = real;
      if (ok()) {
        result = RunPass(context, GenPass::kConvertExpressionInductors);
        ShowPrompt(kPromptCouplings);
        if (ok()) result = RunPass(context, GenPass::kResolveCouplings);
        ClearPrompt();
        if (ok()) result = RunPass(context, GenPass::kConvertExpressionCapacitors);
        if (ok()) result = RunPass(context, GenPass::kCompileFunctionSourceExpressions);
      }
      if (context.items.count > kProgressItems) ClearPrompt();
      if (ok() && context.options.CSHUNT != 0) result = RunPass(context, GenPass::kAddShuntCapacitors);
      if (ok() && context.options.RSHUNT != 0) result = RunPass(context, GenPass::kAddShuntResistors);
      if (ok() && context.options.RP_FOR_ISOURCE != 0)
        result = RunPass(context, GenPass::kAddSourceResistors);
      if (ok()) result = RunPass(context, GenPass::kBindTransferFunction);
      if (ok()) result = RunPass(context, GenPass::kBindCurrentSwitches);
      if (ok()) {
        if (!g.groundFound && context.nodeCount != 0) {
          ReportMessage(&context, 0, "LE", 1,
                        IsSchematicContext(context) ? kMsgNoGroundSchematic : kMsgNoGroundText);
          result = kErrAlreadyReported;
        } else {
          ShowPrompt(kPromptDigital);
          if (!g.netlistExport) result = RunPass(context, GenPass::kBuildDigital);
          ClearPrompt();
          if (ok()) context.equationCount = context.EquationCount();
          const int equations = context.equationCount;
          if (ok()) result = RunPass(context, GenPass::kResolvePolynomialControls);
          if (ok()) result = RunPass(context, GenPass::kLinkLossyLines);
          if (ok()) result = RunPass(context, GenPass::kBindWDevices);
          // The node table is complete: the room its vector took beyond the
          // table's own capacity while the text was read (it doubles as it
          // grows) goes back before the matrix is set up, the run's peak.
          context.generatedNodes.entries.shrink_to_fit();
          const std::size_t n = static_cast<std::size_t>(std::max(equations, 0)) + 2;
          // The small-signal vector is made zeroed by the first AC system
          // built on the circuit (every reader before then bounds its
          // reads): an operating point or a transient never reads it, and
          // a million nodes' took 16 MB at the ordering.
          std::vector<double>().swap(context.smallSignal);
          if (!SizeVector(context.solution, n) || !SizeVector(context.previousSolution, n)) {
            result = kErrOutOfMemory;
          } else {
            context.vectorBytes = n * sizeof(double);
            if (ok()) result = RunPass(context, GenPass::kAssignStateSlots);
          }
        }
      }
    }

    // The .ARRAY and .VAR elements that are not constant are compiled now
    // that every scope's parts exist.
    for (int s = 0; ok() && s <= std::max(g.macroInstanceCount, 1); ++s)
      result = EvaluateArrays(context, s, kArrayCompile);

    // The .IC and .NODESET statements name nodes and parts that exist now.
    if (ok()) result = context.nodeConditions.ResolveNodeConditions(context, &context);

    // 12-14: measurements, text analyses, device expressions.
    ShowPrompt(kPromptMeasurements);
    for (int s = 0; ok() && s <= std::max(g.macroInstanceCount, 0); ++s)
      result = RunPass(context, GenPass::kReadMeasureDefinitions, s);
    if (ok()) result = RunPass(context, GenPass::kSetUpMeasurements);
    if (ok() && IsTextContext(context)) result = RunPass(context, GenPass::kApplyTextAnalysisCommands);
    {
      const int code = RunPass(context, GenPass::kCompileDeviceExpressions, result);
      if (ok()) result = code;
    }
    ClearPrompt();

    // 15: values, checks, the duplicate-name warning.
    if (ok()) {
      context.RestorePassiveValues();
      result = RunPass(context, GenPass::kCheckCoreInductors);
      if (ok()) result = RunPass(context, GenPass::kCheckCoupledInductors);
      if (ok()) result = RunPass(context, GenPass::kWarnPartNodeNames);
      if (ok()) result = RunPass(context, GenPass::kFixUpNodeTable);
      // Names collected by the part-name check (duplicate collection on)
      // join the lines of the listing.
      g.duplicateNameLines.insert(g.duplicateNameLines.end(), context.messageList.begin(),
                                  context.messageList.end());
      context.messageList.clear();
      if (ok() && !g.duplicateNameLines.empty()) {
        std::string joined;
        for (const std::string& line : g.duplicateNameLines) joined += line + "\r\n";
        ReportMessage(&context, 0, "CE", services.WarningSwitch("Spice_Dup_Part_Name"),
                      kMsgDuplicatePartNames, joined.c_str());
      }
    }
    // 16: topology checks.
    if (!g.skipChecks && !g.variationCase) {
      if (ok() && context.options.VOLTAGE_LOOP_CHECK) {
        ShowPrompt(kPromptVoltageLoops);
        result = RunPass(context, GenPass::kCheckVoltageLoops, context.nodeCount);
      }
      ClearPrompt();
      if (ok() && context.options.PATH_TO_GROUND)
        result = RunPass(context, GenPass::kCheckPathToGround, context.nodeCount);
    }
    // 17: changed part names.
    int* changedSwitch = services.WarningSwitch("Spice_Changed_Part_Name");
    if (!g.changedNames.empty() && (!changedSwitch || *changedSwitch)) {
      std::string joined;
      for (const std::string& line : g.changedNames) joined += line + "\r\n";
      ReportMessage(&context, 0, "CE", changedSwitch, kMsgChangedPartNames, joined.c_str());
    }
    // 18-19
    RunPass(context, GenPass::kFreePolynomialControlNames);
    if (ok()) result = RunPass(context, GenPass::kPrepareFunctionDerivatives);
    if (ok() && !g.variationCase) {
      const std::size_t n = static_cast<std::size_t>(std::max(context.equationCount, 0)) + 2;
      if (!SizeVector(context.acceptedSolution[0], n) || !SizeVector(context.acceptedSolution[1], n) ||
          !SizeVector(context.rhs, n) || !SizeVector(context.startingPoint, n))
        result = kErrOutOfMemory;
      // The pseudo-transient run's steady solution is a copy it takes when
      // it needs one; zeroed here it was a page per 512 nodes for nothing.
      std::vector<double>().swap(context.steadySolution);
    }
    // 20-22: the node table, the listing, what is kept.
    if (IsSchematicContext(context)) g.nodeTableCurrent = 1;
    const bool running = services.RunInProgress();
    if (!running) RunPass(context, GenPass::kWriteListing, result);
    if (result != 0 && !running)
      context.FreeRunData(1);
    else
      ClearGenerated(context, kClearAfterGenerate);
    // 23-25
    if (!EmergencyReserve()) AllocEmergencyReserve();
    if (ok() && (services.AnalysisKind() == kAnalysisAC || services.AnalysisKind() == kAnalysisStability))
      RunPass(context, GenPass::kWarnNoACSource);
    g.noNodes = context.nodeCount == 0 ? 1 : 0;
    if (context.contextIndex == 0) services.RecordRealComponents(g.realComponents);
    if (ok()) {
      RunPass(context, GenPass::kCopyDefinitionValues);
      result = GetMathError(&context);
    }
    // 26-29
    prompt.Restore();
    services.FreeUnownedWarningTexts(context);
    if (result == kErrOutOfMemory) {
      ReportMessage(&context, 0, "E", kErrOutOfMemory);
      result = kErrAlreadyReported;
    }
    if (IsSchematicContext(context)) services.ForgetDragObjects(context);
    --g_globals.busyCounter;
    prompt.Restore();
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::generate2");
    throw;
  }
  return result;
}

int generate(CThread& context, int section, int flags) {
  std::lock_guard<std::recursive_mutex> lock(g_generationLock);
  IGenerationServices& services = GenerationServices();
  GenerationState& g = context.generation;
  g.generating = 1;
  int result = 0;
  {
    MathGuardScope guard(&context.threadRecord);
    try {
      g_globals.instanceTempWarned = 0;
      if (context.contextIndex == 0) {
        g_globals.notes.clear();
        ResetToleranceList(context);  // the netlist's reading fills the list again
      }
      g.currentSection = section;
      result = generate2(context, flags);
      if (IsSchematicContext(context) && g_globals.renameRequest) {
        services.RunRenameDialog(context);
        result = generate2(context, flags);
      }
    } catch (std::exception& e) {
      AppendErrorStack(e, "CThread::generate");
      std::string text;
      GetExceptionText(text, e);
      ReportMessage(&context, 0, "%SZ", text.c_str());
      result = kErrAlreadyReported;
    } catch (...) {
      std::string text;
      GetExceptionText(text, std::current_exception());
      ReportMessage(&context, 0, "%SZ", text.c_str());
      result = kErrAlreadyReported;
    }
    if (!EmergencyReserve()) AllocEmergencyReserve();
    g.lastFailed = result != 0 ? 1 : 0;
    context.NoteExpressionDevices();
    g.generating = 0;
    if (VerboseLevel() == 1) VerboseLog("end generate");
  }
  return result;
}

CThread* AcquireGeneratedTopDocument() {
  if (!(g_topHooks.runOnDemand && g_topHooks.runOnDemand()) && g_topHooks.analysisTargetSet &&
      g_topHooks.analysisTargetSet())
    return nullptr;
  CThread* document = g_topHooks.topDocument ? g_topHooks.topDocument() : nullptr;
  if (!document) return nullptr;
  if (++document->generation.holdCount == 1) {
    if (g_topHooks.runOnDemand && g_topHooks.runOnDemand()) {
      if (g_topHooks.runAnalysis) g_topHooks.runAnalysis(*document);
    } else {
      const int section = g_topHooks.firstVisibleSection ? g_topHooks.firstVisibleSection(*document) : 0;
      GenerationServices().SetAnalysisTarget(*document, section);
      generate(*document, section, kGenHoldTopDocument);
    }
  }
  return document;
}

void ReleaseGeneratedTopDocument(CThread* document, int refresh) {
  if (!document) return;
  if (--document->generation.holdCount > 0) return;
  document->generation.holdCount = 0;
  if (!(g_topHooks.targetHasPlot && g_topHooks.targetHasPlot(*document))) return;
  if (g_topHooks.closeAnalysisWindows) g_topHooks.closeAnalysisWindows(*document);
  GenerationServices().SetAnalysisTarget(*document, -1);
  if (refresh && document->documentKind == kDocSchematic && g_topHooks.circuitEdited)
    g_topHooks.circuitEdited(*document);
}

}  // namespace orvx
