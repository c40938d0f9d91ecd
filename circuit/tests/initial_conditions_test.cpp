#include "circuit/initial_conditions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

// A circuit whose node names are known (as generation would leave them),
// with an inductor L1, a resistor R1, a transformer K1 and a relay RL1.
class NodeConditionsTest : public CircuitTest {
 protected:
  void SetUp() override {
    strings_.texts = {{kMsgIcExpected, "%EExpected %s"}, {kMsgIcNoNode, "%ENode %s"},
                      {kMsgIcBadState, "%EState %s"},    {kMsgIcNoInductor, "%ENo inductor"},
                      {kMsgIcBadValue, "%EValue %s"},    {kMsgIcTrailingTokens, "%ESyntax error"}};
    Services::SetStrings(&strings_);
    Services::SetReportHost(&host_);
    Services::SetMessages(&messages_);
    Services::SetExpressions(&expressions_);
    host_.mainWindow = true;
    doc_ = NewCircuit();
    CCirThread& c = doc_->circuit;
    auto& names = c.nodeNames.entries;
    names.push_back({"OUT", 3, 1, 0, kNodeClassAnalog});
    names.push_back({"A", 1, 1, 0, kNodeClassAnalog});
    names.push_back({"B", 2, 1, 0, kNodeClassAnalog});
    names.push_back({"CLK", 5, 1, 0, kNodeClassDigital});
    builder_ = std::make_unique<SchematicBuilder>(c);
    l1_ = Part(3, "L1", {1, 2});
    Part(2, "R1", {2, 3});
    k1_ = Part(10, "K1", {1, 2, 3, 0});
    rl1_ = Part(144, "RL1", {4, 0, 1, 2});
  }
  void TearDown() override {
    NodeConditionEnvironment::Reset();
    CircuitTest::TearDown();
  }

  ComponentItem* Part(int type, const char* name, std::vector<int> nodes) {
    ComponentDef* def = builder_->Def(type, {});
    def->pins.resize(nodes.size());
    auto* item = static_cast<ComponentItem*>(builder_->Part(def, 10, 10, 0, 0, 0, name));
    SizeNodeArray(item, static_cast<int>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) item->nodes[i] = nodes[i];
    return item;
  }

  int Resolve(std::vector<const char*> statements, std::span<const DeviceInitialValue> devices = {}) {
    list_ = NodeConditionList{};
    PlaceRecord place{kPlaceTextLine, 1, nullptr, 0, 1, 0, -1};
    for (const char* s : statements) EXPECT_EQ(list_.RecordNodeCondition(s, place), 0);
    return list_.ResolveNodeConditions(doc_->circuit, nullptr, devices);
  }
  // Text and context lines of the last message.
  std::string LastMessage() const {
    if (host_.dialogs.empty()) return "";
    const MessageRecord& m = host_.dialogs.back();
    std::string text = m.text;
    for (const MessageLine& line : m.lines) text += " | " + line.label + line.text;
    return text;
  }

  doubles::MapStrings strings_;
  doubles::RecordingReportHost host_;
  doubles::RecordingMessages messages_;
  doubles::ScriptedExpressions expressions_;
  testing_support::DocPtr doc_;
  std::unique_ptr<SchematicBuilder> builder_;
  ComponentItem *l1_ = nullptr, *k1_ = nullptr, *rl1_ = nullptr;
  NodeConditionList list_;
};

TEST_F(NodeConditionsTest, StatementsAreKeptUpperCasedOnOneLine) {
  PlaceRecord place{kPlaceTextLine, 1, nullptr, 0, 1, 0, -1};
  NodeConditionList list;
  ASSERT_EQ(list.RecordNodeCondition(".ic v(out)=5\r\n+ v(a)=1", place), 0);
  ASSERT_EQ(list.statements.size(), 1u);
  EXPECT_EQ(list.statements[0].text, ".IC V(OUT)=5  + V(A)=1");
  EXPECT_EQ(list.statements[0].place.page, 1);
  list.FreeNodeConditionStatements();
  EXPECT_TRUE(list.statements.empty());
}

