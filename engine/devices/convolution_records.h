// What the frequency-domain sources (Laplace, frequency table, N-port) keep
// per device to take part in a transient run by convolution: the sampling
// of their response, and per input-output channel the impulse response,
// the input history and the values the change tests and the linearisation
// compare against.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

struct ConvolutionSampling {
  double df = 0;               // hertz between frequency samples
  std::int32_t requested = 0;  // the device's own count (NUMBER_OF_DATAPOINTS), 0 for none
  std::int32_t points = 0;     // N, the impulse response's length
  double dt = 0;               // seconds between impulse-response points, 1 / (N df)
};

struct ConvolutionChannel {
  std::vector<double> h;                         // N + 2 points of the impulse response (1/s)
  std::vector<double> X;                         // N + 2 input areas dt x, by rounded time index
  double inputArea0 = 0;                         // dt x0 of the operating point
  double output0 = 0;                            // y0 of the operating point
  double lastInput = 0, lastOutput = 0;          // the latest iteration's
  double acceptedInput = 0, acceptedOutput = 0;  // at the latest accepted time point
};

// The current and power a device reports when asked (the request flags are
// set with those of every other device).
struct ControlledSourceReport {
  std::uint8_t keepCurrents = 0, keepPower = 0;
  double current = 0;
  double power = 0;  // generated
};

}  // namespace orvx
