// Device lines of SPICE text read into component items: the type, pins,
// MODEL, value text and attributes each line form gives, and the errors of
// malformed lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/spice_dispatch.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/grid_text.h"
#include "core/files/spice_dialect.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "engine/gen/device_lines.h"
#include "engine/gen/digital_interfaces.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/include_stack.h"
#include "engine/gen/node_table.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/text_place.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;

// Each test feeds single SPICE lines to the dispatcher and then looks at the components that
// appeared on the thread's item list. The dialect is a field of the in-memory deck at the bottom
// of the include stack, so a test sets it before a line and a reader may change it while reading.
// Messages are collected by the recording host, where LastError() finds the newest. Nodes are
// compared by name through Pins(), since the items themselves hold indices into the generated node
// table.
class DeviceLines : public ::testing::Test {
 protected:
  // The deck is opened before the include stack is reset to it, because the stack works on that
  // file from then on. PSpice is the dialect of each test that does not choose another.
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    RegisterSpiceReaders();
    ClearTextErrorPlace();
    main.OpenMemoryText("* deck\n");
    ResetIncludeStackTo(context, main);
    Dialect(kPSpice);
  }
  // The includes are closed before main, which the stack was set up on. The line readers are
  // registered without an owner, so they would stay for later tests if they were not cleared here.
  void TearDown() override {
    context.FreeAllObjects();
    CloseAllIncludes(context);
    main.Close();
    ClearSpiceStatementReaders();
  }
  void Dialect(int dialect) { main.spiceType = dialect; }
  // Returns the dispatcher's result: 0 for a line that was read, 15055 for the refused lines in
  // these tests.
  int Read(const std::string& line) { return DispatchSpiceLine(context, line); }

  // Gives the components in list order and skips other kinds of drawing items; the kind is checked
  // before the cast to ComponentItem. The pointers belong to the context and dangle after
  // FreeAllObjects, so tests call this again after each clearing.
  std::vector<ComponentItem*> Items() {
    std::vector<ComponentItem*> out;
    for (CNode* n = context.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent) out.push_back(static_cast<ComponentItem*>(item));
    }
    return out;
  }
  // Compares the whole part name, case included, and returns the first match or nullptr. Parts
  // that a reader adds by itself, such as "U2__1" or "E_$$E2$$", are found the same way.
  ComponentItem* Item(const std::string& name) {
    for (ComponentItem* item : Items())
      if (name == GetAttributeText(item, kAttrIdPart)) return item;
    return nullptr;
  }
  // A missing item or definition gives -1, so the comparison fails with a message instead of
  // crashing the test program.
  static int Type(const ComponentItem* item) { return item && item->definition ? item->definition->type : -1; }
  std::string Pin(const ComponentItem* item, int pin) const {
    if (!item || pin >= item->nodeCount) return "<none>";
    const int node = item->nodes[pin];
    if (node == 0) return "0";
    return context.generatedNodes.entries[static_cast<std::size_t>(node)].name;
  }
  // Joins the node names with single blanks, so a part on nodes C, B and E gives "C B E". A null
  // item gives an empty string.
  std::string Pins(const ComponentItem* item) const {
    std::string out;
    for (int pin = 0; item && pin < item->nodeCount; ++pin) out += (pin ? " " : "") + Pin(item, pin);
    return out;
  }
  // The name must match exactly, blanks included: some internal attributes, such as " ISDTOA ",
  // have blanks in their names.
  static std::string Text(const ComponentItem* item, const char* attribute) {
    return GetAttributeText(item, LookupAttributeIndex(attribute));
  }
  // Looks at the newest message and gives an empty string when there is none. Loops over bad lines
  // clear the window first, so that the text of an earlier line cannot satisfy a later check.
  std::string LastError() const { return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text; }

  // Members are destroyed in reverse order, so this one goes last, after the host whose address
  // SetUp gave to Services.
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CTextFile main;
};

