// The old token layout: writing 5.03, reading it back, what a damaged file
// gives, and the conversions of 4.0 files.
#include "circuit/file/old_circuit_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/file/old_conversions.h"
#include "circuit/file/password_protection.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/commands/command_ids.h"
#include "core/profile/palette.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Two of the document's display switches the schematic-options word holds.
constexpr int kGridTextSwitch = 9;

// Drops every carriage return, not just those before a line feed, so the tests can search for
// blocks with plain \n: "5.03\r\nOrvane V\r\n" becomes "5.03\nOrvane V\n". The writer's own text
// has CRLF line ends.
std::string Lf(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}
// The way back from Lf: "a\nb" becomes "a\r\nb". The input must be free of carriage returns, since
// a line that already ends in \r\n would come out as \r\r\n.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Gives each test a private folder, a library with one part named "Resistor" and a report host
// that records dialogs. Hooks and libraries are shared outside the fixture, so TearDown has to
// undo them.
class OldFormatTest : public CircuitTest {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_oldfmt").string();
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("old_test.cmp"));
    resistor_ = library->AddDef();
    resistor_->name = "Resistor";
    resistor_->type = 2;
    // Dialogs raised by the code under test land in host_.dialogs, where tests count them and
    // search their text.
    Services::SetReportHost(&host_);
    host_.mainWindow = true;
  }
  void TearDown() override {
    RemoveAllLibraries();
    // The tests install hooks that capture their own locals by reference. Those locals are gone by
    // now, so a hook left installed would write through a dangling reference at the next load.
    SetOldAnalysisHooks({});
    // With an error_code argument remove_all reports a failure there instead of throwing, so a
    // folder that cannot be deleted does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    CircuitTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps the line ends exactly as given, which matters for text that already has
    // CRLF. The temporary stream is closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The result is null when the file is refused, and the reason is in *rc. A test that wants to
  // see the dialogs of a load passes its own flags in place of the quiet default.
  DocPtr Open(const std::string& path, int* rc, std::uint32_t flags = kOpenQuiet) {
    return DocPtr(OpenCircuitDocument(path.c_str(), flags, rc));
  }
  // A circuit with a resistor, a wire, a grid text and a text page.
  DocPtr Sample() {
    DocPtr doc(NewCircuitDocument());
    CCirThread& cir = doc->circuit;
    ComponentItem* r = cir.NewComponent();
    // The definition is a pointer into the library, so a test can compare pointers after a load to
    // prove that the name in the file was found in the library again.
    r->definition = resistor_;
    r->x = 160;
    r->y = 240;
    AttributeNode* part = cir.SetAttribute(r, kAttrIdPart, "R1", false);
    // Both offsets are larger than the old layout keeps, so every round trip of this part also
    // goes through the limits checked in the first test.
    part->offsetX = 1500;
    part->offsetY = -1500;
    WireItem* w = cir.NewWire();
    w->x = 80;
    w->y = 80;
    w->endX = 160;
    w->endY = 80;
    GridTextItem* t = cir.NewGridText();
    t->x = 320;
    t->y = 320;
    // The block gets a copy from str_dup, not a pointer to the literal.
    t->block.text = str_dup(".tran 1m");
    CircuitPage* text = cir.GetPage(0, cir.FindTextPage(0));
    CCirThread::SetPageText(*text, "* text page\r\nR9 1 0 1k\r\n");
    return doc;
  }

  std::string dir_;
  // Belongs to the library and is valid until TearDown removes the libraries. The documents that
  // point to it are locals of the tests and are destroyed before that.
  ComponentDef* resistor_ = nullptr;
  doubles::RecordingReportHost host_;
};

