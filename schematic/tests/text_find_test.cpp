// Find and replace over text pages: the match rule, counts, Find Next with
// its wraps, Replace and Replace All with their undo steps, the statement
// range, and the search options' settings section.
#include "schematic/ctwindow/text_find.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/program_globals.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

// The text holds "r1" five times when case is ignored: R1, the start of R10, the end of xr1, the
// one after "=" and the last R1.
TEST(TextFindMatch, WholeWordsAndCaseFolding) {
  const std::string text = "R1 1 0 1k\r\nR10 2 0 2k\r\nxr1 3 0\r\n.param v=r1\r\nsee R1";
  EXPECT_EQ(CountMatchesIn(text, "r1", false), 5);
  // R1 at the line start, after "=", and at the very end; not in R10 or xr1.
  EXPECT_EQ(CountMatchesIn(text, "r1", true), 3);
  EXPECT_EQ(FindInText(text, 0, 0, "r1", false, true), 0);
  // Starting at 1 passes over the match at 0. R10 then fails at its end and xr1 at its start,
  // which leaves the one after "=".
  EXPECT_EQ(FindInText(text, 1, 0, "r1", false, true), static_cast<std::int64_t>(text.find("=r1") + 1));
  EXPECT_EQ(FindInText(text, static_cast<std::int64_t>(text.size()), 0, "r1", true, true),
            static_cast<std::int64_t>(text.size() - 2));
  // Upwards the match must end at or before the start.
  EXPECT_EQ(FindInText(text, 1, 0, "r1", true, true), -1);
  // The first R1 covers offsets 0 to 2, so 2 is the lowest start from which an upward search can
  // take it.
  EXPECT_EQ(FindInText(text, 2, 0, "r1", true, true), 0);
  // The position where a scan starts counts as a word start.
  EXPECT_TRUE(MatchesAt("xr1", 1, 1, "r1", true));
  EXPECT_FALSE(MatchesAt("xr1", 0, 1, "r1", true));
  // Matches stand at 0 and 2. The one at 1 is passed over because the scan goes on behind a match.
  EXPECT_EQ(CountMatchesIn("aaaa", "aa", false), 2);  // never overlapping
  // An empty find text counts as no match, not as one at each position.
  EXPECT_EQ(CountMatchesIn("abc", "", false), 0);
}

TEST(TextFindMatch, CountTextsAndReplacement) {
  EXPECT_EQ(FormatMatchCount(0), "No Matches Found");
  EXPECT_EQ(FormatMatchCount(1), "1 Match");
  EXPECT_EQ(FormatMatchCount(7), "7 Matches");
  EXPECT_EQ(FormatReplaceCount(3), "3 occurrences changed.");
  std::string out;
  int count = 0;
  // Each "a" becomes "bb" and the scan goes on after it: b+bb+n+bb+n+bb.
  ASSERT_TRUE(ReplaceMatchesIn("banana", "a", "bb", false, &out, &count));
  EXPECT_EQ(out, "bbbnbbnbb");
  EXPECT_EQ(count, 3);
  // Case is ignored, so both "NA" and "na" go. The result replaces what out held before.
  ASSERT_TRUE(ReplaceMatchesIn("BaNAna", "na", "", false, &out, &count));
  EXPECT_EQ(out, "Ba");
  EXPECT_EQ(LimitFindText(std::string(300, 'x')).size(), 255u);
}

TEST(TextFindMatch, HighlightOnlyWhileADialogIsOpen) {
  TextSearchState& s = TextSearch();
  // The search state is shared by the whole program, so the test puts back what it found.
  const TextSearchState kept = s;
  s.findText = "r1";
  s.wholeWord = 1;
  s.dialogOpen = false;
  EXPECT_EQ(MatchLengthAt("R1 x", 0, 0), 0);
  s.dialogOpen = true;
  // Same text and offset as above: the open dialog alone turns the length from 0 to 2, the size of
  // the match to highlight.
  EXPECT_EQ(MatchLengthAt("R1 x", 0, 0), 2);
  EXPECT_EQ(MatchLengthAt("R10", 0, 0), 0);
  s = kept;
}

