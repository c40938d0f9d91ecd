// The program's batch host without windows: a SPICE deck opens as a text
// document whose one text page holds the file, its analyses run through the
// document's run lifecycle, and the report's run figures come from the
// circuit's context. Analysis statements of the deck become the limit
// fields of the document's analysis documents.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/text_run_service.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/text_run.h"
#include "shell/services/autorun/batch_host.h"

namespace orvx {

class CCTDoc;
class CCirDoc;
class CG2DDoc;
class CANDoc;
class BatchModelDocument;
struct OptimizeDocument;

// What paints the pictures a batch asks for: the desktop program installs
// one (it has windows to paint with); the batch program has none, and a
// picture request then writes nothing and says so. Each writes the file by
// its extension: kWritten, or kFailed after saying why.
class IBatchPicturePainter {
 public:
  virtual ~IBatchPicturePainter() = default;
  // The schematic page (section and page indexes, a schematic page).
  virtual PictureStatus PaintSchematicPage(CCirDoc& schematic, int section, int page, const std::string& path) = 0;
  // The page of the analysis plot as its window shows it after the run.
  virtual PictureStatus PaintPlotPage(CG2DDoc& plot, int page, const std::string& path) = 0;
  // After a run: the result windows the circuit's file saved for the run's
  // analysis (FFT, performance, 3D and histogram records) made documents
  // over the plot again, each entered in the circuit's result lists and
  // computed from the run, as the desktop opens them after a run. The
  // caller owns them. A painter without windows makes none.
  virtual std::vector<std::unique_ptr<CANDoc>> MakeResultWindows(CG2DDoc& plot);
  // One of those documents as its window shows it.
  virtual PictureStatus PaintResultWindow(CANDoc& /*window*/, const std::string& /*path*/) {
    return PictureStatus::kNotWritten;
  }
};
// The painter the batch host paints with (null: none).
void SetBatchPicturePainter(IBatchPicturePainter* painter);

class ProgramBatchHost : public IBatchHost, public ISpiceTextRunDocuments, public ITransientTextRun {
 public:
  ProgramBatchHost();
  ~ProgramBatchHost() override;

  // IBatchHost
  int FindDocumentFile(std::string& path) override;
  CDoc* TopDocument() override;
  std::string DocumentPath(CDoc* doc) override;
  CDoc* OpenCircuitFile(const std::string& path, int kind) override;
  CDoc* OpenModelProgramDocument(const std::string& path) override;
  // Fits every part of the document and writes its percent-error report.
  void FitAllModels(CDoc* doc) override;
  void CloseDocument(CDoc* doc) override;
  bool IsTextDocument(CDoc* doc) override;
  void StartAnalysis(CDoc* doc, int index, bool probe) override;
  bool AnalysisCurrent(CDoc* doc) override;
  int RunCurrentAnalysis(CDoc* doc, int lineMode) override;
  // A "/PROBE" run after its start collected the probe data: the plot
  // rows' curves replayed from them, their printed values written.
  int RunProbeAnalysis(CDoc* doc) override;
  // "/OPTIMIZE": the circuit's problem for the current analysis, run by
  // the optimizer session on the analysis plot document; the line's /Find,
  // /That and /PercentError checks write the lines of those missed.
  int RunOptimizer(CDoc* doc) override;
  BatchRunFigures RunFigures(CDoc* doc) override;
  bool HasPlotView(CDoc* doc) override;
  // "/IC" and "/IA": the section and page are looked up here (a name no
  // page has is reported whether or not the page can be painted); the
  // installed painter writes the picture.
  PictureStatus ExportCircuitPicture(CDoc* doc, const std::string& section, const std::string& page,
                                     const std::string& path) override;
  PictureStatus ExportPlotPicture(CDoc* doc, const std::string& page, const std::string& path) override;
  // "/IP", "/IF", "/I3", "/IH": the result windows made after the last run
  // (their path texts the windows' titles), the one of a name made the
  // active one (first of the list), and a window painted by the installed
  // painter.
  bool PaintsResultWindows() override;
  std::vector<BatchResultWindow> ResultWindows(int kind) override;
  void ActivateWindowByName(int kind, const std::string& name) override;
  PictureStatus ExportWindowPicture(const BatchResultWindow& window, const std::string& path) override;
  // A run line's DynamicAC or DynamicDC: the desktop's mode without its
  // limits dialog, ended after the line.
  void EnterDynamicMode(int command) override;
  void StopDynamicMode() override;
  void ClosePlotView(CDoc* doc) override;
  // A harmonic or intermodulation run: its distortion plots' outputs are
  // written and compared with their ".Perf" references; a difference marks
  // the circuit's run as having failed the comparison.
  bool DistortionAnalysis(CDoc* doc) override;
  std::vector<std::string> ComparePerformance(CDoc* doc, double tolerance, bool* openFailed) override;
  bool ComparisonFailed(CDoc* doc) override;
  void ClearComparisonFailure(CDoc* doc) override;
  void ExitProcess(int code) override;
  // Translates the IBIS file into its library and opens the library as the
  // top document, so the batch runs its test circuit.
  IbisResult TranslateIbis(const IbisRequest& request) override;

  // ITransientTextRun: the file opened as a text document of its own, its
  // transient run and its curves read; the batch's documents stay as they were.
  int RunTransient(const std::string& path, TransientTextRunResult& out) override;

  // ISpiceTextRunDocuments: the statements of the deck go to the analysis
  // documents of the run's circuit.
  int SelectedAnalysis(CThread& context) override;
  void ResetAnalysisLimits(CThread& context, int analysis) override;
  void SetOperatingPointOnly(CThread& context) override;
  void SetOperatingPointRead(CThread& context, int analysis, int opRead) override;
  AnalysisStatementTarget* StatementTarget(CThread& context) override;

  int exitCode = 0;
  bool exited = false;

 protected:
  // Where the optimization problem of the document's analysis comes from:
  // the "Optimize" section of a circuit file. A SPICE deck has none (null).
  virtual OptimizeDocument* OptimizeProblem(CDoc* doc, int analysis);

 private:
  // A circuit file: the schematic read with its libraries, and its run
  // document (which the batch runs); null when it cannot be read (reported).
  CDoc* OpenSchematicFile(const std::string& path);
  // After a run: the points at which a difference check (DIFA, DIFD) is
  // true are written into the report, and such a point marks the circuit's
  // run as having failed the comparison.
  void CheckDifaDifferences(CDoc* doc, CG2DDoc& plot);
  static constexpr int kMaxDifferenceReportLines = 20;
  // The result windows of the current run, out of the circuit's lists and
  // deleted (before its plot closes or the circuit goes).
  void DropResultWindows();
  // Open windows first, the active one at the head.
  std::vector<std::unique_ptr<CANDoc>> resultWindows_;
  CCTDoc* top_ = nullptr;
  int startCode_ = 0;
  std::map<CThread*, AnalysisStatementTarget> targets_;
  std::vector<CDoc*> comparisonFailed_;
  // Model program documents of the batch, with the engines that fit them.
  std::vector<std::unique_ptr<BatchModelDocument>> models_;
  BatchModelDocument* AsModelDocument(CDoc* doc);
};

}  // namespace orvx
