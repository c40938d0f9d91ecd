// Circuit files: round trip of a hand-written file, classification, the
// sections each target version gets, positions, pictures, repairs of
// damaged indexes and the save swap.
#include "circuit/file/circuit_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "catalog/model_types.h"
#include "circuit/component_library.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/image_table.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/warning_groups.h"
#include "core/commands/command_ids.h"
#include "core/profile/command_table.h"
#include "core/profile/profile_names.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Each test gets its own temporary directory, two component definitions it can draw with and a
// recording report host. Tests pass text through Write or Load, look at the document that comes
// back, and pass it on through Save to look at the text. What the program would have shown a user
// gathers in host_.dialogs, so a test that checks messages twice clears that list in between.
class CircuitFileTest : public CircuitTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal. The name it leaves there is copied to dir_ for the rest of
    // the test.
    char pattern[] = "/tmp/orvx_cirfile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The library is registered through free functions and not held by the fixture. It is the
    // first one after the clean-up in TearDown, and OlderNamesOfDefinitionsFindTheirParts counts
    // on that when it asks for library 0.
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("file_test.cmp"));
    resistor_ = library->AddDef();
    // Files refer to a part by this name, so "Name=Resistor" in a test body finds this definition,
    // while a name that is not in the library takes the path for components not found.
    resistor_->name = "Resistor";
    resistor_->type = 2;
    capacitor_ = library->AddDef();
    capacitor_->name = "Capacitor";
    capacitor_->type = 4;
    // Messages of the loader and the writer are recorded here instead of being shown, which is
    // what MessageSaid searches.
    Services::SetReportHost(&host_);
    host_.mainWindow = true;
  }
  void TearDown() override {
    // Libraries outlive the fixture unless they are removed here; a leftover "Resistor" would be
    // found by the next test. From here on resistor_ and capacitor_ must not be used.
    RemoveAllLibraries();
    // The directory holds whatever a test left in it, subdirectories too (the backup test makes
    // one with a file inside), so a plain rmdir would not be enough.
    std::string command = "rm -rf '" + dir_ + "'";
    (void)std::system(command.c_str());
    CircuitTest::TearDown();
  }

  // Joins the names without looking at the disk, so it also serves to name files that are expected
  // to be missing.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the "\r\n" of the test texts as written. The stream is a temporary that is
    // destroyed at the end of this statement, so the file is flushed and closed before its path is
    // handed to a reader. An existing file of that name is replaced.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // Returns the bytes unchanged, line ends included. A file that cannot be opened gives an empty
  // string and no failure, so a test that needs the file to exist has to check some content.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The returned pointer owns the document and is null when the file was refused. The result code
  // reaches the caller through rc, which may be left out; flags default to a quiet load, so tests
  // about messages pass 0 or their own flags.
  DocPtr Open(const std::string& path, std::uint32_t flags = kOpenQuiet, int* rc = nullptr) {
    int result = 0;
    DocPtr doc(OpenCircuitDocument(path.c_str(), flags, &result));
    if (rc) *rc = result;
    return doc;
  }
  // A [Main] header of the current version followed by the sections given.
  std::string Load(const std::string& body, std::uint32_t flags = kOpenQuiet, int* rc = nullptr,
                   DocPtr* out = nullptr) {
    // The three header lines are added here, so bodies start with their first real section. The
    // name is fixed: each call overwrites the last file, and the test of loads without objects
    // expects a section called "in" after it.
    const std::string path = Write("in.cir", "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n" + body);
    DocPtr doc = Open(path, flags, rc);
    // Without an out pointer the document is closed when this function returns. With one, the
    // document held there before is destroyed by the assignment, so item pointers taken from it
    // must be fetched again after each Load.
    if (out) *out = std::move(doc);
    return path;
  }
  std::string Save(CCirDoc* doc, std::uint32_t version, const std::string& name = "out.cir") {
    // An EXPECT, because the fatal ASSERT forms cannot be used in a function that returns a value.
    // All saves without a name share "out.cir", so a test that opens a saved file again must
    // either name it or make sure the wanted version was the last one written.
    EXPECT_EQ(WriteCircuitFile(doc, Path(name).c_str(), version, 0), 0);
    return Read(Path(name));
  }
  // Looks for the words anywhere in any message recorded since the list was last cleared. It does
  // not tell which load produced the message.
  bool MessageSaid(const char* words) const {
    for (const MessageRecord& m : host_.dialogs)
      if (m.text.find(words) != std::string::npos) return true;
    return false;
  }
  // Counts from 0 over the whole list, whatever the kinds of its entries: with a component before
  // a wire the wire is number 1. A number past the end gives null. The cast is unchecked, so the
  // caller must know which kind stands at that place.
  template <class T>
  static T* Nth(CNodeList& list, int n) {
    CNode* node = list.head;
    while (node && n--) node = node->next;
    return static_cast<T*>(node);
  }

  std::string dir_;
  // These point at definitions held by the library added in SetUp; the fixture does not own them.
  ComponentDef* resistor_ = nullptr;
  ComponentDef* capacitor_ = nullptr;
  doubles::RecordingReportHost host_;
};

// Checks the model field by field first, then that writing is stable: the saved text is read back
// and saved again, and the two saved texts must be identical. The hand-written file itself is not
// compared with the saved text, since its layout may differ from the writer's.
TEST_F(CircuitFileTest, HandWrittenFileRoundTripsToAnEqualModel) {
  int rc = -1;
  DocPtr doc = Open(std::string(ORVX_TEST_DATA) + "/roundtrip.cir", kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(doc);
  CCirThread& cir = doc->circuit;
  ASSERT_EQ(cir.sectionCount, 2);
  EXPECT_STREQ(cir.sections[1].Name, "Amp");
  EXPECT_EQ(cir.sections[1].Type, kSectionMacro);
  ASSERT_EQ(cir.sections[0].pageCount, 3);
  EXPECT_EQ(cir.sections[0].pages[1].Type, kPageText);
  EXPECT_EQ(cir.sections[0].pages[2].Type, kPageInfo);
  EXPECT_EQ(CCirThread::GetPageText(cir.sections[0].pages[1]), ".tran 1m\r\n* second line");

  // Components, wires and pictures share the items list in file order, which is why the pictures
  // further down are numbers 3 and 4, while grid texts are counted in a list of their own.
  auto* r1 = Nth<ComponentItem>(cir.items, 0);
  EXPECT_EQ(r1->definition, resistor_);
  EXPECT_EQ(r1->x, 104);
  EXPECT_EQ(r1->rotation, 1);
  // A line break inside an attribute value has to survive, although the file itself is read line
  // by line.
  EXPECT_STREQ(GetAttributeText(r1, kAttrIdResistance), "1k\r\nsecond line");
  EXPECT_EQ(FindAttribute(r1, kAttrIdResistance)->font.height, -13);
  EXPECT_EQ(Nth<ComponentItem>(cir.items, 1)->place.section, 1);
  auto* pic1 = Nth<GraphicObjectItem>(cir.items, 3);
  auto* pic2 = Nth<GraphicObjectItem>(cir.items, 4);
  ASSERT_TRUE(pic1->picture && pic2->picture);
  // The second picture refers to the data of the first, so both must end up on one row of the
  // image table instead of two equal copies.
  EXPECT_EQ(pic1->picture->imageRow, pic2->picture->imageRow);
  const std::vector<unsigned char> bytes = ImageBytes(pic1->picture->imageRow);
  // Four bytes of ab followed by the pair 1, 2 three times: ten bytes that cover a run of a single
  // byte and a run of a byte pair.
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0xab, 0xab, 0xab, 0xab, 1, 2, 1, 2, 1, 2}));
  auto* text = Nth<GridTextItem>(cir.gridTexts, 0);
  EXPECT_STREQ(text->block.text, "Hello");
  EXPECT_STREQ(text->block.richText, "{\\rtf1 Hello}");
  EXPECT_EQ(text->block.angle, 90);
  EXPECT_TRUE(Nth<GridTextItem>(cir.gridTexts, 1)->flags & kGridTextFlagMarker);

  const std::string first = Save(doc.get(), kCircuitVersionCurrent, "a.cir");
  // Both searches stop at the same place, so the first image number in the file is 0. If neither
  // text occurred both would give npos and still agree; the next check rules that out, because
  // "UseImageID=0" contains "ImageID=0".
  EXPECT_EQ(first.find("ImageID=0"), first.find("ImageID"));
  EXPECT_NE(first.find("UseImageID=0"), std::string::npos);
  EXPECT_NE(first.find("\r\n"), std::string::npos);
  DocPtr again = Open(Path("a.cir"), kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Save(again.get(), kCircuitVersionCurrent, "b.cir"), first);
}

// Runs the format check alone over small headers. Files with a [Main] heading are judged by their
// FileType value, and the heading may be in capitals. Files of the old layout are judged by their
// number and the product and maker lines after it, so "5.03" with another third line is no circuit
// file, while a known product with an unsupported number is a circuit file of unknown version.
TEST_F(CircuitFileTest, FirstLineClassifiesTheFile) {
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"[MAIN]\r\nFileType=CIR\r\nVersion=11.01\r\n", 0},
      {"5.03\r\nOrvane V\r\nQuorbel\r\n", 0},
      {"5.1\r\nOrvane V\r\nQuorbel\r\n", kErrUnknownVersion},
      {"2.0\r\nOrvane III\r\n", kErrUnknownVersion},
      {"2.0\r\nSomething\r\n", kErrNotCircuitFile},
      {"5.03\r\nOrvane V\r\nSomeone\r\n", kErrNotCircuitFile},
      {"CRP\r\nnot a header\r\n", kErrUnknownVersion},
      {"[Main]\r\nFileType=OV5.CIR\r\n", kErrNotCircuitFile},
      {"[Main]\r\nFileType=TXT\r\nVersion=11.01\r\n", kErrNotCircuitFile},
      {"[Main]\r\nFILETYPE=cir\r\nVersion=11.01\r\nFileType=TXT\r\n", kErrNotCircuitFile},
  };
  for (const auto& c : cases) {
    // A new context for each case, so no text or version of the case before it can influence the
    // result. The check works on the lines already loaded, so LoadWholeFile has to come first.
    CircuitFileContext file;
    file.path = Write("c.cir", c.text);
    ASSERT_EQ(file.LoadWholeFile(file.path.c_str()), 0);
    EXPECT_EQ(CheckCircuitFileFormat(file, false, nullptr), c.result) << c.text;
    file.Close();
  }
  // An empty file is of an unknown version (it opens as text).
  int rc = -1;
  EXPECT_FALSE(Open(Write("empty.cir", ""), kOpenQuiet, &rc));
  EXPECT_EQ(rc, kErrUnknownVersion);
  // The old layout goes to its own reader.
  int calls = 0;
  // The reader is registered globally and the lambda holds a reference to the local counter. It is
  // taken out again right after the load and before the checks, so no later load can call it once
  // the counter is gone.
  RegisterOldCircuitReader([&](CircuitFileContext& f) {
    ++calls;
    // The part after the point is read as a two-digit number: "5.03" is FileVersion(5, 3), just as
    // "5.20" is FileVersion(5, 20) and "10.01" is FileVersion(10, 1).
    EXPECT_EQ(f.version, FileVersion(5, 3));
    return 0;
  });
  DocPtr doc = Open(Write("old.cir", "5.03\r\nOrvane V\r\nQuorbel\r\n"), kOpenQuiet, &rc);
  RegisterOldCircuitReader(nullptr);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(calls, 1);
}