// The number of nodes helps to choose the type: a Q line with three nodes gives 6, with four 36
// and with five 149. A bracket that is never closed is no node, so "[S QMOD" stays together as
// value text and the model is empty. The dialect matters too: the same Z line gives 147 for PSpice
// and 48 for Spice3. A name in single quotes comes out in braces, 'DM' as {DM}.
TEST_F(DeviceLines, ElementLinesGiveTypePinsModelAndValue) {
  const struct {
    int dialect;
    const char* line;
    int type;
    const char* pins;
    const char* model;
    const char* valueAttribute;
    const char* value;
  } cases[] = {
      {kPSpice, "Q1 C B E [S] QMOD", 36, "C B E S", "QMOD", "VALUE", ""},
      {kPSpice, "Q1 C B E 5 QMOD AREA=2", 36, "C B E 5", "QMOD", "VALUE", "AREA=2"},
      {kPSpice, "Q1 C B E 5 [T] QMOD", 149, "C B E 5 T", "QMOD", "VALUE", ""},
      {kPSpice, "Q1 C B E QMOD", 6, "C B E", "QMOD", "VALUE", ""},
      {kPSpice, "Q1 C B E [S QMOD", 6, "C B E", "", "VALUE", "[S QMOD"},
      {kPSpice, "M1 D G S B 7 NMOD L=1U", 152, "D G S B 7", "NMOD", "VALUE", "L=1U"},
      {kPSpice, "M1 D G S B NMOD", 9, "D G S B", "NMOD", "VALUE", ""},
      {kPSpice, "D1 A K 'DM' 2", 5, "A K", "{DM}", "VALUE", "2"},
      {kPSpice, "V1 IN 0 DC 5 AC 1", 30, "IN 0", "", "VALUE", "DC 5 AC 1"},
      {kPSpice, "I1 0 N 1M", 11, "0 N", "", "VALUE", "1M"},
      {kPSpice, "J1 D G S JM", 25, "D G S", "JM", "VALUE", ""},
      {kPSpice, "S1 1 2 3 4 SMOD", 115, "1 2 3 4", "SMOD", "VALUE", ""},
      {kPSpice, "Z1 C G E ZMOD", 147, "C G E", "ZMOD", "VALUE", ""},
      {kSpice3, "Z1 C G E ZMOD", 48, "C G E", "ZMOD", "VALUE", ""},
      {kPSpice, "R1 A B R=1K", 2, "A B", "", "RESISTANCE", "1K"},
      {kPSpice, "R1 A B =1K", 2, "A B", "", "RESISTANCE", "1K"},
      {kPSpice, "R1 A B RMOD 10K", 2, "A B", "RMOD", "RESISTANCE", "10K"},
      {kPSpice, "R1 A B 10K TC=0.01", 2, "A B", "", "RESISTANCE", "10K TC=0.01"},
      {kPSpice, "R1 A B 10K LOT=5%", 2, "A B", "", "RESISTANCE", "10K LOT=5%"},
      {kPSpice, "R1 A B {2*X}", 2, "A B", "", "RESISTANCE", "{2*X}"},
      {kSpice3, "R1 A B 10K RMOD", 2, "A B", "", "RESISTANCE", "10K RMOD"},
      {kPSpice, "L1 A B 1U IC=1M", 3, "A B", "", "INDUCTANCE", "1U IC=1M"},
      {kPSpice, "T1 1 0 2 0 Z0=50 TD=1N", 15, "1 0 2 0", "", "VALUE", "Z0=50 TD=1N"},
      {kPSpice, "T1 1 0 2 0 TMOD LEN=1", 15, "1 0 2 0", "TMOD", "VALUE", "LEN=1"},
      {kPSpice, "W1 1 2 VC WMOD", 116, "1 2", "WMOD", "VALUE", ""},
  };
  // The objects of the previous row are freed first, because names such as Q1 and R1 repeat and
  // the checks take the front item as the one just read.
  for (const auto& c : cases) {
    context.FreeAllObjects();
    Dialect(c.dialect);
    ASSERT_EQ(Read(c.line), 0) << c.line << ": " << LastError();
    ComponentItem* item = Items().empty() ? nullptr : Items().front();
    ASSERT_NE(item, nullptr) << c.line;
    EXPECT_EQ(Type(item), c.type) << c.line;
    EXPECT_EQ(Pins(item), c.pins) << c.line;
    EXPECT_EQ(std::string(GetAttributeText(item, kAttrIdModel)), c.model) << c.line;
    EXPECT_EQ(Text(item, c.valueAttribute), c.value) << c.line;
    // The item keeps the dialect its line was read in, so a later change of the deck's dialect
    // does not alter what its text means.
    EXPECT_EQ(item->spiceDialect, c.dialect) << c.line;
    EXPECT_EQ(item->place.placeKind, kPlaceTextLine) << c.line;
  }
  // This looks at the item left by the last row of the table, the W line: its controlling source
  // VC goes into REF and is not a pin. The W row must therefore stay last.
  EXPECT_EQ(Text(Items().front(), "REF"), "VC");
}

