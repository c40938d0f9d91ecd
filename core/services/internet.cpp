#include "core/services/internet.h"

#include <cctype>
#include <charconv>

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
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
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
  for (char c : out.path)
    if (static_cast<unsigned char>(c) < ' ' || c == 127) return false;
  out.host = std::string(host);
  return true;
}

bool IsLoopbackHost(std::string_view host) {
  return SameNoCase(host, "localhost") || host == "::1" || host.substr(0, 4) == "127.";
}

}  // namespace orvx