// Saves one drawing for several target versions and looks for the header lines, sections and
// coordinates that each of them has. Later blocks add moved value texts, a text page and more
// schematic pages to the same document, so the counts checked further down depend on the order of
// these blocks.
TEST_F(CircuitFileTest, TargetVersionChoosesHeaderAndSections) {
  DocPtr doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  ASSERT_GE(cir.AppendMacroSection("Amp"), 0);
  ComponentItem* part = cir.NewComponent();
  part->definition = resistor_;
  // The position is off the 8-unit grid on purpose. A part's grid steps are rounded: 13 / 8 =
  // 1.625 and 12 / 8 = 1.5 both become 2, giving "Grid=2,2" for version 10.
  part->x = 13;
  part->y = 12;
  ComponentItem* other = cir.NewComponent();
  other->definition = capacitor_;
  other->x = other->y = 80;
  // The capacitor lies in the macro section, which lets the 8.1 check below tell the current
  // section's items from the others.
  other->place.section = 1;
  WireItem* wire = cir.NewWire();
  // Wire ends are cut down instead of rounded: x 13 becomes step 1 here, although the part at the
  // same x becomes 2. The ends 13,16 and 80,16 therefore give "Grids=1,2,10,2".
  wire->x = 13, wire->y = 16, wire->endX = 80, wire->endY = 16;

  const std::string v10 = Save(doc.get(), FileVersion(10, 1));
  EXPECT_NE(v10.find("Version=10.01\r\n"), std::string::npos);
  // The component and shape libraries have version numbers of their own, which need not equal the
  // file's: for target 10.01 the components stay at 10.00 while the shapes are at 10.01.
  EXPECT_NE(v10.find("Component Version=10.00\r\n"), std::string::npos);
  EXPECT_NE(v10.find("Shape Version=10.01\r\n"), std::string::npos);
  EXPECT_NE(v10.find("Grid=2,2\r\n"), std::string::npos);
  EXPECT_NE(v10.find("Grids=1,2,10,2\r\n"), std::string::npos);
  const std::string v11 = Save(doc.get(), kCircuitVersionCurrent);
  // From version 11 positions are written in drawing units, so 13,12 is stored exactly and nothing
  // is rounded.
  EXPECT_NE(v11.find("Px=13,12\r\n"), std::string::npos);
  EXPECT_NE(v11.find("Program=Orvane\r\n"), std::string::npos);
  // NLCnt counts the drawing items of all sections, here two parts and one wire; TXCnt counts the
  // grid texts. A reader uses these counts to notice a file that was cut short.
  EXPECT_NE(v11.find("ORVXVersion=11.2.0.3\r\nNLCnt=3\r\nTXCnt=0\r\n"), std::string::npos);
  const std::string v8 = Save(doc.get(), FileVersion(8, 1));
  EXPECT_NE(v8.find("NLCnt=2\r\n"), std::string::npos);  // only the current section's items
  EXPECT_EQ(v8.find("Capacitor"), std::string::npos);
  // Such an old target has sections that the newer ones replaced, and gives the product name and
  // its version under different keys. The absence of [Circuit] matters as much as the presence of
  // the others.
  const std::string v5 = Save(doc.get(), FileVersion(5, 20));
  EXPECT_NE(v5.find("[FontAndColor]"), std::string::npos);
  EXPECT_NE(v5.find("[Window Placement]"), std::string::npos);
  EXPECT_EQ(v5.find("[Circuit]"), std::string::npos);
  EXPECT_NE(v5.find("Program=Orvane V\r\n"), std::string::npos);
  EXPECT_NE(v5.find("OV5Version=2.0\r\n"), std::string::npos);

  part->offsetRecords = static_cast<ComponentOffsetRecord*>(MyMalloc(sizeof(ComponentOffsetRecord)));
  // Five different values, with a negative one at the end, so that a field that is dropped,
  // shifted or read without its sign shows up in the checks below.
  part->offsetRecords[0] = ComponentOffsetRecord{{0x8, 10, 20, 3, -4}};
  part->offsetRecordCount = 1;
  ASSERT_GE(cir.AddPage(0, kPageText, "Notes", false), 0);
  // A new page is appended, so it is the last one of the section. Its text has two lines, which
  // shows that line breaks inside a page survive in each of the three versions.
  CCirThread::SetPageText(cir.sections[0].pages[cir.sections[0].pageCount - 1], "* ten\r\n.end");
  for (std::uint32_t version : {FileVersion(9, 0), FileVersion(10, 0), kCircuitVersionCurrent}) {
    Save(doc.get(), version, "coff.cir");
    DocPtr back = Open(Path("coff.cir"));
    ASSERT_TRUE(back);
    // The first component has to be searched for: in files before 11.0 the title block arrives as
    // a graphic object and may stand at the head of the list.
    CNode* node = back->circuit.items.head;
    while (node && static_cast<DrawingItem*>(node)->kind != kItemComponent) node = node->next;
    auto* read = static_cast<ComponentItem*>(node);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->offsetRecordCount, 1);
    EXPECT_EQ(read->offsetRecords[0].values[4], -4);
    const int notes = back->circuit.FindTextPageByName(0, "Notes");
    ASSERT_GE(notes, 0) << std::hex << version;
    EXPECT_EQ(CCirThread::GetPageText(back->circuit.sections[0].pages[notes]), "* ten\r\n.end")
        << std::hex << version;
  }
  // Before 9.0 the moved value texts go to their own section, by part name.
  {
    const std::string name = GetAttributeText(part, kAttrIdPart);
    // The expected line is built from the part's own name, because the section has nothing else to
    // tie a record to its part. The first value, 0x8 above, is written in decimal.
    const std::string line = "Offset=" + name + ",8,10,20,3,-4\r\n";
    const std::string v8file = Save(doc.get(), FileVersion(8, 1), "coff8.cir");
    // The heading and the line are searched as one text, so the record must come directly after
    // the heading of that section.
    EXPECT_NE(v8file.find("\r\n[Condition Offsets]\r\n" + line), std::string::npos);
    EXPECT_EQ(v8file.find("COff="), std::string::npos);
    EXPECT_EQ(Save(doc.get(), kCircuitVersionCurrent).find("Condition Offsets"), std::string::npos);
    DocPtr back = Open(Path("coff8.cir"));
    ASSERT_TRUE(back);
    auto first = [](CCirDoc* d) {
      CNode* n = d->circuit.items.head;
      while (n && static_cast<DrawingItem*>(n)->kind != kItemComponent) n = n->next;
      return static_cast<ComponentItem*>(n);
    };
    ASSERT_TRUE(first(back.get()));
    ASSERT_EQ(first(back.get())->offsetRecordCount, 1);
    EXPECT_EQ(first(back.get())->offsetRecords[0].values[3], 3);
    // More lines than a part has slots fill what there is; short lines
    // read their missing fields as 0; an unknown part is passed over.
    std::string many = v8file;
    // The lines take the place of the single original one: an unknown part, a short line, then 40
    // full copies. That makes 41 records for the part, more than kMaxConditionOffsets. Since the
    // unknown part uses no slot, the short line must fill slot 0 as 16, 5, 0, 0, 0.
    std::string lines = "Offset=NOSUCHPART,8,1,1,1,1\r\nOffset=" + name + ",16,5\r\n";
    for (int i = 0; i < 40; ++i) lines += line;
    many.replace(many.find(line), line.size(), lines);
    DocPtr crowded = Open(Write("many.cir", many));
    ASSERT_TRUE(crowded);
    ComponentItem* read = first(crowded.get());
    ASSERT_EQ(read->offsetRecordCount, kMaxConditionOffsets);
    EXPECT_EQ(read->offsetRecords[0].values[0], 16);
    EXPECT_EQ(read->offsetRecords[0].values[1], 5);
    EXPECT_EQ(read->offsetRecords[0].values[2], 0);
    EXPECT_EQ(read->offsetRecords[0].values[4], 0);
  }
  // A section with three schematic pages saved as 7.00 keeps the first two.
  ASSERT_GE(cir.AddPage(0, kPageSchematic, "P2", false), 0);
  ASSERT_GE(cir.AddPage(0, kPageSchematic, "P3", false), 0);
  const std::string v7 = Save(doc.get(), FileVersion(7, 0));
  std::size_t pages = 0;
  // Counts the headings of the whole file. The circuit has three schematic pages in its first
  // section by now, besides text pages and the macro section, so exactly two headings means that
  // none of those others is written as a [Page] for this target.
  for (std::size_t at = v7.find("[Page]"); at != std::string::npos; at = v7.find("[Page]", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);
  // Library numbers of the old releases follow a count of their own: a 5.20 file goes with
  // component libraries numbered 14, and a 3.0 file with shape libraries numbered 7.
  EXPECT_EQ(LibraryVersionsOf(FileVersion(5, 20)).component, 14u);
  EXPECT_EQ(LibraryVersionsOf(FileVersion(3, 0)).shape, 7u);
}

// The same four windows are saved for each target, and what appears depends on the version alone:
// one distortion section in 9.0, two in 10.1, and stability added in the current version. Version
// 7.0 has none of them.
TEST_F(CircuitFileTest, AnalysisSectionsFollowTheTarget) {
  DocPtr doc = NewCircuit();
  // The window has to exist and be marked as having settings; from 8.0 a window without that mark
  // is left out of the file, which would make the expected lists empty for the wrong reason.
  for (int kind : {0, 3, 4, 5}) doc->EnsureAnalysis(kind)->settingsPresent = 1;
  const std::pair<std::uint32_t, std::vector<std::string>> cases[] = {
      {FileVersion(9, 0), {"[Distortion]"}},
      {FileVersion(7, 0), {}},
      {FileVersion(10, 1), {"[HmDistortion]", "[ImDistortion]"}},
      {kCircuitVersionCurrent, {"[HmDistortion]", "[ImDistortion]", "[Stability]"}},
  };
  for (const auto& [version, expected] : cases) {
    const std::string text = Save(doc.get(), version);
    std::vector<std::string> written;
    // The opening bracket is part of the search, so "[Distortion]" is not found inside
    // "[HmDistortion]" or "[ImDistortion]".
    for (const char* name : {"[Distortion]", "[HmDistortion]", "[ImDistortion]", "[Stability]"})
      if (text.find(std::string(name) + "\r\n") != std::string::npos) written.push_back(name);
    EXPECT_EQ(written, expected) << std::hex << version;
  }
}

TEST_F(CircuitFileTest, PositionsRotationsAndColoursAreRepairedOnRead) {
  DocPtr doc;
  int rc = -1;
  // Grid steps count 8 drawing units each. The y of 5 steps becomes 40 and is kept; the x of 0 is
  // outside the drawing area and is moved to 80. Rotation 9 is no valid value and falls back to 0.
  Load("[Comp]\r\nName=Resistor\r\nGrid=0,5\r\nRot=9\r\n", kOpenQuiet, &rc, &doc);
  ASSERT_EQ(rc, 0);
  auto* part = Nth<ComponentItem>(doc->circuit.items, 0);
  EXPECT_EQ(part->x, 80);
  EXPECT_EQ(part->y, 40);
  EXPECT_EQ(part->rotation, 0);
  EXPECT_TRUE(MessageSaid("were moved"));  // also in a quiet load

  host_.dialogs.clear();
  // The same body with the flag that keeps positions: x stays 0, the rotation stays 9 and no
  // message is given. Code that loads this way must be ready for values outside their normal
  // range.
  Load("[Comp]\r\nName=Resistor\r\nGrid=0,5\r\nRot=9\r\n",
       kOpenQuiet | kOpenKeepPositions | kOpenRefuseProtected, &rc, &doc);
  part = Nth<ComponentItem>(doc->circuit.items, 0);
  EXPECT_EQ(part->x, 0);
  EXPECT_EQ(part->rotation, 9);
  EXPECT_FALSE(MessageSaid("were moved"));

  // Before 10.0 the outline colour is also the fill.
  const std::string path = Write(
      "old.cir",
      "[Main]\r\nFileType=CIR\r\nVersion=9.00\r\n[Comp]\r\nName=Resistor\r\nGrid=2,2\r\nColor=#FF0000\r\n");
  doc = Open(path);
  part = Nth<ComponentItem>(doc->circuit.items, 0);
  // The file gives colours as red, green, blue, but the model keeps red in the lowest byte, so
  // #FF0000 becomes 0x0000FF.
  EXPECT_EQ(part->style.borderColour, 0x0000FFu);
  EXPECT_EQ(part->style.fillColour, 0x0000FFu);

  // An unknown component keeps its name and shows that it was not found.
  host_.dialogs.clear();
  // The flags are 0, because the list of components not found is checked as a message further down
  // and this load is not to be a quiet one.
  Load("[Comp]\r\nName=NoSuchPartAtAllWithAVeryLongNameThatRunsOnAndOnAndOn\r\nPx=80,80\r\n", 0, &rc, &doc);
  ASSERT_EQ(rc, 0);
  part = Nth<ComponentItem>(doc->circuit.items, 0);
  // The text shown on the drawing is limited to 49 characters, so a long name is cut there. The
  // limit concerns the display alone: the check at the end finds the full name in the saved file,
  // so the part can be found again once its library is present.
  EXPECT_EQ(std::string(GetAttributeText(part, LookupAttributeIndex("TEXT"))),
            std::string("Component 'NoSuchPartAtAllWithAVeryLongNameThatRunsOnAndOnAndOn' Not Found")
                .substr(0, 49));
  EXPECT_TRUE(MessageSaid("Components not found"));
  const std::string saved = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(saved.find("Name=NoSuchPartAtAllWithAVeryLongNameThatRunsOnAndOnAndOn\r\n"), std::string::npos);
}

// Picture bytes are written as hexadecimal text with counts for repeats. One byte 300 times
// becomes "(ab300)"; the pair 01 02 four times becomes "<01024>", the pair followed by its count.
// Bytes without repeats are written out plainly, two digits each.
TEST_F(CircuitFileTest, EmbeddedPictureEncoding) {
  const std::vector<unsigned char> run(300, 0xAB);
  EXPECT_EQ(EncodeImageData(run.data(), run.size()), std::vector<std::string>{"(ab300)"});
  const unsigned char words[] = {1, 2, 1, 2, 1, 2, 1, 2};
  EXPECT_EQ(EncodeImageData(words, 8), std::vector<std::string>{"<01024>"});
  std::vector<unsigned char> mixed;
  for (int i = 0; i < 200; ++i) mixed.push_back(static_cast<unsigned char>(i));
  const auto lines = EncodeImageData(mixed.data(), mixed.size());
  // The 200 different bytes need 400 digits. Three lines of 128 digits take 384 of them and a
  // fourth holds the remaining 16.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 128u);  // a line goes out once more than 127 characters are gathered
  std::vector<unsigned char> back;
  // Decoding appends to the same vector line by line, and the second argument limits the total
  // size, not the size of one line.
  for (const auto& line : lines) DecodeImageData(back, mixed.size(), line.c_str());
  EXPECT_EQ(back, mixed);
  // A run past the capacity is dropped; nothing is written beyond it.
  std::vector<unsigned char> capped;
  // The run asks for 300 bytes where 4 are allowed. It is not shortened to fit, and the "01" after
  // it is not stored either, although it would fit: the vector stays empty.
  DecodeImageData(capped, 4, "(ab300)01");
  EXPECT_TRUE(capped.empty());
  // Counts whose product with the unit wraps round are past the capacity too.
  for (const char* huge : {"(ff99999999999999999999)", "[01020304" "4611686018427387905]"}) {
    std::vector<unsigned char> none;
    DecodeImageData(none, 16, huge);
    EXPECT_TRUE(none.empty()) << huge;
  }
}

