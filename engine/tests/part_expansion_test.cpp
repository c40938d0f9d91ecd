// Sources, switches, lines, probes and display parts become device records
// with their auxiliary devices; the expansion table covers every type.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/analog_led_type.h"
#include "core/errors/result_codes.h"
#include "engine/context/define_table.h"
#include "engine/context/run_messages.h"
#include "engine/context/stability_probe.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/display_parts.h"
#include "engine/gen/expansion.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/lines.h"
#include "engine/gen/probes.h"
#include "engine/gen/switches.h"
#include "engine/gen/type_table.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/part_fixture.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;
using testing_support::MessageStem;
using testing_support::Records;

// Fixture for the tests below. It gives the base fixture's context a definitions table, a loaded
// model catalog and one named node. The tests then call a Generate function on a part and read
// back the records it appended, the binding to the part and the error text.
class PartExpansion : public testing_support::PartFixture {
 protected:
  void SetUp() override {
    PartFixture::SetUp();
    // The link is set in both directions because the table keeps a pointer to the context and the
    // context a pointer to the table. The table is a member of the fixture, so it outlives the
    // test body that generates through it.
    table.context = &context;
    context.definitions = &table;
    // The type table is filled before the model tables are prepared. Tests that read .MODEL text
    // or look parameters up by name depend on both.
    InitModelTypeTable();
    PrepareModelTables();
    // Node 3 is entered by hand as an analog node. The analog state test later puts its only pin
    // there.
    context.nodeNames.entries.push_back({"3", 3, 1, 0, kNodeClassAnalog});
  }
  void TearDown() override {
    // The probe test installs a provider that captures a local variable by reference. That local
    // is gone by now, so the provider must be removed before another test can call it.
    SetStabilitySettingsProvider(nullptr);
    // The model records belong to the context, so they are freed while it is still in place,
    // before the base fixture takes its turn.
    FreeModelRecords(context);
    PartFixture::TearDown();
  }
  // A .MODEL statement read into the current list.
  void Model(const char* text) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int entry = -1;
    // An ASSERT in a void helper leaves only the helper, not the calling test. After a failed read
    // the test goes on without the model, and later failures may be mere consequences of this one.
    ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &entry), 0) << LastError();
  }
  // The auxiliary device of an owner by its name.
  template <class Record>
  Record* Aux(int family, CDevice* owner, const char* name) {
    // The list may hold empty slots, hence the test of r before its fields are read. The first
    // record with both this owner and this exact name is returned. A null result is a valid
    // answer, and the probe test uses it to show that a device was not made.
    for (Record* r : Records<Record>(context, family))
      if (r && r->owner == owner && r->name == name) return r;
    return nullptr;
  }
  // Compares by message id rather than by literal text, so a test does not repeat the wording of
  // the message.
  bool Reported(int id) const { return Contains(LastError(), MessageStem(id)); }

  CDefineTable table;
};

TEST_F(PartExpansion, SwitchControlText) {
  const struct {
    const char* value;
    int kind;
    double a, b, on, off;
  } cases[] = {
      {"V,1", 2, 1, 1e30, 1 / 0.001, 1 / 1e9},
      {"T, 1m, 2m, 10, 1k", 1, 1e-3, 2e-3, 0.1, 1e-3},
      {"I,max(1,2),0,0,0", 3, 2, 0, 1000, 1e-9},  // a comma inside brackets does not split
  };
  for (const auto& c : cases) {
    ComponentItem* part = Part("SW1", kTypeSwitch, {{kAttrIdValue, c.value}});
    ASSERT_EQ(GenerateSwitch(context, *part), 0) << c.value << ": " << LastError();
    // The new record is appended to its family's list, so back() is the one just generated,
    // although the rows all use the name SW1.
    auto* s = Records<CSwitchRecord>(context, kFamSwitch).back();
    EXPECT_EQ(s->controlKind, c.kind) << c.value;
    EXPECT_DOUBLE_EQ(s->thresholdA, c.a) << c.value;
    EXPECT_DOUBLE_EQ(s->thresholdB, c.b) << c.value;
    EXPECT_DOUBLE_EQ(s->closedConductance, c.on) << c.value;
    EXPECT_DOUBLE_EQ(s->openConductance, c.off) << c.value;
    // Control on pins 3 and 4, switched path on pins 1 and 2.
    EXPECT_EQ((std::vector<int>{s->controlPlus, s->controlMinus, s->node1, s->node2}),
              (std::vector<int>{3, 4, 1, 2}));
    // Linked without registering the name: the same name may come again.
    EXPECT_EQ(FindPartBinding(context, part)->device, s);
  }
  // Refused are an empty text, a lower-case v, an unknown letter, a missing threshold, and three
  // or six fields. The accepted rows above have two or five.
  for (const char* bad : {"", "v,1", "X,1", "V,1,1", "V", "V,1,2,3,4,5"}) {
    // Cleared on each pass so that the message found below comes from this value and not from the
    // one before it.
    host.errorWindow.clear();
    EXPECT_EQ(GenerateSwitch(context, *Part("SW2", kTypeSwitch, {{kAttrIdValue, bad}})), kErrAlreadyReported)
        << bad;
    EXPECT_TRUE(Reported(kMsgSwitchValue)) << bad << ": " << LastError();
  }
}

