#include <gtest/gtest.h>

#include <string>

#include "circuit/rename_references.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class GridTextTest : public CircuitTest {
 protected:
  GridTextItem* Label(CCirThread& c, const char* text, int section = 0) {
    GridTextItem* label = c.NewGridText();
    label->block.text = str_dup(text);
    label->place.section = section;
    label->UpdateFlags();
    return label;
  }
};

TEST_F(GridTextTest, NewGridTextDefaults) {
  auto doc = NewCircuit();
  doc->circuit.fileNameIndex = 3;
  GridTextItem* text = doc->circuit.NewGridTextOnPage();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(static_cast<CNode*>(text)->kind, kTagGridText);
  EXPECT_EQ(text->block.justifyH | text->block.justifyV << 8, 258);
  EXPECT_STREQ(text->block.delimiters, "[]");
  EXPECT_EQ(text->place.placeKind, kPlaceGridText);
  EXPECT_EQ(text->place.macroInstance, 1);
  EXPECT_EQ(text->place.fileIndex, 3);
  EXPECT_EQ(text->labelNode, -1);
  EXPECT_EQ(text->word1, -1);
  EXPECT_EQ(text->style.borderColour, ColorNone);
  EXPECT_EQ(text->style.fillPattern, 10);

  GridTextItem alone{};
  alone.InitStandAlone();
  EXPECT_EQ(alone.place.macroInstance, 0);
  EXPECT_EQ(alone.place.fileIndex, -1);
  EXPECT_EQ(alone.gridSnap, 1);
  EXPECT_STREQ(alone.block.delimiters, "");
  alone.block.text = str_dup("note");
  alone.block.richText = str_dup("{\\rtf note}");
  alone.FreeStorage();
  EXPECT_EQ(alone.block.text, nullptr);
}

TEST_F(GridTextTest, NodeLabelFlag) {
  struct Case {
    const char* text;
    int x, y;
    bool snap, marker, label;
  } cases[] = {
      {"VOUT", 24, 40, false, false, true},   {"VOUT", 25, 40, false, false, false},
      {"VOUT", 25, 40, true, false, true},    {"VOUT", -16, 0, false, false, true},
      {"V.OUT", 24, 40, false, false, false}, {"A B", 24, 40, false, false, false},
      {"", 24, 40, false, false, false},      {nullptr, 24, 40, false, false, false},
      {"VOUT", 24, 40, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    GridTextItem text{};
    text.InitStandAlone();
    text.block.text = c.text ? str_dup(c.text) : nullptr;
    text.x = c.x;
    text.y = c.y;
    text.gridSnap = c.snap;
    text.flags = c.marker ? kGridTextFlagMarker : 0;
    text.UpdateFlags();
    EXPECT_EQ((text.flags & kGridTextNodeLabel) != 0, c.label);
    text.FreeStorage();
  }
}

TEST_F(GridTextTest, LookupsByNameAndPosition) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  GridTextItem* out = Label(c, "OUT");
  out->x = 16;
  out->y = 32;
  EXPECT_EQ(c.FindGridTextByName("out"), out);
  EXPECT_EQ(c.GridTextNameExists(0, "OUT"), 0);  // names no node yet
  out->labelNode = 4;
  EXPECT_EQ(c.GridTextNameExists(0, "out"), 1);
  EXPECT_EQ(c.GridTextNameExists(1, "OUT"), 0);
  EXPECT_EQ(c.FindGridTextAt(-1, "Out", {16, 32}), out);
  EXPECT_EQ(c.FindGridTextAt(-1, "Out", {16, 40}), nullptr);
  EXPECT_EQ(c.HasDuplicateGridText(out), 0);
  Label(c, "out");
  EXPECT_EQ(c.HasDuplicateGridText(out), 1);
}

TEST_F(GridTextTest, RenumberPastedLabels) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  Label(c, "IN8");
  GridTextItem* out = Label(c, "OUT");
  GridTextItem* in7 = Label(c, "IN7");
  GridTextItem* n5a = Label(c, "N5");
  GridTextItem* n5b = Label(c, "N5");
  n5b->block.richText = str_dup("{\\rtf1\\b N5\\b0}");
  GridTextItem* huge = Label(c, "R99999999999");
  ASSERT_EQ(c.NewRenameList(), 0);
  for (GridTextItem* t : {out, in7, n5a, n5b, huge}) ASSERT_EQ(c.RenumberPastedLabel(t), 0);
  EXPECT_STREQ(out->block.text, "OUT1");
  EXPECT_STREQ(in7->block.text, "IN9");  // IN8 is taken
  EXPECT_STREQ(n5a->block.text, "N6");
  EXPECT_STREQ(n5b->block.text, "N6");  // the same label gets the same name
  EXPECT_STREQ(n5b->block.richText, "{\\rtf1\\b N6\\b0}");
  EXPECT_STREQ(huge->block.text, "R1");  // a number beyond int restarts
  EXPECT_EQ(c.renameCount, 4);
  c.FreeRenameList();

  CircuitServices::Environment().renumberCopiedLabels = false;
  GridTextItem* kept = Label(c, "IN");
  EXPECT_EQ(c.RenumberPastedLabel(kept), 0);
  EXPECT_STREQ(kept->block.text, "IN");
  kept->flags |= kGridTextFlagMarker;  // flags are renumbered anyway
  EXPECT_EQ(c.RenumberPastedLabel(kept), 0);
  EXPECT_STREQ(kept->block.text, "IN1");
}

