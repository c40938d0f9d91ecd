// Helpers of the library file tests.
#pragma once

#include <string>

namespace orvx::testing {

// The text with every bare line feed made CR LF, as library files are written.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

}  // namespace orvx::testing
