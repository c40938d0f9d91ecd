#include "app/program_batch_host.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "circuit/file/password_protection.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/protected_file.h"
#include "core/files/text_file.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/pss.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/option_table.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/spice/library_index.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/fourier/fft_doc.h"
#include "plots/graph3d/graph3d_doc.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/statement_limits.h"
#include "plots/montecarlo/mc_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/performance/performance_doc.h"
#include "plots/probe/probe_mode.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/numeric_output/printed_curves.h"
#include "schematic/library/library_startup.h"
#include "tools/ibis/ibis_translator.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/user_part_runner.h"
#include "tools/optimizer/optimize_documents.h"
#include "tools/optimizer/plot_optimizer_host.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/check_options.h"

namespace orvx {

namespace {

std::string UpperExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// Extensions of SPICE decks the program opens as text documents.
bool IsDeckExtension(const std::string& ext) {
  static const char* const kDecks[] = {"CIR", "CKT", "SP", "SPI", "SPICE", "NET", "TXT"};
  return std::any_of(std::begin(kDecks), std::end(kDecks), [&](const char* e) { return ext == e; });
}

// Asks the file system only: opening a pipe to test it would wait for a writer.
bool FileExists(const std::string& path) { return FileAccessError(path) == 0; }

CCTDoc* AsCircuit(CDoc* doc) { return dynamic_cast<CCTDoc*>(doc); }

// What is wrong with a deck that cannot be opened. The deck a command-file
// line names is that line's error: the message names the command file and
// the line (the deck is named in its text), as a missing deck's does. Any
// other file names itself.
void ReportDeckError(int code, const std::string& path) {
  const AutoRunBatch& batch = AutoRunState();
  if (!batch.commandFile.empty() && batch.lineNumber > 0 && batch.fileName == path) {
    ReportMessage(nullptr, 0, "EMM", code, "File:", batch.commandFile.c_str(), "Line:",
                  std::to_string(batch.lineNumber).c_str(), path.c_str());
    return;
  }
  ReportMessage(nullptr, 0, "EM", code, "File:", path.c_str(), path.c_str());
}

// A circuit file (not a SPICE deck of the same extension): its first line
// is the "[Main]" header.
bool IsCircuitFileText(const std::string& text) {
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  start = text.find_first_not_of(" \t", start);
  return start != std::string::npos && text.size() - start >= 6 && str_equal_nocase(text.substr(start, 6), "[Main]");
}

// Reads a whole deck as text lines: 0, or the result code of what is wrong
// with it (not a regular file, unreadable, UTF-16, nothing but blanks).
int ReadDeckText(const std::string& path, std::string* text) {
  if (const int code = RegularFileError(path)) return code;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileAccessError(path) ? FileAccessError(path) : kErrAccessDenied;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return kFileErrorBase + 5;  // an input/output error
  *text = buffer.str();
  // A protected deck is its cipher text behind the tagged header: a batch
  // reads it as a hidden load does, deciphered without asking, and marks
  // its source protected so that messages never quote its lines.
  if (IsProtectedFileHeader(text->data(), text->size())) {
    std::string used;
    std::int64_t length = static_cast<std::int64_t>(text->size());
    if (const int code = DecryptProtectedFile(nullptr, nullptr, used, text->data(), length)) {
      std::fill(text->begin(), text->end(), '\0');
      text->clear();
      return code;
    }
    text->resize(static_cast<std::size_t>(length));
    SetSourceFlag(AddSourceName(path.c_str()), 1);
  }
  if (IsUtf16Text(*text)) return kErrUtf16Text;
  if (text->find_first_not_of(" \t\r\n\f\v\x1a") == std::string::npos) return kErrEmptyDeck;
  TakeCrOnlyLineEnds(text->data(), text->size());
  return 0;
}

IBatchPicturePainter* g_picturePainter = nullptr;

constexpr int kRunStoppedByUser = 15056;

// The line asks for a picture of a result window ("/IP", "/IF", "/I3", "/IH").
bool WantsResultWindows() {
  for (const PictureRequest& request : AutoRunState().pictures)
    if (request.kind != 1 && request.kind != 5) return true;
  return false;
}

// The title a result window's frame shows: its path text.
std::string ResultWindowTitle(CANDoc& doc) {
  if (auto* fft = dynamic_cast<CFFTDoc*>(&doc)) return fft->WindowTitle();
  if (auto* histogram = dynamic_cast<CMCDoc*>(&doc)) return histogram->WindowTitle();
  if (auto* graph = dynamic_cast<CG3DDoc*>(&doc)) return graph->WindowTitle();
  if (auto* performance = dynamic_cast<CPMDoc*>(&doc)) {
    const std::string prefix = performance->titlePrefix.empty() ? PerformanceTitlePrefix(performance->analysisKind)
                                                                : performance->titlePrefix;
    return prefix + performance->GetTitleText(0, 0, 0).value_or("");
  }
  return doc.title;
}

}  // namespace

// A model program document opened by a batch line, fitted without a window.
class BatchModelDocument : public CDoc {
 public:
  BatchModelDocument() : runner(std::make_unique<MdlUserPartRunner>(document)) {}
  CMDLDoc document;
  std::unique_ptr<MdlFitRunner> runner;
  std::string path;
};

ProgramBatchHost::ProgramBatchHost() {
  // Plot documents keep the limit fields the deck's statements set.
  SetPlotDocumentTemplate([](int type, int /*flags*/) -> CG2DDoc* {
    auto* plot = new (std::nothrow) CAnalysisLimitsDoc(type);
    // A new analysis starts with its default rows; a file or a deck that
    // gives rows of its own replaces them.
    if (plot && plot->InitDefaultPlotRows() != 0) {
      delete plot;
      return nullptr;
    }
    return plot;
  });
  SetSpiceTextRunDocuments(this);
  Services::SetTransientTextRun(this);
}

ProgramBatchHost::~ProgramBatchHost() {
  DropResultWindows();
  Services::SetTransientTextRun(nullptr);
  SetSpiceTextRunDocuments(nullptr);
  SetPlotDocumentTemplate(nullptr);
}

int ProgramBatchHost::FindDocumentFile(std::string& path) {
  std::string ext = UpperExtension(path);
  if (ext.empty()) {
    for (const char* e : {".cir", ".CIR", ".ckt", ".sp", ".net"})
      if (FileExists(path + e)) {
        path += e;
        return kKindSpiceText;
      }
    return kBatchDocUnknown;
  }
  if (ext == "MDL") return kBatchDocModelProgram;
  return IsDeckExtension(ext) ? kKindSpiceText : kBatchDocUnknown;
}

CDoc* ProgramBatchHost::TopDocument() { return top_; }

std::string ProgramBatchHost::DocumentPath(CDoc* doc) {
  if (BatchModelDocument* model = AsModelDocument(doc)) return model->path;
  CCTDoc* circuit = AsCircuit(doc);
  return circuit ? circuit->pathName : std::string();
}

CDoc* ProgramBatchHost::OpenCircuitFile(const std::string& path, int kind) {
  // What is wrong with the file itself comes first: a missing deck is
  // reported as missing whatever its name.
  if (const int code = RegularFileError(path)) {
    ReportDeckError(code, path);
    return nullptr;
  }
  if (kind != kKindSpiceText) {
    ReportDeckError(kErrInvalidArgument, path);
    return nullptr;
  }
  std::string text;
  if (const int read = ReadDeckText(path, &text)) {
    ReportDeckError(read, path);
    return nullptr;
  }
  if (IsCircuitFileText(text)) return OpenSchematicFile(path);
  int code = 0;
  CCTDoc* circuit = NewCTDocument(kDocSpiceText, &code);
  if (!circuit) {
    ReportMessage(nullptr, 0, "E", code ? code : kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  circuit->pathName = path;
  CThread* zero = GetDocThread(circuit);
  // Without a document's global settings the run options start at their
  // defaults (trapezoidal integration); the deck's .OPTIONS lines change them.
  if (zero) ApplyDefaultOptions(zero->options, 1);
  // The deck's text is the first page of the first section.
  if (zero && zero->sectionCount == 0) {
    if (zero->SetSectionCount(1) != 0)
      zero = nullptr;
    else
      zero->sections[0].Type = kSectionMain;
  }
  CircuitPage* page = zero ? zero->GetPage(0, 0) : nullptr;
  if (zero && !page && zero->AddPage(0, kPageText, "Text", false) == 0) page = zero->GetPage(0, 0);
  if (!page || !page->textWindow || !CreatePlotDocuments(circuit, 0)) {
    ReportMessage(nullptr, 0, "E", code ? code : kErrOutOfMemory, path.c_str());
    CloseAndDeleteDocument(circuit);
    return nullptr;
  }
  page->textWindow->SetText(text);
  top_ = circuit;
  return circuit;
}

CDoc* ProgramBatchHost::OpenSchematicFile(const std::string& path) {
  // The batch reads the libraries when its first schematic needs them.
  if (ComponentLibraryCount() == 0 && LoadStartupLibraries() != 0) return nullptr;
  int code = 0;
  CCirDoc* schematic = OpenCircuitDocument(path.c_str(), 0, &code);
  if (!schematic) {
    if (code != kErrAlreadyReported)
      ReportMessage(nullptr, 0, "EM", code ? code : kErrOutOfMemory, "File:", path.c_str(), path.c_str());
    return nullptr;
  }
  CSchematicRunDoc* run = SchematicRunDocumentOf(*schematic);
  CThread* zero = run ? GetDocThread(run) : nullptr;
  if (!zero || run->TakeRunCircuit() != 0) {
    CloseAndDeleteDocument(schematic);  // its run document goes with it
    return nullptr;
  }
  // As for a deck: without the program's global settings the run options
  // start at their defaults.
  ApplyDefaultOptions(zero->options, 1);
  top_ = run;
  return run;
}

BatchModelDocument* ProgramBatchHost::AsModelDocument(CDoc* doc) {
  for (const auto& m : models_)
    if (m.get() == doc) return m.get();
  return nullptr;
}

CDoc* ProgramBatchHost::OpenModelProgramDocument(const std::string& path) {
  // The fit needs the parameter limits (MDL.DAT, with its defaults when
  // missing).
  EnsureLimitTables();
  std::unique_ptr<BatchModelDocument> model;
  try {
    model = std::make_unique<BatchModelDocument>();
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  if (model->document.LoadFile(path) != 0) return nullptr;
  model->path = path;
  models_.push_back(std::move(model));
  return models_.back().get();
}

void ProgramBatchHost::FitAllModels(CDoc* doc) {
  if (BatchModelDocument* model = AsModelDocument(doc)) model->runner->OptimizeAllParts(model->path);
}

void ProgramBatchHost::CloseDocument(CDoc* doc) {
  if (BatchModelDocument* model = AsModelDocument(doc)) {
    std::erase_if(models_, [model](const auto& m) { return m.get() == model; });
    return;
  }
  CCTDoc* circuit = AsCircuit(doc);
  if (!circuit) return;
  DropResultWindows();
  ClearComparisonFailure(doc);
  if (circuit == top_) top_ = nullptr;
  if (CurrentAnalysis().circuitDocument == circuit) {
    circuit->closeallanalysisports(1);
    ClearAnalysisTarget();
    CurrentAnalysis().circuitDocument = nullptr;
  }
  if (GetCurrentCircuitDocument() == circuit) SetCurrentCircuitDocument(nullptr);
  targets_.erase(GetDocThread(circuit));
  // A schematic's run document is the schematic's: both go together.
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(circuit)) {
    CCirDoc* schematic = &run->Schematic();
    if (schematic->homeList) DocListRemove(schematic->homeList, schematic);
    CloseAndDeleteDocument(schematic);
    return;
  }
  CloseAndDeleteDocument(circuit);
}

bool ProgramBatchHost::IsTextDocument(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  CThread* zero = circuit ? GetDocThread(circuit) : nullptr;
  return zero && zero->documentKind == kDocSpiceText;
}

void ProgramBatchHost::StartAnalysis(CDoc* doc, int index, bool probe) {
  CCTDoc* circuit = AsCircuit(doc);
  startCode_ = circuit ? circuit->RunAnalysis(index, probe ? 1 : 0) : kErrInvalidArgument;
}

bool ProgramBatchHost::AnalysisCurrent(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  return circuit && startCode_ == 0 && CurrentAnalysis().circuitDocument == circuit &&
         CurrentAnalysis().currentKind >= 0 && circuit->currentAnalysisDoc;
}

int ProgramBatchHost::RunCurrentAnalysis(CDoc* doc, int lineMode) {
  CCTDoc* circuit = AsCircuit(doc);
  if (!circuit || !circuit->currentAnalysisDoc) return kErrInvalidArgument;
  CG2DDoc* plot = circuit->currentAnalysisDoc;
  plot->runMode = lineMode == 8 ? 0 : plot->runMode;
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot))
    if (const int code = SetupBatchCurves(*circuit, *limits)) return code;
  // "/D" on a deck without .DC: the sweep has no variable. Say so, and
  // where the operating point of such a deck is found.
  CThread* zero = GetDocThread(circuit);
  if (plot->analysisKind == kAnalysisDC && zero && zero->documentKind == kDocSpiceText &&
      plot->LimitFieldText(kDCFieldName1).find_first_not_of(" \t") == std::string::npos) {
    ReportMessage(
        zero, 0, "f%SZ", circuit->pathName.c_str(),
        "%EThe deck has no .DC statement, so /D has nothing to sweep. For its operating point, put .OP "
        "in the deck and run it with /T: the numeric output (.TNO) lists it.");
    return kErrAlreadyReported;
  }
  DropResultWindows();
  const int code = plot->RunAnalysis(plot->analysisKind);
  CheckDifaDifferences(doc, *plot);
  // The saved result windows show the run, when a picture asks for one.
  if ((code == 0 || code == kRunStoppedByUser) && g_picturePainter && WantsResultWindows())
    resultWindows_ = g_picturePainter->MakeResultWindows(*plot);
  return code;
}

int ProgramBatchHost::RunProbeAnalysis(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  auto* plot = circuit ? dynamic_cast<CAnalysisLimitsDoc*>(circuit->currentAnalysisDoc) : nullptr;
  if (!plot || !plot->probeMode) return kErrInvalidArgument;
  // Probe data hold no state carried from an earlier run.
  if (plot->stateVariableMode == kStatesLeave || plot->stateVariableMode == kStatesRetrace)
    plot->stateVariableMode = kStatesZero;
  PrepareProbeRun(*plot);
  const int code = orvx::RunProbeAnalysis(*plot);
  CheckDifaDifferences(doc, *plot);
  return code;
}

void ProgramBatchHost::CheckDifaDifferences(CDoc* doc, CG2DDoc& plot) {
  if (!plot.HasDifferenceChecks()) return;
  const std::vector<std::string> lines = plot.DifferenceErrorLines(kMaxDifferenceReportLines);
  for (const std::string& line : lines) ReportPrintf("%s", line.c_str());
  if (!lines.empty() && !ComparisonFailed(doc)) comparisonFailed_.push_back(doc);
}

OptimizeDocument* ProgramBatchHost::OptimizeProblem(CDoc* doc, int analysis) {
  auto* circuit = dynamic_cast<CCirDoc*>(doc);
  return circuit ? OptimizeDocumentOf(circuit->Analysis(analysis)) : nullptr;
}

namespace {

// A problem with something to optimize: an enabled named parameter row
// and a goal.
bool HasOptimizationProblem(const OptimizationProblem& problem) {
  bool parameter = false, goal = false;
  for (const ValueChange& p : problem.params)
    if (p.Enabled && p.Target.find_first_not_of(" \t") != std::string::npos) parameter = true;
  for (const GoalRow& g : problem.goals)
    if (g.kind != kGoalNone && !g.function.empty()) goal = true;
  return parameter && goal;
}

// The line's checks of the analysis (the first block naming it).
OptimizeExpectations ExpectationsOf(int analysis) {
  const AutoRunOptimizeList& list = AutoRunOptimizeChecks();
  OptimizeExpectations expect;
  expect.label = list.label;
  expect.labelWidth = list.labelWidth;
  for (const AutoRunOptimizeCheck& check : list.checks) {
    if (check.analysis != analysis) continue;
    for (const AutoRunTarget& t : check.findTargets) expect.find.push_back({t.name, t.optimized, t.errorTol});
    for (const AutoRunTarget& t : check.thatTargets) expect.that.push_back({t.name, t.optimized, t.errorTol});
    expect.hasPercentError = check.hasPercentError;
    expect.percentError = check.percentError;
    expect.percentErrorTol = check.percentErrorTol;
    break;
  }
  return expect;
}

}  // namespace

int ProgramBatchHost::RunOptimizer(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  if (!circuit || !circuit->currentAnalysisDoc) return kErrInvalidArgument;
  CG2DDoc* plot = circuit->currentAnalysisDoc;
  const int analysis = plot->analysisKind;
  OptimizeDocument* document = OptimizeProblem(doc, analysis);
  if (!document || !HasOptimizationProblem(document->problem)) {
    ReportMessage(GetDocThread(circuit), 0, "f%SZ", circuit->pathName.c_str(),
                  "%EThere is no optimization problem for this analysis: a SPICE deck has no Optimize section, "
                  "so /OPTIMIZE has nothing to vary. Optimize the circuit file that holds the problem.");
    return kErrAlreadyReported;
  }
  // The goals are compiled over the curves the first run makes.
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot))
    if (const int code = SetupBatchCurves(*circuit, *limits)) return code;
  PlotOptimizerHost host(*plot);
  host.setFrequencyField = [](CG2DDoc& p, const std::string& text) {
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&p)) limits->limitStrings[0] = text;
  };
  OptimizerSession session(*document, host);
  int code = session.Optimize();
  const std::string missed = session.CheckExpectations(ExpectationsOf(analysis));
  if (!missed.empty()) {
    ReportPrintf("%s", missed.c_str());
    if (code == 0) code = kErrAlreadyReported;
  }
  return code;
}

