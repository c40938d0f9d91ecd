// The circuit document's editing engine end to end without a view: the
// operation words on a circuit with parts, wires, a bus, a title block and
// grid texts on two pages, the snapshot undo and redo, and the wire clean-up
// the node update runs.
#include <gtest/gtest.h>

#include <string>

#include "circuit/attributes.h"
#include "circuit/object_operations.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/services/test_doubles.h"
#include "schematic/wire_cleanup.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

std::string Describe(const DrawingItem* item) {
  static const char* const kinds[] = {"part", "wire", "object", "bus"};
  std::string text = kinds[item->kind];
  if (FindAttribute(item, kAttrIdPart)) text += std::string(" ") + GetAttributeText(item, kAttrIdPart);
  text += " " + std::to_string(item->place.section) + "/" + std::to_string(item->place.page) + " @" +
          std::to_string(item->x) + "," + std::to_string(item->y);
  if (item->kind != kItemComponent && item->kind != kItemBus)
    text += "-" + std::to_string(item->endX) + "," + std::to_string(item->endY);
  if (item->rotation) text += " r" + std::to_string(item->rotation);
  if (item->style.flags & kStyleSelected) text += " sel";
  return text;
}

std::string Describe(const GridTextItem* text) {
  std::string line = std::string("text ") + (text->block.text ? text->block.text : "") + " " +
                     std::to_string(text->place.section) + "/" + std::to_string(text->place.page) + " @" +
                     std::to_string(text->x) + "," + std::to_string(text->y);
  if (text->style.flags & kStyleSelected) line += " sel";
  return line;
}

// Every object of a pair of lists, one a line, in list order.
std::string Dump(const CNodeList& items, const CNodeList& texts) {
  std::string text;
  for (CNode* n = items.head; n; n = n->next) text += Describe(static_cast<DrawingItem*>(n)) + "\n";
  for (CNode* n = texts.head; n; n = n->next) text += Describe(static_cast<GridTextItem*>(n)) + "\n";
  return text;
}

class CircuitEditingTest : public CircuitTest {
 protected:
  CircuitEditingTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    doc_->undoEnabled = 1;
    second_ = c_.AddPage(0, kPageSchematic, "Second", false);
    InternalClipboard().items->FreeAll();
    InternalClipboard().texts->FreeAll();
  }
  ~CircuitEditingTest() override {
    InternalClipboard().items->FreeAll();
    InternalClipboard().texts->FreeAll();
    SetNamedClipboardEntry(nullptr);
  }

  // Page 0: R1 and a wire selected, a bus, a selected label and a formula
  // text; the second page: R2, a wire, a title block and a text.
  void Build() {
    ComponentDef* def = b_.Def(2, {{0, 0}, {4, 0}});
    def->name = "Resistor";
    r1_ = b_.Part(def, 2, 2, 0, 0, 0, "R1");
    wire_ = b_.Wire(0, 0, 10, 0);
    bus_ = b_.Bus(20, 20, {"A", "B"});
    c_.SetAttribute(bus_, kAttrIdPart, "Bus1", false);
    label_ = b_.Label("OUT", 6, 0);
    label_->gridSnap = 1;
    formula_ = b_.Label("=2*3", 1, 8);
    b_.Part(def, 5, 5, second_, 0, 0, "R2");
    b_.Wire(0, 4, 4, 4, second_);
    title_ = c_.NewGraphicObject();
    title_->objectType = kObjectTitleBlock;
    title_->x = 100;
    title_->y = 200;
    title_->endX = 300;
    title_->endY = 260;
    title_->place.page = second_;
    b_.Label("NOTE", 3, 3, second_);
    for (DrawingItem* item : {r1_, wire_}) item->style.flags |= kStyleSelected;
    label_->style.flags |= kStyleSelected;
    c_.ResetPartCounters(-1);
  }

  std::string Circuit() const { return Dump(c_.items, c_.gridTexts); }
  static std::string Clipboard() { return Dump(*InternalClipboard().items, *InternalClipboard().texts); }

  int Apply(int op, int gdx = 0, int gdy = 0, int dx = 0, int dy = 0, int turns = 0) {
    int result = -1;
    const int taken = doc_->ApplyToObjects(nullptr, gdx, gdy, dx, dy, turns, op, kStyleSelected, &result);
    EXPECT_EQ(result, 0);
    return taken;
  }

  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
  int second_ = -1;
  DrawingItem* r1_ = nullptr;
  DrawingItem* wire_ = nullptr;
  DrawingItem* bus_ = nullptr;
  GraphicObjectItem* title_ = nullptr;
  GridTextItem* label_ = nullptr;
  GridTextItem* formula_ = nullptr;
};

