// Every message code the program can show has its text: the codes named
// kMsg... in the program's sources and the literal codes handed to
// ReportMessage are walked, and each must give a text through the same
// lookup ReportMessage uses (the program's string table, or the file and
// run-time error texts), so no box ever reads "Unknown error N".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/errors/error_texts.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

using namespace orvx;

namespace {

// kMsg names that are no message texts.
const std::set<std::string> kNotMessages = {
    "kMsgActivateFrame",  // a window event number
    "kMsgRunTimeError",   // carries a stored text, which is shown as it is
};

struct Found {
  std::string where;  // file and name or call
};

std::map<int, Found> MessageCodesOfTheSources() {
  const std::filesystem::path root = std::filesystem::path(ORVX_TEST_DATA) / ".." / ".." / "..";
  const std::regex named(R"(constexpr\s+int\s+(kMsg\w*)\s*=\s*(\d+)\s*;)");
  const std::regex literal(R"re(ReportMessage\([^;]*?"[A-Za-z%]*E[A-Za-z]*",\s*(\d{3,5})\s*[,)])re");
  std::map<int, Found> codes;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (name == "tests" || name == "fuzz" || name.rfind("build", 0) == 0 || name[0] == '.')
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(it->path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const std::string file = std::filesystem::relative(it->path(), root).string();
    for (std::sregex_iterator m(source.begin(), source.end(), named), end; m != end; ++m)
      if (!kNotMessages.count((*m)[1].str())) codes.emplace(std::stoi((*m)[2].str()), Found{file + " " + (*m)[1].str()});
    for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end; ++m)
      codes.emplace(std::stoi((*m)[1].str()), Found{file + " ReportMessage"});
  }
  return codes;
}

}  // namespace

TEST(MessageCodes, EveryCodeTheProgramRaisesHasItsText) {
  ScopedServicesReset reset;
  const std::map<int, Found> codes = MessageCodesOfTheSources();
  // The walk found the sources (the program raises hundreds of codes).
  ASSERT_GT(codes.size(), 100u);
  for (const auto& [code, found] : codes) {
    int number = code;
    std::string text;
    LoadMessageText(text, number, nullptr);
    EXPECT_FALSE(text.empty()) << code << " (" << found.where << ") has no text";
  }
}

TEST(MessageCodes, AChangedFileAsksToReloadWithItsPath) {
  ScopedServicesReset reset;
  for (int code : {13516, 13517}) {
    int number = code;
    std::string text;
    LoadMessageText(text, number, nullptr);
    EXPECT_NE(text.find("%s"), std::string::npos) << code << ": " << text;
    EXPECT_NE(text.find("Reload"), std::string::npos) << code << ": " << text;
  }
}
