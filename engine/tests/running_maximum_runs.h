// A curve MAXR(y) carried over two runs of an analysis, y 2 in the first
// run and 1 in the second: what the curve holds after each run tells
// whether the running state was kept ("StateVar" Leave) or started again
// (Zero).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/run_services.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {

// Makes the document's first curve the running maximum of one branch; the
// runs are probe runs (the curve is evaluated, nothing is stored).
inline void PrepareRunningMaximumCurve(CG2DDoc& doc) {
  PlotWaveform& curve = doc.plotRecords[0];
  ASSERT_EQ(curve.AllocBranches(1), 0);
  curve.rowId = 1;
  curve.expressionText[1] = "MAXR(V(1))";
  doc.runMode = 1;
}

// The curve's value after each of the two runs under the state-variables
// mode; `run` runs the analysis once and gives its code.
inline std::vector<double> RunningMaximumEnds(CG2DDoc& doc, int mode, const std::function<int()>& run) {
  static double y = 0;
  PlotWaveform& curve = doc.plotRecords[0];
  doc.stateVariableMode = mode;
  std::vector<double> values;
  for (double level : {2.0, 1.0}) {
    y = level;
    // Each run compiles its curve afresh.
    test::Rpn e;
    e.push(4, 0, &y).stateful(kOpMaxr);
    e.h->featureFlags |= kFeatureRunningState | kFeatureMinMax;  // as MAXR compiles
    curve.contexts[0].y = std::move(e.h);
    EXPECT_EQ(run(), 0);
    values.push_back(curve.contexts[0].yValue.re);
  }
  return values;
}

}  // namespace orvx::testing
