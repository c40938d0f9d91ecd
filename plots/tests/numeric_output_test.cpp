// The numeric output file: names and refusals, the document stream and the
// per-case side files, removal of empty files, the header block (page
// header, Limits, Warnings, alias list) and the operating-point tables and
// listing blocks, on a headless plot document with hand-made devices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "catalog/model_types.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/tests/file_test_util.h"
#include "devices/common/named_quantities.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/source_records.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "plots/limits/limit_fields.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/resource_text.h"
#include "plots/plot2d/dynamic_mode.h"
#include "plots/tests/report_sections.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Plot : public CG2DDoc {
 public:
  explicit Plot(int type) : CG2DDoc(type, 0) { analysisKind = type; }
  std::string fields[14];
  std::string LimitFieldText(int n) override { return n >= 0 && n < 14 ? fields[n] : ""; }
};

class NumericOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The families' listings are reached through their descriptors.
    InstallDeviceFamilies();
    folder = orvx::testing::MakePrivateFolder("orvx_numout");
    fs::create_directories(folder);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    circuit->pathName = (folder / "amp.cir").string();
    context = GetDocThread(circuit);
    context->caseNumber = 0;
  }
  void TearDown() override {
    if (plot) {
      FinishNumericOutput(*plot);
      plot->ownerDoc = nullptr;
    }
    SetNumericOutputOverride("");
    SetCurrentDynamicMode(kNoDynamicMode);
    if (context) context->FreeDevices(0);
    delete circuit;
    fs::remove_all(folder);
  }
  Plot& MakePlot(int type) {
    plot = std::make_unique<Plot>(type);
    plot->ownerDoc = circuit;
    context->runPlotDocument = plot.get();
    plot->numericOut.settings.write = 1;
    return *plot;
  }
  std::string Output() {
    FinishNumericOutput(*plot);
    return ReadFile(folder / "amp.TNO");
  }

  doubles::RecordingReportHost host;
  ScopedServicesReset services;
  fs::path folder;
  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
  std::unique_ptr<Plot> plot;
};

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
  SetCurrentDynamicMode(kDynamicAC);
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "amp.DANO").string());
  SetCurrentDynamicMode(kNoDynamicMode);

  SetNumericOutputOverride((folder / "batch").string());
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "batch.TNO").string());
  SetNumericOutputOverride((folder / "batch.out").string());
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "batch.out").string());
  SetNumericOutputOverride("");

  p.numericOut.settings.fileNameFromUser = 1;
  for (const char* refused : {"result.CIR", "x.Lib", "pic.jpeg", "a.TIFF", "w.usr", "ORVX.DAT"}) {
    host.dialogs.clear();
    host.errorWindow.clear();
    p.numericOut.settings.fileName = (folder / refused).string();
    EXPECT_EQ(GetNumericOutputPath(p), (folder / "amp.TNO").string()) << refused;
    EXPECT_TRUE(p.numericOut.settings.fileName.empty()) << refused;
    bool named = false;
    for (const auto& m : host.dialogs) named = named || m.text.find(refused) != std::string::npos;
    for (const auto& e : host.errorWindow) named = named || e.text.find(refused) != std::string::npos;
    EXPECT_TRUE(named) << refused;
  }
  p.numericOut.settings.fileName = (folder / "mine.txt").string();
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "mine.txt").string());

  // A name that came with the circuit file stays inside the circuit's folder.
  p.numericOut.settings.fileNameFromUser = 0;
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
    EXPECT_EQ(p.numericOut.settings.fileName.empty(), c.path.empty()) << c.name;
  }
}

TEST_F(NumericOutput, DocumentStreamAndCaseSideFiles) {
  Plot& p = MakePlot(0);
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  std::FILE* stream = context->outputFile;
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream, p.numericOut.documentStream);
  std::fputs("case 0\n", stream);
  // A second open of the document stream leaves the file as it is.
  EXPECT_EQ(OpenNumericOutput(p, *context, 1), 0);
  EXPECT_EQ(context->outputFile, stream);

  CThread other;
  other.caseNumber = 2;
  ASSERT_EQ(OpenNumericOutput(p, other, 0), 0);
  EXPECT_EQ(other.outputFileName, (folder / "amp.TNO2").string());
  EXPECT_TRUE(fs::exists(folder / "amp.TNO2"));
  EXPECT_EQ(CloseNumericOutput(&p, other, nullptr), 0);
  EXPECT_EQ(other.outputFile, nullptr);

  // Closing the borrowing context only detaches it; the document closes the file.
  EXPECT_EQ(CloseNumericOutput(&p, *context, nullptr), 0);
  EXPECT_EQ(p.numericOut.documentStream, stream);
  EXPECT_EQ(CloseDocumentOutput(p), 0);
  EXPECT_EQ(p.numericOut.documentStream, nullptr);
  EXPECT_EQ(ReadFile(folder / "amp.TNO"), "case 0\n");
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(NumericOutput, UnwritableFileIsReportedOnceAndTheRunGoesOnWithout) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.fileNameFromUser = 1;
  p.numericOut.settings.fileName = (folder / "missing" / "out.txt").string();
  EXPECT_NE(OpenNumericOutput(p, *context, 1), 0);
  EXPECT_EQ(context->outputFile, nullptr);
  int named = 0;
  for (const auto& e : host.errorWindow) named += e.text.find("out.txt") != std::string::npos;
  for (const auto& m : host.dialogs) named += m.text.find("out.txt") != std::string::npos;
  EXPECT_GE(named, 1);
  // The header writer then writes nothing, does not fail and does not
  // report the file again in this run.
  WriteNumericOutputHeader(p, *context, 1, 0);
  EXPECT_EQ(context->outputFile, nullptr);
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
  for (int size : {0, 1, 2, 3}) {
    const fs::path path = folder / ("f" + std::to_string(size) + ".txt");
    p.numericOut.settings.fileName = path.string();
    ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
    std::fputs(std::string(static_cast<std::size_t>(size), 'x').c_str(), context->outputFile);
    FinishNumericOutput(p);
    EXPECT_EQ(DeleteEmptyNumericOutput(path.string()), size <= 2) << size;
    EXPECT_EQ(fs::exists(path), size > 2) << size;
  }
  std::ofstream(folder / "foreign.txt") << "";
  EXPECT_FALSE(DeleteEmptyNumericOutput((folder / "foreign.txt").string()));
  EXPECT_TRUE(fs::exists(folder / "foreign.txt"));
  EXPECT_FALSE(DeleteEmptyNumericOutput((folder / "none").string()));

  // Closing the circuit's analysis windows removes the run's empty file,
  // but not while a component's attribute dialog runs.
  InstallNumericOutputWriters();
  p.numericOut.settings.fileName.clear();
  circuit->currentAnalysisDoc = &p;
  struct AttributeDialog : IGenerationServices {
    bool AttributeDialogOpen() override { return true; }
  } dialog;
  IGenerationServices& saved = GenerationServices();
  for (const bool dialogOpen : {true, false}) {
    ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
    if (dialogOpen) SetGenerationServices(&dialog);
    circuit->closeallanalysisports(1);
    SetGenerationServices(&saved);
    EXPECT_EQ(fs::exists(folder / "amp.TNO"), dialogOpen) << dialogOpen;
  }
  circuit->currentAnalysisDoc = nullptr;
}

