// The exported netlist's frame: sorting and folding of the line list, the
// definition and option lines per dialect, the settings section and the
// file writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/options_line.h"

namespace orvx {
namespace {

std::string Texts(const ExportLineList& list) {
  std::string out;
  for (const ExportLine& line : list.lines) out += (line.text ? *line.text : std::string("<null>")) + "|";
  return out;
}

TEST(SpiceExportLines, DeviceLinesSortNaturallyAndEverythingElseStays) {
  ExportLineList list;
  list.highestGroup = 2;
  AppendExportLine(list, 1, "%s", "Title");
  AppendExportLine(list, 1, "R2 a b 1k");
  AppendExportLine(list, 1, "* comment");
  AppendExportLine(list, 1, "R10 a b 1k");
  AppendExportLine(list, 1, ".MODEL D1 D");
  AppendExportLine(list, 2, "B1 x y");
  AppendExportLine(list, 1, "C1 a 0 1n");
  AppendExportLine(list, 2, "A1 x y");
  AppendExportLine(list, 1, "Q9 verbatim")->sortable = false;
  AppendExportText(list, "Z1 literal");
  SortExportLines(list);
  EXPECT_EQ(
      Texts(list),
      "Title|C1 a 0 1n|* comment|R2 a b 1k|.MODEL D1 D|A1 x y|R10 a b 1k|B1 x y|Q9 verbatim|Z1 literal|");
}

TEST(SpiceExportLines, FoldsAtTheLastAllowedPlace) {
  struct Case {
    int dialect;
    int width;
    const char* text;
    const char* folded;
  } cases[] = {
      {kPSpice, 10, "R1 A B 10K", "R1 A B 10K"},                          // exactly the width
      {kPSpice, 10, "R1 A B 100K", "R1 A B\n+ 100K"},                     // one longer: at the last blank
      {kPSpice, 10, "R1 A B 100K\n", "R1 A B\n+ 100K\n"},                 // the line end is kept
      {kPSpice, 10, "AB=1+2.5E-3", "AB=1\n+ +2.5E-3"},                    // an exponent stays whole
      {kPSpice, 10, "* one two three", "* one two\n* three"},             // comments continue as comments
      {kPSpice, 8, "A \"b c d e f\"", "A\n+ \"b c d e f\""},              // no cut inside quotes
      {kPSpice, 8, "R1 1 0 ; long comment", "R1 1 0\n+ ; long comment"},  // none after ";"
      {kPSpice, 4, "ABCDEFGHIJ", "ABCD\n+ EFGH\n+ IJ"},                   // nothing to cut at: the width
      {kSpice2G, 80, "r1 a b 1k\n", "R1 A B 1K\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    FoldExportLine(out, c.dialect, c.text, c.width);
    EXPECT_EQ(out, c.folded) << c.text;
  }
}

TEST(SpiceExportLines, DefinitionLinesTakeTheDialectsQuoting) {
  struct Case {
    int dialect;
    const char* head;
    const char* value;
    bool function;
    const char* line;
  } cases[] = {
      {kPSpice, "X", "2*Y", false, ".PARAM X={2*Y}\n"},
      {kHSpice, "X", "2*Y", false, ".PARAM X='2*Y'\n"},
      {kPSpice, "X", "4.7K", false, ".PARAM X=4.7K\n"},
      {kSpice3, "X", "{2*Y}", false, ".PARAM X={2*Y}\n"},
      {kHSpice, "X", "{2*Y}", false, ".PARAM X='2*Y'\n"},
      {kPSpice, "F(A)", "A*2", true, ".FUNC F(A) {A*2}\n"},
      {kHSpice, "F(A)", "A*2", true, ".FUNC F(A) 'A*2'\n"},
      {kSpice3, "F(A)", "{A*2}", true, ".FUNC F(A) {A*2}\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefinitionLineText(c.dialect, c.head, c.value, c.function), c.line) << c.value;
}

TEST(SpiceExportOptionsLine, EachDialectGetsItsOwnOptions) {
  SimulatorOptions options;
  ApplyDefaultOptions(options, 1);
  const std::string pspice = BuildOptionsLine(options, kPSpice, false, false);
  EXPECT_EQ(pspice.rfind(".OPTIONS ACCT LIST OPTS ABSTOL=1pA CHGTOL=.01pC DEFL=100u", 0), 0u) << pspice;
  EXPECT_NE(pspice.find(" WIDTH=80"), std::string::npos);
  for (const char* absent : {" SEED", " TEMP", " METHOD", " NOOUTMSG", " LTHRESH", " RMIN"})
    EXPECT_EQ(pspice.find(absent), std::string::npos) << absent;

  const std::string spice2g = BuildOptionsLine(options, kSpice2G, false, false);
  EXPECT_EQ(spice2g.find(" WIDTH"), std::string::npos);
  EXPECT_EQ(spice2g.find(" DIGFREQ"), std::string::npos);

  const std::string hspice = BuildOptionsLine(options, kHSpice, false, false);
  EXPECT_EQ(hspice.rfind(".OPTION ACCT", 0), 0u);
  for (const char* present : {" SEED=0", " LTHRESH=1.5", " METHOD=TRAP"})
    EXPECT_NE(hspice.find(present), std::string::npos) << present;
  EXPECT_NE(BuildOptionsLine(options, kSpice3, false, false).find(" TEMP=27"), std::string::npos);
  // The export takes TEMP from the analysis's temperature text.
  const std::string exported = ExportOptionsLineText(options, kSpice3, "50");
  EXPECT_NE(exported.find(" TEMP=50"), std::string::npos);
  EXPECT_EQ(exported.substr(exported.size() - 3), "\n*\n");
  EXPECT_NE(ExportOptionsLineText(options, kSpice3, "").find(" TEMP=27"), std::string::npos);

  options.RELTOL = 0.01;
  options.NOOUTMSG = 1;
  options.DEFAD = 1e-12;
  options.integrationMethod = kMethodGear;
  const std::string own = BuildOptionsLine(options, kOrvxSpice, false, false);
  for (const char* present : {" RELTOL=0.01", " NOOUTMSG", " DEFAD=1e-12", " DIGIOLVL=2", " PRIVATEDIGITAL=0",
                              " PRIVATEANALOG ", " SEED=0", " METHOD=GEAR"})
    EXPECT_NE(own.find(present), std::string::npos) << present;
  EXPECT_EQ(own.find(" TEMP"), std::string::npos);
}

TEST(SpiceExportOptionsLine, WrapsBeforeTheWidth) {
  SimulatorOptions options;
  ApplyDefaultOptions(options, 1);
  options.WIDTH = 40;
  const std::string line = BuildOptionsLine(options, kOrvxSpice, true, true);
  std::size_t start = 0, pieces = 0;
  for (std::size_t end; (end = line.find("\r\n", start)) != std::string::npos || start < line.size();
       ++pieces) {
    if (end == std::string::npos) end = line.size();
    EXPECT_LE(end - start, 40u) << line.substr(start, end - start);
    if (pieces) {
      EXPECT_EQ(line[start], '+');
    }
    start = end + 2;
  }
  EXPECT_GT(pieces, 1u);
}

class SpiceExportFiles : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetMessages(&messages); }
  void TearDown() override { Services::SetMessages(nullptr); }
  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
};

TEST_F(SpiceExportFiles, SettingsSectionRoundTrips) {
  SpiceExportOptions written;
  SetSpiceExportStartupDefaults(written);
  EXPECT_TRUE(written.Transient && written.ExpandSubckt && written.Options);
  EXPECT_EQ(written.SpiceType, kPSpice);
  written.SpiceType = kSpice3;
  written.MakeSubckt = 1;
  written.Transient = 0;
  const std::string path = dir.Path("settings.ini");
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenOutputText(path.c_str()), 0);
    ASSERT_EQ(ExchangeSpiceExportSection(file, written), 0);
    file.Close();
  }
  const std::string text = testing::ReadBytes(path);
  for (const char* line : {"[ToSpice]", "SpiceType=SPICE3", "Make SUBCKT=True", "Transient=False",
                           ".Options=True", "Full Model Statements=False"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  SpiceExportOptions read;
  SetSpiceExportDefaults(read);
  CProfileFile file;
  ASSERT_EQ(file.OpenInputText(path.c_str()), 0);
  ASSERT_EQ(file.ReadLogicalLine(), 0);  // the section line
  ExchangeSpiceExportSection(file, read);
  file.Close();
  EXPECT_EQ(read.SpiceType, kSpice3);
  EXPECT_EQ(read.MakeSubckt, 1);
  EXPECT_EQ(read.Transient, 0);
  EXPECT_EQ(read.Options, 1);
}

TEST_F(SpiceExportFiles, WritesTheListWithItsTrailerOrReportsTheFailure) {
  ExportLineList list;
  AppendExportLine(list, 1, "%s %s\n", "/tmp/a.cir", "Transient Analysis");
  AppendExportLine(list, 1, "R1 a b 1k\n");
  list.lines.emplace_back();  // a record whose text was lost
  list.powerFunctionUsed = true;
  const std::string path = dir.Path("out.ckt");
  ASSERT_EQ(WriteExportFile(list, path, kSpice3, 80), 0);
  std::string written = testing::ReadBytes(path);
  std::erase(written, '\r');  // text files carry the program's line ends
  EXPECT_EQ(written,
            "/tmp/a.cir Transient Analysis\n.func POWER(x,y) {{x}**{y}}\nR1 a b 1k\n"
            "---- **** ERROR NULL string ----\n;$SpiceType=SPICE3\n");
  EXPECT_FALSE(list.powerFunctionUsed);

  const std::string bad = dir.Path("no/such/out.ckt");
  EXPECT_NE(WriteExportFile(list, bad, kSpice3, 80), 0);
  EXPECT_FALSE(std::filesystem::exists(bad));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("out.ckt"), std::string::npos);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(SpiceExportFiles, ASinkGetsTheTextWithoutTheTrailer) {
  ExportLineList list;
  AppendExportLine(list, 1, "\n*\n");
  AppendExportLine(list, 2, ".SUBCKT AMP IN OUT\n");
  AppendExportLine(list, 2, "r1 in out 1k\n");
  AppendExportLine(list, 2, ".ENDS\n");
  const std::string path = dir.Path("amp.lib");
  CTextFile sink;
  ASSERT_EQ(sink.OpenOutputText(path.c_str()), 0);
  // The verbatim group keeps its case in SPICE2G.
  EXPECT_EQ(WriteExportFile(list, sink, kSpice2G, 80, [](int group) { return group == 2; }), 0);
  sink.Close();
  std::string written = testing::ReadBytes(path);
  std::erase(written, '\r');
  EXPECT_EQ(written, "\n*\n.SUBCKT AMP IN OUT\nr1 in out 1k\n.ENDS\n");
}

}  // namespace
}  // namespace orvx
