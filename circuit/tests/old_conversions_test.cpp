// Conversions of circuits read from older files: a 4.0 file, macro calls of
// 6.0 files, attributes older releases used differently.
#include "circuit/file/old_conversions.h"

#include <gtest/gtest.h>

#include <iterator>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "circuit/analog_led_type.h"
#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/old_circuit_format.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "circuit/file/old_save.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Feeds small circuit files, written out as string literals, through the normal open call and
// checks the document that comes out. SetUp registers a component library and a report host, Write
// puts a file in the fixture's own folder, and Open or OpenSeeing reads it back, the latter also
// catching the analysis settings handed to a hook. Two tests skip the file and call a converter
// directly on a string or a new document. Libraries, report host and hook live outside the
// fixture, so they are set before a file is opened, and TearDown drops the libraries.
class OldConversionsTest : public CircuitTest {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_oldconv").string();
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("conv_test.cmp"));
    // Resistor has to stay first, because Version4ValueCoefficientsBecomeModels takes it as
    // definitions[0]. The names must match the part names spelled in the test files.
    for (auto [name, type] : std::vector<std::pair<const char*, int>>{{"Resistor", 2},
                                                                      {"Macro", kComponentTypeMacro},
                                                                      {"LED", kComponentTypeAnalogLed},
                                                                      {"K", kComponentTypeMutual},
                                                                      {"Diode", 5},
                                                                      {"Blank", 47},
                                                                      {"Subckt", 49}}) {
      ComponentDef* def = library->AddDef();
      def->name = name;
      def->type = type;
    }
    Services::SetReportHost(&host_);
    host_.mainWindow = true;
  }
  void TearDown() override {
    RemoveAllLibraries();
    // With an error_code argument remove_all reports failure instead of throwing, so a folder that
    // can't be removed does not disturb the rest of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    CircuitTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned. Binary mode keeps the \r\n pairs exactly as given, and a second call with
    // the same name replaces the old contents.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  DocPtr Open(const std::string& path, int* rc) {
    return DocPtr(OpenCircuitDocument(path.c_str(), kOpenQuiet, rc));
  }
  // Opens the file with the analysis hook recording what the reader hands
  // over, and takes the hook away again.
  DocPtr OpenSeeing(const std::string& path, OldAnalysisBlocks* seen, int* rc) {
    OldAnalysisHooks hooks;
    // The blocks arrive by reference, so they are copied into the caller's object and can still be
    // read once the reader has returned.
    hooks.apply = [seen](CCirDoc&, const OldAnalysisBlocks& a) { *seen = a; };
    SetOldAnalysisHooks(hooks);
    DocPtr doc = Open(path, rc);
    // The hook holds a pointer to the caller's local variable. Left in place, a later open would
    // write through it after that variable is gone.
    SetOldAnalysisHooks({});
    return doc;
  }
  // Gives the attributes as NAME=value in list order, so a comparison with an expected vector
  // checks order and completeness as well as values. A null value reads the same as an empty one,
  // as in "FREQ=".
  static std::vector<std::string> AttributeList(const DrawingItem* item) {
    std::vector<std::string> out;
    for (CNode* n = item->attributes.head; n; n = n->next) {
      auto* a = static_cast<AttributeNode*>(n);
      out.push_back(std::string(GetAttributeName(a->identity)) + "=" + (a->value ? a->value : ""));
    }
    return out;
  }

  std::string dir_;
  doubles::RecordingReportHost host_;
};