TEST_F(NumericOutput, SectionTitleAndBoxedLine) {
  EXPECT_EQ(SectionTitleText("Limits"), "Limits\n======\n");
  std::string text;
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
  p.numericOut.warnings.Record(w);
  w.kind = 2;
  w.text = "IS";
  p.numericOut.warnings.Record(w);
  w.kind = 4;
  w.text = "FOO";
  p.numericOut.warnings.Record(w);
  ModelWarning range;
  range.kind = 5;
  range.modelType = 1;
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
  p.plotRecords[1].alias = "NOTPRINTED";
  p.plotRecords[1].expressionText[1] = "V(X)";

  context->currentBranch = 0;
  WriteNumericOutputHeader(p, *context, 0, 1);
  WriteNumericOutputHeader(p, *context, 0, 1);  // the header goes once per file
  const std::string text = Output();

  const std::string row(80, '*');
  const std::string expectedHeader =
      row + "\n*** " + std::string("Amplifier") + std::string(72 - 9, ' ') + " ***\n" + row + "\n";
  EXPECT_EQ(text.substr(0, expectedHeader.size()), expectedHeader);
  EXPECT_EQ(text.find(row + "\n", expectedHeader.size()), std::string::npos);
  EXPECT_NE(text.find("Limits\n======\n"), std::string::npos);
  EXPECT_NE(text.find(" 1u\n"), std::string::npos);
  EXPECT_NE(text.find("Run Option"), std::string::npos);
  EXPECT_NE(text.find(" Normal\n"), std::string::npos);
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
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_EQ(host.errorWindow.front().text, "Warnings\n");
  FreePlotRecordArray(&p.plotRecords, p.recordTotal);
  p.recordTotal = p.recordCount = 0;
}

// A Monte Carlo "Report When" condition titles every branch the header
// writer sees, with the branch-header switch off and nothing else asking.
TEST_F(NumericOutput, ReportWhenConditionTitlesTheBranch) {
  for (const bool reportWhen : {false, true}) {
    Plot& p = MakePlot(0);
    p.numericOut.settings.values = 1;
    p.monteCarloActive = 1;
    if (reportWhen) p.reportWhenText = "V(OUT)>1";
    context->currentBranch = 0;
    WriteNumericOutputHeader(p, *context, 0, 0);
    const std::string text = Output();
    EXPECT_EQ(text.find("***"), reportWhen ? 1u : std::string::npos) << reportWhen << "\n" << text;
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
  p.sweepMethod[1] = kSweepAuto;
  const std::string text = ListLimitsText(p, false);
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
  for (const Case& c : cases) {
    p.stateMode = c.stateMode;
    p.stateRecordKind = c.recordKind;
    p.stateVariableMode = c.stateVariables;
    const std::string text = ListLimitsText(p, true);
    EXPECT_NE(text.find(std::string("Run Option\t") + c.option + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\t") + c.variables + "\n"), std::string::npos) << text;
  }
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
  p.monteCarloActive = 1;
  EXPECT_NE(ListLimitsText(p, false).find(block), std::string::npos) << ListLimitsText(p, false);
  p.monteCarloActive = 0;
  EXPECT_EQ(ListLimitsText(p, false).find("Monte Carlo"), std::string::npos);
  p.reportWhenText.clear();
  p.monteCarloOptions = kMonteCarloOn | 3;
  EXPECT_NE(ListLimitsText(p, false).find("Distribution to Use: Worst Case\nNumber of Runs       25\n\n"),
            std::string::npos);
}

// The distortion runs' frequency and amplitude fields show how they step;
// the other fields show their text alone.
TEST_F(NumericOutput, DistortionLimitsNameTheirSweeps) {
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
    for (const auto& [n, value] : c.lines)
      EXPECT_NE(text.find(std::string(GetLimitFieldLabel(c.type, n)) + "\t" + value + "\n"),
                std::string::npos)
          << c.type << " " << n << "\n"
          << text;
    plot->ownerDoc = nullptr;
    plot.reset();
  }
}

TEST_F(NumericOutput, OperatingPointTablesOfNodesAndInductors) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  const char* names[] = {"", "1", "OUT", "IN", "N4"};
  for (int n = 1; n <= 4; ++n) context->nodeNames.entries.push_back(NodeNameEntry{names[n], n, 1, 0, 0});
  context->nodeCount = 4;
  context->solution = {0, 5, 2.5, -1, 0.25, 0.001, -0.002, 0};
  for (int i = 0; i < 2; ++i) {
    auto* l = NewDeviceRecord<CInductorRecord>(context->families[kFamInductor]);
    l->name = i ? "L2" : "L1";
    l->branch = 5 + i;
  }
  // Four digital nodes (a gate's input, output, enable and an undriven
  // pin): a level shows only with a strength bit set, else the node floats.
  context->digitalNodeStates = {0, 0x13, 0x20, 0x1fc, 3};
  context->digitalNames = {"", "IN", "OUT", "EN", "NC"};
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);  // nothing is switched on: nothing written
  p.numericOut.settings.operatingPoint = 1;
  DeviceListing op(&p, ' ');
  op.WriteReport(*context);
  const std::string text = Output();
  // Names in 8 columns, values right-aligned in 11, a blank after each
  // cell and the separator between cells: 80 / 22 = 3 cells a line.
  auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  const std::string expected =
      "DC Operating Point Node Voltages\n"
      "================================\n"
      "Node        Voltages  Node        Voltages  Node        Voltages \n"
      "1" +
      blanks(14) + "5.000  OUT" + blanks(12) + "2.500  IN" + blanks(12) +
      "-1.000 \n"
      "N4" +
      blanks(13) +
      "0.250 \n"
      "\n"
      "DC Operating Point Inductor Current\n"
      "===================================\n"
      "Inductor    Currents  Inductor    Currents \n"
      "L1" +
      blanks(13) + "0.001  L2" + blanks(12) +
      "-0.002 \n\n"
      // Names in 8 columns and the state letter in 5: 80 / 16 = 5 a line.
      "DC Operating Point Digital States\n"
      "=================================\n"
      "Node     State Node     State Node     State Node     State\n"
      "IN       1     OUT      0     EN       X     NC       Z    \n\n";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
}

TEST_F(NumericOutput, ListingBlocksRepeatTheirHeadsAndSkipUnnamedResistors) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  context->options.WIDTH = 48;  // (48 - 6) / (10 + 4) = 3 devices a block
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  context->nodeCount = 1;
  context->solution = {0, 1, 0};
  for (int i = 0; i < 8; ++i) {
    auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
    r->node1 = 1;
    r->name = i < 7 ? "R" + std::to_string(i + 1) : "";  // the last one is internal
  }
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  int blocks = 0;
  for (std::size_t at = 0; (at = text.find("Instance:", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 3) << text;
  EXPECT_NE(text.find("Instance:                R7\n"), std::string::npos);
  EXPECT_NE(text.find("Instance:                R1            R2            R3\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nV                     1.000         1.000         1.000\n"), std::string::npos)
      << text;
}

TEST_F(NumericOutput, CompactModelNamesSortEffectiveSizesLast) {
  std::vector<std::string> names = {"leff", "a", "weff", "b", "Weff"};
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
    return CompareParamNamesWLLast(x.c_str(), y.c_str()) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "Weff", "leff", "weff"}));
  EXPECT_STREQ(RegionName(1), "SAT");
  EXPECT_STREQ(RegionName(10), "ACC");
  EXPECT_STREQ(RegionName(0), "");
  EXPECT_STREQ(RegionName(11), "");
}

// A stand-in for the AC noise analysis: totals of the point and a value per
// device and source.
bool FakeTotals(CThread& context, NoisePointTotals* out) {
  out->frequency = context.time;
  out->outputNoise = 2e-9;
  out->transfer = 10;
  out->inputNoise = 2e-10;
  return true;
}
double FakeSource(CThread&, CDevice* device, int source) {
  return (static_cast<CResistorRecord*>(device)->name == "R1" ? 1e-18 : 3e-18) * (source + 1);
}