// Works in two rounds over one document: first the text alone is written and searched for its
// blocks, then a far part and window settings are added and the file is written and opened again.
// The hooks stay installed throughout, so the second round also brings the curve rows back.
TEST_F(OldFormatTest, WritesTheFixedBlocksAndReadsThemBack) {
  DocPtr doc = Sample();
  OldAnalysisHooks hooks;
  hooks.gather = [](CCirDoc&, OldAnalysisBlocks& a) {
    // These limits show up in the rows: the x range "TMAX,TSTART" is expected in the text as plain
    // "1m".
    a.windows[0].limits = {"1m", "0", "", ""};
    OldCurveRow row;
    // The plot group has room for one character in this layout. A file with two characters there
    // is refused, as the damaged-file test shows, so 12 has to be brought down before writing.
    row.plotGroup = 12;
    row.x = "T";
    row.y = "v(1)";
    row.xRange = "TMAX,TSTART";
    row.yRange = "AutoAlways";
    row.format = "%g";
    row.digits = 4;
    a.windows[0].rows.push_back(row);
    // push_back copies the row, so the second one keeps plot group 12 and 4 digits and differs in
    // format and x range. Its "5.3E" is written as it stands, while the first row's "%g" with 4
    // digits becomes "5.4".
    row.format = "5.3E";
    row.xRange = "TSTART+1";
    a.windows[0].rows.push_back(row);
    a.steppingFlags = 0x1;  // no method or kind bit: read as the default 10
  };
  // The apply hook copies the blocks here while the file is being opened, so this must outlive the
  // Open call below.
  OldAnalysisBlocks seen;
  hooks.apply = [&seen](CCirDoc&, const OldAnalysisBlocks& a) { seen = a; };
  SetOldAnalysisHooks(hooks);
  // The old layout knows the zooms 2, 1 and 0.5 for 2.66, 1.33 and 0.66;
  // flagged texts are not written.
  doc->zoom = 1.33;
  GridTextItem* flagged = doc->circuit.NewGridText();
  flagged->x = flagged->y = 400;
  flagged->block.text = str_dup("flag text");
  flagged->flags |= 0x80;
  std::string text;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &text), 0);
  text = Lf(text);
  // rfind with start position 0 can match at the very beginning alone, which makes this a prefix
  // test without searching the rest of the text.
  EXPECT_EQ(text.rfind("5.03\nOrvane V\nQuorbel\n\n:**** FONTS ****\n", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find(":**** SCHEMATIC OPTIONS ****\n1,"), std::string::npos);
  EXPECT_EQ(text.find("flag text"), std::string::npos);
  for (const char* marker :
       {":**** COMPONENTS ****", ":**** GRID TEXT ****", ":**** TRANSIENT ANALYSIS MONITOR ****",
        ":**** QUADS ****", ":**** TEXT PAGE ****"})
    EXPECT_NE(text.find(marker), std::string::npos) << marker;
  // Plot group 12 is written 9; formats "5.%d" unless they have E and no G;
  // ranges in the older names.
  EXPECT_NE(text.find("0,9,T\nv(1)\n1m\nAuto\n5.4\n"), std::string::npos);
  EXPECT_NE(text.find("TMIN+1\nAuto\n5.3E\n"), std::string::npos);

  // A part far from the origin: its offsets of -1500 read as -1000.
  ComponentItem* far = doc->circuit.NewComponent();
  // At 4000 an offset of -1000 still ends at 3000, well inside the drawing. This part therefore
  // shows the limit of 1000 by itself, without the one at the origin that also affects R1.
  far->definition = resistor_;
  far->x = far->y = 4000;
  AttributeNode* farPart = doc->circuit.SetAttribute(far, kAttrIdPart, "R2", false);
  farPart->offsetX = farPart->offsetY = -1500;
  const std::string path = dir_ + "/old.cir";
  doc->fileSettings.show[0] = 1;
  // The last four numbers are the window's rectangle. It must not be empty, because an empty one
  // reads back as no placement, with length 0.
  doc->fileSettings.circuitPlacement =
      WindowPlacement{kWindowPlacementLength, 0, 1, 0, 0, 0, 0, 10, 20, 410, 320};
  doc->fileSettings.show[kGridTextSwitch] = 0;
  ASSERT_EQ(WriteOldCircuitFile(doc.get(), path.c_str()), 0);
  int rc = -1;
  DocPtr back = Open(path, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(back->fileVersion, FileVersion(5, 3));
  CCirThread& cir = back->circuit;
  // The reader keeps the order of creation: the resistor, the wire, then the far part. The next
  // pointers followed below rely on it.
  auto* r = static_cast<ComponentItem*>(cir.items.head);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->definition, resistor_);
  EXPECT_EQ(r->x, 160);
  EXPECT_EQ(r->y, 240);
  AttributeNode* part = FindAttribute(r, kAttrIdPart);
  ASSERT_TRUE(part);
  EXPECT_STREQ(part->value, "R1");
  EXPECT_EQ(part->offsetX, 1000);  // limited to +-1000
  // The part stands at y 240. An offset of -1000 would put the text at -760, while -240 puts it
  // exactly at 0.
  EXPECT_EQ(part->offsetY, -240);  // and never above the drawing origin
  auto* w = static_cast<DrawingItem*>(r->next);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->kind, kItemWire);
  EXPECT_EQ(w->endX, 160);
  auto* farBack = static_cast<ComponentItem*>(w->next);
  ASSERT_TRUE(farBack);
  AttributeNode* farRead = FindAttribute(farBack, kAttrIdPart);
  ASSERT_TRUE(farRead);
  EXPECT_EQ(farRead->offsetX, -1000);
  EXPECT_EQ(farRead->offsetY, -1000);
  auto* t = static_cast<GridTextItem*>(cir.gridTexts.head);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->block.text, ".tran 1m");
  EXPECT_EQ(t->x, 320);
  const int textPage = cir.FindTextPage(0);
  ASSERT_GE(textPage, 0);
  // The page text must come back byte for byte, its CRLF line ends and the last one included.
  EXPECT_EQ(CCirThread::GetPageText(*cir.GetPage(0, textPage)), "* text page\r\nR9 1 0 1k\r\n");
  EXPECT_EQ(back->fileSettings.show[0], 1);
  EXPECT_EQ(back->fileSettings.circuitPlacement, doc->fileSettings.circuitPlacement);
  EXPECT_EQ(back->fileSettings.analysisPlacements[0].length, 0u);  // an empty rectangle is no placement
  EXPECT_EQ(back->fileSettings.show[kGridTextSwitch], 0);
  ASSERT_EQ(seen.windows[0].rows.size(), 2u);
  // The loss is permanent: nothing in the file tells that the group was 12.
  EXPECT_EQ(seen.windows[0].rows[0].plotGroup, 9);
  // Read back from 5.03 the TMIN of the older release is TSTART again.
  EXPECT_EQ(seen.windows[0].rows[1].xRange, "TSTART+1");
  // The default replaces the whole word and is not added to it; keeping the stray 0x1 would give
  // 11.
  EXPECT_EQ(seen.steppingFlags, 10);
  // The zoom was 1.33 and is written as 1. Reading does not map it back to 1.33.
  EXPECT_EQ(back->zoom, 1.0);
}

