// Stepping runs over a table of stepped quantities bound to plain values:
// the case order of nested and simultaneous stepping, the checks before a
// run and the errors of binding, against hand-listed values.
#include "engine/analysis/stepping/stepping_run.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/tests/stepping_fixture.h"

namespace orvx::testing {
namespace {

class SteppingRun : public SteppingFixture {
 protected:
  void SetUp() override {
    SteppingFixture::SetUp();
    SteppingHooks().findTarget = [this](CThread&, const CStepping& r) {
      SteppingTarget t;
      auto it = values.find(r.lookupName);
      if (it != values.end()) t.value = &it->second;
      return t;
    };
  }
  void TearDown() override { SteppingHooks() = {}; }

  static CStepping Record(const char* name, std::uint32_t method, const char* from, const char* to = "",
                          const char* step = "") {
    CStepping r;
    r.ParseDesignation(name);
    r.flags = (r.flags & ~kSteppingMethodMask) | method;
    r.fromText = from;
    r.toText = to;
    r.stepText = step;
    return r;
  }
  // The values of the named quantities in every case of one temperature.
  std::vector<std::vector<double>> Cases(SteppingTable& table, const std::vector<std::string>& names) {
    std::vector<std::vector<double>> out;
    EXPECT_EQ(SetFirstStepValues(table, context, 0), 0);
    for (int c = 0; c < table.stepCases; ++c) {
      int regenerate = -1, symbolic = 0;
      EXPECT_EQ(ApplySteps(table, context, 0, true, &regenerate, &symbolic), 0);
      EXPECT_EQ(regenerate, 0);
      std::vector<double> row;
      for (const std::string& n : names) row.push_back(values[n]);
      out.push_back(row);
    }
    return out;
  }

  std::map<std::string, double> values{{"R1", 1000}, {"R2", 5}, {"V1", 0}};
};

TEST_F(SteppingRun, NestedCasesWrapAndRestore) {
  CStepping records[] = {Record("R1", kStepList, "1k, 2k"), Record("R2", kStepLinear, "1", "3", "1")};
  SteppingTable table{records};
  ASSERT_EQ(SetupSteps(table, context, 0), 0);
  EXPECT_EQ(table.stepCases, 6);
  EXPECT_EQ(table.steppingOn, 1);
  EXPECT_EQ(table.moreThanOneStep, 1);
  ASSERT_EQ(SaveSteppedOriginals(table, context, 0), 0);
  const std::vector<std::vector<double>> expected = {{1000, 1}, {1000, 2}, {1000, 3},
                                                     {2000, 1}, {2000, 2}, {2000, 3}};
  EXPECT_EQ(Cases(table, {"R1", "R2"}), expected);
  // The next temperature starts again at the first case.
  EXPECT_EQ(Cases(table, {"R1", "R2"}), expected);

  // A circuit generated again for a case is generated again for the first
  // case of the next temperature.
  context.regeneratedForCase = 1;
  ASSERT_EQ(SetFirstStepValues(table, context, 0), 0);
  int regenerate = 0;
  ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, nullptr), 0);
  EXPECT_EQ(regenerate, 1);
  context.regeneratedForCase = 0;
  for (int c = 1; c < table.stepCases; ++c)
    ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, nullptr), 0);

  // Further Monte Carlo runs of a case write the same values again.
  values["R1"] = values["R2"] = -1;
  ASSERT_EQ(ApplySteps(table, context, 0, false, &regenerate, nullptr), 0);
  EXPECT_EQ(values["R1"], 2000);
  EXPECT_EQ(values["R2"], 3);

  ASSERT_EQ(RestoreSteppedValues(table, context, 0), 0);
  EXPECT_EQ(values["R1"], 1000);
  EXPECT_EQ(values["R2"], 5);
}

TEST_F(SteppingRun, SimultaneousAndLogSteps) {
  CStepping records[] = {Record("R1", kStepLog, "1", "100", "10"), Record("R2", kStepList, "7,8,9")};
  SteppingTable table{records, true};
  ASSERT_EQ(SetupSteps(table, context, 0), 0);
  EXPECT_EQ(table.stepCases, 3);
  const std::vector<std::vector<double>> expected = {{1, 7}, {10, 8}, {100, 9}};
  const auto got = Cases(table, {"R1", "R2"});
  ASSERT_EQ(got.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i][0], expected[i][0], 1e-12 * expected[i][0]);
    EXPECT_EQ(got[i][1], expected[i][1]);
  }

  records[1].fromText = "7,8";
  EXPECT_EQ(SetupSteps(table, context, 0), kErrAlreadyReported);
  EXPECT_EQ(table.errorRow, 1);
  EXPECT_TRUE(Shown("same number of steps"));
  EXPECT_TRUE(Shown("R1.VALUE steps=3"));
  EXPECT_TRUE(Shown("R2.VALUE steps=2"));
}