TEST_F(CircuitEditingTest, CopyCutAndDeleteTakeTheSelectionOfTheCurrentPage) {
  Build();
  title_->style.flags |= kStyleSelected;  // title blocks count on every page
  const std::string before = Circuit();
  EXPECT_EQ(Apply(kOpCopy, -2, 0, -16, 0), 4);
  EXPECT_EQ(Circuit(), before);
  EXPECT_EQ(Clipboard(),
            "part R1 0/0 @0,16 sel\n"
            "wire 0/0 @-16,0-64,0 sel\n"  // first and second point by the grid offset
            "object 0/4 @84,200-284,260 sel\n"
            "text OUT 0/0 @32,0 sel\n");

  // Cut empties the clipboard first and removes the sources.
  EXPECT_EQ(Apply(kOpCut), 4);
  EXPECT_EQ(InternalClipboard().items->count, 3);
  EXPECT_EQ(InternalClipboard().texts->count, 1);
  EXPECT_EQ(c_.items.count, 3);  // the bus, R2 and the second page's wire
  EXPECT_EQ(c_.gridTexts.count, 2);

  // Delete: only the mask's objects of the current page.
  bus_->style.flags |= kStyleSelected;
  EXPECT_EQ(Apply(kOpDelete), 1);
  EXPECT_EQ(c_.items.count, 2);

  // At the end of the program the clipboard's objects go; it stays usable.
  FreeProgramClipboard();
  EXPECT_EQ(InternalClipboard().items->count, 0);
  EXPECT_EQ(InternalClipboard().texts->count, 0);
  EXPECT_EQ(Apply(kOpCopy), 0);
}

TEST_F(CircuitEditingTest, DeleteSelectionThroughTheDocumentBaseIsUndoable) {
  Build();
  const std::string built = Circuit();
  CDoc& base = *doc_;
  // R1, the wire and the label are selected on the current page.
  EXPECT_EQ(base.DeleteSelection(1), 3);
  EXPECT_EQ(c_.items.count, 4);
  EXPECT_EQ(Circuit().find(" sel"), std::string::npos);
  ASSERT_TRUE(doc_->CanUndo());
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Delete");
  doc_->Undo();
  EXPECT_EQ(Circuit(), built);

  // Without the undo flag nothing is recorded.
  doc_->ClearUndo();
  EXPECT_EQ(base.DeleteSelection(0), 3);
  EXPECT_FALSE(doc_->CanUndo());
}

TEST_F(CircuitEditingTest, PastesRenameUnlessTheyKeepTheirPlace) {
  Build();
  ASSERT_EQ(Apply(kOpCopy), 3);
  c_.sections[0].schematicPage = second_;
  // 4625: on the current page at the offset; R1 exists, so the copy is renamed
  // and the rename recorded.
  EXPECT_EQ(Apply(kOpPaste, 1, 1, 8, 8), 3);
  const auto* pasted = static_cast<DrawingItem*>(c_.items.tail->prev);
  EXPECT_EQ(pasted->place.page, second_);
  EXPECT_EQ(pasted->x, r1_->x + 8);
  EXPECT_STRNE(GetAttributeText(pasted, kAttrIdPart), "R1");
  // The label's copy takes the next number: its name is taken too.
  ASSERT_EQ(doc_->renameMap.size(), 2u);
  EXPECT_EQ(doc_->renameMap[0].first, "R1");
  EXPECT_EQ(doc_->renameMap[0].second, GetAttributeText(pasted, kAttrIdPart));
  EXPECT_EQ(doc_->renameMap[1].first, "OUT");
  EXPECT_EQ(doc_->renameMap[1].second, "OUT1");

  // 21017: the copies keep their page and their names.
  EXPECT_EQ(Apply(kOpPasteKeepingPlace), 3);
  const auto* kept = static_cast<DrawingItem*>(c_.items.tail->prev);
  EXPECT_EQ(kept->place.page, 0);
  EXPECT_STREQ(GetAttributeText(kept, kAttrIdPart), "R1");
  EXPECT_TRUE(doc_->renameMap.empty());
}

