/*
 * Clipboard access goes through one replaceable pointer, with an in-process store used while it is
 * null. The two helper functions call ClipboardText() anew each time, so a newly registered
 * clipboard takes effect at the next call. The pointer is not owned here: the registered object
 * must outlive its registration.
 */
#include "core/services/clipboard_text.h"

#include <cstring>
#include <optional>

namespace orvx {

namespace {

class InProcessClipboard : public IClipboardText {
 public:
  bool ReadText(std::string* out) override {
    if (!text_) return false;
    *out = *text_;
    return true;
  }
  bool WriteText(std::string_view text) override {
    text_ = std::string(text);
    return true;
  }

 private:
  // Unset until the first write, which keeps "nothing copied yet" apart from a copied empty text.
  std::optional<std::string> text_;
};

IClipboardText* g_clipboard = nullptr;

}  // namespace

IClipboardText& ClipboardText() {
  static InProcessClipboard headless;
  return g_clipboard ? *g_clipboard : headless;
}

void SetClipboardText(IClipboardText* clipboard) { g_clipboard = clipboard; }

void GetClipboardText(std::string* out) {
  out->clear();
  // A local receives the text so that a failed read cannot leave partial content in *out.
  std::string text;
  if (ClipboardText().ReadText(&text)) *out = std::move(text);
}

void CopyTextToClipboard(const char* text, std::size_t length) {
  if (!text) return;
  // The block holds at most length characters and ends at the first zero.
  std::size_t n = ::strnlen(text, length);
  ClipboardText().WriteText(std::string_view(text, n));
}

}  // namespace orvx
