// A hand-over message from another process, and a language catalogue's
// head: decoded, the arguments made into a command line and encoded again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/main_window/command_line_handover.h"
#include "shell/main_window/language_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool needMore = false;
  if (auto arguments = DecodeHandOver(bytes, &needMore)) {
    if (!EncodeHandOver(*arguments) || *EncodeHandOver(*arguments) != bytes) __builtin_trap();
    std::string line = CommandLineFromArguments(*arguments);
    (void)line;
  }
  LanguageDllInfo info;
  const std::string text(bytes);
  CheckLanguageDll(info, &text);
  std::string words(bytes.substr(0, 4096));
  ColourSpellingIf(true, words);
  return 0;
}
