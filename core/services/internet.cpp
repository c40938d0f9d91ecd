/*
 * Takes URLs apart, resolves host names, decides whether a host is loopback and holds the pointer
 * to the HTTP client in use. IsLoopbackHost ties the address functions together: a numeric address
 * is classified directly, a name first goes through ResolveHost, and then the resulting addresses
 * are checked. The installed resolver is shared state behind a mutex. The client is not owned here
 * and must outlive its registration.
 */
#include "core/services/internet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>

namespace orvx {

namespace {

class NoInternet : public IInternet {
 public:
  std::unique_ptr<IInternetRequest> OpenUrl(const std::string&, const InternetOptions&,
                                            InternetFailure& failure, std::string& errorText) override {
    failure = InternetFailure::kOpen;
    errorText = "This program has no internet client.";
    return nullptr;
  }
};

IInternet* g_internet = nullptr;

// The casts to unsigned char are required: std::tolower is undefined for negative char values
// other than EOF.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

IInternet& Internet() {
  static NoInternet headless;
  return g_internet ? *g_internet : headless;
}

void SetInternet(IInternet* client) { g_internet = client; }

// Works from left to right: scheme, then authority and path, then host and port. out.host is
// assigned last, so it is still empty after any failure, although other fields may already be
// filled.
bool SplitInternetUrl(std::string_view url, InternetUrl& out) {
  out = InternetUrl{};
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  if (SameNoCase(scheme, "https")) {
    out.scheme = "https";
    out.secure = true;
    out.port = 443;
  } else if (SameNoCase(scheme, "http")) {
    out.scheme = "http";
    out.port = 80;
  } else {
    return false;
  }
  std::string_view rest = url.substr(colon + 3);
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // Only the authority is searched, so an '@' in the path is accepted.
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  // Brackets enclose an IPv6 address, whose own colons must not be taken for the port separator.
  // From "[::1]:8080" the host becomes "::1" and ":8080" stays in authority.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    authority.remove_prefix(close + 1);
    if (!authority.empty() && authority.front() != ':') return false;
  } else {
    const std::size_t portAt = authority.rfind(':');
    host = authority.substr(0, portAt);
    authority = portAt == std::string_view::npos ? std::string_view() : authority.substr(portAt);
  }
  // Here authority holds either nothing, which keeps the scheme's default port, or a colon and the
  // port text. The number must use up the whole text: "80x" fails on the end pointer and a bare
  // ":" fails as no number.
  if (!authority.empty()) {
    const std::string_view digits = authority.substr(1);
    int port = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
      return false;
    out.port = port;
  }
  if (host.empty()) return false;
  for (char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return false;
  // Control characters would break the HTTP request line the path is written into; a plain space
  // passes this check.
  for (char c : out.path)
    if (static_cast<unsigned char>(c) < ' ' || c == 127) return false;
  out.host = std::string(host);
  return true;
}

namespace {

std::mutex& ResolverLock() {
  static std::mutex lock;
  return lock;
}
// A function-local static, built on first use. Hold ResolverLock() while touching the returned
// reference.
HostResolver& InstalledResolver() {
  static HostResolver resolver;
  return resolver;
}

bool SystemResolve(const std::string& host, std::vector<std::string>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type avoids getting the same address back once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (a->ai_family == AF_INET)
      raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    else if (a->ai_family == AF_INET6)
      raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (raw && ::inet_ntop(a->ai_family, raw, text, sizeof text)) addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return !addresses.empty();
}

// 1 for a loopback address, 0 for another address, -1 for no address text.
int LoopbackAddressKind(std::string_view address) {
  // inet_pton needs a terminated string, which a string_view does not guarantee.
  const std::string text(address);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127 ? 1 : 0;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return -1;
  static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(v6.s6_addr, kLoopback, 16) == 0) return 1;
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(v6.s6_addr, kMapped, 12) == 0 && v6.s6_addr[12] == 127 ? 1 : 0;
}

}  // namespace

void SetHostResolver(HostResolver resolver) {
  std::lock_guard guard(ResolverLock());
  InstalledResolver() = std::move(resolver);
}

bool ResolveHost(const std::string& host, std::vector<std::string>& addresses) {
  addresses.clear();
  // The resolver is copied under the lock and called after its release, so a slow lookup does not
  // block SetHostResolver and a resolver may call it without deadlock.
  HostResolver resolver;
  {
    std::lock_guard guard(ResolverLock());
    resolver = InstalledResolver();
  }
  const bool found = resolver ? resolver(host, addresses) : SystemResolve(host, addresses);
  return found && !addresses.empty();
}

bool IsLoopbackAddress(std::string_view address) { return LoopbackAddressKind(address) == 1; }

bool IsLoopbackHost(std::string_view host, std::vector<std::string>* addresses) {
  std::vector<std::string> found;
  const int literal = LoopbackAddressKind(host);
  // A numeric address needs no lookup, even a non-loopback one (kind 0); that one is turned down
  // by the loop below.
  if (literal >= 0) {
    found.emplace_back(host);
  } else if (host.empty() || !ResolveHost(std::string(host), found)) {
    return false;
  }
  // One address outside loopback rejects the whole host, and *addresses is then left untouched.
  for (const std::string& address : found)
    if (!IsLoopbackAddress(address)) return false;
  if (addresses) *addresses = std::move(found);
  return true;
}

}  // namespace orvx
