#include "desktop/windows/frame/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/log/verbose_log.h"
#include "core/str/str.h"
#include "shell/main_window/command_line_handover.h"

namespace orvx {

namespace {

constexpr int kConnectWaitMs = 500;
constexpr int kWriteWaitMs = 2000;
constexpr int kReadWaitMs = 5000;

bool HasSwitch(const std::vector<std::string>& arguments, std::string_view name) {
  for (const std::string& argument : arguments)
    if (str_equal_nocase(argument, name)) return true;
  return false;
}

}  // namespace

std::string InstanceSocketPath(const std::string& key) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
  const std::string name = key.empty() ? "orvx11-" + std::to_string(::getuid()) : key;
  return (folder + "/").toStdString() + name;
}

long PeerUserId(QLocalSocket& socket) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

SingleInstance::SingleInstance(std::string socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

int SingleInstance::FirstInstance(const std::vector<std::string>& arguments) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path_));
  // A running instance counts only when it is the same user's.
  const bool found =
      socket.waitForConnected(kConnectWaitMs) && PeerUserId(socket) == static_cast<long>(::getuid());
  if (found && VerboseLevel()) VerboseLog("a:FirstInstance Found %s\n", path_.c_str());
  if (!HasSwitch(arguments, "/UseCurrentExe")) {
    first_ = !found;
    if (found) {
      socket.disconnectFromServer();
    } else {
      Listen();
    }
    return 1;
  }
  if (!found) {
    Listen();
    return 1;
  }
  // An empty command line only asks for the activation.
  std::optional<std::string> message = EncodeHandOver(arguments);
  if (!message) message = EncodeHandOver({});
  socket.write(message->data(), static_cast<qint64>(message->size()));
  socket.waitForBytesWritten(kWriteWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteWaitMs);
  return 0;
}

void SingleInstance::Listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(path_);
  if (!server_->listen(name)) {
    // A socket left behind by an instance that ended: nobody answered on it.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
      if (VerboseLevel()) VerboseLog("FirstInstance listen failed %s\n", path_.c_str());
      server_.reset();
      return;
    }
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (PeerUserId(*socket) != static_cast<long>(::getuid())) {
      socket->abort();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    auto finish = [this, socket, buffer, done](bool timedOut) {
      if (*done) return;
      bool needMore = false;
      auto arguments = DecodeHandOver(
          std::string_view(buffer->constData(), static_cast<std::size_t>(buffer->size())), &needMore);
      if (!arguments && needMore && !timedOut) return;
      *done = true;
      socket->abort();
      if (arguments && handler_) handler_(*arguments);
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, finish] {
      *buffer += socket->readAll();
      finish(false);
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [finish] { finish(true); });
    QTimer::singleShot(kReadWaitMs, socket, [finish] { finish(true); });
  }
}

}  // namespace orvx
