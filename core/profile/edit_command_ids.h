// Ids of the edit commands that editors and edit fields of several layers
// handle alike (the command table's rows).
#pragma once

#include "core/commands/command_ids.h"

namespace orvx {

// Types a blank in an editor (Space in other windows' tables).
// The commands of every file document's window.

}  // namespace orvx
