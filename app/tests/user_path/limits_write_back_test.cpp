// What a user changes in an analysis's limits dialog is what the saved
// circuit file keeps: its check boxes and grid, not the settings the file
// was read with.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class LimitsWriteBackTest : public UserPathFixture {};

// The lines of one section named by its first key's value ("[Limits]" with
// "Analysis=Transient"), up to the next section.
std::string Section(const std::string& file, const std::string& header, const std::string& first) {
  for (std::size_t at = file.find(header + "\r\n"); at != std::string::npos;
       at = file.find(header + "\r\n", at + 1)) {
    const std::size_t body = at + header.size() + 2;
    const std::size_t end = file.find("\r\n[", body);
    const std::string text = file.substr(body, end == std::string::npos ? std::string::npos : end - body);
    if (first.empty() || text.rfind(first, 0) == 0) return text;
  }
  return {};
}

TEST_F(LimitsWriteBackTest, TheLimitsDialogsOptionsAreSavedWithTheCircuit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string before = ReadWholeFile(file);
  ASSERT_NE(Section(before, "[Transient]", "").find("OperPoint=True"), std::string::npos);
  ASSERT_NE(Section(before, "[Limits]", "Analysis=Transient").find("Accumulate Plots=False"),
            std::string::npos);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QCheckBox* operatingPoint = ControlWithText<QCheckBox>(limits, "Operating Point");
    QCheckBox* accumulate = ControlWithText<QCheckBox>(limits, "Accumulate Plots");
    ASSERT_TRUE(operatingPoint && accumulate);
    ASSERT_TRUE(operatingPoint->isChecked());
    user.Click(operatingPoint, QPoint(6, operatingPoint->height() / 2));
    user.Click(accumulate, QPoint(6, accumulate->height() / 2));
    ASSERT_FALSE(operatingPoint->isChecked());
    ASSERT_TRUE(accumulate->isChecked());
    // Back to the schematic's window (the plot window is the active one),
    // then save.
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    // The edits marked the circuit changed: it can be reverted to its file.
    EXPECT_TRUE(user.FindMenuItem("File", "Revert").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  const std::string after = ReadWholeFile(file);
  EXPECT_NE(Section(after, "[Transient]", "").find("OperPoint=False"), std::string::npos) << after;
  EXPECT_NE(Section(after, "[Limits]", "Analysis=Transient").find("Accumulate Plots=True"),
            std::string::npos);
}

}  // namespace
}  // namespace orvx::testing
