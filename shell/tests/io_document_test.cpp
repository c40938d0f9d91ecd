// File documents: default names, opening by name, the close question.
#include "shell/documents/io_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "shell/documents/untitled_documents.h"
#include "shell/prefs/preference_options.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// Answers the questions from a script and counts what it was asked.
struct ScriptedHost : IIODocumentHost {
  std::vector<int> answers;
  std::vector<std::string> asked;
  bool fileWarning = true, demo = false;
  // The question is recorded before it is answered, as message, argument and an optional
  // ":several". Once the script is used up the answer is Cancel, so an unplanned question shows up
  // as a Cancel the test did not expect.
  int Ask(CIODoc*, int message, const std::string& argument, bool several) override {
    asked.push_back(std::to_string(message) + ":" + argument + (several ? ":several" : ""));
    if (answers.empty()) return kAnswerCancel;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  bool FileWarning() override { return fileWarning; }
  bool DemoRunning() override { return demo; }
};

// A document whose writer records the paths and may fail.
struct WritingDoc : CIODoc {
  std::vector<std::string> written;
  int failWith = 0;
  // A failure returns before the path is recorded and before modified is cleared, so a test can
  // tell from either that nothing was saved.
  int WriteToFile(const char* path) override {
    if (failWith) return failWith;
    written.push_back(path);
    modified = 0;
    return 0;
  }
};

// Gives each test its own data and library folders and its own hosts. The path settings, the
// document host and the untitled counters live outside the fixture, so SetUp and TearDown must set
// and undo them around each test.
class IODocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base =
        fs::temp_directory_path() / ("orvx_iodoc_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name holds the process id and the test name, so parallel runs stay apart; a
    // leftover with the same name is removed first because existing files would change the default
    // names.
    fs::remove_all(base);
    data = (base / "data").string();
    library = (base / "library").string();
    fs::create_directories(data);
    fs::create_directories(library);
    root = base.string();
    SetPathSetting(kPathData, data);
    SetPathSetting(kPathLibrary, library);
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
    SetIODocumentHost(&host);
    ResetUntitledCounters();
  }
  void TearDown() override {
    // The registered pointer refers to a host that dies with its test, so it is withdrawn here.
    SetIODocumentHost(nullptr);
    SetPathSetting(kPathData, "");
    SetPathSetting(kPathLibrary, "");
    fs::remove_all(root);
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
  ScriptedHost host;
  std::string root, data, library;
};

TEST_F(IODocumentTest, DefaultNamesSkipExistingFilesAndShareTheTextCounter) {
  std::string name;
  NewDocumentName(name, 1, "cir");
  EXPECT_EQ(name, data + "/circuit1.cir");
  // The extension is matched without regard to case and written in lower case. No circuit1.cir was
  // created, so the 2 comes from the counter and not from the disk.
  NewDocumentName(name, 1, "CIR");
  EXPECT_EQ(name, data + "/circuit2.cir");
  // The counter would give 3 next; the file on disk pushes it to 4.
  std::ofstream(data + "/circuit3.cir") << "*";
  NewDocumentName(name, 1, "cir");
  EXPECT_EQ(name, data + "/circuit4.cir");
  NewDocumentName(name, 2, "txt");
  EXPECT_EQ(name, data + "/text1.txt");
  // Scripts and texts count together: text1 was handed out, so the script gets 2.
  NewDocumentName(name, 2, "bat");
  EXPECT_EQ(GetFileName(name), "script2.bat");
  // Macros, libraries and model programs go to the Library folders.
  NewDocumentName(name, 1, "mac");
  // Macros have a count of their own, which starts at 1 although the circuits have reached 4.
  EXPECT_EQ(name, library + "/circuit1.mac");
  // Without an extension the kind supplies one, here lbr for kind 3.
  NewDocumentName(name, 3, nullptr);
  EXPECT_EQ(name, library + "/library1.lbr");
  NewDocumentName(name, 2, "doc");
  // An unsupported extension empties the name, so the path from the previous call does not linger.
  EXPECT_EQ(name, "");

  // A demonstration numbers from 1 and gives the counters back afterwards.
  SetNewDocumentNumbering(1);
  NewDocumentName(name, 1, "cir");
  EXPECT_EQ(name, data + "/circuit1.cir");
  SetNewDocumentNumbering(0);
  NewDocumentName(name, 1, "cir");
  // The last ordinary circuit was 4; the demonstration's circuit1 has not disturbed that count.
  EXPECT_EQ(name, data + "/circuit5.cir");
}

TEST_F(IODocumentTest, OpeningResolvesNamesAndReportsWhereItLooked) {
  std::ofstream(library + "/amp.mac") << "*";
  std::string path;
  int result = -1;
  // The name has no extension and the file lies in the library folder, so both have to be found by
  // the search. A null document with result 0 means the path was resolved, not that opening
  // failed.
  EXPECT_EQ(OpenIODocument(path, "amp", 0, -1, &result, nullptr), nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(path, library + "/amp.mac");  // the caller opens it now

  EXPECT_EQ(OpenIODocument(path, "", 0x80, -1, &result, nullptr), nullptr);
  EXPECT_EQ(result, kErrEmptyName);

  // With 0x80 a failure comes back only as a code, without a dialog. The same name without the
  // flag gives a different code and one dialog.
  EXPECT_EQ(OpenIODocument(path, "missing", 0x80, -1, &result, nullptr), nullptr);
  EXPECT_EQ(result, 15952);
  EXPECT_TRUE(reports.dialogs.empty());

  EXPECT_EQ(OpenIODocument(path, "missing", 0, -1, &result, nullptr), nullptr);
  EXPECT_EQ(result, 15055);
  ASSERT_EQ(reports.dialogs.size(), 1u);
  std::string shown = reports.dialogs[0].text;
  // The label and text of each line are joined to the main text, so the checks below do not depend
  // on which part of the dialog holds the words.
  for (const MessageLine& line : reports.dialogs[0].lines) shown += line.label + line.text;
  EXPECT_NE(shown.find("missing"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Tried Paths:"), std::string::npos) << shown;
  EXPECT_NE(shown.find(data), std::string::npos) << shown;

  // Taken as given: no search and no existence check.
  EXPECT_EQ(OpenIODocument(path, "nowhere/x.cir", 0x200, -1, &result, nullptr), nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(path, "nowhere/x.cir");
}

TEST_F(IODocumentTest, CloseQuestionAnswers) {
  WritingDoc doc;
  doc.kind = 1;
  doc.pathName = data + "/a.cir";
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerNotAsked);  // not modified
  doc.SetModified(1, 1);
  EXPECT_EQ(doc.indexDirty, 1);
  EXPECT_GT(doc.changeTime, 0);

  host.fileWarning = false;
  // With the warning turned off even a modified document is not asked about.
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerNotAsked);
  host.fileWarning = true;
  host.demo = true;
  // The script is empty here, so a question would have come back as Cancel; No shows that a
  // running demonstration discards the changes unasked.
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerNo);
  host.demo = false;

  for (int button : {kAnswerNo, kAnswerCancel, kAnswerNoToAll}) {
    host.answers = {button};
    EXPECT_EQ(doc.QuerySaveChanges(1), button);
  }
  // The question names the file without its folder, and the argument 1 is what adds ":several".
  EXPECT_EQ(host.asked.back(), "13556:a.cir:several");
  EXPECT_TRUE(doc.written.empty());

  // A document that is no longer untitled is written straight to its pathName.
  doc.untitled = 0;
  host.answers = {kAnswerYes};
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerYes);
  EXPECT_EQ(doc.written, std::vector<std::string>{data + "/a.cir"});

  // A failed save turns Yes into Cancel and leaves the document modified.
  doc.SetModified(1, 1);
  doc.failWith = 15952;
  // Yes to All has to fail in the same way as Yes, otherwise a closing pass would go on and lose
  // the document.
  host.answers = {kAnswerYesToAll};
  EXPECT_EQ(doc.QuerySaveChanges(1), kAnswerCancel);
  EXPECT_EQ(doc.modified, 1);

  // A never-saved document asks for a name; cancelling it is Cancel too.
  WritingDoc fresh;
  fresh.kind = 2;
  fresh.SetModified(1, 1);
  host.answers = {kAnswerYes};
  EXPECT_EQ(fresh.QuerySaveChanges(0), kAnswerCancel);
  // An empty path is shown as "unnamed".
  EXPECT_EQ(host.asked.back(), "13556:unnamed");
}

TEST_F(IODocumentTest, ClosingPassYesToAllSavesTheRestNoToAllSavesNothing) {
  for (int first : {kAnswerYesToAll, kAnswerNoToAll}) {
    WritingDoc docs[3];
    for (int i = 0; i < 3; ++i) {
      docs[i].kind = 1;
      docs[i].untitled = 0;
      docs[i].pathName = data + "/d" + std::to_string(i) + ".cir";
      docs[i].SetModified(1, 1);
    }
    host.asked.clear();
    // One scripted answer has to do for three documents; a second question would get Cancel and
    // stop the pass.
    host.answers = {first};
    int answer = 0;
    // The answer variable is shared by the pass: the first document stores the reply there and the
    // others act on it without asking. Returning 0 lets the closing go on, 1 stops it.
    for (WritingDoc& d : docs) EXPECT_EQ(d.QueryCloseInSequence(&answer, 3), 0);
    EXPECT_EQ(host.asked.size(), 1u);
    for (WritingDoc& d : docs) {
      EXPECT_EQ(d.written.size(), first == kAnswerYesToAll ? 1u : 0u);
      // No to All clears the modified mark as well, although nothing was written.
      EXPECT_EQ(d.modified, 0);
    }
  }
  WritingDoc doc;
  doc.kind = 1;
  doc.SetModified(1, 1);
  int answer = 0;
  host.answers = {kAnswerCancel};
  EXPECT_EQ(doc.QueryCloseInSequence(&answer, 1), 1);
  EXPECT_EQ(doc.modified, 1);
}

TEST_F(IODocumentTest, RevertNeedsTheFileAndAYes) {
  struct ReloadingDoc : CIODoc {
    int reloads = 0;
    CIODoc* Reload() override {
      ++reloads;
      return this;
    }
  } doc;
  doc.pathName = data + "/gone.cir";
  // The file does not exist yet, so reverting reports an error and must not reload, which would
  // lose the document in memory.
  EXPECT_NE(doc.Revert(), 0);
  EXPECT_EQ(doc.reloads, 0);
  std::ofstream(doc.pathName) << "*";
  host.answers = {kAnswerNo};
  // Declining is not an error: the result is 0 and the document is left as it was.
  EXPECT_EQ(doc.Revert(), 0);
  EXPECT_EQ(doc.reloads, 0);
  // Unlike the close question, this one shows the full path.
  EXPECT_EQ(host.asked.back(), "13511:" + doc.pathName);
  host.answers = {kAnswerYes};
  doc.flags = 0x123;
  EXPECT_EQ(doc.Revert(), 0);
  EXPECT_EQ(doc.reloads, 1);
  // The flags must survive the reload unchanged.
  EXPECT_EQ(doc.flags, 0x123);
  EXPECT_FALSE(doc.CanRevert());
}

TEST_F(IODocumentTest, DefaultHostAsksThroughTheMessageDialogWithTheWarningBox) {
  IIODocumentHost plain;
  CIODoc doc;
  Preferences().warnings[1] = 1;
  EXPECT_TRUE(plain.FileWarning());
  reports.dialogAnswer = kAnswerYesToAll;
  EXPECT_EQ(plain.Ask(&doc, kMsgSaveChanges, "amp.cir", true), kAnswerYesToAll);
  ASSERT_EQ(reports.dialogs.size(), 1u);
  const MessageRecord& asked = reports.dialogs.back();
  EXPECT_EQ(asked.style, 0x26u);  // question icon; Yes, Yes to All, No, No to All, Cancel
  // The dialog gets the address of the preference itself, so its box changes the very value that
  // FileWarning reads.
  EXPECT_EQ(asked.showAgain, &Preferences().warnings[1]);
  EXPECT_NE(asked.text.find("amp.cir"), std::string::npos) << asked.text;
  reports.dialogAnswer = kAnswerYes;
  plain.Ask(&doc, kMsgSaveChanges, "amp.cir", false);
  // In Windows message box styles 0x20 is the question icon and 3 is Yes, No, Cancel. Without
  // "several" there are no buttons for all documents.
  EXPECT_EQ(reports.dialogs.back().style, 0x23u);
  plain.Ask(&doc, kMsgRevert, "amp.cir", false);
  // Style 4 is Yes and No, so the revert question has no Cancel button; it also has its own
  // preference, entry 8.
  EXPECT_EQ(reports.dialogs.back().style, 0x24u);
  EXPECT_EQ(reports.dialogs.back().showAgain, &Preferences().warnings[8]);
  // Ticking the box turns the preference off: the next close asks nothing.
  Preferences().warnings[1] = 0;
  EXPECT_FALSE(plain.FileWarning());
  SetIODocumentHost(&plain);
  doc.SetModified(1, 1);
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerNotAsked);
  Preferences().warnings[1] = 1;
  // Nowhere to ask: the document is kept rather than closed unsaved.
  reports.dialogAnswer = 0;
  EXPECT_EQ(doc.QuerySaveChanges(0), kAnswerCancel);
}

TEST_F(IODocumentTest, RevertIsEnabledOnlyForASavedDocumentOutsideLockedStates) {
  CIODoc doc;
  doc.untitled = 0;
  struct Case {
    RevertConditions conditions;
    bool enabled;
  } cases[] = {
      {{}, true},
      {{.modelProgramBusy = true}, false},
      {{.pathDelayDialogOpen = true}, false},
      {{.dynamicAnalysis = true}, false},
      {{.dynamicAnalysis = true, .textViewOutsideAnalysis = true}, true},
  };
  // An empty set of conditions means nothing is locked. Dynamic analysis locks the command unless
  // a text view outside the analysis is in use.
  for (const Case& c : cases) EXPECT_EQ(RevertEnabled(doc, c.conditions), c.enabled);
  // An untitled document has no saved state to go back to, so it stays disabled even when nothing
  // is locked.
  doc.untitled = 1;
  EXPECT_FALSE(RevertEnabled(doc, {}));
}

}  // namespace
}  // namespace orvx
