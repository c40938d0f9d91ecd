// The attribute dialog as a user reaches it: a double click on a part of
// an open schematic, a new value typed over the selected one, OK and a
// save that writes it; Cancel, also after go-to steps, leaves the file as it was.
// Models, stimuli and the device plot are in attribute_dialog_*_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/user_path/attribute_dialog_fixture.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/device_plot_dlg.h"

namespace orvx::testing {
namespace {

TEST_F(AttributeDialogPath, DoubleClickTypeOkAndSaveWritesTheValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    // The dialog opens on the value row, its text selected: typing replaces it.
    user.AnswerDialogWithKeys("Resistor", "4k7", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("ON=4,-14,RESISTANCE\r\nV=4k7\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("\nV=1k\r\n"), std::string::npos);
    // One undo step takes the edit back.
    EXPECT_EQ(user.FindMenuItem("Edit", "Undo Attribute Change").found, true);
  });
  EXPECT_EQ(status, 0);
}

// "Change..." gives the typed value to the other resistor, whose part
// takes it when the dialogs are closed with OK; the file has both.
TEST_F(AttributeDialogPath, ChangeGivesTheValueToTheOtherResistor) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "4k7", "Change...");
    user.AnswerDialogStep("Change RESISTANCE Attribute To 4k7", "", "Select All");
    user.AnswerDialog("Change RESISTANCE Attribute To 4k7", "OK");
    user.AnswerDialog("Resistor", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("\nV=1k\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("\nV=3k\r\n"), std::string::npos);
    std::size_t count = 0;
    for (std::size_t p = saved.find("RESISTANCE\r\nV=4k7\r\n"); p != std::string::npos;
         p = saved.find("RESISTANCE\r\nV=4k7\r\n", p + 1))
      ++count;
    EXPECT_EQ(count, 2u);
  });
  EXPECT_EQ(status, 0);
}

// ">" writes R1 back and moves the dialog on to RL; OK writes RL.
TEST_F(AttributeDialogPath, NextPartOfTheTypeTakesItsOwnValue) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "10k", ">");
    user.AnswerDialogWithKeys("Resistor", "20k", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    const std::size_t r1 = saved.find("V=R1\r\n"), rl = saved.find("V=RL\r\n");
    ASSERT_NE(r1, std::string::npos);
    ASSERT_NE(rl, std::string::npos);
    EXPECT_EQ(saved.find("RESISTANCE\r\nV=10k\r\n", r1), saved.find("RESISTANCE\r\nV=", r1));
    EXPECT_EQ(saved.find("RESISTANCE\r\nV=20k\r\n", rl), saved.find("RESISTANCE\r\nV=", rl));
  });
  EXPECT_EQ(status, 0);
}

// "Fit single" asks with the fit's report; OK there puts the
// nearest standard value in (4.64K for 4.66k) and notes the combination;
// OK of the dialog keeps it.
TEST_F(AttributeDialogPath, FitStandardValueAsksThenWritesTheFit) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindR1(user, &view, &at));
    user.AnswerDialogStep("Resistor", "4.66k", "Fit single");
    user.AnswerDialog("", "OK");  // the fit's report
    user.AnswerDialog("Resistor", "OK");
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("V=4.66k"), std::string::npos);
    EXPECT_NE(saved.find("COMBINATION"), std::string::npos);
    EXPECT_NE(saved.find("RESISTANCE\r\nV=4.64K\r\n"), std::string::npos)
        << saved.substr(saved.find("V=R1"), 200);
  });
  EXPECT_EQ(status, 0);
}

// Cancel after typing, and Cancel after two go-to steps that wrote R1 and
// RL back as the dialog moved on (">" to RL, ">" back to R1): the window
// is as it was (unmodified, no undo step), and so is what Save As writes.
TEST_F(AttributeDialogPath, CancelLeavesTheSchematicAsItWas) {
  struct Step {
    const char* keys;
    const char* button;
  };
  const std::vector<std::vector<Step>> cases = {{{"99k", "Cancel"}},
                                                {{"10k", ">"}, {"20k", ">"}, {"30k", "Cancel"}}};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::vector<Step>& steps = cases[c];
    const std::string file = Example("rc_lowpass_schematic.cir");
    const std::string original = ReadWholeFile(file);
    const std::string copy = dir_.Path("copy" + std::to_string(c) + ".cir");
    const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
      CCirWindowView* view = nullptr;
      QPoint at;
      ASSERT_TRUE(FindR1(user, &view, &at));
      for (const Step& step : steps) {
        if (std::string(step.button) == "Cancel")
          user.AnswerDialogWithKeys("Resistor", step.keys, step.button);
        else
          user.AnswerDialogStep("Resistor", step.keys, step.button);
      }
      user.DoubleClick(view, at);
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
      EXPECT_FALSE(view->Document()->modified);
      EXPECT_FALSE(user.FindMenuItem("Edit", "Undo Attribute Change").found);
      user.AnswerDialogWithText("", copy, "Save");
      ASSERT_TRUE(user.ChooseMenu("File", "Save As"));
      ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    });
    EXPECT_EQ(status, 0);
    const std::string written = ReadWholeFile(copy);
    EXPECT_NE(written.find("ON=4,-14,RESISTANCE\r\nV=1k\r\n"), std::string::npos);
    EXPECT_NE(written.find("RESISTANCE\r\nV=3k\r\n"), std::string::npos);
    for (const Step& step : steps) EXPECT_EQ(written.find(step.keys), std::string::npos) << step.keys;
    EXPECT_EQ(ReadWholeFile(file), original);
  }
}

}  // namespace
}  // namespace orvx::testing