// Version 10 has no text at a free angle and no title block objects. The angle is brought to a
// quarter turn, a title block placed by the user is written as a plain rectangle, and one tied to
// a standard place is left out.
TEST_F(CircuitFileTest, OlderTargetsFoldAnglesAndDropTitleBlocks) {
  DocPtr doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  GridTextItem* text = cir.NewGridText();
  text->block.text = str_dup("tilted");
  // 200 degrees lies nearest to 180, which is what the reopened version 10 file must give.
  text->block.angle = 200;
  text->x = text->y = 160;
  GraphicObjectItem* corner = cir.NewGraphicObject();
  corner->objectType = 19;
  // The two title blocks differ in placement. This one is the block that an older target loses;
  // the other, with kPlacementUser, has a position of its own and can live on as a rectangle.
  corner->placement = 0;
  corner->x = corner->y = 80, corner->endX = corner->endY = 160;
  GraphicObjectItem* user = cir.NewGraphicObject();
  user->objectType = 19;
  user->placement = kPlacementUser;
  user->x = user->y = 240, user->endX = user->endY = 320;
  // The attribute gives the user's block something a rectangle of version 10 does not carry. The
  // check that no [Attr] section is written fails if it is saved along with the shape.
  cir.SetAttribute(user, LookupAttributeIndex("NAME"), "Block", false);
  cir.sections[0].pages[0].display.disabledText = 0x123456;

  const std::string v10 = Save(doc.get(), FileVersion(10, 0), "ten.cir");
  EXPECT_NE(v10.find("FStyle=64\r\n"), std::string::npos);
  EXPECT_EQ(v10.find("TitleBlock"), std::string::npos);
  std::size_t objects = 0;
  for (std::size_t at = v10.find("[Object]"); at != std::string::npos; at = v10.find("[Object]", at + 1))
    ++objects;
  // Exactly one object: two would mean that the standard title block was written as well, none
  // that the user's block was lost.
  EXPECT_EQ(objects, 1u);
  EXPECT_NE(v10.find("Object=Rectangle"), std::string::npos);
  EXPECT_EQ(v10.find("[Attr]"), std::string::npos);
  DocPtr back = Open(Path("ten.cir"));
  ASSERT_TRUE(back);
  EXPECT_EQ(Nth<GridTextItem>(back->circuit.gridTexts, 0)->block.angle, 180);

  const std::string v11 = Save(doc.get(), kCircuitVersionCurrent, "eleven.cir");
  EXPECT_NE(v11.find("Disabled\tColor="), std::string::npos);
  DocPtr current = Open(Path("eleven.cir"));
  ASSERT_TRUE(current);
  EXPECT_EQ(current->circuit.sections[0].pages[0].display.disabledText, 0x123456u);
}

// A line's end markers are read into the display flags the painter uses,
// never into the selection mark, and written back from them; a selected
// line without ends writes none.
TEST_F(CircuitFileTest, LineEndsRoundTripThroughTheDisplayFlags) {
  // The first line has both ends marked and the second has none. The second is then selected
  // before the save, so a writer that took the selection mark for an end marker would write a
  // second EndPoint.
  DocPtr doc;
  int rc = -1;
  Load("[Object]\r\nObject=Line\r\nCBorder=#000000\r\nPx=80,80,160,80\r\nEndPoint=ArrowF\r\n"
       "BeginPoint=Dot\r\n[Object]\r\nObject=Line\r\nCBorder=#000000\r\nPx=80,160,160,160\r\n",
       0, &rc, &doc);
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(doc);
  auto* ends = Nth<GraphicObjectItem>(doc->circuit.items, 0);
  auto* plain = Nth<GraphicObjectItem>(doc->circuit.items, 1);
  ASSERT_TRUE(ends && plain);
  // The mask takes the two groups of four bits that hold the markers, one for each end. Other
  // display flags may be set and are left out of the comparison.
  EXPECT_EQ(ends->displayFlags & 0xF00F, 0x4001);
  EXPECT_EQ(ends->style.flags & kStyleSelected, 0);
  plain->style.flags |= kStyleSelected;
  const std::string saved = Save(doc.get(), kCircuitVersionCurrent, "ends.cir");
  EXPECT_NE(saved.find("EndPoint=ArrowF\r\nBeginPoint=Dot\r\n"), std::string::npos) << saved;
  // The second search starts one character after the first hit, so npos means that the key occurs
  // once in the whole file.
  EXPECT_EQ(saved.find("EndPoint", saved.find("EndPoint") + 1), std::string::npos) << saved;
}