TEST_F(NumericOutput, NoiseReportGoesThroughAFreshSideFileIntoTheOutput) {
  Plot& p = MakePlot(1);
  p.numericOut.settings.noise = p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3E", 3, 'E'};
  p.numericOut.runComputesNoise = 1;
  SetNoiseValueSource({FakeTotals, FakeSource});
  for (const char* name : {"R1", "R2"}) {
    auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
    r->name = name;
  }
  std::ofstream(folder / "amp.NOISE_00") << "stale";  // an aborted run's file is never reused
  context->time = 1000;
  WriteNoisePoint(p, *context);
  context->time = 2000;
  WriteNoisePoint(p, *context);
  EXPECT_EQ(context->noiseFileName, (folder / "amp.NOISE_01").string());

  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  EXPECT_EQ(context->noiseFile, nullptr);
  EXPECT_FALSE(fs::exists(folder / "amp.NOISE_01"));
  EXPECT_TRUE(fs::exists(folder / "amp.NOISE_00"));
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  SetNoiseValueSource({});
  const std::string title = ModelTypeRow(14).Description + std::string(" SQUARED NOISE VOLTAGES (SQ V/HZ)");
  const std::string point = "***   NOISE ANALYSIS  FREQUENCY =  1000 HZ\n\n" + title + "\n" +
                            std::string(title.size(), '=') + "\nInstance:" + std::string(16, ' ') + "R1" +
                            std::string(13, ' ') + "R2" + "\nTOTAL" + std::string(12, ' ') +
                            "1.000E-018     3.000E-018\n\n\n"
                            "TOTAL OUTPUT NOISE VOLTAGE            =  4e-18 SQ V/HZ\n"
                            "(ONOISE)                              =  2e-09 V/RT HZ\n"
                            "TRANSFER FUNCTION VALUE:\n"
                            "V(OUT)/V1                             =  10\n"
                            "EQUIVALENT INPUT NOISE AT V1 (INOISE) =  2e-10 V/RT HZ\n\n\n\n"
                            "***   NOISE ANALYSIS  FREQUENCY =  2000 HZ\n\n";
  EXPECT_NE(text.find(point), std::string::npos) << text;
}