BatchRunFigures ProgramBatchHost::RunFigures(CDoc* doc) {
  BatchRunFigures f;
  CCTDoc* circuit = AsCircuit(doc);
  CThread* zero = circuit ? GetDocThread(circuit) : nullptr;
  if (!zero) return f;
  f.analogNodes = static_cast<std::uint32_t>(std::max(zero->nodeCount, 0));
  // The solver figures of the run: every context's work, from the analysis
  // document that totalled them.
  if (const CG2DDoc* plot = circuit->currentAnalysisDoc) {
    f.iterations = static_cast<std::uint64_t>(std::max<std::int64_t>(plot->totalIterations, 0));
    f.rejected = static_cast<std::uint64_t>(std::max(plot->rejectedSolutions, 0));
    f.solutions = static_cast<std::uint64_t>(std::max<std::int64_t>(plot->totalSolutions, 0));
  }
  f.setupMs = static_cast<double>(circuit->setupTimeMs);
  f.accumulatorMs[0] = zero->solveTime;
  f.accumulatorMs[4] = zero->loadTime;
  for (int m = 0; m < 5; ++m) {
    f.methodIterations[m] = zero->methodIterations[m];
    f.methodUsed[m] = zero->methodIterations[m] > 0;
  }
  return f;
}

bool ProgramBatchHost::HasPlotView(CDoc* doc) { return AnalysisCurrent(doc); }

