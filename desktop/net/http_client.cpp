/*
 * Performs one blocking HTTP GET on a Qt socket and hands back an object from which the caller
 * pulls the body. OpenUrl checks the address, picks a proxy, connects, sends the request and lets
 * the new HttpRequest parse the answer's head; from then on that object owns the socket. The head
 * decides how the body is framed (chunked, counted or until close), and Read follows that
 * decision, so ReadHead has to succeed before Read is called. Waits are cut into short slices,
 * between which the abort flag and the timeout are looked at.
 */
#include "desktop/net/http_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvx {

namespace {

// Upper bound of one blocking socket call. The loops recheck the abort flag and the timeout
// between slices, so a cancel is noticed after a slice or two and not after the whole timeout.
constexpr int kWaitSliceMs = 100;

bool Aborted(const InternetOptions& options) { return options.abort && options.abort->load() != 0; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The result is a view into the caller's text and must not outlive it. A CR is dropped at the end
// only.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// One answer being read, in one of three framings: chunked_ with chunkLeft_ bytes to go in the
// current chunk, remaining_ counting down from the announced length, or remaining_ at -1 for a
// body that ends with the connection. done_ makes the end stick, so later reads give 0 without
// touching the socket.
class HttpRequest : public IInternetRequest {
 public:
  // Takes over a connected socket whose request has already gone out. The abort flag is kept by
  // pointer, so it must outlive this object.
  HttpRequest(std::unique_ptr<QTcpSocket> socket, const InternetOptions& options)
      : socket_(std::move(socket)), timeoutMs_(options.timeoutMs), abort_(options.abort) {}

  ~HttpRequest() override {
    if (socket_) socket_->abort();
  }

  int StatusCode() const override { return status_; }
  std::int64_t ContentLength() const override { return contentLength_; }
  std::string ErrorText() const override { return error_; }

  // Reads the status line and the header fields. False with the error text.
  bool ReadHead() {
    std::string line;
    bool first = true;
    // Runs on over all lines of the head, so kMaxHttpHeadBytes limits the head as a whole.
    std::size_t headBytes = 0;
    for (;;) {
      if (!ReadLine(line, headBytes)) return false;
      if (first) {
        first = false;
        // "HTTP/1.x NNN reason"
        if (line.compare(0, 5, "HTTP/") != 0) return Fail("The server's answer is not HTTP.");
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return Fail("The server's answer has no status.");
        const char* begin = line.data() + blank + 1;
        auto [end, error] = std::from_chars(begin, line.data() + line.size(), status_);
        // The number must take exactly three characters: "HTTP/1.1 200 OK" gives 200, while "20"
        // and "2000" are turned down.
        if (error != std::errc() || end - begin != 3) return Fail("The server's answer has no status.");
        continue;
      }
      if (line.empty()) break;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = Lower(Trim(std::string_view(line).substr(0, colon)));
      const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
      if (name == "content-length") {
        std::int64_t length = -1;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value has to be a number: "12x" stops before the end and "-5" is below zero,
        // and both fail the request.
        if (error != std::errc() || end != value.data() + value.size() || length < 0)
          return Fail("The server's answer has a bad content length.");
        contentLength_ = length;
      } else if (name == "transfer-encoding") {
        chunked_ = Lower(value).find("chunked") != std::string::npos;
      }
    }
    // A chunked body's own framing decides where it ends.
    if (chunked_) contentLength_ = -1;
    // Read counts remaining_ down, while contentLength_ keeps the announced value for the caller.
    remaining_ = contentLength_;
    return true;
  }

  // Gives a positive count, 0 at the end of the body, or -1 on an error with its text in error_. A
  // count below size does not mean the end: one call returns what the socket has, and no more than
  // the rest of the current chunk.
  long long Read(char* buffer, std::size_t size) override {
    if (size == 0 || done_) return 0;
    if (chunked_) {
      if (chunkLeft_ == 0) {
        std::string line;
        std::size_t bytes = 0;
        if (!ReadLine(line, bytes)) return -1;
        // No blank line stands before the first chunk, so the second ReadLine runs only when the
        // first came back empty.
        if (line.empty() && !ReadLine(line, bytes)) return -1;  // the CR LF after the last chunk
        std::uint64_t length = 0;
        // An extension after a semicolon is cut off: "2bc;x=1" leaves "2bc", which is 700 in hex.
        // Without a semicolon substr keeps the whole line.
        const std::string_view digits = Trim(std::string_view(line).substr(0, line.find(';')));
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length, 16);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
          Fail("The server's answer has a bad chunk.");
          return -1;
        }
        if (length == 0) {
          done_ = true;
          return 0;
        }
        chunkLeft_ = length;
      }
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunkLeft_));
      const long long got = ReadSome(buffer, want);
      if (got > 0) chunkLeft_ -= static_cast<std::uint64_t>(got);
      // Inside a chunk a closed connection is an error; in the two other framings it ends the
      // body.
      if (got == 0) {
        Fail("The connection closed inside the answer.");
        return -1;
      }
      return got;
    }
    std::size_t want = size;
    if (remaining_ >= 0) {
      if (remaining_ == 0) {
        done_ = true;
        return 0;
      }
      want = static_cast<std::size_t>(std::min<std::int64_t>(remaining_, static_cast<std::int64_t>(size)));
    }
    const long long got = ReadSome(buffer, want);
    // The test for remaining_ above 0 keeps the -1 of an unknown length from being counted down.
    if (got > 0 && remaining_ > 0) remaining_ -= got;
    // A close before the announced length ends here too, without an error text. The caller finds
    // the shortfall by comparing what it got with ContentLength.
    if (got == 0) done_ = true;
    return got;
  }

 private:
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  // Waits for bytes to read; false on timeout, abort or a closed socket with
  // nothing buffered.
  bool WaitReadable() {
    // Started anew for each wait, so the timeout limits the silence between bytes and not the
    // whole transfer.
    QElapsedTimer timer;
    timer.start();
    // Buffered bytes are tested first, so data that came in before the server closed is still
    // delivered.
    while (socket_->bytesAvailable() == 0) {
      if (abort_ && abort_->load() != 0) return Fail("Cancelled.");
      // No error text is set here: the caller decides whether a close at this point is the end of
      // the body or a failure.
      if (socket_->state() != QAbstractSocket::ConnectedState) return false;
      if (timer.elapsed() > timeoutMs_) return Fail("The server did not answer in time.");
      socket_->waitForReadyRead(kWaitSliceMs);
    }
    return true;
  }

  // Some body bytes: the count, 0 when the connection closed, -1 on an error.
  long long ReadSome(char* buffer, std::size_t size) {
    if (!WaitReadable()) {
      if (!error_.empty()) return -1;
      return 0;
    }
    const qint64 got = socket_->read(buffer, static_cast<qint64>(size));
    if (got < 0) {
      Fail(socket_->errorString().toStdString());
      return -1;
    }
    return got;
  }

  // Reads up to LF and strips a CR before it. It goes byte by byte so that nothing beyond the line
  // is taken and the body stays for ReadSome.
  bool ReadLine(std::string& line, std::size_t& headBytes) {
    line.clear();
    for (;;) {
      if (!WaitReadable()) {
        if (error_.empty()) Fail("The connection closed inside the answer's head.");
        return false;
      }
      char c = 0;
      if (socket_->read(&c, 1) != 1) return Fail(socket_->errorString().toStdString());
      if (++headBytes > kMaxHttpHeadBytes) return Fail("The server's answer head is too long.");
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line.push_back(c);
    }
  }

  std::unique_ptr<QTcpSocket> socket_;
  int timeoutMs_;
  const std::atomic<int>* abort_;
  int status_ = 0;
  std::int64_t contentLength_ = -1;
  std::int64_t remaining_ = -1;
  bool chunked_ = false;
  // At 0 a chunk's size line comes next.
  std::uint64_t chunkLeft_ = 0;
  bool done_ = false;
  std::string error_;
};

