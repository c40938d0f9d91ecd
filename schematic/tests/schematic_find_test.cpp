// Find and replace over a schematic without a window: the word classes of
// whole-word matching, counts, the order of stepping, Replace All as one
// undo step, and Replace of the selected object.
#include "schematic/ctwindow/schematic_find.h"

#include <gtest/gtest.h>

#include "circuit/attributes.h"
#include "circuit/grid_text.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

TEST(SchematicFindText, WholeWordFollowsTheCharacterClasses) {
  struct Case {
    const char* text;
    const char* search;
    bool whole, expected;
  } cases[] = {
      {"R1 10k", "R1", true, true}, {"X=R1", "R1", true, true}, {"R10", "R1", true, false},
      {"AR1", "R1", true, false},   {"R10", "R1", false, true}, {"AR1", "r1", false, true},
      {"V+", "V+", true, false},    {"V+ x", "V+", true, true}, {"a.b c", "a.b", true, true},
      {"", "R1", false, false},     {"R1", "", false, false},   {"x r1_2", "R1", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextMatches(c.text, c.search, c.whole), c.expected)
        << c.text << " / " << c.search << " " << c.whole;
  EXPECT_EQ(ReplaceMatches("R1 R10 r1", "R1", "RR1", true), "RR1 R10 RR1");
  EXPECT_EQ(ReplaceMatches("aaa", "a", "aa", false), "aaaaaa");  // never searches its own insertion
  EXPECT_TRUE(ReplacementEmpties("OUT\r\n", "out", " ", false));
  EXPECT_FALSE(ReplacementEmpties("OUT2", "OUT", "", true));
  EXPECT_EQ(MatchCountText(0), "No Matches Found");
  EXPECT_EQ(MatchCountText(1), "1 Match");
  EXPECT_EQ(MatchCountText(12), "12 Matches");
  EXPECT_EQ(FindKindLetter(kFindComponentNames), 'C');
  EXPECT_EQ(FindKindOfLetter('G'), kFindGridText);
  EXPECT_EQ(FindKindOfLetter('x'), kFindAll);
}

class SchematicFindTest : public CircuitTest {
 protected:
  SchematicFindTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    doc_->undoEnabled = 1;
    FindState() = SchematicFindState();
    r1_ = b_.Resistor(2, 2, 0, 0, "R1");
    r2_ = b_.Resistor(8, 2, 0, 0, "R2");
    c_.SetAttribute(r2_, kAttrIdValue, "R1*2", false);
    out_ = b_.Label("R1", 20, 2);
    note_ = b_.Label("see R1 and R2", 20, 10);
  }

  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
  doubles::RecordingReportHost reports_;
  DrawingItem *r1_, *r2_;
  GridTextItem *out_, *note_;
};

TEST_F(SchematicFindTest, CountsAndStepsCyclically) {
  EXPECT_EQ(CountMatches(*doc_, "R1", kFindGridText, true), 2);
  EXPECT_EQ(CountMatches(*doc_, "R1", kFindPartNames, true), 1);
  EXPECT_EQ(CountMatches(*doc_, "R1", kFindAttributeText, true), 2);  // R1 and R1*2
  EXPECT_EQ(CountMatches(*doc_, "resistor", kFindComponentNames, false), 2);
  EXPECT_EQ(CountMatches(*doc_, "R1", kFindAll, true), 4);
  EXPECT_EQ(CountMatches(*doc_, "", kFindAll, false), 0);

  // Grid texts in list order, then round again to the first.
  FindHit hit;
  const GridTextItem* order[] = {out_, note_, out_};
  for (const GridTextItem* expected : order) {
    ASSERT_EQ(FindInSchematic(*doc_, "R1", kFindGridText, false, false, true, nullptr, &hit), 1);
    EXPECT_EQ(hit.text, expected);
    EXPECT_TRUE(hit.text->style.flags & kStyleSelected);
  }
  EXPECT_FALSE(note_->style.flags & kStyleSelected);  // the earlier match was deselected

  // A single match found again by the next search.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(FindInSchematic(*doc_, "R2", kFindPartNames, false, false, true, nullptr, &hit), 1);
    EXPECT_EQ(hit.item, r2_);
  }
  EXPECT_TRUE(reports_.dialogs.empty());
  EXPECT_EQ(FindInSchematic(*doc_, "nowhere", kFindAll, false, false, false, nullptr), 0);
  ASSERT_EQ(reports_.dialogs.size(), 1u);
  EXPECT_EQ(FindInSchematic(*doc_, "nowhere", kFindAll, false, true, false, nullptr), 0);
  EXPECT_EQ(reports_.dialogs.size(), 1u);  // quiet
}

TEST_F(SchematicFindTest, AllKindsVisitsEachKindInTurn) {
  // From grid texts on: both texts, the attribute texts R1, R1*2; then the
  // grid texts once more before the search ends.
  std::vector<const void*> seen;
  FindHit hit;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(FindInSchematic(*doc_, "R1", kFindAll, i == 0, true, true, nullptr, &hit), 1);
    seen.push_back(hit.Object());
  }
  std::vector<const void*> expected = {out_, note_, FindAttribute(r1_, kAttrIdPart),
                                       FindAttribute(r2_, kAttrIdValue), out_};
  EXPECT_EQ(seen, expected);
}

