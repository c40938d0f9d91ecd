// The compression and intercept points on an intermodulation performance
// plot: its curves read as power sweeps, the P1dB and intercept labels made
// as text tags on their curves, and the extrapolated lines of the
// fundamental and the products drawn with the curves (CAPView).
#pragma once

#include <vector>

#include "plots/distortion/distortion_intercept_plot.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

class CPMDoc;

// Sub-kind of the text objects these labels are (the document's switches
// that show them are kShowIP2, kShowIP3 and kShowP1dB).
inline constexpr int kDistortionLabelText = 5;

// Curve i of the document as a sweep record: its row's X and Y codes,
// whether it is hidden, its stored points per branch (column) and the
// intercept samples its row recorded per column.
DistSweepRecord DistSweepRecordOf(CPMDoc& doc, int curve);

// Takes the labels of the last build off and, for an intermodulation plot,
// adds the P1dB label of every compressing H1 sweep column and the
// intercept label of every product column, each a text tag at its point
// on the curve's plot, bound to the curve with the column in its second
// record index, in the row's value font. Marks the circuit modified when a
// label was made; the number of labels.
int AddDistortionLabels(CPMDoc& doc);
// The labels already made take the document's label background.
void RefreshDistortionLabelColours(CPMDoc& doc);
// Makes the labels after every build of a distortion plot.
void InstallDistortionLabels();

}  // namespace orvx
