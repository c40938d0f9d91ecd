// Files other parts of the program write for the user (numeric output,
// reports, exported models) open in their windows in the running desktop.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/services/services.h"

namespace orvx::testing {
namespace {

class WrittenFilesOpenTest : public UserPathFixture {};

TEST_F(WrittenFilesOpenTest, AWrittenReportOpensInATextWindowAndIsActive) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string report = dir_.Write("rc_report.txt", "Report\r\nR1 1k\r\n");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    EXPECT_EQ(Services::DocumentFiles().OpenDocumentByPath(report, 0x10), 0);
    QWidget* opened = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (opened = user.FindWindow("rc_report.txt")) != nullptr; }));
    auto* frame = qobject_cast<QMdiSubWindow*>(opened);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame);
    // A file that is not there opens nothing and says so.
    user.AnswerDialog("", "OK");
    EXPECT_NE(Services::DocumentFiles().OpenDocumentByPath(dir_.Path("missing.txt"), 0x10), 0);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