// Follows four dot lines of a 4.00 file to the three places they can end up: the schematic, the
// text page and, for the mutual lines, new parts behind the resistor.
TEST_F(OldConversionsTest, Version4FileIsConverted) {
  const std::string text =
      "4.00\r\nOrvane IV\r\nQuorbel\r\n\r\n"
      "1\r\nResistor\r\n10,10\r\n0,0\r\nskipped\r\nR1 10k\r\n0\r\n"
      "4\r\n"
      "5,5,0,0,,10\r\n.pin 3\r\n"
      "6,0,0,0,,10\r\n.define x a^2\r\n"
      "7,7,0,0,,10\r\n.MUTUAL L1 L@2 0.9\r\n"
      "8,8,0,0,,10\r\n.mutual L3 L4 1\r\n"
      "3\r\n1m\r\n\r\n\r\n\r\n5\r\n\r\n\r\n\r\n\r\n\r\n\r\n6\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "D\r\nR\r\nT\r\n"
      "0\r\n5\r\n0\r\n5\r\n0\r\n5\r\n"
      "5\r\n0,1,,,,\r\n0,1,,,,\r\n0,1,,,,\r\n"
      "5\r\nR1.R\r\n1\r\n2\r\n1\r\n\r\n\r\n"
      "0\r\n"
      "\r\n\r\n\r\n1b\r\n\r\n\r\n\r\n\r\n0\r\n";
  int rc = -1;
  DocPtr doc = Open(Write("four.cir", text), &rc);
  ASSERT_EQ(rc, 0);
  CCirThread& cir = doc->circuit;
  std::vector<std::pair<std::string, std::pair<int, int>>> texts;
  for (CNode* n = cir.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    texts.push_back({t->block.text, {t->x, t->y}});
  }
  // Four texts come from the file and the fifth is the note added when lines move to the text
  // page. The assert also guards the indexing that follows.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].first, "PinC");
  // The caret power becomes ** and the leading dot a star, so the schematic keeps the line as a
  // marked text while the text page gets the version with the dot.
  EXPECT_EQ(texts[1].first, "*define x a**2");
  EXPECT_EQ(texts[1].second.second, 8);  // y below 1 becomes 8
  // The text on the schematic keeps L@2 as it was typed; in the part made from this line, checked
  // at the end of the test, it reads L2.
  EXPECT_EQ(texts[2].first, "*MUTUAL L1 L@2 0.9");
  EXPECT_EQ(texts[4].first, kTextMovedNote);
  EXPECT_EQ(texts[4].second, std::make_pair(16, 16));
  // The dot command went to the text page.
  const std::string page = CCirThread::GetPageText(*cir.GetPage(0, cir.FindTextPage(0)));
  EXPECT_NE(page.find(".define x a**2"), std::string::npos) << page;

  std::vector<std::pair<std::string, int>> mutuals;
  for (CNode* n = cir.items.head; n; n = n->next) {
    auto* item = static_cast<ComponentItem*>(n);
    // The definition is tested first because an item without one would otherwise be dereferenced
    // through null.
    if (item->definition && item->definition->type == kComponentTypeMutual) {
      mutuals.push_back({GetAttributeText(item, kAttrIdPart), item->x});
      EXPECT_EQ(item->y, 40);
    }
  }
  ASSERT_EQ(mutuals.size(), 2u);
  // Numbering starts at 0 and the new parts stand in one row at y 40, 80 units apart: K0 at x 40
  // and K1 at 40 + 80 = 120.
  EXPECT_EQ(mutuals[0], std::make_pair(std::string("K0"), 40));
  EXPECT_EQ(mutuals[1], std::make_pair(std::string("K1"), 120));
  // New parts go to the end of the list, so the tail is the one made from the second mutual line.
  // That line is written in lower case, the first in upper case, and both are accepted.
  EXPECT_STREQ(GetAttributeText(static_cast<DrawingItem*>(cir.items.tail), kAttrIdInductors), "L3 L4 1");
  auto* first = static_cast<ComponentItem*>(cir.items.head);
  ASSERT_TRUE(first);
  // The resistor, still the first item, has no inductors, and the lookup gives an empty string
  // rather than null.
  EXPECT_STREQ(GetAttributeText(first, kAttrIdInductors), "");
  auto* k0 = static_cast<ComponentItem*>(first->next);
  EXPECT_STREQ(GetAttributeText(k0, kAttrIdInductors), "L1 L2 0.9");
}