TEST_F(NumericOutput, NoisePointsOfAnAcRunReadTheNoiseTableInTheReportsOrder) {
  // The installed writers read the run's noise table: a diode keeps its
  // sources as shot, flicker, series resistance; the report lists them as
  // RS, ID, FN. Each source sits between node 1 and ground, whose adjoint
  // transfer is 1, so its value is its density squared.
  InstallNumericOutputWriters();
  Plot& p = MakePlot(1);
  p.numericOut.settings.noise = 1;
  p.numericOut.settings.format = FormatSpec{0, "1E", 1, 'E'};
  p.numericOut.runComputesNoise = 1;
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  auto* d = NewDeviceRecord<CDiodeRecord>(context->families[kFamDiode]);
  d->name = "D1";
  d->noiseIndex[0] = 0;
  d->noiseIndex[1] = 1;
  d->noiseIndex[2] = 2;
  auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
  r->name = "R1";
  r->noiseIndex = 3;
  NoiseTable& table = context->ac.noiseTable;
  table.count = 4;
  table.density = {1e-9, 2e-9, 3e-9, 4e-9};
  table.first = {1, 1, 1, 1};
  table.second = {0, 0, 0, 0};
  table.onoise = 2e-8;
  table.gain = 4;
  table.inoise = 5e-9;
  context->ac.frequency = 1e3;
  context->solution = {0, 0, 1, 0};
  ASSERT_TRUE(ACHooks().writeNoiseLine);
  EXPECT_EQ(ACHooks().writeNoiseLine(*context), 0);
  const std::string sideFile = context->noiseFileName;
  EXPECT_TRUE(fs::exists(sideFile));
  FinishCaseNumericOutput(p, *context);
  EXPECT_FALSE(fs::exists(sideFile)) << "copied into the case's output, then removed";
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  ACHooks().writeNoiseLine = nullptr;
  SetNoiseValueSource({});
  SetNumericOutputHooks({});
  const std::string rows =
      "\nRS                9.0E-018\nID                1.0E-018\nFN                4.0E-018"
      "\nTOTAL             1.4E-017\n";
  EXPECT_NE(text.find("***   NOISE ANALYSIS  FREQUENCY =  1000 HZ\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find(rows), std::string::npos) << text;
  EXPECT_NE(text.find("\nTOTAL             1.6E-017\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL OUTPUT NOISE VOLTAGE            =  4e-16 SQ V/HZ\n"
                      "(ONOISE)                              =  2e-08 V/RT HZ\n"
                      "TRANSFER FUNCTION VALUE:\n"
                      "V(OUT)/V1                             =  4\n"
                      "EQUIVALENT INPUT NOISE AT V1 (INOISE) =  5e-09 V/RT HZ\n"),
            std::string::npos)
      << text;
}

TEST_F(NumericOutput, WriteErrorStopsTheHeaderAndIsReportedAtClose) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.mainHeader = p.numericOut.settings.limits = 1;
  p.numericOut.waveformPrinting = 1;
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(full, nullptr, _IONBF, 0);
  p.numericOut.documentStream = full;
  p.numericOut.documentPath = "/dev/full";
  context->outputFile = full;
  context->currentBranch = 0;
  WriteNumericOutputHeader(p, *context, 0, 0);
  EXPECT_EQ(p.numericOut.waveformPrinting, 0);
  EXPECT_EQ(CloseNumericOutput(&p, *context, nullptr), 0);  // borrowed: no report
  EXPECT_TRUE(host.errorWindow.empty() && host.dialogs.empty());
  EXPECT_NE(CloseDocumentOutput(p), 0);
  bool named = false;
  for (const auto& e : host.errorWindow) named = named || e.text.find("/dev/full") != std::string::npos;
  for (const auto& m : host.dialogs) named = named || m.text.find("/dev/full") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(NumericOutput, EndOfRunWarningsFollowTheRun) {
  Plot& p = MakePlot(0);
  ModelWarning w;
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
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

TEST_F(NumericOutput, GaAsFetsOfOneModelTypeGiveOneBlockWithTheirRows) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ModelRecord model;
  model.Init(9);
  model.scopedName = "GF";
  context->nodeCount = 3;
  context->solution = {0, 3, -0.5, 0.25, 0};
  for (int i = 0; i < 2; ++i) {
    auto* f = NewDeviceRecord<CGaAsFetRecord>(context->families[kFamGaAsFet]);
    f->model = &model;
    f->name = i ? "Z2" : "Z1";
    f->drain = 1;
    f->gate = 2;
    f->source = 3;
    f->capgd = 1.5;
    f->cds = 2.5 + i;
    f->cd = 0.125;
  }
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  const std::string title = std::string(ModelTypeRow(9).Description) + " Operating Point Values\n";
  ASSERT_NE(text.find(title), std::string::npos) << text;
  EXPECT_EQ(text.find(std::string(ModelTypeRow(112).Description) + " Operating Point"), std::string::npos);
  EXPECT_NE(text.find("Using model:            GF            GF\n"), std::string::npos) << text;
  // CDS follows CGD; VGS = -0.5 - 0.25, VDS = 3 - 0.25.
  EXPECT_NE(
      text.find("\nCGD                  1.500         1.500\nCDS                  2.500         3.500\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("\nVGS                 -0.750        -0.750\nVDS                  2.750         2.750"),
            std::string::npos)
      << text;
  for (CDevice* d = context->families[kFamGaAsFet].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;
}

TEST_F(NumericOutput, SwitchesAndOpampsListTheirStates) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  const int states[] = {kSwitchClosed, kSwitchOpen, kSwitchTransition};
  for (int i = 0; i < 3; ++i) {
    auto* s = NewDeviceRecord<CSwitchSWRecord>(context->families[kFamSDevice]);
    s->current = 0.5 * i;
    s->power = 0.25;
    s->state = states[i];
  }
  auto* opamp = NewDeviceRecord<COpampRecord>(context->families[kFamOpamp]);
  opamp->region = 1;
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  // The opamp block holds only its state, without a blank line before it.
  EXPECT_NE(text.find(std::string(ModelTypeRow(0).Description) + " Operating Point Values\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nCondition:\nState" + std::string(18, ' ') + "SAT\n\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(ModelTypeRow(10).Description) + " Operating Point Values\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nPD                    0.250         0.250         0.250\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nISource               0.000         0.500         1.000\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nCondition:\nState                    ON           OFF         TRANS"),
            std::string::npos)
      << text;
}

// The one-device text reads its node voltages through the schematic's node
// table: the first analog entry for the run's node, interface entries
// skipped, 0 for a node the table lacks; a text deck without a table reads
// the solution.
TEST_F(NumericOutput, SingleDeviceVoltagesComeFromTheSchematicNodeTable) {
  Plot& p = MakePlot(0);
  context->operatingPoint = 1;
  context->solution = {0, 5, 2};
  auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
  r->name = "R1";
  r->node1 = 1;
  r->node2 = 2;
  auto voltage = [&] {
    std::string info;
    DeviceInfoText(*context, &p, info, r);
    const std::size_t at = info.find("V=");
    EXPECT_NE(at, std::string::npos) << info;
    return at == std::string::npos ? -99.0 : std::strtod(info.c_str() + at + 2, nullptr);
  };
  EXPECT_DOUBLE_EQ(voltage(), 3.0);  // no schematic table
  // One device's text lists only the instance values its line gave.
  for (const bool given : {false, true}) {
    r->instance.tc1 = 0.002;
    r->instance.tc1Given = given;
    std::string info;
    DeviceInfoText(*context, &p, info, r);
    EXPECT_EQ(info.find("Device Variables:") != std::string::npos, given) << info;
    EXPECT_EQ(info.find("tc1=2") != std::string::npos, given) << info;
    EXPECT_EQ(info.find("tc2="), std::string::npos) << info;
  }
  // Without a plot the circuit's current plot gives the number format.
  context->solution = {0, 5, 1.0 / 3};
  p.numericOut.settings.format = FormatSpec{0, "2F", 2, 'F'};
  std::string own, current, none;
  DeviceInfoText(*context, &p, own, r);
  DeviceInfoText(*context, nullptr, none, r);
  circuit->currentAnalysisDoc = &p;
  DeviceInfoText(*context, nullptr, current, r);
  circuit->currentAnalysisDoc = nullptr;
  EXPECT_EQ(current, own);
  EXPECT_NE(none, own) << none;
  context->solution = {0, 5, 2};

  SchematicNode table[4] = {};
  for (SchematicNode& e : table) e.kind = kNodeNotMade;
  table[1].kind = kNodeAnalog;
  table[1].sequence = 2;
  table[2].kind = kNodeAnalog;  // an interface entry of node 1: never read
  table[2].interfaceKind = 1;
  table[2].sequence = 1;
  CircuitSection section{};
  section.Type = kSectionMain;
  section.nodeTable = table;
  section.nodeCount = section.nodeCapacity = 3;
  context->sections = &section;
  context->sectionCount = 1;
  EXPECT_DOUBLE_EQ(voltage(), -2.0);  // node 1 is not in the table
  table[3].kind = kNodeAnalog;
  table[3].sequence = 1;
  section.nodeCount = section.nodeCapacity = 4;
  EXPECT_DOUBLE_EQ(voltage(), 3.0);
  EXPECT_DOUBLE_EQ(NodeVoltageOfPin(*context, 0), 0.0);
  context->sections = nullptr;
  context->sectionCount = 0;
}

TEST_F(NumericOutput, LadderReportMatchesTheGoldenFileSectionBySection) {
  // 10 V into 1k, then L1 to node 3 with 4k to ground and 2k + 2k to node
  // 4: 3k in all, 3.333 mA; V(2) = V(3) = 6.667 V, V(4) = 3.333 V.
  Plot& p = MakePlot(0);
  NumericOutputSettings& s = p.numericOut.settings;
  s.mainHeader = s.operatingPoint = s.limits = s.waveformHeader = 1;
  // The three parts share the header's lines: left, centred, flush right.
  s.headerLeft = "RC ladder\\nwith an inductor";
  s.headerCenter = "Numeric output";
  s.headerRight = "Transient";
  s.format = FormatSpec{0, "5E", 5, 'E'};
  const char* limits[] = {"10u", "0", "51", "27", "1"};
  for (int n = 0; n < 5; ++n) p.fields[n] = limits[n];
  ASSERT_EQ(AllocPlotRecords(&p.plotRecords, &p.recordTotal, 1), 0);
  p.recordCount = 1;
  p.plotRecords[0].alias = "VOUT";
  p.plotRecords[0].expressionText[1] = "V(OUT)";
  p.plotRecords[0].numOutPrintY = 1;
  ModelWarning w;
  w.kind = 1;
  w.text = "XTI";
  w.modelName = "RMOD";
  p.numericOut.warnings.Record(w);
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  const char* names[] = {"", "IN", "A", "B", "OUT"};
  for (int n = 1; n <= 4; ++n) context->nodeNames.entries.push_back(NodeNameEntry{names[n], n, 1, 0, 0});
  context->nodeCount = 4;
  // An inverter's two digital nodes beside the ladder: input high, output low.
  context->digitalNodeStates = {0, 0x1f8 | 3, 0x1f8};
  context->digitalNames = {"", "GATEIN", "GATEOUT"};
  const double i = 10.0 / 3000;
  context->solution = {0, 10, 20.0 / 3, 20.0 / 3, 10.0 / 3, i, -i};
  auto* v = NewDeviceRecord<CSpiceSourceRecord>(context->families[kFamSpiceSource]);
  v->name = "V1";
  v->node1 = 1;
  v->branch = 6;
  v->sourceKind = 30;
  const struct {
    const char* name;
    int a, b;
    double ohms;
  } resistors[] = {{"R1", 1, 2, 1e3}, {"R2", 3, 0, 4e3}, {"R3", 3, 4, 2e3}, {"R4", 4, 0, 2e3}};
  for (const auto& r : resistors) {
    auto* rec = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
    rec->name = r.name;
    rec->node1 = r.a;
    rec->node2 = r.b;
    const double volts =
        context->solution[static_cast<std::size_t>(r.a)] - context->solution[static_cast<std::size_t>(r.b)];
    rec->current = volts / r.ohms;
    rec->powerDissipated = volts * volts / r.ohms;
  }
  auto* l = NewDeviceRecord<CInductorRecord>(context->families[kFamInductor]);
  l->name = "L1";
  l->node1 = 2;
  l->node2 = 3;
  l->branch = 5;
  for (int k = 0; k < 2; ++k) {
    auto* c = NewDeviceRecord<CCapacitorRecord>(context->families[kFamCapacitor]);
    c->name = k ? "C2" : "C1";
    c->node1 = 3 + k;
  }
  context->currentBranch = 0;
  WriteNumericOutputHeader(p, *context, 1, 0);
  const std::string text = Output();
  FreePlotRecordArray(&p.plotRecords, p.recordTotal);
  p.recordTotal = p.recordCount = 0;
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(fs::path(ORVX_TEST_DATA) / "ladder.TNO", std::ios::binary) << text;
    GTEST_SKIP() << "golden file rewritten";
  }
  const auto ours = Sections(text);
  const auto golden = Sections(ReadFile(fs::path(ORVX_TEST_DATA) / "ladder.TNO"));
  ASSERT_EQ(ours.size(), golden.size());
  for (std::size_t k = 0; k < golden.size(); ++k) {
    EXPECT_EQ(ours[k].first, golden[k].first);
    EXPECT_EQ(ours[k].second, golden[k].second) << "section " << golden[k].first;
  }
}

// ---- cases, kit families, dynamic AC, the remaining families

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
  TranHooks().runBatch = [](std::vector<CThread*>& batch) {
    for (CThread* c : batch) {
      ASSERT_EQ(OpenNumericOutput(*g_plot, *c, 0), 0);
      std::fprintf(c->outputFile, "case %d\n", c->caseNumber);
    }
  };
  int code = 0, stop = 0, abortRun = 0, endCases = 0;
  RunPendingThreads(p, &code, &stop, &abortRun, &endCases);
  TranHooks() = TransientHooks{};
  EXPECT_FALSE(fs::exists(folder / "amp.TNO1"));
  EXPECT_FALSE(fs::exists(folder / "amp.TNO2"));
  EXPECT_EQ(second.outputFile, nullptr);
  EXPECT_EQ(Output(), "case 0\ncase 1\ncase 2\n");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"amp.TNO"});
}

