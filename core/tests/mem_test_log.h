// Test fixture for the out-of-memory paths: the verbose log at level 1 in a
// fresh temporary folder, and the routine names of its "out of mem" lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/log/verbose_log.h"
#include "core/mem/mem.h"

namespace orvx {

class OutOfMemoryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvx_mem_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    SetVerboseLogFolder(folder_);
    SetVerboseLevel(1);
  }
  void TearDown() override {
    FailNextHeapCalls(0);
    SetVerboseLevel(0);
    FreeEmergencyReserve();
    std::filesystem::remove_all(folder_);
  }

  // Routine names of the "out of mem in <name> <path> <line>" lines, in
  // order; the path of the heap layer and the string library is "str".
  std::vector<std::string> LoggedRoutines() {
    std::vector<std::string> names;
    std::ifstream in(VerboseLogPath());
    const std::string prefix = "out of mem in ";
    for (std::string line; std::getline(in, line);) {
      auto at = line.find(prefix);
      if (at == std::string::npos) continue;
      std::string rest = line.substr(at + prefix.size());
      auto lineSep = rest.rfind(' ');
      auto pathSep = rest.rfind(' ', lineSep - 1);
      EXPECT_EQ(rest.substr(pathSep + 1, lineSep - pathSep - 1), "str") << line;
      EXPECT_GT(std::stoi(rest.substr(lineSep + 1)), 0) << line;
      names.push_back(rest.substr(0, pathSep));
    }
    return names;
  }
  // The same, and the log is emptied.
  std::vector<std::string> TakeLoggedRoutines() {
    std::vector<std::string> names = LoggedRoutines();
    std::filesystem::remove(VerboseLogPath());
    return names;
  }
  bool LogIsEmpty() { return !std::filesystem::exists(VerboseLogPath()); }

  std::string folder_;
};

}  // namespace orvx
