/*
 * Checks how parts and nodes get the names they carry in SPICE text. Each test builds a small
 * circuit from parts and grid labels, then asks for names and compares them. MakeSpiceName stores
 * what it makes on the part, so later calls, SpiceNameOfItem and the expression rewriting depend
 * on the earlier ones, and the order of calls within a test matters. Node names come from the
 * labels, their aliases and the circuit's node name list, and differ by dialect.
 */
#include "circuit/spice_part_names.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "circuit/attributes.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/files/spice_dialect.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class SpicePartNamesTest : public CircuitTest {
 protected:
  ComponentItem* Part(CCirThread& c, int type, const char* name, int group = 1) {
    ComponentDef& def = defs_.emplace_back(testing_support::ThreePinDef(type));
    ComponentItem* part = c.NewComponent();
    // The part points at an element of defs_ and does not own it. A null name leaves the part
    // without a part attribute, and group places it in a macro instance.
    part->definition = &def;
    part->place.macroInstance = group;
    if (name) SetAttribute(part, kAttrIdPart, name);
    return part;
  }
  GridTextItem* Label(CCirThread& c, const char* text, int node, int instance = 1) {
    GridTextItem* label = c.NewGridText();
    label->block.text = str_dup(text);
    label->UpdateFlags();
    label->labelNode = node;
    label->place.macroInstance = instance;
    return label;
  }
  // A deque keeps its elements in place when it grows at the end; in a vector the definition
  // pointers of earlier parts would dangle. As a fixture member it also outlives the circuit local
  // to each test.
  std::deque<ComponentDef> defs_;
};

TEST_F(SpicePartNamesTest, NamesTakeTheKindLetterAndStayUnique) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  Part(c, 2, "R1");
  ComponentItem* one = Part(c, 2, "1");
  ComponentItem* q5 = Part(c, 2, "Q5");
  ComponentItem* f1 = Part(c, 37, "F1");
  ComponentItem* b1 = Part(c, 48, "b1");
  // The name "1" gets the letter of type 2 and becomes "R1", which the first part holds. Numbering
  // then starts at R1, clashes again and ends at R2.
  EXPECT_EQ(MakeSpiceName(c, "1", one, 2, 1, kPSpice), "R2");  // R1 clashes, then R1 again
  // A name that does not begin with the kind's letter gets it in front, so nothing of the original
  // name is lost.
  EXPECT_EQ(MakeSpiceName(c, "Q5", q5, 2, 1, kPSpice), "RQ5");
  EXPECT_EQ(MakeSpiceName(c, "F1", f1, 37, 1, kSpice3), "BF1");
  EXPECT_EQ(MakeSpiceName(c, "b1", b1, 48, 1, kSpice3), "ZB1");
  EXPECT_EQ(MakeSpiceName(c, "F1", nullptr, 37, 1, kPSpice), "BF1");  // the part's stored name

  // Made-up names are kept with the generated mark and given again.
  AttributeNode* stored = FindAttribute(one, kAttrIdSpiceName);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->value, "R2");
  EXPECT_TRUE(stored->displayFlags & kAttrTransient);
  // A second call gives R2 again and not R3, because the part's own stored name is no clash.
  EXPECT_EQ(MakeSpiceName(c, "1", one, 2, 1, kPSpice), "R2");
  EXPECT_EQ(SpiceNameOfItem(one), "R2");
  EXPECT_EQ(SpiceNameOfItem(q5), "RQ5");

  // Without an item a part name gives that part's SPICE name; other texts
  // their own upper case, digit-first texts of type 0 unchanged.
  EXPECT_EQ(MakeSpiceName(c, "q5", nullptr, 0, 1, kPSpice), "RQ5");
  EXPECT_EQ(MakeSpiceName(c, "vout", nullptr, 0, 1, kPSpice), "VOUT");
  EXPECT_EQ(MakeSpiceName(c, "2x", nullptr, 0, 1, kPSpice), "2x");
  // An empty name stays empty and does not become a bare "R".
  EXPECT_EQ(MakeSpiceName(c, "", nullptr, 2, 1, kPSpice), "");
  const std::string longName(40, 'a');  // longer than SPICE2G's names: kept whole
  EXPECT_EQ(MakeSpiceName(c, longName.c_str(), nullptr, 2, 1, kPSpice), "R" + std::string(40, 'A'));
}

