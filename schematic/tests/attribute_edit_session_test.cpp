#include "schematic/model_dialogs/attribute_edit_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/edit_mark.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/mem/mem.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/gen/subckt_reader.h"
#include "expr/tests/calculator_expressions.h"
#include "schematic/model_dialogs/attribute_change.h"
#include "schematic/model_dialogs/attribute_presets.h"
#include "schematic/model_dialogs/macro_source.h"
#include "schematic/model_dialogs/statement_text.h"

namespace orvx {
namespace {

// A circuit with parts of a few component types, each made with the
// attributes given ("NAME=value").
struct Circuit {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  std::vector<std::unique_ptr<ComponentDef>> defs;

  ComponentItem* Add(int type, const std::vector<std::pair<std::string, std::string>>& attributes) {
    auto def = std::make_unique<ComponentDef>();
    def->type = type;
    def->name = ComponentTypeRow(type).name;
    ComponentItem* part = doc->circuit.NewComponent();
    part->definition = def.get();
    part->place.macroInstance = 1;
    for (const auto& [name, value] : attributes) {
      AttributeNode* node = AddAttribute(part);
      Set(node, LookupAttributeIndex(name.c_str()), value.c_str());
      if (name == " WARNING") node->displayFlags |= kAttrWarningText;
    }
    defs.push_back(std::move(def));
    return part;
  }
};

// The part's attribute list as one line.
std::string Listed(const DrawingItem* item) {
  std::string out;
  for (CNode* n = item->attributes.head; n; n = n->next) {
    auto* a = static_cast<AttributeNode*>(n);
    const char* name = GetAttributeName(a->identity);
    out += std::string(out.empty() ? "" : " ") + (name ? name : "?") + "=" + (a->value ? a->value : "");
  }
  return out;
}

int RowNamed(const AttributeEditSession& s, const std::string& name) {
  for (int r = 0; r < s.RowCount(); ++r)
    if (s.RowName(r) == name) return r;
  return -1;
}

TEST(AttributeEditSession, RowsSkipHiddenNodesAndShowFlatTexts) {
  Circuit c;
  const std::string longValue(400, 'x');
  ComponentItem* r = c.Add(
      kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k\r\n2k"}, {" WARNING", "w"}, {"FREQ", longValue}});
  AttributeEditSession s(c.doc.get(), r);
  ASSERT_EQ(s.RowCount(), 3);
  const std::vector<std::string> rows = s.RowTexts();
  EXPECT_EQ(rows[0], "PART=R1");
  EXPECT_EQ(rows[1], "RESISTANCE=1k  2k");
  EXPECT_EQ(rows[2].size(), kAttrRowTextLimit);
  EXPECT_EQ(s.RowToNode(3), nullptr);
  EXPECT_EQ(s.RowToNode(-1), nullptr);
  // A resistor's model is optional: its value row comes first.
  EXPECT_EQ(s.InitialRow(), 1);
  // A hidden attribute to select points past the last row.
  AttributeNode* warning = FindAttribute(r, kAttrIdWarning);
  AttributeEditSession hidden(c.doc.get(), r, warning);
  EXPECT_EQ(hidden.AttributeToSelect(), 3);
}

TEST(AttributeEditSession, TypedValuesTakeTheirAllowedForms) {
  Circuit c;
  ComponentItem* meter = c.Add(kTypeAnimatedMeter, {{"PART", "M1"},
                                                    {"AMPS OR VOLTS", "Volts"},
                                                    {"ANALOG OR DIGITAL", "Analog"},
                                                    {"SCALE", "K"},
                                                    {"AUTOSCALE", "Off"},
                                                    {"INPUT_RESISTANCE", "1e6"}});
  AttributeEditSession m(c.doc.get(), meter);
  const int volts = RowNamed(m, "AMPS OR VOLTS");
  const int scale = RowNamed(m, "SCALE");
  struct Step {
    int row;
    const char* typed;
    const char* listed;
  };
  const Step meterSteps[] = {
      // Only the letter case: the input resistance stays.
      {volts, "volts",
       "PART=M1 AMPS OR VOLTS=volts ANALOG OR DIGITAL=Analog SCALE=K AUTOSCALE=Off INPUT_RESISTANCE=1e6"},
      {volts, " Amps ",
       "PART=M1 AMPS OR VOLTS=Amps ANALOG OR DIGITAL=Analog SCALE=K AUTOSCALE=Off INPUT_RESISTANCE="},
      {scale, "meg",
       "PART=M1 AMPS OR VOLTS=Amps ANALOG OR DIGITAL=Analog SCALE=meg AUTOSCALE=Off INPUT_RESISTANCE="},
      {scale, "M",
       "PART=M1 AMPS OR VOLTS=Amps ANALOG OR DIGITAL=Analog SCALE=None AUTOSCALE=Off INPUT_RESISTANCE="},
      {RowNamed(m, "ANALOG OR DIGITAL"), "Digital",
       "PART=M1 AMPS OR VOLTS=Amps ANALOG OR DIGITAL=Digital SCALE=None AUTOSCALE=On INPUT_RESISTANCE="},
  };
  for (const Step& step : meterSteps) {
    m.CheckValueChoice(step.row, step.typed, false);
    EXPECT_EQ(Listed(&m.Work()), step.listed) << step.typed;
  }
  // A digital meter offers no scales; the schematic part is untouched.
  EXPECT_TRUE(m.ValueChoices(scale).empty());
  EXPECT_EQ(
      Listed(meter),
      "PART=M1 AMPS OR VOLTS=Volts ANALOG OR DIGITAL=Analog SCALE=K AUTOSCALE=Off INPUT_RESISTANCE=1e6");

  ComponentItem* sw = c.Add(kTypeDpstSwitch, {{"PART", "S1"}, {"STATE", "Open"}});
  ComponentItem* led = c.Add(kTypeAnalogLed, {{"PART", "D1"}, {"COLOR", "Red"}, {"GATE", ""}});
  ComponentItem* d = c.Add(5, {{"PART", "D2"}, {"MODEL", "D1N4148"}});
  AttributeEditSession s(c.doc.get(), sw), l(c.doc.get(), led), dio(c.doc.get(), d);
  struct Choice {
    AttributeEditSession* session;
    const char* row;
    const char* typed;
    const char* stored;
  };
  const std::string sixty(60, 'Q'), forty8(48, 'Q');
  const Choice choices[] = {
      {&s, "STATE", "closed", "closed"},
      {&s, "STATE", "ajar", "Open"},
      {&l, "GATE", "bx", "B"},
      {&l, "GATE", "7", "A"},
      {&dio, "MODEL", "my diode.2", "mydiode2"},
      {&dio, "MODEL", sixty.c_str(), forty8.c_str()},
  };
  for (const Choice& ch : choices) {
    const int row = RowNamed(*ch.session, ch.row);
    EXPECT_EQ(ch.session->CheckValueChoice(row, ch.typed, false), ch.stored) << ch.typed;
  }
  // While a run goes on nothing is corrected or stored.
  EXPECT_EQ(s.CheckValueChoice(RowNamed(s, "STATE"), "Closed", true), "Open");
  // Typing keeps a model name up to 49 characters; leaving cuts it to 48.
  dio.ApplyValue(RowNamed(dio, "MODEL"), sixty, false);
  EXPECT_EQ(dio.RowValue(RowNamed(dio, "MODEL")).size(), 49u);
  EXPECT_TRUE(dio.AttributesChanged());
}

TEST(AttributeEditSession, ValueChoicesByAttributeAndType) {
  Circuit c;
  ComponentItem* relay = c.Add(kTypeRelay, {{"PART", "K1"}, {"BIDIRECTIONAL", "No"}, {"SMOOTHING", ""}});
  ComponentItem* r1 = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}, {"SHAPEGROUP", ""}});
  c.Add(kRowResistor, {{"PART", "R2"}, {"RESISTANCE", "2k"}});
  c.Add(kRowResistor, {{"PART", "R3"}, {"RESISTANCE", "1k"}});
  AttributeEditSession k(c.doc.get(), relay), r(c.doc.get(), r1);
  using V = std::vector<std::string>;
  EXPECT_EQ(k.ValueChoices(RowNamed(k, "BIDIRECTIONAL")), (V{"Yes", "No"}));
  EXPECT_EQ(k.ValueChoices(RowNamed(k, "SMOOTHING")), (V{"Yes", "No", "Inherit from Preferences"}));
  EXPECT_EQ(r.ValueChoices(RowNamed(r, "SHAPEGROUP")), (V{"Default", "Main"}));
  // The values of the other resistors, each once; the part name offers none.
  EXPECT_EQ(r.ValueChoices(RowNamed(r, "RESISTANCE")), (V{"1k", "2k"}));
  EXPECT_TRUE(r.ValueChoices(0).empty());
  // A part marked as being edited offers nothing.
  ComponentItem* r4 = c.Add(kRowResistor, {{"PART", "R4"}, {"RESISTANCE", "4k7"}});
  EXPECT_EQ(r.ValueChoices(RowNamed(r, "RESISTANCE")), (V{"1k", "2k", "4k7"}));
  {
    ScopedBeingEdited mark(r4);
    EXPECT_EQ(r.ValueChoices(RowNamed(r, "RESISTANCE")), (V{"1k", "2k"}));
  }
  bool fixed = false;
  std::string text = "x";
  fixed = CorrectValueChoice(kAttrIdDerivative, kTypeNfv, &text);
  EXPECT_TRUE(fixed);
  EXPECT_EQ(text, "Default");
  text = "x";
  EXPECT_FALSE(CorrectValueChoice(kAttrIdDerivative, kRowResistor, &text));
}

