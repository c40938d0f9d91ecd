/*
 * Checks inserting, deleting, moving, renaming and disabling the pages and sections of a circuit,
 * and that items and panes holding a page or section number are renumbered with them. The fixture
 * makes a new circuit whose Main section has the pages Main, Text, Models and Info, and joins a
 * view to it. Questions, dialogs and messages go to doubles whose answers a test sets before it
 * calls a command. Results are read back as page names in order, as the place of wires put there
 * beforehand, and by comparing undo record pointers.
 */
#include "circuit/page_commands.h"

#include <gtest/gtest.h>

#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"
#include "core/utilities/small_dialogs.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// The list and text dialogs answered by the test.
class ScriptedDialogs final : public ISmallDialogs {
 public:
  // Records the text the dialog opens with, then hands back answer with 1. When ok is false it
  // gives 2 for a cancel and leaves request.text as it came.
  int RunEditText(InputRequest& request) override {
    asked.push_back(request.text);
    if (!ok) return 2;
    request.text = answer;
    return 1;
  }
  // An empty choose stands for a cancelled list and gives 2. Otherwise the chosen row indexes go
  // back with 1, while the rows and the caption are kept for the test to compare.
  int RunListSelect(ListSelectRequest& request) override {
    listed = request.items;
    caption = request.caption ? request.caption : "";
    request.selection = choose;
    return choose.empty() ? 2 : 1;
  }
  bool ok = true;
  std::string answer;
  std::vector<std::string> asked;
  std::vector<int> choose;
  std::vector<std::string> listed;
  std::string caption;
};

class PageCommandsTest : public CircuitTest {
 protected:
  void SetUp() override {
    Services::SetQuestions(&answers_);
    Services::SetDialogs(&dialogs_);
    Services::SetMessages(&messages_);
    doc_ = NewCircuit();
    c().view = &view_;
    view_.circuit = &c();
  }
  // view_ is declared after doc_ and so is destroyed before it. Clearing the pointer here keeps
  // the circuit from holding a dead view when the document goes.
  void TearDown() override {
    c().view = nullptr;
    CircuitTest::TearDown();
  }
  CCirThread& c() { return doc_->circuit; }
  // The wire counts in the circuit's items at once. Tests keep the returned pointer to see which
  // page or section an edit moves it to.
  DrawingItem* WireOn(int section, int page) {
    DrawingItem* wire = c().NewItem(kItemWire);
    wire->place.section = section;
    wire->place.page = page;
    wire->place.macroInstance = 1;
    return wire;
  }
  std::vector<std::string> PageNames(int section) {
    std::vector<std::string> names;
    for (int p = 0; p < c().GetPageCount(section); ++p) names.push_back(c().GetPage(section, p)->GetName());
    return names;
  }

  doubles::FixedAnswers answers_;
  ScriptedDialogs dialogs_;
  doubles::RecordingMessages messages_;
  DocPtr doc_;
  CCirView view_{nullptr};
};

TEST_F(PageCommandsTest, DecliningToDeleteAPageWithItemsChangesNothing) {
  ASSERT_EQ(c().InsertPage(0, 1, kPageSchematic, "Second", true), 1);
  // Taken after the insertion, so a later difference comes from the delete command and not from
  // the setup.
  const void* undoBefore = doc_->CurrentUndoRecord();
  WireOn(0, 1);
  const std::vector<std::string> before = PageNames(0);
  answers_.answer = 7;  // No
  EXPECT_EQ(DeleteTabFromBar(c(), true, 0, 1), 0);
  EXPECT_EQ(PageNames(0), before);
  EXPECT_EQ(c().items.count, 1);
  EXPECT_EQ(doc_->CurrentUndoRecord(), undoBefore);
  ASSERT_EQ(answers_.asked.size(), 1u);
  EXPECT_NE(answers_.asked[0].find("Second"), std::string::npos);
  // Yes: the page goes with its wire; a wire on a later page moves down.
  DrawingItem* later = WireOn(0, 2);
  answers_.answer = 6;
  EXPECT_EQ(DeleteTabFromBar(c(), true, 0, 1), 1);
  // Two wires were there: the one on page 1 went with its page, the one from page 2 is left.
  EXPECT_EQ(c().items.count, 1);
  EXPECT_EQ(later->place.page, 1);
  EXPECT_NE(doc_->CurrentUndoRecord(), undoBefore);
}