TEST(TextFindStatement, ContinuationsSpanTheStatementFromEitherLine) {
  const std::string text =
      "* deck\r\nR1 1 2\r\n* note\r\n+ 1k\r\n* after\r\nC1 2 0 1n\r\n+ ic=0\r\n.tran 1n 1u\r\n+ 0\r\nV1 1 0 "
      "1";
  // Lines count from 0. A comment between a statement and its continuation belongs to the range
  // ("* note"), but one after the last continuation does not ("* after").
  struct {
    int line;
    const char* statement;
  } cases[] = {
      {1, "R1 1 2\r\n* note\r\n+ 1k"},
      {3, "R1 1 2\r\n* note\r\n+ 1k"},
      {5, "C1 2 0 1n\r\n+ ic=0"},
      {6, "C1 2 0 1n\r\n+ ic=0"},
      // A dot command takes no continuation below it when it is given.
      {7, ".tran 1n 1u"},
      {9, "V1 1 0 1"},
  };
  for (const auto& c : cases) {
    std::int64_t start = 0, end = 0;
    ASSERT_TRUE(StatementRange(text, c.line, &start, &end)) << c.line;
    EXPECT_EQ(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
              c.statement)
        << c.line;
  }
  std::int64_t start = 0, end = 0;
  EXPECT_FALSE(StatementRange(text, 10, &start, &end));
}

// Gives each test a document with one section of three pages: text, schematic, text. The schematic
// in the middle shows whether searches over several pages pass it over. Editors, windows and
// messages come from services set here, and the shared search state is saved and put back.
class TextFindSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the pages are made: Page() casts their editors to the type that this
    // factory makes.
    CircuitServices::SetTextEdits(&factory);
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    kept = TextSearch();
    TextSearch() = TextSearchState{};
    doc = NewCTDocument(kKindSpiceText);
    ASSERT_NE(doc, nullptr);
    // Merely a non-null mark with no window behind it, so nothing that a test runs may follow the
    // pointer.
    doc->view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});  // undo steps are recorded
    CThread* c = GetDocThread(doc);
    ASSERT_EQ(c->SetSectionCount(1), 0);
    ASSERT_EQ(c->SetPageCount(0, 3), 0);
    ASSERT_NE(str_pcpy(&c->sections[0].Name, "Main"), nullptr);
    for (int p = 0; p < 3; ++p) {
      ASSERT_EQ(c->sections[0].pages[p].SetType(kKindSpiceText, p == 1 ? kPageSchematic : kPageText, "Text"),
                0);
      CircuitPage& page = c->sections[0].pages[p];
      // Fills in an editor just where SetType left none, so an existing one is not overwritten.
      if (p != 1 && !page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
    }
  }
  void TearDown() override {
    // A test that breaks off early may leave heap failures switched on, so they end before the
    // document is deleted.
    FailNextHeapCalls(0);
    delete doc;
    TextSearch() = kept;
  }
  // For pages 0 and 2: SetUp makes sure of an editor on those two, and the cast is not checked.
  TextPageEditor& Page(int p) {
    return *static_cast<TextPageEditor*>(GetDocThread(doc)->sections[0].pages[p].textWindow);
  }
  TextFindSession Session(int current = 0) { return TextFindSession(doc, DocumentTextPages(*doc), current); }
  // GetSel gives the lower offset first even when the caret stands before the anchor, as after
  // SelectStatement, so the length is not negative.
  std::string Selected(int p) {
    std::int64_t a = 0, b = 0;
    Page(p).buffer.GetSel(&a, &b);
    return std::string(
        Page(p).buffer.Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
  }
  std::int64_t SelStart(int p) {
    std::int64_t a = 0, b = 0;
    Page(p).buffer.GetSel(&a, &b);
    return a;
  }

  ScopedServicesReset reset;
  ScopedCircuitServicesReset circuitReset;
  TextPageEditorFactory factory;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  TextSearchState kept;
  CCTDoc* doc = nullptr;
};

