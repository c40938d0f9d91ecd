/*
 * Exports a small schematic as a netlist for several board layout programs and compares the text,
 * the error report and the windows opened. The fixture builds components, packages and a thread
 * with one schematic page, and replaces the services that number nodes, tell the time and user,
 * and open windows, so that output is the same on every machine. Export makes a new writer, which
 * checks the parts, has the nodes numbered, and writes demo.NET with demo.ERR beside it. Both
 * files land in a scratch folder that Report and Export read back.
 */
#include "schematic/library/pcb_netlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_library.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

using testing::Crlf;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing_support::SchematicBuilder;

// The thread's objects are freed before the thread itself is deleted, so a test that ends early
// leaves nothing behind.
struct ContextRelease {
  void operator()(CThread* t) const {
    t->FreeAllObjects();
    delete t;
  }
};

// NAND has three pins, 0 to 2, so indexes 3 and 4 mean the optional nodes VSS and VDD. They carry
// the gate "*", shared by both gates, and come out on package pins 7 and 14.
const char kPackages[] =
    "M=AXIAL\nProtel=AXIAL0.4\nComp=Resistor\nPinCnt=2\nP0=0\nP1=1\n"
    "M=DIP14\nOrCad=14DIP300\nC=Yes\nO=VSS\nO=VDD\nPinCnt=8\nComp=NAND\n"
    "P0=0,A,1\nP1=1,A,2\nP2=2,A,3\nP3=0,B,4\nP4=1,B,5\nP5=2,B,6\nP6=3,*,7\nP7=4,*,14\n";

