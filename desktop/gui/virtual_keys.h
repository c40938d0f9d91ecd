// Keys as the settings files store them: a virtual-key code in the low byte
// and the modifier bits above it (0x100 Shift, 0x200 Ctrl, 0x400 Alt, 0x800
// an extended key). The window layer turns the keys it is given into these
// codes to match shortcuts, and back to show and edit them.
#pragma once

#include <Qt>
#include <cstdint>

namespace orvx {

// The stored code of a key with its modifiers; 0 when the key has no
// virtual-key code (a lone modifier, or a key the codes do not name).
std::uint16_t HotKeyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers);
// The key and modifiers of a stored code (key 0 when the code names none).
void QtKeyFromHotKeyCode(std::uint16_t code, int* key, Qt::KeyboardModifiers* modifiers);

}  // namespace orvx
