// The frequency-table source family (LTIofV, LTIofI, LTVofV, LTVofI): a
// controlled source whose gain is a table of frequency response points
// (magnitude and phase, or real and imaginary parts). A DC solution takes
// the real part of the response near 0 Hz; a transient run convolves the
// input with the impulse response sampled from the table once per run.
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

struct TransientContext;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CTable3SourceRecord;

inline constexpr int kTable3KindFirst = 43;  // 43..46, controlled-source kind = kind - 43

// The row j (1 .. rows - 1) whose segment (j - 1, j) serves frequency f:
// the first row whose frequency is not below f, the last row above them
// all.
int FrequencyTableRow(const CTable3SourceRecord& s, double f);

// Column 1 (magnitude or real part) interpolated in log10 f, column 2
// (phase or imaginary part) linearly in f, over the segment ending at row
// j; outside the table the end segments extend. A phase jump of more than
// half a turn is unwrapped by whole turns (degrees or radians as the table
// says); imaginary parts are never unwrapped. A one-row table is constant.
double InterpolateFrequencyTable(const CTable3SourceRecord& s, int j, int column, double f);

// The complex response at f over the segment ending at row j.
ComplexValue Table3ResponseAt(const CTable3SourceRecord& s, int j, double f);

double Table3InputValue(const TransientContext& t, const CTable3SourceRecord& s);
double Table3OutputValue(const TransientContext& t, const CTable3SourceRecord& s);

// Samples every device's table at 1e-9 + k df (k = 0..N/2), undamped, and
// builds its impulse response. 0 or 15002.
int Table3DetermineImpulseResponse(TransientContext& t);

void Table3DeclareNodeLinks(CDeviceHeader& header, int pass);
int Table3Setup(CDeviceHeader& header);
int Table3Load(CDeviceHeader& header);

// The operating-point listing of the family's devices.
void ListTable3Sources(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