// Waits for the socket to reach the state; false on timeout or abort.
template <typename Ready>
bool WaitFor(QTcpSocket& socket, const InternetOptions& options, Ready ready, std::string& errorText) {
  QElapsedTimer timer;
  timer.start();
  while (!ready()) {
    if (Aborted(options)) {
      errorText = "Cancelled.";
      return false;
    }
    // A socket that has not failed reports UnknownSocketError, so an unconnected one with another
    // error has given up and waiting longer is pointless.
    if (socket.state() == QAbstractSocket::UnconnectedState &&
        socket.error() != QAbstractSocket::UnknownSocketError) {
      errorText = socket.errorString().toStdString();
      return false;
    }
    if (timer.elapsed() > options.timeoutMs) {
      errorText = "The server did not answer in time.";
      return false;
    }
    socket.waitForConnected(kWaitSliceMs);
    if (auto* ssl = dynamic_cast<QSslSocket*>(&socket)) ssl->waitForEncrypted(kWaitSliceMs);
  }
  return true;
}

}  // namespace

// Returns null on failure: kOpen for an address that is not accepted or missing TLS, kConnect for
// trouble up to the sending of the request, a cancel included, kStatus for a head that cannot be
// read. An answer such as 404 is no failure here; StatusCode tells it.
std::unique_ptr<IInternetRequest> HttpClient::OpenUrl(const std::string& url, const InternetOptions& options,
                                                      InternetFailure& failure, std::string& errorText) {
  failure = InternetFailure::kNone;
  errorText.clear();
  InternetUrl parts;
  if (!SplitInternetUrl(url, parts)) {
    failure = InternetFailure::kOpen;
    errorText = "The address is not a usable http or https URL.";
    return nullptr;
  }
  // Plain http only to this machine: every address the name resolves to is
  // a loopback one, and the connection goes to those very addresses.
  std::vector<std::string> loopbackAddresses;
  const bool loopback = IsLoopbackHost(parts.host, &loopbackAddresses);
  if (!parts.secure && !loopback) {
    failure = InternetFailure::kOpen;
    errorText = "Only https addresses are used, except for this machine's own server.";
    return nullptr;
  }
  if (parts.secure && !QSslSocket::supportsSsl()) {
    failure = InternetFailure::kOpen;
    errorText = "No TLS library is available for https.";
    return nullptr;
  }
  auto notify = [&](InternetStatus status, const std::string& text) {
    if (options.status) options.status(status, text);
  };
  if (Aborted(options)) {
    failure = InternetFailure::kConnect;
    errorText = "Cancelled.";
    return nullptr;
  }
  // The system's proxy settings (http_proxy, https_proxy, no_proxy), never
  // for this machine's own server.
  QNetworkProxy proxy(QNetworkProxy::NoProxy);
  if (!loopback) {
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QString::fromStdString(url))));
    if (!proxies.isEmpty()) proxy = proxies.front();
  }
  notify(InternetStatus::kResolving, parts.host);
  // An address needs no lookup; this machine's names were looked up above.
  QHostAddress target(QString::fromStdString(loopback ? loopbackAddresses.front() : parts.host));
  if (target.isNull()) {
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(parts.host));
    if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty()) {
      target = info.addresses().front();
    } else if (proxy.type() == QNetworkProxy::NoProxy) {
      // Without a proxy an unresolved name ends the request; with one it goes on under the host
      // name.
      failure = InternetFailure::kConnect;
      errorText = info.errorString().toStdString();
      return nullptr;
    }
  }
  // Through a proxy the name may only be known to the proxy.
  const std::string address = target.isNull() ? parts.host : target.toString().toStdString();
  notify(InternetStatus::kResolved, address);
  notify(InternetStatus::kConnecting, address);
  std::unique_ptr<QTcpSocket> socket;
  if (parts.secure) {
    auto ssl = std::make_unique<QSslSocket>();
    ssl->setProxy(proxy);
    ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Connects by name and not by target, so that the certificate is checked against the host in
    // the URL. target only serves the status texts here.
    ssl->connectToHostEncrypted(QString::fromStdString(parts.host), static_cast<quint16>(parts.port));
    QSslSocket* raw = ssl.get();
    socket = std::move(ssl);
    if (!WaitFor(
            *socket, options, [raw] { return raw->isEncrypted(); }, errorText)) {
      failure = InternetFailure::kConnect;
      return nullptr;
    }
  } else {
    // Plain http goes only to the loopback addresses checked, each in turn:
    // a name of this machine may have an IPv6 and an IPv4 address while its
    // server listens on one of them.
    for (std::size_t i = 0; i < loopbackAddresses.size(); ++i) {
      // A new socket for each address, so that nothing of the failed attempt carries over.
      socket = std::make_unique<QTcpSocket>();
      socket->setProxy(proxy);
      socket->connectToHost(QHostAddress(QString::fromStdString(loopbackAddresses[i])),
                            static_cast<quint16>(parts.port));
      QTcpSocket* raw = socket.get();
      errorText.clear();
      if (WaitFor(
              *socket, options, [raw] { return raw->state() == QAbstractSocket::ConnectedState; }, errorText))
        break;
      if (Aborted(options) || i + 1 == loopbackAddresses.size()) {
        failure = InternetFailure::kConnect;
        return nullptr;
      }
    }
  }
  notify(InternetStatus::kConnected, address);
  std::string head = "GET " + parts.path + " HTTP/1.1\r\nHost: " + parts.host;
  if (parts.port != (parts.secure ? 443 : 80)) head += ":" + std::to_string(parts.port);
  head += "\r\nUser-Agent: " + (options.agent.empty() ? std::string("orvx") : options.agent) +
          "\r\nAccept: */*\r\nCache-Control: no-cache\r\nPragma: no-cache\r\nConnection: close\r\n\r\n";
  if (socket->write(head.data(), static_cast<qint64>(head.size())) != static_cast<qint64>(head.size())) {
    failure = InternetFailure::kConnect;
    errorText = socket->errorString().toStdString();
    return nullptr;
  }
  QElapsedTimer timer;
  timer.start();
  // write only fills Qt's buffer; this loop waits until the bytes have gone out.
  while (socket->bytesToWrite() > 0) {
    if (Aborted(options) || timer.elapsed() > options.timeoutMs ||
        socket->state() != QAbstractSocket::ConnectedState) {
      failure = InternetFailure::kConnect;
      errorText = Aborted(options) ? "Cancelled." : "The request could not be sent.";
      return nullptr;
    }
    socket->waitForBytesWritten(kWaitSliceMs);
  }
  auto request = std::make_unique<HttpRequest>(std::move(socket), options);
  if (!request->ReadHead()) {
    failure = InternetFailure::kStatus;
    errorText = request->ErrorText();
    return nullptr;
  }
  return request;
}

}  // namespace orvx
