// The run-side parts of a plot document's curves (PlotWaveform): per
// simulation context the compiled X and Y expressions with their point
// cache and latest values, the extents of a curve's points, and the
// branches of a run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/complex_value.h"
#include "engine/context/point_ring.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"

namespace orvx {

// The waveform-import records of one curve axis (the plot layer's type);
// the compiled expression reads their values by address.
struct AxisImportRecords {
  virtual ~AxisImportRecords() = default;
};

// A curve's record for one simulation context.
struct PlotWaveformContext {
  std::unique_ptr<CRPNHeader> x;  // compiled X expression
  std::unique_ptr<CRPNHeader> y;  // compiled Y expression
  // The texts x and y were compiled from: a circuit generated anew during
  // the run has them compiled again for its devices.
  std::string compiledText[2];
  ExprPointCache cache;
  ComplexValue xValue, yValue;   // values of the latest evaluated point
  std::int32_t firstPoint = 1;   // the next point is drawn wherever it lies
  std::int32_t skipNext = 0;     // the next point is not stored (the flag then cleared)
  std::int32_t storedPoint = 0;  // cleared before each point
  std::int32_t passedOver = 0;   // the store step passed over a point
  double previousX = 0;
  // The values drawn for the latest point (for polar and Smith curves the
  // real and imaginary part of Y); pending: the point was held back by the
  // display reduction and is stored when its case ends.
  double plotX = 0, plotY = 0;
  std::int32_t pending = 0;
  // X, Y: the axis expression signalled its stop condition at this point
  // (the run ends when the document stops on conditions).
  std::int32_t stopSignalled[2] = {0, 0};
  // Set while the end of the run computes the curve again over its stored
  // points.
  std::int32_t finalEvaluating = 0;
  PointRing ring;  // newest points for the live drawing (run_threads.h)
  // X, Y: the records of the axis's waveform references; null without any.
  std::unique_ptr<AxisImportRecords> imports[2];
};
// The name the live plotting knows the record by.
using CurveRunState = PlotWaveformContext;

// The store a curve's Y evaluation records its whole-waveform arguments
// into during the run, positioned at the next point; null when the compiled
// Y has no whole-waveform or NORM function.
FFTStore* RecordingStore(PlotWaveformContext& c);
// The curve's Y needs the whole waveform and is being recorded: during the
// run it has no values to draw (they come after the run).
bool RecordsWholeWaveform(const PlotWaveformContext& c);

// What a point draws, prints and stores of an axis value: the real part when
// the imaginary part is 0 (always for a digital curve), else the magnitude;
// kept within +-1e300 unless `clamp` is false (a digital curve's Y).
double CurveRealValue(const ComplexValue& value, bool digital, bool clamp);

// Maxima and minima of a curve's points (X, Y and the secondary pair: the
// values of an automatically scaled axis whose other coordinate lies in
// that axis's range), and the stored indexes of the X maximum and minimum.
struct CurveExtents {
  double maxX = -1e200, minX = 1e200;
  double maxY = -1e200, minY = 1e200;
  double max2 = -1e200, min2 = 1e200;
  void* points = nullptr;
  std::int32_t count = 0;
  std::int32_t secondaryChanged = 0;
  std::int32_t xMaxIndex = 0, xMinIndex = 0;
};
// The value that stands for "no value": it never changes extents.
inline constexpr double kNoCurveValue = 1e-300;
// Maxima to -1e200, minima to +1e200; no points, indexes and mark 0.
void ResetExtents(CurveExtents& extents);

// A branch of a run: its temperature and case number; in a DC run the
// index and value of the second sweep variable it ran at.
struct BranchRecord {
  double temperature = 27;
  std::int32_t caseNumber = 0;
  std::int32_t code = 0;  // a skipped case: why (its branch stays empty)
  std::int32_t dcIndex2 = 0;
  double dcValue2 = 0;
  // What characterises the branch for the case selection and titles
  // (filled when the branch is opened, engine/analysis/documents/run_branches.cpp).
  std::int32_t temperatureIndex = 0;
  std::int32_t stepCase = 1;       // 1-based
  std::int32_t monteCarloRun = 1;  // 1-based
  double steppedValues[52] = {};
  std::int32_t steppedIndices[52] = {};
  std::int32_t runNumber = 1;
  std::int32_t firstSlotOfRun = 0;
  // The context's run range (start, end) and a third run value.
  double runRange[3] = {0, 0, 0};
  // Distortion runs: the load and source resistances and the local
  // oscillator's frequency of the case, and the phase of its fundamental.
  double loadResistance = 0;
  double sourceResistance = 0;
  double loFrequency = 0;
  double phase = 0;
};
using RunBranchRecord = BranchRecord;

}  // namespace orvx
