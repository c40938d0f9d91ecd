// Opening text for profile tests: written to a scratch file, then read in
// memory or straight from the stream; and section handlers run over text in
// memory (what one writes, and one reading a section body that the next
// section ends).
#pragma once

#include <cstdint>
#include <string>

#include "core/profile/profile_file.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {

inline int OpenProfileText(CProfileFile& f, const ScratchFolder& dir, const std::string& text, bool inMemory,
                           const char* name = "p.txt") {
  const std::string path = dir.Write(name, text);
  return inMemory ? f.OpenSourceDefault(path.c_str(), kLoadWithTrailer) : f.OpenInputText(path.c_str());
}

template <typename Handler>
std::string WrittenBy(Handler handler, bool colorsAsHex = true) {
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  f.mode = 1;
  f.colorsAsHex = colorsAsHex;
  handler(f);
  return text;
}

template <typename Handler>
int ReadBy(Handler handler, const std::string& body, std::uint32_t version, bool skip = false) {
  CProfileFile f;
  EXPECT_EQ(f.OpenMemoryText(body + "[Next]\r\n"), 0);
  f.version = version;
  f.skipFlag = skip;
  return handler(f);
}

}  // namespace orvx::testing
