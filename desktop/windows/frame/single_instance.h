// One main instance per user and desktop, through a local socket that only
// the user can reach: a second start with "/UseCurrentExe" hands its
// arguments to the running instance and ends; without the switch it runs
// on as a full instance that is not the first (no settings written).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace orvx {

// The socket path of the user's instance: in the user's runtime folder
// (XDG_RUNTIME_DIR, else the temporary folder) and named with the user id,
// so that two users never meet. key sets another name (tests).
std::string InstanceSocketPath(const std::string& key = std::string());

class SingleInstance : public QObject {
 public:
  using HandOverHandler = std::function<void(const std::vector<std::string>&)>;
  explicit SingleInstance(std::string socketPath = InstanceSocketPath());
  ~SingleInstance() override;

  // Decides once at start-up. arguments: the program's arguments without
  // its own name. 1 go on with start-up, 0 the arguments were handed over
  // (or only the activation was asked) and the program ends.
  int FirstInstance(const std::vector<std::string>& arguments);
  bool IsFirst() const { return first_; }
  // Called in the UI thread for each hand-over received.
  void SetHandOverHandler(HandOverHandler handler) { handler_ = std::move(handler); }

 private:
  void Listen();
  void Accept();
  std::string path_;
  bool first_ = true;
  HandOverHandler handler_;
  std::unique_ptr<QLocalServer> server_;
};

// The user id of the process at the other end of a connected local socket
// (-1 when the system does not tell).
long PeerUserId(QLocalSocket& socket);

}  // namespace orvx