class KitRecord : public CDevice, public CGeneratedFields {
 public:
  int code = 0;        // the record's kit type code
  double offset = 0;   // added to each value
};

// A kit as the binding presents it: it defines the first Mextram kind and
// the third, not the second (the family ends at the second); a value is its
// identifier, half a unit more on the device K2.
class ListingKit : public IKitBinding {
 public:
  ListingKit() {
    first.typeCode = 4255;
    first.operatingPointVariables = {{"vbe", 1}, {"weff", 2}, {"ic", 3}, {"leff", 4}, {"Cbe", 5}, {"ib", 6}};
    first.noiseSources = {"RB", "IC"};
    second.typeCode = 754;
    third.typeCode = 4055;
    third.operatingPointVariables = {{"ic", 3}};
    RegisterKitBinding(this);
  }
  ~ListingKit() override { RegisterKitBinding(nullptr); }
  int SetTerminalVoltages(CDeviceHeader&) override { return 0; }
  void LoadRecord(CDevice&, KitSimulatorInterface&) override {}
  double RecordConvergenceMeasure(const CDevice&) override { return 0; }
  const KitDefinition* DefinitionOfCode(int code) override {
    return code == 4255 ? &first : code == 4055 ? &third : nullptr;
  }
  int RecordTypeCode(const CDevice& record) override { return static_cast<const KitRecord&>(record).code; }
  bool RecordOperatingPointValue(CDevice& record, int id, double* value) override {
    *value = id + static_cast<KitRecord&>(record).offset;
    return true;
  }
  double RecordNoiseSourceValue(CDevice& record, int source) override {
    return (source + 1) * 1e-18 + static_cast<KitRecord&>(record).offset * 1e-18;
  }
  KitDefinition first, second, third;
};

KitRecord* AddKitDevice(CThread& context, const ListingKit&, ModelRecord* model, const char* name, int code) {
  auto* k = NewDeviceRecord<KitRecord>(context.families[kFamMextram]);
  k->model = model;
  k->name = name;
  k->code = code;
  k->offset = std::string(name) == "K2" ? 0.5 : 0.0;
  return k;
}

