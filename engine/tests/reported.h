// Whether a recorded message (dialog or error window) holds a text.
#pragma once

#include <string_view>

#include "core/services/test_doubles.h"

namespace orvx::testing_support {

inline bool Reported(const doubles::RecordingReportHost& host, std::string_view part) {
  for (const auto& m : host.dialogs)
    if (m.text.find(part) != std::string::npos || m.formattedText.find(part) != std::string::npos)
      return true;
  for (const auto& e : host.errorWindow)
    if (e.text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace orvx::testing_support
