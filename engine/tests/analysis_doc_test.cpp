// The analysis document bases: panel walk, records, graphic objects and their
// undo, plot-record lifecycle.
#include "engine/context/analysis_doc.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "circuit/image_table.h"
#include "circuit/picture_object.h"
#include "core/mem/mem.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"

namespace orvx {
namespace {

CMDIView* Token(int n) { return reinterpret_cast<CMDIView*>(static_cast<std::uintptr_t>(0x1000 * n)); }

// Views as tokens: token n is panel n - 1, in plot group n % 2.
class FakeViews : public IAnalysisViewService {
 public:
  // The inverse of Token: 0x4000 / 0x1000 - 1 = 3, so Token(4) is slot 3. A null view gives -1.
  int PanelIndex(CMDIView* view) override {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(view) / 0x1000) - 1;
  }
  int PlotGroup(CMDIView* view) override { return (PanelIndex(view) + 1) % 2; }
  // Stores slot numbers in call order, so a test can check both which views were invalidated and
  // in what sequence. The flag is ignored.
  void Invalidate(CMDIView* view, bool) override { invalidated.push_back(PanelIndex(view)); }
  void RedrawObject(CMDIView*, PlotGraphicObject*) override { ++redraws; }
  std::vector<int> invalidated;
  int redraws = 0;
};

// Installs the fakes before each test and offers small builders for objects and plot records.
// GoogleTest makes a new fixture object per test, so documents and fakes never carry over, but
// process-wide state such as the clipboard does and is cleared in TearDown.
class AnalysisDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetAnalysisViews(&views);
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, possibly before its own reset of the heap failures, so
    // they are switched off here as well. The clipboard outlives the documents and would otherwise
    // hand its objects to the next test.
    FailNextHeapCalls(0);
    PlotObjectClipboard().FreeAll();
  }

  // Objects of a list as "text" names, selected ones marked '*'.
  static std::string Names(const CNodeList& list) {
    // Walks the list from head to tail, so the string also shows the order. A selected "a"
    // followed by an unselected "b" gives "a* b ", with a blank after each name, the last
    // included. Every node must be a PlotGraphicObject for the cast to hold.
    std::string out;
    for (CNode* n = list.head; n; n = n->next) {
      auto* o = static_cast<PlotGraphicObject*>(n);
      out += o->text ? o->text : "?";
      if (o->flags & kObjSelected) out += '*';
      out += ' ';
    }
    return out;
  }
  // The object belongs to the document's list, and the caller only borrows the pointer. It refers
  // to record 0 unless told otherwise, which is why most tests call GiveRecords first: several
  // commands skip objects whose record is not in use.
  static PlotGraphicObject* Add(CANDoc& doc, const char* text, bool selected, int kind = kObjText,
                                int record = 0) {
    PlotGraphicObject* o = doc.NewGraphicObject();
    o->objectKind = kind;
    o->recordIndex = record;
    str_pcpy(&o->text, text);
    if (selected) o->flags |= kObjSelected;
    return o;
  }
  // Grows the record array to n and sets the counts only once that worked. ASSERT_EQ needs a void
  // function and leaves only this helper, so after a failure the calling test goes on with the old
  // counts.
  static void GiveRecords(CANDoc& doc, int n) {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, n, doc.recordTotal, &doc.recordCapacity, 10), 0);
    // The two counts differ in meaning: recordTotal covers the constructed records, recordCount
    // those in use. A test may lower recordCount afterwards to get a record that exists but is not
    // in use.
    doc.recordTotal = doc.recordCount = n;
  }

  // Declared before the fakes, so it is constructed first and destroyed last, after the objects
  // whose addresses SetUp handed out.
  ScopedServicesReset reset;
  FakeViews views;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
};

TEST_F(AnalysisDocTest, ConstructionDefaults) {
  CG2DDoc doc;
  EXPECT_EQ(doc.kind, kKindPlot2D);
  // Masking with both flags checks that they are set and leaves the other flag bits open.
  EXPECT_EQ(doc.flags & (kDocSelectableObjects | kDocAnalysisPlot), kDocSelectableObjects | kDocAnalysisPlot);
  EXPECT_EQ(doc.cursorMode, 18670);
  EXPECT_EQ(doc.cursorStep, 761);
  EXPECT_EQ(doc.derivedInts[1], -1);
  EXPECT_EQ(doc.autoTitle, 1);
  // The entries of this list are cast to AnalysisUndoRecord, so its node size has to be that of
  // the derived record. The size of the base UndoRecord would be too small for the object list and
  // the scale table.
  EXPECT_EQ(doc.undoList.nodeSize, static_cast<int>(sizeof(AnalysisUndoRecord)));
  EXPECT_EQ(doc.AddPage(), 0);
  ASSERT_EQ(doc.PageCount(), 1);
  // The same name that a new graphic object gets as its pageName, so new objects belong to the
  // first page without further setup.
  EXPECT_EQ(doc.pages[0].name, "Main");
  // The qualified name bypasses virtual dispatch, so the base version is tested even if a derived
  // class overrides it.
  EXPECT_EQ(*doc.CANDoc::GetPointValue(nullptr, 3, 4), 0.0);
}

