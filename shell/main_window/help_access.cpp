/*
 * Opens the help file at a topic by building a file URL with an anchor and handing it to the
 * opener. Both public ways in, by context id and by keyword, end in TryOnce, which makes one
 * silent attempt and returns whether it worked. CallHelp adds the messages and the offer to fetch
 * a missing file. SetHelpPath or SetHelpFile has to run first, since an empty path makes each
 * attempt fail.
 */
#include "shell/main_window/help_access.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "shell/documents/io_document.h"
#include "shell/main_window/help_links.h"

namespace orvx {
namespace {

std::string FileUrl(const std::string& path, const std::string& anchor) {
  std::string url = "file://" + path;
  if (!anchor.empty()) url += "#" + anchor;
  return url;
}

bool FileHoldsAnchor(const std::string& path, const std::string& anchor) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // The match is exact and case-sensitive, double quotes included, so the help file must write its
  // ids in this form.
  return text.str().find("id=\"" + anchor + "\"") != std::string::npos;
}

}  // namespace

std::string HelpContextAnchor(int context) { return "topic-" + std::to_string(context); }

std::string HelpKeywordAnchor(std::string_view keyword) {
  std::string anchor = "kw-";
  // Drops one leading dot: ".tran" gives "kw-TRAN" and "a-b" gives "kw-A_B".
  if (!keyword.empty() && keyword.front() == '.') keyword.remove_prefix(1);
  for (const char c : keyword) {
    const auto u = static_cast<unsigned char>(c);
    anchor += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
  }
  return anchor;
}

void ProgramHelp::SetHelpPath() {
  VerboseLog("SetHelpPath\n");
  helpFile_ = ProgramFolderPath(kHelpFileName);
}

bool ProgramHelp::TryOnce(int command, std::string_view data) {
  std::ifstream probe(helpFile_, std::ios::binary);
  // An empty opener has to be caught here, because calling an empty std::function throws.
  if (helpFile_.empty() || !probe || !opener_) return false;
  std::string anchor;
  if (command == kHelpContext) anchor = HelpContextAnchor(std::atoi(std::string(data).c_str()));
  if (command == kHelpKeywordLookup) {
    anchor = HelpKeywordAnchor(data);
    // A missing keyword counts as failure so that ShowKeywordHelp can fall back to the start page.
    // Context anchors are not checked.
    if (!FileHoldsAnchor(helpFile_, anchor)) return false;
  }
  if (!opener_(FileUrl(helpFile_, anchor))) return false;
  // Never reset, so later failures report that help did not start instead of offering the file.
  worked_ = true;
  return true;
}

int ProgramHelp::CallHelp(int command, std::string_view data, bool offer) {
  if (TryOnce(command, data)) return 1;
  if (!offer) return 0;
  if (worked_) {
    ReportMessage(nullptr, 0, "E", kMsgHelpNotStarted);
    return 0;
  }
  if (ReportMessage(nullptr, 0, "SE", 36, kMsgOfferHelpFile, helpFile_.c_str()) != kAnswerYes) return 0;
  if (fetch_) fetch_();
  // Looks at the file afresh, so a missing or failed fetch simply ends in the message below.
  if (TryOnce(command, data)) return 1;
  ReportMessage(nullptr, 0, "E", 14860, helpFile_.c_str());
  return 0;
}

void ProgramHelp::ShowHelpContext(int topic) {
  const int mapped = MapHelpContext(topic);
  // A mapping of 0 means the topic has no other id and is used as it is.
  CallHelp(kHelpContext, std::to_string(mapped ? mapped : topic), true);
}

bool ProgramHelp::ShowKeywordHelp(std::string_view keyword) {
  // The keyword's topic when the index has it, else the help's start (its
  // index); one page either way.
  if (TryOnce(kHelpKeywordLookup, keyword)) return true;
  CallHelp(kHelpDisplayTopic, {}, true);
  return false;
}

}  // namespace orvx
