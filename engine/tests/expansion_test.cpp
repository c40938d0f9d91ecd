// Component expansion framework and the table readers: value tuples,
// bracket checks and point tables, internal node names, device binding and
// the node connectivity table.
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/measure_statement.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/record_bases.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/mosfets.h"
#include "engine/gen/passives.h"
#include "engine/gen/semiconductors.h"
#include "engine/gen/value_text.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_tables.h"
#include "engine/tests/text_contains.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

using testing_support::Contains;
using testing_support::MessageStem;

using testing_doubles::CalculatorExpressions;

// Runs component expansion against a live CThread and checks the records, node numbers, names and
// messages it leaves there. Expansion supplies the calculator, a recording report host and the
// macro scope X1. DiodeExpansion adds the model tables, so that Model reads a .MODEL line, Diode
// builds a part and Generate sends it to the generator of its type; MosfetExpansion adds shortcuts
// for four-pin parts. New nodes are numbered on from context.nodeCount, so the order of the
// Generate calls in a test decides the numbers expected later. Hooks and name tests are set
// without a context and outlast a fixture unless the test takes them out again.
class Expansion : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The returned instance number is the scope for parts placed inside X1; scope 1, the default
    // of Part, is the top level.
    macro = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
  }
  // Runs before any member is destroyed, so the objects are freed while the report host and the
  // calculator still exist.
  void TearDown() override { context.FreeAllObjects(); }
  // A null name leaves the part attribute unset, which is how the error for a part without a name
  // is provoked.
  ComponentItem* Part(const char* name, int scope = 1) {
    ComponentItem* part = context.NewComponent();
    if (name) SetAttribute(part, kAttrIdPart, name);
    part->place.macroInstance = scope;
    return part;
  }
  // Gives the newest error window text, or an empty string when there is none, so it can be
  // streamed into any assertion. Nothing is cleared here: an older message can still be the last
  // one, and a test that must prove a new report compares the size of the window as well.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  // Members are destroyed in reverse order, so the context goes first, then the host and the
  // calculator it may use, and this reset object last. Keep the order when adding members.
  ScopedServicesReset services;
  CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
  int macro = 0;
};

TEST(SpiceFields, OperatorWordsAndCallGroups) {
  // The result is the position where the field ends. AND joins both operands, so the field covers
  // all 7 characters; ANDB is no operator word, so the field ends after A, at position 1.
  EXPECT_EQ(GetNextField(nullptr, "A AND B", 0, nullptr, 0, kFieldExpression | kFieldNoTrailing), 7);
  EXPECT_EQ(GetNextField(nullptr, "A ANDB", 0, nullptr, 0, kFieldExpression | kFieldNoTrailing), 1);
  // An operator word has to end where the word ends: NORM starts with the letters NOR but gives
  // length 0.
  EXPECT_EQ(OperatorLength("NORM x"), 0);
  // With SIN known as callable, its parenthesised argument belongs to the field: the six
  // characters of SIN(1) are copied and the scan stops before the blank. The name test is shared
  // by the whole program and is therefore taken out at the end.
  SetCallableNameTest(
      [](CThread*, const char* word, int, int) { return std::string(word) == "SIN" ? 1 : 0; });
  char out[16];
  EXPECT_EQ(GetNextField(nullptr, "SIN(1) 2", 0, out, sizeof out, kFieldNoTrailing), 6);
  EXPECT_STREQ(out, "SIN(1)");
  SetCallableNameTest(nullptr);
}

TEST_F(Expansion, CallableNames) {
  CDefineTable table;
  table.context = &context;
  context.definitions = &table;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  ASSERT_EQ(table.ReadDefinitionLine(".define GAIN(X) X*2", place, kDefineKind), 0);
  // The same place is reused with another scope: GAIN was defined in section 1, the top level, and
  // SHARED now goes to section 0, which lookups from section 1 also reach.
  place.macroInstance = 0;
  ASSERT_EQ(table.ReadDefinitionLine(".define SHARED 3", place, kDefineKind), 0);
  EXPECT_EQ(IsCallableNameInCircuit(nullptr, "sin", 0, 0), 1);
  // With kFieldNoBuiltins the built-in functions do not count, so a name that is accepted
  // otherwise is refused here.
  EXPECT_EQ(IsCallableNameInCircuit(nullptr, "SIN", 0, kFieldNoBuiltins), 0);
  EXPECT_EQ(IsCallableNameInCircuit(&context, "GAIN", 1, 0), 1);
  EXPECT_EQ(IsCallableNameInCircuit(&context, "gain", macro, 0), 1);  // through the macro's parent
  EXPECT_EQ(IsCallableNameInCircuit(&context, "SHARED", 1, 0), 1);    // the global section
  EXPECT_EQ(IsCallableNameInCircuit(&context, "OTHER", 1, 0), 0);
  // A result of 0 already means that the analysis name was found, and -1 means that it was not.
  // The hiding needs a context: the lookup with a null one still finds the built-in SIN.
  SetAnalysisNameTest([](CThread*, const char* word) { return std::string(word) == "SIN" ? 0 : -1; });
  EXPECT_EQ(IsCallableNameInCircuit(&context, "SIN", 1, 0), 0);  // a measurement of that name hides it
  EXPECT_EQ(IsCallableNameInCircuit(nullptr, "SIN", 1, 0), 1);
  SetAnalysisNameTest(nullptr);
  // The table is a local of this test and is gone by the time TearDown frees the context, so the
  // context must let go of it here.
  context.definitions = nullptr;
}

TEST(SpiceFields, TextNormalisers) {
  // Each line break character becomes one blank, so \r\n leaves two blanks and the length of the
  // text does not change.
  EXPECT_EQ(BlankLineBreaks("a\r\nb\nc"), "a  b c");
  std::string quoted = "'X*2'";
  QuotedTextToBraces(quoted);
  EXPECT_EQ(quoted, "{X*2}");
  // A single quote is the first and the last character at once and must not pass for a quoted
  // pair.
  std::string single = "'";
  QuotedTextToBraces(single);
  EXPECT_EQ(single, "'");

  // Characters are blanked one for one and only the ends are trimmed. The 12 characters between
  // A=1 and B=2 (the blank, the note, the line break and the continuation sign with its blanks)
  // come out as 12 blanks, and the tab as one. The ;$OVE remark and the text after * are kept.
  std::string definition = "  A=1 ; note\n  + B=2\t;$OVE keep\n* C=3 ";
  NormalizeDefinitionText(definition, 0);
  EXPECT_EQ(definition, "A=1            B=2 ;$OVE keep * C=3");
  std::string lines = "a\nb";
  NormalizeDefinitionText(lines, 1);
  EXPECT_EQ(lines, "a b");

  // A lone \n and a lone \r both grow into \r\n, while the pair that is already there is not
  // doubled. The result tells whether the text was changed, so the second call gives 0.
  std::string text = "a\nb\r\nc\rd";
  EXPECT_EQ(ToCrLfInPlace(text), 1);
  EXPECT_EQ(text, "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(ToCrLfInPlace(text), 0);
  // The text and its terminator fill all 6 bytes. The inserted \r needs one more, so the last
  // character, d, is dropped and the buffer stays terminated: a, \r, \n, b, c and the zero.
  char buffer[6] = "a\nbcd";
  EXPECT_EQ(ToCrLfInBuffer(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a\r\nbc");
}

TEST(SpiceFields, ValueLists) {
  ScopedServicesReset services;
  CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  double values[3] = {};
  std::string error;
  // A comma and a blank both separate values, and a bracketed group counts as one: 1, then 2*3 =
  // 6, then 4. Once the three wanted values are read, the returned pointer stands on the first
  // character of the remaining text, past the blank.
  const char* text = "1, (2*3) 4 rest";
  const char* end = ParseValueList(nullptr, text, static_cast<int>(std::strlen(text)), values, 3, 0, &error);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 6);
  EXPECT_EQ(values[2], 4);
  EXPECT_STREQ(end, "rest");

  error.clear();
  // Two values are wanted and the text holds one, which is an incomplete point and not a shorter
  // list.
  ParseValueList(nullptr, "1", 1, values, 2, 0, &error);
  EXPECT_EQ(error, MessageStem(kMsgTablePointIncomplete));
  error.clear();
  // For the unclosed bracket any error text will do; the test does not fix which one.
  ParseValueList(nullptr, "1 (", 3, values, 2, 0, &error);
  EXPECT_FALSE(error.empty());
}

TEST_F(Expansion, TableBracketChecks) {
  ComponentItem* part = Part("T1");
  // Each text has one bracket too few or too many. Braces and parentheses have their own messages,
  // so a check that added both kinds together could not tell these cases apart.
  const std::pair<const char*, int> cases[] = {
      {"(0,0) (1,2", kMsgMissingParen},
      {"{(0,0) (1,2)", kMsgMissingBrace},
      {"(0,0)) (1,2)", kMsgSurplusParen},
      {"(0,0)} (1,2)", kMsgSurplusBrace},
  };
  for (const auto& [text, id] : cases) {
    std::string table = text;
    EXPECT_EQ(CheckTableText(context, part, table), kErrAlreadyReported) << text;
    EXPECT_TRUE(Contains(LastError(), MessageStem(id))) << text << ": " << LastError();
  }
  // Every bracket taken out is replaced by a blank, so the text keeps its length: the three
  // characters between the two points, a brace, a blank and a parenthesis, turn into three blanks.
  std::string table = "{0,0} (1, (1+1)) 3*(2)";
  EXPECT_EQ(CheckTableText(context, part, table), 0);
  // Points lose their parentheses; a value group and a longer field keep them.
  EXPECT_EQ(table, " 0,0   1, (1+1)  3*(2)");
}

TEST_F(Expansion, PointTables) {
  ComponentItem* part = Part("T1");
  CTableSourceRecordBase record;
  // The points are read with x = 2, 0, 1, so the first and the last read are 2 and 1, and these
  // are the ones doubled. Three points make 3 + 2 = 5 entries of two numbers each, and sorting
  // leaves x = 0, 1, 1, 2, 2: the copies need not end up at the edges.
  ASSERT_EQ(ReadTableText(context, part, record, "(2,4) (0,0) (1,2)", nullptr), 0);
  EXPECT_EQ(record.tableCount, 5);
  // Entries 0 and n + 1 repeat the first and last points read; then sorted.
  EXPECT_EQ(record.buffers[0], (std::vector<double>{0, 0, 1, 2, 1, 2, 2, 4, 2, 4}));

  // A single point is both the first and the last, so it fills all 3 entries. Its y value comes
  // from the inner expression, 1+1 = 2.
  ASSERT_EQ(ReadTableText(context, part, record, "(0,(1+1))", nullptr), 0) << LastError();
  EXPECT_EQ(record.tableCount, 3);
  EXPECT_EQ(record.buffers[0][1], 2);

  // The two failing tables must add exactly one message each.
  const std::size_t before = host.errorWindow.size();
  EXPECT_EQ(ReadTableText(context, part, record, "(0,0) (1)", nullptr), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgTablePointIncomplete))) << LastError();
  EXPECT_EQ(ReadTableText(context, part, record, "  ", nullptr), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgTableEmpty))) << LastError();
  EXPECT_EQ(host.errorWindow.size(), before + 2);

  // Without a text the table is looked for through the part's model attribute, so the report names
  // the missing model.
  SetAttribute(part, kAttrIdModel, "NOSUCH");
  EXPECT_EQ(ReadTableText(context, part, record, nullptr, nullptr), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "NOSUCH")) << LastError();

  // Frequency points have three numbers and follow the same rule of doubled end points: 2 points
  // make 4 entries, sorted so that 10 comes before 1000. A point of only two numbers is refused.
  CTable3SourceRecordBase freq;
  ASSERT_EQ(ReadFreqTableText(context, freq, "(1k,0,0) (10,-3,-45)", part), 0);
  EXPECT_EQ(freq.tableCount, 4);
  EXPECT_EQ(freq.buffer, (std::vector<double>{10, -3, -45, 10, -3, -45, 1000, 0, 0, 1000, 0, 0}));
  EXPECT_EQ(ReadFreqTableText(context, freq, "(1,2)", part), kErrAlreadyReported);
}

