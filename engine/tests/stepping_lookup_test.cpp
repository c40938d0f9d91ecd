// Stepped records bound to a circuit generated from a SPICE deck: part
// values and device quantities, model parameters (also under a sibling
// type), .PARAM entries; the values written, checked and restored.
#include "engine/analysis/stepping/stepping_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/device_quantities.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "engine/context/define_table.h"
#include "engine/context/run_branches.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/expansion.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/part_fixture.h"
#include "engine/tests/text_deck_fixture.h"
#include "engine/tests/text_limits_doc.h"

namespace orvx {
namespace {

using testing_support::Records;

// A stepped record of a list of values.
CStepping ListRecord(std::uint32_t kind, const char* name, const char* param, const char* list) {
  CStepping r;
  r.flags = kind | kStepOn | kStepList;
  r.name = name;
  r.param = param;
  r.fromText = list;
  return r;
}

// A circuit generated from a deck with the models it names.
class SteppedDeck : public testing_support::TextDeckFixture {
 protected:
  void Load(std::initializer_list<const char*> models, const char* deck) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int entry = -1;
    for (const char* text : models)
      ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &entry), 0) << LastError();
    ASSERT_EQ(ProcessSpiceText(context, deck), 0) << LastError();
    ASSERT_EQ(Expand(), 0) << LastError();
  }
};

class SteppingLookup : public SteppedDeck {
 protected:
  void SetUp() override {
    TextDeckFixture::SetUp();
    ASSERT_EQ(table.DefineFormatted("RV", "%s", "2K"), 0);
    Load({".MODEL DM D(IS=1E-14 RS=2)", ".MODEL QN NPN(BF=100)"},
         "deck\nV1 IN 0 DC 10\nI1 0 OUT PULSE(0 1M 0 1U 1U 5U 10U)\n"
         "R1 IN OUT {RV}\nD1 OUT 0 DM\nQ1 IN OUT 0 QN\n.END\n");
  }
  CResistorRecord* R1() { return Records<CResistorRecord>(context, kFamResistor)[0]; }
  // The deck's source of that kind (30 V1, else I1).
  CIndependentSourceRecord* Source(int kind) {
    auto sources = Records<CIndependentSourceRecord>(context, kFamSpiceSource);
    return (sources[0]->sourceKind == 30) == (kind == 30) ? sources[0] : sources[1];
  }
};

TEST_F(SteppingLookup, RecordsBindToTheirTargetsOrSayWhyNot) {
  auto* resistor = R1();
  ASSERT_EQ(Records<CIndependentSourceRecord>(context, kFamSpiceSource).size(), 2u);
  CIndependentSourceRecord* v1 = Source(30);
  CIndependentSourceRecord* i1 = Source(11);
  struct Case {
    std::uint32_t kind;
    const char* name;
    const char* param;
    bool ac;
    int code;
    const double* target;  // the double bound directly, null for the model and .define paths
  };
  const Case cases[] = {
      {kStepComponent, "R1", "Value", false, 0, &resistor->value},
      {kStepComponent, "r1", "value.tc1", false, 0, resistor->instance.Address(PassiveInstance::kTc1)},
      {kStepComponent, "V1", "Value", false, 0, &v1->description.dc},  // a source's value is its DC
      {kStepComponent, "I1", "pulse.v1", false, 0, &i1->description.parameters[0]},  // as pulse.i1
      {kStepComponent, "I1", "pulse.i2", false, 0, &i1->description.parameters[1]},
      {kStepComponent, "V1", "ac.magval", false, kMsgStepQuantityNotFound, nullptr},
      {kStepComponent, "V1", "ac.magval", true, 0, &v1->description.acMagnitude},
      {kStepComponent, "I1", "sin.vo", false, kMsgStepQuantityNotFound, nullptr},  // not its function
      {kStepComponent, "R1", "value.nope", false, kMsgStepQuantityNotFound, nullptr},
      {kStepComponent, "RX", "Value", false, kMsgStepComponentNotFound, nullptr},
      {kStepComponent, "D1", "IS", false, 0, nullptr},
      {kStepComponent, "D1", "NOSUCH", false, kMsgStepUnknownParameter, nullptr},
      {kStepModel, "D DM", "RS", false, 0, nullptr},
      {kStepModel, "PNP QN", "BF", false, 0, nullptr},  // found under the sibling NPN type
      {kStepModel, "D DM", "", false, kMsgStepNoParameter, nullptr},
      {kStepModel, "D NOSUCH", "IS", false, kMsgStepModelNotFound, nullptr},
      {kStepSymbolic, "RV", "", false, 0, nullptr},
      {kStepSymbolic, "NOSUCH", "", false, kMsgStepTargetNotFound, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.param);
    CStepping r = ListRecord(c.kind, c.name, c.param, "1,2");
    context.regenerateFlag = 0;
    EXPECT_EQ(SetupStepValue(r, context, 0, false, c.ac), c.code);
    EXPECT_EQ(r.bound, c.code == 0 ? 1 : 0);
    if (c.code) continue;
    const SteppingBinding& b = (*r.bindings)[0];
    if (c.target) {
      EXPECT_EQ(r.directTarget, 1);
      EXPECT_EQ(b.target, c.target);
    } else if (c.kind == kStepSymbolic) {
      EXPECT_NE(b.define, nullptr);
      EXPECT_EQ(r.defineText, "2K");
      EXPECT_EQ(r.needsRegenerate, 1);
      EXPECT_EQ(context.regenerateFlag, 1);
    } else {
      EXPECT_EQ(r.directTarget, 0);
      ASSERT_NE(b.target, nullptr);
      EXPECT_GE(r.paramIndex, 0);
    }
  }
}

