// What a user does in the desktop, through the program's own start-up,
// menus and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "app/tests/user_path/user_path.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class UserPathTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  // A copy of an example in the scratch folder, the program's root there.
  std::string Example(const std::string& name) {
    dir_.Write(name, ReadWholeFile(std::string(ORVX_EXAMPLES) + "/" + name));
    return dir_.Path(name);
  }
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

TEST_F(UserPathTest, DeleteUndoRedoAndSaveFromTheMenus) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    // Greyed while there is nothing to take back, never blank.
    const UserPath::MenuEntry nothing = user.FindMenuItem("Edit", "Can't Undo");
    EXPECT_TRUE(nothing.found && !nothing.enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    const UserPath::MenuEntry undo = user.FindMenuItem("Edit", "Undo Delete");
    EXPECT_TRUE(undo.found && undo.enabled) << undo.text;
    EXPECT_NE(undo.text.find("\tCtrl+Z"), std::string::npos) << undo.text;
    ASSERT_TRUE(user.ChooseMenu("Edit", "Undo Delete"));
    ASSERT_TRUE(user.ChooseMenu("Edit", "Redo Delete"));
    EXPECT_TRUE(user.FindMenuItem("Edit", "Undo Delete").enabled);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_LT(ReadWholeFile(file).size(), original.size());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
