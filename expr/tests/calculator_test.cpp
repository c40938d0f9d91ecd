// The calculator's logic without a window: free letters and substitution,
// the 2D and 3D pages with their range texts, samples, the recent list and
// its settings section.
#include "expr/ui/calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/services/services.h"
#include "core/tests/profile_test_util.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

// Fixture for the tests that calculate. The expression service and the recent list are reached
// through global access points, so each test installs its own double and starts with an empty
// list; otherwise checks on `entries[0]` could see an expression left by an earlier test.
class Calculator : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions_);
    CalcRecentList().Clear();
    // Six decimals in exponent form: the value 1 is expected below as "1.000000E+000", with a
    // three-digit exponent.
    SetFormatSpec(&format_, "6e");
  }
  void TearDown() override { CalcRecentList().Clear(); }
  ScopedServicesReset reset_;
  testing_doubles::CalculatorExpressions expressions_;
  FormatSpec format_;
};

TEST(CalculatorTexts, FreeLettersAndSubstitution) {
  // A letter is free only when it stands as a whole name, in either case. The x in "x1", "x_1" and
  // "exp" belongs to a longer name and does not count.
  struct Case {
    const char* text;
    bool x, y;
  } cases[] = {{"Sin(x)", true, false},      {"max(x1,y)", false, true}, {"X*Y", true, true},
               {"exp(2)+x_1", false, false}, {"", false, false},         {"y", false, true}};
  for (const Case& c : cases) {
    const FreeLetters f = FindFreeLetters(c.text);
    EXPECT_EQ(f.x, c.x) << c.text;
    EXPECT_EQ(f.y, c.y) << c.text;
  }
  // The value goes in with its own parentheses, so it stays one operand whatever surrounds it.
  // That is why exp(x) ends up with two pairs.
  EXPECT_EQ(SubstituteVariable("x*x1+X-exp(x)", 'x', 0.5), "(0.5)*x1+(0.5)-exp((0.5))");
  EXPECT_EQ(SubstituteVariable("x", 'x', 1.0 / 3), "(0.3333333333333333)");
  // The "Error:" that opens the message is not repeated after the title. With a message the
  // circuit goes on a second line; without one it stays on the first.
  EXPECT_EQ(CalcErrorText("Error", "Error: bad name", "Circuit1"), "Error bad name\nin Circuit1");
  EXPECT_EQ(CalcErrorText("Error", "", "Circuit1"), "Error in Circuit1");
  EXPECT_EQ(CalcSampleLabel(12), "Pockets: -x*y*e^(-x^2-y^2)");
}

TEST_F(Calculator, ValuePageAndTabFromFreeLetters) {
  CalculatorLogic calc(&format_);
  calc.expression = "Sin(PI/2)";
  EXPECT_EQ(calc.Calculate(), 0);
  EXPECT_EQ(calc.tab, kCalcValue);
  EXPECT_EQ(calc.value.result, "1.000000E+000");
  EXPECT_FALSE(calc.failed);
  EXPECT_EQ(CalcRecentList().entries[0].expression, "Sin(PI/2)");

  // A free y alone keeps the page; x and y go to the 3D page.
  calc.tab = kCalcGraph2D;
  calc.expression = "max(x1,y)";
  calc.Calculate();
  EXPECT_EQ(calc.tab, kCalcGraph2D);
  calc.tab = kCalcValue;
  // The page is chosen from the letters alone: x and y are free here, so the tab moves to 3D even
  // though the unknown function makes the calculation fail.
  calc.expression = "nosuch(x,y)";
  calc.Calculate();
  EXPECT_EQ(calc.tab, kCalcGraph3D);
  EXPECT_TRUE(calc.failed);

  calc.tab = kCalcValue;
  calc.expression = "1+";
  EXPECT_NE(calc.Calculate(), 0);
  // A failed calculation still fills the result text, so the page has something to show.
  EXPECT_FALSE(calc.value.result.empty());
  EXPECT_TRUE(calc.failed);
  EXPECT_EQ(CalcRecentList().entries[0].expression, "Sin(PI/2)");  // failures are not remembered
}

