/*
 * Fetches a small version page from the configured update server and turns it into an UpdateInfo:
 * version numbers, flags for the manuals and the help file, and signatures by file name.
 * GetWebInfo does the request and the logging, then hands the text to ReadVersionPage, which finds
 * each item by searching for its name without regard to case. The date functions compare an item's
 * date with that of the installed file. The server address is read from the settings at each call,
 * and an empty one stops the check before any request.
 */
#include "shell/update/update_check.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/files/file_search.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/log/verbose_log.h"
#include "core/services/internet.h"
#include "shell/prefs/preferences_section.h"

namespace orvx {

namespace {

constexpr int kPageTimeoutMs = 10000;

// Changes ASCII letters only, so the search does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns an offset into the unchanged text. An empty search text finds nothing, which keeps
// callers from matching at every position.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0) {
  if (what.empty() || text.size() < what.size()) return std::string_view::npos;
  for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < what.size() && Lower(text[i + k]) == Lower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

// The text after the first occurrence of the item, "" when it is absent.
std::string_view ItemText(std::string_view body, std::string_view name) {
  // The name also matches at the start of a longer word, so the page has to list "OV11" before
  // "OV11MANUAL" and "OV11HELP". What is returned runs to the end of the body, not just to the end
  // of the line.
  const std::size_t at = FindNoCase(body, name);
  return at == std::string_view::npos ? std::string_view() : body.substr(at + name.size());
}

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

// True for an empty text as well; the caller checks the length itself.
bool IsHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// "SIG name = hex" lines of the body.
void ReadSignatures(UpdateInfo& info, std::string_view body) {
  std::size_t at = 0;
  while ((at = FindNoCase(body, "SIG ", at)) != std::string_view::npos) {
    std::string_view line = FirstLine(body.substr(at + 4));
    // Moves past this "SIG " before any continue below; otherwise a rejected line would be found
    // again for ever.
    at += 4;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    auto trim = [](std::string_view& t) {
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    };
    trim(name);
    trim(value);
    // A malformed line is skipped without a message, and the file then simply has no signature in
    // the map.
    if (name.empty() || value.size() != 128 || !IsHex(value)) continue;
    // emplace keeps the entry already there, so the first line for a name wins over later ones.
    info.signatures.emplace(std::string(name), std::string(value));
  }
}

// The four numbers of a version text, each as read (not cut to a byte).
void FullParts(std::string_view text, long parts[4]) {
  // Parts that the text lacks stay 0: "11.2" gives 11, 2, 0, 0.
  for (int i = 0; i < 4; ++i) parts[i] = 0;
  std::string value(FirstLine(text));
  const char* p = value.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    parts[i] = std::strtol(p, &end, 10);
    // Stops where no digits were read or no dot follows, so trailing words do no harm.
    if (end == p || *end != '.') break;
    p = end + 1;
  }
}

}  // namespace

std::string UpdateServer() {
  // Trailing slashes go because the paths appended by UpdateUrl begin with one.
  std::string server = MainWindowSettings().updateServer;
  while (!server.empty() && (server.back() == '/' || server.back() == ' ')) server.pop_back();
  return server;
}

std::string UpdateUrl(std::string_view path) {
  const std::string server = UpdateServer();
  if (server.empty()) return {};
  return server + std::string(path);
}

bool SameFullVersion(const VersionNumber& a, const VersionNumber& b) {
  if (!SameVersion(a, b)) return false;
  long pa[4], pb[4];
  FullParts(a.text, pa);
  FullParts(b.text, pb);
  for (int i = 0; i < 4; ++i)
    if (pa[i] != pb[i]) return false;
  return true;
}

