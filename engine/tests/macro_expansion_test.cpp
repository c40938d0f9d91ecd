/*
 * Checks how calls and parts become numbered nodes and how macro names lead to files, sections and
 * statements. In the numbering tests a part's node slots first hold indexes into the node table,
 * and ties are recorded as pointers to those slots. NumberAnalogDigitalNodes then merges the tied
 * nets and overwrites the slots with analog or digital numbers, so parts and ties must be in place
 * before it, and a slot means something else afterwards. The file tests share the global Library
 * path, which points to a scratch folder during each test.
 */
#include "engine/gen/macro_expansion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "engine/gen/node_table.h"
#include "engine/gen/node_ties.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

// The text starts behind the opening parenthesis. The count is -1 if the list is not closed or if
// text other than blanks follows it. Elements come out in upper case without outer blanks or line
// ends, and a comma inside inner parentheses does not split: f(1,2) is one element.
TEST(SplitArgumentList, ElementsAndClosing) {
  struct Case {
    const char* text;
    int count;
    std::vector<std::string> elements;
  } cases[] = {
      {"a=1, b)", 2, {"A=1", "B"}},
      {"a =1,b  = 2)", 2, {"A=1", "B= 2"}},  // blanks before "=" go, after it stay
      {"f(1,2), x)", 2, {"F(1,2)", "X"}},
      {")", 0, {}},
      {"  )", 0, {}},
      {"a,,b)", 3, {"A", "", "B"}},
      {"a\r\n,b)  ", 2, {"A", "B"}},
      {"a,b", -1, {"A"}},   // not closed: what was split stays
      {"a) x", -1, {"A"}},  // text after the list
      {"f(1,2)", -1, {}},   // the inner ")" does not close the list
  };
  CThread context;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> out;
    // Starts at -1, so the 0 expected below must come from the call. It is 0 for unclosed lists
    // too, which show only in the count.
    int result = -1;
    EXPECT_EQ(SplitArgumentList(context, out, c.text, result), c.count);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, c.elements);
  }
}

// Parts on named nodes of the top level: resistors, digital gates and calls.
class NodeNumbering : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetReportHost(&host); }
  void TearDown() override { context.FreeAllObjects(); }

  // Parts keep the address of their definition, so these live in a static vector that is built
  // once and not resized. The tests share them; one that expects its definition to change brings
  // its own.
  static const ComponentDef* Definition(int type) {
    static std::vector<ComponentDef> definitions = [] {
      std::vector<ComponentDef> d(3);
      d[0].type = kRowResistor;
      d[1].type = kDigitalGate;
      d[2].type = kRowSubckt;
      return d;
    }();
    return type == kRowResistor ? &definitions[0] : type == kDigitalGate ? &definitions[1] : &definitions[2];
  }
  // The part is placed in instance 1, the scope that Node uses for its names. Until the numbering
  // runs, each slot holds an index into the node table.
  ComponentItem* Part(int type, std::vector<const char*> nodes) {
    ComponentItem* part = context.NewComponent();
    part->place.macroInstance = 1;
    part->place.placeKind = kPlaceTextLine;
    part->definition = Definition(type);
    SizeNodeArray(part, static_cast<int>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) part->nodes[i] = Node(nodes[i]);
    return part;
  }
  // Adding a name again gives the same node, which is how two parts become connected.
  int Node(const char* name, unsigned flags = 0) {
    std::string text = name;
    int node = -1;
    EXPECT_EQ(AddNode(context, nullptr, text, node, 1, -1, flags), 0);
    return node;
  }
  const GeneratedNodeTable& Table() const { return context.generatedNodes; }

  static constexpr int kDigitalGate = 58;
  doubles::RecordingReportHost host;
  CThread context;
};

// Numbers follow the first use, part by part: IN is 1, MID 2, OUT 3. Node "0" is ground, keeps 0
// and is not counted.
TEST_F(NodeNumbering, AnalogOnlyCircuitNumbersOneToN) {
  ComponentItem* r1 = Part(kRowResistor, {"IN", "0"});
  ComponentItem* r2 = Part(kRowResistor, {"IN", "MID"});
  ComponentItem* r3 = Part(kRowResistor, {"MID", "OUT"});
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(Table().analogCount, 3);
  EXPECT_EQ(Table().digitalCount, 0);
  EXPECT_EQ(r1->nodes[0], 1);
  EXPECT_EQ(r1->nodes[1], 0);
  EXPECT_EQ(r2->nodes[0], 1);
  EXPECT_EQ(r2->nodes[1], 2);
  EXPECT_EQ(r3->nodes[1], 3);
}

