#include "schematic/grid_text_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "circuit/tests/circuit_fixture.h"
#include "core/str/str.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

TEST(GridTextSettings, DefaultsOfASheetAndOfANewText) {
  const TextSettings s;
  EXPECT_EQ(s.weight, 1);
  EXPECT_EQ(s.fillColour, 0xFFFFFFu);
  EXPECT_EQ(s.borderColour, 0u);
  EXPECT_EQ(s.justifyVertical, 1);
  EXPECT_EQ(s.justifyHorizontal, 2);
  EXPECT_EQ(s.gridSnap, 1);
  EXPECT_EQ(s.enabled, 0);
  EXPECT_FALSE(s.hasRtf);
  // A new text takes the page's defaults, no border or fill, "[]".
  CircuitDisplaySettings page = FactoryPageSettings();
  page.gridTextAngle = 90;
  page.gridTextPinIt = 1;
  const TextSettings n = NewTextSettings(page, false);
  EXPECT_EQ(n.angle, 90);
  EXPECT_EQ(n.pinIt, 1);
  EXPECT_EQ(n.enabled, 1);
  EXPECT_EQ(n.fillColour, kTextColourNone);
  EXPECT_EQ(n.borderColour, kTextColourNone);
  EXPECT_STREQ(n.delimiters, "[]");
  EXPECT_EQ(NewTextSettings(page, true).flagMarker, 1);
}

TEST(GridTextSettings, AngleFieldIsTheAbsoluteValueModulo360) {
  const struct {
    const char* typed;
    int angle;
    const char* shown;
  } cases[] = {{"-450", 90, "90"},  {"720", 0, "0"},         {"90", 90, "90"},
               {"359", 359, "359"}, {"abc", 0, "0"},         {"", 0, "0"},
               {" 45", 45, "45"},   {"99999999999", 0, "0"}, {"-2147483648", 0, "0"}};
  for (const auto& c : cases) {
    std::string text = c.typed;
    EXPECT_EQ(NormalizeAngleText(text), c.angle) << c.typed;
    EXPECT_EQ(text, c.shown) << c.typed;
  }
}

TEST(GridTextSettings, DelimitersKeepTwoCharactersAndDefaultToBrackets) {
  const struct {
    const char* field;
    const char* stored;
  } cases[] = {{"{}<>", "{}"}, {"", "[]"}, {"<", "<"}, {"()", "()"}};
  for (const auto& c : cases) {
    char d[3] = {'x', 'x', 'x'};
    StoreDelimiters(c.field, d);
    EXPECT_STREQ(d, c.stored) << c.field;
  }
}

TEST(GridTextSettings, PlainStyleFollowsTheMajorityOfCharacters) {
  // 3 of 5 bold: bold; 2 of 4 (a tie): not; other bits of the style stay.
  EXPECT_EQ(VotePlainStyle(0x10, {4, 4, 4, 0, 0}), 0x14);
  EXPECT_EQ(VotePlainStyle(0x04, {4, 4, 0, 0}), 0x00);
  EXPECT_EQ(VotePlainStyle(0, {2 | 1, 2, 8, 0, 2}), 0x02);
  EXPECT_EQ(VotePlainStyle(0x0F, {}), 0x00);
}

