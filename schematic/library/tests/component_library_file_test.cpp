/*
 * Checks how component libraries are read from and written to their text form, using real files in
 * a scratch folder. Load puts a text on disk with CRLF line ends and reads it into a library;
 * Written turns a library back into a string without touching that file. Messages and questions go
 * to doubles installed by SetUp, so a test can count reports and choose the answer. The last test
 * saves over the loaded file itself, where the writable flag, the modification time and the answer
 * decide whether its bytes change.
 */
#include "schematic/library/component_library_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

using testing::Crlf;
using testing::ReadBytes;
using testing::ScratchFolder;

// Count stays 1 however many records a test appends. Loading goes by the records themselves: four
// definitions under this header load as four.
std::string Header(const char* version) {
  return std::string("[Main]\nFileType=CMP\nVersion=") + version + "\nProgram=Orvane\nCount=1\n";
}

class ComponentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    InstallShapeLibraryFiles();
  }
  // The shape library list and its file handler live outside the fixture, so both are reset here;
  // otherwise the next test would start with what this one left.
  void TearDown() override {
    ShapeLibraries().Clear();
    SetShapeLibraryFiles(nullptr);
  }
  // The path is stored in the header before loading because a later save takes its target from
  // there. The result code is handed back unchecked, since several tests expect a failure.
  int Load(ComponentLibrary& library, const std::string& text, const char* name = "lib.cmp") {
    const std::string path = dir_.Write(name, Crlf(text));
    library.header.fileName = path;
    return LoadComponentLibrary(library, path, false, nullptr, true);
  }
  // A failed write is only recorded by EXPECT, so the caller still gets whatever text was
  // produced.
  std::string Written(ComponentLibrary& library) {
    std::string text;
    EXPECT_EQ(WriteComponentLibraryTo(library, kComponentLibraryTextVersion, &text), 0);
    return text;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  ScratchFolder dir_;
};

TEST_F(ComponentFileTest, OnlyVersionTenIsReadAndOtherFilesAreReportedOnce) {
  // The version is compared as a number with its fraction: 10, 10.0 and 10.00 are equal, while
  // 10.01 is refused although its major part fits.
  const std::pair<const char*, bool> cases[] = {{"10.0", true},   {"10.00", true}, {"10", true},
                                                {"10.01", false}, {"9.0", false},  {"11.0", false}};
  for (const auto& [version, loads] : cases) {
    // The recorder is shared by all cases, so without clearing it the check for exactly one
    // message would fail from the second refused version on.
    messages_.messages.clear();
    ComponentLibrary library;
    const int rc = Load(library, Header(version) + "\n[compdef]\nName=R1\nDefinition=Resistor\n");
    if (loads) {
      EXPECT_EQ(rc, 0) << version;
      EXPECT_EQ(library.Count(), 1) << version;
      EXPECT_TRUE(messages_.messages.empty()) << version;
    } else {
      EXPECT_EQ(rc, kErrAlreadyReported) << version;
      ASSERT_EQ(messages_.messages.size(), 1u) << version;
      EXPECT_NE(messages_.messages[0].text.find("lib.cmp"), std::string::npos) << messages_.messages[0].text;
    }
  }
  // No file type, or no header at all: said once, naming the file.
  for (const char* text : {"[Main]\nVersion=10.00\n", "[compdef]\nName=R1\n", ""}) {
    messages_.messages.clear();
    ComponentLibrary library;
    EXPECT_EQ(Load(library, text, "other.cmp"), kErrAlreadyReported) << text;
    ASSERT_EQ(messages_.messages.size(), 1u) << text;
    EXPECT_NE(messages_.messages[0].text.find("File:"), std::string::npos) << messages_.messages[0].text;
    EXPECT_NE(messages_.messages[0].text.find("other.cmp"), std::string::npos);
  }
  ComponentLibrary missing;
  EXPECT_NE(LoadComponentLibrary(missing, dir_.Path("none.cmp"), false, nullptr, true), 0);
}

