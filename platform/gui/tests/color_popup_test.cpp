#include "platform/gui/color_popup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPoint>
#include <QTimer>
#include <functional>

#include "platform/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ColorPopupTest : public QtAppTest {
 protected:
  // Opens the popup as the colour buttons do and lets `user` act on it
  // once it shows.
  static bool Show(ColorValue* colour, const std::function<void(QWidget*)>& user) {
    QTimer::singleShot(0, [user] {
      if (QWidget* popup = QApplication::activePopupWidget()) user(popup);
    });
    return ShowLineEffectsPopup(nullptr, colour, kColorPopupTextColour, QPoint(100, 100));
  }
  static void Click(QWidget* popup, int id) {
    auto* control = popup->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(control, nullptr) << id;
    control->click();
  }
};

TEST_F(ColorPopupTest, ASwatchOrNoneIsChosenAndClosesThePopup) {
  const Palette palette = ProgramPalette();
  for (const int index : {0, 9, 63}) {
    ColorValue colour = 0x123456;
    EXPECT_TRUE(Show(&colour, [index](QWidget* p) { Click(p, kColorPopupFirstSwatch + index); }));
    EXPECT_EQ(colour, palette[static_cast<std::size_t>(index)]) << index;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  ColorValue colour = palette[3];
  EXPECT_TRUE(Show(&colour, [](QWidget* p) { Click(p, kColorPopupNone); }));
  EXPECT_EQ(colour, ColorNone);
}

TEST_F(ColorPopupTest, ClosingWithoutAChoiceKeepsTheColourAndMarksTheCurrentOne) {
  const Palette palette = ProgramPalette();
  ColorValue colour = palette[5];
  bool marked = false;
  EXPECT_FALSE(Show(&colour, [&](QWidget* p) {
    auto* current = p->findChild<QAbstractButton*>(QString::number(kColorPopupFirstSwatch + 5));
    marked = current && current->isChecked();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p, &escape);
  }));
  EXPECT_TRUE(marked);
  EXPECT_EQ(colour, palette[5]);
}

}  // namespace
}  // namespace orvx