namespace {

// The folder a picture goes to must exist and take files.
bool PictureFolderWritable(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  return FileAccessError(folder) == 0 && access(folder.c_str(), W_OK) == 0;
}

}  // namespace

void SetBatchPicturePainter(IBatchPicturePainter* painter) { g_picturePainter = painter; }

std::vector<std::unique_ptr<CANDoc>> IBatchPicturePainter::MakeResultWindows(CG2DDoc& /*plot*/) { return {}; }

PictureStatus ProgramBatchHost::ExportCircuitPicture(CDoc* doc, const std::string& section, const std::string& page,
                                                     const std::string& path) {
  auto* run = dynamic_cast<CSchematicRunDoc*>(doc);
  if (!run) return PictureStatus::kNotWritten;
  CCirDoc& schematic = run->Schematic();
  const CCirThread& circuit = schematic.circuit;
  int s = -1;
  if (section.empty()) {
    s = circuit.GetActiveSectionIndex();
    if (s < 0) s = circuit.FindFirstMainSection();
  } else {
    s = circuit.FindSectionByName(section.c_str(), 1);
  }
  const CircuitSection* record = circuit.GetSection(s);
  if (!record) return PictureStatus::kNoSection;
  int p = -1;
  if (page.empty()) {
    p = circuit.FindFirstSchematicPage(s);
    if (p < 0) return PictureStatus::kNoSchematicPage;
  } else {
    p = record->FindPageByName(page.c_str());
    if (p < 0) return PictureStatus::kNoPage;
    if (IsTextPageType(record->pages[p].Type)) return PictureStatus::kTextPageSkipped;
  }
  if (path.empty()) return PictureStatus::kWritten;  // only checked
  if (!g_picturePainter) return PictureStatus::kNotWritten;
  if (!PictureFolderWritable(path)) return PictureStatus::kPathError;
  return g_picturePainter->PaintSchematicPage(schematic, s, p, path);
}

