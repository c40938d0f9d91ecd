#include "schematic/ctwindow/text_password.h"

#include <algorithm>
#include <string>

#include "circuit/cir_thread.h"
#include "circuit/file/password_protection.h"
#include "circuit/sections.h"
#include "schematic/ctwindow/text_document.h"

namespace orvx {

int OnTextFilePassword(CTxtDoc& document) {
  CircuitPage* page = document.TextPage(0, 0);
  if (!page) return 0;
  const bool decrypt = HasEncipheredSubcircuitBlock(CCirThread::GetPageText(*page));
  std::string password;
  if (!RunFilePasswordDialog(document.pathName, decrypt, &password) || password.empty()) return 0;
  int rc = ApplyTextPagePassword(*page, document.pathName, password, nullptr);
  if (rc == kTextPasswordStopped) {
    std::fill(password.begin(), password.end(), '\0');
    return 0;
  }
  if (rc == 0) {
    document.AfterTextEdit();
    document.ClearUndo();
    if (!document.pathName.empty()) rc = document.SaveText(document.pathName);
    if (rc == 0) document.MarkFilesLoaded();
    document.password = password;
  }
  std::fill(password.begin(), password.end(), '\0');
  return rc;
}

}  // namespace orvx
