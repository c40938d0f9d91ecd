// Shared routines of the AC system: stamps of transadmittances and
// controlled sources, the complex-power routines of the value pass, two
// complex operations of the compact-model kit binding, and the
// interpolation of N-port parameter tables over frequency.
//
// Powers follow one convention: a device's complex power is 1/2 V conj(I)
// with I flowing through it from its first to its second node; a source
// generates -1/2 V conj(I). Each routine adds its power to one total of the
// point (PGT generated, PDT dissipated, PST stored) and returns the real part.
#pragma once

#include <vector>

#include "core/math/complex_value.h"
#include "core/math/network_params.h"

namespace orvx {

struct SmallSignalContext;

// Current (re + j im) x (V(a) - V(b)) leaving node c and entering node d:
// the real parts at (c,a), (c,b), (d,a), (d,b), then the imaginary parts.
int StampTransadmittance(SmallSignalContext& context, int a, int b, int c, int d, double re, double im);
// The real four of the above.
int StampTransconductance(SmallSignalContext& context, int a, int b, int c, int d, double g);

// Controlled-source kinds.
enum ControlledSourceKind : int { kVccs = 0, kCccs = 1, kVcvs = 2, kCcvs = 3 };
// One controlled source of gain re + j im; stampInput adds the controlling
// branch's incidence (kinds 1 and 3), stampOutput the output branch's
// (kinds 2 and 3). The call order is fixed: handles are replayed in order.
int StampControlledSource(SmallSignalContext& context, int stampInput, int stampOutput, int kind,
                          int inBranch, int outBranch, int in1, int in2, int out1, int out2, double re,
                          double im);

// Value-pass power routines (x the complex solution of the point).
double VoltageSourcePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, int a,
                          int b, int branch);
double ControlledSourcePower(SmallSignalContext& context, ComplexValue gain, int kind, int ctlBranch,
                             int outBranch, ComplexValue& power, ComplexValue& current, int c1, int c2,
                             int o1, int o2);
double SusceptancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, double B,
                        int a, int b);
double ConductancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current, double G,
                        int a, int b);
double LinePortPower(SmallSignalContext& context, ComplexValue& power, int br1, int br2, int a1, int b1,
                     int a2, int b2);
double CurrentGainPower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current,
                        ComplexValue gain, int ctlBranch, int o1, int o2);
double TransconductancePower(SmallSignalContext& context, ComplexValue& power, ComplexValue& current,
                             ComplexValue gain, int c1, int c2, int o1, int o2);

// out = a + b and out = a - b; both return the real part.
double ComplexAdd(ComplexValue& out, const ComplexValue& a, const ComplexValue& b);
double ComplexSubtract(ComplexValue& out, const ComplexValue& a, const ComplexValue& b);

// The complex solution value of an unknown (0 for ground or out of range).
ComplexValue SolutionValue(const SmallSignalContext& context, int unknown);

// A table of N-port parameters by increasing frequency; each row holds the
// N x N values of one frequency (column = parameter index).
using NPortTable = std::vector<NetworkParamPoint>;
// The value of parameter `column` at frequency f, row being the first row
// whose frequency is not below f (found by the caller): magnitude in dB
// linear in log frequency, phase in degrees linear in frequency (unwrapped
// across +-180), the first row's value below row - 1 and the last row's
// above the last row.
void InterpolateNPortParameter(const NPortTable& table, ComplexValue& out, int row, int column, double f);

}  // namespace orvx
