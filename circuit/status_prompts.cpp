/*
 * Maps the cursor's place to a prompt id by fixed precedence: a nonzero control id settles the
 * result, then the splitter, then the page kind.
 */
#include "circuit/status_prompts.h"

namespace orvx {

int StatusPromptFor(const PromptPlace& p) {
  const bool tabPart = p.controlPart >= 2 && p.controlPart <= 5;
  // Part 3 gives 19200 + 3 - 2 = 19201; parts outside 2 to 5 give 12450.
  if (p.control >= 12450 && p.control <= 12453) return tabPart ? 19200 + p.controlPart - 2 : 12450;
  if (p.control >= 12454 && p.control <= 12457) return tabPart ? 19204 + p.controlPart - 2 : 12454;
  if (p.control == 101) return 17886;
  if (p.control >= 12382 && p.control <= 12389) return 17894;
  if (p.control != 0) return 0;
  if (p.onSplitter) return 17889;
  switch (p.pageKind) {
    case kPageKindText: return 17884;
    case kPageKindInfo: return 17885;
    case kPageKindSchematic:
      if (p.liveDisplay) return p.animatedSelected ? 17901 : p.dynamicAc ? 17913 : 17914;
      return p.probing ? 17910 : 17887;
    default: return 0;
  }
}

}  // namespace orvx
