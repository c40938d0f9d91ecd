// Reading a parameter text (a VALUE attribute, the rest of a SPICE device
// line) against a template in the manner of scanf: keywords, punctuation,
// optional "[...]" and repeating "<...>" groups, and one output per
// directive whether or not its value is present.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace orvx {

class CThread;
struct DrawingItem;

// Output of "%s": the text, its value and 1 (evaluated) or 2 (kept as text).
struct TemplateValue {
  std::string text;
  double value = 0;
  int kind = 0;
};
// Output of "%t": the value and its given mark.
struct GivenValue {
  double value = 0;
  int given = 0;
};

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

  // Sets the cursor to position (kSet), moves to the next token (kNext) or
  // answers the character after the token (kPeek, as the first character
  // of the returned view). Returns the current token ("" at the end).
  std::string_view Step(CThread* context, std::size_t position, int actions);
  std::string_view Token() const { return std::string_view(text).substr(start, end - start); }
};

// 0 when the text matched (also for an empty text); 15055 after a message
// (11902, 11904, 11900) with the part as place; 15002 when substitution ran
// out of memory. outputs: int* for %d (and flag keywords), double* for %f
// and %g, TemplateValue* for %s, GivenValue* for %t.
int ScanByTemplate(CThread* context, const char* text, const char* pattern, DrawingItem* part,
                   std::span<void* const> outputs);
inline int ScanByTemplate(CThread* context, const char* text, const char* pattern, DrawingItem* part,
                          std::initializer_list<void*> outputs) {
  return ScanByTemplate(context, text, pattern, part,
                        std::span<void* const>(outputs.begin(), outputs.size()));
}

}  // namespace orvx
