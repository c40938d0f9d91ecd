// The stepping dialog's rows: tab labels, texts kept per method, defaults,
// symbolic rows without symbols, and whether OK clears stored results.
#include "engine/analysis/stepping/stepping_dialog_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/model_parameter.h"

namespace orvx {
namespace {

// A label is the row number counted from one, a colon, the name, a dot and the parameter. A
// trailing ".value" is dropped in any of the letter cases tried here, while an empty parameter
// leaves its dot, as in "50:Temperature.".
TEST(SteppingDialog, TabLabels) {
  const struct {
    int row;
    const char* name;
    const char* param;
    const char* label;
  } cases[] = {
      {0, "R1", "Value", "1:R1"},
      {1, "Q1", "VALUE", "2:Q1"},
      {2, "NPN Q2N", "BF", "3:NPN Q2N.BF"},
      {3, "", "value", "4:"},  // ".value" alone is cut too: "4:.value" is longer than 6
      {49, "Temperature", "", "50:Temperature."},
  };
  for (const auto& c : cases) EXPECT_EQ(SteppingTabLabel(c.row, c.name, c.param), c.label) << c.name;
}

TEST(SteppingDialog, ListAndBackRestoresTheLinearTexts) {
  std::vector<CStepping> records(kSteppingDialogRows);
  records[0].name = "R1";
  records[0].param = "Value";
  SteppingDialogState state;
  state.Load(records.data(), kSteppingDialogRows, false, 0);
  state.KeepValueText(0, kStepFrom, " 1k ");
  state.KeepValueText(0, kStepTo, "2k");
  state.KeepValueText(0, kStepStep, "100");
  std::string shown[3] = {"1k", "2k", "100"};
  state.ChangeMethod(0, kStepList, shown);
  // Overwriting the shown text means the "1k" expected after the return to linear can only come
  // from what the state kept. It also comes back without the blanks it was entered with.
  shown[0] = "1,5,9";
  state.KeepValueText(0, kStepFrom, shown[0]);
  state.ChangeMethod(0, kStepLinear, shown);
  EXPECT_EQ(shown[0], "1k");
  EXPECT_EQ(shown[1], "2k");
  EXPECT_EQ(shown[2], "100");
  state.ChangeMethod(0, kStepList, shown);
  EXPECT_EQ(shown[0], "1,5,9");
  EXPECT_EQ(state.Row(0).Method(), std::uint32_t{kStepList});
}

TEST(SteppingDialog, DefaultValues) {
  std::string from, to, step;
  FillSteppingDefaults(kStepLinear, 0, from, to, step);
  EXPECT_EQ(from, "0");
  EXPECT_EQ(to, "1");
  EXPECT_EQ(step, "200m");  // 0.2 in the engineering form
  from = "5", to.clear(), step.clear();
  // The upper end is twice the value, 2 * 10 = 20, and the step is a fifth of the span from the
  // text already present: (20 - 5) / 5 = 3.
  FillSteppingDefaults(kStepLinear, 10, from, to, step);  // only empty texts are filled
  EXPECT_EQ(from, "5");
  EXPECT_EQ(to, "20");
  EXPECT_EQ(step, "3");
  from.clear(), to.clear(), step.clear();
  // Here the range runs from half to twice the value, and the step is a ratio: 500, 1000, 2000.
  FillSteppingDefaults(kStepLog, 1000, from, to, step);
  EXPECT_EQ(from, "500");
  EXPECT_EQ(to, "2K");
  EXPECT_EQ(step, "2");
  from.clear();
  FillSteppingDefaults(kStepList, 4, from, to, step);
  EXPECT_EQ(from, "2,4,8");
  // The list text "2,4,8" is still in from, so a value that is not given must empty texts that are
  // already filled, unlike the calls above.
  FillSteppingDefaults(kStepLinear, kNotGiven, from, to, step);
  EXPECT_TRUE(from.empty() && to.empty() && step.empty());
  EXPECT_TRUE(FixedSteppingDefaults(0, 9, from, to, step));
  EXPECT_EQ(from + "," + to + "," + step, "1,4,1");
  EXPECT_FALSE(FixedSteppingDefaults(2, 0, from, to, step));
}

TEST(SteppingDialog, OkClearsResultsOnlyWhenSomethingChanged) {
  std::vector<CStepping> records(kSteppingDialogRows);
  records[3].name = "X";
  records[3].flags = kStepSymbolic | kStepLinear;
  SteppingDialogState state;
  state.Load(records.data(), kSteppingDialogRows, true, 1);
  bool on = true;
  // Rows and the on switch are both as loaded, so there is nothing to clear.
  EXPECT_FALSE(state.WriteBack(records.data(), kSteppingDialogRows, on, true));
  EXPECT_FALSE(state.AnyStepped());
  state.StepAllNamed();
  EXPECT_TRUE(state.AnyStepped());
  EXPECT_TRUE(state.WriteBack(records.data(), kSteppingDialogRows, on, true));
  EXPECT_EQ(records[3].flags, std::uint32_t{kStepSymbolic | kStepLinear | kStepOn});
  // The rows already match the records by now; turning the switch off is a change by itself, and
  // it is written back through the reference.
  EXPECT_TRUE(state.WriteBack(records.data(), kSteppingDialogRows, on, false));
  EXPECT_FALSE(on);

  // Without symbolic parameters the row shows as a component row.
  state.Load(records.data(), kSteppingDialogRows, false, 0);
  // Only the symbolic flag gives way to the component flag; the method and the on flag survive the
  // load.
  EXPECT_EQ(state.Row(3).flags, std::uint32_t{kStepComponent | kStepLinear | kStepOn});
}

}  // namespace
}  // namespace orvx
