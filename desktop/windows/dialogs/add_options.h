// Add .Options of the global settings dialog: the current settings written
// as one .OPTIONS statement into a circuit or text document, replacing the
// statements it held outside subcircuits.
#pragma once

namespace orvx {

class CCTDoc;

// Message when the section has no Text page to take the statement.
inline constexpr const char* kNoTextPageForOptions =
    "The section has no Text page, so the .OPTIONS statement cannot be added.";

// 0; or 1 when there was nowhere to write (reported, the document unchanged).
int AddOptionsStatement(CCTDoc* document);

}  // namespace orvx
