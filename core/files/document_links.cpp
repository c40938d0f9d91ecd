#include "core/files/document_links.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "core/files/file_search.h"
#include "core/files/search_paths.h"

namespace orvx {
namespace {

constexpr std::size_t kLinkLimit = 260;

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The pattern's own text escaped as a search address has always been.
void AppendPatternText(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == '+')
      out += "%2B";
    else if (c == ',')
      out += "%2C";
    else if (c == ' ')
      out += "%20";
    else
      out += c;
  }
}

}  // namespace

std::string EscapeUrlText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string BuildWebSearchUrl(std::string_view pattern, std::string_view name) {
  std::string out, piece;
  bool inserted = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      piece += '%';
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && !inserted) {
      AppendPatternText(out, piece);
      piece.clear();
      out += EscapeUrlText(name);
      inserted = true;
      ++i;
    } else {
      piece += pattern[i];
    }
  }
  AppendPatternText(out, piece);
  return out;
}

bool IsWebAddress(std::string_view text) {
  return StartsNoCase(text, "http:") || StartsNoCase(text, "https:") || StartsNoCase(text, "www.");
}

std::string ResolveLinkTarget(std::string_view text) {
  std::string link(Trim(text.substr(0, std::min(text.size(), kLinkLimit))));
  if (link.empty() || IsWebAddress(link)) return link;
  std::string found = link;
  if (FindFileInPaths(found, kPathDocument) == 0) return found;
  return link;
}

bool LinkMayBeOpened(const std::string& link, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (link.empty()) return refuse("the link is empty");
  if (IsWebAddress(link)) return true;
  // Any other scheme (file:, javascript:, a program's own handler) is no
  // document of the folders.
  const std::size_t colon = link.find(':');
  if (colon != std::string::npos && colon > 1 && link.find('/') > colon)
    return refuse("it is not a web address");
  struct stat st {};
  if (stat(link.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refuse("the file does not exist");
  if (access(link.c_str(), X_OK) == 0) return refuse("the file is a program");
  static constexpr const char* kRunsCode[] = {"sh",  "bash",    "csh", "zsh", "ksh",      "py", "pl",  "rb",
                                              "php", "exe",     "com", "bat", "cmd",      "js", "vbs", "jar",
                                              "run", "desktop", "bin", "msi", "appimage", "so", "ps1", "scr"};
  const std::string ext = LowerExtension(link);
  for (const char* bad : kRunsCode)
    if (ext == bad) return refuse("the file runs code");
  return true;
}

}  // namespace orvx
