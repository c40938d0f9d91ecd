// What the update server says is current, and whether the installed files
// are as new: the version page "/version.html" read from the update server
// (a setting, empty unless the user sets one: then nothing is contacted),
// its items "Latest", "OV11", "OV11MANUAL", "OV11HELP" and the published
// signatures of the downloadable files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "shell/main_window/language_catalogue.h"

namespace orvx {

inline constexpr const char* kVersionPagePath = "/version.html";
inline constexpr const char* kUpdateFolderPath = "/update/ov11/";
inline constexpr const char* kVersionRequestAgent = "VersionRequest";
inline constexpr std::size_t kVersionPageLimit = 4096;

struct UpdateInfo {
  VersionNumber latest;   // "Latest": the product as a whole
  VersionNumber product;  // "OV11": this product line
  int connected = 0;      // the page was read and had a "<body>"
  int manualsCurrent = 0;
  int helpCurrent = 0;
  // Per remote file name, the maker's signature of its uncompressed content
  // (items "SIG <remote name> = <128 hex digits>").
  std::map<std::string, std::string> signatures;
};

// The update server's base address ("https://host[:port]"), "" when unset.
std::string UpdateServer();
// The page URL or a download's URL for a remote name ("" when no server).
std::string UpdateUrl(std::string_view path);

// Reads the page's text as GetWebInfo does; the text ends at the bytes read.
// Fills info from a page's text (steps 2 to 4 of the check). Used by
// GetWebInfo and by tests.
void ReadVersionPage(UpdateInfo& info, std::string_view page);

// Fills info from the update server's page; never fails: a missing server,
// a failed request or a page without a body leave connected 0 and write
// diagnostic log lines.
void GetWebInfo(UpdateInfo& info);

// The page's date for the item (month/day/year after its first "=") against
// the modification date (UTC) of the file found by the folder search of the
// kind: 1 when the local file is at least as new.
int IsLocalFileCurrent(std::string_view item, const std::string& file, int kind);
// The same against a known modification time (seconds since 1970, 0 for a
// missing file).
int IsDateCurrent(std::string_view item, std::int64_t modificationTime);

// The four numbers of the versions are equal: the byte parts (as the
// language catalogues compare them) and the full numbers, so 11.2.0.259 is
// not taken for 11.2.0.3.
bool SameFullVersion(const VersionNumber& a, const VersionNumber& b);

}  // namespace orvx