TEST_F(NumericOutput, KitFamiliesListTheirVariablesByGroupAndStopAtAMissingDefinition) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "2F", 2, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ListingKit kit;
  ModelRecord model;
  model.Init(2);
  model.scopedName = "QM";
  const struct {
    const char* name;
    int code;
  } devices[] = {{"K1", 4255}, {"K2", 4255}, {"K3", 754}, {"K4", 4055}};
  for (const auto& d : devices) AddKitDevice(*context, kit, &model, d.name, d.code);
  context->solution = {0};
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  for (CDevice* d = context->families[kFamMextram].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;

  const std::string title = std::string(ModelTypeRow(2).Description) + " TNST_504 Operating Point Values\n";
  ASSERT_NE(text.find(title), std::string::npos) << text;
  EXPECT_EQ(text.find("K3"), std::string::npos) << "a kind without a definition ends the family";
  EXPECT_EQ(text.find("K4"), std::string::npos) << text;
  // Sorted without case, the effective sizes last under their own heading;
  // a heading for each new group.
  auto heading = [](int id) { return "\n\n" + ResourceText(id) + " " + ResourceText(kStrHeadingTail); };
  const std::string expected =
      heading(kStrCapacitances) + "\nCbe                   5.00          5.50" + heading(kStrCurrents) +
      "\nib                    6.00          6.50" + "\nic                    3.00          3.50" +
      heading(kStrVoltages) + "\nvbe                   1.00          1.50" + heading(kStrKitGroupOther) +
      "\nleff                  4.00          4.50" + "\nweff                  2.00          2.50\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(NumericOutput, KitDevicesGetOneModelTablePerKind) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.models = p.numericOut.settings.zeroModels = p.numericOut.settings.undefinedModels = 1;
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ListingKit kit;
  ModelRecord model;
  model.Init(2);
  model.scopedName = "QM";
  for (int code : {754, 4255}) AddKitDevice(*context, kit, &model, code == 754 ? "K1" : "K2", code);
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  for (CDevice* d = context->families[kFamMextram].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;
  // In the kit's order of kinds, whatever the netlist order.
  const std::string type = "Model parameters for devices of type " + std::string(ModelTypeRow(2).Description);
  const std::size_t first = text.find(type + " TNST_504\n"), second = text.find(type + " TNS_504\n");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_NE(text.find("K2", first), std::string::npos);
  EXPECT_LT(text.find("K2", first), second);
}

TEST_F(NumericOutput, KitNoiseTablesNameTheKitsSourcesAndSumThem) {
  Plot& p = MakePlot(1);
  p.numericOut.settings.noise = 1;
  p.numericOut.settings.format = FormatSpec{0, "2E", 2, 'E'};
  p.numericOut.runComputesNoise = 1;
  SetNoiseValueSource({FakeTotals, FakeSource});
  ListingKit kit;
  ModelRecord model;
  model.Init(2);
  AddKitDevice(*context, kit, &model, "K1", 4255);
  AddKitDevice(*context, kit, &model, "K2", 4255);
  context->time = 1000;
  WriteNoisePoint(p, *context);
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  SetNoiseValueSource({});
  for (CDevice* d = context->families[kFamMextram].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;
  const std::string title =
      ModelTypeRow(2).Description + std::string(" TNST_504 SQUARED NOISE VOLTAGES (SQ V/HZ)\n");
  ASSERT_NE(text.find(title), std::string::npos) << text;
  // K1: 1e-18 and 2e-18; K2 half a unit more each.
  EXPECT_NE(text.find("\nRB               1.00E-018     1.50E-018"
                      "\nIC               2.00E-018     2.50E-018"
                      "\nTOTAL            3.00E-018     4.00E-018"),
            std::string::npos)
      << text;
}

TEST_F(NumericOutput, DynamicAcListsComplexPowersAndCurrentsOnly) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  SetCurrentDynamicMode(kDynamicAC);
  ModelRecord model;
  model.Init(2);
  model.scopedName = "QN";
  auto* q = NewDeviceRecord<CBipolarRecord>(context->families[kFamBipolar]);
  q->model = &model;
  q->name = "Q1";
  q->cc = 1e-3;
  q->acGenerated = {0, 2};
  q->acDissipated = {-3, 0};
  q->acCurrent[1] = {1, 1};  // base
  NewDeviceRecord<COpampRecord>(context->families[kFamOpamp])->region = 1;
  // One node: 0 + 2j at 1 kHz, in the display's quantities.
  context->nodeCount = 1;
  context->solution = {0, 0};
  context->smallSignal = {0, 0, 0, 2};
  context->ac.frequency = 1000;
  circuit->currentAnalysisDoc = &p;
  p.displayQuantities[0] = 1449;  // real part
  p.displayQuantities[1] = 1453;  // imaginary part
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  q->model = nullptr;
  circuit->currentAnalysisDoc = nullptr;
  EXPECT_NE(text.find("Dynamic AC Node Values at 1000 Hz Real, Imaginary\n"), std::string::npos) << text;
  EXPECT_NE(text.find("0.000,2.000"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(ModelTypeRow(2).Description) + " Dynamic AC Values of Real, Imaginary\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("BETADC"), std::string::npos) << "no small-signal sections";
  EXPECT_EQ(text.find("State"), std::string::npos) << "no state rows, no opamp block";
  const std::size_t pg = text.find("\nPG "), pd = text.find("\nPD ");
  ASSERT_NE(pg, std::string::npos) << text;
  EXPECT_LT(pg, pd);
  EXPECT_NE(text.find("\nPG               0.000,2.000"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPD              -3.000,0.000"), std::string::npos) << text;
  EXPECT_NE(text.find("\nAC Pin Currents:\nIb               1.000,1.000"), std::string::npos) << text;
}

TEST_F(NumericOutput, EkvDerivedCurrentsAndPowerFollowTheRun) {
  // Ibd 1m, Ibs 2m, Id 5m; gate charge currents 0.1m, 0.2m, 0.4m (c0, c4,
  // c8); D 3 V, G 2 V, S 0, B -1 V.
  struct Case {
    int analysisKind;
    int dcSolve;
    double ib, ig, is, power;
  } cases[] = {
      // transient: ib = 1m + 2m - 0.4m, ig = 0.7m, is = -5m - 2.6m - 0.7m,
      // power = 2.6m x (-1) + 5m x 3 + is x 0 + 0.7m x 2
      {0, 0, 2.6e-3, 0.7e-3, -8.3e-3, 13.8e-3},
      // DC set-up: ig 0; a DC analysis is not time-domain
      {2, 1, 2.6e-3, 0, -7.6e-3, 12.4e-3},
      // AC: all four are 0
      {1, 0, 0, 0, 0, 0},
  };
  const DeviceQuantitySource savedSource = GetDeviceQuantitySource();
  SetDeviceQuantitySource({NamedOperatingPointQuantity});
  for (const Case& c : cases) {
    Plot& p = MakePlot(0);
    p.numericOut.settings.operatingPoint = 1;
    p.numericOut.settings.format = FormatSpec{0, "4E", 4, 'E'};
    ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
    ModelRecord model;
    model.Init(41);
    auto* e = NewDeviceRecord<CEkvRecord>(context->families[kFamEkv]);
    e->model = &model;
    e->name = "M1";
    e->pins[0] = 1;
    e->pins[1] = 2;
    e->pins[2] = 0;
    e->pins[3] = 3;
    e->firstState = 2;
    e->cbd = 1e-3, e->cbs = 2e-3, e->cd = 5e-3;
    context->nodeCount = 3;
    context->solution = {0, 3, 2, -1};
    context->state.assign(12, 0.0);
    context->state[2] = 0.1e-3;
    context->state[6] = 0.2e-3;
    context->state[10] = 0.4e-3;
    context->analysisKind = c.analysisKind;
    context->dcSolve = c.dcSolve;
    context->initMode = kInitNone;
    std::string text;
    DeviceInfoText(*context, &p, text, e);
    context->operatingPoint = 1;
    DeviceInfoText(*context, &p, text, e);
    // "label=value " after a blank or a heading's colon.
    auto value = [&](const char* label) {
      const std::string key = std::string(label) + "=";
      for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == ':'))
          return std::strtod(text.c_str() + at + key.size(), nullptr);
      return -99.0;
    };
    EXPECT_NEAR(value("ib"), c.ib, 1e-9) << c.analysisKind << text;
    EXPECT_NEAR(value("ig"), c.ig, 1e-9) << c.analysisKind;
    EXPECT_NEAR(value("is"), c.is, 1e-9) << c.analysisKind;
    EXPECT_NEAR(value("power"), c.power, 1e-9) << c.analysisKind;
    context->operatingPoint = 0;
    e->model = nullptr;
    FinishNumericOutput(p);
    context->FreeDevices(0);
  }
  SetDeviceQuantitySource(savedSource);
}

TEST_F(NumericOutput, NamedQuantitiesComeFromTheFamiliesRecords) {
  // What each family's load leaves in its record, shown under the row's name.
  const DeviceQuantitySource savedSource = GetDeviceQuantitySource();
  SetDeviceQuantitySource({NamedOperatingPointQuantity});
  Plot& p = MakePlot(0);
  p.numericOut.settings.format = FormatSpec{0, "4E", 4, 'E'};
  ModelRecord ekvModel, igbtModel, bsim4Model;
  ekvModel.Init(41);
  igbtModel.Init(43);
  bsim4Model.Init(39);
  auto* e = NewDeviceRecord<CEkvRecord>(context->families[kFamEkv]);
  e->model = &ekvModel;
  e->name = "M1";
  e->firstState = 0;
  e->gm = 2e-3, e->drainConductance = 0.5, e->vtoT = 0.7, e->drainTotalT = 30, e->rdcT = 10;
  e->eval.n = 1.25;
  context->state.assign(20, 0.0);
  context->state[12] = 3e-15;  // the drain junction's charge
  auto* g = NewDeviceRecord<CIgbtRecord>(context->families[kFamIgbt]);
  g->model = &igbtModel;
  g->name = "Z1";
  g->charges[2].capacitance = 4e-12;  // gate-drain
  g->charges[3].charge = 6e-9;        // base
  auto* b = NewDeviceRecord<CBSim4Device>(context->families[kFamBsim4]);
  b->model = &bsim4Model;
  b->name = "M2";
  // A BSIM4 load leaves its operating point in the evaluation record and
  // the present voltages (the charge deficit in the operating point).
  b->eval.gm = 7e-4, b->eval.cbd = -2e-12, b->eval.cggb = 1.5e-15;
  b->present.vds = 0.9, b->operatingPoint.qdef = 4e-16;
  context->solution = {0};
  context->operatingPoint = 1;
  struct Case {
    CDevice* device;
    const char* label;
    double value;
  } cases[] = {
      {e, "gm", 2e-3},      {e, "rd", 2},        {e, "tvto", 0.7},   {e, "trd", 20},
      {e, "n_slope", 1.25}, {e, "qbd", 3e-15},   {g, "CDG", 4e-12},  {g, "QEB", 6e-9},
      {b, "gm", 7e-4},      {b, "cgg", 1.5e-15}, {b, "cbd", -2e-12},  // the "cbd" row shows ibd
      {b, "vds", 0.9},      {b, "qdef", 4e-16},
  };
  for (const Case& c : cases) {
    std::string text;
    DeviceInfoText(*context, &p, text, c.device);
    const std::string key = std::string(c.label) + "=";
    double value = -99;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
      if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == ':' || text[at - 1] == '\n')) {
        value = std::strtod(text.c_str() + at + key.size(), nullptr);
        break;
      }
    EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-3) << c.label << "\n" << text;
  }
  context->operatingPoint = 0;
  for (CDevice* d : {static_cast<CDevice*>(e), static_cast<CDevice*>(g), static_cast<CDevice*>(b)})
    d->model = nullptr;
  SetDeviceQuantitySource(savedSource);
}

