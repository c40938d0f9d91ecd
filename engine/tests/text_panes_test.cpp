// Text page editors of circuit and text documents: the append line,
// refreshing and flushing the editors, and the check for included files
// that changed on disk.
#include "engine/analysis/documents/text_panes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"

namespace orvx {
namespace {

class ProgramFolderServices : public IGenerationServices {
 public:
  std::string folder;
  std::string ProgramFolder() override { return folder; }
};

// A document whose waits and view refreshes are seen.
class WatchedDoc : public CCTDoc {
 public:
  explicit WatchedDoc(int kind) : CCTDoc(kind) {}
  bool FilesCheckMustWait() override { return mustWait; }
  void RefreshView(int flags) override { refreshFlags = flags; }
  bool mustWait = false;
  int refreshFlags = 0;
};

class TextPanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Context().SetSectionCount(2), 0);
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(Context().SetPageCount(s, 3), 0);
      ASSERT_NE(str_pcpy(&Context().sections[s].Name, s ? "Placeholder" : "Main"), nullptr);
      ASSERT_EQ(Context().sections[s].pages[0].SetType(doc.kind, kPageText, "Text"), 0);
      ASSERT_EQ(Context().sections[s].pages[1].SetType(doc.kind, kPageInfo, "Info"), 0);
      ASSERT_EQ(Context().sections[s].pages[2].SetType(doc.kind, kPageSchematic, "Page 1"), 0);
      for (int p = 0; p < 2; ++p) {
        CircuitPage& page = Context().sections[s].pages[p];
        if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
      }
    }
    Context().sections[1].Type = kSectionPlaceholder;
    SetGenerationServices(&services);
  }
  void TearDown() override { SetGenerationServices(nullptr); }
  CThread& Context() { return *GetDocThread(&doc); }
  HeadlessTextEdit& Editor(int section, int page) {
    return *static_cast<HeadlessTextEdit*>(Context().sections[section].pages[page].textWindow);
  }
  static void SetFileTime(const std::string& path, std::int64_t unixSeconds) {
    using namespace std::chrono;
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto delta = seconds(unixSeconds - system_clock::to_time_t(system_clock::now()));
    std::filesystem::last_write_time(path, now + delta);
  }

  ScopedServicesReset reset;
  ProgramFolderServices services;
  orvx::testing::ScratchFolder folder;
  WatchedDoc doc{kKindCircuit};
};

TEST_F(TextPanesTest, AppendLineAddsAnEmptyLineOnlyAfterText) {
  struct Case {
    const char* text;
    int line;
    const char* after;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"R1 1 0 1k", 1, "R1 1 0 1k\n"},
      {"R1 1 0 1k\r\n.END", 2, "R1 1 0 1k\r\n.END\r\n"},
      {"R1 1 0 1k\r\n", 1, "R1 1 0 1k\r\n"},
  };
  for (const Case& c : cases) {
    HeadlessTextEdit& editor = Editor(0, 0);
    editor.SetText(c.text);
    editor.SetSelection(1, 1);
    EXPECT_EQ(GetAppendLine(Context(), 0, 0), c.line) << c.text;
    EXPECT_EQ(editor.GetText(), c.after) << c.text;
    std::int64_t start = 0, end = 0;
    editor.GetSelection(&start, &end);
    if (*c.text) {
      EXPECT_EQ(start, 1) << "the selection stays";
    }
  }
  EXPECT_EQ(GetAppendLine(Context(), 0, 2), -1) << "a schematic page has no editor";
  EXPECT_EQ(GetAppendLine(Context(), 5, 0), -1);
}

TEST_F(TextPanesTest, RefreshReachesTextAndInfoEditorsFlushOnlyTextPagesOutsidePlaceholders) {
  EXPECT_FALSE(Editor(0, 0).Ready());
  doc.RefreshTextPanes(-1);
  EXPECT_TRUE(Editor(0, 0).Ready());
  EXPECT_TRUE(Editor(0, 1).Ready());
  EXPECT_FALSE(Editor(1, 0).Ready()) << "placeholder sections keep their editors as they are";
  doc.RefreshTextPanes(0);
  EXPECT_EQ(Editor(0, 1).Refreshes(), 2);

  UpdateTextPaneWindows(Context());
  EXPECT_EQ(Editor(0, 0).Flushes(), 1);
  EXPECT_EQ(Editor(0, 1).Flushes(), 0) << "Info pages are not flushed";
  EXPECT_EQ(Editor(1, 0).Flushes(), 0);
}

