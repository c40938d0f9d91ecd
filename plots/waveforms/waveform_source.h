// The data source behind a plot expression's waveform functions (IMPORT,
// WAVEFORMX, WAVEFORMY, CURVEX, CURVEY, BUFFER): the reference, where its
// data come from and the point arrays the loaders fill. The record owns its
// strings and, unless they are borrowed from another holder (a named buffer
// or another source of the same file and label), its arrays.
#pragma once

#include <cstdint>

#include "core/math/complex_value.h"

namespace orvx {

struct WaveformSource {
  char* referenceText = nullptr;  // the waveform-function call, from the expression
  char* fileName = nullptr;       // the file (or other source) the reference names
  char* label = nullptr;          // the waveform's label within that file
  std::int32_t pointCount = 0;
  // Non-zero while x, y and z belong to another holder: never freed here.
  std::int32_t borrowedData = 0;
  double* x = nullptr;
  ComplexValue* y = nullptr;
  ComplexValue* z = nullptr;  // a second complex value per point, for the formats that carry one
  // Of an imported curve: y holds the real pair (X real, Y real) of each
  // point, z the imaginary pair (X imaginary, Y imaginary) of complex data.
  // The lookup's state, the units' factors, the value at the last lookup,
  // the reference kind (an expression operation number), whether x never
  // decreases, and the caller's tag (-1 until loaded).
  std::int32_t searchIndex = 0;
  double lastX = 0;
  double xFactor = 1.0, yFactor = 1.0;
  ComplexValue current;
  std::int32_t kind = 0;
  std::int32_t monotonic = 1;
  std::int32_t tag = -1;

  // Zero-filled arrays for n points: X (8 bytes each), Y (16) and, with
  // withZ, Z (16); the source's own arrays held before are released, and
  // arrays borrowed from another holder are let go without being released
  // (the source owns its data afterwards). Without withZ the source has no
  // Z. 0 with pointCount = n; for n of 0 or less an empty source (every
  // array null) and 0; 15002 at the first array that cannot be made (left
  // null), with the arrays made before it kept, the later ones as they were
  // and pointCount 0.
  int AllocData(int n, bool withZ);
  // Releases the strings and, unless borrowed, the arrays; every pointer is
  // null afterwards, so a second call releases nothing. The record itself
  // stays (it lives in its curve's array).
  void FreeContents();
};

}  // namespace orvx