TEST_F(Calculator, GraphPageOfFortyPoints) {
  CalculatorLogic calc(&format_);
  calc.expression = "Sin(x)";
  calc.tab = kCalcGraph2D;
  EXPECT_EQ(calc.Calculate(), 0);
  // Empty edits take their defaults, XLOW 2 and XHIGH -2: the graph runs right to left.
  EXPECT_EQ(calc.graph.xlow, "2");
  EXPECT_EQ(calc.graph.xhigh, "-2");
  EXPECT_EQ(calc.graph.points, "40");
  ASSERT_EQ(calc.graph.n, 40);
  for (int i = 0; i < 40; ++i) {
    // Both ends are included, so 40 points make 39 steps of -4/39: x[0] is 2 and x[39] is -2.
    const double x = 2 - 4.0 * i / 39;
    EXPECT_NEAR(calc.graph.x[i], x, 1e-15);
    EXPECT_NEAR(calc.graph.y[i], std::sin(x), 1e-14);
  }
  EXPECT_TRUE(calc.graph.error.empty());
  const CalcRecentEntry& e = CalcRecentList().entries[0];
  EXPECT_EQ(e.kind, kCalcGraph2D);
  // The list keeps the range as text, not as a number, so an entry such as "10*PI" can be shown
  // again as typed.
  EXPECT_EQ(e.ranges[0], "2");
  EXPECT_EQ(e.points, 40);

  // A width of 390 over 39 steps puts neighbouring points 10 pixels apart. The first point lies at
  // the left edge although its x, 2, is the larger end.
  const auto line = GraphPolyline(calc.graph, 0, 0, 390, 100);
  ASSERT_EQ(line.size(), 40u);
  EXPECT_EQ(line.front().x, 0);
  EXPECT_EQ(line.back().x, 390);
  // The largest value (near x = pi/2) at the top, the smallest at the bottom.
  int top = 1000, bottom = -1000;
  for (const GraphPoint& p : line) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 100);
  // Pixel y grows downwards. Point 10 has x = 0.97 and a sine of 0.83, point 30 has x = -1.08 and
  // a sine of -0.88, so point 10 must have the smaller pixel y.
  EXPECT_LT(line[10].y, line[30].y);
}

TEST_F(Calculator, RangeTextsAreCheckedAndHeld) {
  CalculatorLogic calc(&format_);
  calc.tab = kCalcGraph2D;
  calc.expression = "x";
  // Corrections are not errors. The count is held to 10..1000 and the edit rewritten, but "-20"
  // counts as 20 and keeps its text. Equal ends would give a range of no width, so the upper one
  // moves: 1 becomes 1.1 and 0 becomes 1.
  struct Case {
    const char *xlow, *xhigh, *points;
    int n;
    const char *xhighAfter, *pointsAfter;
  } cases[] = {{"0", "1", "5000", 1000, "1", "1000"},
               {"0", "1", "3", 10, "1", "10"},
               {"1", "1", "20", 20, "1.1", "20"},
               {"0", "0", "-20", 20, "1", "-20"}};
  for (const Case& c : cases) {
    calc.graph.xlow = c.xlow;
    calc.graph.xhigh = c.xhigh;
    calc.graph.points = c.points;
    EXPECT_EQ(calc.Calculate(), 0) << c.points;
    EXPECT_EQ(calc.graph.n, c.n);
    EXPECT_EQ(calc.graph.xhigh, c.xhighAfter);
    EXPECT_EQ(calc.graph.points, c.pointsAfter);
    EXPECT_DOUBLE_EQ(calc.graph.x.back(), std::atof(c.xhighAfter));
  }
  // A range that does not evaluate is shown and not remembered.
  CalcRecentList().Clear();
  calc.graph.xlow = "1+";
  calc.graph.xhigh = "";
  EXPECT_NE(calc.Calculate(), 0);
  EXPECT_FALSE(calc.graph.error.empty());
  EXPECT_EQ(calc.graph.xhigh, "-2");  // its default is still written
  EXPECT_TRUE(calc.failed);
  EXPECT_TRUE(CalcRecentList().entries[0].expression.empty());

  calc.tab = kCalcGraph3D;
  calc.expression = "x+y+nosuch";  // fails at once: only the clamp is of interest
  calc.surface.points = "500";
  calc.Calculate();
  // The 3D page has a lower limit than the 1000 of the 2D page, since its work grows with the
  // square of the count. Edit and count are both corrected although the expression fails.
  EXPECT_EQ(calc.surface.points, "200");
  EXPECT_EQ(calc.surface.n, 200);
}