TEST_F(ComponentFileTest, RecordKeysPinsAndOldNames) {
  ComponentLibrary library;
  ASSERT_EQ(Load(library, Header("10.00") +
                              "\n[compdef]\nName=M1\nDefinition=Macro\npin=\"A\",\"ALT\",D,1,2\nPinCnt=2\n"
                              "Pin=\"A\",\"ALT\",D,3,4\nPin=\"B\",5,6,7,8\nPin=\"C\",9,9\nUnknown=1\n"
                              "\n[compdef]\nName=R1\nDefinition=resistor\nPinCnt=1\nPin=\"A\",\"ALT\",D,3,4\n"
                              "Label Offset=1,2\nLABELOFFSET=9,9,9,9\n"
                              "\n[compdef]\nName=P1\nDefinition=S_PORT\nPinCnt=0\n"
                              "\n[compdef]\nName=P2\nDefinition=N_PORT\nData1=3\n"),
            0);
  ASSERT_EQ(library.Count(), 4);
  const ComponentDef& macro = *library.definitions[0];
  // The Pin line before PinCnt counted, so the next one filled pin 1 and
  // the lines beyond the count were ignored.
  ASSERT_EQ(macro.PinCount(), 2);
  EXPECT_EQ(macro.pins[0].name, "");
  EXPECT_EQ(macro.pins[1].name, "A");
  EXPECT_EQ(macro.pins[1].altName, "ALT");
  EXPECT_EQ(macro.pins[1].kind, 'D');
  EXPECT_EQ(macro.pins[1].x, 3);
  EXPECT_EQ(macro.pins[1].y, 4);
  const ComponentDef& resistor = *library.definitions[1];
  EXPECT_EQ(resistor.type, kRowResistor);
  // A resistor's pin line has room for one name only, so "ALT" falls in the place of x and reads
  // as 0. The same line under the macro above gave altName "ALT" and x 3.
  EXPECT_EQ(resistor.pins[0].altName, "");
  EXPECT_EQ(resistor.pins[0].x, 0);  // the second quoted name is no number
  EXPECT_EQ(resistor.labelX1, 1);
  EXPECT_EQ(resistor.labelY1, 2);
  EXPECT_EQ(resistor.labelX2, 0);  // missing ones are 0; the unspaced key is unknown
  // S_PORT is an old name for an N_PORT with data1 of 2, so P1 is saved under the new name. P2 is
  // an N_PORT already and keeps the 3 from its own Data1 line.
  EXPECT_EQ(library.definitions[2]->type, kRowNPort);
  EXPECT_EQ(library.definitions[2]->data1, 2);
  EXPECT_EQ(library.definitions[3]->data1, 3);
  const std::string text = Written(library);
  EXPECT_NE(text.find("Name=P1\r\nDefinition=N_PORT\r\n"), std::string::npos);

  // Both names, the upper-case kind letter: kept through a save.
  ComponentLibrary named;
  ASSERT_EQ(Load(named, Header("10.00") + "[compdef]\nName=X\nDefinition=Subckt\nPinCnt=1\n"
                                          "Pin=\"IN\",\"NET\",d,3,4\n"),
            0);
  EXPECT_EQ(named.definitions[0]->pins[0].altName, "NET");
  EXPECT_EQ(named.definitions[0]->pins[0].kind, 'D');
  EXPECT_NE(Written(named).find("Pin=\"IN\",\"NET\",D,3,4\r\n"), std::string::npos);

  // A count the pin numbers cannot hold: no pins, the record flagged bad.
  ComponentLibrary huge;
  EXPECT_NE(
      Load(huge, Header("10.00") + "[compdef]\nName=X\nDefinition=Subckt\nPinCnt=40000\nPin=\"A\",1,1\n"), 0);

  // Files of version 8.0 used other names for two animated switches.
  CProfileFile record;
  // A whole file of version 8.0 would be refused by the loader, so one record is read directly
  // from memory. Its version is set by hand, with the major number in the upper 16 bits: 8 shifted
  // left by 16 is 0x80000.
  ASSERT_EQ(record.OpenMemoryText("Name=Animated DPDT Switch\r\nShape=animated dpst switch\r\n"), 0);
  record.version = 0x80000;
  ComponentDef def;
  EXPECT_EQ(ReadCompDef(record, def, nullptr), 0);
  // Each old name is replaced once. DPDT becomes DPST and must not run on to SPDT, which is what
  // the old DPST turns into. The shape name matches although it is written in lower case.
  EXPECT_EQ(def.name, "Animated DPST Switch");
  EXPECT_EQ(def.shapeName, "Animated SPDT Switch");
}

