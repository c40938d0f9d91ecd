// Waveform buffers made from the curves of a plot document: one curve's run
// branch read out of the document's point store, the save of a curve into a
// buffer, and the automatic save of every curve at the end of a run.
#pragma once

#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

class CG2DDoc;

// Curve c's branch b as a buffer is made from it; false when there is no
// such curve or branch.
bool ReadBufferCurveBranch(CG2DDoc& document, int curve, int branch, BufferCurveBranch& out);
// Appends a buffer made from curve c's branch b: 0, 15002 (reported), or
// 15055 when nothing was saved (a demonstration or batch runs, no branch).
int SaveCurveToBuffer(CG2DDoc& document, int curve, int branch);
// The end-of-run save of every eligible curve (the store's switch on).
void AutoSaveCurvesToBuffers(CG2DDoc& document, bool worstCase);
// Registers the automatic save with the end of runs.
void InstallWaveformBuffers();

}  // namespace orvx
