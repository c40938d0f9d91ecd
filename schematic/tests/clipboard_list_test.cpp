// The named clipboard list's file: what clipboard.dat holds for each kind of
// entry, what a damaged or unusual file reads as, and that the list never
// writes over a file it could not read.
#include "schematic/clipboard_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/folders/folders.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "circuit/image_table.h"
#include "circuit/object_operations.h"
#include "schematic/paste_definitions.h"
#include "schematic/schematic_clipboard.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

// Expected header, up to the line before Count. It is compared as a whole by the tests that check
// a complete file, so any change to a header line the writer emits has to be made here too. The
// lines end in a bare LF because Written strips the CRs first.
constexpr const char* kMain =
    "[Main]\n"
    "FileType=clipboard.dat\n"
    "Version=1.00\n"
    "Program=Orvane\n"
    "CirVersion=11.01\n"
    "Component Version=10.00\n"
    "Shape Version=11.00\n"
    "ORVXVersion=11.2.0.3\n";

// Serializes the entries and hands back the text in LF form, so expected strings can be plain
// literals. The status check is an EXPECT because ASSERT macros cannot be used in a function that
// returns a value; after a failed write the caller goes on with whatever text there is.
std::string Written(const std::vector<ClipboardEntry>& entries) {
  std::string text;
  EXPECT_EQ(WriteClipboardListText(entries, &text), 0);
  // The text form ends lines with CR LF, as the file does on disk.
  std::string lines;
  // Drops each CR wherever it stands, not just at line ends. Checks on this form therefore say
  // nothing about CRs; those are covered by comparing the text that Read gives back.
  for (char c : text)
    if (c != '\r') lines += c;
  return lines;
}

// Hands back just the entries, so tests of damaged input judge a read by what it kept.
std::vector<ClipboardEntry> Read(const std::string& text) {
  std::vector<ClipboardEntry> entries;
  ReadClipboardListText(text, &entries);
  return entries;
}

// Adds nothing to CircuitTest; it exists to give these tests a suite name of their own.
class ClipboardListTest : public CircuitTest {};

TEST_F(ClipboardListTest, TextEntriesAsWritten) {
  // An empty list ends right after the count. With entries, a blank line precedes each [Data]
  // section and none follows the last.
  EXPECT_EQ(Written({}), std::string(kMain) + "Count=0\n");
  EXPECT_TRUE(Read(Written({})).empty());

  // The first entry mixes CR LF and LF breaks in its text and has a break in its name. The name
  // must stay on one line, so its break becomes a space, while the text is split into one Text
  // line per line of content.
  const std::string file = Written({ClipboardEntry::Text("three\nlines", "one\r\ntwo\nthree"),
                                    ClipboardEntry::Text("", ""),
                                    ClipboardEntry::Rtf("rich", "{\\rtf1 bold}\r\n{x}")});
  // An empty name or text is written as the bare key, without an equals sign or quotes. That keeps
  // "present but empty" apart from "absent", which matters on reading.
  EXPECT_EQ(file, std::string(kMain) +
                      "Count=3\n\n"
                      "[Data]\nType=Text\nName=\"three lines\"\n"
                      "Text=\"one\"\nText=\"two\"\nText=\"three\"\n\n"
                      "[Data]\nType=Text\nName\nText\n\n"
                      "[Data]\nType=RTF\nName=\"rich\"\nRTF=\"{\\rtf1 bold}\"\nRTF=\"{x}\"\n");
  const std::vector<ClipboardEntry> back = Read(file);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].name, "three lines");
  // Lines are joined with CR LF on reading, so the lone LF before "three" does not survive the
  // round trip: "two\nthree" comes back as "two\r\nthree".
  EXPECT_EQ(*back[0].text, "one\r\ntwo\r\nthree");
  EXPECT_EQ(back[1].kind, kClipText);
  // The bare Text key must yield an empty string rather than no value. An entry without any
  // content is dropped by the reader, so losing this difference would lose the entry.
  ASSERT_TRUE(back[1].text.has_value());
  EXPECT_EQ(*back[1].text, "");
  EXPECT_EQ(back[2].kind, kClipRtf);
  EXPECT_EQ(*back[2].text, "{\\rtf1 bold}\r\n{x}");
}

