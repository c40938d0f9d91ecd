// The numeric output file: names and refusals, the document stream and the
// per-case side files, removal of empty files, the header block (page
// header, Limits, Warnings, alias list), write errors, the warnings at the
// end of a run and where relative names go, on a headless plot document.
// The tables and listings are in numeric_output_tables_test.cpp and
// numeric_output_families_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "catalog/model_types.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/kit_binding.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "plots/limits/limit_fields.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/tests/numeric_output_fixture.h"
#include "plots/tests/report_sections.h"

namespace orvx {
namespace {

using namespace numeric_output_test;

namespace fs = std::filesystem;

// When a dynamic mode is given it decides the extension by itself: mode 6 gives DANO for analysis
// kind 0 as well as for kind 1. A mode of -1 leaves the choice to the kind.
TEST_F(NumericOutput, ExtensionsByAnalysisAndDynamicMode) {
  const struct {
    int kind, dynamic;
    const char* extension;
  } cases[] = {{0, -1, "TNO"}, {1, -1, "ANO"}, {2, -1, "DNO"}, {3, -1, "HNO"}, {4, -1, "INO"},
               {5, -1, "SNO"}, {1, 6, "DANO"}, {2, 7, "DDNO"}, {0, 6, "DANO"}};
  for (const auto& c : cases) EXPECT_EQ(NumericOutputExtension(c.kind, c.dynamic), c.extension) << c.kind;
}

TEST_F(NumericOutput, DefaultNameOverrideAndRefusedNames) {
  Plot& p = MakePlot(0);
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "amp.TNO").string());
  // The dynamic mode is global state, not a part of the plot, so it is put back right after the
  // check. Otherwise the names further down would end in DANO.
  SetCurrentDynamicMode(kDynamicAC);
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "amp.DANO").string());
  SetCurrentDynamicMode(kNoDynamicMode);

  // An override without an extension gets the one of the analysis, batch.TNO; one that has an
  // extension, as below, is taken as it stands.
  SetNumericOutputOverride((folder / "batch").string());
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "batch.TNO").string());
  SetNumericOutputOverride((folder / "batch.out").string());
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "batch.out").string());
  SetNumericOutputOverride("");

  p.numericOut.settings.fileNameFromUser = 1;
  // Names that would overwrite circuits, libraries, pictures or the program's own data are
  // refused. The match ignores case, as "x.Lib" and "a.TIFF" show.
  for (const char* refused : {"result.CIR", "x.Lib", "pic.jpeg", "a.TIFF", "w.usr", "ORVX.DAT"}) {
    // Clears the messages of the name before, so that the search below can find just those of this
    // refusal.
    host.dialogs.clear();
    host.errorWindow.clear();
    p.numericOut.settings.fileName = (folder / refused).string();
    // A refusal is not an error for the run: the default name is used instead and the setting is
    // emptied.
    EXPECT_EQ(GetNumericOutputPath(p), (folder / "amp.TNO").string()) << refused;
    EXPECT_TRUE(p.numericOut.settings.fileName.empty()) << refused;
    // The message may go to a dialog or to the error window. Either will do, as long as it names
    // the refused file.
    bool named = false;
    for (const auto& m : host.dialogs) named = named || m.text.find(refused) != std::string::npos;
    for (const auto& e : host.errorWindow) named = named || e.text.find(refused) != std::string::npos;
    EXPECT_TRUE(named) << refused;
  }
  p.numericOut.settings.fileName = (folder / "mine.txt").string();
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "mine.txt").string());

  // A name that came with the circuit file stays inside the circuit's folder.
  p.numericOut.settings.fileNameFromUser = 0;
  // Backslashes count as separators and a leading "./" is dropped. "sub/../../run.txt" goes one
  // folder down and two up, so it ends outside. The absolute name is refused although it points
  // into the circuit's own folder; the same name given by the user was accepted above.
  const struct {
    std::string name;
    std::string path;  // "" refused
  } fromFile[] = {{"out\\run.txt", (folder / "out/run.txt").string()},
                  {"./run.txt", (folder / "run.txt").string()},
                  {(folder / "mine.txt").string(), ""},
                  {"../run.txt", ""},
                  {"sub/../../run.txt", ""},
                  {"C:/run.txt", ""}};
  for (const auto& c : fromFile) {
    p.numericOut.settings.fileName = c.name;
    EXPECT_EQ(GetNumericOutputPath(p), c.path.empty() ? (folder / "amp.TNO").string() : c.path) << c.name;
    // The setting is emptied on refusal and kept on acceptance, so a good name still holds the
    // next time the path is asked for.
    EXPECT_EQ(p.numericOut.settings.fileName.empty(), c.path.empty()) << c.name;
  }
}

