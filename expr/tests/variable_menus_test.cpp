// Variable menus and lists over a small circuit of fake parts: entry texts,
// column breaks, the quiet resolver's say, count and probe modes, operators
// and named device quantities.
#include "expr/ui/variable_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/compiler/device_tables.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/expr_symbol.h"
#include "expr/tests/parts_circuit.h"

namespace orvx {
namespace {

using test::PartsCircuit;

// Looks twice because two records can share a name: the one that takes arguments wins, and a plain
// value is the fallback. An unknown name returns the empty record for number -1, so the reference
// is valid in every case.
const ExprSymbol& Symbol(std::string_view name) {
  for (const ExprSymbol& s : ExprSymbols())
    if (name == s.name && s.maxArgs > 0) return s;
  for (const ExprSymbol& s : ExprSymbols())
    if (name == s.name) return s;
  return ExprSymbolAt(-1);
}

std::vector<std::string> Texts(const MenuPopupModel& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items) out.push_back(item.text);
  return out;
}

// The class bits decide how a pin letter is spelled out: B is Base for 0x10 and Body for 0x80. A
// symbol without a device keeps its bare name but still gets its description.
TEST(VariableMenus, EntryTexts) {
  ExprDevice q;
  q.partName = "Q1";
  q.classBits = 0x10;
  ExprDevice m;
  m.partName = "M7";
  m.classBits = 0x20;
  struct Case {
    const char* symbol;
    const ExprDevice* device;
    const char* expected;
  } cases[] = {
      {"VBE", nullptr, "VBE\t(Voltage Base Emitter)"},
      {"VBE", &q, "VBE(Q1)\t(Voltage Base Emitter)"},
      {"VD", &m, "VD(M7)\t(Voltage Drain)"},
      {"QGS", &m, "QGS(M7)\t(Charge Gate Source)"},
      {"CGS", nullptr, "CGS\t(Capacitance Gate Source)"},
      {"IB", &q, "IB(Q1)\t(Current Base)"},
      {"PD", &q, "PD(Q1)\tPower dissipated"},
      {"PD", nullptr, "PD\tPower dissipated"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VariableEntryText(Symbol(c.symbol), 100, c.device), c.expected) << c.symbol;
  // VBE(Q1) has seven characters, so a size of 8 leaves no room for the tab and the description.
  EXPECT_EQ(VariableEntryText(Symbol("VBE"), 8, &q), "VBE(Q1)");  // cut to the buffer
  EXPECT_STREQ(PinLetterName('c', 0x10), "Collector");
  EXPECT_STREQ(PinLetterName('B', 0x80), "Body");
  // A class without a name for the letter gives an empty string; a null pointer would fail this
  // comparison.
  EXPECT_STREQ(PinLetterName('B', 0x1), "");
}

TEST(VariableMenus, OnlyNamesThatCompileForThePart) {
  PartsCircuit circuit;
  circuit.Add("Q1", kPartNpn, 0x10, ExprFamily::kBipolar);
  circuit.Add("M1", kPartNmos, 0x20, ExprFamily::kMosfet);
  // The part stays in the circuit but is inactive, so none of the entries may name it.
  circuit.Add("OFF", kPartNpn, 0x10, ExprFamily::kBipolar).active = false;
  int id = 500;
  VariableMenuRequest r;
  r.circuit = &circuit;
  r.type = 15;  // voltages
  r.nextId = &id;
  r.analysisType = 0;
  const VariableMenuResult menu = BuildVariableMenu(r);
  ASSERT_TRUE(menu.menu.has_value());
  const std::vector<std::string> texts = Texts(*menu.menu);
  // Compares whole entries, tab and description included, so a right name with a wrong description
  // counts as absent.
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("VBE(Q1)\t(Voltage Base Emitter)"));
  EXPECT_FALSE(has("VBE(M1)\t(Voltage Body Emitter)"));  // class mismatch
  EXPECT_TRUE(has("VGS(M1)\t(Voltage Gate Source)"));
  for (const std::string& t : texts) {
    EXPECT_EQ(t.find("VTH(Q1)"), std::string::npos);  // the resolver refuses it for a plain NPN
    EXPECT_EQ(t.find("(OFF)"), std::string::npos);
  }
  EXPECT_EQ(menu.menu->items.front().id, 500);
  // The counter moves by one for each entry, from 500 on, so a caller can build several menus in a
  // row without two entries sharing an id.
  EXPECT_EQ(id, 500 + static_cast<int>(texts.size()));

  // No analysis: the voltages belong to none of them, so nothing is offered.
  r.analysisType = -1;
  EXPECT_FALSE(BuildVariableMenu(r).menu.has_value());

  // One part given: only its entries, list-box form with a prefix.
  std::vector<VariableListEntry> list;
  r.analysisType = 0;
  r.flags = kVarMenuListBox;
  r.list = &list;
  r.part = &circuit.parts[0];
  r.prefix = "DB";
  BuildVariableMenu(r);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().text, "DB(VB(Q1))");  // V itself is no transistor variable
  // The data equals the type asked for in the request, here 15.
  EXPECT_EQ(list.front().data, 15);
  // The first bracket closes the part name and the second closes the DB prefix, so this one search
  // shows that the prefix wraps the entry and that the part is Q1.
  for (const auto& e : list) EXPECT_NE(e.text.find("(Q1))"), std::string::npos) << e.text;
}