// The fixture circuit: R1 (10K) from ground to the first input of gate A of
// U1, whose output drives the first input of gate B; a capacitor without a
// package floats beside them. The gates' supply pins go to the optional
// nodes VSS (tied to ground) and VDD (the net VCC5).
class PcbNetlistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    resistor_ = Def(*library, "Resistor", 2, {{0, 0}, {4, 0}}, "Plus Minus");
    nand_ = Def(*library, "NAND", 49, {{0, 0}, {0, 2}, {4, 1}}, "A B Y");
    capacitor_ = Def(*library, "Capacitor", 4, {{0, 0}, {4, 0}}, "");
    library->RebuildIndex();
    PackageLibrary& packages = *GetPackageLibrary(AddPackageLibrary(dir_.Path("x.pkg").c_str()));
    ReadPackageLibraryText(packages, kPackages);

    c_.reset(ConstructSchematicThread());
    ASSERT_EQ(c_->SetSectionCount(1), 0);
    ASSERT_EQ(c_->SetPageCount(0, 1), 0);
    c_->sections[0].Type = kSectionMain;
    ASSERT_EQ(c_->sections[0].pages[0].SetType(c_->documentKind, kPageSchematic, "Main"), 0);
    b_ = std::make_unique<SchematicBuilder>(*c_);

    PcbExportServices& s = PcbServices();
    // Numbers the nodes through the builder in place of a real run; a result other than 0 makes
    // the export fail.
    s.generate = [this](CCirThread&, int) { return b_->Number(); };
    s.now = [] {
      std::tm t{};
      // tm counts years from 1900 and months from 0, so 119 and 4 agree with the text that
      // shortDate returns. The golden files contain such values, so they are fixed here.
      t.tm_year = 119, t.tm_mon = 4, t.tm_mday = 3, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 9;
      return t;
    };
    s.shortDate = [](const std::tm&) { return std::string("5/3/2019"); };
    s.userName = [] { return std::string("tester"); };
    s.companyName = [] { return std::string("Acme"); };
    s.versionText = [] { return std::string("11.2.0.3 (64 bit)"); };
    // Records the path and opens nothing; tests check which files would be shown and in what
    // order.
    s.openTextWindow = [this](const std::string& path) { opened_.push_back(path); };
    s.releaseRunData = [](CCirThread&) {};
  }
  void TearDown() override {
    // First, because the services hold lambdas that capture this fixture and use its builder.
    ResetPcbServices();
    // The builder was made on the thread and goes before it. Packages and then component libraries
    // follow, once no item refers to them.
    b_.reset();
    c_.reset();
    FreePackageLibraries();
    RemoveAllLibraries();
  }
  static ComponentDef* Def(ComponentLibrary& library, const char* name, int type,
                           std::initializer_list<std::pair<int, int>> pins, std::string names) {
    ComponentDef* def = library.AddDef();
    def->name = name;
    def->type = type;
    // Compares the text, as one side is a std::string; two char pointers would compare addresses.
    def->memo = name == std::string("Resistor") ? "A resistor" : "";
    for (auto [x, y] : pins) {
      // Cuts the pin names at blanks: "A B Y" gives A and leaves "B Y". At the last name no blank
      // is found, substr then takes the whole rest, and the remainder becomes empty. An empty
      // list, as for the capacitor, gives pins without names.
      const std::size_t blank = names.find(' ');
      def->pins.push_back(PinDef{names.substr(0, blank), "", x, y, 'a'});
      names = blank == std::string::npos ? "" : names.substr(blank + 1);
    }
    return def;
  }
  ComponentItem* Part(const ComponentDef* def, int x, int y, const char* name,
                      std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
    auto* item = static_cast<ComponentItem*>(b_->Part(def, x, y, 0, 0, 0, name));
    for (auto [key, value] : attributes) c_->SetAttribute(item, LookupAttributeIndex(key), value, false);
    return item;
  }
  void Fixture() {
    // The pins lie at the part's position plus their offsets, here (10, 10) and (14, 10). The
    // wires must end exactly on such points to connect.
    Part(resistor_, 10, 10, "R1", {{"RESISTANCE", "10K"}, {"PACKAGE", "AXIAL"}});
    b_->Wire(10, 10, 10, 14);
    b_->Ground(10, 14);
    b_->Wire(14, 10, 20, 10);
    // Gate B stands one unit lower than gate A. The output of A is at (20 + 4, 10 + 1) = (24, 11)
    // and the first input of B at (30, 11), so one straight wire joins them.
    for (auto [part, gate, x] : {std::tuple{"U1A", "A", 20}, std::tuple{"U1B", "B", 30}})
      Part(nand_, x, gate[0] == 'A' ? 10 : 11, part,
           {{"COMPNAME", "U1"}, {"GATE", gate}, {"PACKAGE", "DIP14"}, {"NAME", "7400"}, {"$.O VSS", "0"}, {"$.O VDD", "VCC5"}});
    b_->Wire(24, 11, 30, 11);
    Part(capacitor_, 40, 20, "C1", {{"CAPACITANCE", "1u"}});
  }
  // Exports the format; the netlist's text ("" when none was written).
  std::string Export(int choice, int* result = nullptr) {
    // A new writer for each export, so nothing carries over between formats. The file is demo.NET
    // for every format here, as the path is passed in and not derived from the choice.
    auto writer = MakePcbNetlistWriter(*c_, choice);
    writer->documentPath = "/home/tester/demo.cir";
    const std::string path = dir_.Path("demo.NET");
    const int rc = WritePcbNetlist(*writer, path);
    if (result) *result = rc;
    return ReadBytes(path);
  }
  std::string Report() { return ReadBytes(dir_.Path("demo.ERR")); }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  ScratchFolder dir_;
  ComponentDef *resistor_ = nullptr, *nand_ = nullptr, *capacitor_ = nullptr;
  std::unique_ptr<CThread, ContextRelease> c_;
  std::unique_ptr<SchematicBuilder> b_;
  std::vector<std::string> opened_;
};

