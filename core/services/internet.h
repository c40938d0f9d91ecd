// The program's HTTP client, in the shape the update checker asks for: a
// GET request opened on a URL, its status code and content length, then the
// body read in pieces. The window layer registers the real client (over
// TLS); the headless default connects nowhere, so batch runs and tests never
// reach a network unless they install a client of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// Status notifications while a request is opened (the text: the host name
// or address concerned).
enum class InternetStatus { kResolving, kResolved, kConnecting, kConnected, kRedirect };

struct InternetOptions {
  std::string agent;
  // Every wait (connect, handshake, each read) is bounded by this.
  int timeoutMs = 20000;
  // Polled between the steps and while waiting; non-zero stops the request.
  const std::atomic<int>* abort = nullptr;
  // Called on the thread that opens the request.
  std::function<void(InternetStatus status, const std::string& text)> status;
};

// What failed when a request could not be opened: the session (no client or
// an unusable URL), the connection or the sending of the request, or the
// answer's status line.
enum class InternetFailure { kNone, kOpen, kConnect, kStatus };

class IInternetRequest {
 public:
  virtual ~IInternetRequest() = default;
  virtual int StatusCode() const = 0;
  // The announced length of the body, -1 when the answer gives none.
  virtual std::int64_t ContentLength() const = 0;
  // Up to size bytes of the body: the count, 0 at its end, -1 on an error
  // (ErrorText says which).
  virtual long long Read(char* buffer, std::size_t size) = 0;
  virtual std::string ErrorText() const = 0;
};

class IInternet {
 public:
  virtual ~IInternet() = default;
  // Sends a GET for the URL and reads the answer's head. Null on failure,
  // with what failed and a text for the user.
  virtual std::unique_ptr<IInternetRequest> OpenUrl(const std::string& url, const InternetOptions& options,
                                                    InternetFailure& failure, std::string& errorText) = 0;
};

// The registered client; null restores the headless default (every request
// fails with kOpen).
IInternet& Internet();
void SetInternet(IInternet* client);

// A URL taken apart: "http" or "https", the host, the port (the scheme's
// default when none is given) and the object path (at least "/").
struct InternetUrl {
  std::string scheme, host, path;
  int port = 0;
  bool secure = false;
};
// False for anything but an http or https URL with a host, a port in 1 to
// 65535 and no user name or password in it (credentials never travel in a
// URL).
bool SplitInternetUrl(std::string_view url, InternetUrl& out);
// The addresses a host name resolves to, as numeric texts ("127.0.0.1",
// "::1"); false when it resolves to none. The system's resolver unless a
// test installs its own (an empty resolver puts the system's back), so that
// tests never ask a name server.
using HostResolver = std::function<bool(const std::string& host, std::vector<std::string>& addresses)>;
void SetHostResolver(HostResolver resolver);
bool ResolveHost(const std::string& host, std::vector<std::string>& addresses);
// True for a numeric address of the loopback interface: 127.0.0.0/8, ::1
// and the IPv4-mapped form of the former.
bool IsLoopbackAddress(std::string_view address);
// True when the host is this machine: a loopback address, or a name all of
// whose resolved addresses are loopback ones (a name is never judged by its
// spelling). The addresses checked go to *addresses, so that the caller
// connects to those and not to what a second lookup might give.
bool IsLoopbackHost(std::string_view host, std::vector<std::string>* addresses = nullptr);

}  // namespace orvx
