#include "plots/numeric_output/numeric_output_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/analysis_settings.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/replace_file.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/documents/page_header.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/part_source.h"
#include "engine/gen/generation_services.h"
#include "engine/solve/solve_types.h"
#include "engine/spice/model_binding.h"
#include "core/sys/global_locks.h"
#include "core/sys/tick.h"
#include "plots/curves/branch_titles.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/final_rewrite.h"
#include "plots/numeric_output/measure_values.h"
#include "plots/numeric_output/monte_carlo_report.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/numeric_output/waveform_values.h"
#include "plots/plot2d/dynamic_mode.h"

namespace orvx {
namespace {

// The numeric output files this session created; only those are removed
// when they stay empty.
std::vector<std::string>& CreatedFiles() {
  static std::vector<std::string> files;
  return files;
}
std::mutex& CreatedFilesLock() {
  static std::mutex lock;
  return lock;
}
void NoteCreated(const std::string& path) {
  std::lock_guard<std::mutex> hold(CreatedFilesLock());
  std::vector<std::string>& files = CreatedFiles();
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

// The command line's "/NOF" path, shared with the analysis file paths.
std::string& OverridePath() { return IRunHost::CommandLineNumericOutputPath(); }

bool EqualNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The extension of a path (with its dot), "" when the file name has none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const std::string old = ExtensionOf(path);
  return path.substr(0, path.size() - old.size()) + "." + extension;
}

// A circuit window (any open document but a text window) has this path.
bool OpenCircuitHasPath(const std::string& path) {
  if (path.empty()) return false;
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->kind != kKindSpiceText && doc->kind != kKindPlot2D && !doc->pathName.empty() &&
        std::filesystem::path(doc->pathName).lexically_normal() ==
            std::filesystem::path(path).lexically_normal())
      return true;
  return false;
}

std::string DefaultPath(CG2DDoc& plot) {
  const std::string extension = NumericOutputExtension(plot.analysisKind, CurrentDynamicMode());
  const std::string& nof = OverridePath();
  if (!nof.empty()) return ExtensionOf(nof).empty() ? nof + "." + extension : nof;
  std::string circuit = plot.ownerDoc ? plot.ownerDoc->pathName : std::string();
  if (circuit.empty()) circuit = "untitled";
  // A circuit named without a folder (a tool's circuit named after its
  // window) has its file in the data folder, never where the program was
  // started.
  if (circuit.find_first_of("/\\") == std::string::npos) {
    const std::string inRoot = RootFolderPath(circuit);
    if (!inRoot.empty()) circuit = inRoot;
  }
  return ReplaceExtension(circuit, extension);
}

// Nothing is written for probe plots, the filter designer's and the
// attribute dialog's plots, quiet runs, a host tool's link, while the
// worst-case dialog or a transfer-function run drives the circuit, under
// the optimizer, or with "Num Out Write" off.
bool Silenced(CG2DDoc& plot, CThread& context) {
  const NumericOutputState& s = plot.numericOut;
  const RunLifecycleHooks& hooks = LifecycleHooks();
  return plot.probeMode || plot.kind == kKindFilterDesigner || plot.kind == kKindAttributePlot ||
         s.quietRun || s.hostToolLink || plot.optimizerRun || !s.settings.write ||
         (hooks.worstCaseOpen && hooks.worstCaseOpen()) ||
         (hooks.transferFunctionRun && hooks.transferFunctionRun(context));
}

void ResetCurveWidths(CG2DDoc& plot) {
  for (PlotWaveform& curve : plot.Records()) curve.numOutWidth[0] = curve.numOutWidth[1] = 0;
}

}  // namespace

std::string DefaultNumericOutputPath(CG2DDoc& plot) { return DefaultPath(plot); }

std::string NumericOutputExtension(int analysisKind, int dynamicMode) {
  if (dynamicMode == kDynamicAC) return "DANO";
  if (dynamicMode == kDynamicDC) return "DDNO";
  static const char* const kLetters[] = {"T", "A", "D", "H", "I", "S"};
  const char* letters =
      analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisStability ? kLetters[analysisKind] : "T";
  return std::string(letters) + "NO";
}

