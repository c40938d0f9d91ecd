#include "desktop/net/http_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "desktop/net/tests/loopback_http_server.h"

namespace orvx {
namespace {

using testing::HttpAnswer;
using testing::LoopbackHttpServer;

std::string ReadAll(IInternetRequest& request, long long* last = nullptr) {
  std::string body;
  char buffer[300];
  long long got = 0;
  while ((got = request.Read(buffer, sizeof buffer)) > 0) body.append(buffer, static_cast<std::size_t>(got));
  if (last) *last = got;
  return body;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Qt's sockets want an application object, as the program has one.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "orvx_net_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
  }
  // Names resolve through the test's own table: no name server is asked.
  // 192.0.2.x is a documentation network nothing answers on.
  void SetUp() override {
    SetHostResolver([](const std::string& host, std::vector<std::string>& out) {
      if (host == "loop.test") out = {"127.0.0.1"};
      if (host == "dual.test") out = {"::1", "127.0.0.1"};
      if (host == "127.attacker.test" || host == "example.com") out = {"192.0.2.7"};
      if (host == "mixed.test") out = {"127.0.0.1", "192.0.2.7"};
      return !out.empty();
    });
  }
  void TearDown() override { SetHostResolver({}); }
  std::unique_ptr<IInternetRequest> Open(const std::string& url) {
    InternetOptions options;
    options.agent = "VersionRequest";
    options.timeoutMs = 5000;
    options.status = [this](InternetStatus s, const std::string&) { statuses.push_back(s); };
    return client.OpenUrl(url, options, failure, error);
  }
  HttpClient client;
  LoopbackHttpServer server;
  InternetFailure failure = InternetFailure::kNone;
  std::string error;
  std::vector<InternetStatus> statuses;
};

TEST_F(HttpClientTest, ReadsBodiesByLengthChunksAndClose) {
  const std::string page(5000, 'p');
  server.Set("/a", {200, page});
  server.Set("/b", {200, page, -1, true});
  server.Set("/c", {200, page, -1});
  for (const char* path : {"/a", "/b", "/c"}) {
    auto request = Open(server.Base() + path);
    ASSERT_TRUE(request) << error;
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->ContentLength(), std::string(path) == "/a" ? 5000 : -1);
    EXPECT_EQ(ReadAll(*request), page) << path;
  }
  EXPECT_EQ(statuses.front(), InternetStatus::kResolving);
  EXPECT_EQ(statuses.back(), InternetStatus::kConnected);
  const std::string head = server.Requests().front();
  EXPECT_EQ(head.rfind("GET /a HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(head.find("User-Agent: VersionRequest\r\n"), std::string::npos);
  EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, StatusShortBodiesAndRefusedAddresses) {
  auto missing = Open(server.Base() + "/nothing");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->StatusCode(), 404);

  // The announced length is never reached: the caller sees the shortfall.
  server.Set("/short", {200, "abc", 10});
  auto shortAnswer = Open(server.Base() + "/short");
  ASSERT_TRUE(shortAnswer);
  EXPECT_EQ(ReadAll(*shortAnswer), "abc");

  // Plain http to anything but this machine is refused before a byte is
  // sent: a name that only looks like a loopback address, or one that
  // resolves to a loopback and another address, is not this machine.
  const std::string port = server.Base().substr(server.Base().rfind(':'));
  for (const std::string& url : std::vector<std::string>{
           "http://example.com/version.html", "ftp://127.0.0.1/x", "https://user:pw@host/x",
           "http://127.0.0.1:99999/x", "nonsense", "http://127.attacker.test" + port + "/version.html",
           "http://mixed.test" + port + "/version.html", "http://nowhere.test/x"}) {
    EXPECT_EQ(Open(url), nullptr) << url;
    EXPECT_EQ(failure, InternetFailure::kOpen) << url;
  }
  const std::size_t before = server.Requests().size();

  // A name of this machine reaches its server at the address checked.
  server.Set("/v", {200, "11.2"});
  auto named = Open("http://loop.test" + port + "/v");
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(ReadAll(*named), "11.2");
  ASSERT_EQ(server.Requests().size(), before + 1);
  EXPECT_NE(server.Requests().back().find("Host: loop.test" + port + "\r\n"), std::string::npos);

  // Each checked address in turn: the server listens on the IPv4 one only.
  auto dual = Open("http://dual.test" + port + "/v");
  ASSERT_TRUE(dual) << error;
  EXPECT_EQ(ReadAll(*dual), "11.2");
}

// https means a verified TLS handshake: a server that does not speak TLS is
// no connection.
TEST_F(HttpClientTest, HttpsNeedsAHandshake) {
  server.Set("/a", {200, "plain"});
  InternetOptions options;
  options.timeoutMs = 500;
  const std::string url = "https" + server.Base().substr(4) + "/a";
  EXPECT_EQ(client.OpenUrl(url, options, failure, error), nullptr);
  EXPECT_EQ(failure, InternetFailure::kConnect) << error;
}

TEST_F(HttpClientTest, AbortStopsTheRequest) {
  std::atomic<int> abort{1};
  InternetOptions options;
  options.abort = &abort;
  EXPECT_EQ(client.OpenUrl(server.Base() + "/a", options, failure, error), nullptr);
  EXPECT_EQ(error, "Cancelled.");
}

}  // namespace
}  // namespace orvx