TEST_F(Expansion, InternalNodeNames) {
  ComponentItem* r1 = Part("R1");
  // Nodes up to 4 count as taken, so the first internal node gets number 5.
  context.nodeCount = 4;
  int code = 0;
  const int first = NewInternalNode(context, r1, "_IND", &code);
  // Asking again for the same name does not share node 5. The second node gets a number of its own
  // and the suffix _1, which keeps the two names apart.
  const int second = NewInternalNode(context, r1, "_IND", &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  const auto& entries = context.nodeNames.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "R1_IND");
  EXPECT_EQ(entries[1].name, "R1_IND_1");
  EXPECT_EQ(entries[1].number, 6);

  // Inside a macro the same part name is another node; only the last
  // segment is kept as the name, the scope travels with the entry.
  ComponentItem* inner = Part("R1", macro);
  // The number 7 is given by the caller here, and index receives the position of the new entry.
  // The entry has to be fetched by position, because its plain name equals that of the first
  // R1_IND.
  int index = -1;
  ASSERT_EQ(MakeNodeName(context, inner, "_IND", 7, &index), 0);
  EXPECT_EQ(entries[static_cast<std::size_t>(index)].name, "R1_IND");
  EXPECT_EQ(entries[static_cast<std::size_t>(index)].instance, macro);
  // The name search takes the full path, which tells this node from the R1_IND of the top level.
  EXPECT_EQ(context.nameTries.FindNode("X1.R1_IND"), 7);
}

TEST_F(Expansion, BindingNamesAndPower) {
  int code = 0;
  ComponentItem* unnamed = Part(nullptr);
  // This device outlives the failed binding and is bound again to R2 further down, where its power
  // expression 2*3 gives 6.
  CDevice* r = AddAuxResistor(context, 10, 1, 0, &code, nullptr, "R");
  EXPECT_EQ(BindDevice(context, r, 2, nullptr, nullptr, unnamed), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgPartWithoutName))) << LastError();

  ComponentItem* d1 = Part("D1");
  CDevice* diode = AddAuxResistor(context, 1, 1, 0, &code, nullptr, "");
  ASSERT_EQ(BindDevice(context, diode, kTypeDiode, nullptr, nullptr, d1), 0) << LastError();
  // Without a power attribute the rating depends on the type that is passed in: 1.0 for a diode,
  // 0.1 for the type 2 device bound to R3.
  EXPECT_EQ(GeneratedFieldsOf(diode)->power, 1.0);
  EXPECT_EQ(diode->part, d1);
  EXPECT_EQ(FindPartBinding(context, d1)->device, diode);
  EXPECT_EQ(context.nameTries.FindPart("D1"), d1);

  ComponentItem* r2 = Part("R2");
  SetAttribute(r2, static_cast<AttributeId>(kAttrIdPower), "2*3");
  ASSERT_EQ(BindDevice(context, r, 2, nullptr, nullptr, r2), 0);
  EXPECT_EQ(GeneratedFieldsOf(r)->power, 6.0);
  ComponentItem* r3 = Part("R3");
  CDevice* other = AddAuxResistor(context, 1, 1, 0, &code, nullptr, "");
  ASSERT_EQ(BindDevice(context, other, 2, nullptr, nullptr, r3), 0);
  EXPECT_EQ(GeneratedFieldsOf(other)->power, 0.1);
  ComponentItem* r4 = Part("R4");
  // An expression that breaks off after its operator makes the binding fail; the default rating
  // does not step in for it.
  SetAttribute(r4, static_cast<AttributeId>(kAttrIdPower), "1+");
  EXPECT_EQ(BindDevice(context, other, 2, nullptr, nullptr, r4), kErrAlreadyReported);
}

// A part name that does not start with a letter stops the binding. At the
// top level the user is asked whether to rename the parts, and only Yes
// asks generation to rename them and start again; inside a macro it is an
// error without a question.
TEST_F(Expansion, ABadPartNameAsksToRenameTheParts) {
  struct Case {
    const char* name;
    bool inMacro;
    int answer;  // 6 Yes, 7 No
    bool asked, renameRequested;
  };
  const Case cases[] = {
      {"9R", false, 6, true, true},
      {"9R", false, 7, true, false},
      {"9R", true, 6, false, false},
      {"R9", false, 6, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.inMacro ? " in a macro" : "") + " answer " +
                 std::to_string(c.answer));
    // The rename request lives outside the context and the fixture. Without these resets the
    // request left by the first case, answered Yes, would be taken for the result of the second,
    // answered No.
    ClearRenameQuestionAnswer();
    Generation().renameRequest = 0;
    host.dialogAnswer = c.answer;
    host.dialogs.clear();
    int code = 0;
    CDevice* r = AddAuxResistor(context, 10, 1, 0, &code, nullptr, "R");
    const int bound = BindDevice(context, r, 2, nullptr, nullptr, Part(c.name, c.inMacro ? macro : 1));
    // The condition groups as (asked or in a macro). Yes does not rescue the binding under way: it
    // fails as it does after No, and only the rename request differs. R9 is the one case that
    // binds.
    EXPECT_EQ(bound, c.asked || c.inMacro ? kErrAlreadyReported : 0);
    bool asked = false;
    // All recorded dialogs are searched for the question's text, so the check does not depend on
    // its position among them.
    for (const MessageRecord& m : host.dialogs) asked |= Contains(m.text, "Rename the parts");
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Generation().renameRequest != 0, c.renameRequested);
  }
  ClearRenameQuestionAnswer();
  Generation().renameRequest = 0;
}

