// The Monte Carlo case report on the program's own engine: a run whose
// performance expression holds for every case lists, per case, the drawn
// diode model card with the part that uses it and the drawn resistor value;
// without an expression nothing is listed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_batch_host.h"
#include "app/tests/program_services_for_tests.h"
#include "catalog/analysis_kinds.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"

namespace orvx {
namespace {

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  for (std::size_t p = 0; p < text.size();) {
    std::size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    const std::string line = text.substr(p, e - p);
    if (line.compare(0, start.size(), start) == 0) found.push_back(line);
    p = e + 1;
  }
  return found;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The run's numeric output after a three-case run with the condition.
constexpr char kReportDeck[] =
    "report\nV1 1 0 DC 10\nR1 1 2 1k LOT=10%\nR2 2 0 1k\nV2 3 0 DC 1\nR3 3 4 1k\nD1 4 0 DMOD\n"
    ".MODEL DMOD D (IS=1E-14 LOT=50%)\n.TRAN 1u 2u\n.MC 3 TRAN V(2) YMAX SEED=7\n.PRINT TRAN V(2)\n.END\n";

std::string RunWithCondition(const std::string& condition, std::vector<std::uint8_t>* reported,
                             const std::string& deck = kReportDeck) {
  testing::InstallProgramServicesForTests();
  testing::ScratchFolder folder;
  ProgramBatchHost batch;
  CDoc* circuit = batch.OpenCircuitFile(folder.Write("rep.cir", deck), kKindSpiceText);
  if (!circuit) return "not opened";
  batch.StartAnalysis(circuit, kAnalysisTransient, false);
  std::string output = "not run";
  if (batch.AnalysisCurrent(circuit)) {
    CG2DDoc* plot = static_cast<CCTDoc*>(circuit)->currentAnalysisDoc;
    plot->performanceText = condition;
    if (batch.RunCurrentAnalysis(circuit, 0) == 0) output = ReadAll(folder.Path("rep.TNO"));
    *reported = plot->monteCarloReported;
  }
  batch.CloseDocument(circuit);
  return output;
}

// Each case: a blank line (a model was written), its title, the condition
// line, the model's user, its card with the drawn IS, and R1's drawn value.
// The drawn values are those of the run's seed.
constexpr const char* kCondition = "1";

TEST(ProgramMonteCarloReport, EveryCaseWhoseConditionHoldsListsItsDrawnModelAndResistor) {
  std::vector<std::uint8_t> reported;
  const std::string output = RunWithCondition(kCondition, &reported);
  const std::string stars = "*****************************************************\n";
  const auto block = [&](int n, const char* is, const char* r1) {
    return "\n\n" + stars + "***                    Case=" + std::to_string(n) +
           "                     ***\n" + stars + std::string(kCondition) +
           " occurred for the following parameters:\nmodel for:D1 \n.MODEL DMOD D (IS=" + is +
           " T_MEASURED=27)\ncomponent for:R1=" + r1 + "\n";
  };
  EXPECT_NE(output.find(block(0, "1.09689922481e-14", "1.0085271317829458K")), std::string::npos) << output;
  EXPECT_NE(output.find(block(1, "9.14728682171e-15", "998.0620155038759549")), std::string::npos) << output;
  EXPECT_NE(output.find(block(2, "9.67054263566e-15", "921.3178294573643825")), std::string::npos) << output;
  EXPECT_EQ(LinesStartingWith(output, "model for:").size(), 3u);
  EXPECT_EQ(reported, (std::vector<std::uint8_t>{1, 1, 1}));
}

// A condition that depends on the case is compiled for the run's analysis
// and decides per case: CASE counts from 1, and V(2) is the case's own
// divider output (R1 drawn 1.0085k, 998 and 921.3 against R2's 1k).
TEST(ProgramMonteCarloReport, OnlyTheCasesTheConditionHoldsForAreListed) {
  const struct {
    const char* condition;
    std::vector<std::uint8_t> reported;
  } cases[] = {
      {"CASE<2", {1, 0, 0}},
      {"CASE=2", {0, 1, 0}},
      {"CASE>=2", {0, 1, 1}},
      {"V(2)<5", {1, 0, 0}},
      {"(V(2)>5.1) | (CASE=1)", {1, 0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> reported;
    const std::string output = RunWithCondition(c.condition, &reported);
    EXPECT_EQ(reported, c.reported) << c.condition << "\n" << output;
    std::size_t listed = 0;
    for (std::uint8_t r : c.reported) listed += r;
    EXPECT_EQ(LinesStartingWith(output, std::string(c.condition) + " occurred for").size(), listed)
        << c.condition;
    EXPECT_EQ(LinesStartingWith(output, "model for:").size(), listed) << c.condition;
  }
}

// A resistor model's parts are listed with the value that scales the
// model: "RESISTANCE=" with the part's value after the drawn card.
TEST(ProgramMonteCarloReport, ResistorModelPartsNameTheirScaleValue) {
  std::vector<std::uint8_t> reported;
  const std::string output = RunWithCondition(
      "1", &reported,
      "scaled\nV1 1 0 DC 10\nR1 1 2 RMOD 2k\nR2 2 0 1k\n.MODEL RMOD RES (R=1 LOT=10%)\n.TRAN 1u 2u\n"
      ".MC 2 TRAN V(2) YMAX SEED=3\n.PRINT TRAN V(2)\n.END\n");
  EXPECT_EQ(reported, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_EQ(LinesStartingWith(output, "model for:R1 ").size(), 2u) << output;
  EXPECT_EQ(LinesStartingWith(output, ".MODEL RMOD RES (R=").size(), 2u) << output;
  EXPECT_EQ(LinesStartingWith(output, "R1 RESISTANCE=2K").size(), 2u) << output;
}

// A toleranced source's drawn value is listed like a part's; the report
// names the value the case ran with, so V(2) is half of it.
TEST(ProgramMonteCarloReport, TolerancedSourcesAreListedWithTheirDrawnValue) {
  std::vector<std::uint8_t> reported;
  const std::string output = RunWithCondition(
      "1", &reported,
      "source\nV1 1 0 DC 10 LOT=10%\nR1 1 2 1k\nR2 2 0 1k\n.TRAN 1u 2u\n.MC 2 TRAN V(2) YMAX SEED=5\n"
      ".PRINT TRAN V(2)\n.END\n");
  EXPECT_EQ(reported, (std::vector<std::uint8_t>{1, 1}));
  const std::vector<std::string> lines = LinesStartingWith(output, "component for:V1=");
  ASSERT_EQ(lines.size(), 2u) << output;
  EXPECT_NE(lines[0], lines[1]) << "each case draws its own value";
  for (const std::string& line : lines) {
    const double v = std::strtod(line.c_str() + std::string("component for:V1=").size(), nullptr);
    EXPECT_GE(v, 9.0) << line;
    EXPECT_LE(v, 11.0) << line;
  }
  EXPECT_EQ(output.find("model for:"), std::string::npos) << "a source brings no blank line or card";
}

TEST(ProgramMonteCarloReport, NoConditionNoReport) {
  std::vector<std::uint8_t> reported;
  const std::string output = RunWithCondition("", &reported);
  EXPECT_EQ(output.find("occurred for the following parameters"), std::string::npos) << output;
  EXPECT_EQ(output.find("model for:"), std::string::npos);
  EXPECT_EQ(reported, (std::vector<std::uint8_t>{0, 0, 0}));
}

}  // namespace
}  // namespace orvx
