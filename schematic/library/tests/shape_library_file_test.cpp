/*
 * Exercises the text form of shape libraries and the shape sections that circuit files carry.
 * Library text goes to a scratch folder, is loaded through the shared lists, and is saved to a
 * string that can be loaded again. Single records are read straight from memory, with the version
 * set by hand. The import tests take a shape from a circuit section into import.shp, and save an
 * import library that must then load on its own. Messages go to a recorder, since a load can
 * succeed and still report a loss.
 */
#include "schematic/library/shape_library_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "core/profile/fill_table.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_circuit_sections.h"
#include "schematic/library/shape_circuit_sections.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

using testing::Crlf;
using testing::ScratchFolder;

// The type word is matched without regard to case: both shp and SHP load as shape libraries.
std::string Header(const char* type, const char* version) {
  return std::string("[Main]\nFileType=") + type + "\nVersion=" + version + "\nProgram=Orvane\n";
}

class ShapeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    InstallShapeLibraryFiles();
  }
  void TearDown() override {
    ShapeLibraries().Clear();
    TitleBlockLibraries().Clear();
    SetShapeLibraryFiles(nullptr);
  }
  // The caller can choose the list, as title blocks live in one of their own. The writable flag is
  // left as it is; the test that saves import.shp sets it itself.
  ShapeLibrary& Fresh(const char* name, ShapeLibraryList& list = ShapeLibraries()) {
    return *list.At(list.Add(dir_.Path(name).c_str()));
  }
  // Keeps only the part of the path after the last slash, because the scratch folder adds its own.
  // It therefore suits only libraries that Fresh put directly in that folder.
  int Load(ShapeLibrary& library, const std::string& text) {
    dir_.Write(library.Path().substr(library.Path().rfind('/') + 1), Crlf(text));
    return LoadShapeLibrary(library, library.Path(), true);
  }
  static std::string Written(const ShapeLibrary& library,
                             std::uint32_t version = kShapeLibraryCurrentVersion) {
    std::string text;
    // EXPECT is used because a failing ASSERT returns no value, which does not compile in a
    // function that has one to return.
    EXPECT_EQ(WriteShapeLibraryTo(library, version, &text), 0);
    return text;
  }
  // One shape record read from memory at a version.
  static int ReadRecord(const std::string& lines, std::uint32_t version, ShapeDef& shape) {
    CProfileFile file;
    EXPECT_EQ(file.OpenMemoryText(Crlf(lines)), 0);
    // There is no [Main] section in the lines to take the version from, so it is set by hand,
    // together with the line-break handling that goes with versions below kShapeLibraryVersion101.
    file.version = version;
    file.encodeLineBreaks = version < kShapeLibraryVersion101 ? 1 : 0;
    return ReadShapeDef(file, shape);
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  ScratchFolder dir_;
};