// Freeing the devices takes the parts' bindings to them along: a lookup
// until the next generation finds none (it read a freed record before).
TEST_F(PartExpansion, FreedDevicesLeaveNoBindings) {
  ComponentItem* part = Part("SW1", kTypeSwitch, {{kAttrIdValue, "V,1"}});
  ASSERT_EQ(GenerateSwitch(context, *part), 0) << LastError();
  // Shows that the binding existed, so the null result after FreeDevices can only come from the
  // freeing.
  ASSERT_NE(FindPartBinding(context, part), nullptr);
  context.FreeDevices(0);
  EXPECT_EQ(FindPartBinding(context, part), nullptr);
}

TEST_F(PartExpansion, SampleAndHoldAndTimer) {
  // S1 has an input but neither a period nor a sampling expression, and is refused. S2 gives only
  // a period and S3 only an expression, so either one is enough.
  EXPECT_EQ(GenerateSampleAndHold(context, *Part("S1", kTypeSampleAndHold, {{kAttrIdInputExpr, "V(1)"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgSampleWithoutSampling));
  ASSERT_EQ(GenerateSampleAndHold(context, *Part("S2", kTypeSampleAndHold,
                                                 {{kAttrIdInputExpr, "V(1)"}, {kAttrIdPeriod, "1u"}})),
            0)
      << LastError();
  auto* sh = Records<CSampleHoldRecord>(context, kFamSampleAndHold).back();
  EXPECT_EQ(sh->expressions[0].text, "V(1)");
  EXPECT_DOUBLE_EQ(sh->period, 1e-6);
  EXPECT_DOUBLE_EQ(sh->precision, kDefaultSampleHoldPrecision);
  // S2 was generated before this option was set and got the built-in precision. The option is read
  // during generation, so S3 takes 1e-3.
  context.options.SANDH_PRECISION = 1e-3;
  ASSERT_EQ(
      GenerateSampleAndHold(context, *Part("S3", kTypeSampleAndHold,
                                           {{kAttrIdInputExpr, "V(1)"}, {kAttrIdSampleExpr, "V(2)>1"}})),
      0);
  EXPECT_DOUBLE_EQ(Records<CSampleHoldRecord>(context, kFamSampleAndHold).back()->precision, 1e-3);

  EXPECT_EQ(GenerateTimer(context, *Part("T1", kTypeTimer, {})), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgTimerWithoutInput));
  ASSERT_EQ(GenerateTimer(context, *Part("T2", kTypeTimer,
                                         {{kAttrIdTimerInput, "V(1)>2"},
                                          {kAttrIdElapsedScale, "1"},
                                          {kAttrIdIncrement, "1"},
                                          {kAttrIdInitial, "0"},
                                          {kAttrIdMin, "0"},
                                          {kAttrIdMax, "10"}})),
            0)
      << LastError();
  auto* timer = Records<CTimerRecord>(context, kFamTimer).back();
  EXPECT_EQ(timer->expression.text, "V(1)>2");
  EXPECT_EQ(timer->maximum, 10);
  // The three timer outputs are auxiliary sources owned by the timer, each from its own pin to
  // node 0: ElapsedTime on pin 1, Cnt on pin 2, LastTime on pin 3. The order of the names here is
  // therefore the order of the pins.
  const char* names[3] = {"ElapsedTime", "Cnt", "LastTime"};
  for (int i = 0; i < 3; ++i) {
    auto* v = Aux<CSpiceSourceRecord>(kFamSpiceSource, timer, names[i]);
    ASSERT_NE(v, nullptr) << names[i];
    EXPECT_EQ((std::vector<int>{v->node1, v->node2, v->sourceKind}), (std::vector<int>{i + 1, 0, 30}));
  }
}

TEST_F(PartExpansion, IndependentSources) {
  ASSERT_EQ(GenerateBattery(context, *Part("B1", kTypeBattery, {{kAttrIdValue, "9"}})), 0) << LastError();
  ASSERT_EQ(GenerateIsource(context, *Part("I1", kTypeIsource, {{kAttrIdValue, "1m"}})), 0);
  ASSERT_EQ(GenerateSpiceSource(context, *Part("V2", kTypeVSpice, {{kAttrIdValue, "DC\t2\tAC\t1"}})), 0)
      << LastError();
  ASSERT_EQ(GenerateAnalogState(context, *Part("A1", kTypeAnalogState, {{kAttrIdValue, "1"}}, {3})), 0);
  auto sources = Records<CIndependentSourceRecord>(context, kFamSpiceSource);
  ASSERT_EQ(sources.size(), 4u);
  // A part is bound under the type number of the source it became, not under its own: the battery
  // counts as 30 and the current source as 11. The pulse source at the end of this test differs
  // and is bound under its own type.
  EXPECT_EQ(
      (std::vector<int>{
          FindPartBinding(context, parts[0])->typeNumber, FindPartBinding(context, parts[1])->typeNumber,
          FindPartBinding(context, parts[2])->typeNumber, FindPartBinding(context, parts[3])->typeNumber}),
      (std::vector<int>{30, 11, 30, 30}));
  EXPECT_EQ(sources[0]->description.dc, 9);
  EXPECT_EQ(sources[1]->sourceKind, 11);
  EXPECT_EQ(sources[2]->description.acMagnitude, 1);
  // The state part has a single pin, so the generator itself supplies node 0 as the second node.
  EXPECT_EQ((std::vector<int>{sources[3]->node1, sources[3]->node2}), (std::vector<int>{3, 0}));
  EXPECT_EQ(context.generation.groundFound, 1);
  // Two numbers with a blank between them do not form one value, so the battery is refused rather
  // than read as 1.
  EXPECT_EQ(GenerateBattery(context, *Part("B2", kTypeBattery, {{kAttrIdValue, "1 1"}})),
            kErrAlreadyReported);

  // A sine source with the default RS of 1 milliohm gets "_plus" and a
  // series resistor; RS = 0 puts the source on pin 1.
  ASSERT_EQ(GenerateSineSource(context, *Part("VS1", kTypeSineSource, {})), 0) << LastError();
  auto* sine = Records<CSineSourceRecord>(context, kFamSineSource).back();
  auto* rs = Aux<CResistorRecord>(kFamResistor, sine, "RS");
  ASSERT_NE(rs, nullptr);
  EXPECT_DOUBLE_EQ(rs->resistance, 0.001);
  EXPECT_EQ(NodeName(sine->node1), "VS1_plus");
  EXPECT_EQ((std::vector<int>{rs->node1, rs->node2}), (std::vector<int>{1, sine->node1}));
  Model(".MODEL NORS SIN(RS=0)");
  ASSERT_EQ(GenerateSineSource(context, *Part("VS2", kTypeSineSource, {{kAttrIdModel, "NORS"}})), 0)
      << LastError();
  EXPECT_EQ(Records<CSineSourceRecord>(context, kFamSineSource).back()->node1, 1);
  ASSERT_EQ(GeneratePulseSource(context, *Part("VP", kTypePulseSource, {})), 0) << LastError();
  EXPECT_EQ(FindPartBinding(context, parts.back())->typeNumber, kTypePulseSource);
}

TEST_F(PartExpansion, FileSourcesRoundTheirCounts) {
  ASSERT_EQ(
      GenerateUserSource(
          context, *Part("U1", kTypeUserSource,
                         {{kAttrIdFile, "a.usr"}, {kAttrIdRepeat, "2.5"}, {kAttrIdExpression, "F1*2"}})),
      0)
      << LastError();
  auto* user = Records<CUserSourceRecord>(context, kFamUserSource).back();
  // Halves round away from zero: 2.5 becomes 3 here, and -2.5 becomes -3 for the next source.
  // Truncation or rounding to even would give 2 and -2.
  EXPECT_EQ(user->repeat, 3);
  EXPECT_EQ(user->fileName, "a.usr");
  EXPECT_EQ(user->expression, "F1*2");
  // Without an enable attribute the expression is the text 1, so the record always holds something
  // to evaluate.
  EXPECT_EQ(user->enableExpression, "1");
  ASSERT_EQ(GenerateWavSource(context, *Part("W1", kTypeWavSource,
                                             {{kAttrIdFile, "a.wav"},
                                              {kAttrIdRepeat, "-2.5"},
                                              {kAttrIdChannel, "1.5"},
                                              {kAttrIdScale, "0"},
                                              {kAttrIdEnableExpr, "V(1)>0"}})),
            0)
      << LastError();
  auto* wav = Records<CUserSourceRecord>(context, kFamWavSource).back();
  EXPECT_EQ((std::vector<int>{wav->repeat, wav->channel}), (std::vector<int>{-3, 2}));
  // A scale of 0 is replaced by 1, not used as a factor that would silence the source.
  EXPECT_EQ(wav->scale, 1.0);
  EXPECT_EQ(wav->enableExpression, "V(1)>0");
}

TEST_F(PartExpansion, KeywordAssignments) {
  // A keyword counts only as a whole word in the exact case with an equals sign after it, blanks
  // allowed before the sign. So TD is not found in XTD=1, in td=1, or in a text that merely ends
  // with TD.
  const struct {
    const char* text;
    const char* keyword;
    bool expected;
  } cases[] = {{"F=1G", "F", true},    {"ZO=50 NL = 0.25", "NL", true}, {"ZO=50 TD", "TD", false},
               {"XTD=1", "TD", false}, {"td=1", "TD", false},           {"LEN=1 F =2", "F", true}};
  for (const auto& c : cases) EXPECT_EQ(HasKeywordAssignment(c.text, c.keyword), c.expected) << c.text;
}

TEST_F(PartExpansion, IdealLineParameters) {
  ModelRecord model;
  model.Init(kModelTrn);
  model.Allocate(0, kModelTrn);
  model.SetDefaults();
  // Sets a value together with its mark. SetDefaults has filled the record already, so the mark is
  // what tells a value stated by the user from a default. Both arrays are indexed directly, so the
  // record has to be allocated for its type first.
  const auto given = [&](int index, double value) {
    model.ModelValues[static_cast<std::size_t>(index)] = value;
    model.ModelGiven[static_cast<std::size_t>(index)] = kGivenByUser;
  };
  given(kLineParamF, 1e9);
  given(kLineParamNL, 0.5);
  ComponentItem* part = Part("T1", kTypeTline, {});
  CIdealLineRecord line;
  line.model = &model;
  line.part = part;
  // Only F and NL: no ZO.
  EXPECT_EQ(MergeIdealLineParams(context, line), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLineNeedsZo));
  given(kLineParamZO, 50);
  ASSERT_EQ(MergeIdealLineParams(context, line), 0) << LastError();
  // TD was never given, so it is worked out as NL / F: 0.5 / 1e9 = 0.5e-9. The earlier call with
  // the same F and NL failed only for want of ZO.
  EXPECT_DOUBLE_EQ(line.td, 0.5e-9);
  EXPECT_EQ(line.zo, 50);
  // Instance values win; F = 0 cannot give TD.
  CIdealLineRecord zeroF;
  zeroF.model = &model;
  zeroF.part = part;
  zeroF.f = 0;
  // The mark makes the zero count as an instance value, which then hides the model's usable 1e9.
  // Dividing NL by it is impossible, so the merge reports an error.
  zeroF.fGiven = 1;
  EXPECT_EQ(MergeIdealLineParams(context, zeroF), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLineNeedsFrequency));
}

