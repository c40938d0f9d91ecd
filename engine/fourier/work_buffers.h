// Work storage of the Fourier processing of plot documents, the FFT window
// and the engine contexts: the six sample arrays of one transform, columns of
// complex values that grow block by block, and the Fourier settings every
// context and FFT document carries.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

// Six arrays of n + 1 doubles.
struct FourierWorkSet {
  static constexpr int kArrays = 6;
  double* arrays[kArrays] = {};
  std::int32_t result = 0;

  // 0, or 15002 (also kept in result) when an array cannot be made; the
  // arrays made before stay until Release.
  int Allocate(int n);
  void Release();
};

// Columns of complex values (two doubles each) kept in blocks of 2048
// values; every column has the same blocks.
struct PagedComplexColumns {
  static constexpr int kValuesPerBlock = 2048;
  static constexpr int kTableGrowth = 1000;

  std::int32_t columnCount = 0;
  double*** tables = nullptr;  // per column: block pointers
  std::int32_t blocksAllocated = 0;
  std::int32_t tableCapacity = 0;
  std::int32_t valueCount = 0;

  // Empty, with the given number of columns; 15002 when the column array
  // cannot be made.
  int Init(int columns);
  // Makes room for the value at index valueCount (the caller raises the
  // count first). 0, or 15002 with nothing changed when memory runs out.
  int Reserve();
  // The real and imaginary part of one value; null outside what is made.
  double* Value(int column, int index);
  void Release();
};

// The Fourier settings: the texts of the upper time, the lower time and the
// number of points, and their values (window start first).
struct FourierSettings {
  // The transform does its own sampling step unless the method is this one.
  static constexpr std::int32_t kMethodNoSampling = 1654;

  std::string upperTimeText;
  std::string lowerTimeText;
  std::string pointCountText;
  double windowStart = 0;
  double windowEnd = 0;
  std::int32_t pointCount = 0;
  std::int32_t method = kMethodNoSampling;

  void Init() { *this = FourierSettings{}; }
};

}  // namespace orvx