TEST_F(ComponentFileTest, SaveKeepsGroupsOrderLongTextsAndRewritesByteForByte) {
  ComponentLibrary library;
  const std::string longMemo(500, 'm');
  // The End for "extra" closes no open group; it is passed over without an error, and Root2 after
  // it still lands at the root.
  ASSERT_EQ(Load(library, Header("10.00") +
                              "[compdef]\nName=Root1\nDefinition=Resistor\nCost=1.5\nPower=0.25\n"
                              "[group]\nName=\"Passive\"\n"
                              "[compdef]\nName=C1\nDefinition=Capacitor\nmemo=" +
                              longMemo +
                              "\n[group]\nName=\"Inner\"\n[compdef]\nName=L1\nDefinition=Inductor\n"
                              "[group]\nEnd=\"Inner\"\n[compdef]\nName=C2\nDefinition=Capacitor\n"
                              "[group]\nEnd=\"Passive\"\n[group]\nEnd=\"extra\"\n"
                              "[compdef]\nName=Root2\nDefinition=Diode\nShape=AutoMacro\nAutoRect=1,2,3,4\n"),
            0);
  // The line break is added in memory because a break inside the input would end the memo line.
  // Index 1 is C1, the second record of the file.
  library.definitions[1]->memo += "\r\nsecond line";
  const std::string first = Written(library);
  // Groups first, each with its definitions in order, then the root ones.
  const std::vector<std::string> order = {"Name=\"Passive\"", "Name=C1",    "Name=C2",
                                          "Name=\"Inner\"",   "Name=L1",    "End=\"Inner\"",
                                          "End=\"Passive\"",  "Name=Root1", "Name=Root2"};
  // Each search starts at the previous match, so the loop proves the order and not just the
  // presence. C2 follows L1 in the input but precedes Inner here: a group's own definitions are
  // written before its subgroups.
  std::size_t at = 0;
  for (const std::string& line : order) {
    const std::size_t found = first.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << first;
    at = found;
  }
  EXPECT_NE(first.find("Count=5\r\n"), std::string::npos);
  EXPECT_NE(first.find("Cost=1.5\r\nPower=0.25\r\n"), std::string::npos);
  // Root2 gave no Mask, Label Offset or PinCnt; the save writes them out as zeros.
  EXPECT_NE(
      first.find("Shape=AutoMacro\r\nMask=0\r\nLabel Offset=0,0,0,0\r\nPinCnt=0\r\nAutoRect=1,2,3,4\r\n"),
      std::string::npos);

  ComponentLibrary again;
  // The saved text already has CRLF line ends, so it goes to disk without Crlf.
  const std::string path = dir_.Write("again.cmp", first);
  ASSERT_EQ(LoadComponentLibrary(again, path, false, nullptr, true), 0);
  EXPECT_EQ(again.definitions[0]->name, "C1");  // in the order the file holds them
  EXPECT_EQ(again.definitions[0]->memo, longMemo + "\r\nsecond line");
  // The definitions now sit in memory in another order than in the first library, yet the output
  // is the same, so repeated saves do not shuffle a file.
  EXPECT_EQ(Written(again), first);
}

TEST_F(ComponentFileTest, SaveRespectsWritableAndChangedOnDiskAndKeepsABackup) {
  ComponentLibrary library;
  ASSERT_EQ(Load(library, Header("10.00") + "[compdef]\nName=R1\nDefinition=Resistor\n"), 0);
  const std::string path = library.header.fileName;
  const std::string before = ReadBytes(path);
  // Without a change in memory a skipped save and a completed one could leave the same bytes.
  library.definitions[0]->name = "R2";

  library.header.writable = 0;
  // A library that is not writable is skipped with result 0, so the result alone does not tell
  // whether anything was written.
  EXPECT_EQ(WriteComponentLibraryText(library, kComponentLibraryTextVersion), 0);
  EXPECT_EQ(ReadBytes(path), before);

  library.header.writable = 1;
  library.header.modTime -= 10;  // as if another program wrote it since
  answers_.answer = 7;           // No
  EXPECT_EQ(WriteComponentLibraryText(library, kComponentLibraryTextVersion), 0);
  // The count covers both saves so far: the skipped one asked nothing, and the stale time led to
  // one question.
  EXPECT_EQ(answers_.asked.size(), 1u);
  EXPECT_EQ(ReadBytes(path), before);

  answers_.answer = 6;  // Yes
  EXPECT_EQ(WriteComponentLibraryText(library, kComponentLibraryTextVersion), 0);
  EXPECT_NE(ReadBytes(path).find("Name=R2"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir_.Path("lib.bak_cmp")), before);
  // The header takes over the time of the file just written; with the old one, the next save would
  // mistake its own output for another program's change.
  EXPECT_EQ(library.header.modTime, FileModTime(path.c_str()));
}

}  // namespace
}  // namespace orvx
