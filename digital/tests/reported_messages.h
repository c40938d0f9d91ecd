// Reports the digital readers make, caught for tests: every message text
// carries its own number, so the last one tells which message it was.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx::testing {

class NumberedStrings final : public IStringTable {
 public:
  std::string GetString(int id) override { return "%EE" + std::to_string(id) + ":%s|%s|%s"; }
};

// The number of the last message in the error window; 0 when none.
inline int LastMessageNumber(const doubles::RecordingReportHost& host) {
  if (host.errorWindow.empty()) return 0;
  const std::string& text = host.errorWindow.back().text;
  for (std::size_t at = text.find('E'); at != std::string::npos; at = text.find('E', at + 1))
    if (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])))
      return std::atoi(text.c_str() + at + 1);
  return -1;
}

}  // namespace orvx::testing