TEST_F(OldConversionsTest, Version4WirePartsBecomeWires) {
  // Added for this test alone; TearDown removes all libraries, so the other tests never see this
  // definition.
  ComponentDef* wire = GetComponentLibrary(0)->AddDef();
  wire->name = "Wire Part";
  wire->type = 14;
  wire->pins.resize(2);
  // The first pin stays at 0,0 and the second lies four grid steps to its right. These two points
  // become the ends of the wire.
  wire->pins[1].x = 4;
  const std::string text =
      "4.00\r\nOrvane IV\r\nQuorbel\r\n\r\n"
      "2\r\nWire Part\r\n10,10\r\n2,0\r\nskipped\r\nW1\r\nResistor\r\n20,10\r\n0,0\r\nskipped\r\nR1 "
      "1k\r\n0\r\n"
      "0\r\n"
      "3\r\n1m\r\n\r\n\r\n\r\n5\r\n\r\n\r\n\r\n\r\n\r\n\r\n6\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "D\r\nR\r\nT\r\n"
      "0\r\n5\r\n0\r\n5\r\n0\r\n5\r\n"
      "5\r\n0,1,,,,\r\n0,1,,,,\r\n0,1,,,,\r\n"
      "5\r\nNONE\r\n\r\n\r\n\r\n\r\n\r\n"
      "0\r\n"
      "\r\n\r\n\r\n2b\r\n\r\n\r\n\r\n\r\n0\r\n";
  int rc = -1;
  DocPtr doc = Open(Write("wire.cir", text), &rc);
  ASSERT_EQ(rc, 0);
  auto* first = static_cast<DrawingItem*>(doc->circuit.items.head);
  ASSERT_TRUE(first && first->next);
  // Turned half round, its second pin lies four steps to the left.
  EXPECT_EQ(first->kind, kItemWire);
  // A grid step is 8 units, so the file's 10,10 becomes 80,80. The far end is 80 - 4 * 8 = 48 in
  // x, with y unchanged.
  EXPECT_EQ(std::make_pair(first->x, first->y), std::make_pair(80, 80));
  EXPECT_EQ(std::make_pair(first->endX, first->endY), std::make_pair(48, 80));
  auto* r = static_cast<ComponentItem*>(first->next);
  EXPECT_EQ(r->kind, kItemComponent);
  EXPECT_STREQ(GetAttributeText(r, kAttrIdResistance), "1k");
  // The wire takes the place of its part instead of being added beside it: two parts in the file
  // give two items, in the same order.
  EXPECT_EQ(r->next, nullptr);
}

// Net names get a v() around them, each term on its own in a sum or difference, while a numbered
// pair inside db() becomes one v(3,4). The last five cases mark the limits: a lone name is still
// wrapped, but plain numbers, the variable T, text that already uses v() and a sum of names inside
// db() stay as they are.
TEST_F(OldConversionsTest, Version4CurveExpressionsGetVoltages) {
  const std::pair<const char*, const char*> cases[] = {
      {"db(out)", "db(v(out))"},
      {"DB(3-4)", "DB(v(3,4))"},
      {"out-in", "v(out)-v(in)"},
      {"a+b-c", "v(a)+v(b)-v(c)"},
      {"out", "v(out)"},
      {"1-2", "1-2"},
      {"T", "T"},
      {"v(out)*2", "v(out)*2"},
      {"db(a+b)", "db(a+b)"},
  };
  for (auto [in, out] : cases) {
    std::string text = in;
    // The conversion rewrites the string in place, so every case starts from a fresh copy of its
    // input.
    ConvertVersion4CurveExpression(&text);
    EXPECT_EQ(text, out) << in;
  }
}

// Coefficients typed after a resistance move into a .MODEL line on the models page, and the part
// then refers to that line by name. The second resistor has none and must come through untouched.
TEST_F(OldConversionsTest, Version4ValueCoefficientsBecomeModels) {
  DocPtr doc(NewCircuitDocument());
  CCirThread& cir = doc->circuit;
  ComponentItem* r = cir.NewComponent();
  r->definition = GetComponentLibrary(0)->definitions[0].get();
  cir.SetAttribute(r, kAttrIdResistance, "10k TC=0.001,2u LOT=5%", false);
  cir.SetAttribute(r, kAttrIdModel, "old", false);
  ComponentItem* plain = cir.NewComponent();
  plain->definition = r->definition;
  cir.SetAttribute(plain, kAttrIdResistance, "1k", false);
  // The caller owns the counter, so numbering runs on from part to part. It starts at 3 here to
  // show that the value passed in is the one used: the model becomes R3.
  int counter = 3;
  ConvertOldModelText(doc.get(), r, &counter);
  ConvertOldModelText(doc.get(), plain, &counter);
  EXPECT_STREQ(GetAttributeText(r, kAttrIdResistance), "10k");
  // The generated name replaces the model the part had before.
  EXPECT_STREQ(GetAttributeText(r, kAttrIdModel), "R3");
  EXPECT_STREQ(GetAttributeText(plain, kAttrIdResistance), "1k");
  // Just one of the two parts needed a model, so the counter moved by one, from 3 to 4.
  EXPECT_EQ(counter, 4);
  const std::string page = CCirThread::GetPageText(*cir.GetPage(0, cir.FindModelsPage(0)));
  // TC=0.001,2u is split at the comma into TC1 and TC2, and LOT, typed last, is written ahead of
  // them.
  EXPECT_NE(page.find("\r\n.MODEL R3 R (R=1.0 LOT=5% TC1=0.001 TC2=2u)"), std::string::npos) << page;
}