TEST_F(ShapeFileTest, EveryObjectKindAndAttributeSurvivesASaveByteForByte) {
  ShapeLibrary& library = Fresh("all.shp");
  const std::string text = Header("shp", "11.00") +
                           "Count=3\n"
                           "[group]\nName=\"Parts\"\n"
                           "[shapedef]\nName=Inner\nRectangle=0,0,8,8\nBColor=#102030\nFColor=None\n"
                           "[group]\nEnd=\"Parts\"\n"
                           "[shapedef]\nName=Everything\n"
                           "Line=0,0,48,0\nWeight=3\nPattern=DashDot6\nEndPoint=Arrow\nBeginPoint=Diamond\n"
                           "Ellipse=1,2,3,4\nDiamond=1,2,3,4\nPicture=0,0,20,20\n"
                           "PolyClosed=3\nPolyLine=0,0\nPolyLine=10,0\nPolyLine=5,-8\n"
                           "Block=0,0,40,16,0,2\nBlockLine=\"Clock\",0,4\nBlockLine=\"InvClock\",40,12\n"
                           "Arc=0,0,16,16 , 16,8,0,8\n"
                           "Text=\"a \\\\ b\\nline two\"\nTextInfo=1,2,30,12 , 9,4,\"Arial\",2\nTextUp=True\n"
                           "Root=\"Inner\",16,24,5\nRoot=\"Nowhere\",0,0,0\n"
                           "Animated Meter=0,0,32,32\nSeven Segment=0,0,16,24\n"
                           "[shapedef]\nName=Empty\n";
  ASSERT_EQ(Load(library, text), 0);
  ASSERT_EQ(library.Count(), 3);
  const ShapeDef& all = *library.shapes[1];
  // Inner stands between the Name and End lines of the group Parts and gets its id; Everything
  // follows the End and falls back to 0.
  EXPECT_EQ(library.shapes[0]->groupId, 1);
  EXPECT_EQ(all.groupId, 0);
  const ShapeObject& line = all.objects[0];
  EXPECT_EQ(line.weight, 3);
  EXPECT_EQ(line.pattern, 8);
  EXPECT_EQ(line.lineEnds, 0x2 | 0x8000);
  const ShapeObject& poly = all.objects[4];
  EXPECT_EQ(poly.PointCount(), 3);
  EXPECT_EQ(poly.rect.top, -8);  // bounds of the points
  const ShapeObject& block = all.objects[5];
  ASSERT_EQ(block.PinCount(), 2);
  EXPECT_EQ(block.pins[1].style, kPinStyleInvClock);
  const ShapeObject& label = all.objects[7];
  // In the file a doubled backslash stands for one, and a backslash with n for a line break, which
  // becomes CR LF in memory.
  EXPECT_EQ(label.text, "a \\ b\r\nline two");
  EXPECT_EQ(label.font.height, 9);
  EXPECT_EQ(label.textAlign, 2);
  EXPECT_EQ(label.textUp, 1);
  EXPECT_EQ(all.objects[8].rootShape, library.shapes[0].get());
  // A Root whose shape is not found still loads as an object, with a null pointer that code using
  // it has to allow for.
  EXPECT_EQ(all.objects[9].rootShape, nullptr);

  const std::string first = Written(library);
  // An unresolved Root is not written; the rest is as read.
  EXPECT_EQ(first.find("Nowhere"), std::string::npos);
  EXPECT_NE(
      first.find("Text=\"a \\\\ b\\nline two\"\r\nTextInfo=1,2,30,12 , 9,4,\"Arial\",2\r\nTextUp=True\r\n"),
      std::string::npos)
      << first;
  EXPECT_NE(first.find("Block=0,0,40,16,0,2\r\nBlockLine=\"Clock\",0,4\r\n"), std::string::npos);
  EXPECT_NE(
      first.find("Line=0,0,48,0\r\nWeight=3\r\nPattern=DashDot6\r\nEndPoint=Arrow\r\nBeginPoint=Diamond\r\n"),
      std::string::npos);
  ShapeLibrary& again = Fresh("again.shp");
  ASSERT_EQ(Load(again, first), 0);
  // Compared with the first save rather than the input, which still had the unresolved Root. From
  // here on, loading and saving must change nothing.
  EXPECT_EQ(Written(again), first);

  // Older targets: Picture as Rectangle below 11.0; the Text forms.
  const std::string v101 = Written(library, kShapeLibraryVersion101);
  EXPECT_NE(v101.find("Rectangle=0,0,20,20"), std::string::npos);
  EXPECT_EQ(v101.find("Picture="), std::string::npos);
  const std::string v10 = Written(library, kShapeLibraryFirstTextVersion);
  // The first text version has Text and its placement on one line, keeps the backslash single and
  // marks the line break with the byte 0xFE. The alignment 2 is not on that line.
  EXPECT_NE(v10.find("Text=\"a \\ b\xFEline two\",1,2,30,12 , 9,4,\"Arial\"\r\n"), std::string::npos) << v10;
  ShapeLibrary& old = Fresh("old.shp");
  ASSERT_EQ(Load(old, v10), 0);
  EXPECT_EQ(old.shapes[1]->objects[7].text, "a \\ b\r\nline two");
  EXPECT_EQ(old.shapes[1]->objects[3].kind, kKindRectangle);
}