// Component makers name models with "-", "/", "+" and "*" (a .MODEL name
// may hold them); every line that names a model reads the whole name, and
// what follows it on the line stays where it was.
TEST_F(DeviceLines, ModelFieldsTakeEveryCharacterOfAModelName) {
  // There is no dialect column, so these rows are read as PSpice from SetUp. The N and O rows
  // check "I/O MODEL" in the value column because those lines name two models, and both names must
  // come through whole.
  const struct {
    const char* line;
    const char* model;
    const char* valueAttribute;
    const char* value;
  } cases[] = {
      {"D1 A K OA90-G", "OA90-G", "VALUE", ""},
      {"D2 A K BAT14-098 2", "BAT14-098", "VALUE", "2"},
      {"D3 A K '1N4148/A' 2", "{1N4148/A}", "VALUE", "2"},
      {"Q1 C B E BC847B/PLP AREA=2", "BC847B/PLP", "VALUE", "AREA=2"},
      {"Q2 C B E [S] Q+1", "Q+1", "VALUE", ""},
      {"M1 D G S B N-CH/1 L=1U W=2U", "N-CH/1", "VALUE", "L=1U W=2U"},
      {"J1 D G S BF545A/PLP", "BF545A/PLP", "VALUE", ""},
      {"S1 1 2 3 4 S*1 OFF", "S*1", "VALUE", "OFF"},
      {"Z1 C G E IGBT-1", "IGBT-1", "VALUE", ""},
      {"R1 A B R-MOD 10K", "R-MOD", "RESISTANCE", "10K"},
      {"C1 A B C/1 1P", "C/1", "CAPACITANCE", "1P"},
      {"L1 A B L-1 1U IC=1M", "L-1", "INDUCTANCE", "1U IC=1M"},
      {"T1 1 0 2 0 T-50 LEN=1", "T-50", "VALUE", "LEN=1"},
      {"W1 1 2 VC W/1", "W/1", "VALUE", ""},
      {"N1 A LO HI DIN-1 DGTLNET=D1 IO-1 IS=0", "DIN-1", "I/O MODEL", "IO-1"},
      {"O1 A REF DOUT/2 DGTLNET=D2 IO/2", "DOUT/2", "I/O MODEL", "IO/2"},
      // Values that hold the signs are still values.
      {"R2 A B 10K-1K TC=0.01", "", "RESISTANCE", "10K-1K TC=0.01"},
      {"R3 A B 2*5K LOT=5%", "", "RESISTANCE", "2*5K LOT=5%"},
      {"C2 A B 1P/2", "", "CAPACITANCE", "1P/2"},
  };
  for (const auto& c : cases) {
    context.FreeAllObjects();
    ASSERT_EQ(Read(c.line), 0) << c.line << ": " << LastError();
    ComponentItem* item = Items().empty() ? nullptr : Items().front();
    ASSERT_NE(item, nullptr) << c.line;
    EXPECT_EQ(std::string(GetAttributeText(item, kAttrIdModel)), c.model) << c.line;
    EXPECT_EQ(Text(item, c.valueAttribute), c.value) << c.line;
  }
  context.FreeAllObjects();
  // A U line puts its two model names into attributes of their own and not into MODEL, so it does
  // not fit the table above.
  ASSERT_EQ(Read("U1 INV P G A Y D-04 IO/STD"), 0) << LastError();
  EXPECT_EQ(Text(Item("U1"), "TIMING MODEL"), "D-04");
  EXPECT_EQ(Text(Item("U1"), "I/O MODEL"), "IO/STD");
}

// The inductor names are stored as a list with a blank after each name, the last one included,
// hence "L1 L2 ". The final word becomes the coupling.
TEST_F(DeviceLines, KLineKeepsTheCoupling) {
  ASSERT_EQ(Read("K1 L1 L2 0.99"), 0);
  ComponentItem* k = Item("K1");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Type(k), kRowCouplingCore);
  EXPECT_EQ(std::string(GetAttributeText(k, kAttrIdInductors)), "L1 L2 ");
  EXPECT_EQ(std::string(GetAttributeText(k, kAttrIdCoupling)), "0.99");
}

// CHARGE, FREQ and FLUX are taken out of the value text into attributes of their own, while IC and
// TC stay in it: "1U IC=2 CHARGE={X}" gives the capacitance "1U IC=2" and the charge "{X}". An
// inductor given by FLUX alone has an empty INDUCTANCE.
TEST_F(DeviceLines, OrvxPassiveKeywords) {
  Dialect(kOrvxSpice);
  ASSERT_EQ(Read("C1 A B 1U IC=2 CHARGE={X}"), 0) << LastError();
  EXPECT_EQ(Text(Item("C1"), "CAPACITANCE"), "1U IC=2");
  EXPECT_EQ(Text(Item("C1"), "CHARGE"), "{X}");
  ASSERT_EQ(Read("R2 A B 1K TC=1M,2U FREQ={F(X)}"), 0) << LastError();
  EXPECT_EQ(Text(Item("R2"), "RESISTANCE"), "1K TC=1M,2U");
  EXPECT_EQ(Text(Item("R2"), "FREQ"), "{F(X)}");
  ASSERT_EQ(Read("L3 A B FLUX={I*2}"), 0) << LastError();
  EXPECT_EQ(Text(Item("L3"), "INDUCTANCE"), "");
  EXPECT_EQ(Text(Item("L3"), "FLUX"), "{I*2}");

  // FLUX is accepted on the L line above, but on a C line it is refused with the offending word in
  // the message and does not slip into the value text.
  EXPECT_EQ(Read("C4 A B 1U FLUX=2"), 15055);
  EXPECT_TRUE(Contains(LastError(), "FLUX=2")) << LastError();
}

// Covers both directions: a line that ends before its second node, and a W line with a word left
// over after the model.
TEST_F(DeviceLines, MissingNodeIsReported) {
  EXPECT_EQ(Read("R1 A"), 15055);
  EXPECT_EQ(Read("W1 1 2 VC WMOD EXTRA"), 15055);
  EXPECT_TRUE(Contains(LastError(), "EXTRA")) << LastError();
}

// A character that may not stand in a part name is replaced, R#1 becoming R_1, and the change is
// noted for the user. After twelve changes the list holds ten notes and a closing "...", eleven
// entries in all, while the counter goes on to 12.
TEST_F(DeviceLines, ChangedPartNamesAreListedUpToTen) {
  ASSERT_EQ(Read("R#1 A B 1"), 0);
  EXPECT_NE(Item("R_1"), nullptr);
  ASSERT_EQ(context.generation.changedNames.size(), 1u);
  EXPECT_EQ(context.generation.changedNames[0], "R#1 changed to R_1");
  for (int i = 2; i <= 12; ++i) ASSERT_EQ(Read("R#" + std::to_string(i) + " A B 1"), 0);
  ASSERT_EQ(context.generation.changedNames.size(), 11u);
  EXPECT_EQ(context.generation.changedNames.back(), "...");
  EXPECT_EQ(context.generation.changedNameCount, 12);

  // With the error bar shown the change goes there instead.
  host.errorBarShown = true;
  ASSERT_EQ(Read("R-9 A B 1"), 0);
  EXPECT_EQ(context.generation.changedNameCount, 12);
}