TEST_F(SchematicFindTest, ReplaceAllIsOneUndoStepAndReplacesEachObjectOnce) {
  ASSERT_EQ(FindInSchematic(*doc_, "R", kFindAll, true, false, false, "RR"), 5);
  EXPECT_STREQ(GetAttributeText(r1_, kAttrIdPart), "RR1");
  EXPECT_STREQ(GetAttributeText(r2_, kAttrIdValue), "RR1*2");
  EXPECT_STREQ(out_->block.text, "RR1");
  EXPECT_STREQ(note_->block.text, "see RR1 and RR2");
  EXPECT_TRUE(doc_->modified);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Replace All");
  doc_->UndoRedoCommand(1);
  const auto* first = static_cast<GridTextItem*>(c_.gridTexts.head);
  EXPECT_STREQ(first->block.text, "R1");
  const auto* part = static_cast<DrawingItem*>(c_.items.head);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdPart), "R1");

  // Nothing to replace: reported, no undo step.
  reports_.dialogs.clear();
  EXPECT_EQ(FindInSchematic(*doc_, "zz", kFindAll, true, false, false, "y"), 0);
  EXPECT_EQ(reports_.dialogs.size(), 1u);
}

TEST_F(SchematicFindTest, ReplaceAllDeletesAGridTextItEmpties) {
  ASSERT_EQ(FindInSchematic(*doc_, "R1", kFindGridText, true, true, true, ""), 2);
  int texts = 0;
  for (CNode* n = c_.gridTexts.head; n; n = n->next) ++texts;
  EXPECT_EQ(texts, 1);  // "R1" went, the note keeps " and R2"
  EXPECT_STREQ(static_cast<GridTextItem*>(c_.gridTexts.head)->block.text, "see  and R2");
}

TEST_F(SchematicFindTest, ReplaceActsOnTheOneSelectedMatch) {
  // Nothing selected, or a component-name search: nothing replaced.
  EXPECT_EQ(ReplaceSelected(*doc_, "R1", kFindGridText, true, "X"), 0);
  out_->style.flags |= kStyleSelected;
  EXPECT_EQ(ReplaceSelected(*doc_, "R1", kFindComponentNames, true, "X"), 0);
  EXPECT_EQ(ReplaceSelected(*doc_, "R1", kFindGridText, true, "X"), 1);
  EXPECT_STREQ(out_->block.text, "X");
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Replace");

  out_->style.flags &= ~kStyleSelected;
  FindAttribute(r2_, kAttrIdValue)->state |= 1;
  EXPECT_EQ(ReplaceSelected(*doc_, "R1", kFindAttributeText, true, "R3"), 1);
  EXPECT_STREQ(GetAttributeText(r2_, kAttrIdValue), "R3*2");

  FindAttribute(r2_, kAttrIdValue)->state &= ~1;
  note_->style.flags |= kStyleSelected;
  EXPECT_EQ(ReplaceSelected(*doc_, "see R1 and R2", kFindGridText, false, " "), 2);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Delete");
  doc_->UndoRedoCommand(1);
  int texts = 0;
  for (CNode* n = c_.gridTexts.head; n; n = n->next) ++texts;
  EXPECT_EQ(texts, 2);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Nodes are searched by their number (numbered first when out of date),
// counted with the other kinds, marked, and never replaced.
class SchematicFindNodesTest : public testing_support::CircuitTest {
 protected:
  SchematicFindNodesTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    FindState() = SchematicFindState();
    b_.Divider(2, "1", "1k", "1k");  // leaves the nodes out of date
    source_ = static_cast<DrawingItem*>(c_.items.head);
    label_ = b_.Label("N1", 30, 30);
  }
  // The entries of the first section whose number text is the text.
  std::vector<SchematicNode*> NodesNumbered(int number) {
    std::vector<SchematicNode*> nodes;
    CircuitSection* s = c_.GetSection(0);
    for (int n = 1; s && s->nodeTable && n < s->nodeCount; ++n)
      if (s->nodeTable[n].kind != kNodeNotMade && s->nodeTable[n].number == number)
        nodes.push_back(&s->nodeTable[n]);
    return nodes;
  }

  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
  doubles::RecordingReportHost reports_;
  DrawingItem* source_;
  GridTextItem* label_;
};

TEST_F(SchematicFindNodesTest, NodesAreFoundByNumberMarkedAndNeverReplaced) {
  EXPECT_EQ(CountMatches(*doc_, "1", kFindNodeNames, true), 1);
  const std::vector<SchematicNode*> one = NodesNumbered(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0]->flags & kStyleFindMark);
  // Kind all adds the nodes to the other kinds: V1's value "1" and node 1.
  EXPECT_EQ(CountMatches(*doc_, "zz", kFindAll, true), 0);
  EXPECT_FALSE(one[0]->flags & kStyleFindMark);  // the earlier marks went
  EXPECT_EQ(CountMatches(*doc_, "1", kFindAll, true), 2);
  EXPECT_TRUE(one[0]->flags & kStyleFindMark);
  EXPECT_TRUE(FindAttribute(source_, kAttrIdValue)->state & kStyleFindMark);
  ClearFindMarks(*doc_);
  EXPECT_FALSE(one[0]->flags & kStyleFindMark);

  // The node first, then the grid text labelling a node.
  FindHit hit;
  ASSERT_EQ(FindInSchematic(*doc_, "1", kFindNodeNames, true, true, false, nullptr, &hit), 1);
  EXPECT_EQ(hit.node, one[0]);
  EXPECT_EQ(hit.section, 0);
  EXPECT_TRUE(one[0]->flags & kStyleFindMark);
  ASSERT_EQ(FindInSchematic(*doc_, "1", kFindNodeNames, false, true, false, nullptr, &hit), 1);
  EXPECT_EQ(hit.text, label_);
  EXPECT_FALSE(one[0]->flags & kStyleFindMark);  // found no more

  // Only the label is replaced.
  EXPECT_EQ(FindInSchematic(*doc_, "1", kFindNodeNames, true, true, false, "7"), 1);
  EXPECT_STREQ(label_->block.text, "N7");
  EXPECT_EQ(NodesNumbered(1).size(), 1u);
}

}  // namespace
}  // namespace orvx
