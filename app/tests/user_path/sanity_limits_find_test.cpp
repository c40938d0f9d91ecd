// The model parameter limits as a user opens them from the Options menu:
// Find... asks for a parameter by name and brings its row into view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/tests/user_path/user_path_fixture.h"
#include "catalog/model_types.h"
#include "desktop/windows/tools/sanity_limits_dlg.h"

namespace orvx::testing {
namespace {

class SanityLimitsFindTest : public UserPathFixture {};

TEST_F(SanityLimitsFindTest, FindBringsTheParameterNamedIntoView) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    std::string wanted;
    int top = -1, wantedRow = -1;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* limits = dynamic_cast<CSanityLimitsDlg*>(w);
        if (!limits || !limits->isVisible()) continue;
        timer->stop();
        timer->deleteLater();
        // The last parameter of the type shown, out of view at first.
        const int type = limits->ShownType();
        const int last = limits->Shown().back();
        char name[64];
        GetModelParamName(name, sizeof name, type, last);
        wanted = name;
        wantedRow = static_cast<int>(limits->Shown().size()) - 1;
        user.AnswerDialogWithText("Find Model Parameter", wanted, "OK");
        auto* find = ControlWithText<QPushButton>(limits, "Find...");
        if (find) user.Click(find, find->rect().center());
        user.Pump(100);
        top = limits->TopRow();
        limits->reject();
        return;
      }
    });
    timer->start();
    ASSERT_TRUE(user.ChooseMenu("Options", "Model Parameter Limits..."));
    ASSERT_FALSE(wanted.empty());
    EXPECT_TRUE(user.DialogsAnswered());
    EXPECT_GT(top, 0);
    EXPECT_LE(top, wantedRow);
    EXPECT_GT(top + kLimitsRows, wantedRow);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