TEST_F(TextFindSessionTest, ReplaceAllIsOneUndoStepOnThePage) {
  Page(0).SetText("banana");
  TextFindSession session = Session();
  ASSERT_EQ(session.Pages().size(), 2u);  // the schematic page between is no text page
  EXPECT_EQ(session.ReplaceAll("a", "bb"), 3);
  EXPECT_EQ(Page(0).GetText(), "bbbnbbnbb");
  EXPECT_TRUE(session.changed);
  ASSERT_NE(doc->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(doc->CurrentUndoRecord()->label, "Replace All");
  // One Undo takes back the three changes together. That nothing is left to undo shows that
  // SetText recorded no step of its own.
  EXPECT_EQ(doc->Undo(), 0);
  EXPECT_EQ(Page(0).GetText(), "banana");
  EXPECT_FALSE(doc->CanUndo());
}

TEST_F(TextFindSessionTest, ReplaceAllOverAllPagesUndoesInOneStep) {
  Page(0).SetText("a1 a2");
  Page(2).SetText("xa");
  TextSearch().allTextPages = 1;
  TextFindSession session = Session();
  // Two matches on page 0 and one on page 2. Counting also switches on the highlighting of the
  // pages in scope.
  EXPECT_EQ(session.CountMatches("a"), 3);
  EXPECT_TRUE(Page(0).findHighlight && Page(2).findHighlight);
  EXPECT_EQ(session.ReplaceAll("A", "b"), 3);
  EXPECT_EQ(Page(0).GetText(), "b1 b2");
  EXPECT_EQ(Page(2).GetText(), "xb");
  EXPECT_EQ(doc->Undo(), 0);
  EXPECT_EQ(Page(0).GetText(), "a1 a2");
  EXPECT_EQ(Page(2).GetText(), "xa");
  EXPECT_FALSE(doc->CanUndo());
  // Out of the scope the highlighting goes; an empty text clears it all.
  TextSearch().allTextPages = 0;
  // The same session sees the changed option, so the scope is read at each count and not fixed
  // when the session is made.
  EXPECT_EQ(session.CountMatches("a"), 2);
  EXPECT_FALSE(Page(2).findHighlight);
  EXPECT_EQ(session.CountMatches(""), 0);
  EXPECT_FALSE(Page(0).findHighlight);
}

TEST_F(TextFindSessionTest, ReplaceAllOutOfMemoryReportsAndKeepsTheText) {
  Page(0).SetText("banana");
  TextFindSession session = Session();
  // Far more failures than the call needs, so that no later allocation in it succeeds. They are
  // switched off again before the checks, which then run on a working heap.
  FailNextHeapCalls(1000);
  EXPECT_EQ(session.ReplaceAll("a", "bb"), 0);
  FailNextHeapCalls(0);
  EXPECT_EQ(Page(0).GetText(), "banana");
  EXPECT_FALSE(doc->CanUndo());
  ASSERT_FALSE(messages.messages.empty());
}

TEST_F(TextFindSessionTest, FindNextWrapsWithinThePageAndReports) {
  Page(0).SetText("R1 a\r\nR2 R1");
  TextSearch().wholeWord = 1;
  TextFindSession session = Session();
  // The matches stand at 0 and 9. The caret at the first line's end makes 9 the next one.
  Page(0).buffer.SetSel(4, 4);
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, false), kFindSelected);
  EXPECT_EQ(SelStart(0), 9);
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, false), kFindSelected);
  EXPECT_EQ(SelStart(0), 0);  // wrapped to the page's start
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, true), kFindSelected);
  EXPECT_EQ(SelStart(0), 9);  // upwards from the start wraps to the end
  EXPECT_EQ(session.FindNext("zz", nullptr, true, true, false), kFindNotFound);
  ASSERT_EQ(messages.messages.size(), 1u);
  // With the third argument false a failed search stays silent, so the message count does not
  // move.
  EXPECT_EQ(session.FindNext("zz", nullptr, false, true, false), kFindNotFound);
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(TextFindSessionTest, FindNextGoesOnToTheOtherPagesAndBack) {
  Page(0).SetText("x R1");
  Page(2).SetText("R1 y");
  TextSearch().allTextPages = 1;
  TextFindSession session = Session();
  int shown = -1;
  // Notes which page the session asks to show. The number is the page's index in its section, so 2
  // means that the schematic at 1 was passed over.
  session.showPage = [&](const FindPage& p) { shown = p.page; };
  Page(0).buffer.SetSel(0, 0);
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, false), kFindSelected);
  EXPECT_EQ(SelStart(0), 2);
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, false), kFindSelected);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Selected(2), "R1");
  EXPECT_EQ(session.FindNext("r1", nullptr, true, true, false), kFindSelected);
  EXPECT_EQ(shown, 0);  // back on the first page
  EXPECT_EQ(Selected(0), "R1");
}