// A resistor stepped over a list: each written value is what the load
// uses, and the value from before stepping comes back.
TEST_F(SteppingLookup, SteppedResistorValuesAndRestore) {
  auto* resistor = R1();
  const double before = resistor->value;
  CStepping r = ListRecord(kStepComponent, "R1", "Value", "1k,4.7k");
  ASSERT_EQ(SetupStepValue(r, context, 0, false), 0);
  r.CountSteps();
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepCapture, false), 0);
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepFirst, false), 0);
  EXPECT_DOUBLE_EQ(resistor->value, 1000);
  r.stepNumber = 1;
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepNext, true), 0);
  EXPECT_DOUBLE_EQ(resistor->value, 4700);
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepRestore, false), 0);
  EXPECT_DOUBLE_EQ(resistor->value, before);
}

// A model parameter goes through the value check: a rejected value leaves
// the old one; a value of a sibling-type record lands in the bound model.
TEST_F(SteppingLookup, ModelParameterWritesAreCheckedAndRestored) {
  CStepping r = ListRecord(kStepModel, "D DM", "IS", "1e-15,-1");
  ASSERT_EQ(SetupStepValue(r, context, 0, false), 0);
  r.CountSteps();
  auto* model = static_cast<ModelRecord*>((*r.bindings)[0].target);
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepCapture, false), 0);
  EXPECT_DOUBLE_EQ(r.savedValue, 1e-14);
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepFirst, false), 0);
  EXPECT_DOUBLE_EQ(ModelValueOf(*model, r.paramIndex), 1e-15);
  r.stepNumber = 1;
  EXPECT_EQ(ApplyStepOperation(r, context, 0, kStepNext, true), kErrAlreadyReported);  // IS < 0
  EXPECT_DOUBLE_EQ(ModelValueOf(*model, r.paramIndex), 1e-15);
  ASSERT_EQ(ApplyStepOperation(r, context, 0, kStepRestore, false), 0);
  EXPECT_DOUBLE_EQ(ModelValueOf(*model, r.paramIndex), 1e-14);

  CStepping bf = ListRecord(kStepModel, "PNP QN", "BF", "250");
  ASSERT_EQ(SetupStepValue(bf, context, 0, false), 0);
  bf.CountSteps();
  ASSERT_EQ(ApplyStepOperation(bf, context, 0, kStepFirst, false), 0);
  auto* npn = static_cast<ModelRecord*>((*bf.bindings)[0].target);
  EXPECT_EQ(npn->modelType, ModelTypeIndex("NPN"));
  EXPECT_DOUBLE_EQ(ModelValueOf(*npn, ModelParamIndex(npn->modelType, "BF")), 250);
}

