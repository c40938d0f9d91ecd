// The operating-point methods of an analysis: Ctrl+Shift+O while the
// analysis is shown opens their dialog, its order is the one the circuit
// file keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class OPMethodsUserPathTest : public UserPathFixture {};

TEST_F(OPMethodsUserPathTest, TheMethodsDialogOpensOnTheAnalysisAndItsOrderIsSaved) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  bool seen = false;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    // The dialog is modal: moved from a timer while the key's command waits
    // for it. The first method (Newton-Raphson) goes down one place.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || dialog->windowTitle() != "Operating Point Methods") return;
      poll.stop();
      seen = true;
      QPushButton* down = ControlWithText<QPushButton>(dialog, "Down");
      QPushButton* ok = ControlWithText<QPushButton>(dialog, "OK");
      if (!down || !ok) {
        dialog->close();
        return;
      }
      QTest::mouseClick(down, Qt::LeftButton);
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll.start(20);
    user.Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return seen && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(user.ChooseMenu("Windows", "1 " + file));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    user.Pump(100);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(seen) << "Ctrl+Shift+O opened no methods dialog";
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(
      saved.find(
          "[OPMethods]\r\nAnalysis=Transient\r\nSource Stepping=0,0\r\nStandard Newton-Raphson=0,0\r\n"),
      std::string::npos)
      << saved.substr(saved.find("[OPMethods]") == std::string::npos ? 0 : saved.find("[OPMethods]"));
}

}  // namespace
}  // namespace orvx::testing