// The keyword after the output nodes decides the type and how much of the line is taken apart.
// Some forms turn the control expression into pins, others keep it as text, so both the pins and
// VALUE are checked where they matter.
TEST_F(DeviceLines, ControlledSourceForms) {
  ASSERT_EQ(Read("E1 1 0 VALUE={V(2)*2}"), 0) << LastError();
  EXPECT_EQ(Type(Item("E1")), 37);
  EXPECT_EQ(Text(Item("E1"), "VALUE"), "{V(2)*2}");

  // A control expression that is a plain voltage between two nodes becomes the control pins 2 and
  // 3, which leaves just the table points in VALUE.
  ASSERT_EQ(Read("G1 1 0 TABLE {V(2,3)} = (0,0) (1,1m)"), 0) << LastError();
  EXPECT_EQ(Type(Item("G1")), 39);
  EXPECT_EQ(Pins(Item("G1")), "1 0 2 3");
  EXPECT_EQ(Text(Item("G1"), "VALUE"), "(0,0) (1,1m)");

  // The sum V(2)+V(3) is no single node pair, so it cannot become pins. The reader adds a helper
  // source, E_$$E2$$, that puts the expression on the new node E2_NFV, and E2 takes that node and
  // ground as its control pins. The helper records its owner's name in " WHOADDEDME".
  ASSERT_EQ(Read("E2 1 0 LAPLACE {V(2)+V(3)} = {1/(1+S)}"), 0) << LastError();
  ComponentItem* e2 = Item("E2");
  EXPECT_EQ(Type(e2), 33);
  EXPECT_EQ(Text(e2, "NUMBER_OF_DATAPOINTS"), "8192");
  EXPECT_EQ(Pins(e2), "1 0 E2_NFV 0");
  EXPECT_EQ(Text(e2, "VALUE"), "{1/(1+S)}");
  ComponentItem* control = Item("E_$$E2$$");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Type(control), 37);
  EXPECT_EQ(Pins(control), "E2_NFV 0");
  EXPECT_EQ(Text(control, "VALUE"), "{V(2)+V(3)}");
  EXPECT_EQ(Text(control, " WHOADDEDME"), "E2");

  // With one node in the expression, ground completes the control pair: V(5) gives the pins 5 and
  // 0. The words before the points go to KEYWORD.
  ASSERT_EQ(Read("G2 1 0 FREQ {V(5)} = MAG DEG (0,0,0) (1K,-3,-45)"), 0) << LastError();
  EXPECT_EQ(Type(Item("G2")), 43);
  EXPECT_EQ(Text(Item("G2"), "KEYWORD"), "MAG DEG");
  EXPECT_EQ(Pins(Item("G2")), "1 0 5 0");

  // POLY keeps everything after the output nodes as text, keyword included. The F line below does
  // the same with TABLE, unlike the G line above, because I(V1) is a current and gives no node
  // pair.
  ASSERT_EQ(Read("E3 1 0 POLY(1) 2 0 0 1"), 0);
  EXPECT_EQ(Type(Item("E3")), 52);
  EXPECT_EQ(Text(Item("E3"), "VALUE"), "POLY(1) 2 0 0 1");
  ASSERT_EQ(Read("F1 1 0 TABLE {I(V1)} = (0,0) (1,1)"), 0);
  EXPECT_EQ(Type(Item("F1")), 51);
  EXPECT_EQ(Text(Item("F1"), "VALUE"), "TABLE {I(V1)} = (0,0) (1,1)");
  ASSERT_EQ(Read("H1 1 0 VALUE {I(V1)*2}"), 0);
  EXPECT_EQ(Type(Item("H1")), 37);

  // For a missing brace the message has to show the brace that was expected; for a refused keyword
  // it has to show that keyword.
  const struct {
    const char* line;
    const char* message;
  } errors[] = {{"E4 1 0 CHEBYSHEV {V(1)} = LP 1 2 3 4", "CHEBYSHEV"},
                {"E5 1 0 TABLE V(1) (0,0)", "{"},
                {"E6 1 0 TABLE {V(1) (0,0)", "}"},
                {"E7 1 0 VALUE={V(1)} NOISE_EXPRESSION={1}", "NOISE_EXPRESSION"}};
  for (const auto& e : errors) {
    host.errorWindow.clear();
    EXPECT_EQ(Read(e.line), 15055) << e.line;
    EXPECT_TRUE(Contains(LastError(), e.message)) << e.line << ": " << LastError();
  }
}