TEST_F(ShapeFileTest, VersionsFileTypesAndTheBinaryDispatch) {
  // Near misses are refused: 10.1 is not taken for 10.01, and 11.01 fails though 11.00 loads.
  const std::pair<const char*, bool> cases[] = {{"10.00", true},  {"10.01", true}, {"11.00", true},
                                                {"11.01", false}, {"10.1", false}, {"9.00", false}};
  for (const auto& [version, loads] : cases) {
    messages_.messages.clear();
    ShapeLibrary& library = Fresh("v.shp");
    const int rc = Load(library, Header("SHP", version) + "[shapedef]\nName=A\n");
    EXPECT_EQ(rc, loads ? 0 : kErrAlreadyReported) << version;
    EXPECT_EQ(messages_.messages.size(), loads ? 0u : 1u) << version;
    ShapeLibraries().Clear();
  }
  // A title-block file is no shape file, and the other way round.
  messages_.messages.clear();
  ShapeLibrary& wrong = Fresh("w.shp");
  EXPECT_EQ(Load(wrong, Header("tbk", "11.00")), kErrAlreadyReported);
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find("w.shp"), std::string::npos) << messages_.messages[0].text;
  ShapeLibrary& block = Fresh("b.tbk", TitleBlockLibraries());
  EXPECT_EQ(Load(block, Header("TBK", "11.00") + "[shapedef]\nName=T\n"), 0);

  // A ".shp" with a binary header goes to the binary reader (not built in:
  // refused as an unsupported version, said once).
  messages_.messages.clear();
  const std::string path = dir_.Path("bin.shp");
  {
    CBinFile out;
    ASSERT_EQ(out.OpenWrite(path.c_str()), 0);
    ASSERT_EQ(out.WriteHeader("SHP", 7), 0);
    out.Close();
  }
  ShapeLibrary& binary = Fresh("bin.shp");
  // Called directly, because Load would write text over the binary file.
  EXPECT_EQ(LoadShapeLibrary(binary, path, true), kErrAlreadyReported);
  EXPECT_EQ(messages_.messages.size(), 1u);
}

TEST_F(ShapeFileTest, DamagedRecordsReadSafely) {
  struct Case {
    const char* lines;
    std::uint32_t version;
    int result;
    // Includes the damaged object itself: a Line followed by a Block with count -1 gives 2.
    int objects;
  };
  // In the short polygon, the Line line ends the list and is used up by it, so the record holds
  // the polygon and the Ellipse: 2 objects, not 3.
  const Case cases[] = {
      // Attributes with no object, or for an object that is no Text, change nothing.
      {"TEXTINFO=1,2,3,4 , 5,6,\"Arial\"\nTextUp=True\nWeight=2\nRectangle=0,0,1,1\nTextInfo=9,9,9,9\n",
       0xb0000, 0, 1},
      {"Rectangle=0,0,1,1\nPattern=Wiggly\n", 0xb0000, 0, 1},
      // Counts outside 0..32767 end the record as damaged; what came before stays.
      {"Line=0,0,1,1\nBlock=0,0,4,4,0,-1\n", 0xb0000, kBadStringLength, 2},
      {"PolyOpen=40000\nPolyLine=1,1\n", 0xb0000, kBadStringLength, 1},
      // A short list stops at the next key, whose line is lost.
      {"polyclosed=3\npolyline=5,6\nLine=0,0,9,9\nEllipse=1,1,2,2\n", 0xb0000, 0, 2},
      {"Block=0,0,4,4,0,3\nBlockLine=\"Bogus\",7,8\n", 0xb0000, 0, 1},
  };
  for (const Case& c : cases) {
    ShapeDef shape;
    EXPECT_EQ(ReadRecord(c.lines, c.version, shape), c.result) << c.lines;
    EXPECT_EQ(shape.ObjectCount(), c.objects) << c.lines;
  }
  ShapeDef text;
  ReadRecord("TextInfo=1,2,3,4 , 5,6,\"Arial\"\nRectangle=0,0,1,1\nTextInfo=9,9,9,9\n", 0xb0000, text);
  // The counts above cannot show a stray TextInfo overwriting the rectangle; its right side
  // staying 1 and not 9 does.
  EXPECT_EQ(text.objects[0].rect.right, 1);
  ShapeDef pattern;
  ReadRecord("Rectangle=0,0,1,1\nPattern=Dot\nPattern=Wiggly\n", 0xb0000, pattern);
  // The unknown word keeps the value set by Dot instead of putting a default back.
  EXPECT_EQ(pattern.objects[0].pattern, 2);
  // Unread list entries are zero; an unknown style word leaves the style.
  ShapeDef shortList;
  ReadRecord("polyclosed=3\npolyline=5,6\nLine=0,0,9,9\n", 0xb0000, shortList);
  // The list has the 3 entries announced, of which only the first was read.
  EXPECT_EQ(shortList.objects[0].points[1], (ShapePoint{0, 0}));
  ShapeDef bogus;
  ReadRecord("Block=0,0,4,4,0,3\nBlockLine=\"Bogus\",7,8\n", 0xb0000, bogus);
  EXPECT_EQ(bogus.objects[0].pins[0].style, kPinStyleNone);
  EXPECT_EQ(bogus.objects[0].pins[0].x, 7);
  EXPECT_EQ(bogus.objects[0].pins[2].x, 0);
  // Fills of outlines in files before 10.0 depend on ",SOLID".
  ShapeDef old;
  // Below 10.0 a plain PolyClosed is an outline and only the added SOLID fills it; at 0xa0000 the
  // plain form is filled.
  ReadRecord("PolyClosed=1,SOLID\nPolyLine=1,1\nPolyClosed=1\nPolyLine=1,1\nRectangle=0,0,1,1\n", 0x90000,
             old);
  EXPECT_EQ(old.objects[0].fColor, kDefaultColour);
  EXPECT_EQ(old.objects[1].fColor, kNoColour);
  EXPECT_TRUE(old.oldFormat);
  ShapeDef current;
  ReadRecord("PolyClosed=1\nPolyLine=1,1\n", 0xa0000, current);
  EXPECT_EQ(current.objects[0].fColor, kDefaultColour);
  // Lines of any length are read whole.
  ShapeDef longText;
  const std::string words(1000, 'w');
  ReadRecord("Text=\"" + words + "\"\nTextInfo=0,0,1,1 , 8,0,\"Arial\"\n", 0xb0000, longText);
  EXPECT_EQ(longText.objects[0].text, words);
  // The TextInfo after the long line still reaches its Text, so the line was not split into
  // pieces.
  EXPECT_EQ(longText.objects[0].font.height, 8);
}