// One file checks several conversions that depend on each other, above all that a renamed part is
// still found by the stepping row. The hook is needed because the stepping and window settings are
// read from the blocks handed to it.
TEST_F(OldConversionsTest, Version4PartsAreRenamedAndRowsGetVoltages) {
  const std::string text =
      "4.00\r\nOrvane IV\r\nQuorbel\r\n\r\n"
      "2\r\nResistor\r\n10,10\r\n0,0\r\nskipped\r\nR1 10k\r\n"
      "Resistor\r\n20,10\r\n0,0\r\nskipped\r\nr1 2k TC=1m,2u\r\n0\r\n"
      "0\r\n"
      "3\r\n1m\r\n\r\n\r\n\r\n5\r\n\r\n\r\n\r\n\r\n\r\n\r\n6\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "DJK2c\r\nrx3b1b\r\nT1c\r\n"
      "1\r\n5\r\n1,T\r\n1,out-in\r\n1,Auto\r\n1,Auto\r\n1,3\r\n0\r\n5\r\n0\r\n5\r\n"
      "5\r\n0,1,,,,\r\n1C,5,,,,\r\nB,1,,,,\r\n"
      "5\r\nr1.R\r\n1\r\n2\r\n1\r\n\r\n\r\n"
      // Texts over the plots: the second is of a window that does not exist.
      "2\r\n0,1.5,2,1,6,9,x\r\ngain\r\n0,1,1,4,10,0,x\r\ndropped\r\n"
      "\r\n\r\n\r\n1b\r\n\r\n\r\n\r\n\r\n0\r\n";
  OldAnalysisBlocks seen;
  int rc = -1;
  DocPtr doc = OpenSeeing(Write("parts.cir", text), &seen, &rc);
  ASSERT_EQ(rc, 0);
  auto* first = static_cast<ComponentItem*>(doc->circuit.items.head);
  ASSERT_TRUE(first && first->next);
  auto* second = static_cast<ComponentItem*>(first->next);
  EXPECT_STREQ(GetAttributeText(first, kAttrIdPart), "R1");
  EXPECT_STREQ(GetAttributeText(first, kAttrIdResistance), "10k");
  // The second "r1" clashes: it gets the next free name, and so does the
  // stepping row that named it; its coefficients became a model.
  EXPECT_STREQ(GetAttributeText(second, kAttrIdPart), "R2");
  EXPECT_STREQ(GetAttributeText(second, kAttrIdResistance), "2k");
  // Model names are numbered separately from part names, so a model R1 may stand beside a part R1.
  EXPECT_STREQ(GetAttributeText(second, kAttrIdModel), "R1");
  EXPECT_EQ(seen.stepping[0], "R2");
  ASSERT_EQ(seen.windows[0].rows.size(), 1u);
  EXPECT_EQ(seen.windows[0].rows[0].x, "T");
  // The row's expressions go through the same rewriting as in Version4CurveExpressionsGetVoltages:
  // T is left alone and out-in gets its voltages.
  EXPECT_EQ(seen.windows[0].rows[0].y, "v(out)-v(in)");
  // The letters of each window's option token; the DC token's "1c" sets
  // the second AC mode.
  EXPECT_EQ(seen.windows[0].options, 0x1u | 0x40 | 0x80 | 0x800);
  EXPECT_EQ(seen.windows[1].options, 0x2u | 0x8 | 0x1000 | 0x200);
  // The "1c" in this window's own token leaves no mark here, because it is stored with the window
  // before it.
  EXPECT_EQ(seen.windows[2].options, 0x4u);
  // Monte Carlo letters give the distribution; more than one run turns it on.
  EXPECT_EQ(seen.windows[1].monteCarloOption, 2 | 0x1000);
  EXPECT_EQ(seen.windows[2].monteCarloOption, 1);
  // One point: a part and its parameter; "1b" the first method; stepping on.
  EXPECT_EQ(seen.stepping[1], "R");
  EXPECT_EQ(seen.steppingFlags, 1 | 4 | 0x10);
  ASSERT_TRUE(doc->Analysis(0));
  const std::vector<PlotObject>& texts = doc->Analysis(0)->objects;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].type, 12);
  EXPECT_EQ(texts[0].text, "gain");
  EXPECT_EQ(texts[0].pos[0], 1.5);
  EXPECT_EQ(texts[0].font.height, 8);  // at least 8
  EXPECT_EQ(texts[0].font.style, 0x4);
  // Nothing moved to the text page: no note on the schematic.
  EXPECT_EQ(doc->circuit.gridTexts.head, nullptr);
}

