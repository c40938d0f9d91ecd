// The numeric output's device families: kit families with their variables,
// model tables and noise, dynamic AC values, EKV currents, named
// quantities, sources, BSIM3 rows, global library models, the converters'
// models, and every family's block in the report's order.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "catalog/model_types.h"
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
#include "plots/tests/numeric_output_fixture.h"
#include "plots/tests/report_sections.h"

namespace orvx {
namespace {

using namespace numeric_output_test;

namespace fs = std::filesystem;

// Record type of the test's own kit devices. ListingKit casts the CDevice it is handed down to
// this type without a check, so a record that reaches its value methods has to be a KitRecord, as
// AddKitDevice makes it.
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
  // Fills the definitions before it registers the object, so whoever asks the binding from then on
  // finds complete lists. The second kind gets a type code but is not handed out by
  // DefinitionOfCode.
  ListingKit() {
    first.typeCode = 4255;
    // The names are out of alphabetical order and mix upper and lower case on purpose of the
    // sorting check: weff (2) precedes leff (4) here but follows it in the expected listing. The
    // number is the identifier that RecordOperatingPointValue turns into the shown value.
    first.operatingPointVariables = {{"vbe", 1}, {"weff", 2}, {"ic", 3}, {"leff", 4}, {"Cbe", 5}, {"ib", 6}};
    first.noiseSources = {"RB", "IC"};
    second.typeCode = 754;
    third.typeCode = 4055;
    third.operatingPointVariables = {{"ic", 3}};
    RegisterKitBinding(this);
  }
  // The kit is a local variable of each test that uses it, so its registration has to end with it;
  // otherwise the binding would keep a pointer to a destroyed object into the next test.
  ~ListingKit() override { RegisterKitBinding(nullptr); }
  int SetTerminalVoltages(CDeviceHeader&) override { return 0; }
  void LoadRecord(CDevice&, KitSimulatorInterface&) override {}
  double RecordConvergenceMeasure(const CDevice&) override { return 0; }
  // Answers with pointers to the kit's own members, valid while the kit lives. Code 754 falls
  // through to nullptr, and that null is what ends the family in the operating point listing.
  const KitDefinition* DefinitionOfCode(int code) override {
    return code == 4255 ? &first : code == 4055 ? &third : nullptr;
  }
  int RecordTypeCode(const CDevice& record) override { return static_cast<const KitRecord&>(record).code; }
  // Accepts whatever identifier it gets and reports success, without a look at the definition's
  // list. Cbe has identifier 5, so K1 yields 5.0 and K2 yields 5 + 0.5 = 5.5.
  bool RecordOperatingPointValue(CDevice& record, int id, double* value) override {
    *value = id + static_cast<KitRecord&>(record).offset;
    return true;
  }
  // Sources count from 0 in the order of noiseSources. RB is source 0: 1e-18 on K1, and 1e-18 +
  // 0.5e-18 = 1.5e-18 on K2; IC is source 1: 2e-18 and 2.5e-18.
  double RecordNoiseSourceValue(CDevice& record, int source) override {
    return (source + 1) * 1e-18 + static_cast<KitRecord&>(record).offset * 1e-18;
  }
  KitDefinition first, second, third;
};

// Adds a record to the Mextram family and links it to the caller's model without owning it. The
// record stays in the context until TearDown frees the devices, while the model is a local of the
// test, so the test must set the link back to null before it ends. The ListingKit parameter is not
// read; it makes a caller have a kit at hand.
KitRecord* AddKitDevice(CThread& context, const ListingKit&, ModelRecord* model, const char* name, int code) {
  auto* k = NewDeviceRecord<KitRecord>(context.families[kFamMextram]);
  k->model = model;
  k->name = name;
  k->code = code;
  // The name alone decides the offset, which lets a test tell the two device columns apart: a
  // device called K2 shows values half a unit higher than one of the same kind under another name.
  k->offset = std::string(name) == "K2" ? 0.5 : 0.0;
  return k;
}

// Four devices in one family: K1 and K2 share the first kind, K3 has the kind without a
// definition, and K4 has a defined kind behind it. K4 must be missing as well, which shows that
// the listing stops at the gap and does not skip over it.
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
  // Output finishes the file before it reads amp.TNO back, so it has to follow WriteReport, and a
  // further report in the same test needs OpenNumericOutput again.
  const std::string text = Output();
  // Unlinks the local model before the first text assertion, because a failing ASSERT_NE leaves
  // the test function at once and the records outlive the model.
  for (CDevice* d = context->families[kFamMextram].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;

  const std::string title = std::string(ModelTypeRow(2).Description) + " TNST_504 Operating Point Values\n";
  ASSERT_NE(text.find(title), std::string::npos) << text;
  EXPECT_EQ(text.find("K3"), std::string::npos) << "a kind without a definition ends the family";
  EXPECT_EQ(text.find("K4"), std::string::npos) << text;
  // Sorted without case, the effective sizes last under their own heading;
  // a heading for each new group.
  auto heading = [](int id) { return "\n\n" + ResourceText(id) + " " + ResourceText(kStrHeadingTail); };
  // One column per device, K1 then K2. The groups come as capacitances, currents, voltages and
  // then the rest, and inside a group the names are sorted: ib (6) stands before ic (3), so the
  // order follows the names and not the identifiers.
  const std::string expected =
      heading(kStrCapacitances) + "\nCbe                   5.00          5.50" + heading(kStrCurrents) +
      "\nib                    6.00          6.50" + "\nic                    3.00          3.50" +
      heading(kStrVoltages) + "\nvbe                   1.00          1.50" + heading(kStrKitGroupOther) +
      "\nleff                  4.00          4.50" + "\nweff                  2.00          2.50\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// Model tables differ from the operating point listing: the kind with code 754 has no definition
// in ListingKit and still must get its own table.
TEST_F(NumericOutput, KitDevicesGetOneModelTablePerKind) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.models = p.numericOut.settings.zeroModels = p.numericOut.settings.undefinedModels = 1;
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  ListingKit kit;
  ModelRecord model;
  model.Init(2);
  model.scopedName = "QM";
  // K1 takes the later kind and is added first, so a listing that followed the order of creation
  // would put the two tables the wrong way round and fail the check on their positions.
  for (int code : {754, 4255}) AddKitDevice(*context, kit, &model, code == 754 ? "K1" : "K2", code);
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  const std::string text = Output();
  for (CDevice* d = context->families[kFamMextram].First(); d; d = CDeviceHeader::Next(d)) d->model = nullptr;
  // In the kit's order of kinds, whatever the netlist order.
  const std::string type = "Model parameters for devices of type " + std::string(ModelTypeRow(2).Description);
  // The line break at the end of each title makes the match exact. The table of code 4255 is the
  // TNST_504 one and holds K2; the table of code 754 is the TNS_504 one.
  const std::size_t first = text.find(type + " TNST_504\n"), second = text.find(type + " TNS_504\n");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_NE(text.find("K2", first), std::string::npos);
  // The first K2 behind the first title has to lie before the second title, which places the
  // device in the first table and not just somewhere in the text.
  EXPECT_LT(text.find("K2", first), second);
}

// TOTAL is the sum down each device's column: 1e-18 + 2e-18 = 3e-18 for K1 and 1.5e-18 + 2.5e-18 =
// 4e-18 for K2. The expected rows are the kit's own numbers; FakeSource would give 3e-18 for the
// first source of a device not named R1.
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
  // FakeTotals reports the context's time as the frequency of the point, so this stands for 1000
  // Hz. It has to be set before WriteNoisePoint.
  context->time = 1000;
  WriteNoisePoint(p, *context);
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  DeviceListing listing(&p, ' ');
  listing.WriteReport(*context);
  // The file is finished by hand and read as amp.ANO, because the fixture's Output reads amp.TNO.
  FinishNumericOutput(p);
  const std::string text = ReadFile(folder / "amp.ANO");
  // The noise source is shared beyond this test, and TearDown does not reset it, so it is cleared
  // here, ahead of the text assertions that may leave the function.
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

// In dynamic AC mode a device block holds complex powers and pin currents in place of the
// small-signal sections. The bipolar transistor has a collector current and the opamp a region, so
// their usual rows would have something to show if the mode did not hold them back.
TEST_F(NumericOutput, DynamicAcListsComplexPowersAndCurrentsOnly) {
  Plot& p = MakePlot(0);
  p.numericOut.settings.operatingPoint = 1;
  p.numericOut.settings.format = FormatSpec{0, "3F", 3, 'F'};
  ASSERT_EQ(OpenNumericOutput(p, *context, 1), 0);
  // The mode is global state; the fixture's TearDown puts it back to kNoDynamicMode even when an
  // assertion ends the test early.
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
  // Two numbers for each of two nodes, ground included. The last one is the imaginary part of node
  // 1, which the node table must show as 0.000,2.000.
  context->smallSignal = {0, 0, 0, 2};
  context->ac.frequency = 1000;
  // The display's choice of quantities is looked up through the circuit's current analysis
  // document, so without this link the two settings below would not reach the formatter.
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
  // The line break before and the blank after the label tie the match to the start of a row, so
  // the same letters inside another word do not count.
  const std::size_t pg = text.find("\nPG "), pd = text.find("\nPD ");
  ASSERT_NE(pg, std::string::npos) << text;
  EXPECT_LT(pg, pd);
  EXPECT_NE(text.find("\nPG               0.000,2.000"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPD              -3.000,0.000"), std::string::npos) << text;
  EXPECT_NE(text.find("\nAC Pin Currents:\nIb               1.000,1.000"), std::string::npos) << text;
}

// The power is the sum of terminal current times terminal voltage, so a wrong sign or a missing
// charge current in one of the three currents shows up there too. The cases differ in the analysis
// kind and the DC flag, while the record's contents stay the same.
TEST_F(NumericOutput, EkvDerivedCurrentsAndPowerFollowTheRun) {
  // Ibd 1m, Ibs 2m, Id 5m; gate charge currents 0.1m, 0.2m, 0.4m (c0, c4,
  // c8); D 3 V, G 2 V, S 0, B -1 V.
  struct Case {
    // 0 stands for transient, 2 for DC and 1 for AC here; the value goes straight into the
    // context.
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
  // The quantity source is global, so the present one is kept and put back at the end of the test.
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
    // Pins are in the order drain, gate, source, bulk and hold indexes into the solution: pin 0 is
    // node 1 at 3 V, pin 1 node 2 at 2 V, pin 2 ground, pin 3 node 3 at -1 V.
    e->pins[0] = 1;
    e->pins[1] = 2;
    e->pins[2] = 0;
    e->pins[3] = 3;
    // The device's states begin at index 2, so the charge currents c0, c4 and c8 lie at 2 + 0, 2 +
    // 4 and 2 + 8, the three entries filled below. A start other than 0 catches a lookup that
    // forgets to add it.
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
      // Looks for the label with its equals sign and accepts a match only behind a blank or a
      // colon, so the tail of a longer label is passed over. A label that is not found gives -99,
      // far outside the tolerance, so the check fails.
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
    // Order matters at the end of a case: the model goes out of scope with the loop body, so the
    // record lets go of it first, and then the devices are freed so that the next case starts with
    // an empty family.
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
  // Two of the rows are derived from these fields: rd is the inverse of the conductance, 1 / 0.5 =
  // 2, and trd is the total less the rdcT part, 30 - 10 = 20. The others are shown as stored.
  e->gm = 2e-3, e->drainConductance = 0.5, e->vtoT = 0.7, e->drainTotalT = 30, e->rdcT = 10;
  e->eval.n = 1.25;
  context->state.assign(20, 0.0);
  // With firstState 0 the index 12 is also the offset inside the device's states; the qbd row
  // reads it.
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
    // The tolerance is a thousandth of the expected value, since the numbers here run from 1e-15
    // to 20 and an absolute one would let the small charges pass unchecked. The start value -99
    // makes a missing label fail.
    EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-3) << c.label << "\n" << text;
  }
  context->operatingPoint = 0;
  // The three records have different classes, and a braced list in a range loop needs one element
  // type, hence the casts to the common base.
  for (CDevice* d : {static_cast<CDevice*>(e), static_cast<CDevice*>(g), static_cast<CDevice*>(b)})
    d->model = nullptr;
  SetDeviceQuantitySource(savedSource);
}

// Each code picks one form of the first or the second half. 1450 leaves out the first half and
// 1454 the second, and then the comma goes too, in the value as well as in the description. The
// decibels are 20 log10(5) = 13.98.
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
  // A branch is an index into the same solution vector as the nodes. Nodes 1 to 3 come first, so
  // entry 4 holds 0.25 A and entry 5 holds -0.5 A.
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
  // The voltage is node 1 less node 2, 1 - 4 = -3 V, and the generated power is -(-3) x (-0.5) =
  // -1.5 W, with the same sign rule as for the dependent source.
  EXPECT_NE(text.find("\nV                    -3.000\nPower DC Values:\nPG                   -1.500\n", hold),
            std::string::npos)
      << text;
}

// Both transistors use the same record class, so the class cannot tell the listing which rows to
// show; the two differ in their family and model type.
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
  // Cuts the text at the title of the BSIM3 block. This relies on the classic MOSFET block being
  // written earlier, the order that ListedFamilies also expects.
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
  // A model finds its source through entryIndex: it picks an entry of this list, and the entry's
  // place names the file. Entry 0 points to global.lib and entry 1 to amp.cir.
  context->modelStatementLists.resize(1);
  ModelList& list = context->modelStatementLists[0];
  list.entries.resize(2);
  list.entries[0].place.fileIndex = AddSourceName((folder / "global.lib").string().c_str());
  // The flag marks the file as a global library. It belongs to the table of source names and not
  // to the context, so the test takes it back after the second report.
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