TEST_F(NodeConditionsTest, ConditionsResolve) {
  ASSERT_EQ(Resolve({".IC V(OUT)=5 V(A,B)=1.5, I(L1)=1m D(CLK)='1", ".NODESET V(B) 2 V(A)={  -2.5 }"}), 0);
  EXPECT_TRUE(list_.icsPresent);
  EXPECT_TRUE(list_.nodeSetsPresent);
  ASSERT_EQ(list_.conditions.size(), 6u);
  struct Expected {
    char kind;
    int first, second, origin;
    double value;
  } expected[] = {{'V', 3, 0, 1, 5}, {'V', 1, 2, 1, 1.5}, {'I', 1, 2, 1, 1e-3},
                  {'D', 5, 0, 1, 0}, {'V', 2, 0, 2, 2},   {'V', 1, 0, 2, -2.5}};
  for (std::size_t i = 0; i < 6; ++i) {
    const NodeCondition& c = list_.conditions[i];
    EXPECT_EQ(c.kind, expected[i].kind) << i;
    EXPECT_EQ(c.firstNode, expected[i].first) << i;
    EXPECT_EQ(c.secondNode, expected[i].second) << i;
    EXPECT_EQ(c.origin, expected[i].origin) << i;
    EXPECT_DOUBLE_EQ(c.value[0], expected[i].value) << i;
  }
  EXPECT_EQ(list_.conditions[2].part, l1_);
  EXPECT_EQ(list_.conditions[3].state, 3);  // "1" in "0RF1XZ?"
  EXPECT_TRUE(host_.dialogs.empty());
}

TEST_F(NodeConditionsTest, InitialConditionsBeatNodeSetsInBothOrders) {
  ASSERT_EQ(Resolve({".IC V(OUT)=5", ".NODESET V(OUT)=3"}), 0);
  ASSERT_EQ(list_.conditions.size(), 1u);
  EXPECT_EQ(list_.conditions[0].value[0], 5);
  EXPECT_EQ(list_.conditions[0].origin, kOriginIc);
  ASSERT_EQ(Resolve({".NODESET V(OUT)=3", ".IC V(OUT)=5"}), 0);
  ASSERT_EQ(list_.conditions.size(), 1u);
  EXPECT_EQ(list_.conditions[0].value[0], 5);
  EXPECT_EQ(list_.conditions[0].origin, kOriginIc);
  // Like with like: the later one wins; other nodes are separate conditions.
  ASSERT_EQ(Resolve({".IC V(OUT)=5 V(OUT)=6 V(OUT,A)=7"}), 0);
  ASSERT_EQ(list_.conditions.size(), 2u);
  EXPECT_EQ(list_.conditions[0].value[0], 6);
}

TEST_F(NodeConditionsTest, WindingsOfInductorsTransformersAndCoils) {
  ASSERT_EQ(Resolve({".IC I(K1.LP)=1 I(K1.LS)=2 I(RL1.L)=3"}), 0);
  ASSERT_EQ(list_.conditions.size(), 3u);
  // The primary between pins 3 and 4, the secondary between pins 1 and 2.
  EXPECT_EQ(list_.conditions[0].winding, kWindingPrimary);
  EXPECT_EQ(list_.conditions[0].firstNode, 3);
  EXPECT_EQ(list_.conditions[0].secondNode, 0);
  EXPECT_EQ(list_.conditions[1].winding, kWindingSecondary);
  EXPECT_EQ(list_.conditions[1].firstNode, 1);
  EXPECT_EQ(list_.conditions[1].secondNode, 2);
  EXPECT_EQ(list_.conditions[2].part, rl1_);
  for (const char* bad : {".IC I(R1)=1m", ".IC I(R1.L)=1m", ".IC I(L1.LP)=1", ".IC I(NONE)=1"}) {
    EXPECT_EQ(Resolve({bad}), 15055) << bad;
    EXPECT_NE(LastMessage().find("No inductor"), std::string::npos) << bad << ": " << LastMessage();
  }
  // A part that says it holds an inductor L.
  NodeConditionEnvironment::Get().holdsInductor = [](const ComponentItem*, const char* name) {
    return std::string(name) == "L";
  };
  EXPECT_EQ(Resolve({".IC I(R1.L)=1m"}), 0);
}