TEST_F(ShapeFileTest, SavedImportLibrariesHoldTheShapesTheirRootsDraw) {
  ShapeLibrary& known = Fresh("known.shp");
  ShapeDef* inner = known.AddShape("Inner");
  AddShapeObject(*inner, kKindLine)->rect = {0, 0, 8, 0};
  ShapeLibrary& imports = Fresh("import.shp");
  imports.header.writable = 1;
  ShapeDef* outer = imports.AddShape("Outer");
  ShapeObject* root = AddShapeObject(*outer, kKindRoot);
  root->rootName = "Inner";
  // The Root draws a shape of another library here, which works in memory but would leave
  // import.shp naming a shape it does not hold.
  root->rootShape = inner;
  SectionFileContext file;
  file.workIndexes[0] = 1;
  SaveImportLibraries(file);
  // The drawn shape came in; the Root now draws the library's own copy, and
  // the bounds were settled before the file was written.
  ASSERT_EQ(imports.Count(), 2);
  EXPECT_EQ(imports.shapes[1]->name, "Inner");
  EXPECT_EQ(imports.shapes[0]->objects[0].rootShape, imports.shapes[1].get());
  EXPECT_FALSE(imports.shapes[0]->boundsDirty);
  ShapeLibrary back;
  ASSERT_EQ(LoadShapeLibrary(back, imports.Path(), true), 0);
  EXPECT_EQ(back.Count(), 2);
}

TEST_F(ShapeFileTest, CircuitShapeSectionsImportUnknownShapesOnly) {
  ShapeLibrary& library = Fresh("known.shp");
  library.AddShape("Known");
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  SectionFileContext file;
  // The text begins behind the head of the first section. The test reads nothing between the two
  // calls, so the first has to leave the file where the second can go on with New.
  ASSERT_EQ(file.OpenMemoryText(Crlf("Name=Known\nLine=0,0,1,1\n[shapedef]\nName=New\nLine=0,0,2,2\n"
                                     "Root=\"Known\",0,0,0\n[x]\n")),
            0);
  file.version = 0xb0000;
  // The last argument chooses the direction: true reads a section; false, as in the next test,
  // writes.
  EXPECT_EQ(ReadWriteShapeDefSection(file, true, true), 0);
  EXPECT_EQ(ShapeLibraries().Count(), 1);  // a known name adds nothing
  EXPECT_EQ(ReadWriteShapeDefSection(file, true, true), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 2);
  const ShapeLibrary& imported = *ShapeLibraries().At(1);
  EXPECT_EQ(imported.Path(), ProgramFolderPath("import.shp"));
  ASSERT_EQ(imported.Count(), 1);
  // The imported shape's Root points into known.shp. Such a link across libraries is what
  // SaveImportLibraries settles by copying the drawn shape in.
  EXPECT_EQ(imported.shapes[0]->objects[1].rootShape, library.shapes[0].get());
  EXPECT_EQ(file.shapeNames, std::vector<std::string>{"New"});
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_EQ(host.errorWindow[0].text, "Added shape New to import.shp");
  const ComponentGroup* group = imported.rootGroup.FindById(imported.shapes[0]->groupId);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text, "LTSPICE");
}