TEST_F(Expansion, AuxiliaryDevicesAndNotes) {
  int code = 0;
  CDevice* owner = AddAuxInductor(context, 1e-3, 1, 2, &code, nullptr, "L");
  auto* v =
      static_cast<CSpiceSourceRecord*>(AddAuxSource(context, kSourceKindVoltage, 0, 2, 3, &code, owner, "V"));
  ASSERT_EQ(code, 0);
  EXPECT_EQ(v->owner, owner);
  EXPECT_EQ(v->name, "V");
  EXPECT_EQ(v->header, &context.families[kFamSpiceSource]);
  // New records go to the end of their family's list. Most later checks rely on this when they
  // fetch the device just made with Last().
  EXPECT_EQ(context.families[kFamSpiceSource].Last(), v);
  auto* c = static_cast<CCapacitorRecord*>(AddAuxCapacitor(context, 1e-12, 3, 0, &code, owner, "CP"));
  EXPECT_EQ(c->capacitance, 1e-12);

  GenerationNotes().clear();
  // Only the first warning after this reset reaches the error window; Q2 merely adds its line to
  // the notes. The reset is needed because an earlier test in the same program may already have
  // used up that one warning.
  ResetInstanceTempWarning();
  ComponentItem* q1 = Part("Q1");
  ComponentItem* q2 = Part("Q2");
  host.timeout = 5;  // the TEMP warning is a timed message
  const std::size_t before = host.errorWindow.size();
  WarnInstanceTemp(context, q1);
  WarnInstanceTemp(context, q2);
  EXPECT_EQ(host.errorWindow.size(), before + 1);
  EXPECT_EQ(GenerationNotes().rfind("Q1: ", 0), 0u);
  EXPECT_TRUE(Contains(GenerationNotes(), "\r\nQ2: "));

  // Zero and kErrOutOfMemory come back unchanged. A message number is put into the error window
  // together with the label, here VALUE, and comes back as kErrAlreadyReported.
  EXPECT_EQ(ReportExpansionError(context, kErrOutOfMemory, q1, "VALUE"), kErrOutOfMemory);
  EXPECT_EQ(ReportExpansionError(context, 0, q1, nullptr), 0);
  EXPECT_EQ(ReportExpansionError(context, kMsgTableEmpty, q1, "VALUE"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "VALUE")) << LastError();

  // The text cannot be evaluated, and the failure shows in code; the returned number is ignored.
  // In the good case the number is what counts: 2k gives 2000.
  SetAttribute(q1, kAttrIdValue, "1+*");
  code = 0;
  EvaluatePartAttribute(context, q1, kAttrIdValue, &code);
  EXPECT_EQ(code, kErrAlreadyReported);
  SetAttribute(q2, kAttrIdValue, "2k");
  code = 0;
  EXPECT_EQ(EvaluatePartAttribute(context, q2, kAttrIdValue, &code), 2000);
}

// Serves every part type that Generate knows, not just diodes. It owns the definition table, the
// component definitions and the pin arrays, into which the context and the parts only point.
class DiodeExpansion : public Expansion {
 protected:
  void SetUp() override {
    Expansion::SetUp();
    table.context = &context;
    context.definitions = &table;
    InitModelTypeTable();
    PrepareModelTables();
  }
  // The table is a member of this class and is destroyed before the context in the base class. So
  // the model records are freed and the pointer is dropped first, and only then does the base free
  // the context's objects.
  void TearDown() override {
    FreeModelRecords(context);
    context.definitions = nullptr;
    Expansion::TearDown();
  }
  // Reads one model line as text placed at the top level. A failing ASSERT leaves only this helper
  // and not the calling test, so the test goes on and the missing model can cause further failures
  // there.
  void Model(const char* text) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int index = -1;
    ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &index), 0) << text;
  }
  // Builds a part of any type: the value text goes to the attribute in which that type keeps its
  // value, and the four node arguments are simply pins 0 to 3. Each part gets four pins, and those
  // not named are node 0.
  ComponentItem* Diode(const char* name, const char* value, const char* model, int anode, int cathode,
                       int type = kTypeDiode, int third = 0, int fourth = 0) {
    ComponentItem* part = Part(name);
    // Parts of one type share a definition. A std::map does not move its elements when it grows,
    // so the pointers stored in earlier parts stay valid.
    ComponentDef& definition = definitions[type];
    definition.type = type;
    part->definition = &definition;
    const AttributeId valueAttribute = type == kTypeResistor    ? kAttrIdResistance
                                       : type == kTypeInductor  ? kAttrIdInductance
                                       : type == kTypeCapacitor ? kAttrIdCapacitance
                                                                : kAttrIdValue;
    SetAttribute(part, valueAttribute, value);
    SetAttribute(part, kAttrIdModel, model);
    // Each pin array has its own allocation. When the vector grows it moves only the owning
    // pointers, and the address held by the part stays the same.
    pins.push_back(std::make_unique<std::int32_t[]>(4));
    part->nodes = pins.back().get();
    part->nodes[0] = anode;
    part->nodes[1] = cathode;
    part->nodes[2] = third;
    part->nodes[3] = fourth;
    part->nodeCount = 4;
    return part;
  }
  // A part that is not generated gives its pin array back to the test.
  ComponentItem* Unpinned(ComponentItem* part) {
    part->nodes = nullptr;
    part->nodeCount = 0;
    return part;
  }
  // Picks the generator by the type in the part's definition and hands back its code. The pins are
  // taken from the part afterwards even if generation failed, so a part can be generated only
  // once.
  int Generate(ComponentItem* part) {
    int rc = 0;
    switch (part->definition->type) {
      case kTypeResistor:
        rc = GenerateResistor(context, *part);
        break;
      case kTypeInductor:
        rc = GenerateInductor(context, *part);
        break;
      case kTypeCapacitor:
        rc = GenerateCapacitor(context, *part);
        break;
      case kTypeDiode:
        rc = GenerateDiode(context, *part);
        break;
      case kTypeGaAsFet:
        rc = GenerateGaAsFet(context, *part);
        break;
      case kTypeIgbt:
        rc = GenerateIgbt(context, *part);
        break;
      case kTypeNjfet:
      case kTypePjfet:
        rc = GenerateJfet(context, *part);
        break;
      case kTypeNmos:
      case kTypePmos:
      case kTypeNmosT:
      case kTypePmosT:
        rc = GenerateMosfet(context, *part);
        break;
      // Any type without a case of its own ends up here, so a new part type needs a case above or
      // it is expanded as a bipolar transistor.
      default:
        rc = GenerateBipolar(context, *part);
        break;
    }
    // The array is owned by pins, so the part must not hold on to it when the context frees its
    // objects.
    part->nodes = nullptr;  // the pin array belongs to the test
    part->nodeCount = 0;
    return rc;
  }
  CDefineTable table;
  std::map<int, ComponentDef> definitions;
  std::vector<std::unique_ptr<std::int32_t[]>> pins;
};

TEST_F(DiodeExpansion, RecordsNodesAndArea) {
  Model(".MODEL DRS D(IS=1e-14 RS=2)");
  Model(".MODEL DPLAIN D(IS=1e-14)");
  context.nodeCount = 3;
  CDeviceHeader& diodes = context.families[kFamDiode];

  // A diode with both pins on node 2 is skipped without an error and makes no record.
  EXPECT_EQ(Generate(Diode("D0", "", "DPLAIN", 2, 2)), 0);  // both pins on one node
  EXPECT_EQ(diodes.count, 0);

  // The area is 2 times M=3, which is 6. The model has RS=2, so an inner cathode is made as node 3
  // + 1 = 4; the flag OFF and the initial voltage come from the same value text.
  ASSERT_EQ(Generate(Diode("D1", "(2 M=3 OFF IC=0.6)", "DRS", 1, 2)), 0) << LastError();
  auto* d1 = static_cast<CDiodeRecord*>(diodes.Last());
  EXPECT_EQ(d1->area, 6);
  EXPECT_EQ(d1->off, 1);
  EXPECT_EQ(d1->initialVoltage, 0.6);
  EXPECT_EQ(d1->anode, 1);
  EXPECT_EQ(d1->cathode, 2);
  EXPECT_EQ(d1->innerCathode, 4);
  EXPECT_EQ(context.nodeNames.entries.back().name, "D1_Cathode_int");
  EXPECT_EQ(d1->power, 1.0);
  EXPECT_EQ(d1->modelKind, kModelDiode);

  // Without RS there is nothing to put between the cathode and an inner node, so the inner cathode
  // is the pin itself, node 0.
  ASSERT_EQ(Generate(Diode("D2", "AREA=-1", "DPLAIN", 1, 0)), 0) << LastError();
  auto* d2 = static_cast<CDiodeRecord*>(diodes.Last());
  EXPECT_EQ(d2->area, -1);  // a negative area is accepted
  EXPECT_EQ(d2->innerCathode, 0);

  EXPECT_EQ(Generate(Diode("D3", "AREA=0", "DPLAIN", 1, 0)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgZeroArea))) << LastError();
  EXPECT_EQ(Generate(Diode("D4", "AREA=1 BOGUS=2", "DPLAIN", 1, 0)), kErrAlreadyReported);
  EXPECT_EQ(Generate(Diode("D5", "", "NOSUCH", 1, 0)), kErrAlreadyReported);
  // Only D1 has added a node: D2 needed none, and the refused parts D3 to D5 left none behind.
  EXPECT_EQ(context.nodeCount, 4);

  // A diode that belongs to another device rather than to a part.
  int code = -1;
  // With no part the diode takes its owner and its name from the last two arguments, and the area
  // comes as plain text. The model is that of D1, so its RS asks for an inner node again, number
  // 5.
  CDiodeRecord* sub = ExpandDiode(context, nullptr, 1, 2, "2", d1->model, &code, d1, "D");
  ASSERT_NE(sub, nullptr) << code;
  EXPECT_EQ(sub->owner, d1);
  EXPECT_EQ(sub->name, "D");
  EXPECT_EQ(sub->part, nullptr);
  EXPECT_EQ(sub->area, 2);
  EXPECT_EQ(sub->innerCathode, 5);
}

