// The element layout of a lossy line by analysis mode and line kind,
// shared by the set-up (which reserves the elements) and the load (which
// stamps them in the same order).
#pragma once

#include "devices/ltra/ltra.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace ltra_layout {

// The DC layout applies in DC mode and for RG lines in every mode. The set-up
// decides it once per matrix and keeps it on the device: the matrices of
// the operating point and of the time steps are set up in their own modes,
// and a load in another mode (an operating point solved again in the
// matrix of the time steps, say) still walks the elements that matrix
// reserved. A matrix the device was never set up in goes by the mode.
inline bool DcLayout(const LoadContext& t, const CLossyLineRecord& line, int kind) {
  if (kind == kLtraRg) return true;
  for (const CLossyLineRecord::ReservedLayout& r : line.reserved)
    if (r.handles && r.handles == t.handleList) return r.dc;
  return t.analysisMode == kModeDc;
}

// The elements of one device with their values, in layout order.
template <class F>
void ForEachLtraElement(const LoadContext& t, const CLossyLineRecord& line, const double* m, F f) {
  const int P1 = line.pins[0], N1 = line.pins[1], P2 = line.pins[2], N2 = line.pins[3];
  const int B1 = line.branch, B2 = line.branch2;
  const int kind = static_cast<int>(m[kLtraKind]);
  const bool dcLayout = DcLayout(t, line, kind);
  if (kind == kLtraRg) {
    const double c = m[kLtraRgCosh], r = m[kLtraRgR], g = m[kLtraRgG], gm = 1 + t.options.GMIN;
    f(B1, P1, 1.0), f(B1, N1, -1.0), f(B1, P2, -c), f(B1, N2, c), f(B1, B2, gm * r);
    f(B2, B2, c), f(B2, P2, -gm * g), f(B2, N2, gm * g), f(B2, B1, 1.0);
    f(P1, B1, 1.0), f(N1, B1, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    return;
  }
  if (dcLayout) {
    const double rLen = m[kLtraR] * m[kLtraLen];
    const double last = t.dcForm && rLen <= 0 ? -0.1 * t.options.GMIN : -rLen;
    f(P1, B1, 1.0), f(N1, B1, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    f(B1, B1, 1.0), f(B1, B2, 1.0), f(B2, P1, 1.0), f(B2, P2, -1.0), f(B2, B1, last);
    return;
  }
  const double y0 = m[kLtraY0];
  const auto lc = [&] {
    f(B1, P1, y0), f(B1, N1, -y0), f(B1, B1, -1.0), f(P1, B1, 1.0), f(N1, B1, -1.0);
    f(B2, P2, y0), f(B2, N2, -y0), f(B2, B2, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
  };
  if (kind == kLtraLc) {
    lc();
  } else if (kind == kLtraRlc) {
    const double h = y0 * m[kLtraH1First];
    f(B1, P1, h), f(B1, N1, -h), f(B2, P2, h), f(B2, N2, -h);
    lc();
  } else if (kind == kLtraRc) {
    const double h1 = m[kLtraH1First], h2 = m[kLtraH2First], h3 = m[kLtraH3First];
    f(B1, B1, -1.0), f(P1, B1, 1.0), f(N1, B1, -1.0), f(B2, B2, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    f(B1, P1, h1), f(B1, N1, -h1), f(B2, P2, h1), f(B2, N2, -h1);
    f(B1, B2, -h2), f(B2, B1, -h2);
    f(B1, P2, -h3), f(B1, N2, h3), f(B2, P1, -h3), f(B2, N1, h3);
  }
}

// Line kinds the layout knows.
inline bool KnownKind(int kind) { return kind >= kLtraRlc && kind <= kLtraLc; }

}  // namespace ltra_layout
}  // namespace orvx