void SetNumericOutputOverride(const std::string& path) { OverridePath() = path; }
const std::string& NumericOutputOverride() { return OverridePath(); }

bool PlaceInCircuitFolder(std::string& path, const std::string& folder) {
  std::string name = path;
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
  if (folder.empty() || name.find(':') != std::string::npos || relative.is_absolute() || relative.empty() ||
      *relative.begin() == "..")
    return false;
  path = folder + "/" + relative.generic_string();
  return true;
}

bool IsRefusedNumericOutputName(const std::string& path) {
  // Circuits, libraries and pictures, and the files the program itself
  // reads (settings, profiles, user waveforms, model programs, filters).
  static const char* const kRefused[] = {".cir",  ".lib", ".mac",  ".ckt", ".lbr", ".exe", ".shp", ".cmp",
                                         ".pkg",  ".pdf", ".bin",  ".bmp", ".emf", ".wmf", ".gif", ".tif",
                                         ".tiff", ".jpg", ".jpeg", ".ini", ".usr", ".wav", ".mdl", ".flt"};
  static const char* const kRefusedNames[] = {"orvx.dat", "tool.dat", "clipboard.dat"};
  const std::string extension = ExtensionOf(path);
  for (const char* refused : kRefused)
    if (EqualNoCase(extension, refused)) return true;
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const char* refused : kRefusedNames)
    if (EqualNoCase(name, refused)) return true;
  return OpenCircuitHasPath(path);
}

std::string GetNumericOutputPath(CG2DDoc& plot) {
  std::string& chosen = plot.numericOut.settings.fileName;
  if (chosen.empty()) return DefaultPath(plot);
  std::string path = chosen.substr(0, 259);
  std::string folder = plot.ownerDoc ? plot.ownerDoc->pathName : std::string();
  const std::size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  bool refused = false;
  if (plot.numericOut.settings.fileNameFromUser) {
    // A name without a full path is placed by the data-file search, beside
    // the circuit by default.
    FindFileForKind(path, 0, folder.empty() ? nullptr : folder.c_str());
  } else {
    refused = !PlaceInCircuitFolder(path, folder);
  }
  if (refused || IsRefusedNumericOutputName(path)) {
    ReportMessage(nullptr, 0, "sE", 'E', kMsgNumericOutputNameRefused, path.c_str());
    chosen.clear();
    return DefaultPath(plot);
  }
  return path;
}

int OpenNumericOutput(CG2DDoc& plot, CThread& context, int useDocumentStream) {
  // The attribute dialog's trial runs of a component write no file.
  if (GenerationServices().AttributeDialogOpen()) return 0;
  NumericOutputState& state = plot.numericOut;
  // A run whose every output is silenced has no file: none is made empty
  // over a file of that name.
  if (state.quietRun || state.hostToolLink) return 0;
  std::string path = GetNumericOutputPath(plot);
  if (!useDocumentStream && context.caseNumber > 0) path += std::to_string(context.caseNumber);
  // Reported once per run: the later cases go on without the file.
  if (!state.failedPath.empty() && state.failedPath == path) return kFileErrorBase + 5;
  std::FILE* stream = nullptr;
  int code = 0;
  if (!useDocumentStream && context.caseNumber > 0) {
    // A case's side file is merged into the document's file and removed.
    stream = OpenFreshScratchFile(path, &code);
    if (stream) {
      context.outputFile = stream;
      context.outputFileName = path;
      NoteCreated(path);
    }
  } else {
    if (state.documentStream) {
      context.outputFile = state.documentStream;
      return 0;
    }
    // The file takes the previous one's place only when the run closes it:
    // a run that fails to write, or is killed, leaves the previous file.
    PendingFile pending;
    code = OpenPendingFile(path, pending);
    stream = pending.stream;
    if (stream) {
      state.documentStream = stream;
      state.documentPath = path;
      state.documentTemporary = pending.temporary;
      context.outputFile = stream;
      NoteCreated(path);
    }
  }
  if (context.caseNumber <= 0) {
    state.headerWritten = 0;
    state.branchTitleWritten.clear();
  }
  // The operating-point report lists currents and powers, which the loads
  // keep only for marked devices.
  if (state.settings.write && state.settings.operatingPoint) MarkDevicesForOperatingPointReport(context);
  if (!stream) {
    ReportNumericOutputFailure(code, path);
    state.failedPath = path;
  }
  ResetCurveWidths(plot);
  return code;
}