TEST_F(DiodeExpansion, ResistorValuesAndParasitics) {
  Model(".MODEL RM RES(R=1 LS=1n CP=1p)");
  context.nodeCount = 2;
  CDeviceHeader& resistors = context.families[kFamResistor];

  // With neither a value nor a model the resistance falls back on kDefaultResistance, and the
  // power on 0.1.
  ASSERT_EQ(Generate(Diode("R1", "", "", 1, 2, kTypeResistor)), 0) << LastError();
  auto* r1 = static_cast<CResistorRecord*>(resistors.Last());
  EXPECT_EQ(r1->resistance, kDefaultResistance);
  EXPECT_EQ(r1->power, 0.1);

  // A single TC fills both temperature coefficients in order: 1m is the first and 2u the second.
  ASSERT_EQ(Generate(Diode("R2", "2k TC=1m,2u TEMP=50", "", 1, 2, kTypeResistor)), 0) << LastError();
  auto* r2 = static_cast<CResistorRecord*>(resistors.Last());
  EXPECT_EQ(r2->resistance, 2000);
  EXPECT_EQ(r2->instance.Get(PassiveInstance::kTc1), 1e-3);
  EXPECT_EQ(r2->instance.Get(PassiveInstance::kTc2), 2e-6);
  EXPECT_EQ(r2->instance.Get(PassiveInstance::kTemperature), 50);
  // TC1 and TC2 go by name and not by position, so writing them in reverse still puts 4 in the
  // first and 3 in the second.
  ASSERT_EQ(Generate(Diode("R3", "1 TC2=3 TC1=4", "", 1, 2, kTypeResistor)), 0) << LastError();
  auto* r3 = static_cast<CResistorRecord*>(resistors.Last());
  EXPECT_EQ(r3->instance.Get(PassiveInstance::kTc1), 4);
  EXPECT_EQ(r3->instance.Get(PassiveInstance::kTc2), 3);

  // The model adds a series inductor to an internal node and a capacitor
  // across the whole part.
  ASSERT_EQ(Generate(Diode("R4", "10", "RM", 1, 2, kTypeResistor)), 0) << LastError();
  auto* capacitor = static_cast<CCapacitorRecord*>(context.families[kFamCapacitor].Last());
  auto* inductor = static_cast<CInductorRecord*>(context.families[kFamInductor].Last());
  // The resistor is reached through the owner of its capacitor, which also proves that the added
  // device knows its part.
  auto* r4 = static_cast<CResistorRecord*>(capacitor->owner);
  ASSERT_NE(r4, nullptr);
  // The new node 3 lies between LS and the resistor: LS runs from pin 1 to node 3, and the
  // resistor starts there. CP runs from node 3 to pin 2, so the inductor stays outside it.
  EXPECT_EQ(r4->node1, 3);
  EXPECT_EQ(context.nodeNames.entries.back().name, "R4_IND");
  EXPECT_EQ(inductor->name, "LS");
  EXPECT_EQ(inductor->inductance, 1e-9);
  EXPECT_EQ(inductor->node1, 1);
  EXPECT_EQ(inductor->node2, 3);
  EXPECT_EQ(capacitor->name, "CP");
  EXPECT_EQ(capacitor->node1, 3);
  EXPECT_EQ(capacitor->node2, 2);

  // An expression value keeps no model: one warning, one note.
  GenerationNotes().clear();
  host.timeout = 5;
  ASSERT_EQ(Generate(Diode("R5", "{V(1)*2}", "RM", 1, 2, kTypeResistor)), 0) << LastError();
  auto* r5 = static_cast<CResistorRecord*>(resistors.Last());
  EXPECT_EQ(r5->instance.expressionValue, 1);
  EXPECT_EQ(r5->model, nullptr);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgResistorModelNotUsed))) << LastError();
  EXPECT_EQ(GenerationNotes().rfind("R5: ", 0), 0u);
  // The model was given up for the expression, so its LS adds no inner node, and the count still
  // stands at 3 after R4.
  EXPECT_EQ(context.nodeCount, 3);

  // Read from SPICE text: the model word behind the value is found and
  // bound, and a lot tolerance after the value is kept on the record.
  ComponentItem* spice = Diode("R6", "5 RM LOT=5% TC=1m", "", 1, 2, kTypeResistor);
  // The dialect has the value text split into a value, a model word and options. The MODEL
  // attribute is empty, so RM can only be bound from that word.
  spice->spiceDialect = kSpice3;
  ASSERT_EQ(Generate(spice), 0) << LastError();
  auto* r6 = static_cast<CResistorRecord*>(resistors.Last());
  EXPECT_EQ(r6->resistance, 5);
  EXPECT_NE(r6->model, nullptr);
  EXPECT_EQ(r6->lotGiven, 1);
  EXPECT_DOUBLE_EQ(r6->LotTolerance().lot, 0.25);  // 5% of 5 ohm
  EXPECT_EQ(r6->instance.Get(PassiveInstance::kTc1), 1e-3);
}

TEST_F(DiodeExpansion, CapacitorAndInductorChains) {
  Model(".MODEL CM CAP(C=1 LS=1n RS=2 RP=1meg)");
  Model(".MODEL LRS IND(L=1 RS=3 CP=2p)");
  Model(".MODEL LCP IND(L=1 CP=2p)");
  context.nodeCount = 2;
  auto last = [&](int family) { return context.families[family].Last(); };

  // Pin 1 - LS - RS - C - pin 2, RP across C.
  ASSERT_EQ(Generate(Diode("C1", "1u IC=2", "CM", 1, 2, kTypeCapacitor)), 0) << LastError();
  auto* c1 = static_cast<CCapacitorRecord*>(last(kFamCapacitor));
  auto* ls = static_cast<CInductorRecord*>(last(kFamInductor));
  auto* rp = static_cast<CResistorRecord*>(last(kFamResistor));
  // RP is the newest resistor and RS the one made just before it. This step back through the list
  // depends on that order of creation.
  auto* rs = static_cast<CResistorRecord*>(rp->previous);
  EXPECT_EQ(c1->capacitance, 1e-6);
  EXPECT_EQ(c1->instance.Get(PassiveInstance::kInitial), 2);
  // Two nodes are in use, so the chain gets 3 and 4: LS from 1 to 3, RS from 3 to 4, the capacitor
  // from 4 to 2.
  EXPECT_EQ((std::vector<int>{ls->node1, ls->node2, rs->node1, rs->node2, c1->node1, c1->node2}),
            (std::vector<int>{1, 3, 3, 4, 4, 2}));
  EXPECT_EQ(rs->name, "RS");
  EXPECT_EQ(rp->name, "RP");
  EXPECT_EQ((std::vector<int>{rp->node1, rp->node2}), (std::vector<int>{4, 2}));
  EXPECT_EQ(rp->resistance, 1e6);

  // Pin 1 - V1 - _BAT - RS - _LC - L - pin 2, CP across L alone.
  ASSERT_EQ(Generate(Diode("L1", "1m", "LRS", 1, 2, kTypeInductor)), 0) << LastError();
  auto* l1 = static_cast<CInductorRecord*>(last(kFamInductor));
  auto* v1 = static_cast<CSpiceSourceRecord*>(last(kFamSpiceSource));
  auto* rsl = static_cast<CResistorRecord*>(last(kFamResistor));
  auto* cp = static_cast<CCapacitorRecord*>(last(kFamCapacitor));
  const auto& names = context.nodeNames.entries;
  // The nodes are made in another order than they are passed along the chain: _LC comes first as
  // node 5 and _BAT second as node 6, although the path from pin 1 meets _BAT first.
  EXPECT_EQ(names[names.size() - 2].name, "L1_LC");
  EXPECT_EQ(names.back().name, "L1_BAT");
  EXPECT_EQ((std::vector<int>{v1->node1, v1->node2, rsl->node1, rsl->node2, l1->node1, l1->node2}),
            (std::vector<int>{1, 6, 6, 5, 5, 2}));
  // The source has the value 0, so it adds a branch in series but no voltage.
  EXPECT_EQ(v1->value, 0);
  EXPECT_EQ((std::vector<int>{cp->node1, cp->node2}), (std::vector<int>{2, 5}));

  // This model has no RS, so no _LC node is made: the source runs from pin 1 to the new node 7 and
  // the coil starts right there.
  ASSERT_EQ(Generate(Diode("L2", "1m", "LCP", 1, 2, kTypeInductor)), 0) << LastError();
  auto* l2 = static_cast<CInductorRecord*>(last(kFamInductor));
  auto* v2 = static_cast<CSpiceSourceRecord*>(last(kFamSpiceSource));
  EXPECT_EQ(names.back().name, "L2_BAT");
  EXPECT_EQ((std::vector<int>{v2->node1, v2->node2, l2->node1}), (std::vector<int>{1, 7, 7}));

  // LTYPE is accepted and noted in the WARNING attribute.
  ComponentItem* l3 = Diode("L3", "1m LTYPE=2", "", 1, 2, kTypeInductor);
  // A warning that is already there must survive; the new note is added to it behind a comma.
  SetAttribute(l3, kAttrIdWarning, "earlier");
  ASSERT_EQ(Generate(l3), 0) << LastError();
  EXPECT_STREQ(GetAttributeText(l3, kAttrIdWarning), "earlier, LTYPE=2 Ignored");
  // As with a resistor, a value that is an expression drops the model, and generation still
  // succeeds.
  EXPECT_EQ(Generate(Diode("C2", "{V(1)}", "CM", 1, 2, kTypeCapacitor)), 0);
  EXPECT_EQ(static_cast<CCapacitorRecord*>(last(kFamCapacitor))->model, nullptr);
  EXPECT_EQ(Generate(Diode("C3", "1p BOGUS=1", "", 1, 2, kTypeCapacitor)), kErrAlreadyReported);
}

