/*
 * Checks how model library files get registered in the master list nom.lib, how a suffix is added
 * to subcircuit names, how an import scan turns a library file into components, and the rules of
 * the new-component pages. The tests work on real files in scratch folders, with the program's
 * library path pointed at one of them. An import runs in two passes on one ImportScan: Scan(0)
 * asks and logs, Scan(1) adds the definitions using the answers kept from the first. The chooser
 * dialog is replaced by a list of prepared answers.
 */
#include "schematic/library/component_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/component_group.h"
#include "circuit/component_library.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/library_install.h"
#include "schematic/library/new_component.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it is on disk, which the line end checks depend on. A file that can't
// be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch Library folder for the searches; the settings come back after.
class LibraryFolderTest : public ::testing::Test {
 protected:
  // The old setting is saved before it is replaced, and the path cache is reset after each change,
  // so that searches don't use folders found under the earlier setting.
  void SetUp() override {
    saved_ = PathSetting(kPathLibrary);
    SetPathSetting(kPathLibrary, lib_.Dir().string());
    ResetPathCache();
  }
  void TearDown() override {
    SetPathSetting(kPathLibrary, saved_);
    ResetPathCache();
    RemoveAllLibraries();
  }
  testing::ScratchFolder lib_;
  // A folder outside the library path, for files that have to be copied or registered by their
  // full path.
  testing::ScratchFolder elsewhere_;
  std::string saved_;
};

using LibraryInstall = LibraryFolderTest;

// InstallLibraryFile gives 1 when the library can already be reached from the master list and 0
// when there was something to register, or when the file is the master list itself.
TEST_F(LibraryInstall, RegistersOnceAndNeverTheMasterItself) {
  // The chain is nom.lib, chain.lib, inner.lib, with one name in quotes and one without, so both
  // spellings have to be followed.
  const std::string master =
      lib_.Write("nom.lib", ".lib \"chain.lib\"\r\n.lib other.lib");  // no final line end
  lib_.Write("chain.lib", ".lib inner.lib\r\n");
  lib_.Write("inner.lib", ".MODEL DX D\r\n");
  lib_.Write("other.lib", "");
  const std::string before = ReadAll(master);

  EXPECT_EQ(InstallLibraryFile(master, true, kPathLibrary), 0);  // the master list itself
  EXPECT_EQ(ReadAll(master), before);
  // Reachable through a chained file: not added again.
  EXPECT_EQ(InstallLibraryFile(lib_.Path("inner.lib"), true, kPathLibrary), 1);
  EXPECT_EQ(ReadAll(master), before);

  // In the folder already: by its bare name, never copied; the missing line
  // end comes first; CR LF kept.
  lib_.Write("local.lib", ".SUBCKT L 1 2\r\n.ENDS\r\n");
  EXPECT_EQ(InstallLibraryFile(lib_.Path("local.lib"), true, kPathLibrary), 0);
  EXPECT_EQ(ReadAll(master), before + "\r\n.lib \"local.lib\"\r\n");
  // A bare name leads to the same library, now reachable through the line just added, so no second
  // line is written.
  EXPECT_EQ(InstallLibraryFile("local.lib", true, kPathLibrary), 1);
  EXPECT_EQ(ReadAll(master), before + "\r\n.lib \"local.lib\"\r\n");
}

