// A text of the program's string table as a string ("" when it has none).
#pragma once

#include <string>

#include "core/resources/resource_texts.h"

namespace orvx {

inline std::string ResourceText(int id) {
  char buffer[1000];
  LoadResText(buffer, sizeof buffer, id);
  return buffer;
}

}  // namespace orvx
