// A limits document holding three curves of a run against T, all in plot 1
// of page 0 over 0..1: the common start of the plot sheet's page tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "catalog/analysis_kinds.h"
#include "plots/limits/limits_doc.h"

namespace orvx::testing {

inline void FillThreeCurves(CAnalysisLimitsDoc& doc, int analysisKind) {
  doc.kind = kKindPlot2D;
  doc.analysisKind = analysisKind;
  ASSERT_EQ(doc.SetPlotRowCount(3), 0);
  for (int i = 0; i < 3; ++i) InitPlotRow(&doc.rows[static_cast<std::size_t>(i)], i);
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 3, doc.recordTotal, &doc.recordCapacity, 3), 0);
  doc.recordTotal = doc.recordCount = 3;
  for (int i = 0; i < 3; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    c.rowIndex = i;
    c.plotNumber = 1;
    c.expressionText[0] = "T";
    c.expressionText[1] = "v(" + std::to_string(i + 1) + ")";
    for (int a = 0; a < 2; ++a) c.rangeLow[a] = 0, c.rangeHigh[a] = 1, c.axisLinear[a] = 1;
  }
}

}  // namespace orvx::testing
