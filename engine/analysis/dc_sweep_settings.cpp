// The DC sweep record and its sweep-end test.
#include "engine/context/dc_sweep_settings.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "engine/analysis/stepping/range_steps.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {

// The list pointers must start null: SetListValues and the destructor both call delete[] on
// whatever they hold.
DCSweepSettings::DCSweepSettings()
    : dcReserved1{},
      sweepMethod{},
      dcReserved2(0),
      dcReserved3(0),
      sweepStep{},
      listPosition2(0),
      dcReserved4(0),
      listValues{},
      listCount{},
      secondValues{},
      dcReserved5{},
      dcReserved6(0),
      dcReserved7(0),
      dcReserved8{},
      dcReserved9(0),
      dcReserved10(0) {}

DCSweepSettings::~DCSweepSettings() {
  for (int v = 0; v < 2; ++v) {
    delete[] listValues[v];
    delete[] secondValues[v];
    listValues[v] = secondValues[v] = nullptr;
  }
  dcReserved9 = 0;
}

// Replaces the variable's list with a copy this record owns. A count of 0 drops the list and
// leaves a null pointer.
bool DCSweepSettings::SetListValues(int variable, const double* values, int count) {
  if (variable < 0 || variable > 1 || count < 0) return false;
  double* copy = nullptr;
  if (count > 0) {
    copy = new (std::nothrow) double[count];
    if (!copy) return false;
    std::copy(values, values + count, copy);
  }
  // The old list goes only after the copy is complete, so a failed allocation leaves it usable,
  // and values may point into it.
  delete[] listValues[variable];
  listValues[variable] = copy;
  listCount[variable] = count;
  return true;
}

int CG2DDoc::CheckLogSweepRange(CThread* context, int variable) {
  if (sweepMethod[variable] != kSweepLog) return 0;
  const int code = CheckLogRange(sweepStart[variable], sweepEnd[variable], sweepStep[variable]);
  if (code == 0) return 0;
  const int field = variable == 0 ? 2 : 0;  // the variable's range field
  ShowRunErrorCode(context, 1, field, -1, LimitFieldText(field).c_str(), code);
  return kErrAlreadyReported;
}

int CG2DDoc::SweepHasMorePoints(CThread* context, int variable, double a) {
  const int method = sweepMethod[variable];
  const double b = sweepEnd[variable];
  const double s = sweepStart[variable];
  // The tolerance takes the step's size: a descending sweep has a negative step.
  const double h = std::fabs(sweepStep[variable]);
  const double m = std::max(std::fabs(a), std::fabs(b));
  if (method < 0) return 1;
  if (method == kSweepAuto || method == kSweepLinear) {
    // The direction comes from start to end, so a descending sweep ends once a falls to b; equal
    // ends stop at once.
    const bool notReached = b > s ? a < b : a > b;
    // A value within 1e-4 of a step counts as arrived, so rounding adds no extra point: from 0 to
    // 5 by 1, 4.99995 ends the sweep.
    return notReached && (m == 0 || std::fabs(a - b) > 1e-4 * h) ? 1 : 0;
  }
  if (method == kSweepLog) {
    // Magnitudes let a negative range work too: from -1 to -100, r climbs from 0.01 to 1.
    const double r = std::fabs(a / b);
    const bool notReached = std::fabs(b) > std::fabs(s) ? r < 1 : r > 1;
    return notReached && (m == 0 || std::fabs(r - 1) > 1e-4) ? 1 : 0;
  }
  if (method == kSweepList) {
    // The inner variable's position belongs to the context, the outer one's to this record; a is
    // ignored here.
    const int position = variable == 0 ? (context ? context->dcListPosition : 0) : listPosition2;
    return position < listCount[variable] ? 1 : 0;
  }
  return 1;
}

}  // namespace orvx
