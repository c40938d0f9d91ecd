// The numeric-output settings of a distortion plot and the circuit file's
// record of its window: per item the tick, format, scale factor and scale
// units, the column order, the content switches, the file name and its
// automatic switch, the grouping of the harmonic tables, and the output
// window's placement and font.
#pragma once

namespace orvx {

struct DistortionOutputSettings;
struct PerformanceWindow;

// The record's values over the defaults of the window's analysis kind:
// each stored quantity gives its values to the item of the same code (and
// argument, for harmonics and curve items); the columns become the order,
// normalised for the curves.
void TakeDistortionOutputRecord(const PerformanceWindow& window, DistortionOutputSettings& settings, int curves);
// The settings into the record: one quantity per item of the list length,
// the columns from the order.
void StoreDistortionOutputRecord(const DistortionOutputSettings& settings, PerformanceWindow& window, int curves);

}  // namespace orvx
