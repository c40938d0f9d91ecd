// The complex refactorisation by the addresses MakeSchedule works out, and
// the back substitution after it, for one loading of an ordered matrix or
// for several side by side in lanes.
//
// FactorComplexValues' operations by the real refactorisation's addresses
// (they name entries, not values): each factor right of the diagonal is
// scaled by its row's pivot and updates its targets in place, where the
// direct columns scatter into the work vector and the indirect ones fill a
// table of their rows first. The same products and differences, in the same
// order for every entry. The forward substitution of the right-hand side
// that LoadComplexRhs put in the work vector goes along: each column's step
// of it right after the column's pivot is final (the steps SolveComplex
// makes, in its order), where it overlaps the next column's wait for its
// pivot.
//
// A long chain (an RC ladder, a line split into sections) still waits on
// each pivot's reciprocal before the next column can start. Loadings of the
// same structure do not depend on each other, so the processor works on the
// other lanes' columns while one lane waits; every lane goes through exactly
// the operations one loading alone goes through, in the same order: only
// the lanes' turns are interleaved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/sparse/sparse_matrix.h"
#include "core/sparse/sparse_numbers.h"

namespace orvx {

using namespace sparse_numbers;

namespace {

// A matrix whose lanes would take more than this solves its loadings one
// at a time: the lanes copy its factors three times over, which a circuit
// of a few hundred thousand nodes would feel in its memory more than it
// gains in time.
inline constexpr std::size_t kLaneBlockLimit = std::size_t{64} << 20;

struct LaneArrays {
  SparseComplex* values;  // in column order, as colValues
  SparseComplex* upper;   // by row, as rowValues
  SparseComplex* work;    // as intermediate
};

// A later lane's factors, their row copy and its work vector, in that
// order, by the pairs each takes.
struct LaneSizes {
  std::size_t entries, upper, stride;
};

LaneSizes SizesOf(const SparseMatrix& m) {
  const std::size_t entries = std::max<std::size_t>(static_cast<std::size_t>(m.colStart[m.size + 1]), 1);
  const std::size_t upper = std::max<std::size_t>(static_cast<std::size_t>(m.rowStart[m.size + 1]), 1);
  return {entries, upper, entries + upper + static_cast<std::size_t>(m.size) + 1};
}

LaneArrays LaneOf(const SparseMatrix& m, int lane) {
  if (lane == 0)
    return {reinterpret_cast<SparseComplex*>(m.colValues), reinterpret_cast<SparseComplex*>(m.rowValues),
            m.intermediate};
  const LaneSizes s = SizesOf(m);
  SparseComplex* v = m.laneBlock + static_cast<std::size_t>(lane - 1) * s.stride;
  return {v, v + s.entries, v + s.entries + s.upper};
}

// The refactorisation with the forward substitution, lane by lane at every
// column (FactorComplex's check of the first pivot included); 0, or the
// step some lane's pivot fails at.
template <int W>
int FactorLanes(const SparseMatrix& m, const LaneArrays* lanes) {
  SparseComplex* v[W];
  SparseComplex* u[W];
  SparseComplex* b[W];
  for (int w = 0; w < W; ++w) {
    v[w] = lanes[w].values;
    u[w] = lanes[w].upper;
    b[w] = lanes[w].work;
  }
  const int n = m.size;
  const std::int32_t* const dpos = m.colDiag;
  const std::int32_t* const start = m.colStart;
  const std::int32_t* const rows = m.colRows;
  const SparseUpdateStep* step = m.updateSteps;
  const std::int32_t* target = m.updateTargets;
  if (n >= 1) {
    if (!m.diag[1]) return 1;
    for (int w = 0; w < W; ++w)
      if (ComplexPivotFails(v[w][dpos[1]].re, v[w][dpos[1]].im)) return 1;
    for (int w = 0; w < W; ++w) {
      SparseComplex& first = v[w][dpos[1]];
      ComplexReciprocal(first.re, first.im, &first.re, &first.im);
      ForwardStepComplex(b[w], v[w], rows, dpos[1], start[2], 1);
    }
  }
  for (int k = 2; k <= n; ++k) {
    if (!m.diag[k]) return k;
    const int dk = dpos[k];
    for (int p = start[k]; p < dk; ++p, ++step) {
      const SparseUpdateStep s = *step;
      const std::int32_t* const t = target;
      target += s.count;
      for (int w = 0; w < W; ++w) {
        SparseComplex* const x = v[w];
        const SparseComplex c = x[p];
        const SparseComplex d = x[s.pivotAt];
        const SparseComplex f{c.re * d.re - c.im * d.im, c.re * d.im + c.im * d.re};
        x[p] = f;
        u[w][s.rowSlot] = f;
        const SparseComplex* l = x + s.pivotAt + 1;
        for (std::int32_t q = 0; q < s.count; ++q) {
          SparseComplex& y = x[t[q]];
          SubtractProduct(y.re, y.im, f.re, f.im, l[q].re, l[q].im);
        }
      }
    }
    for (int w = 0; w < W; ++w)
      if (ComplexPivotFails(v[w][dk].re, v[w][dk].im)) return k;
    for (int w = 0; w < W; ++w) {
      SparseComplex& pivot = v[w][dk];
      ComplexReciprocal(pivot.re, pivot.im, &pivot.re, &pivot.im);
    }
    for (int w = 0; w < W; ++w) ForwardStepComplex(b[w], v[w], rows, dk, start[k + 1], k);
  }
  return 0;
}

// The back substitution of the work vectors into the solutions (in the
// external order, each unknown as soon as its row is done), lane by lane at
// every row.
template <int W>
void BackSubstituteLanes(const SparseMatrix& m, const LaneArrays* lanes, double* const* solutions) {
  SparseComplex* b[W];
  const SparseComplex* upper[W];
  double* x[W];
  for (int w = 0; w < W; ++w) {
    b[w] = lanes[w].work;
    upper[w] = lanes[w].upper;
    x[w] = solutions[w];
  }
  const std::int32_t* const upperStart = m.rowStart;
  const std::int32_t* const cols = m.rowCols;
  const std::int32_t* const toExt = m.intToExtCol;
  for (int i = m.size; i >= 1; --i) {
    const int begin = upperStart[i], end = upperStart[i + 1];
    const int e = toExt[i];
    for (int w = 0; w < W; ++w) {
      SparseComplex t = b[w][i];
      for (int q = begin; q < end; ++q) {
        const SparseComplex& a = upper[w][q];
        const SparseComplex y = b[w][cols[q]];
        t.re -= a.re * y.re - a.im * y.im;
        t.im -= a.re * y.im + a.im * y.re;
      }
      b[w][i] = t;
      x[w][2 * e] = t.re;
      x[w][2 * e + 1] = t.im;
    }
  }
}

template <int W>
int SolveLanes(const SparseMatrix& m, const LaneArrays* lanes, double* const* solutions) {
  if (const int step = FactorLanes<W>(m, lanes)) return step;
  BackSubstituteLanes<W>(m, lanes, solutions);
  return 0;
}

using LaneSolver = int (*)(const SparseMatrix&, const LaneArrays*, double* const*);

template <std::size_t... W>
LaneSolver SolverOf(int lanes, std::index_sequence<W...>) {
  static constexpr LaneSolver kSolvers[] = {SolveLanes<static_cast<int>(W) + 1>...};
  return kSolvers[lanes - 1];
}

LaneSolver SolverFor(int lanes) {
  return SolverOf(lanes, std::make_index_sequence<SparseMatrix::kComplexLanes>());
}

}  // namespace

int SparseMatrix::FactorComplexScheduled() {
  const LaneArrays lane = LaneOf(*this, 0);
  const int step = FactorLanes<1>(*this, &lane);
  return step ? FailAtStep(step) : 0;
}

void SparseMatrix::BackSubstituteComplex(double* solution) {
  const LaneArrays lane = LaneOf(*this, 0);
  BackSubstituteLanes<1>(*this, &lane, &solution);
}

bool SparseMatrix::LanesReady() const {
  return complex && !needsOrdering && workVectorsReady && scheduleState != -1 && size >= 1;
}

bool SparseMatrix::TakeComplexLane(int lane, const double* rhs) {
  // The records must hold a loading, not factors the last solve left there.
  if (lane < 0 || lane >= kComplexLanes || !rhs || !LanesReady() || factorsInValuesOnly) return false;
  if (lane == 0) {
    // What FactorAndSolveComplex makes ready on the way to its
    // refactorisation, the addresses among it.
    if (!ReadyToRefactor() || !EnsureComplexModes() || !EnsureIntermediate(true) || !AllocateValues(2))
      return false;
    if (scheduleState == 0) MakeSchedule();
  }
  // The later lanes go by what lane 0 made ready.
  if (scheduleState != 1 || valuesWidth < 2 || !intermediateComplex) return false;
  if (lane > 0 && !laneBlock) {
    const std::size_t bytes =
        static_cast<std::size_t>(kComplexLanes - 1) * SizesOf(*this).stride * sizeof(SparseComplex);
    if (bytes > kLaneBlockLimit) return false;
    laneBlock = static_cast<SparseComplex*>(MyMalloc(bytes));
    if (!laneBlock) return false;
  }
  const LaneArrays arrays = LaneOf(*this, lane);
  GatherValues(true, reinterpret_cast<double*>(arrays.values));
  LoadComplexRhs(rhs, arrays.work);
  return true;
}

int SparseMatrix::SolveComplexLanes(int lanes, double* const* solutions) {
  if (lanes < 1 || lanes > kComplexLanes || !solutions || !LanesReady() || scheduleState != 1 ||
      (lanes > 1 && !laneBlock))
    return kErrInvalidArgument;
  LaneArrays arrays[kComplexLanes];
  for (int w = 0; w < lanes; ++w) arrays[w] = LaneOf(*this, w);
  const int step = SolverFor(lanes)(*this, arrays, solutions);
  if (step) return kErrSingularMatrix;
  // Lane 0's factors stand in colValues, as its lone solve leaves them.
  factorsInValuesOnly = 1;
  factored = 1;
  error = 0;
  return 0;
}

}  // namespace orvx
