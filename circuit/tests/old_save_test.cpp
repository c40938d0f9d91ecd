// Saving in an older version: the targets, the remembered choice, the path
// checks, and the text pages merged for the one-page layouts.
#include "circuit/file/old_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/services/document_files.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Saves a small document in older layouts and checks both what is written and that the document
// stays as it was. ThreeTextPages builds the document, Read fetches the written file and PageCount
// tells whether its pages were merged. The dialog runner and the remembered version outlive a
// test, so TearDown puts both back.
class OldSaveTest : public CircuitTest {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_oldsave").string();
    Services::SetReportHost(&host_);
    host_.mainWindow = true;
  }
  void TearDown() override {
    // The runner captures the fixture, so it must be gone before the fixture is destroyed.
    SetSaveAsOldDialogRunner(nullptr);
    // SevenTargetsAndTheRememberedChoice expects a first dialog to start at this version,
    // whichever test ran before it.
    RememberOldSaveVersion(0xa0001);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    CircuitTest::TearDown();
  }
  // A file that can't be opened gives an empty string, so the comparison in the test fails instead
  // of the read.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A circuit whose section has four text pages (Text, Models and two more).
  DocPtr ThreeTextPages() {
    DocPtr doc(NewCircuitDocument());
    doc->pathName = dir_ + "/amp.cir";
    CCirThread& cir = doc->circuit;
    const int first = cir.FindTextPage(0);
    // The blanks around the text are deliberate: a merge trims them, while a restored document
    // must still have them.
    CCirThread::SetPageText(*cir.GetPage(0, first), "  .tran 1m \r\n");
    for (const char* name : {"Second", "Third"}) {
      const int p = cir.AddPage(0, kPageText, name, false);
      CCirThread::SetPageText(*cir.GetPage(0, p), std::string("* ") + name);
    }
    return doc;
  }
  int PageCount(CCirDoc* doc, int type) {
    int n = 0;
    // The comparison adds 0 or 1 per page, and only the first section is counted.
    for (int p = 0; p < doc->circuit.sections[0].pageCount; ++p) n += doc->circuit.sections[0].pages[p].Type == type;
    return n;
  }

  std::string dir_;
  doubles::RecordingReportHost host_;
};

TEST_F(OldSaveTest, SevenTargetsAndTheRememberedChoice) {
  const char* texts[] = {"OV10", "OV9", "OV8", "OV7", "OV6", "OV5 Version 2", "OV5 Version 1"};
  const std::uint32_t versions[] = {0xa0001, 0x90000, 0x80001, 0x70000, 0x60000, 0x50014, 0x50003};
  // Both arrays are indexed up to kOldSaveTargetCount, so a new target needs an entry in each, at
  // the same position.
  for (int k = 0; k < kOldSaveTargetCount; ++k) {
    EXPECT_STREQ(OldSaveTargets()[k].text, texts[k]);
    EXPECT_EQ(OldSaveTargets()[k].version, versions[k]);
  }
  DocPtr doc = ThreeTextPages();
  CSaveAsOldDlg first(doc.get());
  first.OnInitDialog();
  EXPECT_EQ(first.Version(), 0xa0001u);
  EXPECT_EQ(first.path, doc->pathName);  // starts as the document's own
  first.OnBrowse("");                     // a cancelled file dialog
  EXPECT_EQ(first.path, doc->pathName);
  first.OnBrowse(dir_ + "/browsed.cir");
  EXPECT_EQ(first.path, dir_ + "/browsed.cir");
  // Index 3 is OV7. The path is given without an extension so that OnOK has to complete it.
  first.selected = 3;
  first.path = dir_ + "/seven";
  ASSERT_EQ(first.OnOK(), 0);
  EXPECT_EQ(first.path, dir_ + "/seven.cir");  // what was checked is written
  // A second dialog starts from the choice that OnOK remembered, not from the first entry.
  CSaveAsOldDlg next(doc.get());
  next.OnInitDialog();
  EXPECT_STREQ(OldSaveTargets()[next.selected].text, "OV7");
}

TEST_F(OldSaveTest, PathChecksAskBeforeReplacingAndRefuseOpenDocuments) {
  DocPtr doc = ThreeTextPages();
  const std::string existing = dir_ + "/old.cir";
  std::ofstream(existing) << "x";
  CSaveAsOldDlg dialog(doc.get());
  dialog.OnInitDialog();
  // The check has to work on the completed name: "old" alone does not exist, but old.cir does, and
  // the question must name that file.
  dialog.path = dir_ + "/old";
  doubles::FixedAnswers answers;
  Services::SetQuestions(&answers);
  answers.answer = 7;  // No
  EXPECT_NE(dialog.OnOK(), 0);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_NE(answers.asked[0].find(existing), std::string::npos);
  answers.answer = 6;  // Yes
  EXPECT_EQ(dialog.OnOK(), 0);

  // Another open document holds the path.
  DocPtr other(NewCircuitDocument());
  other->pathName = dir_ + "/other.cir";
  int windowStandIn = 0;  // only documents shown in a window count as open
  // The pointer only has to be non-null; nothing may follow it, since an int stands behind it.
  other->view = reinterpret_cast<CMDIView*>(&windowStandIn);
  DocListAdd(&GetOpenDocumentList(), other.get());
  // Emptied so that the single dialog counted below is known to come from this refusal. The path
  // is not on disk, so only the list of open documents can refuse it.
  host_.dialogs.clear();
  dialog.path = other->pathName;
  EXPECT_NE(dialog.OnOK(), 0);
  ASSERT_EQ(host_.dialogs.size(), 1u);
  // The two questions are the earlier No and Yes.
  EXPECT_EQ(answers.asked.size(), 2u);  // no question for a refused path
  EXPECT_NE(host_.dialogs[0].text.find("another open document"), std::string::npos) << host_.dialogs[0].text;
  // The document itself may be saved over its own file.
  DocListRemove(&GetOpenDocumentList(), other.get());
  other->view = nullptr;
}