TEST_F(NumericOutput, DynamicValuesShowTheQuantitiesTheDisplayChose) {
  Plot& p = MakePlot(0);
  circuit->currentAnalysisDoc = &p;
  // 3 + 4j: |z| 5 (13.98 dB), 53.13 degrees, 0.9273 rad.
  struct Case {
    int first, second;
    const char* text;
    const char* description;
  } cases[] = {
      {1447, 1451, "5.00,53.13", "Mag, Degrees"},
      {1448, 1452, "13.98,0.93", "dB, Radians"},
      {1449, 1453, "3.00,4.00", "Real, Imaginary"},
      {1450, 1451, "53.13", "Degrees"},
      {1447, 1454, "5.00", "Mag"},
  };
  for (const Case& c : cases) {
    p.displayQuantities[0] = c.first;
    p.displayQuantities[1] = c.second;
    EXPECT_EQ(FormatDynamicValue(circuit, 3, 4, 2, 'F'), c.text) << c.first << " " << c.second;
    EXPECT_EQ(DynamicFormatDescription(circuit), c.description);
  }
  circuit->currentAnalysisDoc = nullptr;
}

TEST_F(NumericOutput, SourcesListTheirOutputVoltageCurrentAndPower) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  // E source: controlled by nodes 1-0, output 2-3 through branch 4 (0.25 A).
  auto* e = NewDeviceRecord<CDependentSourceRecord>(context->families[kFamDependentSource]);
  e->controlPlus = 1;
  e->outputPlus = 2;
  e->outputMinus = 3;
  e->branch = 4;
  // Sample and hold over nodes 1-2 through branch 5 (-0.5 A).
  auto* sh = NewDeviceRecord<CSampleHoldRecord>(context->families[kFamSampleAndHold]);
  sh->node1 = 1;
  sh->node2 = 2;
  sh->branch = 5;
  context->nodeCount = 3;
  context->solution = {0, 1, 4, 1.5, 0.25, -0.5};
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  const std::size_t dep = text.find("Dependent Source Operating Point Values\n");
  ASSERT_NE(dep, std::string::npos) << text;
  // V over the output pair 4 - 1.5; PG = -V x I.
  EXPECT_NE(text.find("\nV                    2.500\nPower DC Values:\nPG                  -0.625\n\n"
                      "DC Pin Currents:\nISource              0.250\n",
                      dep),
            std::string::npos)
      << text;
  const std::size_t hold = text.find("Sample and Hold Operating Point Values\n");
  ASSERT_NE(hold, std::string::npos) << text;
  EXPECT_NE(text.find("\nV                    -3.000\nPower DC Values:\nPG                   -1.500\n", hold),
            std::string::npos)
      << text;
}

TEST_F(NumericOutput, Bsim3RowsOnlyInBsim3Blocks) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ModelRecord classic, bsim3;
  classic.Init(3);
  bsim3.Init(36);
  auto* m1 = NewDeviceRecord<CMosfetRecord>(context->families[kFamMosfet]);
  m1->model = &classic;
  m1->name = "M1";
  auto* m2 = NewDeviceRecord<CMosfetRecord>(context->families[kFamBsim3]);
  m2->model = &bsim3;
  m2->name = "M2";
  m2->b3.qgate = 2.5;
  m2->vgs = 1.25;
  m2->nqsMode = 1;
  context->solution = {0};
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  m1->model = m2->model = nullptr;
  const std::size_t second = text.find(std::string(ModelTypeRow(36).Description) + " Operating Point");
  ASSERT_NE(second, std::string::npos) << text;
  const std::string first = text.substr(0, second), last = text.substr(second);
  for (const std::string& row : {std::string("\ngbd "), std::string("\nqg "), std::string("\nnqsmod "),
                                std::string("\nacnqsmod "), ResourceText(kStrInternalVoltages)}) {
    EXPECT_EQ(first.find(row), std::string::npos) << row;
    EXPECT_NE(last.find(row), std::string::npos) << row << last;
  }
  EXPECT_NE(last.find("\nqg                   2.500"), std::string::npos) << last;
  EXPECT_NE(last.find(ResourceText(kStrInternalVoltages) + " " + ResourceText(kStrHeadingTail) +
                      "\nvbs                  0.000\nvds                  0.000\nvgs                  1.250"),
            std::string::npos)
      << last;
}

TEST_F(NumericOutput, ModelsFromGlobalLibrariesGetNoTable) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.models = p.numericOut.settings.zeroModels = p.numericOut.settings.undefinedModels = 1;
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  context->modelStatementLists.resize(1);
  ModelList& list = context->modelStatementLists[0];
  list.entries.resize(2);
  list.entries[0].place.fileIndex = AddSourceName((folder / "global.lib").string().c_str());
  SetSourceFlag(list.entries[0].place.fileIndex, 1);
  list.entries[1].place.fileIndex = AddSourceName((folder / "amp.cir").string().c_str());
  ModelRecord global, local;
  for (ModelRecord* m : {&global, &local}) {
    m->Init(14);
    m->definitionsRow = 0;
  }
  global.entryIndex = 0;
  global.scopedName = "RGLOBAL";
  local.entryIndex = 1;
  local.scopedName = "RLOCAL";
  auto* r1 = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
  r1->name = "R1";
  r1->model = &global;
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  EXPECT_EQ(Output().find("Model parameters"), std::string::npos);

  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  auto* r2 = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
  r2->name = "R2";
  r2->model = &local;
  listing.WriteReport(*context);
  const std::string text = Output();
  r1->model = r2->model = nullptr;
  SetSourceFlag(list.entries[0].place.fileIndex, 0);
  EXPECT_NE(text.find("Model parameters for devices of type " + std::string(ModelTypeRow(14).Description)),
            std::string::npos);
  EXPECT_NE(text.find("RLOCAL"), std::string::npos) << text;
  EXPECT_EQ(text.find("R1"), std::string::npos) << text;
}

