// Each line of the input as the Y text of a plot row: the comment cut off,
// the list expanded into items, each item squeezed and compared with the
// line before, and the line as a plot-number and a range text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/files/string_lists.h"
#include "engine/names/bracket_lists.h"
#include "fuzz/fuzz_root.h"
#include "plots/curves/expression_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string previous;
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t to = input.find('\n', from);
    if (to == std::string::npos) to = input.size();
    std::string line = input.substr(from, to - from);
    from = to + 1;
    char plotNumber[4] = {};
    std::strncpy(plotNumber, line.c_str(), 3);
    BlankLeadingZero(plotNumber);
    IsAutomaticRangeText(line);
    std::string text = line;
    StripExpressionComment(text);
    CachedStringList list;
    ExpandBracketText(nullptr, text, list, true);
    if (list.items.size() > static_cast<std::size_t>(kMaxBracketListItems)) __builtin_trap();
    for (std::string& item : list.items) {
      SqueezeExpressionText(item);
      CompareExpressionText(item, previous);
      CompareExpressionText(previous, item);
    }
    previous = line;
  }
  return 0;
}