TEST_F(PageCommandsTest, PanesFollowADeletedPage) {
  // Main, Text, Models, Info; the pane shows the last page.
  CircuitSection& s = c().sections[0];
  // Four pages give last = 3. Once that page is gone index 3 no longer exists, so the pane must
  // step back to 2.
  const int last = s.pageCount - 1;
  s.CurrentPage[0] = last;
  EXPECT_EQ(c().DeletePage(0, last), 1);
  EXPECT_EQ(s.CurrentPage[0], last - 1);
  // A middle page: the pane shows the page that moved into its place.
  s.CurrentPage[0] = 1;
  // The pages are now Main, Text and Models. Index 1 stays as it is but means Models after Text
  // has gone.
  EXPECT_EQ(c().DeletePage(0, 1), 1);
  EXPECT_EQ(s.CurrentPage[0], 1);
  EXPECT_EQ(PageNames(0), (std::vector<std::string>{"Main", "Models"}));
  EXPECT_EQ(c().DeletePage(0, 5), 0);
}

TEST_F(PageCommandsTest, DraggingAPageRemapsItemsAndPanes) {
  ASSERT_EQ(c().InsertPage(0, 1, kPageSchematic, "P1", false), 1);
  // Main, P1, Text, Models, Info.
  DrawingItem* onMain = WireOn(0, 0);
  DrawingItem* onText = WireOn(0, 2);
  c().sections[0].CurrentPage[0] = 0;
  // The target counts gaps in the old order. Taking Main out moves P1 and Text down by one, so gap
  // 3 becomes index 2, and the wire and the pane must follow there.
  EXPECT_EQ(c().MovePage(0, 0, 3), 1);  // page 0 to the gap before 3
  EXPECT_EQ(PageNames(0), (std::vector<std::string>{"P1", "Text", "Main", "Models", "Info"}));
  EXPECT_EQ(onMain->place.page, 2);
  EXPECT_EQ(onText->place.page, 1);
  EXPECT_EQ(c().sections[0].CurrentPage[0], 2);
  // Moving towards the front needs no such correction: the page lands on the target index itself.
  EXPECT_EQ(c().MovePage(0, 2, 0), 1);
  EXPECT_EQ(PageNames(0), (std::vector<std::string>{"Main", "P1", "Text", "Models", "Info"}));
  EXPECT_EQ(c().MovePage(0, 1, 1), 0);  // onto itself
  // With five pages the last gap is 5, a valid target although there is no page 5.
  EXPECT_EQ(c().MovePage(0, 0, 5), 1);  // after the last
  EXPECT_EQ(PageNames(0).back(), "Main");
  EXPECT_EQ(c().MovePage(0, 9, 0), 0);
}