// A 5.03 file kept in the tests' data, so the reader is held to the layout
// even if the writer drifts with it.
TEST_F(OldFormatTest, AStored503FileReads) {
  // Declared before the hook that refers to it and filled while the stored file is opened; the
  // checks on rows and limits at the end read this copy.
  OldAnalysisBlocks seen;
  OldAnalysisHooks hooks;
  hooks.apply = [&seen](CCirDoc&, const OldAnalysisBlocks& a) { seen = a; };
  SetOldAnalysisHooks(hooks);
  int rc = -1;
  DocPtr doc = Open(std::string(ORVX_TEST_DATA) + "/old503.cir", &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(doc->fileVersion, FileVersion(5, 3));
  CCirThread& cir = doc->circuit;
  auto* r = static_cast<ComponentItem*>(cir.items.head);
  ASSERT_TRUE(r);
  // The file holds the part's name, so this match depends on the "Resistor" that SetUp put into
  // the library.
  EXPECT_EQ(r->definition, resistor_);
  EXPECT_EQ(r->x, 160);
  EXPECT_EQ(r->y, 240);
  EXPECT_EQ(r->rotation, 2);
  EXPECT_STREQ(GetAttributeText(r, kAttrIdPart), "R7");
  AttributeNode* value = FindAttribute(r, kAttrIdResistance);
  ASSERT_TRUE(value);
  EXPECT_STREQ(value->value, "4.7k");
  // Offsets of 16 and 8 lie within the limits of this layout and come back unchanged.
  EXPECT_EQ(value->offsetX, 16);
  EXPECT_EQ(value->offsetY, 8);
  auto* w = static_cast<DrawingItem*>(r->next);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->kind, kItemWire);
  EXPECT_EQ(w->x, 80);
  EXPECT_EQ(w->endX, 160);
  auto* t = static_cast<GridTextItem*>(cir.gridTexts.head);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->block.text, ".tran 2m");
  EXPECT_EQ(t->x, 320);
  EXPECT_EQ(doc->zoom, 2.0);
  EXPECT_EQ(doc->fileSettings.layout.gridType, kCmdGridNormal);
  const int textPage = cir.FindTextPage(0);
  ASSERT_GE(textPage, 0);
  EXPECT_STREQ(cir.sections[0].pages[textPage].Name, "Text");
  EXPECT_EQ(CCirThread::GetPageText(*cir.GetPage(0, textPage)), "* old file\r\nV1 2 0 5\r\nR9 2 0 1k\r\n");
  // An assertion, not an expectation: with no row the index below would run past the end of the
  // vector.
  ASSERT_EQ(seen.windows[0].rows.size(), 1u);
  EXPECT_EQ(seen.windows[0].rows[0].y, "v(2)");
  EXPECT_EQ(seen.windows[0].rows[0].xRange, "1m");
  ASSERT_GE(seen.windows[0].limits.size(), 1u);
  EXPECT_EQ(seen.windows[0].limits[0], "1m");
}

