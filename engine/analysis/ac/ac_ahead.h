// A plain sweep's points solved several at a time: see SolveACPointAhead.
#pragma once

namespace orvx {

class CG2DDoc;
class CThread;

// SolveACPoint for the context's present point (omega and F set by
// NextFrequency), which in a plain sweep of a circuit whose AC system
// depends on the frequency alone also solves the next points of the sweep,
// in lanes of the AC matrix: each is then the solution SolveACPoint would
// give at that point, to the bit, taken when the sweep reaches it. A
// pivot that fails or a floating-point flag raised while solving ahead
// drops what was solved ahead, and the point is solved alone, as if
// nothing had been tried.
int SolveACPointAhead(CG2DDoc& doc, CThread& context);

}  // namespace orvx