// In Spice3 a B line is an expression source: V= gives type 37 and I= gives 35, with the
// expression put in braces. In PSpice the letter means a device with three nodes and a model, of
// the type that a Z line gets in Spice3.
TEST_F(DeviceLines, BLinesFollowTheDialect) {
  Dialect(kSpice3);
  ASSERT_EQ(Read("B1 1 0 V=V(2)*3"), 0) << LastError();
  EXPECT_EQ(Type(Item("B1")), 37);
  EXPECT_EQ(Text(Item("B1"), "VALUE"), "{V(2)*3}");
  ASSERT_EQ(Read("B2 1 0 I=V(2)"), 0);
  EXPECT_EQ(Type(Item("B2")), 35);

  Dialect(kPSpice);
  ASSERT_EQ(Read("B3 D G S BMOD"), 0);
  EXPECT_EQ(Type(Item("B3")), 48);

  // When the deck's dialect is open, the form of the B line settles it and the reader stores the
  // answer in the deck. It has to be set back before B5, which would otherwise be read under the
  // Spice3 choice made by B4.
  Dialect(kAmbiguousSpice);
  ASSERT_EQ(Read("B4 1 0 V = V(2)"), 0);
  EXPECT_EQ(Type(Item("B4")), 37);
  EXPECT_EQ(main.spiceType, kSpice3);
  Dialect(kAmbiguousSpice);
  ASSERT_EQ(Read("B5 D G S BMOD"), 0);
  EXPECT_EQ(Type(Item("B5")), 48);
  EXPECT_EQ(main.spiceType, kPSpice);
}

// The second port on the line supplies the first two pins and the first port the last two:
// %vd(1,2) %id(3,4) gives "3 4 1 2". Which port is a voltage and which a current selects the type.
TEST_F(DeviceLines, TwoPortALines) {
  ASSERT_EQ(Read("A1 %vd(1,2) %id(3,4) AMOD"), 0) << LastError();
  EXPECT_EQ(Type(Item("A1")), 39);
  EXPECT_EQ(Pins(Item("A1")), "3 4 1 2");
  EXPECT_EQ(std::string(GetAttributeText(Item("A1"), kAttrIdModel)), "AMOD");
  ASSERT_EQ(Read("A2 %id(1,2) %vd(3,4) AMOD"), 0);
  EXPECT_EQ(Type(Item("A2")), 42);
  // The three lines fail for different reasons: an unknown port kind, plain nodes in place of
  // ports, and no model. The message quotes the whole line each time.
  for (const char* line : {"A3 %xd(1,2) %id(3,4) AMOD", "A4 1 2 AMOD", "A5 %vd(1,2) %id(3,4)"}) {
    host.errorWindow.clear();
    EXPECT_EQ(Read(line), 15055) << line;
    EXPECT_TRUE(Contains(LastError(), std::string("Error Illegal command in ") + line + ".")) << LastError();
  }
}

// The node after DGTLNET= becomes the last pin, although the model name stands between it and the
// other nodes. Blanks around the equals sign are allowed, as the O line shows.
TEST_F(DeviceLines, DigitalInterfaceLines) {
  ASSERT_EQ(Read("N1 A LO HI DIN DGTLNET=D1 IO IS=0"), 0) << LastError();
  ComponentItem* n = Item("N1");
  EXPECT_EQ(Type(n), kRowDigitalInput);
  EXPECT_EQ(Pins(n), "A LO HI D1");
  EXPECT_EQ(Text(n, "I/O MODEL"), "IO");
  EXPECT_EQ(Text(n, "IS"), "0");
  EXPECT_EQ(std::string(GetAttributeText(n, kAttrIdModel)), "DIN");
  ASSERT_EQ(Read("O1 A REF DOUT DGTLNET = D2 IO"), 0) << LastError();
  EXPECT_EQ(Pins(Item("O1")), "A REF D2");

  // IS= belongs to the N line alone, so O2 is refused for a word that N1 may have. The others lack
  // DGTLNET or an equals sign.
  const struct {
    const char* line;
    const char* shows;
  } errors[] = {{"N2 A LO HI DIN D1", "DGTLNET"},
                {"N3 A LO HI DIN DGTLNET=D1 IO IS 0", "IS"},
                {"O2 A REF DOUT DGTLNET=D2 IO IS=0", "IS=0"},
                {"O3 A REF DOUT DGTLNET D2", "="}};
  for (const auto& e : errors) {
    host.errorWindow.clear();
    EXPECT_EQ(Read(e.line), 15055) << e.line;
    EXPECT_TRUE(Contains(LastError(), e.shows)) << e.line << ": " << LastError();
  }
}

// The definitions made for device lines go with the generated circuit:
// clearing only its items keeps them, dropping the circuit frees them, so
// a deck generated again and again does not pile them up.
TEST_F(DeviceLines, GeneratedDefinitionsGoWithTheCircuit) {
  ASSERT_EQ(Read("U1 ANDA(2,3) P G A1 B1 A2 B2 A3 B3 Y1 Y2 Y3 DLY IO"), 0) << LastError();
  ASSERT_EQ(Read("U2 AO(2,2) P G A1 A2 B1 B2 Y DLY IO"), 0) << LastError();
  const std::size_t made = context.typeDefinitions.generated.size();
  // Without definitions to begin with, the empty list after kClearAll would prove nothing. The
  // exact number does not matter here.
  ASSERT_GE(made, 2u);
  ClearGenerated(context, kClearItems);
  EXPECT_EQ(context.typeDefinitions.generated.size(), made);
  ClearGenerated(context, kClearAll);
  EXPECT_TRUE(context.typeDefinitions.generated.empty());
  EXPECT_EQ(context.items.count, 0);
}

