// A paste's definitions as the generated sections give them: the source
// section's definitions that the pasted parts use, and the names the target
// section defines. Each document is generated in its run document's
// context, as a run would make it, and what that made goes again.
#pragma once

namespace orvx {

// Registers the service with the program's services (start-up).
void InstallPasteGeneration();

}  // namespace orvx