// A is met first on a gate and becomes digital; B is met first on the resistor and becomes analog.
// A pin of the other kind gets -1 instead of the number. The kinds are counted separately, so both
// start at 1.
TEST_F(NodeNumbering, MixedNodeTakesTheKindOfTheFirstPart) {
  ComponentItem* gate = Part(kDigitalGate, {"A"});
  ComponentItem* resistor = Part(kRowResistor, {"A", "B"});
  ComponentItem* gate2 = Part(kDigitalGate, {"B"});
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(Table().digitalCount, 1);
  EXPECT_EQ(Table().analogCount, 1);
  EXPECT_EQ(gate->nodes[0], 1);       // digital node 1
  EXPECT_EQ(resistor->nodes[0], -1);  // left for an interface part
  EXPECT_EQ(resistor->nodes[1], 1);   // analog node 1
  EXPECT_EQ(gate2->nodes[0], -1);
}

TEST_F(NodeNumbering, AllAnalogSwitchAndDigitalLevelNodes) {
  ComponentItem* low = Part(kDigitalGate, {"$D_LO"});
  // Only the exact upper-case name is the global level node.
  ComponentItem* lower = Part(kDigitalGate, {"HI"});
  // Written straight into the table entry, so the name reaches the numbering in lower case.
  context.generatedNodes.entries[static_cast<std::size_t>(lower->nodes[0])].name = "$d_hi";
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(Table().digitalCount, 2);
  EXPECT_EQ(Table().digitalLow, low->nodes[0]);
  EXPECT_EQ(Table().digitalHigh, 0);

  context.FreeAllObjects();
  ComponentItem* gate = Part(kDigitalGate, {"$D_HI"});
  // With the switch on, the gate's node gets an analog number and is not recorded as the high
  // level node; 0 there means none.
  ASSERT_EQ(NumberAnalogDigitalNodes(context, true), 0);
  EXPECT_EQ(Table().digitalCount, 0);
  EXPECT_EQ(Table().digitalHigh, 0);
  EXPECT_EQ(gate->nodes[0], 1);
}

// A subcircuit pin of open kind takes the kind of the node it is wired to.
TEST_F(NodeNumbering, OpenKindPinsOfACallTakeTheirNodesKind) {
  // The numbering writes the kinds it finds back into the definition's pins, so the shared
  // definitions are not used here.
  ComponentDef own;
  own.type = kRowSubckt;
  own.pins = {PinDef{"IN", "", 0, 0, '?'}, PinDef{"OUT", "", 4, 0, '?'}, PinDef{"NC", "", 8, 0, '?'}};
  Part(kDigitalGate, {"DIG"});
  Part(kRowResistor, {"ANA", "0"});
  ComponentItem* call = Part(kRowSubckt, {"DIG", "ANA", "ALONE"});
  call->definition = &own;
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(own.pins[0].kind, 'd');
  EXPECT_EQ(own.pins[1].kind, 'a');
  EXPECT_EQ(own.pins[2].kind, '?');  // its node is not decided
  EXPECT_EQ(call->nodes[0], 1);      // digital node 1
  EXPECT_EQ(call->nodes[1], 1);      // analog node 1
  EXPECT_EQ(call->nodes[2], 0);
}

// Call pins have no kind of their own. A node that only they touch has nothing to decide it and
// falls to ground, uncounted; one resistor pin is enough to make SHARED analog.
TEST_F(NodeNumbering, NodeOfCallPinsOnlyBecomesGround) {
  ComponentItem* call = Part(kRowSubckt, {"ONLYCALLS", "SHARED"});
  ComponentItem* resistor = Part(kRowResistor, {"SHARED", "0"});
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(call->nodes[0], 0);
  EXPECT_EQ(call->nodes[1], 1);
  EXPECT_EQ(resistor->nodes[0], 1);
  EXPECT_EQ(Table().analogCount, 1);
}