TEST_F(NodeConditionsTest, BracedValuesAreEvaluatedAsExpressions) {
  ExpressionOutcome twice;
  twice.value[0] = 10;
  expressions_.outcomes["2*VCC"] = twice;
  ASSERT_EQ(Resolve({".IC V(OUT)={2*VCC}"}), 0);
  ASSERT_EQ(list_.conditions.size(), 1u);
  EXPECT_EQ(list_.conditions[0].value[0], 10);
  ASSERT_EQ(Resolve({".IC V(OUT)={2*VDD}"}), 15055);
  EXPECT_NE(LastMessage().find("Value 2*VDD"), std::string::npos) << LastMessage();
}

TEST_F(NodeConditionsTest, BadStatementsReportTheirCode) {
  std::vector<PlaceRecord> shown;
  NodeConditionEnvironment::Get().showPlace = [&](const PlaceRecord& place) { shown.push_back(place); };
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {".IC V OUT", "Expected ("},
      {".IC V(OUT=5", "Expected )"},
      {".IC V(OUT,A,B)=5", "Expected )"},
      {".IC V(NOPE)=1", "Node not found | Node:NOPE"},
      {".IC D(OUT)=1", "Node not found | Node:OUT"},  // OUT is analog
      {".IC V(OUT)=", "Value nothing"},
      {".IC V(OUT)=abc", "Value ABC"},
      {".IC D(CLK)=Q", "State Q"},
      {".IC D(CLK)=10", "State 10"},
      {".IC V(OUT)=5 JUNK", "Syntax error"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Resolve({".IC V(A)=1", k.statement, ".IC V(B)=2"}), 15055) << k.statement;
    EXPECT_NE(LastMessage().find(k.message), std::string::npos) << k.statement << ": " << LastMessage();
  }
  EXPECT_EQ(host_.dialogs.size(), std::size(cases));
  EXPECT_EQ(shown.size(), std::size(cases));
}

TEST_F(NodeConditionsTest, DevicesWithTheirOwnInitialValuesJoin) {
  int capacitor = 0, inductor = 0;
  DeviceInitialValue devices[] = {{'V', 2.5, 1, 2, nullptr, &capacitor},
                                  {'I', 0.1, 2, 3, nullptr, &inductor}};
  ASSERT_EQ(Resolve({}, devices), 0);
  EXPECT_TRUE(list_.icsPresent);
  EXPECT_FALSE(list_.nodeSetsPresent);
  ASSERT_EQ(list_.conditions.size(), 2u);
  EXPECT_EQ(list_.conditions[1].device, &inductor);
  EXPECT_EQ(list_.conditions[1].value[0], 0.1);
}