PictureStatus ProgramBatchHost::ExportPlotPicture(CDoc* doc, const std::string& page, const std::string& path) {
  CCTDoc* circuit = AsCircuit(doc);
  CG2DDoc* plot = circuit ? circuit->currentAnalysisDoc : nullptr;
  if (!plot) return PictureStatus::kNoPlotPage;
  int index = 0;
  if (!page.empty()) {
    index = -1;
    for (int i = 0; i < plot->PageCount(); ++i)
      if (str_equal_nocase(plot->pages[static_cast<std::size_t>(i)].name, page)) index = i;
    // A plot that never had its pages made shows the one page "Main".
    if (plot->PageCount() == 0 && str_equal_nocase(page, "Main")) index = 0;
    if (index < 0) return PictureStatus::kNoPlotPage;
  }
  if (!g_picturePainter) return PictureStatus::kNotWritten;
  if (!PictureFolderWritable(path)) return PictureStatus::kPathError;
  return g_picturePainter->PaintPlotPage(*plot, index, path);
}

void ProgramBatchHost::DropResultWindows() {
  for (const std::unique_ptr<CANDoc>& window : resultWindows_)
    if (window->ownerDoc) window->ownerDoc->RemoveResultDocument(window.get());
  resultWindows_.clear();
}

bool ProgramBatchHost::PaintsResultWindows() { return g_picturePainter != nullptr; }