// Seven parts and four dot or label lines go through one file, to show which attribute each piece
// of a value line lands in and how new names are chosen when several rules meet.
TEST_F(OldConversionsTest, Version4PartsKeepTheirValuesBesideTheDefaults) {
  // The macro call gives its arguments by position alone, so their names have to come from this
  // file's .PARAMETERS line. It must exist in the same folder before the calling file is opened.
  Write("amp.cir",
        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n"
        "[Grid Text]\r\nText=\".PARAMETERS(R=1,G,X=3)\"\r\nGrid=5,5\r\n");
  // A part is five lines in this layout: name, position, orientation, a line the reader passes
  // over, and the line with its name and value. The last part is spelled out by hand with that
  // fifth line empty.
  const auto part = [](const char* name, int x, const char* line) {
    return std::string(name) + "\r\n" + std::to_string(x) + ",10\r\n0,0\r\nskipped\r\n" + line + "\r\n";
  };
  const std::string text =
      "4.00\r\nOrvane IV\r\nQuorbel\r\n\r\n"
      "7\r\n" +
      part("Resistor", 10, "R1 10k") + part("Diode", 20, "D1 D1N914 @2") + part("Macro", 30, "X1 amp(1k,2)") +
      part("Resistor", 40, "R 5k") + part("Blank", 50, "hello world") +
      part("Subckt", 60, "X2 opamp,parts.lib") + "Resistor\r\n70,10\r\n0,0\r\nskipped\r\n\r\n" +
      "0\r\n"
      "4\r\n"
      "5,5,0,0,,10\r\n.define gain 2\r\n"
      "6,5,0,0,,10\r\n.define twice gain*2\r\n"
      "7,5,0,0,,10\r\n.MODEL RMOD R(TC1=1)\r\n"
      "8,5,0,0,,10\r\nlabel RMOD\r\n"
      "3\r\n1m\r\n\r\n\r\n\r\n5\r\n\r\n\r\n\r\n\r\n\r\n\r\n6\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "D\r\nR\r\nT\r\n"
      "0\r\n5\r\n0\r\n5\r\n0\r\n5\r\n"
      "5\r\n0,1,,,,\r\n0,1,,,,\r\n0,1,,,,\r\n"
      "5\r\nR.R\r\n1\r\n2\r\n1\r\n\r\n\r\n"
      "0\r\n"
      "\r\n\r\n\r\n1b\r\n\r\n\r\n\r\n\r\n0\r\n";
  OldAnalysisBlocks seen;
  int rc = -1;
  DocPtr doc = OpenSeeing(Write("values.cir", text), &seen, &rc);
  ASSERT_EQ(rc, 0);
  std::vector<DrawingItem*> items;
  // The order of the file is kept, so items[0] to items[6] are the seven parts as listed above.
  for (CNode* n = doc->circuit.items.head; n; n = n->next) items.push_back(static_cast<DrawingItem*>(n));
  ASSERT_EQ(items.size(), 7u);
  // Attributes the old line says nothing about are still present, with empty values.
  const std::vector<std::string> resistor = {"PART=R1", "RESISTANCE=10k", "FREQ=", "MODEL=", "FSV="};
  EXPECT_EQ(AttributeList(items[0]), resistor);
  // The first word of a model part's value is its model; the rest, without
  // its "@" markers, its value.
  EXPECT_STREQ(GetAttributeText(items[1], kAttrIdModel), "D1N914");
  EXPECT_STREQ(GetAttributeText(items[1], kAttrIdValue), "2");
  // The arguments 1k and 2 go to R and G in order. X has no argument and stays empty; its default
  // of 3 is not copied in.
  const std::vector<std::string> macro = {"PART=X1", "FILE=amp", "Param:R=1k", "Param:G=2", "Param:X="};
  EXPECT_EQ(AttributeList(items[2]), macro);
  // A part without a name gets the next free one; "R" is a parameter of the
  // macro, so that part and the stepping row that named it take the next.
  EXPECT_STREQ(GetAttributeText(items[6], kAttrIdPart), "R2");
  EXPECT_STREQ(GetAttributeText(items[3], kAttrIdPart), "R3");
  EXPECT_STREQ(GetAttributeText(items[3], kAttrIdResistance), "5k");
  EXPECT_EQ(seen.stepping[0], "R3");
  // The value "opamp,parts.lib" is split at its comma into a name and a file.
  EXPECT_STREQ(GetAttributeText(items[5], LookupAttributeIndex("NAME")), "opamp");
  EXPECT_STREQ(GetAttributeText(items[5], kAttrIdFile), "parts.lib");
  // A blank part has no name; its line is its text, added hidden.
  EXPECT_EQ(FindAttribute(items[4], kAttrIdPart), nullptr);
  AttributeNode* blank = FindAttribute(items[4], LookupAttributeIndex("TEXT"));
  ASSERT_TRUE(blank);
  EXPECT_STREQ(blank->value, "hello world");
  EXPECT_EQ(blank->displayFlags & (kAttrShowName | kAttrShowValue), 0);

  // A dot line another line uses stays; the others and every model line
  // go to the text page.
  std::vector<std::string> texts;
  for (CNode* n = doc->circuit.gridTexts.head; n; n = n->next)
    texts.push_back(static_cast<GridTextItem*>(n)->block.text);
  // The line for twice uses gain, so gain stays with its dot. Nothing uses twice, so it moves. The
  // model line moves even though the label mentions RMOD, and the label itself is unchanged.
  const std::vector<std::string> expected = {".define gain 2", "*define twice gain*2", "*MODEL RMOD R(TC1=1)",
                                             "label RMOD", kTextMovedNote};
  EXPECT_EQ(texts, expected);
  const std::string page = CCirThread::GetPageText(*doc->circuit.GetPage(0, doc->circuit.FindTextPage(0)));
  // The moved lines keep their dot and their order, and each ends with \r\n.
  EXPECT_EQ(page, ".define twice gain*2\r\n.MODEL RMOD R(TC1=1)\r\n");
}

