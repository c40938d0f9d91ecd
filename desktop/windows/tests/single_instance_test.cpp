// Two processes on one private socket: the test program starts itself as
// the second instance.
#include "desktop/windows/frame/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include "desktop/gui/tests/qt_test_app.h"
#include "shell/main_window/command_line_handover.h"

namespace orvx {
namespace {

constexpr const char* kChildSocket = "ORVX_TEST_INSTANCE_SOCKET";

// The second instance, run only inside the child process: its exit code
// says what FirstInstance decided (10 + result, 20 more when not first).
TEST(SingleInstanceChild, SecondStart) {
  const QString path = qEnvironmentVariable(kChildSocket);
  if (path.isEmpty()) GTEST_SKIP() << "runs as the second process of SingleInstanceTest";
  int argc = 1;
  char name[] = "child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<std::string> args;
  for (const QString& a : qEnvironmentVariable("ORVX_TEST_INSTANCE_ARGS").split('|', Qt::SkipEmptyParts))
    args.push_back(a.toStdString());
  SingleInstance instance(path.toStdString());
  const int result = instance.FirstInstance(args);
  std::fflush(nullptr);
  ::_exit(10 + result + (instance.IsFirst() ? 0 : 20));
}

class SingleInstanceTest : public QtAppTest {
 protected:
  std::string path = InstanceSocketPath("orvx-test-" + std::to_string(::getpid()));

  // Runs the second process with the arguments; the first keeps serving
  // its events meanwhile.
  int RunSecond(const QString& args) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildSocket, QString::fromStdString(path));
    env.insert("ORVX_TEST_INSTANCE_ARGS", args);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.SecondStart"});
    EXPECT_TRUE(child.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (child.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      child.waitForFinished(10);
    }
    return child.exitCode();
  }
  void ServeFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
};

TEST_F(SingleInstanceTest, SecondStartHandsOverOrRunsAsMinion) {
  SingleInstance first(path);
  std::vector<std::vector<std::string>> received;
  first.SetHandOverHandler([&](const std::vector<std::string>& args) { received.push_back(args); });
  ASSERT_EQ(first.FirstInstance({}), 1);
  EXPECT_TRUE(first.IsFirst());

  // With the switch: handed over, the second process ends (result 0).
  EXPECT_EQ(RunSecond("/UseCurrentExe|my file.cir|/T"), 10);
  ServeFor(200);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::vector<std::string>{"/UseCurrentExe", "my file.cir", "/T"}));

  // Without it: a full instance that is not the first.
  EXPECT_EQ(RunSecond("b.cir"), 31);
  ServeFor(100);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(SingleInstanceTest, NoRunningInstanceMeansFirstAndBadPeersAreIgnored) {
  // "/UseCurrentExe" with nobody listening starts as the first instance.
  EXPECT_EQ(RunSecond("/UseCurrentExe|a.cir"), 11);

  SingleInstance first(path);
  std::vector<std::vector<std::string>> received;
  first.SetHandOverHandler([&](const std::vector<std::string>& args) { received.push_back(args); });
  ASSERT_EQ(first.FirstInstance({}), 1);
  // Bytes that are no hand-over are dropped without effect.
  QLocalSocket bad;
  bad.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(bad.waitForConnected(1000));
  EXPECT_EQ(PeerUserId(bad), static_cast<long>(::getuid()));
  bad.write("rm -rf /\n");
  bad.waitForBytesWritten(1000);
  ServeFor(200);
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace orvx