TEST_F(DiodeExpansion, BipolarInternalNodes) {
  Model(".MODEL QALL NPN(RB=10 RE=1 RC=5)");
  Model(".MODEL QSAT NPN(RC=5 RCO=50)");
  Model(".MODEL QRCO PNP(RCO=50)");
  context.nodeCount = 4;
  auto last = [&] { return static_cast<CBipolarRecord*>(context.families[kFamBipolar].Last()); };
  // Gives the last n node names in the order they were made. If n exceeds the number of entries,
  // the unsigned start wraps round to a large value and the result is empty.
  auto names = [&](std::size_t n) {
    std::vector<std::string> out;
    const auto& e = context.nodeNames.entries;
    for (std::size_t i = e.size() - n; i < e.size(); ++i) out.push_back(e[i].name);
    return out;
  };

  // The pins are collector 1, base 2 and emitter 3. RB, RE and RC each ask for an inner node, made
  // in that order as 5, 6 and 7; without RCO there is no second collector, so it stays 0. The area
  // is 2 times M=2, which is 4.
  ASSERT_EQ(Generate(Diode("Q1", "2 M=2", "QALL", 1, 2, kTypeNpn, 3)), 0) << LastError();
  CBipolarRecord* q1 = last();
  EXPECT_EQ(names(3), (std::vector<std::string>{"Q1_base", "Q1_emitter", "Q1_collector"}));
  EXPECT_EQ((std::vector<int>{q1->innerBase, q1->innerEmitter, q1->innerCollector, q1->secondCollector}),
            (std::vector<int>{5, 6, 7, 0}));
  EXPECT_EQ(q1->area, 4);
  EXPECT_EQ(q1->polarity, 1);
  EXPECT_EQ(q1->serial, 1);
  EXPECT_EQ(q1->substrate, 0);

  // With RCO the inner collector is always new; RC adds the second one.
  ASSERT_EQ(Generate(Diode("Q2", "", "QSAT", 1, 2, kTypeNpn4, 3, 4)), 0) << LastError();
  CBipolarRecord* q2 = last();
  EXPECT_EQ(names(2), (std::vector<std::string>{"Q2_collector2", "Q2_collector"}));
  EXPECT_EQ((std::vector<int>{q2->innerBase, q2->innerEmitter, q2->secondCollector, q2->innerCollector}),
            (std::vector<int>{2, 3, 8, 9}));
  EXPECT_EQ(q2->substrate, 4);
  EXPECT_EQ(q2->serial, 2);
  // RCO without RC: the second collector is pin 1 itself and only the inner one is new, node 10.
  // This type has no substrate pin, so the 4 that is passed in is ignored and the substrate is 0.
  ASSERT_EQ(Generate(Diode("Q3", "", "QRCO", 1, 2, kTypePnp, 3, 4)), 0) << LastError();
  CBipolarRecord* q3 = last();
  EXPECT_EQ((std::vector<int>{q3->secondCollector, q3->innerCollector, q3->substrate, q3->polarity}),
            (std::vector<int>{1, 10, 0, -1}));

  // A thermal transistor type cannot use this ordinary model, and the refusal has its own message.
  EXPECT_EQ(Generate(Diode("Q4", "", "QALL", 1, 2, kTypeNpnT, 3)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgThermalBipolarModel))) << LastError();
  EXPECT_EQ(Generate(Diode("Q5", "AREA=0", "QSAT", 1, 2, kTypeNpn, 3)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgZeroArea))) << LastError();
}

TEST_F(DiodeExpansion, JfetInternalNodes) {
  Model(".MODEL JRD NJF(RD=10 RS=2)");
  Model(".MODEL JP PJF(VTO=-1)");
  context.nodeCount = 3;
  auto last = [&] { return static_cast<CJfetRecord*>(context.families[kFamJfet].Last()); };
  // RD and RS make the inner drain, node 4, and the inner source, node 5. The area is 3 times M=2,
  // which is 6, and the second number of IC is the initial gate-source voltage.
  ASSERT_EQ(Generate(Diode("J1", "3 M=2 IC=1,2", "JRD", 1, 2, kTypeNjfet, 3)), 0) << LastError();
  CJfetRecord* j1 = last();
  EXPECT_EQ((std::vector<int>{j1->innerDrain, j1->innerSource, j1->polarity, j1->serial}),
            (std::vector<int>{4, 5, 1, 1}));
  EXPECT_EQ(context.nodeNames.entries.back().name, "J1_Source");
  EXPECT_EQ(j1->area, 6);
  EXPECT_EQ(j1->initialVgs, 2);
  // With neither RD nor RS the inner nodes are the pins 1 and 3, and no node is made. The
  // P-channel type gives polarity -1.
  ASSERT_EQ(Generate(Diode("J2", "", "JP", 1, 2, kTypePjfet, 3)), 0) << LastError();
  CJfetRecord* j2 = last();
  EXPECT_EQ((std::vector<int>{j2->innerDrain, j2->innerSource, j2->polarity}), (std::vector<int>{1, 3, -1}));
  EXPECT_EQ(Generate(Diode("J3", "0", "JP", 1, 2, kTypePjfet, 3)), kErrAlreadyReported);
}

TEST_F(DiodeExpansion, GaAsFetAndIgbt) {
  Model(".MODEL GF GASFET(RG=1 RD=2 RS=3)");
  Model(".MODEL ZI NIGBT(KP=1)");
  context.nodeCount = 3;
  // Three series resistances make three nodes in the order gate, drain, source. The source node is
  // named B1Source, without the underscore the other two have, and a text that refers to this node
  // must match that spelling.
  ASSERT_EQ(Generate(Diode("B1", "2 IC=1,2", "GF", 1, 2, kTypeGaAsFet, 3)), 0) << LastError();
  auto* g = static_cast<CGaAsFetRecord*>(context.families[kFamGaAsFet].Last());
  const auto& e = context.nodeNames.entries;
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{e[e.size() - 3].name, e[e.size() - 2].name, e.back().name}),
            (std::vector<std::string>{"B1_gate", "B1_Drain", "B1Source"}));
  EXPECT_EQ((std::vector<int>{g->innerGate, g->innerDrain, g->innerSource}), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(g->area, 2);
  EXPECT_EQ(Generate(Diode("B2", "AREA=0", "GF", 1, 2, kTypeGaAsFet, 3)), kErrAlreadyReported);

  // Moves the numbering on to 10, so the IGBT's nodes are 11 and 12 whatever the parts before it
  // have used.
  context.nodeCount = 10;
  // Stepped values reach the IGBT before its nodes are made.
  std::vector<int> stepped;
  ExpansionHooks hooks;
  // The hook writes kp straight into the record, in place of the model's KP=1. It holds a
  // reference to the local vector, so the saved hooks are put back as soon as the part is
  // generated.
  hooks.applySteppedValues = [&stepped](CThread&, DrawingItem*, CDevice* device, int type) {
    stepped.push_back(type);
    static_cast<CIgbtRecord*>(device)->kp = 7;
    return 0;
  };
  const ExpansionHooks saved = SetExpansionHooks(hooks);
  ASSERT_EQ(Generate(Diode("Z1", "AREA=2 TAU=1u IC=1,2,3", "ZI", 1, 2, kTypeIgbt, 3)), 0) << LastError();
  SetExpansionHooks(saved);
  EXPECT_EQ(stepped, (std::vector<int>{kTypeIgbt}));
  auto* z = static_cast<CIgbtRecord*>(context.families[kFamIgbt].Last());
  auto* r1 = static_cast<CResistorRecord*>(context.families[kFamResistor].Last());
  EXPECT_EQ(e[e.size() - 2].name, "Z1_BASE_INT");
  EXPECT_EQ(e.back().name, "Z1_EMIT_INT");
  EXPECT_EQ((std::vector<int>{z->innerBase, z->innerEmitter}), (std::vector<int>{11, 12}));
  EXPECT_EQ(z->area, 2);
  EXPECT_EQ(z->tau, 1e-6);
  EXPECT_EQ(z->kp, 7);
  // AREA and TAU were written on the part, and two bits are set; the kp stored by the hook does
  // not count as given. The three numbers of IC set the three low bits of initialGiven.
  EXPECT_EQ(z->given, 0x11);
  EXPECT_EQ(z->initialGiven, 0x7);
  // The IGBT also creates a resistor it owns, which ties the inner base, node 11, to pin 3 with
  // 1e15 ohm.
  EXPECT_EQ(r1->owner, z);
  EXPECT_EQ(r1->name, "R1");
  EXPECT_EQ(r1->resistance, 1e15);
  EXPECT_EQ((std::vector<int>{r1->node1, r1->node2}), (std::vector<int>{11, 3}));
}