// Small errors are put right while loading, and values that would need absurd amounts of memory or
// that contradict the file's structure refuse the whole file. The test keeps both sides together,
// so a change that moves a value from one side to the other is noticed.
TEST_F(CircuitFileTest, DamagedIndexesAreRepairedOrRefused) {
  DocPtr doc;
  int rc = -1;
  const std::string sections =
      "[Section]\r\nIndex=0\r\nName=\"Main\"\r\nType=Main\r\n[Section]\r\nIndex=1\r\nName=\"A\"\r\nType="
      "Macro\r\n"
      "[Section]\r\nIndex=2\r\nName=\"B\"\r\nType=Macro\r\n";
  // Section 150 is beyond what is accepted and falls back to 0. Section 5 is missing too but small
  // enough: the table grows from 3 to 6 sections, and the new ones are named "Added". The negative
  // page becomes 0.
  Load(sections +
           "[Comp]\r\nName=Resistor\r\nPx=80,80\r\nSection=150\r\n[Wire]\r\nPxs=80,80,160,80\r\nSection="
           "5\r\nPage=-3\r\n",
       kOpenQuiet, &rc, &doc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Nth<ComponentItem>(doc->circuit.items, 0)->place.section, 0);
  EXPECT_EQ(Nth<WireItem>(doc->circuit.items, 1)->place.section, 5);
  EXPECT_EQ(Nth<WireItem>(doc->circuit.items, 1)->place.page, 0);
  ASSERT_EQ(doc->circuit.sectionCount, 6);
  EXPECT_STREQ(doc->circuit.sections[4].Name, "Added");

  // Scales are brought to a step the program has. 2.6666 is close to 8/3 and becomes exactly that;
  // 1.5 is near no step and becomes 1.0.
  Load("[Page]\r\nIndex=0\r\nName=\"Main\"\r\nScale 0=1.5\r\nScale 1=2.6666\r\n", kOpenQuiet, &rc, &doc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(doc->circuit.sections[0].pages[0].Scale[0], 1.0);
  EXPECT_EQ(doc->circuit.sections[0].pages[0].Scale[1], 8.0 / 3);

  // The first four would each make the loader reserve room for a count or size taken from the
  // file. The last two are text areas that name a page already described by a [Page] section and a
  // section the file does not have; unlike the wire above, a text area does not make the table
  // grow.
  const char* refused[] = {
      "[Section]\r\nIndex=2000000000\r\n",
      "[Page]\r\nIndex=2000000000\r\n",
      "[Object]\r\nObject=Picture\r\nDataSize=99999999999\r\n",
      "[Comp]\r\nName=Resistor\r\nAutoMacroPinCnt=2000000000\r\n",
      "[Page]\r\nIndex=0\r\nName=\"Main\"\r\n[Text Area]\r\nPage=0\r\nText=\"x\"\r\n",
      "[Text Area]\r\nSection=7\r\n",
  };
  for (const char* body : refused) {
    host_.dialogs.clear();
    Load(body, 0, &rc, &doc);
    // This code means that the user has already been told, so a caller must not show a second
    // message. The message has to give the line, which helps to find the damage in a long file.
    EXPECT_EQ(rc, kErrAlreadyReported) << body;
    EXPECT_FALSE(doc) << body;
    EXPECT_TRUE(MessageSaid("not a circuit file")) << body;
    EXPECT_TRUE(MessageSaid("line")) << body;
  }
}

// A save writes to a temporary file beside the target and then swaps it in, keeping the previous
// contents as a backup. The steps build on each other: each save finds the files left by the one
// before.
TEST_F(CircuitFileTest, SaveSwapsInTheNewFileAndKeepsABackup) {
  DocPtr doc = NewCircuit();
  doc->modified = true;
  const std::string target = Path("amp.cir");
  // A new path: the missing previous file is no error.
  ASSERT_EQ(SaveCircuitFileCurrent(doc.get(), target.c_str(), 0), 0);
  EXPECT_FALSE(doc->modified);
  // With no previous file there is nothing to back up. The backup name puts "bak_" in front of the
  // extension, so amp.cir gives amp.bak_cir.
  EXPECT_EQ(access(Path("amp.bak_cir").c_str(), F_OK), -1);
  const std::string first = Read(target);
  // Occupies the first temporary name. The save must leave this file alone and take amp.cir1
  // instead, which has to be gone again when the save is done.
  Write("amp.cir0", "someone else's");
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = resistor_;
  part->x = part->y = 80;
  ASSERT_EQ(SaveCircuitFileCurrent(doc.get(), target.c_str(), 0), 0);
  EXPECT_EQ(Read(Path("amp.cir0")), "someone else's");
  EXPECT_EQ(access(Path("amp.cir1").c_str(), F_OK), -1);
  // The backup is compared with the text read before the second save, so it must be the previous
  // file byte for byte and not a new copy of the document.
  EXPECT_EQ(Read(Path("amp.bak_cir")), first);
  EXPECT_NE(Read(target).find("Name=Resistor"), std::string::npos);
  EXPECT_EQ(BackupFileName("/x/noext"), "/x/noext.bak_");

  // A backup that cannot be removed is reported; the previous file is then
  // replaced in one step, never deleted before the new one is in place.
  ASSERT_EQ(std::remove(Path("amp.bak_cir").c_str()), 0);
  ASSERT_EQ(mkdir(Path("amp.bak_cir").c_str(), 0700), 0);
  // The directory must not be empty: remove() can delete an empty one, and then the backup step
  // would succeed and the case would test nothing.
  Write("amp.bak_cir/keep", "x");
  host_.dialogs.clear();
  part->x = 160;
  // The result is still 0. Losing the backup is reported through a message, but the document
  // itself was saved, as the new position in the file shows.
  ASSERT_EQ(SaveCircuitFileCurrent(doc.get(), target.c_str(), 0), 0);
  EXPECT_FALSE(host_.dialogs.empty());
  EXPECT_NE(Read(target).find("Px=160,80"), std::string::npos);
  EXPECT_EQ(access(Path("amp.cir1").c_str(), F_OK), -1);

  // A failed save leaves the document changed and the file as it was.
  doc->modified = true;
  // The directory does not exist, so not even the temporary file can be created. The modified mark
  // must stay, otherwise the document could be closed without a question and the changes lost.
  EXPECT_EQ(SaveCircuitFileCurrent(doc.get(), (dir_ + "/missing/amp.cir").c_str(), 0), kErrAlreadyReported);
  EXPECT_TRUE(doc->modified);
  // Saving in an older version is an export: the document stays changed.
  EXPECT_EQ(WriteCircuitFile(doc.get(), target.c_str(), FileVersion(9, 0), 0), 0);
  EXPECT_TRUE(doc->modified);
}

// Needs no files, libraries or messages, so it is a plain test without the fixture.
TEST(CircuitSectionTable, NamesInTableOrder) {
  EXPECT_STREQ(CircuitSectionName(0), "Main");
  EXPECT_STREQ(CircuitSectionName(kSecFlag), "Flag");
  EXPECT_STREQ(CircuitSectionName(kSecTextArea), "Text Area");
  EXPECT_STREQ(CircuitSectionName(kSecMeasurements), "Measurements");
  EXPECT_EQ(kSecMeasurements, 56);
  // One past the last entry gives null and not an empty name, so callers can detect the end of the
  // table.
  EXPECT_EQ(CircuitSectionName(57), nullptr);
  EXPECT_EQ(ObjectTypeFromName("ptag"), 17);
  // Names that are not known do not fail; they map to a fixed value, 0 for object types and 3 for
  // placements, and the caller goes on with that.
  EXPECT_EQ(ObjectTypeFromName("Blob"), 0);
  EXPECT_EQ(PlacementFromName("nowhere"), 3);
  EXPECT_EQ(SnapZoomScale(0.6667), 2.0 / 3);
  // A damaged file's scale is no step, and never overflows the conversion.
  for (double bad : {3.3e85, -1e300, 0.0, std::nan("")}) EXPECT_EQ(SnapZoomScale(bad), 1.0) << bad;
  // Grid positions of a damaged file: any 64-bit number scales without overflow.
  EXPECT_EQ(ScaledToInt32(100, 8), 800);
  EXPECT_EQ(ScaledToInt32(-3, 1), -3);
  // The product is held to the 32-bit range at both ends instead of wrapping, so a position that
  // is far too large stays large and keeps its sign.
  EXPECT_EQ(ScaledToInt32(INT64_MIN, 8), INT32_MIN);
  EXPECT_EQ(ScaledToInt32(INT64_MAX, 8), INT32_MAX);
}

// The layout of each warning name's schematic text is stored as a
// "Warning" section; the warning texts themselves are never saved.
TEST_F(CircuitFileTest, WarningLayoutsRoundTripAndOldFilesUseGridSteps) {
  DocPtr doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  // The first two names of a circuit stack at x 96, y 104 and 120.
  ASSERT_EQ(WarningGroupFor(cir, "Over"), 0);
  ASSERT_EQ(WarningGroupFor(cir, ""), 1);
  EXPECT_EQ(WarningGroupFor(cir, "Over"), 0);
  EXPECT_EQ(cir.warningGroups[1].title, "Warning:");
  EXPECT_EQ(cir.warningGroups[0].x, 96);
  EXPECT_EQ(cir.warningGroups[1].y, 120);
  // The colours have red in the lowest byte: 0x00FFFF is yellow for the fill and 255 is pure red
  // for the font.
  EXPECT_EQ(cir.warningGroups[1].style.fillColor, 0x00FFFFu);
  EXPECT_EQ(static_cast<std::uint32_t>(cir.warningGroups[1].font.colour), 255u);

  // A warning text the user moved and turned: its layout is what is saved.
  GridTextItem* text = AddWarningText(cir, cir.warningGroups[0], "Over\r\nToo high at T=1m");
  ASSERT_NE(text, nullptr);
  // The fields are set directly, as a move and a turn in the window would do. The group itself
  // still says 96,104 at this point, so finding 100,99 in the file shows that the save takes the
  // layout from the text on the drawing.
  text->x = 100;
  text->y = 99;
  text->block.angle = 90;
  const std::string v11 = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(v11.find("[Warning]\r\nTitle=\"Over\"\r\nPx=100,99\r\n"), std::string::npos) << v11;
  EXPECT_NE(v11.find("Angle=90\r\n"), std::string::npos);
  EXPECT_EQ(v11.find("Too high"), std::string::npos);  // no text of the run
  // Version 10 gives grid steps rounded at half a step: 100,99 -> 13,12.
  const std::string v10 = Save(doc.get(), FileVersion(10, 1));
  // The half step goes up: 100 / 8 = 12.5 becomes 13, while 99 / 8 = 12.375 becomes 12. This
  // version has no key for the angle.
  EXPECT_NE(v10.find("Title=\"Over\"\r\nGrid=13,12\r\n"), std::string::npos) << v10;
  EXPECT_EQ(v10.find("Angle="), std::string::npos);

  int rc = -1;
  // The last save to "out.cir" was the version 10 one, so this first open checks that such a file
  // loads. The layout is compared after the current version has been saved under a name of its
  // own.
  DocPtr back = Open(Path("out.cir"), kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  Save(doc.get(), kCircuitVersionCurrent, "again.cir");
  back = Open(Path("again.cir"), kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(back->circuit.warningGroups.size(), 2u);
  const WarningGroup& over = back->circuit.warningGroups[0];
  EXPECT_EQ(over.title, "Over");
  EXPECT_EQ(over.x, 100);
  EXPECT_EQ(over.y, 99);
  EXPECT_EQ(over.angle, 90);
  EXPECT_EQ(over.style.fillColor, 0x00FFFFu);
  EXPECT_EQ(static_cast<std::uint32_t>(over.font.colour), 255u);
  EXPECT_EQ(back->circuit.warningGroups[1].title, "Warning:");
  EXPECT_EQ(back->circuit.warningGroups[1].y, 120);
  // Warning texts belong to a run. If one came back from the file it would stand on the drawing as
  // an ordinary text, with nothing left to remove it.
  for (CNode* node = back->circuit.gridTexts.head; node; node = node->next)
    EXPECT_FALSE(IsWarningText(*static_cast<GridTextItem*>(node)));

  // Grid steps are drawing units times 8; a huge value stays in range.
  Load("[Warning]\r\nTitle=\"Hot\"\r\nGrid=3,99999999999\r\n", kOpenQuiet, &rc, &back);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(back->circuit.warningGroups.size(), 1u);
  EXPECT_EQ(back->circuit.warningGroups[0].x, 24);
  EXPECT_GT(back->circuit.warningGroups[0].y, 0);
  EXPECT_EQ(back->circuit.warningGroups[0].justifyV, 2);
  // A section without a title makes no group.
  Load("[Warning]\r\nPx=8,8\r\n", kOpenQuiet, &rc, &back);
  EXPECT_TRUE(back->circuit.warningGroups.empty());
}

// Layouts live longer than the texts that show them. Removing the texts first stores their
// positions in the groups, matched by the first line of each text, and a group that is no longer
// used keeps its layout for the next name.
TEST_F(CircuitFileTest, WarningTextLayoutsAreRememberedByTitle) {
  DocPtr doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  GridTextItem* plain = cir.NewGridText();
  plain->block.text = str_dup("Over");
  plain->flags |= kGridTextWarning;
  // A text without a line break is no group layout.
  RememberWarningTextLayout(cir, *plain);
  EXPECT_TRUE(cir.warningGroups.empty());
  WarningGroupFor(cir, "Over");
  // The first line is the group's name and the rest is the message. The x set on it differs from
  // the group's own, so that the remembered value can be told from the default.
  GridTextItem* text = AddWarningText(cir, cir.warningGroups[0], "Over\r\nToo high");
  text->x = 400;
  // A text whose first line names no group makes one.
  GridTextItem* other = AddWarningText(cir, cir.warningGroups[0], "Cold\r\nToo low");
  other->y = 500;
  // All three marked texts are removed, including the one without a line break that left no layout
  // behind. The pointers plain, text and other are not used after this.
  EXPECT_EQ(RemoveWarningTexts(cir), 3);
  EXPECT_EQ(cir.gridTexts.head, nullptr);
  ASSERT_EQ(cir.warningGroups.size(), 2u);
  EXPECT_EQ(cir.warningGroups[0].x, 400);
  EXPECT_EQ(cir.warningGroups[1].title, "Cold");
  EXPECT_EQ(cir.warningGroups[1].y, 500);
  // The list names the groups still in use. "Over" is not in it, so entry 0 becomes free, but it
  // stays in the vector and the index of "Cold" does not change.
  ReleaseUnusedGroups(cir, {"Cold"});
  EXPECT_FALSE(cir.warningGroups[0].used);
  // A freed entry is taken again by the next new name, keeping its layout.
  EXPECT_EQ(WarningGroupFor(cir, "New"), 0);
  EXPECT_EQ(cir.warningGroups[0].x, 400);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The copy has to own everything it shows. Its text is written after the source has been destroyed
// and must equal the text taken before the copy was made, so a shared item or string would show up
// here.
TEST_F(CircuitFileTest, HiddenCopyOwnsItsItemsAndOutlivesTheSource) {
  int rc = -1;
  DocPtr doc = Open(std::string(ORVX_TEST_DATA) + "/roundtrip.cir", kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  std::string before;
  ASSERT_EQ(WriteCircuitText(doc.get(), kCircuitVersionCurrent, &before), 0);
  DocPtr copy(CloneCircuitDocument(doc.get(), 0, &rc));
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->hidden);
  // Compared while the source is still open; after the reset below the pointer is not looked at
  // any more.
  EXPECT_EQ(copy->sourceDocument, doc.get());
  EXPECT_NE(copy->circuit.items.head, doc->circuit.items.head);
  doc.reset();  // the source closes first
  std::string after;
  ASSERT_EQ(WriteCircuitText(copy.get(), kCircuitVersionCurrent, &after), 0);
  EXPECT_EQ(after, before);
}

// Both the extension and the first line count: a deck named .cir is refused, and so is a .txt file
// with the right heading. When the file does not exist the extension alone decides, so a name for
// a file not yet written is accepted.
TEST_F(CircuitFileTest, CircuitFilesAreKnownByNameAndFirstLine) {
  EXPECT_TRUE(IsCircuitFile(Write("a.cir", "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n").c_str(), nullptr));
  EXPECT_FALSE(IsCircuitFile(Write("b.cir", "* a SPICE deck\r\n").c_str(), nullptr));
  EXPECT_FALSE(IsCircuitFile(Write("c.txt", "[Main]\r\n").c_str(), nullptr));
  EXPECT_TRUE(IsCircuitFile(Path("missing.cir").c_str(), nullptr));
}

TEST_F(CircuitFileTest, OlderCircuitSectionsAndTextAreaNotes) {
  DocPtr doc;
  int rc = -1;
  const std::string path =
      Write("nine.cir",
            "[Main]\r\nFileType=CIR\r\nVersion=9.00\r\n[Circuit]\r\nTitle_Block_Border=True\r\n"
            "Window Placement in Probe=0,1,-1,-1,-1,-1,10,20,300,400\r\n");
  doc = Open(path, kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(doc->fileSettings.titleBlockBorder, 1);
  // An older file has a single placement for these windows, and each entry of the table takes it
  // over. The ninth number of the line is the right edge.
  for (const WindowPlacement& p : doc->fileSettings.probePlacements) EXPECT_EQ(p.right, 300);
  // Files before 11.0 bring their title block as an object.
  auto* block = static_cast<GraphicObjectItem*>(doc->circuit.items.head);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->objectType, 19);

  host_.dialogs.clear();
  // The text goes on after a Page line, so one text area is split in the file. It still loads, and
  // one notice is given for the whole area; the quiet load further down gives none.
  Load("[Text Area]\r\nText=\"a\"\r\nPage=0\r\nText=\"b\"\r\nSection=0\r\n", 0, &rc, &doc);
  ASSERT_EQ(rc, 0);
  int notes = 0;
  // Adds one for each message with these words; the comparison counts as 0 or 1.
  for (const MessageRecord& m : host_.dialogs) notes += m.text.find("continues after") != std::string::npos;
  EXPECT_EQ(notes, 1);
  host_.dialogs.clear();
  Load("[Text Area]\r\nText=\"a\"\r\nPage=0\r\n", kOpenQuiet, &rc, &doc);
  EXPECT_TRUE(host_.dialogs.empty());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(CircuitFileTest, DefinitionsAddedToImportLibrariesAreListedOnce) {
  // The handler stands in for the real reader of this section and reports two names as if it had
  // added them to the import libraries. One handler serves both directions, so it returns at once
  // when a file is being written, and when reading it must skip the section's lines or the loader
  // would meet them again.
  RegisterCircuitSectionHandler(kSecCompDef, [](CircuitFileContext& f) {
    if (f.Writing()) return 0;
    f.componentNames.push_back("OPAMP9");
    f.shapeNames.push_back("Tri9");
    return f.SkipSection();
  });
  DocPtr doc;
  int rc = -1;
  Load("[CompDef]\r\nName=OPAMP9\r\n", 0, &rc, &doc);
  // Taken out before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // handler would then stay registered for the tests after it.
  RegisterCircuitSectionHandler(kSecCompDef, nullptr);
  ASSERT_EQ(rc, 0);
  int warnings = 0;
  for (const MessageRecord& m : host_.dialogs)
    if (m.text.find("Shape(s) added to import.shp\nTri9\n\nComponent(s) added to import.cmp\nOPAMP9\n") !=
        std::string::npos)
      ++warnings;
  // Shapes and components are listed in one message, shapes first. The whole text is compared, so
  // two separate messages would not count.
  EXPECT_EQ(warnings, 1);

  // A load without objects names its section after the file.
  Load("[Comp]\r\nName=Resistor\r\nPx=80,80\r\n", kOpenQuiet | kOpenNoObjects, &rc, &doc);
  ASSERT_EQ(rc, 0);
  EXPECT_STREQ(doc->circuit.sections[0].Name, "in");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Some definitions were renamed between releases, so the name in the file has to be translated by
// the file's version before the library is searched. The switch names overlap: in 8.0 files
// "Animated DPST Switch" means today's SPDT part, although a definition with the written name
// exists as well. A search by the written name first would find the wrong part.
TEST_F(CircuitFileTest, OlderNamesOfDefinitionsFindTheirParts) {
  // The library added in SetUp. The new definitions join it, and TearDown removes them with it.
  ComponentLibrary* library = GetComponentLibrary(0);
  std::map<std::string, ComponentDef*> defs;
  for (const char* name : {"Voltage Source", "Animated SPDT Switch", "Animated DPST Switch", "Animated DPDT Switch"}) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    defs[name] = def;
  }
  const struct {
    const char* version;
    const char* written;
    const char* found;
  } cases[] = {
      {"7.00", "V", "Voltage Source"},
      {"8.00", "V", nullptr},  // a name of its own from 8.0
      {"8.00", "Animated DPST Switch", "Animated SPDT Switch"},
      {"8.00", "Animated DPDT Switch", "Animated DPST Switch"},
      {"9.00", "Animated DPDT Switch", "Animated DPDT Switch"},
  };
  for (const auto& c : cases) {
    const std::string path = Write("names.cir", std::string("[Main]\r\nFileType=CIR\r\nVersion=") + c.version +
                                                    "\r\n[Comp]\r\nName=" + c.written + "\r\nGrid=10,10\r\n");
    int rc = -1;
    DocPtr doc = Open(path, kOpenQuiet, &rc);
    ASSERT_EQ(rc, 0) << c.version << " " << c.written;
    auto* part = Nth<ComponentItem>(doc->circuit.items, 0);
    ASSERT_TRUE(part);
    if (c.found)
      EXPECT_EQ(part->definition, defs[c.found]) << c.version << " " << c.written;
    else
      EXPECT_EQ(part->definition->name, std::string(c.written)) << c.version;  // the placeholder
  }
}

TEST_F(CircuitFileTest, FlatPicturesGetOneGridStep) {
  const std::string path = Write("flat.cir",
                                 "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n"
                                 "[Object]\r\nObject=Picture\r\nGrids=10,10,10,20\r\n"
                                 "[Object]\r\nObject=Picture\r\nGrids=10,30,20,30\r\n"
                                 "[Object]\r\nObject=Rectangle\r\nGrids=10,40,10,50\r\n");
  int rc = -1;
  DocPtr doc = Open(path, kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  // The first picture has no width: both x values are 10 steps, or 80 units. Its right edge is
  // moved one step on to 88 while its height stays. The second has no height, and its lower edge
  // goes from 240 to 248 in the same way.
  auto* tall = Nth<GraphicObjectItem>(doc->circuit.items, 0);
  auto* wide = Nth<GraphicObjectItem>(doc->circuit.items, 1);
  auto* line = Nth<GraphicObjectItem>(doc->circuit.items, 2);
  ASSERT_TRUE(tall && wide && line);
  EXPECT_EQ(std::make_pair(tall->endX, tall->endY), std::make_pair(88, 160));
  EXPECT_EQ(std::make_pair(wide->endX, wide->endY), std::make_pair(160, 248));
  // A rectangle without width is a valid vertical line, so it must not be widened.
  EXPECT_EQ(line->endX, 80);  // only pictures
}

// Thin lines changed their pattern numbers with 8.0: "Dot" on a thin border becomes 7 when it
// comes from a 7.00 file and stays 2 from an 8.00 file. A border of weight 2 keeps 2 in both
// cases, so the repair must look at the weight as well as the version.
TEST_F(CircuitFileTest, ThinLinePatternsOfFilesBefore8TakeTheirCurrentLook) {
  for (const char* version : {"7.00", "8.00"}) {
    const std::string path = Write("lines.cir", std::string("[Main]\r\nFileType=CIR\r\nVersion=") + version +
                                                    "\r\n[Object]\r\nObject=Rectangle\r\nStyle=Border,Dot\r\n"
                                                    "Grids=10,10,20,20\r\n"
                                                    "[Object]\r\nObject=Rectangle\r\nStyle=Border,Weight2,Dot\r\n"
                                                    "Grids=30,10,40,20\r\n");
    int rc = -1;
    DocPtr doc = Open(path, kOpenQuiet, &rc);
    ASSERT_EQ(rc, 0) << version;
    auto* thin = Nth<GraphicObjectItem>(doc->circuit.items, 0);
    auto* wide = Nth<GraphicObjectItem>(doc->circuit.items, 1);
    ASSERT_TRUE(thin && wide);
    EXPECT_EQ(thin->style.pattern, version[0] == '7' ? 7 : 2) << version;
    EXPECT_EQ(wide->style.pattern, 2) << version;
    // Written for those releases it keeps its name.
    if (version[0] == '7') {
      EXPECT_NE(Save(doc.get(), FileVersion(7, 0)).find("Dot"), std::string::npos);
    }
  }
}

// Reads the style words of a 5.20 file and a grid text that has a position but no text. The second
// gets a visible placeholder instead of an empty text, which could not be seen or picked on the
// drawing.
TEST_F(CircuitFileTest, OldStyleWordsAndTextlessGridTexts) {
  const std::string path =
      Write("five.cir",
            "[Main]\r\nFileType=CIR\r\nVersion=5.20\r\n"
            "[Object]\r\nObject=Rectangle\r\nStyle=Border,Weight3,Dash\r\nColor=#00FF00\r\n"
            "Grids=10,10,20,20\r\n"
            "[Grid Text]\r\nGrid=3,4\r\n");
  int rc = -1;
  DocPtr doc = Open(path, kOpenQuiet, &rc);
  ASSERT_EQ(rc, 0);
  auto* box = Nth<GraphicObjectItem>(doc->circuit.items, 0);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->style.flags & 0x80, 0);
  EXPECT_EQ(box->style.weight, 3);
  EXPECT_EQ(box->style.pattern, 1);
  EXPECT_EQ(box->style.borderColour, 0x00FF00u);
  // Older files use the one colour for the outline and the fill, but the fill needs its own word
  // in the style list. Without it the colour goes to the border alone.
  EXPECT_EQ(box->style.fillColour, ColorNone);  // no "Fill" word
  auto* text = Nth<GridTextItem>(doc->circuit.gridTexts, 0);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text->block.text, "Missing text!");
  EXPECT_EQ(text->x, 24);
  EXPECT_EQ(text->block.justifyV, 2);
}


TEST_F(CircuitFileTest, SchematicLayoutKeysAreSnappedClampedAndRoundTrip) {
  DocPtr doc;
  // Most of these values are wrong in some way: the scale is not exact, the user grid is below its
  // minimum of 1 and section 99 does not exist. Each is repaired on its own, and none of them
  // makes the load fail.
  Load("[Schematic]\r\nScale=2.6666\r\nGridUser=0\r\nGridType=Bold5\r\nCurrentSection 1=0\r\n"
       "CurrentSection 2=99\r\nSplitter.xs=120\r\nCalcRMS=True\r\nDisplayMeasure=Peak\r\nShareScales=True\r\n"
       "FirstSectionTab 3=2\r\nFirstSectionTab 9=5\r\n",
       kOpenQuiet, nullptr, &doc);
  ASSERT_TRUE(doc);
  const CircuitWindowLayout& layout = doc->fileSettings.layout;
  EXPECT_DOUBLE_EQ(doc->zoom, 8.0 / 3);
  EXPECT_EQ(layout.gridUser, 1);
  EXPECT_EQ(layout.gridType, 17423);
  EXPECT_EQ(doc->circuit.currentSection[2], 0);  // no section 99
  EXPECT_EQ(layout.splitterX, 120);
  EXPECT_EQ(layout.calcRMS, 1);
  EXPECT_EQ(layout.displayMeasure, 3);
  EXPECT_EQ(layout.shareScales, 1);
  EXPECT_EQ(layout.firstSectionTab[3], 2);

  DocPtr big;
  // The other side of the limits: 900 is held at 500, 1.5 is no zoom step and becomes 1.0, and an
  // unknown word for the measure gives 0.
  Load("[Schematic]\r\nGridUser=900\r\nScale=1.5\r\nDisplayMeasure=Median\r\n", kOpenQuiet, nullptr, &big);
  EXPECT_EQ(big->fileSettings.layout.gridUser, 500);
  EXPECT_DOUBLE_EQ(big->zoom, 1.0);
  EXPECT_EQ(big->fileSettings.layout.displayMeasure, 0);

  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  const std::size_t at = now.find("[Schematic]");
  ASSERT_NE(at, std::string::npos);
  // Cuts out the one section, from its heading to the next one. The search for PrinterScale must
  // not look at the whole file, as other sections may have such a key.
  const std::string schematic = now.substr(at, now.find("\r\n[", at + 1) - at);
  EXPECT_NE(schematic.find("Scale=2.6666666666666665"), std::string::npos);
  EXPECT_NE(now.find("GridType=Bold5"), std::string::npos);
  EXPECT_NE(now.find("DisplayMeasure=Peak"), std::string::npos);
  EXPECT_EQ(schematic.find("PrinterScale"), std::string::npos);
  DocPtr back = Open(Write("back.cir", now));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileSettings.layout.gridType, 17423);
  EXPECT_EQ(back->fileSettings.layout.calcRMS, 1);
  EXPECT_EQ(back->fileSettings.layout.shareScales, 1);
  // The window's scale survives the pages' own pane scales read after it.
  EXPECT_DOUBLE_EQ(back->zoom, 8.0 / 3);
  const std::size_t page = now.find("Scale 3=1\r\n");  // the last pane of the only schematic page
  ASSERT_NE(page, std::string::npos);
  // Works on a copy of the saved text, in which the scale of the last pane is changed from 1 to 4
  // and the window's own scale line is removed. The lengths 11 and 26 count the line ends, so they
  // must change along with the texts.
  std::string noWindowScale = now;
  noWindowScale.replace(page, 11, "Scale 3=4\r\n");
  noWindowScale.erase(noWindowScale.find("Scale=2.6666666666666665\r\n"), 26);
  DocPtr pageScale = Open(Write("page.cir", noWindowScale));
  ASSERT_TRUE(pageScale);
  // With no scale for the window, the zoom is taken from the page's last pane. Together with the
  // check above this fixes the order of preference: the window's key first, the pane after it.
  EXPECT_DOUBLE_EQ(pageScale->zoom, 4.0);

  const std::string old = Save(doc.get(), FileVersion(5, 20));
  // The old format gets 2 where the window has 8/3. The grid type and the display switches have no
  // keys of their own there; the View word takes their place.
  EXPECT_NE(old.find("Scale=2\r\n"), std::string::npos);
  EXPECT_NE(old.find("View="), std::string::npos);
  EXPECT_EQ(old.find("GridType"), std::string::npos);
  EXPECT_EQ(old.find("CalcRMS"), std::string::npos);
}

// The Info page's switches: every one kept as True/False under its key in
// [InfoPage], which files before 11.0 do not carry.
TEST_F(CircuitFileTest, InfoPageSwitchesRoundTripFromVersion11) {
  DocPtr doc = NewCircuit();
  // A new circuit has all switches on, so the two that are turned off next are the ones that must
  // read False.
  for (std::int32_t flag : doc->infoPageFlags) EXPECT_EQ(flag, 1);
  doc->infoPageFlags[kInfoPageSystem] = 0;
  doc->infoPageFlags[kInfoPageComponentCounts] = 0;
  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  const std::size_t at = now.find("[InfoPage]\r\n");
  ASSERT_NE(at, std::string::npos);
  // Sections are separated by an empty line. The cut falls before the line break of that empty
  // line, so the text still ends with the "\r\n" of the last key, as the expected text does.
  const std::string section = now.substr(at, now.find("\r\n[", at + 1) - at);
  EXPECT_EQ(section,
            "[InfoPage]\r\nInfoPage=True\r\nWarnings=True\r\nSystem=False\r\nDefines=True\r\nArray=True\r\n"
            "Model=True\r\nMeasure=True\r\nMacroSubckt=True\r\nNotUsed=True\r\nComponentCounts=False\r\n");
  DocPtr back = Open(Write("info.cir", now));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->infoPageFlags, doc->infoPageFlags);
  EXPECT_EQ(Save(doc.get(), FileVersion(10, 0)).find("[InfoPage]"), std::string::npos);
}

// The View word packs several display switches into the bits of one number. Applied for a 7.0 file
// it sets the switches whose bits are there and clears the others it knows; for a 9.0 file it
// changes nothing, because those files carry a key for each switch.
TEST_F(CircuitFileTest, ViewWordActsByTheFileVersion) {
  DocPtr doc = NewCircuit();
  CircuitFileSettings& s = doc->fileSettings;
  s.titleBlock = 1;
  for (auto& v : s.show) v = 1;
  // 1025 is 0x401, two bits. All switches were turned on before, so those found at 0 afterwards
  // were cleared by the word and not simply left alone.
  ApplyViewFlagsWord(*doc, 1025, FileVersion(7, 0));
  EXPECT_EQ(s.show[0], 1);                                           // Show Nodes
  for (int i : {1, 5, 7, 8, 9}) EXPECT_EQ(s.show[i], 0) << i;        // the other five
  EXPECT_EQ(s.show[2], 1);                                           // not in the word
  EXPECT_EQ(s.titleBlock, 1);                                        // only before 7.0
  EXPECT_EQ(s.layout.gridType, kCmdGridNormal);
  DocPtr later = NewCircuit();
  // A copy and not a reference, since the next call works on the same settings.
  const CircuitFileSettings before = later->fileSettings;
  ApplyViewFlagsWord(*later, 1025, FileVersion(9, 0));
  EXPECT_EQ(later->fileSettings.layout.gridType, before.layout.gridType);
  EXPECT_EQ(std::vector<int>(later->fileSettings.show, later->fileSettings.show + kDisplaySwitchCount),
            std::vector<int>(before.show, before.show + kDisplaySwitchCount));
  // Written and read back through a 7.0 file.
  doc->fileSettings.show[1] = 1;
  const std::uint32_t word = MakeViewFlagsWord(*doc);
  // Switching show[1] on again adds 0x100 to the 0x401 from before. The file written for 7.0 then
  // holds the same number without bit 0x2.
  EXPECT_EQ(word & 0x501, 0x501u);
  EXPECT_NE(Save(doc.get(), FileVersion(7, 0)).find("View=" + std::to_string(word & ~0x2u) + "\r\n"),
            std::string::npos);
}

TEST_F(CircuitFileTest, ToolsSectionNamesCommandsByVersion) {
  // The table is static and is handed over as a pointer with a count. It is taken away again at
  // the end of the test, so that no other test sees these three commands.
  static const CommandEntry kCommands[] = {{"FLIPX", 17210}, {"ROTATE", 17211}, {"NEWTOOL", 17212, 0x400}};
  SetCommandTable(kCommands, 3);
  DocPtr doc = NewCircuit();
  ToolState& tools = doc->fileSettings.layout.tools;
  tools.position = 2;
  tools.entries = {{17210, 1}, {17211, 0}, {17212, 1}};
  const std::string v8 = Save(doc.get(), FileVersion(8, 1));
  // Files of this age spell the first command "FILPX", and the spelling is kept when writing for
  // them so that the old program finds its tool. The third command is newer and is left out.
  EXPECT_NE(v8.find("[Tools]\r\nPos=Right\r\nFILPX=Yes\r\nROTATE=No\r\n"), std::string::npos);
  EXPECT_EQ(v8.find("NEWTOOL"), std::string::npos);
  const std::string v11 = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(v11.find("FLIPX=Yes\r\nROTATE=No\r\nNEWTOOL=Yes\r\n"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(5, 20)).find("[Tools]"), std::string::npos);

  // Reading: "FILPX" is FLIPX; unknown names and tools the window lacks change nothing.
  ToolState read;
  // The states are the opposite of those in the text below, so both have to change for the checks
  // to pass. The third tool is missing on purpose: the file names it, but reading must not add it.
  read.entries = {{17210, 0}, {17211, 1}};
  CircuitFileContext f;
  // Only the lines of one section, without a [Main] heading. The version and the tools to fill are
  // therefore set by hand before the section's function is called, and "[Next]" marks where it has
  // to stop.
  ASSERT_EQ(f.OpenMemoryText("Pos=bottom\r\nFILPX=Yes\r\nROTATE=No\r\nNEWTOOL=Yes\r\nBOGUS=Yes\r\n[Next]\r\n"), 0);
  f.version = FileVersion(8, 1);
  f.currentTools = &read;
  EXPECT_EQ(ReadWriteToolsSection(f), 0);
  EXPECT_EQ(read.position, 3);
  EXPECT_EQ(read.entries[0].state, 1);
  EXPECT_EQ(read.entries[1].state, 0);
  EXPECT_EQ(read.entries.size(), 2u);
  SetCommandTable(nullptr, 0);
}

TEST_F(CircuitFileTest, PrinterFlagsOnlyInOldFiles) {
  DocPtr doc = NewCircuit();
  doc->fileSettings.layout.autoTile[1] = 1;
  const std::string old = Save(doc.get(), FileVersion(7, 0));
  // The keys carry the letter of their window: entry 1 of the table is the one written with "A.".
  // The line with DIST must be missing for this target, and from 8.1 the whole section is.
  EXPECT_NE(old.find("[Printer]\r\nT.AutoTile=No\r\nT.BlackBorder=No\r\nA.AutoTile=Yes\r\n"), std::string::npos);
  EXPECT_EQ(old.find("DIST.AutoTile"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(8, 1)).find("[Printer]"), std::string::npos);
}


// A circuit with analysis windows of the kinds given, read from text.
DocPtr WithAnalyses(DocPtr doc, std::initializer_list<int> kinds) {
  // Settings in a file go to windows that exist, so tests make the windows they need before
  // loading. The document is passed in and handed back by value, and with it the ownership.
  for (int kind : kinds) doc->EnsureAnalysis(kind);
  return doc;
}

TEST_F(CircuitFileTest, SteppingRecordsRoundTripAndBadIndexesMapToTheFirst) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1});
  const std::string header = "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n";
  // Three records: an AC one whose index 60 is past the table and goes to the first slot, a
  // transient one for the second slot, and one for an unknown analysis. Indexes in the file count
  // from 1, those of the steps array from 0.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "s.cir",
                                        header +
                                            "[Stepping]\r\nName=ignored\r\nAnalysis=AC\r\nIndex=60\r\nSimultaneous=Yes\r\n"
                                            "Status=On\r\nMethod=Log\r\nParameter Type=Model\r\nName=D1 N4148\r\n"
                                            "Param=IS\r\nFrom=1f\r\nTo=1p\r\nValue=10\r\n"
                                            "[Stepping]\r\nAnalysis=Transient\r\nIndex=2\r\nMethod=List\r\n"
                                            "Parameter Type=Variable\r\nName=x\r\nValue=1,2\r\n"
                                            "[Stepping]\r\nAnalysis=NoSuchKind\r\nIndex=1\r\nName=lost\r\n",
                                        kOpenQuiet),
            0);
  const AnalysisSettings& ac = *doc->Analysis(1);
  EXPECT_EQ(ac.steps[0].flags, kStepOn | kStepLog | kStepModel);
  EXPECT_EQ(ac.steps[0].name, "D1 N4148");
  EXPECT_EQ(ac.steps[0].to, "1p");
  EXPECT_EQ(ac.simultaneous, 1);
  const AnalysisSettings& tran = *doc->Analysis(0);
  EXPECT_EQ(tran.steps[1].flags, kStepList | kStepVariable);
  // The record of the unknown analysis also had index 1. It must be dropped and not fall back to
  // the transient window, so this slot stays blank.
  EXPECT_EQ(tran.steps[0], StepRecord{});

  // Windows whose records were read keep them in the next save.
  EXPECT_EQ(tran.settingsPresent, 1);
  EXPECT_NE(Save(doc.get(), kCircuitVersionCurrent).find("Analysis=Transient\r\nIndex=2\r\n"),
            std::string::npos);
  // Only windows with settings are written from 8.0; a blank record is left out.
  doc->Analysis(0)->settingsPresent = 0;
  doc->Analysis(1)->settingsPresent = 1;
  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  // The record was read with index 60 and is written with the index of the slot it was put in.
  EXPECT_NE(now.find("[Stepping]\r\nAnalysis=AC\r\nIndex=1\r\nSimultaneous=Yes\r\nStatus=On\r\nMethod=Log\r\n"
                     "Parameter Type=Model\r\nName=D1 N4148\r\nParam=IS\r\nFrom=1f\r\nTo=1p\r\nValue=10\r\n"),
            std::string::npos);
  EXPECT_EQ(now.find("Analysis=Transient\r\nIndex"), std::string::npos);
  EXPECT_EQ(now.find("Analysis=AC\r\nIndex=2\r\n"), std::string::npos);
  DocPtr back = WithAnalyses(NewCircuit(), {0, 1});
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "b.cir", now, kOpenQuiet), 0);
  EXPECT_EQ(back->Analysis(1)->steps[0], ac.steps[0]);

  // 7.0 targets carry the first three kinds whatever their flag.
  const std::string v7 = Save(doc.get(), FileVersion(7, 0));
  EXPECT_NE(v7.find("Analysis=Transient\r\nIndex=2\r\nMethod=List\r\nParameter Type=Variable\r\n"), std::string::npos);
  // Before 6.0: the kind with most records on, with no Analysis line.
  // 5.20 files also carry the model type of the first word of the name.
  doc->Analysis(1)->steps[2].name = "NPN Q2";
  // The AC window now has two records switched on and the transient one has none, which makes AC
  // the window whose records go into the 5.20 file.
  doc->Analysis(1)->steps[2].flags |= kStepOn;
  const std::string v5 = Save(doc.get(), FileVersion(5, 20));
  EXPECT_NE(v5.find("[Stepping]\r\nIndex=1\r\nSimultaneous=Yes\r\nStatus=On\r\nMethod=Log\r\n"), std::string::npos);
  EXPECT_NE(v5.find("Index=3\r\nStatus=On\r\nDevice=" + std::to_string(ModelTypeIndex("NPN")) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(v5.find("Analysis=Transient\r\nIndex"), std::string::npos);

  // Without a transient window, or when analysis settings are skipped, nothing.
  DocPtr none = NewCircuit();
  EXPECT_EQ(Save(none.get(), kCircuitVersionCurrent).find("[Stepping]"), std::string::npos);
}

TEST_F(CircuitFileTest, ReleasesUpTo520ShareTheTransientStepping) {
  const std::string body =
      "[Stepping]\r\nIndex=1\r\nSimultaneous=Yes\r\nStatus=On\r\nName=R1\r\nParam=Value\r\nFrom=1k\r\n"
      "To=2k\r\nValue=500\r\n[Stepping]\r\nIndex=50\r\nName=last\r\n";
  // The same records are loaded as 5.20 and as 6.00. In the older file they belong to all three
  // windows at once, in the newer one to the window each record names, so the AC and DC windows
  // must stay untouched there.
  for (const char* version : {"5.20", "6.00"}) {
    DocPtr doc = WithAnalyses(NewCircuit(), {0, 1, 2});
    const std::string header = std::string("[Main]\r\nFileType=CIR\r\nVersion=") + version + "\r\n";
    // From 6.0 every record names its window.
    std::string records = body;
    // Puts an Analysis line behind each heading. The heading with its line end is 12 characters
    // long, which gives both the place to insert and the step past the heading just found; without
    // the step the search would find the same one again.
    if (version[0] != '5')
      for (std::size_t at = 0; (at = records.find("[Stepping]\r\n", at)) != std::string::npos; at += 12)
        records.insert(at + 12, "Analysis=Transient\r\n");
    const std::string text = header + records;
    ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "s.cir", text, kOpenQuiet), 0) << version;
    const AnalysisSettings& tran = *doc->Analysis(0);
    ASSERT_EQ(tran.steps[0].name, "R1") << version;
    // Index 50 is the last slot of the table. Checking both ends shows that the whole table is
    // shared and not just its first record.
    ASSERT_EQ(tran.steps[49].name, "last") << version;
    const bool shared = version[0] == '5';
    for (int kind : {1, 2}) {
      const AnalysisSettings& other = *doc->Analysis(kind);
      EXPECT_EQ(other.steps[0] == tran.steps[0], shared) << version << " " << kind;
      EXPECT_EQ(other.steps[49].name == "last", shared) << version << " " << kind;
      EXPECT_EQ(other.simultaneous, shared ? 1 : 0) << version << " " << kind;
    }
  }
}