TEST_F(PageCommandsTest, MacroSectionsTakeTheFirstFreeNumber) {
  // The result is the index of the new section. The number in the default name is chosen apart
  // from it.
  EXPECT_EQ(c().InsertMacroSection(c().sectionCount, nullptr, true), 1);
  EXPECT_EQ(c().InsertMacroSection(c().sectionCount, nullptr, true), 2);
  EXPECT_STREQ(c().sections[1].Name, "Macro 1");
  EXPECT_STREQ(c().sections[2].Name, "Macro 2");
  EXPECT_EQ(PageNames(1), (std::vector<std::string>{"Main", "Text", "Models"}));
  EXPECT_EQ(c().sections[1].Type, kSectionMacro);
  EXPECT_EQ(std::string(doc_->UndoMenuText()).find("Add Macro Section") != std::string::npos, true);
  EXPECT_EQ(c().DeleteSection(1), 1);
  EXPECT_STREQ(c().sections[1].Name, "Macro 2");
  // Macro 2 has moved to index 1 and number 1 is free again, so the new section gets index 2 but
  // the name Macro 1.
  EXPECT_EQ(c().InsertMacroSection(c().sectionCount, nullptr, true), 2);
  EXPECT_STREQ(c().sections[2].Name, "Macro 1");
  // Inserted before another section, the items of the later ones follow.
  DrawingItem* inMacro = WireOn(2, 0);
  EXPECT_EQ(c().InsertMacroSection(1, "Filters", false), 1);
  EXPECT_EQ(inMacro->place.section, 3);
  EXPECT_STREQ(c().sections[1].Name, "Filters");
  // The Main section is never deleted.
  EXPECT_EQ(c().DeleteSection(0), 0);
}

TEST_F(PageCommandsTest, MovingASectionRenumbersItemsAndKeepsPanes) {
  c().InsertMacroSection(c().sectionCount, "A", false);
  c().InsertMacroSection(c().sectionCount, "B", false);
  DrawingItem* inA = WireOn(1, 0);
  c().currentSection[0] = 1;
  // The sections are Main, A and B, and gap 3 lies after B. A goes from 1 to 2, and the wire and
  // the pane that were on section 1 go with it.
  EXPECT_EQ(c().MoveSection(1, 3), 1);
  EXPECT_STREQ(c().sections[2].Name, "A");
  EXPECT_EQ(inA->place.section, 2);
  EXPECT_EQ(c().currentSection[0], 2);
}

TEST_F(PageCommandsTest, RenameConflictsAreRefused) {
  c().InsertMacroSection(c().sectionCount, "Amp", false);
  // Pages: Main, Text, Models, Info.
  EXPECT_EQ(CheckPageName(c(), 0, 0, "models"), kMsgPageNameUsed);
  // The page itself is left out of the comparison, so a change of case alone is accepted. An
  // unchanged or empty name gives -1, which sets it apart from a conflict, where the result is a
  // message number.
  EXPECT_EQ(CheckPageName(c(), 0, 0, "MAIN"), 0);  // its own name in another case
  EXPECT_EQ(CheckPageName(c(), 0, 0, "Main"), -1);
  EXPECT_EQ(CheckPageName(c(), 0, 0, ""), -1);
  EXPECT_EQ(CheckSectionName(c(), 1, "main"), kMsgSectionNameUsed);
  EXPECT_EQ(CheckSectionName(c(), 1, "Filter"), 0);
  const void* before = doc_->CurrentUndoRecord();
  EXPECT_EQ(ApplyPageName(c(), 0, 0, "Text"), 0);
  EXPECT_STREQ(c().GetPage(0, 0)->GetName(), "Main");
  EXPECT_EQ(doc_->CurrentUndoRecord(), before);  // a refused name leaves no step
  EXPECT_FALSE(messages_.messages.empty());
  // Through the dialog, cut to 40 characters.
  dialogs_.answer = std::string(50, 'x');
  EXPECT_EQ(RenamePage(c(), 0, 0), 1);
  EXPECT_EQ(std::string(c().GetPage(0, 0)->GetName()), std::string(40, 'x'));
  // The dialog opened with the old name for the user to edit.
  EXPECT_EQ(dialogs_.asked.back(), "Main");
  dialogs_.answer = "Power";
  EXPECT_EQ(RenameSection(c(), 1), 1);
  EXPECT_STREQ(c().sections[1].Name, "Power");
  // Info pages keep their name; cancelling changes nothing.
  EXPECT_EQ(RenamePage(c(), 0, 3), 0);
  dialogs_.ok = false;
  EXPECT_EQ(RenameSection(c(), 1), 0);
}