TEST_F(SpicePartNamesTest, EqualPartNamesShareOneNameWithinAGroup) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentItem* a = Part(c, 2, "RA");
  ComponentItem* b = Part(c, 2, "ra");
  ComponentItem* inner = Part(c, 2, "RA", 2);  // inside a macro instance
  Part(c, 18, "RB");                             // a ground is never named
  ComponentItem* rb = Part(c, 2, "RB");
  AssignSpiceNames(c, kPSpice);
  // The twin's part name clashes with the first one's candidate, so the
  // first is numbered; the twin then shares its name.
  EXPECT_EQ(SpiceNameOfItem(a), "R1");
  // Asking for the twin by its own spelling gives the shared name, since part names are matched
  // without regard to case.
  EXPECT_EQ(MakeSpiceName(c, "ra", b, 2, 1, kPSpice), "R1");
  // The part in group 2 keeps RA, because names need to be unique only within their group.
  EXPECT_EQ(SpiceNameOfItem(inner), "RA");
  EXPECT_EQ(SpiceNameOfItem(rb), "RB");
  EXPECT_TRUE(NeedsModelNamePrefix(kSpice2G, "2N2222"));
  EXPECT_FALSE(NeedsModelNamePrefix(kPSpice, "2N2222"));
  EXPECT_FALSE(NeedsModelNamePrefix(kSpice2G, "Q2N2222"));
}

TEST_F(SpicePartNamesTest, LabelsAndPinNames) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  Label(c, "OUT", 3);
  Label(c, "Pin_A", 4, 2);
  Label(c, "PIN_A_1", 5, 2);
  Label(c, "Pin_B", -1, 2);  // names no node
  // Labels are found without regard to case but only within the given instance, so the same text
  // in instance 2 gives -1.
  EXPECT_EQ(FindNodeLabelNumber(c, "out", 1), 3);
  EXPECT_EQ(FindNodeLabelNumber(c, "OUT", 2), -1);
  // "Pin_A" and, ignoring case, "Pin_A_1" are taken in instance 2, so the next free number is 2.
  // "Pin_B" is free below, because its label has no node.
  EXPECT_EQ(MakeUniquePinName(c, 2, "A"), "Pin_A_2");
  EXPECT_EQ(MakeUniquePinName(c, 2, "B"), "Pin_B");
  EXPECT_EQ(MakeUniquePinName(c, 1, "A"), "Pin_A");
}

