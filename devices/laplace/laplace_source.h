// The Laplace source family (LFIofV, LFIofI, LFVofV, LFVofI): a controlled
// source whose gain is a transfer function H(S). A DC solution takes the
// real part of H near 0 Hz; a transient run convolves the input with the
// impulse response sampled from H once per run.
#pragma once

#include "core/math/complex_value.h"

namespace orvx {

struct TransientContext;
struct LoadContext;
class OperatingPointListing;
class CDeviceHeader;
class CLaplaceSourceRecord;

inline constexpr int kLaplaceKindFirst = 31;  // 31..34, controlled-source kind = kind - 31

// The transfer function is k/s (a constant or symbol, S and the division,
// nothing else): it has no finite DC gain.
bool IsPureIntegrator(const CLaplaceSourceRecord& s);

// H at the run's present S; 0 or the evaluation's code (15060 reported).
int LaplaceTransferAt(LoadContext& t, CLaplaceSourceRecord& s, ComplexValue* H);

// Samples every device's H at 1e-9 + k df (k = 0..N/2) with S damped by
// sigma = 6.5 / tstop and builds its impulse response. 0, 15002 or the
// evaluation's code.
int LaplaceDetermineImpulseResponse(TransientContext& t);

void LaplaceDeclareNodeLinks(CDeviceHeader& header, int pass);
int LaplaceSetup(CDeviceHeader& header);
int LaplaceLoad(CDeviceHeader& header);

// The operating-point listing of the family's devices.
void ListLaplaceSources(LoadContext& context, OperatingPointListing& listing);

}  // namespace orvx
