// Monte Carlo runs: the run count and performance expression of a run, the
// table of Gaussian samples, the draw of one deviate, and the draws of one
// case on its engine context (.define values, source fields, resistor,
// capacitor and inductor values, model parameters with LOT and DEV
// tolerances). A case whose draws change the netlist's structure gets its
// circuit generated again, and the drawn values are carried across the new
// netlist by name; at the end of a case every drawn value goes back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CDevice;
class CG2DDoc;
class CIndependentSourceRecord;
class CRPNHeader;
class CThread;
struct ModelRecord;

inline constexpr int kMsgRunCountCorrected = 15000;
inline constexpr int kErrGaussianTableFull = 15001;
inline constexpr int kUsageMonteCarlo = 13403;
inline constexpr int kMaxMonteCarloRuns = 100000;
inline constexpr int kPreDrawnNumbers = 100;

// The Gaussian table: 1001 grid points b = 5 + 0.01 (i - 1), each repeated
// int(100000 exp(-x^2/2) / sqrt(2 pi) + 0.5) times (x = b - 10), the
// samples at indices 1 and up. An append at a count of `limit` or more
// fails; the table has room for kGaussianTableCapacity entries.
inline constexpr int kGaussianGridPoints = 1001;
inline constexpr int kGaussianTableCapacity = 10000013;
inline constexpr int kGaussianTableLimit = 10000002;

class GaussianTable {
 public:
  // 0, 15001 when the table would overflow (nothing is kept then) or 15002.
  int Build(int limit = kGaussianTableLimit);
  void Free();
  bool Built() const { return !ends_.empty(); }
  int Count() const { return ends_.empty() ? 0 : ends_.back(); }
  // The sample at index k (1 to Count()); 0 outside.
  double Sample(int k) const;

 private:
  // The table repeats each grid value many times in a row: it keeps, per
  // grid point with samples, its value and the last index holding it, and
  // finds an index by bisection (the same samples in 8 kB, not 80 MB).
  std::vector<double> values_;
  std::vector<int> ends_;
};

// The run state of a plot document's Monte Carlo analysis.
struct MonteCarloRun {
  int active = 0;       // more than one run and Monte Carlo on
  int initialSeed = 0;  // the seed the run's draws started from
  int nesting = 0;      // case-preparation nesting counter
  GaussianTable table;
};

// What one engine context keeps of its Monte Carlo cases.
struct MonteCarloCaseState {
  double first[kPreDrawnNumbers] = {};
  double second[kPreDrawnNumbers] = {};
  int caseNumber = 0;          // the Monte Carlo case the context runs (from 1)
  int deviated = 0;            // the case drew deviates that need a new netlist
  int previousDrawn = 0;       // the context's previous case drew deviates
  int definesSubstituted = 0;  // its netlist was generated with drawn .define values
  // The drawn .define values of the case, by scoped name, with the nominal
  // they were drawn around.
  struct DrawnDefine {
    std::string scopedName;
    double value = 0;
    double nominal = 0;
  };
  std::vector<DrawnDefine> defines;
  // The values from before the case's draws, put back at its end.
  struct PassiveValue {
    CDevice* device = nullptr;
    double value = 0;
  };
  struct SourceValue {
    CIndependentSourceRecord* source = nullptr;
    int slot = 0;
    double value = 0;
  };
  struct ModelValue {
    ModelRecord* model = nullptr;
    int index = 0;
    double working = 0, reference = 0;
    std::uint8_t given = 0;
  };
  std::vector<PassiveValue> passives;
  std::vector<SourceValue> sources;
  std::vector<ModelValue> models;
  std::uint32_t restoreSerial = 0;  // the netlist the three lists point into
  // The drawn values set aside across a new netlist, by name.
  struct SavedPassive {
    int family = 0;
    std::string name;
    double value = 0;
  };
  struct SavedSource {
    std::string name;
    double values[10] = {};
    std::uint8_t toleranced[10] = {};
  };
  struct SavedModel {
    int type = 0;
    int position = 0;  // among the live models of its type
    std::string name;
    std::vector<double> values;
  };
  int saved = 0;
  std::vector<SavedPassive> savedPassives;
  std::vector<SavedSource> savedSources;
  std::vector<SavedModel> savedModels;
  std::shared_ptr<CRPNHeader> performance;  // the compiled performance expression
};
MonteCarloCaseState& MonteCarloStateOf(CThread& context);

// The toleranced values of the context's independent sources as the case
// has them: per source each value that takes part in the draws (the DC
// value, AC magnitude and phase, the function's parameters) and has a
// tolerance, in slot order.
struct TolerancedSourceValue {
  CDevice* source = nullptr;
  int slot = 0;
  double value = 0;
  double tolerance = 0;  // the lot tolerance, else the device tolerance
};
std::vector<TolerancedSourceValue> TolerancedSourceValues(CThread& context);