std::vector<BatchResultWindow> ProgramBatchHost::ResultWindows(int kind) {
  std::vector<BatchResultWindow> out;
  for (const std::unique_ptr<CANDoc>& window : resultWindows_)
    if (window->kind == kind) out.push_back({window.get(), ResultWindowTitle(*window)});
  return out;
}

void ProgramBatchHost::ActivateWindowByName(int kind, const std::string& name) {
  for (auto it = resultWindows_.begin(); it != resultWindows_.end(); ++it) {
    if ((*it)->kind != kind) continue;
    const std::string title = ResultWindowTitle(**it);
    const std::size_t colon = title.find(':');
    if (str_equal_nocase(title, name) || (colon != std::string::npos && str_equal_nocase(title.substr(colon + 1), name))) {
      // The active window heads the list of open windows.
      std::rotate(resultWindows_.begin(), it, it + 1);
      return;
    }
  }
}

PictureStatus ProgramBatchHost::ExportWindowPicture(const BatchResultWindow& window, const std::string& path) {
  auto* doc = static_cast<CANDoc*>(window.handle);
  const bool ours = std::any_of(resultWindows_.begin(), resultWindows_.end(),
                                [doc](const std::unique_ptr<CANDoc>& w) { return w.get() == doc; });
  if (!ours || !g_picturePainter) return PictureStatus::kNotWritten;
  if (!PictureFolderWritable(path)) return PictureStatus::kPathError;
  return g_picturePainter->PaintResultWindow(*doc, path);
}