TEST_F(CircuitFileTest, ConnectionWarningsShowWithThePinsBefore11) {
  for (const char* version : {"10.00", "11.01"}) {
    DocPtr doc = NewCircuit();
    // Switched off first, because the file has no key for it: a value of 1 after the load can come
    // only from the rule for files before 11.0. The second character of the version tells "10.00"
    // from "11.01".
    doc->fileSettings.show[6] = 0;
    const std::string text = std::string("[Main]\r\nFileType=CIR\r\nVersion=") + version +
                             "\r\n[Circuit]\r\nShow Pin Connections=True\r\n";
    ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "c.cir", text, kOpenQuiet), 0) << version;
    EXPECT_EQ(doc->fileSettings.show[5], 1) << version;
    EXPECT_EQ(doc->fileSettings.show[6], version[1] == '0' ? 1 : 0) << version;
  }
}

TEST_F(CircuitFileTest, FilesBefore11KeepOnePositionScaleForThePages) {
  DocPtr doc = NewCircuit();
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "p.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=10.00\r\n"
                                        "[Schematic]\r\nPrinterScale=0.5\r\n",
                                        kOpenQuiet),
            0);
  // The reference stays good for the whole test, as both loads fill the same document instead of
  // making a new one.
  CCirThread& cir = doc->circuit;
  int schematic = 0;
  for (int p = 0; p < cir.sections[0].pageCount; ++p)
    if (cir.sections[0].pages[p].Type == kPageSchematic) {
      ++schematic;
      EXPECT_EQ(cir.sections[0].pages[p].PrinterScale, 0.5) << p;
    }
  // Guards the loop above, which would pass without checking anything if the section had no
  // schematic page.
  EXPECT_GT(schematic, 0);
  // Written for those releases it is the first schematic page's.
  cir.sections[0].pages[cir.FindFirstSchematicPage(0)].PrinterScale = -1;
  EXPECT_NE(Save(doc.get(), FileVersion(9, 0)).find("PrinterScale=-1\r\n"), std::string::npos);
  // A scale of 0 is none.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "z.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=10.00\r\n"
                                        "[Schematic]\r\nPrinterScale=0\r\n",
                                        kOpenQuiet),
            0);
  // The load replaces the -1 set above with the default of 1.0. A scale of 0 must not reach the
  // page, as it would shrink the drawing to nothing.
  EXPECT_EQ(cir.sections[0].pages[cir.FindFirstSchematicPage(0)].PrinterScale, 1.0);
}

