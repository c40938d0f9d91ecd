#include "schematic/textwindow/open_text_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/txtedit/text_edit_input.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/io_document.h"

namespace orvx {
namespace {

struct RecentFiles : IIODocumentHost {
  std::vector<std::string> recent;
  void AddRecentFile(const std::string& path) override { recent.push_back(path); }
};

class OpenTextDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
    CircuitServices::SetTextEdits(&editors);
    SetIODocumentHost(&host);
    InstallTextDocumentTemplate();
  }
  void TearDown() override {
    for (CTxtDoc* doc : opened) {
      if (doc->homeList) DocListRemove(doc->homeList, doc);
      CloseAndDeleteDocument(doc);
    }
    ClearDocumentTemplates();
    SetIODocumentHost(nullptr);
  }
  CTxtDoc* Open(const std::string& path, unsigned flags, int* code) {
    CTxtDoc* doc = OpenTextDocument(path.c_str(), flags, code, nullptr);
    if (doc && std::find(opened.begin(), opened.end(), doc) == opened.end()) opened.push_back(doc);
    return doc;
  }
  static TextPageEditor* Editor(CTxtDoc* doc, int page = 0) {
    return dynamic_cast<TextPageEditor*>(GetDocThread(doc)->GetPage(0, page)->textWindow);
  }

  ScopedServicesReset services;
  ScopedCircuitServicesReset circuitServices;
  doubles::RecordingWindows windows;
  doubles::RecordingReportHost reports;
  TextPageEditorFactory editors;
  RecentFiles host;
  testing::ScratchFolder folder;
  std::vector<CTxtDoc*> opened;
};

// A text window reads its file into the Text page, next to an Info page;
// opening the same file again gives the open document, not a second read.
TEST_F(OpenTextDocumentTest, WindowShowsTheFileAndAnOpenFileIsReused) {
  const std::string deck = folder.Write("deck.cir", "* deck\nR1 1 0 1k\n");
  int code = -1;
  CTxtDoc* doc = Open(deck, 0, &code);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_NE(doc->view, nullptr);
  CThread* c = GetDocThread(doc);
  ASSERT_EQ(c->sectionCount, 1);
  EXPECT_STREQ(c->sections[0].Name, "Main");
  EXPECT_EQ(c->sections[0].pages[0].Type, kPageText);
  EXPECT_EQ(c->sections[0].pages[1].Type, kPageInfo);
  EXPECT_EQ(Editor(doc)->GetText(), "* deck\r\nR1 1 0 1k\r\n");
  EXPECT_EQ(doc->writable, 1);
  EXPECT_FALSE(Editor(doc)->ReadOnly());
  EXPECT_EQ(host.recent, std::vector<std::string>{deck});
  EXPECT_EQ(doc->tool, kCmdSelect);

  Editor(doc)->SetText("changed");
  EXPECT_EQ(Open(deck, 0, &code), doc);
  EXPECT_EQ(Editor(doc)->GetText(), "changed");
  EXPECT_TRUE(reports.dialogs.empty());
}

// Reopening drops the edits: the document is closed and the file read
// into a new one.
TEST_F(OpenTextDocumentTest, ReopenReadsTheFileAgain) {
  const std::string deck = folder.Write("re.cir", "C1 1 0 1u\n");
  int code = 0;
  CTxtDoc* doc = Open(deck, 0, &code);
  ASSERT_NE(doc, nullptr);
  Editor(doc)->SetText("edited");
  doc->AfterTextEdit();
  opened.erase(std::find(opened.begin(), opened.end(), doc));
  CTxtDoc* fresh = ReopenTextDocument(doc);
  ASSERT_NE(fresh, nullptr);
  opened.push_back(fresh);
  EXPECT_EQ(Editor(fresh)->GetText(), "C1 1 0 1u\r\n");
  EXPECT_FALSE(fresh->modified);
  EXPECT_EQ(GetOpenDocumentList().count, 1);
}

// Flag 0x2000: no window, the file's bytes kept as the first page's stored
// text, and the document marked windowless; no recent-file entry.
TEST_F(OpenTextDocumentTest, WindowlessDocumentKeepsTheStoredText) {
  const std::string lib = folder.Write("models.lib", ".MODEL D1 D(IS=1E-14)\r\n");
  int code = -1;
  CTxtDoc* doc = Open(lib, kOpenTextWindowless, &code);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(doc->view, nullptr);
  EXPECT_TRUE(windows.events.empty());
  EXPECT_NE(doc->tool, kCmdSelect);  // no window, no tool
  ASSERT_NE(doc->StoredText(), nullptr);
  EXPECT_STREQ(doc->StoredText(), ".MODEL D1 D(IS=1E-14)\r\n");
  EXPECT_NE(doc->flags & kDocWindowlessText, 0);
  EXPECT_TRUE(host.recent.empty());

  // The text is expanded in place (lone line ends become CR LF) unless
  // 0x100000 says not to.
  CTxtDoc* expanded = Open(folder.Write("a.lib", "x\ny\rz\r\n"), kOpenTextWindowless, &code);
  CTxtDoc* plain = Open(folder.Write("b.lib", "x\ny\rz\r\n"), kOpenTextWindowless | kOpenTextNoExpand, &code);
  ASSERT_TRUE(expanded && plain);
  EXPECT_STREQ(expanded->StoredText(), "x\r\ny\r\nz\r\n");
  EXPECT_STREQ(plain->StoredText(), "x\ny\rz\r\n");
}

