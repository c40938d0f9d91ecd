// Whether a reported or written text holds a piece: what the reader and
// generation tests ask of message and statement texts.
#pragma once

#include <string>

namespace orvx::testing_support {

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace orvx::testing_support
