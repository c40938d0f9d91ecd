// Opening text for profile tests: written to a scratch file, then read in
// memory or straight from the stream.
#pragma once

#include <string>

#include "core/profile/profile_file.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {

inline int OpenProfileText(CProfileFile& f, const ScratchFolder& dir, const std::string& text, bool inMemory,
                           const char* name = "p.txt") {
  const std::string path = dir.Write(name, text);
  return inMemory ? f.OpenSourceDefault(path.c_str(), kLoadWithTrailer) : f.OpenInputText(path.c_str());
}

}  // namespace orvx::testing
