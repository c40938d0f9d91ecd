// Periodic steady state of a transient run: shooting with Newton's method.
// From a start state x0 one period of transient is run; the sensitivity
// M = dx(T)/dx0 is carried along step by step from the charge derivatives
// the device families collect, and the next start state is
// x0 - (M - I)^-1 (x(T) - x0). The search stops when every capacitor
// voltage and inductor current repeats within the tolerance; the plotted
// period then runs from the best state found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dense/dense_matrix.h"

namespace orvx {

class CThread;
class CG2DDoc;

inline constexpr int kMsgManyPssEquations = 2680;  // the equation count makes the search slow
inline constexpr int kMsgPssDigitalNodes = 15084;  // no steady-state search with digital nodes
inline constexpr int kPssEquationWarning = 1000;
inline constexpr double kPssNoError = 1e50;        // best error before the first iteration

// The texts of a new document's settings (initial periods, maximum
// iterations, tolerance) and whether iterations are shown.
inline constexpr const char* kPssDefaultPeriodsText = "1";
inline constexpr const char* kPssDefaultIterationsText = "5";
inline constexpr const char* kPssDefaultToleranceText = "1u";

// A row-linked sparse matrix: per row a list of (column, value) sorted by
// ascending column. Rows and columns count from 0 (unknown 1 is row 0).
class AuxMatrix {
 public:
  AuxMatrix() = default;
  AuxMatrix(const AuxMatrix&) = delete;
  AuxMatrix& operator=(const AuxMatrix&) = delete;
  ~AuxMatrix() { Clear(); }
  // n empty rows; 0 or 15002.
  int Allocate(int rows);
  // Adds x at (row, column), inserting the entry in column order; 0, or
  // 15002 when no entry can be made (or the place is outside the matrix).
  int Add(int row, int column, double x);
  void ZeroValues();
  void Clear();
  // The rows change places (the rotation of the collected matrices).
  void SwapRows(AuxMatrix& other);
  int RowCount() const { return lists_.rowCount; }
  double Value(int row, int column) const;
  const CoefficientLists* Lists() const { return &lists_; }

 private:
  CoefficientLists lists_{0, nullptr};
};

// The periodic-steady-state state of a simulation context (n equations).
struct PssData {
  int n = 0;
  std::int32_t pssOff = 1;  // plain transients; 0 during the iterations
  AuxMatrix collecting, cn, cn1;
  double collectedScale[2] = {0, 0};  // the ag0 under which Cn and Cn-1 were collected
  DenseMatrix sn = nullptr, sn1 = nullptr, sn2 = nullptr, d = nullptr, d1 = nullptr, d2 = nullptr,
              j = nullptr;
  double hn = 1, hn1 = 1, hn2 = 1;
  std::int64_t acceptedSteps = 0;
  std::int32_t sensitivityValid = 0;
  std::vector<double> x0, best, residual;
  int iteration = 0;
  double lastError = 0, bestError = kPssNoError;
  std::int32_t converged = 0;
  std::int32_t singular = 0;  // (M - I) could not be inverted
  int maxIterations = 5;
  int initialPeriods = 1;
  double tolerance = 1e-6;
};

// The windows the search touches; null members do nothing (headless).
struct PssUi {
  void (*showSettingsDialog)(CG2DDoc&) = nullptr;   // the settings dialog, modal
  void (*refreshLimitsDialog)(CG2DDoc&) = nullptr;  // its check box and mode list again
};
PssUi& PssUiHooks();

// ---- document side
void SetPSSDefaults(CG2DDoc& document);
// Evaluates the settings; 0, or 15055 after the error was shown (and the
// settings dialog outside a batch run).
int StartPSS(CG2DDoc& document);
void EndPSS(CG2DDoc& document);
// The settings' values as StartPSS evaluates them: 0, or the evaluator's
// error text in *error.
int EvaluatePSSSettings(CG2DDoc& document, int* periods, int* iterations, double* tolerance,
                        std::string* error);

// ---- context side
int AllocatePSSData(CThread& context);
void FreePSSData(CThread& context);
int PSSIterate(CThread& context);
int PSSdctran(CThread& context);
// The Newton update after a period: from the period's end state (the
// context's solution), x0 and the sensitivity M (Sn-1) the error, the best
// state and the next start state x0 - (M - I)^-1 (x(T) - x0), which
// becomes the solution. A singular (M - I) sets `singular` and leaves the
// solution at the period's end. 0 or the inversion's failure.
int PSSShootingUpdate(CThread& context);
void PSSSensitivityStep(CThread& context);
// The collect hooks of the device loads and the Newton loop.
void RegisterPssHooks();

}  // namespace orvx
