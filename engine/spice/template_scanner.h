// Reading a parameter text (a VALUE attribute, the rest of a SPICE device
// line) against a template in the manner of scanf: keywords, punctuation,
// optional "[...]" and repeating "<...>" groups, and one output per
// directive whether or not its value is present.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/context/template_state.h"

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