TEST_F(DiodeExpansion, DialectValueAndModelOrder) {
  Model(".MODEL RM RES(R=1)");
  // One row holds the dialect, the value and the model before the split, and both texts, the
  // result and the dialect after it.
  struct Case {
    int dialect;
    const char* value;
    const char* model;
    const char* modelAfter;
    const char* valueAfter;
    bool bound;
    int code;
    int dialectAfter;
  };
  const int s3 = kSpice3, amb = kAmbiguousSpice, hs = kHSpice;
  // The model word moves from the value to MODEL and the rest closes up, so "5 RM TC=1" leaves "5
  // TC=1". A missing value becomes "0". An ambiguous dialect stays so when the model word comes
  // first and turns into SPICE3 when it comes second or when nothing is given. An unknown word
  // such as NOPE still moves to MODEL, but with an error.
  const Case cases[] = {
      {s3, "5 RM TC=1", "", "RM", "5 TC=1", true, 0, s3},
      {amb, "RM 5", "", "RM", "5", true, 0, amb},
      {amb, "5 RM", "", "RM", "5", true, 0, s3},  // the model came second: SPICE3
      {hs, "RM", "", "RM", "0", true, 0, hs},
      {s3, "5", "RM", "RM", "5", true, 0, s3},  // MODEL stands in for the second word
      {s3, "", "", "", "0", false, 0, s3},
      {amb, "", "", "", "0", false, 0, s3},
      {s3, "5 NOPE", "", "NOPE", "5", false, kErrAlreadyReported, s3},
      {s3, "TC1=1", "XVAL", "", "XVAL TC1=1", false, 0, s3},  // MODEL was the value
      {kPSpice, "5", "RM", "RM", "5", true, 0, kPSpice},      // other dialects bind MODEL as it stands
  };
  int n = 0;
  for (const Case& c : cases) {
    ComponentItem* r =
        Unpinned(Diode(("R" + std::to_string(++n)).c_str(), c.value, c.model, 1, 2, kTypeResistor));
    r->spiceDialect = c.dialect;
    // Starts at a value no row expects, so a success has to be written as 0 by the call.
    int code = -1;
    const int entry = SplitDialectValue(context, r, &code);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(entry >= 0, c.bound);
    EXPECT_EQ(code, c.code);
    EXPECT_STREQ(GetAttributeText(r, kAttrIdModel), c.modelAfter);
    EXPECT_STREQ(GetAttributeText(r, kAttrIdResistance), c.valueAfter);
    EXPECT_EQ(r->spiceDialect, c.dialectAfter);
  }
  // The rows after NOPE succeed and report nothing, so its message is still the last one.
  EXPECT_TRUE(Contains(LastError(), "NOPE")) << LastError();
}

// A part read from a SPICE line carries no MODEL attribute: the words its
// value split tries as models leave none behind unless one binds, while a
// part that came with the attribute keeps it. A word that binds nothing is
// looked up without an attribute made for it and dropped again: the part's
// attribute list is not touched (a million resistors would each allocate
// and free one).
TEST_F(DiodeExpansion, DialectValueLeavesNoModelAttributeItDidNotBind) {
  Model(".MODEL RM RES(R=1)");
  struct Case {
    const char* value;
    bool cameWithModel;
    bool modelAfter;
  };
  const Case cases[] = {
      {"5", false, false},   {"5 TC=1", false, false}, {"", false, false},
      {"5 RM", false, true}, {"RM 5", false, true},    {"5", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    ComponentItem* r = Unpinned(Diode(("R" + std::to_string(++n)).c_str(), c.value, "", 1, 2, kTypeResistor));
    // Diode sets MODEL even when the text is empty, so the attribute is removed again to give the
    // part the state of one read from a line. The last row skips this and shows that an empty
    // MODEL which was there before is kept.
    if (!c.cameWithModel) r->attributes.RemoveAndFree(FindAttribute(r, kAttrIdModel));
    r->spiceDialect = kAmbiguousSpice;
    // Cleared after the set-up, so that the flag afterwards shows only what the split itself did
    // to the attribute list.
    r->attributesDirty = 0;
    int code = -1;
    SplitDialectValue(context, r, &code);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FindAttribute(r, kAttrIdModel) != nullptr, c.modelAfter);
    // Only a MODEL that binds and was not there adds a node to the list.
    EXPECT_EQ(r->attributesDirty != 0, c.modelAfter && !c.cameWithModel);
  }
}

TEST_F(DiodeExpansion, LotTolerancesOnValues) {
  std::vector<std::string> rows;
  ExpansionHooks hooks;
  hooks.addPartTolerance = [&rows](CThread&, DrawingItem* part, std::string_view parameter,
                                   std::string_view text) {
    rows.push_back(CopyPartName(part) + ":" + std::string(parameter) + ":" + std::string(text));
  };
  const ExpansionHooks saved = SetExpansionHooks(hooks);
  ComponentItem* part = Part("R1");
  CResistorRecord r;
  // The percentage is taken from this value: 10% of 1000 is a lot tolerance of 100.
  r.nominalValue = 1000;
  const std::string text = "LOT/3/GAUSS = 10% TC=1";
  // Goes in as the place to read from and comes back as the place to go on from. It moves past the
  // tolerance and the blank behind it, so that the next reader starts at TC=1.
  std::size_t position = 0;
  ASSERT_EQ(ReadTolerance(context, &r, &position, part, text, true), 0) << LastError();
  EXPECT_EQ(text.substr(position), "TC=1");
  EXPECT_EQ(r.lotGiven, 1);
  EXPECT_DOUBLE_EQ(r.LotTolerance().lot, 100);
  EXPECT_EQ(r.LotTolerance().lotNumber, 3);
  EXPECT_EQ(r.LotTolerance().lotDistribution, kDistributionGauss);
  // The listed text is rebuilt without the blanks around the equals sign, and the parameter is
  // called value.
  EXPECT_EQ(rows, (std::vector<std::string>{"R1:value:LOT/3/GAUSS=10%"}));

  // Not a tolerance: left untouched.
  for (const char* other : {"LOTS=1", "TC=1 LOT=1", "LOT"}) {
    position = 0;
    EXPECT_EQ(ReadTolerance(context, &r, &position, part, other, true), 0) << other;
    EXPECT_EQ(position, 0u) << other;
  }
  // A bad value is reported with the lot number's label.
  position = 0;
  EXPECT_EQ(ReadTolerance(context, &r, &position, part, "LOT=(1", true), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "Lot #:")) << LastError();
  // A secondary run context keeps the tolerance but lists nothing.
  context.contextIndex = 1;
  position = 0;
  ASSERT_EQ(ReadTolerance(context, &r, &position, part, "LOT=5", true), 0);
  // Without a percent sign the number is taken as it stands: 5 stays 5 and is not scaled by the
  // nominal 1000.
  EXPECT_DOUBLE_EQ(r.LotTolerance().lot, 5);
  EXPECT_EQ(rows.size(), 1u);
  // The hook refers to the local rows, so the saved hooks are put back before the test ends.
  context.contextIndex = 0;
  SetExpansionHooks(saved);
}