TEST_F(CircuitFileTest, DSPValuesNeedTheirStatusFirst) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1});
  // The mark shows whether the AC values are touched. Its maximum stands before any status line in
  // the file and its minimum after a status of Off, so neither may be taken over.
  doc->Analysis(1)->fft.max = "keep";
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "d.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n[DSP]\r\nA.Max=1MEG\r\n"
                                        "T.Status=On\r\nT.Max=TMAX/2\r\nT.Min=TMIN\r\nT.NPts=1024\r\nA.Status=Off\r\n"
                                        "A.Min=5\r\n",
                                        kOpenQuiet),
            0);
  const AnalysisSettings& tran = *doc->Analysis(0);
  EXPECT_EQ(tran.fftStatus, 1);
  EXPECT_EQ(tran.fft.max, "TMAX/2");
  EXPECT_EQ(tran.fft.nPts, "1024");
  EXPECT_EQ(doc->Analysis(1)->fft.max, "keep");
  EXPECT_EQ(doc->Analysis(1)->fft.min, "");

  // The start of the range has another name in old files. The name is replaced inside the
  // expression and the rest stays, so TSTART+1m is written as TMIN+1m.
  doc->Analysis(0)->fft.min = "TSTART+1m";
  const std::string v7 = Save(doc.get(), FileVersion(7, 0));
  EXPECT_NE(v7.find("[DSP]\r\nT.Status=On\r\nT.Max=TMAX/2\r\nT.Min=TMIN+1m\r\nT.NPts=1024\r\nA.Status=On\r\nA.Max=keep\r\n"),
            std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(8, 1)).find("[DSP]"), std::string::npos);
}

