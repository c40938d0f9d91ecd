// The lossless transmission line family: per port ZO between the port's plus
// node and an internal node, and a source from the internal node to the
// port's minus node that carries, in a transient run, the wave that left the
// other port TD earlier. The family keeps the waves' history, interpolates
// it at each time point, adds a breakpoint where a wave bends and holds the
// time step to half the delay.
#pragma once

namespace orvx {

struct SmallSignalContext;

class CDeviceHeader;
class CIdealLineRecord;
class CThread;
struct TransientContext;
struct LoadContext;
class OperatingPointListing;
struct WavePoint;

void TransmissionLineDeclareNodeLinks(CDeviceHeader& header, int pass);
// 30 elements per line in the order of the stamp table; the rows that only
// the DC form uses are reserved only when the context's dcForm is set.
int TransmissionLineSetup(CDeviceHeader& header);
int TransmissionLineLoad(CDeviceHeader& header);
// The small-signal routine: flag 0 stamps every line at the point's omega,
// flag 1 fills its currents and complex power from the solution.
int TransmissionLineAC(SmallSignalContext& context, int flag);

// The characteristic impedance the loads use: max(RMIN, ZO).
double LineImpedance(const LoadContext& context, const CIdealLineRecord& line);
// The two waves of the present solution.
void LineWaves(const LoadContext& context, const CIdealLineRecord& line, double* wave1, double* wave2);

// The transient start: every line limits *maxStep to TD/2 and records its
// first history point at the start time. 0, 15002 or a breakpoint error.
int TransmissionLineStartTransient(CDeviceHeader& header, double* maxStep);
// After an accepted time point: the oldest point goes once three lie before
// the present time, and a point is recorded at the present time + TD.
int TransmissionLineAcceptTimePoint(CDeviceHeader& header);
// Delayed1 and Delayed2 of every line for the present time.
void TransmissionLineInterpolateDelayed(CDeviceHeader& header);
// The waves at `time` between two history points: linear in time, an
// interval below 1e-50 held at 1e-50, two points at one time averaged.
void InterpolateWaves(const WavePoint& a, const WavePoint& b, double time, double* wave1, double* wave2);
// Between the periods of a periodic run: every history time less the stop time.
void TransmissionLineShiftHistory(CDeviceHeader& header);
// Records one history point at time x (the bend test uses the present step).
int RecordLineHistoryPoint(TransientContext& context, CIdealLineRecord& line, double x);

// The model-check step: a line whose delay is not positive is refused
// (10892, reported for its part) with 15055; 0 otherwise.
int CheckTransmissionLineDelays(LoadContext& context);

// The operating-point listing of the family's devices.
void ListTransmissionLines(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