TEST_F(PcbNetlistTest, EveryFormatMatchesItsGoldenFile) {
  Fixture();
  const std::pair<int, const char*> cases[] = {{kPcbProtel1, "fixture_protel1.net"},
                                               {kPcbProtel2, "fixture_protel2.net"},
                                               {kPcbAccel, "fixture_accel.net"},
                                               {kPcbOrcad, "fixture_orcad.net"},
                                               {kPcbPads, "fixture_pads.asc"}};
  for (const auto& [choice, golden] : cases) {
    // Paths gather over the rounds, so the list is emptied to compare one export at a time.
    opened_.clear();
    // Starts as a failure value, so the check below fails if no result is stored.
    int rc = -1;
    EXPECT_EQ(Export(choice, &rc), ReadBytes(std::string(ORVX_TEST_DATA) + "/pcb/" + golden)) << golden;
    EXPECT_EQ(rc, 0) << golden;
    // The part without a package is reported, and the report shown.
    EXPECT_EQ(Report(), Crlf("PCB File:" + dir_.Path("demo.NET") + "\nWarning 'C1' has no Package\n")) << golden;
    // The netlist is shown first and the report after it.
    EXPECT_EQ(opened_, (std::vector<std::string>{dir_.Path("demo.NET"), dir_.Path("demo.ERR")})) << golden;
  }
  // A part without a package is a warning: it goes into the report, the export still gives 0, and
  // no message box appears.
  EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(PcbNetlistTest, GateAndCompnameFaultsAreReportedAndNothingIsWritten) {
  // Each case changes U1B and leaves U1A as it was. A gate must be a single capital letter that no
  // other part with the same COMPNAME uses, and parts sharing a COMPNAME must have the same
  // package.
  const std::pair<std::vector<std::pair<const char*, const char*>>, std::string> cases[] = {
      {{{"GATE", "A"}}, "'U1B' and 'U1A' can't have the same GATE 'A' for COMPNAME 'U1'\n"},
      {{{"GATE", "b"}}, "Bad Gate value 'b' for 'U1B'.\n"},
      {{{"GATE", "AB"}}, "Bad Gate value 'AB' for 'U1B'.\n"},
      {{{"GATE", ""}}, "Bad Gate value '' for 'U1B'.\n"},
      {{{"COMPNAME", ""}}, "missing COMPNAME value 'U1B'\n"},
      {{{"PACKAGE", "NONE"}}, "'U1B' and 'U1A' must have the same Package\n"},
  };
  for (const auto& [changes, expected] : cases) {
    // Built anew for each case, since the case changes attributes of the circuit; the objects are
    // freed at the end of the round.
    Fixture();
    ComponentItem* u1b = nullptr;
    for (CNode* n = c_->items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == "U1B")
        u1b = static_cast<ComponentItem*>(n);
    ASSERT_NE(u1b, nullptr);
    for (auto [key, value] : changes) c_->SetAttribute(u1b, LookupAttributeIndex(key), value, false);
    int rc = 0;
    EXPECT_EQ(Export(kPcbPads, &rc), "") << expected;
    EXPECT_EQ(rc, kErrAlreadyReported);
    // The report is the fault alone, without the "PCB File:" heading that other exports begin
    // with.
    EXPECT_EQ(Report(), Crlf(expected));
    EXPECT_EQ(opened_, std::vector<std::string>{dir_.Path("demo.ERR")});
    opened_.clear();
    c_->FreeAllObjects();
  }
}

TEST_F(PcbNetlistTest, UnmappedPinsAreReportedUnlessThePackageHasAnNcPin) {
  Fixture();
  PackageDef& axial = *GetPackageLibrary(0)->packages[0];
  // Minus was mapped by this package pin alone. The resistor has two pins, so index 7 stands for
  // neither of them.
  axial.Pins[1].ComponentPinIndex = 7;
  Export(kPcbProtel1);
  EXPECT_NE(Report().find("Translate Error:Component Resistor Pin Minus not found in package library\r\n"),
            std::string::npos)
      << Report();
  // With an NC# pin the missing pin is taken as not connected.
  axial.Pins[1].ComponentPinIndex = kPackagePinNotConnected;
  const std::string text = Export(kPcbProtel1);
  EXPECT_EQ(Report().find("Translate"), std::string::npos) << Report();
  // The net between R1 and gate A now lists U1-1 alone, because the resistor's second pin counts
  // as not connected.
  EXPECT_NE(text.find("(\r\nnode_1\r\nU1-1\r\n)"), std::string::npos) << text;
  // Gate packages name the gate.
  PackageDef& dip = *GetPackageLibrary(0)->packages[1];
  // P3 carried pin A of gate B. Moved to gate C, it leaves gate B without that pin, and the
  // message has to name the gate as well.
  dip.Pins[3].Gate = 'C';
  Export(kPcbProtel1);
  EXPECT_NE(Report().find("Translate Error Component:Component NAND Gate=B Pin A not found in package library"),
            std::string::npos)
      << Report();
}

TEST_F(PcbNetlistTest, OptionalNodesBeyondThePackageAreReported) {
  Fixture();
  PackageDef& dip = *GetPackageLibrary(0)->packages[1];
  // Indexes past the component's pins count optional nodes: 9 - 3 = 6, while the package has nodes
  // 0 and 1.
  dip.Pins[7].ComponentPinIndex = 9;  // optional node 6 of 2
  Export(kPcbPads);
  EXPECT_NE(Report().find("DumpOptionalNode Error 6\r\n"), std::string::npos) << Report();
  // The same fault has another text in this format, so both are checked.
  Export(kPcbOrcad);
  EXPECT_NE(Report().find("DumpOneOptionalNode Error 6\r\n"), std::string::npos) << Report();
}

TEST_F(PcbNetlistTest, RenamedPartsAreExportedAndTheRenameUndone) {
  Fixture();
  PcbExportServices& s = PcbServices();
  int undone = 0;
  s.renameComponents = [](CCirThread& circuit) {
    for (CNode* n = circuit.items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == "R1")
        circuit.SetAttribute(static_cast<DrawingItem*>(n), kAttrIdPart, "R7", false);
    return true;
  };
  // Counts the call but leaves the name at R7, so this double doesn't restore anything.
  s.undoRename = [&](CCirThread&) { ++undone; };
  auto writer = MakePcbNetlistWriter(*c_, kPcbPads);
  ASSERT_EQ(WritePcbNetlist(*writer, dir_.Path("demo.NET")), 0);
  EXPECT_EQ(undone, 0);  // the option is off
  // The same writer runs again with the option on: the parts are renamed before the export and the
  // undo is called once after it.
  writer->renameOption = true;
  ASSERT_EQ(WritePcbNetlist(*writer, dir_.Path("demo.NET")), 0);
  EXPECT_EQ(undone, 1);
  const std::string text = ReadBytes(dir_.Path("demo.NET"));
  EXPECT_NE(text.find("R7              AXIAL\r\n"), std::string::npos) << text;
  // The writer's second export starts afresh: the ground net is there again.
  EXPECT_NE(text.find("*SIGNAL* GND\r\nR7.1 U1.7 \r\n"), std::string::npos) << text;
}

TEST_F(PcbNetlistTest, AccelFieldsNeverHoldADoubleQuote) {
  // Accel puts its fields in double quotes, so a quote inside a name or value would end the field
  // early; it is written as a single quote, in the node list too.
  Part(resistor_, 10, 10, "R\"1", {{"RESISTANCE", "1\"0"}, {"PACKAGE", "AXIAL"}});
  b_->Ground(10, 10);
  const std::string text = Export(kPcbAccel);
  EXPECT_NE(text.find("(compInst \"R'1\""), std::string::npos) << text;
  EXPECT_NE(text.find("(compValue \"1'0\")"), std::string::npos) << text;
  EXPECT_NE(text.find("(node \"R'1\" \"1\")"), std::string::npos) << text;
}

TEST_F(PcbNetlistTest, PadsPutsFiveNodesOnALine) {
  // Eleven resistors whose first pins share one node.
  for (int i = 0; i < 11; ++i) {
    const std::string name = "R" + std::to_string(i + 1);
    Part(resistor_, 0, 2 * i, name.c_str(), {{"PACKAGE", "AXIAL"}});
    // Joins the first pin of this resistor to the one above it, two units up; the first resistor
    // has none above it. The second pins stay unconnected.
    if (i) b_->Wire(0, 2 * i - 2, 0, 2 * i);
  }
  b_->Ground(0, 0);
  const std::string text = Export(kPcbPads);
  // Eleven nodes break into lines of 5, 5 and 1. Each node is followed by a blank, even at the end
  // of a line, and the next signal starts on a line of its own.
  EXPECT_NE(text.find("*SIGNAL* GND\r\nR1.1 R2.1 R3.1 R4.1 R5.1 \r\nR6.1 R7.1 R8.1 R9.1 R10.1 \r\nR11.1 \r\n*SIGNAL*"),
            std::string::npos)
      << text;
}

TEST_F(PcbNetlistTest, BadNamesAndUnwritableFilesAreReported) {
  Fixture();
  auto writer = MakePcbNetlistWriter(*c_, kPcbAccel);
  // The report takes the netlist's name with the extension ERR, so a netlist of that name would
  // collide with it. The case of the extension doesn't matter.
  EXPECT_EQ(WritePcbNetlist(*writer, dir_.Path("demo.err")), kErrAlreadyReported);
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text.rfind("File Name can't have an Extension of 'ERR'.", 0), 0u);
  // An empty name fails without a message: the count of two below comes from the calls before and
  // after this one.
  EXPECT_EQ(WritePcbNetlist(*writer, ""), kErrAlreadyReported);
  const std::string missing = dir_.Path("no/such/demo.NET");
  EXPECT_EQ(WritePcbNetlist(*writer, missing), kErrAlreadyReported);
  ASSERT_EQ(messages_.messages.size(), 2u);
  // The message names the report and not the netlist, as the report is the file that can't be
  // created first.
  EXPECT_NE(messages_.messages[1].text.find("demo.ERR"), std::string::npos) << messages_.messages[1].text;
  EXPECT_TRUE(opened_.empty());
  // No half-written file is left. The library paths given in SetUp are names too, so they leave
  // nothing here either.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Dir()));
}

