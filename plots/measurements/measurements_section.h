// The "Measurements" sections of the circuit file: one per analysis kind
// whose plot document has a measurement set with rows or columns, written
// for files of version 11.0 and later.
#pragma once

#include <functional>

namespace orvx {

class CCirDoc;
class CG2DDoc;
class CircuitFileContext;

// The plot document of an analysis kind of a circuit; null when none.
using MeasurementPlotResolver = std::function<CG2DDoc*(CCirDoc* circuit, int kind)>;
void SetMeasurementPlotResolver(MeasurementPlotResolver resolver);

// Indexed keys past these are refused (a damaged or crafted file must not
// make the reader allocate without bound).
inline constexpr int kMaxMeasurementColumns = 256;
inline constexpr int kMaxMeasurementRows = 256;

int ReadWriteMeasurementsSection(CircuitFileContext& file);
// Registers the handler with the circuit file's section table.
void RegisterMeasurementsSection();

}  // namespace orvx