// The document is written twice to the same path, first with a grid colour and then without. back
// holds the first file, plain and bare are read from the second.
TEST_F(OldFormatTest, PlotObjectsAndFontsGoToTheWindowsAndBack) {
  DocPtr doc = Sample();
  PlotObject line;
  line.type = 1;
  // 1.5 and -2 are exact in binary floating point, so they can be compared for equality after
  // passing through text.
  line.pos[0] = 1.5;
  line.pos[3] = -2;
  line.style.weight = 2;
  PlotObject made = line;
  made.type = 6;  // made by a run: not kept
  PlotObject label;
  label.type = 12;
  label.text = "gain";
  label.font.height = 12;
  label.posm = 4;
  // EnsureAnalysis can be used at once, whereas Analysis may give null, which the last check of
  // this test allows for.
  doc->EnsureAnalysis(0)->objects = {line, made};
  doc->EnsureAnalysis(0)->window.font.height = 14;
  doc->EnsureAnalysis(0)->window.font.style = 2;
  doc->EnsureAnalysis(1)->objects = {label};
  // The colour-only groups: the windows' grid colour, the pages' component
  // and wire colours (palette entries, so they come back exactly).
  const auto red = static_cast<std::uint32_t>(PaletteColor(12)),
             blue = static_cast<std::uint32_t>(PaletteColor(9));
  doc->EnsureAnalysis(0)->window.gridColor = blue;
  CircuitPage& page = doc->circuit.sections[0].pages[doc->circuit.FindFirstSchematicPage(0)];
  page.PrinterScale = -1;  // the whole circuit on one printed page
  page.display.componentColor = red;
  page.display.wireColor = blue;
  // The 5.03 window-fonts group that carries only a colour: new objects'.
  doc->fileSettings.defaultObjectPen.lineColor = red;
  // Remembered but not changed: the page's background must stay as it was when the component and
  // wire colours beside it are read.
  const std::uint32_t background = page.display.background;
  const std::string path = dir_ + "/objects.cir";
  ASSERT_EQ(WriteOldCircuitFile(doc.get(), path.c_str()), 0);
  int rc = -1;
  DocPtr back = Open(path, &rc);
  ASSERT_EQ(rc, 0);
  for (int p = 0; p < back->circuit.sections[0].pageCount; ++p) {
    const CircuitPage& read = back->circuit.sections[0].pages[p];
    // Text pages are passed over; the colours were set on a schematic page.
    if (read.Type != kPageSchematic) continue;
    EXPECT_EQ(read.display.componentColor, red) << p;
    EXPECT_EQ(read.display.wireColor, blue) << p;
    EXPECT_EQ(read.display.background, background) << p;
    EXPECT_EQ(read.PrinterScale, -1) << p;
  }
  // The colour was set on window 0 and is read here from window 2, because the layout has one grid
  // colour for the analysis windows.
  EXPECT_EQ(back->Analysis(2)->window.gridColor, blue);
  EXPECT_EQ(back->fileSettings.defaultObjectPen.lineColor, red);
  // A window without a grid colour of its own writes none and reads none.
  doc->EnsureAnalysis(0)->window.gridColor = kNoColor;
  ASSERT_EQ(WriteOldCircuitFile(doc.get(), path.c_str()), 0);
  DocPtr plain = Open(path, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(plain->Analysis(0)->window.gridColor, kNoColor);
  const std::vector<PlotObject>& tran = back->Analysis(0)->objects;
  // Two objects were put in; the one of type 6 was left out by the writer.
  ASSERT_EQ(tran.size(), 1u);
  EXPECT_EQ(tran[0].type, 1);
  EXPECT_EQ(tran[0].pos[0], 1.5);
  EXPECT_EQ(tran[0].pos[3], -2);
  EXPECT_EQ(tran[0].style.weight, 2);
  const std::vector<PlotObject>& ac = back->Analysis(1)->objects;
  ASSERT_EQ(ac.size(), 1u);
  EXPECT_EQ(ac[0].type, 12);
  EXPECT_EQ(ac[0].text, "gain");
  EXPECT_EQ(ac[0].font.height, 12);
  EXPECT_EQ(ac[0].posm, 4);
  // The windows of this layout share the transient window's fonts.
  for (int kind : {0, 1, 2}) {
    // The font was set on window 0 alone. Windows 1 and 2 get height 14 and style 2 from the same
    // group in the file.
    EXPECT_EQ(back->Analysis(kind)->window.font.height, 14) << kind;
    EXPECT_EQ(back->Analysis(kind)->window.font.style, 2) << kind;
  }
  // A load without analysis windows leaves them alone.
  DocPtr bare = Open(path, &rc, kOpenQuiet | kOpenNoAnalysisWindows);
  ASSERT_EQ(rc, 0);
  // Both outcomes are right: no analysis entry at all, or one without objects.
  EXPECT_TRUE(!bare->Analysis(0) || bare->Analysis(0)->objects.empty());
}

// Each case makes one change to a good file. The load must then give no document and the code for
// a file that is not a circuit.
TEST_F(OldFormatTest, DamagedFilesAreNotCircuitFiles) {
  DocPtr doc = Sample();
  OldAnalysisHooks hooks;
  hooks.gather = [](CCirDoc&, OldAnalysisBlocks& a) {
    OldCurveRow row;
    // The row puts "0,1,T" into the text, which the plot group case needs to find and damage.
    // Without it that case would have nothing to replace.
    row.x = "T";
    a.windows[0].rows.push_back(row);
  };
  SetOldAnalysisHooks(hooks);
  std::string good;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &good), 0);
  good = Lf(good);
  // Changes the first match in a fresh copy of the good text. If the writer's layout moves and the
  // text is not found, the expectation names it, so a case cannot quietly test an undamaged file.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // Two cases are easy to misread. The count of grid texts goes from 1 to 99999999, far more than
  // the file can hold. For the text page a 0 is added to the end of the line before the marker, so
  // a length n there becomes 10n and runs past the end of the file.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a marker missing", replaced(":**** QUADS ****\n", "")},
      {"a marker misspelt", replaced(":**** GRID TEXT ****", ":**** GRID TEXTS ****")},
      {"orientation 8", replaced("\n0,0,1\n", "\n0,8,1\n")},
      {"a two-character plot group", replaced("0,1,T\n", "0,12,T\n")},
      {"a count beyond the file", replaced(":**** GRID TEXT ****\n1\n", ":**** GRID TEXT ****\n99999999\n")},
      {"a text page longer than the file", replaced("\n:**** TEXT PAGE ****", "0\n:**** TEXT PAGE ****")},
  };
  for (const auto& c : cases) {
    // Starting from -1 tells a code that was never set from success, which is 0.
    int rc = -1;
    EXPECT_FALSE(Open(Write("bad.cir", Crlf(c.text)), &rc)) << c.what;
    EXPECT_EQ(rc, kErrNotCircuitFile) << c.what;
  }
  // The counter-check: the same text after the same change of line ends, but undamaged, must open.
  // It shows that the refusals above come from the damage and not from Lf and Crlf.
  int rc = -1;
  EXPECT_TRUE(Open(Write("good.cir", Crlf(good)), &rc));
  EXPECT_EQ(rc, 0);
}