// Two kinds of stream are at work. With a last argument of 1 the document owns the file and the
// context borrows it; with 0 a case gets a file of its own, named after its case number.
TEST_F(NumericOutput, DocumentStreamAndCaseSideFiles) {
  Plot& p = MakePlot(0);
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  std::FILE* stream = context->outputFile;
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream, p.numericOut.documentStream);
  std::fputs("case 0\n", stream);
  // A second open of the document stream leaves the file as it is.
  EXPECT_EQ(OpenNumericOutput(p, *context, 1), 0);
  // The same stream comes back. That the file was not emptied shows at the end, where "case 0" is
  // still in it.
  EXPECT_EQ(context->outputFile, stream);

  CThread other;
  other.caseNumber = 2;
  ASSERT_EQ(OpenNumericOutput(p, other, 0), 0);
  // The case number is added straight to the extension, so case 2 writes to amp.TNO2 beside
  // amp.TNO.
  EXPECT_EQ(other.outputFileName, (folder / "amp.TNO2").string());
  EXPECT_TRUE(fs::exists(folder / "amp.TNO2"));
  EXPECT_EQ(CloseNumericOutput(&p, other, nullptr), 0);
  EXPECT_EQ(other.outputFile, nullptr);

  // Closing the borrowing context only detaches it; the document closes the file.
  EXPECT_EQ(CloseNumericOutput(&p, *context, nullptr), 0);
  EXPECT_EQ(p.numericOut.documentStream, stream);
  EXPECT_EQ(CloseDocumentOutput(p), 0);
  EXPECT_EQ(p.numericOut.documentStream, nullptr);
  // Read after the document has closed the stream, since until then the text may still sit in its
  // buffer.
  EXPECT_EQ(ReadFile(folder / "amp.TNO"), "case 0\n");
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(NumericOutput, UnwritableFileIsReportedOnceAndTheRunGoesOnWithout) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.fileNameFromUser = 1;
  // The folder "missing" is never created, so opening a file in it fails.
  p.numericOut.settings.fileName = (folder / "missing" / "out.txt").string();
  EXPECT_NE(OpenNumericOutput(p, *context, 1), 0);
  EXPECT_EQ(context->outputFile, nullptr);
  // Adds up the messages that name the file in both places. The number itself is free; it serves
  // as the base for the comparison after the second attempt.
  int named = 0;
  for (const auto& e : host.errorWindow) named += e.text.find("out.txt") != std::string::npos;
  for (const auto& m : host.dialogs) named += m.text.find("out.txt") != std::string::npos;
  EXPECT_GE(named, 1);
  // The header writer then writes nothing, does not fail and does not
  // report the file again in this run.
  WriteNumericOutputHeader(p, *context, 1, 0);
  EXPECT_EQ(context->outputFile, nullptr);
  // Counts all messages from the start again. Since none were cleared, an equal number means that
  // nothing was added.
  int again = 0;
  for (const auto& e : host.errorWindow) again += e.text.find("out.txt") != std::string::npos;
  for (const auto& m : host.dialogs) again += m.text.find("out.txt") != std::string::npos;
  EXPECT_EQ(again, named);
}