// Records the paths offered to the recent-files list.
class RecentFiles final : public IDocumentFiles {
 public:
  void AddRecentFile(std::string_view path) override { added.emplace_back(path); }
  std::vector<std::string> added;
};

// The 7.0 and 5.x targets need the text pages merged into one, the 9.0 target does not. Several
// saves run on one document, so a merge that was not undone would show up in the later checks.
TEST_F(OldSaveTest, OnePageLayoutsMergeTheTextPagesForTheWriteOnly) {
  RecentFiles recent;
  Services::SetDocumentFiles(&recent);
  DocPtr doc = ThreeTextPages();
  // Set beforehand, so that a save which clears the flag is noticed.
  doc->modified = true;
  const std::string path = dir_ + "/seven.cir";
  ASSERT_EQ(SaveCircuitInOlderVersion(doc.get(), path, 0x70000), 0);
  EXPECT_NE(Read(path).find(";***** From page Third"), std::string::npos);
  // The document is as it was.
  EXPECT_EQ(PageCount(doc.get(), kPageText), 4);
  // Compared with its blanks, which a merge would have trimmed.
  EXPECT_EQ(CCirThread::GetPageText(*doc->circuit.GetPage(0, doc->circuit.FindTextPage(0))), "  .tran 1m \r\n");
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->currentUndo, nullptr);

  // 9.00 files hold several text pages.
  ASSERT_EQ(SaveCircuitInOlderVersion(doc.get(), dir_ + "/nine.cir", 0x90000), 0);
  const std::string nine = Read(dir_ + "/nine.cir");
  EXPECT_EQ(nine.find("From page"), std::string::npos);
  EXPECT_NE(nine.find("Third"), std::string::npos);

  // The oldest target is the token layout.
  ASSERT_EQ(SaveCircuitInOlderVersion(doc.get(), dir_ + "/five.cir", 0x50003), 0);
  // rfind with position 0 matches only at the very start of the file.
  EXPECT_EQ(Read(dir_ + "/five.cir").rfind("5.03\r\nOrvane V\r\nQuorbel\r\n", 0), 0u);
  EXPECT_EQ(PageCount(doc.get(), kPageText), 4);
  // An export: the document is still modified and no copy became recent.
  ASSERT_EQ(SaveCircuitInOlderVersion(doc.get(), dir_ + "/five20.cir", 0x50014), 0);
  EXPECT_TRUE(doc->modified);
  EXPECT_TRUE(recent.added.empty());
  // The service points at a local object and must be cleared before that object goes out of scope.
  Services::SetDocumentFiles(nullptr);
}

// Called directly, the merge stays in the document. Each added page gets a heading with its name,
// and the Models page leaves no heading in the result.
TEST_F(OldSaveTest, MergedPageJoinsTheTrimmedTexts) {
  DocPtr doc = ThreeTextPages();
  ASSERT_EQ(MergeTextPagesForOldSave(doc.get()), 0);
  CCirThread& cir = doc->circuit;
  EXPECT_EQ(PageCount(doc.get(), kPageText), 1);
  EXPECT_EQ(PageCount(doc.get(), kPageInfo), 0);
  const CircuitPage* merged = cir.GetPage(0, cir.FindTextPage(0));
  ASSERT_TRUE(merged);
  EXPECT_STREQ(merged->Name, "Text");
  EXPECT_EQ(CCirThread::GetPageText(*merged),
            ".tran 1m\r\n\r\n;***** From page Second \r\n* Second\r\n\r\n;***** From page Third \r\n* Third\r\n");
  // Removing pages can leave a pane on an index that no longer exists, so every pane must point
  // below the new count.
  for (int pane = 0; pane < kPaneCount; ++pane) EXPECT_LT(cir.sections[0].CurrentPage[pane], cir.sections[0].pageCount);
}

TEST_F(OldSaveTest, CommandRunsTheDialogThenSaves) {
  DocPtr doc = ThreeTextPages();
  // Without a runner the command counts as cancelled, which also returns 0. The written file is
  // therefore what proves that the second call saved.
  EXPECT_EQ(OnFileOldSave(doc.get()), 0);  // headless: cancelled
  SetSaveAsOldDialogRunner([this](CSaveAsOldDlg& dialog) {
    dialog.selected = kOldSaveTargetCount - 1;
    dialog.path = dir_ + "/cmd.cir";
    // 1 stands for a confirmed dialog and 2 for a cancelled one, so a path refused by OnOK ends in
    // no save.
    return dialog.OnOK() == 0 ? 1 : 2;
  });
  ASSERT_EQ(OnFileOldSave(doc.get()), 0);
  EXPECT_EQ(Read(dir_ + "/cmd.cir").rfind("5.03\r\n", 0), 0u);
  EXPECT_EQ(RememberedOldSaveVersion(), 0x50003u);
}

}  // namespace
}  // namespace orvx
