#include "plots/waveforms/waveform_source.h"

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx {

static_assert(sizeof(double) == 8 && sizeof(ComplexValue) == 16, "point elements of 8 and 16 bytes");

namespace {

template <class T>
void Release(T** array) {
  alloc1(array, 0, 0);
}

}  // namespace

int WaveformSource::AllocData(int n, bool withZ) {
  if (borrowedData) {
    // The arrays are another holder's: drop them, never release them.
    x = nullptr;
    y = nullptr;
    z = nullptr;
    borrowedData = 0;
  }
  pointCount = 0;
  if (n <= 0) {
    // An empty waveform is an empty source, not a failure.
    Release(&x);
    Release(&y);
    Release(&z);
    return 0;
  }
  const auto count = static_cast<std::uint64_t>(n);
  if (!alloc1(&x, count, sizeof(double))) return kErrOutOfMemory;
  if (!alloc1(&y, count, sizeof(ComplexValue))) return kErrOutOfMemory;
  if (withZ) {
    if (!alloc1(&z, count, sizeof(ComplexValue))) return kErrOutOfMemory;
  } else {
    // A Z array of an earlier load would not match the new point count.
    Release(&z);
  }
  pointCount = n;
  return 0;
}

void WaveformSource::FreeContents() {
  str_free(&fileName);
  str_free(&label);
  str_free(&referenceText);
  if (!borrowedData) {
    Release(&x);
    Release(&y);
    Release(&z);
  }
  x = nullptr;
  y = nullptr;
  z = nullptr;
  borrowedData = 0;
  pointCount = 0;
}

}  // namespace orvx