// A protected file is deciphered (with the document's password) before it
// is kept; without the cipher it cannot be opened.
TEST_F(OpenTextDocumentTest, ProtectedWindowlessTextIsDeciphered) {
  const std::string file = folder.Write("secret.lib", "CRP\r\n0123456789abcdefghij");
  int code = 0;
  EXPECT_EQ(Open(file, kOpenTextWindowless | kOpenQuiet, &code), nullptr);
  EXPECT_EQ(code, 5355);
  // Deciphering works in place: the plain text is no longer than the file.
  struct Cipher : IProtectedFileCipher {
    int Decrypt(std::FILE*, const char*, std::string& used, char* buffer, std::int64_t& length) override {
      const std::string plain = ".MODEL D1 D\r\n";
      std::copy(plain.begin(), plain.end(), buffer);
      length = static_cast<std::int64_t>(plain.size());
      used = "pw";
      return 0;
    }
  } cipher;
  Services::SetCipher(&cipher);
  CTxtDoc* doc = Open(file, kOpenTextWindowless, &code);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(doc->StoredText(), ".MODEL D1 D\r\n");
  EXPECT_EQ(doc->password, "pw");
}

// A file that cannot be read closes the half-made document: reported with
// "PE" and 15055, or with 0x80 silently with the reader's code kept.
TEST_F(OpenTextDocumentTest, UnreadableFileIsReportedUnlessQuiet) {
  const std::string folderPath = folder.Path("");
  for (unsigned flags : {0u, kOpenTextWindowless}) {
    SCOPED_TRACE(flags);
    int code = 0;
    reports.dialogs.clear();
    EXPECT_EQ(Open(folderPath, flags | kOpenQuiet, &code), nullptr);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, kErrAlreadyReported);
    EXPECT_TRUE(reports.dialogs.empty());
    EXPECT_EQ(Open(folderPath, flags, &code), nullptr);
    EXPECT_EQ(code, kErrAlreadyReported);
    EXPECT_FALSE(reports.dialogs.empty());
  }
  EXPECT_EQ(GetOpenDocumentList().count, 0);
}

// A file that cannot be written gives read-only editors: typing is refused
// without a beep, and the document stays unmodified.
TEST_F(OpenTextDocumentTest, UnwritableDocumentRefusesTyping) {
  int code = 0;
  CTxtDoc* doc = Open(folder.Write("ro.cir", "R1 1 0 1k\n"), 0, &code);
  ASSERT_NE(doc, nullptr);
  doc->SetWritable(false);
  for (int page : {0, 1}) EXPECT_TRUE(Editor(doc, page)->ReadOnly());
  EXPECT_EQ(TypeChar(Editor(doc)->buffer, 'x'), TypeResult::kRefused);
  EXPECT_EQ(Editor(doc)->GetText(), "R1 1 0 1k\r\n");
  EXPECT_TRUE(reports.beeps.empty());
}

// Typing in the Text page marks the document (every analysis state
// stale); saving writes the text (CR LF) through a temporary file and
// clears the modified mark.
TEST_F(OpenTextDocumentTest, EditMarksAndSaveRoundTrip) {
  int code = 0;
  const std::string deck = folder.Write("s.cir", "V1 1 0 1\n");
  CTxtDoc* doc = Open(deck, 0, &code);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->modified);
  TypeChar(Editor(doc, 1)->buffer, 'i');  // the Info page leaves the circuit alone
  EXPECT_FALSE(doc->modified);
  Editor(doc)->SetText("V1 1 0 2\nR1 1 0 1k\n");
  Editor(doc)->buffer.SetSel(0, 0);
  ASSERT_EQ(TypeChar(Editor(doc)->buffer, '*'), TypeResult::kEdited);
  ASSERT_EQ(TypeChar(Editor(doc)->buffer, kTypeBackspace), TypeResult::kEdited);
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->textChanged, 1);
  for (std::int32_t stale : doc->stateFilesStale) EXPECT_EQ(stale, 1);
  EXPECT_EQ(doc->GetPageTextLength(0, 0), 21);
  EXPECT_EQ(doc->SaveText(deck), 0);
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(testing::ReadBytes(deck), "V1 1 0 2\r\nR1 1 0 1k\r\n");
}

// Closing an analysis's output window leaves its font and placement to the
// current plot document; another text window leaves nothing.
TEST_F(OpenTextDocumentTest, OutputWindowLeavesItsLookToTheAnalysis) {
  CG2DDoc plot(0);
  CurrentAnalysis().plotDocument = &plot;
  for (int flags : {0, kDocAnalysisOutput}) {
    CTxtDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.flags |= flags;
    doc.TextPage(0, 0)->display.textFont.height = -14;
    doc.framePlacement.showCmd = 3;
    doc.OnCloseDocument();
    EXPECT_EQ(plot.outputWindowKept, flags ? 1 : 0);
  }
  CurrentAnalysis().plotDocument = nullptr;
  EXPECT_EQ(plot.outputWindowFont.height, -14);
  EXPECT_EQ(plot.outputWindowPlacement.showCmd, 3u);
}

}  // namespace
}  // namespace orvx