TEST_F(OldFormatTest, PositionsOutsideTheDrawingAreMoved) {
  DocPtr doc = Sample();
  // The file is written with the bad position in it; the correction is the reader's work. An x or
  // y of 0 comes back as 80.
  static_cast<DrawingItem*>(doc->circuit.items.head)->x = 0;
  static_cast<GridTextItem*>(doc->circuit.gridTexts.head)->y = 0;
  std::string text;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &text), 0);
  int rc = -1;
  // Flags of 0 instead of the quiet default, so that the message reaches the recording host. The
  // text comes straight from the writer and already has CRLF, so it is not passed through Crlf.
  DocPtr back = Open(Write("moved.cir", text), &rc, 0);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(static_cast<DrawingItem*>(back->circuit.items.head)->x, 80);
  EXPECT_EQ(static_cast<GridTextItem*>(back->circuit.gridTexts.head)->y, 80);
  // Two items were moved, a part and a grid text, but the user gets one message for the whole
  // load.
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_NE(host_.dialogs[0].text.find("outside the drawing area"), std::string::npos)
      << host_.dialogs[0].text;
}

TEST_F(OldFormatTest, ComponentNamesAndValuesOfOlderReleases) {
  ComponentLibrary* library = GetComponentLibrary(0);
  // The source must be in the library before the file with "V" is opened, because the old name is
  // resolved to a definition during the load.
  ComponentDef* source = library->AddDef();
  source->name = "Voltage Source";
  source->type = 1;
  DocPtr doc = Sample();
  std::string good;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &good), 0);
  good = Lf(good);
  // Works like the helper of the damaged-file test, but gives the text back with CRLF, ready to be
  // written to a file.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return Crlf(at == std::string::npos ? text : text.replace(at, from.size(), to));
  };
  int rc = -1;
  // Before 8.0 "V" and "I" named the sources.
  DocPtr v = Open(Write("v.cir", replaced("\nResistor\n", "\nV\n")), &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(static_cast<ComponentItem*>(v->circuit.items.head)->definition, source);
  // A passive part's VALUE is its resistance, inductance or capacitance.
  DocPtr value = Open(Write("value.cir", replaced("\nPART\nR1\n", "\nVALUE\n10k\n")), &rc);
  ASSERT_EQ(rc, 0);
  auto* r = static_cast<ComponentItem*>(value->circuit.items.head);
  EXPECT_STREQ(GetAttributeText(r, kAttrIdResistance), "10k");
  // The attribute was turned into the resistance, not copied: no VALUE may stay beside it.
  EXPECT_EQ(FindAttribute(r, LookupAttributeIndex("VALUE")), nullptr);
  // A part found nowhere keeps its place and says so.
  DocPtr missing = Open(Write("missing.cir", replaced("\nResistor\n", "\nFlux Gate\n")), &rc);
  ASSERT_EQ(rc, 0);
  auto* lost = static_cast<ComponentItem*>(missing->circuit.items.head);
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->x, 160);
  bool told = false;
  // The message may sit in any attribute of the part, so the whole list is walked. A value can be
  // null and is tested before a string is made from it.
  for (CNode* n = lost->attributes.head; n; n = n->next) {
    const char* text = static_cast<AttributeNode*>(n)->value;
    told = told || (text && std::string(text) == "Component 'Flux Gate' Not Found");
  }
  EXPECT_TRUE(told);
}