// A tie runs from one slot to another, or to ground if the second pointer is null. Node X is
// common to all the parts and keeps a number of its own.
TEST_F(NodeNumbering, TiesMergeNetsAndChains) {
  ComponentItem* a = Part(kRowResistor, {"A", "X"});
  ComponentItem* b = Part(kRowResistor, {"B", "X"});
  ComponentItem* c = Part(kRowResistor, {"C", "X"});
  ComponentItem* d = Part(kRowResistor, {"D", "X"});
  ComponentItem* e = Part(kRowResistor, {"E", "X"});
  ComponentItem* g = Part(kRowResistor, {"0", "X"});
  // B-C recorded before A-B: the chain still makes one net.
  ASSERT_EQ(AddNodeTie(context, &b->nodes[0], &c->nodes[0]), 0);
  ASSERT_EQ(AddNodeTie(context, &a->nodes[0], &b->nodes[0]), 0);
  ASSERT_EQ(AddNodeTie(context, &d->nodes[0], nullptr), 0);
  // From ground: turned round, so E goes to ground and ground stays ground.
  ASSERT_EQ(AddNodeTie(context, &g->nodes[0], &e->nodes[0]), 0);
  ASSERT_EQ(AddNodeTie(context, &a->nodes[1], &b->nodes[1]), 0);  // one node: no tie
  // Five calls leave four ties, as the last one found the same node in both slots.
  EXPECT_EQ(Table().ties.size(), 4u);
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(a->nodes[0], b->nodes[0]);
  EXPECT_EQ(b->nodes[0], c->nodes[0]);
  EXPECT_GT(a->nodes[0], 0);
  EXPECT_EQ(d->nodes[0], 0);
  EXPECT_EQ(e->nodes[0], 0);
  EXPECT_EQ(g->nodes[0], 0);
  EXPECT_EQ(Table().analogCount, 2);  // A-B-C and X
}

// Many ties in any order merge the nets as the tie-by-tie rule does: chains
// closed first (a tie whose target is the start of another takes that one's
// target), then each tie's first net takes the group of its second (ground
// without one), every node of the first net with it.
TEST_F(NodeNumbering, ManyTiesMergeAsTheTieByTieRule) {
  // A fixed seed and plain remainders make a run repeatable, and the round in the trace names the
  // failing case.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    context.FreeAllObjects();
    // The ties point into parts that were just freed, so they are dropped before new ones are
    // recorded.
    FreeNodeTies(context);
    // Gives 3 to 10 nets. Below, a draw equal to nets stands for ground.
    const int nets = 3 + static_cast<int>(random() % 8);
    auto net = [&] {
      const int k = static_cast<int>(random() % static_cast<unsigned>(nets + 1));
      return k == nets ? std::string("0") : "N" + std::to_string(k);
    };
    std::vector<ComponentItem*> parts;
    // The strings from net() are temporaries that last to the end of this statement, long enough
    // for Node to copy each name.
    for (int i = 0; i < 2 * nets; ++i) parts.push_back(Part(kRowResistor, {net().c_str(), net().c_str()}));
    auto slot = [&]() -> std::int32_t* {
      ComponentItem* part = parts[random() % parts.size()];
      return &part->nodes[random() % 2];
    };
    const int ties = static_cast<int>(random() % static_cast<unsigned>(2 * nets));
    // About one tie in four goes to ground. With 0 to 2 * nets - 1 ties, chains and repeats can
    // occur as well as none at all.
    for (int t = 0; t < ties; ++t) ASSERT_EQ(AddNodeTie(context, slot(), random() % 4 ? slot() : nullptr), 0);

    // The rule, tie by tie, on a copy of the groups.
    std::vector<NodeTie> rule = Table().ties;
    std::vector<int> group;
    for (int i = 0; i < Table().used; ++i)
      group.push_back(Table().entries[static_cast<std::size_t>(i)].netGroup);
    // With B-C and A-B recorded, the target B of the second tie is the start of the first, so it
    // becomes C. Without this step the result would depend on the order of recording.
    for (std::size_t i = 0; i < rule.size(); ++i)
      for (NodeTie& other : rule)
        if (other.to && *other.to == *rule[i].from) other.to = rule[i].to;
    // Both groups are looked up afresh for each tie, since an earlier one may have changed them,
    // and the whole group is relabelled, not a single node.
    for (const NodeTie& tie : rule) {
      const int c = group[static_cast<std::size_t>(*tie.from)];
      const int target = tie.to ? group[static_cast<std::size_t>(*tie.to)] : 0;
      for (int& g : group)
        if (g == c) g = target;
    }

    ApplyNodeTies(context);
    // The group numbers may differ between the two ways; what must agree is which pairs of nodes
    // are together.
    for (int i = 0; i < Table().used; ++i)
      for (int j = 0; j < Table().used; ++j) {
        const bool together = Table().entries[static_cast<std::size_t>(i)].netGroup ==
                              Table().entries[static_cast<std::size_t>(j)].netGroup;
        ASSERT_EQ(together, group[static_cast<std::size_t>(i)] == group[static_cast<std::size_t>(j)])
            << Table().entries[static_cast<std::size_t>(i)].name << " "
            << Table().entries[static_cast<std::size_t>(j)].name;
      }
    // Ground is the group with a fixed number. The pair check alone would still pass if another
    // net carried the 0.
    for (int i = 0; i < Table().used; ++i)
      ASSERT_EQ(Table().entries[static_cast<std::size_t>(i)].netGroup == 0,
                group[static_cast<std::size_t>(i)] == 0)
          << Table().entries[static_cast<std::size_t>(i)].name;
  }
}