ParamRef Row(const char* name, const char* from, const char* to, const char* step) {
  ParamRef row;
  row.flags = kStepOn | kStepComponent | kStepLinear;
  row.name = name;
  row.parameter = "Value";
  row.fromText = from;
  row.toText = to;
  row.stepText = step;
  return row;
}

// The plot document's rows drive the cases: nested rows give every
// combination (the last row fastest), Monte Carlo runs of a case keep its
// values, the next temperature starts again, and the values from before
// stepping come back after the run.
TEST_F(SteppingLookup, PlotRowsGiveTheCasesOfARun) {
  testing::TextLimitsDoc doc;
  doc.stepRecords[0] = Row("R1", "1k", "2k", "1k");
  doc.stepRecords[1] = Row("V1", "1", "3", "1");
  auto* resistor = R1();
  CIndependentSourceRecord* v1 = Source(30);
  const double r0 = resistor->value, v0 = v1->description.dc;
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  EXPECT_EQ(doc.stepCases, 6);
  doc.monteCarloRuns = 3;
  std::vector<std::pair<double, double>> cases;
  for (int temperature = 0; temperature < 2; ++temperature) {
    doc.temperatures.index = temperature + 1;
    for (doc.stepIndex = 1; doc.stepIndex <= doc.stepCases; ++doc.stepIndex)
      for (doc.monteCarloIndex = 1; doc.monteCarloIndex <= 3; ++doc.monteCarloIndex) {
        ASSERT_EQ(doc.PrepareRunCase(&context, 0), 0);
        ASSERT_EQ(doc.BeginBranch(&context), 0);
        if (doc.monteCarloIndex == 1) cases.emplace_back(resistor->value, v1->description.dc);
        EXPECT_EQ(cases.back(), std::make_pair(resistor->value, v1->description.dc));
      }
  }
  const std::vector<std::pair<double, double>> once = {{1000, 1}, {1000, 2}, {1000, 3},
                                                       {2000, 1}, {2000, 2}, {2000, 3}};
  ASSERT_EQ(cases.size(), 12u);
  EXPECT_EQ(std::vector(cases.begin(), cases.begin() + 6), once);
  EXPECT_EQ(std::vector(cases.begin() + 6, cases.end()), once);
  // Each branch keeps the values and list positions of its case.
  const BranchRecord& fifth = doc.branches[3 * 4];  // case (2k, 2), its first Monte Carlo run
  EXPECT_EQ((std::vector<double>{fifth.steppedValues[0], fifth.steppedValues[1]}),
            (std::vector<double>{2000, 2}));
  EXPECT_EQ((std::vector<int>{fifth.steppedIndices[0], fifth.steppedIndices[1]}), (std::vector<int>{1, 1}));
  doc.RestoreSteps(&context);
  EXPECT_DOUBLE_EQ(resistor->value, r0);
  EXPECT_DOUBLE_EQ(v1->description.dc, v0);
}

// A finished run looked at branch by branch: a branch's stepped .define
// value goes into the definition and its range into the context; a branch
// without a recorded range leaves the range; restoring brings the
// definition's own text and the context's range back.
TEST_F(SteppingLookup, ABranchsSteppedDefinitionAndRangeAreSelectedThenRestored) {
  testing::TextLimitsDoc doc;
  doc.stepping = std::make_shared<PlotStepping>();
  doc.stepping->records.push_back(ListRecord(kStepComponent, "R1", "Value", "1,2"));  // no definition
  doc.stepping->records.push_back(ListRecord(kStepSymbolic, "rv", "", "1k,3k"));
  doc.branches.resize(2);
  doc.branches[0].steppedValues[1] = 1000;
  doc.branches[1].steppedValues[1] = 0.1;  // written so that it reads back exactly
  doc.branches[1].runRange[0] = 1e-3;
  doc.branches[1].runRange[1] = 4e-3;
  doc.branches[1].runRange[2] = 3e-3;
  context.startTime = 0;
  context.stopTime = context.runSpan = 1e-3;
  const auto definition = [&] {
    int index = -1;
    const DefineEntry* entry = table.Lookup("RV", 1, 1, 0, &index);
    return entry ? entry->value : std::string("(none)");
  };
  SavedRunValues saved;
  SaveRunValues(context, saved);
  SelectRunValues(context, saved, doc, 1);
  EXPECT_EQ(definition(), "0.10000000000000001");
  EXPECT_EQ((std::vector<double>{context.startTime, context.stopTime, context.runSpan}),
            (std::vector<double>{1e-3, 4e-3, 3e-3}));
  SelectRunValues(context, saved, doc, 0);
  EXPECT_EQ(definition(), "1000");
  EXPECT_DOUBLE_EQ(context.stopTime, 4e-3);
  RestoreRunValues(context, saved);
  EXPECT_EQ(definition(), "2K");
  EXPECT_EQ((std::vector<double>{context.startTime, context.stopTime, context.runSpan}),
            (std::vector<double>{0, 1e-3, 1e-3}));
  EXPECT_DOUBLE_EQ(R1()->value, 2000);
}