TEST_F(PartExpansion, TransmissionLines) {
  // The braces around the whole text are accepted, and Z0 with a digit is read as the same
  // parameter as ZO.
  ASSERT_EQ(GenerateTline(context, *Part("T1", kTypeTline, {{kAttrIdValue, "{Z0=50 TD=1n}"}})), 0)
      << LastError();
  auto* ideal = Records<CIdealLineRecord>(context, kFamTransmissionLine).back();
  EXPECT_EQ(ideal->zo, 50);
  EXPECT_DOUBLE_EQ(ideal->td, 1e-9);
  // Within each port the pins are stored in swapped order: 2 before 1, and 4 before 3. Code that
  // reads these pins must keep to that order.
  EXPECT_EQ((std::vector<int>{ideal->pins[0], ideal->pins[1], ideal->pins[2], ideal->pins[3]}),
            (std::vector<int>{2, 1, 4, 3}));
  EXPECT_EQ(NodeName(ideal->leftInner), "T1_L_INT");
  EXPECT_EQ(NodeName(ideal->rightInner), "T1_R_INT");
  ASSERT_EQ(GenerateTline(context, *Part("T2", kTypeTline, {{kAttrIdValue, "ZO=75 F=1G NL=0.25"}})), 0)
      << LastError();
  // Again TD = NL / F, here from the part's own text: 0.25 / 1e9 = 0.25e-9.
  EXPECT_DOUBLE_EQ(Records<CIdealLineRecord>(context, kFamTransmissionLine).back()->td, 0.25e-9);
  // Too short a delay for a transient run.
  EXPECT_EQ(GenerateTline(context, *Part("T3", kTypeTline, {{kAttrIdValue, "Z0=50 TD=1e-17"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLineDelayTooSmall));

  // Lossy: a bare length; R from the part's R_VALUE, else the model's; G
  // from the model.
  Model(".MODEL LOSSY TRN(R=5 L=1u G=1m C=1p)");
  ASSERT_EQ(GenerateTline(
                context, *Part("T4", kTypeTline,
                               {{kAttrIdValue, "{5*2}"}, {kAttrIdModel, "LOSSY"}, {kAttrIdRValue, "{X*2}"}})),
            0)
      << LastError();
  auto* lossy = Records<CLossyLineRecord>(context, kFamLossyLine).back();
  // The bare value is evaluated, so 5*2 gives a length of 10. The part's R expression is kept as
  // text and displaces the model's R of 5, while G, which the part does not mention, comes from
  // the model.
  EXPECT_EQ(lossy->length, 10);
  EXPECT_EQ(lossy->parameters[kLineR].expression.text, "{X*2}");
  EXPECT_EQ(lossy->values[kLineR], 1.0);
  EXPECT_DOUBLE_EQ(lossy->values[kLineG], 1e-3);
  ASSERT_EQ(GenerateTline(context,
                          *Part("T5", kTypeTline, {{kAttrIdValue, "LEN=2 C=3p"}, {kAttrIdModel, "LOSSY"}})),
            0)
      << LastError();
  // Each parameter is resolved on its own: C=3p in the text beats the model's 1p, while R is not
  // in the text and stays at the model's 5.
  lossy = Records<CLossyLineRecord>(context, kFamLossyLine).back();
  EXPECT_EQ((std::vector<double>{lossy->length, lossy->values[kLineR], lossy->values[kLineC]}),
            (std::vector<double>{2, 5, 3e-12}));
  // Both ZO and Z0 in the text: lossy, whatever else it says.
  ASSERT_EQ(
      GenerateTline(context, *Part("T6", kTypeTline, {{kAttrIdValue, "ZO Z0 F=1"}, {kAttrIdModel, "LOSSY"}})),
      kErrAlreadyReported);
  // T6 failed, yet its record stays in the lossy list beside those of T4 and T5. The count of
  // three is what shows that the text took the lossy path.
  EXPECT_EQ(Records<CLossyLineRecord>(context, kFamLossyLine).size(), 3u);
}

TEST_F(PartExpansion, OnlyTheNamedProbeInjects) {
  // The provider returns the address of this local, so generation can write to it and later
  // changes made here are seen without installing the provider again. The method Bode is not one
  // that is kept, and it is overwritten with Tian.
  StabilityProbeSettings settings{"P1", "Bode"};
  SetStabilitySettingsProvider([&](CThread&) { return &settings; });
  // The part is p1 and the settings say P1, so the comparison ignores case. The active name
  // afterwards has the settings' spelling, while the inner node takes the part's and becomes
  // p1_ol.
  ASSERT_EQ(GenerateLoopGainProbe(context, *Part("p1", kTypeLoopGainProbe, {})), 0) << LastError();
  ASSERT_EQ(GenerateLoopGainProbe(context, *Part("P2", kTypeLoopGainProbe, {})), 0) << LastError();
  auto probes = Records<CLoopGainProbeRecord>(context, kFamLoopGainProbe);
  EXPECT_EQ(settings.method, kProbeMethodTian);
  EXPECT_EQ(context.generation.probeActive, 1);
  EXPECT_EQ(context.generation.activeProbeName, "P1");
  CLoopGainProbeRecord* active = probes[0];
  EXPECT_EQ(NodeName(active->injectionNode), "p1_ol");
  auto* vinj = Aux<CSpiceSourceRecord>(kFamSpiceSource, active, "Vinj");
  auto* iinj = Aux<CSpiceSourceRecord>(kFamSpiceSource, active, "Iinj");
  auto* vol = Aux<CSpiceSourceRecord>(kFamSpiceSource, active, "Vol");
  ASSERT_TRUE(vinj && iinj && vol);
  const int ol = active->injectionNode;
  // In the active probe the path from pin 1 to pin 2 runs through Vinj, the inner node and Vol,
  // with Iinj between node 0 and the inner node. The other probe has no inner node in its path,
  // and its Vol joins pins 1 and 2 directly.
  EXPECT_EQ((std::vector<int>{vinj->node1, vinj->node2, iinj->node1, iinj->node2, iinj->sourceKind,
                              vol->node1, vol->node2}),
            (std::vector<int>{ol, 1, 0, ol, 11, ol, 2}));
  CLoopGainProbeRecord* passive = probes[1];
  EXPECT_EQ(Aux<CSpiceSourceRecord>(kFamSpiceSource, passive, "Vinj"), nullptr);
  auto* plain = Aux<CSpiceSourceRecord>(kFamSpiceSource, passive, "Vol");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ((std::vector<int>{plain->node1, plain->node2}), (std::vector<int>{1, 2}));
  // Middlebrook is kept.
  settings = {"P3", kProbeMethodMiddlebrook};
  ASSERT_EQ(GenerateLoopGainProbe(context, *Part("P3", kTypeLoopGainProbe, {})), 0);
  EXPECT_EQ(settings.method, kProbeMethodMiddlebrook);
  // The active name follows the latest match, so generating P3 replaces P1 within the same
  // generation.
  EXPECT_EQ(context.generation.activeProbeName, "P3");
}

TEST_F(PartExpansion, RelaysReadSwitchModelsOfTheirOwn) {
  for (const char* name : {"K1", "K2"}) {
    ASSERT_EQ(GenerateRelay(context, *Part(name, kTypeRelay,
                                           {{kAttrIdLin, "1m"},
                                            {kAttrIdIon, "10m"},
                                            {kAttrIdIoff, "5m"},
                                            {kAttrIdRon, "0.1"},
                                            {kAttrIdRoff, "1e6"},
                                            {kAttrIdRin, "100"}})),
              0)
        << LastError();
  }
  auto relays = Records<CRelayRecord>(context, kFamRelay);
  ASSERT_EQ(relays.size(), 2u);
  // The contact is held through a more general pointer, so it is cast before its model can be
  // read. A contact of another kind gives null and stops the test at the assertion below.
  auto* w1 = dynamic_cast<CSWSwitchRecord*>(relays[0]->contact);
  auto* w2 = dynamic_cast<CSWSwitchRecord*>(relays[1]->contact);
  ASSERT_TRUE(w1 && w2 && w1->model && w2->model);
  // Two relays with equal attributes still get separate models. The generated names end in a
  // running number, 1 and then 2, so the second relay cannot pick up the first one's record.
  EXPECT_NE(w1->model, w2->model);
  EXPECT_TRUE(Contains(w1->model->scopedName, "$$$_$$$_WW_$_$_$1")) << w1->model->scopedName;
  EXPECT_TRUE(Contains(w2->model->scopedName, "$$$_$$$_WW_$_$_$2")) << w2->model->scopedName;
  EXPECT_DOUBLE_EQ(w1->model->ModelValues[static_cast<std::size_t>(ModelParamIndex(kModelIswitch, "ION"))],
                   10e-3);
  // The contact follows the coil's sense source; coil on pins 3 and 4.
  EXPECT_EQ(w1->controlSource, relays[0]->sense[0]);
  auto* v1 = dynamic_cast<CSpiceSourceRecord*>(relays[0]->sense[0]);
  EXPECT_EQ(v1->node1, 3);
  auto* coil = Aux<CInductorRecord>(kFamInductor, relays[0], "L");
  ASSERT_NE(coil, nullptr);
  EXPECT_DOUBLE_EQ(coil->inductance, 1e-3);
  EXPECT_EQ(Aux<CResistorRecord>(kFamResistor, relays[0], "R")->node2, 4);
}

TEST_F(PartExpansion, MetersSwitchesAndLights) {
  ASSERT_EQ(GenerateAnimatedMeter(context, *Part("M1", kTypeAnimatedMeter,
                                                 {{kAttrIdAmpsOrVolts, "amps"},
                                                  {kAttrIdScale, "m"},
                                                  {kAttrIdAutoscale, "ON"},
                                                  {kAttrIdLow, "0"},
                                                  {kAttrIdHigh, "1"}})),
            0)
      << LastError();
  ASSERT_EQ(GenerateAnimatedMeter(context, *Part("M2", kTypeAnimatedMeter,
                                                 {{kAttrIdAmpsOrVolts, "Amps"},
                                                  {kAttrIdInputResistance, "5"},
                                                  {kAttrIdLow, "0"},
                                                  {kAttrIdHigh, "1"}})),
            0);
  ASSERT_EQ(GenerateAnimatedMeter(
                context, *Part("M3", kTypeAnimatedMeter,
                               {{kAttrIdAmpsOrVolts, "Volts"}, {kAttrIdLow, "0"}, {kAttrIdHigh, "1"}})),
            0);
  auto meters = Records<CDisplayRecord>(context, kFamAnimatedMeter);
  // An ammeter without a given resistance gets 0.001 ohm and a voltmeter 1e12, so neither disturbs
  // the circuit much. M2 shows that a given 5 wins over the default. The lower-case amps of M1 is
  // accepted too.
  EXPECT_DOUBLE_EQ(Aux<CResistorRecord>(kFamResistor, meters[0], "R")->resistance, 0.001);
  EXPECT_DOUBLE_EQ(Aux<CResistorRecord>(kFamResistor, meters[1], "R")->resistance, 5);
  EXPECT_DOUBLE_EQ(Aux<CResistorRecord>(kFamResistor, meters[2], "R")->resistance, 1e12);
  // The scale and autoscale settings are written to the part's display object, not just to the
  // engine record. parts[0] is M1 because the fixture keeps parts in the order they were made.
  auto* display = dynamic_cast<MeterState*>(parts[0]->DisplayObject());
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->scale, "m");
  EXPECT_TRUE(display->autoscale);
  EXPECT_EQ(GenerateAnimatedMeter(context, *Part("M4", kTypeAnimatedMeter, {{kAttrIdScale, "+"}})),
            kErrAlreadyReported);

  ASSERT_EQ(
      GenerateSpdtSwitch(context, *Part("S1", kTypeSpdtSwitch,
                                        {{kAttrIdState, "up"}, {kAttrIdRon, "0.01"}, {kAttrIdRoff, "1e8"}})),
      0)
      << LastError();
  auto* spdt = Records<CAnimatedSwitchRecord>(context, kFamSpdtSwitch).back();
  auto* r1 = Aux<CResistorRecord>(kFamResistor, spdt, "R1");
  // In the up position R1 is the closed path with RON, 0.01, and R2 the open one with ROFF, 1e8.
  // Both resistors exist in either position, and only their values tell which way the switch
  // stands.
  EXPECT_DOUBLE_EQ(r1->resistance, 0.01);
  EXPECT_DOUBLE_EQ(Aux<CResistorRecord>(kFamResistor, spdt, "R2")->resistance, 1e8);
  EXPECT_EQ(NodeName(r1->node1), "S1_R1_INT");
  EXPECT_EQ(NodeName(r1->node2), "S1_R3_INT");
  EXPECT_EQ(Aux<CSpiceSourceRecord>(kFamSpiceSource, spdt, "V3")->node1, 3);
  EXPECT_DOUBLE_EQ(Aux<CResistorRecord>(kFamResistor, spdt, "R5")->resistance, kDefaultRNodeGnd);

  ASSERT_EQ(
      GenerateSpstSwitch(context, *Part("S2", kTypeSpstSwitch,
                                        {{kAttrIdState, "Open"}, {kAttrIdRon, "1"}, {kAttrIdRoff, "2"}})),
      0);
  EXPECT_DOUBLE_EQ(
      Aux<CResistorRecord>(kFamResistor, Records<CAnimatedSwitchRecord>(context, kFamSpstSwitch).back(), "R1")
          ->resistance,
      2);
  // Set only after the SPDT switch was checked, because that check expects the default resistance
  // from node to ground. The traffic light generated next picks up the new 1e6.
  context.options.R_NODE_GND = 1e6;
  ASSERT_EQ(GenerateTrafficLight(context, *Part("L1", kTypeTrafficLight, {{kAttrIdTurnOnVoltages, "2"}})), 0);
  auto* light = Records<CTrafficLightRecord>(context, kFamTrafficLight).back();
  EXPECT_EQ(light->turnOnVoltage, 2);
  auto* yellow = Aux<CResistorRecord>(kFamResistor, light, "R2");
  EXPECT_EQ(NodeName(yellow->node1), "L1_NodeY");
  EXPECT_DOUBLE_EQ(yellow->resistance, 1e6);

  ComponentItem* seven = Part("D7", kTypeSevenSegment, {}, {1, 2, 3, 4, 5, 6, 7});
  ASSERT_EQ(GenerateSevenSegment(context, *seven), 0);
  auto* digits = Records<CDisplayRecord>(context, kFamSevenSeg).back();
  EXPECT_EQ(digits->pins[6], 7);
  EXPECT_EQ(FindPartBinding(context, seven)->device, digits);
}

TEST_F(PartExpansion, AnalogLedCarriesItsCurrentAtItsVoltage) {
  ASSERT_EQ(GenerateAnalogLed(context, *Part("LED1", kTypeAnalogLed, {{kAttrIdColor, "RED, 2.0, 0.015"}})), 0)
      << LastError();
  auto* led = Records<CAnalogLedRecord>(context, kFamAnalogLed).back();
  ASSERT_NE(led->diode, nullptr);
  const ModelRecord* model = led->diode->model;
  ASSERT_NE(model, nullptr);
  const auto value = [&](const char* name) {
    return model->ModelValues[static_cast<std::size_t>(ModelParamIndex(kModelD, name))];
  };
  // The saturation current is chosen so that the diode carries 0.015 A at 2.0 V across the whole
  // LED. The series resistance of 0.5 takes 0.015 * 0.5 = 0.0075 V, which leaves 1.9925 V for the
  // junction, and the diode equation is solved for IS at that voltage.
  EXPECT_DOUBLE_EQ(value("IS"), 0.015 / (std::exp((2.0 - 0.0075) * 38.66377977111042) - 1));
  EXPECT_DOUBLE_EQ(value("RS"), 0.5);
  EXPECT_DOUBLE_EQ(value("CJO"), 20e-12);
  EXPECT_DOUBLE_EQ(value("RL"), 1e12);
  // The lit threshold lies 0.1 percent above the stated voltage, here 2.002 V.
  EXPECT_DOUBLE_EQ(led->litVoltage, 2.0 * 1.001);
  EXPECT_DOUBLE_EQ(led->litCurrent, 0.015);
  EXPECT_EQ(led->colourName, "RED");
  EXPECT_EQ(led->colourRef, "255");
  EXPECT_EQ(NodeName(dynamic_cast<CDiodeRecord*>(led->diode)->anode), "LED1_PLUS_INT");
  // The shared default diode model is left as it was.
  int code = 0;
  // Looking up without a name yields the default diode. Its RS must still be 0, since the 0.5
  // belongs to the LED's own model. Writing into the shared record would change every diode that
  // uses the defaults.
  const ModelRecord* defaults = FindModel(context, nullptr, kModelD, -1, false, true, &code);
  ASSERT_NE(defaults, nullptr);
  EXPECT_NE(defaults, model);
  EXPECT_DOUBLE_EQ(defaults->ModelValues[static_cast<std::size_t>(ModelParamIndex(kModelD, "RS"))], 0);
  EXPECT_EQ(GenerateAnalogLed(context, *Part("LED2", kTypeAnalogLed, {{kAttrIdColor, "RED,x+,1"}})),
            kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "COLOR")) << LastError();
}

TEST_F(PartExpansion, MotorSpeedSource) {
  ASSERT_EQ(
      GenerateDcMotor(context, *Part("MOT", kTypeDcMotor,
                                     {{kAttrIdRpspv, "3"}, {kAttrIdRmotor, "2"}, {kAttrIdLmotor, "1m"}})),
      0)
      << LastError();
  auto* motor = Records<CMotorRecord>(context, kFamMotor).back();
  auto* speed = dynamic_cast<CFunctionSourceRecord*>(motor->speed);
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->name, "NFVVelocity");
  // The speed is a voltage on pin 3 against node 0, formed as text from the motor's terminal
  // voltage times RPSPV, here 3.
  EXPECT_EQ(speed->expression.text, "V(1,2)*3");
  EXPECT_EQ((std::vector<int>{speed->plus, speed->minus, speed->typeNumber}), (std::vector<int>{3, 0, 37}));
  // The auxiliary source points back to the motor's own part, so it can be traced to what was
  // drawn.
  EXPECT_EQ(speed->part, parts.back());
  EXPECT_EQ(dynamic_cast<MotorState*>(parts.back()->DisplayObject())->rpspv, 3);
}

