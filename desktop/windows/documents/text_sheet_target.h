// What a SPICE text window's property sheet edits: the pages of the
// document's first context, its dialect, the document's Info switches.
#pragma once

#include "desktop/schematic_render/cir_prop_sheet.h"

namespace orvx {

class CTxtDoc;

// The circuit is null when the document has no context.
CirSheetText TextSheetTarget(CTxtDoc* document);

}  // namespace orvx
