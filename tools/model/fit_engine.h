// The evaluation half of the model program window: the model curve of every
// standard part type at the data points (fit mode) or at the plot positions
// (curve mode), the graph errors the optimizer minimises, the sampling
// positions of the curves, the entry of single data values and the start
// values and single-point estimates of a part's parameters. Headless: the
// window owns one engine and draws what it computes.
#pragma once

#include <array>
#include <functional>

#include "tools/model/mdl_document.h"

namespace orvx {

inline constexpr int kMdlPositions = 1004;
inline constexpr double kMdlVt = 0.025864;
inline constexpr double kMdlInvVt = 38.66377977111042;
inline constexpr double kMdlMu0 = 1.2566370614359173e-6;
inline constexpr double kMdlAmperePerOersted = 79.57747154594767;
inline constexpr double kMdlGaussPerTesla = 10000;
inline constexpr double kMdlFailed = 1e30;
inline constexpr double kMdlLogFailed = 1e50;

using MdlGraphArray = std::array<std::array<double, kMdlPositions>, kMdlMaxGraphs>;

class MdlFitEngine {
 public:
  explicit MdlFitEngine(CMDLDoc& document);

  CMDLDoc& doc;

  // Evaluation workspace.
  MdlGraphArray curveX{}, curveY{}, curveFamily{}, modelX{}, modelY{};
  std::array<std::array<std::array<int, kMdlPositions>, kMdlMaxGraphs>, 2> invalidPoint{};
  double* pointErrors = nullptr;  // the residuals while a least-squares method runs
  int pointCount = 0;
  bool curveMode = false;
  bool limitCheck = false;
  bool singlePointEstimate = false;
  bool rebuildTables = false;
  bool drawingEvaluation = false;  // set before a curve evaluation for drawing
  // e1 + e2 of the gate-charge graph, read by the percent error.
  double gateChargeError = 0;
  // The gate voltage of the charge plateau of the last gate-charge table.
  double gatePlateauVoltage = 0;

  // Graph errors of the current graph of the current part.
  double DiodeError(double* p);
  double MosfetError(double* p);
  double JfetError(double* p);
  double OpampError(double* p);
  double CoreError(double* p);
  double BjtError(double* p);
  double BjtGraphError(double* p, int count, int graph);
  // By part type; 0 for user parts and unknown types.
  double EvaluatePart(double* p);

  double PointError(const MdlPart& part, bool onY, int point, int graph);

  double MosfetDrainCurrent(double vgs, double vds, const double* p, bool* failed);
  double SwitchingTime(double rg);
  // The gate-charge table of the current part's graph 5; Qplateau, Qtotal.
  void GateChargeTable(double cgso, double cgdo, double* qPlateau, double* qTotal);
  double PartKP() const;
  double PartL() const;
  double PartW() const;

  double BjtBeta(const double* p5, double log10Ic, int graph, bool* outOfRange);
  double BjtReverseBeta(double br, double nc, double isc, double ikr, double log10Ic, bool* outOfRange);
  double BjtVceSat(const double* p5, double log10Ic, int graph, bool* failed);

  // Curve families and positions of graph g of the current part.
  int BuildCurveFamilies(int graph);
  int BuildCurvePositions(int graph, double xLow, double yLow, double xHigh, double yHigh, bool write);
  // The distinct third-column values and the first point of each family
  // (the entry after the last holds the point count).
  std::array<double, kMdlMaxPoints> familyValue{};
  std::array<int, kMdlMaxPoints + 1> familyStart{};

  // One typed value of the current graph (column 0 x, 1 y, 2 z).
  bool SetPointValue(int column, int index, double value);
  // Family value of the data point nearest to a pixel; toPixel maps a
  // point index of the graph to its pixel position.
  int NearestPointFamily(int graph, double px, double py,
                         const std::function<void(int point, double* x, double* y)>& toPixel);
  void SortGraphData(int graph, unsigned char* companion = nullptr);

  // Adds a part of the command's type (user parts: with their first graph);
  // the new part's index, or -1 for an unknown command.
  int SetPartType(int command, const MdlGraph* firstUserGraph = nullptr);
  void InitGraphParameters(MdlPart& part, int graph);

  // The current part and graph index.
  MdlPart* Part() const { return doc.currentPart; }
  int GraphIndex() const;

  // Core loop table (H, B, region).
  std::array<double, 300> loopH{}, loopB{};
  std::array<int, 300> loopRegion{};
  void BuildLoopTable(const double* p);
  double LoopLookup(double h, int region) const;

 private:
  int& Invalid(int g, int i) { return invalidPoint[curveMode ? 1 : 0][g][i]; }
  bool OutOfLimits(const double* p, int graph) const;
  double PartValue(const char* name) const;
  void SetPartValue(const char* name, double v);
  double Input(const MdlGraph& g, int graph, int i, bool fromY, double beyond) const;

  double diodeGraph(double* p, int gi);
  double mosfetGraph(double* p, int gi);
  double jfetGraph(double* p, int gi);

  // MOSFET Newton workspace (1-based).
  double x_[7]{}, dx_[7]{}, rhs_[7]{}, mat_[36]{};
  double prevVds_ = 0;

  // Gate-charge table.
  double gateV_[20]{}, gateQ_[20]{};
  int gateCount_ = 0;
  double qPlateau_ = 0, qTotal_ = 0;
  double GateChargeAt(double v) const;

  // Bipolar tables and the values they were built with.
  double fwdIc_[640]{}, fwdBeta_[640]{};
  double fwdKey_[9]{};
  bool fwdValid_ = false;
  double revIc_[640]{}, revBeta_[640]{};
  double revKey_[4]{};
  bool revValid_ = false;
  double satIc_[640]{}, satVce_[640]{};
  int satCount_ = 0;
  double satKey_[5]{};
  bool satValid_ = false;
  bool satFailed_ = false;
  int BuildSaturationTable(const double* p5, int graph);
  bool SolveBjtPoint(const double* p5, double ic, double ib, double* v, double* vce);
};

}  // namespace orvx
