// The Sanity Check command of the main window: every library file of the
// library chain checked against the model-parameter limits into the report
// "Sanity.doc" of the root folder, which then opens in a window.
#pragma once

namespace orvx {

// 0, or the code of the report file (reported with its path).
int RunSanityCheckCommand();

}  // namespace orvx