void CloseContextOutputs(CG2DDoc& plot) {
  CCTDoc* circuit = plot.ownerDoc;
  for (int i = 0; circuit && circuit->threads && i < circuit->threadsInUse; ++i)
    if (CThread* context = circuit->threads[i]) CloseNumericOutput(&plot, *context, nullptr);
}

bool DeleteEmptyNumericOutput(const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(CreatedFilesLock());
    const std::vector<std::string>& files = CreatedFiles();
    if (std::find(files.begin(), files.end(), path) == files.end()) return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size >= 0 && size <= 2 && std::remove(path.c_str()) == 0;
}

std::string SectionTitleText(const std::string& title) {
  return title + "\n" + std::string(title.size(), '=') + "\n";
}

void WriteSectionTitle(std::FILE* stream, const char* title) {
  if (stream && title) std::fputs(SectionTitleText(title).c_str(), stream);
}

void AppendBoxedLine(std::string& text, int width, const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  char line[1100];
  std::snprintf(line, sizeof line, "*   %-*s   *\r\n", width, buffer);
  text += line;
}

bool ReportWhenInForce(const CG2DDoc& plot) { return plot.monteCarloActive && !plot.reportWhenText.empty(); }

void WriteNumericOutputHeader(CG2DDoc& plot, CThread& context, int withOperatingPoint, int forceBranchTitle) {
  if (Silenced(plot, context)) return;
  NumericOutputState& state = plot.numericOut;
  const std::uint64_t start = sys::TickMilliseconds();
  if (!context.outputFile) OpenNumericOutput(plot, context, 0);
  std::FILE* stream = context.outputFile;
  if (!stream) return;
  Services::Status().SetPrompt(ResourceText(kPromptWritingNumericOutput));
  const bool branchTitleDue =
      state.waveformPrinting || withOperatingPoint || ReportWhenInForce(plot) || forceBranchTitle;
  if (branchTitleDue || !state.warnings.Snapshot().empty() || state.settings.limits) {
    if (context.currentBranch <= 0 && !state.headerWritten) {
      if (state.settings.mainHeader)
        std::fputs(PageHeaderText(PageHeader{state.settings.headerLeft, state.settings.headerCenter,
                                             state.settings.headerRight},
                                  &plot, false, NumericOutputWidth(context), true)
                       .c_str(),
                   stream);
      state.headerWritten = 1;
      if (std::ferror(stream)) {
        state.waveformPrinting = 0;
        return;
      }
      if (state.settings.limits && CurrentDynamicMode() == kNoDynamicMode) WriteLimitsSection(plot, stream);
      WriteParameterWarnings(plot, stream);
      WriteAliasList(plot, stream);
    }
    // The branch title, once per branch.
    const std::size_t branch = static_cast<std::size_t>(context.currentBranch);
    if (branchTitleDue && context.currentBranch >= 0 &&
        (branch >= state.branchTitleWritten.size() || !state.branchTitleWritten[branch]))
      WriteBranchTitle(plot, context, 0, -1);
    if (withOperatingPoint) {
      DeviceListing listing(&plot, state.settings.delimiter);
      listing.WriteReport(context);
    }
  }
  context.numericOutputTime += static_cast<std::int32_t>(sys::TickMilliseconds() - start);
}