bool ProgramBatchHost::DistortionAnalysis(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  return circuit && circuit->currentAnalysisDoc && IsDistortionAnalysis(circuit->currentAnalysisDoc->analysisKind);
}

std::vector<std::string> ProgramBatchHost::ComparePerformance(CDoc* doc, double tolerance, bool* openFailed) {
  *openFailed = false;
  if (!DistortionAnalysis(doc)) return {};
  CCTDoc* circuit = AsCircuit(doc);
  CG2DDoc* analysis = circuit->currentAnalysisDoc;
  const int kind = analysis->analysisKind;
  std::vector<CPDDoc*> plots = DistortionDocList(circuit, kind);
  // Without windows no run makes a distortion plot: the check sets one up
  // for the analysis as a new plot window would be, and drops it after.
  std::unique_ptr<CPMDoc> made;
  if (plots.empty()) {
    made = std::make_unique<CPMDoc>();
    made->analysisKind = kind;
    made->parentPlot = analysis;
    made->ownerDoc = circuit;
    if (made->SetUp() == 0) plots = DistortionDocList(circuit, kind);
  }
  DistortionCheck check = CheckDistortionOutputs(plots, tolerance);
  *openFailed = check.openFailed > 0;
  if (!check.failed.empty() && !ComparisonFailed(doc)) comparisonFailed_.push_back(doc);
  return std::move(check.differences);
}

bool ProgramBatchHost::ComparisonFailed(CDoc* doc) {
  return std::find(comparisonFailed_.begin(), comparisonFailed_.end(), doc) != comparisonFailed_.end();
}

void ProgramBatchHost::ClearComparisonFailure(CDoc* doc) { std::erase(comparisonFailed_, doc); }

void ProgramBatchHost::ClosePlotView(CDoc* doc) {
  CCTDoc* circuit = AsCircuit(doc);
  if (!circuit) return;
  DropResultWindows();
  circuit->closeallanalysisports(1);
  ClearAnalysisTarget();
}

void ProgramBatchHost::ExitProcess(int code) {
  exitCode = code;
  exited = true;
}

