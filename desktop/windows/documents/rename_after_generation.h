// Rename Components after a generation that stopped at a badly named part:
// the user answered Yes to the part-name question, so the Rename Components
// dialog opens over the schematic, its parts are renamed, and generation
// starts again on the new names.
#pragma once

namespace orvx {

class CCirDoc;
class CSchematicRunDoc;

// The Rename Components dialog over the run document's schematic, then the
// rename (one undo step) with the run context borrowing the renamed
// drawing; false when the user cancelled. The schematic's window shows it.
bool RenameBorrowedSchematic(CSchematicRunDoc& run);
// The schematic's window shows its circuit as it is now (after a rename or
// an undo made outside it).
void RefreshSchematicWindow(CCirDoc& schematic);

// Registers the runner with generation; Uninstall takes it away.
void InstallRenameAfterGeneration();
void UninstallRenameAfterGeneration();

}  // namespace orvx
