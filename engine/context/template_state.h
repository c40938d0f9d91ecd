// What the template scanner keeps in a context: the cursor over the text it
// reads and the templates it cut last. The scan itself and the cursor's
// steps are engine/spice/template_scanner.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;

// Longest template; longer ones are cut.
inline constexpr std::size_t kTemplateBufferSize = 400;
// Restarts of a repeat group that consume nothing before the scan stops.
inline constexpr int kTemplateRestartGuard = 3;

// A cursor over the template or the text: the current token and where the
// next one starts. Tokens: a word, one of ",=()[]<>", a directive ("%" and a
// letter or "*"), else a field; ";" ends the stream.
struct TemplateCursor {
  enum Action { kRestore = 1, kSet = 2, kNext = 4, kPeek = 8 };
  std::string text;
  std::size_t start = 0;  // of the current token
  std::size_t end = 0;    // after it
  bool isText = false;    // fields are read as SPICE fields
  bool field = false;     // the current token was cut as a SPICE field

  // Sets the cursor to position (kSet), moves to the next token (kNext) or
  // answers the character after the token (kPeek, as the first character
  // of the returned view). Returns the current token ("" at the end).
  std::string_view Step(CThread* context, std::size_t position, int actions);
  std::string_view Token() const { return std::string_view(text).substr(start, end - start); }
};

// A template cut into its tokens once, so that a scan moves through it by
// index: restarting a repeat group or skipping an optional group does not
// read the template's characters again.
struct TemplateTokens {
  enum Kind : std::uint8_t { kOther, kDirective, kSkipDirective, kComma, kEquals, kOpen, kClose, kRepeat, kRepeatEnd };
  struct Token {
    std::uint16_t start = 0, end = 0;
    Kind kind = kOther;
    // Where skipping the rest of an optional group from this token stops:
    // the "]" that closes it, or the token count when none does.
    std::uint16_t groupEnd = 0;
    // Value directives ("%*" not counted) before this token.
    std::uint16_t directivesBefore = 0;
  };
  std::string text;  // cut to kTemplateBufferSize - 1 characters
  std::vector<Token> tokens;
  std::uint16_t directives = 0;  // in the whole template

  void Cut(std::string_view pattern);
  std::string_view Text(std::size_t i) const {
    return i < tokens.size() ? std::string_view(text).substr(tokens[i].start, tokens[i].end - tokens[i].start)
                             : std::string_view();
  }
};

// The templates a context scanned last, by their text.
class TemplateTokenCache {
 public:
  const TemplateTokens& Get(std::string_view pattern);

 private:
  static constexpr std::size_t kSlots = 8;
  TemplateTokens slots_[kSlots];
  std::size_t used_ = 0, next_ = 0;
};

}  // namespace orvx