TEST(AttributeEditSession, PackageChoicesAndTheirOkRule) {
  Circuit c;
  ComponentItem* u1 =
      c.Add(kRowResistor, {{"PART", "R1"}, {"PACKAGE", "DIP8"}, {"GATE", ""}, {"COMPNAME", ""}});
  c.Add(kRowResistor, {{"PART", "R2"}, {"PACKAGE", "dip8"}, {"COMPNAME", "RN1"}});
  c.Add(kRowCapacitor, {{"PART", "C1"}, {"PACKAGE", "DIP8"}, {"COMPNAME", "RN1"}});
  c.Add(kRowResistor, {{"PART", "R3"}, {"PACKAGE", "0805"}, {"COMPNAME", "RN2"}});
  AttributeEditSession s(c.doc.get(), u1);
  using V = std::vector<std::string>;
  // Without package libraries nothing is listed but the circuit's own
  // package parts of the same package.
  EXPECT_TRUE(s.ValueChoices(RowNamed(s, "PACKAGE")).empty());
  EXPECT_EQ(s.ValueChoices(RowNamed(s, "COMPNAME")), (V{"RN1"}));
  s.packages.names = [](const ComponentItem&) { return V{"DIP8", "SO8", "DIP8"}; };
  s.packages.gates = [](const ComponentItem&) { return V{"A", "*", "B", "A"}; };
  s.packages.hasPinMap = [](const ComponentItem&) { return true; };
  EXPECT_EQ(s.ValueChoices(RowNamed(s, "PACKAGE")), (V{"DIP8", "SO8"}));
  EXPECT_EQ(s.ValueChoices(RowNamed(s, "GATE")), (V{"A", "B"}));
  // A package with a pin map keeps the empty GATE and COMPNAME.
  EXPECT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  EXPECT_EQ(Listed(u1), "PART=R1 PACKAGE=DIP8 GATE= COMPNAME=");
  // A new model brings its package; a package with a pin map gets the gate
  // and package-part rows.
  ComponentItem* q1 = c.Add(kRowResistor, {{"PART", "R9"}, {"MODEL", "RA"}, {"PACKAGE", ""}});
  AttributeEditSession m(c.doc.get(), q1);
  m.packages = s.packages;
  m.packages.derive = [](const ComponentItem& item) {
    return std::string(GetAttributeText(&item, kAttrIdModel)) == "RB" ? "SOT23" : "";
  };
  m.ApplyValue(RowNamed(m, "MODEL"), "RB", true);
  EXPECT_EQ(Listed(&m.Work()), "PART=R9 MODEL=RB PACKAGE=SOT23");
  m.ApplyValue(RowNamed(m, "PACKAGE"), "DIP8", true);
  EXPECT_EQ(Listed(&m.Work()), "PART=R9 MODEL=RB PACKAGE=DIP8 GATE= COMPNAME=");
  m.ApplyValue(RowNamed(m, "MODEL"), "RC", true);  // no package of its own
  EXPECT_EQ(Listed(&m.Work()), "PART=R9 MODEL=RC PACKAGE=DIP8 GATE= COMPNAME=");
  // Leaving the model row unchanged fills an empty PACKAGE.
  ComponentItem* q2 = c.Add(kRowResistor, {{"PART", "R8"}, {"MODEL", "RB"}, {"PACKAGE", ""}});
  AttributeEditSession n(c.doc.get(), q2);
  n.packages.derive = m.packages.derive;
  n.CheckValueChoice(RowNamed(n, "MODEL"), "RB", false);
  EXPECT_EQ(Listed(&n.Work()), "PART=R8 MODEL=RB PACKAGE=SOT23");
}

