/*
 * Packs a Qt key and its modifiers into one 16-bit code and unpacks it again. Going in, VirtualKey
 * yields the low byte and HotKeyCodeFromQtKey adds the modifier bits; coming back,
 * QtKeyFromHotKeyCode tests the numeric ranges and then scans the same two tables. A pair added to
 * a table therefore affects both directions.
 */
#include "desktop/gui/virtual_keys.h"

namespace orvx {

namespace {

// Several keys may share one vk. The way back takes the first match, so the order of entries
// decides: 0x0D without the extended bit returns Key_Return, and 0xBB returns Key_Equal rather
// than Key_Plus.
struct KeyPair {
  int qt;
  std::uint8_t vk;
};

// Keys whose virtual-key code differs from the character code.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},      {Qt::Key_Enter, 0x0D},     {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},    {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},        {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},       {Qt::Key_Down, 0x28},      {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},      {Qt::Key_Delete, 0x2E},    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},        {Qt::Key_Comma, 0xBC},     {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},      {Qt::Key_Slash, 0xBF},     {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

// The numeric pad (with the keypad modifier).
constexpr KeyPair kPadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Slash, 0x6F}, {Qt::Key_Delete, 0x6E},
};

constexpr std::uint16_t kShift = 0x100, kControl = 0x200, kAlt = 0x400, kExtended = 0x800;

std::uint8_t VirtualKey(int key, bool pad, bool* extended) {
  *extended = false;
  // Pad keys not matched in this block, such as Home, fall through to the common tests and get the
  // code of the ordinary key.
  if (pad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint8_t>(0x60 + (key - Qt::Key_0));
    for (const KeyPair& k : kPadKeys)
      if (k.qt == key) return k.vk;
    if (key == Qt::Key_Enter) {
      *extended = true;
      return 0x0D;
    }
  }
  // Qt numbers these keys by their ASCII characters, which are also their virtual-key codes: Key_A
  // is 0x41 in both.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
    return static_cast<std::uint8_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::uint8_t>(0x70 + (key - Qt::Key_F1));
  for (const KeyPair& k : kNamedKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

}  // namespace

std::uint16_t HotKeyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers) {
  bool extended = false;
  const std::uint8_t vk = VirtualKey(key, modifiers.testFlag(Qt::KeypadModifier), &extended);
  if (vk == 0) return 0;
  std::uint16_t code = vk;
  if (modifiers.testFlag(Qt::ShiftModifier)) code |= kShift;
  if (modifiers.testFlag(Qt::ControlModifier)) code |= kControl;
  if (modifiers.testFlag(Qt::AltModifier)) code |= kAlt;
  // Return and pad Enter share 0x0D, and this bit tells them apart: Ctrl with pad Enter gives 0x0D
  // + 0x200 + 0x800 = 0xA0D.
  if (extended) code |= kExtended;
  return code;
}

void QtKeyFromHotKeyCode(std::uint16_t code, int* key, Qt::KeyboardModifiers* modifiers) {
  const int vk = code & 0xFF;
  Qt::KeyboardModifiers m;
  if (code & kShift) m |= Qt::ShiftModifier;
  if (code & kControl) m |= Qt::ControlModifier;
  if (code & kAlt) m |= Qt::AltModifier;
  int k = 0;
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) {
    k = vk;
  } else if (vk >= 0x70 && vk <= 0x87) {
    k = Qt::Key_F1 + (vk - 0x70);
  } else if (vk >= 0x60 && vk <= 0x69) {
    k = Qt::Key_0 + (vk - 0x60);
    m |= Qt::KeypadModifier;
  } else if (vk == 0x0D && (code & kExtended)) {
    k = Qt::Key_Enter;
    m |= Qt::KeypadModifier;
  } else {
    // A non-zero k marks the key as found, so later duplicates are passed over: 0x6E becomes
    // Key_Period with the keypad modifier, not Key_Delete.
    for (const KeyPair& p : kPadKeys)
      if (p.vk == vk && !k) {
        k = p.qt;
        m |= Qt::KeypadModifier;
      }
    for (const KeyPair& p : kNamedKeys)
      if (p.vk == vk && !k) k = p.qt;
  }
  if (key) *key = k;
  if (modifiers) *modifiers = m;
}

}  // namespace orvx
