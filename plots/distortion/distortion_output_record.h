// The numeric-output settings of a distortion plot and the circuit file's
// record of its window: per item the tick, format, scale factor and scale
// units, the column order, the content switches, the file name and its
// automatic switch, the grouping of the harmonic tables, and the output
// window's placement and font.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orvx {

class CCTDoc;
class CPDDoc;
struct DistortionOutputSettings;
struct PerformanceWindow;
struct PlotExpression;

// The record's values over the defaults of the window's analysis kind:
// each stored quantity gives its values to the item of the same code (and
// argument, for harmonics and curve items); the columns become the order,
// normalised for the curves.
void TakeDistortionOutputRecord(const PerformanceWindow& window, DistortionOutputSettings& settings, int curves);
// The settings into the record: one quantity per item of the list length,
// the columns from the order.
void StoreDistortionOutputRecord(const DistortionOutputSettings& settings, PerformanceWindow& window, int curves);

// The circuit file's record of a circuit's distortion plot of an analysis
// kind: the layer that knows which circuit file a run document shows
// resolves it; make adds a record with the kind's defaults when the file
// has none. Without a resolver plots keep their settings to themselves.
using DistortionRecordResolver = std::function<PerformanceWindow*(CCTDoc& circuit, int analysisKind, bool make)>;
void SetDistortionRecordResolver(DistortionRecordResolver resolver);
// The plot's settings from its circuit's record, when there is one (done
// when the plot is set up), and back into the record (made if needed)
// after the settings changed, so the next save of the circuit keeps them.
void TakeDistortionOutputOfCircuit(CPDDoc& plot);
void StoreDistortionOutputInCircuit(CPDDoc& plot);
// The products of the curves an intermodulation plot's record keeps (its
// curves in the file), for the plot that is set up over it; empty for
// other kinds or without a record.
std::vector<std::uint32_t> DistortionCurvesOfCircuit(CPDDoc& plot);
// A distortion plot's quantities as read from a file made to agree: the Y
// quantity takes the X quantity's peak or RMS form (peak when X has none
// or both), and the X quantity's scale becomes one its page offers (dB,
// dBm for a power, absolute; the frequency only absolute; a missing or
// doubled scale reads as dB, as the page shows it). True when a code
// changed; other analyses' records and records without quantities are
// left alone.
bool NormalizeDistortionQuantities(PlotExpression& expression);
// Gives each distortion performance window the circuit-file reader makes
// its kind's default quantities (for the three curves of a new
// intermodulation plot), so the numeric-output entries that follow find
// them.
void InstallDistortionOutputRecords();

}  // namespace orvx
