// The parts a Localize run works on when the user chose "selected parts
// only". Macro expansion keeps the list true while it copies a macro's parts
// into a scope: a listed part of the macro circuit is replaced by its copy,
// and when the macro part itself is listed every copy joins the list. The
// list is process-wide; the Localize command fills it before it generates
// the circuit and empties it after. Without a running Localize nothing is
// collected.
#pragma once

namespace orvx {

struct DrawingItem;

// Whether a Localize run is collecting parts (a selection was given).
bool IsLocalizeCollecting();
// Starts (true) or ends (false) collecting; ending empties the list.
void SetLocalizeCollecting(bool collecting);
bool IsInLocalizeSelection(const DrawingItem* item);
void AddToLocalizeSelection(DrawingItem* item);
// The entry of `old` now names `replacement`; nothing when `old` is not listed.
void ReplaceInLocalizeSelection(const DrawingItem* old, DrawingItem* replacement);

}  // namespace orvx
