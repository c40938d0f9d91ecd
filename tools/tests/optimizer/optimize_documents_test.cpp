// Problems travel with the circuit: saved and opened through the circuit
// file, and copied (not shared) with the analysis settings.
#include "tools/optimizer/optimize_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/file/analysis_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

// The section handler is registered outside any one circuit, so it outlives the documents of a
// test. TearDown replaces it with nullptr, otherwise later tests in the same process would still
// run it.
class OptimizeDocumentsTest : public testing_support::CircuitTest {
 protected:
  void SetUp() override { RegisterOptimizeSection(); }
  void TearDown() override {
    RegisterCircuitSectionHandler(kSecOptimize, nullptr);
    CircuitTest::TearDown();
  }
};

TEST_F(OptimizeDocumentsTest, ProblemsSaveAndOpenWithTheCircuit) {
  testing_support::DocPtr doc = NewCircuit();
  doc->EnsureAnalysis(kAnalysisTransient)->settingsPresent = 1;
  doc->EnsureAnalysis(kAnalysisAC)->settingsPresent = 1;
  // This is the document attached to the analysis itself, so edits made through the pointer are
  // what the save below writes.
  OptimizeDocument* ac = OptimizeDocumentOf(doc->Analysis(kAnalysisAC));
  ac->hasOptimizerData = 1;
  ac->problem.params[1].Target = "R1";
  ac->problem.params[1].LowText = "100";
  ac->problem.params[1].HighText = "10k";
  ac->problem.goals[0].kind = kGoalEquates;
  ac->problem.goals[0].function = "Y_Level(DB(V(OUT)),1,1,1k)";
  ac->problem.goals[0].to = "-3";
  // Both file versions open the section the same way. Parameter row 0 is empty, so the first entry
  // is Find[1]: the index is kept, not closed up.
  for (std::uint32_t version : {kCircuitVersionCurrent, FileVersion(9, 0)}) {
    std::string text;
    ASSERT_EQ(WriteCircuitText(doc.get(), version, &text), 0);
    EXPECT_NE(text.find("[Optimize]\r\nAnalysis=AC\r\nFind[1]=R1\r\n"), std::string::npos) << std::hex << version;
  }
  std::string text;
  ASSERT_EQ(WriteCircuitText(doc.get(), kCircuitVersionCurrent, &text), 0);
  testing_support::DocPtr back = NewCircuit();
  back->EnsureAnalysis(kAnalysisTransient);
  back->EnsureAnalysis(kAnalysisAC);
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "in.cir", text, kOpenQuiet | kOpenHidden), 0);
  OptimizeDocument* read = OptimizeDocumentOf(back->Analysis(kAnalysisAC));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->hasOptimizerData, 1);
  EXPECT_EQ(read->problem.params[1].Target, "R1");
  EXPECT_EQ(read->problem.params[1].HighText, "10k");
  EXPECT_EQ(read->problem.goals[0].to, "-3");
  // No method was chosen above, and the opened problem has all four.
  EXPECT_EQ(read->problem.settings.methods.Count(), 4);

  // A copied analysis gets its own problem.
  AnalysisSettings copy = *back->Analysis(kAnalysisAC);
  OptimizeDocumentOf(&copy)->problem.params[1].Target = "R2";
  EXPECT_EQ(read->problem.params[1].Target, "R1");
}

}  // namespace
}  // namespace orvx
