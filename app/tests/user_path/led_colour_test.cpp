// An analog LED's type as a user chooses it: a double click on the LED of
// an open schematic, its LED button, a type picked in the LED colour
// dialog (or a new one added there), OK twice and a save that writes the
// part's COLOR and COLOR_REF.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/analog_led_type.h"

namespace orvx::testing {
namespace {

class LedColourPath : public UserPathFixture {
 protected:
  // The RC low pass with a green analog LED D9 beside it.
  std::string WithLed() {
    std::string text = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
    const std::size_t circuit = text.find("[Circuit]");
    const std::size_t comp = text.find("[Comp]");
    if (circuit == std::string::npos || comp == std::string::npos || comp < circuit) return {};
    text.insert(comp,
                "[Comp]\r\nName=LED\r\nPx=400,240\r\n\r\n"
                "[Attr]\r\nON=4,-30,PART\r\nV=D9\r\nStyle=8192\r\n\r\n"
                "[Attr]\r\nON=4,-18,COLOR\r\nV=Green,2.1V,0.015A,.5ohm,20pF\r\nStyle=8192\r\n\r\n"
                "[Attr]\r\nON=4,-6,COLOR_REF\r\nV=#008000\r\n\r\n");
    text.insert(circuit,
                "[compdef]\r\nName=LED\r\nDefinition=ANIMATED ANALOG LED\r\nShape=Resistor\r\nMask=4096\r\n"
                "Label Offset=4,-30,10,10\r\nPinCnt=2\r\nPin=\"Plus\",0,0\r\nPin=\"Minus\",6,0\r\n\r\n");
    dir_.Write("with_led.cir", text);
    return dir_.Path("with_led.cir");
  }
  // The LED circuit opened as a user opens it (its own LED definition goes
  // into import.cmp, told by a message box); the LED's place.
  static bool OpenLed(UserPath& user, const std::string& file, CCirWindowView** view, QPoint* at) {
    if (!user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; })) return false;
    user.AnswerDialogWithText("Open", file, "Open");
    // The box shows only while import.cmp lacks the definition.
    WhenShown told("Orvane", [](QWidget* box) {
      if (auto* ok = Named<QPushButton>(box, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    user.Key(Qt::Key_O, Qt::ControlModifier);
    if (!user.WaitUntil([&] { return user.DialogsAnswered() && user.FindWindow("with_led") != nullptr; }))
      return false;
    return FindPartOnScreen(user, "with_led", "D9", view, at);
  }
  // In the LED's attribute dialog: the LED button clicked and the step
  // run in the LED colour dialog; then OK.
  static bool InLedDialog(UserPath& user, CCirWindowView* view, QPoint at,
                          const std::function<void(QWidget*)>& step) {
    bool done = false;
    WhenShown shown("LED", [&](QWidget* window) {
      auto* button = window->findChild<QPushButton*>("1616");
      if (!button || !button->isVisible()) {
        ADD_FAILURE() << "no LED button";
        window->close();
        done = true;
        return;
      }
      WhenShown colours("LED Colors", [&](QWidget* dialog) {
        step(dialog);
        done = true;
      });
      QTest::mouseClick(button, Qt::LeftButton);
      user.WaitUntil([&] { return done && !DialogTitled("LED Colors"); });
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    user.DoubleClick(view, at);
    return user.WaitUntil([&] { return done && !DialogTitled("LED"); });
  }
};

TEST_F(LedColourPath, PickedTypeBecomesThePartsColour) {
  const std::string file = WithLed();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(Example("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(OpenLed(user, file, &view, &at));
    QString selected;
    int rows = 0;
    ASSERT_TRUE(InLedDialog(user, view, at, [&](QWidget* dialog) {
      auto* list = dialog->findChild<QListWidget*>("3901");
      if (!list) return dialog->close(), void();
      rows = list->count();
      if (list->currentItem()) selected = list->currentItem()->text();
      QListWidgetItem* red = list->findItems("Red,", Qt::MatchStartsWith).value(0);
      if (red) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(red).center());
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(selected, "Green,2.1V,0.015A,.5ohm,20pF");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("COLOR\r\nV=Red,1.7V,0.015A,.5ohm,20pF\r\n"), std::string::npos);
    EXPECT_NE(saved.find("COLOR_REF\r\nV=#FF0000\r\n"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// A type added through Add... (a new type's resistance and capacitance
// filled in) with a comma typed in its name joins the table without it,
// stays there for the settings file, and the part takes it.
TEST_F(LedColourPath, AddedTypeJoinsTheTable) {
  const std::string file = WithLed();
  ASSERT_FALSE(file.empty());
  const int status = UserPath::Run(Arguments(Example("rc_lowpass_schematic.cir")), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(OpenLed(user, file, &view, &at));
    ASSERT_TRUE(InLedDialog(user, view, at, [&](QWidget* dialog) {
      bool added = false;
      WhenShown editor("LED Type", [&](QWidget* item) {
        const auto type = [&](int id, const char* text) {
          if (auto* edit = item->findChild<QLineEdit*>(QString::number(id))) QTest::keyClicks(edit, text);
        };
        type(3951, "Wh,ite");
        type(3952, "3.1V");
        type(3953, "20mA");
        QTest::mouseClick(Named<QPushButton>(item, "OK"), Qt::LeftButton);
        added = true;
      });
      QTest::mouseClick(Named<QPushButton>(dialog, "Add..."), Qt::LeftButton);
      user.WaitUntil([&] { return added && !DialogTitled("LED Type"); });
      auto* list = dialog->findChild<QListWidget*>("3901");
      if (list && list->count() > 0) list->setCurrentRow(list->count() - 1);
      QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
    }));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("COLOR\r\nV=White,3.1V,20mA,.5ohm,20pF\r\n"), std::string::npos)
        << saved.substr(saved.find("COLOR"), 60);
  });
  EXPECT_EQ(status, 0);
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("Type_5=White,3.1V,20mA,.5ohm,20pF,"), std::string::npos);
}

}  // namespace
}  // namespace orvx::testing
