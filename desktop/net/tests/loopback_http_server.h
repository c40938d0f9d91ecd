// A small HTTP server of the tests on the loopback interface: one thread,
// one answer per connection, from a table of paths. Answers may announce a
// length they do not send, come in chunks or carry no length at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvx::testing {

struct HttpAnswer {
  int status = 200;
  std::string body;
  long long announced = -2;  // -2: the body's length; -1: no length
  bool chunked = false;
};

// Serve runs on thread_ while the test calls Set and Requests on its own thread, so answers_ and
// requests_ are touched under mutex_ and stop_ is atomic. listen_ and port_ are set before the
// thread starts.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname reads it back for Base.
    address.sin_port = 0;
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listen_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    // The join comes before the close, because Serve goes on using listen_ until it sees stop_.
    thread_.join();
    close(listen_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Set(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // The 20 ms limit lets the loop see stop_ even when no client comes.
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept(listen_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }
  void Answer(int client) {
    std::string head;
    char c = 0;
    while (head.find("\r\n\r\n") == std::string::npos && recv(client, &c, 1, 0) == 1) head.push_back(c);
    const std::size_t first = head.find(' '), second = head.find(' ', first + 1);
    // In "GET /a HTTP/1.1" the blanks are at 3 and 6, so substr(4, 2) gives "/a".
    const std::string path = first == std::string::npos ? "" : head.substr(first + 1, second - first - 1);
    HttpAnswer answer{404, "not here"};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the answer is sent, so a test that has read the answer finds its request
      // here.
      requests_.push_back(head);
      auto found = answers_.find(path);
      // Copied, so that the lock is not held while the answer goes out.
      if (found != answers_.end()) answer = found->second;
    }
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nConnection: close\r\n";
    if (answer.chunked) {
      out += "Transfer-Encoding: chunked\r\n\r\n";
      // A body of 5000 bytes makes seven pieces of 700 and one of 100.
      for (std::size_t at = 0; at < answer.body.size(); at += 700) {
        const std::string piece = answer.body.substr(at, 700);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
      }
      out += "0\r\n\r\n";
    } else {
      const long long length =
          answer.announced == -2 ? static_cast<long long>(answer.body.size()) : answer.announced;
      if (length >= 0) out += "Content-Length: " + std::to_string(length) + "\r\n";
      out += "\r\n" + answer.body;
    }
    std::size_t sent = 0;
    while (sent < out.size()) {
      // With MSG_NOSIGNAL a client that has gone away gives an error here instead of a SIGPIPE,
      // which would end the test program.
      const ssize_t n = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, HttpAnswer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace orvx::testing