TEST(LimitsOptWord, SwitchesFollowTheirBitsAndOptionsOnlyWhenPresent) {
  AnalysisSettings s;
  // Everything is switched on beforehand, to tell values the word clears from values it leaves
  // alone. The plain switches go off when their bits are missing; runOption keeps its 3, because
  // an option changes only when one of its bits is there.
  s.window.display = {1, 1, 1, 1, 1, 1, 1};
  s.run.operPointOnly = 1;
  s.run.autoScaleRanges = 1;
  s.runOption = 3;
  // 1088 is 0x440. Bit 0x40 is the operating point and bit 0x400 the option for state variables.
  // The word for 7.0 gives both back, the one for 8.0 leaves out the option.
  ApplyLimitsOptWord(s, kAnalysisTransient, 1088);
  EXPECT_EQ(s.run.operPoint, 1);
  EXPECT_EQ(s.stateVarOption, 1);
  EXPECT_EQ(s.window.display, PlotDisplaySwitches{});
  EXPECT_EQ(s.run.operPointOnly, 0);
  EXPECT_EQ(s.run.autoScaleRanges, 0);
  EXPECT_EQ(s.runOption, 3);
  EXPECT_EQ(MakeLimitsOptWord(s, kAnalysisTransient, FileVersion(7, 0)), 0x40u | 0x400u);
  EXPECT_EQ(MakeLimitsOptWord(s, kAnalysisTransient, FileVersion(8, 0)), 0x40u);

  AnalysisSettings ac;
  ApplyLimitsOptWord(ac, kAnalysisAC, 0x2000 | 0x200 | 0xC00 | 0x10000);
  EXPECT_EQ(ac.sweepType, 2);
  EXPECT_EQ(ac.runOption, 2);
  EXPECT_EQ(ac.stateVarOption, 1);  // Read wins over Leave
  EXPECT_EQ(ac.window.display.baseLine, 1);
  // The word given had 0xC00, both bits of the state variable option. The model can hold one
  // choice, so 0x400 comes back alone and 0x800 is gone.
  EXPECT_EQ(MakeLimitsOptWord(ac, kAnalysisAC, FileVersion(7, 0)), 0x2000u | 0x200u | 0x400u | 0x10000u);
}

TEST_F(CircuitFileTest, PaneSlotsOutsideTheTablesAreIgnored) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1});
  // The first row value stands before any Analysis line and has no window to go to. Rows 0 to 3
  // and tabs 0 to 15 exist; row 4 and tab 16 lie just outside and are passed over without refusing
  // the file.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "p.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n[Pane]\r\nSplitterRow 0=9\r\n"
                                        "Analysis=AC\r\nSplitterRow 0=300\r\nSplitterRow 3=120\r\nSplitterRow 4=1\r\n"
                                        "FirstTab 15=2\r\nFirstTab 16=7\r\nCurrentPage 2=\"Bode\"\r\n"
                                        "Analysis=Bogus\r\nsplittercol 1=55\r\n",
                                        kOpenQuiet),
            0);
  const PaneState& ac = doc->Analysis(1)->pane;
  EXPECT_EQ(ac.splitterRow[0], 300u);
  EXPECT_EQ(ac.splitterRow[3], 120u);
  EXPECT_EQ(ac.firstTab[15], 2);
  EXPECT_EQ(ac.currentPage[2], "Bode");
  EXPECT_EQ(ac.splitterCol[1], 55u);  // an unknown keyword keeps the selection
  EXPECT_EQ(doc->Analysis(0)->pane, PaneState{});

  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(now.find("[Pane]\r\nAnalysis=AC\r\nSplitterRow 0=300\r\nCurrentPage 2=\"Bode\"\r\nFirstTab 15=2\r\n"), std::string::npos)
      << "a zero row ends the list";
  EXPECT_EQ(Save(doc.get(), FileVersion(8, 1)).find("[Pane]"), std::string::npos);
  DocPtr back = WithAnalyses(NewCircuit(), {0, 1});
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "b.cir", now, kOpenQuiet), 0);
  // Writing stops at the first row or column that is 0. Row 3 and column 1 have zeros before them,
  // so they are lost in the round trip, and the expected state is the loaded one without these
  // two.
  PaneState expected = ac;
  expected.splitterRow[3] = 0;
  expected.splitterCol[1] = 0;
  EXPECT_EQ(back->Analysis(1)->pane, expected);
}

TEST_F(CircuitFileTest, AnalysisWindowSectionsByVersionAndKind) {
  // Puts the header of the wanted version before the body, so the same section can be tried in
  // several versions.
  auto load = [](CCirDoc* doc, const std::string& version, const std::string& body) {
    return LoadCircuitDocumentFromText(doc, "a.cir", "[Main]\r\nFileType=CIR\r\nVersion=" + version + "\r\n" + body,
                                       kOpenQuiet);
  };
  // [Distortion] is read from 9.0 files only.
  const std::string distortion = "[Distortion]\r\nTitle=Dist\r\nAutoTitle=No\r\nNumber of Grids X=1\r\n";
  DocPtr seven = WithAnalyses(NewCircuit(), {0, 3});
  // The load succeeds although the section means nothing in this version: its lines are skipped
  // and the window is not marked as having settings.
  ASSERT_EQ(load(seven.get(), "7.00", distortion), 0);
  EXPECT_EQ(seven->Analysis(3)->settingsPresent, 0);
  DocPtr nine = WithAnalyses(NewCircuit(), {0, 3});
  ASSERT_EQ(load(nine.get(), "9.00", distortion), 0);
  const AnalysisSettings& dist = *nine->Analysis(3);
  EXPECT_EQ(dist.settingsPresent, 1);
  EXPECT_EQ(dist.window.title, "Dist");
  EXPECT_EQ(dist.window.gridsX, 2);        // at least two grids
  EXPECT_EQ(dist.fft.nPts, "8192");        // empty texts get their defaults
  EXPECT_EQ(dist.fft.autoScaleHarmonics, "10");

  // An AC window that was never used is written only for old targets.
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1, 5});
  doc->Analysis(0)->settingsPresent = 1;
  // The AC window exists but holds no settings of its own. Old targets get its section regardless,
  // while the current one leaves it out.
  EXPECT_EQ(Save(doc.get(), kCircuitVersionCurrent).find("[AC]\r\n"), std::string::npos);
  EXPECT_NE(Save(doc.get(), FileVersion(7, 0)).find("[AC]\r\n"), std::string::npos);

  // "Wav Range" is read but never written; both "Margin Text" lines survive.
  ASSERT_EQ(load(doc.get(), "11.01",
                 "[Transient]\r\nWav Range=2.5\r\nWav SampleRate=44100\r\nGrid Weight=3\r\n"
                 "[Stability]\r\nMargin Text=True\r\nMargin Text=Height=-17 FStyle=0 Color=#000000 Name=\"Arial\"\r\n"
                 "Margin Line=True\r\n"),
            0);
  EXPECT_DOUBLE_EQ(doc->Analysis(0)->wavRange, 2.5);
  EXPECT_EQ(doc->Analysis(0)->window.gridWeight, 3);
  const AnalysisSettings& stab = *doc->Analysis(5);
  EXPECT_EQ(stab.window.marginText, 1);
  EXPECT_EQ(stab.window.marginTextFont.height, -17);
  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_EQ(now.find("Wav Range"), std::string::npos);
  EXPECT_NE(now.find("Wav SampleRate=44100"), std::string::npos);
  DocPtr back = WithAnalyses(NewCircuit(), {0, 5});
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "b.cir", now, kOpenQuiet), 0);
  EXPECT_EQ(back->Analysis(5)->window.marginText, 1);
  EXPECT_EQ(back->Analysis(5)->window.marginTextFont.height, -17);
  EXPECT_EQ(back->Analysis(5)->window.marginLine, 1);
  EXPECT_EQ(back->Analysis(0)->wavSampleRate, 44100u);
  EXPECT_EQ(back->Analysis(0)->window.gridWeight, 3);

  // Old files: weight 1 with patterns 1-4 become 6-9.
  DocPtr old = WithAnalyses(NewCircuit(), {0});
  ASSERT_EQ(load(old.get(), "7.00", "[Transient]\r\nGrid Weight=1\r\nGrid Pattern=Dot\r\n"), 0);
  // Patterns of the thin lines moved up by 5, so Dot goes from 2 to 7. The rule needs both the old
  // version and the weight of 1.
  EXPECT_EQ(old->Analysis(0)->window.gridPattern, 7);  // Dot -> Dot6
}

TEST_F(CircuitFileTest, PlotPagesFollowTheirWindow) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1});
  // The first page names no analysis and comes before any window, so it has nowhere to go.
  // Height_20 lies outside the table and is ignored, while the page it stands in is kept.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "p.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n[APage]\r\nName=\"lost\"\r\n"
                                        "[Transient]\r\n[APage]\r\nAnalysis=Transient\r\nName=\"Main\"\r\n"
                                        "Height_0=0.25\r\nHeight_20=9\r\n[APage]\r\nAnalysis=AC\r\nName=\"Bode\"\r\n"
                                        "PrintPreview=On,1,2,3,4\r\n",
                                        kOpenQuiet),
            0);
  const AnalysisSettings& tran = *doc->Analysis(0);
  ASSERT_EQ(tran.pages.size(), 1u);  // the page before any window was skipped
  EXPECT_DOUBLE_EQ(tran.pages[0].heights[0], 0.25);
  const AnalysisSettings& ac = *doc->Analysis(1);
  ASSERT_EQ(ac.pages.size(), 1u);
  EXPECT_EQ(ac.pages[0].name, "Bode");
  EXPECT_EQ(ac.pages[0].printPreview.on, 1);
  EXPECT_DOUBLE_EQ(ac.pages[0].printPreview.values[3], 4);

  // The transient window was marked by its own section in the file. The AC window had just a page,
  // so it is marked here to have that page written.
  doc->Analysis(1)->settingsPresent = 1;
  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(now.find("[APage]\r\nAnalysis=AC\r\nName=\"Bode\"\r\n"), std::string::npos);
  EXPECT_NE(now.find("Height_0=0.25\r\n"), std::string::npos);
  // Pages came before their pane heights: 10.1 files have the pages without heights, and 8.1 files
  // have no pages at all.
  EXPECT_EQ(Save(doc.get(), FileVersion(10, 1)).find("Height_0"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(8, 1)).find("[APage]"), std::string::npos);
  DocPtr back = WithAnalyses(NewCircuit(), {0, 1});
  ASSERT_EQ(LoadCircuitDocumentFromText(back.get(), "b.cir", now, kOpenQuiet), 0);
  EXPECT_EQ(back->Analysis(0)->pages, tran.pages);
  EXPECT_EQ(back->Analysis(1)->pages, ac.pages);
}

TEST_F(CircuitFileTest, OldCommonAnalysisSectionIsSharedByTheWindows) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1, 2});
  // Up to 7.x one section holds the settings of several windows. Keys without a prefix go to all
  // of them, while "T.", "A." and "D." choose the transient, AC or DC window.
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "o.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n[Analysis]\r\nTitle=Common\r\n"
                                        "AutoTitle=No\r\nGrid Weight=1\r\nGrid Pattern=Dash\r\nT.Reduce_Display=3\r\n"
                                        "A.Save_For_Future=Yes\r\nD.PrintPreview=On,1,1,1,1\r\nAnimateWait=Time\r\n",
                                        kOpenQuiet),
            0);
  const AnalysisSettings& tran = *doc->Analysis(0);
  EXPECT_EQ(tran.window.title, "Common");
  EXPECT_EQ(tran.reduceDisplay, 3);
  EXPECT_EQ(tran.animateWait, 2);
  // The same "Dash" line ends up as 1 in the transient window and as 6 in the AC window, so the
  // adjustment of thin patterns differs between them and both values have to be checked.
  EXPECT_EQ(tran.window.gridPattern, 1);
  const AnalysisSettings& ac = *doc->Analysis(1);
  EXPECT_EQ(ac.settingsPresent, 1);
  EXPECT_EQ(ac.saveForFuture, 1);
  EXPECT_EQ(ac.window.title, "Common");
  EXPECT_EQ(ac.window.autoTitle, 0);
  EXPECT_EQ(ac.window.gridPattern, 6);  // Dash drawn as Dash6
  // The DC window had no plot page. One must be made to hold the print preview setting, so the
  // list is checked before its first entry is used.
  ASSERT_FALSE(doc->Analysis(2)->pages.empty());
  EXPECT_EQ(doc->Analysis(2)->pages[0].printPreview.on, 1);

  const std::string v7 = Save(doc.get(), FileVersion(7, 0));
  EXPECT_NE(v7.find("[Analysis]\r\n"), std::string::npos);
  EXPECT_NE(v7.find("T.Reduce_Display=3\r\n"), std::string::npos);
  // The word "Time" was read, but the number 2 is written for this target.
  EXPECT_NE(v7.find("AnimateWait=2\r\n"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), kCircuitVersionCurrent).find("[Analysis]"), std::string::npos);
}

