// Make Macro without windows: a resistor between two wires that cross the
// selection box becomes a macro with two pins, named from the nodes'
// labels or Pin1, Pin2; every refusal leaves the circuit, the library and
// the disk as they were.
#include "schematic/library/make_macro.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/tests/schematic_builder.h"
#include "circuit/file/circuit_file.h"
#include "schematic/library/component_library_file.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

// The definitions of a macro read without fault; `failWith` stands for a
// reading that fails.
struct ReadingHost : MakeMacroHost {
  int failWith = 0;
  int reads = 0;
  int RegenerateDefinitions(CCirDoc&) override {
    ++reads;
    return failWith;
  }
};

class MakeMacroTest : public ::testing::Test {
 public:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    InstallComponentLibraryFiles();
    // Macro.cmp goes into the program folder.
    std::string line = "/ROOT:" + dir_.Path("") + " x";
    ASSERT_EQ(SetProgramFolders(&line), 0);
    // Macro.cmp lives beside the test program, which the cases of this
    // suite share when they run as parallel processes: one at a time.
    lock_ = ::open((MacroLibrary() + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    std::filesystem::remove(MacroLibrary());
    Build();
  }
  void Build() {
    doc_->pathName = dir_.Path("src.cir");
    doc_->circuit.numbering.batchMode = 1;
    // R0 | wire | R1 inside the box | wire | R2; the box spans grid 8..16
    // across and 6..14 down.
    b_.Resistor(2, 10, 0, 0, "R0");
    r1_ = b_.Resistor(10, 10, 0, 0, "R1");
    r1Kind_ = r1_->kind, r1X_ = r1_->x, r1Y_ = r1_->y;
    b_.Resistor(18, 10, 0, 0, "R2");
    w1_ = b_.Wire(6, 10, 10, 10);
    w2_ = b_.Wire(14, 10, 18, 10);
    Box(8, 6, 16, 14);
  }
  void TearDown() override {
    doc_->ClearUndo();
    doc_.reset();
    RemoveAllLibraries();
    std::filesystem::remove(MacroLibrary());
    if (lock_ >= 0) ::close(lock_);  // the lock goes with it
  }
  static std::string MacroLibrary() { return MakeComponentFileName(kMacroLibraryName); }
  void Box(int l, int t, int r, int bottom) {
    doc_->selectionRect = DocRect{l * 8, t * 8, r * 8, bottom * 8};
  }
  static void Select(DrawingItem* item) { item->style.flags |= kStyleSelected; }
  // R1 as the drawing holds it now: an undo puts copies of the items back.
  DrawingItem* R1() const {
    for (CNode* n = doc_->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == r1Kind_ && item->x == r1X_ && item->y == r1Y_) return item;
    }
    return nullptr;
  }
  int Run(const std::string& file, MakeMacroResult* made = nullptr) {
    ReadingHost host;
    host.failWith = readFailure_;
    const int rc = MakeMacroFromSelection(*doc_, file, host, made);
    reads_ = host.reads;
    return rc;
  }
  // Where every part and wire stands, to see that nothing moved.
  std::string Layout() const {
    std::string text;
    for (CNode* n = doc_->circuit.items.head; n; n = n->next) {
      const auto* item = static_cast<const DrawingItem*>(n);
      text += std::to_string(item->kind) + ":" + std::to_string(item->x) + "," + std::to_string(item->y) + "," +
              std::to_string(item->endX) + "," + std::to_string(item->endY) + " ";
    }
    return text + std::to_string(doc_->circuit.gridTexts.count);
  }
  static int MacroDefs() {
    const int index = FindLibraryByFileName(MakeComponentFileName(kMacroLibraryName).c_str());
    ComponentLibrary* library = index >= 0 ? GetComponentLibrary(index) : nullptr;
    return library ? library->Count() : 0;
  }
  int lock_ = -1;
  int readFailure_ = 0;  // what the reading of the macro's definitions ends with
  int reads_ = 0;
  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  testing::ScratchFolder dir_;
  std::unique_ptr<CCirDoc> doc_{NewCircuitDocument()};
  testing_support::SchematicBuilder b_{doc_->circuit};
  DrawingItem *r1_ = nullptr, *w1_ = nullptr, *w2_ = nullptr;
  int r1Kind_ = 0, r1X_ = 0, r1Y_ = 0;
};

