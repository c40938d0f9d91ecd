// The fixture of the user-path tests: one application for the test
// program, a scratch folder that is the program's root, and the examples
// copied into it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {

class UserPathFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  // A copy of an example in the scratch folder.
  std::string Example(const std::string& name) {
    dir_.Write(name, ReadWholeFile(std::string(ORVX_EXAMPLES) + "/" + name));
    return dir_.Path(name);
  }
  // The command line that opens the file with the scratch folder as root.
  std::vector<std::string> Arguments(const std::string& file) {
    std::string root = dir_.Path("");
    if (root.back() == '/') root.pop_back();
    return {"/ROOT:" + root, "/NOLOGO", file};
  }
  ScratchFolder dir_;

 private:
  static inline int argc_ = 1;
  static inline char name_[] = "ov11_user_path_tests";
  static inline char* argv_[] = {name_, nullptr};
  static inline QApplication* app_ = nullptr;
};

}  // namespace orvx::testing
