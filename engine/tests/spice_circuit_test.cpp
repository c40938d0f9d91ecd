/*
 * Checks how SPICE text becomes circuit data: node names resolve to numbers, device lines become
 * parts, and model statements decide which kind a part ends up with. The fixture's small helpers
 * feed single names, parts and models into one shared context, and the tests then read node table
 * entries, part definitions and reported errors back from it. Order matters in most tests, because
 * node numbers are handed out in sequence and models have to be read before parts are matched to
 * them. The last test needs no fixture and covers the reading of output variables and the
 * recognition of numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/gen/node_table.h"
#include "engine/gen/part_kinds.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/output_variable.h"

namespace orvx {
namespace {

// Scope 1 is the top level here, where names stay bare; x1 and x2 are two instances of the same
// macro, so one name can be tried in both. The host is declared before the context and therefore
// outlives it on destruction.
class SpiceCircuit : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    InitModelTypeTable();
    PrepareModelTables();
    x1 = context.AddMacroInstance(49, "X1", nullptr);
    x2 = context.AddMacroInstance(49, "X2", nullptr);
  }
  void TearDown() override { context.FreeAllObjects(); }

  // Returns the number AddNode wrote. The name is copied into a string because AddNode takes it by
  // reference and may rewrite it, and the -2 start value lets an untouched result stand out from
  // both real nodes and the -1 of a failure.
  int Node(const char* name, int scope, int group = -1, unsigned flags = 0) {
    std::string text = name;
    int node = -2;
    last = AddNode(context, nullptr, text, node, scope, group, flags);
    return node;
  }
  // A null model leaves the attribute unset, while an empty string sets it to empty; the
  // kind-matching test relies on that difference.
  ComponentItem* Part(int type, const char* model, int scope = 1) {
    ComponentItem* part = context.NewComponent();
    part->place.macroInstance = scope;
    part->place.placeKind = kPlaceTextLine;  // read from a device line
    SetPartType(context, *part, type);
    if (model) SetAttribute(part, kAttrIdModel, model);
    return part;
  }
  // Model statements must be read before the parts are matched. A failed assertion leaves only
  // this helper, so the test that called it carries on; the statement text is printed to show
  // which one failed.
  void Model(const char* text, int scope = 1) {
    SourcePos place{};
    place.placeKind = kModelPlaceText;
    place.macroInstance = scope;
    int index = -1;
    ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &index), 0) << text;
  }

  // Gives the newest message of the error window, or an empty string when nothing was reported.
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }
  static bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  doubles::RecordingReportHost host;
  CThread context;
  int x1 = 0, x2 = 0;
  int last = 0;
};

TEST_F(SpiceCircuit, NodeNamesAreScopedExceptGroundAndGlobals) {
  const int n1 = Node("N1", 1);
  EXPECT_EQ(n1, 1);
  EXPECT_EQ(context.generatedNodes.entries[0].name, "0");  // the ground entry exists with the first node
  EXPECT_EQ(Node("0", 1), 0);
  EXPECT_EQ(Node("0", x1), 0);
  EXPECT_EQ(Node("n1", 1), n1);
  const int scoped = Node("N1", x1);
  EXPECT_NE(scoped, n1);
  EXPECT_EQ(context.generatedNodes.entries[scoped].name, "X1.N1");
  // Numbers run in order of first use: ground is 0, N1 is 1, X1.N1 is 2, so N10 gets 3. The
  // repeated lookups in between used up no number.
  EXPECT_EQ(Node("N10", 1), 3);  // a longer name is a node of its own

  // A global name used inside an instance yields the top-level node, without the instance prefix.
  // $D_HI is shared between X1 and X2 even when the case differs, whereas each use of $D_NC gives
  // a fresh node, so unconnected pins never join.
  const int vdd = Node("$G_VDD", 1);
  EXPECT_EQ(Node("$G_VDD", x1), vdd);
  EXPECT_EQ(context.generatedNodes.entries[vdd].scope, 1);
  const int high = Node("$D_HI", x1);
  EXPECT_EQ(Node("$d_hi", x2), high);
  EXPECT_EQ(context.generatedNodes.entries[high].name, "$D_HI");
  const int nc = Node("$D_NC", 1);
  EXPECT_NE(Node("$D_NC", 1), nc);
  // "$g_" is not a global prefix: the name stays in its instance.
  EXPECT_NE(Node("$g_vdd", x1), Node("$g_vdd", x2));
}

TEST_F(SpiceCircuit, GlobalNameWithGroupTiesTheGroups) {
  const int vdd = Node("$G_VDD", 1);
  // Without pins on the groups there is nothing to tie.
  EXPECT_EQ(Node("$G_VDD", x1, 7, kNodeLinkGroups), vdd);
  EXPECT_TRUE(context.generatedNodes.ties.empty());
  // A pin on group 7 is tied to a pin on the global node's group.
  const int inner = Node("N7", 1, 7);
  // A tie joins pins, not bare node numbers, so each group needs a part with a pin on it. The
  // array must be sized before its slot is written.
  ComponentItem* onInner = Part(kTypeNpn, nullptr);
  ComponentItem* onVdd = Part(kTypeNpn, nullptr);
  SizeNodeArray(onInner, 1);
  SizeNodeArray(onVdd, 1);
  onInner->nodes[0] = inner;
  onVdd->nodes[0] = vdd;
  EXPECT_EQ(Node("$G_VDD", x1, 7, kNodeLinkGroups), vdd);
  ASSERT_EQ(context.generatedNodes.ties.size(), 1u);
  // The tie stores the addresses of the pin slots, running from the pin in the named group to the
  // one on the global node.
  EXPECT_EQ(context.generatedNodes.ties[0].from, &onInner->nodes[0]);
  EXPECT_EQ(context.generatedNodes.ties[0].to, &onVdd->nodes[0]);
  // Treated as local, the name is scoped like any other.
  const int local = Node("$G_VDD", x1, -1, kNodeGlobalsLocal);
  EXPECT_NE(local, vdd);
  EXPECT_EQ(context.generatedNodes.entries[local].name, "X1.$G_VDD");
}

TEST_F(SpiceCircuit, BracketedNamesOfParts) {
  // With a part given, brackets are stripped from the name in place, so "[A]" and a plain "A"
  // without a part reach the same node.
  ComponentItem* part = Part(kTypeNpn, nullptr);
  std::string name = "[A]";
  int node = -2;
  EXPECT_EQ(AddNode(context, part, name, node, 1, -1, 0), 0);
  EXPECT_EQ(name, "A");
  std::string plain = "A";
  int again = -2;
  AddNode(context, nullptr, plain, again, 1, -1, 0);
  EXPECT_EQ(again, node);
  // An unclosed bracket sets the node to -1 and reports the error itself; the return code tells
  // the caller not to report it again.
  std::string open = "[A";
  EXPECT_EQ(AddNode(context, part, open, node, 1, -1, 0), kErrAlreadyReported);
  EXPECT_EQ(node, -1);
  EXPECT_TRUE(Contains(LastError(), "Missing ]."));
}

TEST_F(SpiceCircuit, NodeTableGrowsInLargeSteps) {
  // An empty table starts at 1000, or at the requested size plus 100 when that is larger: 5000
  // gives 5100.
  EXPECT_EQ(GrowNodeTableCapacity(0, 0), 1000);
  EXPECT_EQ(GrowNodeTableCapacity(0, 5000), 5100);
  // Small tables double, then the step depends on the size: 10000 grows by 2000, 10001 by 10000,
  // 100001 by 20000 and 200001 by 50000. The pairs sit on both sides of the limits at 10000 and
  // 100000.
  const int steps[][2] = {{1000, 2000},     {2000, 4000},     {10000, 12000},  {10001, 20001},
                          {100000, 110000}, {100001, 120001}, {200001, 250001}};
  for (const auto& s : steps) EXPECT_EQ(GrowNodeTableCapacity(s[0], 0), s[1]) << s[0];

  std::vector<int> capacities;
  // Ground takes one entry besides the 2001 names, making 2002, which no longer fits in 2000 and
  // forces the step to 4000.
  for (int i = 1; i <= 2001; ++i) {
    Node(("N" + std::to_string(i)).c_str(), 1);
    if (capacities.empty() || capacities.back() != context.generatedNodes.Capacity())
      capacities.push_back(context.generatedNodes.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1000, 2000, 4000}));
  EXPECT_EQ(context.generatedNodes.used, 2002);
}

TEST_F(SpiceCircuit, PinNodesAndAliases) {
  ComponentItem* owner = Part(kTypeNpn, nullptr);
  context.instances[x1].owner = owner;
  // The attribute on the owner of X1 renames OUT for parts inside that instance, and the result is
  // still scoped: OUT becomes VOUT and is entered as X1.VOUT.
  SetAttribute(owner, AttrName("$.O OUT"), "VOUT");
  ComponentItem* part = Part(kTypeNpn, nullptr, x1);
  SizeNodeArray(part, 3);
  // The first list element is skipped, so "C", "OUT" and "0" land in nodes[0], nodes[1] and
  // nodes[2].
  EXPECT_EQ(AddPinNodes(context, *part, {"", "C", "OUT", "0"}, 3), 0);
  EXPECT_EQ(context.generatedNodes.entries[part->nodes[1]].name, "X1.VOUT");
  EXPECT_EQ(part->nodes[2], 0);
  EXPECT_EQ(AddPinNode(context, *part, "", 0), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "no node name"));
}

TEST_F(SpiceCircuit, KindTableFollowsTheModel) {
  // The level can change the result as well as the model type: kTypeNpn4 with level 46 becomes
  // kTypeNpnT, while level 37 leaves a MOS part in its plain family. A model type of another
  // family gives -1.
  struct Case {
    int part, model, level, expected;
  } cases[] = {
      {kTypeNpn, 15, -1, kTypePnp},     {kTypeNpn, 38, -1, kTypePnp},     {kTypeNpn, 2, -1, kTypeNpn},
      {kTypeNpn4, 15, -1, kTypePnp4},   {kTypeNpn4, 2, 46, kTypeNpnT},    {kTypeNpn4, 15, 47, kTypePnpT},
      {kTypeNpnT, 15, -1, kTypePnpT},   {kTypeNpn4T, 15, -1, kTypePnp4T}, {kTypeNmos, 16, 37, kTypePmos},
      {kTypeNmosT, 16, -1, kTypePmosT}, {kTypeNjfet, 17, -1, kTypePjfet}, {kTypeNjfet, 16, -1, -1},
      {kTypeNmos, 2, -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartTypeForModel(c.part, c.model, c.level), c.expected) << c.part << " " << c.model;
  EXPECT_EQ(SubstrateVariant(kTypeNpn), kTypeNpn4);
  EXPECT_EQ(SubstrateVariant(kTypePnp), kTypePnp4);
  EXPECT_EQ(SubstrateVariant(kTypeNpnT), kTypeNpn4T);
  EXPECT_EQ(SubstrateVariant(kTypeNmos), -1);
  // With type 36 a numbered suffix is ignored, so BC547.1 answers to BC547. Type 3 needs the whole
  // name, but in either case.
  EXPECT_TRUE(ModelNameMatches("BC547.1", 36, "BC547"));
  EXPECT_FALSE(ModelNameMatches("bc547.1", 36, "BC547"));  // bins match in the same case only
  EXPECT_FALSE(ModelNameMatches("BC547.1", 3, "BC547"));
  EXPECT_TRUE(ModelNameMatches("bc547", 3, "BC547"));
  const char* words[] = {"MAG", "DB", "DEG", "RAD", "R_I"};
  // The index is the word's position in this list, so the order is part of what is checked.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AcFormatIndex(words[i]), i);
  EXPECT_EQ(AcFormatIndex("db"), -1);
}

TEST_F(SpiceCircuit, PartsTakeTheKindOfTheirModelThroughScopes) {
  Model(".MODEL Q2N3906 PNP(BF=100)");
  Model(".MODEL QL LPNP(BF=10)");
  Model(".MODEL QIN PNP(BF=10)", x1);
  Model(".MODEL PCH.1 PMOS(LEVEL=8 LMIN=0.1u LMAX=1u)");
  Model(".MODEL PCH.2 PMOS(LEVEL=8 LMIN=1u LMAX=10u)");
  ComponentItem* owner = Part(kTypeNpn, nullptr);
  context.instances[x1].owner = owner;

  ComponentItem* q1 = Part(kTypeNpn, "Q2N3906");
  ComponentItem* q2 = Part(kTypeNpn, "QL");
  ComponentItem* q3 = Part(kTypeNpn, "");
  ComponentItem* q4 = Part(kTypeNpn, "QIN");          // the model lies in a nested scope only
  ComponentItem* q5 = Part(kTypeNpn, "Q2N3906", x1);  // found in the enclosing scope
  ComponentItem* m1 = Part(kTypeNmos, "PCH");
  // Each call handles the parts of one scope, so the second is needed for q5. Lookup climbs from
  // the part's scope outwards and never down, which is why q5 changes and q4 does not.
  ASSERT_EQ(MatchPartKindsToModels(context, 1, nullptr, false), 0);
  ASSERT_EQ(MatchPartKindsToModels(context, x1, nullptr, false), 0);
  EXPECT_EQ(q1->definition->type, kTypePnp);
  EXPECT_EQ(q2->definition->type, kTypePnp);
  EXPECT_EQ(q3->definition->type, kTypeNpn);
  EXPECT_EQ(q4->definition->type, kTypeNpn);
  EXPECT_EQ(q5->definition->type, kTypePnp);
  EXPECT_EQ(m1->definition->type, kTypePmos);  // the binned records answer the base name
}

TEST_F(SpiceCircuit, PartsThatDoNotTakePartKeepTheirKind) {
  Model(".MODEL Q2N3906 PNP(BF=100)");
  ASSERT_EQ(context.SetSectionCount(2), 0);
  context.activeSection = 0;
  ASSERT_GE(context.AddPage(0, kPageText, "Text", false), 0);
  const int off = context.AddPage(0, kPageText, "Off", false);
  ASSERT_GE(off, 0);
  context.sections[0].pages[off].Enable = 0;
  ASSERT_GE(context.AddPage(1, kPageText, "Text", false), 0);
  // All four parts name the same PNP model, so only their place or flag can explain a part that
  // stays NPN.
  auto onPage = [&](int section, int page) {
    ComponentItem* q = Part(kTypeNpn, "Q2N3906");
    q->place.section = section;
    q->place.page = page;
    return q;
  };
  ComponentItem* active = onPage(0, 0);
  ComponentItem* otherSection = onPage(1, 0);
  ComponentItem* pageOff = onPage(0, off);
  ComponentItem* marked = onPage(0, 0);
  marked->style.flags |= kItemSkipKindMatch;
  ASSERT_EQ(MatchPartKindsToModels(context, 1, nullptr, false), 0);
  EXPECT_EQ(active->definition->type, kTypePnp);
  EXPECT_EQ(otherSection->definition->type, kTypeNpn);
  EXPECT_EQ(pageOff->definition->type, kTypeNpn);
  EXPECT_EQ(marked->definition->type, kTypeNpn);
}

TEST_F(SpiceCircuit, DeviceLinesOfSchematicPagesUseThePageNodeNames) {
  ASSERT_EQ(context.SetSectionCount(1), 0);
  // New nodes on the section are numbered from this count, so the first unknown name gets 8.
  context.sections[0].nodeCount = 7;
  auto pageText = [&](const char* text, int labelNode) {
    GridTextItem* t = context.NewGridTextInInstance(1);
    t->block.text = str_dup(text);
    t->place.section = 0;
    t->place.page = 0;
    t->labelNode = labelNode;
    return t;
  };
  pageText("OUT", 5);
  pageText("IN", 3)->style.flags |= kStyleExcluded;  // an excluded text names nothing
  ComponentItem* r = Part(kTypeNpn, nullptr);
  r->place.section = 0;
  r->place.page = 0;
  context.generatedNodes.gridTextDeviceMode = 1;
  auto node = [&](const char* name) {
    std::string text = name;
    int number = -2;
    EXPECT_EQ(AddNode(context, r, text, number, 1, -1, 0), 0) << name;
    return number;
  };
  EXPECT_EQ(node("out"), 5);
  EXPECT_EQ(node("IN"), 8);  // the section's next node, with a text that carries it
  EXPECT_EQ(node("IN"), 8);
  EXPECT_EQ(context.sections[0].nodeCount, 8);
  // The second lookup of IN found this text instead of making another, which is why the count
  // stayed at 8.
  GridTextItem* made = static_cast<GridTextItem*>(context.gridTexts.tail);
  EXPECT_STREQ(made->block.text, "IN");
  EXPECT_EQ(made->labelNode, 8);
  EXPECT_EQ(made->flags & 0x82, 0x82);
  EXPECT_EQ(node("0"), 0);                    // ground stays ground
  EXPECT_EQ(context.generatedNodes.used, 1);  // none of them went into the generated table
  // With the mode off the same part uses the generated table again, where IN follows ground as
  // node 1.
  context.generatedNodes.gridTextDeviceMode = 0;
  EXPECT_EQ(node("IN"), 1);
}

TEST_F(SpiceCircuit, SubstrateNodeReadAsModel) {
  Model(".MODEL Q2N2222 NPN(BF=100)");
  // Mimics a line with four nodes read as three: the substrate node SUB sits in the model
  // attribute and the real model name leads the value.
  ComponentItem* q = Part(kTypeNpn, "SUB");
  SetAttribute(q, kAttrIdValue, "Q2N2222 AREA=2");
  SizeNodeArray(q, 3);
  for (int p = 0; p < 3; ++p) q->nodes[p] = p + 1;
  int found = 0;
  ASSERT_EQ(TakeSubstrateNode(context, *q, found), 0);
  // The first word of the value names a known model, so it moves to the model attribute, the rest
  // stays as the value, and SUB is appended as a fourth node behind the three existing ones.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(q->definition->type, kTypeNpn4);
  EXPECT_STREQ(GetAttributeText(q, kAttrIdModel), "Q2N2222");
  EXPECT_STREQ(GetAttributeText(q, kAttrIdValue), "AREA=2");
  ASSERT_EQ(q->nodeCount, 4);
  EXPECT_EQ(q->nodes[2], 3);
  EXPECT_EQ(context.generatedNodes.entries[q->nodes[3]].name, "SUB");

  // NOMODEL is not a known model, so SUB is kept as the model and found goes back from 1 to 0.
  ComponentItem* other = Part(kTypeNpn, "SUB");
  SetAttribute(other, kAttrIdValue, "NOMODEL");
  ASSERT_EQ(TakeSubstrateNode(context, *other, found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_STREQ(GetAttributeText(other, kAttrIdModel), "SUB");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(OutputVariables, FieldsFormOneVariable) {
  CThread context;
  context.spiceDialect = 19602;
  // The translator is installed outside the context, so it is cleared again below to keep it from
  // affecting other tests.
  SetOutputFieldTranslator([](CThread&, std::string_view field) {
    return field == "V" ? std::string("VOLT") : std::string(field);
  });
  ASSERT_EQ(context.tokenLine.Split("V(1) X2 INOISE(OUT) V(A,B) IMPORT(V) [Q]", 0), 0);
  std::string translated, written;
  // Each call returns the field index where the next one starts, so the reads must follow the
  // order of the line.
  int next = ReadOutputVariable(context, context.tokenLine, translated, &written, 0);
  EXPECT_EQ(written, "V(1)");
  EXPECT_EQ(translated, "VOLT(1)");
  next = ReadOutputVariable(context, context.tokenLine, translated, &written, next);
  EXPECT_EQ(written, "X2");
  next = ReadOutputVariable(context, context.tokenLine, translated, &written, next);
  EXPECT_EQ(written, "INOISE(OUT)");
  // Besides translating names, the reader swaps this form around: INOISE(OUT) becomes OUT(INOISE),
  // while the written form keeps the original order.
  EXPECT_EQ(translated, "OUT(INOISE)");
  next = ReadOutputVariable(context, context.tokenLine, translated, &written, next);
  EXPECT_EQ(written, "V(A,B)");
  next = ReadOutputVariable(context, context.tokenLine, translated, nullptr, next);
  EXPECT_EQ(translated, "IMPORT(V)");  // taken over untranslated
  // The translator is still installed here, so an unchanged V shows that this dialect bypasses it.
  context.spiceDialect = 19605;
  ASSERT_EQ(context.tokenLine.Split("V(1)", 0), 0);
  ReadOutputVariable(context, context.tokenLine, translated, nullptr, 0);
  EXPECT_EQ(translated, "V(1)");  // the program's own dialect needs no translation
  SetOutputFieldTranslator({});

  // A sign and a dot may come first, but a digit has to follow; trailing letters such as K or u do
  // not matter.
  for (const char* yes : {"1", "+.5", "-2K", ".1u"}) EXPECT_TRUE(StartsWithNumber(yes)) << yes;
  for (const char* no : {"", "+-.", "K1", ".x"}) EXPECT_FALSE(StartsWithNumber(no)) << no;
}

}  // namespace
}  // namespace orvx
