// Helpers of the model program's tests: a graph's data points from rows of
// (x, y[, z]).
#pragma once

#include <cstddef>
#include <vector>

#include "tools/model/mdl_document.h"

namespace orvx {

// With markThreeColumns a graph given three columns becomes a three-column
// graph (kind 3), as a user part's DC family is.
inline void SetGraphData(MdlGraph& g, const std::vector<std::vector<double>>& rows,
                         bool markThreeColumns = false) {
  const int old = g.pointCount;
  g.pointCount = static_cast<int>(rows.size());
  if (markThreeColumns && !rows.empty() && rows[0].size() > 2) g.columnKind = 3;
  g.ResizePoints(old);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    g.x[i] = rows[i][0];
    g.y[i] = rows[i][1];
    if (rows[i].size() > 2) g.z[i] = rows[i][2];
  }
}

}  // namespace orvx