TEST_F(SpicePartNamesTest, ExportNodeNames) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // Each entry is a name, a node number and the macro instance it belongs to.
  c.nodeNames.entries = {{"OUT", 3, 1}, {"N7$ATOD", 7, 1}, {"X1.IN", 4, 2}, {"0", 6, 1}};
  GridTextItem* out = Label(c, "OUT", 3);
  Label(c, "0", 6);  // a label tied to ground
  ComponentItem* x1 = Part(c, 22, "X1");
  int instance = c.AddMacroInstance(22, "X1", nullptr);
  // The labels and the cases below use the number 2 directly, so the test stops here if the
  // instance gets another one.
  ASSERT_EQ(instance, 2);
  c.instances[instance].owner = x1;
  Label(c, "INNER", 4, instance);
  Label(c, "b", 4, instance);  // a pin name of the macro (pins A, B, C)
  // Node 9 shares the text INNER with node 4. Node 4 is still exported as "b", since a label that
  // names a pin of the macro goes before other labels.
  Label(c, "INNER", 9, instance);

  struct Case {
    int number, instance, dialect;
    bool labels;
    const char* name;
  } cases[] = {
      {0, 1, kPSpice, true, "0"},       {3, 1, kPSpice, true, "OUT"},     {3, 1, kSpice2G, true, "3"},
      {7, 1, kPSpice, true, "N7$ATOD"}, {5, 1, kPSpice, true, "5"},       {4, 2, kPSpice, true, "b"},
      {9, 2, kPSpice, true, "INNER"},   {6, 1, kPSpice, true, "0"},   {3, 1, kPSpice, false, "OUT"},    {5, 1, kPSpice, false, "5"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ExportNodeName(c, k.number, k.instance, k.dialect, k.labels), k.name) << k.number << " " << k.dialect;

  SetNodeLabelAlias(c, out, "VOUT");
  // The alias takes the place of the label's text on export, until FreeNodeLabelAliases brings
  // "OUT" back.
  EXPECT_EQ(ExportNodeName(c, 3, 1, kPSpice, true), "VOUT");
  EXPECT_EQ(FindNodeLabelAlias(c, "out", 1), "VOUT");
  EXPECT_EQ(FindNodeLabelAlias(c, "INNER", 2), "");
  FreeNodeLabelAliases(c);
  EXPECT_EQ(ExportNodeName(c, 3, 1, kPSpice, true), "OUT");
  out->style.flags |= kStyleExcluded;
  // With its only label excluded the node falls back to its number, although nodeNames still lists
  // OUT for it.
  EXPECT_EQ(ExportNodeName(c, 3, 1, kPSpice, true), "3");
}

TEST_F(SpicePartNamesTest, ExpressionNodesAndTokens) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  c.nodeNames.entries = {{"OUT", 3, 1}, {"1", 1, 1}, {"CLK", 5, 1, 0, kNodeClassDigital}};
  struct Case {
    const char* in;
    int dialect;
    bool bracket;
    // Brackets go round analog node names only: the digital CLK gets none, and neither does the
    // plain number 1. A name followed by "(" is left as a function, so "out(2)" gives OUT(2).
    // SPICE2G gets the node number in place of the name.
    const char* out;
  } cases[] = {
      {"out*2", kPSpice, true, "[OUT]*2"}, {"out*2", kSpice2G, true, "3*2"},  {"out*2", kPSpice, false, "OUT*2"},
      {"1+clk", kPSpice, true, "1+CLK"},   {"out(2)+x", kPSpice, true, "OUT(2)+X"},
  };
  for (const Case& k : cases) {
    std::string text = k.in;
    RewriteExpressionNodes(c, text, 1, k.dialect, k.bracket);
    EXPECT_EQ(text, k.out) << k.in;
  }

  ComponentItem* r = Part(c, 2, "load");
  // Called for its effect: the stored name RLOAD is what the token rewriting below puts in for
  // "load".
  MakeSpiceName(c, "load", r, 2, 1, kPSpice);  // RLOAD
  GridTextItem* label = Label(c, "vo", 3);
  SetNodeLabelAlias(c, label, "OUTPUT");
  struct TokenCase {
    const char* in;
    // Once a token is replaced, the whole text is written anew, with spaces round the operators
    // and in upper case, as "I(load)*2" shows.
    const char* out;
  } tokens[] = {
      {"2 * x + 1", "2 * x + 1"},       // nothing changed: spacing and case kept
      {"I(load)*2", "I(RLOAD) * 2"},    // a part name gives its SPICE name
      {"v(vo)+vo", "V(OUTPUT) + OUTPUT"},
      {"f(a,b)", "f(a,b)"},             // upper case alone is no change
      {"{a}+load", "{A} + RLOAD"},
  };
  for (const TokenCase& k : tokens) {
    std::string text = k.in;
    RewriteExpressionTokens(c, text, 1, kPSpice);
    EXPECT_EQ(text, k.out) << k.in;
  }
  FreeNodeLabelAliases(c);
}

}  // namespace
}  // namespace orvx