TEST_F(CircuitEditingTest, MovesTurnInPlaceAndOnlyAPageMoveTakesTheTitleBlock) {
  Build();
  EXPECT_EQ(Apply(kOpMoveInPlace, 1, -1, 0, 0, 3), 3);
  EXPECT_EQ(Describe(r1_), "part R1 0/0 @24,8 r3 sel");
  EXPECT_EQ(Describe(wire_), "wire 0/0 @8,-8-88,-8 r3 sel");
  EXPECT_EQ(Describe(label_), "text OUT 0/0 @56,-8 sel");
  EXPECT_EQ(r1_->boundsDirty, 1);
  // Turning again wraps the code.
  Apply(kOpMoveInPlace, 0, 0, 0, 0, 6);
  EXPECT_EQ(r1_->rotation, 1);

  // 66081 takes everything on the page and the title block, whatever the
  // selection; 544 never moves a title block.
  title_->style.flags |= kStyleSelected;
  Apply(kOpMoveInPlace, 1, 0, 8, 0);
  EXPECT_EQ(title_->x, 100);
  EXPECT_EQ(Apply(kOpMovePage, 1, 0, 8, 0), 6);
  EXPECT_EQ(title_->x, 108);
  EXPECT_EQ(bus_->x, 20 * 8 + 8);
}

TEST_F(CircuitEditingTest, DuplicateInOneListNeverCopiesTheCopies) {
  Build();
  const int items = c_.items.count, texts = c_.gridTexts.count;
  EXPECT_EQ(Apply(kOpDuplicate, 2, 0), 3);
  EXPECT_EQ(c_.items.count, items + 2);
  EXPECT_EQ(c_.gridTexts.count, texts + 1);
  // The sources are deselected; the copies, at the end, are the selection.
  EXPECT_FALSE(r1_->style.flags & kStyleSelected);
  EXPECT_FALSE(label_->style.flags & kStyleSelected);
  const auto* copy = static_cast<DrawingItem*>(c_.items.tail->prev);
  EXPECT_EQ(Describe(copy).substr(0, 4), "part");
  EXPECT_TRUE(copy->style.flags & kStyleSelected);
  EXPECT_EQ(copy->x, r1_->x + 16);
  EXPECT_STRNE(GetAttributeText(copy, kAttrIdPart), "R1");
  EXPECT_EQ(doc_->renameMap.size(), 2u);  // the part and the label
}

TEST_F(CircuitEditingTest, NamedClipboardEntriesComeBackSelected) {
  Build();
  CNodeList items, texts;
  items.Init();
  items.nodeSize = sizeof(DrawingItem);
  items.freeCallback = FreeDrawingItem;
  texts.Init();
  texts.nodeSize = sizeof(GridTextItem);
  texts.freeCallback = FreeGridTextNode;
  ObjectListPair entry{&items, &texts, -1};
  SetNamedClipboardEntry(&entry);
  c_.sections[0].schematicPage = second_;
  label_->place.page = second_;
  EXPECT_EQ(Apply(kOpToNamedClipboard), 1);
  EXPECT_EQ(Dump(items, texts), "text OUT 0/0 @48,0 sel\n");
  c_.sections[0].schematicPage = 0;
  c_.SetSelection(0, 0, 1 | 2, false);
  EXPECT_EQ(Apply(kOpFromNamedClipboard, 0, 1), 1);
  EXPECT_EQ(Describe(static_cast<GridTextItem*>(c_.gridTexts.tail)), "text OUT1 0/0 @48,8 sel");
  items.FreeAll();
  texts.FreeAll();
}

TEST_F(CircuitEditingTest, OutOfMemoryInACopyIsReportedAndKeepsTheCopiesMade) {
  Build();
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  int result = 0;
  // The first copy (R1 with its name) is made; the wire's record is not.
  int calls = 0;
  for (int skip = 0; skip < 50 && InternalClipboard().items->count != 1; ++skip) {
    messages.messages.clear();
    FailNextHeapCalls(1000, skip);
    doc_->ApplyToObjects(nullptr, 0, 0, 0, 0, 0, kOpCopy, kStyleSelected, &result);
    FailNextHeapCalls(0);
    calls = skip;
  }
  Services::SetMessages(nullptr);
  ASSERT_EQ(InternalClipboard().items->count, 1) << calls;
  EXPECT_EQ(result, kErrAlreadyReported);
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(Describe(static_cast<DrawingItem*>(InternalClipboard().items->head)), "part R1 0/0 @16,16 sel");
  EXPECT_EQ(InternalClipboard().texts->count, 0);  // the walk stopped
}