// A user source offers the data folders' user files and the waveforms of
// its file; a file with one waveform names it; a WAV source its channels.
TEST(AttributeEditSession, WaveformFileChoicesOfSources) {
  Circuit c;
  ComponentItem* user = c.Add(kTypeUserSource, {{"PART", "V1"}, {"FILE", "A.USR"}, {"EXPRESSION", "X"}});
  ComponentItem* wav = c.Add(kTypeWavSource, {{"PART", "V2"}, {"FILE", ""}, {"CHANNEL", "0"}});
  using V = std::vector<std::string>;
  AttributeEditSession s(c.doc.get(), user);
  // Headless: nothing to list.
  EXPECT_TRUE(s.ValueChoices(RowNamed(s, "FILE")).empty());
  s.waveformFiles.files = [](int type) { return type == kTypeUserSource ? V{"A.USR", "B.USR"} : V{"S.WAV"}; };
  s.waveformFiles.userWaveforms = [](const std::string& file) {
    return file == "A.USR" ? V{"V(OUT)", "I(R1)"} : V{"V(IN)"};
  };
  s.waveformFiles.wavChannels = [](const std::string& file) { return file == "S.WAV" ? V{"0", "1"} : V{}; };
  EXPECT_EQ(s.ValueChoices(RowNamed(s, "FILE")), (V{"A.USR", "B.USR"}));
  EXPECT_EQ(s.ValueChoices(RowNamed(s, "EXPRESSION")), (V{"V(OUT)", "I(R1)"}));
  s.ApplyValue(RowNamed(s, "FILE"), "B.USR", false);
  EXPECT_EQ(Listed(&s.Work()), "PART=V1 FILE=B.USR EXPRESSION=V(IN)");
  // Two waveforms: EXPRESSION stays as the user left it.
  s.ApplyValue(RowNamed(s, "EXPRESSION"), "V(X)", true);
  s.ApplyValue(RowNamed(s, "FILE"), "A.USR", true);
  EXPECT_EQ(Listed(&s.Work()), "PART=V1 FILE=A.USR EXPRESSION=V(X)");
  AttributeEditSession w(c.doc.get(), wav);
  w.waveformFiles = s.waveformFiles;
  EXPECT_EQ(w.ValueChoices(RowNamed(w, "FILE")), (V{"S.WAV"}));
  EXPECT_TRUE(w.ValueChoices(RowNamed(w, "CHANNEL")).empty());  // no file yet
  w.ApplyValue(RowNamed(w, "FILE"), "S.WAV", true);
  EXPECT_EQ(w.ValueChoices(RowNamed(w, "CHANNEL")), (V{"0", "1"}));
  EXPECT_EQ(Listed(wav), "PART=V2 FILE= CHANNEL=0");  // the part itself waits for OK
}

TEST(AttributeEditSession, NamesOfAddedRenamedAndDuplicatedAttributes) {
  Circuit c;
  ComponentItem* r =
      c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}, {"RESISTANCE", "2k"}, {"PACKAGE", "0805"}});
  AttributeEditSession s(c.doc.get(), r);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.RowName(s.AddAttribute()), "USER" + std::to_string(i));
  const int user3 = RowNamed(s, "USER3");
  s.RenameRow(user3, " a,b=c ");
  EXPECT_EQ(s.RowName(user3), "abc");
  // The later of two equal names (letter case aside) takes a number.
  s.RenameRow(user3, "user1");
  s.LeaveNameBox(user3, "user1");
  EXPECT_EQ(s.RowName(user3), "user11");
  // PART and the type's own attributes keep their names; a second copy of
  // one may go, PACKAGE only when not strict.
  EXPECT_FALSE(s.CanEditRow(0, false));
  EXPECT_FALSE(s.CanEditRow(1, false));
  EXPECT_TRUE(s.CanEditRow(2, false));
  EXPECT_FALSE(s.CanEditRow(3, true));
  EXPECT_TRUE(s.CanEditRow(3, false));
  EXPECT_FALSE(s.CanDeleteRow(3));
  EXPECT_FALSE(s.DeleteRow(1));
  EXPECT_TRUE(s.DeleteRow(2));
  EXPECT_EQ(Listed(&s.Work()), "PART=R1 RESISTANCE=1k PACKAGE=0805 USER1= USER2= user11=");
  // With all numbers up to 99 taken the hundredth is used.
  AttributeEditSession full(c.doc.get(), r);
  for (int i = 1; i <= 99; ++i) SetAttribute(&full.Work(), AttrName(("N" + std::to_string(i)).c_str()), "");
  AttributeNode* extra = AddAttribute(&full.Work());
  full.MakeUniqueAttributeName(extra, "N");
  EXPECT_STREQ(GetAttributeName(extra->identity), "N100");
}

// The fit buttons: the report is asked about; taken, the value's first
// field becomes the standard value and the combination is noted.
TEST(AttributeEditSession, FitToStandardValuesAsksThenTakesTheFit) {
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  testing::ScratchFolder folder;
  const std::string values = folder.Write("r.res", "Tolerance\n1%\nDigits\n1\n1.2\n1.5\nMultipliers\n1K\n");
  Circuit c;
  ComponentItem* r = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1.25k TC=0.001"}, {"FSV", values}});
  AttributeEditSession s(c.doc.get(), r);
  std::string shown;
  EXPECT_FALSE(s.FitToStandardValues(0, [&](const std::string& report) {
    shown = report;
    return false;
  }));
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(s.RowValue(1), "1.25k TC=0.001");
  EXPECT_TRUE(s.FitToStandardValues(0, [](const std::string&) { return true; }));
  EXPECT_EQ(s.RowValue(1), "1.2K TC=0.001");
  EXPECT_NE(FindAttribute(&s.Work(), kAttrIdCombination), nullptr);
  // Other kinds of parts have nothing to fit.
  AttributeEditSession d(c.doc.get(), c.Add(5, {{"PART", "D1"}}));
  EXPECT_FALSE(d.FitToStandardValues(0, [](const std::string&) { return true; }));
  Services::SetExpressions(nullptr);
}