// Compares year, then month, then day; the same day counts as current. For an item dated
// 3/15/2024, a file of 15 March 2024 gives 1 and one of 14 March gives 0. Without a readable date
// the three numbers stay 0, and since the year 0 is before the file's year the result is 1.
int IsDateCurrent(std::string_view item, std::int64_t modificationTime) {
  std::string_view value;
  const std::size_t equals = item.find('=');
  if (equals != std::string_view::npos) value = item.substr(equals + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  value = FirstLine(value).substr(0, 49);
  int month = 0, day = 0, year = 0;
  std::sscanf(std::string(value).c_str(), "%d/%d/%d", &month, &day, &year);
  std::time_t when = static_cast<std::time_t>(modificationTime);
  std::tm utc{};
  // UTC keeps the answer the same in every time zone.
  gmtime_r(&when, &utc);
  const int fileYear = utc.tm_year + 1900, fileMonth = utc.tm_mon + 1, fileDay = utc.tm_mday;
  if (year > fileYear) return 0;
  if (year < fileYear) return 1;
  if (month > fileMonth) return 0;
  if (month < fileMonth) return 1;
  if (day > fileDay) return 0;
  return 1;
}

int IsLocalFileCurrent(std::string_view item, const std::string& file, int kind) {
  std::string path = file;
  // A file that is not found keeps the time 0, 1 January 1970, and so is older than any later date
  // on the page.
  std::int64_t modified = 0;
  if (FindFileInPaths(path, kind) == 0) {
    modified = FileModTime(path.c_str());
    if (modified < 0) modified = 0;
  }
  return IsDateCurrent(item, modified);
}

void ReadVersionPage(UpdateInfo& info, std::string_view page) {
  // The end tag is optional: a page cut off by the read limit is still used as far as it goes. The
  // opening tag is required and must be exactly "<body>", without attributes.
  const std::size_t end = FindNoCase(page, "</body>");
  if (end != std::string_view::npos) page = page.substr(0, end);
  const std::size_t body = FindNoCase(page, "<body>");
  if (body == std::string_view::npos) return;
  info.connected = 1;
  const std::string_view text = page.substr(body + 6);
  ParseVersionNumber(info.latest, ItemText(text, "Latest"));
  ParseVersionNumber(info.product, ItemText(text, "OV11"));
  const std::string_view manual = ItemText(text, "OV11MANUAL");
  info.manualsCurrent = IsLocalFileCurrent(manual, "rm11.pdf", kPathDocument);
  // One current manual is enough; the second is looked up only when the first is missing or old.
  if (!info.manualsCurrent) info.manualsCurrent = IsLocalFileCurrent(manual, "ug11.pdf", kPathDocument);
  info.helpCurrent = IsLocalFileCurrent(ItemText(text, "OV11HELP"), "ov11.chm", kPathProgram);
  ReadSignatures(info, text);
}

void GetWebInfo(UpdateInfo& info) {
  // Results of an earlier check are cleared first, so that an early return leaves connected at 0.
  info = UpdateInfo{};
  VerboseLog("GetWebInfo:a\n");
  // The page is parsed into numbers: a floating-point fault there is the
  // caller thread's guard's to catch, as in any other calculation.
  MathGuardScope guard;
  try {
    const std::string url = UpdateUrl(kVersionPagePath);
    VerboseLog("GetWebInfo:b\n");
    InternetOptions options;
    options.agent = kVersionRequestAgent;
    options.timeoutMs = kPageTimeoutMs;
    if (url.empty()) {
      // No update server is set: nothing is contacted.
      VerboseLog("InternetOpen Failed err=%d %s\n", 0, "no update server is set");
      VerboseLog("Finished GetWebInfo\n");
      return;
    }
    VerboseLog("GetWebInfo:c\n");
    VerboseLog("call InternetOpenUrl\n");
    InternetFailure failure = InternetFailure::kNone;
    std::string errorText;
    std::unique_ptr<IInternetRequest> request = Internet().OpenUrl(url, options, failure, errorText);
    if (!request) {
      VerboseLog("%s Failed err=%d %s\n",
                 failure == InternetFailure::kOpen ? "InternetOpen" : "InternetOpenUrl",
                 static_cast<int>(failure), errorText.c_str());
      VerboseLog("Finished GetWebInfo\n");
      return;
    }
    VerboseLog("GetWebInfo:d\n");
    std::string page;
    if (request->StatusCode() == 200) {
      // A page delivered in several pieces is read to its end or the limit.
      char buffer[kVersionPageLimit];
      VerboseLog("call InternetReadFile\n");
      long long got = 0;
      // Each read asks only for the room that is left: after 4000 bytes at most 95 more, so the
      // page stays below kVersionPageLimit.
      while (page.size() < kVersionPageLimit - 1 &&
             (got = request->Read(buffer, kVersionPageLimit - 1 - page.size())) > 0)
        page.append(buffer, static_cast<std::size_t>(got));
      VerboseLog("did InternetReadFile %d\n", got < 0 ? 0 : 1);
      if (got < 0) VerboseLog("InternetReadFile Failed err=%d %s\n", 0, request->ErrorText().c_str());
    } else {
      VerboseLog("InternetOpenUrl Failed err=%d %s\n", request->StatusCode(), "HTTP status");
    }
    VerboseLog("GetWebInfo:e\n");
    // Runs in every case that got an answer: after a status other than 200 the page is empty and
    // connected stays 0; after a failed read the part received is used.
    ReadVersionPage(info, page);
    VerboseLog("GetWebInfo:f\n");
    VerboseLog("InternetCloseHandle:a\n");
    // Released here rather than at the end of the scope, so that the closing falls between its two
    // log lines.
    request.reset();
    VerboseLog("InternetCloseHandle:b\n");
    VerboseLog("GetWebInfo:g\n");
    // Stands inside the try, so that an exception thrown here ends in the log and does not reach
    // the caller.
    guard.Check();
  } catch (CMathErrorStr& e) {
    AppendErrorStack(e, "GetWebInfo");
    std::string text;
    GetExceptionText(text, e);
    VerboseLog("GetWebInfo:a Failed err=%d %s\n", errno, text.c_str());
  } catch (const std::exception& e) {
    VerboseLog("GetWebInfo:b Failed err=%d %s\n", errno, e.what());
  }
  VerboseLog("Finished GetWebInfo\n");
}

}  // namespace orvx
