// The models of an exported netlist adapted to the target dialect before the
// text is written: parameters the dialect does not know leave the model text
// (the .MODEL writer lists them in a comment), SPICE2G MOSFET geometry moves
// to the device lines, digital timing values that are not given are
// dropped, and values that are expressions are put in braces.
#pragma once

#include <cstdint>

namespace orvx {

class CThread;
struct ModelListEntry;

// Whether a parameter with these flags is known to the dialect.
bool DialectAcceptsParam(std::uint32_t flags, int dialect);

// Every model of the context's current list; with `fullModel` each model's
// text first gets every parameter of its type (a model that cannot be
// rebuilt is reported and filtered as written). 0, or 15055 after a
// reported parameter without "=" in a digital timing model.
int FilterModelsForDialect(CThread& context, int dialect, bool fullModel = false);

// SPICE2G MOSFETs: L and W of the model text become the device-line extras
// (" L=.. W=.."), NSUB, NSS and NFS of value 0 are removed. 0 or 15055.
int AdaptMosModelFor2G(CThread& context, ModelListEntry& model);

// Values that are expressions (not a plain number, not quoted, not braced
// already) get braces, in every model of the current list; SPICE2G, which
// has no definitions, gets each value with its definitions expanded first.
void BraceModelExpressions(CThread& context, int dialect = 0);

}  // namespace orvx
