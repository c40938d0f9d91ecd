// The system clipboard's plain text for the core clipboard service. Texts
// cross as the program's 8-bit bytes; line ends are left as they are (the
// readers make them CR LF).
#pragma once

#include <string>
#include <string_view>

#include "core/services/clipboard_text.h"

namespace orvx {

class QtClipboardText : public IClipboardText {
 public:
  bool ReadText(std::string* out) override;
  bool WriteText(std::string_view text) override;
};

}  // namespace orvx