TEST_F(MakeMacroTest, TwoUnnamedCrossingsGivePin1AndPin2AndOneUndoTakesAllBack) {
  Select(r1_), Select(w1_), Select(w2_);
  const std::string before = Layout();
  MakeMacroResult made;
  ASSERT_EQ(Run(dir_.Path("amp"), &made), 0);
  EXPECT_EQ(reads_, 1);  // the macro's definitions were read once
  EXPECT_EQ(made.path, dir_.Path("amp.MAC"));
  const ComponentDef* def = made.definition;
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->name, "amp");
  EXPECT_EQ(def->type, 22);
  EXPECT_TRUE(def->flags & 0x80);
  ASSERT_EQ(def->PinCount(), 2);
  EXPECT_EQ(def->pins[0].name, "Pin1");
  EXPECT_EQ(def->pins[1].name, "Pin2");
  // The pins sit on the box's left and right edges, the block inset 16.
  EXPECT_EQ(def->pins[0].x, 0);
  EXPECT_EQ(def->pins[0].y, 4);
  EXPECT_EQ(def->pins[1].x, 8);
  EXPECT_EQ(def->autoRect.left, 2);
  EXPECT_EQ(def->autoRect.right, 6);
  EXPECT_EQ(def->autoRect.top, 0);
  EXPECT_EQ(def->autoRect.bottom, 8);
  ComponentLibrary* library = FindLibraryOfComponent(def);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->header.fileName, MacroLibrary());
  EXPECT_EQ(library->root.FindById(def->group)->text, kMacroGroupName);

  // The source: R1 gone, the wires cut at the edges, one macro part at the
  // box's corner whose pins meet the cut ends.
  const ComponentItem* part = made.component;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->x, 64);
  EXPECT_EQ(part->y, 48);
  EXPECT_EQ(std::string(GetAttributeText(part, kAttrIdFile)), made.path);
  EXPECT_EQ(std::string(GetAttributeText(part, kAttrIdPart)), "X1");
  ASSERT_NE(part->autoMacroPins, nullptr);
  EXPECT_EQ(part->autoMacroPins->pinCount, 2);
  EXPECT_EQ(w1_->endX, 64);
  EXPECT_EQ(w2_->x, 128);
  EXPECT_EQ(doc_->circuit.FindPartByName("R1", 1), nullptr);
  const std::string written = testing::ReadBytes(made.path);
  EXPECT_NE(written.find("\nV=R1\r\n"), std::string::npos);
  EXPECT_NE(written.find("Text=\"Pin1\""), std::string::npos);
  EXPECT_NE(written.find("Text=\"Pin2\""), std::string::npos);
  EXPECT_NE(written.find("Text=\"amp Macro"), std::string::npos);
  EXPECT_NE(testing::ReadBytes(MacroLibrary()).find("Name=amp"), std::string::npos);

  ASSERT_TRUE(doc_->CanUndo());
  doc_->Undo();
  EXPECT_EQ(Layout(), before);
}

// A crossing whose node carries a label outside the box takes its name.
TEST_F(MakeMacroTest, ALabelledNodeNamesItsPin) {
  b_.Label("IN", 6, 10);
  for (CNode* n = doc_->circuit.gridTexts.head; n; n = n->next) static_cast<GridTextItem*>(n)->UpdateFlags();
  Select(r1_), Select(w1_), Select(w2_);
  MakeMacroResult made;
  ASSERT_EQ(Run(dir_.Path("amp.mac"), &made), 0);
  ASSERT_EQ(made.definition->PinCount(), 2);
  EXPECT_EQ(made.definition->pins[0].name, "IN");
  EXPECT_EQ(made.definition->pins[1].name, "Pin1");
}

// Two labels on one node: the user chooses which names the pin.
TEST_F(MakeMacroTest, TwoNamesOfOneNodeAreOfferedForTheChoice) {
  b_.Label("FIRST", 6, 10);
  b_.Label("SECOND", 6, 10);
  for (CNode* n = doc_->circuit.gridTexts.head; n; n = n->next) static_cast<GridTextItem*>(n)->UpdateFlags();
  Select(r1_), Select(w1_), Select(w2_);
  struct Chooser : ReadingHost {
    std::vector<std::string> offered;
    int ChooseNodeName(const std::vector<std::string>& names) override {
      offered = names;
      return 1;
    }
  } host;
  MakeMacroResult made;
  ASSERT_EQ(MakeMacroFromSelection(*doc_, dir_.Path("amp"), host, &made), 0);
  EXPECT_EQ(host.offered, (std::vector<std::string>{"FIRST", "SECOND"}));
  EXPECT_EQ(made.definition->pins[0].name, "SECOND");
}

