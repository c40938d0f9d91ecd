// Rename Components after a generation that stopped at a badly named part:
// the user answered Yes to the part-name question, so the Rename Components
// dialog opens over the schematic, its parts are renamed, and generation
// starts again on the new names.
#pragma once

namespace orvx {

// Registers the runner with generation; Uninstall takes it away.
void InstallRenameAfterGeneration();
void UninstallRenameAfterGeneration();

}  // namespace orvx