TEST_F(OldFormatTest, AFailedWriteIsToldWithItsPath) {
  DocPtr doc = Sample();
  doc->modified = true;
  // The folder "missing" is never created, so the file cannot be opened for writing.
  const std::string path = dir_ + "/missing/old.cir";
  // This code tells the caller that the user has already seen the message, so it should not be
  // shown a second time.
  EXPECT_EQ(WriteOldCircuitFile(doc.get(), path.c_str()), kErrAlreadyReported);
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_NE(host_.dialogs[0].text.find(path), std::string::npos) << host_.dialogs[0].text;
  // The changes are still unsaved after a failed write, so the mark must stay.
  EXPECT_TRUE(doc->modified);
  // An empty path writes nothing.
  EXPECT_EQ(WriteOldCircuitFile(doc.get(), ""), 0);
  EXPECT_EQ(host_.dialogs.size(), 1u);
}

TEST_F(OldFormatTest, OnlyTheCurrentSectionIsWritten) {
  DocPtr doc = Sample();
  CCirThread& cir = doc->circuit;
  // Sections count from 0, so the old count is the index of the section added next. With one
  // section, second is 1 and the new count is 2.
  const int second = cir.sectionCount;
  ASSERT_EQ(cir.SetSectionCount(second + 1), 0);
  ASSERT_GE(cir.AddPage(second, kPageSchematic, "Main", false), 0);
  ComponentItem* other = cir.NewComponent();
  other->definition = resistor_;
  other->x = other->y = 800;
  // The part is moved to the new section by hand, while the document's current section stays the
  // one with R1.
  other->place.section = second;
  cir.SetAttribute(other, kAttrIdPart, "R99", false);
  std::string text;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &text), 0);
  // Searched with CRLF because this text has not been through Lf.
  EXPECT_NE(text.find("R1\r\n"), std::string::npos);
  EXPECT_EQ(text.find("R99"), std::string::npos);
}