// A U line gives the type with its counts, the power and ground nodes, the pins, then the timing
// and I/O models. Power and ground are kept as attributes and not as pins, so NAND(3) has four
// pins: three inputs and one output.
TEST_F(DeviceLines, DigitalPrimitives) {
  ASSERT_EQ(Read("U1 NAND(3) VP VG A B C Y DLY IO_STD"), 0) << LastError();
  ComponentItem* u1 = Item("U1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(std::string(ComponentTypeRow(Type(u1)).name), "NAND");
  EXPECT_EQ(u1->definition->GetPinCount(), 4);
  EXPECT_EQ(Pins(u1), "A B C Y");
  EXPECT_EQ(Text(u1, "TIMING MODEL"), "DLY");
  EXPECT_EQ(Text(u1, "I/O MODEL"), "IO_STD");
  EXPECT_EQ(Text(u1, "POWER NODE"), "VP");
  EXPECT_EQ(Text(u1, "GROUND NODE"), "VG");

  // An array type is split into one part per gate, the first under the line's own name and the
  // rest with "__1", "__2" added. ANDA(2,3) lists all six inputs gate by gate and then the three
  // outputs, so the gate with index 1 takes A2, B2 and Y2. The gates share one definition, which
  // is why the pointers are compared.
  ASSERT_EQ(Read("U2 ANDA(2,3) P G A1 B1 A2 B2 A3 B3 Y1 Y2 Y3 DLY IO"), 0) << LastError();
  ComponentItem* g0 = Item("U2");
  ComponentItem* g1 = Item("U2__1");
  ComponentItem* g2 = Item("U2__2");
  ASSERT_TRUE(g0 && g1 && g2);
  EXPECT_EQ(std::string(ComponentTypeRow(Type(g0)).name), "AND");
  EXPECT_EQ(g0->definition, g2->definition);
  EXPECT_EQ(Pins(g1), "A2 B2 Y2");
  EXPECT_EQ(Text(g2, "TIMING MODEL"), "DLY");

  // The enable node stands once on the line, between inputs and outputs, and is connected to both
  // buffers.
  ASSERT_EQ(Read("U3 BUF3A(2) P G A1 A2 EN Y1 Y2 DLY IO"), 0) << LastError();
  EXPECT_EQ(Pins(Item("U3")), "A1 EN Y1");
  EXPECT_EQ(Pins(Item("U3__1")), "A2 EN Y2");

  // PRE, CLR and CLK are common to both flip-flops. The other nodes come grouped by kind, all J
  // before all K, so the second flip-flop takes the second node of each group.
  ASSERT_EQ(Read("U4 JKFF(2) P G PRE CLR CLK J1 J2 K1 K2 Q1 Q2 QB1 QB2 DLY IO"), 0) << LastError();
  EXPECT_EQ(Pins(Item("U4")), "PRE CLR CLK J1 K1 Q1 QB1");
  EXPECT_EQ(Pins(Item("U4__1")), "PRE CLR CLK J2 K2 Q2 QB2");

  // The two inputs and one output name the pins of a definition made for this line, so pin 2 is Y.
  // In the stored expression the outer parentheses and the blanks around "=" are gone, while those
  // around "&" remain.
  ASSERT_EQ(Read("U5 LOGICEXP(2,1) P G A B Y D IO IO_LEVEL=2 (Y = A & B)"), 0) << LastError();
  ComponentItem* u5 = Item("U5");
  EXPECT_EQ(Pins(u5), "A B Y");
  EXPECT_EQ(u5->definition->GetPinName(2), "Y");
  EXPECT_EQ(Text(u5, "IO_LEVEL"), "2");
  EXPECT_EQ(Text(u5, "LOGIC"), "Y=A & B");

  // The two large counts fail differently: 99999 is taken as a count and the line then runs out of
  // nodes, while 99999999999 is beyond a 32-bit int and is refused by its own text. A count of 0
  // is refused as well.
  const struct {
    const char* line;
    const char* shows;
  } errors[] = {{"U6 AND(X) P G A B Y D IO", "X"},
                {"U7 AND 2 P G A B Y D IO", "("},
                {"U8 ANDA(2,0) P G D IO", "at least 1"},
                {"U9 NOSUCH P G A", "NOSUCH"},
                {"U10 AND(2) P G A B", "no node name"},
                {"U11 ANDA(2,99999) P G A B Y D IO", "no node name"},
                {"U12 ANDA(2,99999999999) P G A B Y D IO", "99999999999"},
                {"U13 AND(2) P G A B Y D IO EXTRA", "statement: EXTRA"}};
  for (const auto& e : errors) {
    host.errorWindow.clear();
    EXPECT_EQ(Read(e.line), 15055) << e.line;
    EXPECT_TRUE(Contains(LastError(), e.shows)) << e.line << ": " << LastError();
  }
}

// The subcircuit name is the last word before the parameters, and the words between the part name
// and it are the nodes. This holds without "PARAMS:" too: in X2 the assignment GAIN=10 ends the
// node list and is still stored as a parameter. The definition names its pins after the nodes of
// the call.
TEST_F(DeviceLines, SubcircuitCalls) {
  ASSERT_EQ(Read("X1 A B C OPAMP PARAMS: GAIN=10 TEXT: FILE=X"), 0) << LastError();
  ComponentItem* x1 = Item("X1");
  ASSERT_NE(x1, nullptr);
  EXPECT_EQ(Type(x1), kRowSubckt);
  EXPECT_EQ(Pins(x1), "A B C");
  EXPECT_EQ(x1->definition->GetPinName(1), "B");
  EXPECT_EQ(Text(x1, "NAME"), "OPAMP");
  EXPECT_TRUE(Contains(Text(x1, "PARAMS:"), "GAIN")) << Text(x1, "PARAMS:");
  EXPECT_TRUE(Contains(Text(x1, "TEXT:"), "FILE")) << Text(x1, "TEXT:");

  ASSERT_EQ(Read("X2 A B OPAMP GAIN=10"), 0) << LastError();
  EXPECT_EQ(Pins(Item("X2")), "A B");
  EXPECT_EQ(Text(Item("X2"), "NAME"), "OPAMP");
  EXPECT_TRUE(Contains(Text(Item("X2"), "PARAMS:"), "GAIN")) << Text(Item("X2"), "PARAMS:");

  EXPECT_EQ(Read("X3"), 15055);
  EXPECT_TRUE(Contains(LastError(), "subckt name")) << LastError();

  // A parameter mark: hidden, empty, named "$Param <name>".
  ASSERT_EQ(AddParamAttribute(context, *Item("X2"), "GAIN"), 0);
  // The mark's text is empty, so the text alone could not show that the attribute exists; the node
  // itself is looked up.
  const AttributeNode* mark = FindAttribute(Item("X2"), LookupAttributeIndex("$Param GAIN"));
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(GetAttributeText(Item("X2"), LookupAttributeIndex("$Param GAIN")), "");
  EXPECT_NE(mark->displayFlags & kAttrTransient, 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Adds the I/O model IO that the U lines of these tests name. InsertDigitalInterfaces then works
// on the parts already read: it puts subcircuit calls between the analog and digital sides of a
// shared node and moves the gates to new nodes. Each test therefore reads its lines first and
// inserts once they are all there.
class DigitalInterfaces : public DeviceLines {
 protected:
  // The base SetUp comes first because reading the model needs its context and host, and the model
  // tables must be ready before the statement is read. The values return later as parameters:
  // INLD=1P as CAPACITANCE=1e-12 on the A/D side, OUTLD=2P as 2e-12 on the D/A side.
  void SetUp() override {
    DeviceLines::SetUp();
    InitModelTypeTable();
    PrepareModelTables();
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int entry = -1;
    ASSERT_EQ(ReadModelStatement(context, 0, ".MODEL IO UIO(INLD=1P OUTLD=2P DRVH=96 DRVL=104)", place, 0, &entry),
              0)
        << LastError();
  }
  // The model records are freed while the context is still set up, and the base clears the rest
  // afterwards.
  void TearDown() override {
    FreeModelRecords(context);
    DeviceLines::TearDown();
  }
  // Picks out the parts that the insertion made by their place kind, 7; parts read from lines
  // carry kPlaceTextLine and are left out.
  std::vector<ComponentItem*> Interfaces() {
    std::vector<ComponentItem*> out;
    for (ComponentItem* item : Items())
      if (item->place.placeKind == 7) out.push_back(item);
    return out;
  }
};

// IN joins a resistor and two gates, and OUT a gate and a capacitor, so both are mixed. OUT2
// touches nothing but a gate and keeps its name. The analog parts stay on the old nodes; the gates
// are the ones that move.
TEST_F(DigitalInterfaces, MixedNodesGetTheirInterfaces) {
  for (const char* line : {"R1 IN 0 1K", "U1 BUF P G IN OUT DLY IO", "U2 BUF P G IN OUT2 DLY IO", "C1 OUT 0 1P"})
    ASSERT_EQ(Read(line), 0) << line << LastError();
  ASSERT_EQ(InsertDigitalInterfaces(context), 0) << LastError();
  EXPECT_EQ(Pins(Item("U1")), "IN$ATOD OUT$DTOA");
  EXPECT_EQ(Pins(Item("U2")), "IN$ATOD OUT2");  // one new node for both gates
  EXPECT_EQ(Pins(Item("R1")), "IN 0");
  // Marks a gate whose output drives a D/A interface. U2 feeds the purely digital OUT2 and so has
  // no mark.
  EXPECT_EQ(Text(Item("U1"), " ISDTOA "), "TRUE");
  EXPECT_EQ(Text(Item("U2"), " ISDTOA "), "");
  const std::vector<ComponentItem*> made = Interfaces();
  // Both interfaces use the supply nodes P and G, so one supply serves them. It is made right
  // after the first interface that needs it, which gives the order A/D, supply, D/A.
  ASSERT_EQ(made.size(), 3u);  // A/D, D/A and one power supply
  EXPECT_EQ(Text(made[0], "NAME"), "AtoDDefault");
  // The input side comes first: the analog node for an A/D interface, and the digital node for the
  // D/A one further down. The supply nodes follow in both.
  EXPECT_EQ(Pins(made[0]), "IN IN$ATOD P G");
  EXPECT_EQ(Text(made[0], "PARAMS:"), "CAPACITANCE=1e-12 DRVH=96 DRVL=104");
  EXPECT_TRUE(Contains(Text(made[0], "JUCTION"), "'IN'")) << Text(made[0], "JUCTION");
  EXPECT_TRUE(Contains(Text(made[0], "JUCTION"), "'IN$ATOD'")) << Text(made[0], "JUCTION");
  EXPECT_EQ(Text(made[1], "NAME"), "DIGIFPWR");
  EXPECT_EQ(Pins(made[1]), "0");
  EXPECT_EQ(Text(made[2], "NAME"), "DtoADefault");
  EXPECT_EQ(Pins(made[2]), "OUT$DTOA OUT P G");
  EXPECT_EQ(Text(made[2], "PARAMS:"), "CAPACITANCE=2e-12 DRVH=96 DRVL=104");
}

// A netlist written for another program: the supply nodes are named by texts
// of the scope and only the parameters the interface subcircuit declares are
// passed.
TEST_F(DigitalInterfaces, ExportPassesOnlyDeclaredParameters) {
  // The hook answers any name with a subcircuit that declares CAPACITANCE and DRVL but not DRVH.
  // The text is held by a shared pointer, so it lives on in the hook and in the source handed out.
  SubcktSourceHooks hooks;
  hooks.findInLibraries = [library = std::make_shared<const std::string>(
                               ".SUBCKT AtoDDefault A D PWR GND PARAMS: CAPACITANCE=0 DRVL=0\n.ENDS\n")](
                              CThread&, DrawingItem&, std::string_view, SubcktSource& out) {
    out.name = "lib.cir";
    out.text = library;
    return true;
  };
  SetSubcktSourceHooks(hooks);
  context.generation.netlistExport = 1;
  for (const char* line : {"R1 IN 0 1K", "U1 BUF P G IN OUT DLY IO"}) ASSERT_EQ(Read(line), 0) << line << LastError();
  ASSERT_EQ(InsertDigitalInterfaces(context), 0) << LastError();
  context.generation.netlistExport = 0;
  // The hooks are not tied to a context, so an empty set replaces them before the results are
  // checked.
  SetSubcktSourceHooks({});
  std::vector<ComponentItem*> made = Interfaces();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(Text(made[0], "NAME"), "AtoDDefault");
  // DRVH=96 is in the model but missing here, because the library's subcircuit does not declare
  // it.
  EXPECT_EQ(Text(made[0], "PARAMS:"), "CAPACITANCE=1e-12 DRVL=104");
  std::vector<std::string> named;
  // The texts made by the insertion carry place kind 7 as well. P and G come from the gate's POWER
  // NODE and GROUND NODE.
  for (CNode* n = context.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->place.placeKind == 7 && text->block.text) named.emplace_back(text->block.text);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"P", "G"}));
}

