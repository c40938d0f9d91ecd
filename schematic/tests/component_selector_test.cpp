// The component selector's decisions: which parts take part, the type it
// starts from, the part texts, the attributes offered per action, and what
// each action does to the chosen parts.
#include "schematic/component_selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"

namespace orvx {
namespace {

// The tie test relies on the resistor having the lower index of the two.
constexpr int kResistor = 2, kCapacitor = 4;

// Builds parts in a fresh document. A part merely points at its definition, so defs_ holds the
// definitions for as long as the test runs.
class ComponentSelectorTest : public ::testing::Test {
 protected:
  std::unique_ptr<CCirDoc> doc_{NewCircuitDocument()};
  std::vector<std::unique_ptr<ComponentDef>> defs_;

  // Makes a two-pin part at the top level, which macro instance 1 stands for, and names it through
  // its part attribute. Moving the definition into defs_ afterwards leaves the part's pointer
  // valid, since the object itself stays where it is.
  ComponentItem* Part(int type, const char* name, bool selected = false) {
    auto def = std::make_unique<ComponentDef>();
    def->type = type;
    def->pins.resize(2);
    ComponentItem* part = doc_->circuit.NewComponent();
    part->definition = def.get();
    part->place.macroInstance = 1;
    defs_.push_back(std::move(def));
    doc_->circuit.SetAttribute(part, kAttrIdPart, name, false);
    if (selected) part->style.flags |= kStyleSelected;
    return part;
  }
  static std::vector<std::string> Texts(const std::vector<SelectorPart>& parts) {
    std::vector<std::string> texts;
    for (const SelectorPart& p : parts) texts.push_back(p.text);
    return texts;
  }
};

TEST_F(ComponentSelectorTest, OnlyListedTopLevelTypesTakePart) {
  ComponentItem* r = Part(kResistor, "R1");
  Part(kCapacitor, "C1");
  ComponentItem* inner = Part(kCapacitor, "C2");
  // Any instance other than 1 would do for a nested part; its type is the same as that of C1, so
  // the place alone rules it out.
  inner->place.macroInstance = 2;
  ComponentItem* blank = Part(kRowBlank, "");
  ComponentItem* none = Part(0, "X");
  EXPECT_TRUE(IsSelectorComponent(r));
  EXPECT_FALSE(IsSelectorComponent(inner)) << "inside a macro instance";
  EXPECT_FALSE(IsSelectorComponent(blank));
  EXPECT_FALSE(IsSelectorComponent(none));
  // Five parts give two types: the nested, blank and typeless parts add nothing.
  EXPECT_EQ(SelectorTypes(doc_->circuit), (std::vector<int>{kResistor, kCapacitor}));
  EXPECT_EQ(PreselectedType(doc_->circuit), -1) << "nothing selected";
}

TEST_F(ComponentSelectorTest, TheTypeMostSelectedPartsHaveIsPreselectedTheLowerOnATie) {
  for (const char* n : {"C1", "C2", "C3"}) Part(kCapacitor, n, true);
  Part(kResistor, "R1", true);
  Part(kResistor, "R2");
  // Three selected capacitors outweigh one selected resistor. R2 is not selected and has no vote.
  EXPECT_EQ(PreselectedType(doc_->circuit), kCapacitor);
  // Two of each: the lower type index wins.
  std::unique_ptr<CCirDoc> keep = std::move(doc_);
  doc_.reset(NewCircuitDocument());
  // The capacitors are created first, so a resistor result cannot come from creation order.
  for (const char* n : {"C1", "C2"}) Part(kCapacitor, n, true);
  for (const char* n : {"R1", "R2"}) Part(kResistor, n, true);
  EXPECT_EQ(PreselectedType(doc_->circuit), kResistor);
}

TEST_F(ComponentSelectorTest, PartTextsFollowNaturalOrderAndNameTheirSectionWhenThereAreTwo) {
  Part(kResistor, "R10");
  Part(kResistor, "R2");
  ComponentItem* r1 = Part(kResistor, "R1");
  Part(kCapacitor, "C1");
  // Digits compare as numbers, so R2 comes before R10; a plain character comparison would put R10
  // first.
  EXPECT_EQ(Texts(SelectorParts(doc_->circuit, {kResistor})), (std::vector<std::string>{"R1", "R2", "R10"}));
  EXPECT_TRUE(SelectorParts(doc_->circuit, {}).empty());
  // All parts stay in the first section. The mere presence of a second one brings the section name
  // into the texts.
  ASSERT_EQ(doc_->circuit.SetSectionCount(2), 0);
  const std::vector<SelectorPart> two = SelectorParts(doc_->circuit, {kResistor});
  ASSERT_EQ(two.size(), 3u);
  const std::string main = doc_->circuit.GetSection(0)->Name;
  EXPECT_EQ(two[0].text, main + ":R1");
  EXPECT_EQ(two[0].item, r1);
}

TEST_F(ComponentSelectorTest, OfferedAttributesFollowTheAction) {
  ComponentItem* r = Part(kResistor, "R1");
  doc_->circuit.SetAttribute(r, kAttrIdResistance, "1k", false);
  doc_->circuit.SetAttribute(r, AttrName("MINE"), "x", false);
  // This attribute appears in none of the lists below, because its warning flag keeps it from
  // being offered.
  AttributeNode* warning = doc_->circuit.SetAttribute(r, AttrName("WARNED"), "w", false);
  warning->displayFlags |= kAttrWarningText;
  // The delete case depends on this: resistance belongs to the type's definition and so cannot be
  // deleted, while MINE, which the part added, can.
  ASSERT_TRUE(DefinitionHasAttribute(kResistor, static_cast<std::int64_t>(kAttrIdResistance)));
  const DisplayItemNames items = DefaultDisplayItemNames();
  struct Case {
    int action;
    std::vector<std::string> offered;
  };
  const char* resistance = GetAttributeName(kAttrIdResistance);
  // The lists widen with the action: delete offers MINE, a value change adds resistance, and a
  // colour change adds PART as well. Adding offers nothing, since the name is typed in, and
  // showing an item lists the display items instead of attributes.
  for (const Case& c : {Case{kAttDelete, {"MINE"}}, Case{kAttChangeValue, {"MINE", resistance}},
                        Case{kAttChangeColor, {"MINE", "PART", resistance}}, Case{kAttAdd, {}},
                        Case{kAttShowItem, {items.begin(), items.end()}}})
    EXPECT_EQ(SelectorAttributes(c.action, {r}, items), c.offered) << c.action;
  EXPECT_TRUE(SelectorAttributes(kAttShowItem, {}, items).empty()) << "no part chosen";
  EXPECT_TRUE(KeepsAttributeChoice(kAttShowName, kAttHideValue));
  // These two actions offer different lists, PART being in the colour list alone, whereas showing
  // a name and hiding a value keep the choice.
  EXPECT_FALSE(KeepsAttributeChoice(kAttChangeValue, kAttChangeColor));
}

TEST_F(ComponentSelectorTest, ActionsChangeTheChosenPartsOnly) {
  ComponentItem* a = Part(kResistor, "R1");
  ComponentItem* b = Part(kResistor, "R2");
  doc_->circuit.SetAttribute(a, AttrName("TOL"), "5%", false);
  const DisplayItemNames items = DefaultDisplayItemNames();
  AttributeChange add;
  add.action = kAttAdd;
  add.parts = {a, b};
  add.name = "TOL";
  add.value = "1%";
  // Both parts are chosen but R1 already has a TOL, so one part changes and the result is 1.
  EXPECT_EQ(ApplyAttributeChange(doc_->circuit, add, items), 1);
  EXPECT_STREQ(GetAttributeText(a, AttrName("TOL")), "5%") << "an existing name stays";
  EXPECT_STREQ(GetAttributeText(b, AttrName("TOL")), "1%");

  // The initialisers run in the order action, parts, attribute names, new name, value, font.
  // ABSENT is not on the part and must not keep TOL from being changed.
  AttributeChange value{kAttChangeValue, {a}, {"TOL", "ABSENT"}, "", "2%", {}};
  ApplyAttributeChange(doc_->circuit, value, items);
  EXPECT_STREQ(GetAttributeText(a, AttrName("TOL")), "2%");

  AttributeChange show{kAttShowValue, {a, b}, {"TOL"}, "", "", {}};
  ApplyAttributeChange(doc_->circuit, show, items);
  EXPECT_TRUE(FindAttribute(b, AttrName("TOL"))->displayFlags & kAttrShowValue);

  FontDesc red{};
  red.colour = 0x0000FF;
  // The height is set just to show that it is not copied along with the colour.
  red.height = 30;
  AttributeChange colour{kAttChangeColor, {a}, {"TOL"}, "", "", red};
  ApplyAttributeChange(doc_->circuit, colour, items);
  EXPECT_EQ(FindAttribute(a, AttrName("TOL"))->font.colour, 0x0000FFu);
  EXPECT_NE(FindAttribute(a, AttrName("TOL"))->font.height, 30) << "colour only";

  // Starts from off, so that the 1 expected below can come from nothing but the action.
  a->showCurrent = 0;
  AttributeChange item{kAttShowItem, {a}, {items[kItemCurrent], "No Such Item"}, "", "", {}};
  // The unknown item is skipped without being counted, and the known one beside it still takes
  // effect.
  EXPECT_EQ(ApplyAttributeChange(doc_->circuit, item, items), 1);
  EXPECT_EQ(a->showCurrent, 1);
  AttributeChange unknown{kAttHideItem, {a}, {"current"}, "", "", {}};
  EXPECT_EQ(ApplyAttributeChange(doc_->circuit, unknown, items), 0) << "names compare exactly";
  EXPECT_EQ(a->showCurrent, 1);

  // Deletion comes last because the earlier steps need TOL. Afterwards the lookup returns null for
  // both parts, so the attribute itself is gone and not just its value.
  AttributeChange remove{kAttDelete, {a, b}, {"TOL"}, "", "", {}};
  ApplyAttributeChange(doc_->circuit, remove, items);
  EXPECT_EQ(FindAttribute(a, AttrName("TOL")), nullptr);
  EXPECT_EQ(FindAttribute(b, AttrName("TOL")), nullptr);
}

}  // namespace
}  // namespace orvx
