// A synthetic analysis document for the performance plots' tests: its
// curve 0, V(OUT), holds one ramp per branch.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "catalog/analysis_kinds.h"
#include "engine/context/documents.h"

namespace orvx {

// An analysis document whose curve 0, V(OUT), holds one ramp per branch:
// branch b rises from 0 to slopes[b] over T = 0 .. 10.
class AnalysisPlot : public CG2DDoc {
 public:
  AnalysisPlot() : CG2DDoc(kAnalysisTransient, kPlotNoPerformanceTexts) {
    EXPECT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, 1), 0);
    recordCount = recordCapacity = recordTotal;
    plotRecords[0].expressionText[0] = "T";
    plotRecords[0].expressionText[1] = "V(OUT)";
    plotRecords[0].xColumn = 0;
    plotRecords[0].yColumn = 1;
  }
  // Adds a branch with its record; returns its index.
  int AddBranch(double slope, BranchRecord record) {
    PlotWaveform& c = plotRecords[0];
    const int first = static_cast<int>(columns[0].size());
    for (int i = 0; i <= 10; ++i) {
      columns[0].push_back(i);
      columns[1].push_back(slope * i / 10);
    }
    c.firstPoint.push_back(first);
    c.lastPoint.push_back(first + 10);
    c.currentPoint = first + 10;
    record.caseNumber = static_cast<int>(branches.size());
    branches.push_back(record);
    return record.caseNumber;
  }
  const double* GetPointValue(CThread*, int column, int index) override {
    static const double zero = 0;
    const auto& v = columns[column & 1];
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? &v[static_cast<std::size_t>(index)]
                                                                    : &zero;
  }
  std::vector<double> columns[2];
};

}  // namespace orvx