TEST_F(LibraryInstall, CopyChoiceDecidesTheRegisteredName) {
  // This list ends its lines with LF only, and the added lines below do the same.
  const std::string master = lib_.Write("nom.lib", ".lib a.lib\n");
  lib_.Write("a.lib", "");
  const std::string away = elsewhere_.Write("far.lib", ".SUBCKT F 1\n.ENDS\n");
  const std::string kept = elsewhere_.Write("kept.lib", ".SUBCKT K 1\n.ENDS\n");

  EXPECT_EQ(InstallLibraryFile(kept, false, kPathLibrary), 0);  // copy off: the caller's path
  EXPECT_FALSE(fs::exists(lib_.Path("kept.lib")));
  EXPECT_EQ(InstallLibraryFile(away, true, kPathLibrary), 0);  // copy on: copied, the bare name
  EXPECT_EQ(ReadAll(lib_.Path("far.lib")), ReadAll(away));
  // The uncopied file is listed by its full path, the copied one by its bare name, in the order of
  // the calls.
  EXPECT_EQ(ReadAll(master), ".lib a.lib\n.lib \"" + kept + "\"\n.lib \"far.lib\"\n");

  // A file of that name in the folder is never replaced.
  lib_.Write("same.lib", "mine\n");
  const std::string other = elsewhere_.Write("same.lib", "theirs\n");
  InstallLibraryFile(other, true, kPathLibrary);
  EXPECT_EQ(ReadAll(lib_.Path("same.lib")), "mine\n");
}

// A copy that fails doesn't fail the installation: the library is registered where it lies, by its
// full path, and the result is still 0.
TEST_F(LibraryInstall, FailedCopyRegistersTheCallersPath) {
  lib_.Write("nom.lib", "");
  const std::string away = elsewhere_.Write("blocked.lib", ".SUBCKT Q 1\n.ENDS\n");
  // A link into a folder that is not there: the copy cannot be made.
  fs::create_symlink(elsewhere_.Dir() / "no" / "such" / "file", lib_.Dir() / "blocked.lib");
  EXPECT_EQ(InstallLibraryFile(away, true, kPathLibrary), 0);
  EXPECT_EQ(ReadAll(lib_.Path("nom.lib")), ".lib \"" + away + "\"\n");
}

// The reachability check is the library search over the master list's
// chain, made for the caller: a chain member that is missing stops the
// search without a word to the user, and the library counts as not
// reachable, so its line is added.
TEST_F(LibraryInstall, ABrokenChainIsToldToNoOneAndTheLineIsAdded) {
  // The library folder fixture installs no services, so this test puts in its own message recorder
  // and has them reset at the end.
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  const std::string master = lib_.Write("nom.lib", ".lib \"gone.lib\"\r\n");
  lib_.Write("local.lib", ".SUBCKT L 1 2\r\n.ENDS\r\n");
  int error = 0;
  // The check alone: 0 says not reachable, and the broken chain is reported only through the error
  // variable.
  EXPECT_EQ(AddPathToNomLib("local.lib", &error, kNomLibCheck), 0);
  EXPECT_NE(error, 0);
  EXPECT_EQ(InstallLibraryFile(lib_.Path("local.lib"), true, kPathLibrary), 0);
  EXPECT_EQ(ReadAll(master), ".lib \"gone.lib\"\r\n.lib \"local.lib\"\r\n");
  EXPECT_TRUE(messages.messages.empty());
}

// A master list or library open in a window: the new line goes onto its
// text page with the user's unsaved text, the file waits for the user's
// save; a rewrite on disk shows in the open window at once.
TEST_F(LibraryInstall, OpenDocumentsTakeTheLineAndTheRewrittenText) {
  const std::string master = lib_.Write("nom.lib", ".lib a.lib\r\n");
  const std::string library = lib_.Write("x.lib", ".SUBCKT AMP 1 2\r\n.ENDS AMP\r\n");
  lib_.Write("local.lib", "");
  // Makes a document as if it were open in a window: it gets the path, the text on its first text
  // page and a place in the open list. The list holds a plain pointer while the caller owns the
  // document, so it must be removed from the list before it is destroyed.
  auto open = [](const std::string& path, const std::string& text) {
    std::unique_ptr<CCirDoc> doc(NewCircuitDocument());
    doc->pathName = path;
    CCirThread& c = doc->circuit;
    CCirThread::SetPageText(*c.GetPage(0, c.FindTextPage(0)), text);
    DocListAdd(&GetOpenDocumentList(), doc.get());
    return doc;
  };
  auto textOf = [](CCirDoc& doc) {
    CCirThread& c = doc.circuit;
    return CCirThread::GetPageText(*c.GetPage(0, c.FindTextPage(0)));
  };
  // The page differs from the file on disk and has no final line end, so the result shows which of
  // the two texts was extended.
  std::unique_ptr<CCirDoc> shown = open(master, ".lib a.lib\r\n* edited");
  EXPECT_EQ(InstallLibraryFile(lib_.Path("local.lib"), true, kPathLibrary), 0);
  EXPECT_EQ(textOf(*shown), ".lib a.lib\r\n* edited\r\n.lib \"local.lib\"\r\n");
  EXPECT_TRUE(shown->modified);
  // The disk file stays as it was; the modified mark is what tells the user that a save is due.
  EXPECT_EQ(ReadAll(master), ".lib a.lib\r\n");
  DocListRemove(&GetOpenDocumentList(), shown.get());

  std::unique_ptr<CCirDoc> text = open(library, "old text");
  std::vector<std::string> log;
  // The opposite case: the rewrite goes to disk first and the open page then takes the file's
  // text, replacing "old text".
  ASSERT_EQ(AppendSuffixToLibrary(library, "_V", log), 0);
  EXPECT_EQ(textOf(*text), ReadAll(library));
  EXPECT_NE(textOf(*text).find("AMP_V"), std::string::npos);
  // The page now equals the file, so there is nothing to save.
  EXPECT_FALSE(text->modified);
  DocListRemove(&GetOpenDocumentList(), text.get());
}