TEST_F(ClipboardListTest, CountsKindsAndStrayObjectsInAFile) {
  // The second entry spells its type in lower case and there are no blank lines between the
  // sections; neither may cost an entry.
  const std::string data = "[Data]\nType=Text\nName=\"a\"\nText=\"1\"\n[Data]\nType=text\nName=\"b\"\nText=\"2\"\n";
  // The count is a hint: smaller, larger, absurd or missing, every entry read
  // is kept and no empty entry is left.
  for (const char* count : {"Count=1\n", "Count=9\n", "Count=2000000000\n", "Count=-5\n", ""}) {
    // Names the count line in a failure message, since all five rounds fail at the same source
    // line.
    SCOPED_TRACE(count);
    const auto entries = Read(std::string("[Main]\n") + count + data);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "b");
  }
  // The [Main] section itself may be missing as well.
  EXPECT_EQ(Read(data).size(), 2u);
  // Objects after a Text entry belong to no Circuit entry: dropped.
  const auto mixed = Read("[Data]\nType=Text\nName=\"t\"\nText=\"x\"\n[Wire]\nP1=1,1\nP2=5,1\n");
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].kind, kClipText);
  // Unknown kinds and entries without content are not stored.
  EXPECT_TRUE(Read("[Data]\nType=Picture\nName=\"p\"\nText=\"x\"\n[Data]\nType=Text\nName=\"n\"\n").empty());

  // Reading accepts "Distortion" for the kind that TypeName writes as "HmDistortion", so files
  // using either wording have to be kept readable. Case is ignored, and a type that is not known
  // gives 0, which the reader treats as an entry to skip.
  EXPECT_EQ(KindFromTypeName("Limits Distortion"), AnalysisKindBit(3));
  EXPECT_EQ(KindFromTypeName("limits transient"), 8);
  EXPECT_EQ(KindFromTypeName("Limits DynamicAC"), 0);
  EXPECT_EQ(ClipboardEntry::Text("", "").TypeName(false), "Text");
  ClipboardEntry limits;
  limits.kind = AnalysisKindBit(3);
  EXPECT_EQ(limits.TypeName(false), "Limits HmDistortion");
}

TEST_F(ClipboardListTest, CircuitEntryKeepsItsObjects) {
  testing_support::DocPtr doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  b.Wire(1, 1, 5, 1);
  b.Label("hello", 2, 3);
  b.Wire(5, 1, 5, 6);
  b.Bus(9, 9, {"D0", "D1"});
  // The title block is created directly on the circuit and its fields filled in by hand; it stands
  // for the objects saved under [Object].
  GraphicObjectItem* title = doc->circuit.NewGraphicObject();
  title->objectType = kObjectTitleBlock;
  title->x = 0, title->y = 0, title->endX = 100, title->endY = 48;
  // Items and grid texts are passed as two lists because the circuit keeps them apart. The same
  // split shows in the counts after reading.
  const std::string file =
      Written({ClipboardEntry::Circuit("frag", doc->circuit.items, doc->circuit.gridTexts)});
  EXPECT_NE(file.find("[Bus]"), std::string::npos) << file;
  EXPECT_NE(file.find("[Object]"), std::string::npos) << file;
  EXPECT_NE(file.find("[Data]\nType=Circuit\nName=\"frag\"\n"), std::string::npos);
  EXPECT_NE(file.find("[Wire]"), std::string::npos);
  EXPECT_NE(file.find("hello"), std::string::npos);
  // A text entry is added behind the circuit's objects to check that a new [Data] line ends the
  // run of objects and that the entry after it is read in full.
  const auto back = Read(file + "[Data]\nType=Text\nName=\"after\"\nText=\"x\"\n");
  ASSERT_EQ(back.size(), 2u);
  ASSERT_NE(back[0].circuit, nullptr);
  // Two wires, the bus and the title block. The label is not among them; it is counted in texts.
  ASSERT_EQ(back[0].circuit->items.count, 4);
  int buses = 0, titles = 0;
  for (const CNode* n = back[0].circuit->items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    buses += item->kind == kItemBus;
    // The kind test has to come first: the cast to GraphicObjectItem is valid just for items of
    // that kind, and && keeps it from being evaluated for the others.
    titles += item->kind == kItemGraphicObject &&
              static_cast<const GraphicObjectItem*>(item)->objectType == kObjectTitleBlock;
  }
  EXPECT_EQ(buses, 1);
  EXPECT_EQ(titles, 1);
  ASSERT_EQ(back[0].circuit->texts.count, 1);
  const auto* text = static_cast<const GridTextItem*>(back[0].circuit->texts.head);
  EXPECT_STREQ(text->block.text, "hello");
  // A text read from the list carries the list's own source index in its place.
  EXPECT_EQ(text->place.fileIndex, ClipboardListSourceIndex());
  EXPECT_EQ(back[1].name, "after");
  // A copy of the entry owns its own objects.
  ClipboardEntry copy = back[0];
  EXPECT_NE(copy.circuit->items.head, back[0].circuit->items.head);
  EXPECT_EQ(copy.circuit->items.count, 4);
}

