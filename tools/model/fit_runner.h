// The fitting half of the model program window: the engine as the
// optimizer's objective, the run of one graph through every method of its
// settings, one method on one graph, the evaluation of the current graph,
// its percent error and title, the evaluation and scaling of a graph for
// drawing (what the painting view then draws), the run lock, the geometry
// of points and pixels, the parameter resets and op-amp checks, the
// commands that initialise and fit parts, and the optimize-all run with its
// percent-error report. Headless: everything the window shows goes through
// the model program's run host.
#pragma once

#include <cstddef>
#include <string>

#include "tools/model/fit_engine.h"
#include "tools/model/graph_axes.h"
#include "tools/optimizer/methods/optimizer_function.h"

namespace orvx {

class CTextFile;

inline constexpr double kMdlNoBestError = 1000;
// Doubles of the differential-evolution population (4,000,000 bytes).
inline constexpr std::size_t kMdlPopulationDoubles = 4000000 / sizeof(double);
inline constexpr int kMdlMaxPopulationFactor = 50;
// User batches: at most this many vectors of kMdlMaxSlots parameters.
inline constexpr int kMdlUserBatchVectors = 1000;
inline constexpr int kMsgNoFittedParameters = 7420;
inline constexpr int kTipFitting = 6807;

// Message numbers of the op-amp checks.
inline constexpr int kErrOpampIbias = 15016;
inline constexpr int kErrOpampSrpGbw = 15017;
inline constexpr int kErrOpampRout = 15018;
inline constexpr int kErrOpampNpnSlew = 15019;
inline constexpr int kErrOpampPnpSlew = 15020;
inline constexpr int kErrOpampSrnGbw = 15027;
inline constexpr int kErrOpampVps = 15028;
inline constexpr int kErrOpampVee = 15029;

// Method names in titles, prompts and the report: "Powell", "Hooke", "LM",
// "DE" (null outside 0..3).
const char* MdlMethodName(int method);

// Replaces every character of a part name that is not a letter, a digit or
// one of $ % * + - / _ by "_".
void SanitisePartName(std::string& name);

class MdlFitRunner : public MdlFitEngine, public OptimizerFunction {
 public:
  explicit MdlFitRunner(CMDLDoc& document);
  ~MdlFitRunner() override;

  // ---- the objective
  // A stopped run or a re-entered evaluation gives 1e30 (never a winner);
  // a stop also gives 15055.
  double Evaluate(double* x, int& err) override;
  void EvaluateBatch(double* costs, const double* vectors, int n, int count, int& err) override;
  int ClampToBounds(double* x) override;
  double ShowProgress(const double* x) override;
  // The run-status refresh: the current graph's title again.
  void Refresh() override;

  // ---- user parts through their test circuits (extended by that runner):
  // the headless engine has no circuits, so a user graph cannot run.
  virtual int PrepareGraphRun(MdlPart& part, int graph, bool checkBindings);
  virtual void EndUserRun(MdlPart& part);
  // rows: count vectors of kMdlMaxSlots values; results: one error each.
  virtual int UserPartError(const double* rows, int count, double* results);
  // The population block of differential evolution; null when it cannot
  // be had.
  virtual double* AllocatePopulation(std::size_t doubles);
  virtual void FreePopulation(double* block);

  // ---- fitting
  void FitGraph(int graph);
  // One method (code, entry of the method list) on the current graph: 0,
  // 15055 after a stop, 15002 without a population, or the method's code.
  int OptimizeGraph(int method, int index);
  int EvaluateCurrentGraph();
  void ComputePercentError();
  std::string UpdateGraphTitle(int graph);
  void RefreshAfterFit();

  // ---- drawing (the evaluation and scaling; the view paints)
  void DrawGraphs(int graph, bool evaluate);
  void DrawGraph(int graph, int wasCurrent, bool evaluate);

  // ---- window state
  // status 0 a run starts, 1 it ends; the controls switch only when the
  // outermost run starts or ends. Returns the status.
  int SetRunLock(int status);
  void SelectPart(MdlPart* part);
  int CountShownGraphs();
  bool PointToPixel(int graph, int point, int* px, int* py) const;
  double PixelToValue(int graph, int pixel, int column) const;
  double PixelToCurrentValue(int pixel, int column) const;

  // ---- parameter values
  void SetDefaultParameters(MdlPart& part, bool all);
  // The op-amp checks on the current part: 0 or the message number; with a
  // report the texts are written there instead of being shown.
  int CheckOpampParameters(CTextFile* report);

  // ---- commands
  void InitPart();
  void OptimizePart();
  void InitPartAllGraphs();
  void OptimizePartAllGraphs();
  void InitAllParts();
  // Fits every graph of every part and writes "<document>.opt"; the path
  // of the document is given (the report beside it).
  void OptimizeAllParts(const std::string& documentPath);

  int runLock = 1;
  int evaluationIdle = 1;
  bool evaluating = false;
  bool runInProgress = false;
  bool errorComputed = false;
  bool inDrawing = false;
  MdlRect graphRects[kMdlMaxGraphs];
  // Plotted ranges per graph as last drawn: x min, y min, x max, y max.
  double plotRanges[kMdlMaxGraphs][4] = {};
  bool plotted[kMdlMaxGraphs] = {};

 private:
  MdlGraph* CurrentGraph();
  OptimizerSettings& SettingsInForce(MdlGraph& graph);
  int ActiveCount(const MdlPart& part, int graph) const;
  bool SharesParameter(const MdlPart& part, int graph, int other) const;
  int FitPass(MdlPart& part, MdlGraph& graph, int g, int method);
  int RunEvolution(MdlPart& part, MdlGraph& graph, int g, int n);
};

}  // namespace orvx