TEST_F(NumericOutput, EmptyFilesOfAtMostTwoBytesAreRemoved) {
  // Only files this session's runs created: an empty file of the same name
  // made by someone else stays.
  Plot& p = MakePlot(0);
  p.numericOut.settings.fileNameFromUser = 1;
  // The sizes run across the limit: 0, 1 and 2 bytes count as empty and are removed, while 3 bytes
  // stay.
  for (int size : {0, 1, 2, 3}) {
    const fs::path path = folder / ("f" + std::to_string(size) + ".txt");
    p.numericOut.settings.fileName = path.string();
    ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
    std::fputs(std::string(static_cast<std::size_t>(size), 'x').c_str(), context->outputFile);
    // The file has to be finished first, so that its size on disk is what was written and no
    // stream still holds it open.
    FinishNumericOutput(p);
    EXPECT_EQ(DeleteEmptyNumericOutput(path.string()), size <= 2) << size;
    EXPECT_EQ(fs::exists(path), size > 2) << size;
  }
  std::ofstream(folder / "foreign.txt") << "";
  // This file is empty too but was not opened by OpenNumericOutput, and so it is left alone. A
  // name with no file behind it, below, just gives false.
  EXPECT_FALSE(DeleteEmptyNumericOutput((folder / "foreign.txt").string()));
  EXPECT_TRUE(fs::exists(folder / "foreign.txt"));
  EXPECT_FALSE(DeleteEmptyNumericOutput((folder / "none").string()));

  // Closing the circuit's analysis windows removes the run's empty file,
  // but not while a component's attribute dialog runs.
  InstallNumericOutputWriters();
  // Back to the default name, amp.TNO, which the checks in the loop look for.
  p.numericOut.settings.fileName.clear();
  circuit->currentAnalysisDoc = &p;
  struct AttributeDialog : IGenerationServices {
    bool AttributeDialogOpen() override { return true; }
  } dialog;
  IGenerationServices& saved = GenerationServices();
  // The pass with the dialog open comes first and leaves the file in place. The second pass opens
  // the output again and the file then goes.
  for (const bool dialogOpen : {true, false}) {
    ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
    // Set after the output is opened, because OpenNumericOutput opens nothing while such a dialog
    // runs and there would be no file to check.
    if (dialogOpen) SetGenerationServices(&dialog);
    circuit->closeallanalysisports(1);
    // The stub is a local object, so the saved services return at once. Otherwise the global would
    // point to it after the test.
    SetGenerationServices(&saved);
    EXPECT_EQ(fs::exists(folder / "amp.TNO"), dialogOpen) << dialogOpen;
  }
  circuit->currentAnalysisDoc = nullptr;
}

TEST_F(NumericOutput, SectionTitleAndBoxedLine) {
  EXPECT_EQ(SectionTitleText("Limits"), "Limits\n======\n");
  std::string text;
  // The text is filled up to the width of 10 and has three blanks on each side: "R=47" is followed
  // by 6 + 3 = 9 blanks before the closing star. This line ends in CR and LF, the section title in
  // LF alone.
  AppendBoxedLine(text, 10, "R=%d", 47);
  EXPECT_EQ(text, "*   R=47         *\r\n");
}

