// The analysis statements of an exported SPICE text, built from a circuit's
// analysis limits: .TEMP, .TRAN, .AC, .NOISE, .DC, .MC, .PRINT/.PLOT, .STEP,
// .WATCH and .PSS. Each builder gives the whole line with its line end, or
// an empty text when the limits ask for nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/spice/analysis_statements.h"

namespace orvx {

class CThread;

// One stepping row of an analysis.
struct ExportStepRow {
  bool enabled = false;
  bool list = false;         // the values are a list
  bool logarithmic = false;  // DEC instead of LIN
  bool parameter = false;    // a .PARAM name rather than a part
  std::string name;          // part, model or parameter name
  std::string attribute;     // stepped attribute or model parameter; empty for a parameter
  std::string from, to, step;  // for a list, `from` holds the values
};

// One curve row of an analysis: the Y expression and its plot group.
struct ExportCurveRow {
  std::string yExpression;
  int plotGroup = 0;  // 0 to 19
  bool enabled = true;
};

// The limits of one analysis (transient, AC or DC) that the export reads.
struct ExportAnalysisLimits {
  std::string temperature;  // a list ("27,50") or one value; empty: none
  // Transient: stop, start, maximum step texts and the number of points.
  // AC: stop and start frequency and the number of points.
  std::string stop, start, maxStep;
  int points = 0;
  bool operatingPoint = true;  // either of the operating-point switches
  bool logarithmic = true;     // AC: DEC, else LIN
  // DC: the swept sources with stop, start and step.
  struct Sweep {
    std::string source, stop, start, step;
  };
  std::vector<Sweep> sweeps;  // one or two
  std::string noiseOutput, noiseReference, noiseInput;  // AC noise; output empty: none
  std::vector<ExportCurveRow> curves;
  std::vector<ExportStepRow> steps;  // up to 50 rows
  std::vector<std::string> watch;
  bool monteCarlo = false;
  std::string monteCarloRuns, monteCarloSeed;
  bool pss = false;  // transient: periodic steady state
  std::string pssPeriods, pssIterations, pssError;
};

// The analysis limits of a circuit document, by analysis kind (0 transient,
// 1 AC, 2 DC), and the transfer-function settings.
struct CircuitAnalysisLimits {
  ExportAnalysisLimits analyses[3];
  std::string tfOutput, tfInput;
  // The analyses as their limits documents hold them (rows with their
  // printed flags and states, stepping records, Monte Carlo, watch list).
  // When set the export writes each analysis with the formatters the text
  // write-back shares, so a deck and a text document say the same; of
  // `analyses` only the temperature the .Options line takes is then read.
  bool fromDocuments = false;
  AnalysisStatementLimits documents[3];
};

// ".TEMP" with the list (".TEMP %g" with the first value in SPICE2G).
std::string ExportTemperatureLine(const ExportAnalysisLimits& limits, int dialect);
std::string ExportTranLine(const ExportAnalysisLimits& limits);
std::string ExportAcLine(const ExportAnalysisLimits& limits);
std::string ExportDcLine(const ExportAnalysisLimits& limits);
std::string ExportNoiseLine(const ExportAnalysisLimits& limits);
// True when an enabled curve row names INOISE or ONOISE, in the dialect's
// terms (AcNoiseLineNeeded: with a context, through its definitions too).
bool AcNoiseRequested(const ExportAnalysisLimits& limits, CThread* context = nullptr, int dialect = 0);
// ".MC runs KEYWORD V(1) YMAX [SEED=n]" (PSPICE, the program's own dialect).
std::string ExportMonteCarloLine(const ExportAnalysisLimits& limits, int analysis, int dialect);
// ".PRINT " (print) or ".PLOT " line of one plot group's curves.
std::string ExportPrintPlotLine(const ExportAnalysisLimits& limits, int analysis, int plotGroup, bool print);
std::string ExportStepLine(const ExportStepRow& row);
std::string ExportWatchLine(const ExportAnalysisLimits& limits, int analysis);
std::string ExportPssLine(const ExportAnalysisLimits& limits);

// "TRAN", "AC" or "DC".
const char* ExportAnalysisKeyword(int analysis);

}  // namespace orvx