// --- The suffix rewrite --------------------------------------------------------

using SuffixRewrite = LibraryFolderTest;

TEST_F(SuffixRewrite, RenamesTopLevelNamesAndCallsOnce) {
  const std::string path = lib_.Write("x.lib",
                                      "* amps\r\n"
                                      ".SUBCKT AMP1 1 2 3\r\n"
                                      "X1 1 2 INNER\r\n"
                                      "+ PARAMS: G=2\r\n"
                                      ".SUBCKT INNER a b\r\n"
                                      ".ENDS INNER\r\n"
                                      ".ENDS AMP1\r\n"
                                      ".subckt amp2_v 1 2 ; comment\r\n"
                                      "xa 1 2 AMP1_v\r\n"
                                      ".ends amp2_V\r\n");
  // Occupies the first name the rewrite would use for its working file, which has to move on to
  // the next number.
  lib_.Write("x.lib0", "taken");
  std::vector<std::string> log;
  ASSERT_EQ(AppendSuffixToLibrary(path, "_V", log), 0);
  EXPECT_EQ(ReadAll(path),
            "* amps\r\n"
            ".SUBCKT AMP1_V 1 2 3\r\n"
            "X1 1 2 INNER_V\r\n"
            "+ PARAMS: G=2\r\n"
            ".SUBCKT INNER a b\r\n"
            ".ENDS INNER\r\n"
            ".ENDS AMP1_V\r\n"
            ".subckt amp2_v 1 2 ; comment\r\n"
            "xa 1 2 AMP1_v\r\n"
            ".ends amp2_V\r\n");
  // Only top-level subcircuits are counted, AMP1 and amp2_v. The second already ends in the
  // suffix, compared without case, so just one was appended.
  EXPECT_EQ(log, (std::vector<std::string>{"Library x.lib contains 2 Subckts.", "1 suffix appended."}));
  EXPECT_EQ(ReadAll(lib_.Path("x.lib0")), "taken");  // rewritten through x.lib1
  EXPECT_FALSE(fs::exists(lib_.Path("x.lib1")));
}