  // Output closed the file after the first report, so it is opened again before the same listing
  // object writes a second one. Now R2 with the local model joins R1, and a table must appear that
  // names RLOCAL but not R1.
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
  // The index is checked before it is used, because a negative one cast to std::size_t would
  // address far outside the value arrays.
  ASSERT_GE(tpcsmn, 0);
  ASSERT_GE(tswty, 0);
  // A parameter takes two writes, the value and its given flag, as a model statement that sets it
  // would leave them.
  adcModel.ModelValues[static_cast<std::size_t>(tpcsmn)] = 2e-8;
  adcModel.ModelGiven[static_cast<std::size_t>(tpcsmn)] = 1;
  dacModel.ModelValues[static_cast<std::size_t>(tswty)] = 5e-8;
  dacModel.ModelGiven[static_cast<std::size_t>(tswty)] = 1;
  auto* dac = NewDeviceRecord<CDacRecord>(context->families[kFamDac]);
  dac->model = &dacModel;
  // The D/A device is added before the A/D one and the diode last, the reverse of the expected
  // tables, so their order cannot come from the order of creation. The A/D family is filled with a
  // CResistorRecord.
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
  // A diode table that was not found would have the position npos, the largest value, so this
  // comparison also fails when the table is missing.
  EXPECT_LT(diodes, adcs);
  EXPECT_LT(adcs, dacs);
  EXPECT_NE(text.find("\nTPCSMN ", adcs), std::string::npos) << text;
  EXPECT_NE(text.find(" 2.000E-008   \n", adcs), std::string::npos) << text;
  EXPECT_NE(text.find("\nTSWTY ", dacs), std::string::npos) << text;
  EXPECT_NE(text.find(" 5.000E-008   \n", dacs), std::string::npos) << text;
  EXPECT_NE(text.find("DACM   \n", dacs), std::string::npos) << text;
}

