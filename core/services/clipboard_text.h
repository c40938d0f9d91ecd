// Plain text on the system clipboard. The window layer registers the real
// clipboard; the headless default keeps the text in the process so that
// copy and paste work in batch runs and tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvx {

class IClipboardText {
 public:
  virtual ~IClipboardText() = default;
  // The clipboard's text; false when it cannot be opened or holds none.
  virtual bool ReadText(std::string* out) = 0;
  // Replaces the clipboard's contents with the text; false when it cannot
  // be opened.
  virtual bool WriteText(std::string_view text) = 0;
};

// The registered clipboard; null restores the headless default.
IClipboardText& ClipboardText();
void SetClipboardText(IClipboardText* clipboard);

// Empties the string, then fills it with the clipboard's text when there is
// any.
void GetClipboardText(std::string* out);
// Places at most length characters of the text (up to its terminator) on
// the clipboard.
void CopyTextToClipboard(const char* text, std::size_t length);

}  // namespace orvx