TEST_F(SuffixRewrite, BadInputsAreLoggedAndChangeNothing) {
  std::vector<std::string> log;
  const std::string path = lib_.Write("u.lib", ".ENDS STRAY\n.SUBCKT ONE 1\n");
  // An empty suffix is refused before the file is touched.
  EXPECT_NE(AppendSuffixToLibrary(path, "", log), 0);
  EXPECT_EQ(log, std::vector<std::string>{"Missing Suffix."});
  EXPECT_EQ(ReadAll(path), ".ENDS STRAY\n.SUBCKT ONE 1\n");

  ASSERT_EQ(AppendSuffixToLibrary(path, "Z", log), 0);
  // The log holds this call's lines only, so each call starts by clearing it. Neither the stray
  // .ENDS nor the missing one stops the rewrite; ONE still becomes ONEZ and the call returns 0.
  EXPECT_EQ(log, (std::vector<std::string>{"Error This line of SPICE text cannot be read. '.ENDS STRAY'.",
                                           "Missing .Ends.", "Library u.lib contains 1 Subckt.",
                                           "1 suffix appended."}));
  EXPECT_EQ(ReadAll(path), ".ENDS STRAY\n.SUBCKT ONEZ 1\n");

  EXPECT_NE(AppendSuffixToLibrary(lib_.Path("missing.lib"), "Z", log), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("missing.lib"), std::string::npos) << log[0];
}

// --- The import scan -------------------------------------------------------------

class ScriptedChooser : public ITemplateChooser {
 public:
  std::vector<std::string> pick;  // a name per question; "" none, "QUIT"
  // Each question as the part's name and the number of rows offered, "OPA_NEW:3" for example.
  std::vector<std::string> asked;
  std::vector<int> preselected;
  // Answers from the script in order and counts as no choice once it is used up. Quitting returns
  // its own code and leaves *chosen unset, so a caller has to look at the result before using the
  // pointer.
  int Choose(const ComponentDef& entry, const std::vector<ComponentDef*>& rows, int pre,
             ComponentDef** chosen) override {
    asked.push_back(entry.name + ":" + std::to_string(rows.size()));
    preselected.push_back(pre);
    const std::string want = pick.empty() ? "" : pick.front();
    if (!pick.empty()) pick.erase(pick.begin());
    if (want == "QUIT") return kCmdQuitImport;
    *chosen = nullptr;
    for (ComponentDef* row : rows)
      if (row->name == want) *chosen = row;
    return 1;
  }
};

class ImportScanTest : public LibraryFolderTest {
 protected:
  // The base class goes first: it points the library path at the scratch folder in which the files
  // below are made.
  void SetUp() override {
    LibraryFolderTest::SetUp();
    lib_.Write("nom.lib", "");
    // Templates live in one library and imports go into another, so the target's count shows
    // exactly what a scan added.
    source_ = GetComponentLibrary(AddComponentLibrary(lib_.Path("parts.cmp").c_str()));
    target_ = GetComponentLibrary(AddComponentLibrary(lib_.Path("target.cmp").c_str()));
    group_ = FindOrCreateGroupByName(&target_->root, "Imported");
    ASSERT_NE(group_, nullptr);
    Template("OPA_A", triangle_, {"IN+", "IN-", "OUT"});
    Template("OPA_B", triangle_, {"OUT", "IN-", "IN+"});  // the same shape: one chooser row
    Template("OPB_C", box_, {"in-", "in+", "out"});
    // Its pins would fit, but the memo assigned here marks it as a shape still to be checked,
    // which keeps it out of the chooser's rows.
    Template("OPA_D", box2_, {"IN+", "IN-", "OUT"})->memo = kCheckShapeMemo;
  }
  // Adds a subcircuit definition that the scan can take as a model. Its flags include bits that an
  // import has to clear, and its memo is one that must not show up in the result.
  ComponentDef* Template(const char* name, ComponentShape& shape, std::vector<const char*> pins) {
    ComponentDef* def = source_->AddDef();
    def->name = name;
    def->type = kRowSubckt;
    def->flags = 0x8000 | 0x1000 | 3;
    def->SetShape(&shape);
    // The count comes first, since SetPin fills places that must exist.
    def->SetPinCount(static_cast<int>(pins.size()));
    for (std::size_t i = 0; i < pins.size(); ++i) def->SetPin(static_cast<int>(i), 'a', pins[i], nullptr);
    def->memo = "template memo";
    return def;
  }
  // The chooser isn't owned and has to outlive the scan. It may be null if no question can come
  // up. Copying is off, so the library file stays where it is.
  ImportScan Scanner(const std::string& file, ScriptedChooser* chooser) {
    ImportScan scan(target_, group_->id);
    scan.libraryPath = file;
    scan.memo = "from the shop";
    scan.chooser = chooser;
    scan.copyFile = false;
    return scan;
  }
  // Definitions point at these members. That holds because TearDown removes the libraries before
  // the fixture object is destroyed.
  ComponentShape triangle_{"Opamp", Rect{}}, box_{"Box", Rect{}}, box2_{"Box2", Rect{}};
  ComponentLibrary* source_ = nullptr;
  ComponentLibrary* target_ = nullptr;
  ComponentGroup* group_ = nullptr;
};