// Each refusal is reported once; the circuit, Macro.cmp and the disk stay
// as they were and no undo step is left.
TEST_F(MakeMacroTest, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* what;
    int message;
    std::function<void(MakeMacroTest&)> arrange;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"a selected wire along the left edge", kMsgWireOnBoxEdge,
       [](MakeMacroTest& t) { Select(t.b_.Wire(8, 6, 8, 14)); }, "amp"},
      {"a box 32 wide with pins left and right", kMsgMacroBlockEmpty, [](MakeMacroTest& t) { t.Box(10, 6, 14, 14); },
       "amp"},
      {"the circuit's own file", kMsgMacroIsOwnFile, [](MakeMacroTest&) {}, "src.cir"},
      {"an extension not for circuits", kMsgMacroFileInvalid, [](MakeMacroTest&) {}, "amp.txt"},
      {"a folder that does not exist", kMsgMacroFileInvalid, [](MakeMacroTest&) {}, "nowhere/amp"},
      {"definitions that cannot be read", kErrOutOfMemory,
       [](MakeMacroTest& t) { t.readFailure_ = kErrOutOfMemory; }, "amp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_->ClearUndo();
    doc_->circuit.FreeAllObjects();
    Build();
    messages_.messages.clear();
    Select(r1_);
    readFailure_ = 0;
    c.arrange(*this);
    const std::string before = Layout();
    EXPECT_EQ(Run(dir_.Path(c.file)), kErrAlreadyReported);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_NE(messages_.messages[0].text.find(std::string(ProgramString(c.message).substr(2, 20))), std::string::npos)
        << messages_.messages[0].text;
    EXPECT_EQ(Layout(), before);
    EXPECT_FALSE(doc_->CanUndo());
    EXPECT_EQ(MacroDefs(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("amp.MAC")));
  }
}

// No to "replace the definition?": the definition Macro.cmp holds keeps
// its pins, and nothing else changes.
TEST_F(MakeMacroTest, NoToReplacingKeepsTheDefinition) {
  Select(r1_), Select(w1_), Select(w2_);
  ASSERT_EQ(Run(dir_.Path("amp")), 0);
  ASSERT_EQ(MacroDefs(), 1);
  doc_->Undo();
  std::filesystem::remove(dir_.Path("amp.MAC"));
  ASSERT_NE(R1(), nullptr);
  Select(R1());
  answers_.answer = 7;
  const std::string before = Layout();
  EXPECT_EQ(Run(dir_.Path("amp")), kErrAlreadyReported);
  EXPECT_EQ(answers_.asked.size(), 1u);
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(MacroDefs(), 1);
  const ComponentDef* kept = FindComponentDef("amp");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->PinCount(), 2);
}

// A name placed in an open circuit is refused with 12504 before any
// question, and nothing changes.
TEST_F(MakeMacroTest, ANamePlacedInAnOpenCircuitIsRefused) {
  Select(r1_), Select(w1_), Select(w2_);
  ASSERT_EQ(Run(dir_.Path("amp")), 0);  // the macro part now stands in the circuit
  DocListAdd(&GetOpenDocumentList(), doc_.get());
  std::filesystem::remove(dir_.Path("amp.MAC"));
  for (CNode* n = doc_->circuit.items.head; n; n = n->next) Select(static_cast<DrawingItem*>(n));
  doc_->selectionRect = DocRect{0, 0, 400, 200};
  messages_.messages.clear();
  const std::string before = Layout();
  EXPECT_EQ(Run(dir_.Path("amp")), kErrAlreadyReported);
  DocListRemove(&GetOpenDocumentList(), doc_.get());
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find("amp is placed in an open schematic"), std::string::npos)
      << messages_.messages[0].text;
  EXPECT_TRUE(answers_.asked.empty());
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(MacroDefs(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("amp.MAC")));
}

