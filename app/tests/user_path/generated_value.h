// The value a run gives a part's attribute: the schematic's section is
// generated in its run document, as a run makes it, and the attribute
// evaluated there. Kept apart from the window tests because the engine's
// headers use names that Qt defines as macros.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {
class CCirDoc;
struct DrawingItem;
}  // namespace orvx

namespace orvx::testing {

// NaN when the section does not generate or the value does not evaluate;
// the reason in *error.
double GeneratedPartValue(CCirDoc& schematic, int section, const DrawingItem* part, std::uint64_t attribute,
                          std::string* error);

}  // namespace orvx::testing