TEST_F(ShapeFileTest, CircuitFilesCarryTheShapesTheirPartsUse) {
  ShapeLibrary& library = Fresh("used.shp");
  ShapeDef* inner = library.AddShape("Inner");
  AddShapeObject(*inner, kKindLine)->rect = {0, 0, 8, 0};
  ShapeDef* outer = library.AddShape("Outer");
  library.AddShape("Unused");
  // The part uses only Outer; Inner gets into the file through this Root, and Unused stays out.
  ShapeObject* root = AddShapeObject(*outer, kKindRoot);
  root->rootName = "Inner";
  root->rootShape = inner;
  // Declared before circuit and so destroyed after it, as the part in the circuit keeps a plain
  // pointer to it.
  ComponentDef def;
  def.shape = outer;
  CCirThread circuit;
  auto* part = static_cast<ComponentItem*>(circuit.NewItem(kItemComponent));
  ASSERT_NE(part, nullptr);
  part->definition = &def;
  part->place.macroInstance = 1;
  part->place.section = circuit.GetActiveSectionIndex();
  std::string text;
  SectionFileContext file;
  ASSERT_EQ(file.OpenStringSink(&text), 0);
  file.circuit = &circuit;
  file.version = 0xb0000;
  EXPECT_EQ(ReadWriteShapeDefSection(file, true, false), 0);
  file.Close();
  EXPECT_EQ(
      text,
      "[shapedef]\r\nName=Inner\r\nLine=0,0,8,0\r\n\r\n[shapedef]\r\nName=Outer\r\nRoot=\"Inner\",0,0,0\r\n");
  // The marks sit in the shapes themselves, which outlive the write, so one left set would still
  // be there at the next.
  EXPECT_EQ(inner->usedMark, 0);  // marks cleared again
  // Files older than 7.0 carry no shapes.
  std::string old;
  SectionFileContext oldFile;
  ASSERT_EQ(oldFile.OpenStringSink(&old), 0);
  oldFile.circuit = &circuit;
  oldFile.version = 0x60000;
  EXPECT_EQ(ReadWriteShapeDefSection(oldFile, true, false), 0);
  EXPECT_EQ(old, "");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A library cut short loads what it holds and says what it lost: the
// shapes its Count announces beyond those read, and a last shape the file
// ends inside (in a list of points, or inside a line).
TEST_F(ShapeFileTest, LibraryCutShortSaysWhatItLost) {
  const std::string whole =
      Crlf(Header("shp", "11.00") +
           "Count=3\n\n[shapedef]\nName=One\nLine=0,0,8,0\n\n[shapedef]\nName=Two\n"
           "PolyOpen=3\nPolyLine=0,0\nPolyLine=4,4\nPolyLine=8,0\n\n[shapedef]\nName=Three\n"
           "Rectangle=0,0,8,8\n");
  const std::size_t two = whole.find("[shapedef]\r\nName=Two");
  const std::size_t inList = whole.find("PolyLine=4,4");
  // Cut at Two, 1 of 3 shapes is there and complete, so 2 are missing and nothing ends early. Cut
  // in the list, PolyOpen announces 3 points and has one. Without the last 3 bytes the file ends
  // in "Rectangle=0,0,8,", with all 3 shapes begun.
  const struct {
    std::size_t length;
    int shapes;
    const char* said;  // null: nothing said
  } kCases[] = {
      {whole.size(), 3, nullptr},
      {two, 1, "2 of its 3 shapes are missing."},
      {inList, 2, "1 of its 3 shapes are missing, and the last one read, \"Two\", ends early."},
      {whole.size() - 3, 3, "the last one read, \"Three\", ends early."},
  };
  for (const auto& c : kCases) {
    messages_.messages.clear();
    ShapeLibraries().Clear();
    ShapeLibrary& library = Fresh("cut.shp");
    // Written as it stands, not through Load, so the cut falls exactly at the measured byte.
    dir_.Write("cut.shp", whole.substr(0, c.length));
    // A cut file is no failure: the result is 0 and only the message tells of the loss.
    ASSERT_EQ(LoadShapeLibrary(library, library.Path(), true), 0) << c.length;
    EXPECT_EQ(library.Count(), c.shapes) << c.length;
    ASSERT_EQ(messages_.messages.size(), c.said ? 1u : 0u) << c.length;
    if (!c.said) continue;
    const std::string& text = messages_.messages[0].text;
    EXPECT_NE(text.find(library.Path() + " is damaged or cut short"), std::string::npos) << text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvx
