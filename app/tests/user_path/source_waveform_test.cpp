// A SPICE source's waveform tabs as a user reaches them: a double click on
// V1 of an open schematic shows its Pulse page; fields typed there, a tab
// switched and switched back, a preset button clicked and a value saved as
// a preset reach VALUE, the saved file and the settings file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/attributes.h"

namespace orvx::testing {
namespace {

class SourceWaveformPath : public UserPathFixture {
 protected:
  // V1's body: its box's middle is on its labels, the body stands on the
  // line through its anchor.
  static bool FindV1(UserPath& user, CCirWindowView** view, QPoint* at) {
    if (!FindPartOnScreen(user, "rc_lowpass_schematic", "V1", view, at)) return false;
    CCirDoc* doc = (*view)->Document();
    for (CNode* n = doc->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || std::string(GetAttributeText(item, kAttrIdPart)) != "V1") continue;
      const int pane = (*view)->Model().currentPane;
      const CircuitPage* page = doc->circuit.GetCurrentPageOfView(pane);
      at->setX((*view)->PaneArea(pane).left + item->x - page->scrollX[pane]);
    }
    return true;
  }
  static bool InDialog(UserPath& user, CCirWindowView* view, QPoint at, const std::function<void(QWidget*)>& step) {
    bool done = false;
    WhenShown shown("VSpice", [&](QWidget* window) {
      step(window);
      done = true;
    });
    user.DoubleClick(view, at);
    return user.WaitUntil([&] { return done && !DialogTitled("VSpice"); });
  }
  // The field of the shown page, typed over as a user does, then left.
  static void TypeInto(QWidget* page, int id, const char* text) {
    auto* field = page->findChild<QLineEdit*>(QString::number(id));
    if (!field) {
      ADD_FAILURE() << "no field " << id;
      return;
    }
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    if (*text)
      QTest::keyClicks(field, text);
    else
      QTest::keyClick(field, Qt::Key_Delete);
  }
  static void ClickTab(QTabWidget* tabs, int tab) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
  }
};

TEST_F(SourceWaveformPath, PulseFieldsBuildTheValueAndEveryTabRemembersIts) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindV1(user, &view, &at));
    QString opened, labels;
    ASSERT_TRUE(InDialog(user, view, at, [&](QWidget* window) {
      auto* tabs = window->findChild<QTabWidget*>("1370");
      if (!tabs || !tabs->isVisible()) {
        ADD_FAILURE() << "no waveform tabs";
        window->close();
        return;
      }
      opened = tabs->tabText(tabs->currentIndex());
      QWidget* pulse = tabs->currentWidget();
      labels = pulse->findChild<QLabel*>("3041")->text() + pulse->findChild<QLabel*>("3042")->text();
      TypeInto(pulse, 3036, "0");
      TypeInto(pulse, 3032, "1");
      TypeInto(pulse, 3034, "0");
      TypeInto(pulse, 3048, "0");
      TypeInto(pulse, 3049, "5");
      TypeInto(pulse, 3050, "");
      TypeInto(pulse, 3051, "10n");
      for (int id = 3052; id <= 3054; ++id) TypeInto(pulse, id, "");
      TypeInto(pulse, 3036, "0");
      // Sin and back: the Pulse value comes back from its Saved_ attribute.
      ClickTab(tabs, 2);
      ClickTab(tabs, 1);
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(opened, "Pulse");
    EXPECT_EQ(labels, "V1V2");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("VALUE\r\nV=DC 0 AC 1 0 Pulse 0 5 0 10n\r\n"), std::string::npos)
        << saved.substr(saved.find("VALUE"), 60);
    EXPECT_NE(saved.find("Saved_Pulse\r\nV=DC 0 AC 1 0 Pulse 0 5 0 10n\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Saved_Sin\r\nV=DC 0 AC 1 0 Sin 0 1 1meg"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

// An Exp preset button puts its value in; the value saved as a preset of
// the Exp tab shows as a new button and goes to the settings file.
TEST_F(SourceWaveformPath, PresetButtonsAndSavePreset) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindV1(user, &view, &at));
    QString damped, mine;
    ASSERT_TRUE(InDialog(user, view, at, [&](QWidget* window) {
      auto* tabs = window->findChild<QTabWidget*>("1370");
      if (!tabs) {
        window->close();
        return;
      }
      ClickTab(tabs, 3);
      QWidget* exp = tabs->currentWidget();
      auto* button = exp->findChild<QPushButton*>("1373");
      if (!button || !button->isVisible()) {
        ADD_FAILURE() << "no Fast button";
        window->close();
        return;
      }
      damped = button->text();
      QTest::mouseClick(button, Qt::LeftButton);
      TypeInto(exp, 3049, "2");
      TypeInto(exp, 3036, "0");
      bool named = false;
      WhenShown naming("Save Settings", [&](QWidget* dialog) {
        if (auto* name = dialog->findChild<QLineEdit*>("1711")) {
          name->selectAll();
          QTest::keyClicks(name, "Mine");
        }
        QTest::mouseClick(Named<QPushButton>(dialog, "OK"), Qt::LeftButton);
        named = true;
      });
      QTest::mouseClick(window->findChild<QPushButton*>("1614"), Qt::LeftButton);
      user.WaitUntil([&] { return named && !DialogTitled("Save Settings"); });
      for (QPushButton* b : exp->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == "Mine") mine = b->text();
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    }));
    EXPECT_EQ(damped, "Fast");
    EXPECT_EQ(mine, "Mine");
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("VALUE\r\nV=DC 0 AC 1 0 Exp 0 2 100n 10n 500n 10n\r\n"), std::string::npos)
        << saved.substr(saved.find("VALUE"), 60);
  });
  EXPECT_EQ(status, 0);
  const std::string settings = ReadWholeFile(dir_.Path("orvx.dat"));
  EXPECT_NE(settings.find("V.Exp.Setting.3=\"DC 0 AC 1 0 Exp 0 2 100n 10n 500n 10n\""), std::string::npos);
}

}  // namespace
}  // namespace orvx::testing