// While a stepped case is generated, a model bound anew takes the stepped
// value of its parameter at once (the devices are then built for it).
TEST_F(SteppingLookup, AModelBoundDuringASteppedCaseTakesItsSteppedValue) {
  testing::TextLimitsDoc doc;
  doc.stepRecords[0] = Row("D DM", "1e-12", "1e-12", "0");
  doc.stepRecords[0].flags = kStepOn | kStepModel | kStepLinear;
  doc.stepRecords[0].parameter = "IS";
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  ASSERT_EQ(doc.PrepareRunCase(&context, 0), 0);
  context.runPlotDocument = &doc;
  CStepping& record = doc.stepping->records[0];
  ModelRecord fresh;  // as the binding makes it again from the .MODEL text
  fresh.modelType = record.modelType;
  fresh.scopedName = record.modelName;
  fresh.ModelValues.assign(static_cast<std::size_t>(record.paramIndex) + 1, 1e-14);
  ApplySteppedModelParameter(context, fresh);
  EXPECT_EQ(fresh.ModelValues[static_cast<std::size_t>(record.paramIndex)], 1e-12);
  fresh.scopedName = "OTHER";
  fresh.ModelValues.back() = 1e-14;
  ApplySteppedModelParameter(context, fresh);
  EXPECT_EQ(fresh.ModelValues.back(), 1e-14);
  doc.RestoreSteps(&context);
  context.runPlotDocument = nullptr;
}

// The tools that drive a document bring their own records: the optimizer's
// list follows the document's rows (alone under a worst-case dialog), a
// worst-case run steps the dialog's list and leaves the restoring to it, the
// model program's item moves all its values at every case.
TEST_F(SteppingLookup, ToolListsDriveTheRunsOfTheirDocuments) {
  auto* resistor = R1();
  auto record = [](const char* name, const char* list) {
    return ListRecord(kStepComponent, name, "Value", list);
  };
  testing::TextLimitsDoc doc;
  doc.stepRecords[0] = Row("R1", "1k", "2k", "1k");
  std::vector<CStepping> optimizer{record("V1", "1, 2, 3")}, worstCase{record("R1", "3k")};
  SteppingListHooks& lists = SteppingLists();
  lists.optimizer = [&optimizer] { return &optimizer; };
  doc.optimizerRun = 1;
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  EXPECT_EQ(doc.stepCases, 6);
  EXPECT_EQ(ParamIterator(doc, true).Last(), &optimizer[0]);
  lists.worstCase = [&worstCase] { return &worstCase; };
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  EXPECT_EQ(doc.stepCases, 3);

  doc.optimizerRun = 0;
  lists.worstCaseRun = [] { return true; };
  EXPECT_EQ(ParamIterator(doc, true).Current(), nullptr);  // none while an optimizer dialog is open
  lists.optimizer = nullptr;
  ParamIterator walk(doc, true);
  EXPECT_EQ(walk.Current(), &worstCase[0]);
  EXPECT_EQ(walk.Next(), nullptr);
  EXPECT_EQ(ParamIterator(doc, false).Current(), &doc.stepping->records[0]);
  const double before = resistor->value;
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  ASSERT_EQ(doc.PrepareRunCase(&context, 0), 0);
  EXPECT_DOUBLE_EQ(resistor->value, 3000);
  doc.RestoreSteps(&context);
  EXPECT_DOUBLE_EQ(resistor->value, 3000);
  lists = {};
  resistor->value = before;

  std::vector<CStepping> item{record("R1", "1k, 2k"), record("V1", "5, 6")};
  lists.modelProgram = [&item](CG2DDoc&) { return &item; };
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  CIndependentSourceRecord* v1 = Source(30);
  std::vector<std::pair<double, double>> cases;
  for (doc.stepIndex = 1; doc.stepIndex <= 2; ++doc.stepIndex) {
    ASSERT_EQ(doc.PrepareRunCase(&context, 0), 0);
    cases.emplace_back(resistor->value, v1->description.dc);
  }
  EXPECT_EQ(cases, (std::vector<std::pair<double, double>>{{1000, 5}, {2000, 6}}));
  doc.RestoreSteps(&context);
  EXPECT_DOUBLE_EQ(resistor->value, before);
  lists = {};
}