TEST_F(NodeConditionsTest, StampsKeepTheMatrixStructure) {
  ASSERT_EQ(Resolve({".IC V(A,B)=2 V(OUT)=5 I(L1)=0.25"}), 0);
  // A 4 by 4 matrix over nodes 0-3; ground entries are never reserved.
  double matrix[4][4] = {};
  std::vector<std::pair<int, int>> reserved;
  ASSERT_EQ(list_.AllocNodeConditionElements([&](int row, int column, int*) {
    reserved.push_back({row, column});
    return &matrix[row][column];
  }),
            0);
  EXPECT_EQ(reserved, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {1, 2}, {2, 1}, {3, 3}}));

  double rhs[4] = {};
  ConditionStampState state;
  state.operatingPointInit = true;
  list_.StampNodeConditions(state, rhs, nullptr);
  EXPECT_EQ(matrix[1][1], 1e6);
  EXPECT_EQ(matrix[2][2], 1e6);
  EXPECT_EQ(matrix[1][2], -1e6);
  EXPECT_EQ(matrix[2][1], -1e6);
  EXPECT_EQ(matrix[3][3], 1e6);
  EXPECT_EQ(rhs[1], 2e6 - 0.25);  // V(A,B) and the inductor's current out of node 1
  EXPECT_EQ(rhs[2], -2e6 + 0.25);
  EXPECT_EQ(rhs[3], 5e6);

  // Inactive: only the idle conductance, the right-hand side untouched.
  std::memset(matrix, 0, sizeof matrix);
  double rhs2[4] = {};
  list_.StampNodeConditions(ConditionStampState{}, rhs2, nullptr);
  EXPECT_EQ(matrix[1][1], 1e-20);
  EXPECT_EQ(matrix[1][2], -1e-20);
  EXPECT_EQ(matrix[3][3], 1e-20);
  for (double v : rhs2) EXPECT_EQ(v, 0);

  // An allocation error is returned, the first one.
  int calls = 0;
  EXPECT_EQ(list_.AllocNodeConditionElements([&](int, int, int* rc) -> double* {
    *rc = ++calls == 2 ? 15002 : 0;
    return nullptr;
  }),
            15002);
}

TEST_F(NodeConditionsTest, WhenConditionsAreActive) {
  ASSERT_EQ(Resolve({".NODESET V(A)=1"}), 0);
  struct Case {
    ConditionStampState state;
    bool active;
  } cases[] = {
      {{true, true, false, false, false, false}, true},    // node-set phase
      {{true, false, false, false, false, false}, false},  // not in a node-set phase
      {{true, true, false, false, true, false}, false},    // a transient start solution exists
      {{true, true, false, true, true, false}, true},      // ... but a DC sweep uses them
      {{false, true, false, false, false, false}, false},  // not initializing
      {{false, false, false, false, false, true}, true},   // forced
  };
  for (const Case& k : cases) EXPECT_EQ(list_.Active(k.state), k.active);
  ASSERT_EQ(Resolve({".IC V(A)=1"}), 0);
  EXPECT_TRUE(list_.Active({true, false, false, false, true, false}));
  EXPECT_FALSE(list_.Active({true, false, true, false, false, false}));  // switched off
}

TEST_F(NodeConditionsTest, DigitalStatesAndInductorCurrentsAtTheStart) {
  ASSERT_EQ(Resolve({".IC D(CLK)=Z I(L1)=2m"}), 0);
  int inductor = 0;
  list_.conditions[1].device = &inductor;
  std::int32_t s0[8] = {}, s1[8] = {}, s2[8] = {};
  std::uint8_t forced[8] = {};
  DigitalNodeStates digital{{s0, s1, s2}, forced, 8};
  ConditionStampState active;
  active.operatingPointInit = true;
  list_.StampNodeConditions(active, nullptr, &digital);
  EXPECT_EQ(s0[5], 5 | kForcedStrength);
  EXPECT_EQ(s2[5], 5 | kForcedStrength);
  EXPECT_EQ(forced[5], 1);
  list_.StampNodeConditions(ConditionStampState{}, nullptr, &digital);
  EXPECT_EQ(forced[5], 0);

  std::vector<double> currents;
  double stateVector[2] = {7, 7};
  auto setCurrent = [&](const NodeCondition& c) { currents.push_back(c.value[0]); };
  list_.ApplyInitialConditions(false, false, &digital, setCurrent, stateVector);
  EXPECT_TRUE(currents.empty());  // an operating point with ICs only: nothing at the start
  list_.ApplyInitialConditions(false, true, &digital, setCurrent, stateVector);
  EXPECT_EQ(currents, std::vector<double>{2e-3});
  EXPECT_EQ(forced[5], 1);
  EXPECT_EQ(s1[5], 5 | kForcedStrength);
  EXPECT_EQ(stateVector[0], 0);
  EXPECT_EQ(stateVector[1], 7);
}

}  // namespace
}  // namespace orvx