TEST(AttributeEditSession, OkWritesTheCopyBackAndCancelLeavesThePart) {
  Circuit c;
  ComponentItem* r =
      c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}, {"GATE", ""}, {"SLIDER_ORG", "1"}});
  {
    AttributeEditSession s(c.doc.get(), r);
    s.ApplyValue(1, "4k7", false);
    s.SetItemFlag(kCheckShowPower, false);
    s.SetItemFlag(kCheckEnabled, false);
    s.Cancel();
  }
  EXPECT_EQ(Listed(r), "PART=R1 RESISTANCE=1k GATE= SLIDER_ORG=1");
  EXPECT_EQ(r->showPower, 1);
  AttributeEditSession s(c.doc.get(), r);
  s.CheckValueChoice(1, "4k7", false);
  s.SetItemFlag(kCheckShowPower, false);
  s.SetItemFlag(kCheckEnabled, false);
  s.Work().style.borderColour = 0x0000FF;
  EXPECT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  // The empty gate (no package pin map) and the slider's origin go.
  EXPECT_EQ(Listed(r), "PART=R1 RESISTANCE=4k7");
  EXPECT_EQ(r->showPower, 0);
  EXPECT_EQ(r->style.disabled, 1);
  EXPECT_EQ(r->style.borderColour, 0x0000FFu);
  EXPECT_EQ(s.WrittenBack(), 1);
}

// Memory running out while the part's attributes are copied never costs
// the part attributes: a copy cut short at opening is not written back,
// and a write-back cut short leaves the part as it was; either way OK
// keeps the dialog open.
TEST(AttributeEditSession, ACopyCutShortByMemoryIsNeverWrittenBack) {
  const std::string whole = "PART=R1 RESISTANCE=1k FREQ=";
  {
    Circuit c;
    ComponentItem* r = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}, {"FREQ", ""}});
    FailNextHeapCalls(2, 1);  // the second node, tried twice
    AttributeEditSession s(c.doc.get(), r);
    FailNextHeapCalls(0);
    EXPECT_EQ(Listed(&s.Work()), "PART=R1");
    EXPECT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Blocked);
    EXPECT_EQ(Listed(r), whole);
  }
  int blocked = 0;
  for (int skip = 0; skip < 12; ++skip) {
    Circuit c;
    ComponentItem* r = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}, {"FREQ", ""}});
    AttributeEditSession s(c.doc.get(), r);
    s.CheckValueChoice(1, "4k7", false);
    FailNextHeapCalls(2, skip);
    const AttributeEditSession::Applied result = s.ApplyChanges(kGoToNone, false);
    FailNextHeapCalls(0);
    if (result == AttributeEditSession::Applied::Blocked) {
      ++blocked;
      EXPECT_EQ(Listed(r), whole) << skip;
      EXPECT_EQ(Listed(&s.Work()), "PART=R1 RESISTANCE=4k7 FREQ=") << skip;
    } else {
      EXPECT_EQ(result, AttributeEditSession::Applied::Closed) << skip;
      EXPECT_EQ(Listed(r), "PART=R1 RESISTANCE=4k7 FREQ=") << skip;
    }
  }
  EXPECT_GT(blocked, 0);
}

// A meter written back takes its display values from the part as OK
// left it; other parts do not ask.
TEST(AttributeEditSession, MeterTakesItsScaleWhenWrittenBack) {
  Circuit c;
  ComponentItem* meter =
      c.Add(kTypeAnimatedMeter,
            {{"PART", "M1"}, {"ANALOG OR DIGITAL", "Analog"}, {"SCALE", "None"}, {"AUTOSCALE", "Off"}});
  ComponentItem* r = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}});
  std::vector<std::string> taken;
  const auto hook = [&](ComponentItem& part) {
    taken.push_back(std::string(GetAttributeText(&part, kAttrIdScale)) + " " +
                    GetAttributeText(&part, kAttrIdAutoscale));
  };
  AttributeEditSession s(c.doc.get(), meter);
  s.meterWrittenBack = hook;
  s.CheckValueChoice(RowNamed(s, "SCALE"), "K", false);
  EXPECT_TRUE(taken.empty());  // nothing before OK
  EXPECT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  EXPECT_EQ(taken, (std::vector<std::string>{"K Off"}));
  AttributeEditSession other(c.doc.get(), r);
  other.meterWrittenBack = hook;
  other.ApplyChanges(kGoToNone, false);
  EXPECT_EQ(taken.size(), 1u);
}

TEST(AttributeEditSession, MissingRequiredModelBlocksOk) {
  Circuit c;
  ComponentItem* d = c.Add(5, {{"PART", "D1"}, {"MODEL", "D1N4148"}});
  AttributeEditSession s(c.doc.get(), d);
  s.CheckValueChoice(RowNamed(s, "MODEL"), "", false);
  EXPECT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Blocked);
  EXPECT_EQ(Listed(d), "PART=D1 MODEL=D1N4148");
}

TEST(AttributeEditSession, GoToStepsPickPartsByTypeAndOrder) {
  Circuit c;
  ComponentItem* r1 = c.Add(kRowResistor, {{"PART", "R1"}});
  ComponentItem* g = c.Add(kRowGround, {});
  ComponentItem* j = c.Add(kRowJumper, {{"PART", "J1"}});
  ComponentItem* r2 = c.Add(kRowResistor, {{"PART", "R2"}});
  ComponentItem* meter = c.Add(kTypeAnimatedMeter, {{"PART", "M1"}});
  ComponentItem* lone = c.Add(kTypeRelay, {{"PART", "K1"}});
  (void)j;
  const CCirThread& k = c.doc->circuit;
  struct Case {
    ComponentItem* from;
    int goTo;
    ComponentItem* to;
  };
  const Case cases[] = {
      {r1, kGoToNextSame, r2},
      {r2, kGoToNextSame, r1},  // wraps to the first
      {r1, kGoToPrevSame, r2},  // wraps to the last
      {r2, kGoToPrevSame, r1},
      {lone, kGoToNextSame, lone},
      {r1, kGoToNextType, g},     // ground is a connection part, but looked at
      {g, kGoToNextType, meter},  // the jumper's type (20) is passed over
      {g, kGoToPrevType, r1},
      {lone, kGoToNextType, r1},  // 155 goes on to 1
      {meter, kGoToNextType, lone},
      {r1, kGoToNextType | kGoToNextSame, g},  // type before same
      {r1, kGoToNextSame | kGoToPrevSame, r2},
  };
  for (const Case& t : cases) EXPECT_EQ(PickGoToItem(k, t.from, t.goTo), t.to) << t.goTo;
  // A part marked as being edited is passed by: the walk goes on past it.
  {
    ScopedBeingEdited mark(r2);
    EXPECT_EQ(PickGoToItem(k, r1, kGoToNextSame), r1);
    EXPECT_EQ(PickGoToItem(k, r1, kGoToPrevSame), r1);
  }
  {
    ScopedBeingEdited mark(g);
    EXPECT_EQ(PickGoToItem(k, r1, kGoToNextType), meter);
  }
  EXPECT_EQ(PickGoToItem(k, r1, kGoToNextType), g);  // the mark is gone

  AttributeEditSession s(c.doc.get(), r1);
  s.ApplyValue(0, "R9", false);
  EXPECT_EQ(s.ApplyChanges(kGoToNextSame, true), AttributeEditSession::Applied::Refused);
  EXPECT_EQ(Listed(r1), "PART=R1");
  EXPECT_EQ(s.ApplyChanges(kGoToNextSame, false), AttributeEditSession::Applied::Moved);
  EXPECT_EQ(Listed(r1), "PART=R9");
  EXPECT_EQ(s.Item(), r2);
  EXPECT_EQ(Listed(&s.Work()), "PART=R2");
}