TEST_F(ImportScanTest, DisplayPassAsksThenFinalPassAddsWhatTheLogSays) {
  // One entry for each path: HELPER is called by OPA_NEW and therefore not offered, ODD has no
  // template with its pins, OPA_A is already a component, and DNEW is a model. Without HELPER that
  // makes four subcircuits in the log.
  const std::string file = elsewhere_.Write("shop.lib",
                                            ".SUBCKT OPA_NEW IN+ IN- OUT PARAMS: GAIN=1\n"
                                            "X1 IN+ IN- OUT HELPER\n"
                                            ".ENDS\n"
                                            ".SUBCKT HELPER A B C\n.ENDS\n"
                                            ".SUBCKT OPA_TWO out in+ in-\n.ENDS\n"
                                            ".SUBCKT ODD 1 2 3 4 5\n.ENDS\n"
                                            ".SUBCKT OPA_A IN+ IN- OUT\n.ENDS\n"
                                            ".MODEL DNEW D(IS=1E-14)\n");
  ScriptedChooser chooser;
  // A single answer serves two parts: OPA_TWO has the same pin names in another order.
  chooser.pick = {"OPB_C"};
  ImportScan scan = Scanner(file, &chooser);
  scan.Scan(0);
  EXPECT_EQ(scan.log, (std::vector<std::string>{
                          " Added OPA_NEW using OPB_C",
                          " Added OPA_TWO using OPB_C",  // taken again without asking
                          " Added ODD using Generic Component [Needs Work]",
                          " Added DNEW using Generic Component [Needs Work]",
                          "",
                          "Library shop.lib contains 4 Subckts.",
                          "Library shop.lib contains 1 Model.",
                          "4 components have been added to target.cmp.",
                          "1 part is already in the library.",
                          "0 components have been skipped.",
                      }));
  // Two distinct shapes (OPA_D's memo keeps it out), "Unknown" first; the
  // row of OPA_A (the first match) preselected.
  EXPECT_EQ(chooser.asked, std::vector<std::string>{"OPA_NEW:3"});
  // Row 0 is "Unknown", so row 1 is OPA_A's.
  EXPECT_EQ(chooser.preselected, std::vector<int>{1});
  EXPECT_EQ(target_->Count(), 0);  // nothing before Finish

  // The script is used up by now, so the shape of OPB_C found below can only come from the answer
  // kept from the first pass.
  scan.Scan(1);
  ASSERT_EQ(target_->Count(), 4);
  EXPECT_TRUE(scan.anythingAdded);
  const ComponentDef& made = *target_->definitions[0];
  EXPECT_EQ(made.name, "OPA_NEW");
  EXPECT_EQ(made.shape, &box_);
  // The memo is the scan's, not the template's.
  EXPECT_EQ(made.memo, "from the shop");
  EXPECT_EQ(made.group, group_->id);
  EXPECT_EQ(made.flags, 0x1000u | 0x80u);  // palette and written mark cleared
  ASSERT_EQ(made.PinCount(), 3);
  EXPECT_EQ(made.pins[0].name, "in-");  // the template's pins, in its order
  const ComponentDef& generic = *target_->definitions[2];
  EXPECT_EQ(generic.name, "ODD");
  // A part without a template gets the placeholder shape and one pin for each name in its header.
  EXPECT_EQ(generic.shape, &PlaceholderShape());
  ASSERT_EQ(generic.PinCount(), 5);
  EXPECT_EQ(generic.pins[4].name, "5");
  EXPECT_EQ(generic.pins[4].y, 8);
  // The type comes from the .MODEL line, where D stands for a diode.
  EXPECT_EQ(target_->definitions[3]->type, FindDefinitionByName("Diode"));
  EXPECT_EQ(target_->header.changed, 1);
}

