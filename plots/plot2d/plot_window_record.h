// The colours, fonts and number formats a result window's colour page
// edits (FFT and performance plots), and its print layout entry, to and
// from the window's record in the circuit file.
#pragma once

namespace orvx {

class CANDoc;
class CG2DDoc;
struct PlotWindowSettings;
struct PreviewSettings;

// What the record holds replaces the plot's defaults: the analysis text's
// font, the window and graph backgrounds, the grid, baseline and curve-fit
// pens, the selection, select-box and anchor colours, the tracker's font
// and box, the tag and formula formats, the print layout entry.
void TakePlotWindowRecord(const PlotWindowSettings& record, CG2DDoc& plot);
// The other way, for a save: all of them.
void GivePlotWindowRecord(const CG2DDoc& plot, PlotWindowSettings& record);
// A result window's print layout entry ("PrintPreview" of its record).
void TakePrintLayout(const PreviewSettings& saved, CANDoc& document);
void GivePrintLayout(const CANDoc& document, PreviewSettings& saved);

}  // namespace orvx