// The web link: the pattern filled with the model (a subcircuit's NAME,
// the type's name when empty) and percent-encoded; a definition's own web
// address as it is.
TEST(AttributeEditSession, WebLinkOfAPart) {
  Circuit c;
  const std::string pattern = "https://find.example/search?q=\"%s\"+\"data sheet\"";
  struct Case {
    int type;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string link;
    std::string expected;
  };
  const Case cases[] = {
      {kTypeDiode,
       {{"PART", "D1"}, {"MODEL", "1N 4148,A"}},
       "",
       "https://find.example/search?q=\"1N%204148%2CA\"%2B\"data%20sheet\""},
      {kRowSubckt,
       {{"PART", "X1"}, {"NAME", "OPA1"}, {"MODEL", "M"}},
       "",
       "https://find.example/search?q=\"OPA1\"%2B\"data%20sheet\""},
      {kRowResistor,
       {{"PART", "R1"}, {"RESISTANCE", "1k"}},
       " https://vendor.example/r ",
       "https://vendor.example/r"},
  };
  for (const Case& k : cases) {
    ComponentItem* part = c.Add(k.type, k.attributes);
    c.defs.back()->link = k.link;
    AttributeEditSession s(c.doc.get(), part);
    EXPECT_EQ(s.WebLink(pattern), k.expected) << k.type;
  }
  ComponentItem* bare = c.Add(kRowResistor, {{"PART", "R2"}});
  AttributeEditSession s(c.doc.get(), bare);
  // No model: the component type's name.
  EXPECT_EQ(s.WebLink("%s"), ComponentTypeRow(kRowResistor).name);
}

// Giving a value to other parts: the parts of the type whose value differs
// (letter case counts), never the edited one; sorted naturally; written
// into the chosen ones only.
TEST(AttributeChange, CandidatesOrderAndWrite) {
  Circuit c;
  ComponentItem* r1 = c.Add(kRowResistor, {{"PART", "R1"}, {"RESISTANCE", "1k"}});
  ComponentItem* r10 = c.Add(kRowResistor, {{"PART", "R10"}, {"RESISTANCE", "2k"}});
  ComponentItem* r2 = c.Add(kRowResistor, {{"PART", "R2"}, {"RESISTANCE", "4K7"}});
  c.Add(kRowResistor, {{"PART", "R3"}, {"RESISTANCE", "4k7"}});
  c.Add(kRowResistor, {{"PART", "R4"}});
  c.Add(kRowCapacitor, {{"PART", "C1"}, {"RESISTANCE", "1k"}});
  const AttributeId id = LookupAttributeIndex("RESISTANCE");
  std::vector<AttChangeRow> rows = AttChangeCandidates(c.doc->circuit, 0, id, "4k7", kRowResistor, r1);
  const auto names = [&] {
    std::string out;
    for (const AttChangeRow& row : rows) out += row.name + "=" + row.value + " ";
    return out;
  };
  EXPECT_EQ(names(), "R10=2k R2=4K7 ");
  const auto sortBy = [&](int column, bool descending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const AttChangeRow& a, const AttChangeRow& b) {
      return CompareAttChangeRows(a, b, column, descending) < 0;
    });
    return names();
  };
  EXPECT_EQ(sortBy(kAttChangeByPart, false), "R2=4K7 R10=2k ");  // natural order
  EXPECT_EQ(sortBy(kAttChangeByValue, false), "R10=2k R2=4K7 ");
  EXPECT_EQ(sortBy(kAttChangeByPart, true), "R10=2k R2=4K7 ");
  AttChangeSettings settings;
  ClickAttChangeColumn(settings, kAttChangeByValue);
  EXPECT_EQ(settings.column, kAttChangeByValue);
  EXPECT_FALSE(settings.descending);
  ClickAttChangeColumn(settings, kAttChangeByValue);
  EXPECT_TRUE(settings.descending);
  EXPECT_EQ(ApplyAttChange(*c.doc, {r2}, id, "4k7"), 1);
  EXPECT_EQ(Listed(r2), "PART=R2 RESISTANCE=4k7");
  EXPECT_EQ(Listed(r10), "PART=R10 RESISTANCE=2k");
}

// The remembered order and rectangle go through the settings section;
// unknown words read as the defaults.
TEST(AttributeChange, SettingsSectionRoundTrip) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path("settings.ini");
  AttChangeSettings written;
  written.descending = true;
  written.column = kAttChangeByValue;
  const std::int32_t rect[4] = {10, 20, 310, 220};
  std::copy(rect, rect + 4, written.rect);
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenOutputText(path.c_str()), 0);
    ASSERT_EQ(ExchangeAttChangeSection(file, written), 0);
    file.Close();
  }
  const auto readBack = [&](const std::string& text) {
    if (!text.empty()) {
      std::FILE* out = std::fopen(path.c_str(), "wb");
      std::fputs(text.c_str(), out);
      std::fclose(out);
    }
    AttChangeSettings read;
    CProfileFile file;
    EXPECT_EQ(file.OpenInputText(path.c_str()), 0);
    ExchangeAttChangeSection(file, read);
    file.Close();
    return read;
  };
  const AttChangeSettings read = readBack("");
  EXPECT_TRUE(read.descending);
  EXPECT_EQ(read.column, kAttChangeByValue);
  EXPECT_EQ(std::vector<int>(read.rect, read.rect + 4), std::vector<int>(rect, rect + 4));
  const AttChangeSettings odd = readBack("Sort=down\r\nColumn=Name\r\n");
  EXPECT_FALSE(odd.descending);
  EXPECT_EQ(odd.column, kAttChangeByPart);
}