// Under a worst-case dialog the values are not clamped to the range's end
// (the dialog sets ranges of its own), and while a worst-case analysis runs
// a log range keeps its first value only.
TEST_F(SteppingRun, WorstCaseRunsSetTheirOwnRanges) {
  CStepping records[] = {Record("R2", kStepLinear, "1", "2", "0.75"),
                         Record("R1", kStepLog, "1", "100", "10")};
  SteppingTable table{records};
  std::vector<CStepping> dialog;
  SteppingLists().worstCase = [&dialog] { return &dialog; };
  SteppingLists().worstCaseRun = [] { return true; };
  ASSERT_EQ(SetupSteps(table, context, 0), 0);
  EXPECT_EQ(records[1].stepCount, 1);
  ASSERT_EQ(SetFirstStepValues(table, context, 0), 0);
  int regenerate = 0;
  for (int c = 0; c < 3; ++c) ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, nullptr), 0);
  EXPECT_EQ(values["R2"], 2.5);  // 1, 1.75, then 2.5 past the end of 1 .. 2
  SteppingLists() = {};
}

// A model parameter that matters only when it becomes or stops being zero
// asks for a new netlist exactly at those cases.
TEST_F(SteppingRun, ZeroCrossingsOfStructuralParametersRegenerate) {
  SteppingHooks().findTarget = [this](CThread&, const CStepping&) {
    SteppingTarget t;
    t.value = &values["R2"];
    t.modelType = 4;
    t.paramIndex = 4;
    return t;
  };
  values["R2"] = 2;
  CStepping records[] = {Record("R2", kStepList, "1,0,3")};
  SteppingTable table{records};
  ASSERT_EQ(SetupSteps(table, context, 0), 0);
  ASSERT_EQ(SetFirstStepValues(table, context, 0), 0);
  std::vector<int> regenerated;
  for (int c = 0; c < table.stepCases; ++c) {
    int regenerate = -1;
    ASSERT_EQ(ApplySteps(table, context, 0, true, &regenerate, nullptr), 0);
    regenerated.push_back(regenerate);
  }
  EXPECT_EQ(regenerated, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(values["R2"], 3);
}

TEST_F(SteppingRun, TableAndBindingErrors) {
  struct Case {
    std::vector<CStepping> records;
    const char* shown;
  };
  Case cases[] = {
      {{Record("R1", kStepLinear, "1", "2", "1"), Record("r1", kStepList, "3")},
       "R1.VALUE is stepped twice"},
      {{Record("R1", kStepLinear, "0", "30000", "1")}, "at most 30000"},
      {{Record("R1", kStepLinear, "(1", "2", "1")}, "From value"},
      {{Record("R1", kStepLinear, "1", "", "1")}, "To value"},
      {{Record("R1", kStepLinear, "1", "2", "0")}, "step of 0"},
      {{Record("R1", kStepLog, "1", "10", "1")}, "factor of a logarithmic"},
      {{Record("R1", kStepLog, "-1", "10", "10")}, "same sign"},
      {{Record("R9", kStepLinear, "1", "2", "1")}, "component was not found"},
      {{Record("R1", kStepList, " , ")}, "list of step values is empty"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.shown);
    host.dialogs.clear();
    SteppingTable table{c.records};
    EXPECT_EQ(SetupSteps(table, context, 0), kErrAlreadyReported);
    EXPECT_TRUE(Shown(c.shown));
    EXPECT_EQ(host.dialogs.size(), 1u);
  }
  // 30000 steps are allowed; From = To with step 0 is one step; a record
  // that is off binds to nothing; long names that differ only after their
  // first 100 characters are two quantities.
  const std::string stem(100, 'P');
  values[stem + "A"] = 0;
  values[stem + "B"] = 0;
  CStepping fine[] = {Record("R1", kStepLinear, "1", "30000", "1"),
                      Record("R2", kStepLinear, "4", "4", "0"),
                      Record("*V1", kStepLinear, "x", "y", "z"),
                      Record((stem + "A").c_str(), kStepLinear, "1", "1", "0"),
                      Record((stem + "B").c_str(), kStepLinear, "1", "1", "0")};
  SteppingTable table{fine};
  ASSERT_EQ(SetupSteps(table, context, 0), 0);
  EXPECT_EQ(table.stepCases, 30000);
  EXPECT_EQ(fine[1].stepCount, 1);
  EXPECT_EQ(fine[2].bound, 0);
  EXPECT_EQ(fine[4].bound, 1);
}

}  // namespace
}  // namespace orvx::testing