TEST_F(AnalysisDocTest, NewObjectDefaults) {
  CANDoc doc;
  PlotGraphicObject* o = doc.NewGraphicObject();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, kPlotObjectType);
  EXPECT_EQ(o->objectType, 3);
  EXPECT_EQ(o->wordAfterFlags, 1);
  EXPECT_EQ(o->lineColour, 0xf000000u);
  EXPECT_EQ(o->fillColour, 0xf000000u);
  EXPECT_EQ(o->width, 10);
  // Puts the two elements together as low and high byte: 258 = 2 + 1 * 256, thus style[0] is 2 and
  // style[1] is 1.
  EXPECT_EQ(o->style[0] | (o->style[1] << 8), 258);
  EXPECT_EQ(o->recordIndex2, -1);
  EXPECT_STREQ(o->bracket, "[]");
  EXPECT_STREQ(o->pageName, "Main");
  EXPECT_STREQ(o->valueTexts[0], "0");
  EXPECT_STREQ(o->valueTexts[1], "0.2");
}

// Covers the two ways a document holds its panels: a single view, or a splitter grid whose slots
// may be empty. The same calls have to answer sensibly in both.
TEST_F(AnalysisDocTest, PanelWalk) {
  CANDoc doc;
  doc.view = Token(1);
  EXPECT_EQ(doc.PanelCount(), 1);
  EXPECT_EQ(doc.AllViews(), std::vector<CMDIView*>{Token(1)});

  PanelGrid grid;
  doc.splitter = &grid;
  // The flag decides whether the grid is used, not the splitter pointer. At the end of the test
  // the flag is cleared while the pointer stays, and the document goes back to its single view.
  doc.flags |= kDocPanelGrid;
  grid.views[0] = Token(1);
  // A 1 x 1 grid is one panel.
  EXPECT_EQ(doc.PanelCount(), 1);
  EXPECT_EQ(doc.NextPanelView(Token(1)), nullptr);

  grid.rows = 2, grid.columns = 2;
  grid.views[3] = Token(4);
  grid.views[15] = Token(16);
  // Beyond 1 x 1 the count is that of the grid's slots, not rows * columns (4) or the three views
  // present. A loop up to this count has to expect null slots.
  EXPECT_EQ(doc.PanelCount(), 16);
  EXPECT_EQ(doc.NextPanelView(Token(1)), Token(4));  // empty slots skipped
  EXPECT_EQ(doc.NextPanelView(Token(4)), Token(16));
  EXPECT_EQ(doc.NextPanelView(Token(16)), nullptr);  // slot 15 has no next
  EXPECT_EQ(doc.FirstPanelIndex(), 0);
  // Slots 1 and 2 are empty, so the slot after 0 is 3. The index walk ends with -1 where the view
  // walk ends with null.
  EXPECT_EQ(doc.NextPanelIndex(0), 3);
  EXPECT_EQ(doc.NextPanelIndex(15), -1);
  EXPECT_EQ(doc.AllViews(), (std::vector<CMDIView*>{Token(1), Token(4), Token(16)}));

  // A group of -1 reaches the views of all plot groups; 0 below keeps only the views for which the
  // service answers group 0.
  doc.InvalidateViews(-1, true);
  EXPECT_EQ(views.invalidated, (std::vector<int>{0, 3, 15}));
  views.invalidated.clear();
  doc.InvalidateViews(0, true);  // groups: token 4 and 16 are even
  EXPECT_EQ(views.invalidated, (std::vector<int>{3, 15}));

  // The walk starts at slot 0. With that slot empty it finds nothing, although slots 3 and 15
  // still hold views, so a grid in use must have its first slot filled.
  grid.views[0] = nullptr;
  EXPECT_EQ(doc.FirstPanelIndex(), -1);
  EXPECT_TRUE(doc.AllViews().empty());
  doc.flags &= ~kDocPanelGrid;
  EXPECT_EQ(doc.GetActivePanelView(), Token(1));
}

TEST_F(AnalysisDocTest, RecordsByNameAndPlottableCurves) {
  CAPDoc doc;
  EXPECT_FALSE(doc.HasPlottableCurves());
  GiveRecords(doc, 3);
  doc.plotRecords[0].expressionText[1] = "v(out)";
  doc.plotRecords[2].expressionText[1] = "I(R1)";
  doc.recordCount = 2;  // record 2 is constructed but not in use
  EXPECT_EQ(doc.FindRecordByName("V(OUT)"), 0);
  // Names are compared without regard to case, and the search runs over the constructed records:
  // record 2 is found although recordCount is 2 and only records 0 and 1 are in use.
  EXPECT_EQ(doc.FindRecordByName("i(r1)"), 2);
  EXPECT_EQ(doc.FindRecordByName("v(in)"), -1);
  EXPECT_TRUE(doc.HasPlottableCurves());
  doc.plotRecords[0].hidden = 1;
  // Hiding a record does not make it unplottable. What ends the state below is ResetCursorMarks,
  // although neither the records nor their expressions change.
  EXPECT_TRUE(doc.HasPlottableCurves());
  doc.plotRecords[0].hidden = 0;
  doc.ResetCursorMarks();
  EXPECT_FALSE(doc.HasPlottableCurves());
  EXPECT_FALSE(doc.HasPointData());
  // Branch starts alone are enough for the document to report point data; before this line the
  // list is empty and the answer is false.
  doc.plotRecords[0].branchStarts = {0, 100};
  EXPECT_TRUE(doc.HasPointData());
}

