/*
 * Turns a stepped curve's branches into one closed min/max outline and attaches it to the plot as
 * a polygon. Branch 0 supplies the X values and the starting Y values; each later branch is
 * searched for its Y at those X values and widens the outline. The result is compacted, then
 * copied into a graphic object owned by the document.
 */
#include "plots/plot2d/envelope.h"

#include <algorithm>
#include <cstring>

#include "core/mem/mem.h"

namespace orvx {

namespace {

// Equal neighbours break neither direction, so a constant column or a single point counts as
// monotonic.
bool Monotonic(const ColumnReader& columns, int column, int first, int last) {
  bool rising = true, falling = true;
  for (int i = first; i < last; ++i) {
    const double a = columns(column, i), b = columns(column, i + 1);
    if (b < a) rising = false;
    if (b > a) falling = false;
  }
  return rising || falling;
}

}  // namespace

std::vector<EnvelopeVertex> CompactEnvelope(const std::vector<EnvelopeVertex>& v) {
  std::vector<EnvelopeVertex> kept;
  if (v.empty()) return kept;
  kept.push_back(v[0]);
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] == kept.back()) continue;
    if (kept.size() >= 2) {
      const EnvelopeVertex& before = kept[kept.size() - 2];
      EnvelopeVertex& last = kept.back();
      // The middle vertex may go only if X keeps its direction: (0,5), (1,5), (2,5) becomes (0,5),
      // (2,5). Where the outline turns back at its far end the test fails, so that corner
      // survives.
      const bool between = (before.x < last.x && last.x < v[i].x) || (before.x > last.x && last.x > v[i].x);
      if (v[i].y == v[i - 1].y && v[i].y == before.y && between) {
        last.x = v[i].x;
        continue;
      }
    }
    kept.push_back(v[i]);
  }
  return kept;
}

std::vector<EnvelopeVertex> BuildEnvelope(const ColumnReader& columns, const PlotWaveform& curve) {
  if (curve.firstPoint.empty() || curve.lastPoint.empty()) return {};
  const int first = curve.firstPoint[0], last = curve.lastPoint[0];
  const int n = last - first + 1;
  if (n < 1) return {};  // a branch left empty by a stopped or failed run
  std::vector<EnvelopeVertex> v(static_cast<std::size_t>(2 * n));
  for (int j = 0; j < n; ++j) {
    const EnvelopeVertex p{columns(curve.xColumn, first + j), columns(curve.yColumn, first + j)};
    v[static_cast<std::size_t>(j)] = p;
    // Slots j and 2n-1-j share one X, the first for the minimum and the second for the maximum.
    // With n = 3, point 0 fills slots 0 and 5, point 2 slots 2 and 3.
    v[static_cast<std::size_t>(2 * n - 1 - j)] = p;
  }
  const std::size_t branchCount = std::min(curve.firstPoint.size(), curve.lastPoint.size());
  for (std::size_t k = 1; k < branchCount; ++k) {
    const int from = curve.firstPoint[k], to = curve.lastPoint[k];
    if (to < from) continue;
    const bool monotonic = Monotonic(columns, curve.xColumn, from, to);
    int start = from;
    for (int d = 0; d < n; ++d) {
      LevelCrossingRequest request;
      request.level = v[static_cast<std::size_t>(d)].x;
      request.searchColumn = curve.xColumn;
      request.valueColumn = curve.yColumn;
      request.start = start;
      request.last = to;
      double value = 0;
      int found = 0;
      const int index = FindLevelCrossing(columns, request, &value, &found);
      // With X running one way, the next search resumes one point before the returned index; a
      // branch whose X turns back is searched from its start for each level.
      if (monotonic) start = std::max(from, index - 1);
      // A level this branch does not reach leaves both vertices as the earlier branches set them.
      if (!found) continue;
      EnvelopeVertex& low = v[static_cast<std::size_t>(d)];
      EnvelopeVertex& high = v[static_cast<std::size_t>(2 * n - 1 - d)];
      low.y = std::min(low.y, value);
      high.y = std::max(high.y, value);
    }
  }
  return CompactEnvelope(v);
}

PlotGraphicObject* AddEnvelope(CAPDoc& doc) {
  const auto records = doc.InUseRecords();
  const int index = doc.selectedCurve;
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  const PlotWaveform& curve = records[static_cast<std::size_t>(index)];
  if (curve.digital == 1) return nullptr;
  const std::vector<EnvelopeVertex> vertices = BuildEnvelope(DocumentColumns(doc, nullptr), curve);
  if (vertices.empty()) return nullptr;
  // The refusals above return first, so a command that cannot apply adds no undo step.
  doc.SaveUndo("Add Polygon");
  PlotGraphicObject* object = doc.NewGraphicObject();
  if (!object) return nullptr;
  // X and Y alternate in the array, so 4 vertices take 8 doubles. If the allocation fails, the new
  // object is taken out again, so none stays without points.
  auto* points = static_cast<double*>(MyMalloc(vertices.size() * 2 * sizeof(double)));
  if (!points) {
    doc.graphicObjects.RemoveAndFree(object);
    return nullptr;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    points[2 * i] = vertices[i].x;
    points[2 * i + 1] = vertices[i].y;
  }
  object->objectKind = kObjPolygon;
  object->recordIndex = index;
  object->plotGroup = curve.plotGroup;
  object->flags2 |= kObjBoundToCurve;
  object->lineColour = 0;
  object->fillColour = 0x00FFFF;
  object->width = 1;
  object->wordAfterFlags = 0;
  object->points = points;
  object->pointCount = static_cast<std::int32_t>(vertices.size());
  doc.InvalidateViews(curve.plotGroup, true);
  return object;
}

}  // namespace orvx
