// The program's help: the help file of the program folder (an HTML
// document whose topics are anchors named by context id and keyword),
// opened at a topic through the desktop opener the window layer gives.
// A help file that is missing or cannot be opened is reported, never
// passed over in silence.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/services/services.h"

namespace orvx {

// Opens a URL on the desktop; true when the desktop took it.
using HelpUrlOpener = std::function<bool(const std::string& url)>;

class ProgramHelp final : public IHelpViewer {
 public:
  explicit ProgramHelp(HelpUrlOpener opener) : opener_(std::move(opener)) {}
  // The start-up step: the help file is the program folder's.
  void SetHelpPath();
  void SetHelpFile(std::string path) { helpFile_ = std::move(path); }
  const std::string& HelpFile() const { return helpFile_; }
  // Offered when the help file is missing and help never worked: fetches
  // it (the update service's help-file mode); unset, nothing is fetched.
  void SetHelpFileFetcher(std::function<void()> fetch) { fetch_ = std::move(fetch); }

  // One call of the help viewer (display topic 0, keyword lookup 13, help
  // context 15): 1 when it succeeded. On failure with offer set: the help
  // could not be started (61703) when help worked before, else the offer
  // to fetch the help file (17759), then one more try.
  int CallHelp(int command, std::string_view data, bool offer);

  bool HelpAvailable() override { return true; }
  // A dialog id with a topic of its own in the help (MapHelpContext) shows
  // that topic.
  void ShowHelpContext(int topic) override;
  bool ShowKeywordHelp(std::string_view keyword) override;
  bool HelpWorked() const { return worked_; }

 private:
  bool TryOnce(int command, std::string_view data);
  HelpUrlOpener opener_;
  std::function<void()> fetch_;
  std::string helpFile_;
  bool worked_ = false;
};

// The anchor of a context topic and of a keyword in the help file.
std::string HelpContextAnchor(int context);
std::string HelpKeywordAnchor(std::string_view keyword);

}  // namespace orvx