// A table the run refuses opens the stepping dialog, except in batch runs.
TEST_F(SteppingLookup, ARefusedTableOpensTheSteppingDialog) {
  testing::TextLimitsDoc doc;
  doc.stepRecords[0] = Row("R1", "1k", "2k", "1k");
  doc.stepRecords[1] = Row("r1", "1k", "3k", "1k");  // the same part in another case
  std::vector<int> posted;
  SteppingDocumentHooks().postCommand = [&posted](CG2DDoc&, int command) { posted.push_back(command); };
  EXPECT_EQ(doc.SetupSteps(&context, 0), kErrAlreadyReported);
  EXPECT_EQ(posted, std::vector<int>{kCmdSteppingDialog});
  EXPECT_EQ(doc.stepCases, 0);
  SteppingDocumentHooks() = {};
}

// The distortion runs' sweep rows: their lists are sorted, and a row that
// fails is shown at the sweep's limit field instead of the stepping dialog.
TEST_F(SteppingLookup, DistortionSweepRowsAreSortedAndShownAtTheirLimits) {
  testing::TextLimitsDoc doc;
  doc.analysisKind = kAnalysisImDistortion;
  doc.paramRowsInUse = 52;
  doc.stepRecords[50] = Row("R1", "3k, 1k, 2k", "", "");
  doc.stepRecords[50].flags = kStepOn | kStepComponent | kStepList;
  ASSERT_EQ(doc.SetupSteps(&context, 0), 0);
  EXPECT_EQ(doc.stepping->records[50].listValues, (std::vector<double>{1000, 2000, 3000}));
  EXPECT_EQ(doc.stepCases, 3);

  doc.stepRecords[51] = Row("RX", "1", "2", "1");
  doc.fields[5] = "1m, 2m";
  std::vector<int> posted;
  SteppingDocumentHooks().postCommand = [&posted](CG2DDoc&, int command) { posted.push_back(command); };
  const std::size_t shown = host.dialogs.size() + host.errorWindow.size();
  EXPECT_EQ(doc.SetupSteps(&context, 0), kErrAlreadyReported);
  EXPECT_TRUE(posted.empty());
  EXPECT_GT(host.dialogs.size() + host.errorWindow.size(), shown);
  SteppingDocumentHooks() = {};
}

// A MOSFET of a binned model: a stepped length that leaves its bin asks for
// a new netlist (the bin is chosen when the part is generated); a length
// inside the same bin does not.
class BinnedStepping : public SteppedDeck {
 protected:
  void SetUp() override {
    TextDeckFixture::SetUp();
    Load({".MODEL NB.1 NMOS(LEVEL=8 LMIN=1u LMAX=2u WMIN=1u WMAX=10u)",
          ".MODEL NB.2 NMOS(LEVEL=8 LMIN=2u LMAX=4u WMIN=1u WMAX=10u)"},
         "deck\nV1 D 0 DC 1\nM1 D D 0 0 NB L=3u W=5u\n.END\n");
  }
};

