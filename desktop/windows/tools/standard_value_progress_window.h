// The filter designer's standard-value pass on screen: the wait cursor and
// the modeless message owned by the main window while it runs.
#pragma once

namespace orvx {

void InstallStandardValueProgressWindow(bool install);

}  // namespace orvx
