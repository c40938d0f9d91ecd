// The sample-and-hold family: a voltage source whose value is its input
// expression sampled whenever the sample expression is non-zero, or near
// every multiple of its period (the transient run gets two breakpoints
// around each instant so that a time point falls inside the window).
#pragma once

namespace orvx {

struct TransientContext;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CSampleHoldRecord;

// The period a device samples with: its own, or 0.001 of the stop time when
// that is not positive (so no instant is ever divided by 0).
double SampleHoldPeriod(const TransientContext& t, const CSampleHoldRecord& s);
// Half the sampling window: 1.11 precision tstop.
double SampleHoldWindow(const TransientContext& t, const CSampleHoldRecord& s);

void SampleHoldDeclareNodeLinks(CDeviceHeader& header, int pass);
int SampleHoldSetup(CDeviceHeader& header);
int SampleHoldLoad(CDeviceHeader& header);

// The breakpoints 1.3 precision tstop before and 1.1 after every periodic
// instant tstart + j period up to (1 + RELTOL) tstop. 0 or the first
// AddBreakpoint failure.
int SampleAndHoldBreakpoints(TransientContext& t);
// Held values cleared at the start of a transient run; accepted and
// restored with the time loop's points; the per-pass sample flags cleared.
void InitSampleAndHold(TransientContext& t, int start);
// The held values at a transient run's start: cleared unless the case goes
// on from the last one's states.
void RestartSampleHolds(TransientContext& t);
void AcceptSampleAndHold(LoadContext& t);
void RestoreSampleAndHold(LoadContext& t);
void ClearSampleNowFlags(LoadContext& t);

// The operating-point listing of the family's devices.
void ListSampleAndHolds(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
