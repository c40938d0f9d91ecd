// The batch host's check of a distortion run: the circuit's distortion
// plots write their output, which is compared with the ".Perf" reference
// beside it; a difference marks the circuit until the next run clears it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_batch_host.h"
#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/performance/performance_doc.h"

namespace orvx {
namespace {

TEST(BatchDistortionCheck, DifferencesFromTheReferenceMarkTheCircuit) {
  testing::ScratchFolder folder;
  doubles::RecordingReportHost reports;
  Services::SetReportHost(&reports);
  {
    ProgramBatchHost host;
    CCTDoc circuit(kKindText);
    circuit.pathName = folder.Path("amp.cir");
    CG2DDoc analysis(kAnalysisHmDistortion, kPlotNoPerformanceTexts);
    analysis.ownerDoc = &circuit;
    analysis.branches.emplace_back();
    CPDDoc plot;
    plot.parentPlot = &analysis;
    bool openFailed = false;
    EXPECT_FALSE(host.DistortionAnalysis(&circuit));  // no current analysis
    circuit.currentAnalysisDoc = &analysis;
    EXPECT_TRUE(host.DistortionAnalysis(&circuit));
    AddDistortionPlot(&circuit, kAnalysisHmDistortion, &plot);

    EXPECT_TRUE(host.ComparePerformance(&circuit, 1e-3, &openFailed).empty());
    EXPECT_TRUE(openFailed);  // no reference yet
    std::string reference = testing::ReadBytes(folder.Path("amp.HWNO"));
    folder.Write("amp.HWNO.Perf", reference);
    EXPECT_TRUE(host.ComparePerformance(&circuit, 1e-3, &openFailed).empty());
    EXPECT_FALSE(openFailed);
    EXPECT_FALSE(host.ComparisonFailed(&circuit));

    // A reference with one more table.
    folder.Write("amp.HWNO.Perf", reference + reference.substr(reference.find("* RLoad")));
    const std::vector<std::string> differences = host.ComparePerformance(&circuit, 1e-3, &openFailed);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].rfind("Files don't match", 0), 0u);
    EXPECT_TRUE(host.ComparisonFailed(&circuit));
    host.ClearComparisonFailure(&circuit);
    EXPECT_FALSE(host.ComparisonFailed(&circuit));
    circuit.currentAnalysisDoc = nullptr;
  }
  Services::SetReportHost(nullptr);
}

}  // namespace
}  // namespace orvx
