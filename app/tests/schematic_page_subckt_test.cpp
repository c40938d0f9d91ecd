// A schematic's subcircuit part finds its .SUBCKT on the circuit's own Text
// page (or in a file the page includes) before any library, as a reader of
// the schematic expects: the definition beside the drawing is the one run.
#include <gtest/gtest.h>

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

// The example RC divider (V1 1 V at IN, R1 1k IN to OUT, RL 3k and C1 at
// OUT) with a subcircuit part X1 calling TWO from OUT, its IN pin on OUT;
// the Text page holds `lines`. V(OUT) at the start, or -1 after an
// ADD_FAILURE.
double OutWithSubcircuit(testing::ScratchFolder& folder, const std::vector<std::string>& lines) {
  const std::filesystem::path examples =
      std::filesystem::path(ORVX_TEST_DATA).parent_path().parent_path().parent_path() / "examples";
  std::string deck = testing::ReadBytes((examples / "rc_lowpass_schematic.cir").string());
  const std::string area = "[Text Area]\r\nSection=0\r\nPage=1\r\n";
  const std::size_t at = deck.find(area);
  const std::size_t comp = deck.find("[Comp]");
  if (at == std::string::npos || comp == std::string::npos || comp > at) {
    ADD_FAILURE() << "no parts or text area in " << examples;
    return -1;
  }
  std::string text;
  for (const std::string& line : lines) text += "Text=\"" + line + "\"\r\n";
  deck.insert(at + area.size(), text);
  deck.insert(comp,
              "[Comp]\r\nName=Subckt\r\nPx=256,80\r\n\r\n[Attr]\r\nON=4,-30,PART\r\nV=X1\r\nStyle=8192\r\n\r\n"
              "[Attr]\r\nON=4,-18,NAME\r\nV=TWO\r\nStyle=8192\r\n\r\n");
  testing::InstallProgramServicesForTests();
  testing::SettingsRoot root;
  if (const int code = LoadStartupLibraries()) {
    ADD_FAILURE() << "libraries: " << code;
    return -1;
  }
  ProgramBatchHost batch;
  CDoc* circuit = batch.OpenCircuitFile(folder.Write("rc.cir", deck), kKindSpiceText);
  if (!circuit) {
    ADD_FAILURE() << "not opened";
    return -1;
  }
  batch.StartAnalysis(circuit, kAnalysisTransient, false);
  const bool ran = batch.AnalysisCurrent(circuit) && batch.RunCurrentAnalysis(circuit, 0) == 0;
  batch.CloseDocument(circuit);
  const std::string output = testing::ReadBytes(folder.Path("rc.TNO"));
  const std::size_t table = output.find("Waveform Values");
  const std::size_t head = table == std::string::npos ? table : output.find("V(OUT)", table);
  const std::size_t row = head == std::string::npos ? head : output.find('\n', head);
  if (!ran || row == std::string::npos) {
    ADD_FAILURE() << "ran " << ran << " output " << output.substr(0, 400);
    return -1;
  }
  std::istringstream values(output.substr(row + 1));
  double t = 0, out = -1;
  if (!(values >> t >> out)) ADD_FAILURE() << output.substr(table, 300);
  return out;
}

TEST(SchematicPageSubckt, TheTextPagesDefinitionIsRunNestedCalledOrIncluded) {
  // X1 is 2k from OUT to ground: 1 V over 1k and 3k || 2k = 1.2k.
  const double out = 1.2 / 2.2;
  testing::ScratchFolder folder;
  const std::string included = folder.Write("two.inc", ".SUBCKT TWO IN OUT\nR1 IN OUT 1k\nR2 OUT 0 1k\n.ENDS\n");
  const struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain", {".SUBCKT TWO IN OUT", "R1 IN OUT 1k", "R2 OUT 0 1k", ".ENDS TWO"}},
      // Each 1k a call of HALF, defined inside TWO: read from the page.
      {"nested",
       {".SUBCKT TWO IN OUT", ".SUBCKT HALF A B", "R A B 1k", ".ENDS HALF", "XA IN OUT HALF", "XB OUT 0 HALF",
        ".ENDS TWO"}},
      // HALF beside TWO on the page, called from inside it.
      {"called",
       {".SUBCKT HALF A B", "R A B 1k", ".ENDS HALF", ".SUBCKT TWO IN OUT", "XA IN OUT HALF", "XB OUT 0 HALF",
        ".ENDS TWO"}},
      {"included", {".INC " + included}},
  };
  for (const Case& c : cases) EXPECT_NEAR(OutWithSubcircuit(folder, c.lines), out, 1e-9) << c.what;
}

}  // namespace
}  // namespace orvx