// Presets saved go to the settings file and come back: a waveform of two
// lines, a stimulus over three, empty slots written as nothing; keys of
// another word, slot or prefix are passed over.
TEST(AttributePresets, SettingsSectionsRoundTrip) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path("settings.ini");
  WaveformPresets() = WaveformPresetTable{};
  StimulusPresets().clear();
  SaveWaveformPreset(kPresetBlockVoltageSource, 1, 2, "Fast", "DC 0 AC 1 0\r\nPulse 0 5 0 10n");
  SaveWaveformPreset(1, 4, 5, "Ramp", "PWL 0,0 1u,1m");
  SaveStimulusPreset(4, 0, "Count", ".define X\r\n+0ns 0\r\n+10ns 1", "4");
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenOutputText(path.c_str()), 0);
    ASSERT_EQ(ExchangeWaveformPresets(file, true), 0);
    ASSERT_EQ(ExchangeStimulusPresets(file, true), 0);
    file.Close();
  }
  const std::string written = testing::ReadBytes(path);
  EXPECT_NE(written.find("V.Pulse.Btn.2=\"Fast\""), std::string::npos) << written;
  EXPECT_NE(written.find("I.PWL.Setting.5=\"PWL 0,0 1u,1m\""), std::string::npos) << written;
  EXPECT_NE(written.find("Stim4.Format.0=\"4\""), std::string::npos) << written;
  EXPECT_EQ(written.find("Btn.1"), std::string::npos) << written;
  WaveformPresets() = WaveformPresetTable{};
  WaveformPresets().entries[1][4][3].name = "stale";
  StimulusPresets().clear();
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenInputText(path.c_str()), 0);
    ExchangeWaveformPresets(file, false);
    file.Close();
  }
  const WaveformPreset& fast = WaveformPresets().entries[kPresetBlockVoltageSource][1][2];
  EXPECT_EQ(fast.name, "Fast");
  EXPECT_EQ(fast.value, "DC 0 AC 1 0\r\nPulse 0 5 0 10n");
  EXPECT_EQ(WaveformPresets().entries[1][4][5].value, "PWL 0,0 1u,1m");
  EXPECT_EQ(WaveformPresets().entries[1][4][3].name, "");
  const std::string stimulus = written.substr(written.find("Stim4")) +
                               "Stim4.Other.1=\"x\"\nStim4.Btn.7=\"x\"\nPulse.Btn.1=\"x\"\nStim.Btn.1=\"Zero\"\n";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs(stimulus.c_str(), out);
  std::fclose(out);
  {
    CProfileFile file;
    ASSERT_EQ(file.OpenInputText(path.c_str()), 0);
    ExchangeStimulusPresets(file, false);
    file.Close();
  }
  ASSERT_EQ(StimulusPresets().size(), 2u);
  const StimulusPreset* count = FindStimulusPreset(4);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->name[0], "Count");
  EXPECT_EQ(count->format[0], "4");
  EXPECT_EQ(count->value[0], ".define X\r\n+0ns 0\r\n+10ns 1");
  EXPECT_EQ(count->name[1], "");
  ASSERT_NE(FindStimulusPreset(0), nullptr);
  EXPECT_EQ(FindStimulusPreset(0)->name[1], "Zero");
  WaveformPresets() = WaveformPresetTable{};
  StimulusPresets().clear();
}

