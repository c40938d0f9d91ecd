// Stepped-quantity records: designations and their descriptions, the value
// lists of the three methods (hand values) and their errors.
#include "engine/analysis/stepping/stepping_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/stepping/model_reprocess.h"
#include "engine/analysis/stepping/range_steps.h"
#include "engine/tests/stepping_fixture.h"

namespace orvx::testing {
namespace {

TEST(SteppingRecord, DesignationsAndDescriptions) {
  CStepping fresh;
  EXPECT_EQ(fresh.flags, 10u);
  // Minus one stands for no model type; UnbindAll puts the same value back.
  EXPECT_EQ(fresh.modelType, -1);
  EXPECT_EQ(fresh.multiplicity, 1);

  struct Case {
    const char* text;
    std::uint32_t flags;
    const char* name;
    const char* param;
    const char* description;
  };
  // A leading asterisk leaves kStepOn out, and a text without a method word is linear. With no
  // parentheses a part gets a default parameter, while PARAM leaves it empty. Descriptions are
  // normalised: oct sets the same log flag as DEC and comes back as DEC, and LIN and a default
  // parameter are dropped, so "LIN V1" reads back as "V1".
  const Case cases[] = {
      {"* DEC Q1(BF)", kStepComponent | kStepLog, "Q1", "BF", "*DEC Q1(BF)"},
      {"PARAM X", kStepOn | kStepLinear | kStepSymbolic, "X", "", "PARAM X"},
      {"R1", kStepOn | kStepLinear | kStepComponent, "R1", "VALUE", "R1"},
      {"LIN V1", kStepOn | kStepLinear | kStepComponent, "V1", "DC.VALUE", "V1"},
      {"oct NPN QMOD(BF)", kStepOn | kStepLog | kStepModel, "NPN QMOD", "BF", "DEC NPN QMOD(BF)"},
  };
  // This predicate alone decides the default parameter: V1 gets DC.VALUE where R1 gets VALUE.
  const auto dcSource = [](std::string_view name) { return name == "V1"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStepping s;
    s.ParseDesignation(c.text, dcSource);
    EXPECT_EQ(s.flags, c.flags);
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.param, c.param);
    EXPECT_EQ(s.GetDescription(), c.description);
  }
  // The description of the first case reads back as the same record.
  CStepping again;
  again.ParseDesignation("*DEC Q1(BF)");
  EXPECT_EQ(again.GetDescription(), "*DEC Q1(BF)");

