// The min/max envelope of a stepped curve (command 17176): a filled polygon
// over the curve's plot whose forward half follows the lowest and whose
// return half the highest value of all branches at the first branch's X
// values.
#pragma once

#include <vector>

#include "engine/context/documents.h"
#include "plots/numeric_output/level_crossing.h"

namespace orvx {

struct EnvelopeVertex {
  double x = 0, y = 0;
  bool operator==(const EnvelopeVertex&) const = default;
};

// The envelope's vertices of a curve: 2n for the n points of branch 0
// (forward, then back), each further branch folded in at the forward X
// values, then compacted. Empty when branch 0 has no points.
std::vector<EnvelopeVertex> BuildEnvelope(const ColumnReader& columns, const PlotWaveform& curve);

// Drops repeated vertices and merges runs of equal Y into one segment.
std::vector<EnvelopeVertex> CompactEnvelope(const std::vector<EnvelopeVertex>& vertices);

// The command on the document's selected curve: a polygon object (fill
// 0x00FFFF, outline 0, width 1, bound to the curve) with an undo step
// "Add Polygon". Null for a digital curve, a curve without points, or when
// memory runs out.
PlotGraphicObject* AddEnvelope(CAPDoc& doc);

}  // namespace orvx