TEST_F(NodeNumbering, PinsTheDefinitionShortsAreTied) {
  ComponentItem* call = Part(kRowSubckt, {"P", "Q", "R", "S"});
  ComponentItem* rp = Part(kRowResistor, {"P", "Z"});
  ComponentItem* rq = Part(kRowResistor, {"Q", "Z"});
  ComponentItem* rr = Part(kRowResistor, {"R", "Z"});
  ComponentItem* rs = Part(kRowResistor, {"S", "Z"});
  // P and Q on internal node 5, R on the definition's ground, S alone.
  ASSERT_EQ(RecordInternalPinTies(context, *call, {5, 5, 0, 7}), 0);
  ASSERT_EQ(NumberAnalogDigitalNodes(context, false), 0);
  EXPECT_EQ(rp->nodes[0], rq->nodes[0]);
  EXPECT_EQ(rr->nodes[0], 0);
  EXPECT_NE(rs->nodes[0], rp->nodes[0]);
  EXPECT_EQ(Table().analogCount, 3);  // P-Q, S and Z
}

// Macro files in a scratch folder that is the Library search list.
class MacroFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    folder = orvx::testing::MakePrivateFolder("orvx_macro_files");
    std::filesystem::create_directories(folder);
    // The setting is global; TearDown empties it so that no later test searches the removed
    // folder.
    SetPathSetting(kPathLibrary, folder.string());
  }
  void TearDown() override {
    SetPathSetting(kPathLibrary, "");
    std::filesystem::remove_all(folder);
  }
  void Touch(const char* name) { std::ofstream(folder / name) << "x\n"; }
  // Returns an empty text when nothing was reported, so a check on the message fails instead of
  // reading from an empty list.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  std::filesystem::path folder;
};

// The name is changed in place: blanks and quotes go, and amp finds AMP.MAC. One that is not found
// stays as it was, so the result alone does not prove that a file exists.
TEST_F(MacroFiles, MacFoundBeforeCirAndNamesKeepTheirForm) {
  Touch("AMP.MAC");
  Touch("AMP.CIR");
  std::string name = " \"amp\" ";
  ResolveMacroFileName(name);
  EXPECT_EQ(name, (folder / "AMP.MAC").string());
  std::filesystem::remove(folder / "AMP.MAC");
  name = "AMP";
  ResolveMacroFileName(name);
  EXPECT_EQ(name, (folder / "AMP.CIR").string());
  name = "NONE";
  ResolveMacroFileName(name);
  EXPECT_EQ(name, "NONE");
  name = "AMP.CIR";  // an extension is searched unchanged
  ResolveMacroFileName(name);
  EXPECT_EQ(name, (folder / "AMP.CIR").string());
}

