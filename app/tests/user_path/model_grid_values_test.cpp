// The attribute dialog's model grid as a user types into it: a value is
// read as the circuit would read it, and one that the parameter's rules
// refuse is told in a message while its field shows the stored value
// again, so the saved statement keeps it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/tests/file_test_util.h"
#include "engine/spice/model_statement.h"

namespace orvx::testing {
namespace {

class ModelGridValuesPath : public UserPathFixture {};

TEST_F(ModelGridValuesPath, ARefusedValueIsToldAndTheFieldShowsTheStoredOne) {
  const std::string file = Example("diode_rectifier_schematic.cir");
  const int is = ModelParamIndexExact(kModelD, "IS");
  ASSERT_GE(is, 0);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "diode_rectifier_schematic", "D1", &view, &at));
    std::string shownAfter, acceptedShows;
    WhenShown dialog("Diode", [&](QWidget* window) {
      auto* field = window->findChild<QLineEdit*>(QString::number(2000 + is));
      ASSERT_NE(field, nullptr);
      const auto type = [&](const QString& keys) {
        window->activateWindow();
        user.Pump();
        user.Click(field, field->rect().center());
        field->setFocus();
        field->selectAll();
        for (QChar c : keys) user.Key(static_cast<Qt::Key>(c.unicode()));
        user.Key(Qt::Key_Tab);
      };
      // A negative saturation current: told, and the field is as it was.
      user.AnswerDialog("Orvane", "OK");
      type("{0-1}");
      shownAfter = field->text().toStdString();
      // A value the rules accept stays as typed.
      type("{2*2}N");
      acceptedShows = field->text().toStdString();
      auto* ok = Named<QPushButton>(window, "OK");
      user.Click(ok, ok->rect().center());
    });
    user.DoubleClick(view, at);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    bool told = false;
    for (const std::string& m : user.MessagesSeen())
      told = told || m.find("IS must be 0 or greater") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(shownAfter, "2.5N");
    EXPECT_EQ(acceptedShows, "{2*2}n");  // the keys type small letters
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(saved.find("IS=-1"), std::string::npos);
    EXPECT_NE(saved.find(".MODEL DRECT D (IS={2*2}n N=1.75"), std::string::npos)
        << saved.substr(saved.find("[Text Area]"), 300);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