  CStepping r;
  r.name = "R1";
  r.param = "Value";
  // The short form hides the parameter only when it is the plain value; pulse.v1 below stays, or
  // two stepped quantities of one part would read alike.
  EXPECT_EQ(r.GetParamName(false), "R1");
  EXPECT_EQ(r.GetParamName(true), "R1.Value");
  r.param = "pulse.v1";
  EXPECT_EQ(r.GetParamName(false), "R1.pulse.v1");
}

// Passes the step through LimitStep before CountSteps, so callers can give a positive step or a
// factor above 1 for a falling range too. Texts and values must stay parallel lists of the same
// length.
std::vector<double> Count(std::uint32_t method, double from, double to, double step) {
  CStepping s;
  s.methodFlags = method;
  s.fromValue = from;
  s.toValue = to;
  s.stepValue = LimitStep(from, to, step, method == kStepLog);
  s.CountSteps();
  EXPECT_EQ(s.stepCount, s.ListCount());
  EXPECT_EQ(s.listTexts.size(), s.listValues.size());
  return s.listValues;
}

TEST(SteppingRecord, CountStepsHandValues) {
  const std::vector<double> linear = Count(kStepLinear, 1, 2, 0.3);
  ASSERT_EQ(linear.size(), 5u);
  const double expected[] = {1, 1.3, 1.6, 1.9, 2};
  // Multiples of 0.3 are not exact in binary, hence the tolerance; the last value is the end
  // itself and compares exactly.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(linear[i], expected[i], 1e-12);
  EXPECT_EQ(linear.back(), 2.0);  // clamped to the end, not 2.2

  // A zero step gives the start value alone instead of a list that never reaches 7.
  EXPECT_EQ(Count(kStepLinear, 3, 7, 0), std::vector<double>{3});
  const std::vector<double> falling = Count(kStepLinear, 10, 0, 4);
  // After 2 a full step would land on -2, so the last step is shortened to end on 0.
  EXPECT_EQ(falling, (std::vector<double>{10, 6, 2, 0}));

  const std::vector<double> log = Count(kStepLog, 1, 1000, 10);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NEAR(log[3], 1000, 1e-9);
  const std::vector<double> down = Count(kStepLog, 1000, 1, 10);  // factor turned into 0.1
  ASSERT_EQ(down.size(), 4u);
  EXPECT_NEAR(down[1], 100, 1e-9);
  EXPECT_NEAR(down[3], 1, 1e-12);

  // A huge range stops at the value cap.
  EXPECT_EQ(Count(kStepLinear, 0, 1e9, 1).size(), static_cast<std::size_t>(kSteppingMaxValues));

  // Worst-case runs keep the first log value only.
  CStepping w;
  w.methodFlags = kStepLog;
  w.fromValue = 1;
  w.toValue = 100;
  w.stepValue = 10;
  // Without the argument, 1 to 100 by a factor of 10 would give three values: 1, 10 and 100.
  w.CountSteps(true);
  EXPECT_EQ(w.stepCount, 1);

  // Multiplying by 0, 1 or -2 cannot climb steadily from 1 to 10. A negative start and a zero
  // start have codes of their own.
  for (double factor : {0.0, 1.0, -2.0}) EXPECT_EQ(CheckLogStep(1, 10, factor), 13586);
  EXPECT_EQ(CheckLogStep(-1, 10, 10), 13585);
  EXPECT_EQ(CheckLogStep(0, 10, 10), 13587);
  EXPECT_EQ(CheckLogStep(1, 10, 10), 0);
}

using SteppingList = SteppingFixture;

TEST_F(SteppingList, ValueListsSortAndErrors) {
  CThread& t = context;
  CStepping s;
  s.methodFlags = kStepList;
  // Blanks are trimmed and the empty entry between the commas is skipped, leaving three values.
  s.fromText = " 2k,, 1k ,3";
  ASSERT_EQ(s.ParseList(&t), 0);
  ASSERT_EQ(s.ListCount(), 3);
  EXPECT_EQ(s.listValues, (std::vector<double>{2000, 1000, 3}));
  // Sorting goes by number, carries each text along with its value and resets fromValue to the new
  // first entry.
  s.SortList();
  EXPECT_EQ(s.listValues, (std::vector<double>{3, 1000, 2000}));
  EXPECT_EQ(s.listTexts, (std::vector<std::string>{"3", "1k", "2k"}));
  EXPECT_EQ(s.fromValue, 3);
  s.CountSteps();
  EXPECT_EQ(s.stepCount, 3);

  // .define values stay texts.
  CStepping symbolic;
  symbolic.flags = kStepSymbolic | kStepOn;
  symbolic.fromText = "a+b,c";
  ASSERT_EQ(symbolic.ParseList(&t), 0);
  EXPECT_EQ(symbolic.listTexts, (std::vector<std::string>{"a+b", "c"}));
  // Each text still gets a 0 in the values, which keeps both lists equally long.
  EXPECT_EQ(symbolic.listValues, (std::vector<double>{0, 0}));

  CStepping empty;
  empty.fromText = " , ,";
  EXPECT_EQ(empty.ParseList(&t), kErrAlreadyReported);
  EXPECT_EQ(empty.ListCount(), 0);
  EXPECT_TRUE(Shown("list of step values is empty"));

  CStepping bad;
  bad.fromText = "1,(2";
  // The empty list above left its message in the host, so it is cleared to count this failure's
  // single report.
  host.dialogs.clear();
  EXPECT_EQ(bad.ParseList(&t), kErrAlreadyReported);
  EXPECT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(bad.ListCount(), 1);  // kept as far as it was built
}

TEST(SteppingRecord, UnbindKeepsTextsAndSharedBindings) {
  CStepping s;
  s.ParseDesignation("R1");
  s.listValues = {1, 2};
  s.listTexts = {"1", "2"};
  s.modelType = 4;
  s.bound = 1;
  s.lookupName = "R1";
  s.bindings = std::make_shared<std::vector<SteppingBinding>>(2);
  // While this flag is set, UnbindAll resets the record's own state but leaves the bindings
  // pointer; once cleared, the pointer is dropped as well.
  s.bindingsShared = 1;
  s.UnbindAll();
  s.UnbindAll();  // twice is harmless
  EXPECT_EQ(s.ListCount(), 0);
  EXPECT_EQ(s.modelType, -1);
  EXPECT_EQ(s.paramIndex, -1);
  EXPECT_EQ(s.bound, 0);
  EXPECT_TRUE(s.lookupName.empty());
  EXPECT_NE(s.bindings, nullptr);  // owned elsewhere
  // The designation survives unbinding, so the record can still be described.
  EXPECT_EQ(s.GetDescription(), "R1");
  s.bindingsShared = 0;
  s.UnbindAll();
  EXPECT_EQ(s.bindings, nullptr);
}

TEST(SteppingRecord, ModelReprocessRules) {
  struct Case {
    int type, index, instanceLevel;
    double from, to;
    int expected;
  };
  // The answer depends on type and index together: index 4 going from 0 to 5 gives 1 under type 4
  // but 0 under type 5.
  const Case cases[] = {
      {4, 4, 0, 0, 5, 1},       // zero crossing of a zero-crossing row
      {4, 4, 0, 5, 0, 1},
      {4, 4, 0, 1, 2, 0},       // no crossing
      {4, 4, 0, 0, 0, 0},       // unchanged zero
      {0, 1, 0, 1, 2, 1},       // always
      {1, 0, 1, 1, 2, 1},       // the level with an instance level
      {1, 0, 0, 1, 2, 0},
      {39, 632, 0, 0, 1, 1},
      {39, 632, 0, 1, 2, 0},
      {36, 420, 0, 1, 2, 1},
      {5, 4, 0, 0, 5, 0},       // a type without rules
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsModelReprocess(c.type, c.index, c.instanceLevel, c.from, c.to), c.expected)
        << c.type << " " << c.index;
}

}  // namespace
}  // namespace orvx::testing