TEST_F(OldFormatTest, WritesTheFuzzSeedsWhenAsked) {
  // ORVX_WRITE_OLD_CIRCUIT_SEEDS=fuzz/corpus/old_circuit_file writes a 5.03
  // file of the sample circuit as a seed of the old-layout reader's harness.
  const char* folder = std::getenv("ORVX_WRITE_OLD_CIRCUIT_SEEDS");
  // GTEST_SKIP leaves the test here, so an ordinary run writes no seeds and shows the test as
  // skipped.
  if (!folder) GTEST_SKIP() << "set ORVX_WRITE_OLD_CIRCUIT_SEEDS to a folder to write the seeds";
  DocPtr doc = Sample();
  OldAnalysisHooks hooks;
  hooks.gather = [](CCirDoc&, OldAnalysisBlocks& a) {
    OldCurveRow row;
    row.x = "T";
    row.y = "v(1)";
    row.xRange = "TMAX,TSTART";
    a.windows[0].limits = {"1m", "0", "", ""};
    a.windows[0].rows.push_back(row);
    a.windows[1].rows.push_back(row);
  };
  SetOldAnalysisHooks(hooks);
  std::string text;
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &text), 0);
  // The folder must exist already, since an ofstream creates the file but not its folder.
  std::ofstream(std::string(folder) + "/sample503.cir", std::ios::binary) << text;
  // The same with graphic objects over the transient and AC plots.
  PlotObject label;
  label.type = 12;
  label.text = "gain";
  label.font.height = 10;
  PlotObject line;
  line.type = 1;
  // The hooks are still installed, so the second seed has the same curve rows as the first and
  // adds the objects.
  doc->EnsureAnalysis(0)->objects = {line, label};
  doc->EnsureAnalysis(1)->objects = {label};
  ASSERT_EQ(WriteOldCircuitText(doc.get(), &text), 0);
  std::ofstream(std::string(folder) + "/objects503.cir", std::ios::binary) << text;
  std::string blocks;
  int count = 0;
  // The third seed is not a 5.03 circuit: it holds just the text that comes from encrypting one
  // small subcircuit.
  ASSERT_EQ(EncryptSubcircuitBodies(".SUBCKT A 1\r\nR1 1 0 1\r\n.ENDS\r\n", "pw", &blocks, &count), 0);
  std::ofstream(std::string(folder) + "/blocks.cir", std::ios::binary) << blocks;
}

