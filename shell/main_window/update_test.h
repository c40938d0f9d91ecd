// The start-up test for a newer program version: the update server's
// version page is read (GetWebInfo, unless a test installs a source of its
// own), compared with the program's version, and the update check command
// is posted when the page names another version.
#pragma once

#include <functional>
#include <string>

#include "core/commands/command_ids.h"

namespace orvx {

// The program item of the update server's version page ("" when unknown);
// null reads the page itself.
using UpdatePageSource = std::function<std::string()>;
void SetUpdatePageSource(UpdatePageSource source);

// Logs "Test For Update" and its steps; calls post with 17850 when the page
// names a version other than the program's. True when it posted.
bool TestForUpdate(const std::function<void(int command)>& post);

// The pending update of the update check (set when it has prepared an
// installation); the welcome dialog then closes so the installation can go
// on.
bool& UpdateReadyFlag();

}  // namespace orvx