// ---- IBIS translation

IbisResult ProgramBatchHost::TranslateIbis(const IbisRequest& request) {
  IbisResult result;
  IbisBatchRequest r;
  r.inputFile = request.path;
  r.component = request.component;
  r.pin = request.pin;
  r.tolerance = request.errorTolerance;
  r.golden = request.golden;
  r.points = request.points;
  r.corners = (request.typ ? kIbisTyp : 0) | (request.min ? kIbisMin : 0) | (request.max ? kIbisMax : 0);
  // The checker's report goes to a scratch file of its own.
  std::string report;
  if (const int code = CreateUniqueTempFile("$IBIS$", ".TMP", report)) {
    ReportMessage(nullptr, 0, "PE", code, "$IBIS$.TMP");
    return result;
  }
  CIbisDlg dlg;
  const bool translated = dlg.RunBatch(r, report);
  std::remove(report.c_str());
  result.componentMissing = dlg.componentNotFound;
  result.pinMissing = dlg.pinNotFound;
  if (translated) result.translated = OpenCircuitFile(dlg.writtenLibrary, kKindSpiceText) != nullptr;
  return result;
}

int ProgramBatchHost::RunTransient(const std::string& path, TransientTextRunResult& out) {
  CCTDoc* const top = top_;
  const int startCode = startCode_;
  CCTDoc* const currentCircuit = GetCurrentCircuitDocument();
  CCTDoc* circuit = AsCircuit(OpenCircuitFile(path, kKindSpiceText));
  top_ = top;
  if (!circuit) return kErrAlreadyReported;
  int code = circuit->RunAnalysis(0, 0);
  CG2DDoc* plot = circuit->currentAnalysisDoc;
  if (code == 0 && !plot) code = kErrAlreadyReported;
  if (code == 0) {
    // The plotted rows are what is wanted here: their curves are made as a
    // window would make them, so the run stores their points.
    CThread* zero = GetDocThread(circuit);
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
    if (zero && limits) {
      zero->runPlotDocument = limits;
      code = limits->SetupCurves(zero, true, 0, false);
    }
    if (code == 0) code = plot->RunAnalysis(plot->analysisKind);
  }
  if (code == 0) {
    CThread* zero = GetDocThread(circuit);
    out.startTime = zero ? zero->startTime : 0;
    auto* points = dynamic_cast<CAPDoc*>(plot);
    if (!points) code = kErrAlreadyReported;
    else {
      const ColumnReader read = DocumentColumns(*points, zero);
      for (const PlotWaveform& w : plot->InUseRecords()) {
        if (w.lastPoint.empty() || w.lastPoint[0] < 0) continue;
        const int first = !w.firstPoint.empty() && w.firstPoint[0] >= 0 ? w.firstPoint[0] : 0;
        PlottedCurvePoints curve;
        for (int i = first; i <= w.lastPoint[0]; ++i) {
          curve.x.push_back(read(w.xColumn, i));
          curve.y.push_back(read(w.yColumn, i));
        }
        out.curves.push_back(std::move(curve));
      }
    }
  }
  // The library index the reader kept for the file goes with it.
  std::string index = path;
  if (CThread* zero = GetDocThread(circuit); zero && MakeLibraryIndexPath(zero, 0, index) != 0) index.clear();
  CloseDocument(circuit);
  if (!index.empty()) std::remove(index.c_str());
  // So does the numeric output the run wrote beside it.
  std::string numeric = path;
  SetFileExtension(numeric, "TNO");
  std::remove(numeric.c_str());
  top_ = top;
  startCode_ = startCode;
  if (currentCircuit && !GetCurrentCircuitDocument()) SetCurrentCircuitDocument(currentCircuit);
  return code;
}

// ---- the deck's statements into the analysis documents

int ProgramBatchHost::SelectedAnalysis(CThread& /*context*/) { return CurrentAnalysis().currentKind; }

void ProgramBatchHost::ResetAnalysisLimits(CThread& context, int analysis) {
  AnalysisStatementTarget& target = targets_[&context];
  if (analysis >= 0 && analysis < kAnalysisKindCount) target.analyses[analysis] = AnalysisStatementLimits{};
  // What an earlier read of the deck left in the document goes too: a limit
  // the edited deck no longer gives takes its default, not the old value.
  CCTDoc* circuit = context.ownerDocument;
  if (!circuit) circuit = GetCurrentCircuitDocument();
  if (circuit && analysis >= 0 && analysis < 8)
    if (auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(circuit->analysisDocs[analysis])) ResetPlotLimitsForText(*plot);
}