void CloseNoiseFile(CThread& context) {
  if (context.noiseFile) {
    std::fclose(context.noiseFile);
    context.noiseFile = nullptr;
  }
  if (!context.noiseFileName.empty()) std::remove(context.noiseFileName.c_str());
  context.noiseFileName.clear();
}

void FinishNumericOutput(CG2DDoc& plot) {
  NumericOutputState& state = plot.numericOut;
  state.failedPath.clear();
  // Side files a batch runner left (a case that ended outside its batch).
  std::vector<CThread*> contexts;
  if (CCTDoc* owner = plot.ownerDoc; owner && owner->threads)
    for (int i = 0; i < owner->threadsInUse; ++i) contexts.push_back(owner->threads[i]);
  MergeCaseOutputs(plot, contexts);
  if (state.settings.write && !state.warnings.Snapshot().empty() && state.documentStream)
    WriteEndOfRunWarnings(plot, state.documentStream);
  CloseContextOutputs(plot);
  CloseDocumentOutput(plot);
  CCTDoc* circuit = plot.ownerDoc;
  for (int i = 0; circuit && circuit->threads && i < circuit->threadsInUse; ++i)
    if (CThread* context = circuit->threads[i]) CloseNoiseFile(*context);
  // The branches of a run with end-of-run functions left marks for their
  // values, which exist now.
  if (plot.finalValuesOutput) RewriteNumericOutput(plot);
}

namespace {

// The noise report's values from the AC run's noise table: the totals of
// the point, and each source of a device in the report's order (the
// families keep their table indexes in their own order).
bool RunNoiseTotals(CThread& context, NoisePointTotals* out) {
  const NoiseTable& table = context.ac.noiseTable;
  out->frequency = context.ac.frequency;
  out->outputNoise = table.onoise;
  out->transfer = table.gain;
  out->inputNoise = table.inoise;
  return true;
}

double RunNoiseSource(CThread& context, CDevice* device, int source) {
  return NoiseContribution(context, device ? device->NoiseSourceIndex(source) : -1);
}

// End of an AC case: its noise report follows its operating point.
void FinishCaseOutput(CG2DDoc& plot, CThread& context) {
  if (!context.noiseFile) return;
  if (context.outputFile && plot.numericOut.settings.noise) {
    std::fflush(context.noiseFile);
    std::rewind(context.noiseFile);
    char line[1000];
    while (std::fgets(line, sizeof line, context.noiseFile)) std::fputs(line, context.outputFile);
  }
  CloseNoiseFile(context);
}

}  // namespace

void InstallNumericOutputWriters() {
  // The convergence report names devices and nodes as the listings do.
  // Inside a protected subcircuit they name its outermost protected instance.
  SetDevicePartNamer([](const CDevice* device) {
    CThread* context = device && device->header ? device->header->owner : nullptr;
    return context ? ShownDeviceName(*context, const_cast<CDevice*>(device)) : std::string();
  });
  SolveHooks().nodeName = [](CThread& context, int node) {
    const std::string name = node > 0 && node <= context.nodeCount
                                 ? ShownNodeName(context, node, kNodeClassAnalog)
                                 : std::string();
    return !name.empty() ? name : std::to_string(node);
  };
  NumericOutputHooks hooks;
  hooks.open = OpenNumericOutput;
  hooks.writeHeader = WriteNumericOutputHeader;
  hooks.writeNoisePoint = WriteNoisePoint;
  hooks.finishRun = FinishNumericOutput;
  hooks.writeBranchValues = WriteBranchValues;
  hooks.finishCase = FinishCaseOutput;
  hooks.reportMonteCarloCase = ReportMonteCarloCase;
  hooks.branchTitle = MessageBranchTitle;
  // Not while a component's attribute dialog runs its trial analyses.
  hooks.deleteEmpty = [](CG2DDoc& plot) {
    if (!GenerationServices().AttributeDialogOpen() && !plot.numericOut.documentPath.empty())
      DeleteEmptyNumericOutput(plot.numericOut.documentPath);
  };
  SetNumericOutputHooks(hooks);
  // A skipped case names its branch as the numeric output titles it.
  TranHooks().branchTitle = [](CG2DDoc& plot, CThread& context) {
    BranchTitleState titles;
    FillTitleStateFromRun(plot, titles, &context);
    return OutputBranchTitle(plot, titles, &context, 0, TitleExpansion{}).value_or(std::string());
  };
  SetMeasurementValuesWriter(WriteMeasurementValues);
  SetNoiseValueSource({RunNoiseTotals, RunNoiseSource});
  // Each accepted noise point of an AC run adds its report to the side file.
  ACHooks().writeNoiseLine = [](CThread& context) {
    if (context.runPlotDocument) WriteRunNoisePoint(*context.runPlotDocument, context);
    return 0;
  };
  // The netlist and model checks of a run put their warnings on the list of
  // the context's plot document, which the "Warnings" section prints.
  ModelBindingHooks binding = SetModelBindingHooks({});
  binding.warnings = [](CThread& context) -> ModelWarningList* {
    return context.runPlotDocument ? &context.runPlotDocument->numericOut.warnings : &DefaultModelWarnings();
  };
  SetModelBindingHooks(binding);
}