TEST_F(PartExpansion, EveryTypeHasItsExpansion) {
  std::set<int> seen;
  for (const ExpansionRow& row : ExpansionTable()) {
    // insert reports false for a number already present, so a type listed twice fails here. The
    // same set is used for the list of types without expansion, which also catches a type in both
    // lists.
    EXPECT_TRUE(seen.insert(row.type).second) << row.type;
    EXPECT_EQ(ComponentTypeRow(row.type).generate, row.op) << "type " << row.type;
  }
  for (int type : TypesWithoutExpansion()) {
    EXPECT_TRUE(seen.insert(type).second) << type;
    EXPECT_EQ(ComponentTypeRow(type).generate, GenerateOp::kNone) << "type " << type;
  }
  // With 155 distinct integers, a lowest of 1 and a highest of 155, no number in between can be
  // missing.
  EXPECT_EQ(seen.size(), 155u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 155);
  const struct {
    int type, bound;
  } bound[] = {
      {1, 30}, {21, 11}, {129, 30}, {12, kNotBound}, {127, kNotBound}, {131, 31}, {148, kBoundElsewhere}};
  for (const auto& b : bound) EXPECT_EQ(FindExpansionRow(b.type)->boundAs, b.bound) << b.type;
  // Type 18 is counted above but has no row, so it must come from the list without expansion.
  // Callers of the lookup have to expect null for such types.
  EXPECT_EQ(FindExpansionRow(18), nullptr);
  // The sources, switches, lines, probes, macros and display parts have
  // their callbacks once installed.
  InstallSourceSwitchLineHandlers();
  for (int type : {1,   11,  12,  13,  15,  16,  17,  21,  22,  30,  49,  115, 116, 125, 127,
                   129, 135, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 154, 155})
    EXPECT_NE(FindGenerateHandler(FindExpansionRow(type)->op), nullptr) << type;
}