// Yes, then a failure: the definition reused gets its contents back.
TEST_F(MakeMacroTest, AFailureAfterReuseRestoresTheDefinition) {
  Select(r1_), Select(w1_), Select(w2_);
  ASSERT_EQ(Run(dir_.Path("amp")), 0);
  doc_->Undo();
  std::filesystem::remove(dir_.Path("amp.MAC"));
  ASSERT_NE(R1(), nullptr);
  Select(R1());
  Box(10, 6, 14, 14);  // too narrow: fails after the definition was cleared
  EXPECT_EQ(Run(dir_.Path("amp")), kErrAlreadyReported);
  const ComponentDef* kept = FindComponentDef("amp");
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->PinCount(), 2);
  EXPECT_EQ(kept->pins[1].name, "Pin2");
  EXPECT_EQ(kept->type, 22);
}

// A slanted wire leaving the box is cut where it crosses the edge, the cut
// put on the grid: the outside part stays, the inside part moves and its
// end on the edge becomes a pin.
TEST_F(MakeMacroTest, ASlantedWireIsCutAtTheBoxEdge) {
  doc_->circuit.DeleteItem(w2_);
  DrawingItem* slanted = b_.Wire(14, 10, 17, 12);  // crosses x = 16 at y = 11 1/3
  Select(r1_), Select(w1_), Select(slanted);
  MakeMacroResult made;
  ASSERT_EQ(Run(dir_.Path("amp"), &made), 0);
  EXPECT_EQ(slanted->x, 128);
  EXPECT_EQ(slanted->y, 88);
  EXPECT_EQ(slanted->endX, 136);
  EXPECT_EQ(slanted->endY, 96);
  ASSERT_EQ(made.definition->PinCount(), 2);
  EXPECT_EQ(made.definition->pins[1].x, 8);
  EXPECT_EQ(made.definition->pins[1].y, 5);
  // The inside part ends on that edge point in the macro file.
  const std::string written = testing::ReadBytes(made.path);
  EXPECT_NE(written.find("Text=\"Pin2\""), std::string::npos);
}

// A macro part inside the box whose FILE names another section of the
// circuit takes that section into the macro file, and the macro part in
// that section brings its own in turn; a FILE naming no section brings
// nothing.
TEST_F(MakeMacroTest, NestedMacroSectionsAreCopiedIntoTheMacroFile) {
  CCirThread& c = doc_->circuit;
  const ComponentDef* macro = b_.Def(22, {});
  for (const char* name : {"STAGE", "CELL", "UNUSED"}) {
    const int at = c.AppendMacroSection(name);
    ASSERT_GE(at, 0);
    ASSERT_GE(c.AddPage(at, kPageSchematic, "Main", false), 0);
  }
  b_.Resistor(2, 2, 0, 1, "R8");  // in STAGE
  DrawingItem* inStage = b_.Part(macro, 8, 2, 0, 1, 0, "X7");
  c.SetAttribute(inStage, kAttrIdFile, "CELL", false);
  b_.Resistor(2, 2, 0, 2, "R9");   // in CELL
  b_.Resistor(2, 2, 0, 3, "R10");  // in UNUSED
  DrawingItem* part = b_.Part(macro, 12, 12, 0, 0, 0, "X5");
  c.SetAttribute(part, kAttrIdFile, "STAGE", false);
  DrawingItem* lost = b_.Part(macro, 12, 8, 0, 0, 0, "X6");
  c.SetAttribute(lost, kAttrIdFile, "nowhere.mac", false);
  Select(r1_), Select(w1_), Select(w2_), Select(part), Select(lost);
  MakeMacroResult made;
  ASSERT_EQ(Run(dir_.Path("amp"), &made), 0);
  const std::string written = testing::ReadBytes(made.path);
  EXPECT_NE(written.find("Name=\"STAGE\""), std::string::npos);
  EXPECT_NE(written.find("Name=\"CELL\""), std::string::npos);
  EXPECT_EQ(written.find("Name=\"UNUSED\""), std::string::npos);
  EXPECT_NE(written.find("\nV=R8\r\n"), std::string::npos);
  EXPECT_NE(written.find("\nV=R9\r\n"), std::string::npos);
  EXPECT_EQ(written.find("\nV=R10\r\n"), std::string::npos);
  // The source keeps its sections.
  EXPECT_EQ(c.sectionCount, 4);
}

}  // namespace
}  // namespace orvx