void TakeNumericOutputSettings(const AnalysisSettings& file, NumericOutputSettings& out) {
  const NumOutSettings& n = file.numOut;
  out.headerLeft = n.headerLeft;
  out.headerCenter = n.headerCenter;
  out.headerRight = n.headerRight;
  if (n.delimiter) out.delimiter = static_cast<char>(n.delimiter);
  if (!out.fileNameFromUser) out.fileName = file.numOutFile;
  out.write = file.numOutWrite;
  out.mainHeader = n.writeMainHeader;
  out.limits = n.writeLimits;
  out.branchHeader = n.writeBranchHeader;
  out.models = file.numOutWriteModels;
  out.zeroModels = file.numOutWriteZeroModels;
  out.undefinedModels = file.numOutWriteUndefinedModels;
  out.operatingPoint = file.numOutWriteOperatingPoint;
  out.measurementValues = file.numOutWriteMeasurementValues;
  out.noise = file.numOutWriteNoise;
  out.values = file.numOutWriteValues;
  out.waveformHeader = n.writeWaveformHeader;
  out.columnFormat = n.columnFormat;
  out.hideNonSelected = n.hideNonSelected;
  out.allowDuplicateY = n.allowDupYExpr;
  out.low = file.numOutLow;
  out.high = file.numOutHigh;
  // A file without the key keeps the document's format.
  if (file.numOutFormat.text[0]) out.format = file.numOutFormat;
}

void GiveNumericOutputSettings(const NumericOutputSettings& in, AnalysisSettings& file) {
  NumOutSettings& n = file.numOut;
  n.headerLeft = in.headerLeft;
  n.headerCenter = in.headerCenter;
  n.headerRight = in.headerRight;
  // (The delimiter stays the file's: 0 there means the document's own.)
  file.numOutFile = in.fileName;
  file.numOutWrite = in.write;
  n.writeMainHeader = in.mainHeader;
  n.writeLimits = in.limits;
  n.writeBranchHeader = in.branchHeader;
  file.numOutWriteModels = in.models;
  file.numOutWriteZeroModels = in.zeroModels;
  file.numOutWriteUndefinedModels = in.undefinedModels;
  file.numOutWriteOperatingPoint = in.operatingPoint;
  file.numOutWriteMeasurementValues = in.measurementValues;
  file.numOutWriteNoise = in.noise;
  file.numOutWriteValues = in.values;
  n.writeWaveformHeader = in.waveformHeader;
  n.columnFormat = in.columnFormat;
  n.hideNonSelected = in.hideNonSelected;
  n.allowDupYExpr = in.allowDuplicateY;
  file.numOutLow = in.low;
  file.numOutHigh = in.high;
  if (in.format.text[0]) file.numOutFormat = in.format;
}

}  // namespace orvx
