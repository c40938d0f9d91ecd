// Built-in English texts of the string ids that the error services own; a
// registered string table (core/services) takes precedence over these.
#pragma once

#include <string_view>

namespace orvx {

struct BuiltInString {
  int id;
  std::string_view text;
};

extern const BuiltInString kErrorStrings[];
extern const int kErrorStringCount;

}  // namespace orvx