TEST_F(DiodeExpansion, ModelsByNameTextParametersAndLocations) {
  Model(".MODEL DN D(IS=1e-14)");
  Model(".MODEL IOM UIO()");
  ComponentItem* d = Unpinned(Diode("D1", "", "DN", 1, 2));
  SetAttribute(d, kAttrIdIoModel, "IOM");
  int code = -1;
  EXPECT_GE(BindModelByName(context, 0, d, kAttrIdModel, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_GE(BindModelByName(context, 0, d, kAttrIdIoModel, &code), 0);
  SetAttribute(d, kAttrIdModel, "NOSUCH");
  // The size of the window is noted first because a miss must stay silent: the result is -1, the
  // code is 0, and whether a missing model matters is left to the caller.
  const std::size_t reports = host.errorWindow.size();
  EXPECT_EQ(BindModelByName(context, 0, d, kAttrIdModel, &code), -1);
  EXPECT_EQ(code, 0);  // a miss is no error here
  EXPECT_EQ(host.errorWindow.size(), reports);

  TextParameter parameter;
  ASSERT_EQ(SetTextParameter(context, "V(1)*2", parameter), 0);
  EXPECT_EQ(parameter.kind, kParameterText);
  EXPECT_EQ(parameter.text, "V(1)*2");
  TextParameter optional;
  EXPECT_EQ(ReadOptionalText(context, d, optional, kAttrIdCoupling), 0);  // empty: dropped
  EXPECT_EQ(optional.kind, 0);
  SetAttribute(d, kAttrIdCoupling, "0.9");
  EXPECT_EQ(ReadOptionalText(context, d, optional, kAttrIdCoupling), 0);
  EXPECT_EQ(optional.text, "0.9");
  std::int32_t first = 0, second = 0;
  SetAttribute(d, kAttrIdDataPoints, "12.7");
  // The number is cut to a whole one, 12.7 to 12, and a single number sets both counts.
  ASSERT_EQ(ReadDataPointCount(context, &first, &second, d), 0);
  EXPECT_EQ((std::vector<int>{first, second}), (std::vector<int>{12, 12}));
  SetAttribute(d, kAttrIdDataPoints, "1+");
  EXPECT_EQ(ReadDataPointCount(context, &first, &second, d), kErrAlreadyReported);
  // A blank attribute is no error and leaves the counts as they were, so the 12 from before is
  // still there.
  SetAttribute(d, kAttrIdDataPoints, " ");
  EXPECT_EQ(ReadDataPointCount(context, &first, &second, d), 0);
  EXPECT_EQ(first, 12);

  // The first located report wins; a suppressed record takes none.
  ErrorLocation location;
  SetErrorLocation(context, d, &location);
  EXPECT_EQ(location.kind, 1);
  EXPECT_EQ(location.object, d);
  ComponentItem* other = Part("D2");
  SetErrorLocation(context, other, &location);
  EXPECT_EQ(location.object, d);
  ErrorLocation off;
  off.suppressed = true;
  SetErrorLocation(context, d, &off);
  EXPECT_EQ(off.kind, 0);
  SourcePos place;
  place.placeKind = kPlaceTextLine;
  place.object = PlaceItemWord(17);
  ErrorLocation line;
  SetErrorLocation(context, &place, &line);
  EXPECT_EQ((std::vector<int>{line.kind, line.line}), (std::vector<int>{3, 17}));
  ExpansionHooks hooks;
  hooks.locateItem = [](CThread&, const DrawingItem*, ErrorLocation& record) {
    record.kind = 3;
    record.line = 5;
    return true;
  };
  const ExpansionHooks saved = SetExpansionHooks(hooks);
  ErrorLocation mapped;
  SetErrorLocation(context, other, &mapped);
  EXPECT_EQ((std::vector<int>{mapped.kind, mapped.line}), (std::vector<int>{3, 5}));
  SetExpansionHooks(saved);
}

// Mos puts a part on nodes 1 to 4 as drain, gate, source and body. The checks below can therefore
// see at once whether an inner node is still its pin.
class MosfetExpansion : public DiodeExpansion {
 protected:
  ComponentItem* Mos(const char* name, const char* value, const char* model, int type = kTypeNmos) {
    return Diode(name, value, model, 1, 2, type, 3, 4);
  }
  // The cast is not checked, so Record must be the type kept in that family. The default serves
  // the families up to BSIM3; BSIM4 and EKV name their own.
  template <class Record = CMosfetRecord>
  Record* Last(int family) {
    return static_cast<Record*>(context.families[family].Last());
  }
  // Asking for more names than there are gives all of them, because the count is cut to the size
  // of the list.
  std::vector<std::string> NodeNames(std::size_t n) const {
    std::vector<std::string> out;
    const auto& e = context.nodeNames.entries;
    for (std::size_t i = e.size() - std::min(n, e.size()); i < e.size(); ++i) out.push_back(e[i].name);
    return out;
  }
};

TEST_F(MosfetExpansion, SpiceLevelsNodesDefaultsAndPolarity) {
  Model(".MODEL MN NMOS(LEVEL=2 RD=5 RSH=10)");
  Model(".MODEL MP PMOS(RG=1 RB=2)");
  Model(".MODEL MSH NMOS(RSH=10)");
  context.nodeCount = 4;
  // These defaults fill in what a part leaves out. M1 gives W and keeps its 10u, but gives no L,
  // AS or PS and takes them from here.
  context.options.DEFL = 7e-6;
  context.options.DEFAS = 3e-12;
  context.options.DEFPS = 2e-6;

  // RD gives the drain node, RSH times NRS the source node; gate and body
  // stay on their pins.
  ASSERT_EQ(Generate(Mos("M1", "(W=10u NRS=2 M=0 OFF IC=1,2,3)", "MN")), 0) << LastError();
  auto* m1 = Last(kFamMosfet);
  EXPECT_EQ(NodeNames(2), (std::vector<std::string>{"M1_DRAIN_INT", "M1_SOURCE_INT"}));
  EXPECT_EQ((std::vector<int>{m1->innerGate, m1->innerDrain, m1->innerSource, m1->innerBody}),
            (std::vector<int>{2, 5, 6, 4}));
  EXPECT_EQ(m1->level, 2);
  EXPECT_EQ(m1->m, 1);  // not positive: 1
  EXPECT_DOUBLE_EQ(m1->w, 10e-6);
  EXPECT_EQ(m1->l, 7e-6);  // DEFL
  EXPECT_EQ(m1->as, 3e-12);
  EXPECT_EQ(m1->ps, 2e-6);  // DEFPS
  EXPECT_EQ(m1->nrs, 2);    // given
  EXPECT_EQ(m1->off, 1);
  EXPECT_EQ(m1->initialGiven, 7);
  EXPECT_EQ(m1->initial[2], 3);
  EXPECT_EQ(m1->scale, 1.0);
  // The polarity is stored with the model's values and not in the device record, with 1 for
  // N-channel and -1 for P-channel.
  EXPECT_EQ(m1->model->ModelValues[60], 1.0);

  // RG and RB make the gate node 7 and the body node 8, while drain and source stay on pins 1 and
  // 3. The model names no level, so it is 1.
  ASSERT_EQ(Generate(Mos("M2", "L=1u", "MP", kTypePmos)), 0) << LastError();
  auto* m2 = Last(kFamMosfet);
  EXPECT_EQ(NodeNames(2), (std::vector<std::string>{"M2_GATE_INT", "M2_BODY_INT"}));
  EXPECT_EQ((std::vector<int>{m2->innerGate, m2->innerDrain, m2->innerSource, m2->innerBody}),
            (std::vector<int>{7, 1, 3, 8}));
  EXPECT_EQ(m2->level, 1);
  EXPECT_EQ(m2->model->ModelValues[60], -1.0);  // the part type sets the polarity

  // A sheet resistance with no squares adds no node.
  ASSERT_EQ(Generate(Mos("M3", "", "MSH")), 0) << LastError();
  auto* m3 = Last(kFamMosfet);
  EXPECT_EQ((std::vector<int>{m3->innerDrain, m3->innerSource}), (std::vector<int>{1, 3}));
  // Four pins, two nodes for M1 and two for M2 make 8, so M3 has added none.
  EXPECT_EQ(context.nodeCount, 8);

  EXPECT_EQ(Generate(Mos("M4", "", "MN", kTypeNmosT)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgThermalMosModel))) << LastError();
  EXPECT_EQ(Generate(Mos("M5", "L=1u BOGUS=1", "MN")), kErrAlreadyReported);
}

TEST_F(MosfetExpansion, BsimFamiliesAndTheNqsNode) {
  Model(".MODEL B1 NMOS(LEVEL=4 RD=1)");
  Model(".MODEL B2 PMOS(LEVEL=5)");
  Model(".MODEL B3 NMOS(LEVEL=8 NQSMOD=1 RS=1)");
  Model(".MODEL B3OFF NMOS(LEVEL=8)");
  context.nodeCount = 4;

  // The model's LEVEL decides in which family the record is filed: 4 goes to BSIM1, 5 to BSIM2 and
  // 8 to BSIM3. RD=1 makes the first inner node, number 5.
  ASSERT_EQ(Generate(Mos("M1", "L=1u W=1u", "B1")), 0) << LastError();
  EXPECT_EQ(Last(kFamBsim1)->level, 4);
  EXPECT_EQ(Last(kFamBsim1)->innerDrain, 5);
  EXPECT_EQ(Last(kFamBsim1)->model->ModelValues[98], 1.0);
  ASSERT_EQ(Generate(Mos("M2", "", "B2", kTypePmos)), 0) << LastError();
  EXPECT_EQ(Last(kFamBsim2)->level, 5);
  EXPECT_EQ(Last(kFamBsim2)->model->ModelValues[158], -1.0);

  // NQSMOD of the model turns the charge node on; the instance overrides it.
  ASSERT_EQ(Generate(Mos("M3", "", "B3")), 0) << LastError();
  auto* m3 = Last(kFamBsim3);
  EXPECT_EQ(NodeNames(2), (std::vector<std::string>{"M3_SOURCE_INT", "M3_QNODE_INT"}));
  EXPECT_EQ((std::vector<int>{m3->level, m3->innerSource, m3->chargeNode}), (std::vector<int>{8, 6, 7}));
  // The instance's 0 wins over the model's 1, so there is no charge node. RS of the model still
  // makes an inner source, node 8, which is why the charge node of M5 is 9.
  ASSERT_EQ(Generate(Mos("M4", "NQSMOD=0", "B3")), 0) << LastError();
  EXPECT_EQ(Last(kFamBsim3)->chargeNode, 0);
  ASSERT_EQ(Generate(Mos("M5", "NQSMOD=1 ACNQSMOD=1", "B3OFF")), 0) << LastError();
  EXPECT_EQ(Last(kFamBsim3)->chargeNode, 9);
  // Both switches were written on the part, and each sets a bit of its own.
  EXPECT_EQ(Last(kFamBsim3)->nqsGiven, 3);
  EXPECT_EQ(Last(kFamBsim3)->model->ModelValues[421], 1.0);
}

TEST_F(MosfetExpansion, BinsAreChosenByLengthAndWidth) {
  Model(".MODEL NB.1 NMOS(LEVEL=8 LMIN=1u LMAX=2u WMIN=1u WMAX=10u)");
  Model(".MODEL NB.2 NMOS(LEVEL=8 LMIN=2u LMAX=4u WMIN=1u WMAX=10u RD=1)");
  Model(".MODEL PLAIN NMOS(LEVEL=1)");
  context.nodeCount = 4;
  double l = 0, w = 0;
  // The result tells which sizes were found: 3 for both, 0 for neither. Blanks around the equals
  // sign and an expression in braces are accepted. XL and WL are other names that merely end in L,
  // and an L inside parentheses does not count.
  EXPECT_EQ(MosfetGeometry(context, nullptr, "L = 3u W={2u*2}", &l, &w), 3);
  EXPECT_DOUBLE_EQ(l, 3e-6);
  EXPECT_DOUBLE_EQ(w, 4e-6);
  EXPECT_EQ(MosfetGeometry(context, nullptr, "XL=1 WL=2 (L=1)", &l, &w), 0);

  // A length of 3u lies between the 2u and 4u of NB.2 and outside NB.1. RD=1 exists only in NB.2,
  // so the inner drain, node 5, confirms the choice.
  ASSERT_EQ(Generate(Mos("M1", "L=3u W=5u", "NB")), 0) << LastError();
  EXPECT_TRUE(Contains(Last(kFamBsim3)->model->scopedName, "NB.2")) << Last(kFamBsim3)->model->scopedName;
  EXPECT_EQ(Last(kFamBsim3)->innerDrain, 5);

  // A stepping run's geometry comes first.
  ExpansionHooks hooks;
  // Returning 1 says that only the length is stepped. At 1.5u it falls into NB.1, although the
  // part itself says 3u, and the width still comes from the part.
  hooks.steppedGeometry = [](CThread&, DrawingItem*, double* length, double*) {
    *length = 1.5e-6;
    return 1;
  };
  ExpansionHooks saved = SetExpansionHooks(hooks);
  ASSERT_EQ(Generate(Mos("M2", "L=3u W=5u", "NB")), 0) << LastError();
  EXPECT_EQ(Last(kFamBsim3)->innerDrain, 1);  // NB.1 has no RD
  SetExpansionHooks(saved);

  // A plain model named by MODEL binds whatever the geometry.
  ASSERT_EQ(Generate(Mos("M3", "L=30u W=5u", "PLAIN")), 0) << LastError();
  EXPECT_DOUBLE_EQ(Last(kFamMosfet)->l, 30e-6);

  // No bin fits: the bins are listed, then the ordinary lookup fails.
  const std::size_t before = host.errorWindow.size();
  EXPECT_EQ(Generate(Mos("M4", "L=30u W=5u", "NB")), kErrAlreadyReported);
  // The old size is the index of the first of the two new messages, the list of bins; the second,
  // the failed lookup, is the one LastError gives.
  ASSERT_EQ(host.errorWindow.size(), before + 2);
  const std::string bins = host.errorWindow[before].text;
  EXPECT_TRUE(Contains(bins, MessageStem(kMsgNoFittingBin))) << bins;
  EXPECT_TRUE(Contains(bins, "NB.1") && Contains(bins, "NB.2")) << bins;
  EXPECT_TRUE(Contains(LastError(), "NB")) << LastError();
}

// Kept outside the test because the creator is a plain function with no object to count in.
int g_kitCalls = 0;
// Succeeds only if the fourth pin is node 4, so a result of 0 also shows that the body pin arrives
// in its place.
int CountingKitCreator(CThread&, ComponentItem&, ModelRecord*, const int pins[4], const std::string&) {
  ++g_kitCalls;
  return pins[3] == 4 ? 0 : kErrAlreadyReported;
}

TEST_F(MosfetExpansion, Bsim4EkvAndKitModels) {
  Model(".MODEL M4 NMOS(LEVEL=14)");
  Model(".MODEL ME PMOS(LEVEL=44)");
  Model(".MODEL MK NMOS(LEVEL=11001)");
  context.nodeCount = 4;
  ASSERT_EQ(Generate(Mos("M1", "L=1u W=2u NF=2 OFF RGATEMOD=1 IC=1,2", "M4")), 0) << LastError();
  auto* b4 = Last<CBSim4Device>(kFamBsim4);
  EXPECT_EQ(b4->serial, 1);
  EXPECT_EQ(b4->Value(kB4NF, 1), 2);
  EXPECT_EQ(b4->Value(kB4RGATEMOD, 0), 1);
  // The second argument of Value comes back when the parameter was not given, so a -1 here means
  // that SA is unset.
  EXPECT_EQ(b4->Value(kB4SA, -1), -1);  // not given
  EXPECT_EQ(b4->off, 1);
  EXPECT_EQ(b4->initial[1], 2);
  EXPECT_EQ((std::vector<int>{b4->pins[0], b4->pins[1], b4->pins[2], b4->pins[3]}),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(b4->model->ModelValues[916], 1.0);
  EXPECT_EQ(Generate(Mos("M2", "", "M4", kTypeNmosT)), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), MessageStem(kMsgThermalMosModel))) << LastError();

  GenerationNotes().clear();
  ASSERT_EQ(Generate(Mos("M3", "L=1u W=1u NP=3 TEMP=50 OFF", "ME", kTypePmos)), 0) << LastError();
  auto* ekv = Last<CEkvRecord>(kFamEkv);
  EXPECT_EQ(ekv->serial, 1);
  EXPECT_EQ(ekv->Value(kEkvNP, 1), 3);
  EXPECT_EQ(ekv->temperature, 50);
  EXPECT_EQ(ekv->off, 1);
  EXPECT_EQ(ekv->model->ModelValues[85], -1.0);
  EXPECT_EQ(GenerationNotes().rfind("M3: ", 0), 0u);
  EXPECT_EQ(context.nodeCount, 4);  // neither adds nodes of its own here

  // A kit model without the kit is refused; with a creator it goes there.
  EXPECT_EQ(Generate(Mos("M5", "", "MK")), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "compact-model kit")) << LastError();
  // The creator is registered for all contexts, so it is taken out again at the end of the test.
  // With it in place, the model that was refused for M5 is passed on and the creator's code
  // becomes the result.
  SetKitMosfetCreator(KitMosModel::kMos11, CountingKitCreator);
  EXPECT_EQ(Generate(Mos("M6", "", "MK")), 0);
  EXPECT_EQ(g_kitCalls, 1);
  SetKitMosfetCreator(KitMosModel::kMos11, nullptr);
}

