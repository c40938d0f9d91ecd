// The standard attribute names: an attribute key below 256 names one of these
// by its index, so files and component-type rows store small numbers instead of
// texts. Names with a leading blank are internal (users cannot type them);
// names ending in a colon are prefixes.
#pragma once

#include <cstdint>

namespace orvx {

// Indexes 1 to 131 are names; 0 is "no attribute".
inline constexpr int kStandardAttributeCount = 131;

// Attribute keys of one or two meanings in the catalog's own rules.
enum StandardAttribute : int64_t {
  kAttrPart = 1,
  kAttrValue = 2,
  kAttrModel = 3,
  kAttrFile = 4,
  kAttrName = 5,
  kAttrTimingModel = 6,
  kAttrIoModel = 7,
};

// Name of standard attribute `index`, or null for 0 and for every key that is
// no standard attribute (132 and above, negative).
const char* StandardAttributeName(int64_t index);

}  // namespace orvx
