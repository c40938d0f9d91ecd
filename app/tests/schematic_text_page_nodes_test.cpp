// A netlist line on a schematic's Text page names its nodes as the drawing
// does: a name a node label of the drawing carries is that drawn node, and
// any other name is a node of its own, never one of the drawn nodes it
// happens to share a number with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_batch_host.h"
#include "app/tests/program_services_for_tests.h"
#include "catalog/analysis_kinds.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "schematic/library/library_startup.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

// The first row of the waveform values (T, V(OUT), V(IN)) of the example
// RC divider (V1 at IN, R1 1k IN to OUT, RL 3k and C1 at OUT) with one
// more part written on its Text page (`page`, one line per entry).
bool FirstRow(const std::vector<std::string>& page, double* out, double* in) {
  const std::filesystem::path examples =
      std::filesystem::path(ORVX_TEST_DATA).parent_path().parent_path().parent_path() / "examples";
  std::string deck = testing::ReadBytes((examples / "rc_lowpass_schematic.cir").string());
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t at = deck.find(area);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no text area in " << examples << " " << deck.size();
    return false;
  }
  std::string text;
  for (const std::string& line : page) text += "Text=\"" + line + "\"\r\n";
  deck.insert(at + area.size(), text);
  testing::InstallProgramServicesForTests();
  testing::SettingsRoot root;
  if (const int code = LoadStartupLibraries()) {
    ADD_FAILURE() << "libraries: " << code;
    return false;
  }
  testing::ScratchFolder folder;
  ProgramBatchHost batch;
  CDoc* circuit = batch.OpenCircuitFile(folder.Write("rc.cir", deck), kKindSpiceText);
  if (!circuit) {
    ADD_FAILURE() << "not opened";
    return false;
  }
  batch.StartAnalysis(circuit, kAnalysisTransient, false);
  bool ran = batch.AnalysisCurrent(circuit) && batch.RunCurrentAnalysis(circuit, 0) == 0;
  batch.CloseDocument(circuit);
  const std::string output = testing::ReadBytes(folder.Path("rc.TNO"));
  const std::size_t table = output.find("Waveform Values");
  const std::size_t head = table == std::string::npos ? table : output.find("V(OUT)", table);
  const std::size_t row = head == std::string::npos ? head : output.find('\n', head);
  if (!ran || row == std::string::npos) {
    ADD_FAILURE() << "ran " << ran << " output " << output.substr(0, 400);
    return false;
  }
  std::istringstream values(output.substr(row + 1));
  double t = 0;
  if (values >> t >> *out >> *in) return true;
  ADD_FAILURE() << output.substr(table, 300);
  return false;
}

TEST(SchematicTextPageNodes, ANameOfTheDrawingIsItsNodeAndANewNameItsOwn) {
  struct Case {
    const char* line;
    double out;  // V(OUT) at the start, by hand
  } cases[] = {
      // 1 ohm on the labelled node OUT: 1 V across 1k and 1 || 3k.
      {"RX OUT 0 1", (1.0 * 3000 / 3001) / (1000 + 1.0 * 3000 / 3001)},
      // On a node no label names: a node of its own, the divider as drawn.
      {"RX ELSEWHERE 0 1", 0.75},
  };
  for (const Case& c : cases) {
    double out = -1, in = -1;
    ASSERT_TRUE(FirstRow({".SPICE", c.line, ".ENDSPICE"}, &out, &in)) << c.line;
    EXPECT_NEAR(out, c.out, 1e-9) << c.line;
    EXPECT_NEAR(in, 1.0, 1e-12) << c.line << ": the source's node is untouched";
  }
}

// An X line's pins are its nodes as an R line's are: "XQ OUT 0 LOW" puts
// the subcircuit's 3k on the drawn OUT, in parallel with RL. A pin name of
// the header that matches a drawn label (IN) means nothing to the call.
TEST(SchematicTextPageNodes, AnXLinesPinsAreTheDrawnNodesTheyName) {
  struct Case {
    std::vector<std::string> page;
    double out;  // V(OUT) at the start, by hand
  } cases[] = {
      // 1 V over 1k into 3k || 3k = 1.5k.
      {{".SUBCKT LOW A B", "R A B 3k", ".ENDS LOW", ".SPICE", "XQ OUT 0 LOW", ".ENDSPICE"}, 1.5 / 2.5},
      // The header's first pin is called IN, as the drawn source node is.
      {{".SUBCKT LOW IN B", "R IN B 3k", ".ENDS LOW", ".SPICE", "XQ OUT 0 LOW", ".ENDSPICE"}, 1.5 / 2.5},
      // On a node no label names the call is beside the divider as drawn.
      {{".SUBCKT LOW A B", "R A B 3k", ".ENDS LOW", ".SPICE", "XQ ELSEWHERE 0 LOW", ".ENDSPICE"}, 0.75},
  };
  for (const Case& c : cases) {
    double out = -1, in = -1;
    ASSERT_TRUE(FirstRow(c.page, &out, &in)) << c.page[4];
    EXPECT_NEAR(out, c.out, 1e-9) << c.page[0] << " " << c.page[4];
    EXPECT_NEAR(in, 1.0, 1e-12) << c.page[4] << ": the source's node is untouched";
  }
}

}  // namespace
}  // namespace orvx