TEST(ExpansionHandlers, PartTypesReachTheirCallbacks) {
  // The other tests of this program expect the table as it was.
  std::vector<ComponentGenerateHandler> saved;
  // The handlers, passes, compiler and expander belong to the whole program, so each is noted
  // before the installers overwrite it and put back afterwards.
  for (int op = 0; op < static_cast<int>(GenerateOp::kCount); ++op)
    saved.push_back(FindGenerateHandler(static_cast<GenerateOp>(op)));
  std::vector<GenPassHandler> savedPasses;
  for (int pass = 0; pass < static_cast<int>(GenPass::kCount); ++pass)
    savedPasses.push_back(FindGenPass(static_cast<GenPass>(pass)));
  // Setting the compiler returns the one in place before, so passing null both reads it and takes
  // it out. The macro part expander works the same way.
  const MeasureTextCompiler savedCompiler = SetMeasureTextCompiler(nullptr);
  MacroPartExpander savedExpander = SetMacroPartExpander(nullptr);
  InstallExpansionHandlers();
  InstallMeasurementPasses();
  // The type's table row gives an operation and the operation gives the handler, so the check
  // fails if either of the two steps is wrong.
  for (int type : {kTypeNmos, kTypePmos, kTypeNmosT, kTypePmosT})
    EXPECT_EQ(FindGenerateHandler(ComponentTypeRow(type).generate), &GenerateMosfet) << type;
  EXPECT_EQ(FindGenerateHandler(ComponentTypeRow(kTypeIgbt).generate), &GenerateIgbt);
  EXPECT_EQ(FindGenerateHandler(ComponentTypeRow(kTypeNpn4T).generate), &GenerateBipolar);
  for (int op = 0; op < static_cast<int>(GenerateOp::kCount); ++op)
    RegisterGenerateHandler(static_cast<GenerateOp>(op), saved[static_cast<std::size_t>(op)]);
  for (int pass = 0; pass < static_cast<int>(GenPass::kCount); ++pass)
    RegisterGenPass(static_cast<GenPass>(pass), savedPasses[static_cast<std::size_t>(pass)]);
  SetCallableNameTest(nullptr);
  // The measurement parser checks texts only while a compiler is installed.
  SetMeasureTextCompiler(savedCompiler);
  SetMacroPartExpander(std::move(savedExpander));
}

TEST_F(Expansion, NodeLinksAreEnteredOnce) {
  // The links are presented twice, as pass 0 before PrepareNodeLinks and as pass 1 after it, with
  // the same pairs both times. The pair {1, 2} occurs twice to show that a repeat is dropped.
  const int pairs[][2] = {{1, 2}, {2, 3}, {1, 2}, {0, 1}};
  for (const auto& p : pairs) AddNodeLink(context, 0, p[0], p[1]);
  PrepareNodeLinks(context);
  for (const auto& p : pairs) AddNodeLink(context, 1, p[0], p[1]);
  // A neighbour list ends at -1. A null list, as for the unknown node 99, is read as an empty one.
  auto list = [&](int node) {
    std::vector<int> out;
    for (const std::int32_t* n = NodeNeighbours(context, node); n && *n != -1; ++n) out.push_back(*n);
    return out;
  };
  // Each link is entered at both of its ends, in the order it came: {1, 2} gives node 1 its 2 and
  // node 2 its 1, the repeat adds nothing, and {0, 1} adds 0 to node 1.
  EXPECT_EQ(list(1), (std::vector<int>{2, 0}));
  EXPECT_EQ(list(2), (std::vector<int>{1, 3}));
  EXPECT_EQ(list(0), (std::vector<int>{1}));
  EXPECT_EQ(NodeNeighbours(context, 99), nullptr);
}

}  // namespace
}  // namespace orvx
