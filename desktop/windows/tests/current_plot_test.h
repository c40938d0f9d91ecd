// The base of the tests of the plot's sheets and bars: a recording report
// host, and the current analysis made a transient over the test's plot
// document with a fresh current performance call; both put back after.
#pragma once

#include <gtest/gtest.h>

#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/performance/performance_call.h"

namespace orvx {

class CurrentPlotTest : public QtAppTest {
 protected:
  void MakeCurrent(CG2DDoc& plot) {
    Services::SetReportHost(&host);
    saved = CurrentAnalysis();
    CurrentAnalysis().currentKind = kAnalysisTransient;
    CurrentAnalysis().plotDocument = &plot;
    CurrentPerformanceCall().Init();
  }
  void TearDown() override {
    CurrentAnalysis() = saved;
    CurrentPerformanceCall().Init();
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CurrentAnalysisState saved;
};

}  // namespace orvx