TEST(VariableMenus, ColumnBreaksCountsAndProbes) {
  PartsCircuit circuit;
  // 35 parts give enough entries to cross several column breaks and to pass the count limit below.
  for (int i = 0; i < 35; ++i)
    circuit.Add("R" + std::to_string(i + 1), kPartResistor, 0x8001, ExprFamily::kOther);
  VariableMenuRequest r;
  r.circuit = &circuit;
  r.type = 24;  // power: PD, PG, PS ... per resistor
  r.analysisType = 0;
  const VariableMenuResult menu = BuildVariableMenu(r);
  ASSERT_TRUE(menu.menu.has_value());
  ASSERT_GE(menu.menu->items.size(), 35u);
  // Breaks fall on entries 10, 20, 30 and so on. Entry 0 is excluded because 0 % 10 is also 0 and
  // would open the menu with an empty column.
  for (size_t i = 0; i < menu.menu->items.size(); ++i)
    EXPECT_EQ(menu.menu->items[i].columnBreak, i > 0 && i % 10 == 0) << i;

  // Count mode stops as soon as it passes 25.
  r.flags = kVarMenuCount;
  const VariableMenuResult counted = BuildVariableMenu(r);
  // 26 is the first count above 25, so it means "more than 25" and not the true total, which is at
  // least 35 here.
  EXPECT_EQ(counted.count, 26);
  EXPECT_FALSE(counted.menu.has_value());
  EXPECT_EQ(CountVariables(r), 26);

  // Probe: a resistor has power variables; no bipolar part is there.
  r.flags = kVarMenuProbe;
  // The flags were replaced, not added to, so this is a pure probe: the answer comes back in
  // probeHit for the one family asked about.
  r.probeFamily = ExprFamily::kOther;
  EXPECT_TRUE(BuildVariableMenu(r).probeHit);
  r.probeFamily = ExprFamily::kBipolar;
  EXPECT_FALSE(BuildVariableMenu(r).probeHit);
}

TEST(VariableMenus, TotalsAndOperators) {
  // The circuit stays empty on purpose: the totals belong to the circuit as a whole and are
  // offered without any part. The vector comparison also fixes their order.
  PartsCircuit circuit;
  VariableMenuRequest r;
  r.circuit = &circuit;
  r.type = 24;
  r.analysisType = 0;
  const VariableMenuResult totals = BuildVariableMenu(r);
  ASSERT_TRUE(totals.menu.has_value());
  EXPECT_EQ(Texts(*totals.menu),
            (std::vector<std::string>{"PGT\tTotal power generated", "PDT\tTotal power dissipated",
                                      "PST\tTotal power stored"}));

  r.type = kVarTypeAll;
  r.flags = kVarMenuPopup | kVarMenuOperators;
  const VariableMenuResult ops = BuildVariableMenu(r);
  ASSERT_TRUE(ops.menu.has_value());
  const auto& items = ops.menu->items;
  bool ampersand = false;
  for (size_t i = 0; i < items.size(); ++i) {
    // Operator menus break after nine entries, not ten as in the variable menus.
    EXPECT_EQ(items[i].columnBreak, i > 0 && i % 9 == 0) << i;
    // In menu texts a single ampersand marks the next letter as the shortcut key, so the operator
    // is doubled to show one.
    if (items[i].text == "&&") ampersand = true;
    EXPECT_NE(items[i].text, "&");
  }
  EXPECT_TRUE(ampersand);
}

TEST(VariableMenus, NamedQuantitiesOfAPart) {
  PartsCircuit circuit;
  circuit.Add("M4", kPartNmos, 0x20, ExprFamily::kBsim4);
  std::vector<VariableListEntry> list;
  VariableMenuRequest r;
  r.circuit = &circuit;
  r.flags = kVarMenuSortedList;
  r.list = &list;
  // No part is set in the request; the quantities come from the circuit's single part.
  BuildPartQuantityMenu(r);
  const auto instance = Bsim4QuantityNames();
  const auto size = Bsim4SizeParameterNames();
  // The list is the instance names followed by the size parameters. The exact length is asserted
  // first because the second block is read at index instance.size().
  ASSERT_EQ(list.size(), instance.size() + size.size());
  // Cuts at the tab. Without one, find returns npos and substr keeps the whole text.
  auto nameOf = [](const std::string& t) { return t.substr(0, t.find('\t')); };
  EXPECT_EQ(nameOf(list.front().text), instance.front());
  EXPECT_EQ(nameOf(list[instance.size()].text), size.front());

  int id = 1;
  r.flags = kVarMenuPopup;
  r.nextId = &id;
  const VariableMenuResult menu = BuildPartQuantityMenu(r);
  ASSERT_TRUE(menu.menu.has_value());
  // rfind with position 0 tests for a prefix: the popup puts the part name and a dot before the
  // quantity, which the list form above does not.
  EXPECT_EQ(menu.menu->items.front().text.rfind(std::string("M4.") + instance.front(), 0), 0u);

  // A null description leaves out the tab as well, not just the text behind it.
  EXPECT_EQ(QuantityEntryText("XYZ", nullptr, 100, -1), "XYZ");
  EXPECT_EQ(PartQuantityEntryText("XYZ", "what", 100, -1, "M1"), "M1.XYZ\twhat");
}

}  // namespace
}  // namespace orvx