TEST_F(CircuitEditingTest, SnapshotUndoAndRedoGiveBackTheSameState) {
  // An empty circuit: a valid empty snapshot.
  int result = -1;
  ASSERT_EQ(doc_->SaveUndo("Empty"), 0);
  EXPECT_EQ(doc_->ApplyToObjects(nullptr, 0, 0, 0, 0, 0, kOpUndoSnapshot, 0, &result), 0);
  EXPECT_EQ(result, 0);
  auto* record = doc_->CurrentUndoRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->recordKind, kUndoSnapshot);
  EXPECT_EQ(record->itemSnapshot.count, 0);
  EXPECT_EQ(record->textSnapshot.count, 0);
  doc_->ClearUndo();

  Build();
  const std::string built = Circuit();
  ASSERT_EQ(doc_->SaveUndo("Move"), 0);
  EXPECT_EQ(static_cast<CNode*>(doc_->CurrentUndoRecord())->kind, kUndoNodeTag);
  EXPECT_EQ(doc_->CurrentUndoRecord()->itemSnapshot.count, c_.items.count);
  Apply(kOpMoveInPlace, 3, 3, 0, 0, 1);
  const std::string moved = Circuit();
  ASSERT_EQ(doc_->SaveUndo("Delete"), 0);
  Apply(kOpDelete);
  const std::string deleted = Circuit();

  doc_->Undo();
  EXPECT_EQ(Circuit(), moved);
  doc_->Redo();
  EXPECT_EQ(Circuit(), deleted);
  doc_->Undo();
  doc_->Undo();
  EXPECT_EQ(Circuit(), built);
  EXPECT_FALSE(doc_->CanUndo());
  // A new edit after two Undos drops both.
  ASSERT_EQ(doc_->SaveUndo("Other"), 0);
  EXPECT_EQ(doc_->undoList.count, 1);
  EXPECT_FALSE(doc_->CanRedo());

  // With the flag off nothing is recorded.
  doc_->undoEnabled = 0;
  EXPECT_EQ(doc_->SaveUndo("Off"), 0);
  EXPECT_EQ(doc_->undoList.count, 1);
}

TEST_F(CircuitEditingTest, AFailedSnapshotLeavesNoRecord) {
  Build();
  ASSERT_EQ(doc_->SaveUndo("First"), 0);
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  bool copyFailed = false;
  for (int skip = 0; skip < 200; ++skip) {
    FailNextHeapCalls(1000, skip);
    const int rc = doc_->SaveUndo("Second");
    FailNextHeapCalls(0);
    if (rc == 0) break;
    copyFailed = copyFailed || rc == kErrAlreadyReported;
    EXPECT_TRUE(rc == kErrOutOfMemory || rc == kErrAlreadyReported) << rc;
    // Only the redo records may go; the step in effect stays current.
    EXPECT_EQ(doc_->undoList.count, 1) << skip;
    EXPECT_STREQ(doc_->CurrentUndoRecord()->label, "First");
  }
  Services::SetMessages(nullptr);
  EXPECT_TRUE(copyFailed);
  EXPECT_EQ(doc_->undoList.count, 2);
}

TEST_F(CircuitEditingTest, AnObjectRecordStaysValidAfterALaterSnapshotIsUndone) {
  Build();
  doc_->SaveObjectUndo(r1_, "Edit Item");
  c_.SetAttribute(r1_, kAttrIdPart, "RX", false);
  ASSERT_EQ(doc_->SaveUndo("Move"), 0);
  Apply(kOpMoveInPlace, 5, 0);
  doc_->Undo();  // the snapshot's copies are the live objects now
  doc_->Undo();  // the object record finds its part among them
  const auto* restored = static_cast<DrawingItem*>(c_.items.head);
  EXPECT_STREQ(GetAttributeText(restored, kAttrIdPart), "R1");
  EXPECT_EQ(restored->x, 16);
  doc_->Redo();
  EXPECT_STREQ(GetAttributeText(static_cast<DrawingItem*>(c_.items.head), kAttrIdPart), "RX");
}

TEST_F(CircuitEditingTest, TheNodeUpdateRunsTheRequestedWireCleanUp) {
  InstallWireCleanUp();
  b_.Wire(0, 0, 10, 0);
  b_.Wire(5, 0, 5, 5);
  b_.Wire(0, 9, 10, 9, second_);
  b_.Wire(5, 4, 5, 14, second_);
  c_.numbering.batchMode = 1;
  c_.wireCleanUpRequest = kWireCleanUpPlain;
  ASSERT_EQ(c_.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(c_.items.count, 5);  // the T splits; the crossing stays apart
  EXPECT_EQ(c_.wireCleanUpRequest, 0);
  c_.wireCleanUpRequest = kWireCleanUpWalking;
  ASSERT_EQ(c_.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(c_.items.count, 7);
  NumberingEnvironment::Reset();
}

}  // namespace
}  // namespace orvx
