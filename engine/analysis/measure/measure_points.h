// Measurements after a run: the points a branch stored, as the evaluation
// reads them (the per-point texts from the curves that stored their values,
// or from their compiled form at the point), the evaluation of every
// measurement for the branches of a batch, the measurement results as the
// expression evaluator reads them, and the curves computed again with the
// results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/measure/measure_eval.h"
#include "engine/context/measure_statement.h"

namespace orvx {

class CPointStore;

class CG2DDoc;
class CThread;
class CRPNHeader;

// The per-point texts of a measurement: the ones its evaluation walks over
// the stored points (function expression, side expressions, "WHEN" sides,
// find and derivative texts), each once.
std::vector<std::string> MeasurePointTexts(const MeasureStatement& m);
// The slot array of a per-point text of m; null when the text is none.
MeasureSlots* MeasureTextSlots(MeasureStatement& m, const std::string& text);
// The compiled slot of a per-point text of m for a context; null when the
// text has none.
CRPNHeader* MeasureTextSlot(const MeasureStatement& m, const std::string& text, int contextIndex);
// The key a per-point text is known by among the point curves.
std::string PointTextKey(const std::string& text);
// The curve that stores the values of the text, or null.
const MeasurePointCurve* FindPointCurve(const MeasureLists& lists, const std::string& text);
// A per-point text of a macro instance's measurement as the top level names
// its quantities: each name inside a node or part function's parentheses
// takes the instance's path ("V(IN)" of M1 is "V(M1.IN)"), as the curves
// that store the values are compiled at the top level. The text itself for
// the top level and the global scope.
std::string TopLevelPointText(const CThread& context, const std::string& text, int scope);

// The stored points of one branch of one run context.
class StoredPointSource : public MeasurePointSource {
 public:
  StoredPointSource(CG2DDoc& plot, CThread& run, int branch, int xColumn, int firstPoint, int lastPoint);
  double X(int point) override;
  int ValueAt(const MeasureStatement& m, const std::string& text, int point, double* out) override;
  int StoredRun(const MeasureStatement& m, const std::string& text, int first, int count, const double** values,
                const double** xs) override;
  void ResetRunning(const MeasureStatement& m, const std::string& text) override;
  void AdvanceRunning(const MeasureStatement& m, const std::string& text) override;
  int Constant(const MeasureStatement& m, const std::string& text, double* out) override;
  int Count(const MeasureStatement& m, const std::string& text, int* out) override;
  double SweepStart() override;
  double SweepEnd() override;
  bool LogX() override;
  double BoundTolerance() override;
  void ReportNeverMet(const MeasureStatement& m) override;
  // The next measurement is evaluated: what was remembered of the texts of
  // the last one is forgotten.
  void BeginMeasurement() { knownCount_ = 0; }

 private:
  // The compiled slot of the run context for a per-point text of m; null
  // when the text has none.
  CRPNHeader* Slot(const MeasureStatement& m, const std::string& text);
  // FindPointCurve for a text of m. A measurement reads its texts at every
  // point of the branch: the answer for a text that is a member of m is
  // remembered by its address until the next measurement (texts do not
  // change while a measurement is evaluated) or until the list grows.
  const MeasurePointCurve* PointCurve(const MeasureStatement& m, const std::string& text);

  // A stored value of the branch. A value read from the document's own
  // store brings the rest of its block's points of the branch with it (one
  // claim of the store), kept while the store takes no write.
  double Stored(int column, int point);
  struct Window {
    const CPointStore* store = nullptr;
    int column = -1;
    int first = 0;
    std::uint64_t writes = 0;
    std::vector<double> values;
  };

  // Whether the window holds the column's value at the point as the store
  // has it after that many writes.
  static bool Holds(const Window& w, const CPointStore& store, std::uint64_t writes, int column, int point);
  // Reads points from to to of the column into the window in one claim of
  // the store; false (the window empty) when the store could not give them
  // all or took a write meanwhile.
  static bool Fill(Window& w, CPointStore& store, std::uint64_t writes, int column, int from, int to);
  // Points from first on of a column for StoredRun, in the window given:
  // null when they are not read from the document's own store (then point
  // by point), else the values, *count cut to those the window holds.
  const double* RunOf(Window& w, int column, int first, int* count);

  CG2DDoc& plot_;
  CThread& run_;
  int branch_;
  int xColumn_;
  int firstPoint_, lastPoint_;
  struct KnownText {
    const std::string* text = nullptr;
    int index = -1;  // in the point curves; -1: none
  };
  KnownText known_[4];
  int knownCount_ = 0;
  int nextKnown_ = 0;
  std::size_t knownCurves_ = 0;  // the list's size when known_ was filled
  Window windows_[4];
  int nextWindow_ = 0;
  // StoredRun's own: the values, the X values and the imaginary parts, and
  // the magnitudes made from them.
  Window runWindows_[3];
  std::vector<double> magnitudes_;
};

// The stored point range of the reference curve (the first curve of the
// document) for the branch; false without one or without points.
bool MeasureBranchRange(const CG2DDoc& plot, int branch, int* first, int* last);

// Every measurement for the branch the context ran, in evaluation order:
// results and failures stored per branch. Always 0 (failures are stored).
int EvaluateBranchMeasures(CG2DDoc& plot, CThread& run);
// The same for every context of a finished batch, in their order (nothing
// in probe mode 1 or without measurements).
int EvaluateMeasures(CG2DDoc& plot, const std::vector<CThread*>& contexts);

// The curves whose compiled X or Y expression of the context refers to a
// measurement are computed again over the branch's stored points with the
// results of that branch; the code of the last curve-point step.
int ProcessMeasure(CG2DDoc& plot, CThread& run);

// The evaluator's view of the measurement results: the context's
// expressions read the results of the plot document it runs for.
void InstallMeasureResults(CThread& context);

}  // namespace orvx
