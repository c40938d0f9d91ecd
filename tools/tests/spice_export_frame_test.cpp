// The netlist frame: header, stepping rows, time points, closing lines,
// model heads and the PI check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/files/spice_dialect.h"
#include "tools/spice_export/export_checks.h"
#include "tools/spice_export/netlist_frame.h"

namespace orvx {
namespace {

// Runs the lines together with nothing between them, so the expected strings also check each
// line's own line ends.
std::string Joined(const ExportLineList& list) {
  std::string out;
  for (const ExportLine& line : list.lines) out += *line.text;
  return out;
}

TEST(SpiceExportFrame, HeaderNamesTheDialectAndLeavesEmptyFieldsOut) {
  SpiceExportOptions options;
  options.sourcePath = "/data/rc.cir";
  options.SpiceType = kSpice3;
  options.MakeSubckt = 1;  // no analysis part in the title
  ExportLineList list;
  // All three text fields are empty and produce no line, not even a bare "* "; the true flag adds
  // the .Array message at the end.
  WriteExportHeader(list, options, {"", "", "", true});
  EXPECT_EQ(Joined(list),
            "/data/rc.cir \n* Converted From Orvane Source file to SPICE3\n*\n"
            "* Error: .Array is not supported by SPICE.\n");
  // Empties the list so that the next comparison sees the second header alone.
  FreeExportLines(list);
  WriteExportHeader(list, options, {"Acme", "", "Tue Dec 29 2026", false});
  EXPECT_EQ(Joined(list),
            "/data/rc.cir \n* Acme \n* Tue Dec 29 2026\n* Converted From Orvane Source file to SPICE3\n*\n");
}

TEST(SpiceExportFrame, OnlyTheFirstStepStaysActiveInPSpice) {
  ExportLineList list;
  // The count is carried from call to call, and that is how the AC steps know that the transient
  // analysis already has the active one. Steps written as comments are counted too, hence 3.
  int count = 0;
  WriteStepLines(list, kPSpice, kAnalysisTransient, {".STEP PARAM R 1 2 1\n"}, count);
  WriteStepLines(list, kPSpice, kAnalysisAC, {".STEP PARAM C 1 2 1\n", ".STEP TEMP 0 50 25\n"}, count);
  EXPECT_EQ(Joined(list), ".STEP PARAM R 1 2 1\n;.STEP PARAM C 1 2 1\n;.STEP TEMP 0 50 25\n");
  EXPECT_EQ(count, 3);

  FreeExportLines(list);
  // Starts a new export. This dialect keeps both steps active and ties them to their analysis with
  // an .if block instead.
  count = 0;
  WriteStepLines(list, kOrvxSpice, kAnalysisDC, {".STEP PARAM R 1 2 1\n", ".STEP TEMP 0 50 25\n"}, count);
  EXPECT_EQ(Joined(list), ".if analysis='_DC'\n.STEP PARAM R 1 2 1\n.STEP TEMP 0 50 25\n.endif\n");
  FreeExportLines(list);
  // SPICE3 gets nothing for a step, not even a line turned into a comment.
  WriteStepLines(list, kSpice3, kAnalysisDC, {".STEP PARAM R 1 2 1\n"}, count);
  EXPECT_TRUE(list.lines.empty());
}

TEST(SpiceExportFrame, ClosingLinesFollowTheDialectAndMakeSubckt) {
  SpiceExportOptions options;
  options.Report = 1;
  ExportLineList list;
  // A kind with a count of 0 is left out. Names are padded to 17 characters so the counts line up:
  // 8 letters and 9 blanks for Resistor, 14 and 3 for Voltage Source.
  WriteClosingLines(list, options, {{"Resistor", 2}, {"Capacitor", 0}, {"Voltage Source", 1}});
  EXPECT_EQ(Joined(list), ".PROBE\n***  Parts Count\n** Resistor         2\n** Voltage Source   1\n.END\n");
  FreeExportLines(list);
  options.Report = 0;
  options.SpiceType = kOrvxSpice;
  WriteClosingLines(list, options, {});
  EXPECT_EQ(Joined(list), ".END\n");
  FreeExportLines(list);
  options.SpiceType = kPSpice;
  // With MakeSubckt set, even .END is dropped, although the dialect would otherwise have closing
  // lines.
  options.MakeSubckt = 1;
  WriteClosingLines(list, options, {});
  EXPECT_TRUE(list.lines.empty());

  // Pairs come in as time and value but are written value first: {1e-3, 2.5} becomes "2.5 0.001".
  WriteTimePointLine(list, {{1e-3, 2.5}, {2e-3, 0}});
  EXPECT_EQ(Joined(list), ".TR 2.5 0.001 0 0.002\n");
}

TEST(SpiceExportFrame, ModelHeadsAndThePiWord) {
  // A name starting with a digit gets a leading underscore for SPICE2G, while PSpice keeps it as
  // it is. In the third call a base model, Q1, adds the AKO: word.
  EXPECT_EQ(ModelHeadText(kSpice2G, "1N4148", "", "D"), ".MODEL _1N4148 D ");
  EXPECT_EQ(ModelHeadText(kPSpice, "1N4148", "", "D"), ".MODEL 1N4148 D ");
  EXPECT_EQ(ModelHeadText(kPSpice, "Q2", "Q1", "NPN"), ".MODEL Q2 AKO:Q1 NPN ");
  // PI counts in either case, but only as a whole word; letters and the underscore next to it
  // belong to the word, so PIN, SPI and _PI do not match. "EPI+PI" is expected to give false even
  // though its second PI stands alone.
  struct Case {
    const char* text;
    bool uses;
  } cases[] = {{"2*PI*F", true}, {"pi", true},   {"{2*pi}", true},  {"PIN", false},
               {"SPI*2", false}, {"_PI", false}, {"EPI+PI", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(UsesPiWord(c.text), c.uses) << c.text;
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(SpiceExportChecks, TargetAndSubcircuitName) {
  // With no earlier path the source's extension is replaced by .CKT; otherwise the earlier path is
  // taken whole.
  EXPECT_EQ(ProposedExportPath("/d/rc.cir", ""), "/d/rc.CKT");
  EXPECT_EQ(ProposedExportPath("/d/rc.cir", "/e/last.ckt"), "/e/last.ckt");
  // The paths differ in case alone and still count as the same file, so exporting onto the source
  // is refused.
  EXPECT_EQ(CheckSpiceExportTarget("/d/RC.CIR", "/d/rc.cir", false), 13510);
  EXPECT_EQ(CheckSpiceExportTarget("/d/rc.ckt", "/d/rc.cir", true), 12530);
  EXPECT_EQ(CheckSpiceExportTarget("/d/rc.ckt", "/d/rc.cir", false), 0);

  // A name of blanks counts as missing. The last flag matters just when the first is set: false
  // and true accept the name, true and true report it as placed, and true and false ask about
  // replacing it.
  EXPECT_EQ(CheckSubcktName("  ", false, false), SubcktNameCheck::kMissingName);
  EXPECT_EQ(CheckSubcktName("AMP", false, true), SubcktNameCheck::kAccept);
  EXPECT_EQ(CheckSubcktName("AMP", true, true), SubcktNameCheck::kPlacedInCircuit);
  EXPECT_EQ(CheckSubcktName("AMP", true, false), SubcktNameCheck::kAskToReplace);
  // Blanks and commas both separate, and a run of them counts as one, so ",," yields no empty pin
  // name.
  EXPECT_EQ(SplitPinNames(" IN, OUT  VCC,,GND "), (std::vector<std::string>{"IN", "OUT", "VCC", "GND"}));
  EXPECT_TRUE(SplitPinNames("").empty());
}

TEST(SpiceExportChecks, MakeSubcktSwitchesTheControlsAndTheName) {
  const SpiceExportControlStates on = SpiceExportControlsFor(true), off = SpiceExportControlsFor(false);
  EXPECT_TRUE(!on.analyses && !on.options && on.addToNomLib && on.subcktName && on.pinList);
  EXPECT_TRUE(off.analyses && off.options && !off.addToNomLib && !off.subcktName && !off.pinList);
  // Turning the option on drops the folder and changes the extension. "rc.LIB" no longer holds the
  // folder, so turning it off takes the full path from the third argument.
  EXPECT_EQ(SpiceExportFileNameFor(true, "/d/rc.CKT", "/d/rc.CKT"), "rc.LIB");
  EXPECT_EQ(SpiceExportFileNameFor(false, "rc.LIB", "/d/rc.CKT"), "/d/rc.CKT");
}

}  // namespace
}  // namespace orvx
