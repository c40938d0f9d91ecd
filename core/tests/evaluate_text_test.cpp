/*
 * Checks the ways of turning user text into a number: plain evaluation, evaluation with section
 * names expanded, tests for constant or run-dependent text, and dialog fields with a range. Plain
 * numbers are parsed directly; other text goes to a scripted expression service, which returns the
 * outcome stored under exactly that text. The fixture fills that script, and the tests read back
 * the masks, sections and counts it recorded to see which path a call took.
 */
#include "core/numbers/evaluate_text.h"

#include <gtest/gtest.h>

#include "core/services/services.h"
#include "core/services/test_doubles.h"

using namespace orvx;

namespace {

int g_slots[4];
CThread* Ctx(int i) { return reinterpret_cast<CThread*>(&g_slots[i]); }

ExpressionOutcome Value(double v, std::uint64_t deps = 0, bool runtime = false) {
  ExpressionOutcome out;
  out.value[0] = v;
  out.dependencies = deps;
  out.runtime = runtime;
  return out;
}

class EvaluateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outcomes are keyed by the exact text, so "1k*2" is found only after "{R}*2" has had R
    // replaced by its definition "1k".
    expr.outcomes["2*3"] = Value(6);
    expr.outcomes["1k*2"] = Value(2000);
    expr.outcomes["time*2"] = Value(0, 0x1, true);
    expr.outcomes["v(out)"] = Value(1.5, 0x200400000000ULL);
    expr.outcomes["temp+1"] = Value(28, 0x40);  // non-constant, not run-dependent
    ExpressionOutcome bad;
    bad.code = 7;
    bad.error = "Missing )";
    bad.errorStart = 3;
    bad.errorEnd = 4;
    expr.outcomes["sin("] = bad;
    expr.definitions["R"] = "1k";
    // A name without a definition, such as {Q}, fails with code 300, whose text comes from the
    // string service below.
    expr.substituteError = 300;
    strings.texts[300] = "%EUndefined name";
    Services::SetExpressions(&expr);
    Services::SetStrings(&strings);
  }
  ScopedServicesReset reset;
  doubles::ScriptedExpressions expr;
  doubles::MapStrings strings;
};

}  // namespace

TEST_F(EvaluateTextTest, NumbersFirstThenExpressions) {
  // The 9s are there to be overwritten: a call that left the result untouched would show up.
  double r[2] = {9, 9};
  EXPECT_FALSE(EvaluateText(r, "27C", Ctx(0), 0, 0).has_value());
  EXPECT_EQ(r[0], 27);
  EXPECT_EQ(expr.trailingC, 1);
  EXPECT_TRUE(expr.masks.empty());  // a plain number never reaches the compiler

  EXPECT_FALSE(EvaluateText(r, "2*3", Ctx(0), 0, 0).has_value());
  EXPECT_EQ(r[0], 6);
  // One entry so far: "27C" added none, and "2*3" was compiled once.
  ASSERT_EQ(expr.masks.size(), 1u);
  EXPECT_EQ(expr.masks[0], std::make_pair(256u, 2048u));

  auto error = EvaluateText(r, "sin(", Ctx(0), 0, 0);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "Missing )");
  // A failure writes 0, so the 6 from the previous call does not pass for a result.
  EXPECT_EQ(r[0], 0);

  try {
    // With the fourth argument 1 the same failure is thrown, carrying the text and the error's
    // start and end, instead of being returned.
    EvaluateText(r, "sin(", Ctx(0), 1, 0);
    ADD_FAILURE() << "no throw";
  } catch (const CNewError& e) {
    EXPECT_EQ(e.text, "sin(");
    EXPECT_EQ(e.message, "Missing )");
    EXPECT_EQ(e.errorStart, 3);
    EXPECT_EQ(e.errorEnd, 4);
  }
  // Null text counts as 0 without an error, even when errors are to be thrown.
  EXPECT_FALSE(EvaluateText(r, nullptr, Ctx(0), 1, 0).has_value());
  EXPECT_EQ(r[0], 0);

  std::string message = "stale";
  // The letter stands in for the decimal point: 4K7 is 4.7 times 1000. Success also clears the
  // stale message.
  EXPECT_EQ(EvaluateTextWithResult("4K7", &message, nullptr, 0), 4700);
  EXPECT_EQ(message, "");
  EXPECT_EQ(EvaluateTextValue("sin(", nullptr), 0);
  EXPECT_EQ(EvaluateTextDefault("2*3", &message), 6);
}