// Node-table entries per net group, in table order: the ground entry in
// group 0, entries without a group or past the count in none.
TEST(NodeGroupLists, EntriesOfEachGroupInTableOrder) {
  GeneratedNodeTable table;
  // Entry 0 goes to group 0 although it says 7, and joins entry 6. Entry 2 is alone in group 1,
  // and entries 1 and 3 form group 2. Entry 4 has no group and entry 5 names group 3, which is
  // past the count of 3, so both are dropped.
  for (const int group : {7, 2, 1, 2, -1, 3, 0}) table.entries.push_back({.name = "n", .netGroup = group});
  table.used = static_cast<int>(table.entries.size());
  std::vector<std::vector<int>> lists;
  ASSERT_TRUE(BuildNodeGroupLists(table, 3, lists));
  EXPECT_EQ(lists, (std::vector<std::vector<int>>{{0, 6}, {2}, {1, 3}}));
  // With a count of 0 not even the ground entry gets a list, and what the previous call left in
  // the vector is removed.
  ASSERT_TRUE(BuildNodeGroupLists(table, 0, lists));
  EXPECT_TRUE(lists.empty());
}

// Each case must stop the insertion with a message that names its cause: an analog part on the
// reserved node $D_HI, a gate without a supply node name, a node shared by an N line and a gate,
// and a node name that is too long.
TEST_F(DigitalInterfaces, RefusedNodesAndParts) {
  const struct {
    std::vector<std::string> lines;
    const char* clear;  // attribute emptied on U1
    const char* shows;
  } cases[] = {
      {{"R2 $D_HI 0 1"}, nullptr, "$D_HI"},
      {{"R1 IN 0 1K", "U1 BUF P G IN OUT DLY IO"}, "POWER NODE", "POWER NODE"},
      {{"R1 IN 0 1K", "U1 BUF P G IN OUT DLY IO"}, "GROUND NODE", "GROUND NODE"},
      {{"N1 A LO HI DIN DGTLNET=D1 IO", "U1 BUF P G A Y DLY IO"}, nullptr, "mixed"},
      {{"R1 LONG 0 1K", "U1 BUF P G LONG Y DLY IO"}, nullptr, "too long"},
  };
  for (const auto& c : cases) {
    context.FreeAllObjects();
    host.errorWindow.clear();
    for (const std::string& line : c.lines) ASSERT_EQ(Read(line), 0) << line << LastError();
    // The attribute is emptied after reading, because words on a U line count by position and a
    // left-out supply node would shift the ones after it.
    if (c.clear) SetAttribute(Item("U1"), LookupAttributeIndex(c.clear), "");
    // Field readers keep 99 characters: a longer name comes from scopes.
    if (std::string(c.shows) == "too long")
      context.generatedNodes.entries[static_cast<std::size_t>(Item("R1")->nodes[0])].name = std::string(200, 'N');
    // Pins hold table indices, so the single renamed entry is the node of both R1 and U1, and the
    // node is still mixed under its long name.
    EXPECT_EQ(InsertDigitalInterfaces(context), 15055) << c.shows;
    EXPECT_TRUE(Contains(LastError(), c.shows)) << c.shows << ": " << LastError();
  }
}

}  // namespace
}  // namespace orvx