TEST(AttributeDialogLayout, GridAndWindowArithmetic) {
  EXPECT_EQ(GridRowsNeeded(7), 3);
  EXPECT_EQ(GridRowsNeeded(0), 0);
  EXPECT_EQ(GridRowsNeeded(4, 10), 4);
  // Rows 20 pixels apart, fields ending at 16, 36, 56, 76: a bottom of 70
  // holds three rows.
  const auto bottoms = [](int field) { return (field / 3) * 20 + 16; };
  EXPECT_EQ(GridFieldsInUse(bottoms, 70), 9);
  EXPECT_EQ(GridFieldsInUse(bottoms, 0), 3);
  EXPECT_EQ(GridFieldsInUse(bottoms, 10000), 60);
  // u = 8, names 60 wide, scroll bar at 700: g = 12, h = 6,
  // e = trunc((700 - 4 - (180 + 12 + 18 + 16)) / 3) = trunc(156.7).
  const GridColumns g = ComputeGridColumns(8, 60, 700);
  EXPECT_EQ(g.valueWidth, 156);
  EXPECT_EQ(g.NameLeft(0), 12);
  // Stride s = 60 + 6 + 156 + 8, value offset v = 60 + 12 + 6.
  EXPECT_EQ(g.ValueLeft(1), 230 + 78);
  EXPECT_EQ(g.NameLeft(5), g.NameLeft(2));
  const PointXY first = FirstOpeningPosition(1920, 30, 600);
  EXPECT_EQ(first.x, 1320);
  EXPECT_EQ(first.y, 30);
  const BoxXY area{0, 0, 1000, 800};
  EXPECT_EQ(KeepInWorkArea({10, 700, 300, 200}, area).top, 599);
  EXPECT_EQ(KeepInWorkArea({10, 100, 300, 900}, area).top, 0);
  // The part comes to the middle of what the dialog leaves of the pane: a
  // dialog over the right of an 800 x 600 pane leaves 500 pixels on the
  // left; one over its left 300 pixels leaves the right 500.
  const BoxXY pane{0, 0, 800, 600};
  PointXY at = ScrollBesideDialog(pane, {500, 0, 300, 400}, 1.0, 1000, 700);
  EXPECT_EQ(at.x, 750);
  EXPECT_EQ(at.y, 400);
  at = ScrollBesideDialog(pane, {0, 0, 300, 400}, 2.0, 2000, 700);
  EXPECT_EQ(at.x, 2000 - 500 - 600);
  EXPECT_EQ(at.y, 100);
  EXPECT_EQ(ScrollBesideDialog(pane, {500, 0, 300, 400}, 1.0, 10, 10).x, 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(StatementText, NamesFollowTheirKeywords) {
  const struct {
    const char* text;
    std::size_t at;
    const char* after;
  } replaced[] = {
      {".define OLD 1 0", 7, ".define NEW 1 0"},
      {".define\tOLD;c", 7, ".define\tNEW;c"},
      // Nothing after the keyword: the name goes in between two blanks.
      {".SUBCKT", 7, ".SUBCKT NEW "},
      {".SUBCKTA B", 7, ".SUBCKT NEW A B"},
  };
  for (const auto& c : replaced) {
    std::string text = c.text;
    ReplaceNameAfterKeyword(text, c.at, "NEW", 1);
    EXPECT_EQ(text, c.after) << c.text;
  }
  EXPECT_EQ(DefineNameInText("  .DEFINE Pat1 0 1\r\n+ 1 0"), "Pat1");
  EXPECT_EQ(DefineNameInText(".definePat"), "");
  EXPECT_EQ(DefineNameInText("0ns 1"), "");
  EXPECT_EQ(StimulusBody(".define P1  0ns 1\r\n+10ns 0", 1), "0ns 1\r\n+10ns 0");
  EXPECT_EQ(StimulusBody("0ns 1", 1), "0ns 1");
  bool prefixed = false;
  EXPECT_EQ(StimulusDefineName("1a bc", &prefixed), "_1ABC");
  EXPECT_TRUE(prefixed);
  EXPECT_EQ(StimulusDefineName("clk", &prefixed), "CLK");
  EXPECT_FALSE(prefixed);
  EXPECT_EQ(FreshSubcktText("AMP", {"IN", "OUT", std::string(50, 'P')}),
            ".SUBCKT AMP IN OUT " + std::string(40, 'P') + " \r\n.ENDS AMP");
  // A text the user typed: only the two names change.
  std::string typed = ".SUBCKT OLD A B\r\nR1 A B 1k\r\n.ENDS OLD\r\n";
  RenameSubcktText(typed, "NEW");
  EXPECT_EQ(typed, ".SUBCKT NEW A B\nR1 A B 1k\n.ENDS NEW\n");
}

// A subcircuit whose definition is found nowhere gets a fresh block from
// its NAME and pins; once the user typed into it, a new NAME changes only
// the names after .SUBCKT and .ENDS.
TEST(AttributeEditSession, SubcircuitTextFollowsItsName) {
  Circuit c;
  ComponentItem* x = c.Add(kRowSubckt, {{"PART", "X1"}, {"NAME", ""}});
  c.defs.back()->pins.resize(2);
  c.defs.back()->pins[0].name = "IN";
  c.defs.back()->pins[1].name = "OUT";
  AttributeEditSession s(c.doc.get(), x);
  ASSERT_TRUE(s.HasStatementText());
  EXPECT_EQ(s.StatementText(), ".SUBCKT Name IN OUT \r\n.ENDS Name");
  EXPECT_TRUE(s.StatementTextEnabled());
  s.CheckValueChoice(RowNamed(s, "NAME"), "AMP", false);
  // The text is renamed in place, its line ends plain.
  EXPECT_EQ(s.StatementText(), ".SUBCKT AMP IN OUT \n.ENDS AMP");
  s.EditStatementText(".SUBCKT AMP IN OUT\r\nR1 IN OUT 1k\r\n.ENDS AMP");
  EXPECT_TRUE(s.StatementTextModified());
  s.CheckValueChoice(RowNamed(s, "NAME"), "AMP2", false);
  EXPECT_EQ(s.StatementText(), ".SUBCKT AMP2 IN OUT\nR1 IN OUT 1k\n.ENDS AMP2");
  EXPECT_EQ(s.SourceLine(), "Source: Local page 'Models'");
  // OK writes the text at the end of the Models page; edited again, it
  // replaces the block of its name where it stands.
  CCirThread& circuit = c.doc->circuit;
  const int models = circuit.FindOrAddPage(0, kPageText, "Models");
  ASSERT_GE(models, 0);
  ASSERT_EQ(CCirThread::SetPageText(*circuit.GetPage(0, models), "* mine\r\n"), 0);
  ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  const auto page = [&] { return CCirThread::GetPageText(*circuit.GetPage(0, models)); };
  EXPECT_EQ(page(), "* mine\r\n.SUBCKT AMP2 IN OUT\r\nR1 IN OUT 1k\r\n.ENDS AMP2\r\n");
  ASSERT_EQ(CCirThread::SetPageText(*circuit.GetPage(0, models), page() + "R9 1 0 1\r\n"), 0);
  AttributeEditSession again(c.doc.get(), x);
  again.EditStatementText(".SUBCKT AMP2 IN OUT\nR1 IN OUT 2k\n.ENDS AMP2");
  ASSERT_EQ(again.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  EXPECT_EQ(page(), "* mine\r\n.SUBCKT AMP2 IN OUT\r\nR1 IN OUT 2k\r\n.ENDS AMP2\r\nR9 1 0 1\r\n");
}

// A Subckt definition marked as an IBIS buffer: its pins give the pin set;
// a fresh part asks for the chooser, and the chosen model's text goes onto
// the Models page after the chooser's header texts.
TEST(AttributeEditSession, IbisBufferPartTakesTheChosenModel) {
  Circuit c;
  ComponentItem* x = c.Add(kRowSubckt, {{"PART", "X1"}, {"NAME", ""}});
  ComponentDef& def = *c.defs.back();
  const std::pair<std::vector<std::string>, int> sets[] = {{{"In"}, 1},
                                                           {{"In", "Vcc", "Vee"}, 2},
                                                           {{"In", "En", "Out"}, 3},
                                                           {{"In", "En", "Out", "Vcc", "Vee"}, 4},
                                                           {{"In", "Out"}, 0},
                                                           {{"A", "B", "C"}, 0}};
  def.flags |= kDefIbisBuffer;
  for (const auto& [names, set] : sets) {
    def.pins.assign(names.size(), PinDef{});
    for (std::size_t i = 0; i < names.size(); ++i) def.pins[i].name = names[i];
    EXPECT_EQ(IbisPinSet(&def), set) << names.size();
  }
  def.flags &= ~kDefIbisBuffer;
  EXPECT_EQ(IbisPinSet(&def), 0);
  def.flags |= kDefIbisBuffer;
  def.pins.assign(3, PinDef{});
  def.pins[0].name = "In", def.pins[1].name = "En", def.pins[2].name = "Out";
  AttributeEditSession s(c.doc.get(), x);
  EXPECT_EQ(s.PartIbisPinSet(), 3);
  EXPECT_TRUE(s.IbisChooserWanted());
  s.TakeIbisModel({"DRV_TYP", "* shared\n", "* summary\n", ".SUBCKT DRV_TYP IN EN OUT\n.ENDS DRV_TYP", {}});
  EXPECT_FALSE(s.IbisChooserWanted());
  EXPECT_STREQ(GetAttributeText(&s.Work(), kAttrIdName), "DRV_TYP");
  EXPECT_TRUE(s.StatementTextModified());
  CCirThread& circuit = c.doc->circuit;
  const int models = circuit.FindOrAddPage(0, kPageText, "Models");
  ASSERT_GE(models, 0);
  ASSERT_EQ(s.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  EXPECT_EQ(CCirThread::GetPageText(*circuit.GetPage(0, models)),
            "* shared\r\n* summary\r\n.SUBCKT DRV_TYP IN EN OUT\r\n.ENDS DRV_TYP\r\n");
  EXPECT_STREQ(GetAttributeText(x, kAttrIdName), "DRV_TYP");
  // A second buffer of the same model brings the same table subcircuits:
  // they are written over the ones the page holds, not defined twice.
  CCirThread::SetPageText(*circuit.GetPage(0, models),
                          "* shared\r\n.SUBCKT DRV_TYP_PULLUP 1 2 3 4\r\nR1 1 2 1\r\n.ENDS DRV_TYP_PULLUP\r\n"
                          "R9 A B 1\r\n.SUBCKT DRV_TYP IN EN OUT\r\n.ENDS DRV_TYP\r\n");
  ComponentItem* x2 = c.Add(kRowSubckt, {{"PART", "X2"}, {"NAME", ""}});
  x2->definition = &def;
  AttributeEditSession s2(c.doc.get(), x2);
  s2.TakeIbisModel({"DRV_TYP",
                    ".SUBCKT DRV_TYP_PULLUP 1 2 3 4\nR1 1 2 2\n.ENDS DRV_TYP_PULLUP\n",
                    "",
                    ".SUBCKT DRV_TYP IN EN OUT\rR2 IN OUT 1\r.ENDS DRV_TYP",
                    {"DRV_TYP_PULLUP", "DRV_TYP"}});
  // A text with lone carriage returns is expanded, so its lines stay lines.
  EXPECT_EQ(s2.StatementText(), ".SUBCKT DRV_TYP IN EN OUT\nR2 IN OUT 1\n.ENDS DRV_TYP");
  ASSERT_EQ(s2.ApplyChanges(kGoToNone, false), AttributeEditSession::Applied::Closed);
  EXPECT_EQ(CCirThread::GetPageText(*circuit.GetPage(0, models)),
            "* shared\r\nR9 A B 1\r\n.SUBCKT DRV_TYP_PULLUP 1 2 3 4\r\nR1 1 2 2\r\n.ENDS DRV_TYP_PULLUP\r\n"
            ".SUBCKT DRV_TYP IN EN OUT\r\nR2 IN OUT 1\r\n.ENDS DRV_TYP\r\n");
}

// The macro's .PARAMETERS statement decides the part's "Param:"
// attributes: a section of the circuit, then a macro file; a macro found
// nowhere keeps them all.
TEST(AttributeEditSession, MacroParametersFollowTheMacro) {
  testing::ScratchFolder folder;
  Circuit c;
  CCirThread& circuit = c.doc->circuit;
  ASSERT_GE(circuit.AddPage(0, kPageSchematic, "Page 1", false), 0);
  ComponentItem* m = c.Add(22, {{"PART", "X1"},
                                {"FILE", "NOWHERE"},
                                {"PACKAGE", "DIP8"},
                                {"Param:GAIN", "5"},
                                {"Param:OLD", "1"},
                                {"COST", ""}});
  {
    AttributeEditSession s(c.doc.get(), m);
    EXPECT_EQ(s.SourceLine(), "Source: Macro File not found");
    EXPECT_EQ(Listed(&s.Work()), "PART=X1 FILE=NOWHERE PACKAGE=DIP8 Param:GAIN=5 Param:OLD=1 COST=");
  }
  // A macro file: its text declares GAIN (kept at the part's 5) and RIN
  // (with its default as the list reads it, upper case); OLD goes.
  const std::string file = folder.Path("amp.cir");
  {
    std::unique_ptr<CCirDoc> macro{NewCircuitDocument()};
    ASSERT_GE(macro->circuit.AddPage(0, kPageSchematic, "Page 1", false), 0);
    GridTextItem* text = macro->circuit.NewGridText();
    ASSERT_NE(text, nullptr);
    text->block.text = str_dup(".PARAMETERS(GAIN=10, RIN=1k)");
    GridTextItem* help = macro->circuit.NewGridText();
    ASSERT_NE(help, nullptr);
    help->block.text = str_dup(".HELP GAIN \"Voltage gain of the stage\"");
    ASSERT_EQ(SaveCircuitFileCurrent(macro.get(), file.c_str(), 0), 0);
    macro->circuit.FreeAllObjects();
  }
  SetAttribute(m, kAttrIdFile, file.c_str());
  {
    AttributeEditSession s(c.doc.get(), m);
    EXPECT_EQ(s.SourceLine(), "Source: Global library located at " + file);
    EXPECT_EQ(Listed(&s.Work()), "PART=X1 FILE=" + file + " Param:GAIN=5 Param:RIN=1K PACKAGE=DIP8 COST=");
    // A "Param:" row's hint: the macro's .HELP of the parameter, else the
    // general text.
    EXPECT_EQ(s.AttributeHelp(s.RowOf(FindAttribute(&s.Work(), AttrName("Param:GAIN")))),
              "Voltage gain of the stage");
    EXPECT_EQ(s.AttributeHelp(s.RowOf(FindAttribute(&s.Work(), AttrName("Param:RIN")))),
              "The macro parameter RIN.");
  }
  // A macro only a library's .MACRO statement knows: the file it names is
  // read; one whose file cannot be read keeps the part's parameters.
  const auto library = [&](const std::string& path) {
    return [path](const std::string& name) { return name == "LIBAMP" ? path : std::string(); };
  };
  const MacroSource listed = FindMacroSource(circuit, "", "LIBAMP", library(file));
  EXPECT_TRUE(listed.read);
  EXPECT_EQ(listed.sourceLine, "Source: Global .Macro located at " + file);
  EXPECT_EQ(listed.declared, (std::vector<std::string>{"GAIN=10", "RIN=1K"}));
  EXPECT_FALSE(FindMacroSource(circuit, "", "LIBAMP", library(folder.Path("gone.cir"))).read);
  EXPECT_EQ(FindMacroSource(circuit, "", "OTHER", library(file)).sourceLine, "Source: Macro File not found");
}

}  // namespace
}  // namespace orvx