TEST_F(ImportScanTest, ImportAllQuitUnknownAndEmptyFiles) {
  const std::string file = elsewhere_.Write("shop.lib",
                                            ".SUBCKT OPA_X IN+ IN- OUT\nX1 1 2 HELPER\n.ENDS\n"
                                            ".SUBCKT HELPER A B C\n.ENDS\n"
                                            ".SUBCKT OPA_Y IN+ IN- OUT\n.ENDS\n"
                                            ".SUBCKT LONE Q\n.ENDS\n");
  {  // Quit: the summary still comes; entries after it are not asked about.
    // The quit comes at the first question, so the summary counts the one subcircuit reached until
    // then.
    ScriptedChooser chooser;
    chooser.pick = {"QUIT"};
    ImportScan scan = Scanner(file, &chooser);
    scan.importAll = true;
    scan.Scan(0);
    ASSERT_GE(scan.log.size(), 2u);
    EXPECT_EQ(scan.log[0], "User quit import");
    EXPECT_EQ(scan.log[2], "Library shop.lib contains 1 Subckt.");
    EXPECT_EQ(chooser.asked.size(), 1u);
    // Finish after quitting: parts with a template are skipped, the rest generic.
    scan.Scan(1);
    // OPA_X and OPA_Y would have needed an answer and are skipped. HELPER and LONE fit no
    // template, need none and are added as generic parts.
    ASSERT_EQ(target_->Count(), 2);
    EXPECT_EQ(target_->definitions[0]->name, "HELPER");
    EXPECT_EQ(target_->definitions[1]->name, "LONE");
  }
  // Emptied so that the next block doesn't meet HELPER and LONE as parts it already has.
  target_->definitions.clear();
  {  // Import all takes the called HELPER too; "Unknown" copies the built-in entry.
    ScriptedChooser chooser;
    // The first answer picks the built-in entry behind "Unknown". That choice isn't carried over
    // to the next part, so OPA_Y is asked about too and the empty answer skips it.
    chooser.pick = {"Component Not Found", ""};
    ImportScan scan = Scanner(file, &chooser);
    scan.importAll = true;
    scan.Scan(0);
    EXPECT_EQ(scan.log[0], " Added OPA_X using Component Not Found");
    // HELPER has three pins like the templates but other names: a template must match by pin
    // names, the count alone is not enough.
    EXPECT_EQ(scan.log[1], " Added HELPER using Generic Component [Needs Work]");
    EXPECT_EQ(scan.log[2], " Skipped add for OPA_Y.");
    scan.Scan(1);
    ASSERT_EQ(target_->Count(), 3);
    const ComponentDef& unknown = *target_->definitions[0];
    // Only the built-in entry's look is taken; the type and the three pins follow the subcircuit
    // that was read.
    EXPECT_EQ(unknown.type, kRowSubckt);
    EXPECT_EQ(unknown.PinCount(), 3);
    EXPECT_EQ(unknown.flags & 0x8Fu, 0x80u);
  }
  const std::string empty = elsewhere_.Write("empty.lib", "");
  // No chooser is needed, because an empty file raises no question. Its summary is still written
  // in full, with the plural for zero.
  ImportScan scan = Scanner(empty, nullptr);
  scan.Scan(0);
  EXPECT_EQ(scan.log, (std::vector<std::string>{
                          "", "Library empty.lib contains 0 Subckts.", "Library empty.lib contains 0 Models.",
                          "0 components have been added to target.cmp.",
                          "0 parts are already in the library.", "0 components have been skipped."}));
  ImportScan missing = Scanner(elsewhere_.Path("gone.lib"), nullptr);
  missing.Scan(0);
  // A file that can't be opened leaves a single line with its name and no summary.
  ASSERT_EQ(missing.log.size(), 1u);
  EXPECT_NE(missing.log[0].find("gone.lib"), std::string::npos);
}

