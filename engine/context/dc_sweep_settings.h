// The settings record of a DC sweep's two sweep variables, a base of the
// plot document, and the temperature list of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/context/dc_sweep_state.h"

namespace orvx {

// Sweep methods of a DC sweep variable.
inline constexpr int kSweepAuto = 0;
inline constexpr int kSweepLinear = 1;
inline constexpr int kSweepLog = 2;
inline constexpr int kSweepList = 3;

class DCSweepSettings {
 public:
  DCSweepSettings();
  virtual ~DCSweepSettings();
  DCSweepSettings(const DCSweepSettings&) = delete;
  DCSweepSettings& operator=(const DCSweepSettings&) = delete;

  std::int32_t dcReserved1[2];
  std::int32_t sweepMethod[2];  // per variable: kSweepAuto .. kSweepList
  std::intptr_t dcReserved2;
  std::int32_t dcReserved3;
  std::string sweepText[2];    // variable 1's label (DCInput1Label), variable 2's name (empty: none)
  double sweepStep[2];         // for the logarithmic method the factor between points
  std::int32_t listPosition2;  // variable 1's list position is the context's
  std::intptr_t dcReserved4;
  double* listValues[2];  // owned
  std::int32_t listCount[2];
  double* secondValues[2];  // owned
  std::int32_t dcReserved5[2];
  std::int32_t dcReserved6;
  std::int32_t dcReserved7;
  std::int32_t dcReserved8[2];
  std::intptr_t dcReserved9;
  std::int32_t dcReserved10;
  std::string sweepName;  // variable 1's name as written
  // What each variable stands for (kSweepParameter ...), its number of
  // values, whether a point needs preparation (parameter, temperature,
  // model parameter), and for a model parameter the names that bind it.
  std::int32_t sweepKind[2] = {0, 0};
  std::int32_t sweepCount[2] = {1, 1};
  std::int32_t sweepNeedsPreparation[2] = {0, 0};
  std::string sweepModelType[2], sweepModel[2], sweepParameter[2];
  // The model type the names found (a sibling of the keyword's own type
  // when the model is bound under another level or a kit family).
  std::int32_t sweepModelRow[2] = {-1, -1};
  // The values variable 2 took, in order (its methods other than list).
  std::vector<double> outerValues;
  // The working values of the sweep in each context of the run, by context
  // number (see SweepStateOf).
  std::vector<DCSweepState> contextSweeps;
  // The run: the auto method's maximum change of the first curve per point
  // (a fraction of its Y range), the variable-1 value where a point did not
  // converge, and the run's total case time.
  double maxChangeFraction = 0;
  // Set while the run's cases go: only then do swept values reach a
  // circuit that is generated (a later run of another analysis generates
  // with the deck's own values).
  std::int32_t dcCasesRunning = 0;
  double failedSweepValue = 0;
  double dcRunTime = 0;

  // The sweep range of each variable. Each document keeps its own: two DC
  // documents (or a document made while another runs) never see each
  // other's ranges.
  double sweepEnd[2] = {0, 0};
  double sweepStart[2] = {0, 0};

  // Replaces an owned array with a copy of the values; false when out of
  // memory (the old array is kept).
  bool SetListValues(int variable, const double* values, int count);
};

// The temperatures of a run, taken from the analysis's temperature field.
struct TemperatureList {
  std::int32_t mode = 0;  // 0 linear range, 2 logarithmic range, otherwise a comma list
  double end = 0, start = 0, step = 0;
  std::vector<double> values;
  std::int32_t index = 0;  // next value to take
  std::int32_t severalTemperatures = 0;
  double current = 27;  // the value taken last
};

}  // namespace orvx