// A default name is made of the first three words joined by single spaces, whatever white space
// separated them. In the first case the leading blanks go, the line break turns into a space and
// "fourth" is cut off; white space alone gives an empty name.
TEST_F(ClipboardListTest, DefaultNames) {
  EXPECT_EQ(DefaultEntryName("  first second\nthird fourth"), "first second third");
  EXPECT_EQ(DefaultEntryName("one"), "one");
  EXPECT_EQ(DefaultEntryName("a\r\nb"), "a b");
  EXPECT_EQ(DefaultEntryName(" \t\n"), "");
}

TEST_F(ClipboardListTest, NeverWritesOverAFileItCouldNotRead) {
  testing::ScratchFolder dir;
  // A reference to the shared list, so each assignment of a fresh ClipboardList below resets the
  // object that the load, append and save functions work on.
  ClipboardList& list = TheClipboardList();
  list = ClipboardList();
  // Set before loading, and again after each reset, so that load and save work in the scratch
  // folder.
  list.path = dir.Path("clipboard.dat");
  // Missing: loaded empty, and the first save makes the file.
  LoadClipboardList();
  EXPECT_TRUE(list.loaded);
  AppendClipboardEntry(ClipboardEntry::Text("kept", "text"));
  ASSERT_EQ(SaveClipboardList(), 0);
  EXPECT_NE(testing::ReadBytes(list.path).find("Name=\"kept\""), std::string::npos);

  // Unreadable: not loaded, nothing saved, the file as it was.
  list = ClipboardList();
  list.path = dir.Path("clipboard.dat");
  ::chmod(list.path.c_str(), 0);
  // A process running as root can read the file despite mode 0. The unreadable case cannot be
  // produced then, and the block is skipped instead of failing.
  if (::access(list.path.c_str(), R_OK) != 0) {
    LoadClipboardList();
    EXPECT_FALSE(list.loaded);
    AppendClipboardEntry(ClipboardEntry::Text("new", "x"));
    // Saving reports success although it wrote nothing, so the return value does not tell whether
    // the file was updated; the file's bytes do.
    EXPECT_EQ(SaveClipboardList(), 0);
    ::chmod(list.path.c_str(), 0644);
    EXPECT_EQ(testing::ReadBytes(list.path).find("Name=\"new\""), std::string::npos);
    // Readable again: the file's entries come first, the one added after.
    LoadClipboardList();
    // The second load merges: "kept" comes from the file and goes in front of "new", which was
    // appended while the file could not be read. Replacing the entries in memory would lose the
    // new one.
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "kept");
  }
  ::chmod(list.path.c_str(), 0644);
  // Leaves the shared list empty for whichever test runs next.
  list = ClipboardList();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Copy and Paste on a document without a window: the block lands at the
