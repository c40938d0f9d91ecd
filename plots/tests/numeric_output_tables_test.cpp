// The numeric output's operating-point tables and listing blocks: node and
// inductor tables, listing heads, compact-model names, the noise report,
// GaAs FETs, switches and op-amps, one device's text through the node
// table, and the ladder report against its golden file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/model_types.h"
#include "circuit/sections.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "devices/common/named_quantities.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/opamp_record.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "plots/numeric_output/device_listing.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/tests/numeric_output_fixture.h"
#include "plots/tests/report_sections.h"

namespace orvx {
namespace {

using namespace numeric_output_test;

namespace fs = std::filesystem;

// Checks the exact text of the node, inductor and digital tables. All three read run data by
// index: entry 0 stands for ground and is not printed, so each array here starts with a filler.
TEST_F(NumericOutput, OperatingPointTablesOfNodesAndInductors) {
  Plot& p = MakePlot(0);
  // "3F" with 3 and 'F' gives fixed notation with three decimals, so 2.5 is expected below as
  // 2.500.
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  const char* names[] = {"", "1", "OUT", "IN", "N4"};
  for (int n = 1; n <= 4; ++n) context->nodeNames.entries.push_back(NodeNameEntry{names[n], n, 1, 0, 0});
  context->nodeCount = 4;
  // Entry 0 is ground, 1 to 4 are the node voltages, and the branch currents follow from 5. The
  // inductors' branch numbers index this same array, so L1 with branch 5 reads 0.001 and L2 with
  // branch 6 reads -0.002.
  context->solution = {0, 5, 2.5, -1, 0.25, 0.001, -0.002, 0};
  for (int i = 0; i < 2; ++i) {
    auto* l = NewDeviceRecord<CInductorRecord>(context->families[kFamInductor]);
    l->name = i ? "L2" : "L1";
    l->branch = 5 + i;
  }
  // Four digital nodes (a gate's input, output, enable and an undriven
  // pin): a level shows only with a strength bit set, else the node floats.
  context->digitalNodeStates = {0, 0x13, 0x20, 0x1fc, 3};
  // Names pair with states by index. 0x13 has both low bits and a strength bit set and prints 1;
  // 0x20 has a strength bit and low bits 0 and prints 0; 0x1fc has bit 4 set in its low part and
  // prints X; plain 3 has no strength bit and prints Z.
  context->digitalNames = {"", "IN", "OUT", "EN", "NC"};
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);  // nothing is switched on: nothing written
  p.numericOut.settings.operatingPoint = 1;
  // The comparison below starts at the first character of the file, so anything the listing before
  // the switch was set had written would shift the text and fail the test.
  DeviceListing op(&p, ' ');
  op.WriteReport(*context);
  const std::string text = Output();
  // Names in 8 columns, values right-aligned in 11, a blank after each
  // cell and the separator between cells: 80 / 22 = 3 cells a line.
  auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  // Each value ends at column 20 of its cell: "IN" takes 2 columns, then 12 blanks, then the 6 of
  // "-1.000". The column heads repeat once for each cell in the first line, so four nodes give
  // three heads, while two inductors give two.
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
  // Just the leading part of the file is compared, so whatever the report lists after the digital
  // table does not matter here.
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
}

// Seven named resistors at three a block need three blocks, the last holding R7 alone. The eighth
// has no name and must not take a column.
TEST_F(NumericOutput, ListingBlocksRepeatTheirHeadsAndSkipUnnamedResistors) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  context->options.WIDTH = 48;  // (48 - 6) / (10 + 4) = 3 devices a block
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  context->nodeCount = 1;
  // Node 1 is at 1 V and each resistor has node1 on it, so the V row reads 1.000 in each column.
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
  // Counts the blocks by their "Instance:" heads. The ++at steps past the start of the last match;
  // without it find would return the same position for ever.
  for (std::size_t at = 0; (at = text.find("Instance:", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 3) << text;
  // The block count alone cannot show that the unnamed resistor was skipped, because eight devices
  // would also fill three blocks. The line end right after R7 shows it.
  EXPECT_NE(text.find("Instance:                R7\n"), std::string::npos);
  EXPECT_NE(text.find("Instance:                R1            R2            R3\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nV                     1.000         1.000         1.000\n"), std::string::npos)
      << text;
}

// Plain byte order would put "Weff" first, since capitals come before small letters in ASCII. The
// expected order has it after "b", together with the other effective sizes.
TEST_F(NumericOutput, CompactModelNamesSortEffectiveSizesLast) {
  std::vector<std::string> names = {"leff", "a", "weff", "b", "Weff"};
  // The compare function returns a signed number as strcmp does, while std::sort wants a strict
  // "less than", hence the test against 0. Using <= would break the ordering std::sort relies on.
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
    return CompareParamNamesWLLast(x.c_str(), y.c_str()) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "Weff", "leff", "weff"}));
  EXPECT_STREQ(RegionName(1), "SAT");
  EXPECT_STREQ(RegionName(10), "ACC");
  // Names exist for 1 and 10; the numbers just outside, 0 and 11, give an empty string and not a
  // null pointer, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(RegionName(0), "");
  EXPECT_STREQ(RegionName(11), "");
}

// Noise points are written while the run goes on, before the output file is open here. They
// collect in a side file, which the listing later copies into the output and removes.
TEST_F(NumericOutput, NoiseReportGoesThroughAFreshSideFileIntoTheOutput) {
  Plot& p = MakePlot(1);
  p.numericOut.settings.noise = p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3E", 3, 'E'};
  p.numericOut.runComputesNoise = 1;
  // The fakes supply the totals and the value of each source, so the numbers expected below do not
  // depend on an analysis. The source is global and is reset further down.
  SetNoiseValueSource({FakeTotals, FakeSource});
  for (const char* name : {"R1", "R2"}) {
    auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
    r->name = name;
  }
  std::ofstream(folder / "amp.NOISE_00") << "stale";  // an aborted run's file is never reused
  // For a noise point the context's time holds the frequency: 1000 here becomes "FREQUENCY =  1000
  // HZ" in the head of the point.
  context->time = 1000;
  WriteNoisePoint(p, *context);
  context->time = 2000;
  WriteNoisePoint(p, *context);
  // The name ending in _00 is taken by the stale file, so the next free number is used. Both
  // points go to this one file.
  EXPECT_EQ(context->noiseFileName, (folder / "amp.NOISE_01").string());

  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  DeviceListing listing(&p, ' ');
  // The report pulls the side file in. Afterwards the context's stream is null and the file is
  // gone, while the stale _00 file, which this run did not create, stays in the folder.
  listing.WriteReport(*context);
  EXPECT_EQ(context->noiseFile, nullptr);
  EXPECT_FALSE(fs::exists(folder / "amp.NOISE_01"));
  EXPECT_TRUE(fs::exists(folder / "amp.NOISE_00"));
  // Finishes the output before it is read back, so that text still held in the stream's buffer is
  // on disk.
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  // Resets the global value source before the checks, so the fakes do not stay in place for later
  // tests.
  SetNoiseValueSource({});
  const std::string title = ModelTypeRow(14).Description + std::string(" SQUARED NOISE VOLTAGES (SQ V/HZ)");
  // The figures agree with each other: the output noise is the root of the squared total,
  // sqrt(4e-18) = 2e-9, and the input noise is that divided by the transfer value, 2e-9 / 10 =
  // 2e-10. The text ends with the head of the 2000 Hz point, which checks that the points follow
  // in the order they were written.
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
  // The record stores where each of its sources sits in the run's noise table: 0 for shot, 1 for
  // flicker, 2 for series resistance. The resistor below has one source, at 3.
  d->noiseIndex[0] = 0;
  d->noiseIndex[1] = 1;
  d->noiseIndex[2] = 2;
  auto* r = NewDeviceRecord<CResistorRecord>(context->families[kFamResistor]);
  r->name = "R1";
  r->noiseIndex = 3;
  NoiseTable& table = context->ac.noiseTable;
  table.count = 4;
  // Squared, these become 1e-18, 4e-18, 9e-18 and 1.6e-17. The diode's three add up to 1.4e-17,
  // its TOTAL row.
  table.density = {1e-9, 2e-9, 3e-9, 4e-9};
  table.first = {1, 1, 1, 1};
  table.second = {0, 0, 0, 0};
  // The totals are given directly and are not the sum of the four sources. The report squares
  // onoise, (2e-8)^2 = 4e-16, and the input noise fits the gain: 2e-8 / 4 = 5e-9.
  table.onoise = 2e-8;
  table.gain = 4;
  table.inoise = 5e-9;
  context->ac.frequency = 1e3;
  // The AC solution takes two entries a node, so node 1 has the pair at 2 and 3, which is 1 and 0:
  // a transfer of 1.
  context->solution = {0, 0, 1, 0};
  // An assertion and not an expectation, because the next line calls the hook and an empty one
  // could not be called.
  ASSERT_TRUE(ACHooks().writeNoiseLine);
  EXPECT_EQ(ACHooks().writeNoiseLine(*context), 0);
  // Keeps a copy of the name, since the case is finished before the file's removal is checked.
  const std::string sideFile = context->noiseFileName;
  EXPECT_TRUE(fs::exists(sideFile));
  FinishCaseNumericOutput(p, *context);
  EXPECT_FALSE(fs::exists(sideFile)) << "copied into the case's output, then removed";
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  // The hooks and the value source are global. They are cleared ahead of the checks so that
  // nothing of this run is left for the next test.
  ACHooks().writeNoiseLine = nullptr;
  SetNoiseValueSource({});
  SetNumericOutputHooks({});
  // The rows take the table out of its order: RS is entry 2 (9e-18), ID is entry 0 (1e-18) and FN
  // is entry 1 (4e-18).
  const std::string rows =
      "\nRS                9.0E-018\nID                1.0E-018\nFN                4.0E-018"
      "\nTOTAL             1.4E-017\n";
  EXPECT_NE(text.find("***   NOISE ANALYSIS  FREQUENCY =  1000 HZ\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find(rows), std::string::npos) << text;
  // The resistor has a single source, so its total is that source squared: (4e-9)^2 = 1.6e-17.
  EXPECT_NE(text.find("\nTOTAL             1.6E-017\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL OUTPUT NOISE VOLTAGE            =  4e-16 SQ V/HZ\n"
                      "(ONOISE)                              =  2e-08 V/RT HZ\n"
                      "TRANSFER FUNCTION VALUE:\n"
                      "V(OUT)/V1                             =  4\n"
                      "EQUIVALENT INPUT NOISE AT V1 (INOISE) =  5e-09 V/RT HZ\n"),
            std::string::npos)
      << text;
}

TEST_F(NumericOutput, GaAsFetsOfOneModelTypeGiveOneBlockWithTheirRows) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  // The model lives on the stack of this test while the records that point to it belong to the
  // context. The pointers are therefore cleared at the end of the test.
  ModelRecord model;
  model.Init(9);
  model.scopedName = "GF";
  context->nodeCount = 3;
  // Drain, gate and source are nodes 1, 2 and 3, at 3 V, -0.5 V and 0.25 V. The report forms its
  // terminal voltages from these.
  context->solution = {0, 3, -0.5, 0.25, 0};
  for (int i = 0; i < 2; ++i) {
    auto* f = NewDeviceRecord<CGaAsFetRecord>(context->families[kFamGaAsFet]);
    f->model = &model;
    f->name = i ? "Z2" : "Z1";
    f->drain = 1;
    f->gate = 2;
    f->source = 3;
    f->capgd = 1.5;
    // The two devices differ in this value alone, 2.5 and 3.5, so the CDS row shows that the
    // columns keep the order of the devices.
    f->cds = 2.5 + i;
    f->cd = 0.125;
  }
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  const std::string title = std::string(ModelTypeRow(9).Description) + " Operating Point Values\n";
  ASSERT_NE(text.find(title), std::string::npos) << text;
  // The model was set up as type 9, so the block is headed by that row's description. A second
  // block under row 112 would mean the devices were listed twice or under the wrong type.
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
  // Detaches the records from the local model before it goes out of scope, because the records
  // outlive the test body.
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
    // The currents are 0, 0.5 and 1, so the ISource row shows each switch in its own column, in
    // the order the records were made.
    s->current = 0.5 * i;
    s->power = 0.25;
    s->state = states[i];
  }
  auto* opamp = NewDeviceRecord<COpampRecord>(context->families[kFamOpamp]);
  // Region 1 prints as SAT, the name RegionName gives for it.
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
  // Reads back the voltage the device text prints after "V=". If the text has none, the test fails
  // and -99 is returned, so that no read starts from an invalid position.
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
    // The value is stored in both passes and just the flag changes, so the flag alone decides
    // whether the "Device Variables:" part appears. The text writes 0.002 scaled, beginning with
    // 2.
    r->instance.Set(PassiveInstance::kTc1, 0.002);
    r->instance.tc1Given = given;
    std::string info;
    DeviceInfoText(*context, &p, info, r);
    EXPECT_EQ(info.find("Device Variables:") != std::string::npos, given) << info;
    EXPECT_EQ(info.find("tc1=2") != std::string::npos, given) << info;
    EXPECT_EQ(info.find("tc2="), std::string::npos) << info;
  }
  // Without a plot the circuit's current plot gives the number format.
  context->solution = {0, 5, 1.0 / 3};
  // The voltage is now 5 - 1/3 = 4.666..., which has no short decimal form, so a text made with
  // another number format comes out different.
  p.numericOut.settings.format = FormatSpec{0, "2F", 2, 'F'};
  std::string own, current, none;
  DeviceInfoText(*context, &p, own, r);
  DeviceInfoText(*context, nullptr, none, r);
  // The same call with a null plot is made before and after this line. Without a current plot the
  // text differs from the plot's own; with it the two are equal.
  circuit->currentAnalysisDoc = &p;
  DeviceInfoText(*context, nullptr, current, r);
  circuit->currentAnalysisDoc = nullptr;
  EXPECT_EQ(current, own);
  EXPECT_NE(none, own) << none;
  context->solution = {0, 5, 2};

  SchematicNode table[4] = {};
  // Marks each entry as not made first, so that just the entries filled in below can match a node.
  for (SchematicNode& e : table) e.kind = kNodeNotMade;
  table[1].kind = kNodeAnalog;
  // The sequence is the run's node number, not the entry's index: entry 1 stands for node 2, at 2
  // V.
  table[1].sequence = 2;
  table[2].kind = kNodeAnalog;  // an interface entry of node 1: never read
  table[2].interfaceKind = 1;
  table[2].sequence = 1;
  CircuitSection section{};
  section.Type = kSectionMain;
  section.nodeTable = table;
  // The count of 3 hides entry 3, so node 1 cannot be found yet. The section only points at the
  // local table.
  section.nodeCount = section.nodeCapacity = 3;
  context->sections = &section;
  context->sectionCount = 1;
  // The solution holds 5 V for node 1, but a node the table lacks counts as 0, so the voltage is 0
  // - 2 = -2.
  EXPECT_DOUBLE_EQ(voltage(), -2.0);  // node 1 is not in the table
  table[3].kind = kNodeAnalog;
  table[3].sequence = 1;
  // Now entry 3 is within the count and names node 1, and the voltage is 5 - 2 = 3 again.
  section.nodeCount = section.nodeCapacity = 4;
  EXPECT_DOUBLE_EQ(voltage(), 3.0);
  EXPECT_DOUBLE_EQ(NodeVoltageOfPin(*context, 0), 0.0);
  // The section and its table are locals of this test, so the context must not keep pointing at
  // them.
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
  // The alias list takes a curve when it has an alias and its Y column is printed, so both are set
  // here.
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
  // Entries 1 to 4 are the node voltages, 5 is the current of L1 and 6 that of V1. The source
  // delivers its current, so its branch value is -3.333 mA.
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
    // Node 0 needs no special case, because entry 0 of the solution is 0. For R1 this gives 10 -
    // 6.667 = 3.333 V, hence 3.333 mA and 11.11 mW.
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
  // Freed as soon as the text is in hand, because the skip and the assertion below both leave the
  // test early.
  FreePlotRecordArray(&p.plotRecords, p.recordTotal);
  p.recordTotal = p.recordCount = 0;
  // With ORVX_UPDATE_GOLDEN set to exactly "1", the golden file is replaced by this run's text and
  // the test is skipped, so such a run compares nothing. Binary mode keeps the line ends as they
  // were written.
  if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(fs::path(ORVX_TEST_DATA) / "ladder.TNO", std::ios::binary) << text;
    GTEST_SKIP() << "golden file rewritten";
  }
  const auto ours = Sections(text);
  const auto golden = Sections(ReadFile(fs::path(ORVX_TEST_DATA) / "ladder.TNO"));
  // The loop below indexes both lists by one counter, so unequal lengths must end the test here.
  ASSERT_EQ(ours.size(), golden.size());
  for (std::size_t k = 0; k < golden.size(); ++k) {
    EXPECT_EQ(ours[k].first, golden[k].first);
    EXPECT_EQ(ours[k].second, golden[k].second) << "section " << golden[k].first;
  }
}

}  // namespace
}  // namespace orvx