TEST(ImportHelpers, CalledSubcktsAndPreselection) {
  testing::ScratchFolder dir;
  // B is called twice and reported twice, since duplicates are kept. In X1 the name is the word
  // before PARAMS:, not the last one on the line.
  const std::string file = dir.Write("c.lib",
                                     ".SUBCKT A 1 2\nX1 1 2 B PARAMS: K=1\nX2 1 2 B\n.ENDS\n"
                                     "X3 1 2 TOP\nx4 1 2 low\n");
  // Calls outside a subcircuit do not count (the reader upper-cases them).
  EXPECT_EQ(CollectCalledSubckts(file), (std::vector<std::string>{"B", "B"}));
  EXPECT_TRUE(CollectCalledSubckts(dir.Path("none.lib")).empty());

  const std::vector<std::string> rows{"Unknown", "LM324", "LM358", "TL072"};
  // The row with the longest common beginning wins, without regard to case: "lm3" shares three
  // characters with both LM324 and LM358. "LM324A" shares five with LM324 and only three with
  // LM358. With nothing in common the choice is row 0, "Unknown".
  EXPECT_EQ(PreselectTemplateRow(rows, "lm3"), 2);  // equal length: the later row
  EXPECT_EQ(PreselectTemplateRow(rows, "LM324A"), 1);
  EXPECT_EQ(PreselectTemplateRow(rows, "TL0"), 3);
  EXPECT_EQ(PreselectTemplateRow(rows, "XYZ"), 0);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Takes the editor's notifications and ignores them, for tests that look only at the data.
class QuietView : public IComponentEditorView {
 public:
  void RebuildTree(bool) override {}
  void RefreshGrid() override {}
  void EnableCommand(int, bool) override {}
  void Close() override {}
};

using NewComponentRules = ImportScanTest;

TEST_F(NewComponentRules, PageOrderNamesHeaderAndChecks) {
  const int resistor = FindDefinitionByName("Resistor");
  const int plain = FindDefinitionByName("Ground");  // no model type, no file
  ASSERT_FALSE(IsFileBasedType(plain));
  EXPECT_TRUE(IsFileBasedType(resistor));
  // Follows the page order from the first page until the finish page is reached, so it relies on
  // each step leading there.
  std::vector<int> pages{kPageDef};
  while (pages.back() != kPageFinish) pages.push_back(NextNewComponentPage(pages.back(), plain));
  EXPECT_EQ(pages, (std::vector<int>{kPageDef, kPageName, kPageShape, kPageMemo, kPagePalette, kPageDisplay,
                                     kPageFinish}));
  EXPECT_EQ(PreviousNewComponentPage(kPageName, plain), kPageDef);
  EXPECT_EQ(PreviousNewComponentPage(kPageFinish, plain), kPageDisplay);
  // A file-based type gets the file page after the first one and, after the display page, a page
  // for assigning names; Ground has neither.
  EXPECT_EQ(NextNewComponentPage(kPageDef, kRowSubckt), kPageFile);
  EXPECT_EQ(NextNewComponentPage(kPageDisplay, kRowSubckt), kPageAssignName);

  // OPA_A exists as a component, INNER is nested, fresh and FRESH are one name in two cases, and
  // the two models are of different types.
  const std::string file = elsewhere_.Write("n.lib",
                                            ".SUBCKT OPA_A 1 2 3\n.SUBCKT INNER 1\n.ENDS\n.ENDS\n"
                                            ".subckt fresh a b\n+ c\n.ends\n.SUBCKT FRESH 1\n.ENDS\n"
                                            ".MODEL D1 D\n.MODEL Q1 NPN\n");
  std::vector<OfferedName> names;
  ASSERT_TRUE(ListOfferedNames(file, kRowSubckt, names));
  // INNER is not offered, and the second FRESH is dropped as a duplicate.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].text, "OPA_A (Part already exists)");
  // The note about an existing part belongs to the displayed text only and must be taken off
  // before the name is used.
  EXPECT_EQ(NameOfOffered(names[0]), "OPA_A");
  EXPECT_EQ(names[1].text, "FRESH");
  ASSERT_TRUE(ListOfferedNames(file, FindDefinitionByName("Diode"), names));
  // For a diode only models of its own kind are listed, so Q1 stays out.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].text, "D1");
  EXPECT_FALSE(ListOfferedNames(elsewhere_.Path("none.lib"), kRowSubckt, names));

  int error = 0;
  // Typed in another case: the header as the reader gives it, joined.
  EXPECT_EQ(GetSubcktParamLine(file, "Fresh", &error), ".SUBCKT FRESH A B C");
  // A name found nowhere gives an empty line.
  EXPECT_EQ(GetSubcktParamLine(file, "MISSING", &error), "");
  // Found through the libraries the program searches when the file does not
  // hold it; a name the file's chain holds is offered on the name page.
  lib_.Write("nom.lib", ".lib \"shop.lib\"\n");
  lib_.Write("shop.lib", ".SUBCKT SHOPAMP in out\n.ENDS\n");
  EXPECT_EQ(GetSubcktParamLine(file, "shopamp", &error), ".SUBCKT SHOPAMP IN OUT");
  const std::string chained = elsewhere_.Write("chained.lib", ".lib \"" + lib_.Path("shop.lib") + "\"\n");
  ASSERT_TRUE(ListOfferedNames(chained, kRowSubckt, names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].text, "SHOPAMP");
  EXPECT_EQ(CheckNewComponentName(""), kMsgEmptyComponentName);
  // Names are compared without case, so "opa_a" collides with OPA_A. FRESH is only in a library
  // file, not yet a component, and is therefore free.
  EXPECT_EQ(CheckNewComponentName("opa_a"), kMsgComponentNameUsed);
  EXPECT_EQ(CheckNewComponentName("FRESH"), 0);
  EXPECT_EQ(DisplayMaskBits(kRowMacro, true, true, true, true, true),
            0x1000u | 0x4000u | 0x2000u | 0x20u | 0x800u);
  // The fourth switch gives 0x40 here, a bit missing from the macro's mask although the switch was
  // on there too: its bit depends on the type.
  EXPECT_EQ(DisplayMaskBits(resistor, false, false, false, true, false), 0x40u);
}

TEST_F(NewComponentRules, FinishCopiesIntoTheGroupWithPinsOfTheSameShape) {
  QuietView view;
  ComponentEditorData editor(&view);
  // The selected group decides where the finished component goes.
  editor.currentGroup = group_;
  ComponentDef made;
  made.type = kRowMacro;
  made.name = "MYMAC";
  made.SetShape(&triangle_);
  ComponentDef* def = FinishNewComponent(editor, made, nullptr);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->name, "MYMAC");
  EXPECT_EQ(def->group, group_->id);
  // The new component had no pins of its own; they come from the first definition that uses the
  // same shape.
  ASSERT_EQ(def->PinCount(), 3);  // from OPA_A, the first part of that shape
  // For a macro the copied names are replaced by a placeholder, while the pin kinds are kept.
  EXPECT_EQ(def->pins[2].name, kMacroPinPlaceholder);
  EXPECT_EQ(def->pins[2].kind, source_->definitions[0]->pins[2].kind);

  ComponentDef stim;
  stim.type = FindDefinitionByName("STIM");
  stim.name = "S8";
  stim.SetPinCount(4);
  // A new definition takes over the selection, so the group has to be selected again before the
  // next one is made.
  editor.currentGroup = group_;
  ComponentDef* madeStim = FinishNewComponent(editor, stim, nullptr);
  ASSERT_NE(madeStim, nullptr);
  // A stimulus stores its pin count in data2 as well.
  EXPECT_EQ(madeStim->data2, 4);
  // This pointer would otherwise outlive the definition it points to, which goes when TearDown
  // removes the libraries.
  CurrentPlacementComp() = nullptr;
}

}  // namespace
}  // namespace orvx
