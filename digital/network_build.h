// The digital network of a generated circuit: every digital part becomes one
// gate (programmable logic one gate per output) with its pin list, its
// timing and I/O models, its own record (flip-flops, stimuli, primitive
// texts, fuse maps) and, for the interface and converter parts, its device;
// then the driver and fan-out rows, the strengths and the first node words.
#pragma once

namespace orvx {

class CThread;
struct DrawingItem;

// Builds the context's network after the parts and nodes are numbered.
// 0; 15002 without memory; 15055 after a report (or for counts that do not
// agree); a model lookup's own code when a timing or I/O model is missing.
int BuildDigitalNetwork(CThread& context);

// The part's MNTYMXDLY and IO_LEVEL values; empty or 0: the context's
// DIGMNTYMX and DIGIOLVL options, raised to 1 when below it.
int GateDelaySelectOf(CThread& context, DrawingItem* part);
int GateIoLevelOf(CThread& context, DrawingItem* part);

}  // namespace orvx