AnalysisStatementTarget* ProgramBatchHost::StatementTarget(CThread& context) { return &targets_[&context]; }

void ProgramBatchHost::SetOperatingPointOnly(CThread& context) {
  // A deck with .OP and no .TRAN asks for its operating point, not for a
  // transient over the default range: the transient solves the operating
  // point and gives it as its two points. Only the transient document has
  // the option; the other analyses keep their own runs.
  CCTDoc* circuit = context.ownerDocument;
  if (!circuit) circuit = GetCurrentCircuitDocument();
  if (!circuit || SelectedAnalysis(context) != kAnalysisTransient) return;
  if (auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(circuit->analysisDocs[kAnalysisTransient]))
    plot->transientRun.operatingPointOnly = 1;
}

void ProgramBatchHost::SetOperatingPointRead(CThread& context, int analysis, int opRead) {
  // The whole deck is read: its analysis limits go into the documents.
  CCTDoc* circuit = context.ownerDocument;
  if (!circuit) circuit = GetCurrentCircuitDocument();
  if (!circuit) return;
  const AnalysisStatementTarget& target = targets_[&context];
  for (int type = 0; type < kAnalysisKindCount; ++type) {
    auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(circuit->analysisDocs[type]);
    if (!plot) continue;
    if (type == analysis) TakeBatchPlotRows(*plot, target.analyses[type]);
    for (int f = 0; f < kStatementLimitFields; ++f)
      if (!target.analyses[type].limits[f].empty()) plot->limitStrings[f] = target.analyses[type].limits[f];
    plot->statementFile = target.analyses[type].statementFile;
    plot->statementLine = target.analyses[type].statementLine;
    // The frequency steps of .AC (LIN, or DEC and OCT) and the sweep
    // methods of .DC (linear, log or list; none for an absent second sweep).
    const AnalysisStatementLimits& read = target.analyses[type];
    if (type == kAnalysisAC && read.acStepKind != 0)
      plot->chosenMethod = plot->activeMethod = read.acStepKind == 1 ? kSweepLinear : kSweepLog;
    if (type == kAnalysisDC && read.dcSweepMethods[0] != 0) {
      plot->sweepMethod[0] = read.dcSweepMethods[0];
      plot->sweepMethod[1] = read.dcSweepMethods[1];
      // The curves made before the run show variable 1's name for DCINPUT1.
      const std::string& name = read.limits[kDcI1];
      const std::size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
      plot->sweepName = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    }
    // A .TEMP line lists temperatures (not a range "end,start,step").
    if (read.tempFromStatement) plot->temperatures.mode = 1;
    // The deck's .STEP statements are the stepping rows.
    for (int i = 0; i < kStepFileRecords; ++i) plot->stepRecords[i] = target.analyses[type].stepRecords[i];
    // A .MC line turns Monte Carlo on with its number of runs and its seed;
    // a deck without one runs without it.
    plot->monteCarloActive = (read.monteCarloOptions & kMonteCarloOn) ? 1 : 0;
    if (plot->monteCarloActive) {
      plot->runsText = read.runsText;
      plot->seedText = read.seedText.empty() ? "0" : read.seedText;
    }
    // .PSS turns the steady-state search of the transient on; the settings
    // it leaves out take their defaults.
    if (type == kAnalysisTransient) {
      SetPSSDefaults(*plot);
      plot->pssEnabled = read.pssEnabled;
      for (int i = 0; i < 3; ++i)
        if (!read.pssTexts[i].empty()) plot->pssTexts[i] = read.pssTexts[i];
    }
    // The limits the deck leaves open take the analysis's defaults. The
    // rows' default curves wait for the run's start: the deck's nodes are
    // not numbered yet, and a row given no node now would lose its plot.
    for (int f = 0; f < GetLimitFieldCount(type); ++f)
      if (plot->limitStrings[f].empty()) plot->limitStrings[f] = GetLimitFieldDefault(plot, type, f);
    // The numeric output writes what the document took from the 2D
    // defaults; a deck asks for the operating-point report with .OP.
    if (type == analysis) plot->numericOut.settings.operatingPoint = opRead ? 1 : 0;
  }
}

void ProgramBatchHost::EnterDynamicMode(int command) { DynamicModes().Start(command, true); }

void ProgramBatchHost::StopDynamicMode() { DynamicModes().Stop(true); }

}  // namespace orvx
