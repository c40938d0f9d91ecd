// Whether a reported or written text holds a piece: what the reader and
// generation tests ask of message and statement texts.
#pragma once

#include <string>

#include "core/resources/string_table.h"

namespace orvx::testing_support {

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The message text of an id, as the error window shows it (mark removed,
// cut before its first placeholder).
inline std::string MessageStem(int id) {
  std::string text(ProgramString(id));
  if (text.rfind("%E", 0) == 0 || text.rfind("%W", 0) == 0) text.erase(0, 2);
  return text.substr(0, text.find('%'));
}

}  // namespace orvx::testing_support
