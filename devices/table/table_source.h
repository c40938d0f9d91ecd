// The table source family (NTIofV, NTIofI, NTVofV, NTVofI): a controlled
// source whose output is a piecewise-linear function of its input, given by
// (input, output) points, with the corners optionally smoothed by quadratic
// Bezier curves. Evaluated alike in every analysis; the AC stamp uses the
// slope of the last load.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CThread;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CTableSourceRecord;

inline constexpr int kTableKindFirst = 39;  // 39..42, controlled-source kind = kind - 39

// The output and slope at input g. smoothing: whether corners are smoothed
// (tables of four points or fewer never are), fraction: the half-width of
// a corner as a fraction of the smallest point spacing. A flat segment's
// slope is gmin. *segment gets the segment used (1 .. n - 1).
struct TableValue {
  double value = 0, slope = 0;
  int segment = 1;
};
TableValue TableSourceValue(const CTableSourceRecord& s, double g, bool smoothing, double fraction,
                            double gmin);

void TableDeclareNodeLinks(CDeviceHeader& header, int pass);
int TableSetup(CDeviceHeader& header);
int TableLoad(CDeviceHeader& header);
// The accepted segment and input follow an accepted time point.
void AcceptTableSources(LoadContext& t);
// The small-signal stamp: the slope of the last load as the gain.
int TableSourcesAC(SmallSignalContext& t, int flag);

// The operating-point listing of the family's devices.
void ListTableSources(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