TEST_F(PcbNetlistTest, AFailedGenerationLeavesTheLastNetlistAlone) {
  Fixture();
  const std::string path = dir_.Write("demo.NET", "last netlist\r\n");
  // Fails after the parts have been checked but before any netlist text is written, so the file
  // from the last export must keep its content.
  PcbServices().generate = [](CCirThread&, int) { return kErrAlreadyReported; };
  int rc = 0;
  EXPECT_EQ(Export(kPcbPads, &rc), "last netlist\r\n");
  EXPECT_EQ(rc, kErrAlreadyReported);
  EXPECT_TRUE(opened_.empty());
  // The report was already begun when the generation failed, so it holds its heading and nothing
  // more.
  EXPECT_EQ(Report(), Crlf("PCB File:" + path + "\n"));
}

TEST_F(PcbNetlistTest, TheCommandKeepsTheChoiceAndWritesNoEdif) {
  Fixture();
  const std::string document = dir_.Path("demo.cir");
  PcbNetlistDialogState seen;
  auto choose = [&](int radio) {
    // The inner lambda is used after choose has returned, so the parameter radio is copied; the
    // rest is captured by reference and lives in the test.
    return [&, radio](PcbNetlistDialogState& state) {
      // Keeps the state as the dialog would first show it, before Choose changes the format and
      // file name.
      seen = state;
      state.Choose(radio);
      return true;
    };
  };
  EXPECT_EQ(RunPcbNetlistCommand(*c_, document, choose(kPcbPads)), 0);
  EXPECT_EQ(seen.choice, kPcbProtel1);
  EXPECT_EQ(GetFileName(seen.fileName), "demo.NET");
  // Choosing PADS changed the extension from NET to ASC, and the file is written under the new
  // name.
  EXPECT_FALSE(ReadBytes(dir_.Path("demo.ASC")).empty());
  // The next run proposes the kept choice; EDIF writes nothing and says so.
  EXPECT_EQ(RunPcbNetlistCommand(*c_, document, choose(kPcbEdif)), kErrAlreadyReported);
  EXPECT_EQ(seen.choice, kPcbPads);
  // The proposed name follows the kept choice as well, so it already ends in ASC before anything
  // is chosen.
  EXPECT_EQ(GetFileName(seen.fileName), "demo.ASC");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("demo.EDF")));
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find("EDIF"), std::string::npos);
  EXPECT_STREQ(PcbNetlistDialogState::Filter(kPcbPads), "PADS (*.asc)|*.asc|");
  // The remembered state outlives this test; it is set back so that a later run starts from the
  // defaults.
  RememberedPcbDialog() = PcbNetlistDialogState{};
}

}  // namespace
}  // namespace orvx