TEST_F(Calculator, PocketsSampleLoadsItsRangesAndCalculates) {
  CalculatorLogic calc(&format_);
  // One call sets the page, expression and ranges and also calculates, so the surface can be
  // checked without calling Calculate.
  EXPECT_EQ(calc.LoadSample(12), 0);
  EXPECT_EQ(calc.tab, kCalcGraph3D);
  EXPECT_EQ(calc.expression, "-x*y*e^(-x^2-y^2)");
  // Pairs of low and high for X, Y and Z, in that order; indexes 4 and 5 are the Z limits.
  const std::string expected[] = {"-2", "2", "-2", "2", "-.1", ".1"};
  for (int i = 0; i < kCalcRangeCount; ++i) EXPECT_EQ(calc.surface.ranges[i], expected[i]);
  EXPECT_EQ(calc.surface.n, 40);
  const CalcSurface& s = calc.surface.surface;
  ASSERT_TRUE(s.present);
  // The grid counts cells, not points: 40 points along X enclose 39.
  EXPECT_EQ(s.gridX, 39);
  EXPECT_DOUBLE_EQ(s.xmin, -2);
  EXPECT_DOUBLE_EQ(s.ymax, 2);
  // The surface reaches +-1/(2e) = 0.184; the Z limits hold it to +-0.1.
  EXPECT_DOUBLE_EQ(s.zmin, -0.1);
  EXPECT_DOUBLE_EQ(s.zmax, 0.1);
  const double x = calc.surface.x[5], y = calc.surface.y[30];
  // Rows are indexed by y first, then x. This point is about 0.055 high, inside the Z limits, so
  // clipping does not affect the comparison.
  EXPECT_NEAR(calc.surface.rows[30][5], -x * y * std::exp(-x * x - y * y), 1e-12);
  EXPECT_EQ(CalcRecentList().entries[0].kind, kCalcGraph3D);

  // ZLOW above ZHIGH: the two are exchanged.
  calc.surface.ranges[4] = "1";
  calc.surface.ranges[5] = "-1";
  calc.surface.points = "10";
  calc.Calculate();
  // The exchange is written back to the edits as well as to the numeric limits.
  EXPECT_EQ(calc.surface.ranges[4], "-1");
  EXPECT_EQ(calc.surface.ranges[5], "1");
  EXPECT_DOUBLE_EQ(calc.surface.zlow, -1);
}

// Host that runs out of memory after three rows. `left` keeps falling below zero, so every later
// request fails too.
class FailingRows final : public ICalculatorHost {
 public:
  int left = 3;
  double* AllocateRow(int n) override { return left-- > 0 ? ICalculatorHost::AllocateRow(n) : nullptr; }
};

TEST_F(Calculator, NoSurfaceWithoutEveryRow) {
  FailingRows rows;
  SetCalculatorHost(&rows);
  CalculatorLogic calc(&format_);
  calc.tab = kCalcGraph3D;
  calc.expression = "x*y";
  EXPECT_EQ(calc.Calculate(), 15002);
  // The three rows already obtained are given up as well: a partly filled surface is never left
  // behind.
  EXPECT_EQ(calc.surface.rowsAllocated, 0);
  EXPECT_TRUE(calc.surface.rows.empty());
  EXPECT_FALSE(calc.surface.surface.present);
  EXPECT_TRUE(calc.failed);
  // `rows` is a local object, so the global host pointer must let go of it before the test
  // returns. The checks above are EXPECT, not ASSERT, so a failing one cannot skip this line.
  SetCalculatorHost(nullptr);
}

