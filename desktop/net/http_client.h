// The HTTP/1.1 client the program registers as its internet service: one
// GET per connection, over TLS with the system's certificate checks for
// https. Plain http is refused except to this machine's loopback interface
// (local servers and tests), so nothing the program fetches from elsewhere
// travels unauthenticated. The system's proxy settings are used, except for
// loopback hosts. Redirects are not followed: the answer's status
// is what the caller sees. Every wait is bounded by the request's timeout
// and polls its abort flag; the socket is made, used and closed on the
// calling thread, which may be any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/services/internet.h"

namespace orvx {

class HttpClient : public IInternet {
 public:
  std::unique_ptr<IInternetRequest> OpenUrl(const std::string& url, const InternetOptions& options,
                                            InternetFailure& failure, std::string& errorText) override;
};

// Bounds of what a server may send in an answer's head.
inline constexpr std::size_t kMaxHttpHeadBytes = 65536;

}  // namespace orvx