// paste position, repeated pastes step right across the area, and one that
// would pass the largest drawing position pastes nothing.
TEST_F(ClipboardListTest, PastesCascadeAndStopAtTheLargestPosition) {
  testing_support::DocPtr doc = NewCircuit();
  doc->undoEnabled = 1;
  SchematicBuilder b(doc->circuit);
  DrawingItem* wire = b.Wire(10, 10, 14, 10);
  // The selection is a flag on the item itself, so setting the bit is enough for the copy to pick
  // the wire up.
  wire->style.flags |= kStyleSelected;
  ASSERT_GT(CopySchematicSelection(*doc), 0);
  EXPECT_EQ(ClipboardSource().section, 0);
  PasteArea area;
  // The area is both input and output: a paste reads the position from it and moves it on for the
  // next one.
  area.x = 80, area.y = 160, area.width = 400, area.height = 400;
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  EXPECT_EQ(doc->circuit.items.count, 2);
  // Pasted objects are appended, so the tail is the latest copy. The pointer stays usable after
  // the second paste, which adds another node behind it.
  const auto* first = static_cast<const DrawingItem*>(doc->circuit.items.tail);
  // The wire was copied from 10,10, yet the copy starts exactly at the area's position; the
  // original place does not count.
  EXPECT_EQ(first->x, 80);
  EXPECT_EQ(first->y, 160);
  EXPECT_GT(area.x, 80);
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  EXPECT_GT(static_cast<const DrawingItem*>(doc->circuit.items.tail)->x, first->x);

  // The start itself is still 8 below the limit, so the paste has to look further than the
  // starting point to refuse this.
  area.x = kLargestPastePosition - 8;
  EXPECT_EQ(PasteIntoSchematic(*doc, &area), kMsgPasteTooFar);
  // The original wire and the two earlier copies: the refused paste must not leave part of its
  // block behind.
  EXPECT_EQ(doc->circuit.items.count, 3);
  // The internal clipboard and its source record are shared by all tests in the process. They are
  // emptied so that the next test does not find this wire or its origin.
  InternalClipboard().items->FreeAll();
  InternalClipboard().texts->FreeAll();
  ClipboardSource() = SchematicClipboardSource();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A part copied from one section and pasted into another brings the model
// and the definition it uses (once, under a header naming the source);
// pasted back into its own section it brings nothing.
TEST_F(ClipboardListTest, PasteIntoAnotherSectionBringsDefinitions) {
  testing_support::DocPtr doc = NewCircuit();
  doc->undoEnabled = 1;
  doc->pathName = "/tmp/divider.cir";
  CCirThread& c = doc->circuit;
  // The result is the index the section received. The lines below rely on it being 1.
  ASSERT_EQ(c.InsertMacroSection(1, "Second", false), 1);
  // Four definitions for four cases: a model the part names, a define its value uses, one nothing
  // uses, and one that is used and itself names the part D1.
  CCirThread::SetPageText(c.sections[1].pages[1],
                          ".MODEL DMOD D(IS=1e-14)\r\n.define RVAL 2k\r\n.define UNUSED 1\r\n"
                          ".define IPROBE I(D1)\r\n");
  SchematicBuilder b(c);
  DrawingItem* part = b.Part(b.Def(2, {{0, 0}, {4, 0}}), 10, 10, 0, 1, 0, "D1");
  c.SetAttribute(part, kAttrIdModel, "DMOD", false);
  c.SetAttribute(part, kAttrIdValue, "RVAL*2+IPROBE", false);
  part->style.flags |= kStyleSelected;
  // The copy works on the section in view, so the view must show section 1, where the part is,
  // before copying.
  c.SetCurrentSectionOfView(0, 1);
  ASSERT_GT(CopySchematicSelection(*doc), 0);

  PasteArea area;
  area.transferDefinitions = true;
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  EXPECT_EQ(area.definitionsPasted, 0);  // its own section has them

  c.SetCurrentSectionOfView(0, 0);
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  // DMOD, RVAL and IPROBE. UNUSED is not referred to by the part and stays behind.
  EXPECT_EQ(area.definitionsPasted, 3);
  // The copy took a new name; the definition naming the part names it.
  const std::string copy = GetAttributeText(static_cast<DrawingItem*>(c.items.tail), kAttrIdPart);
  // D1 is still in the circuit, so the copy cannot keep that name.
  ASSERT_NE(copy, "D1");
  // The two kinds of statement go to different pages of the target section: .MODEL to the Models
  // page, .define to the Text page. Each page gets its own header, and the Text page's header does
  // not name a section.
  const std::string models = CCirThread::GetPageText(c.sections[0].pages[c.FindModelsPage(0)]);
  EXPECT_NE(models.find(";**** Pasted from \"/tmp/divider.cir\" Section=\"Second\"\r\n.MODEL DMOD"),
            std::string::npos);
  const std::string text = CCirThread::GetPageText(c.sections[0].pages[c.FindTextPage(0)]);
  EXPECT_NE(text.find(";**** Pasted from \"/tmp/divider.cir\"\r\n.define RVAL 2k"), std::string::npos);
  EXPECT_EQ(text.find("UNUSED"), std::string::npos);
  // IPROBE was I(D1) in the source. Brought over unchanged it would measure the original part
  // instead of the copy, so the part name inside it is replaced.
  EXPECT_NE(text.find(".define IPROBE I(" + copy + ")\r\n"), std::string::npos) << text;
  // A second paste finds them there.
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  EXPECT_EQ(area.definitionsPasted, 0);
  InternalClipboard().items->FreeAll();
  InternalClipboard().texts->FreeAll();
  ClipboardSource() = SchematicClipboardSource();
}

// A name the target defines keeps the target's definition, whichever
// statement defines it there: a .PARAM and a .define of one name clash.
TEST_F(ClipboardListTest, PasteKeepsTheTargetsDefinitionOfAName) {
  testing_support::DocPtr doc = NewCircuit();
  doc->pathName = "/tmp/divider.cir";
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.InsertMacroSection(1, "Second", false), 1);
  CCirThread::SetPageText(c.sections[1].pages[1], ".define RVAL 2k\r\n.define RTOP 3k\r\n");
  // The target has RVAL as a .PARAM with another value, and does not have RTOP.
  CCirThread::SetPageText(c.sections[0].pages[c.FindTextPage(0)], ".PARAM RVAL=5k\r\n");
  SchematicBuilder b(c);
  // The value uses both names, so both are candidates for the transfer and just the clash can hold
  // RVAL back.
  DrawingItem* part = b.Part(b.Def(2, {{0, 0}, {4, 0}}), 10, 10, 0, 1, 0, "R1");
  c.SetAttribute(part, kAttrIdValue, "RVAL+RTOP", false);
  part->style.flags |= kStyleSelected;
  c.SetCurrentSectionOfView(0, 1);
  ASSERT_GT(CopySchematicSelection(*doc), 0);
  c.SetCurrentSectionOfView(0, 0);
  PasteArea area;
  area.transferDefinitions = true;
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  // RTOP alone: RVAL is left out of the count as well as off the page.
  EXPECT_EQ(area.definitionsPasted, 1);
  const std::string text = CCirThread::GetPageText(c.sections[0].pages[c.FindTextPage(0)]);
  EXPECT_NE(text.find(".define RTOP 3k"), std::string::npos) << text;
  // Searches for the whole ".define RVAL", because the name by itself is still on the page in the
  // target's .PARAM line.
  EXPECT_EQ(text.find(".define RVAL"), std::string::npos) << text;
  InternalClipboard().items->FreeAll();
  InternalClipboard().texts->FreeAll();
  ClipboardSource() = SchematicClipboardSource();
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A small fixed table of field names, so that the expected text does not depend on names
// registered elsewhere. Kind 0 has five fields and kind 3 has one; the rest give an empty string.
const char* TestFieldName(int kind, int field) {
  static const char* const names[] = {"TMax", "TStep", "NPts", "Temp", "RetraceRuns"};
  return kind == 0 && field < 5 ? names[field] : (kind == 3 && field == 0 ? "F0" : "");
}

TEST_F(ClipboardListTest, LimitsEntriesAsWritten) {
  // The namer is a shared setting used for writing and reading alike, and is put back to null at
  // the end of the test.
  SetLimitFieldNamer(TestFieldName);
  LimitsSnapshot transient;
  // The index selects the key through the namer: texts[0] becomes TMax and texts[3] becomes Temp.
  // Fields 1, 2 and 4 stay empty and get no line, so Temp follows TMax directly in the file.
  transient.texts[0] = "1u";
  transient.texts[3] = "27";
  transient.stateVar = 3;
  transient.operPointOnly = 1;
  const std::string file = Written({ClipboardEntry::Limits("Limit", transient)});
  // Choices are stored as words, not numbers: stateVar 3 is written as Retrace and flags as True
  // or False. Renaming such a word would break the reading of existing files.
  EXPECT_NE(file.find("[Data]\nType=Limits Transient\nName=\"Limit\"\n\n[Limits]\nAnalysis=Transient\n"
                      "TMax=1u\nTemp=27\nStateVar=Retrace\nRunOption=Normal\nTemperature Type=Linear\n"
                      "Accumulate Plots=False\nIgnoreExprErrors=False\nOperPoint=True\n"
                      "OperPointOnly=True\nAutoScaleRanges=False\nFixedTimeStep=False\nDoPSS=False\n"),
            std::string::npos)
      << file;
  auto back = Read(file);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_NE(back[0].limits, nullptr);
  // The snapshot's own kind is 0 for transient, while the entry's kind is the bit 8. The two
  // numberings must not be mixed.
  EXPECT_EQ(back[0].kind, 8);
  EXPECT_EQ(back[0].limits->texts[3], "27");
  EXPECT_EQ(back[0].limits->stateVar, 3);
  EXPECT_EQ(back[0].limits->operPointOnly, 1);

  // The sweep, temperature and run-option types travel with the texts.
  LimitsSnapshot dc;
  dc.kind = 2;
  dc.sweep1Type = 2;
  dc.sweep2Type = 0;
  dc.runOption = 1;
  dc.saveMode = 1;
  dc.temperatureType = 2;
  dc.accumulatePlots = 1;
  const std::string dcFile = Written({ClipboardEntry::Limits("d", dc)});
  // Here sweep1Type 2 gives Log, sweep2Type 0 gives None and runOption 1 gives Save, followed by a
  // SaveMode line. The transient entry above, with RunOption=Normal, has no such line.
  EXPECT_NE(dcFile.find("Sweep1 type=Log\nSweep2 type=None\nStateVar=Zero\nRunOption=Save\nSaveMode=SaveVandI\n"
                        "Temperature Type=Log\nAccumulate Plots=True\n"),
            std::string::npos)
      << dcFile;
  // The operating point keys are not written for this kind, unlike for transient.
  EXPECT_EQ(dcFile.find("OperPoint="), std::string::npos);
  back = Read(dcFile);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_NE(back[0].limits, nullptr);
  EXPECT_EQ(back[0].limits->sweep1Type, 2);
  EXPECT_EQ(back[0].limits->sweep2Type, 0);
  EXPECT_EQ(back[0].limits->runOption, 1);
  EXPECT_EQ(back[0].limits->saveMode, 1);
  EXPECT_EQ(back[0].limits->temperatureType, 2);
  EXPECT_EQ(back[0].limits->accumulatePlots, 1);
  LimitsSnapshot hm;
  hm.kind = 3;
  hm.freqMethod = 2;
  hm.ampMethod = 1;
  // The frequency and amplitude methods are checked by the round trip alone, so their wording in
  // the file is not pinned here.
  back = Read(Written({ClipboardEntry::Limits("h", hm)}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].limits->freqMethod, 2);
  EXPECT_EQ(back[0].limits->ampMethod, 1);

  // The first entry uses the "Distortion" spelling and must still reach kind 3, with F0 mapped
  // back to texts[0]. The second is of a kind the list does not store, and its [Limits] section
  // has to go with it rather than overwrite the entry before.
  back = Read("[Data]\nType=Limits Distortion\nName=\"d\"\n[Limits]\nAnalysis=Distortion\nF0=1k\n"
              "[Data]\nType=Limits DynamicAC\nName=\"x\"\n[Limits]\nAnalysis=DynamicAC\n");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].kind, AnalysisKindBit(3));
  EXPECT_EQ(back[0].limits->kind, 3);
  EXPECT_EQ(back[0].limits->texts[0], "1k");
  SetLimitFieldNamer(nullptr);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(ClipboardListTest, TwoImagesOfOnePictureShareItsBytes) {
  // Twelve bytes, matching the DataSize=12 expected below. The picture is never drawn, so the data
  // need not be a complete image.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 3, 3, 3, 3, 3};
  const int row = AddEmbeddedImage(png, sizeof png, "logo.png", true);
  ASSERT_GE(row, 0);
  std::string file;
  {
    // Each image entry counts as one use of the row for as long as it lives. The inner block
    // destroys the entries, so the count must go from 2 back to 0.
    const std::vector<ClipboardEntry> entries = {ClipboardEntry::Image("one", row, "<group>/pics/logo.png"),
                                                 ClipboardEntry::Image("two", row, "logo.png")};
    EXPECT_EQ(ImageUseCount(row), 2);
    EXPECT_EQ(entries[0].TypeName(true), "Image<png>");
    file = Written(entries);
  }
  // The first entry of a picture carries the data and an ImageID; a later entry of the same
  // picture refers to it through UseImageID. Just the last part of the path is kept, so
  // "<group>/pics/logo.png" is stored as logo.png.
  EXPECT_NE(file.find("Type=Image\nName=\"one\"\nOrgName=logo.png\nImageID=0\nDataSize=12\nData="),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("Name=\"two\"\nOrgName=logo.png\nUseImageID=0\n"), std::string::npos);
  EXPECT_EQ(ImageUseCount(row), 0);
  {
    const auto back = Read(file);
    ASSERT_EQ(back.size(), 2u);
    // Sharing is restored on reading: both entries point to one row with two uses, not to two
    // copies of the bytes.
    EXPECT_EQ(back[0].imageRow, back[1].imageRow);
    EXPECT_EQ(ImageUseCount(back[0].imageRow), 2);
    EXPECT_EQ(ImageBytes(back[0].imageRow), std::vector<unsigned char>(png, png + sizeof png));
  }
  // A size no picture may have leaves the entry out.
  EXPECT_TRUE(Read("[Data]\nType=Image\nName=\"x\"\nDataSize=-4\nData=(ff4)\n").empty());
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Macro parts pasted into another circuit bring the macro sections they
// call, and those the sections' own macro parts call; a macro the source
// declares with a .MACRO statement comes as that statement on one line.
// What the target already has stays as it is.
TEST_F(ClipboardListTest, PastedMacroPartsBringTheirSections) {
  testing_support::DocPtr source = NewCircuit();
  testing_support::DocPtr target = NewCircuit();
  source->pathName = "/tmp/amps.cir";
  CCirThread& from = source->circuit;
  CCirThread& to = target->circuit;
  ASSERT_EQ(from.InsertMacroSection(1, "AMP", false), 1);
  ASSERT_EQ(from.InsertMacroSection(2, "STAGE", false), 2);
  CCirThread::SetPageText(from.sections[1].pages[1], ".define GAIN 10\r\n");
  SchematicBuilder b(from);
  const ComponentDef* macro = b.Def(22, {{0, 0}, {4, 0}});
  DrawingItem* amp = b.Part(macro, 10, 10, 0, 0, 0, "X1");
  // The File attribute ties a macro part to what it calls: here a section name, for X2 a file
  // name.
  from.SetAttribute(amp, kAttrIdFile, "AMP", false);
  DrawingItem* buffer = b.Part(macro, 20, 10, 0, 0, 0, "X2");
  // Leads to the .MACRO BUF statement below, so neither the extension nor the case stands in the
  // way of the match.
  from.SetAttribute(buffer, kAttrIdFile, "buf.mac", false);
  // The statement spans two lines in the label and must arrive on the Models page as the single
  // line ".MACRO BUF buffers.lib".
  GridTextItem* statement = b.Label(".MACRO BUF\r\nbuffers.lib", 30, 30);
  ASSERT_NE(statement, nullptr);
  // Inside AMP: a resistor, and a macro part calling STAGE.
  b.Resistor(4, 4, 0, 1, "R1");
  DrawingItem* inner = b.Part(macro, 8, 4, 0, 1, 0, "X9");
  from.SetAttribute(inner, kAttrIdFile, "STAGE", false);
  b.Resistor(2, 2, 0, 2, "R5");

  // The parts are placed in the target by hand as if just pasted, so the transfer is tested
  // without going through the clipboard.
  SchematicBuilder t(to);
  DrawingItem* p1 = t.Part(macro, 10, 10, 0, 0, 0, "X1");
  to.SetAttribute(p1, kAttrIdFile, "AMP", false);
  DrawingItem* p2 = t.Part(macro, 20, 10, 0, 0, 0, "X2");
  to.SetAttribute(p2, kAttrIdFile, "buf.mac", false);
  const int sections = to.sectionCount;
  int added = 0;
  // Three things are brought: sections AMP and STAGE and the BUF statement. The separate count
  // covers sections alone, hence 2. STAGE is found through X9 inside AMP, not through a pasted
  // part.
  EXPECT_EQ(TransferPastedMacros(*target, *source, 0, {p1, p2}, &added), 3);
  EXPECT_EQ(added, 2);
  ASSERT_EQ(to.sectionCount, sections + 2);
  // Sections are looked up by name because their index in the target need not be the one they had
  // in the source.
  const int ampAt = to.FindSectionByName("AMP", 1), stageAt = to.FindSectionByName("STAGE", 1);
  ASSERT_GE(ampAt, 0);
  ASSERT_GE(stageAt, 0);
  EXPECT_EQ(to.sections[ampAt].Type, kSectionMacro);
  EXPECT_NE(CCirThread::GetPageText(to.sections[ampAt].pages[1]).find(".define GAIN 10"), std::string::npos);
  int inAmp = 0, inStage = 0;
  for (CNode* n = to.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    inAmp += item->place.section == ampAt;
    inStage += item->place.section == stageAt;
  }
  // R1 and X9 in AMP, R5 in STAGE: the sections arrive with their objects, assigned to the new
  // section indexes.
  EXPECT_EQ(inAmp, 2);
  EXPECT_EQ(inStage, 1);
  const std::string models = CCirThread::GetPageText(to.sections[0].pages[to.FindModelsPage(0)]);
  EXPECT_NE(models.find(";**** Pasted from \"/tmp/amps.cir\" Section=\"Main\"\r\n.MACRO BUF buffers.lib\r\n"),
            std::string::npos)
      << models;

  // A second paste finds everything there.
  EXPECT_EQ(TransferPastedMacros(*target, *source, 0, {p1, p2}, &added), 0);
  // The count was 2 before this call, so it is set afresh each time and not added up.
  EXPECT_EQ(added, 0);
  EXPECT_EQ(to.sectionCount, sections + 2);
  // Pasted within one circuit, the sections are its own.
  EXPECT_EQ(TransferPastedMacros(*source, *source, 0, {amp}, &added), 0);

  // A paste whose definitions wrote the header already writes no second.
  testing_support::DocPtr other = NewCircuit();
  SchematicBuilder o(other->circuit);
  DrawingItem* p3 = o.Part(macro, 20, 10, 0, 0, 0, "X2");
  other->circuit.SetAttribute(p3, kAttrIdFile, "buf.mac", false);
  // Tells the transfer that the header is already on the page. The result is then 1, for the BUF
  // statement by itself.
  bool header = true;
  EXPECT_EQ(TransferPastedMacros(*other, *source, 0, {p3}, &added, &header), 1);
  const std::string once = CCirThread::GetPageText(other->circuit.sections[0].pages[other->circuit.FindModelsPage(0)]);
  EXPECT_EQ(once.find(";****"), std::string::npos) << once;
  EXPECT_NE(once.find(".MACRO BUF buffers.lib"), std::string::npos);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Undo of a paste takes back the definition lines it put on the Models and
// Text pages with the pasted objects.
TEST_F(ClipboardListTest, UndoOfAPasteTakesBackItsDefinitions) {
  testing_support::DocPtr doc = NewCircuit();
  doc->undoEnabled = 1;
  doc->pathName = "/tmp/undo.cir";
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.InsertMacroSection(1, "Second", false), 1);
  CCirThread::SetPageText(c.sections[1].pages[1], ".MODEL DMOD D(IS=1e-14)\r\n.define RVAL 2k\r\n");
  SchematicBuilder b(c);
  DrawingItem* part = b.Part(b.Def(2, {{0, 0}, {4, 0}}), 10, 10, 0, 1, 0, "D1");
  c.SetAttribute(part, kAttrIdModel, "DMOD", false);
  c.SetAttribute(part, kAttrIdValue, "RVAL*2", false);
  part->style.flags |= kStyleSelected;
  c.SetCurrentSectionOfView(0, 1);
  ASSERT_GT(CopySchematicSelection(*doc), 0);
  // Page texts are taken after the copy and before the paste, so they are exactly the state that
  // Undo has to restore.
  const std::string models = CCirThread::GetPageText(c.sections[0].pages[c.FindModelsPage(0)]);
  const std::string text = CCirThread::GetPageText(c.sections[0].pages[c.FindTextPage(0)]);
  const int sections = c.sectionCount;

  c.SetCurrentSectionOfView(0, 0);
  PasteArea area;
  area.transferDefinitions = true;
  ASSERT_EQ(PasteIntoSchematic(*doc, &area), 0);
  // DMOD on the Models page and RVAL on the Text page, so both pages have really changed before
  // the undo.
  ASSERT_EQ(area.definitionsPasted, 2);
  // One step must cover the objects and both pages. The texts are compared whole, so a leftover
  // header line would fail the test too.
  doc->Undo();
  EXPECT_EQ(c.sectionCount, sections);
  EXPECT_EQ(CCirThread::GetPageText(c.sections[0].pages[c.FindModelsPage(0)]), models);
  EXPECT_EQ(CCirThread::GetPageText(c.sections[0].pages[c.FindTextPage(0)]), text);
  InternalClipboard().items->FreeAll();
  InternalClipboard().texts->FreeAll();
  ClipboardSource() = SchematicClipboardSource();
}

}  // namespace
}  // namespace orvx