TEST_F(BinnedStepping, ALengthOutsideItsBinAsksForANewNetlist) {
  CStepping records[] = {ListRecord(kStepComponent, "M1", "value.l", "2.5u, 1.5u")};
  SteppingTable table;
  table.records = records;
  ASSERT_EQ(SetupSteps(table, context, 0), 0) << LastError();
  ASSERT_EQ(records[0].directTarget, 1);
  ASSERT_EQ(SetFirstStepValues(table, context, 0), 0);
  int regenerate = -1, symbolic = 0;
  ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, &symbolic), 0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>((*records[0].bindings)[0].target), 2.5e-6);
  EXPECT_EQ(regenerate, 0);  // still inside NB.2
  ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, &symbolic), 0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>((*records[0].bindings)[0].target), 1.5e-6);
  EXPECT_EQ(regenerate, 1);  // NB.1 now
  // The optimizer's runs keep the bins they started with.
  table.optimizerRun = true;
  ASSERT_EQ(ApplySteps(table, context, 0, false, &regenerate, &symbolic), 0);
  EXPECT_EQ(regenerate, 0);
}

// The same for a BSIM4 part, whose length sits among its instance values.
class BinnedBsim4Stepping : public SteppedDeck {
 protected:
  void SetUp() override {
    TextDeckFixture::SetUp();
    Load({".MODEL NB.1 NMOS(LEVEL=14 LMIN=1u LMAX=2u WMIN=1u WMAX=10u)",
          ".MODEL NB.2 NMOS(LEVEL=14 LMIN=2u LMAX=4u WMIN=1u WMAX=10u)"},
         "deck\nV1 D 0 DC 1\nM1 D D 0 0 NB L=3u W=5u\n.END\n");
  }
};

TEST_F(BinnedBsim4Stepping, ALengthOutsideItsBinAsksForANewNetlist) {
  CStepping records[] = {ListRecord(kStepComponent, "M1", "value.l", "2.5u, 1.5u")};
  SteppingTable table;
  table.records = records;
  ASSERT_EQ(SetupSteps(table, context, 0), 0) << LastError();
  ASSERT_EQ(SetFirstStepValues(table, context, 0), 0);
  int regenerate = -1, symbolic = 0;
  ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, &symbolic), 0);
  EXPECT_EQ(regenerate, 0);  // still inside NB.2
  ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, &symbolic), 0);
  EXPECT_EQ(regenerate, 1);  // NB.1 now
}

// The tables themselves on records made by hand: rows that cannot be
// named, rows that need a new netlist, unlisted kinds, given flags kept
// in their own bits.
TEST(DeviceQuantities, TablesDecideNamesRegenerationAndGivenBits) {
  CBSim4Device bsim4;
  DeviceQuantity q = FindDeviceQuantity(&bsim4, 8, 39, "VALUE.NRD", false);
  ASSERT_EQ(q.value, &bsim4.values[kB4NRD]);
  EXPECT_EQ(q.needsRegenerate, 1);
  q = FindDeviceQuantity(&bsim4, 8, 39, "value.sa", false);
  ASSERT_EQ(q.value, &bsim4.values[kB4SA]);
  EXPECT_EQ(q.needsRegenerate, 0);
  q.given.Set(1);
  EXPECT_EQ(bsim4.given, std::uint64_t{1} << kB4SA);

  CEkvRecord ekv;
  EXPECT_EQ(FindDeviceQuantity(&ekv, 8, 41, "value.l(eff)", false).value, nullptr);
  EXPECT_EQ(FindDeviceQuantity(&ekv, 8, 41, "value.l", false).value, &ekv.values[kEkvL]);

  CDiodeRecord diode;  // every diode quantity needs a new netlist
  q = FindDeviceQuantity(&diode, 5, -1, "value.area", false);
  EXPECT_EQ(q.value, &diode.area);
  EXPECT_EQ(q.needsRegenerate, 1);

  CMosfetRecord mos;  // given bits of neighbours stay as they are
  mos.given = 0x5;
  q = FindDeviceQuantity(&mos, 8, 36, "value.w", false);
  ASSERT_EQ(q.value, &mos.w);
  q.given.Set(1);
  EXPECT_EQ(mos.given, 0x7);
  q.given.Set(0);
  EXPECT_EQ(mos.given, 0x5);
  EXPECT_NE(FindDeviceQuantity(&mos, 8, 36, "value.acnqsmod", false).value, nullptr);
  EXPECT_EQ(FindDeviceQuantity(&mos, 8, 39, "value.acnqsmod", false).value, nullptr);

  CCapacitorRecord capacitor;  // an unlisted component type steps the part's own value
  EXPECT_EQ(FindDeviceQuantity(&capacitor, 77, -1, "whatever", false).value, &capacitor.value);

  EXPECT_EQ(CurrentSourceRowName("sin.va"), "sin.ia");
  EXPECT_EQ(CurrentSourceRowName("dc.value"), "dc.value");
}

// The tables as the stepping editor and the lookups know them: rows per
// device kind, and which tables each component type searches.
TEST(DeviceQuantities, TablesOfEachKindAndComponentType) {
  const std::pair<QuantityTable, std::size_t> rows[] = {
      {kQtResistor, 3},    {kQtInductor, 2},
      {kQtCapacitor, 2},   {kQtDiode, 2},
      {kQtBipolar, 3},     {kQtJfet, 3},
      {kQtGaAsFet, 3},     {kQtIgbt, 9},
      {kQtIdealLine, 4},   {kQtLossyLine, 9},
      {kQtMosfet, 14},     {kQtMosfetNqs, 2},
      {kQtBsim4, 28},      {kQtMosfetEffective, 24},
      {kQtSingleValue, 1}, {kQtSources, 36},
  };
  for (const auto& [table, count] : rows) EXPECT_EQ(QuantityTableRows(table).size(), count) << table;
  using T = std::vector<QuantityTable>;
  struct Map {
    int componentType, modelType;
    bool ideal;
    T tables;
  } map[] = {
      {2, -1, false, {kQtResistor}},
      {3, -1, false, {kQtInductor}},
      {4, -1, false, {kQtCapacitor}},
      {5, -1, false, {kQtDiode}},
      {6, -1, false, {kQtBipolar}},
      {38, -1, false, {kQtBipolar}},
      {9, 36, false, {kQtMosfet, kQtMosfetNqs}},
      {152, 39, false, {kQtBsim4}},
      {153, 41, false, {kQtMosfetEffective}},
      {8, 3, false, {kQtMosfet}},
      {11, -1, false, {kQtSources}},
      {30, -1, false, {kQtSources}},
      {15, -1, true, {kQtIdealLine}},
      {15, -1, false, {kQtLossyLine}},
      {25, -1, false, {kQtJfet}},
      {48, -1, false, {kQtGaAsFet}},
      {123, -1, false, {kQtSingleValue}},
      {147, -1, false, {kQtIgbt}},
      {77, -1, false, {}},
  };
  for (const Map& m : map)
    EXPECT_EQ(TablesForComponent(m.componentType, m.modelType, m.ideal), m.tables) << m.componentType;
}

