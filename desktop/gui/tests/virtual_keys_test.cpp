/*
 * Each row is checked in both directions: a Qt key with its modifiers gives a stored 16-bit code,
 * and that code gives the same key and modifiers back. The high byte adds 1 for Shift, 2 for
 * Control and 4 for Alt, so Ctrl+C is 0x0200 + 0x43 = 0x0243.
 */
#include "desktop/gui/virtual_keys.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(VirtualKeys, QtKeysBecomeStoredCodesAndBack) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    // The keypad Enter carries 8 in the high byte, while the keypad 5 has a low byte of its own,
    // 0x65.
    std::uint16_t code;
  } kCases[] = {
      {Qt::Key_C, Qt::ControlModifier, 0x0243},
      {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 0x0722},
      {Qt::Key_Pause, Qt::NoModifier, 0x0013},
      {Qt::Key_F3, Qt::NoModifier, 0x0072},
      {Qt::Key_5, Qt::KeypadModifier, 0x0065},
      {Qt::Key_Asterisk, Qt::KeypadModifier, 0x006A},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x080D},
      {Qt::Key_Delete, Qt::NoModifier, 0x002E},
      {Qt::Key_BracketLeft, Qt::AltModifier, 0x04DB},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HotKeyCodeFromQtKey(c.key, c.modifiers), c.code) << c.key;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QtKeyFromHotKeyCode(c.code, &key, &modifiers);
    EXPECT_EQ(key, c.key) << c.code;
    EXPECT_EQ(modifiers, c.modifiers) << c.code;
  }
  // A modifier pressed alone, or a key without a code such as é, gives 0.
  EXPECT_EQ(HotKeyCodeFromQtKey(Qt::Key_Control, Qt::ControlModifier), 0);
  EXPECT_EQ(HotKeyCodeFromQtKey(Qt::Key_Eacute, Qt::NoModifier), 0);
}

}  // namespace
}  // namespace orvx
