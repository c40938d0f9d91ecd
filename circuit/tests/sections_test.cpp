/*
 * Exercises the sections of a circuit, the pages inside them, and the text windows, panes, undo
 * snapshots and macro instances that depend on page indexes. Most tests start from a fresh circuit
 * with one section holding the pages Main, Text, Models and Info at indexes 0 to 3, and the
 * numbers expected below follow from that order. Tests that need panes attach a local view to the
 * circuit and detach it before returning. Section and page lookups report a miss by -1 or null,
 * and failed resizes must leave the old counts in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "circuit/tests/circuit_fixture.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class SectionTest : public CircuitTest {};

// Joins the page names in index order, so one comparison checks names, order and count. A comma is
// added once the text is non-empty, so an unnamed first page would leave no trace.
std::string PageNames(const CCirThread& c, int section) {
  std::string names;
  for (int p = 0; p < c.sections[section].pageCount; ++p) {
    if (!names.empty()) names += ",";
    names += c.sections[section].pages[p].GetName();
  }
  return names;
}

TEST_F(SectionTest, NewDocuments) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.sectionCount, 1);
  EXPECT_STREQ(c.sections[0].Name, "Main");
  EXPECT_EQ(c.sections[0].Type, kSectionMain);
  EXPECT_EQ(PageNames(c, 0), "Main,Text,Models,Info");
  int types[] = {kPageSchematic, kPageText, kPageText, kPageInfo};
  int prints[] = {1, 0, 0, 0};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(c.sections[0].pages[p].Type, types[p]);
    EXPECT_EQ(c.sections[0].pages[p].Print, prints[p]);
    // The schematic page at index 0 has no text window; the Text, Models and Info pages have one
    // from the start.
    EXPECT_EQ(c.sections[0].pages[p].textWindow != nullptr, p > 0);
  }
  EXPECT_EQ(c.sections[0].TabSize[3], 25 * 17);

  testing_support::DocPtr text(NewSpiceTextDocument());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(PageNames(text->circuit, 0), "Text,Info");
  EXPECT_EQ(text->circuit.sections[0].pages[1].Print, 0);
  EXPECT_EQ(text->circuit.GetCurrentSection(), 0);
  EXPECT_EQ(text->circuit.FindTextPageIndex(0), 0);
  // An unknown name gives page 0 in this text document, whereas in the circuit of PageLookups an
  // unmatched name gives -1.
  EXPECT_EQ(text->circuit.FindTextPageByName(0, "Nothing"), 0);
}

TEST_F(SectionTest, NewObjectsTakeTheCurrentSectionAndPage) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  c.view = &view;
  ASSERT_EQ(c.AppendMacroSection("Amp"), 1);
  // A macro section starts without pages, so the first page added gets index 0.
  ASSERT_EQ(c.AddPage(1, kPageSchematic, "Sch A", false), 0);
  ASSERT_EQ(c.AddPage(1, kPageSchematic, "Sch B", false), 1);
  ASSERT_EQ(c.AddPage(1, kPageText, "Text", false), 2);
  view.paneInUse[1] = true;
  view.ShowSectionPage(1, 1, 1, false);
  // Placement follows the current pane. Pane 1 now shows section 1, page 1, so the wire and the
  // text below land there.
  view.currentPane = 1;
  DrawingItem* item = c.NewWire();
  GridTextItem* text = c.NewGridTextOnPage();
  EXPECT_EQ(item->place.section, 1);
  EXPECT_EQ(item->place.page, 1);
  EXPECT_EQ(text->place.section, 1);
  EXPECT_EQ(text->place.page, 1);
  // Pane 0 was never moved off section 0, so switching back to it sends the next component there.
  view.currentPane = 0;
  EXPECT_EQ(c.NewComponent()->place.section, 0);
  // The view is declared after the document and is destroyed first; detaching it keeps the circuit
  // from holding a pointer to a dead view while it is torn down.
  c.view = nullptr;
}

TEST_F(SectionTest, CircuitWithoutSectionsPlacesAtZero) {
  CCirThread bare;
  DrawingItem* item = bare.NewItem(kItemWire);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->place.section, 0);
  EXPECT_EQ(item->place.page, 0);
}

TEST_F(SectionTest, CurrentSectionRules) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // One section: every pane shows the active section.
  EXPECT_FALSE(c.HasMultipleSections());
  EXPECT_EQ(c.SetCurrentSectionOfView(2, 0), 0);
  ASSERT_EQ(c.AppendMacroSection("Amp"), 1);
  c.AddPage(1, kPageSchematic, nullptr, false);
  EXPECT_TRUE(c.HasMultipleSections());
  EXPECT_EQ(c.SetCurrentSectionOfView(1, 1), 1);
  // With two sections each pane keeps its own: pane 1 moved to section 1 while pane 0 stays at 0.
  EXPECT_EQ(c.GetCurrentSectionOfView(1), 1);
  EXPECT_EQ(c.GetCurrentSectionOfView(0), 0);
  EXPECT_EQ(c.SetCurrentSectionOfView(1, 5), 0);  // out of range: ignored
  EXPECT_EQ(c.SetCurrentSectionOfView(1, -1), 0);
  // The two rejected calls return 0, which is also a valid section index, so the unchanged active
  // section is what shows that they did nothing.
  EXPECT_EQ(c.activeSection, 1);
  // During an ordinary run every pane shows the active section.
  CircuitServices::Environment().analysisRunning = true;
  EXPECT_EQ(c.GetCurrentSectionOfView(0), 1);
  CircuitServices::Environment().dynamicMode = true;
  // Dynamic mode lifts the rule for runs: pane 0 reports its own section 0 again although an
  // analysis is still marked as running.
  EXPECT_EQ(c.GetCurrentSectionOfView(0), 0);
  CircuitServices::Environment().analysisRunning = false;
  EXPECT_EQ(c.IsSectionInView(1), 1);
  // Names match without regard to case. With 0 as second argument the search passes over section
  // 0, so a section can be checked for a clash with the others without matching itself.
  EXPECT_EQ(c.FindSectionByName("main", 0), -1);
  EXPECT_EQ(c.FindSectionByName("main", 1), 0);
  EXPECT_EQ(c.FindSectionByName("AMP", 0), 1);
  EXPECT_TRUE(c.SectionNameExists("amp"));
}

TEST_F(SectionTest, PageLookups) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  EXPECT_EQ(c.FindFirstSchematicPage(0), 0);
  EXPECT_EQ(c.FindTextPageIndex(0), 1);
  EXPECT_EQ(c.FindInfoPage(1, 0), 3);
  EXPECT_EQ(c.FindTextPageByName(0, "models"), -1);  // case counts
  // The Models page serves both lookups, for models and for subcircuits, so both give index 2.
  EXPECT_EQ(c.FindModelsPage(0), 2);
  EXPECT_EQ(c.FindSubcktPage(0), 2);
  EXPECT_EQ(c.FindTextPage(0), 1);
  EXPECT_EQ(c.GetTextPageWindow(0), c.sections[0].pages[1].textWindow);
  // Unlike FindTextPageByName above, this lookup ignores case.
  EXPECT_EQ(c.sections[0].FindPageByName("INFO"), 3);
  EXPECT_EQ(c.CountSchematicPages(0), 1);
  // Text and Models are counted; the Info page has its own type and is not, although it too has a
  // text window.
  EXPECT_EQ(c.CountTextPages(0), 2);
  EXPECT_EQ(c.GetPage(0, 4), nullptr);
  EXPECT_EQ(c.GetSection(-1), nullptr);
  c.AddPage(0, kPageSchematic, "Second", false);
  // The added page got index 4. Disabling page 0 leaves it as the first enabled schematic page.
  c.sections[0].pages[0].Enable = 0;
  EXPECT_EQ(c.FindFirstSchematicPage(0), 4);  // first enabled one
  c.sections[0].Enable = 0;
  EXPECT_EQ(c.FindFirstSchematicPage(0), 0);  // disabled section: first of its type
  EXPECT_EQ(c.GetCurrentTextPage(0), 1);
  // The page type picks the slot: Info page 3 is remembered as the text page, and schematic page 4
  // below as the schematic page.
  c.RememberPage(0, 3);
  EXPECT_EQ(c.GetCurrentTextPage(0), 3);
  c.RememberPage(0, 4);
  EXPECT_EQ(c.GetCurrentSchematicPage(0), 4);
  c.RememberPage(0, 40);  // never trusted
  EXPECT_EQ(c.GetCurrentSchematicPage(0), 4);
}

TEST_F(SectionTest, DefaultPageNames) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  EXPECT_EQ(c.InsertPage(0, 2, kPageText, nullptr, false), 2);
  EXPECT_STREQ(c.sections[0].pages[2].Name, "Text 1");
  // The default name of an Info page carries no number and is not made unique: the section already
  // has a page called Info.
  EXPECT_EQ(c.InsertPage(0, 0, kPageInfo, nullptr, false), 0);
  EXPECT_STREQ(c.sections[0].pages[0].Name, "Info");
  int section = c.AppendMacroSection("Sub");
  c.AddPage(section, kPageSchematic, "Page 1", false);
  c.AddPage(section, kPageSchematic, "page 3", false);
  // Index 2 equals the page count, so this appends. The name takes the free number 2 between the
  // existing 1 and 3; index 9 below lies past the end and is refused.
  EXPECT_EQ(c.InsertPage(section, 2, kPageSchematic, nullptr, false), 2);
  EXPECT_STREQ(c.sections[section].pages[2].Name, "Page 2");
  EXPECT_EQ(c.InsertPage(section, 9, kPageSchematic, nullptr, false), -1);
  EXPECT_EQ(c.InsertPage(7, 0, kPageSchematic, nullptr, false), -1);
}

TEST_F(SectionTest, InsertingAPageMovesItemsAndPanes) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  c.view = &view;
  c.OpenAllTextPageWindows();
  DrawingItem* onMain = c.NewWire();
  DrawingItem* onModels = c.NewWire();
  onModels->place.page = 2;
  GridTextItem* text = c.NewGridTextOnPage();
  text->place.page = 3;
  DrawingItem* inInstance = c.NewWire();
  // Marks the wire as belonging to a macro instance, so its page number 3 does not refer to the
  // pages of section 0.
  inInstance->place.macroInstance = 2;
  inInstance->place.page = 3;
  view.ShowSectionPage(0, 0, 2, false);
  CTxtEdit* modelsWindow = c.sections[0].pages[2].textWindow;
  // Pages from index 1 on move up by one, and items on them must follow: 2 becomes 3, 3 becomes 4,
  // and page 0 stays.
  EXPECT_EQ(c.InsertPage(0, 1, kPageSchematic, "New", true), 1);
  EXPECT_EQ(PageNames(c, 0), "Main,New,Text,Models,Info");
  EXPECT_EQ(onMain->place.page, 0);
  EXPECT_EQ(onModels->place.page, 3);
  EXPECT_EQ(text->place.page, 4);
  EXPECT_EQ(inInstance->place.page, 3);                        // indexes its instance's own pages
  EXPECT_EQ(c.sections[0].pages[3].textWindow, modelsWindow);  // moved, not recreated
  EXPECT_EQ(modelsWindow->ControlId(), 2 + 101);               // made for its old index
  EXPECT_EQ(c.sections[0].CurrentPage[0], 1);                  // the command shows the new page
  // The remembered text page was Models at index 2 and follows that page to 3, even though the
  // pane now shows the new schematic page.
  EXPECT_EQ(c.sections[0].textPage, 3);
  EXPECT_EQ(doc->changeCount, 1);
  ASSERT_NE(doc->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(doc->CurrentUndoRecord()->label, "Add Page");
  c.DeleteSectionItems(0);
  EXPECT_EQ(c.items.count, 1);  // the instance's item stays
  EXPECT_EQ(c.gridTexts.count, 0);
  c.view = nullptr;
}

TEST_F(SectionTest, TextPageWindows) {
  doubles::MapStrings strings;
  strings.texts[kStrInfoPageText] = "Notes";
  // Installed before the circuit is made, so that the text is available whenever an Info page is
  // filled. The strings object is also declared first and therefore outlives the document.
  Services::SetStrings(&strings);
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  c.view = &view;
  c.OpenAllTextPageWindows();
  for (int p = 1; p < 4; ++p) {
    CTxtEdit* window = c.sections[0].pages[p].textWindow;
    EXPECT_TRUE(window->IsCreated());
    EXPECT_EQ(window->ControlId(), p + 101);
  }
  // The Info window gets the service's text with a CR LF added; an Info page added later gets the
  // same.
  EXPECT_EQ(c.sections[0].pages[3].textWindow->GetText(), "Notes\r\n");
  int page = c.AddPage(0, kPageInfo, "More", true);
  EXPECT_EQ(c.sections[0].pages[page].textWindow->GetText(), "Notes\r\n");
  EXPECT_EQ(c.sections[0].pages[page].Print, 0);
  EXPECT_TRUE(c.sections[0].pages[page].textWindow->Redraw());

  // One pane per text page: showing Text in pane 1 moves pane 0 off it.
  view.paneInUse[1] = true;
  view.ShowSectionPage(0, 0, 1, false);
  view.ShowSectionPage(1, 0, 1, false);
  // Pane 0 gave up the Text page and fell back to page 0, the schematic, which needs no text
  // window.
  EXPECT_EQ(c.sections[0].CurrentPage[0], 0);
  EXPECT_EQ(c.sections[0].CurrentPage[1], 1);
  EXPECT_TRUE(c.sections[0].pages[1].textWindow->HasFocus());
  EXPECT_EQ(GetViewTextWindow(&view), c.sections[0].pages[1].textWindow);
  view.currentPane = 1;
  EXPECT_EQ(c.GetShownTextWindow(), c.sections[0].pages[1].textWindow);
  view.ShowSectionPage(1, 0, 99, false);  // ignored
  EXPECT_EQ(c.sections[0].CurrentPage[1], 1);
  view.currentPane = 0;
  view.SelectPage(0, 1);  // pane 1 shows it already
  EXPECT_EQ(view.currentPane, 1);
  c.view = nullptr;
}

TEST_F(SectionTest, FindOrAddPage) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // Here the name matches without regard to case, so the existing Models page is returned and
  // nothing is added.
  EXPECT_EQ(c.FindOrAddPage(0, kPageText, "models"), 2);
  // A schematic page of the name of a Text page is added before Info.
  EXPECT_EQ(c.FindOrAddPage(0, kPageSchematic, "Text"), 3);
  EXPECT_EQ(PageNames(c, 0), "Main,Text,Models,Text,Info");
  EXPECT_EQ(c.GetCurrentSchematicPage(0), 0);  // the remembered page is kept
}

TEST_F(SectionTest, RepairPageIndexes) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CircuitSection& s = c.sections[0];
  // Four pages allow indexes 0 to 3, so 9, -2 and 77 are all out of range and must come back as 0.
  s.CurrentPage[0] = 9;
  s.FirstTab[0] = -2;
  s.schematicPage = 77;
  s.textPage = 0;  // a schematic page in the text slot
  c.RepairPageIndexes();
  EXPECT_EQ(s.CurrentPage[0], 0);
  EXPECT_EQ(s.FirstTab[0], 0);
  EXPECT_EQ(s.schematicPage, 0);
  EXPECT_EQ(s.textPage, 1);  // first Text or Info page
  // A text page current in some pane is preferred.
  c.paneCount = 2;
  s.CurrentPage[1] = 3;
  // The first repair left the valid index 1 here. Setting it wrong again forces a new choice,
  // where page 3, current in pane 1, wins over page 1.
  s.textPage = 0;
  c.RepairPageIndexes();
  EXPECT_EQ(s.textPage, 3);
}

TEST_F(SectionTest, SectionArrayResizing) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // A negative count is ignored yet returns 0, the same as success, so the count has to be checked
  // separately.
  EXPECT_EQ(c.SetSectionCount(-1), 0);
  EXPECT_EQ(c.sectionCount, 1);
  ASSERT_EQ(c.SetSectionCount(3), 0);
  EXPECT_EQ(c.sections[2].Enable, 1);
  EXPECT_EQ(c.sections[2].Type, kSectionMain);
  EXPECT_EQ(c.sections[2].pageCount, 0);
  EXPECT_EQ(c.sections[2].TabSize[0], CCirThread::DefaultTabSize());
  // The definition tables grow with the sections, and a new one must point back to its circuit and
  // document.
  EXPECT_EQ(c.definitionTables[2].circuit, &c);
  EXPECT_EQ(c.definitionTables[2].document, doc.get());
  // Makes the coming heap calls fail, with a number large enough to cover all four attempts. The
  // resizing calls report an error code, the append calls -1.
  FailNextHeapCalls(100);
  EXPECT_EQ(c.SetSectionCount(8), kErrOutOfMemory);
  EXPECT_EQ(c.SetPageCount(0, 9), kErrOutOfMemory);
  EXPECT_EQ(c.AppendMacroSection("X"), -1);
  EXPECT_EQ(c.AddPage(0, kPageText, "T", false), -1);
  // Ends the forced failures before the checks and the shrinking below, which need a working heap.
  FailNextHeapCalls(0);
  EXPECT_EQ(c.sectionCount, 3);
  EXPECT_EQ(c.helperCount, 3);
  EXPECT_EQ(c.sections[0].pageCount, 4);
  // The sections about to be dropped are released first, while they can still be reached through
  // the array.
  c.sections[1].Free();
  c.sections[2].Free();
  ASSERT_EQ(c.SetSectionCount(1), 0);
  EXPECT_EQ(c.helperCount, 1);
}

TEST_F(SectionTest, PageMoveHandsTheWindowOver) {
  auto doc = NewCircuit();
  CircuitPage& source = doc->circuit.sections[0].pages[1];
  CTxtEdit* window = source.textWindow;
  CircuitPage moved;
  // This page stands outside any section, so the test calls Construct and Free for it by hand.
  moved.Construct();
  ASSERT_EQ(moved.MoveFrom(source), 0);
  EXPECT_EQ(moved.textWindow, window);
  EXPECT_EQ(source.textWindow, nullptr);
  EXPECT_STREQ(moved.Name, "Text");
  // GetName gives an empty string for a page whose name has been moved away, so callers need no
  // null check.
  EXPECT_STREQ(source.GetName(), "");
  EXPECT_EQ(moved.Type, kPageText);
  EXPECT_EQ(moved.Print, 0);
  // After the move the document no longer reaches this window and name, so the page now holding
  // them has to release them.
  moved.Free();
}

TEST_F(SectionTest, SyncMainSectionName) {
  auto doc = NewCircuit();
  // The section name is the file name without folder and extension. The first call returns 1 for a
  // change, the second 0 because the name already matches.
  doc->pathName = "/home/user/circuits/amp stage.cir";
  EXPECT_EQ(doc->circuit.SyncMainSectionName(), 1);
  EXPECT_STREQ(doc->circuit.sections[0].Name, "amp stage");
  EXPECT_EQ(doc->circuit.SyncMainSectionName(), 0);
}

TEST_F(SectionTest, UndoSnapshotSwapRestoresSectionsAndTexts) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  c.view = &view;
  c.OpenAllTextPageWindows();
  c.sections[0].pages[1].textWindow->SetText("V1 1 0 1\r\n");
  c.sections[0].pages[1].textWindow->SetSelection(2, 4);
  ASSERT_EQ(doc->SaveUndo("Edit"), 0);
  // Edit after the snapshot: a new section and new text.
  c.AppendMacroSection("Amp");
  c.sections[0].pages[1].textWindow->SetText("changed");
  CTxtEdit* window = c.sections[0].pages[1].textWindow;

  // The swap exchanges the live sections with the snapshot, so the state being left is kept and
  // the same call later serves as redo.
  ASSERT_EQ(c.SwapSnapshotSections(), 0);  // undo
  EXPECT_EQ(c.sectionCount, 1);
  EXPECT_EQ(c.helperCount, 1);
  CircuitPage& text = c.sections[0].pages[1];
  ASSERT_NE(text.textWindow, nullptr);
  EXPECT_EQ(text.textWindow, window);  // taken back, not recreated
  EXPECT_EQ(text.textWindow->GetText(), "V1 1 0 1\r\n");
  std::int64_t start = 0, end = 0;
  text.textWindow->GetSelection(&start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
  // The text is back in its window, so no separate saved copy may remain on the page.
  EXPECT_EQ(text.savedText, nullptr);
  for (int p = 1; p < 4; ++p) EXPECT_NE(c.sections[0].pages[p].textWindow, nullptr);

  ASSERT_EQ(c.SwapSnapshotSections(), 0);  // redo
  EXPECT_EQ(c.sectionCount, 2);
  EXPECT_STREQ(c.sections[1].Name, "Amp");
  EXPECT_EQ(c.sections[0].pages[1].textWindow->GetText(), "changed");
  c.view = nullptr;
}

TEST_F(SectionTest, MacroInstanceSections) {
  auto macroDoc = NewCircuit();
  CCirThread& macro = macroDoc->circuit;
  int amp = macro.AppendMacroSection("Amp");
  macro.AddPage(amp, kPageSchematic, "Sch", false);
  int textPage = macro.AddPage(amp, kPageText, "Text", false);
  // Points the page at a string literal to give it text; the pointer must be cleared again before
  // the macro document is torn down, since a literal must not be freed.
  macro.sections[amp].pages[textPage].pageData = const_cast<char*>(".subckt amp");

  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  int instance = c.AddMacroInstance(kInstanceInitialPage, "X1", &macro);
  c.instances[instance].initialPage = 1;
  ASSERT_EQ(c.BuildMacroInstanceSections(instance, amp), 0);
  macro.sections[amp].pages[textPage].pageData = nullptr;
  MacroInstance& in = c.instances[instance];
  // The instance keeps the macro's section indexes: section 0 is a named placeholder, so that the
  // shown section stays at index 1.
  EXPECT_EQ(in.sectionCount, 2);
  EXPECT_EQ(in.shownSection, amp);
  EXPECT_EQ(in.sections[0].Type, kSectionPlaceholder);
  EXPECT_STREQ(in.sections[0].Name, "Main");
  EXPECT_EQ(in.sections[amp].Type, kSectionMain);
  EXPECT_STREQ(in.sections[amp].pages[1].pageData, ".subckt amp");
  // The initial page 1 is set for the panes, here checked on pane 3, and being a text page it also
  // becomes the remembered text page.
  EXPECT_EQ(in.sections[amp].CurrentPage[3], 1);
  EXPECT_EQ(in.sections[amp].textPage, 1);

  // A view showing the instance sees its sections.
  CCirView view(&c);
  view.level = instance;
  c.view = &view;
  EXPECT_EQ(c.GetCurrentSectionOfView(2), amp);
  // The count comes from the instance, which has two sections, while the circuit itself has one.
  EXPECT_EQ(c.GetSectionCount(), 2);
  EXPECT_EQ(c.SetCurrentSectionOfView(0, 0), 0);
  c.view = nullptr;

  // Without a source circuit the section is built from defaults: it takes the instance's name X2
  // and gets a Text and an Info page.
  int spice = c.AddMacroInstance(kInstanceCircuitTextDefaults, "X2", nullptr);
  ASSERT_EQ(c.BuildMacroInstanceSections(spice, 0), 0);
  EXPECT_EQ(c.instances[spice].sectionCount, 1);
  EXPECT_STREQ(c.instances[spice].sections[0].Name, "X2");
  EXPECT_STREQ(c.instances[spice].sections[0].pages[0].Name, "Text");
  EXPECT_EQ(c.instances[spice].sections[0].pages[1].Type, kPageInfo);
  // Section 3 does not exist in this one-section instance, and 99 is no instance at all; both give
  // -1.
  EXPECT_EQ(c.BuildMacroInstanceSections(spice, 3), -1);
  EXPECT_EQ(c.BuildMacroInstanceSections(99, 0), -1);
}

TEST_F(SectionTest, SecondaryContextNeverDestroysBorrowedWindows) {
  auto doc = NewCircuit();
  CCirThread copy;
  // A non-zero context index marks a secondary circuit, whose pages may point at windows that
  // belong to the document.
  copy.contextIndex = 1;
  ASSERT_EQ(copy.SetSectionCount(1), 0);
  ASSERT_EQ(copy.sections[0].CopyHeader(doc->circuit.sections[0], true, true), 0);
  copy.sections[0].pages[1].textWindow = doc->circuit.sections[0].pages[1].textWindow;
  copy.FreeSections();
  EXPECT_EQ(copy.sectionCount, 0);
  // No expectation is needed: had FreeSections destroyed the borrowed window, this call would use
  // a dead object.
  doc->circuit.sections[0].pages[1].textWindow->SetText("still alive");
}

}  // namespace
}  // namespace orvx