TEST(DeviceQuantities, NameListsOfferNamedRowsOnce) {
  std::vector<SteppableNameList::Entry> entries;
  SteppableNameList list(&entries, 0);
  list.AddTable("M1", kQtMosfetEffective);
  list.AddTable("M1", kQtMosfetEffective);
  EXPECT_EQ(entries.size(), 18u);  // the six "(eff)" rows are not offered
  for (const auto& e : entries) EXPECT_EQ(e.quantity.find("(eff)"), std::string::npos);

  std::vector<SteppableNameList::Entry> source;
  SteppableNameList names(&source, 0);
  names.AddSourceNames("I1", 1, true, false, false);
  ASSERT_EQ(source.size(), 8u);  // dc.value and the seven pulse rows, no AC rows
  EXPECT_EQ(source[1].quantity, "pulse.i1");
  SteppableNameList dcOnly(1);
  dcOnly.AddSourceNames("V1", 1, false, true, false);
  EXPECT_EQ(dcOnly.Count(), 1);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A tool's parameter reference binds to the part value, a model parameter
// or a .define entry by its designation, reads the present value, and
// reports a name the circuit does not have.
TEST_F(SteppingLookup, ParamRefBindsAndReadsThePresentValue) {
  struct Case {
    const char* text;
    int code;
    std::uint32_t kind;  // reference flag bit of the kind
    double value;
  };
  const Case cases[] = {
      {"R1", 0, 0x08, 2000},       {"D1(IS)", 0, 0x08, 1e-14},        {"D DM(RS)", 0, 0x04, 2},
      {"PARAM RV", 0, 0x20, 2000}, {"RX", kErrAlreadyReported, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamRef ref;
    ref.SetText(c.text);
    ref.valueText = "1";
    EXPECT_EQ(ParamRef::Bind(ref, context, 1, 0), c.code);
    EXPECT_EQ(ref.bound, c.code == 0);
    if (c.code) continue;
    EXPECT_EQ(ref.flags & (0x04 | 0x08 | 0x20), c.kind);
    EXPECT_DOUBLE_EQ(ref.value, c.value);
  }

  // The value is read again from the circuit; a disabled or unbound
  // reference does nothing.
  ParamRef r1;
  r1.SetText("R1");
  ASSERT_EQ(ParamRef::Bind(r1, context, 1, 0), 0);
  EXPECT_EQ(r1.deviceLetter, 'R');
  R1()->value = 3300;
  ASSERT_EQ(ParamRef::Access(r1, context, ParamRef::kReadValue, 0), 0);
  EXPECT_DOUBLE_EQ(r1.value, 3300);
  ParamRef off;
  off.SetText("*R1");
  EXPECT_EQ(ParamRef::Bind(off, context, 1, 0), 0);
  EXPECT_FALSE(off.bound);
  EXPECT_EQ(ParamRef::Access(off, context, ParamRef::kReadValue, 0), 0);
  EXPECT_DOUBLE_EQ(off.value, 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// What the stepping dialog's combos offer from the generated deck.
TEST_F(SteppingLookup, NameAndParameterChoicesComeFromTheCircuit) {
  const std::vector<std::string> parts = SteppingNameChoices(context, kStepComponent);
  for (const char* name : {"R1", "D1", "Q1", "V1"})
    EXPECT_NE(std::find(parts.begin(), parts.end(), name), parts.end()) << name;
  const std::vector<std::string> models = SteppingNameChoices(context, kStepModel);
  EXPECT_NE(std::find(models.begin(), models.end(), "D DM"), models.end());
  EXPECT_NE(std::find(models.begin(), models.end(), "NPN QN"), models.end());
  const std::vector<std::string> symbols = SteppingNameChoices(context, kStepSymbolic);
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "RV"), symbols.end());

  int selected = -1;
  std::vector<std::string> params =
      SteppingParameterChoices(context, kStepModel, "NPN QN", "BF", false, &selected);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(params[static_cast<std::size_t>(selected)], "BF");
  params = SteppingParameterChoices(context, kStepComponent, "R1", "Value", false, &selected);
  ASSERT_GE(selected, 0);
  EXPECT_TRUE(str_equal_nocase(params[static_cast<std::size_t>(selected)], "Value"));
  EXPECT_TRUE(SteppingParameterChoices(context, kStepSymbolic, "RV", "", false, &selected).empty());
  EXPECT_EQ(selected, -1);
}

// The value the dialog's defaults start from, read without changing it.
TEST_F(SteppingLookup, RowValuesForTheDefaults) {
  SteppingRowValue value = ReadSteppingRowValue(context, kStepModel, "NPN QN", "BF");
  EXPECT_DOUBLE_EQ(value.value, 100);
  EXPECT_GE(value.paramIndex, 0);
  EXPECT_EQ(value.modelType, ModelTypeIndex("NPN"));
  value = ReadSteppingRowValue(context, kStepComponent, "R1", "Value");
  EXPECT_DOUBLE_EQ(value.value, 2000);
  EXPECT_EQ(value.paramIndex, -1);
  EXPECT_DOUBLE_EQ(R1()->value, 2000);
  EXPECT_EQ(ReadSteppingRowValue(context, kStepComponent, "R9", "Value").value, kNotGiven);
}

}  // namespace
}  // namespace orvx