TEST_F(GridTextTest, RenumberKeepsTheTextWhenMemoryRunsOut) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  GridTextItem* label = Label(c, "OUT");
  FailNextHeapCalls(100);
  EXPECT_EQ(c.RenumberPastedLabel(label), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_STREQ(label->block.text, "OUT");
}

TEST_F(GridTextTest, RenameClashingDefinesRewritesOnlyCommands) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  GridTextItem* gain = Label(c, "GAIN");
  gain->labelNode = 3;
  GridTextItem* unnumbered = Label(c, "GAIN");  // never numbered: names no node
  CircuitPage& text = c.sections[0].pages[1];
  const std::string netlist = "R5 GAIN 0 10k\r\n* GAIN sets the gain\r\nE1 1 0 VALUE={GAIN*2}\r\n";
  CCirThread::SetPageText(
      text, ".DEFINE GAIN 10\r\n" + netlist + ".PARAM K={GAIN*2} ; GAIN\r\n+ L=GAIN M=X.GAIN N=GAINS\r\n");
  CircuitPage& models = c.sections[0].pages[2];
  models.Enable = 0;  // a disabled page is not examined
  CCirThread::SetPageText(models, ".define OFFSET 1\r\n");
  GridTextItem* offset = Label(c, "OFFSET");
  offset->labelNode = 4;
  GridTextItem* note = Label(c, "GAIN and OFFSET");
  GridTextItem* command = Label(c, ".param G2={GAIN}");
  ComponentDef def = testing_support::ThreePinDef();
  ComponentItem* part = c.NewComponent();
  part->definition = &def;
  c.SetAttribute(part, kAttrIdPart, "GAIN", false);
  c.SetAttribute(part, kAttrIdValue, "{GAIN/2}", false);

  c.RenameClashingDefines();
  EXPECT_EQ(CCirThread::GetPageText(text),
            ".DEFINE _GAIN 10\r\n" + netlist + ".PARAM K={_GAIN*2} ; GAIN\r\n+ L=_GAIN M=X.GAIN N=GAINS\r\n");
  EXPECT_EQ(CCirThread::GetPageText(models), ".define OFFSET 1\r\n");
  EXPECT_STREQ(gain->block.text, "GAIN");
  EXPECT_STREQ(unnumbered->block.text, "GAIN");
  EXPECT_STREQ(note->block.text, "GAIN and OFFSET");
  EXPECT_STREQ(command->block.text, ".param G2={_GAIN}");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdPart), "GAIN");
  EXPECT_STREQ(GetAttributeText(part, kAttrIdValue), "{_GAIN/2}");
  EXPECT_EQ(doc->CurrentUndoRecord() != nullptr, true);

  // When _GAIN names a node too, the new name takes one more blank.
  CCirThread::SetPageText(text, ".DEFINE GAIN 10\r\n");
  Label(c, "_GAIN")->labelNode = 5;
  EXPECT_EQ(c.RenameDefineIfClashing(0, ".DEFINE GAIN 10"), 1);
  EXPECT_EQ(CCirThread::GetPageText(text), ".DEFINE __GAIN 10\r\n");
  EXPECT_EQ(c.RenameDefineIfClashing(0, ".DEFINE NOLABEL 1"), 0);
  std::string longName = ".DEFINE " + std::string(500, 'G');
  Label(c, std::string(500, 'G').c_str())->labelNode = 6;
  EXPECT_EQ(c.RenameDefineIfClashing(0, longName.c_str()), 0);
}

TEST(RenameReferences, NamesAreReplacedOnlyAsWholeNames) {
  struct Case {
    const char* text;
    const char* old;
    const char* renamed;
    bool comments;
    const char* expected;
  } cases[] = {
      {"V(R1)+R10+R1A+X.R1+R1", "R1", "R2", false, "V(R2)+R10+R1A+X.R1+R2"},
      {"r1*2", "R1", "RX", false, "RX*2"},
      {".PARAM A=R1 ; R1\r\n* R1\r\n+ B=R1", "R1", "Q", true, ".PARAM A=Q ; R1\r\n* R1\r\n+ B=Q"},
      {".PARAM A=R1 ; R1", "R1", "Q", false, ".PARAM A=Q ; Q"},
      {"R1 R1", "R1", "R1", false, "R1 R1"},
      {"R1", "", "X", false, "R1"},
  };
  for (const Case& k : cases) {
    std::string text = k.text;
    ReplaceNameInText(&text, nullptr, k.old, k.renamed, k.comments);
    EXPECT_EQ(text, k.expected) << k.text;
  }
  // A shadow keeps a name made by one pair from being renamed by the next.
  std::string text = "R1+R2", shadow = text;
  ReplaceNameInText(&text, &shadow, "R1", "R2", false);
  ReplaceNameInText(&text, &shadow, "R2", "R1", false);
  EXPECT_EQ(text, "R2+R1");
}

}  // namespace
}  // namespace orvx