TEST_F(OldConversionsTest, MacroCallsOfVersion6BecomeParameters) {
  Write("amp.cir",
        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n"
        "[Grid Text]\r\nText=\".PARAMETERS(R=1,G,X=3)\"\r\nGrid=5,5\r\n");
  // The call has no closing bracket, and its arguments must still be read in full.
  const std::string body =
      "[Comp]\r\nName=Macro\r\nGrid=10,10\r\n"
      "[Attr]\r\nONV=10,10,PART,X1\r\n"
      "[Attr]\r\nONV=10,20,VALUE,amp(1k,2\r\n";
  int rc = -1;
  DocPtr doc = Open(Write("top.cir", "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\n" + body), &rc);
  ASSERT_EQ(rc, 0);
  auto* macro = static_cast<ComponentItem*>(doc->circuit.items.head);
  ASSERT_TRUE(macro);
  const std::vector<std::string> expected = {"PART=X1", "FILE=amp", "Param:R=1k", "Param:G=2", "Param:X="};
  EXPECT_EQ(AttributeList(macro), expected);
  // The call is put together again from the parameters. The empty X still takes its position,
  // hence the comma before the bracket.
  EXPECT_EQ(MacroValueWithParameters(doc.get(), macro), "amp(1k,2,)");
  // A 7.0 file keeps its attributes; only the parameters move behind FILE.
  DocPtr newer = Open(Write("top7.cir",
                            "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n"
                            "[Comp]\r\nName=Macro\r\nGrid=10,10\r\n"
                            "[Attr]\r\nONV=10,10,Param:R,5\r\n[Attr]\r\nONV=10,10,FILE,amp\r\n"),
                      &rc);
  ASSERT_EQ(rc, 0);
  // G and X are not filled in from amp.cir for this version; only an empty PART is added at the
  // front.
  const std::vector<std::string> moved = {"PART=", "FILE=amp", "Param:R=5"};
  EXPECT_EQ(AttributeList(static_cast<DrawingItem*>(newer->circuit.items.head)), moved);
}