// A macro source with one case per rule: R has a value far longer than its name, T a plain one,
// and H has its last field set, which keeps $H$ from being replaced. The title step appends a
// visible mark, so the tests can tell that it ran, and how often.
class Symbols : public ITextMacroSource {
 public:
  std::vector<Symbol> AnalysisSymbols(CThread*) override {
    return {{"R", std::string(5000, 'x'), false}, {"T", "27", false}, {"H", "hidden", true}};
  }
  void ExpandTitleBlock(CDoc*, std::string& text) override { text += " [title]"; }
};

TEST_F(AnalysisDocTest, TextMacrosAreReplacedWithoutABufferLimit) {
  Symbols symbols;
  SetTextMacroSource(&symbols);
  CCTDoc* circuit = NewCTDocument(1);
  ASSERT_NE(circuit, nullptr);
  CANDoc doc;
  doc.ownerDoc = circuit;
  // Without a current circuit window the text is kept.
  EXPECT_EQ(*doc.ExpandTextMacros(nullptr, "T=$T$"), "T=$T$");
  SetCurrentCircuitDocument(circuit);
  windows.OpenView(circuit);
  // Names are matched with case, so $t$ stays while both $T$ become 27. $H$ stays because of its
  // flag, and the title mark is added once to the whole text.
  EXPECT_EQ(*doc.ExpandTextMacros(nullptr, "T=$T$ $H$ $t$ $T$"), "T=27 $H$ $t$ 27 [title]");
  // Many short names for long values: far beyond 3 x length + 1001.
  std::string many;
  for (int i = 0; i < 50; ++i) many += "$R$";
  // Fifty macros of 5000 characters each plus the 8 characters of " [title]" make 250008, from an
  // input of only 150 characters.
  EXPECT_EQ(doc.ExpandTextMacros(nullptr, many)->size(), 50u * 5000 + 8);
  // Both globals refer to objects that end with this test, so they are cleared before the circuit
  // is deleted and the local macro source goes out of scope.
  SetCurrentCircuitDocument(nullptr);
  SetTextMacroSource(nullptr);
  delete circuit;
}

TEST_F(AnalysisDocTest, BringSelectionToFrontKeepsTheOrderOfTheMovedObjects) {
  CANDoc doc;
  GiveRecords(doc, 1);
  Add(doc, "a", true);
  Add(doc, "b", false);
  Add(doc, "c", true);
  Add(doc, "d", false);
  Add(doc, "e", true);
  Add(doc, "x", true, kObjText, 5);  // belongs to no record in use: stays
  // A 2 moves the selected objects to the tail of the list, a 1 to its head. Both keep a, c, e in
  // their old order; moving them to the head one by one without care would give e, c, a.
  doc.BringSelectionToFront(2);
  EXPECT_EQ(Names(doc.graphicObjects), "b d x* a* c* e* ");
  doc.BringSelectionToFront(1);
  EXPECT_EQ(Names(doc.graphicObjects), "a* c* e* b d x* ");
  // The move to the head must not leave the list in another insert mode, or objects added later
  // would land in the wrong place.
  EXPECT_EQ(doc.graphicObjects.insertMode, 2);
  void* last = nullptr;
  // x is selected and stands behind e, but its record 5 is not in use. It is therefore neither
  // counted nor returned as the last selected object.
  EXPECT_EQ(doc.CountSelected(4, &last), 3);
  EXPECT_STREQ(static_cast<PlotGraphicObject*>(last)->text, "e");
  EXPECT_EQ(doc.CountSelected(1, nullptr), 0);
}

TEST_F(AnalysisDocTest, ClearCutCopyAndPaste) {
  CANDoc doc;
  GiveRecords(doc, 1);
  // The copy below passes an offset of -5, so the clipboard's object ends at 5 - 5 = 0 while the
  // document's own object keeps its place.
  Add(doc, "a", true)->x1 = 5;
  Add(doc, "b", false);
  Add(doc, "c", true);
  int result = -1;

  // Copy (292): selected objects into the emptied clipboard, offset.
  EXPECT_EQ(doc.ApplyToObjects(0, -5, 0, 292, kObjSelected, &result), 2);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Names(PlotObjectClipboard()), "a* c* ");
  EXPECT_EQ(static_cast<PlotGraphicObject*>(PlotObjectClipboard().head)->x1, 0.0);
  // The copy is cut loose from its record, since an index into this document's records would mean
  // nothing in the document it is pasted into.
  EXPECT_EQ(static_cast<PlotGraphicObject*>(PlotObjectClipboard().head)->recordIndex, -1);

  // Cut (294): the same, the objects leave the document.
  EXPECT_EQ(doc.ApplyToObjects(0, 0, 0, 294, kObjSelected, &result), 2);
  EXPECT_EQ(Names(doc.graphicObjects), "b ");
  EXPECT_EQ(Names(PlotObjectClipboard()), "a* c* ");

  // Paste (529 and 16921): every clipboard object into the document.
  EXPECT_EQ(doc.ApplyToObjects(0, 0, 0, 529, 0, &result), 2);
  EXPECT_EQ(doc.ApplyToObjects(0, 0, 0, 16921, 0, &result), 2);
  // Pasted objects keep their selection mark. That is why the clear below counts four objects, two
  // from each paste, and leaves the unselected b.
  EXPECT_EQ(Names(doc.graphicObjects), "b a* c* a* c* ");
  EXPECT_EQ(Names(PlotObjectClipboard()), "a* c* ");

  // Clear (546): the selected objects are deleted.
  EXPECT_EQ(doc.ApplyToObjects(0, 0, 0, 546, kObjSelected, &result), 4);
  EXPECT_EQ(Names(doc.graphicObjects), "b ");

  // The document base's delete: the same pass, then the plot side's check.
  static int checks = 0;
  // The counter is static, so a lambda without captures can reach it. The hook is global and is
  // removed at the end, so that deletions in other tests do not run it.
  SetObjectsDeletedHook([](CANDoc&) { ++checks; });
  Add(doc, "d", true);
  EXPECT_EQ(doc.DeleteSelection(0), 1);
  EXPECT_EQ(Names(doc.graphicObjects), "b ");
  EXPECT_EQ(checks, 1);
  SetObjectsDeletedHook(nullptr);
}

