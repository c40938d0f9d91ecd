// Stored rich text (RTF) read into its plain text and character formats,
// then plain ranges chosen by the first bytes replaced and the result read
// again: the plain text must come out with the replacement in place. The
// formats, written again, must read back the same, and so must the
// paragraphs, line breaks, wide characters and embedded groups.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/rich_text.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size < 2) return 0;
  const std::size_t a = data[0], b = data[1];
  const std::string rtf(reinterpret_cast<const char*>(data + 2), size - 2);
  RichText text;
  if (!text.Load(rtf)) return 0;
  const std::string before = text.Plain();
  if (text.Formats().size() != before.size()) __builtin_trap();
  if (before.find('\r') == std::string::npos) {
    RichText written;
    if (!written.Load(WriteRichText(before, text.Formats(), {}, {})) || written.Plain() != before ||
        written.Formats() != text.Formats())
      __builtin_trap();
    // With what the text holds besides: its paragraphs, line breaks, wide
    // characters and embedded groups come back as they were.
    std::vector<std::string> fonts;
    RichExtras extras = text.Extras();
    RichText kept;
    if (!kept.Load(WriteRichText(before, text.Formats(), {}, fonts, &extras)) || kept.Plain() != before ||
        kept.Formats() != text.Formats() || kept.Extras().paragraphs != extras.paragraphs ||
        kept.Extras().lineBreaks != extras.lineBreaks || kept.Extras().unicode != extras.unicode ||
        kept.Extras().embeds.size() != extras.embeds.size())
      __builtin_trap();
  }
  // A text without any shown character (all of it in a table, say) has no
  // place where new text would show.
  if (before.empty()) return 0;
  const std::size_t start = std::min(a, before.size());
  const std::size_t end = std::min(std::max(start, b), before.size());
  text.Replace(start, end, "x{1}\\");
  const std::string expected = before.substr(0, start) + "x{1}\\" + before.substr(end);
  RichText again;
  if (!again.Load(text.Rtf()) || again.Plain() != expected) __builtin_trap();
  return 0;
}
