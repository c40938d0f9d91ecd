// Colours as a user picks them: the attribute dialog's Color button opens
// the colour popup under it, a swatch colours the part and Default gives it
// back its default (both seen in the saved file); the preferences' rainbow
// page deletes and recolours entries from its list and colour grid, and the
// styles page's Cancel takes a new style away again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "core/profile/palette.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/prefs/rainbow_colors.h"
#include "shell/prefs/text_styles.h"
#include "shell/settings/settings_file.h"

namespace orvx::testing {
namespace {

constexpr int kRedSwatch = 19800 + 9;  // #FF0000 in the palette
constexpr int kDefaultButton = 19800 + 66;

class ColourChooserPath : public UserPathFixture {};

// Clicks the control of the popup once it shows.
void WhenPopupShows(int id) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, id] {
    QWidget* popup = QApplication::activePopupWidget();
    auto* button = popup ? popup->findChild<QAbstractButton*>(QString::number(id)) : nullptr;
    if (!button || !button->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    QTest::mouseClick(button, Qt::LeftButton);
  });
  poll->start(10);
}

void ClickId(QWidget* window, int id) {
  if (auto* button = window->findChild<QAbstractButton*>(QString::number(id)))
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(ColourChooserPath, TheColorButtonsPopupColoursAPartAndGivesItsDefaultBack) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    for (const int choice : {kRedSwatch, kDefaultButton}) {
      bool done = false, popupHadDefault = false;
      WhenShown dialog("Resistor", [&](QWidget* d) {
        auto* colour = d->findChild<QPushButton*>("1368");
        ASSERT_NE(colour, nullptr);
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
          if (QWidget* popup = QApplication::activePopupWidget()) {
            popupHadDefault = popup->findChild<QAbstractButton*>(QString::number(kDefaultButton)) != nullptr;
            poll->stop();
            poll->deleteLater();
          }
        });
        poll->start(5);
        WhenPopupShows(choice);
        user.Click(colour, colour->rect().center());  // returns once the popup closed
        if (QPushButton* ok = Named<QPushButton>(d, "OK")) ok->click();
        done = true;
      });
      user.DoubleClick(view, at);
      ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Resistor"); }));
      EXPECT_TRUE(popupHadDefault);
      ASSERT_TRUE(user.ChooseMenu("File", "Save"));
      const std::string saved = ReadWholeFile(file);
      if (choice == kRedSwatch)
        EXPECT_NE(saved.find("\r\nColor=#FF0000\r\n"), std::string::npos);
      else
        EXPECT_EQ(saved.find("\r\nColor="), std::string::npos);  // the default is not written
    }
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ColourChooserPath, TheRainbowPageDeletesAndRecoloursEntriesAndCancelKeepsTheStyles) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    ResetRainbowColors();
    const ColorValue second = RainbowColors()[1];
    bool done = false;
    WhenShown prefs("Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Rainbow Colors");
      auto* list = sheet->findChild<QListWidget*>("2305");
      ASSERT_NE(list, nullptr);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(0)).center());
      ClickId(sheet, 2304);  // Delete: the old second entry is now the first
      ClickId(sheet, kRedSwatch);
      QApplication::processEvents();  // the grid's choice reaches the page
      EXPECT_EQ(list->item(0)->text(), "ff");
      ClickId(sheet, 1);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Preferences"); }));
    const std::vector<ColorValue> rainbow = RainbowColors();
    ASSERT_EQ(rainbow.size(), 63u);
    EXPECT_EQ(rainbow[0], 0x0000FFu);
    EXPECT_NE(second, 0x0000FFu);
    // The settings file keeps the list at once.
    const std::string settings = ReadWholeFile(Settings().path);
    const std::size_t section = settings.find("[Rainbow]");
    ASSERT_NE(section, std::string::npos) << Settings().path;
    const std::size_t end = settings.find("\n[", section + 1);
    const std::string lines =
        settings.substr(section, end == std::string::npos ? std::string::npos : end - section);
    int count = 0;
    for (std::size_t at = lines.find("\nColor="); at != std::string::npos;
         at = lines.find("\nColor=", at + 1))
      ++count;
    EXPECT_EQ(count, 63);
    EXPECT_NE(lines.find("\nColor=#FF0000"), std::string::npos);

    // New on the styles page, then Cancel: the list is as it was.
    ResetTextStyles();
    done = false;
    WhenShown again("Preferences", [&](QWidget* sheet) {
      ChooseSheetPage(user, sheet, "Styles");
      ClickId(sheet, 10201);
      EXPECT_EQ(TextStyles().size(), 10u);
      EXPECT_EQ(TextStyles().back().name, "New Style");
      ClickId(sheet, 2);
      done = true;
    });
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Preferences"); }));
    ASSERT_EQ(TextStyles().size(), 9u);
    EXPECT_EQ(TextStyles()[0].name, "Normal");
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