TEST_F(PageCommandsTest, TheDeletePageDialogKeepsOneSchematicAndOneTextPage) {
  // Main section: Main, Text, Models, Info; the only schematic page is not
  // offered, nor a section with a single page.
  c().InsertMacroSection(c().sectionCount, "Amp", false);
  // Amp now has Main, Second, Text and Models. With two schematic pages both can be offered, since
  // deleting either one leaves the other.
  ASSERT_EQ(c().InsertPage(1, 1, kPageSchematic, "Second", false), 1);
  const std::vector<DeletePageEntry> entries = DeletePageEntries(c());
  std::vector<std::string> texts;
  for (const DeletePageEntry& e : entries) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Main:Text", "Main:Models", "Main:Info", "Amp:Main",
                                             "Amp:Second", "Amp:Text", "Amp:Models"}));
  // All schematic pages of Amp, and all Text pages of Main: refused.
  EXPECT_EQ(CheckDeletePageChoice(c(), {entries[3], entries[4]}), kMsgCannotDeleteAllPages);
  // Text and Models both count as text pages. The Info page that would remain does not, so the
  // choice is refused.
  EXPECT_EQ(CheckDeletePageChoice(c(), {entries[0], entries[1]}), kMsgCannotDeleteAllPages);
  EXPECT_EQ(CheckDeletePageChoice(c(), {entries[1], entries[4]}), 0);
  dialogs_.choose = {3, 4};
  // Rows 3 and 4 are Amp:Main and Amp:Second, the choice refused above, so the command must stop
  // before it deletes either of them.
  EXPECT_EQ(RunDeletePagesCommand(c()), 0);
  EXPECT_EQ(c().GetPageCount(1), 4);
  EXPECT_EQ(dialogs_.caption, "Delete Page");
  // Models of Main and Second of Amp go, as one undo step.
  dialogs_.choose = {1, 4};
  // The result counts the deleted pages, here one from Main and one from Amp.
  EXPECT_EQ(RunDeletePagesCommand(c()), 2);
  EXPECT_EQ(PageNames(0), (std::vector<std::string>{"Main", "Text", "Info"}));
  EXPECT_EQ(PageNames(1), (std::vector<std::string>{"Main", "Text", "Models"}));
  // One undo call brings back pages in two sections, which shows that they share a step.
  doc_->UndoRedoCommand(1);
  EXPECT_EQ(c().GetPageCount(0), 4);
  EXPECT_EQ(c().GetPageCount(1), 4);
}

TEST_F(PageCommandsTest, EnableTogglesMarkForRenumberingWithoutUndo) {
  const void* before = doc_->CurrentUndoRecord();
  // Cleared first, so the 1 below must come from the toggle.
  c().renumberFlag = 0;
  EXPECT_EQ(TogglePageEnable(c(), 0, 0), 1);
  EXPECT_EQ(c().GetPage(0, 0)->Enable, 0);
  EXPECT_EQ(c().renumberFlag, 1);
  EXPECT_EQ(doc_->CurrentUndoRecord(), before);
  c().InsertMacroSection(c().sectionCount, "Amp", false);
  EXPECT_EQ(ToggleSectionEnable(c(), 1), 1);
  EXPECT_EQ(c().sections[1].Enable, 0);
  EXPECT_EQ(TogglePageEnable(c(), 0, 9), 0);  // no such page
}

TEST_F(PageCommandsTest, NothingActsOnATextDocumentOrAMacroLevel) {
  DocPtr text(NewSpiceTextDocument());
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(PageCommandsAllowed(text->circuit));
  // Success gives a section index, so refusal is -1 here, while MovePage refuses with 0.
  EXPECT_EQ(text->circuit.InsertMacroSection(1, nullptr, true), -1);
  EXPECT_EQ(text->circuit.MovePage(0, 0, 2), 0);
  EXPECT_TRUE(PageCommandsAllowed(c()));
}

}  // namespace
}  // namespace orvx
