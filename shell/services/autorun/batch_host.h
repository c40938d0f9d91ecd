// What an AutoRun batch asks of the program around it: opening and closing
// documents, running their analyses, the run figures the report lists,
// pictures, printing and the stop key. The window layer implements it with
// windows; a headless program implements it with documents alone; tests
// with a scripted fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CDoc;
class CWnd;

// Document kinds the batch tells apart (the program's document kinds).
inline constexpr int kBatchDocUnknown = -1;
inline constexpr int kBatchDocModelProgram = 4;

// What the report lists of one run, read from the circuit's simulation
// context and current analysis document after the run.
struct BatchRunFigures {
  std::uint32_t analogNodes = 0;
  std::uint64_t iterations = 0;  // total iterations
  std::uint64_t rejected = 0;    // rejected solutions
  std::uint64_t solutions = 0;   // total solutions
  double setupMs = 0;
  // Time accumulators 1 to 7 of the context in milliseconds (index 0 is
  // accumulator 1, the solve time; index 4 accumulator 5, the load time;
  // index 6 the numeric output time, which the report does not sum).
  double accumulatorMs[7] = {};
  // Operating-point statistics: per method (NR, PS, DG, JG, PT) its count,
  // whether it was used and its iterations; whether the operating point was
  // found in phase 1, 2 and 3.
  int methodCount[5] = {1, 1, 1, 1, 1};
  bool methodUsed[5] = {};
  std::int64_t methodIterations[5] = {};
  bool foundInPhase[3] = {};
};

// An IBIS line's translation request and its outcome.
struct IbisRequest {
  std::string path;
  std::string component;
  std::string pin;
  std::string errorTolerance;
  bool golden = false;
  int points = 400;
  bool min = false, typ = false, max = false;
};
struct IbisResult {
  bool translated = false;
  bool componentMissing = false;
  bool pinMissing = false;
};

// Outcome of writing a circuit page as a picture. kNotWritten: the host has
// no windows to paint, so nothing was written; kFailed: the writer could
// not write the file and said why.
enum class PictureStatus {
  kWritten,
  kNoSection,
  kNoPage,
  kNoSchematicPage,
  kTextPageSkipped,
  kNoPlotPage,
  kPathError,
  kNotWritten,
  kFailed
};

// A result window of the current analysis that a picture request can name.
struct BatchResultWindow {
  void* handle = nullptr;
  std::string pathText;  // the window's path text (its title)
};

class IBatchHost {
 public:
  virtual ~IBatchHost() = default;

  // --- clock and calendar
  virtual double Now();               // seconds, monotonic
  virtual std::string DateAndTime();  // "<short date> <time>" of the locale

  // --- documents
  // Document kind of the file (kBatchDocUnknown when none); a name without an
  // extension may get the first known extension under which the file exists.
  virtual int FindDocumentFile(std::string& path) = 0;
  virtual CDoc* TopDocument() = 0;
  virtual std::string DocumentPath(CDoc* doc) = 0;
  // Null when it could not be opened (the opener reported why).
  virtual CDoc* OpenCircuitFile(const std::string& path, int kind) = 0;
  virtual CDoc* OpenModelProgramDocument(const std::string& path) = 0;
  virtual void CloseDocument(CDoc* doc) = 0;
  virtual void SaveDocument(CDoc* /*doc*/) {}
  virtual bool IsTextDocument(CDoc* doc) = 0;
  virtual void PrintCircuit(CDoc* /*doc*/) {}
  // Fits every model of a model-program document.
  virtual void FitAllModels(CDoc* /*doc*/) {}
  virtual IbisResult TranslateIbis(const IbisRequest& /*request*/) { return {}; }

  // --- runs
  // Starts analysis index (0-5) on the circuit: it becomes the current one.
  virtual void StartAnalysis(CDoc* doc, int index, bool probe) = 0;
  virtual bool AnalysisCurrent(CDoc* doc) = 0;
  // Whether the current analysis may be probed (transient, AC, DC).
  virtual bool ProbeAllowed(int index) { return index >= 0 && index <= 2; }
  // Runs the current analysis (or its probe run) with the batch's run
  // option; the run's result code (0 done, 15056 stopped by the user).
  virtual int RunCurrentAnalysis(CDoc* doc, int lineMode) = 0;
  virtual int RunProbeAnalysis(CDoc* /*doc*/) { return 0; }
  virtual int RunWorstCase(CDoc* /*doc*/) { return 0; }
  virtual int RunOptimizer(CDoc* /*doc*/) { return 0; }
  virtual void EnterDynamicMode(int /*command*/) {}  // 17628 AC, 17629 DC
  virtual void StopDynamicMode() {}
  virtual void Idle() {}
  virtual bool ComparisonFailed(CDoc* /*doc*/) { return false; }
  virtual void ClearComparisonFailure(CDoc* /*doc*/) {}
  virtual BatchRunFigures RunFigures(CDoc* doc) = 0;
  // The current analysis is a harmonic or intermodulation distortion run.
  virtual bool DistortionAnalysis(CDoc* /*doc*/) { return false; }
  // Compares each performance table of the current analysis with its
  // ".Perf" reference at the relative tolerance: the difference lines
  // (empty when they agree); *openFailed when a file could not be read.
  virtual std::vector<std::string> ComparePerformance(CDoc* /*doc*/, double /*tolerance*/, bool* openFailed) {
    *openFailed = false;
    return {};
  }

  // --- plot views, printing and pictures
  virtual bool HasPlotView(CDoc* doc) = 0;
  virtual void ClosePlotView(CDoc* /*doc*/) {}
  virtual void PrintAnalysis(CDoc* /*doc*/) {}
  // Writes a schematic page ("/IC"); section or page empty: the active
  // section, its first schematic page. Pictures are painted by windows: a
  // host without them writes nothing and says so.
  virtual PictureStatus ExportCircuitPicture(CDoc* /*doc*/, const std::string& /*section*/,
                                             const std::string& /*page*/, const std::string& /*path*/) {
    return PictureStatus::kNotWritten;
  }
  // Writes a page of the analysis plot ("/IA"); page empty: the first page.
  virtual PictureStatus ExportPlotPicture(CDoc* /*doc*/, const std::string& /*page*/,
                                          const std::string& /*path*/) {
    return PictureStatus::kNotWritten;
  }
  // Result windows of the current analysis of a kind (12 performance, 13
  // FFT, 7 3D plot, 6 histogram), and their activation and writing.
  // Whether the host can make and paint result windows at all: one that
  // cannot writes nothing for their requests and says so.
  virtual bool PaintsResultWindows() { return false; }
  virtual std::vector<BatchResultWindow> ResultWindows(int /*kind*/) { return {}; }
  virtual void ActivateWindowByName(int /*kind*/, const std::string& /*name*/) {}
  virtual PictureStatus ExportWindowPicture(const BatchResultWindow& /*window*/, const std::string& /*path*/) {
    return PictureStatus::kNotWritten;
  }

  // --- the user
  // True when the user asked the batch to stop (the Esc key, an interrupt).
  virtual bool PollStop() { return false; }
  // "Run %d of %d": the main window's title in a quiet batch, else the
  // status bar's track pane.
  virtual void ShowRunNumber(const std::string& /*text*/, bool /*quiet*/) {}
  // Prefix of a batch message: the path of the document the owner shows,
  // or of the circuit whose analysis is current; empty when none.
  virtual std::string MessagePrefix(CWnd* /*owner*/) { return {}; }
  // Ends the program with the code (a command-line batch).
  virtual void ExitProcess(int /*code*/) {}
};

}  // namespace orvx
