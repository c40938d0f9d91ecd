#include "desktop/plot_view/curve_polyline_cache.h"

#include <algorithm>
#include <cmath>

namespace orvx {

namespace {

// Liang-Barsky clip of a segment to the closed rectangle; false when none
// of it is inside.
bool ClipToArea(double& x1, double& y1, double& x2, double& y2, const RectI& r) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - r.left, r.right - x1, y1 - r.top, r.bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = ax, y1 = ay;
  return true;
}

// Both ends on the same outer side of the area.
bool WhollyOutside(const PointI& a, const PointI& b, const RectI& r) {
  return (a.x > r.right && b.x > r.right) || (a.x < r.left && b.x < r.left) ||
         (a.y > r.bottom && b.y > r.bottom) || (a.y < r.top && b.y < r.top);
}

// A gap lies outside the range too, so a polyline with gaps is drawn
// segment by segment.
bool Wide(const PointI& p) {
  return p.x < -32767 || p.x > 32767 || p.y < -32767 || p.y > 32767;
}

}  // namespace

void CacheCurvePolyline(CurveCacheEntry& entry, const RectI& area, std::vector<PointI> points) {
  std::size_t begin = 0, end = points.size();
  while (end - begin >= 2 && !IsGapPixel(points[end - 1]) && !IsGapPixel(points[end - 2]) &&
         WhollyOutside(points[end - 2], points[end - 1], area))
    --end;
  while (end - begin >= 2 && !IsGapPixel(points[begin]) && !IsGapPixel(points[begin + 1]) &&
         WhollyOutside(points[begin], points[begin + 1], area))
    ++begin;
  std::vector<PointI> pts(points.begin() + static_cast<std::ptrdiff_t>(begin),
                          points.begin() + static_cast<std::ptrdiff_t>(end));
  auto clipEnd = [&](std::size_t from, std::size_t to) {  // moves pts[to] onto the area
    if (IsGapPixel(pts[from]) || IsGapPixel(pts[to])) return;
    double x1 = pts[from].x, y1 = pts[from].y, x2 = pts[to].x, y2 = pts[to].y;
    if (!ClipToArea(x1, y1, x2, y2, area)) return;
    pts[to] = {static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2))};
  };
  // A segment at either end that misses the area without lying wholly on
  // one side of it (it passes a corner) goes too: the first and the last
  // visible segments are the ends.
  auto visible = [&](std::size_t a, std::size_t b) {
    if (IsGapPixel(pts[a]) || IsGapPixel(pts[b])) return true;
    double x1 = pts[a].x, y1 = pts[a].y, x2 = pts[b].x, y2 = pts[b].y;
    return ClipToArea(x1, y1, x2, y2, area);
  };
  while (pts.size() >= 2 && !visible(pts.size() - 2, pts.size() - 1)) pts.pop_back();
  std::size_t lead = 0;
  while (pts.size() - lead >= 2 && !visible(lead, lead + 1)) ++lead;
  pts.erase(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(lead));
  if (pts.size() >= 2) {
    clipEnd(pts.size() - 2, pts.size() - 1);
    clipEnd(1, 0);
  }
  // Vertical runs: the first, the lowest, the highest and the last point.
  std::vector<PointI> thin;
  thin.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size();) {
    std::size_t j = i + 1;
    while (j < pts.size() && !IsGapPixel(pts[i]) && !IsGapPixel(pts[j]) && pts[j].x == pts[i].x) ++j;
    if (j - i >= 3) {
      const PointI first = pts[i], last = pts[j - 1];
      std::size_t lowAt = i, highAt = i;  // the first point of each extreme
      for (std::size_t k = i; k < j; ++k) {
        if (pts[k].y < pts[lowAt].y) lowAt = k;
        if (pts[k].y > pts[highAt].y) highAt = k;
      }
      thin.push_back(first);
      // In the order the curve reached them.
      const std::size_t mids[2] = {std::min(lowAt, highAt), std::max(lowAt, highAt)};
      for (std::size_t m : mids) {
        const PointI p = pts[m];
        if (p.y != first.y && p.y != last.y && !(thin.back() == p)) thin.push_back(p);
      }
      thin.push_back(last);
    } else {
      for (std::size_t k = i; k < j; ++k) thin.push_back(pts[k]);
    }
    i = j;
  }
  std::vector<PointI> out;
  out.reserve(thin.size());
  for (const PointI& p : thin) {
    if (!out.empty() && out.back() == p) continue;
    // A B A B collapses to A B.
    if (out.size() >= 3 && out[out.size() - 2] == p && out[out.size() - 3] == out.back()) {
      out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  if (out.empty()) out.push_back(points.empty() ? PointI{kGapPixel, kGapPixel} : points.front());
  entry.wide = 0;
  entry.pixels.clear();
  entry.pixels.shrink_to_fit();
  entry.pixels.reserve(out.size() * 2);
  for (const PointI& p : out) {
    if (Wide(p)) entry.wide = 1;
    entry.pixels.push_back(p.x);
    entry.pixels.push_back(p.y);
  }
  entry.counts[0] = static_cast<std::int32_t>(out.size());
}

std::vector<PointI> CachedPolylinePoints(const CurveCacheEntry& entry) {
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(entry.counts[0], 0)), entry.pixels.size() / 2);
  std::vector<PointI> pts(n);
  for (std::size_t i = 0; i < n; ++i) pts[i] = {entry.pixels[2 * i], entry.pixels[2 * i + 1]};
  return pts;
}

void DrawCachedPolyline(CDrawContext& ctx, const CurveCacheEntry& entry, int chunkSize) {
  const std::vector<PointI> pts = CachedPolylinePoints(entry);
  const int n = static_cast<int>(pts.size());
  chunkSize = std::max(chunkSize, 2);
  for (int start = 0; start < n;) {
    const int count = std::min(chunkSize, n - start);
    const PointI* chunk = pts.data() + start;
    if (count <= 2 && (count == 1 || chunk[0] == chunk[1])) {
      if (!IsGapPixel(chunk[0]))
        ctx.ClippedLine(chunk[0].x, chunk[0].y, chunk[0].x + 1, chunk[0].y + 1, false, 0);
    } else if (entry.wide) {
      for (int i = 1; i < count; ++i)
        if (!IsGapPixel(chunk[i - 1]) && !IsGapPixel(chunk[i]))
          ctx.ClippedLine(chunk[i - 1].x, chunk[i - 1].y, chunk[i].x, chunk[i].y, false, 0);
    } else {
      ctx.dc->Polyline(chunk, count);
    }
    if (start + count >= n) break;
    start += count - 1;
  }
}

}  // namespace orvx
