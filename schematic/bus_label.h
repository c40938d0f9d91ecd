// A bus connector's line names come from its LABEL attribute, a plain name
// list ("D[0:7]", "A,B,C", "Q[0:3]n,CLK").
#pragma once

#include <string>

namespace orvx {

struct BusItem;

// Codes of a label that names no lines and of a label that was refused.
inline constexpr int kErrBusLabelNoNames = 5262;
inline constexpr int kMessageBusLabel = 5261;

// Expands the label into line names: the old lines go and one line per name
// is made. On any failure the bus has no lines; with report the user is
// told (the expander's code, kErrBusLabelNoNames for no names, and the
// label). 0 or 15055.
int ParseBusLabel(BusItem* bus, bool report);

}  // namespace orvx