TEST_F(Calculator, RecentListSurvivesItsSettingsSection) {
  CCalcRecentList& list = CalcRecentList();
  const std::string r3[kCalcRangeCount] = {"-1", "1", "-3", "3", "", ".5"};
  // Only the first two ranges matter to a 2D entry; the other four stay empty strings.
  const std::string r2[kCalcRangeCount] = {"0", "10*PI"};
  list.Add("1+1", kCalcValue, "", nullptr, 0);
  list.Add("x*y", kCalcGraph3D, "", r3, 30);
  list.Add("Sin(x)", kCalcGraph2D, "", r2, 400);
  list.Add("cos(x)", kCalcDifferentiate, "x", nullptr, 0);
  // Duplicates are matched without regard to case, and the newer spelling and point count win. The
  // order is now SIN(X), cos(x), x*y, 1+1.
  list.Add("SIN(X)", kCalcGraph2D, "", r2, 100);  // same expression: moves to the front
  const std::string text = testing::WrittenBy([&](CProfileFile& f) { return list.ReadWrite(f); });
  EXPECT_NE(text.find("Max=10\r\n"), std::string::npos) << text;
  // Key numbers start at 1, so `entries[0]` is written with the suffix _1.
  EXPECT_NE(text.find("EXPRESSION_1=SIN(X)\r\nGRAPH_1=2\r\nXLOW_1=0\r\nXHIGH_1=10*PI\r\nPOINTS_1=100\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("DERIVATIVE_2=x\r\nGRAPH_2=D\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("GRAPH_3=3\r\n"), std::string::npos);
  EXPECT_EQ(text.find("GRAPH_4"), std::string::npos);  // the value page writes no kind

  list.Clear();
  testing::ReadBy([&](CProfileFile& f) { return list.ReadWrite(f); }, text, 0);
  EXPECT_EQ(list.entries[0].expression, "SIN(X)");
  EXPECT_EQ(list.entries[0].kind, kCalcGraph2D);
  EXPECT_EQ(list.entries[0].points, 100);
  EXPECT_EQ(list.entries[1].kind, kCalcDifferentiate);
  EXPECT_EQ(list.entries[1].derivative, "x");
  EXPECT_EQ(list.entries[2].kind, kCalcGraph3D);
  // Includes the empty fifth range, which must come back empty rather than as a default.
  for (int i = 0; i < kCalcRangeCount; ++i) EXPECT_EQ(list.entries[2].ranges[i], r3[i]);
  EXPECT_EQ(list.entries[3].kind, kCalcValue);
  // Kind -1 marks a slot with no entry, as distinct from the value page.
  EXPECT_EQ(list.entries[4].kind, -1);

  // Key numbers beyond the count raise it up to the maximum.
  list.Clear();
  // Keys are read in any case. Number 0 has no slot, as numbering starts at 1, so only entry 15
  // sets the count.
  testing::ReadBy([&](CProfileFile& f) { return list.ReadWrite(f); }, "expression_15=a\r\nEXPRESSION_0=c\r\n",
                  0);
  EXPECT_EQ(list.count, 15);
  EXPECT_EQ(list.entries[14].expression, "a");
  EXPECT_EQ(list.entries[14].kind, kCalcValue);
  // Entry 60 lies beyond the maximum: the count goes up to 50, the key is dropped.
  testing::ReadBy([&](CProfileFile& f) { return list.ReadWrite(f); }, "EXPRESSION_60=b\r\n", 0);
  EXPECT_EQ(list.count, 50);
  for (const CalcRecentEntry& e : list.entries) EXPECT_NE(e.expression, "b");
  // The list is not cleared between these reads: the count falls from 50 to 20, so Max can lower
  // it as well as raise it.
  testing::ReadBy([&](CProfileFile& f) { return list.ReadWrite(f); }, "MAX=0\r\nMax=20\r\n", 0);
  EXPECT_EQ(list.count, 20);
  testing::ReadBy([&](CProfileFile& f) { return list.ReadWrite(f); }, "Max=5\r\n", 0);
  EXPECT_EQ(list.count, 5);
  // Slot 14 held "a" since the read of expression_15. It lies beyond the new count of 5, yet the
  // slot itself can still be indexed.
  EXPECT_TRUE(list.entries[14].expression.empty());  // dropped entries are freed
}

}  // namespace
}  // namespace orvx