TEST(GridTextSettings, NumberedTextsCountOnTheirTrailingDigits) {
  const struct {
    const char* text;
    const char* next;
  } cases[] = {{"C9", "C10"},
               {"A", "A1"},
               {"A1", "A2"},
               {"R007", "R8"},
               {"99", "100"},
               {"Node", "Node1"},
               // Longer than any integer holds: counted on as digits.
               {"N99999999999999999999", "N100000000000000000000"},
               {"X2147483647", "X2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(NextNumberedText(c.text), c.next) << c.text;
}

TEST(GridTextSettings, StepCountsAllowUpTo1024Texts) {
  const struct {
    unsigned rows, columns;
    bool valid;
  } cases[] = {{32, 32, true},
               {33, 31, true},
               {33, 32, false},
               {0, 5, false},
               {5, 0, false},
               {1, 1, true},
               {0xFFFFFFFFu, 0xFFFFFFFFu, false},
               {65536, 65536, false}};
  for (const auto& c : cases)
    EXPECT_EQ(StepCountsValid(c.rows, c.columns), c.valid) << c.rows << "x" << c.columns;
}

TEST(GridTextSettings, GridSnapRoundsHalvesUpAndNegativesTowardZero) {
  const struct {
    int value, snapped;
  } cases[] = {{13, 16}, {11, 8}, {12, 16}, {8, 8}, {0, 0}, {-13, -8}, {-4, 0}, {-12, -8}};
  for (const auto& c : cases) EXPECT_EQ(SnapOnceToGrid(c.value), c.snapped) << c.value;
}

TEST(GridTextSettings, SymbolMenuHas142RowsInTenSubmenus) {
  const char* const* rows = SymbolMenuRows();
  int titles = 0, symbols = 0, closes = 0, others = -1;
  for (int i = 0; i < kSymbolRows; ++i) {
    if (!rows[i]) {
      ++closes;
    } else if (rows[i][0] == '&') {
      ++titles;
      if (std::strcmp(rows[i], "&Others") == 0) others = 0;
    } else {
      ++symbols;
      EXPECT_EQ(std::strlen(rows[i]), 1u) << i;
      if (others >= 0 && closes == 3) ++others;
    }
  }
  EXPECT_EQ(titles, 10);
  EXPECT_EQ(closes, 10);
  EXPECT_EQ(symbols, 122);
  EXPECT_EQ(others, 53);
  EXPECT_EQ(rows[kSymbolRows - 1], nullptr);
  EXPECT_EQ(SymbolOfCommand(18251), "\xA2");
  EXPECT_EQ(SymbolOfCommand(18256), "\x80");
  EXPECT_EQ(SymbolOfCommand(18250), "");  // a title
  EXPECT_EQ(SymbolOfCommand(18250 + 140), "\xFF");
  EXPECT_EQ(SymbolOfCommand(18250 + 142), "");
  for (int n : {12, 24, 36, 48}) EXPECT_TRUE(SymbolStartsColumn(n));
  for (int n : {0, 11, 13, 60}) EXPECT_FALSE(SymbolStartsColumn(n));
}

class GridTextArrayTest : public CircuitTest {
 protected:
  GridTextArrayTest() : doc_(NewCircuit()) {}
  std::vector<const GridTextItem*> Texts() const {
    std::vector<const GridTextItem*> out;
    for (CNode* n = doc_->circuit.gridTexts.head; n; n = n->next)
      out.push_back(static_cast<GridTextItem*>(n));
    return out;
  }
  TextSettings Settings(const char* text, bool flag = false) {
    TextSettings s = NewTextSettings(FactoryPageSettings(), flag);
    s.text = text;
    return s;
  }
  testing_support::DocPtr doc_;
};

TEST_F(GridTextArrayTest, ArraysAreNumberedRowByRowInOneUndoStep) {
  // "C9" in three columns, 5 grid steps apart.
  ASSERT_EQ(AddGridTexts(*doc_, Settings("C9"), {5, 2, 3, 1}, 80, 40, 0, 1, {}), 3);
  std::vector<const GridTextItem*> t = Texts();
  ASSERT_EQ(t.size(), 3u);
  const struct {
    const char* text;
    int x, y;
  } first[] = {{"C9", 80, 40}, {"C10", 120, 40}, {"C11", 160, 40}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(t[i]->block.text, first[i].text);
    EXPECT_EQ(t[i]->x, first[i].x);
    EXPECT_EQ(t[i]->y, first[i].y);
    EXPECT_TRUE(t[i]->style.flags & kStyleSelected);
  }
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Add Text");
  // "A" in two rows of two: A, A1 / A2, A3.
  ASSERT_EQ(AddGridTexts(*doc_, Settings("A"), {1, 3, 2, 2}, 8, 8, 0, 1, {}), 4);
  t = Texts();
  const struct {
    const char* text;
    int x, y;
  } second[] = {{"A", 8, 8}, {"A1", 16, 8}, {"A2", 8, 32}, {"A3", 16, 32}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(t[3 + i]->block.text, second[i].text);
    EXPECT_EQ(t[3 + i]->x, second[i].x);
    EXPECT_EQ(t[3 + i]->y, second[i].y);
  }
  doc_->Undo();
  EXPECT_EQ(doc_->circuit.gridTexts.count, 3);
}

TEST_F(GridTextArrayTest, NegativeStepsStopAtTheLeftAndTopEdges) {
  ASSERT_EQ(AddGridTexts(*doc_, Settings("X"), {-5, -5, 2, 2}, 24, 16, 0, 1, {}), 4);
  std::vector<const GridTextItem*> t = Texts();
  // x: 24, then 24 - 40 held at 8; y: 16, then 16 - 40 held at 1.
  EXPECT_EQ(t[0]->x, 24);
  EXPECT_EQ(t[1]->x, 8);
  EXPECT_EQ(t[2]->x, 24);
  EXPECT_EQ(t[2]->y, 1);
}

TEST_F(GridTextArrayTest, EmptyTextAddsNothingAndFlagsAreMarked) {
  EXPECT_EQ(AddGridTexts(*doc_, Settings(""), {}, 8, 8, 0, 1, {}), 0);
  EXPECT_FALSE(doc_->CanUndo());
  int snapped = 0;
  ASSERT_EQ(AddGridTexts(*doc_, Settings("VCC", true), {}, 8, 8, 0, 1, [&](int*, int*) { ++snapped; }), 1);
  const GridTextItem* flag = Texts()[0];
  EXPECT_TRUE(flag->flags & kGridTextFlagMarker);
  EXPECT_EQ(snapped, 0);  // flags are never moved to a connection
  EXPECT_EQ(flag->style.borderColour, kTextColourNone);
  EXPECT_EQ(flag->style.disabled, 0);
  EXPECT_STREQ(flag->block.delimiters, "[]");
}

TEST_F(GridTextArrayTest, ApplyRecordsOneChangeTextStepAndSnapRounds) {
  ASSERT_EQ(AddGridTexts(*doc_, Settings("R1"), {}, 13, 11, 0, 1, {}), 1);
  GridTextItem* text = static_cast<GridTextItem*>(doc_->circuit.gridTexts.head);
  text->gridSnap = 0;
  text->x = 13, text->y = 11;
  TextSettings s;
  LoadFromGridText(*text, &s);
  EXPECT_EQ(s.text, "R1");
  EXPECT_EQ(s.gridSnap, 0);
  s.gridSnap = 1;
  s.text = "R2";
  s.angle = 90;
  int firstApply = 1;
  ApplyGridTextChanges(*doc_, text, s, &firstApply);
  EXPECT_EQ(firstApply, 0);
  EXPECT_EQ(text->x, 16);
  EXPECT_EQ(text->y, 8);
  EXPECT_EQ(text->block.angle, 90);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo change text");
  const UndoRecord* step = doc_->CurrentUndoRecord();
  s.text = "R3";
  ApplyGridTextChanges(*doc_, text, s, &firstApply);
  EXPECT_EQ(doc_->CurrentUndoRecord(), step);  // still the one step
  EXPECT_STREQ(text->block.text, "R3");
  doc_->Undo();
  text = static_cast<GridTextItem*>(doc_->circuit.gridTexts.head);
  EXPECT_STREQ(text->block.text, "R1");
  EXPECT_EQ(text->block.angle, 0);
}

}  // namespace
}  // namespace orvx
