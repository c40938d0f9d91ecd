// The pixel polyline a stored branch is drawn from once it has been
// computed: thinned to at most four points per pixel column, with gaps
// marked in the coordinates, and drawn again in chunks.
#pragma once

#include <vector>

#include "engine/context/plot_waveform.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

// A coordinate holding this value marks a gap: no line joins the points on
// either side of it.
inline constexpr int kGapPixel = 0x7FFFFFFF;
inline bool IsGapPixel(const PointI& p) { return p.x == kGapPixel || p.y == kGapPixel; }

// Polylines are drawn in chunks of at most this many points, or of the
// short size for curves whose drawing wants short polylines.
inline constexpr int kPolylineChunk = 4096;
inline constexpr int kShortPolylineChunk = 64;

// Thins a branch's pixel polyline in one panel (its plot area) and keeps
// it in the cache entry: segments wholly outside the area on one side are
// dropped from both ends, the end segments are clipped to it, a vertical
// run keeps its first, lowest, highest and last points, repeats and
// A B A B steps collapse, and a coordinate beyond 16 bits sets the wide
// flag (a gap counts as one). The entry always gets at least one point.
void CacheCurvePolyline(CurveCacheEntry& entry, const RectI& area, std::vector<PointI> points);

// The cached pixels of an entry as points.
std::vector<PointI> CachedPolylinePoints(const CurveCacheEntry& entry);

// Draws cached pixels in chunks of at most `chunk` points that share their
// end points; a lone point is a one-pixel line, and with the wide flag each
// segment is drawn on its own, leaving out those that touch a gap.
void DrawCachedPolyline(CDrawContext& ctx, const CurveCacheEntry& entry, int chunk);

}  // namespace orvx