TEST_F(EvaluateTextTest, SectionExpansionAndOutsideGenerationFlag) {
  std::string error;
  expr.currentSection = 4;
  SetEvaluatingOutsideGeneration(0);
  EXPECT_EQ(EvaluateTextInContext("{R}*2", &error, Ctx(1), 2, 1, 0), 2000);
  EXPECT_EQ(expr.sectionsUsed.back(), 2);  // section given with row 1
  EXPECT_EQ(EvaluateTextInContext("{R}*2", &error, Ctx(1), 2, 5, 0), 2000);
  EXPECT_EQ(expr.sectionsUsed.back(), 4);  // otherwise the current one
  EXPECT_EQ(EvaluateTextInContext("{Q}", &error, Ctx(1), -1, 0, 0), 0);
  // The message comes back with its "%E" mark still on, so showing it is left to the caller.
  EXPECT_EQ(error, "%EUndefined name");
  // Still 0 after three evaluations, one of which failed, so the error path restores the flag as
  // well.
  EXPECT_EQ(EvaluatingOutsideGeneration(), 0);  // restored
  EXPECT_EQ(EvaluateTextInContext("2*3", &error, nullptr, -1, 0, 0), 6);
}

TEST_F(EvaluateTextTest, ConstantAndRunDependence) {
  struct Case {
    const char* text;
    int constant;
    double value;
  };
  // A text that is not constant gives 0 for its value: "temp+1" is scripted as 28, yet r[0] must
  // be 0.
  for (const Case& c : {Case{"10u", 1, 1e-5}, Case{"2*3", 1, 6}, Case{"time*2", 0, 0}, Case{"temp+1", 0, 0},
                        Case{"sin(", 0, 0}}) {
    double r[2] = {9, 9};
    EXPECT_EQ(EvaluateTextConstant(Ctx(0), c.text, -1, r), c.constant) << c.text;
    EXPECT_DOUBLE_EQ(r[0], c.value) << c.text;
  }
  double r[2];
  EXPECT_EQ(EvaluateTextConstant(Ctx(0), "{R}", 3, r), 1);
  EXPECT_EQ(r[0], 1000);
  EXPECT_EQ(EvaluateTextConstant(Ctx(0), "{Q}", 3, r), 0);

  double value = 0;
  int runDependent = 9;
  std::string error;
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "1.5MEG", &value, &runDependent, &error), 0);
  EXPECT_EQ(value, 1.5e6);
  EXPECT_EQ(runDependent, 0);
  // Cleared so that the entry read below comes from this call.
  expr.masks.clear();
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "v(out)", &value, &runDependent, &error), 0);
  // Run dependence does not rest on the runtime flag alone: "v(out)" has it unset and counts
  // through its dependency bits, while the bit of "temp+1" does not count.
  EXPECT_EQ(runDependent, 1);
  EXPECT_EQ(expr.masks.back(), std::make_pair(128u, 2048u));
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "temp+1", &value, &runDependent, &error), 0);
  EXPECT_EQ(runDependent, 0);
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "time*2", &value, &runDependent, &error), 0);
  EXPECT_EQ(runDependent, 1);  // refers to run-time data
  // With a place for the message the result is the general code 15060; without one, as in the last
  // call, it is the compiler's own code 7.
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "sin(", &value, &runDependent, &error), 15060);
  EXPECT_EQ(error, "Missing )");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(EvaluateTextForRun(Ctx(0), "sin(", &value, &runDependent, nullptr), 7);
}

TEST_F(EvaluateTextTest, DialogFieldsInRange) {
  doubles::ScriptedDialogs dialogs;
  Services::SetDialogs(&dialogs);
  dialogs.fields[10] = "2*3";
  double v = 1;
  // The field's text is evaluated, checked against 0 to 10, stored in v and written back to the
  // field as a plain number.
  ReadDlgItemRealInRange(nullptr, &v, 10, 0, 10);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(dialogs.fields[10], "6");
  dialogs.fields[10] = "1.5e-12";
  ReadDlgItemRealInRange(nullptr, &v, 10, 0, 10);
  EXPECT_EQ(dialogs.fields[10], "1.5000000000000001e-012");  // 17 digits, three-digit exponent
  dialogs.fields[10] = "50";
  v = 2;
  ReadDlgItemRealInRange(nullptr, &v, 10, 0, 10);  // out of range: kept and shown again
  EXPECT_EQ(v, 2);
  EXPECT_EQ(dialogs.fields[10], "2");

  int n = 3;
  dialogs.fields[11] = "7.9";
  ReadDlgItemIntInRange(nullptr, &n, 11, 0, 10);
  // The fraction is cut off, not rounded.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(dialogs.fields[11], "7");
  dialogs.fields[11] = "sin(";
  ReadDlgItemIntInRange(nullptr, &n, 11, 0, 10);
  // A failed evaluation yields 0, which lies within the range, so keeping 7 shows that the error
  // itself is checked and not just the value.
  EXPECT_EQ(n, 7);
  std::string error;
  dialogs.fields[12] = std::string(100, '1') + "999";  // read as 100 characters
  EXPECT_DOUBLE_EQ(ReadDlgItemReal(nullptr, 12, &error), 1.1111111111111111e99);
}