TEST_F(NumericOutput, HeaderWritesPageHeaderLimitsWarningsAndAliasesOnce) {
  Plot& p = MakePlot(0);
  NumericOutputSettings& s = p.numericOut.settings;
  s.mainHeader = s.limits = s.waveformHeader = 1;
  s.headerLeft = "Amplifier";
  p.fields[0] = "1u";

  ModelWarning w;
  w.kind = 1;
  w.text = "XYZ";
  w.modelName = "DM";
  // One warning object is changed and recorded again for the next two. The log must therefore keep
  // its own copies, which the three different lines expected below confirm.
  p.numericOut.warnings.Record(w);
  w.kind = 2;
  w.text = "IS";
  p.numericOut.warnings.Record(w);
  w.kind = 4;
  w.text = "FOO";
  // The model name is still "DM" from before, but a warning of this kind is worded without a
  // model.
  p.numericOut.warnings.Record(w);
  ModelWarning range;
  range.kind = 5;
  range.modelType = 1;
  // A range warning carries the parameter's index within its model type, not its name. The writer
  // turns the index back into "IS" and adds the limit that 1e-30 falls below.
  range.parameterIndex = ModelParamIndex(1, "IS");
  range.value = 1e-30;
  range.modelName = "DM";
  range.path = "/lib/d.lib";
  p.numericOut.warnings.Record(range);

  ASSERT_EQ(AllocPlotRecords(&p.plotRecords, &p.recordTotal, 2), 0);
  p.recordCount = 2;
  p.plotRecords[0].alias = "GAIN";
  p.plotRecords[0].expressionText[1] = "V(OUT)/V(IN)";
  p.plotRecords[0].numOutPrintY = 1;
  // Set for the first curve alone. The second has an alias as well but no printed column, so
  // "NOTPRINTED" must not show up.
  p.plotRecords[1].alias = "NOTPRINTED";
  p.plotRecords[1].expressionText[1] = "V(X)";

  context->currentBranch = 0;
  // No output is open yet; the writer opens the file itself before it writes the header.
  WriteNumericOutputHeader(p, *context, 0, 1);
  WriteNumericOutputHeader(p, *context, 0, 1);  // the header goes once per file
  const std::string text = Output();

  const std::string row(80, '*');
  // The box is 80 columns wide: "*** ", 72 columns of text and " ***". "Amplifier" takes 9 of the
  // 72, which leaves 63 blanks.
  const std::string expectedHeader =
      row + "\n*** " + std::string("Amplifier") + std::string(72 - 9, ' ') + " ***\n" + row + "\n";
  EXPECT_EQ(text.substr(0, expectedHeader.size()), expectedHeader);
  // A further row of stars after the first header would mean that the second call had written the
  // header again.
  EXPECT_EQ(text.find(row + "\n", expectedHeader.size()), std::string::npos);
  EXPECT_NE(text.find("Limits\n======\n"), std::string::npos);
  EXPECT_NE(text.find(" 1u\n"), std::string::npos);
  EXPECT_NE(text.find("Run Option"), std::string::npos);
  EXPECT_NE(text.find(" Normal\n"), std::string::npos);
  // The warnings are listed in the order they were recorded. The text stops at "min=", so the
  // catalog's limit is not fixed by this test.
  EXPECT_NE(text.find("Warnings\n========\n"
                      "Warning unknown parameter XYZ in model DM.\n"
                      "Warning duplicated parameter IS in model DM.\n"
                      "Warning unknown .options parameter FOO.\n"
                      "Warning parameter IS=1e-30 is too small(min="),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(") in model DM. From File /lib/d.lib\n\nAlias:\nGAIN=V(OUT)/V(IN)\n\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("NOTPRINTED"), std::string::npos);
  // The warnings go to the error window as well as into the file, beginning with their title.
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_EQ(host.errorWindow.front().text, "Warnings\n");
  // The records come from AllocPlotRecords and are given back by hand; the counts go to 0 so that
  // nothing treats the freed array as filled.
  FreePlotRecordArray(&p.plotRecords, p.recordTotal);
  p.recordTotal = p.recordCount = 0;
}

// A Monte Carlo "Report When" condition titles every branch the header
// writer sees, with the branch-header switch off and nothing else asking.
TEST_F(NumericOutput, ReportWhenConditionTitlesTheBranch) {
  for (const bool reportWhen : {false, true}) {
    Plot& p = MakePlot(0);
    // Switches on the values but no header part, so that a title in the file can come from the
    // condition alone.
    p.numericOut.settings.values = 1;
    p.monteCarloActive = 1;
    if (reportWhen) p.reportWhenText = "V(OUT)>1";
    context->currentBranch = 0;
    WriteNumericOutputHeader(p, *context, 0, 0);
    const std::string text = Output();
    // The title begins at position 1, after a single line end. Without the condition no star row
    // is expected anywhere.
    EXPECT_EQ(text.find("***"), reportWhen ? 1u : std::string::npos) << reportWhen << "\n" << text;
    // Drops the plot so that the next pass starts from a new one, without the text, counters and
    // open file of this pass.
    plot->ownerDoc = nullptr;
    plot.reset();
  }
}

// The alias list follows the curve order (by plot group, then index) and
// leaves out curves whose Y column is not printed or that have no alias.
TEST_F(NumericOutput, AliasListInCurveOrder) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.waveformHeader = 1;
  ASSERT_EQ(AllocPlotRecords(&p.plotRecords, &p.recordTotal, 4), 0);
  p.recordCount = 4;
  const struct {
    const char* alias;
    const char* y;
    int group, printed;
  } curves[] = {
      {"LATE", "V(3)", 2, 1}, {"EARLY", "V(1)", 1, 1}, {"", "V(2)", 1, 1}, {"HIDDEN", "V(4)", 1, 0}};
  // The array order differs from the expected order: LATE is first here but is in group 2, so it
  // is listed after EARLY of group 1. The third curve has no alias and the fourth is not printed.
  for (int i = 0; i < 4; ++i) {
    p.plotRecords[i].alias = curves[i].alias;
    p.plotRecords[i].expressionText[1] = curves[i].y;
    p.plotRecords[i].plotGroup = curves[i].group;
    p.plotRecords[i].numOutPrintY = curves[i].printed;
  }
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  WriteAliasList(p, context->outputFile);
  EXPECT_EQ(Output(), "Alias:\nEARLY=V(1)\nLATE=V(3)\n\n");
  FreePlotRecordArray(&p.plotRecords, p.recordTotal);
  p.recordTotal = p.recordCount = 0;
}

TEST_F(NumericOutput, DcLimitsListTheSweepsInTheirOrder) {
  Plot& p = MakePlot(2);
  for (int n = 0; n < 7; ++n) p.fields[n] = "F" + std::to_string(n);
  p.sweepMethod[0] = kSweepLinear;
  // The second sweep's method reads "None" in the list under this setting, while its fields F1 and
  // F0 are still listed.
  p.sweepMethod[1] = kSweepAuto;
  const std::string text = ListLimitsText(p, false);
  // Each search starts at the hit before it, so the values must appear in exactly this order:
  // fields 3, 2, 1, 0, 5, 4 and 6, with the method word ahead of each sweep.
  std::size_t at = 0;
  for (const char* value :
       {" Linear\n", " F3\n", " F2\n", " None\n", " F1\n", " F0\n", " F5\n", " F4\n", " F6\n"}) {
    const std::size_t next = text.find(value, at);
    ASSERT_NE(next, std::string::npos) << value << "\n" << text;
    at = next;
  }
  // Tabbed form: no padding, no stepping block.
  p.stepRecords[0].flags = kStepOn | kStepList;
  p.stepRecords[0].name = "R1";
  // A list step prints its values in the "From" row and has "List" as its method.
  p.stepRecords[0].fromText = "1k,2k";
  EXPECT_EQ(ListLimitsText(p, true).find("Stepping"), std::string::npos);
  const std::string untabbed = ListLimitsText(p, false);
  EXPECT_NE(untabbed.find("Stepping Options\n================\nStepping is Nested\n\nStep What  R1 \n"
                          "From       1k,2k\nMethod     List\n\n"),
            std::string::npos)
      << untabbed;
}

// The run option and state-variable words of the limits, and the Monte
// Carlo block of a file's limits (not of the tabbed list).
TEST_F(NumericOutput, RunOptionsAndMonteCarloOfTheLimits) {
  Plot& p = MakePlot(0);
  struct Case {
    int stateMode, recordKind, stateVariables;
    const char *option, *variables;
  } cases[] = {{0, 0, 0, "Normal", "Zero"},
               {1, 2, 1, "Save All", "Read"},
               {1, 0, 2, "Save V and I", "Leave"},
               {2, 0, 3, "Retrieve", "Retrace"},
               {3, 0, 0, "Save V and I", "Zero"}};
  // Under state mode 1 the record kind picks the words: 2 gives "Save All", 0 gives "Save V and
  // I". Mode 3 also reads "Save V and I". The words for the state variables depend on their own
  // setting.
  for (const Case& c : cases) {
    p.stateMode = c.stateMode;
    p.stateRecordKind = c.recordKind;
    p.stateVariableMode = c.stateVariables;
    const std::string text = ListLimitsText(p, true);
    EXPECT_NE(text.find(std::string("Run Option\t") + c.option + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\t") + c.variables + "\n"), std::string::npos) << text;
  }
  // The option word holds the on bit together with the distribution: 2 reads "Uniform", and 3,
  // used further down, "Worst Case".
  p.monteCarloOptions = kMonteCarloOn | 2;
  p.runsText = "25";
  p.reportWhenText = "VMAX>1";
  const std::string block =
      "\nMonte Carlo Options\n===================\nDistribution to Use: Uniform\n"
      "Number of Runs       25\nReport When          VMAX>1\n";
  EXPECT_NE(ListLimitsText(p, false).find(block), std::string::npos) << ListLimitsText(p, false);
  EXPECT_EQ(ListLimitsText(p, true).find("Monte Carlo"), std::string::npos);
  // A deck's .MC turns the run's Monte Carlo on without the options' bit.
  p.monteCarloOptions = 2;
  // Either mark is enough for the block: the on bit in the options or an active run. Once both are
  // off, just below, the block is gone although the number of runs is still set.
  p.monteCarloActive = 1;
  EXPECT_NE(ListLimitsText(p, false).find(block), std::string::npos) << ListLimitsText(p, false);
  p.monteCarloActive = 0;
  EXPECT_EQ(ListLimitsText(p, false).find("Monte Carlo"), std::string::npos);
  // Without a condition the "Report When" row is left out, and the block ends after the number of
  // runs.
  p.reportWhenText.clear();
  p.monteCarloOptions = kMonteCarloOn | 3;
  EXPECT_NE(ListLimitsText(p, false).find("Distribution to Use: Worst Case\nNumber of Runs       25\n\n"),
            std::string::npos);
}

// The distortion runs' frequency and amplitude fields show how they step;
// the other fields show their text alone.
TEST_F(NumericOutput, DistortionLimitsNameTheirSweeps) {
  // The two methods are numbered differently: "List" is 1 for the frequency but 7 for the
  // amplitude. Type 3 has its frequency in field 0 and its amplitude in field 2. Type 4 has its
  // amplitude in field 5, and its field 0 shows the plain text.
  const struct {
    int type, freqMethod, ampMethod;
    std::vector<std::pair<int, std::string>> lines;  // field, expected value
  } cases[] = {{3, 0, 2, {{0, "Linear 1k"}, {1, "F1"}, {2, "Log F2"}}},
               {3, 1, 7, {{0, "List 1k"}, {2, "List F2"}}},
               {4, 2, 0, {{0, "1k"}, {4, "F4"}, {5, "Linear F5"}}}};
  for (const auto& c : cases) {
    Plot& p = MakePlot(c.type);
    p.freqMethod = c.freqMethod;
    p.ampMethod = c.ampMethod;
    p.fields[0] = "1k";
    for (int n = 1; n < 14; ++n) p.fields[n] = "F" + std::to_string(n);
    const std::string text = ListLimitsText(p, true);
    // The label and the value are matched as one line up to its end, so a method word added to a
    // plain field would be caught.
    for (const auto& [n, value] : c.lines)
      EXPECT_NE(text.find(std::string(GetLimitFieldLabel(c.type, n)) + "\t" + value + "\n"),
                std::string::npos)
          << c.type << " " << n << "\n"
          << text;
    // The next case needs a plot of another analysis type, so this one is dropped first.
    plot->ownerDoc = nullptr;
    plot.reset();
  }
}

TEST_F(NumericOutput, WriteErrorStopsTheHeaderAndIsReportedAtClose) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.mainHeader = p.numericOut.settings.limits = 1;
  p.numericOut.waveformPrinting = 1;
  // On Linux each write to this device fails as if the disk were full. Systems without it skip the
  // test.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Without a buffer the error shows at the first write. With one, a header this short could stay
  // in memory until the stream is closed, and the writer would not notice.
  std::setvbuf(full, nullptr, _IONBF, 0);
  // Puts the stream in place by hand as if the document had opened it. The context gets the same
  // pointer and is a borrower.
  p.numericOut.documentStream = full;
  p.numericOut.documentPath = "/dev/full";
  context->outputFile = full;
  context->currentBranch = 0;
  WriteNumericOutputHeader(p, *context, 0, 0);
  // The writer has seen the error and switched the waveform printing off, so the run adds no
  // values to a file that cannot take them.
  EXPECT_EQ(p.numericOut.waveformPrinting, 0);
  EXPECT_EQ(CloseNumericOutput(&p, *context, nullptr), 0);  // borrowed: no report
  EXPECT_TRUE(host.errorWindow.empty() && host.dialogs.empty());
  // The owner of the stream reports the failure, with the path, when it closes the file. This way
  // one bad file gives its message in one place.
  EXPECT_NE(CloseDocumentOutput(p), 0);
  bool named = false;
  for (const auto& e : host.errorWindow) named = named || e.text.find("/dev/full") != std::string::npos;
  for (const auto& m : host.dialogs) named = named || m.text.find("/dev/full") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(NumericOutput, EndOfRunWarningsFollowTheRun) {
  Plot& p = MakePlot(0);
  ModelWarning w;
  // A warning of this kind may arise during the run, after the header has been written, and so its
  // text is held back until the output ends.
  w.kind = 3;
  w.modelName = "QX";
  w.text = "value clamped";
  p.numericOut.warnings.Record(w);
  p.numericOut.settings.limits = 1;
  context->currentBranch = 0;
  WriteNumericOutputHeader(p, *context, 0, 0);
  const std::string text = Output();
  // Only a title and a line end in the header; the text at the end.
  EXPECT_NE(text.find("Warnings\n========\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nWarning: model QX: value clamped\n"), std::string::npos) << text;
  const std::string last = "\nResults near these conditions may be less accurate.\n";
  // Guards the next line: with a shorter text the unsigned subtraction would wrap round to a huge
  // position and substr would throw.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

// The batch hook below captures nothing, so it reaches the plot through this pointer.
Plot* g_plot = nullptr;

TEST_F(NumericOutput, ThreeCasesOfABatchEndInOneFileInCaseOrder) {
  Plot& p = MakePlot(0);
  g_plot = &p;
  CThread second, third;
  context->caseNumber = 0;
  second.caseNumber = 1;
  third.caseNumber = 2;
  // The batch holds the cases in another order than their numbers, and the
  // last case writes first: its file must still follow cases 0 and 1.
  p.transientRun.batch = {&third, &second, context};
  // Stands in for the real run. Each case opens its own output and writes one line with its
  // number, which makes the final order visible.
  TranHooks().runBatch = [](std::vector<CThread*>& batch) {
    for (CThread* c : batch) {
      ASSERT_EQ(OpenNumericOutput(*g_plot, *c, 0), 0);
      std::fprintf(c->outputFile, "case %d\n", c->caseNumber);
    }
  };
  int code = 0, stop = 0, abortRun = 0, endCases = 0;
  // Runs the batch through the hook and then joins the side files into the document's file.
  RunPendingThreads(p, &code, &stop, &abortRun, &endCases);
  TranHooks() = TransientHooks{};
  EXPECT_FALSE(fs::exists(folder / "amp.TNO1"));
  EXPECT_FALSE(fs::exists(folder / "amp.TNO2"));
  EXPECT_EQ(second.outputFile, nullptr);
  // The order is that of the case numbers, not of the batch, which was 2, 1, 0.
  EXPECT_EQ(Output(), "case 0\ncase 1\ncase 2\n");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  // The list holds a single name, so the unspecified order of a directory listing does not matter.
  // Any leftover side file would show here.
  EXPECT_EQ(files, std::vector<std::string>{"amp.TNO"});
}

TEST_F(NumericOutput, RelativeNamesGoBesideTheCircuitAndToolRunsWriteNothing) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.fileName = "result.out";
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "result.out").string());

  p.numericOut.settings.limits = 1;
  // The hooks say that a tool is driving the run. Each is cleared before the result is checked, so
  // that it cannot affect the next step.
  LifecycleHooks().worstCaseOpen = [] { return true; };
  WriteNumericOutputHeader(p, *context, 0, 0);
  LifecycleHooks().worstCaseOpen = nullptr;
  EXPECT_EQ(context->outputFile, nullptr) << "nothing opened while the worst-case dialog drives the run";
  LifecycleHooks().transferFunctionRun = [](CThread&) { return true; };
  WriteNumericOutputHeader(p, *context, 0, 0);
  LifecycleHooks().transferFunctionRun = nullptr;
  EXPECT_EQ(context->outputFile, nullptr);
  // The plot's own states that silence every run output.
  const struct {
    const char* what;
    std::function<void(Plot&, int)> set;
  } silencers[] = {
      {"probe mode", [](Plot& q, int on) { q.probeMode = on; }},
      {"filter designer plot", [](Plot& q, int on) { q.kind = on ? kKindFilterDesigner : kKindPlot2D; }},
      {"attribute dialog plot", [](Plot& q, int on) { q.kind = on ? kKindAttributePlot : kKindPlot2D; }},
      {"quiet run", [](Plot& q, int on) { q.numericOut.quietRun = on; }},
      {"host tool link", [](Plot& q, int on) { q.numericOut.hostToolLink = on; }},
      {"optimizer", [](Plot& q, int on) { q.optimizerRun = on; }},
      {"Num Out Write off", [](Plot& q, int on) { q.numericOut.settings.write = !on; }},
  };
  // Each state is set with 1 and undone with 0, so that one silencer at a time is in force. The
  // last one is reversed, because there it is the write setting being off that silences the run.
  for (const auto& c : silencers) {
    c.set(p, 1);
    WriteNumericOutputHeader(p, *context, 0, 0);
    c.set(p, 0);
    EXPECT_EQ(context->outputFile, nullptr) << c.what;
  }
  // Nothing is opened while a component's attribute dialog runs.
  struct AttributeDialog : IGenerationServices {
    bool AttributeDialogOpen() override { return true; }
  } dialog;
  IGenerationServices& saved = GenerationServices();
  SetGenerationServices(&dialog);
  // Returns 0 although no file was opened: the dialog is a reason to write nothing, not a failure.
  EXPECT_EQ(OpenNumericOutput(p, *context, 1), 0);
  SetGenerationServices(&saved);
  EXPECT_EQ(context->outputFile, nullptr);
  WriteNumericOutputHeader(p, *context, 0, 0);
  // With all silencers off the same call does open the file. This shows that the nulls above came
  // from the silencers and not from a plot that had nothing to write.
  EXPECT_NE(context->outputFile, nullptr);
}

}  // namespace
}  // namespace orvx