// Copying asks for no curve, so both objects reach the clipboard. Only the paste does, and it
// drops the measurement alone: the text object behind it in the list is still pasted.
TEST_F(AnalysisDocTest, PasteOfMeasurementsNeedsACurve) {
  CANDoc doc;
  GiveRecords(doc, 1);
  Add(doc, "m", true, kObjHorizontalMeasure);
  Add(doc, "t", true, kObjText);
  int result = 0;
  doc.ApplyToObjects(0, 0, 0, 292, kObjSelected, &result);
  EXPECT_EQ(Names(PlotObjectClipboard()), "m* t* ");
  doc.ApplyToObjects(0, 0, 0, 529, 0, &result);  // no curve under the paste point
  EXPECT_EQ(Names(doc.graphicObjects), "m* t* t* ");
}

TEST_F(AnalysisDocTest, CopyFailureIsReportedAndStopsThePass) {
  CANDoc doc;
  GiveRecords(doc, 1);
  Add(doc, "a", true);
  Add(doc, "b", true);
  int result = 0;
  // So many failures in a row make a retry inside the allocation fail as well.
  FailNextHeapCalls(1000);
  // Two objects are selected but the count is 1: the pass ends at the first failed copy. The error
  // code comes back through the last argument, the user sees a single message, and the clipboard
  // is left without a partial copy.
  EXPECT_EQ(doc.ApplyToObjects(0, 0, 0, 292, kObjSelected, &result), 1);
  FailNextHeapCalls(0);
  EXPECT_EQ(result, 15055);
  EXPECT_EQ(PlotObjectClipboard().count, 0);
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(AnalysisDocTest, SnapshotUndoRestoresTheObjectListAndObjectRecordsKeepWorking) {
  CANDoc doc;
  GiveRecords(doc, 1);
  windows.OpenView(&doc);
  PlotGraphicObject* a = Add(doc, "a", false);
  Add(doc, "b", true);
  a->x1 = 1;
  // This record keeps the object's state from before the change, x1 = 1. The snapshot taken next
  // copies the whole list, where x1 is already 2.
  doc.SaveObjectUndo(a, "Move");
  a->x1 = 2;
  ASSERT_EQ(doc.SaveUndo("Clear"), 0);
  auto* snapshot = static_cast<AnalysisUndoRecord*>(doc.currentUndo);
  EXPECT_EQ(Names(snapshot->objects), "a b* ");
  // The object record now points at the copy in the snapshot.
  EXPECT_EQ(static_cast<UndoRecord*>(doc.undoList.head)->object, snapshot->objects.head);
  doc.ApplyToObjects(0, 0, 0, 546, kObjSelected, nullptr);
  EXPECT_EQ(Names(doc.graphicObjects), "a ");

  doc.Undo();  // the snapshot: back to a and b
  EXPECT_EQ(Names(doc.graphicObjects), "a b* ");
  // The restored list consists of the snapshot's copies, so the object is fetched again from the
  // list instead of using the old pointer a.
  auto* restoredA = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
  EXPECT_EQ(restoredA->x1, 2.0);
  // Works only because the object record was redirected to the copy when the snapshot was made.
  // Had it kept the address of the old object, which the clear deleted, this step would write to
  // freed memory.
  doc.Undo();  // the object change, on the restored copy
  EXPECT_EQ(restoredA->x1, 1.0);
  doc.Redo();
  EXPECT_EQ(restoredA->x1, 2.0);
  doc.Redo();
  EXPECT_EQ(Names(doc.graphicObjects), "a ");
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Clear");
}

// A deleted picture comes back with an undo on its embedded bytes: the
// snapshot holds a picture of its own on them, and the clipboard's copy is
// one more; with everything gone the bytes are freed.
TEST_F(AnalysisDocTest, PicturesSurviveUndoAndCopiesOnTheirOwnUseOfTheBytes) {
  const unsigned char bytes[] = {'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const int row = AddEmbeddedImage(bytes, sizeof bytes, "logo.png", true);
  ASSERT_GE(row, 0);
  {
    // The document lives in an inner block, so the use count can be checked again after its
    // destructor has released the objects and undo records.
    CANDoc doc;
    GiveRecords(doc, 1);
    windows.OpenView(&doc);
    PlotGraphicObject* picture = Add(doc, "p", true, kObjPicture);
    PictureRecord* record = picture->GetPicture();
    ASSERT_NE(record, nullptr);
    SetPictureName(*record, "logo.png");
    record->embedded = true;
    // The test sets imageRow by hand and therefore has to register the use itself. The count then
    // goes from 1 to 2 with the clipboard copy, to 3 with the snapshot, and back to 2 when the
    // document's picture is deleted.
    ASSERT_TRUE(AddImageUse(row));
    record->imageRow = row;
    int result = 0;
    doc.ApplyToObjects(0, 0, 0, 292, kObjSelected, &result);  // copied to the clipboard
    EXPECT_EQ(ImageUseCount(row), 2);
    ASSERT_EQ(doc.SaveUndo("Clear"), 0);
    EXPECT_EQ(ImageUseCount(row), 3);
    doc.ApplyToObjects(0, 0, 0, 546, kObjSelected, nullptr);  // deleted
    EXPECT_EQ(doc.graphicObjects.count, 0);
    EXPECT_EQ(ImageUseCount(row), 2);

    doc.Undo();
    ASSERT_EQ(doc.graphicObjects.count, 1);
    auto* back = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    EXPECT_TRUE(back->IsPictureEmbedded());
    ASSERT_NE(back->picture, nullptr);
    EXPECT_EQ(back->picture->imageRow, row);
    EXPECT_EQ(back->picture->sourceName, "logo.png");
    doc.Redo();
    EXPECT_EQ(doc.graphicObjects.count, 0);
    doc.Undo();
    EXPECT_EQ(ImageUseCount(row), 2);  // the restored picture and the clipboard's
    PlotObjectClipboard().FreeAll();
    EXPECT_EQ(ImageUseCount(row), 1);
  }
  EXPECT_EQ(ImageUseCount(row), 0);  // the document and its undo records are gone
  EXPECT_TRUE(ImageBytes(row).empty());
}

TEST_F(AnalysisDocTest, SnapshotFailureRemovesTheHalfMadeRecord) {
  CANDoc doc;
  GiveRecords(doc, 1);
  windows.OpenView(&doc);
  Add(doc, "a", false);
  // In the open list, so the out-of-memory recovery would trim its history
  // if the edit did not hold it.
  DocListAdd(&GetOpenDocumentList(), &doc);
  ASSERT_EQ(doc.SaveUndo("one"), 0);
  // Enough for the record and its label, not for the copy.
  FailNextHeapCalls(1000, 2);
  EXPECT_EQ(doc.SaveUndo("two"), kErrOutOfMemory);
  FailNextHeapCalls(0);
  // The record without its object copy has to go: undoing it would put an incomplete list in place
  // of the real one. The step saved before stays the current one.
  EXPECT_EQ(doc.undoList.count, 1);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo one");
}

TEST_F(AnalysisDocTest, ColourAndFontGoToSelectedLiveObjects) {
  CANDoc doc;
  GiveRecords(doc, 1);
  windows.OpenView(&doc);
  // Stands in for the colour dialog: it receives the colour by reference and returns whether the
  // user confirmed. The comma expression assigns the colour and then returns true.
  auto pick = [](std::uint32_t& c) { return c = 0x123456, true; };
  EXPECT_FALSE(doc.ChangeObjectColor(pick));  // nothing selected
  PlotGraphicObject* text = Add(doc, "t", true, kObjText);
  PlotGraphicObject* tag = Add(doc, "g", true, kObjTag);
  PlotGraphicObject* box = Add(doc, "b", true, kObjPolygon);
  PlotGraphicObject* other = Add(doc, "o", true, kObjTag, 3);  // no record in use
  box->fillColour = 7;
  EXPECT_FALSE(doc.ChangeObjectColor([](std::uint32_t&) { return false; }));
  // A cancelled colour choice stores no undo step. The font command further down differs: its step
  // is there even after a cancel.
  EXPECT_EQ(doc.undoList.count, 0);
  ASSERT_TRUE(doc.ChangeObjectColor(pick));
  // The kind of object decides which field takes the colour: text its font colour, a tag its line
  // colour, a polygon its fill. The other colour fields keep their values.
  EXPECT_EQ(text->font.colour, 0x123456);
  EXPECT_EQ(text->lineColour, kDefaultFill);
  EXPECT_EQ(tag->lineColour, 0x123456u);
  EXPECT_EQ(tag->fillColour, kDefaultFill);
  EXPECT_EQ(box->fillColour, 0x123456u);
  EXPECT_EQ(other->lineColour, kDefaultFill);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Color");

  // A cancelled font dialog leaves the objects but keeps the undo step.
  EXPECT_FALSE(doc.ChangeObjectFont([](FontDesc&) { return false; }));
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Change Font");
  ASSERT_TRUE(doc.ChangeObjectFont([](FontDesc& f) { return f.height = 14, true; }));
  EXPECT_EQ(tag->font.height, 14);
  EXPECT_EQ(other->font.height, 0);
  doc.Undo();  // back to the colours before the font command
  // Undo replaces the list by the saved copies, so the tag is looked up again as the second object
  // rather than through the old pointer.
  EXPECT_EQ(static_cast<PlotGraphicObject*>(doc.graphicObjects.head->next)->font.height, 0);
}

// Supplies a fixed generated title, so the tests see only how the prefix and the stored title text
// are combined.
class TitledDoc : public CAPDoc {
 public:
  std::optional<std::string> GetTitleText(int, int, int) override { return std::string("Transient"); }
};

TEST_F(AnalysisDocTest, WindowTitlesTakeThePrefixAndTheGeneratedText) {
  TitledDoc doc;
  doc.SetWindowTitles("amp.cir: ");
  EXPECT_EQ(doc.title, "amp.cir: Transient");
  EXPECT_EQ(doc.titleText, "Transient");
  // With autoTitle set, the generated text also went into titleText, without the prefix. Once it
  // is off, the user's own titleText is kept, while the window title still takes the generated
  // text.
  doc.autoTitle = 0;
  doc.titleText = "Mine";
  char expected[256];
  doc.SetWindowTitles(nullptr, 15002);  // a prefix by string id
  EXPECT_EQ(doc.title, std::string(LoadResString(expected, sizeof expected, 15002)) + "Transient");
  EXPECT_EQ(doc.titleText, "Mine");
}

TEST_F(AnalysisDocTest, AlignTakesTheAnchorEdge) {
  CANDoc doc;
  GiveRecords(doc, 1);
  windows.OpenView(&doc);
  auto place = [](PlotGraphicObject* o, double x1, double y1, double x2, double y2) {
    o->x1 = x1, o->y1 = y1, o->x2 = x2, o->y2 = y2;
    return o;
  };
  PlotGraphicObject* anchor = place(Add(doc, "anchor", true), 10, 10, 20, 20);
  PlotGraphicObject* text = place(Add(doc, "t", true), 40, 5, 30, 8);  // right to left
  PlotGraphicObject* bound = place(Add(doc, "b", true), 50, 0, 60, 5);
  bound->flags2 = kObjBoundToCurve;
  PlotGraphicObject* other = place(Add(doc, "p", true), 70, 0, 80, 5);
  str_pcpy(&other->pageName, "Page 2");
  PlotGraphicObject* measure = place(Add(doc, "m", true, kObjVerticalMeasure), 50, 0, 52, 5);
  // Being bound to a curve keeps ordinary objects in place, but a vertical measure still follows:
  // its level takes the anchor's left edge, 10.
  measure->flags2 = kObjBoundToCurve;

  ASSERT_TRUE(doc.AlignObjects(nullptr, anchor, 1, "Align Left"));
  EXPECT_EQ(text->x1, 10.0);  // normalised: left 30 -> 10, right 40 -> 20
  EXPECT_EQ(text->x2, 20.0);
  EXPECT_EQ(text->y1, 5.0);
  EXPECT_EQ(bound->x1, 50.0);  // bound to curve data: stays
  EXPECT_EQ(other->x1, 70.0);  // another page
  EXPECT_EQ(measure->level, 10.0);
  EXPECT_EQ(anchor->x1, 10.0);
  EXPECT_EQ(doc.UndoMenuText(), "&Undo Align Left");
  ASSERT_TRUE(doc.AlignObjects(nullptr, anchor, 4, "Align Bottom"));
  // The bottom edge is the larger y. The text spans 5 to 8, a height of 3, so aligned to the
  // anchor's bottom at 20 it runs from 17 to 20.
  EXPECT_EQ(text->y1, 17.0);
  EXPECT_EQ(text->y2, 20.0);
  doc.Undo();
  // Only the second alignment is undone, so the bottom edge is 8 again. The object is read from
  // the list because undo put copies there.
  EXPECT_EQ(static_cast<PlotGraphicObject*>(doc.graphicObjects.head->next)->y2, 8.0);
  EXPECT_FALSE(doc.AlignObjects(nullptr, nullptr, 1, "x"));
}

TEST_F(AnalysisDocTest, SelectNextWrapsAround) {
  CANDoc doc;
  GiveRecords(doc, 1);
  Add(doc, "a", false);
  Add(doc, "b", false);
  Add(doc, "c", true);
  // c is the last object, so the selection wraps to the head, and c loses its mark.
  EXPECT_STREQ(doc.SelectNextObject()->text, "a");
  EXPECT_EQ(Names(doc.graphicObjects), "a* b c ");
  EXPECT_STREQ(doc.SelectNextObject()->text, "b");
  // With two objects selected there is no single starting point, and the call returns null instead
  // of choosing one.
  static_cast<PlotGraphicObject*>(doc.graphicObjects.tail)->flags |= kObjSelected;
  EXPECT_EQ(doc.SelectNextObject(), nullptr);  // two selected
  doc.flags &= ~kDocSelectableObjects;
  EXPECT_EQ(doc.SelectNextObject(), nullptr);
}

TEST_F(AnalysisDocTest, GrowingPlotRecords) {
  PlotWaveform* array = nullptr;
  std::int32_t capacity = 0;
  // Starting from no array, the last argument sets the first capacity: one record is asked for and
  // room for 10 is made. New records arrive constructed with their defaults.
  ASSERT_EQ(GrowPlotRecords(&array, 1, 0, &capacity, 10), 0);
  EXPECT_EQ(capacity, 10);
  EXPECT_EQ(array[0].words[0], 1);
  EXPECT_EQ(array[0].rowIndex, -1);
  array[0].titleText = "kept";
  ASSERT_EQ(GrowPlotRecords(&array, 12, 1, &capacity, 10), 0);
  EXPECT_EQ(capacity, GrowSize(12));
  EXPECT_EQ(array[0].titleText, "kept");
  PlotWaveform* before = array;
  FailNextHeapCalls(1000);
  // A failed growth must leave the old array and capacity in place, so the caller can go on using
  // its records and free them later.
  EXPECT_EQ(GrowPlotRecords(&array, 500, 12, &capacity, 10), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(array, before);
  EXPECT_EQ(capacity, GrowSize(12));
  FreePlotRecordArray(&array, 12);

  std::int32_t total = 0;
  // A request for no records is answered with the out-of-memory code, so a caller has to check for
  // an empty set before it calls.
  EXPECT_EQ(AllocPlotRecords(&array, &total, 0), kErrOutOfMemory);
  ASSERT_EQ(AllocPlotRecords(&array, &total, 3), 0);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(array[2].branches.size(), 1u);
  FreePlotRecordArray(&array, total);
}

TEST_F(AnalysisDocTest, CopiedRecordSharesNoHandlesCachesOrTexts) {
  PlotWaveform src, dst;
  src.expressionText[1] = "v(out)";
  src.rowExtra.text = "case";
  src.rowExtra.temperature = kCaseAll;
  src.rowExtra.monteCarlo = 2;
  src.fontHandles[3] = 77;
  src.backgroundBitmap = 5;
  src.branchStarts = {0, 10};
  src.AllocBranches(2);
  src.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(4);
  src.rangeHigh[1] = 9;
  src.offset[2][1] = 4;
  src.scaleUnit[1] = "None";
  SetFormatSpec(&src.numberFormats[1][0], "6E");
  src.cursorLeft[0] = 1.5;
  src.contexts.resize(2);
  src.firstPoint = {0, 7};
  src.yColumn = 4;
  CopyPlotRecord(&dst, src);
  // The source is freed before the checks, so a text or buffer still shared between the two
  // records would show up as lost or invalid content in the copy.
  FreePlotRecordContents(&src);
  EXPECT_EQ(dst.expressionText[1], "v(out)");
  EXPECT_EQ(dst.rowExtra.text, "case");
  EXPECT_EQ(dst.rowExtra.temperature, kCaseAll);
  EXPECT_EQ(dst.rowExtra.monteCarlo, 2);
  EXPECT_EQ(dst.rangeHigh[1], 9.0);
  EXPECT_EQ(dst.offset[2][1], 4.0);
  EXPECT_EQ(dst.scaleUnit[1], "None");
  EXPECT_EQ(dst.numberFormats[1][0].digits, 6);
  EXPECT_EQ(dst.cursorLeft[0], 1.5);
  EXPECT_EQ(dst.yColumn, 4);
  EXPECT_TRUE(dst.contexts.empty());
  EXPECT_TRUE(dst.firstPoint.empty());
  // Font and bitmap handles are left out of the copy, as are caches and branches. If both records
  // held the same handle, releasing one would take it from the other.
  EXPECT_EQ(dst.fontHandles[3], 0u);
  EXPECT_EQ(dst.backgroundBitmap, 0u);
  EXPECT_TRUE(dst.branches.empty());
  EXPECT_TRUE(dst.branchStarts.empty());
  EXPECT_EQ(dst.caches[0], nullptr);
}

TEST_F(AnalysisDocTest, DestroyingRecordsHonoursKeepRecords) {
  CAPDoc doc;
  GiveRecords(doc, 2);
  doc.plotRecords[1].titleText = "t";
  doc.keepRecords = 1;
  doc.DestroyPlotRecords();
  // With keepRecords set, the array and its capacity of 10 remain, but each record's content is
  // cleared. Without it, the array goes and the capacity and both counts return to 0.
  EXPECT_NE(doc.plotRecords, nullptr);
  EXPECT_EQ(doc.recordCapacity, 10);
  EXPECT_EQ(doc.plotRecords[1].titleText, "");
  doc.keepRecords = 0;
  doc.FreeAnalysisData();
  EXPECT_EQ(doc.plotRecords, nullptr);
  EXPECT_EQ(doc.recordCapacity, 0);
  EXPECT_EQ(doc.recordTotal, 0);
  EXPECT_EQ(doc.recordCount, 0);
}

TEST_F(AnalysisDocTest, DigitalKindPerPlot) {
  CANDoc doc;
  GiveRecords(doc, 4);
  auto set = [&](int i, int plot, int digital) {
    doc.plotRecords[i].plotNumber = plot;
    doc.plotRecords[i].digital = digital;
  };
  set(0, 1, 1), set(1, 1, 0), set(2, 2, 1), set(3, 2, 1);
  // The kind is worked out per plot and written into its records. Plot 1 mixes a digital and an
  // analog record and gets 2; plot 2 has digital records only and gets 1.
  doc.UpdatePlotDigitalKinds();
  EXPECT_EQ(doc.plotRecords[0].plotDigitalKind, 2);
  EXPECT_EQ(doc.plotRecords[1].plotDigitalKind, 2);
  EXPECT_EQ(doc.plotRecords[2].plotDigitalKind, 1);
  doc.plotRecords[1].hidden = 1;  // hidden records take no part
  doc.UpdatePlotDigitalKinds();
  EXPECT_EQ(doc.plotRecords[0].plotDigitalKind, 1);
}

TEST_F(AnalysisDocTest, AScaleUndoWithoutMemoryForItsRangesStoresNothing) {
  CAPDoc doc;
  GiveRecords(doc, 2);
  windows.OpenView(&doc);
  FailNextHeapCalls(2);  // the range table: its first try and the retry after trimming
  // The call returns no error, so the outcome is read from the undo state: either a complete
  // record with its range table or none at all.
  doc.SaveScaleUndo("Zoom In");
  FailNextHeapCalls(0);
  EXPECT_EQ(doc.CurrentUndoRecord(), nullptr);
  EXPECT_FALSE(doc.CanUndo());
  doc.SaveScaleUndo("Zoom In");
  ASSERT_NE(doc.CurrentUndoRecord(), nullptr);
  EXPECT_NE(static_cast<AnalysisUndoRecord*>(doc.CurrentUndoRecord())->scales, nullptr);
}

TEST_F(AnalysisDocTest, ScaleUndoSwapsBackAndForth) {
  CAPDoc doc;
  GiveRecords(doc, 2);
  windows.OpenView(&doc);
  // Sets both records alike: index 0 gets the range itself, index 1 the negated upper end and a
  // grid step of a tenth, so scale(0, 10) gives a low of -10 and a step of 1.
  auto scale = [&](double low, double high) {
    for (int i = 0; i < 2; ++i) {
      doc.plotRecords[i].rangeLow[0] = low, doc.plotRecords[i].rangeHigh[0] = high;
      doc.plotRecords[i].rangeLow[1] = -high, doc.plotRecords[i].gridStep[1] = high / 10;
    }
  };
  scale(0, 10);
  doc.SaveScaleUndo("Zoom");
  scale(2, 4);
  doc.SaveScaleUndo("Zoom");
  scale(3, 3.5);
  // Undo exchanges the stored ranges with the current ones: the plot gets 2 to 4 back, and the
  // record now holds 3 to 3.5 for the redo. A record that was only read would lose the newest
  // range, so the second round below repeats the whole path.
  doc.Undo();
  EXPECT_EQ(doc.plotRecords[1].rangeHigh[0], 4.0);
  doc.Undo();
  EXPECT_EQ(doc.plotRecords[1].rangeHigh[0], 10.0);
  EXPECT_EQ(doc.plotRecords[1].gridStep[1], 1.0);
  doc.Redo();
  doc.Redo();
  EXPECT_EQ(doc.plotRecords[0].rangeLow[0], 3.0);
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.plotRecords[0].rangeLow[0], 0.0);
  EXPECT_EQ(doc.plotRecords[0].rangeLow[1], -10.0);
}

// Notes which records are asked to be redrawn instead of drawing them.
class RedrawingDoc : public CAPDoc {
 public:
  std::vector<int> redrawn;
  void DrawCurvesInViews(int record) override { redrawn.push_back(record); }
};

TEST_F(AnalysisDocTest, OtherPlotsWithTheSameXExpressionShareTheXRange) {
  RedrawingDoc doc;
  GiveRecords(doc, 4);
  // Builds an expression of a single compiled node, so two records can be given equal or different
  // X expressions by operator and value without parsing any text.
  auto compiled = [](int op, double value) {
    auto header = std::make_unique<CRPNHeader>();
    RPNNode* node = header->NewNode(kNodeTagCompiled);
    node->op = op;
    node->value.re = value;
    header->LinkNode(node);
    return header;
  };
  // Records 0, 1 and 3 have equal X expressions and record 2 another value. Record 3 is in the
  // same plot as record 0, which leaves record 1 as the only one to be updated and redrawn.
  struct Row {
    int plot, op;
    double value;
  } rows[] = {{1, 3, 1.0}, {2, 3, 1.0}, {3, 3, 2.0}, {1, 3, 1.0}};
  for (int i = 0; i < 4; ++i) {
    PlotWaveform& r = doc.plotRecords[i];
    r.AllocBranches(1);
    r.branches[0].compiled[0] = compiled(rows[i].op, rows[i].value);
    r.plotNumber = rows[i].plot;
    r.rangeHigh[0] = 1;
  }
  doc.plotRecords[0].rangeLow[0] = -5, doc.plotRecords[0].rangeHigh[0] = 5;
  doc.SyncSharedXRanges(0);
  EXPECT_EQ(doc.plotRecords[1].rangeLow[0], -5.0);
  EXPECT_EQ(doc.plotRecords[1].rangeHigh[0], 5.0);
  EXPECT_EQ(doc.plotRecords[2].rangeHigh[0], 1.0);  // another X expression
  EXPECT_EQ(doc.plotRecords[3].rangeHigh[0], 1.0);  // the same plot
  EXPECT_EQ(doc.redrawn, std::vector<int>{1});
}

TEST_F(AnalysisDocTest, CursorsAlignToTheFirstShownRecord) {
  CAPDoc doc;
  GiveRecords(doc, 2);
  // Token(2) is in plot group 0, so record 0, moved to group 1, is not shown there, and record 1
  // becomes the first shown record.
  doc.view = Token(2);  // plot group 0
  doc.plotRecords[0].plotGroup = 1;
  PlotWaveform& r = doc.plotRecords[1];
  r.branchStarts = {0, 100, 200};
  r.cursorPoint[0] = 210;  // branch 2
  r.cursorPoint[1] = 120;  // offset 20 in branch 1
  doc.AlignCursorsToFirst();
  // The second cursor moves to the branch of the first and keeps its offset: 120 - 100 = 20 in
  // branch 1 becomes 200 + 20 = 220 in branch 2.
  EXPECT_EQ(r.cursorPoint[1], 220);
}

}  // namespace
}  // namespace orvx
