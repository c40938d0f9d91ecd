// Each line of the input split by the netlist tokenizer (with and without
// comments and the wider name characters, tokens inserted and replaced), and
// read as a .PATH statement: parsed, added to the search lists and the
// resulting folder lists split item by item. No folder is walked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "core/files/search_paths.h"
#include "core/text/token_line.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  TokenLine tokens;
  int lineNumber = 0;
  while (std::getline(input, line) && lineNumber < 1000) {
    ++lineNumber;
    const int options = lineNumber & (kTokenSkipComments | kTokenAnyNameChar);
    if (tokens.Split(line.c_str(), options) == 0) {
      const int count = tokens.Count();
      for (int i = 0; i <= count; ++i) tokens.Token(i);
      tokens.InsertToken(count / 2, line.c_str());
      tokens.SetToken(count + 1, "X");
      tokens.Token(count + 1);
    }
    SplitLine(tokens, line.c_str(), lineNumber & 1);

    std::string folders, group;
    int kind = -1;
    MatchDotPathKeyword(line);
    ParseDotPath(line, folders, kind, &group);
    SplitFolderList(folders);
    std::string item;
    // Every item moves the position on; a reader that did not would hang here.
    for (std::size_t at = 0; at < folders.size();) at = NextPathItem(item, folders, at);
    AddDotPathStatement(nullptr, line);
    for (const int searched : {0, 1, 2, 5}) SearchPathsOfKind(searched);
    if (!group.empty()) SearchPathsOfKind(6, group.c_str());
  }
  ClearDotPathAdditions();
  return 0;
}
