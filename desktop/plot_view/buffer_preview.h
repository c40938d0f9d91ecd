// The preview of a waveform buffer in the buffer dialogs: a white panel
// with the buffer's curve scaled to it and the largest value of each axis.
#pragma once

#include "desktop/gui/draw_context.h"
#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

// Draws buffer (null: the empty panel) into a client area of width x
// height pixels; complexRun when the current analysis is AC-type.
void DrawBufferPreview(CDC& dc, int width, int height, const WaveformBuffer* buffer, bool complexRun);

}  // namespace orvx