TEST_F(TextFindSessionTest, ReplaceTakesTheSelectedMatchOnly) {
  Page(0).SetText("a b a b");
  TextFindSession session = Session();
  const std::string repl = "c";
  // The selection is elsewhere: the first Replace only selects the next match.
  Page(0).buffer.SetSel(1, 1);
  // Matches stand at 0 and 4. From offset 1 the next is 4, and the text stays as it is because the
  // empty selection is no match.
  EXPECT_EQ(session.FindNext("a", &repl, true, false, false), kFindSelected);
  EXPECT_EQ(Page(0).GetText(), "a b a b");
  EXPECT_EQ(SelStart(0), 4);
  // Now the selection is the match: replaced and the next one selected.
  EXPECT_EQ(session.FindNext("a", &repl, true, false, false), kFindSelected);
  EXPECT_EQ(Page(0).GetText(), "a b c b");
  // No "a" follows the replaced one, so the search wraps to the match at 0.
  EXPECT_EQ(SelStart(0), 0);
  EXPECT_TRUE(session.changed);
}

// An error on a continuation line selects its whole statement, the caret
// at the statement's start.
TEST_F(TextFindSessionTest, SelectStatementTakesItsContinuationsCaretAtTheStart) {
  Page(0).SetText("* deck\r\nR1 1 2\r\n+ 1k\r\nC1 2 0 1n");
  ASSERT_TRUE(SelectStatement(Page(0), 2));
  EXPECT_EQ(Selected(0), "R1 1 2\r\n+ 1k");
  EXPECT_EQ(Page(0).buffer.caret, 8);
  EXPECT_EQ(Page(0).buffer.anchor, 20);
  EXPECT_FALSE(SelectStatement(Page(0), 9));
  EXPECT_EQ(Selected(0), "R1 1 2\r\n+ 1k");  // a line past the text changes nothing
}

TEST_F(TextFindSessionTest, ReadOnlyPagesAreNotReplaced) {
  Page(0).SetText("a a");
  Page(0).SetReadOnly(true);
  TextFindSession session = Session();
  EXPECT_TRUE(session.CurrentReadOnly());
  const std::string repl = "b";
  // Selects exactly a match, which Replace would change on a writable page.
  Page(0).buffer.SetSel(0, 1);
  session.FindNext("a", &repl, false, false, false);
  EXPECT_EQ(Page(0).GetText(), "a a");
}

TEST(TextFindSettings, OptionsAndHistories) {
  const TextSearchState kept = TextSearch();
  // The history entry ends at the CR: "R1" is kept and "more" is dropped.
  TextSearch().findText = "R1\rmore";
  TextSearch().replaceText = "R2";
  AddToFindHistory(true);
  CRecentList& finds = GetProgramGlobals().RecentList(kRecentTextAreaSearch);
  // Guards the access to entries[0] below.
  ASSERT_GT(finds.size, 0);
  EXPECT_STREQ(finds.entries[0], "R1");
  EXPECT_STREQ(GetProgramGlobals().RecentList(kRecentTextAreaReplace).entries[0], "R2");
  ClearFindHistory();
  // A cleared entry may be null or an empty string; both pass.
  EXPECT_TRUE(!finds.entries[0] || !*finds.entries[0]);
  TextSearch() = kept;
}

}  // namespace
}  // namespace orvx
