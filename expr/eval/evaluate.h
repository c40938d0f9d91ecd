// Evaluation of a compiled expression at the current point of a simulation
// context, and the point cache that records (or replays) the intermediate
// values whole-waveform functions need.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/errors/math_error.h"
#include "core/math/complex_value.h"
#include "expr/eval/eval_context.h"

namespace orvx {

class CRPNHeader;

inline constexpr int kPointCacheBlock = 2048;      // values per block
inline constexpr int kPointCacheTableStep = 1000;  // block-table growth

// Cache of one plotted curve on one simulation context. Column c holds the
// values the c-th pushing node produced, point p in block p / 2048 at
// offset p mod 2048.
struct ExprPointCache {
  int32_t stopOp = 0;          // whole-waveform op at which a replay stopped
  int32_t nodesEvaluated = 0;  // nodes walked while caching
  int32_t replay = 0;          // 0 record mode, otherwise replay mode
  int32_t replayIndex = 0;
  std::vector<std::vector<std::unique_ptr<ComplexValue[]>>> columns;
  int32_t lastTop = 0;  // replay: stack depth minus 1 at the end of the walk
  int32_t columnCount = 0;
  int32_t recordIndex = 0;
  int32_t nextIndex = 0;
  int32_t blockCount = 0;
  int32_t blockCapacity = 0;

  // Points recorded for the current run branch and the run variable (time,
  // frequency or sweep value) at each of them: column values of point p
  // were taken at abscissae[p].
  int32_t points = 0;
  std::deque<double> abscissae;

  // Makes room for a point in every column (and for the columns); false
  // when out of memory.
  bool Reserve(int columnsNeeded, int point);
  ComplexValue* At(int column, int point);  // null when not allocated
  void Free();
  // Room for `count` points in every existing column; false when out of
  // memory (the store is then as it was, or larger).
  bool Extend(int count);
  // Frees the pages of every column (points and page counts 0); mode bit 0
  // also frees the column tables (no columns left).
  void Free(int mode);
  // After the run stored a point: when the evaluation just recorded the
  // columns of that point, the point counts, taken at run variable x.
  // False when out of memory.
  bool CountRecordedPoint(double x);
};
// The store of a plotted curve's whole-waveform arguments.
using FFTStore = ExprPointCache;

// Evaluates the expression; the result (when asked for) receives the value,
// (1, 0) after a failure. guard: enter the floating-point guard for the call
// (a record whose depth word is 0 stands for the calling thread's record).
// Returns 0, 15060 with the text in the header's error text, or 15002/15055
// passed through.
int RPNGetTotal(CRPNHeader& header, ThreadRecord* guard, ComplexValue* result, ExprPointCache* cache);

// The state passes run by the pass runner around one evaluation without a
// result.
enum class ExprPass { Normal, Commit, Reset, Breakpoint, History };
int RunExprPass(CRPNHeader& header, ExprPass pass, ExprPointCache* cache = nullptr);

// y on the line through (x1, y1) and (x2, y2) at x; the mean of y1 and y2
// when x1 equals x2.
double LinearInterpolate(double y1, double y2, double x, double x1, double x2);
// y at `at` between (x1, y1) and (x2, y2); mode bit 1 interpolates on log10
// of the x values, bit 2 on log10 of the y values. A logarithm that is not
// defined (a value not above 0) leaves that direction linear.
double InterpolateAtPoint(int mode, double y1, double y2, double at, double x1, double x2);

// The sweep variable of the global analysis type and its range.
double CurrentSweepValue(const ExprContext& context);
double SweepStartValue(const ExprContext& context);
double SweepEndValue(const ExprContext& context);
double StoredDataStart(const ExprContext& context);

// Adds the transient breakpoints of STP and IMPULSE nodes of an expression
// (only in a transient analysis); stops at the first that cannot be added.
int CollectStepBreakpoints(const CRPNHeader& header, ExprContext& context);

// Folds the latest MINR and MAXR candidates into their running extremes;
// the run-time services call it after every accepted point.
void CommitMinMax(CRPNHeader& header);

}  // namespace orvx
