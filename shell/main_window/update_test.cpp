#include "shell/main_window/update_test.h"

#include "core/log/verbose_log.h"
#include "shell/main_window/language_catalogue.h"
#include "shell/update/update_check.h"
#include "shell/update/update_install.h"

namespace orvx {

namespace {

UpdatePageSource& Source() {
  static UpdatePageSource source;
  return source;
}

}  // namespace

void SetUpdatePageSource(UpdatePageSource source) { Source() = std::move(source); }

bool TestForUpdate(const std::function<void(int command)>& post) {
  VerboseLog("Test For Update\n");
  std::string item;
  if (Source()) {
    item = Source()();
  } else {
    UpdateInfo info;
    GetWebInfo(info);
    item = info.product.text;
  }
  VerboseLog("Test For Update:b\n");
  VersionNumber program, page;
  ParseVersionNumber(program, kProgramVersionText);
  VerboseLog("Test For Update:c\n");
  ParseVersionNumber(page, item);
  if (page.text == program.text) return false;
  VerboseLog("Test For Update:d\n");
  if (page.text.empty()) return false;
  VerboseLog("Call Check For Update\n");
  if (post) post(kCmdCheckForUpdates);
  return true;
}

bool& UpdateReadyFlag() { return PendingUpdate().pending; }

}  // namespace orvx