TEST_F(CircuitFileTest, WatchListsKeepTheirGapsAndFollowTheTarget) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1, 2, 3, 4, 5});
  ASSERT_EQ(LoadCircuitDocumentFromText(
                doc.get(), "w.cir",
                "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n"
                // A single format before any analysis: the 7.x layout, for every analysis.
                "[Watch]\r\nFormat=5E\r\n"
                "[Watch]\r\nAnalysis=AC\r\nFormat=4\r\nExpr[5]=V(OUT)\r\nExpr[1]=db(v(out))\r\n"
                "ExprPercentWidth=150\r\nShowWin=true\r\n"
                "Window Placement=0,1, -1,-1, -1,-1, 10,20,310,220\r\nExpr[2000000000]=huge\r\nExpr[-1]=neg\r\n"
                "[Watch]\r\nAnalysis=DC\r\nExprPercentWidth=0\r\n",
                kOpenQuiet),
            0);
  const WatchSettings& ac = doc->Analysis(kAnalysisAC)->watch;
  // The list is as long as its highest index plus one, so Expr[5] gives 6 entries with empty ones
  // between. The index of 2000000000 would ask for a huge list and must not be followed.
  ASSERT_EQ(ac.expressions.size(), 6u);  // a damaged or negative index is ignored
  EXPECT_EQ(ac.expressions[1], "db(v(out))");
  EXPECT_EQ(ac.expressions[5], "V(OUT)");
  EXPECT_TRUE(ac.expressions[0].empty());
  // 150 is no possible percentage and neither is the 0 of the DC window; both are replaced by 80.
  EXPECT_EQ(ac.exprPercentWidth, 80);
  EXPECT_EQ(ac.showWin, 1);
  EXPECT_EQ(ac.placement.length, kWindowPlacementLength);
  EXPECT_EQ(ac.placement.right, 310);
  EXPECT_STREQ(ac.format.text, "4");
  // The format given before any analysis reached this window too. In the AC window its own later
  // line replaced it.
  EXPECT_STREQ(doc->Analysis(kAnalysisStability)->watch.format.text, "5E");
  EXPECT_EQ(doc->Analysis(kAnalysisDC)->watch.exprPercentWidth, 80);

  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  // Empty entries are not written, but the others keep their numbers, so the gaps come back when
  // the file is read again.
  EXPECT_NE(now.find("[Watch]\r\nAnalysis=AC\r\nFormat=4\r\nExpr[1]=db(v(out))\r\nExpr[5]=V(OUT)\r\n"
                     "ExprPercentWidth=80\r\nShowWin=True\r\n"
                     "Window Placement=0,1, -1,-1, -1,-1, 10,20,310,220\r\n"),
            std::string::npos)
      << now;
  EXPECT_NE(now.find("Analysis=Stability"), std::string::npos);
  // 10.x writes the analyses up to intermodulation distortion; 7.x one format
  // and the three first analyses; 6.x nothing.
  const std::string ten = Save(doc.get(), FileVersion(10, 0));
  EXPECT_NE(ten.find("[Watch]\r\nAnalysis=ImDistortion"), std::string::npos);
  EXPECT_EQ(ten.find("Analysis=Stability"), std::string::npos);
  const std::string seven = Save(doc.get(), FileVersion(7, 0));
  // The common format has a section of its own at the start, and the sections of the single
  // analyses follow it without a Format line.
  EXPECT_NE(seven.find("[Watch]\r\nFormat=5E\r\n\r\n[Watch]\r\nAnalysis=Transient\r\nExprPercentWidth=80\r\n"), std::string::npos) << seven;
  EXPECT_EQ(seven.find("ShowWin"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(6, 0)).find("[Watch]"), std::string::npos);
}

TEST_F(CircuitFileTest, BreakpointListsReadAsLongAsTheirLongerArray) {
  DocPtr doc = WithAnalyses(NewCircuit(), {0, 1});
  ASSERT_EQ(LoadCircuitDocumentFromText(doc.get(), "b.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n"
                                        "[Breakpoint]\r\nAnalysis=Transient\r\nBP[3]=v(out)>1\r\nCheck[0]=TRUE\r\n"
                                        "[Breakpoint]\r\nAnalysis=AC\r\nBP[0]=mag(v(2))<0.5\r\n",
                                        kOpenQuiet),
            0);
  const BreakpointTexts& tr = doc->Analysis(kAnalysisTransient)->breakpoints;
  // The two arrays are filled by separate keys, BP[3] for a text and Check[0] for a mark. Both are
  // brought to the longer length of 4, so that an index valid for one is valid for the other.
  EXPECT_EQ(tr.texts, (std::vector<std::string>{"", "", "", "v(out)>1"}));
  EXPECT_EQ(tr.checks, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  // Disabled breakpoints keep their texts and write no check.
  const std::string now = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_NE(now.find("[Breakpoint]\r\nAnalysis=Transient\r\nCheck[0]=True\r\nBP[3]=v(out)>1\r\n"), std::string::npos)
      << now;
  // The AC breakpoint is not checked. The empty line and the next heading are part of the search,
  // so a Check line after the text would be noticed.
  EXPECT_NE(now.find("[Breakpoint]\r\nAnalysis=AC\r\nBP[0]=mag(v(2))<0.5\r\n\r\n["), std::string::npos) << now;
}

TEST_F(CircuitFileTest, BusSectionRoundTripsAndRepairsItsValues) {
  DocPtr doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  BusItem* bus = cir.NewBus();
  // 84 is off the grid: version 11 writes it as it is, while version 10 writes 84 / 8 = 10.5
  // rounded up to 11.
  bus->x = 84, bus->y = 160;
  bus->rotation = 3;
  bus->spacing = 2;
  bus->nodePlacement = kBusPlacementBottom;
  bus->wireNodeAlignment = kWireAlignDown;
  bus->displayFlags |= 0x8000;
  bus->showPinMarkers = 1;
  bus->style.disabled = 1;
  ASSERT_EQ(SetBusLineCount(bus, 3), 0);
  cir.SetAttribute(bus, LookupAttributeIndex("LABEL"), "D[0:2]", false);

  const std::string v11 = Save(doc.get(), kCircuitVersionCurrent);
  // The keys are compared as one block, so their order is fixed as well. Enable is the opposite of
  // the disabled flag in the model.
  EXPECT_NE(v11.find("[Bus]\r\nShowPinNames=True\r\nShowPinMarkers=True\r\nEnable=False\r\nPx=84,160\r\nRot=3\r\n"
                     "PinCnt=3\r\nSpacing=2\r\nBusNodePlacement=Bottom\r\nWireNodeAlignment=Down\r\n"),
            std::string::npos)
      << v11;
  EXPECT_NE(Save(doc.get(), FileVersion(10, 0)).find("Enable=False\r\nGrid=11,20\r\n"), std::string::npos);
  EXPECT_EQ(Save(doc.get(), FileVersion(8, 1)).find("[Bus]"), std::string::npos);

  // The checks just above wrote other versions to the same "out.cir". The last of them has no
  // buses at all, so the current version is saved once more before the file is opened.
  Save(doc.get(), kCircuitVersionCurrent);
  DocPtr back = Open(Path("out.cir"));
  ASSERT_TRUE(back);
  auto* read = Nth<BusItem>(back->circuit.items, 0);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->kind, kItemBus);
  EXPECT_EQ(read->x, 84);
  EXPECT_EQ(read->rotation, 3);
  EXPECT_EQ(read->nodeCount, 3);
  EXPECT_EQ(read->spacing, 2);
  EXPECT_EQ(read->nodePlacement, kBusPlacementBottom);
  EXPECT_EQ(read->wireNodeAlignment, kWireAlignDown);
  EXPECT_TRUE(read->displayFlags & 0x8000);
  EXPECT_EQ(read->showPinMarkers, 1);
  EXPECT_EQ(read->style.disabled, 1);
  EXPECT_STREQ(GetAttributeText(read, LookupAttributeIndex("LABEL")), "D[0:2]");

  // Repairs: rotation 8 or more, spacing below 1, negative pages, a grid
  // position outside the drawing area; the spacing is held to its bound.
  int rc = -1;
  // The first bus has faults that can be repaired one by one: x is moved to 80 while y stays at 5
  // * 8 = 40. The second is outside the drawing area in both directions and goes to 80,80; its 0
  // lines are accepted.
  Load("[Bus]\r\nGrid=0,5\r\nRot=9\r\nSpacing=0\r\nPage=-3\r\nPinCnt=8\r\nBusNodePlacement=middle\r\n"
       "[Bus]\r\nPx=-50,400000\r\nSpacing=2000000000\r\nPinCnt=0\r\n",
       kOpenQuiet, &rc, &back);
  ASSERT_EQ(rc, 0);
  read = Nth<BusItem>(back->circuit.items, 0);
  EXPECT_EQ(read->x, 80);
  EXPECT_EQ(read->y, 40);
  EXPECT_EQ(read->rotation, 0);
  EXPECT_EQ(read->spacing, 1);
  EXPECT_EQ(read->place.page, 0);
  EXPECT_EQ(read->nodeCount, 8);
  // Eight lines one step apart, the bus point in the middle: (7 / 2) along.
  const GridPoint64 middle = read->GetPinOffsetUnrotated(-1);
  EXPECT_EQ(middle.x, 2);
  EXPECT_EQ(middle.y, 3);
  read = Nth<BusItem>(back->circuit.items, 1);
  EXPECT_EQ(read->x, 80);
  EXPECT_EQ(read->y, 80);
  EXPECT_EQ(read->spacing, kMaxBusSpacing);
  EXPECT_EQ(read->nodeCount, 0);

  // A line count no bus can have refuses the file with its line.
  for (const char* body : {"[Bus]\r\nPinCnt=-1\r\n", "[Bus]\r\nPinCnt=2000000000\r\n"}) {
    host_.dialogs.clear();
    Load(body, 0, &rc, &back);
    EXPECT_EQ(rc, kErrAlreadyReported) << body;
    EXPECT_FALSE(back) << body;
    EXPECT_TRUE(MessageSaid("line")) << body;
  }
  // Before 9.0 a file has no buses: the section's lines are skipped.
  const std::string old = Write("old.cir", "[Main]\r\nFileType=CIR\r\nVersion=8.00\r\n[Bus]\r\nPx=80,80\r\nPinCnt=2\r\n");
  back = Open(old);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->circuit.items.count, 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A file cut short opens with what it holds and says what it lost: the
// drawing items and grid texts its [Main] counts beyond those read, or a
// last line without its line end.
TEST_F(CircuitFileTest, FileCutShortSaysWhatItLost) {
  DocPtr doc = NewCircuit();
  // Three parts at different places, each written as its own [Comp] section. A cut at the start of
  // the second leaves one of the three counted in [Main], which gives the 2 missing items of the
  // expected message.
  for (int x : {16, 48, 80}) {
    ComponentItem* part = doc->circuit.NewComponent();
    part->definition = resistor_;
    part->x = x;
    part->y = 16;
  }
  const std::string whole = Save(doc.get(), kCircuitVersionCurrent);
  ASSERT_NE(whole.find("NLCnt=3\r\n"), std::string::npos);
  // The second search starts one character after the first heading, otherwise it would find that
  // one again.
  const std::size_t second = whole.find("[Comp]", whole.find("[Comp]") + 1);
  ASSERT_NE(second, std::string::npos);
  // The cuts separate the two signs of damage. At the start of a section items are missing but the
  // last line is complete; 3 characters further both are true; 3 characters before the end takes
  // the final line end and one more character, so all items are there and just the last line is
  // broken.
  const struct {
    std::size_t length;
    std::uint32_t flags;
    const char* said;  // null: nothing said
  } kCases[] = {
      {whole.size(), 0, nullptr},
      {second, 0, "2 of its 3 drawing items are missing."},
      {second + 3, 0,
       "2 of its 3 drawing items are missing, and it ends inside a line (what followed is missing)."},
      {whole.size() - 3, 0, "cut short: it ends inside a line (what followed is missing)."},
      {second, kOpenQuiet, nullptr},
  };
  for (const auto& c : kCases) {
    host_.dialogs.clear();
    int rc = -1;
    DocPtr read = Open(Write("cut.cir", whole.substr(0, c.length)), c.flags, &rc);
    // The load succeeds in each case. What could be read is given to the user and the loss is a
    // message, not an error code, so a quiet load gives no hint of it.
    ASSERT_EQ(rc, 0) << c.length;
    ASSERT_TRUE(read);
    const bool said = MessageSaid("is damaged or cut short");
    EXPECT_EQ(said, c.said != nullptr) << c.length;
    if (c.said) {
      EXPECT_TRUE(MessageSaid(c.said)) << c.said;
      // The message must name the file, since several may be opened one after another.
      EXPECT_TRUE(MessageSaid(Path("cut.cir").c_str()));
    }
  }
}

}  // namespace
}  // namespace orvx