// What the Monte Carlo code asks of the tools and windows around a run.
// Empty members: no worst-case dialog, no optimizer, nothing shown.
struct MonteCarloHooks {
  // The worst-case dialog's method while it is open (0 nominal or SENS, 1
  // RSS, 2 and 3 its Monte Carlo methods, 4 and 5 EVA), -1 without it.
  std::function<int()> worstCaseMethod;
  // The dialog's status line ("Case %d of %s").
  std::function<void(const std::string&)> worstCaseStatus;
  // An optimizer (its dialog, or one opened on the document) or the
  // operating-point methods trial works with the document: one run.
  std::function<bool(CG2DDoc&)> optimizerDrives;
};
MonteCarloHooks& MonteCarloServices();

// Monte Carlo is on with more than one run.
bool IsMonteCarloOn(const CG2DDoc& document);
// At run start: the number of runs from its text (corrected into 1 to
// 100000 with warning 15000, the text rewritten), one run while a tool
// drives the document, and the compiled performance expression. 0 or the
// compiler's code (the options dialog is asked for outside batch runs).
int SetupMonteCarloRunCount(CG2DDoc& document, CThread& context);
// The performance expression compiled for a context (a context whose
// circuit was generated again compiles it afresh). 0 or the code.
int CompileMonteCarloPerformance(CG2DDoc& document, CThread& context);
// The report condition compiled for the document's analysis on the
// context. It is evaluated when a case ends, so it may read the circuit's
// quantities, CASE and the case's values. 0, or a code with the
// compiler's message in *error.
int CompileReportCondition(const CG2DDoc& document, CThread& context, std::string_view text,
                           CRPNHeader& target, std::string* error);
// The start of a run: what the contexts kept of the last run forgotten,
// the run count and the first case set up. 0 or a code.
int BeginMonteCarloRun(CG2DDoc& document, CThread& context);
// Per temperature and step case: the case number 1, and the table made
// when Monte Carlo is on. 0, 15001 or 15002.
int SetupMonteCarloRuns(CG2DDoc& document);
int EnableMonteCarlo(CG2DDoc& document);
int BuildGaussianTable(CG2DDoc& document);
void FreeGaussianTable(CG2DDoc& document);

// One drawn value around nominal a with tolerance b: distribution c (0 the
// document's, 1 normal, 2 linear, 3 worst case), the pre-drawn number of a
// tracking number (-1: a fresh draw) of the first or second array.
double MonteCarloDeviate(CThread& context, double a, double b, int c, int track, bool second);

// Draws every deviate of the document's present case on the context;
// *changed is 1 when the netlist must be generated again for them.
int SetupMonteCarloCase(CG2DDoc& document, CThread& context, int* changed);
// The whole preparation of a case's deviates: the draws, then (when they
// need it) the new netlist with the values carried over.
int PrepareMonteCarloCase(CG2DDoc& document, CThread& context);
// The drawn value of a .define (by scoped name) while the context's
// circuit is generated, as "%.17g"; none before the first deviated case.
std::optional<std::string> GetDefineDeviateText(CThread& context, std::string_view scopedName);
void ClearRunExpr(CThread& context);

// Across a new netlist: the drawn values set aside by name and given to
// the new devices and models; the set-aside values freed.
void SaveMonteCarloState(CThread& context);
void FreeSavedState(CThread& context);
int RestoreMonteCarloDeviates(CG2DDoc& document, CThread& context);
void RestoreModelDeviates(CThread& context);
void RestoreModelDeviates(CThread& context, ModelRecord& model, int type);
void RestoreSourceDeviates(CThread& context, CIndependentSourceRecord& source);
void RestorePassiveDeviates(CThread& context);
// The drawn model values kept in the set-aside state (a DC run generates its
// circuit again while it sweeps).
int BackupModelValues(CThread& context);
// The values from before the case's draws back in the models and sources.
void RestoreModelValues(CThread& context);
void RestoreSourceValues(CThread& context);
// The end of a case: the drawn values go back (Esc steps the case back).
void EndMonteCarloCase(CG2DDoc& document, CThread& context);
// The end of a run: every context of the document's circuit ends its case
// and forgets what it set aside.
void EndMonteCarloRun(CG2DDoc& document);

// The case's circuit generated again (the stepped values re-applied); on a
// failure the error is shown once, stepping is switched off and the circuit
// generated without it, and the result is 15055.
int ReRunGenerateChecked(CG2DDoc& document, CThread& context);

// The Monte Carlo case hook of the plot documents and the drawn .define
// values of generation.
void InstallMonteCarloServices();

}  // namespace orvx
