#include "core/text/char_class.h"

namespace orvx {

// Spot checks that the compile-time tables hold what the readers rely on.
static_assert(char_class_detail::kTables.classes[0] ==
              (CC_END_OR_OPEN | CC_DELIM | CC_DELIM_SPACE | CC_NUL | CC_TOKEN_BREAK));
static_assert(char_class_detail::kTables.classes[200] == CC_PRINT);

void InitCharClasses() {}

}  // namespace orvx