TEST(OldFormatPieces, OptionWordsAndBusiestWindow) {
  AnalysisOptionBits bits;
  bits.run[0] = bits.run[5] = true;
  bits.display[1] = true;
  bits.more = true;
  bits.mode = 2;
  bits.secondMode = 1;
  bits.acMode = 3;
  // run[0] and run[5] are bits 0 and 5, display[1] is 0x80 and more is 0x10000. The three modes
  // supply 0x800, 0x100 and 0x3000, which makes 0x139A1 in all.
  EXPECT_EQ(PackAnalysisOptionFlags(bits, true, true), 0x1u | 0x20 | 0x80 | 0x10000 | 0x800 | 0x100 | 0x3000);
  // With both switches off the three modes are left out, even though they are set in bits, and
  // 0x100A1 remains.
  EXPECT_EQ(PackAnalysisOptionFlags(bits, false, false), 0x1u | 0x20 | 0x80 | 0x10000);
  const AnalysisOptionBits back =
      UnpackAnalysisOptionFlags(0x1 | 0x20 | 0x80 | 0x10000 | 0x800 | 0x100 | 0x3000, true);
  // run[1] and further were not set and are checked as well, so a bit read from the wrong place is
  // noticed.
  EXPECT_TRUE(back.run[0] && back.run[5] && !back.run[1] && back.display[1] && back.more && !back.further);
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.secondMode, 1);
  EXPECT_EQ(back.acMode, 3);

  std::vector<std::uint16_t> rows[6];
  // Windows 1, 3 and 4 have 1, 2 and 2 words with 0x10 set, so 3 and 4 tie; the other windows are
  // empty.
  rows[1] = {0x10, 0x0};
  rows[3] = {0x10, 0x11, 0};
  rows[4] = {0x30, 0x10};
  EXPECT_EQ(PickBusiestAnalysisWindow(rows), 3);  // ties go to the lower index
}

TEST(OldFormatPieces, Version4Texts) {
  // The pin number becomes a letter, 3 giving C and 1 giving A, whatever the case of ".pin" and
  // with or without a space. The last two rows belong together: ^ becomes ** in a .define line,
  // but other grid text keeps it.
  const struct {
    const char* in;
    const char* out;
  } grid[] = {{".pin 3", "PinC"}, {".PIN1", "PinA"}, {".define x a^2", ".define x a**2"}, {"a^2", "a^2"}};
  for (const auto& c : grid) {
    std::string text = c.in;
    ConvertVersion4GridText(&text);
    EXPECT_EQ(text, c.out) << c.in;
  }
  // One string for several rules: d before a bracket becomes del, D becomes Del with its space
  // kept, and the d in ad(x) stays because it ends a longer name. @ becomes a space and ^ becomes
  // **.
  std::string expr = "d(v@1)^2+ad(x)+D (y)";
  ConvertVersion4CurveText(&expr, true);
  EXPECT_EQ(expr, "del(v 1)**2+ad(x)+Del (y)");
  std::string range = "1m@0";
  // With false, as for a range, the @ is still replaced by a space.
  ConvertVersion4CurveText(&range, false);
  EXPECT_EQ(range, "1m 0");
}

}  // namespace
}  // namespace orvx