TEST_F(PartExpansion, AnalogLedTypeFieldsAndDefaults) {
  ComponentItem& part = *Part("LED", kTypeAnalogLed, {{kAttrIdColor, " GREEN , 2.2 , 20m "}});
  AnalogLedType type = AnalogLedType::FromPart(&part);
  // Blanks around the fields are trimmed and the values stay as text, so 20m is not evaluated
  // here. With only three fields present, resistance and capacitance fall back to .5ohm and 20pF.
  EXPECT_EQ((std::vector<std::string>{type.name, type.voltage, type.current, type.resistance, type.capacitance}),
            (std::vector<std::string>{"GREEN", "2.2", "20m", ".5ohm", "20pF"}));
  // The name does not choose the colour: GREEN without a colour reference still gives 255.
  EXPECT_EQ(type.colour, 255u);
  SetAttribute(&part, static_cast<AttributeId>(kAttrIdColor), "BLUE,3,1m,2,5p");
  SetAttribute(&part, static_cast<AttributeId>(kAttrIdColorRef), "#0000FF");
  type = AnalogLedType::FromPart(&part);
  EXPECT_EQ((std::vector<std::string>{type.resistance, type.capacitance}), (std::vector<std::string>{"2", "5p"}));
  // The reference is written red, green, blue, but the number holds red in its lowest byte. So
  // #0000FF, pure blue, becomes 0xFF0000, and 255 stands for red.
  EXPECT_EQ(type.colour, 0xFF0000u);
}

}  // namespace
}  // namespace orvx