// One record of every listed family, in the report's order, each with a
// row its listing shows exactly once. A kit device stands for the families
// the kit definitions list.
struct ListedFamily {
  int family;
  // Creates the record in the family's list. An empty function marks the kit family, whose device
  // comes from AddKitDevice.
  std::function<CDevice*(CDeviceHeader&)> make;
  std::string title;
  const char* onceLabel;  // in the one-device text
};

// Wraps the creation of one record class in a common signature, so that families with different
// classes fit into one table; the lambda turns the result into the base pointer.
template <class Record>
std::function<CDevice*(CDeviceHeader&)> Make() {
  return [](CDeviceHeader& h) -> CDevice* { return NewDeviceRecord<Record>(h); };
}

// The order of the rows is itself the expectation, since the test below demands the blocks in just
// this sequence. That test also reaches the Mextram device by its position, index 2, so a row
// added before it has to be matched there.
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

// Moves on by one character after a match, so overlapping matches count as well: "aa" occurs twice
// in "aaa".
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
    // Keeps devices in step with families, entry for entry; the second loop below pairs them by
    // index to find the label for a device.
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
    // Has to be an ASSERT ahead of the order check: a missing title gives npos, which is greater
    // than the last position and would pass as in order.
    ASSERT_NE(at, std::string::npos) << f.title << "\n" << text;
    EXPECT_GT(at, last) << f.title << " out of the report's order";
    last = at;
  }
  for (std::size_t i = 0; i < families.size(); ++i) {
    std::string info;
    DeviceInfoText(*context, &p, info, devices[i]);
    // Exactly one match is asked for, so a device listed twice, by its own family and by another
    // one, fails as much as one that is not listed.
    EXPECT_EQ(Occurrences(info, families[i].onceLabel), 1u) << families[i].title << "\n" << info;
  }
  context->operatingPoint = 0;
  // Index 2 is the Mextram row, the one device here that is linked to the local kitModel.
  devices[2]->model = nullptr;
}

// A family without a listing of its own gives one device no text.
TEST_F(NumericOutput, FamilyWithoutAListingGivesNoDeviceText) {
  Plot& p = MakePlot(0);
  auto* k = NewDeviceRecord<CMutualInductorRecord>(context->families[kFamMutualInductor]);
  context->solution = {0};
  context->operatingPoint = 1;
  // Starts with text in the string, so the test tells apart a call that empties it from one that
  // merely adds nothing.
  std::string info = "stale";
  DeviceInfoText(*context, &p, info, k);
  EXPECT_EQ(info, "");
  context->operatingPoint = 0;
}

}  // namespace
}  // namespace orvx