// Values in parentheses are split off by the rules of an argument list, so "x = 6" becomes "X= 6".
// The title is the name without folder and extension.
TEST_F(MacroFiles, MacroTextWithValues) {
  Touch("AMPFILE.MAC");
  std::vector<std::string> supplied;
  std::string file, title;
  ASSERT_EQ(ResolveMacroFile(context, "AMPFILE(5, x = 6)", file, title, &supplied, nullptr), 0);
  EXPECT_EQ(file, (folder / "AMPFILE.MAC").string());
  EXPECT_EQ(title, "AMPFILE");
  EXPECT_EQ(supplied, (std::vector<std::string>{"5", "X= 6"}));
  // Without the value outputs the whole text is the name.
  ASSERT_EQ(ResolveMacroFile(context, "sub/NAME.CIR", file, title, nullptr, nullptr), 0);
  // No sub/NAME.CIR was created, yet the call succeeds: a missing file is no error at this stage.
  EXPECT_EQ(title, "NAME");
  // The result tells the caller that the message is already out; the text names the call as it was
  // written.
  EXPECT_EQ(ResolveMacroFile(context, "AMPFILE(5,6", file, title, &supplied, nullptr), kErrAlreadyReported);
  EXPECT_TRUE(testing_support::Contains(LastError(), "AMPFILE(5,6")) << LastError();
  EXPECT_TRUE(testing_support::Contains(LastError(), "not closed")) << LastError();
  ReportMacroFileNotFound(context, nullptr, "LOST");
  EXPECT_TRUE(testing_support::Contains(LastError(), folder.string())) << LastError();
}

// 0 is ground and counts as connected; -1 marks an open pin. All open pins are named in one
// message.
TEST_F(MacroFiles, UnconnectedPinsAreListed) {
  ComponentDef definition;
  definition.type = kRowMacro;
  for (const char* pin : {"IN", "OUT", "VCC"}) {
    PinDef p;
    p.name = pin;
    definition.pins.push_back(p);
  }
  ComponentItem* part = context.NewComponent();
  part->definition = &definition;
  EXPECT_EQ(ReportUnconnectedPins(context, *part, {3, 4, 0}), 0);
  EXPECT_EQ(ReportUnconnectedPins(context, *part, {-1, 4, -1}), kErrAlreadyReported);
  EXPECT_TRUE(testing_support::Contains(LastError(), "IN, VCC")) << LastError();
  context.FreeAllObjects();
}

TEST(MacroLookups, StatementSectionAndInstanceOfAPart) {
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  CThread context;
  ASSERT_EQ(context.SetSectionCount(2), 0);
  context.sections[0].Name = str_dup("Main");
  context.sections[1].Name = str_dup("Amp");
  ASSERT_GE(context.AddPage(1, kPageText, "Text", false), 0);
  ComponentItem* part = context.NewComponent();
  part->place.macroInstance = 1;
  part->place.placeKind = kPlaceTextLine;

  // A section with pages named like the macro is the macro.
  EXPECT_EQ(FindMacroSection(context, *part, "AMP"), 1);
  EXPECT_EQ(FindMacroSection(context, *part, "Main"), -1);  // no pages
  EXPECT_EQ(FindMacroSection(context, *part, "Other"), -1);

  const int inner = context.AddMacroInstance(kRowMacro, "X1", nullptr);
  // The scope is the instance a statement belongs to, and the AMP2 line sits in the inner one.
  // AMPLIFIER begins with AMP and must not be taken for it.
  for (const auto& [text, scope] :
       {std::pair{".MACRO AMPLIFIER other.cir", 1}, std::pair{".macro amp  AMPFILE(5, 6) ", 1},
        std::pair{".MACRO AMP2 x.cir", inner}}) {
    GridTextItem* item = AddGridText(context, text, scope);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->block.text, text);
    item->place.placeKind = kPlaceTextLine;  // not on a schematic page
  }
  std::string text;
  GridTextItem* found = FindMacroStatement(context, text, "AMP", *part);
  ASSERT_NE(found, nullptr);
  // The text comes back without the command, the macro name and outer blanks, in the form that
  // ResolveMacroFile takes.
  EXPECT_EQ(text, "AMPFILE(5, 6)");
  EXPECT_EQ(FindMacroStatement(context, text, "AMP2", *part), nullptr);  // another scope
  EXPECT_EQ(FindMacroStatement(context, text, "AM", *part), nullptr);

  // The instance exists already, but the link to the part is its owner pointer, which is not set
  // until the next line.
  EXPECT_EQ(FindMacroInstanceOf(context, *part), -1);
  context.instances[inner].owner = part;
  EXPECT_EQ(FindMacroInstanceOf(context, *part), inner);
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
