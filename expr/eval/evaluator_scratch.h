// The evaluator's local work record of one Fourier function call: a sample
// buffer and a result buffer with their sizes, a window, and the transform
// mode. Plain data; every field starts at zero.
#pragma once

#include <cstdint>

namespace orvx {

struct EvaluatorScratch {
  double* samples = nullptr;
  std::int64_t sampleCount = 0;
  double* results = nullptr;
  std::int64_t resultCount = 0;
  const double* window = nullptr;
  std::int32_t mode = 0;

  void Init() { *this = EvaluatorScratch{}; }
};

}  // namespace orvx