TEST_F(TextPanesTest, ANewerIncludedFileRegeneratesAndRefreshesOnce) {
  const std::string include = folder.Write("parts.inc", ".MODEL D1 D\n");
  SetFileTime(include, 1000);
  Context().generation.includeList.push_back(AddSourceName(include.c_str()));
  doc.loadTime = 2000;
  EXPECT_FALSE(doc.CheckFilesChanged()) << "older than the load";

  SetFileTime(include, 3000);
  const int changes = doc.changeCount;
  EXPECT_TRUE(doc.CheckFilesChanged());
  EXPECT_EQ(doc.changeCount, changes + 1) << "marked for a new generation";
  EXPECT_FALSE(doc.modified) << "an outside change is no edit of the document";
  EXPECT_EQ(doc.refreshFlags, 66616);
  EXPECT_EQ(Editor(0, 0).Refreshes(), 1);
  EXPECT_EQ(Editor(0, 1).Refreshes(), 1);
  EXPECT_FALSE(doc.CheckFilesChanged()) << "one change is acted on once";
  EXPECT_EQ(doc.changeCount, changes + 1);
}

TEST_F(TextPanesTest, ProgramIncludeCountsOnlyWhenItWasRead) {
  services.folder = folder.Path("");
  const std::string inc = folder.Write("ORVX.INC", ".DEFINE X 1\n");
  SetFileTime(inc, 3000);
  doc.loadTime = 2000;
  EXPECT_FALSE(doc.CheckFilesChanged());
  Context().generation.programIncludeRead = 1;
  EXPECT_TRUE(doc.CheckFilesChanged());
}

TEST_F(TextPanesTest, ACheckThatMustWaitStaysPendingUntilIdle) {
  const std::string include = folder.Write("parts.inc", "*\n");
  SetFileTime(include, 3000);
  Context().generation.includeList.push_back(AddSourceName(include.c_str()));
  doc.loadTime = 2000;
  doc.mustWait = true;
  EXPECT_FALSE(doc.CheckFilesChanged());
  EXPECT_TRUE(doc.filesCheckPending);
  doc.mustWait = false;
  EXPECT_FALSE(doc.CheckFilesChanged()) << "nothing while the check is pending";
  EXPECT_EQ(doc.refreshFlags, 0);
  doc.RunPendingFilesCheck();
  EXPECT_FALSE(doc.filesCheckPending);
  EXPECT_EQ(doc.refreshFlags, 66616);
}

TEST_F(TextPanesTest, MissingFilesAndATextDocumentAreHandled) {
  WatchedDoc text(kKindSpiceText);
  CThread& c = *GetDocThread(&text);
  c.generation.includeList.push_back(AddSourceName(folder.Path("gone.inc").c_str()));
  c.generation.includeList.push_back(-1);
  text.MarkFilesLoaded();
  EXPECT_GT(text.loadTime, 0);
  EXPECT_FALSE(text.CheckFilesChanged());
  const std::string include = folder.Write("new.inc", "*\n");
  SetFileTime(include, text.loadTime + 100);
  c.generation.includeList.push_back(AddSourceName(include.c_str()));
  const int changes = text.changeCount;
  EXPECT_TRUE(text.CheckFilesChanged());
  EXPECT_EQ(text.changeCount, changes) << "a text document is not regenerated";
}

class ErrorBarHost : public IReportHost {
 public:
  void ClearErrorBarNaming(int sourceIndex) override { cleared.push_back(sourceIndex); }
  std::vector<int> cleared;
};

TEST_F(TextPanesTest, TitleTakesTheSpellingOnDiskAndClosingClearsItsErrorLines) {
  const std::string file = folder.Write("Amp.cir", "*\n");
  std::string typed = file;
  typed.replace(typed.size() - 7, 7, "AMP.CIR");
  doc.SetTitle(typed.c_str());
  EXPECT_EQ(doc.pathName, file);
  EXPECT_STREQ(GetSourceName(Context().fileNameIndex), file.c_str());
  const std::string longName = "/" + std::string(400, 'x') + "/missing.cir";
  doc.SetTitle(longName.c_str());
  EXPECT_EQ(doc.pathName, longName) << "a long path is kept whole";

  ErrorBarHost host;
  Services::SetReportHost(&host);
  WatchedDoc keeping(kKindCircuit);
  keeping.flags |= kDocKeepErrorBar;
  keeping.SetTitle(file.c_str());
  keeping.OnCloseDocument();
  EXPECT_TRUE(host.cleared.empty());
  doc.OnCloseDocument();
  ASSERT_EQ(host.cleared.size(), 1u);
  EXPECT_EQ(host.cleared[0], Context().fileNameIndex);
}

}  // namespace
}  // namespace orvx