// The converters' timing models close the model tables: the A/D one,
// then the D/A one.
TEST_F(NumericOutput, ConverterModelsCloseTheModelTables) {
  PrepareModelTables();  // the rows' alphabetical order, as at program start
  Plot& p = MakePlot(0);
  p.numericOut.settings.models = 1;
  p.numericOut.settings.format = FormatSpec{0, "3E", 3, 'E'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ModelRecord adcModel, dacModel, diodeModel;
  for (auto [m, type] : {std::pair{&adcModel, 20}, std::pair{&dacModel, 21}, std::pair{&diodeModel, 1}}) {
    m->Init(type);
    m->Allocate(0, type);
    m->SetDefaults();
  }
  adcModel.scopedName = "ADCM";
  dacModel.scopedName = "DACM";
  diodeModel.scopedName = "DM";
  const int tpcsmn = ModelParamIndex(20, "TPCSMN"), tswty = ModelParamIndex(21, "TSWTY");
  ASSERT_GE(tpcsmn, 0);
  ASSERT_GE(tswty, 0);
  adcModel.ModelValues[static_cast<std::size_t>(tpcsmn)] = 2e-8;
  adcModel.ModelGiven[static_cast<std::size_t>(tpcsmn)] = 1;
  dacModel.ModelValues[static_cast<std::size_t>(tswty)] = 5e-8;
  dacModel.ModelGiven[static_cast<std::size_t>(tswty)] = 1;
  auto* dac = NewDeviceRecord<CDacRecord>(context->families[kFamDac]);
  dac->model = &dacModel;
  auto* adc = NewDeviceRecord<CResistorRecord>(context->families[kFamAdc]);
  adc->model = &adcModel;
  auto* d = NewDeviceRecord<CDiodeRecord>(context->families[kFamDiode]);
  d->name = "D1";
  d->model = &diodeModel;
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  for (CDevice* dev : {static_cast<CDevice*>(dac), static_cast<CDevice*>(adc), static_cast<CDevice*>(d)})
    dev->model = nullptr;
  const std::string title = "Model parameters for devices of type ";
  const std::size_t diodes = text.find(title + ModelTypeRow(1).Description + "\n");
  const std::size_t adcs = text.find(title + ModelTypeRow(20).Description + "\n");
  const std::size_t dacs = text.find(title + ModelTypeRow(21).Description + "\n");
  ASSERT_NE(adcs, std::string::npos) << text;
  ASSERT_NE(dacs, std::string::npos) << text;
  EXPECT_LT(diodes, adcs);
  EXPECT_LT(adcs, dacs);
  EXPECT_NE(text.find("\nTPCSMN ", adcs), std::string::npos) << text;
  EXPECT_NE(text.find(" 2.000E-008   \n", adcs), std::string::npos) << text;
  EXPECT_NE(text.find("\nTSWTY ", dacs), std::string::npos) << text;
  EXPECT_NE(text.find(" 5.000E-008   \n", dacs), std::string::npos) << text;
  EXPECT_NE(text.find("DACM   \n", dacs), std::string::npos) << text;
}

TEST_F(NumericOutput, RelativeNamesGoBesideTheCircuitAndToolRunsWriteNothing) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.fileName = "result.out";
  EXPECT_EQ(GetNumericOutputPath(p), (folder / "result.out").string());

  p.numericOut.settings.limits = 1;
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
  EXPECT_EQ(OpenNumericOutput(p, *context, 1), 0);
  SetGenerationServices(&saved);
  EXPECT_EQ(context->outputFile, nullptr);
  WriteNumericOutputHeader(p, *context, 0, 0);
  EXPECT_NE(context->outputFile, nullptr);
}

// One record of every listed family, in the report's order, each with a
// row its listing shows exactly once. A kit device stands for the families
// the kit definitions list.
struct ListedFamily {
  int family;
  std::function<CDevice*(CDeviceHeader&)> make;
  std::string title;
  const char* onceLabel;  // in the one-device text
};

template <class Record>
std::function<CDevice*(CDeviceHeader&)> Make() {
  return [](CDeviceHeader& h) -> CDevice* { return NewDeviceRecord<Record>(h); };
}

std::vector<ListedFamily> ListedFamilies() {
  auto type = [](int t) { return std::string(ModelTypeRow(t).Description); };
  return {
      {kFamDiode, Make<CDiodeRecord>(), type(1), "CAP="},
      {kFamBipolar, Make<CBipolarRecord>(), type(2), "BETADC="},
      {kFamMextram, nullptr, type(2) + " TNST_504", "vbe="},
      {kFamJfet, Make<CJfetRecord>(), type(4), "CGS="},
      {kFamMosfet, Make<CMosfetRecord>(), type(3), "VTH="},
      {kFamBsim1, Make<CMosfetRecord>(), type(32), "VTH="},
      {kFamBsim2, Make<CMosfetRecord>(), type(34), "VTH="},
      {kFamBsim3, Make<CMosfetRecord>(), type(36), "VTH="},
      {kFamBsim4, Make<CBSim4Device>(), type(39), "capbd="},
      {kFamEkv, Make<CEkvRecord>(), type(41), "n_slope="},
      {kFamIgbt, Make<CIgbtRecord>(), type(43), "VCE="},
      {kFamGaAsFet, Make<CGaAsFetRecord>(), type(9), "CDS="},
      {kFamResistor, Make<CResistorRecord>(), type(14), "Ir="},
      {kFamInductor, Make<CInductorRecord>(), type(13), "Il="},
      {kFamCapacitor, Make<CCapacitorRecord>(), type(12), "Ic="},
      {kFamTransmissionLine, Make<CIdealLineRecord>(), "Transmission Line", "Output="},
      {kFamLossyLine, Make<CLossyLineRecord>(), "Ltra", "Output="},
      {kFamOpamp, Make<COpampRecord>(), type(0), "State="},
      {kFamSampleAndHold, Make<CSampleHoldRecord>(), "Sample and Hold", "ISource="},
      {kFamSwitch, Make<CSwitchRecord>(), "Switch", "ISource="},
      {kFamWDevice, Make<CSWSwitchRecord>(), type(11), "ISource="},
      {kFamSDevice, Make<CSWSwitchRecord>(), type(10), "ISource="},
      {kFamSineSource, Make<CSineSourceRecord>(), type(6), "ISource="},
      {kFamPulseSource, Make<CPulseSourceRecord>(), type(5), "ISource="},
      {kFamUserSource, Make<CUserFileSource>(), "User Source", "ISource="},
      {kFamWavSource, Make<CWavFileSource>(), "WAV File Source", "ISource="},
      {kFamDependentSource, Make<CDependentSourceRecord>(), "Dependent Source", "ISource="},
      {kFamFunctionSource, Make<CFunctionSourceRecord>(), "Function Source", "ISource="},
      {kFamLaplaceSource, Make<CLaplaceSourceRecord>(), "Laplace Source", "ISource="},
      {kFamSpicePoly, Make<CSpicePolyRecord>(), "SPICE Poly", "ISource="},
      {kFamSpiceSource, Make<CIndependentSourceRecord>(), "SPICE Source", "ISource="},
      {kFamTableSource, Make<CTableSourceRecord>(), "Table Source", "ISource="},
      {kFamTable3Source, Make<CTable3SourceRecord>(), "Table3 Source", "ISource="},
  };
}

std::size_t Occurrences(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST_F(NumericOutput, EveryFamilyListsItsBlockInReportOrderAndOneDeviceOnce) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ListingKit kit;
  ModelRecord kitModel;
  kitModel.Init(2);
  const std::vector<ListedFamily> families = ListedFamilies();
  std::vector<CDevice*> devices;
  for (const ListedFamily& f : families) {
    CDevice* d = f.make ? f.make(context->families[static_cast<std::size_t>(f.family)])
                        : AddKitDevice(*context, kit, &kitModel, "K1", 4255);
    ASSERT_NE(d, nullptr) << f.title;
    // Unnamed resistors and capacitors are left out.
    if (CGeneratedFields* g = GeneratedFieldsOf(d); g && g->name.empty())
      g->name = "X" + std::to_string(devices.size());
    devices.push_back(d);
  }
  context->solution = {0};
  context->operatingPoint = 1;
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  std::size_t last = 0;
  for (const ListedFamily& f : families) {
    const std::size_t at = text.find("\n" + f.title + " Operating Point Values\n");
    ASSERT_NE(at, std::string::npos) << f.title << "\n" << text;
    EXPECT_GT(at, last) << f.title << " out of the report's order";
    last = at;
  }
  for (std::size_t i = 0; i < families.size(); ++i) {
    std::string info;
    DeviceInfoText(*context, &p, info, devices[i]);
    EXPECT_EQ(Occurrences(info, families[i].onceLabel), 1u) << families[i].title << "\n" << info;
  }
  context->operatingPoint = 0;
  devices[2]->model = nullptr;
}

// A family without a listing of its own gives one device no text.
TEST_F(NumericOutput, FamilyWithoutAListingGivesNoDeviceText) {
  Plot& p = MakePlot(0);
  auto* k = NewDeviceRecord<CMutualInductorRecord>(context->families[kFamMutualInductor]);
  context->solution = {0};
  context->operatingPoint = 1;
  std::string info = "stale";
  DeviceInfoText(*context, &p, info, k);
  EXPECT_EQ(info, "");
  context->operatingPoint = 0;
}

}  // namespace
}  // namespace orvx