TEST_F(OldConversionsTest, OlderAttributesAndTexts) {
  const std::string body =
      "[Comp]\r\nName=Resistor\r\nGrid=10,10\r\n"
      "[Attr]\r\nONV=10,10,PART,R1\r\n[Attr]\r\nONV=10,10,SLIDER_MIN,1\r\n[Attr]\r\nONV=10,10,SLIDER_MAX,"
      "2\r\n"
      "[Comp]\r\nName=LED\r\nGrid=20,10\r\n"
      "[Attr]\r\nONV=10,10,COLOR,RED,1.8,10m,5,6\r\n"
      "[Grid Text]\r\nText=\"\"\r\nGrid=5,5\r\n";
  // The same body is opened on both sides of the 9.00 boundary, so any difference in the result
  // comes from the version line alone.
  for (const char* version : {"8.00", "9.00"}) {
    int rc = -1;
    DocPtr doc = Open(
        Write("a.cir", std::string("[Main]\r\nFileType=CIR\r\nVersion=") + version + "\r\n" + body), &rc);
    ASSERT_EQ(rc, 0) << version;
    auto* r = static_cast<DrawingItem*>(doc->circuit.items.head);
    auto* led = static_cast<DrawingItem*>(r->next);
    const bool old = version[0] == '8';
    const std::vector<std::string> list = AttributeList(r);
    // Counting, rather than searching, also catches an attribute that appears twice.
    EXPECT_EQ(std::count(list.begin(), list.end(), "SLIDER_MIN=1"), old ? 0 : 1) << version;
    EXPECT_EQ(std::count(list.begin(), list.end(), "SLIDER_MAX=2"), old ? 0 : 1) << version;
    EXPECT_EQ(std::count(list.begin(), list.end(), "PART=R1"), 1) << version;
    EXPECT_STREQ(GetAttributeText(led, kAttrIdColor), old ? "RED,1.8,10m,1n,1m" : "RED,1.8,10m,5,6")
        << version;
    auto* text = static_cast<GridTextItem*>(doc->circuit.gridTexts.head);
    ASSERT_TRUE(text);
    // An empty grid text is replaced for both versions.
    EXPECT_STREQ(text->block.text, kBlankGridText);
  }
}

// Saved for a release before 9.0, an LED's last two values are "1n" and
// "1m", as such files hold them; the circuit itself keeps its own.
TEST_F(OldConversionsTest, AnOlderSaveWritesTheLedValuesOfItsRelease) {
  int rc = -1;
  DocPtr doc = Open(Write("led.cir",
                          "[Main]\r\nFileType=CIR\r\nVersion=9.00\r\n"
                          "[Comp]\r\nName=LED\r\nGrid=20,10\r\n[Attr]\r\nONV=10,10,COLOR,RED,1.8,10m,5,6\r\n"),
                    &rc);
  ASSERT_EQ(rc, 0);
  // The 8.0 save comes first, so the 9.0 save also shows that the circuit's own 5 and 6 survived
  // the earlier write. Both rounds write the same path, and the stream reading it closes before
  // the next round begins.
  for (const auto& [version, values] : std::vector<std::pair<std::uint32_t, std::string>>{
           {FileVersion(8, 0), "RED,1.8,10m,1n,1m"}, {FileVersion(9, 0), "RED,1.8,10m,5,6"}}) {
    const std::string path = dir_ + "/led_old.cir";
    ASSERT_EQ(SaveCircuitInOlderVersion(doc.get(), path, version), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(values), std::string::npos) << text;
    // (The write's step is restored: the part is the restored one.)
    EXPECT_STREQ(GetAttributeText(static_cast<DrawingItem*>(doc->circuit.items.head), kAttrIdColor),
                 "RED,1.8,10m,5,6");
  }
}

}  // namespace
}  // namespace orvx
